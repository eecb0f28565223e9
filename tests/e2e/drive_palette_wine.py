#!/usr/bin/env python3
"""The window reached from other programs, in the Windows build under Wine, with a window
manager (openbox): the system menu's items for the paste mode and the shortcut, by keys and
remembered; the global shortcut (RegisterHotKey) raises the window over Notepad; with the paste
mode, Copy pastes a row into Notepad; `--show` raises the running window
of its folder and ends; a closed Notepad leaves the text on the clipboard with a note; a second
window, whose shortcut the first holds, says so.

Usage: drive_palette_wine.py SHIPPED_FOLDER PREFIX_PARENT SCREENSHOT_FOLDER, VANTRELIX_LAYOUT set
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_vantrelix import Failure, missing_tools, box_rect, check, copy_rect, cp932_page, die_with_this_script, drive, run, wait_for  # noqa: E402
from drive_vantrelix_wine import TOOLS, WINE_TIMEOUT, WineSession  # noqa: E402

HOTKEY = "ctrl+alt+shift+p"
OPENBOX_CONFIG = """<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard/>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
"""
PAGE = [f"定型文 {k}" for k in range(1, 15)] + ["memo"]


class PaletteWine(WineSession):
    def __init__(self, program, folder, prefix, screens):
        super().__init__(program, folder, prefix)
        self.screens = screens
        self.notepad = None
        self.notepad_window = None

    def start_window_manager(self):
        # Keys go to the programs, Alt+Space to the window's own system menu: openbox's usual
        # keys are left out, and a click focuses and raises as it does by default.
        config = os.path.join(self.prefix, "openbox-rc.xml")
        with open(config, "w") as f:
            f.write(OPENBOX_CONFIG)
        wm = subprocess.Popen(["openbox", "--sm-disable", "--config-file", config], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=die_with_this_script)
        self.started.append(wm)
        wait_for("openbox to manage the screen", lambda: b"window id" in run(
            self.env, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout)

    def spawn(self, *args, folder=None):
        env = dict(self.wine_env, WINEDEBUG=os.environ.get("PALETTE_WINEDEBUG", "-all"))
        with open(self.log, "ab") as log:
            process = subprocess.Popen(
                ["wine", self.program, "-platform", "windows:fontengine=freetype", *args],
                cwd=folder or self.folder, env=env, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=die_with_this_script)
        self.started.append(process)
        return process

    def named(self, pattern):
        out = run(self.env, "xdotool", "search", "--onlyvisible", "--name", pattern)
        return out.stdout.decode().split() if out.returncode == 0 else []

    def start_notepad(self):
        self.notepad = subprocess.Popen(["wine", "notepad"], env=self.wine_env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=die_with_this_script)
        self.started.append(self.notepad)
        self.notepad_window = wait_for("Notepad's window",
                                       lambda: (self.named("Notepad") or [None])[0], WINE_TIMEOUT)
        self.xdotool("windowmove", "--sync", self.notepad_window, "60", "120")

    def active(self):
        out = run(self.env, "xdotool", "getactivewindow")
        return out.stdout.decode().strip() if out.returncode == 0 else None

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)
        wait_for(f"window {window} to be active", lambda: self.active() == window)

    def on_top(self, window, under):
        """Whether window is stacked above under, as the window manager has them."""
        out = run(self.env, "xprop", "-root", "_NET_CLIENT_LIST_STACKING").stdout.decode()
        order = [int(w, 16) for w in out.split("#", 1)[-1].replace(",", " ").split()]
        return (int(window) in order and int(under) in order and
                order.index(int(window)) > order.index(int(under)))

    def press_hotkey(self):
        self.xdotool("key", "--clearmodifiers", HOTKEY)

    def stored(self, key):
        """The user's setting under the program's name in the registry, or None."""
        out = subprocess.run(["wine", "reg", "query", r"HKCU\Software\vantrelix", "/s"],
                             env=self.wine_env, capture_output=True, timeout=WINE_TIMEOUT,
                             preexec_fn=die_with_this_script)
        found = re.search(key + r"\s+REG_\w+\s+(\S+)", out.stdout.decode(errors="replace"))
        return found.group(1) if found else None

    def choose(self, letter, key, on, picture=None):
        """The system menu's item by keys, as a keyboard user picks it: Alt+Space, then its
        access key; the choice is then in the registry."""
        def shown():
            out = run(self.env, "xdotool", "search", "--onlyvisible", "--name", "")
            return set(out.stdout.decode().split()) if out.returncode == 0 else set()

        before = shown()
        self.activate(self.window)
        self.xdotool("key", "alt+space")
        wait_for("the system menu", lambda: shown() - before or None)
        if picture:
            self.shot(picture)
        self.xdotool("key", letter)
        wait_for("the menu to close", lambda: not (shown() - before))
        wait_for(f"{key} stored as {on}", lambda: self.stored(key) == ("true" if on else "false"))

    def shot(self, name):
        path = os.path.join(self.screens, name)
        out = run(self.env, "import", "-window", "root", path, timeout=30)
        if out.returncode != 0:
            raise Failure(f"import: {out.stderr.decode(errors='replace')}")
        print(f"screenshot {path}")

    def notepad_text(self):
        """Notepad's text, by Ctrl+A and Ctrl+C there, over a clipboard that held other words."""
        xclip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], env=self.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        xclip.communicate(b"sentinel", timeout=10)
        wait_for("the clipboard to be the sentinel", lambda: self.clipboard() == "sentinel")
        self.activate(self.notepad_window)
        self.xdotool("key", "--clearmodifiers", "ctrl+a", "ctrl+c")
        return wait_for("Notepad's text on the clipboard",
                        lambda: (lambda t: t if t not in (None, "sentinel") else None)(
                            self.clipboard()))


