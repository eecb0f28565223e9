#!/usr/bin/env python3
"""Drives the Windows build of the program under Wine as a user would, unpacked from the zip
that ships and started in its own folder: its own Xvfb and a fresh Wine prefix, the five page
files made beside the program, clicks and keys through xdotool, the clipboard that Wine shares
with X read through xclip, and the window closed as a window manager's close button does.

Another program that holds a page file while 記憶 is pressed is played by HOLD_FILE.exe
(tests/e2e/hold_file.cpp), one that holds the clipboard open while Copy is clicked by
HOLD_CLIPBOARD.exe (tests/e2e/hold_clipboard.cpp).

The window's state from outside is read by WINDOW_STATE.exe (tests/e2e/window_state.cpp), after
the system menu is driven by keys.

Usage: drive_vantrelix_wine.py VANTRELIX.zip PREFIX_PARENT HOLD_FILE.exe HOLD_CLIPBOARD.exe
                               WINDOW_STATE.exe [SCREENSHOT.png]
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import ctypes
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_vantrelix import (BLANK, TIMEOUT, Failure, missing_tools, Session, box_rect, check,
                             check_inside_work_area, copy_rect, cp932_page, die_with_this_script,
                             drive, option_rect, run, store_rect, wait_for)

TOOLS = ("Xvfb", "xdotool", "xclip", "xprop", "wine", "wineserver", "import")
# A first start in a fresh prefix sets up Wine's own programs and the fonts before the window.
WINE_TIMEOUT = 120.0

PAGE2 = [
    "日本語の一行目",
    "ｶﾀｶﾅと漢字",
    *[f"p2 line {k}" for k in range(3, 15)],
    "メモ 一",
    "",
    "メモ 三",
]


def xlib(display):
    """libX11 through ctypes, for the two things xdotool cannot do; returns (library, display)."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise Failure(f"cannot open display {display}")
    return x11, dpy


def send_close(display, window):
    """Sends WM_DELETE_WINDOW, which a window manager's close button sends (xdotool has none)."""

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                    ("pad", ctypes.c_long * 12)]  # an XEvent is 24 longs

    x11, dpy = xlib(display)
    try:
        event = ClientMessage(type=33, window=int(window), format=32,  # ClientMessage
                              message_type=x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0))
        event.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        if not x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event)):
            raise Failure("XSendEvent of WM_DELETE_WINDOW failed")
        x11.XSync(dpy, 0)
    finally:
        x11.XCloseDisplay(dpy)


def map_keys(display, text):
    """Puts each character of text on a key of its own, before Wine reads the keyboard: Wine
    keeps the first character of a key that xdotool remaps while typing."""
    x11, dpy = xlib(display)
    try:
        low, high = ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(dpy, ctypes.byref(low), ctypes.byref(high))
        per = ctypes.c_int()
        count = high.value - low.value + 1
        syms = x11.XGetKeyboardMapping(dpy, low.value, count, ctypes.byref(per))
        free = [low.value + k for k in range(1, count)
                if not any(syms[k * per.value + j] for j in range(per.value))]
        x11.XFree(syms)
        chars = sorted(set(text))
        if len(free) < len(chars):
            raise Failure(f"{len(free)} free keys for {len(chars)} characters")
        for code, char in zip(free, chars):
            keysym = (ctypes.c_ulong * 1)(0x1000000 + ord(char))  # the keysym of a code point
            x11.XChangeKeyboardMapping(dpy, code, 1, keysym, 1)
        x11.XSync(dpy, 0)
    finally:
        x11.XCloseDisplay(dpy)


def keys(text):
    return [f"U{ord(c):04X}" for c in text]


