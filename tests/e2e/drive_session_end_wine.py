#!/usr/bin/env python3
"""The end of the Windows session with the shipped program under Wine: END_SESSION.exe
(tests/e2e/end_session.cpp) sends WM_QUERYENDSESSION and WM_ENDSESSION to the program's windows
as Windows does at a shutdown, a sign-out, or an update that closes programs. With an unstored
edit, an end that waits for the user asks the close question (Cancel stops it, Store stores and
ends); a critical end, or an installer's, asks nothing and keeps the edit in a recovery file in
the per-user data folder, which the next start in the page folder offers (shown: the edit is back
in the boxes, unstored; discarded: the file is gone); so does an end from outside
(TerminateProcess) 1.5 s after the last key. The page file is written only by 記憶.

Usage: drive_session_end_wine.py SHIPPED_FOLDER PREFIX_PARENT END_SESSION.exe [SCREENSHOT.png]
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import glob
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_vantrelix import (Failure, missing_tools, box_rect, check, cp932_page, drive, option_rect,
                             wait_for)
from drive_vantrelix_wine import (PAGE2, TOOLS, WINE_TIMEOUT, WineSession, send_close,
                                  windows_path)


class EndSession:
    """END_SESSION.exe for the program's windows; its two lines are read as they come."""

    def __init__(self, s, sender, flags):
        print(f"ending the session: {flags}", flush=True)
        self.process = subprocess.Popen(["wine", sender, "Vantrelix", flags], env=s.wine_env,
                                        stdout=subprocess.PIPE, text=True)
        s.started.append(self.process)

    def line(self):
        line = self.process.stdout.readline().strip()
        print(f"end_session: {line!r}", flush=True)
        return line

    def outcome(self):
        """The query's outcome, then waits for the end messages to be delivered."""
        query = self.line()
        ended = self.line()
        self.process.wait(timeout=WINE_TIMEOUT)
        if ended != "ended" or self.process.returncode != 0:
            raise Failure(f"end_session failed: {query!r} {ended!r}, {self.process.returncode}")
        return query


def drafts(s):
    return glob.glob(os.path.join(s.prefix, "drive_c", "users", "*", "AppData", "Local",
                                  "vantrelix", "drafts", "*.json"))


def question_text(s, window):
    """A message box gives its text to the clipboard on Ctrl+C."""
    s.xdotool("windowfocus", "--sync", window)
    s.xdotool("key", "ctrl+c")
    return wait_for("the box's text on the clipboard",
                    lambda: "Vantrelix" in (s.clipboard() or "") and s.clipboard())


def edit(s, field, page, added):
    s.click(box_rect(field))
    s.xdotool("windowfocus", "--sync", s.window)
    s.xdotool("key", "End")
    s.xdotool("type", "--delay", "30", added)
    s.copy_gives(field, page[field - 1] + added)


def show_page2(s):
    s.click(option_rect(2))
    s.copy_gives(1, PAGE2[0])


def answer_offer(s, key, screenshot=None, page=2):
    """Answers the offer of what a window that ended kept, which comes over the window once it
    is shown."""
    box = wait_for("the offer of the recovery", s.question, WINE_TIMEOUT)
    text = question_text(s, box)
    print(f"offered: {text!r}")
    check(f"Page {page} (pvx{page}.txt) in the folder" in text and
          "had changes that were not stored when the program ended; they were kept at " in text,
          "the next start offers the edits over the window, naming the page and when they were "
          "kept")
    if screenshot:
        s.screenshot(box, screenshot)
    s.xdotool("windowfocus", "--sync", box)
    s.xdotool("key", key)
    wait_for("the offer to go", lambda: s.question() is None)


