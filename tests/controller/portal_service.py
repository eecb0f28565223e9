#!/usr/bin/env python3
"""A stand-in on the session bus for the desktop portal's global shortcuts
(org.freedesktop.portal.GlobalShortcuts on org.freedesktop.portal.Desktop), with the registry of
programs outside a sandbox (org.freedesktop.host.portal.Registry).

Modes:
  grant    binds what is asked and describes it as a desktop would ("Ctrl+Alt+Shift+P")
  other    binds the shortcut to other keys, described as "Ctrl+Alt+Q"
  decline  the user says no to the binding (Response 1)
  absent   a portal without global shortcuts: asking for its version is an error

What the caller did is read back through io.github.vantrelix.Test.Log, one JSON text per call;
io.github.vantrelix.Test.Activate(id, own_session) sends Activated for the last session (or for
another one), as the desktop does when the keys are pressed.

Usage: portal_service.py MODE   (on the bus of DBUS_SESSION_BUS_ADDRESS)
It prints "ready" once its names are taken.
"""

import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

TEST = "io.github.vantrelix.Test"
PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
MODES = ("grant", "other", "decline", "absent")


def plain(value):
    """D-Bus values as JSON takes them."""
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Boolean, bool)):
        return bool(value)
    if isinstance(value, (int, dbus.Byte)):
        return int(value)
    return str(value)


def describe(trigger):
    """CTRL+ALT+SHIFT+p as a desktop shows it: Ctrl+Alt+Shift+P."""
    names = {"CTRL": "Ctrl", "ALT": "Alt", "SHIFT": "Shift", "LOGO": "Meta"}
    parts = str(trigger).split("+")
    return "+".join([names.get(p, p) for p in parts[:-1]] + [parts[-1].upper()])


class Log(dbus.service.Object):
    def __init__(self, bus, portal):
        super().__init__(bus, "/io/github/vantrelix/Test")
        self.portal = portal

    @dbus.service.method(TEST, out_signature="as")
    def Log(self):
        return dbus.Array([json.dumps(entry) for entry in self.portal.log], signature="s")

    @dbus.service.method(TEST, in_signature="sb")
    def Activate(self, shortcut_id, own_session):
        session = self.portal.last_session if own_session else PATH + "/session/other/t0"
        self.portal.Activated(dbus.ObjectPath(session), shortcut_id, dbus.UInt64(1000),
                              dbus.Dictionary({}, signature="sv"))


class Request(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.path = path
        self.portal = portal

    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST)
    def Close(self):
        self.portal.log.append({"call": "Request.Close", "path": self.path})
        self.remove_from_connection()


class Session(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.path = path
        self.portal = portal

    @dbus.service.method("org.freedesktop.portal.Session")
    def Close(self):
        self.portal.log.append({"call": "Session.Close", "path": self.path})
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, mode):
        super().__init__(bus, PATH)
        self.bus = bus
        self.mode = mode
        self.log = []
        self.keep = []
        self.last_session = ""

    def answer_later(self, sender, token, response, results):
        """The Request at the path the portal documents, answered after the call returns."""
        caller = sender[1:].replace(".", "_")
        path = f"{PATH}/request/{caller}/{token}"
        request = Request(self.bus, path, self)
        self.keep.append(request)

        def respond():
            request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            return False
        GLib.timeout_add(20, respond)
        return dbus.ObjectPath(path)

    @dbus.service.method("org.freedesktop.host.portal.Registry", in_signature="sa{sv}",
                         sender_keyword="sender")
    def Register(self, app_id, options, sender):
        self.log.append({"call": "Register", "app_id": str(app_id)})

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss",
                         out_signature="v")
    def Get(self, interface, name):
        self.log.append({"call": "Get", "interface": str(interface), "name": str(name)})
        if self.mode == "absent" or interface != SHORTCUTS or name != "version":
            raise dbus.exceptions.DBusException(
                f"No such interface “{interface}”",
                name="org.freedesktop.DBus.Error.InvalidArgs")
        return dbus.UInt32(1, variant_level=1)

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o",
                         sender_keyword="sender")
    def CreateSession(self, options, sender):
        self.log.append({"call": "CreateSession", "options": plain(options)})
        caller = sender[1:].replace(".", "_")
        session = f"{PATH}/session/{caller}/{options['session_handle_token']}"
        self.keep.append(Session(self.bus, session, self))
        self.last_session = session
        return self.answer_later(sender, options["handle_token"], 0,
                                 {"session_handle": dbus.String(session)})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender):
        self.log.append({"call": "BindShortcuts", "session": str(session),
                         "shortcuts": plain(shortcuts), "parent_window": str(parent_window),
                         "options": plain(options)})
        if self.mode == "decline":
            return self.answer_later(sender, options["handle_token"], 1, {})
        bound = []
        for shortcut_id, properties in shortcuts:
            trigger = (describe(properties.get("preferred_trigger", ""))
                       if self.mode == "grant" else "Ctrl+Alt+Q")
            bound.append(dbus.Struct((shortcut_id, dbus.Dictionary(
                {"description": properties.get("description", ""),
                 "trigger_description": dbus.String(trigger)}, signature="sv")),
                signature="sa{sv}"))
        return self.answer_later(sender, options["handle_token"], 0,
                                 {"shortcuts": dbus.Array(bound, signature="(sa{sv})")})

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in MODES:
        print(__doc__, file=sys.stderr)
        return 2
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, sys.argv[1])
    log = Log(bus, portal)
    name = dbus.service.BusName(PORTAL, bus, do_not_queue=True)
    test_name = dbus.service.BusName(TEST, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del log, name, test_name
    return 0


if __name__ == "__main__":
    sys.exit(main())
