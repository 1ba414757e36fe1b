#!/usr/bin/python3
"""A stand-in for the GeoClue2 location service on a private message bus, for tests.

    fake_geoclue.py ADDRESS LAT LON

Owns org.freedesktop.GeoClue2 on the bus at ADDRESS; a client that starts gets one
LocationUpdated signal for a location object at LAT, LON (degrees). Prints "ready" once the
name is owned.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BASE = "/org/freedesktop/GeoClue2"
PROPS = "org.freedesktop.DBus.Properties"


class Location(dbus.service.Object):
    def __init__(self, bus, path, lat, lon):
        super().__init__(bus, path)
        self.values = {"Latitude": dbus.Double(lat), "Longitude": dbus.Double(lon),
                       "Accuracy": dbus.Double(5000.0)}

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.values

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.values[name]


class Client(dbus.service.Object):
    def __init__(self, bus, path, lat, lon):
        super().__init__(bus, path)
        self.path, self.bus, self.lat, self.lon = path, bus, lat, lon
        self.props = {}

    @dbus.service.method(PROPS, in_signature="ssv", out_signature="")
    def Set(self, interface, name, value):
        self.props[str(name)] = value

    @dbus.service.method("org.freedesktop.GeoClue2.Client", in_signature="", out_signature="")
    def Start(self):
        if self.props.get("DesktopId") != "orvanta":
            raise dbus.exceptions.DBusException("no desktop id", name="org.freedesktop.DBus.Error.AccessDenied")
        loc = self.path + "/Location/0"
        Location(self.bus, loc, self.lat, self.lon)
        GLib.idle_add(lambda: self.LocationUpdated(dbus.ObjectPath("/"), dbus.ObjectPath(loc)) and False)

    @dbus.service.method("org.freedesktop.GeoClue2.Client", in_signature="", out_signature="")
    def Stop(self):
        pass

    @dbus.service.signal("org.freedesktop.GeoClue2.Client", signature="oo")
    def LocationUpdated(self, old, new):
        pass


class Manager(dbus.service.Object):
    def __init__(self, bus, lat, lon):
        super().__init__(bus, BASE + "/Manager")
        self.bus, self.lat, self.lon, self.n = bus, lat, lon, 0

    @dbus.service.method("org.freedesktop.GeoClue2.Manager", in_signature="", out_signature="o")
    def GetClient(self):
        self.n += 1
        path = "%s/Client/%d" % (BASE, self.n)
        Client(self.bus, path, self.lat, self.lon)
        return dbus.ObjectPath(path)


def main():
    address, lat, lon = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    name = dbus.service.BusName("org.freedesktop.GeoClue2", bus)
    manager = Manager(bus, lat, lon)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