def scenario(s):
    s.start_window_manager()
    s.start_wine()
    with open(os.path.join(s.folder, "pvx1.txt"), "wb") as f:
        f.write(cp932_page(PAGE))
    s.start_notepad()
    s.process = s.spawn()
    s.window = wait_for("the Vantrelix window", lambda: (s.named("^Vantrelix$") or [None])[0],
                        WINE_TIMEOUT)
    # A click in a box that the window takes: its event loop runs, the shortcut is taken.
    s.click(box_rect(1))
    wait_for("the window to take the click", lambda: s.active() == s.window)
    # The paste mode from the system menu instead of --paste; the shortcut off, then on again,
    # which takes the keys anew.
    check(s.stored("pasteAfterCopy") is None, "nothing stored for the paste mode to begin with")
    s.choose("p", "pasteAfterCopy", True)
    s.choose("g", "globalShortcut", False)
    s.choose("g", "globalShortcut", True, picture="wine-system-menu.png")
    print("ok: Alt+Space, P turns the paste mode on; Alt+Space, G the shortcut off and on; stored")

    # The shortcut, from Notepad: the window comes over it. openbox keeps the X focus where the
    # user typed last, as it does for any program that asks for it itself (Wine asks so);
    # Windows gives the foreground to the program of the hot key.
    s.activate(s.notepad_window)
    check(s.on_top(s.notepad_window, s.window), "Notepad is over the window to begin with")
    s.press_hotkey()
    wait_for("the shortcut to raise Vantrelix", lambda: s.on_top(s.window, s.notepad_window))
    print("ok: the shortcut raises the window over Notepad")
    s.shot("wine-raised-over-notepad.png")
    # Pressed again it would go back; under openbox, Wine's window neither gives the focus
    # away nor goes under Notepad, so that waits for real Windows. Notepad goes back on top,
    # seen before the next press: pressed while the window is still the active one, the
    # shortcut sends it back (seen on a loaded machine).
    s.activate(s.notepad_window)
    wait_for("Notepad over the window again", lambda: s.on_top(s.notepad_window, s.window))

    # Paste: up with the shortcut, Copy row 3, and the text is in Notepad.
    s.press_hotkey()
    wait_for("Vantrelix to come up", lambda: s.on_top(s.window, s.notepad_window))
    s.activate(s.window)
    s.click(copy_rect(3))
    wait_for("row 3 on the clipboard", lambda: s.clipboard() == PAGE[2])
    s.shot("wine-pasted-into-notepad.png")
    text = wait_for("Notepad to hold row 3's text",
                    lambda: (lambda t: t if t == PAGE[2] else None)(s.notepad_text()))
    check(text == PAGE[2], f"Notepad holds row 3's text ({text!r})")
    print("ok: Copy with the paste mode chosen in the system menu pastes row 3 into Notepad")

    # --show from Notepad: the running window comes forward, the new process ends.
    s.activate(s.notepad_window)
    asked = time.monotonic()
    second = s.spawn("--show")
    wait_for("--show to end", lambda: second.poll() is not None, WINE_TIMEOUT)
    check(second.returncode == 0, f"--show ends with status 0 ({time.monotonic() - asked:.1f} s)")
    wait_for("--show to raise the running window", lambda: s.on_top(s.window, s.notepad_window))
    check(len(s.named("^Vantrelix$")) == 1, "--show opened no second window")
    print("ok: --show raises the window running for its folder")

    # Notepad closed: Copy leaves the text on the clipboard, the window stays.
    s.notepad.terminate()
    # The window may be gone already, as Notepad ends: only that it goes is checked.
    run(s.env, "xdotool", "windowclose", s.notepad_window)
    wait_for("Notepad to go", lambda: not s.named("Notepad"), WINE_TIMEOUT)
    s.activate(s.window)
    s.click(copy_rect(5))
    wait_for("row 5 on the clipboard", lambda: s.clipboard() == PAGE[4])
    check(s.process.poll() is None and s.active() == s.window,
          "with Notepad closed, Copy leaves the text on the clipboard and the window stays")
    s.shot("wine-notepad-closed.png")

    # A second window on another folder: the first holds the shortcut, and it is said.
    other = tempfile.mkdtemp(dir=s.folder)
    s.spawn(folder=other)
    wait_for("the second window to say the shortcut is taken",
             lambda: len(s.named("^Vantrelix$")) == 3, WINE_TIMEOUT)
    s.shot("wine-shortcut-taken.png")
    print("ok: a shortcut already held by another program is said")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    status = missing_tools((*TOOLS, "openbox"))
    if status is not None:
        return status
    shipped, parent, screens = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(parent, exist_ok=True)
    os.makedirs(screens, exist_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="wine-palette-", dir=parent) as prefix, \
            tempfile.TemporaryDirectory(prefix="vantrelix-pages-") as folder:
        session = PaletteWine(os.path.join(shipped, "vantrelix.exe"), folder, prefix, screens)
        return drive(session, [scenario])


if __name__ == "__main__":
    sys.exit(main())
