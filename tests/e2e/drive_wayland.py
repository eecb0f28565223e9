#!/usr/bin/env python3
"""The real program natively on Wayland: a headless sway (run as an unprivileged user, since
sway refuses root), typed into with wtype, photographed with grim. The compositor is ended 1.5 s
after the last key, as a logout on a Wayland desktop ends it; the next start must offer what was
typed. Also: the memo shows its text (read from the screenshot's pixels), the title and
decoration that Qt draws itself (kept as a screenshot), and the one line that --on-top cannot be
had here.

Usage: drive_wayland.py PATH_TO_VANTRELIX SCREENSHOT.png
Exit codes: 0 passed, 1 failed, 77 skipped (a tool or Qt's Wayland plugin is missing).
"""

import glob
import json
import os
import pwd
import re
import signal
import subprocess
import sys
import tempfile
import time

from drive_vantrelix import (SKIP, TIMEOUT, Failure, box_rect, check, cp932_page,
                             die_with_this_script, missing_tools, wait_for)

TOOLS = ("sway", "swaymsg", "wtype", "grim")
APP_ID = "io.github.vantrelix.Vantrelix"
# sway refuses root: as root, the compositor and the program run as this user.
USER = "nobody"
# Page 1 as the program finds it; the memo's lines are looked for in the screenshot.
PAGE1 = [*[f"line {k}" for k in range(1, 15)], "memo on Wayland", "its second line"]

CONFIG = f"""\
xwayland disable
# The desktop in a colour that neither text nor frame has, for the memo's pixels.
output HEADLESS-1 resolution 800x600 bg #ff00ff solid_color
# Qt's own decoration (as on GNOME, which draws none for Wayland clients), not sway's.
for_window [app_id="{APP_ID}"] floating enable, border csd
"""


class Desktop:
    """One sway session on a runtime folder of its own."""

    def __init__(self, folder, user):
        self.folder = folder
        self.user = user
        self.runtime = os.path.join(folder, "runtime")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(folder, "home"),
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_DATA_HOME": os.path.join(folder, "home", "data"),
            "XDG_CONFIG_HOME": os.path.join(folder, "home", "config"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        }
        self.sway = None
        self.keyboard = None
        self.log = None

    def as_user(self, args):
        if self.user is None:
            return list(args)
        return ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}",
                "--clear-groups", *args]

    def start(self):
        # The compositor's sockets; the program's own folder (vantrelix/, for --show) stays.
        for sock in glob.glob(os.path.join(self.runtime, "*")):
            if not os.path.isdir(sock):
                os.remove(sock)
        env = dict(self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                   WLR_RENDERER="pixman")
        self.log = open(os.path.join(self.folder, "sway.log"), "ab")
        self.sway = subprocess.Popen(
            self.as_user(["sway", "-c", os.path.join(self.folder, "sway.config")]), env=env,
            stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=die_with_this_script)

        def ready():
            if self.sway.poll() is not None:
                raise Failure(f"sway ended with {self.sway.returncode} (see sway.log)")
            sockets = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
            waylands = [p for p in glob.glob(os.path.join(self.runtime, "wayland-*"))
                        if not p.endswith(".lock")]
            return sockets and waylands and (sockets[0], os.path.basename(waylands[0]))
        sock, display = wait_for("sway to listen", ready)
        self.env.update(SWAYSOCK=sock, WAYLAND_DISPLAY=display)
        # A headless seat has no keyboard, and one that comes and goes with each wtype loses
        # keys: a virtual keyboard is held for the whole session (a wtype that only waits), seen
        # by sway before the program starts.
        self.keyboard = subprocess.Popen(self.as_user(["wtype", "-s", "86400000"]),
                                         env=self.env, preexec_fn=die_with_this_script)

        def keyboard():
            out = self.run("swaymsg", "-t", "get_inputs")
            return out.returncode == 0 and any(
                i.get("type") == "keyboard" for i in json.loads(out.stdout))
        wait_for("a keyboard on the seat", keyboard)

    def run(self, *args):
        return subprocess.run(self.as_user(args), env=self.env, capture_output=True,
                              timeout=TIMEOUT)

    def views(self):
        """The program's windows, top-level and dialogs, as (title, rect)."""
        out = self.run("swaymsg", "-t", "get_tree")
        if out.returncode != 0:
            return []
        found = []

        def walk(node):
            if node.get("app_id") == APP_ID:
                found.append((node.get("name"), node.get("rect")))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(out.stdout))
        return found

    def focused(self):
        """The rect of the program's window that has the keyboard, or None."""
        out = self.run("swaymsg", "-t", "get_tree")
        if out.returncode != 0:
            return None

        def walk(node):
            if node.get("app_id") == APP_ID and node.get("focused"):
                return node.get("rect")
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child)
                if found:
                    return found
            return None
        return walk(json.loads(out.stdout))

    def start_program(self, program, *args, env=None):
        return subprocess.Popen(
            self.as_user([program, *args]),
            env=dict(self.env, QT_QPA_PLATFORM="wayland", QT_WAYLAND_DECORATION="bradient",
                     **(env or {})),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            preexec_fn=die_with_this_script)

    def stop(self):
        if self.keyboard and self.keyboard.poll() is None:
            self.keyboard.kill()
            self.keyboard.wait()
        if self.sway and self.sway.poll() is None:
            self.run("swaymsg", "exit")
            try:
                self.sway.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.sway.kill()
                self.sway.wait()
        if self.log:
            self.log.close()
            self.log = None


