#!/usr/bin/env python3
"""Unstored edits against ends that give the program no say: the real program under its own
Xvfb, killed (SIGKILL) a moment after the last key, its display killed while the close question
is up and right after a key; each time the next start offers the text, over its window.

Usage: drive_recovery.py PATH_TO_VANTRELIX, with VANTRELIX_LAYOUT naming the build's
tests/e2e/layout.json (ctest sets it)
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

from drive_session_end import answer, type_into_row3
from drive_vantrelix import (PAGE1, TIMEOUT, TOOLS, Failure, Session, box_rect, check,
                             cp932_page, drive, missing_tools, wait_for)

# How long after the last key the program is ended: a little more than the moment the program
# takes to keep the edits.
AFTER_LAST_KEY = 1.5


def recoveries(data_folder):
    folder = os.path.join(data_folder, "vantrelix", "drafts")
    return sorted(n for n in os.listdir(folder) if n.endswith(".json")) \
        if os.path.isdir(folder) else []


def offered_and_shown(s, data_folder, row3, what):
    """Starts the program again: the offer comes over its window; Show puts row 3 back, and
    once stored the recovery file goes."""
    s.start_program()
    answer(s, "Return")
    wait_for("the offer to go", lambda: s.question() is None)
    s.copy_gives(3, row3)
    check(s.file("pvx1.txt") == cp932_page(PAGE1), f"{what}: the next start offers the text")
    s.xdotool("windowfocus", "--sync", s.window)
    s.xdotool("key", "ctrl+s")
    stored = PAGE1.copy()
    stored[2] = row3
    wait_for("the store", lambda: s.file("pvx1.txt") == cp932_page(stored))
    wait_for("the recovery file to go", lambda: not recoveries(data_folder))
    # Back as it was for the next case.
    s.process.send_signal(signal.SIGTERM)
    wait_for("vantrelix to end", s.ended)
    with open(os.path.join(s.folder, "pvx1.txt"), "wb") as f:
        f.write(cp932_page(PAGE1))


def restart_display(s, data_folder):
    """A new X server in place of the one killed."""
    s.started = [p for p in s.started if p.poll() is None]
    s.start_xvfb()
    s.env.update(XDG_DATA_HOME=data_folder)


def scenario(s, data_folder):
    s.env.update(XDG_DATA_HOME=data_folder)
    with open(os.path.join(s.folder, "pvx1.txt"), "wb") as f:
        f.write(cp932_page(PAGE1))

    # Killed outright, as the OOM killer or a crash ends it.
    s.start_program()
    type_into_row3(s, PAGE1[2], " killed")
    time.sleep(AFTER_LAST_KEY)
    s.process.kill()
    s.process.wait(timeout=TIMEOUT)
    check(len(recoveries(data_folder)) == 1, "SIGKILL 1.5 s after the last key leaves the text")
    offered_and_shown(s, data_folder, PAGE1[2] + " killed", "after SIGKILL")

    # The display goes while the close question of a SIGTERM is up.
    s.start_program()
    type_into_row3(s, PAGE1[2], " asked")
    s.process.send_signal(signal.SIGTERM)
    answer_window = wait_for("the close question", s.question)
    check(answer_window is not None, "SIGTERM asks first")
    xvfb = s.started[0]
    xvfb.kill()
    xvfb.wait(timeout=TIMEOUT)
    wait_for("vantrelix to end with its display", s.ended)
    check(len(recoveries(data_folder)) == 1, "the display lost while the question is up")
    restart_display(s, data_folder)
    offered_and_shown(s, data_folder, PAGE1[2] + " asked", "after the display went")

    # The display goes right after a key, before the program would keep the edits by itself:
    # Qt's last words about the connection keep them.
    s.start_program()
    s.click(box_rect(3))
    s.xdotool("windowfocus", "--sync", s.window)
    s.xdotool("key", "End")
    first_key = time.monotonic()
    s.xdotool("type", "--delay", "20", " at once")
    # Once the program has the keys, at once.
    s.copy_gives(3, PAGE1[2] + " at once")
    xvfb = s.started[0]
    xvfb.kill()
    print(f"the X server killed {time.monotonic() - first_key:.2f} s after the first key "
          f"(the program keeps edits by itself 1 s after it)", flush=True)
    xvfb.wait(timeout=TIMEOUT)
    wait_for("vantrelix to end with its display", s.ended)
    log = s.process.stdout.read().decode(errors="replace")
    check("connection broke" in log, f"Qt said that the connection broke: {log!r}")
    check(len(recoveries(data_folder)) == 1, "the display lost right after a key")
    restart_display(s, data_folder)
    offered_and_shown(s, data_folder, PAGE1[2] + " at once", "after the display went at once")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    status = missing_tools(TOOLS)
    if status is not None:
        return status
    program = os.path.abspath(sys.argv[1])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="vantrelix-recovery-") as folder, \
            tempfile.TemporaryDirectory(prefix="vantrelix-data-") as data_folder:
        return drive(Session(program, folder), [lambda s: scenario(s, data_folder)])


if __name__ == "__main__":
    sys.exit(main())
