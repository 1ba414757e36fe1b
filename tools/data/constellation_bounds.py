"""The IAU constellation boundaries in the frame they are defined in (B1875), for the app's
point-in-constellation lookup.

Run with Debian's interpreter (python3-ephem precesses):
    /usr/bin/python3 tools/data/constellation_bounds.py [upstream-cache] [assets/sources]
Reads d3-celestial's constellations.bounds.json (the boundaries' corners precessed to J2000)
from the upstream cache and writes ConstellationBoundary.csv: one row per corner, the rings in
order, each corner taken back to the equinox B1875.0, where every side runs along a line of
constant right ascension or declination again.
"""
import csv
import io
import json
import math
import os
import sys

import ephem

UP = sys.argv[1] if len(sys.argv) > 1 else os.path.expanduser("~/.cache/orvanta/upstream")
SOURCES = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..", "assets",
                                                              "sources")
BOUNDS = os.path.join(UP, "package", "data", "constellations.bounds.json")
# B1875.0 as a Julian date (Besselian epoch), as an ephem date (days from 1899 Dec 31 12h).
B1875 = ephem.Date(2405889.258550475 - 2415020.0)


def to_b1875(ra_deg, dec_deg):
    eq = ephem.Equatorial(math.radians(ra_deg), math.radians(dec_deg), epoch=ephem.J2000)
    b = ephem.Equatorial(eq, epoch=B1875)
    return math.degrees(float(b.ra)) % 360.0, math.degrees(float(b.dec))


def main():
    with open(BOUNDS, encoding="utf-8") as f:
        features = json.load(f)["features"]
    rows = [["ALIAS", "RING", "RA1875", "DEC1875"]]
    ring_no = 0
    for feat in features:
        g = feat["geometry"]
        rings = [g["coordinates"][0]] if g["type"] == "Polygon" else [p[0] for p in g["coordinates"]]
        for ring in rings:
            pts = [to_b1875(lon % 360.0, lat) for lon, lat in ring]
            if len(pts) > 1 and pts[0] == pts[-1]:
                pts.pop()
            for ra, dec in pts:
                rows.append([feat["id"], str(ring_no), f"{ra:.5f}", f"{dec:.5f}"])
            ring_no += 1
    out = io.StringIO()
    csv.writer(out, lineterminator="\n").writerows(rows)
    with open(os.path.join(SOURCES, "ConstellationBoundary.csv"), "w", encoding="utf-8", newline="") as f:
        f.write(out.getvalue())
    print(f"{ring_no} rings, {len(rows) - 1} corners")


if __name__ == "__main__":
    main()
