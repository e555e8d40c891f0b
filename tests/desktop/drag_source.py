"""Another program to drag files from: a small GTK window whose button offers the given files as a
"text/uri-list" drag, as file managers do. It prints "accepted" once the window under the pointer
has said it takes the drop, so that the drop follows that answer.

    python3 drag_source.py <title> <path>...
"""

import sys

# Paths may hold bytes that are not UTF-8; GTK's own reading of the arguments must not see them.
title, paths = sys.argv[1], sys.argv[2:]
sys.argv = sys.argv[:1]

import gi  # noqa: E402

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

window = Gtk.Window(title=title)
window.move(1500, 100)
window.set_default_size(300, 200)
button = Gtk.Button(label="drag me")
button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
button.drag_source_add_uri_targets()
button.connect("drag-data-get", lambda widget, drag, data, info, time:
               data.set_uris([GLib.filename_to_uri(path) for path in paths]))


def report_acceptance(_widget, drag):
    drag.connect("action-changed", lambda _drag, action: action and print("accepted", flush=True))


button.connect("drag-begin", report_acceptance)
window.add(button)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
