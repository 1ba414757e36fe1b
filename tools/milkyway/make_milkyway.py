#!/usr/bin/python3
"""Draws the Milky Way texture of the sky background from d3-celestial's outline (data/mw.json).

The outline holds five nested brightness levels (ol1 faintest ... ol5 brightest) as GeoJSON
multipolygons in equatorial J2000 coordinates (longitude = right ascension in degrees,
-180..180; latitude = declination). Each level is filled (even-odd over its rings), the levels
are summed into one brightness, softened, and written as an 8-bit grey PNG laid out
equirectangularly: u = RA / 360 (0 h at the left edge, increasing to the right), v = (Dec + 90)
/ 180 with the south pole on the bottom row.

    tools/milkyway/make_milkyway.py [--mw PATH] [--out PATH] [--width 2048]

PATH defaults: ~/.cache/orvanta/upstream/package/data/mw.json (from
`npm pack d3-celestial@0.7.35`, unpacked there) and assets/resources/Textures/MilkyWay.png.
"""
import argparse
import json
import math
import os
import struct
import subprocess
import sys
import tarfile
import zlib

CACHE = os.path.expanduser("~/.cache/orvanta/upstream")
DEFAULT_MW = os.path.join(CACHE, "package", "data", "mw.json")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OUT = os.path.join(ROOT, "assets", "resources", "Textures", "MilkyWay.png")
OFFSETS = [k * 360.0 for k in range(-3, 4)]  # enough copies to cover 0..360 from any unwrapped start
LEVEL_WEIGHT = [0.16, 0.18, 0.2, 0.22, 0.24]  # ol1..ol5; sums to 1 in the core


def fetch_outline(path):
    """Gets d3-celestial's package into the cache (never into the repository) when missing."""
    if os.path.exists(path):
        return path
    os.makedirs(CACHE, exist_ok=True)
    tgz = os.path.join(CACHE, "d3-celestial-0.7.35.tgz")
    if not os.path.exists(tgz):
        subprocess.run(["npm", "pack", "d3-celestial@0.7.35", "--pack-destination", CACHE], check=True)
    with tarfile.open(tgz) as t:
        member = t.getmember("package/data/mw.json")
        if not member.isfile() or ".." in member.name:
            sys.exit("unexpected archive member " + member.name)
        t.extract(member, CACHE)
    return path


def unwrap(ring):
    """Longitudes made continuous along the ring; the net turn (0 or +-360) is returned too."""
    out = [list(ring[0])]
    for lon, lat in ring[1:]:
        prev = out[-1][0]
        d = lon - prev
        while d > 180:
            d -= 360
        while d < -180:
            d += 360
        out.append([prev + d, lat])
    return out, out[-1][0] - out[0][0]


def edges_of_level(feature):
    """Plane edges (x0, y0, x1, y1) in degrees whose even-odd fill is the level's area."""
    edges = []
    for poly in feature["geometry"]["coordinates"]:
        for ring in poly:
            pts, net = unwrap(ring)
            if abs(net) > 180:
                # A ring that goes once round the pole (an edge of the band): close it over the
                # north pole. Both edges of the band are closed the same way, so their even-odd
                # fill is the band between them; the closing verticals of neighbouring copies
                # coincide and cancel.
                first, last = pts[0][0], pts[-1][0]
                pts = pts + [[last, 90.0], [first, 90.0], [first, pts[0][1]]]
            for a, b in zip(pts, pts[1:]):
                if a[1] != b[1]:
                    edges.append((a[0], a[1], b[0], b[1]))
    return edges


def fill(edges, width, height):
    """Even-odd coverage (0/1) of the edges on a width x height equirectangular grid, with the
    plane copies shifted by whole turns, so rings crossing the 0 h line wrap round."""
    rows = [[] for _ in range(height)]
    for x0, y0, x1, y1 in edges:
        # Row centres: dec = -90 + (j + 0.5) * 180 / height.
        lo, hi = min(y0, y1), max(y0, y1)
        j0 = max(0, math.ceil((lo + 90) * height / 180 - 0.5))
        j1 = min(height - 1, math.floor((hi + 90) * height / 180 - 0.5))
        for j in range(j0, j1 + 1):
            y = -90 + (j + 0.5) * 180 / height
            if not (lo <= y < hi):
                continue
            x = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            for off in OFFSETS:
                rows[j].append(x + off)
    grid = []
    for j in range(height):
        row = bytearray(width)
        xs = sorted(rows[j])
        for k in range(0, len(xs) - 1, 2):
            # RA increases to the right: column i covers RA (i + 0.5) * 360 / width.
            a, b = xs[k], xs[k + 1]
            ia = max(0, math.ceil(a * width / 360 - 0.5))
            ib = min(width - 1, math.floor(b * width / 360 - 0.5))
            for i in range(ia, ib + 1):
                row[i] ^= 1
        grid.append(row)
    return grid


def box_blur(img, width, height, radius):
    """One horizontal (wrapping) and one vertical box pass of the float image."""
    out = [[0.0] * width for _ in range(height)]
    n = 2 * radius + 1
    for j in range(height):
        row = img[j]
        s = sum(row[i % width] for i in range(-radius, radius + 1))
        o = out[j]
        for i in range(width):
            o[i] = s / n
            s += row[(i + radius + 1) % width] - row[(i - radius) % width]
    res = [[0.0] * width for _ in range(height)]
    for i in range(width):
        col = [out[j][i] for j in range(height)]
        s = sum(col[min(max(j, 0), height - 1)] for j in range(-radius, radius + 1))
        for j in range(height):
            res[j][i] = s / n
            s += col[min(j + radius + 1, height - 1)] - col[max(j - radius, 0)]
    return res


def write_png(path, width, height, rows):
    """8-bit grey PNG; rows top first."""
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--mw", default=DEFAULT_MW)
    ap.add_argument("--out", default=DEFAULT_OUT)
    ap.add_argument("--width", type=int, default=2048)
    args = ap.parse_args()
    width, height = args.width, args.width // 2

    with open(fetch_outline(args.mw), encoding="utf-8") as f:
        features = {ft["id"]: ft for ft in json.load(f)["features"]}
    acc = [[0.0] * width for _ in range(height)]
    for level, weight in zip(["ol1", "ol2", "ol3", "ol4", "ol5"], LEVEL_WEIGHT):
        grid = fill(edges_of_level(features[level]), width, height)
        for j in range(height):
            a, g = acc[j], grid[j]
            for i in range(width):
                if g[i]:
                    a[i] += weight
    r = max(1, width // 512)  # about 0.7 degree
    acc = box_blur(box_blur(acc, width, height, r), width, height, r)
    # Rows are stored south first in acc (j = 0 at Dec -90); the PNG's top row is the north.
    rows = []
    for j in range(height - 1, -1, -1):
        rows.append(bytearray(min(255, int(round(255 * min(1.0, max(0.0, v)) ** 0.85))) for v in acc[j]))
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    write_png(args.out, width, height, rows)
    print(f"{args.out}: {width}x{height}, {os.path.getsize(args.out)} bytes")


if __name__ == "__main__":
    main()
