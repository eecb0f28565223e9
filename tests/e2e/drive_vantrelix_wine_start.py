#!/usr/bin/env python3
"""Starts the shipped Windows program under Wine the ways that need no page window: from a
console with /? and --help, from a shortcut-like start with a FOLDER that does not exist (a
message box, in Japanese), and with a quoted drive root "D:\\" as a shortcut or batch file
passes it; the window's icon is read back from X at 96 and 144 dpi. Started without a FOLDER in
the Windows folder or the installed program's, the pages go to the per-user folder; the folder it
was started in otherwise can be renamed while it runs; the window gets the taskbar's properties.

Usage: drive_vantrelix_wine_start.py PREFIX_PARENT SHIPPED_FOLDER ICON_DIR [SCREENSHOT.png]
(ICON_DIR holds the icon-N.png pictures the .ico is packed from)
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import glob
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging"))
import wine_check
from drive_vantrelix import Failure, check, die_with_this_script, run, wait_for
from drive_vantrelix_wine import WINE_TIMEOUT, WineSession, send_close, windows_path

TOOLS = ("Xvfb", "xdotool", "xclip", "xprop", "wine", "wineserver", "import", "convert")
JAPANESE = dict(LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8")


def in_console(env, args, timeout=WINE_TIMEOUT):
    """Runs args on a terminal of their own, so that Wine gives cmd a console; returns the
    exit status and what the console showed."""
    master, slave = pty.openpty()
    process = subprocess.Popen(args, env=env, stdin=slave, stdout=slave, stderr=slave,
                               preexec_fn=die_with_this_script)
    os.close(slave)
    shown = b""
    deadline = time.monotonic() + timeout
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.2)
            if ready:
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # the terminal's other end has gone
                    break
                if not chunk:
                    break
                shown += chunk
            elif process.poll() is not None:
                break
        status = process.wait(timeout=max(1, deadline - time.monotonic()))
    finally:
        os.close(master)
    # Wine's console hides and shows the cursor around each write.
    text = shown.decode("utf-8", errors="replace")
    return status, text.replace("\x1b[?25l", "").replace("\x1b[?25h", "").replace("\r", "")


def icon_images(env, window):
    """The pictures of the window's _NET_WM_ICON, which Wine fills from the window's big and
    small icons: {size: [ARGB pixel, ...]}."""
    out = run(env, "xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON")
    text = out.stdout.decode()
    if "=" not in text:
        raise Failure(f"the window has no _NET_WM_ICON: {text.strip()}")
    values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
    images = {}
    while values:
        width, height = values[0], values[1]
        images[width] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return images


def png_pixels(path):
    """The picture's pixels as ARGB values, as _NET_WM_ICON holds them."""
    out = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True,
                         timeout=30, check=True).stdout
    return [(out[i + 3] << 24) | (out[i] << 16) | (out[i + 1] << 8) | out[i + 2]
            for i in range(0, len(out), 4)]


def same_picture(shown, drawn):
    """Alike where the picture is opaque or partly so; fully transparent pixels have no colour."""
    return len(shown) == len(drawn) and all(
        a == b or (a >> 24 == 0 and b >> 24 == 0) for a, b in zip(shown, drawn))


class StartSession(WineSession):
    def start(self, args, cwd, env=None, log=None):
        process = subprocess.Popen(["wine", *args], cwd=cwd, env=env or self.wine_env,
                                   stdout=log or subprocess.DEVNULL, stderr=subprocess.STDOUT,
                                   preexec_fn=die_with_this_script)
        self.started.append(process)
        return process

    def window_of(self, process, what):
        def find():
            if process.poll() is not None:
                raise Failure(f"vantrelix.exe ended with {process.returncode} before {what}")
            ids = self.windows()
            return ids[0] if len(ids) == 1 else None
        return wait_for(what, find, WINE_TIMEOUT)

    def set_dpi(self, dpi):
        subprocess.run(["wineserver", "-k"], env=self.wine_env, timeout=30)
        out = subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                              "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                             env=self.wine_env, capture_output=True, timeout=WINE_TIMEOUT,
                             preexec_fn=die_with_this_script)
        if out.returncode != 0:
            raise Failure(f"cannot set {dpi} dpi: {out.stderr.decode(errors='replace')}")


