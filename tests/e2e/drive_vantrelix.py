#!/usr/bin/env python3
"""Drives the real program as a user would: its own Xvfb, a fresh folder of page files in code
page 932, clicks and keys through xdotool, the real X11 clipboard through xclip; then ends it
with SIGTERM and SIGINT, as a logout, `kill` or Ctrl+C in a terminal would.

Usage: drive_vantrelix.py PATH_TO_VANTRELIX, with VANTRELIX_LAYOUT naming the build's
tests/e2e/layout.json (ctest sets it)
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import atexit
import functools
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TOOLS = ("Xvfb", "xdotool", "xclip", "xprop")
SKIP = 77
# The Debian package of each tool that a driver needs; scripts/install-deps.sh installs them.
PACKAGES = {"Xvfb": "xvfb", "xprop": "x11-utils", "xwd": "x11-apps", "import": "imagemagick",
            "convert": "imagemagick", "wineserver": "wine", "wrestool": "icoutils",
            "swaymsg": "sway", "setpriv": "util-linux", "dbus-send": "dbus-bin"}
TIMEOUT = 15.0  # seconds for any one condition to come true
SCREEN = (800, 600)
# The area a panel along the top of the screen leaves free, as its desktop announces it
# (_NET_WORKAREA): x, y, width, height.
WORK_AREA = (0, 60, 800, 540)


def missing_tools(tools):
    """None when every tool is on the PATH; else the exit code for the run: a skip that names
    the packages to install, or under CI (CI=true), where the project's scripts install them, a
    failure."""
    missing = [t for t in tools if shutil.which(t) is None]
    if not missing:
        return None
    packages = " ".join(sorted({PACKAGES.get(t, t) for t in missing}))
    if os.environ.get("CI") == "true":
        print(f"FAILED: missing {', '.join(missing)} (Debian: {packages}), which "
              "scripts/install-deps.sh installs; under CI=true that is a fault, not a skip")
        return 1
    print(f"skipped: missing {', '.join(missing)}: install {packages} "
          "(scripts/install-deps.sh test does)")
    return SKIP


@functools.cache
def layout():
    """The window's layout table as CMake writes it for the tests (tests/e2e/layout.json in the
    build): the client area's width and each control's (left, top, width, height), in twips
    from the client area's top-left corner. Read on first use, so that scripts which only
    borrow the helpers here need no layout."""
    path = os.environ.get("VANTRELIX_LAYOUT")
    if not path:
        raise Failure("VANTRELIX_LAYOUT names no layout.json; ctest sets it")
    with open(path, encoding="utf-8") as f:
        table = json.load(f)
    return table["width"], {name: tuple(rect) for name, rect in table["controls"].items()}


def rect(name):
    return layout()[1][name]


def option_rect(page):
    return rect(f"Option{page}")


def copy_rect(field):
    """The Copy button of box Text<field>."""
    return rect(f"Command{field}")


def box_rect(field):
    return rect(f"Text{field}")


def store_rect():
    return rect("Command16")


class Failure(Exception):
    pass


def die_with_this_script():
    """Runs in each child before exec: should this script be killed, the child is ended too."""
    try:
        import ctypes
        ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def cp932_page(values):
    return b"".join(v.encode("cp932") + b"\r\n" for v in values)


PAGE1 = [
    "日本語の一行目",
    " two ",
    "ｶﾀｶﾅ three",
    *[f"p1 line {k}" for k in range(4, 15)],
    "memo 一",
    "",
    "memo 三",
]
PAGE2 = [*[f"p2 line {k}" for k in range(1, 15)], "p2 memo"]
PAGE5 = [*[f"p5 line {k}" for k in range(1, 15)], "p5 memo"]
BLANK = b"\r\n" * 18


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe() until it gives something true; returns that value."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = probe()
        if last:
            return last
        time.sleep(0.05)
    raise Failure(f"timed out waiting for {what} (last seen: {last!r})")


def run(env, *args, timeout=10):
    return subprocess.run(args, env=env, capture_output=True, timeout=timeout)


class Session:
    def __init__(self, program, folder):
        self.program = program
        self.folder = folder
        self.started = []  # every process this test started, to stop them and only them
        self.env = None
        self.process = None
        self.window = None
        self.scale = 1.0
        self.geometry = None  # the window's x, y, width and height on the screen
        self.run_as = []  # what the program's command line starts with (setpriv, for a user)
        # The program's per-user data (its recovery files) goes here, never into the home
        # folder of whoever runs the tests.
        self.data_home = tempfile.mkdtemp(prefix="vantrelix-data-")
        atexit.register(shutil.rmtree, self.data_home, ignore_errors=True)

    def start_xvfb(self, screen=SCREEN):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % screen, "-dpi", "96",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_this_script)
        self.started.append(xvfb)
        print(f"started Xvfb, process {xvfb.pid}", flush=True)
        os.close(write_end)
        # Xvfb picks a free display itself and writes its number once it accepts clients.
        number = b""
        deadline = time.monotonic() + TIMEOUT
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or xvfb.poll() is not None:
                    raise Failure("Xvfb did not start")
                chunk = pipe.read(1)
                if not chunk:
                    raise Failure("Xvfb closed its display pipe")
                number += chunk
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND"))}
        env.update(DISPLAY=":" + number.decode().strip(), QT_QPA_PLATFORM="xcb",
                   XDG_SESSION_TYPE="x11", XDG_DATA_HOME=self.data_home)
        self.env = env
        out = run(env, "xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                  ",".join(map(str, WORK_AREA)))
        if out.returncode != 0:
            raise Failure(f"xprop cannot set the work area: {out.stderr.decode(errors='replace')}")

    def start_program(self, before_window=None):
        """Starts the program and waits for its window; before_window(), when given, runs
        first, for what start-up asks before the window shows."""
        program = subprocess.Popen([*self.run_as, self.program], cwd=self.folder, env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   preexec_fn=die_with_this_script)
        self.started.append(program)
        self.process = program
        print(f"started vantrelix, process {program.pid}", flush=True)
        if before_window:
            before_window()

        def find():
            if program.poll() is not None:
                raise Failure(f"vantrelix ended early with {program.returncode}: "
                              f"{program.stdout.read().decode(errors='replace')}")
            out = run(self.env, "xdotool", "search", "--onlyvisible", "--name", "^Vantrelix$")
            ids = [i.decode() for i in out.stdout.split()] if out.returncode == 0 else []
            # A question start-up asks over the window has its title too: the window is the
            # one made first, the lower X id.
            return min(ids, key=int) if ids else None

        self.window = wait_for("the Vantrelix window", find)
        geometry = run(self.env, "xdotool", "getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in geometry.stdout.decode().split())
        self.scale = int(values["WIDTH"]) / (layout()[0] / 15)
        self.geometry = tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        print(f"window {self.window} at {values['X']},{values['Y']}, "
              f"{values['WIDTH']}x{values['HEIGHT']} pixels")

    def print_log(self):
        """Printed after a failure: nothing here, where the program writes to the test's output."""

    def stop(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(timeout=5)
            if process.stdout:
                process.stdout.close()

    def point(self, rect):
        left, top, width, height = rect
        return (str(round((left + width / 2) / 15 * self.scale)),
                str(round((top + height / 2) / 15 * self.scale)))

    def xdotool(self, *args):
        out = run(self.env, "xdotool", *args)
        if out.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {out.stderr.decode(errors='replace')}")

    def click(self, rect, repeat=1):
        x, y = self.point(rect)
        self.xdotool("mousemove", "--window", self.window, x, y, "click", "--repeat",
                     str(repeat), "--delay", "60", "1")

    def program_windows(self):
        """The visible windows of the running program: its own, and any message box."""
        out = run(self.env, "xdotool", "search", "--all", "--onlyvisible", "--pid",
                  str(self.process.pid), "--name", "^Vantrelix$")
        return out.stdout.decode().split() if out.returncode == 0 else []

    def question(self):
        """The window of the question over the program's own, once there is exactly one."""
        others = [w for w in self.program_windows() if w != self.window]
        return others[0] if len(others) == 1 else None

    def ended(self):
        return self.process.poll() is not None

    def clipboard(self):
        out = run(self.env, "xclip", "-o", "-selection", "clipboard", timeout=5)
        return out.stdout.decode("utf-8") if out.returncode == 0 else None

    def copy_gives(self, field, expected):
        self.click(copy_rect(field))
        wait_for(f"Copy {field} to put {expected!r} on the clipboard",
                 lambda: self.clipboard() == expected)

    def file(self, name):
        try:
            with open(os.path.join(self.folder, name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None


def check(condition, what):
    if not condition:
        raise Failure(what)
    print("ok:", what)


def check_inside_work_area(s):
    x, y, width, height = s.geometry
    left, top, area_width, area_height = WORK_AREA
    check(left <= x and top <= y and x + width <= left + area_width
          and y + height <= top + area_height,
          f"the window {s.geometry} opens inside the area the top panel leaves free {WORK_AREA}")


def scenario(s):
    write = lambda name, data: open(os.path.join(s.folder, name), "wb").write(data)
    write("pvx1.txt", cp932_page(PAGE1))
    write("pvx2.txt", cp932_page(PAGE2))
    write("pvx4.txt", b"")
    write("pvx5.txt", cp932_page(PAGE5))
    prepared = {n: s.file(n) for n in ("pvx1.txt", "pvx2.txt", "pvx5.txt")}

    s.start_program()
    check_inside_work_area(s)
    check(s.file("pvx3.txt") == BLANK and s.file("pvx4.txt") == BLANK,
          "start-up gives the missing and the empty page file 18 empty lines")
    check(all(s.file(n) == data for n, data in prepared.items()),
          "start-up leaves page files that hold something as they were")

    # Page 1 is shown: each Copy button copies the box of its own number.
    s.copy_gives(1, "日本語の一行目")
    s.copy_gives(2, " two ")
    s.copy_gives(3, "ｶﾀｶﾅ three")
    s.copy_gives(11, "memo 一\n\nmemo 三")  # the memo, in the bottom row; LF on X11
    s.copy_gives(12, "p1 line 11")  # the box in row 11
    s.copy_gives(15, "p1 line 14")
    print("ok: Copy buttons put their own box's text on the X11 clipboard")

    s.click(option_rect(2))
    s.copy_gives(1, "p2 line 1")
    print("ok: option 2 shows page 2")

    # Type at the end of the box in row 11, empty Text1 with a double-click, store.
    s.click(box_rect(12))
    # Typed keys go to the focused window through XTEST, as a keyboard's would.
    s.xdotool("windowfocus", "--sync", s.window)
    s.xdotool("key", "End")
    s.xdotool("type", "--delay", "20", " typed")
    s.copy_gives(12, "p2 line 11 typed")
    s.click(box_rect(1), repeat=2)
    s.copy_gives(2, "p2 line 2")  # a different text first, so the next check can fail
    s.click(copy_rect(1))
    wait_for("the emptied Text1 to reach the clipboard", lambda: s.clipboard() in ("", None))
    print("ok: a double-click empties the box")

    check(s.file("pvx2.txt") == prepared["pvx2.txt"], "nothing is stored before 記憶")
    stored = PAGE2.copy()
    stored[0] = ""
    stored[10] = "p2 line 11 typed"
    s.click(store_rect())
    wait_for("記憶 to store page 2", lambda: s.file("pvx2.txt") == cp932_page(stored))
    print("ok: 記憶 stores the boxes into pvx2.txt")
    check(s.file("pvx1.txt") == prepared["pvx1.txt"] and s.file("pvx5.txt") == prepared["pvx5.txt"],
          "the other page files are untouched")

    # Away and back: the stored page comes back from its file.
    s.click(option_rect(5))
    s.copy_gives(11, "p5 memo")
    s.click(option_rect(2))
    s.copy_gives(12, "p2 line 11 typed")
    s.copy_gives(11, "p2 memo")
    print("ok: page 2 reads back as stored")

    # Ctrl+S from inside the memo stores as 記憶 does.
    s.click(box_rect(11))
    s.xdotool("windowfocus", "--sync", s.window)
    s.xdotool("key", "ctrl+End")
    s.xdotool("type", "--delay", "20", " more")
    stored[14] = "p2 memo more"
    s.xdotool("key", "ctrl+s")
    wait_for("Ctrl+S to store page 2", lambda: s.file("pvx2.txt") == cp932_page(stored))
    print("ok: Ctrl+S stores the boxes into pvx2.txt")


def signals(s):
    # The first program is still running and holds no unstored edits: it ends at once.
    started = time.monotonic()
    s.process.send_signal(signal.SIGTERM)
    wait_for("vantrelix to end on SIGTERM", s.ended, timeout=5)
    check(s.process.returncode == 0,
          f"SIGTERM with nothing unstored ends the program with status 0 "
          f"({time.monotonic() - started:.2f} s)")

    s.start_program()
    s.click(box_rect(3))
    s.xdotool("windowfocus", "--sync", s.window)
    s.xdotool("key", "End")
    s.xdotool("type", "--delay", "20", " unstored")
    s.copy_gives(3, "ｶﾀｶﾅ three unstored")
    before = s.file("pvx1.txt")

    s.process.send_signal(signal.SIGTERM)
    question = wait_for("the close question after SIGTERM", s.question)
    print(f"ok: SIGTERM with unstored edits brings up the close question (window {question})")
    # A second request while the question is up asks nothing more.
    s.process.send_signal(signal.SIGTERM)
    s.xdotool("windowfocus", "--sync", question)
    s.xdotool("key", "Escape")
    wait_for("the question to go", lambda: s.question() is None)
    check(not s.ended() and len(s.program_windows()) == 1,
          "Escape cancels: the program goes on with its window and no second question")
    check(s.file("pvx1.txt") == before, "nothing was stored")
    s.copy_gives(3, "ｶﾀｶﾅ three unstored")

    s.process.send_signal(signal.SIGINT)
    question = wait_for("the close question after SIGINT", s.question)
    s.xdotool("windowfocus", "--sync", question)
    s.xdotool("key", "Return")  # the default answer: store
    wait_for("vantrelix to end after storing", s.ended)
    check(s.process.returncode == 0, "the program ends with status 0 after the question")
    stored = PAGE1.copy()
    stored[2] += " unstored"
    check(s.file("pvx1.txt") == cp932_page(stored), "Store in the close question stored page 1")


def drive(session, steps, errors=()):
    """Runs each step on the session under an X server of its own, then stops both; the exit
    status, with a failure reported."""
    try:
        session.start_xvfb()
        for step in steps:
            step(session)
    except (Failure, subprocess.TimeoutExpired, *errors) as failure:
        print("FAILED:", failure)
        session.print_log()
        return 1
    finally:
        session.stop()
    print("passed")
    return 0


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    status = missing_tools(TOOLS)
    if status is not None:
        return status
    program = os.path.abspath(sys.argv[1])
    # A timeout's SIGTERM unwinds through the finally below, which stops what was started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="vantrelix-e2e-") as folder:
        return drive(Session(program, folder), [scenario, signals])


if __name__ == "__main__":
    sys.exit(main())
