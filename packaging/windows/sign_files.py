#!/usr/bin/env python3
"""Signs Windows executables and DLLs in place with osslsigncode (Authenticode, SHA-256), with a
time stamp only when a time-stamp server is named: the build has no network otherwise.

Usage: sign_files.py [@ARGS_FILE] --osslsigncode PATH --cert CERT --key KEY [--pass-file FILE]
           [--timestamp URL] (--folder DIR | FILE)...
An ARGS_FILE holds one argument a line; the build writes one, so that the installer's compiler
can call this with its file alone.
"""

import argparse
import os
import subprocess
import sys

SIGNED = (".exe", ".dll")


def files_in(folder):
    return sorted(os.path.join(root, name) for root, _, names in os.walk(folder)
                  for name in names if name.lower().endswith(SIGNED))


def sign(args, path):
    command = [args.osslsigncode, "sign", "-h", "sha256", "-n", "Vantrelix",
               "-certs", args.cert, "-key", args.key]
    if args.pass_file:
        command += ["-readpass", args.pass_file]
    if args.timestamp:
        command += ["-ts", args.timestamp]
    signed = path + ".signing"
    out = subprocess.run(command + ["-in", path, "-out", signed], capture_output=True,
                         text=True)
    if out.returncode != 0:
        if os.path.exists(signed):
            os.remove(signed)
        raise RuntimeError(f"cannot sign {path}: {(out.stderr or out.stdout).strip()}")
    os.replace(signed, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     fromfile_prefix_chars="@")
    parser.add_argument("--osslsigncode", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--pass-file")
    parser.add_argument("--timestamp")
    parser.add_argument("--folder", action="append", default=[])
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    paths = list(args.files)
    for folder in args.folder:
        paths += files_in(folder)
    if not paths:
        print("sign_files: nothing to sign", file=sys.stderr)
        return 1
    try:
        for path in paths:
            sign(args, path)
    except RuntimeError as error:
        print(f"sign_files: {error}", file=sys.stderr)
        return 1
    stamp = f", time-stamped by {args.timestamp}" if args.timestamp else ", no time stamp"
    print(f"signed {len(paths)} files with {args.cert}{stamp}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
