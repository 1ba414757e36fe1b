#!/usr/bin/python3
"""Writes tests/data/fixtures/bright_stars.csv: PyEphem's 115 bright stars (Hipparcos positions
carried to epoch 2000.0 with Skyfield by the PyEphem authors), an independent check of the
named-star table. Run with /usr/bin/python3 (python3-ephem)."""
import csv
import os

import ephem.stars

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "fixtures", "bright_stars.csv")

with open(OUT, "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f, lineterminator="\n")
    w.writerow(["name", "ra_hours", "dec_deg", "vmag", "spectral"])
    for line in ephem.stars.db.splitlines():
        p = line.split(",")
        if len(p) < 5:
            continue
        spectral = p[1].split("|")[2] if p[1].count("|") >= 2 else ""
        ra = p[2].split("|")[0]
        dec = p[3].split("|")[0]
        w.writerow([p[0], ra, dec, p[4], spectral])
print(OUT)
