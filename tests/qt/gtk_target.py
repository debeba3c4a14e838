#!/usr/bin/python3
"""A GTK 3 window for the end-to-end runs: whatever arrives in its text widgets is written
to a file, so a script can read back what a paste, typing or an expansion delivered.

    gtk_target.py textview FILE   a GtkTextView (asks the clipboard for its own rich
                                  format first, then for text), titled "GTK Target"
    gtk_target.py entry FILE      a GtkEntry, titled "GTK Target"
    gtk_target.py password OUT    a plain entry (it has the focus) above a password entry,
                                  titled "Password Target", writing OUT-plain.txt and
                                  OUT-password.txt
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def save(path, text):
    part = path + ".part"
    with open(part, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(part, path)


def keep_entry(entry, path):
    entry.connect("changed", lambda e: save(path, e.get_text()))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("textview", "entry", "password"):
        print(__doc__, file=sys.stderr)
        return 2
    kind, out = sys.argv[1], sys.argv[2]

    window = Gtk.Window(title="Password Target" if kind == "password" else "GTK Target")
    window.connect("destroy", Gtk.main_quit)
    if kind == "textview":
        window.set_default_size(500, 300)
        focus = Gtk.TextView()
        buffer = focus.get_buffer()
        buffer.connect(
            "changed",
            lambda b: save(out, b.get_text(b.get_start_iter(), b.get_end_iter(), True)),
        )
        window.add(focus)
    elif kind == "entry":
        window.set_default_size(500, 300)
        focus = Gtk.Entry()
        keep_entry(focus, out)
        window.add(focus)
    else:
        window.set_default_size(400, 80)
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
        focus = Gtk.Entry()
        password = Gtk.Entry()
        password.set_visibility(False)
        password.set_input_purpose(Gtk.InputPurpose.PASSWORD)
        keep_entry(focus, out + "-plain.txt")
        keep_entry(password, out + "-password.txt")
        box.add(focus)
        box.add(password)
        window.add(box)
    window.show_all()
    focus.grab_focus()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
