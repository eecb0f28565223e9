#!/usr/bin/env python3
"""The window reached from other programs, under an X server and a window manager (openbox) of
the test's own: the global shortcut brings the window up over another program's and sends it
back, in any state of Num Lock; a shortcut another program holds is said; `--show` raises the
window running for its folder and ends, or starts one where none runs; the socket is closed to
other users; with --paste, Copy pastes into the window the user came from, and a closed one
leaves the text on the clipboard.

Usage: drive_palette.py VANTRELIX PASTE_TARGET SCREENSHOT_FOLDER, with VANTRELIX_LAYOUT set
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_vantrelix import (Failure, missing_tools, Session, check, copy_rect, cp932_page,  # noqa: E402
                             die_with_this_script, run, wait_for)

TOOLS = ("Xvfb", "openbox", "xdotool", "xclip", "xprop", "import")
HOTKEY = "ctrl+alt+shift+p"
PAGE = [f"定型文 {k}" for k in range(1, 15)] + ["memo"]


class Palette(Session):
    def __init__(self, program, target, folder, screens):
        super().__init__(program, folder)
        self.target_program = target
        self.screens = screens
        self.target = None  # the paste target's process
        self.target_window = None

    def report(self, failure):
        """Says what failed, with what the program printed until then."""
        print("FAILED:", failure)
        if self.process:
            if self.process.poll() is None:
                self.process.terminate()
                self.process.wait(timeout=5)
            print("vantrelix's output:", self.process.stdout.read().decode(errors="replace"))

    def start_window_manager(self):
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=die_with_this_script)
        self.started.append(wm)
        wait_for("openbox to manage the screen", lambda: b"window id" in run(
            self.env, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout)

    def spawn(self, *args, folder=None):
        process = subprocess.Popen([self.program, *args], cwd=folder or self.folder, env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   preexec_fn=die_with_this_script)
        self.started.append(process)
        return process

    def windows_of(self, process, name):
        out = run(self.env, "xdotool", "search", "--all", "--onlyvisible", "--pid",
                  str(process.pid), "--name", name)
        return out.stdout.decode().split() if out.returncode == 0 else []

    def start_palette(self, *args):
        self.process = self.spawn("--paste", *args)
        self.window = wait_for("the Vantrelix window",
                               lambda: (self.windows_of(self.process, "^Vantrelix$") or [None])[0])
        geometry = run(self.env, "xdotool", "getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in geometry.stdout.decode().split())
        self.geometry = tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def start_target(self):
        self.target = subprocess.Popen([self.target_program], env=self.env,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                       preexec_fn=die_with_this_script)
        self.started.append(self.target)
        self.target_window = wait_for(
            "the paste target's window",
            lambda: (self.windows_of(self.target, "^貼り付け先$") or [None])[0])
        # Over where the palette opens, so that the screenshots show which one is on top.
        self.xdotool("windowmove", "--sync", self.target_window, "100", "200")

    def active(self):
        out = run(self.env, "xdotool", "getactivewindow")
        return out.stdout.decode().strip() if out.returncode == 0 else None

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)
        wait_for(f"window {window} to be active", lambda: self.active() == window)

    def press_hotkey(self):
        self.xdotool("key", "--clearmodifiers", HOTKEY)

    def screenshot(self, name):
        path = os.path.join(self.screens, name)
        out = run(self.env, "import", "-window", "root", path)
        if out.returncode != 0:
            raise Failure(f"import: {out.stderr.decode(errors='replace')}")
        print(f"screenshot {path}")

    def target_text(self):
        """The target field's text as it last printed it; reads what it printed so far."""
        os.set_blocking(self.target.stdout.fileno(), False)
        data = self.target.stdout.read() or b""
        self.target_output = getattr(self, "target_output", b"") + data
        lines = [l for l in self.target_output.decode(errors="replace").split("\n")
                 if l.startswith("text: ")]
        return lines[-1][len("text: "):] if lines else ""


def shortcut(s):
    s.activate(s.target_window)
    s.press_hotkey()
    wait_for("the shortcut to bring Vantrelix up", lambda: s.active() == s.window)
    print("ok: the shortcut raises and focuses the window over another program's")
    s.screenshot("raised-over-target.png")
    s.press_hotkey()
    wait_for("the shortcut to send Vantrelix back", lambda: s.active() == s.target_window)
    print("ok: pressed again, the focus goes back to the window the user came from")
    # Num Lock on: the grab still answers.
    s.xdotool("key", "Num_Lock")
    try:
        s.press_hotkey()
        wait_for("the shortcut with Num Lock on", lambda: s.active() == s.window)
        print("ok: the shortcut works with Num Lock on")
    finally:
        s.xdotool("key", "Num_Lock")
    s.press_hotkey()
    wait_for("the window to go back", lambda: s.active() == s.target_window)
    # Minimised, it is restored.
    s.xdotool("windowminimize", "--sync", s.window)
    s.press_hotkey()
    wait_for("the shortcut to restore the minimised window", lambda: s.active() == s.window)
    print("ok: the shortcut restores the minimised window")


