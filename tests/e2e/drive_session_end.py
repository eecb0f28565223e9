#!/usr/bin/env python3
"""The end of a desktop session with the real program: its own Xvfb and a session manager of
the X session management protocol (session_manager.cpp) that asks it to save for a shutdown.

Usage: drive_session_end.py PATH_TO_VANTRELIX PATH_TO_SESSION_MANAGER
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import os
import queue
import signal
import subprocess
import sys
import tempfile
import threading
import time

from drive_vantrelix import (PAGE1, TIMEOUT, TOOLS, Failure, Session, box_rect, check,
                             cp932_page, die_with_this_script, missing_tools, wait_for)


class Manager:
    """The session manager, its events read as lines on a thread of their own."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, preexec_fn=die_with_this_script)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def send(self, command):
        print(f"session manager: {command}", flush=True)
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def expect(self, prefix, timeout=TIMEOUT):
        """The next event that starts with prefix; the events skipped on the way are returned
        with it, so that a test can check that something did not happen."""
        skipped = []
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise Failure(f"timed out waiting for the session manager to see {prefix!r} "
                              f"(seen: {skipped})")
            if line.startswith(prefix):
                print(f"session manager saw: {line}", flush=True)
                return line, skipped
            skipped.append(line)

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=5)


def type_into_row3(s, shown, text):
    s.click(box_rect(3))
    s.xdotool("windowfocus", "--sync", s.window)
    s.xdotool("key", "End")
    s.xdotool("type", "--delay", "20", text)
    s.copy_gives(3, shown + text)


def answer(s, key):
    question = wait_for_question(s)
    s.xdotool("windowfocus", "--sync", question)
    s.xdotool("key", key)


def wait_for_question(s):
    def question_or_end():
        question = s.question()
        if not question and s.ended():
            raise Failure(f"vantrelix ended with {s.process.returncode} instead of asking")
        return question
    return wait_for("the close question", question_or_end)


def drafts(data_folder):
    """The drafts in the per-user data folder."""
    folder = os.path.join(data_folder, "vantrelix", "drafts")
    return [n for n in os.listdir(folder) if n.endswith(".json")] if os.path.isdir(folder) else []


def scenario(s, manager, ice_folder, data_folder):
    ids, _ = manager.expect("listening ")
    s.env.update(SESSION_MANAGER=ids.split(" ", 1)[1],
                 ICEAUTHORITY=os.path.join(ice_folder, "iceauthority"), XDG_DATA_HOME=data_folder)
    with open(os.path.join(s.folder, "pvx1.txt"), "wb") as f:
        f.write(cp932_page(PAGE1))

    s.start_program()
    manager.expect("registered")
    manager.expect("save-done")  # the first save, asked of every new client
    type_into_row3(s, PAGE1[2], " edited")
    before = s.file("pvx1.txt")

    # A shutdown that lets the program ask: the close question comes up; cancel stops it.
    manager.send("shutdown any")
    manager.expect("interact-request")
    answer(s, "Escape")
    manager.expect("interact-done cancel")
    manager.expect("save-done failure")
    wait_for("the question to go after Cancel", lambda: s.question() is None)
    check(not s.ended() and s.question() is None and s.file("pvx1.txt") == before,
          "Cancel in the close question cancels the shutdown; nothing stored, the program goes on")

    # Again, and Store: the page is stored and the program ends when the session says so,
    # without asking a second time.
    manager.send("shutdown any")
    manager.expect("interact-request")
    answer(s, "Return")
    manager.expect("interact-done go-on")
    manager.expect("save-done success")
    stored = PAGE1.copy()
    stored[2] += " edited"
    def ended_without_question():
        if s.question():
            raise Failure("a second question when the session ended the program")
        return s.ended()
    wait_for("vantrelix to end on Die", ended_without_question)
    check(s.process.returncode == 0,
          "the program ends with status 0 on Die, without a second question")
    check(s.file("pvx1.txt") == cp932_page(stored), "Store in the close question stored page 1")

    # A shutdown that does not let the program ask: nothing is asked while the session saves,
    # and the edit is kept as a draft; the window's close when the session ends it asks as it
    # always has, and once the edit is stored the draft goes.
    s.start_program()
    manager.expect("registered")
    manager.expect("save-done")
    type_into_row3(s, stored[2], " more")
    # Die is held back: the close question it brings must not be taken for one asked while the
    # session saved. A Copy answered after the save shows that the window has handled its events.
    manager.send("shutdown none held")
    _, skipped = manager.expect("save-done success")
    s.copy_gives(3, stored[2] + " more")
    check("interact-request" not in skipped and s.question() is None,
          "without leave to interact nothing is asked while the session saves")
    check(len(drafts(data_folder)) == 1 and s.file("pvx1.txt") == cp932_page(stored),
          "the edit is kept as a draft, the page file as it was")
    manager.send("die")
    answer(s, "Return")
    wait_for("vantrelix to end after the close question", s.ended)
    check(s.process.returncode == 0,
          "then the close question of the window, and the program ends with status 0")
    stored[2] += " more"
    check(s.file("pvx1.txt") == cp932_page(stored), "and the page is stored")
    check(not drafts(data_folder), "and the draft is gone")

    # Again, and the session kills the program before anyone answers: the next start offers
    # the draft, and Show puts the edit back in the boxes, unstored.
    s.start_program()
    manager.expect("registered")
    manager.expect("save-done")
    type_into_row3(s, stored[2], " lost?")
    manager.send("shutdown none")
    manager.expect("save-done success")
    s.process.kill()
    s.process.wait(timeout=TIMEOUT)
    check(len(drafts(data_folder)) == 1, "a killed program leaves its draft")

    # Its words are the controller test's; a message box gives them to the clipboard only on
    # Windows. It comes over the window, once that is shown.
    s.start_program()
    answer(s, "Return")
    wait_for("the offer to go", lambda: s.question() is None)
    s.copy_gives(3, stored[2] + " lost?")
    check(s.file("pvx1.txt") == cp932_page(stored), "Show stores nothing")
    s.process.send_signal(signal.SIGTERM)
    answer(s, "Return")
    wait_for("vantrelix to end after the close question", s.ended)
    stored[2] += " lost?"
    check(s.file("pvx1.txt") == cp932_page(stored) and not drafts(data_folder),
          "the close question asks over the shown draft; stored, the draft is gone")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    status = missing_tools(TOOLS)
    if status is not None:
        return status
    program, manager_path = (os.path.abspath(a) for a in sys.argv[1:])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="vantrelix-session-") as folder, \
            tempfile.TemporaryDirectory(prefix="vantrelix-ice-") as ice_folder, \
            tempfile.TemporaryDirectory(prefix="vantrelix-data-") as data_folder:
        session = Session(program, folder)
        manager = None
        try:
            session.start_xvfb()
            manager = Manager(manager_path)
            scenario(session, manager, ice_folder, data_folder)
        except (Failure, subprocess.TimeoutExpired) as failure:
            print("FAILED:", failure)
            return 1
        finally:
            session.stop()
            if manager:
                manager.stop()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
