#!/usr/bin/python3
"""A GTK 3 window for the end-to-end runs: whatever arrives in its text widget is written
to a file, so a script can read back what a paste or typing delivered.

    gtk_target.py textview FILE   a GtkTextView (asks the clipboard for its own rich
                                  format first, then for text)
    gtk_target.py entry FILE      a GtkEntry
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("textview", "entry"):
        print(__doc__, file=sys.stderr)
        return 2
    kind, out = sys.argv[1], sys.argv[2]

    def save(text):
        part = out + ".part"
        with open(part, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(part, out)

    window = Gtk.Window(title="GTK Target")
    window.set_default_size(500, 300)
    window.connect("destroy", Gtk.main_quit)
    if kind == "textview":
        view = Gtk.TextView()
        buffer = view.get_buffer()
        buffer.connect(
            "changed",
            lambda b: save(b.get_text(b.get_start_iter(), b.get_end_iter(), True)),
        )
    else:
        view = Gtk.Entry()
        view.connect("changed", lambda e: save(e.get_text()))
    window.add(view)
    window.show_all()
    view.grab_focus()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
