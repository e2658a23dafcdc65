#!/usr/bin/python3
"""A stand-in for the desktop's file chooser portal, for tests on a private session bus.

Owns org.freedesktop.portal.Desktop and serves org.freedesktop.portal.FileChooser.SaveFile
as the real portal does: the call returns the path of a Request object, made from the
caller's unique name and its handle_token, and the answer comes later as that object's
Response(u, a{sv}) signal. Every call is recorded as one JSON line in --record (the options
as received, current_folder as its list of bytes, the arrival time), and Request.Close
calls as {"closed": <path>}. Once it owns the name it records {"started": <time>} and
prints "ready".

  --answer=PATH         respond 0 with PATH as a file:// URI (percent-encoded)
  --cancel              respond 1 (the user cancelled)
  --response=N          respond N with no results
  --fail                return a D-Bus error from SaveFile
  --silent              never return from SaveFile (its Request object can be closed)
  --delay-ms=N          wait this long before responding (default 50)
  --start-delay-ms=N    wait this long before connecting to the bus (a slow start)
"""

import argparse
import json
import sys
import time

from gi.repository import Gio, GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
REQUEST_PREFIX = "/org/freedesktop/portal/desktop/request/"

INTERFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="SaveFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
    <signal name="Response">
      <arg type="u" name="response"/>
      <arg type="a{sv}" name="results"/>
    </signal>
  </interface>
</node>
""")
CHOOSER = INTERFACES.lookup_interface("org.freedesktop.portal.FileChooser")
REQUEST = INTERFACES.lookup_interface("org.freedesktop.portal.Request")


class StandIn:
    def __init__(self, args):
        self.args = args
        self.requests = {}

    def record(self, entry):
        with open(self.args.record, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")

    def plain(self, value):
        """Options as JSON can hold them: byte arrays become lists of numbers."""
        if isinstance(value, GLib.Variant):
            if value.get_type_string() == "ay":
                return list(value.get_data_as_bytes().get_data())
            value = value.unpack()
        if isinstance(value, bytes):
            return list(value)
        if isinstance(value, dict):
            return {k: self.plain(v) for k, v in value.items()}
        if isinstance(value, (list, tuple)):
            return [self.plain(v) for v in value]
        return value

    def save_file(self, connection, sender, parameters, invocation):
        parent, title, options = parameters.unpack()
        raw_options = parameters.get_child_value(2)
        recorded = {}
        for i in range(raw_options.n_children()):
            entry = raw_options.get_child_value(i)
            key = entry.get_child_value(0).get_string()
            recorded[key] = self.plain(entry.get_child_value(1).get_variant())
        token = options.get("handle_token", "t%d" % len(self.requests))
        handle = REQUEST_PREFIX + sender[1:].replace(".", "_") + "/" + token
        self.record({"received_at": time.time(), "sender": sender, "handle": handle,
                     "parent_window": parent, "title": title, "options": recorded})

        if self.args.fail:
            invocation.return_dbus_error("org.freedesktop.portal.Error.Failed", "the stand-in refuses")
            return

        # The Request object exists before the call returns, as with the real portal.
        self.requests[handle] = connection.register_object(handle, REQUEST, self.on_request_call, None, None)
        if self.args.silent:
            self.unanswered = invocation
            return
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        GLib.timeout_add(self.args.delay_ms, self.respond, connection, sender, handle)

    def respond(self, connection, sender, handle):
        if handle not in self.requests:
            return False
        if self.args.answer is not None:
            code, results = 0, {"uris": GLib.Variant("as", [GLib.filename_to_uri(self.args.answer, None)])}
        elif self.args.cancel:
            code, results = 1, {}
        else:
            code, results = self.args.response, {}
        connection.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", (code, results)))
        connection.unregister_object(self.requests.pop(handle))
        return False

    def on_request_call(self, connection, sender, path, interface, method, parameters, invocation):
        self.record({"closed": path})
        if path in self.requests:
            connection.unregister_object(self.requests.pop(path))
        invocation.return_value(None)

    def on_chooser_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "SaveFile":
            self.save_file(connection, sender, parameters, invocation)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_property(self, connection, sender, path, interface, name):
        return GLib.Variant("u", 3)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--answer")
    parser.add_argument("--cancel", action="store_true")
    parser.add_argument("--response", type=int, default=2)
    parser.add_argument("--fail", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--delay-ms", type=int, default=50)
    parser.add_argument("--start-delay-ms", type=int, default=0)
    args = parser.parse_args()
    time.sleep(args.start_delay_ms / 1000)

    stand_in = StandIn(args)
    loop = GLib.MainLoop()
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    connection.register_object(PORTAL_PATH, CHOOSER, stand_in.on_chooser_call, stand_in.on_property, None)

    def acquired(*_):
        stand_in.record({"started": time.time()})
        print("ready", flush=True)

    def lost(*_):
        print("portal_stand_in: cannot own " + BUS_NAME, file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(connection, BUS_NAME, Gio.BusNameOwnerFlags.NONE, acquired, lost)
    loop.run()
    return 1


if __name__ == "__main__":
    sys.exit(main())