def layout_size():
    """The client area's width and height in pixels, from the build's layout.json."""
    path = os.environ.get("VANTRELIX_LAYOUT")
    if not path:
        raise Failure("VANTRELIX_LAYOUT names no layout.json; ctest sets it")
    with open(path, encoding="utf-8") as f:
        table = json.load(f)
    return table["width"] // 15, table["height"] // 15


def memo_seen(desktop, view):
    """What the memo's text area shows in a screenshot, as a word for a failure; None where it
    shows its text on its own background and nothing of the desktop."""
    shot = desktop.run("grim", "-t", "ppm", "-")
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", shot.stdout)
    if shot.returncode != 0 or not header:
        return f"no screenshot ({shot.stderr!r})"
    width = int(header.group(1))
    pixels = shot.stdout[header.end():]

    def at(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])
    # Qt's own decoration is as wide on the left, the right and the bottom.
    client_width, client_height = layout_size()
    side = (view["width"] - client_width) // 2
    left = view["x"] + side
    top = view["y"] + view["height"] - side - client_height
    x, y, w, h = (v // 15 for v in box_rect(11))
    # The top left quarter of the text area, inside the frame and clear of the scroll bars: the
    # first line's start is there.
    area = [at(left + x + i, top + y + j) for j in range(3, h // 2) for i in range(3, w // 2)]
    outside = at(view["x"] // 2, view["y"] // 2)
    through = area.count(outside)
    light = sum(1 for p in area if min(p) >= 200)
    dark = sum(1 for p in area if max(p) < 128)
    if through or light < len(area) // 2 or dark < 20:
        return (f"of {len(area)} pixels, {through} of the desktop's colour {outside}, {light} "
                f"light and {dark} dark")
    return None


def end(process):
    if process.poll() is None:
        process.kill()
    return process.communicate(timeout=TIMEOUT)


def scenario(desktop, program, pages, screenshot):
    desktop.start()
    first = desktop.start_program(program, pages, "--on-top")
    try:
        views = wait_for("the window on sway", desktop.views)
        check(len(views) == 1 and views[0][0] == "Vantrelix",
              f"one window, titled Vantrelix (seen: {views})")
        # Qt 6.8 once fitted its title bar inside the fixed size, cutting off the bottom row
        # and the store button. Qt adds its frame after the window first maps, so the window
        # may show at the client area's own size for a moment (seen on a loaded machine).
        client_width, client_height = layout_size()

        def framed():
            now = desktop.views()
            return (len(now) == 1 and now[0][1]["width"] > client_width
                    and now[0][1]["height"] > client_height and now)
        try:
            views = wait_for("the frame around the client area", framed)
        except Failure:
            raise Failure(f"the window does not hold its whole {client_width}x{client_height} "
                          f"client area inside the frame (seen {desktop.views()})")
        size = views[0][1]
        print(f"ok: the window holds its whole client area inside the frame "
              f"({size['width']}x{size['height']})", flush=True)
        # The memo's text area was once left unpainted natively: the desktop showed through it.
        seen = [None]

        def memo_drawn():
            seen[0] = memo_seen(desktop, views[0][1])
            return seen[0] is None
        try:
            wait_for("the memo's text in the screenshot", memo_drawn)
        except Failure:
            raise Failure(f"the memo does not show its text: {seen[0]}")
        else:
            print("ok: the memo shows its text", flush=True)
        finally:
            # Kept either way, to be looked at. Through standard output: the user that grim runs
            # as may not write where it goes.
            shot = desktop.run("grim", "-")
            check(shot.returncode == 0 and shot.stdout.startswith(b"\x89PNG"),
                  f"grim took the screenshot ({shot.stderr!r})")
            with open(screenshot, "wb") as f:
                f.write(shot.stdout)
        # Page 1's button has the focus at start; Tab goes to the first box.
        typed = desktop.run("wtype", "-k", "Tab", "typed on Wayland")
        check(typed.returncode == 0, f"wtype typed ({typed.stderr!r})")
        # That the keys reached a box, and that the program's dialogs are seen: SIGTERM brings
        # the close question over the window, which Escape (Cancel) takes away.
        first.send_signal(signal.SIGTERM)
        question = wait_for("the close question over the window",
                            lambda: [v for v in desktop.views() if v[1] != views[0][1]])
        print(f"the close question: {question}", flush=True)
        wait_for("the close question to have the keyboard",
                 lambda: desktop.focused() not in (None, views[0][1]))
        # On a loaded machine the question may map a moment before it reads keys: a key lost
        # then is sent again (once it is gone, Escape in the window does nothing).
        for attempt in range(3):
            desktop.run("wtype", "-k", "Escape")
            try:
                wait_for("the close question to go after Cancel",
                         lambda: len(desktop.views()) == 1, timeout=TIMEOUT / 3)
                break
            except Failure:
                if attempt == 2:
                    raise
        check(first.poll() is None, "Cancel keeps the program")
        # The scenario itself, not a wait for the program: the compositor goes 1.5 s after the
        # last key, as a logout ends it.
        time.sleep(1.5)
        desktop.stop()
        wait_for("the program to end with its compositor", lambda: first.poll() is not None)
        _, err = end(first)
        print(f"the program's standard error:\n{err}", flush=True)
        check(err.count("--on-top has no effect here") == 1,
              "--on-top natively on Wayland says once that it cannot be had")
    finally:
        end(first)

    desktop.start()
    second = desktop.start_program(program, pages)
    try:
        wait_for("the window on sway again", desktop.views)
        # The compositor gave no warning: only what was kept while typing can be offered.
        try:
            offer = wait_for("the offer of what was typed, over the window",
                             lambda: len(desktop.views()) >= 2)
        except Failure:
            raise Failure("the next start offers nothing of what was typed before the "
                          "compositor ended (an edit lost)")
        check(offer, "the next start offers what was typed")
    finally:
        end(second)
        desktop.stop()


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    status = missing_tools(TOOLS + (("setpriv",) if os.geteuid() == 0 else ()))
    if status is not None:
        return status
    user = None
    if os.geteuid() == 0:
        try:
            user = pwd.getpwnam(USER)
        except KeyError:
            print(f"skipped: missing the user {USER}, whom the compositor runs as under root")
            return SKIP
    program, screenshot = (os.path.abspath(a) for a in sys.argv[1:])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="vantrelix-wayland-") as folder:
        for sub in ("runtime", "home", "home/data", "home/config", "pages"):
            os.makedirs(os.path.join(folder, sub), mode=0o700)
        with open(os.path.join(folder, "pages", "pvx1.txt"), "wb") as f:
            f.write(cp932_page(PAGE1))
        with open(os.path.join(folder, "sway.config"), "w") as f:
            f.write(CONFIG)
        if user is not None:
            for root, dirs, files in os.walk(folder):
                for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                    os.chown(name, user.pw_uid, user.pw_gid)
        desktop = Desktop(folder, user)
        # The program must be reachable by that user, and Qt's Wayland plugin installed.
        probe = desktop.run(program, "--version")
        if probe.returncode != 0:
            print(f"skipped: {program} cannot be run as {USER}: {probe.stderr!r}")
            return SKIP
        try:
            scenario(desktop, program, os.path.join(folder, "pages"), screenshot)
        except Failure as failure:
            print(f"FAILED: {failure}")
            log = os.path.join(folder, "sway.log")
            if os.path.exists(log):
                with open(log, errors="replace") as f:
                    print("sway.log (last lines):\n" + "".join(f.readlines()[-15:]))
            return 1
        finally:
            desktop.stop()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
