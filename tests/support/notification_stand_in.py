#!/usr/bin/python3
"""A stand-in for the desktop's notification service, for tests on a private session bus.

Owns org.freedesktop.Notifications and serves Notify as a notification daemon does: each
call gets a new id, and is recorded as one JSON line in --record (app name, summary, body,
actions, hints' keys). Once it owns the name it prints "ready".

  --invoke=ACTION   right after answering a Notify that offers ACTION, emit
                    ActionInvoked(id, ACTION), as when the user clicks it
"""

import argparse
import json
import sys

from gi.repository import Gio, GLib

BUS_NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"

INTERFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/>
      <arg type="u" direction="in"/>
      <arg type="s" direction="in"/>
      <arg type="s" direction="in"/>
      <arg type="s" direction="in"/>
      <arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/>
      <arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>
""")
NOTIFICATIONS = INTERFACES.lookup_interface(BUS_NAME)


class StandIn:
    def __init__(self, args):
        self.args = args
        self.next_id = 1

    def record(self, entry):
        with open(self.args.record, "a") as out:
            out.write(json.dumps(entry) + "\n")

    def call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "Notify":
            app, _, _, summary, body, actions, hints, _ = parameters.unpack()
            notification_id = self.next_id
            self.next_id += 1
            self.record({"app": app, "summary": summary, "body": body, "actions": actions,
                         "hints": sorted(hints.keys())})
            invocation.return_value(GLib.Variant("(u)", (notification_id,)))
            if self.args.invoke and self.args.invoke in actions[0::2]:
                connection.emit_signal(sender, PATH, BUS_NAME, "ActionInvoked",
                                       GLib.Variant("(us)", (notification_id, self.args.invoke)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "orvelle-tests", "1", "1.2")))
        else:
            invocation.return_value(None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--invoke")
    args = parser.parse_args()

    stand_in = StandIn(args)
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    connection.register_object(PATH, NOTIFICATIONS, stand_in.call, None, None)

    def acquired(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(connection, BUS_NAME, Gio.BusNameOwnerFlags.NONE, acquired,
                                   lambda *_: sys.exit("the name is taken"))
    GLib.MainLoop().run()


main()