class WineSession(Session):
    def __init__(self, program, folder, prefix):
        super().__init__(program, folder)
        self.prefix = prefix
        self.wine_env = None
        self.log = os.path.join(prefix, "vantrelix-stderr.txt")

    def start_wine(self):
        # No Mono or Gecko downloads, no menu entries in the home folder, and a crash ends the
        # program instead of waiting in Wine's debugger.
        self.wine_env = dict(self.env, WINEPREFIX=self.prefix, WINEDEBUG="-all", LANG="C.UTF-8",
                             WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winedbg.exe=d")
        out = subprocess.run(["wine", "wineboot", "--init"], env=self.wine_env,
                             capture_output=True, timeout=WINE_TIMEOUT,
                             preexec_fn=die_with_this_script)
        if out.returncode != 0:
            raise Failure(f"wineboot failed: {out.stderr.decode(errors='replace')}")
        print(f"made the Wine prefix {self.prefix}", flush=True)

    def start_program(self, before_window=None):
        """Starts the program and waits for its window; before_window(program), when given,
        runs first, for what start-up asks before the window shows."""
        # Wine passes no QT_* variables on; the font engine that draws Latin text under Wine is
        # chosen by argument. +loaddll logs every DLL the program loads.
        env = dict(self.wine_env, WINEDEBUG="-all,+loaddll")
        with open(self.log, "wb") as log:
            program = subprocess.Popen(
                ["wine", self.program, "-platform", "windows:fontengine=freetype"],
                cwd=self.folder, env=env, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=die_with_this_script)
        self.started.append(program)
        print(f"started vantrelix.exe under Wine, process {program.pid}", flush=True)
        if before_window:
            before_window(program)

        def find():
            if program.poll() is not None:
                raise Failure(f"vantrelix.exe ended early with {program.returncode}")
            ids = self.windows()
            # A question start-up asks over the window has its title too: the window is the
            # one made first, the lower X id.
            return min(ids, key=lambda w: int(w)) if ids else None

        self.window = wait_for("the Vantrelix window", find, WINE_TIMEOUT)
        geometry = run(self.env, "xdotool", "getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in geometry.stdout.decode().split())
        self.scale = int(values["WIDTH"]) / (2820 / 15)
        self.geometry = tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        print(f"window {self.window} at {values['X']},{values['Y']}, "
              f"{values['WIDTH']}x{values['HEIGHT']} pixels")
        return program

    def windows(self):
        """The visible top-level windows titled Vantrelix: the window, and a question over it."""
        out = run(self.env, "xdotool", "search", "--onlyvisible", "--name", "^Vantrelix$")
        return [w.decode() for w in out.stdout.split()] if out.returncode == 0 else []

    def question(self):
        others = [w for w in self.windows() if w != self.window]
        return others[0] if others else None

    def screenshot(self, window, path):
        out = run(self.env, "import", "-window", window, path, timeout=30)
        if out.returncode != 0:
            raise Failure(f"screenshot failed: {out.stderr.decode(errors='replace')}")
        print(f"screenshot of window {window}: {path}")

    def loaded_dlls(self):
        """The DLLs the program loaded from files (not Wine's own), as Windows paths."""
        with open(self.log, "rb") as f:
            text = f.read().decode("utf-8", errors="replace")
        return {m.group(1).replace("\\\\", "\\").lower()
                for m in re.finditer(r'Loaded L"([^"]+)" at [0-9A-Fa-f]+: native', text)}

    def start_holder(self, args, what):
        """Starts another program that holds what; returns it once it says that it has it."""
        held = subprocess.Popen(["wine", *args], cwd=self.folder, env=self.wine_env,
                                stdout=subprocess.PIPE, preexec_fn=die_with_this_script)
        self.started.append(held)
        line = held.stdout.readline().strip()
        if line != b"held":
            raise Failure(f"the holder did not get {what}: {line!r}, exit code {held.wait()}")
        return held

    def hold(self, name, milliseconds, holder):
        """Starts the holder on the page file; returns it once it has the file open."""
        return self.start_holder([holder, name, str(milliseconds), "none"], name)

    def hold_clipboard(self, milliseconds, holder):
        """Starts the holder of the clipboard; returns it once it has the clipboard open."""
        return self.start_holder([holder, str(milliseconds)], "the clipboard")

    def temporary_files(self):
        """The new files of a store (".pvx2.txt.XXXXXX") left in the folder."""
        return sorted(n for n in os.listdir(self.folder) if n.startswith(".pvx"))

    def print_log(self):
        """The end of what the program wrote, Wine's DLL lines left out."""
        if os.path.exists(self.log):
            with open(self.log, "rb") as log:
                tail = log.read().decode(errors="replace").splitlines()
            print("\n".join(line for line in tail if "loaddll" not in line)[-4000:])

    def stop(self):
        # Every Wine process of this prefix, and only those.
        if self.wine_env:
            subprocess.run(["wineserver", "-k"], env=self.wine_env, timeout=30)
        super().stop()


def windows_path(path):
    return "z:" + os.path.abspath(path).replace("/", "\\").lower()


TYPED_JAPANESE = "記憶ｶﾅ"


def held_file(s, stored, holder):
    """Another program (here one that shares nothing) holds pvx2.txt while 記憶 is pressed: for
    half a second the store waits and succeeds; for five it says the file is in use and keeps
    the boxes, which are stored once the file is free."""
    s.click(box_rect(4))
    s.xdotool("key", "End")
    s.xdotool("type", "--delay", "30", " held")
    stored[3] += " held"
    s.copy_gives(4, stored[3])
    held = s.hold("pvx2.txt", 500, holder)
    since = time.monotonic()
    s.click(store_rect())
    pressed = time.monotonic() - since
    wait_for("記憶 to store page 2 once the holder lets go",
             lambda: s.file("pvx2.txt") == cp932_page(stored))
    done = time.monotonic() - since
    held.wait(timeout=10)
    print(f"記憶 pressed {pressed:.2f} s into a hold of 0.5 s; stored after {done:.2f} s")
    check(pressed < 0.4 and done >= 0.45 and s.question() is None,
          "a store while another program holds the file for 0.5 s waits for it, with no message")
    check(not s.temporary_files(), f"no temporary file is left {s.temporary_files()}")

    s.click(box_rect(5))
    s.xdotool("key", "End")
    s.xdotool("type", "--delay", "30", " kept")
    edited = stored.copy()
    edited[4] += " kept"
    s.copy_gives(5, edited[4])
    held = s.hold("pvx2.txt", 5000, holder)
    since = time.monotonic()
    s.click(store_rect())
    message = wait_for("the message that the file is in use", s.question)
    shown = time.monotonic() - since
    s.xdotool("windowfocus", "--sync", message)
    s.xdotool("key", "ctrl+c")  # a message box gives its text to the clipboard
    text = wait_for("the message's text on the clipboard",
                    lambda: "pvx2.txt" in (s.clipboard() or "") and s.clipboard())
    print(f"after {shown:.1f} s: {text!r}")
    check(shown >= 1.4 and "cannot be stored: the file is in use or locked by another program"
          in text and "The file was not changed." in text,
          "a file held for 5 s is reported in use after the wait of 1.47 s")
    check(held.poll() is None and s.file("pvx2.txt") == cp932_page(stored)
          and not s.temporary_files(),
          "the file is as it was, and no temporary file is left")
    s.xdotool("key", "Return")
    wait_for("the message to go", lambda: s.question() is None)
    held.wait(timeout=10)
    s.copy_gives(5, edited[4])
    s.click(store_rect())
    wait_for("記憶 to store the kept edit once the file is free",
             lambda: s.file("pvx2.txt") == cp932_page(edited))
    stored[:] = edited
    print("ok: the edit made while the file was held is kept in the boxes and stored after")


def held_clipboard(s, stored, holder):
    """Another program holds the clipboard open while Copy is clicked: for 0.3 s the copy
    waits for it and succeeds; for 3 s a message names the row, well before the holder lets
    go, and Copy works again once the clipboard is free."""
    s.copy_gives(6, stored[5])  # a different text first, so the next check can fail
    held = s.hold_clipboard(300, holder)
    since = time.monotonic()
    s.click(copy_rect(7))
    pressed = time.monotonic() - since
    # Wine leaves a read of the X clipboard unanswered while the clipboard is held open.
    held.wait(timeout=10)
    wait_for("Copy 7 to reach the clipboard once the holder lets go",
             lambda: s.clipboard() == stored[6])
    print(f"Copy clicked {pressed:.2f} s into a hold of 0.3 s")
    check(pressed < 0.25 and s.question() is None,
          "a Copy while another program holds the clipboard for 0.3 s waits for it, "
          "with no message")

    held = s.hold_clipboard(3000, holder)
    since = time.monotonic()
    s.click(copy_rect(8))
    message = wait_for("the message that row 8 was not copied", s.question)
    shown = time.monotonic() - since
    still_held = held.poll() is None
    held.wait(timeout=10)
    check(s.clipboard() == stored[6], "the clipboard keeps what it held before")
    s.xdotool("windowfocus", "--sync", message)
    s.xdotool("key", "ctrl+c")  # a message box gives its text to the clipboard
    text = wait_for("the message's text on the clipboard",
                    lambda: "clipboard" in (s.clipboard() or "") and s.clipboard())
    print(f"after {shown:.1f} s: {text!r}")
    check(0.6 <= shown < 2.0 and still_held
          and "The text of row 8 was not put on the clipboard" in text,
          "a clipboard held for 3 s is reported after a moment of tries, naming the row")
    s.xdotool("key", "Return")
    wait_for("the message to go", lambda: s.question() is None)
    s.copy_gives(8, stored[7])
    print("ok: Copy works again once the clipboard is free")


def system_menu(s, window_state, screenshot):
    """常に手前に表示 from the window's system menu by keys, as a keyboard user reaches it:
    Alt+Space opens the menu, T picks the item. The window then stays above the others, the
    choice is stored for the user, and the menu shows the item checked."""
    def state():
        out = subprocess.run(["wine", window_state, "Vantrelix"], env=s.wine_env,
                             capture_output=True, timeout=WINE_TIMEOUT,
                             preexec_fn=die_with_this_script)
        if out.returncode != 0:
            return None
        return dict(pair.split("=", 1) for pair in out.stdout.decode().split())

    def stored():
        out = subprocess.run(["wine", "reg", "query", r"HKCU\Software\vantrelix", "/s"],
                             env=s.wine_env, capture_output=True, timeout=WINE_TIMEOUT,
                             preexec_fn=die_with_this_script)
        found = re.search(r"alwaysOnTop\s+REG_\w+\s+(\S+)", out.stdout.decode(errors="replace"))
        return found.group(1) if found else None

    def menu_open():
        """The system menu, an X window of its own over the page window."""
        out = run(s.env, "xdotool", "search", "--onlyvisible", "--name", "")
        shown = set(out.stdout.decode().split()) if out.returncode == 0 else set()
        return shown - before or None

    before = set(run(s.env, "xdotool", "search", "--onlyvisible", "--name", "")
                 .stdout.decode().split())
    check(state() == {"topmost": "0", "sizing": "0"},
          f"the window starts below others, with no sizing border: Windows greys Size ({state()})")
    for on in (True, False):
        s.xdotool("windowfocus", "--sync", s.window)
        s.xdotool("key", "alt+space")
        wait_for("the system menu", menu_open)
        s.xdotool("key", "t")
        wait_for("the menu to close", lambda: menu_open() is None)
        wait_for(f"the window {'above' if on else 'back among'} the others",
                 lambda: (state() or {}).get("topmost") == ("1" if on else "0"))
        wait_for("the choice stored for the user", lambda: stored() == ("true" if on else "false"))
        check(True, f"Alt+Space, T turns Always on top {'on' if on else 'off'}, and it is stored")
        if on and screenshot:
            # The menu again, with the item's check mark.
            s.xdotool("key", "alt+space")
            menu = wait_for("the system menu again", menu_open)
            time.sleep(0.3)  # the menu's first paint; only for the picture
            s.screenshot("root", screenshot.replace(".png", "-system-menu.png"))
            s.xdotool("key", "Escape")
            wait_for("the menu to close", lambda: menu_open() is None)
            print(f"system menu windows {sorted(menu)}")


def scenario(s, screenshot, holder, clipboard_holder, window_state):
    map_keys(s.env["DISPLAY"], TYPED_JAPANESE)
    s.start_wine()
    program = s.start_program()
    check_inside_work_area(s)
    system_menu(s, window_state, screenshot)
    names = [f"pvx{n}.txt" for n in range(1, 6)]
    wait_for("five blank page files", lambda: all(s.file(n) == BLANK for n in names))
    check(all(len(s.file(n)) == 36 for n in names), "start-up makes five 36-byte page files")

    # Page 2 from a code page 932 file made beside the running program.
    with open(os.path.join(s.folder, "pvx2.txt"), "wb") as f:
        f.write(cp932_page(PAGE2))
    s.click(option_rect(2))
    s.copy_gives(1, "日本語の一行目")
    s.copy_gives(2, "ｶﾀｶﾅと漢字")
    s.copy_gives(11, "メモ 一\n\nメモ 三")  # the memo; Wine gives X the text with LF
    print("ok: option 2 reads a code page 932 page, Copy puts its Japanese on the X clipboard")
    if screenshot:
        s.screenshot(s.window, screenshot)

    # Typed text; what xdotool types reaches Wine as key events of the X keyboard.
    s.click(box_rect(12))
    s.xdotool("windowfocus", "--sync", s.window)
    s.xdotool("key", "End")
    s.xdotool("type", "--delay", "30", " typed")
    s.copy_gives(12, "p2 line 11 typed")
    s.click(box_rect(3), repeat=2)
    s.copy_gives(2, "ｶﾀｶﾅと漢字")  # a different text first, so the next check can fail
    s.click(copy_rect(3))
    wait_for("the emptied Text3 on the clipboard", lambda: s.clipboard() in ("", None))
    s.click(box_rect(3))
    s.xdotool("key", "--delay", "30", *keys(TYPED_JAPANESE))
    s.copy_gives(3, TYPED_JAPANESE)
    print("ok: typed Latin and Japanese text and a double-click change the boxes")

    stored = PAGE2.copy()
    stored[2] = TYPED_JAPANESE
    stored[10] = "p2 line 11 typed"
    s.click(store_rect())
    wait_for("記憶 to store page 2", lambda: s.file("pvx2.txt") == cp932_page(stored))
    print("ok: 記憶 writes the boxes into pvx2.txt in code page 932, typed Japanese included")
    check(all(s.file(n) == BLANK for n in names if n != "pvx2.txt"),
          "the other page files are untouched")
    held_file(s, stored, holder)
    held_clipboard(s, stored, clipboard_holder)

    # An unstored edit, then the window's close button: the question comes; Cancel keeps the
    # window and the file, the default button stores and ends the program.
    s.click(box_rect(1))
    s.xdotool("key", "End")
    s.xdotool("type", "--delay", "30", "!")
    s.copy_gives(1, "日本語の一行目!")
    send_close(s.env["DISPLAY"], s.window)
    question = wait_for("the question on closing with an unstored edit", s.question)
    print(f"ok: closing with an unstored edit asks (window {question})")
    if screenshot:
        s.screenshot(question, screenshot.replace(".png", "-question.png"))
    s.xdotool("windowfocus", "--sync", question)
    s.xdotool("key", "Escape")
    wait_for("the question to go after Cancel", lambda: s.question() is None)
    check(program.poll() is None and s.file("pvx2.txt") == cp932_page(stored),
          "Cancel keeps the program running and the file as stored")
    send_close(s.env["DISPLAY"], s.window)
    question = wait_for("the question again", s.question)
    s.xdotool("windowfocus", "--sync", question)
    s.xdotool("key", "Return")
    stored[0] = "日本語の一行目!"
    wait_for("the default answer to store the edit", lambda: s.file("pvx2.txt") == cp932_page(stored))
    wait_for("the program to end", lambda: program.poll() is not None)
    check(program.returncode == 0, "the default answer stores the edit, then the program ends")

    # The unpacked folder holds exactly the DLLs the program loaded.
    folder = windows_path(os.path.dirname(s.program))
    shipped = set()
    for root, _, files in os.walk(os.path.dirname(s.program)):
        shipped |= {windows_path(os.path.join(root, f)) for f in files if f.endswith(".dll")}
    loaded = {p for p in s.loaded_dlls() if p.endswith(".dll")}
    outside = sorted(p for p in loaded if not p.startswith(folder + "\\"))
    check(not outside, f"no DLL is loaded from outside the shipped folder {outside}")
    check(loaded == shipped, "every shipped DLL is loaded and every loaded DLL ships "
          f"(not loaded: {sorted(shipped - loaded)}; not shipped: {sorted(loaded - shipped)})")


def main():
    if len(sys.argv) not in (6, 7):
        print(__doc__, file=sys.stderr)
        return 2
    status = missing_tools(TOOLS)
    if status is not None:
        return status
    archive = os.path.abspath(sys.argv[1])
    if not os.path.exists(archive):
        print(f"FAILED: no zip at {archive}; build the windows_package target first")
        return 1
    holder = os.path.abspath(sys.argv[3])
    clipboard_holder = os.path.abspath(sys.argv[4])
    window_state = os.path.abspath(sys.argv[5])
    screenshot = os.path.abspath(sys.argv[6]) if len(sys.argv) == 7 else None
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    os.makedirs(sys.argv[2], exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="wine-e2e-", dir=sys.argv[2]) as prefix, \
            tempfile.TemporaryDirectory(prefix="vantrelix-e2e-") as unpacked:
        folder = os.path.join(unpacked, "Vantrelix")
        session = WineSession(os.path.join(folder, "vantrelix.exe"), folder, prefix)

        def unpack(session):
            with zipfile.ZipFile(archive) as z:
                outside = [n for n in z.namelist() if not n.startswith("Vantrelix/")]
                check(not outside, f"the zip holds one folder, Vantrelix (outside it: {outside})")
                z.extractall(unpacked)
            check(not any(n.startswith("pvx") for n in os.listdir(folder)),
                  "the unpacked folder has no page files yet")

        return drive(session, [unpack, lambda s: scenario(s, screenshot, holder, clipboard_holder,
                                                       window_state)],
                     errors=(zipfile.BadZipFile,))

if __name__ == "__main__":
    sys.exit(main())