def paste(s):
    s.activate(s.target_window)
    s.press_hotkey()
    wait_for("Vantrelix to come up", lambda: s.active() == s.window)
    s.click(copy_rect(3))
    wait_for("row 3 to be pasted into the target", lambda: s.target_text() == PAGE[2])
    check(s.clipboard() == PAGE[2], "the clipboard keeps row 3's text")
    check(s.active() == s.target_window, "the target has the focus after the paste")
    print("ok: Copy with --paste pastes row 3 into the window the user came from")
    s.activate(s.window)
    s.screenshot("pasted-into-target.png")

    # The target goes: Copy leaves the text on the clipboard and keeps the focus.
    s.target.terminate()
    s.target.wait(timeout=5)
    s.activate(s.window)
    s.click(copy_rect(5))
    wait_for("row 5 on the clipboard", lambda: s.clipboard() == PAGE[4])
    check(s.process.poll() is None and s.active() == s.window,
          "with the target closed, Copy leaves the text on the clipboard and the window stays")
    s.screenshot("target-closed.png")


def show(s, runtime):
    # Another folder with no window: --show starts one.
    other = tempfile.mkdtemp(dir=s.folder)
    started = s.spawn("--show", "--hotkey", "none", other, folder=other)
    other_window = wait_for("--show to start a window for a folder with none",
                            lambda: (s.windows_of(started, "^Vantrelix$") or [None])[0])
    print(f"ok: --show starts a window where none runs ({other_window})")
    s.activate(other_window)
    # The first folder's window is raised, and the new process ends at once.
    asked = time.monotonic()
    second = s.spawn("--show", s.folder)
    wait_for("--show to end", lambda: second.poll() is not None)
    took = time.monotonic() - asked
    check(second.returncode == 0, f"--show ends with status 0 ({took:.2f} s)")
    wait_for("--show to raise the running window", lambda: s.active() == s.window)
    check(not s.windows_of(second, "^Vantrelix$"), "--show opened no second window")
    print("ok: --show raises the window running for its folder")
    started.terminate()
    started.wait(timeout=5)

    folder = os.path.join(runtime, "vantrelix")
    mode = stat.S_IMODE(os.stat(folder).st_mode)
    check(mode == 0o700, f"the sockets' folder is the user's alone (mode {mode:o})")
    sockets = [os.path.join(folder, n) for n in os.listdir(folder)]
    check(any(stat.S_ISSOCK(os.stat(p).st_mode) for p in sockets), "a socket is in it")
    if os.geteuid() == 0 and shutil.which("setpriv"):
        probe = ("import socket,sys\ns=socket.socket(socket.AF_UNIX)\n"
                 "try:\n s.connect(sys.argv[1])\nexcept OSError as e:\n print(e.errno)\n"
                 " sys.exit(3)\nsys.exit(0)")
        for path in sockets:
            out = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup",
                                  "--clear-groups", sys.executable, "-c", probe, path],
                                 capture_output=True, timeout=10)
            check(out.returncode == 3, f"user nobody cannot connect to {os.path.basename(path)} "
                  f"({out.stdout.decode().strip() or out.stderr.decode().strip()})")


def taken(s):
    # The first window holds the shortcut: a second one, on another folder, says so.
    other = tempfile.mkdtemp(dir=s.folder)
    second = s.spawn(other, folder=other)

    def box():
        windows = s.windows_of(second, "^Vantrelix$")
        return windows if len(windows) == 2 else None
    windows = wait_for("the second window to say the shortcut is taken", box)
    s.screenshot("shortcut-taken.png")
    print("ok: a shortcut already held by another program is said")
    second.kill()
    second.wait(timeout=5)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    status = missing_tools(TOOLS)
    if status is not None:
        return status
    program, target, screens = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(screens, exist_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="vantrelix-palette-") as top:
        folder = os.path.join(top, "pages")
        runtime = os.path.join(top, "runtime")
        os.mkdir(folder)
        os.mkdir(runtime, 0o700)
        with open(os.path.join(folder, "pvx1.txt"), "wb") as f:
            f.write(cp932_page(PAGE))
        s = Palette(program, target, folder, screens)
        try:
            s.start_xvfb()
            s.env.update(XDG_RUNTIME_DIR=runtime, HOME=top, XDG_CONFIG_HOME=top + "/config",
                         LC_ALL="C.UTF-8", LANG="C.UTF-8")
            s.start_window_manager()
            s.start_target()
            s.start_palette()
            for step in (shortcut, paste, show):
                step(s) if step is not show else step(s, runtime)
            taken(s)
        except (Failure, subprocess.TimeoutExpired) as failure:
            s.report(failure)
            return 1
        finally:
            s.stop()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
