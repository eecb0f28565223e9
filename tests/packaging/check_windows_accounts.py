#!/usr/bin/env python3
"""The installer's account checks under Wine, built on their own (accounts_probe.nsi): what
Windows reports for the account and the session, then the decisions with the accounts and the
elevation replaced, since Wine has one account and runs every program elevated. Asked about
another account, Cancel and Enter end the installer and OK goes on; a silent run goes on.

Usage: check_windows_accounts.py PREFIX_PARENT MAKENSIS ACCOUNTS.nsh PROBE.nsi [SCREENSHOT.png]
"""

import os
import subprocess
import sys

import wine_check  # puts tests/e2e on the path, for the imports below
from drive_vantrelix import Failure, check, die_with_this_script, run, wait_for
from drive_vantrelix_wine import WINE_TIMEOUT, WineSession

TOOLS = ("Xvfb", "xdotool", "wine", "wineserver", "import")
OTHER = "OFFICE\\taro"

# (what, arguments, whether the installer goes on, whether its finish page offers a start)
SILENT_CASES = [
    ("not elevated", ["/ELEVATION=3"], True, True),
    ("no split token, as with UAC off", ["/ELEVATION=1"], True, True),
    ("elevated by UAC", ["/ELEVATION=2"], True, False),
    ("another account signed in, silent", [f"/SESSION={OTHER}", "/ELEVATION=2"], True, False),
    ("another account, not elevated (runas)", [f"/SESSION={OTHER}", "/ELEVATION=3"], True,
     False),
    ("no one signed in (a service)", ["/SESSION=", "/ELEVATION=1"], True, True),
]


class Probe(WineSession):
    def __init__(self, exe, prefix):
        super().__init__(exe, os.path.dirname(exe), prefix)
        self.report = os.path.join(self.folder, "probe.txt")

    def start(self, *args):
        if os.path.exists(self.report):
            os.remove(self.report)
        process = subprocess.Popen(["wine", self.program, *args], env=self.wine_env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   preexec_fn=die_with_this_script)
        self.started.append(process)
        return process

    def outcome(self, process):
        process.wait(timeout=WINE_TIMEOUT)
        values = {}
        if os.path.exists(self.report):
            with open(self.report, "rb") as f:
                for line in f.read().decode("utf-8", errors="replace").splitlines():
                    name, _, value = line.partition("=")
                    values[name] = value
        return process.returncode, values

    def question(self):
        out = run(self.env, "xdotool", "search", "--onlyvisible", "--name", "Vantrelix")
        return out.stdout.split()[0].decode() if out.returncode == 0 and out.stdout else None


def scenario(s, screenshot):
    s.start_wine()
    # Japanese, as the installer's users mostly see it.
    s.wine_env["LANG"] = "ja_JP.UTF-8"

    code, reported = s.outcome(s.start("/S"))
    process, session = reported.get("process", ""), reported.get("session", "")
    check(code == 0 and "\\" in process and process.lower() == session.lower(),
          f"Windows names one account, DOMAIN\\name, for the process and the session "
          f"({process!r}, {session!r}, exit {code})")
    check(reported.get("elevation") in ("1", "2", "3"),
          f"the token's elevation type is read ({reported.get('elevation')})")
    check(reported.get("installs") == "1", "the same account installs without a question")

    for what, args, installs, run_offered in SILENT_CASES:
        code, got = s.outcome(s.start("/S", *args))
        check(code == 0 and (got.get("installs") == "1") == installs and
              (got.get("run_offered") == "1") == run_offered,
              f"{what}: {'installs' if installs else 'ends'}, "
              f"{'offers' if run_offered else 'does not offer'} to start the program ({got})")

    # Asked: the question names both accounts; Cancel is the default.
    for keys, goes_on in ((["Escape"], False), (["Return"], False), (["shift+Tab", "space"], True)):
        process = s.start(f"/SESSION={OTHER}")
        box = wait_for("the question about the other account", s.question, WINE_TIMEOUT)
        if screenshot and keys == ["Escape"]:
            s.screenshot(box, screenshot)
        run(s.env, "xdotool", "windowfocus", "--sync", box)
        run(s.env, "xdotool", "key", "--delay", "100", *keys)
        code, got = s.outcome(process)
        if goes_on:
            check(code == 0 and got.get("installs") == "1" and got.get("run_offered") == "0",
                  f"OK installs for the installer's account, without a start ({code}, {got})")
        else:
            check(code == 2 and "installs" not in got,
                  f"{'+'.join(keys)} ends the installer before it installs ({code}, {got})")


def run_probe(work, args):
    makensis, accounts, probe_nsi = args[:3]
    screenshot = os.path.abspath(args[3]) if len(args) == 4 else None
    exe = os.path.join(work, "probe", "probe.exe")
    os.makedirs(os.path.dirname(exe))
    out = subprocess.run([makensis, "-V2", "-INPUTCHARSET", "UTF8",
                          f"-DACCOUNTS={os.path.abspath(accounts)}", f"-DOUTFILE={exe}",
                          probe_nsi], capture_output=True, text=True)
    if out.returncode != 0:
        raise Failure(f"makensis {probe_nsi}:\n{out.stdout}{out.stderr}")
    session = Probe(exe, os.path.join(work, "prefix"))
    try:
        session.start_xvfb()
        scenario(session, screenshot)
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(wine_check.main(__doc__, TOOLS, (3, 4), "wine-accounts-", run_probe))
