#!/usr/bin/python3
# A GTK 3 drop target for the end-to-end scripts, on whichever backend GDK_BACKEND names
# (wayland: a Wayland-native window; x11: an X11 window). It fills the screen (maximised)
# and prints one line per event on standard output:
#   ready                     the window is mapped
#   dragMotion                a drag moved over it (first time per drag)
#   filesDropped <path>       a dropped file (accept mode)
#   uriListEndsInCrLf <0|1>   whether the text/uri-list data ended its lines in CR LF
#   dragDrop                  a drop arrived (refuse mode: it must not)
#
#   gtk_drop_target.py accept|refuse <title>
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

mode, title = sys.argv[1], sys.argv[2]
URI_LIST = Gtk.TargetEntry.new("text/uri-list", 0, 0)


def say(*words):
    print(*words, flush=True)


window = Gtk.Window(title=title)
window.set_default_size(400, 300)
window.connect("destroy", Gtk.main_quit)
window.connect("map-event", lambda *_: say("ready"))
moved = {"seen": False}


def on_motion(widget, context, x, y, time):
    if not moved["seen"]:
        moved["seen"] = True
        say("dragMotion")
    if mode == "refuse":
        Gdk.drag_status(context, 0, time)
        return True
    return False


def on_leave(widget, context, time):
    moved["seen"] = False


def on_drop(widget, context, x, y, time):
    say("dragDrop")
    if mode == "refuse":
        Gtk.drag_finish(context, False, False, time)
        return True
    return False


def on_received(widget, context, x, y, data, info, time):
    raw = data.get_data() or b""
    lines = [line for line in raw.split(b"\n") if line]
    say("uriListEndsInCrLf", 1 if lines and all(line.endswith(b"\r") for line in lines) else 0)
    for uri in data.get_uris() or []:
        path, _ = GLib.filename_from_uri(uri)
        say("filesDropped", path)


if mode == "accept":
    window.drag_dest_set(Gtk.DestDefaults.ALL, [URI_LIST], Gdk.DragAction.COPY)
    window.connect("drag-data-received", on_received)
else:
    # Takes the drag's messages but answers every position with "no".
    window.drag_dest_set(0, [URI_LIST], Gdk.DragAction.COPY)
window.connect("drag-motion", on_motion)
window.connect("drag-leave", on_leave)
window.connect("drag-drop", on_drop)

window.maximize()
window.show_all()
Gtk.main()
