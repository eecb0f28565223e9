#!/usr/bin/env python3
"""Japanese typed into the real program through a real input method framework and mozc.

Under X11 (ibus, fcitx5): its own Xvfb and D-Bus session bus, ibus-daemon with ibus-mozc through
Qt's own ibus input context, or fcitx5 with fcitx5-mozc through fcitx5's Qt 6 input context.
"nihongo" is typed into box 1 with xdotool: the kana shown there before the conversion (the
preedit) are not an edit, so a SIGTERM ends the program at once and nothing is stored; in a
second start Space converts them, Return commits 日本語, Copy gives it and Ctrl+S stores it in
code page 932. The screenshot of the conversion is kept.

Natively on Wayland (ibus-wayland, fcitx5-wayland): a headless sway, typed into with wtype;
fcitx5 is sway's input method, reached through Qt's own text-input (Qt 6.8 and later) and
through fcitx5's Qt module; ibus through Qt's ibus module. The same keys must store 日本語;
the screenshot after the store is kept.

Mozc's server refuses to run as root: as root the bus, the framework, the compositor and the
program run as the user nobody (the X server, xdotool and xclip stay root's).

Usage: drive_input_method.py VANTRELIX ibus|fcitx5|ibus-wayland|fcitx5-wayland QT_PLUGIN_FOLDER
SCREENSHOT.png, with VANTRELIX_LAYOUT and VANTRELIX_QT_VERSION set (ctest sets them)
Exit codes: 0 passed, 1 failed, 77 skipped (a tool or package is missing).
"""

import glob
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_vantrelix import (SKIP, TIMEOUT, Failure, Session, box_rect, check,  # noqa: E402
                             cp932_page, die_with_this_script, run, wait_for)

# Starting mozc's server and the framework's engine can take seconds on a loaded machine.
SLOW = 45.0
USER = "nobody"
# How many dark pixels more, or changed, in a box make a change of its text.
INK_CHANGE = 60
TYPED = "nihongo"
CONVERTED = "日本語"  # mozc's first candidate, with a fresh profile that has learnt nothing
TOOLS = ("Xvfb", "xdotool", "xclip", "import")
FRAMEWORKS = {
    # tools, {file that a package gives: package}
    "ibus": (("ibus-daemon", "ibus"),
             {"/usr/lib/ibus-mozc/ibus-engine-mozc": "ibus-mozc",
              "/usr/libexec/ibus-memconf": "ibus"}),
    "fcitx5": (("fcitx5", "fcitx5-remote"),
               {"/usr/lib/*/fcitx5/fcitx5-mozc.so": "fcitx5-mozc",
                "{plugins}/platforminputcontexts/libfcitx5platforminputcontextplugin.so":
                    "fcitx5-frontend-qt6"}),
    "ibus-wayland": (("ibus-daemon", "ibus", "sway", "swaymsg", "wtype", "grim"),
                     {"/usr/lib/ibus-mozc/ibus-engine-mozc": "ibus-mozc",
                      "/usr/libexec/ibus-memconf": "ibus",
                      "{plugins}/platforms/libqwayland*.so": "qt6-wayland"}),
    "fcitx5-wayland": (("fcitx5", "fcitx5-remote", "sway", "swaymsg", "wtype", "grim"),
                       {"/usr/lib/*/fcitx5/fcitx5-mozc.so": "fcitx5-mozc",
                        "{plugins}/platforminputcontexts/libfcitx5platforminputcontextplugin.so":
                            "fcitx5-frontend-qt6",
                        "{plugins}/platforms/libqwayland*.so": "qt6-wayland"}),
}
PACKAGES = {"Xvfb": "xvfb", "import": "imagemagick", "dbus-daemon": "dbus-daemon",
            "swaymsg": "sway",
            "ibus-daemon": "ibus", "fcitx5-remote": "fcitx5", "setpriv": "util-linux"}

# A session bus that starts nothing by itself: the framework the test runs is the only one, and
# no portal or second daemon is activated behind its back.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""
# No panel, no emoji picker and no dconf: ibus's daemon alone, its settings in memory.
IBUS_DAEMON = ("--panel=disable", "--emoji-extension=disable", "--config=/usr/libexec/ibus-memconf",
               "--single")
