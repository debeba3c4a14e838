#!/usr/bin/python3
# A GTK 3 window with a plain text entry (it has the focus) and a password entry beside it,
# each writing what it holds to OUT-plain.txt and OUT-password.txt.
# Usage: gtk_target.py OUT
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

out = sys.argv[1]


def keep(entry, name):
    def write(*_):
        with open(f"{out}-{name}.txt", "w", encoding="utf-8") as f:
            f.write(entry.get_text())
    entry.connect("changed", write)


window = Gtk.Window(title="Password Target")
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
plain = Gtk.Entry()
password = Gtk.Entry()
password.set_visibility(False)
password.set_input_purpose(Gtk.InputPurpose.PASSWORD)
keep(plain, "plain")
keep(password, "password")
box.add(plain)
box.add(password)
window.add(box)
window.set_default_size(400, 80)
window.connect("destroy", Gtk.main_quit)
window.show_all()
plain.grab_focus()
Gtk.main()
