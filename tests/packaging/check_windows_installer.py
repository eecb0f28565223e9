#!/usr/bin/env python3
"""Installs the Windows installer silently into a fresh Wine prefix, as the user Wine runs as,
and checks what a user gets: the shipped files under the user's programs folder, a Start menu
shortcut that starts the program in the per-user page folder, an uninstall entry; then that the
uninstaller removes the program and leaves every page file where it was.

Usage: check_windows_installer.py SETUP.exe SHIPPED_FOLDER PREFIX_PARENT
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import filecmp
import glob
import os
import signal
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from drive_vantrelix import BLANK, Failure, missing_tools, check, die_with_this_script, drive, wait_for
from drive_vantrelix_wine import WINE_TIMEOUT, WineSession, send_close

TOOLS = ("Xvfb", "xdotool", "wine", "wineserver", "wrestool")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrelix"
APP_ID = "io.github.vantrelix.Vantrelix"  # VANTRELIX_APP_ID, which the window claims too
# System.AppUserModel's format ID as it is stored: the GUID's first three fields little-endian.
APP_USER_MODEL = bytes.fromhex("55284c9f799f394ba8d0e1d42de1d5f3")


def shortcut(path):
    """The target, arguments, working folder and property store (the bytes of its extra data
    block, or None) of a .lnk file (the shell link binary format)."""
    data = open(path, "rb").read()
    if data[:4] != b"\x4c\x00\x00\x00":
        raise Failure(f"{path} is no shell link")
    flags = struct.unpack_from("<I", data, 20)[0]
    offset = 76
    if flags & 0x01:  # HasLinkTargetIDList
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = None
    if flags & 0x02:  # HasLinkInfo: the target's local path
        info = offset
        base = struct.unpack_from("<I", data, info + 16)[0]
        target = data[info + base:data.index(b"\0", info + base)].decode("latin-1")
        offset += struct.unpack_from("<I", data, info)[0]
    strings = {}
    unicode = bool(flags & 0x80)
    for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "workdir"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, offset)[0]
            size = count * 2 if unicode else count
            raw = data[offset + 2:offset + 2 + size]
            # The format has no terminator; Wine writes one and counts it in.
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            offset += 2 + size
    # Extra data blocks, each its size, its signature and its data, up to a size under 4.
    properties = None
    while offset + 8 <= len(data):
        size, signature = struct.unpack_from("<II", data, offset)
        if size < 8:
            break
        if signature == 0xA0000009:  # PropertyStoreDataBlock
            properties = data[offset + 8:offset + size]
        offset += size
    return target, strings.get("arguments"), strings.get("workdir"), properties


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(root, f), folder)
                  for root, _, names in os.walk(folder) for f in names)


class Installer(WineSession):
    def wine(self, *args, timeout=WINE_TIMEOUT, debug=None):
        """Runs a Windows program to its end; with debug (WINEDEBUG's channels), what Wine
        traced is kept in self.trace."""
        env = dict(self.wine_env, WINEDEBUG=debug) if debug else self.wine_env
        out = subprocess.run(["wine", *args], env=env, capture_output=True,
                             timeout=timeout, preexec_fn=die_with_this_script)
        self.trace = out.stderr.decode("utf-8", errors="replace")
        return out.returncode

    def registered(self):
        return self.wine("reg", "query", UNINSTALL_KEY) == 0

    def registry_value(self, name):
        out = subprocess.run(["wine", "reg", "query", UNINSTALL_KEY, "/v", name],
                             env=self.wine_env, capture_output=True, timeout=WINE_TIMEOUT,
                             preexec_fn=die_with_this_script)
        for line in out.stdout.decode(errors="replace").splitlines():
            fields = line.split()
            if len(fields) == 3 and fields[0] == name:
                return fields[1], fields[2]
        return None


def scenario(s, setup, shipped):
    s.start_wine()
    profiles = [p for p in glob.glob(os.path.join(s.prefix, "drive_c", "users", "*"))
                if os.path.basename(p) != "Public"]
    check(len(profiles) == 1, f"the prefix has one user profile ({profiles})")
    user = os.path.basename(profiles[0])
    appdata = os.path.join(profiles[0], "AppData")
    program_dir = os.path.join(appdata, "Local", "Programs", "Vantrelix")
    page_dir = os.path.join(appdata, "Roaming", "Vantrelix")
    link = os.path.join(appdata, "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                        "Vantrelix.lnk")

    # Resource type 24 is the manifest: asInvoker runs as the user, with no elevation prompt.
    manifest = subprocess.run(["wrestool", "-x", "--raw", "--type=24", setup],
                              capture_output=True, timeout=30).stdout
    check(b'requestedExecutionLevel level="asInvoker"' in manifest,
          "the installer asks for no administrator rights")
    # Traced: Wine keeps no properties of a shortcut, but says which calls reached it.
    check(s.wine(setup, "/S", debug="-all,trace+shell,fixme+shell") == 0,
          "the installer runs silently")
    install_trace = s.trace
    installed = files_under(program_dir)
    check(installed == sorted(files_under(shipped) + ["uninstall.exe"]),
          "the user's programs folder holds the shipped files and the uninstaller")
    check(all(filecmp.cmp(os.path.join(shipped, f), os.path.join(program_dir, f), shallow=False)
              for f in files_under(shipped)), "each installed file equals the shipped one")
    check(os.path.isdir(page_dir) and not os.listdir(page_dir), "the empty page folder is made")
    check(s.registered(), "an uninstall entry is written for the user")
    # Settings > Apps shows EstimatedSize as KiB: the folder's bytes, give or take the
    # rounding of each file.
    size = s.registry_value("EstimatedSize")
    total = sum(os.path.getsize(os.path.join(program_dir, f)) for f in installed)
    check(size is not None and size[0] == "REG_DWORD" and
          total / 1024 - len(installed) <= int(size[1], 16) <= total / 1024 + len(installed),
          f"the uninstall entry gives the installed size in KiB ({size}; {total} bytes)")
    target, arguments, workdir, properties = shortcut(link)
    windows_user = f"C:\\users\\{user}\\AppData"
    check(target.lower() == f"{windows_user}\\Local\\Programs\\Vantrelix\\vantrelix.exe".lower(),
          f"the Start menu shortcut starts the program ({target})")
    check(workdir.lower() == f"{windows_user}\\Roaming\\Vantrelix".lower(),
          f"the shortcut's working folder is the page folder ({workdir})")
    check(arguments == "--user-folder", f"the shortcut names the per-user folder ({arguments})")
    if properties is not None or "propertystore_SetValue" not in install_trace:
        check(properties is not None and APP_USER_MODEL in properties and
              APP_ID.encode("utf-16-le") in properties,
              f"the shortcut carries the program's application ID {APP_ID} ({properties!r})")
    else:
        # Wine's shortcut takes the property and drops it: what it shows is that the installer
        # loaded the shortcut, set a property on it and saved it again.
        steps = [line for line in install_trace.splitlines()
                 if "Vantrelix.lnk" in line or "propertystore_" in line]
        calls = [name for line in steps for name in ("fnLoad", "SetValue", "Commit", "fnSave")
                 if name in line]
        check(calls[-4:] == ["fnLoad", "SetValue", "Commit", "fnSave"],
              "the installer sets a property on the loaded shortcut and saves it (Wine keeps no "
              f"shortcut properties, so the ID itself needs real Windows): {calls}")

    # Started through the shortcut, the program makes its pages in the page folder.
    s.folder = page_dir
    launcher = subprocess.Popen(["wine", "start", "/unix", link], env=s.wine_env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                preexec_fn=die_with_this_script)
    s.started.append(launcher)
    names = [f"pvx{n}.txt" for n in range(1, 6)]
    wait_for("the page files in the page folder", lambda: all(s.file(n) == BLANK for n in names),
             WINE_TIMEOUT)
    window = wait_for("the Vantrelix window", lambda: (s.windows() or [None])[0], WINE_TIMEOUT)
    print("ok: the shortcut starts the program in the page folder")

    # While it runs, neither a new install nor the uninstaller (run in place, so that it
    # returns when done) touches its files: silent, they give up with the code of an abort.
    before = {f: open(os.path.join(program_dir, f), "rb").read() for f in installed}
    in_place = "_?=" + windows_user + "\\Local\\Programs\\Vantrelix"
    check(s.wine(setup, "/S") == 2, "the installer refuses while the program runs")
    check(s.wine(os.path.join(program_dir, "uninstall.exe"), "/S", in_place) == 2,
          "the uninstaller refuses while the program runs")
    check(files_under(program_dir) == installed and s.registered() and os.path.exists(link) and
          all(open(os.path.join(program_dir, f), "rb").read() == data
              for f, data in before.items()), "the running program's installation is untouched")
    send_close(s.env["DISPLAY"], window)
    wait_for("the window to close", lambda: not s.windows())

    # The user's pages: stored ones, and one made by starting the program in its own folder.
    pages = {os.path.join(page_dir, "pvx1.txt"): "stored page".encode() + b"\r\n",
             os.path.join(program_dir, "pvx1.txt"): "started from its folder".encode() + b"\r\n",
             os.path.join(program_dir, "notes.txt"): b"the user's own file\r\n"}
    for path, data in pages.items():
        with open(path, "wb") as f:
            f.write(data)
    kept = {path: open(path, "rb").read() for path in
            [os.path.join(page_dir, n) for n in names] + list(pages)}

    # The uninstaller copies itself away and returns at once: wait for its work to show.
    check(s.wine(os.path.join(program_dir, "uninstall.exe"), "/S") == 0, "the uninstaller starts")
    wait_for("the uninstaller to remove the program",
             lambda: sorted(os.listdir(program_dir)) == ["notes.txt", "pvx1.txt"], WINE_TIMEOUT)
    wait_for("the Start menu shortcut to go", lambda: not os.path.exists(link))
    wait_for("the uninstall entry to go", lambda: not s.registered())
    check(all(os.path.exists(p) and open(p, "rb").read() == data for p, data in kept.items()),
          "every page file and the user's own file are kept, byte for byte")
    print("ok: the uninstaller removes the program, its shortcut and its entry")

    # Without files of the user's in it, the programs folder goes too.
    for path in pages:
        if path.startswith(program_dir):
            os.remove(path)
    check(s.wine(setup, "/S") == 0 and os.path.exists(os.path.join(program_dir, "vantrelix.exe")),
          "the installer installs again")
    check(s.wine(os.path.join(program_dir, "uninstall.exe"), "/S") == 0, "the uninstaller starts")
    wait_for("the empty programs folder to go", lambda: not os.path.exists(program_dir),
             WINE_TIMEOUT)
    check(sorted(os.listdir(page_dir)) == names, "the page folder stays with its five pages")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    status = missing_tools(TOOLS)
    if status is not None:
        return status
    setup, shipped = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.path.exists(setup):
        print(f"FAILED: no installer at {setup}; build the windows_package target first")
        return 1
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    os.makedirs(sys.argv[3], exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="wine-install-", dir=sys.argv[3]) as prefix:
        return drive(Installer(None, None, prefix),
                     [lambda session: scenario(session, setup, shipped)], errors=(OSError,))


if __name__ == "__main__":
    sys.exit(main())
