#!/usr/bin/env python3
"""The installed program, driven inside the Debian 13 root: a start in an empty folder, then the
scenario and the signals of drive_vantrelix.py (a typed row stored as code page 932, Copy on the
clipboard, the close question), with a screenshot of the window in between.

Usage: drive_debian13.py PATH_TO_VANTRELIX SCREENSHOT.xwd
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import os
import signal
import sys
import tempfile

import drive_vantrelix as e2e

PAGES = [f"pvx{n}.txt" for n in range(1, 6)]


def empty_folder_start(s):
    s.start_program()
    e2e.wait_for("five blank page files", lambda: all(s.file(n) == e2e.BLANK for n in PAGES))
    print("ok: a start in an empty folder makes five 36-byte page files of 18 empty lines")
    s.process.send_signal(signal.SIGTERM)
    e2e.wait_for("vantrelix to end on SIGTERM", s.ended, timeout=5)
    e2e.check(s.process.returncode == 0, "nothing unstored: SIGTERM ends the program at once")
    for name in PAGES:
        os.remove(os.path.join(s.folder, name))


def screenshot(s, path):
    out = e2e.run(s.env, "xwd", "-silent", "-id", s.window, "-out", path)
    if out.returncode != 0:
        raise e2e.Failure(f"xwd failed: {out.stderr.decode(errors='replace')}")
    print(f"screenshot of window {s.window}: {path}")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    status = e2e.missing_tools((*e2e.TOOLS, "xwd"))
    if status is not None:
        return status
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="vantrelix-e2e-") as folder:
        return e2e.drive(e2e.Session(sys.argv[1], folder),
                         [empty_folder_start, e2e.scenario,
                          lambda session: screenshot(session, sys.argv[2]), e2e.signals])


if __name__ == "__main__":
    sys.exit(main())
