#!/usr/bin/python3
"""A stand-in for the desktop portal's global shortcuts, for tests on a private session bus.

Owns org.freedesktop.portal.Desktop and serves org.freedesktop.portal.GlobalShortcuts as
the real portal does: CreateSession and BindShortcuts return the path of a Request object,
made from the caller's unique name and its handle_token, and the answer comes later as that
object's Response(u, a{sv}) signal. The bound shortcuts are recorded as one JSON line in
--record ({"bound": [[id, description, preferred_trigger], ...]}). On SIGUSR1 it emits
Activated for the first bound shortcut (as when the user presses its keys). Once it owns
the name it prints "ready".

  --refuse    answer BindShortcuts with response 1 (the user cancelled the dialog)
"""

import argparse
import json
import signal
import sys
import time

from gi.repository import Gio, GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
REQUEST_PREFIX = "/org/freedesktop/portal/desktop/request/"
SESSION_PREFIX = "/org/freedesktop/portal/desktop/session/"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"

INTERFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
""")


class StandIn:
    def __init__(self, args):
        self.args = args
        self.connection = None
        self.bound = []
        self.session = None

    def record(self, entry):
        with open(self.args.record, "a") as out:
            out.write(json.dumps(entry) + "\n")

    def respond(self, sender, token, code, results):
        path = REQUEST_PREFIX + sender[1:].replace(".", "_") + "/" + token
        GLib.timeout_add(50, lambda: self.connection.emit_signal(
            sender, path, REQUEST, "Response", GLib.Variant("(ua{sv})", (code, results))) and False)
        return path

    def call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "CreateSession":
            options = parameters.unpack()[0]
            self.session = SESSION_PREFIX + sender[1:].replace(".", "_") + "/" + options["session_handle_token"]
            handle = self.respond(sender, options["handle_token"], 0,
                                  {"session_handle": GLib.Variant("s", self.session)})
            invocation.return_value(GLib.Variant("(o)", (handle,)))
        elif method == "BindShortcuts":
            session, shortcuts, _, options = parameters.unpack()
            if self.args.refuse:
                handle = self.respond(sender, options["handle_token"], 1, {})
                self.record({"refused": [s[0] for s in shortcuts]})
            else:
                self.bound = [[s[0], s[1].get("description"), s[1].get("preferred_trigger")] for s in shortcuts]
                self.record({"bound": self.bound})
                results = GLib.Variant("a(sa{sv})", [
                    (s[0], {"description": GLib.Variant("s", s[1].get("description", "")),
                            "trigger_description": GLib.Variant("s", s[1].get("preferred_trigger", ""))})
                    for s in shortcuts])
                handle = self.respond(sender, options["handle_token"], 0, {"shortcuts": results})
                self.sender = sender
            invocation.return_value(GLib.Variant("(o)", (handle,)))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def get_property(self, *_):
        return GLib.Variant("u", 1)

    def activate(self):
        if self.bound:
            self.connection.emit_signal(None, PORTAL_PATH, SHORTCUTS, "Activated",
                                        GLib.Variant("(osta{sv})", (self.session, self.bound[0][0],
                                                                    int(time.time() * 1000), {})))
            self.record({"activated": self.bound[0][0]})
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--refuse", action="store_true")
    args = parser.parse_args()

    stand_in = StandIn(args)
    stand_in.connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    stand_in.connection.register_object(PORTAL_PATH, INTERFACES.lookup_interface(SHORTCUTS), stand_in.call,
                                        stand_in.get_property, None)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, stand_in.activate)

    Gio.bus_own_name_on_connection(stand_in.connection, BUS_NAME, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print("ready", flush=True),
                                   lambda *_: sys.exit("the name is taken"))
    GLib.MainLoop().run()


main()