def help_from_console(s):
    exe = windows_path(s.program)
    for option in ("/?", "--help"):
        status, shown = in_console(s.wine_env, ["wine", "cmd", "/c", exe, option])
        check(status == 0 and shown.lstrip().startswith("Usage: ") and "-?, -h, --help" in shown
              and "The Start menu starts the program this way." in " ".join(shown.split())
              and "Started in the Windows folder or in the folder the program was installed in,"
              in " ".join(shown.split()),
              f"{option} from a console prints the help there ({shown[:300]!r})")
    env = dict(s.wine_env, **JAPANESE)
    status, shown = in_console(env, ["wine", "cmd", "/c", exe, "/?"])
    check(status == 0 and "スタートメニューからは、このオプションを付けて起動します"
          in "".join(shown.split()),
          f"/? in Japanese writes the console's own characters ({shown!r})")
    status, shown = in_console(s.wine_env, ["wine", "cmd", "/c", exe, "--version"])
    check(status == 0 and shown.strip().startswith("vantrelix "), "--version from a console")
    # Started as Explorer starts it, without a console or standard handles: a message box.
    process = s.start(["start", "/wait", "/unix", s.program, "-platform",
                       "windows:fontengine=freetype", "--help"], s.folder)
    box = s.window_of(process, "the help in a message box")
    s.xdotool("windowfocus", "--sync", box)
    s.xdotool("key", "ctrl+c")
    wait_for("the help's text on the clipboard",
             lambda: "Usage: " in (s.clipboard() or "") and "--user-folder" in s.clipboard())
    copied = s.clipboard()
    # As the console shows it: plain text, the descriptions in one column.
    check("<" not in copied and "  -v, --version      Show the version and exit." in
          copied.replace("\r\n", "\n").split("\n"),
          f"Ctrl+C copies the help as plain, aligned text ({copied[:300]!r})")
    s.xdotool("key", "Return")
    wait_for("the program to end after OK", lambda: process.poll() is not None)
    check(process.returncode == 0, "--help without a console shows the help in a message box")
    # A wrong command line: the error, then the help, in the same way.
    process = s.start(["start", "/wait", "/unix", s.program, "-platform",
                       "windows:fontengine=freetype", "--frobnicate"], s.folder)
    box = s.window_of(process, "the error and the help in a message box")
    s.xdotool("windowfocus", "--sync", box)
    s.xdotool("key", "ctrl+c")
    copied = wait_for("the error's text on the clipboard",
                      lambda: (s.clipboard() or "") if "frobnicate" in (s.clipboard() or "")
                      else None)
    lines = copied.replace("\r\n", "\n").split("\n")
    check(lines[0] == "Unknown option 'frobnicate'." and "<" not in copied
          and "  -v, --version      Show the version and exit." in lines,
          f"Ctrl+C on a wrong command line copies plain, aligned text ({copied[:300]!r})")
    s.xdotool("key", "Return")
    wait_for("the program to end after OK", lambda: process.poll() is not None)
    check(process.returncode == 2, "a wrong command line ends with status 2")


