#!/usr/bin/python3
"""An accessibility bus that never answers, for the end-to-end runs: it owns the name
org.a11y.Bus on the session bus as the bus launcher does and hands out the address of a
socket that takes every connection and then stays silent, as a hung bus would.

    hung_a11y_bus.py SOCKET   listens on SOCKET; writes SOCKET.ready once the name is owned
                              and SOCKET.connected once a program has connected
"""
import os
import socket
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.a11y.Bus">
    <method name="GetAddress"><arg type="s" direction="out"/></method>
  </interface>
</node>
"""


def main():
    path = sys.argv[1]
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(16)
    held = []

    def take(*_):
        conn, _ = server.accept()
        held.append(conn)  # kept open, never read and never answered
        with open(path + ".connected", "w") as f:
            f.write("%d\n" % len(held))
        return True

    GLib.io_add_watch(server.fileno(), GLib.IO_IN, take)
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]

    def called(conn, sender, obj, iface, method, params, invocation):
        invocation.return_value(GLib.Variant("(s)", ("unix:path=" + path,)))

    def acquired(conn, name):
        conn.register_object("/org/a11y/bus", info, called, None, None)

    def owned(conn, name):
        with open(path + ".ready", "w") as f:
            f.write("ready\n")

    Gio.bus_own_name(Gio.BusType.SESSION, "org.a11y.Bus", Gio.BusNameOwnerFlags.NONE,
                     acquired, owned, None)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
