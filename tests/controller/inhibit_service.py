#!/usr/bin/env python3
"""A stand-in on the session bus for what a desktop offers to hold off a logout: GNOME's
session manager (org.gnome.SessionManager: Inhibit, Uninhibit, IsInhibited) or the desktop
portal (org.freedesktop.portal.Inhibit, released by closing the Request it returns). What is
held can be read back through io.github.vantrelix.Test.Held, as (app or window, reason, flags,
toplevel xid) for each inhibition.

Usage: inhibit_service.py gnome|portal   (on the bus of DBUS_SESSION_BUS_ADDRESS)
It prints "ready" once its name is taken.
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

TEST = "io.github.vantrelix.Test"


class Inhibitions(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/io/github/vantrelix/Test")
        self.held = {}

    @dbus.service.method(TEST, out_signature="a(ssuu)")
    def Held(self):
        return dbus.Array(self.held.values(), signature="(ssuu)")


class Gnome(dbus.service.Object):
    NAME = "org.gnome.SessionManager"

    def __init__(self, bus, inhibitions):
        super().__init__(bus, "/org/gnome/SessionManager")
        self.inhibitions = inhibitions
        self.next = 1

    @dbus.service.method(NAME, in_signature="susu", out_signature="u")
    def Inhibit(self, app_id, toplevel_xid, reason, flags):
        cookie = self.next
        self.next += 1
        self.inhibitions.held[cookie] = (app_id, reason, flags, toplevel_xid)
        return dbus.UInt32(cookie)

    @dbus.service.method(NAME, in_signature="u")
    def Uninhibit(self, cookie):
        if self.inhibitions.held.pop(int(cookie), None) is None:
            raise dbus.exceptions.DBusException("no such inhibitor",
                                                name=self.NAME + ".GeneralError")

    @dbus.service.method(NAME, in_signature="u", out_signature="b")
    def IsInhibited(self, flags):
        return any(held[2] & flags for held in self.inhibitions.held.values())


class Request(dbus.service.Object):
    def __init__(self, bus, path, inhibitions):
        super().__init__(bus, path)
        self.inhibitions = inhibitions
        self.path = path

    @dbus.service.method("org.freedesktop.portal.Request")
    def Close(self):
        self.inhibitions.held.pop(self.path, None)
        self.remove_from_connection()


class Portal(dbus.service.Object):
    NAME = "org.freedesktop.portal.Desktop"

    def __init__(self, bus, inhibitions):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.inhibitions = inhibitions
        self.next = 1
        self.requests = []

    @dbus.service.method("org.freedesktop.portal.Inhibit", in_signature="sua{sv}",
                         out_signature="o", sender_keyword="sender")
    def Inhibit(self, window, flags, options, sender):
        caller = sender[1:].replace(".", "_")
        path = f"/org/freedesktop/portal/desktop/request/{caller}/t{self.next}"
        self.next += 1
        self.requests.append(Request(self.bus, path, self.inhibitions))
        self.inhibitions.held[path] = (window, str(options.get("reason", "")), flags, 0)
        return dbus.ObjectPath(path)


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("gnome", "portal"):
        print(__doc__, file=sys.stderr)
        return 2
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    inhibitions = Inhibitions(bus)
    service = Gnome if sys.argv[1] == "gnome" else Portal
    keep = service(bus, inhibitions)
    name = dbus.service.BusName(service.NAME, bus, do_not_queue=True)
    test_name = dbus.service.BusName(TEST, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del keep, name, test_name
    return 0


if __name__ == "__main__":
    sys.exit(main())
