#!/usr/bin/env python3
"""tst_fontfit under Wine with a tall Japanese face as Windows' message font, standing in for
Yu Gothic UI, at 96, 120, 144 and 192 dpi; then the shipped program at 192 dpi, whose window is
saved as PREFIX_PARENT/wine-fontfit-192dpi.png. A prefix of its own, since the font and the
dpi are the whole prefix's.

Usage: check_wine_fontfit.py PREFIX_PARENT TST_FONTFIT.exe FONT_FILE FAMILY SHIPPED_FOLDER DLLDIR...
"""

import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging"))
import wine_check  # puts tests/e2e on the path, for the imports below
from drive_vantrelix import check, cp932_page, die_with_this_script, run, wait_for
from drive_vantrelix_wine import WINE_TIMEOUT, WineSession

TOOLS = ("Xvfb", "xdotool", "wine", "wineserver", "import", "convert")
SAMPLE = "Hello, 世界 (Copy) gjpqy"
# The fonts of Windows' "Advanced appearance" settings, each a LOGFONTW.
METRICS = ("MessageFont", "CaptionFont", "SmCaptionFont", "MenuFont", "StatusFont", "IconFont")


def logfont(family, height):
    """A LOGFONTW: height in pixels at 96 dpi (negative: the em), normal weight, Shift-JIS."""
    name = family.encode("utf-16-le").ljust(64, b"\0")
    return struct.pack("<5l8B", -height, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0) + name


class Prefix(WineSession):
    def reg(self, key, name, kind, value):
        out = subprocess.run(["wine", "reg", "add", key, "/v", name, "/t", kind, "/d", value,
                              "/f"], env=self.wine_env, capture_output=True,
                             timeout=WINE_TIMEOUT, preexec_fn=die_with_this_script)
        check(out.returncode == 0, f"{key}\\{name} set")

    def use_font(self, font, family):
        fonts = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
        os.symlink(os.path.abspath(font), os.path.join(fonts, os.path.basename(font)))
        # Installed as Windows installs a font; Wine reads the list when its server starts anew.
        self.reg(r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts",
                 f"{family} (TrueType)", "REG_SZ", os.path.basename(font))
        # 9 points at 96 dpi, as Yu Gothic UI is on Japanese Windows.
        for name in METRICS:
            self.reg(r"HKCU\Control Panel\Desktop\WindowMetrics", name, "REG_BINARY",
                     logfont(family, 12).hex())

        subprocess.run(["wineserver", "-k"], env=self.wine_env, timeout=30)

    def use_dpi(self, dpi):
        self.reg(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", str(dpi))

    def run_test(self, program, family, dpi):
        env = dict(self.wine_env, VANTRELIX_FIT_FAMILY=family)
        report = os.path.join(self.folder, f"fontfit-{dpi}.txt")
        out = subprocess.run(["wine", program, "-platform", "windows:fontengine=freetype",
                              "-o", f"{report},txt"], cwd=self.folder, env=env,
                             capture_output=True, timeout=WINE_TIMEOUT,
                             preexec_fn=die_with_this_script)
        text = open(report, encoding="utf-8", errors="replace").read() \
            if os.path.exists(report) else out.stdout.decode(errors="replace")
        print(f"--- {dpi} dpi\n{text}", flush=True)
        check(out.returncode == 0, f"every glyph clear of the frames at {dpi} dpi")


def scenario(work, args):
    test, font, family, shipped, *dlls = args
    pages = os.path.join(work, "pages")
    os.makedirs(pages)
    with open(os.path.join(pages, "pvx1.txt"), "wb") as page:
        page.write(cp932_page([SAMPLE, "株式会社ヴァントレ～リクス 東京都千代田区", *[""] * 12,
                               SAMPLE, "メモ gjpqy"]))
    s = Prefix(os.path.join(os.path.abspath(shipped), "vantrelix.exe"), pages,
               os.path.join(work, "prefix"))
    try:
        s.start_xvfb((800, 1000))  # the whole window at 192 dpi
        s.env["WINEPATH"] = ";".join(dlls)
        s.start_wine()
        s.use_font(font, family)
        for dpi in (96, 120, 144, 192):
            s.use_dpi(dpi)
            s.run_test(test, family, dpi)
        s.start_program()
        check(abs(s.scale - 2) < 0.01, f"the window drawn at 2x at 192 dpi ({s.scale})")
        shot = os.path.join(os.path.dirname(work), "wine-fontfit-192dpi.png")

        def painted():
            # Drawn once the picture has the many colours of text, not the few of a bare window.
            s.screenshot(s.window, shot)
            colours = run(s.env, "convert", shot, "-format", "%k", "info:").stdout
            return int(colours or 0) >= 50

        wait_for("the window painted", painted, WINE_TIMEOUT)
    finally:
        s.stop()


if __name__ == "__main__":
    sys.exit(wine_check.main(__doc__, TOOLS, range(5, 20), "wine-fontfit-", scenario))