def scenario(s, sender, screenshot):
    s.start_wine()
    with open(os.path.join(s.folder, "pvx2.txt"), "wb") as f:
        f.write(cp932_page(PAGE2))
    program = s.start_program()
    show_page2(s)
    edit(s, 3, PAGE2, " edited")
    before = s.file("pvx2.txt")

    # An end that waits for the user: the close question; Cancel keeps the program and says no.
    end = EndSession(s, sender, "none")
    question = wait_for("the close question", s.question)
    text = question_text(s, question)
    check("not stored in page 2 (pvx2.txt)" in text, f"the session's end asks first: {text!r}")
    if screenshot:
        s.screenshot(question, screenshot.replace(".png", "-question.png"))
    s.xdotool("key", "Escape")
    check(end.outcome() == "query 0", "Cancel tells Windows no")
    wait_for("the question to go", lambda: s.question() is None)
    check(program.poll() is None and s.file("pvx2.txt") == before,
          "the program goes on, the page as it was")

    # Again, and Store: stored, and the program ends without a second question.
    end = EndSession(s, sender, "logoff")
    question = wait_for("the close question again", s.question)
    s.xdotool("windowfocus", "--sync", question)
    s.xdotool("key", "Return")
    check(end.outcome() == "query 1", "Store tells Windows yes")
    wait_for("the program to end", lambda: program.poll() is not None)
    stored = PAGE2.copy()
    stored[2] += " edited"
    check(program.returncode == 0 and s.file("pvx2.txt") == cp932_page(stored),
          "Store stores page 2 and the program ends with status 0")
    check(not drafts(s), f"nothing is left as a draft {drafts(s)}")

    # A critical end, and one that an installer asks for: nothing asked, a draft kept, the page
    # file untouched.
    for flags, field in (("critical", 4), ("closeapp", 5)):
        program = s.start_program()
        show_page2(s)
        edit(s, field, stored, f" {flags}")
        end = EndSession(s, sender, flags)
        check(end.outcome() == "query 1", f"a {flags} end is not refused")
        wait_for("the program to end", lambda: program.poll() is not None)
        check(s.question() is None and s.file("pvx2.txt") == cp932_page(stored),
              f"a {flags} end asks nothing and leaves the page file as stored")
        kept = drafts(s)
        check(len(kept) == 1, f"one draft is kept {kept}")
        with open(kept[0], encoding="utf-8") as f:
            draft = json.load(f)
        expected = stored.copy()
        expected[field - 1] += f" {flags}"
        rows = draft["rows"]
        check(draft["page"] == 2 and rows[:14] == expected[:14] and
              rows[14] == "\r\n".join(expected[14:]) and
              draft["folder"].replace("/", "\\").lower() == windows_path(s.folder),
              f"the draft holds page 2's boxes and the folder: {draft}")

        if flags == "critical":
            # The next start offers it; shown, the boxes hold the edit, still not stored.
            program = s.start_program()
            answer_offer(s, "Return", screenshot and screenshot.replace(".png", "-offer.png"))
            s.copy_gives(field, expected[field - 1])
            check(s.file("pvx2.txt") == cp932_page(stored), "showing the draft stores nothing")
            send_close(s.env["DISPLAY"], s.window)
            question = wait_for("the close question over the shown draft", s.question)
            s.xdotool("windowfocus", "--sync", question)
            s.xdotool("key", "Return")
            wait_for("the program to end", lambda: program.poll() is not None)
            stored = expected
            check(s.file("pvx2.txt") == cp932_page(stored) and not drafts(s),
                  "the close question stores the shown draft, and the draft is gone")
        else:
            # Discarded: the draft is gone, the page as stored.
            program = s.start_program()
            answer_offer(s, "alt+d")
            s.copy_gives(1, "")  # page 1, blank, as at every start
            check(not drafts(s) and s.file("pvx2.txt") == cp932_page(stored),
                  "Discard removes the draft and leaves the page")
            send_close(s.env["DISPLAY"], s.window)
            wait_for("the program to end", lambda: program.poll() is not None)

    # Ended from outside, as Task Manager or a crash ends it (TerminateProcess), a moment after
    # the last key: the next start offers the edit.
    program = s.start_program()
    show_page2(s)
    edit(s, 6, stored, " terminated")
    time.sleep(1.5)
    out = subprocess.run(["wine", "taskkill", "/F", "/IM", "vantrelix.exe"], env=s.wine_env,
                         capture_output=True, timeout=WINE_TIMEOUT)
    check(out.returncode == 0, f"taskkill /F ended the program: {out.stdout!r} {out.stderr!r}")
    wait_for("the program to end", lambda: program.poll() is not None)
    check(len(drafts(s)) == 1 and s.file("pvx2.txt") == cp932_page(stored),
          "TerminateProcess 1.5 s after the last key leaves the edit kept, the page as stored")
    program = s.start_program()
    answer_offer(s, "Return")
    show_page2_kept = stored[5] + " terminated"
    s.copy_gives(6, show_page2_kept)
    check(s.file("pvx2.txt") == cp932_page(stored), "Show stores nothing")
    send_close(s.env["DISPLAY"], s.window)
    question = wait_for("the close question over the shown edit", s.question)
    s.xdotool("windowfocus", "--sync", question)
    s.xdotool("key", "Return")
    wait_for("the program to end", lambda: program.poll() is not None)
    stored[5] = show_page2_kept
    check(s.file("pvx2.txt") == cp932_page(stored) and not drafts(s),
          "stored, the recovery file is gone")


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    status = missing_tools(TOOLS)
    if status is not None:
        return status
    shipped, parent, sender = (os.path.abspath(a) for a in sys.argv[1:4])
    screenshot = os.path.abspath(sys.argv[4]) if len(sys.argv) == 5 else None
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    os.makedirs(parent, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="wine-session-", dir=parent) as prefix, \
            tempfile.TemporaryDirectory(prefix="vantrelix-pages-") as folder:
        session = WineSession(os.path.join(shipped, "vantrelix.exe"), folder, prefix)
        return drive(session, [lambda s: scenario(s, sender, screenshot)])

if __name__ == "__main__":
    sys.exit(main())
