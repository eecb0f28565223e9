#!/usr/bin/python3
"""One screenshot of a headless mutter (mutter --headless --wayland --virtual-monitor WxH), where
gnome-screenshot finds no GNOME Shell and its X11 fallback sees no Wayland window: one frame of
mutter's own ScreenCast D-Bus service, read through PipeWire.

Needs, in the session of that mutter (same D-Bus session bus and XDG_RUNTIME_DIR): pipewire and
wireplumber running before the cast starts, and python3-gi, gstreamer1.0-pipewire,
gstreamer1.0-plugins-good (pngenc) and gstreamer1.0-tools installed. Debian's /usr/bin/python3 is
named on purpose: gi is Debian's module. A manual measuring aid, not run by the tests.

Usage: mutter-screenshot.py OUT.png [MONITOR]   (MONITOR: Meta-0, mutter's first virtual one)
"""
import os
import subprocess
import sys

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.ScreenCast"


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    out = os.path.abspath(sys.argv[1])
    monitor = sys.argv[2] if len(sys.argv) == 3 else "Meta-0"
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def call(path, iface, method, args, reply):
        return bus.call_sync(SERVICE, path, iface, method, args, GLib.VariantType(reply), 0,
                             5000, None).unpack()
    (session,) = call("/org/gnome/Mutter/ScreenCast", SERVICE, "CreateSession",
                      GLib.Variant("(a{sv})", ({},)), "(o)")
    (stream,) = call(session, SERVICE + ".Session", "RecordMonitor",
                     GLib.Variant("(sa{sv})", (monitor, {"cursor-mode": GLib.Variant("u", 0)})),
                     "(o)")
    loop = GLib.MainLoop()
    node = []

    def added(_conn, _sender, _path, _iface, _signal, params):
        node.append(params.unpack()[0])
        loop.quit()
    bus.signal_subscribe(None, SERVICE + ".Stream", "PipeWireStreamAdded", stream, None, 0, added)
    call(session, SERVICE + ".Session", "Start", None, "()")
    GLib.timeout_add_seconds(10, loop.quit)
    loop.run()
    try:
        if not node:
            print("no PipeWire stream from mutter in 10 s: is pipewire running in this session?",
                  file=sys.stderr)
            return 1
        # mutter sends a frame at the start and then only on damage: the first one is the shot.
        shot = subprocess.run(["gst-launch-1.0", "-q", "pipewiresrc", f"path={node[0]}",
                               "num-buffers=1", "!", "videoconvert", "!", "pngenc", "!",
                               "filesink", f"location={out}"], timeout=15, check=False)
        return shot.returncode
    finally:
        call(session, SERVICE + ".Session", "Stop", None, "()")


if __name__ == "__main__":
    sys.exit(main())