# The headless sway of drive_wayland.py, without its rule for the window's decoration.
SWAY_CONFIG = """xwayland disable
output HEADLESS-1 resolution 800x600 bg #ff00ff solid_color
"""
# ibus-mozc starts in direct input unless told to start in kana.
MOZC_IBUS_CONFIG = """engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
"""
# fcitx5's group: the keyboard while inactive, mozc once active.
FCITX5_PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
"""


def missing(framework, plugins):
    """None when everything is there; else the exit code, as missing_tools gives it."""
    tools, files = FRAMEWORKS[framework]
    x11 = () if framework.endswith("-wayland") else TOOLS
    wanted = x11 + ("dbus-daemon",) + tools + (("setpriv",) if os.geteuid() == 0 else ())
    lacking = {t: PACKAGES.get(t, t) for t in wanted if shutil.which(t) is None}
    for pattern, package in files.items():
        if not glob.glob(pattern.format(plugins=plugins)):
            lacking[pattern.format(plugins=plugins)] = package
    if not lacking:
        return None
    packages = " ".join(sorted(set(lacking.values())))
    if os.environ.get("CI") == "true":
        print(f"FAILED: missing {', '.join(lacking)} (Debian: {packages}), which "
              "scripts/install-deps.sh installs; under CI=true that is a fault, not a skip")
        return 1
    print(f"skipped: missing {', '.join(lacking)}: install {packages} "
          "(scripts/install-deps.sh test does)")
    return SKIP


class Desktop(Session):
    """An X session with a session bus and one input method framework, owned by `user`."""

    def __init__(self, program, framework, top, user):
        super().__init__(program, os.path.join(top, "pages"))
        self.framework = framework
        self.top = top
        self.home = os.path.join(top, "home")
        self.as_user = [] if user is None else [
            "setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"]
        self.run_as = self.as_user
        self.logs = []
        self.groups = []  # the processes started each in a process group of its own

    def user_run(self, *args, timeout=10):
        return run(self.env, *self.as_user, *args, timeout=timeout)

    def spawn(self, name, *args):
        log = open(os.path.join(self.top, name + ".log"), "wb")
        self.logs.append(log)
        process = subprocess.Popen([*self.as_user, *args], env=self.env, stdout=log,
                                   stderr=subprocess.STDOUT, preexec_fn=die_with_this_script,
                                   process_group=0)
        self.started.append(process)
        self.groups.append(process)
        print(f"started {name}, process {process.pid}", flush=True)
        return process

    def start_session(self):
        self.start_xvfb()
        config = os.path.join(self.home, "config")
        self.env.update(HOME=self.home, XDG_CONFIG_HOME=config,
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_RUNTIME_DIR=os.path.join(self.top, "runtime"))
        bus = self.spawn("dbus-daemon", "dbus-daemon", "--nofork", "--nopidfile",
                         "--config-file=" + os.path.join(self.top, "bus.conf"),
                         "--address=unix:path=" + os.path.join(self.top, "runtime", "bus"))
        wait_for("the session bus", lambda: self.alive(bus, "dbus-daemon") or os.path.exists(
            os.path.join(self.top, "runtime", "bus")))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.top, "runtime",
                                                                          "bus")
        if self.framework == "ibus":
            daemon = self.spawn("ibus-daemon", "ibus-daemon", *IBUS_DAEMON, "--verbose")
            self.env["QT_IM_MODULE"] = "ibus"
        else:
            daemon = self.spawn("fcitx5", "fcitx5", "--disable=wayland,waylandim,notificationitem")
            self.env["QT_IM_MODULE"] = "fcitx"

        def ready():
            self.alive(daemon, self.framework)
            return framework_ready(self.framework, self.user_run)
        wait_for(f"{self.framework} on the session bus", ready, timeout=SLOW)

    def alive(self, process, name):
        if process.poll() is not None:
            raise Failure(f"{name} ended with {process.returncode} (see its log below)")

    def ink_in_box(self, field):
        """Where box `field` shows dark pixels on the screen, as a set of points."""
        shot = run(self.env, "import", "-window", "root", "-depth", "8", "ppm:-")
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", shot.stdout)
        if shot.returncode != 0 or not header:
            raise Failure(f"no screenshot: {shot.stderr.decode(errors='replace')}")
        width = int(header.group(1))
        pixels = shot.stdout[header.end():]
        left, top, w, h = (round(v / 15 * self.scale) for v in box_rect(field))
        x0, y0 = self.geometry[0] + left, self.geometry[1] + top
        # Inside the frame. The text cursor, one blinking column, is far fewer pixels than
        # INK_CHANGE.
        return {(x, y) for y in range(y0 + 3, y0 + h - 3) for x in range(x0 + 3, x0 + w - 3)
                if max(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) < 110}

    def type_into_first_box(self):
        self.click(box_rect(1))
        self.xdotool("windowfocus", "--sync", self.window)
        to_mozc(self.framework, self.user_run)
        empty = len(self.ink_in_box(1))
        self.xdotool("type", "--delay", "60", TYPED)
        # The kana stand in the box as mozc's preedit.
        kana = wait_for("the kana of the preedit in box 1",
                        lambda: (lambda ink: len(ink) > empty + INK_CHANGE and ink)(
                            self.ink_in_box(1)), timeout=SLOW)
        print("ok: the preedit shows in box 1", flush=True)
        return kana

    def print_log(self):
        for log in self.logs:
            log.flush()
            with open(log.name, errors="replace") as f:
                lines = f.readlines()[-15:]
            print(f"{os.path.basename(log.name)} (last lines):\n" + "".join(lines))

    def stop(self):
        super().stop()
        for process in self.groups:
            end_group(process)
        for log in self.logs:
            log.close()


def framework_ready(framework, user_run):
    """Whether the framework answers on the session bus, mozc among its engines."""
    if framework == "ibus":
        out = user_run("ibus", "list-engine")
        return out.returncode == 0 and b"mozc-jp" in out.stdout
    return user_run("fcitx5-remote").returncode == 0


def to_mozc(framework, user_run):
    """Switches the focused input context to mozc, once the framework sees one."""
    if framework == "ibus":
        def switched():
            # The setter's status tells nothing: here it exits 1, silently, even when it switched.
            user_run("ibus", "engine", "mozc-jp")
            return user_run("ibus", "engine").stdout.strip() == b"mozc-jp"
    else:
        def switched():
            # 0: no input context has the focus yet.
            if user_run("fcitx5-remote").stdout.strip() not in (b"1", b"2"):
                return False
            user_run("fcitx5-remote", "-s", "mozc")
            return user_run("fcitx5-remote", "-n").stdout.strip() == b"mozc"
    wait_for(f"{framework} to switch the box to mozc", switched, timeout=SLOW)
    print(f"ok: {framework} switched the focused box to mozc", flush=True)


def end_group(process):
    """Ends what process started in its process group of its own: mozc's server outlives the
    engine that started it, and stays in the framework's group."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def scenario(s, screenshot):
    page = os.path.join(s.folder, "pvx1.txt")
    s.start_session()
    s.start_program()
    before = s.file("pvx1.txt")

    # The preedit is not the box's text: with nothing else typed, SIGTERM ends the program at
    # once, without the close question, and leaves the page file as it was.
    s.type_into_first_box()
    s.process.send_signal(signal.SIGTERM)
    wait_for("vantrelix to end on SIGTERM", s.ended)
    check(s.process.returncode == 0 and s.file("pvx1.txt") == before,
          "the uncommitted kana are no edit: SIGTERM ends the program at once, nothing stored")

    s.start_program()
    kana = s.type_into_first_box()
    s.xdotool("key", "space")
    # The conversion replaces the kana in the preedit.
    wait_for("the converted preedit in box 1",
             lambda: len(s.ink_in_box(1) ^ kana) > INK_CHANGE, timeout=SLOW)
    shot = run(s.env, "import", "-window", "root", screenshot)
    check(shot.returncode == 0, f"the screenshot of the conversion is kept in {screenshot}")
    s.xdotool("key", "Return")
    s.copy_gives(1, CONVERTED)
    s.click(box_rect(1))
    s.xdotool("windowfocus", "--sync", s.window)
    s.xdotool("key", "ctrl+s")
    stored = cp932_page([CONVERTED, *[""] * 14])
    wait_for("Ctrl+S to store the converted text", lambda: s.file("pvx1.txt") == stored)
    print(f"ok: Ctrl+S stored {CONVERTED} in code page 932 ({stored[:6].hex(' ')}) in {page}")


