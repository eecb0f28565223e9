#!/usr/bin/env python3
"""Starts the shipped program under Wine with QT_PLUGIN_PATH set in the user's environment, as
another program's installer sets it (setx, HKCU\\Environment), naming a folder that holds a
foreign platform plugin: the window still opens, and nothing is loaded from that folder.

Usage: check_windows_foreign_plugins.py PREFIX_PARENT SHIPPED_FOLDER FOREIGN_PLUGIN.dll
"""

import os
import shutil
import subprocess
import sys

import wine_check  # puts tests/e2e on the path, for the imports below
from drive_vantrelix import check, die_with_this_script, wait_for
from drive_vantrelix_wine import WINE_TIMEOUT, WineSession, send_close, windows_path

TOOLS = ("Xvfb", "xdotool", "wine", "wineserver")


class Started(WineSession):
    def set_user_variable(self, name, value):
        """Sets it as setx does, and gives what a program started now reads."""
        subprocess.run(["wine", "reg", "add", r"HKCU\Environment", "/v", name, "/t", "REG_SZ",
                        "/d", value, "/f"], env=self.wine_env, capture_output=True,
                       timeout=WINE_TIMEOUT, preexec_fn=die_with_this_script)
        out = subprocess.run(["wine", "cmd", "/c", "echo", f"%{name}%"], env=self.wine_env,
                             capture_output=True, timeout=WINE_TIMEOUT,
                             preexec_fn=die_with_this_script)
        return out.stdout.decode(errors="replace").strip()


def scenario(s, foreign):
    s.start_wine()
    value = windows_path(foreign)
    seen = s.set_user_variable("QT_PLUGIN_PATH", value)
    check(seen.lower() == value.lower(), f"Windows programs get QT_PLUGIN_PATH={seen}")
    program = s.start_program()
    # Made by the program's start-up, which a message box of Qt's own never reaches.
    wait_for("the five page files", lambda: all(
        os.path.exists(os.path.join(s.folder, f"pvx{n}.txt")) for n in range(1, 6)))
    loaded = sorted(p for p in s.loaded_dlls() if p.startswith(value))
    check(not loaded, f"the window opens and nothing is loaded from {value} ({loaded})")
    send_close(s.env["DISPLAY"], s.window)
    wait_for("the program to end", lambda: program.poll() is not None)


def start_with_foreign_plugins(work, args):
    shipped, plugin = args
    foreign = os.path.join(work, "OtherProgram", "plugins")
    os.makedirs(os.path.join(foreign, "platforms"))
    shutil.copyfile(plugin, os.path.join(foreign, "platforms", "qwindows.dll"))
    pages = os.path.join(work, "pages")
    os.makedirs(pages)
    session = Started(os.path.join(os.path.abspath(shipped), "vantrelix.exe"), pages,
                      os.path.join(work, "prefix"))
    try:
        session.start_xvfb()
        scenario(session, foreign)
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(wine_check.main(__doc__, TOOLS, (2,), "wine-plugins-", start_with_foreign_plugins))