def missing_folder(s, work, screenshot):
    missing = os.path.join(work, "USBメモリ", "写真の貼り付け")
    env = dict(s.wine_env, **JAPANESE)
    # Given with the long-path prefix too, the message names the folder as the user knows it.
    for given in (windows_path(missing), "\\\\?\\" + windows_path(missing)):
        with open(os.path.join(work, "stderr.txt"), "wb") as log:
            process = s.start([s.program, "-platform", "windows:fontengine=freetype", given],
                              work, env, log)
            box = s.window_of(process, "the message box about the missing folder")
            if screenshot and given == windows_path(missing):
                s.screenshot(box, screenshot)
            # A message box puts its text on the clipboard on Ctrl+C.
            s.xdotool("windowfocus", "--sync", box)
            s.xdotool("key", "ctrl+c")
            expected = (f"Vantrelix を起動できません：フォルダー「{windows_path(missing)}」がありません。\n"
                        "先にフォルダーを作成する（またはそのフォルダーがあるドライブを接続する）か、")
            text = wait_for("the message box's text on the clipboard",
                            lambda: (s.clipboard() or "") if expected.lower() in
                            (s.clipboard() or "").lower() else None)
            check("\\\\?\\" not in text,
                  f"a missing FOLDER {given!r} shows a message box in Japanese naming it: {text!r}")
            check(process.poll() is None, "the program waits for the box to be answered")
            s.xdotool("key", "Return")
            wait_for("the program to end after OK", lambda: process.poll() is not None)
        check(process.returncode == 2, f"it ends with status 2 ({process.returncode})")
        check(not os.path.exists(os.path.dirname(missing)), "nothing was created")
        # The next box's text is told from this one's by the clipboard's change.
        subprocess.run(["xclip", "-selection", "clipboard"], input=b"", env=s.env, timeout=10)


def drive_root_and_icon(s, work, icons):
    # A drive of its own, D:, for the folder the program is to use.
    drive = os.path.join(work, "drive-d")
    os.makedirs(drive)
    os.symlink(drive, os.path.join(s.prefix, "dosdevices", "d:"))
    # As a shortcut or batch file writes it: the backslash before the quote leaves D:".
    batch = os.path.join(work, "start.bat")
    with open(batch, "w", newline="\r\n") as f:
        f.write(f'@"{windows_path(s.program)}" -platform windows:fontengine=freetype "D:\\"\n')
    for dpi, sizes in ((96, (32, 16)), (144, (48,))):
        if dpi != 96:
            s.set_dpi(dpi)
        process = s.start(["cmd", "/c", windows_path(batch)], work)
        window = s.window_of(process, f"the window at {dpi} dpi")
        if dpi == 96:
            wait_for("five page files on D:", lambda: sorted(os.listdir(drive)) ==
                     [f"pvx{n}.txt" for n in range(1, 6)])
            check(True, '"D:\\" as the FOLDER: the pages go to the root of D:')
        images = wait_for("the window's icon", lambda: icon_images(s.env, window))
        for size in sizes:
            drawn = png_pixels(os.path.join(icons, f"icon-{size}.png"))
            check(size in images and same_picture(images[size], drawn),
                  f"at {dpi} dpi the window's {size}-pixel icon is the executable's own "
                  f"{size}-pixel picture (icons shown: {sorted(images)})")
        send_close(s.env["DISPLAY"], window)
        wait_for("the program to end", lambda: process.poll() is not None)


PAGES = [f"pvx{n}.txt" for n in range(1, 6)]


def page_files(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith("pvx")) if os.path.isdir(folder) \
        else []


def run_until_pages(s, cwd, where, folder, env=None, log=None):
    """Starts the program in cwd without a FOLDER and waits for the five pages in folder."""
    process = s.start([s.program, "-platform", "windows:fontengine=freetype"], cwd, env, log)
    window = s.window_of(process, f"the window started {where}")
    wait_for(f"five page files in {folder}", lambda: page_files(folder) == PAGES)
    return process, window


def close(s, process, window):
    send_close(s.env["DISPLAY"], window)
    wait_for("the program to end", lambda: process.poll() is not None)


