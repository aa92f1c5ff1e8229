#!/usr/bin/python3
# A file manager's drag, for the X display tests: a GTK window "Drag Source" (the toolkit of the
# common file managers) that drags the files named on its command line as file URIs, and prints
# what the drop target did ("dropped|copy" or "dropped|none") when the drag ends.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

uris = [GLib.filename_to_uri(path, None) for path in sys.argv[1:]]
window = Gtk.Window(title="Drag Source")
window.set_default_size(160, 120)
window.move(0, 0)
area = Gtk.EventBox()
window.add(area)
area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
area.drag_source_add_uri_targets()
area.connect("drag-data-get", lambda widget, context, data, info, time: data.set_uris(uris))


def ended(widget, context):
    copied = context.get_selected_action() == Gdk.DragAction.COPY
    print("dropped|copy" if copied else "dropped|none", flush=True)
    Gtk.main_quit()


area.connect("drag-end", ended)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
