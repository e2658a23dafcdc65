#!/usr/bin/python3
"""Pastes as a GTK program does: reads the clipboard's file URIs through Gtk.Clipboard
(which asks the owner for text/uri-list) and prints them, one per line; status 1 when the
clipboard offers none."""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

Gtk.init(sys.argv)
clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
uris = clipboard.wait_for_uris()
if not uris:
    sys.exit(1)
for uri in uris:
    print(uri)
