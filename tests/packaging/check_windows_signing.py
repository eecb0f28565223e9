#!/usr/bin/env python3
"""Signs a copy of the shipped folder and an installer built from it as the build does when it
is given a certificate, with a throw-away self-signed one made here, and verifies every
signature with osslsigncode: each executable and DLL, the installer, and the uninstaller that
the installer writes (installed silently under Wine to get it).

Usage: check_windows_signing.py PREFIX_PARENT SHIPPED_FOLDER MAKENSIS VANTRELIX.nsi ICON NOTICE
           VERSION
"""

import glob
import os
import shutil
import subprocess
import sys

import wine_check  # puts tests/e2e on the path, for the imports below
from drive_vantrelix import Failure, check, die_with_this_script
from drive_vantrelix_wine import WineSession

packaging = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                         "windows")
sys.path.insert(0, packaging)
from stage_runtime import write_nsis_lists

TOOLS = ("openssl", "osslsigncode", "Xvfb", "wine", "wineserver")


def run(*args):
    out = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        raise Failure(f"{' '.join(args)}: {out.stdout}{out.stderr}")
    return out.stdout


def verify(cert, path):
    """True when path carries a signature that verifies with cert as the only trusted root."""
    out = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-TSA-CAfile", cert,
                          "-in", path], capture_output=True, text=True, timeout=120)
    return out.returncode == 0 and "Signature verification: ok" in out.stdout


def make_certificate(work):
    key, cert, passphrase = (os.path.join(work, n) for n in ("key.pem", "cert.pem", "pass.txt"))
    with open(passphrase, "w") as f:
        f.write("throw-away\n")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-days", "2",
        "-subj", "/CN=Vantrelix test signing", "-addext", "extendedKeyUsage=codeSigning",
        "-keyout", key, "-out", cert, "-passout", f"file:{passphrase}")
    return key, cert, passphrase


def scenario(work, shipped, makensis, nsi, icon, notice, version):
    key, cert, passphrase = make_certificate(work)
    # One argument a line, as the build writes it.
    args_file = os.path.join(work, "sign.args")
    with open(args_file, "w") as f:
        f.write("\n".join(["--osslsigncode", shutil.which("osslsigncode"), "--cert", cert,
                           "--key", key, "--pass-file", passphrase]) + "\n")
    signer = os.path.join(packaging, "sign_files.py")

    stage = os.path.join(work, "Vantrelix")
    shutil.copytree(shipped, stage)
    binaries = sorted(p for p in glob.glob(os.path.join(stage, "**", "*"), recursive=True)
                      if p.lower().endswith((".exe", ".dll")))
    check(binaries and not any(verify(cert, p) for p in binaries),
          f"the {len(binaries)} executables and DLLs of the copy are not signed yet")
    run(sys.executable, signer, f"@{args_file}", "--folder", stage)
    unsigned = [os.path.relpath(p, stage) for p in binaries if not verify(cert, p)]
    check(not unsigned, f"every executable and DLL verifies (not: {unsigned})")

    files, unfiles = os.path.join(work, "install.nsh"), os.path.join(work, "uninstall.nsh")
    write_nsis_lists(stage, files, unfiles)
    setup = os.path.join(work, "setup.exe")
    run(makensis, "-V2", "-INPUTCHARSET", "UTF8", f"-DVERSION={version}", f"-DFILES={files}",
        f"-DUNFILES={unfiles}", f"-DICON={icon}", f"-DNOTICE={notice}", f"-DOUTFILE={setup}",
        f"-DSIGN_PYTHON={sys.executable}", f"-DSIGN_SCRIPT={signer}", f"-DSIGN_ARGS={args_file}",
        nsi)
    check(verify(cert, setup), "the installer verifies")

    # The uninstaller exists only once the installer has written it.
    session = WineSession(None, None, os.path.join(work, "prefix"))
    try:
        session.start_xvfb()
        session.start_wine()
        out = subprocess.run(["wine", setup, "/S"], env=session.wine_env, capture_output=True,
                             timeout=120, preexec_fn=die_with_this_script)
        check(out.returncode == 0, "the signed installer installs (its own check of its data holds)")
        installed = glob.glob(os.path.join(session.prefix, "drive_c", "users", "*", "AppData",
                                           "Local", "Programs", "Vantrelix"))
        check(len(installed) == 1, f"one installed folder ({installed})")
        check(verify(cert, os.path.join(installed[0], "uninstall.exe")),
              "the uninstaller the installer wrote verifies")
        check(verify(cert, os.path.join(installed[0], "vantrelix.exe")),
              "the installed program verifies")
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(wine_check.main(__doc__, TOOLS, (6,), "signing-",
                             lambda work, args: scenario(work, *args)))