def where_pages_go(s, work):
    """Started where no pages belong, the program uses the per-user folder, named as the
    installer names it; started in an ordinary folder, it keeps the pages there but does not hold
    that folder as its working folder."""
    windows = os.path.join(s.prefix, "drive_c", "windows")
    roaming = [os.path.join(root, "AppData", "Roaming")
               for root in glob.glob(os.path.join(s.prefix, "drive_c", "users", "*"))
               if os.path.isdir(os.path.join(root, "AppData", "Roaming"))]
    check(len(roaming) == 1, f"one user's roaming folder in the prefix ({roaming})")
    user_folder = os.path.join(roaming[0], "Vantrelix")
    # Task Manager's "Run new task" starts programs in System32.
    for where, name in (("system32", "C:\\windows\\system32"), ("", "C:\\windows")):
        folder = os.path.join(windows, where)
        process, window = run_until_pages(s, folder, f"in {name}", user_folder)
        check(page_files(folder) == [], f"started in {name}: the pages go to "
              "%APPDATA%\\Vantrelix, created with that case, and none into the Windows folder")
        close(s, process, window)
        shutil.rmtree(user_folder)
    # A shortcut made from the installed program starts it in its folder, which holds the
    # installer's uninstaller; the same folder without it is the zip's, whose pages are beside it.
    installed = os.path.join(work, "installed")
    shutil.copytree(os.path.dirname(s.program), installed)
    program = s.program
    s.program = os.path.join(installed, "vantrelix.exe")
    try:
        with open(os.path.join(installed, "uninstall.exe"), "wb"):
            pass
        process, window = run_until_pages(s, installed, "in the installed program's folder",
                                          user_folder)
        check(page_files(installed) == [],
              "started in the installed program's folder: the pages go to %APPDATA%\\Vantrelix")
        close(s, process, window)
        os.remove(os.path.join(installed, "uninstall.exe"))
        process, window = run_until_pages(s, installed, "in the zip's folder", installed)
        check(True, "started in the zip's folder: the pages are beside the program")
        close(s, process, window)
    finally:
        s.program = program
    # Windows holds the working folder open: were it the page folder, it could not be renamed.
    started = os.path.join(work, "started here")
    os.makedirs(started)
    # Wine's window properties keep nothing, but it names each one set.
    trace = os.path.join(work, "window-properties.txt")
    with open(trace, "wb") as log:
        process, window = run_until_pages(s, started, "in an ordinary folder", started,
                                          dict(s.wine_env, WINEDEBUG="-all,fixme+shell"), log)
        renamed = os.path.join(work, "renamed")
        out = subprocess.run(["wine", "cmd", "/c", "move", windows_path(started),
                              windows_path(renamed)], env=s.wine_env, capture_output=True,
                             timeout=WINE_TIMEOUT, preexec_fn=die_with_this_script)
        check(os.path.isdir(renamed) and page_files(renamed) == PAGES,
              "the folder the program was started in can be renamed while it runs "
              f"({out.stdout.decode(errors='replace').strip()})")
        close(s, process, window)
    with open(trace, "rb") as f:
        keys = re.findall(r"window_prop_store_SetValue \S+, \{\{9f4c2855-9f79-4b39-a8d0-e1d42de1d5f3\},"
                          r"(\d+)\}", f.read().decode(errors="replace"))
    # System.AppUserModel: 5 the ID, 2 the relaunch command, 4 its name, 3 its icon.
    check(keys == ["5", "2", "4", "3", "3", "4", "2", "5"],
          "the window is given the application ID and the relaunch command, name and icon, and "
          f"they are taken off before it goes (Wine keeps no values: those need Windows): {keys}")


def start_wrongly(work, args):
    shipped, icons, *screenshot = (os.path.abspath(a) for a in args)
    session = StartSession(os.path.join(shipped, "vantrelix.exe"), work,
                           os.path.join(work, "prefix"))
    try:
        session.start_xvfb()
        session.start_wine()
        help_from_console(session)
        missing_folder(session, work, screenshot[0] if screenshot else None)
        drive_root_and_icon(session, work, icons)
        where_pages_go(session, work)
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(wine_check.main(__doc__, TOOLS, (2, 3), "wine-start-", start_wrongly))
