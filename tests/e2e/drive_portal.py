#!/usr/bin/env python3
"""The global shortcut on a Wayland session (XDG_SESSION_TYPE=wayland) with the program on X11,
as through XWayland: under an X server and a window manager (openbox) of the test's own, with a
stand-in for the desktop portal (tests/controller/portal_service.py) on a private session bus.
The portal's Activated brings the window up over another program's, a second one sends it back;
a portal without global shortcuts leaves the program to the X11 grab, which the keys then reach.

Usage: drive_portal.py VANTRELIX PASTE_TARGET PORTAL_SERVICE SCREENSHOT_FOLDER, with
VANTRELIX_LAYOUT set
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import os
import re
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_palette import Palette  # noqa: E402
from drive_vantrelix import (SKIP, Failure, cp932_page, die_with_this_script,  # noqa: E402
                             missing_tools, run, wait_for)

TOOLS = ("Xvfb", "openbox", "xdotool", "xclip", "xprop", "import", "dbus-daemon", "dbus-send")
PAGE = [f"定型文 {k}" for k in range(1, 15)] + ["memo"]
# Debian's own, which python3-dbus and python3-gi are installed for.
SYSTEM_PYTHON = "/usr/bin/python3"
TEST = "io.github.vantrelix.Test"


class PortalSession(Palette):
    def __init__(self, program, target, service, folder, screens):
        super().__init__(program, target, folder, screens)
        self.service_script = service
        self.service = None

    def start_bus(self, top):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                "--print-address=1", f"--address=unix:dir={top}"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               preexec_fn=die_with_this_script)
        self.started.append(bus)
        address = bus.stdout.readline().decode().strip()
        if not address.startswith("unix:"):
            raise Failure(f"dbus-daemon gave no address ({address!r})")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_portal(self, mode):
        self.stop_portal()
        self.service = subprocess.Popen([SYSTEM_PYTHON, self.service_script, mode],
                                        env=self.env, stdout=subprocess.PIPE,
                                        preexec_fn=die_with_this_script)
        self.started.append(self.service)
        if self.service.stdout.readline().strip() != b"ready":
            raise Failure(f"the stand-in portal did not start ({mode})")

    def stop_portal(self):
        if self.service and self.service.poll() is None:
            self.service.terminate()
            self.service.wait(timeout=5)
            wait_for("the stand-in's names to go", lambda: TEST not in self.bus_names())

    def bus_names(self):
        out = run(self.env, "dbus-send", "--session", "--print-reply",
                  "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                  "org.freedesktop.DBus.ListNames")
        return out.stdout.decode()

    def portal_calls(self):
        out = run(self.env, "dbus-send", "--session", "--print-reply", f"--dest={TEST}",
                  "/io/github/vantrelix/Test", f"{TEST}.Log")
        return re.findall(r'"call": \\?"([A-Za-z.]+)', out.stdout.decode())

    def activate_shortcut(self):
        out = run(self.env, "dbus-send", "--session", "--print-reply", f"--dest={TEST}",
                  "/io/github/vantrelix/Test", f"{TEST}.Activate", "string:bring-up",
                  "boolean:true")
        if out.returncode != 0:
            raise Failure(f"Activate: {out.stderr.decode(errors='replace')}")

    def stop_palette(self):
        self.process.terminate()
        self.process.wait(timeout=5)


def portal_shortcut(s):
    s.start_portal("grant")
    s.start_palette()
    wait_for("the program to bind its shortcut through the portal",
             lambda: "BindShortcuts" in s.portal_calls())
    s.activate(s.target_window)
    s.activate_shortcut()
    wait_for("the portal's shortcut to bring Vantrelix up", lambda: s.active() == s.window)
    print("ok: the portal's Activated raises and focuses the window over another program's")
    s.screenshot("portal-raised-over-target.png")
    s.activate_shortcut()
    wait_for("the portal's shortcut to send Vantrelix back",
             lambda: s.active() == s.target_window)
    print("ok: a second Activated gives the focus back to the window the user came from")
    s.screenshot("portal-sent-back.png")
    s.stop_palette()


def fallback(s):
    # The grab is the way where the portal has no shortcuts: the keys reach the program.
    s.start_portal("absent")
    s.start_palette()
    wait_for("the program to ask the portal for its version", lambda: "Get" in s.portal_calls())
    calls = s.portal_calls()
    if "CreateSession" in calls:
        raise Failure(f"a session was asked of a portal without shortcuts: {calls}")
    s.activate(s.target_window)

    # The grab is taken once the portal's answer is in, which the stand-in's log cannot show:
    # pressed again while the window has not come up, never while it is up (that sends it back).
    def raised():
        if s.active() == s.window:
            return True
        s.press_hotkey()
        try:
            return wait_for("the window to come up", lambda: s.active() == s.window, timeout=1)
        except Failure:
            return None
    wait_for("the X11 grab to bring Vantrelix up", raised)
    print("ok: without the portal's shortcuts the X11 grab brings the window up")
    s.stop_palette()


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    status = missing_tools(TOOLS)
    if status is not None:
        return status
    program, target, service, screens = (os.path.abspath(a) for a in sys.argv[1:])
    probe = subprocess.run([SYSTEM_PYTHON, "-c", "import dbus, dbus.mainloop.glib, gi"],
                           capture_output=True)
    if probe.returncode != 0:
        if os.environ.get("CI") == "true":
            print("FAILED: python3-dbus or python3-gi is missing, which scripts/install-deps.sh "
                  "installs")
            return 1
        print("skipped: python3-dbus or python3-gi is missing (scripts/install-deps.sh test)")
        return SKIP
    os.makedirs(screens, exist_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="vantrelix-portal-") as top:
        folder = os.path.join(top, "pages")
        runtime = os.path.join(top, "runtime")
        os.mkdir(folder)
        os.mkdir(runtime, 0o700)
        with open(os.path.join(folder, "pvx1.txt"), "wb") as f:
            f.write(cp932_page(PAGE))
        s = PortalSession(program, target, service, folder, screens)
        try:
            s.start_xvfb()
            # A Wayland session, though Qt runs on the X server, as through XWayland.
            s.env.update(XDG_RUNTIME_DIR=runtime, HOME=top, XDG_CONFIG_HOME=top + "/config",
                         LC_ALL="C.UTF-8", LANG="C.UTF-8", XDG_SESSION_TYPE="wayland")
            s.start_bus(top)
            s.start_window_manager()
            s.start_target()
            portal_shortcut(s)
            fallback(s)
        except (Failure, subprocess.TimeoutExpired) as failure:
            s.report(failure)
            return 1
        finally:
            s.stop()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