def wayland_scenario(top, program, framework, qt_version, screenshot):
    """Natively on a headless sway, typed into with wtype: fcitx5 as sway's input method
    (input-method-v2), reached through Qt's own text-input-v3 where Qt has it and through
    fcitx5's Qt module (D-Bus); or ibus, which sway does not relay to, through Qt's ibus module."""
    from drive_wayland import Desktop as Compositor  # noqa: E402
    user = pwd.getpwnam(USER) if os.geteuid() == 0 else None
    desktop = Compositor(top, user)
    desktop.env.update(XDG_CONFIG_HOME=os.path.join(top, "home", "config"),
                       XDG_CACHE_HOME=os.path.join(top, "home", "cache"))
    # Qt 6.4 speaks no text-input-v3, the one protocol sway relays to the input method: its
    # keys went to the box as they were (measured).
    modules = (["ibus"] if framework == "ibus" else
               ["wayland", "fcitx"] if qt_version >= (6, 8) else ["fcitx"])
    if framework == "fcitx5" and "wayland" not in modules:
        print(f"not tried: Qt {'.'.join(map(str, qt_version))}'s own text-input, which sway's "
              "input method cannot reach before Qt 6.8")
    started = []
    groups = []  # the frameworks, each in a process group of its own
    try:
        desktop.start()
        bus_path = os.path.join(desktop.runtime, "bus")
        started.append(subprocess.Popen(
            desktop.as_user(["dbus-daemon", "--nofork", "--nopidfile",
                             "--config-file=" + os.path.join(top, "bus.conf"),
                             "--address=unix:path=" + bus_path]),
            env=desktop.env, stdout=subprocess.DEVNULL, preexec_fn=die_with_this_script))
        wait_for("the session bus", lambda: os.path.exists(bus_path))
        desktop.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus_path
        for module in modules:
            # A framework of its own for each: the input context of the window before stays out.
            log = open(os.path.join(top, framework + ".log"), "ab")
            daemon = subprocess.Popen(
                desktop.as_user(["fcitx5", "--disable=xcb,xim"] if framework == "fcitx5" else
                                ["ibus-daemon", *IBUS_DAEMON]),
                env=desktop.env, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=die_with_this_script, process_group=0)
            log.close()
            started.append(daemon)
            groups.append(daemon)
            wait_for(f"{framework} on the session bus",
                     lambda: daemon.poll() is None and framework_ready(framework, desktop.run),
                     timeout=SLOW)
            pages = os.path.join(top, "pages-" + module)
            os.makedirs(pages)
            if user is not None:
                os.chown(pages, user.pw_uid, user.pw_gid)
            window = desktop.start_program(program, pages, env={"QT_IM_MODULE": module})
            tab = None
            try:
                wait_for("the window on sway", desktop.views)
                # Page 1's button has the focus at start; Tab goes to the first box. That wtype's
                # keyboard is held until the end: the box's focus makes fcitx5 grab the keyboard,
                # and a grab made as the keyboard went got no keymap from sway and no key after
                # (once in 16 runs on two loaded cores: "Failed to send keymap for input-method
                # keyboard grab").
                tab = subprocess.Popen(desktop.as_user(["wtype", "-k", "Tab", "-s", "86400000"]),
                                       env=desktop.env, preexec_fn=die_with_this_script)
                to_mozc(framework, desktop.run)
                for keys in (["wtype", TYPED], ["wtype", "-k", "space"], ["wtype", "-k", "Return"],
                             ["wtype", "-M", "ctrl", "s", "-m", "ctrl"]):
                    typed = desktop.run(*keys)
                    check(typed.returncode == 0, f"{' '.join(keys)} ({typed.stderr!r})")
                stored = cp932_page([CONVERTED, *[""] * 14])
                page = os.path.join(pages, "pvx1.txt")
                def page_bytes():
                    try:
                        with open(page, "rb") as f:
                            return f.read()
                    except FileNotFoundError:
                        return None
                try:
                    wait_for("Ctrl+S to store the converted text", lambda: page_bytes() == stored,
                             timeout=SLOW)
                except Failure:
                    raise Failure(f"QT_IM_MODULE={module}: the page file holds {page_bytes()!r}, "
                                  f"not {stored!r}")
                print(f"ok: natively on Wayland with QT_IM_MODULE={module}, mozc's {CONVERTED} "
                      "is stored in code page 932", flush=True)
            finally:
                # Kept either way, to be looked at.
                shot = desktop.run("grim", "-")
                with open(screenshot.replace(".png", f"-{module}.png"), "wb") as f:
                    f.write(shot.stdout)
                if tab is not None:
                    tab.kill()
                    tab.wait(timeout=TIMEOUT)
                window.kill()
                _, err = window.communicate(timeout=TIMEOUT)
                print(f"the program's standard error:\n{err}", flush=True)
                daemon.terminate()
                daemon.wait(timeout=TIMEOUT)
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        for process in groups:
            end_group(process)
        desktop.stop()


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, framework, plugins, screenshot = sys.argv[1:]
    if framework not in FRAMEWORKS:
        print(__doc__, file=sys.stderr)
        return 2
    status = missing(framework, plugins)
    if status is not None:
        return status
    user = None
    if os.geteuid() == 0:
        try:
            user = pwd.getpwnam(USER)
        except KeyError:
            print(f"skipped: missing the user {USER}, whom mozc runs as under root")
            return SKIP
    program, screenshot = os.path.abspath(program), os.path.abspath(screenshot)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="vantrelix-ime-") as top:
        os.chmod(top, 0o755)
        for sub in ("pages", "runtime", "home/config/mozc", "home/config/fcitx5", "home/data"):
            os.makedirs(os.path.join(top, sub), mode=0o700)
        files = {"bus.conf": BUS_CONFIG.format(folder=os.path.join(top, "runtime")),
                 "sway.config": SWAY_CONFIG,
                 "home/config/mozc/ibus_config.textproto": MOZC_IBUS_CONFIG,
                 "home/config/fcitx5/profile": FCITX5_PROFILE}
        for name, text in files.items():
            with open(os.path.join(top, name), "w", encoding="utf-8") as f:
                f.write(text)
        if user is not None:
            for root, dirs, names in os.walk(top):
                for name in [root] + [os.path.join(root, n) for n in dirs + names]:
                    os.chown(name, user.pw_uid, user.pw_gid)
        s = Desktop(program, framework, top, user)
        probe = s.user_run(program, "--version") if user else None
        if probe is not None and probe.returncode != 0:
            print(f"skipped: {program} cannot be run as {USER}: {probe.stderr!r}")
            return SKIP
        try:
            if framework.endswith("-wayland"):
                qt = os.environ.get("VANTRELIX_QT_VERSION", "")
                if not re.fullmatch(r"\d+\.\d+(\.\d+)?", qt):
                    raise Failure("VANTRELIX_QT_VERSION names no Qt version; ctest sets it")
                wayland_scenario(top, program, framework.split("-")[0],
                                 tuple(map(int, qt.split(".")[:2])), screenshot)
            else:
                scenario(s, screenshot)
        except (Failure, subprocess.TimeoutExpired) as failure:
            print("FAILED:", failure)
            s.print_log()
            for name in ("fcitx5.log", "ibus.log", "sway.log"):
                path = os.path.join(top, name)
                if framework.endswith("-wayland") and os.path.exists(path):
                    with open(path, errors="replace") as f:
                        print(f"{name} (last lines):\n" + "".join(f.readlines()[-15:]))
            return 1
        finally:
            s.stop()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
