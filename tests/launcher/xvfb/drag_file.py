#!/usr/bin/env python3
"""A small window that offers files for dragging, as a file manager does with a selection: the
test presses the mouse on it, moves to the launcher's window and lets go.
Usage: drag_file.py FILE...   (the window is titled "drag source" and sits at the bottom right of a 1280 x 800 screen)"""

import sys
from pathlib import Path

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def main():
    uris = [Path(name).resolve().as_uri() for name in sys.argv[1:]]
    window = Gtk.Window(title="drag source")
    window.set_default_size(160, 80)
    window.move(1100, 700)
    label = Gtk.EventBox()
    label.add(Gtk.Label(label=Path(sys.argv[1]).name))
    label.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                          Gdk.DragAction.COPY)
    label.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris(uris))
    window.add(label)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
