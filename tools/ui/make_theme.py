#!/usr/bin/python3
"""Draws the UI theme's sprites (white shapes with soft edges, tinted by the Image colour) as PNG files.

Usage: /usr/bin/python3 tools/ui/make_theme.py [output folder]   (default: assets/resources/UI/Theme)

Every shape is a signed distance field evaluated per pixel, so edges are anti-aliased without
supersampling. Nine-slice borders go into "<name>.sprite.json" beside the picture.
"""
import json
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, rgba_rows):
    """rgba_rows: list of bytearrays, top row first, 4 bytes per pixel."""
    raw = b"".join(b"\x00" + bytes(r) for r in rgba_rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


# ---- distance functions: (x, y) in pixels from the picture's centre, y up; negative inside

def circle(r):
    return lambda x, y: math.hypot(x, y) - r


def box(hw, hh, r=0.0, cx=0.0, cy=0.0):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py = x - ax, y - ay
        vx, vy = bx - ax, by - ay
        h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * h, py - vy * h) - r
    return d


def polygon(points):
    def d(x, y):
        best = 1e9
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy = bx - ax, by - ay
            px, py = x - ax, y - ay
            h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * h, py - vy * h))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def ring(r, w):
    c = circle(r)
    return lambda x, y: abs(c(x, y)) - w / 2


def outline(f, w):
    return lambda x, y: abs(f(x, y)) - w / 2


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def render(size, f, soft=1.0):
    """size: an int for a square, or (width, height)."""
    w, h = (size, size) if isinstance(size, int) else size
    rows = []
    for j in range(h):
        row = bytearray()
        y = h / 2.0 - (j + 0.5)
        for i in range(w):
            x = (i + 0.5) - w / 2.0
            a = max(0.0, min(1.0, 0.5 - f(x, y) / soft))
            row += bytes((255, 255, 255, int(round(a * 255))))
        rows.append(row)
    return rows


def star_points(r_out, r_in, n=5):
    pts = []
    for k in range(2 * n):
        a = math.pi / 2 + k * math.pi / n
        r = r_out if k % 2 == 0 else r_in
        pts.append((r * math.cos(a), r * math.sin(a)))
    return pts


def gear():
    body = ring(15, 8)
    teeth = [capsule(19 * math.cos(a), 19 * math.sin(a), 25 * math.cos(a), 25 * math.sin(a), 3.5)
             for a in [k * math.pi / 4 for k in range(8)]]
    return union(body, *teeth)


def layers():
    def diamond(cy):
        return outline(polygon([(-22, cy), (0, cy + 10), (22, cy), (0, cy - 10)]), 3.5)
    return union(diamond(12), diamond(0), diamond(-12))


def eye():
    upper = circle(30)
    almond = lambda x, y: max(circle(30)(x, y + 18), circle(30)(x, y - 18))
    return union(outline(almond, 3.5), circle(6))


def compass():
    needle = polygon([(0, 20), (6, 0), (0, -20), (-6, 0)])
    return union(ring(25, 3.5), needle)


def camera():
    return union(subtract(box(26, 17, 5, 0, -3), circle(11)), ring(8, 3), box(8, 4, 2, 0, 16))


def speaker():
    cone = polygon([(-22, 7), (-12, 7), (0, 17), (0, -17), (-12, -7), (-22, -7)])
    def arc(r):
        rr = ring(r, 3.5)
        return lambda x, y: max(rr(x, y), -(x - 4))
    return union(cone, arc(10), arc(18))


def clock():
    return union(ring(24, 3.5), capsule(0, 0, 0, 15, 2), capsule(0, 0, 10, -4, 2))


def search():
    return union(ring(14, 4.5), capsule(10, -10, 24, -24, 3))


def grid_icon():
    parts = [capsule(-20, -20 + 20 * k, 20, -20 + 20 * k, 1.75) for k in range(3)]
    parts += [capsule(-20 + 20 * k, -20, -20 + 20 * k, 20, 1.75) for k in range(3)]
    return union(*parts)


SPRITES = {
    # name: (size or (width, height), distance function, nine-slice border in pixels or None)
    "RoundRect": (64, box(32, 32, 24), 26),
    "RoundRectSmall": (32, box(16, 16, 8), 10),
    "RoundRectOutline": (64, outline(box(30, 30, 22), 3), 26),
    "Pill": ((64, 32), box(32, 16, 16), 15),
    "Circle": (64, circle(31), None),
    "Ring": (64, ring(28, 4), None),
    "Dot": (16, circle(7), None),
    "Handle": (64, union(circle(24), ring(29, 2)), None),
    "Check": (64, union(capsule(-16, 0, -4, -12, 4), capsule(-4, -12, 18, 14, 4)), None),
    "Close": (64, union(capsule(-16, -16, 16, 16, 3.5), capsule(-16, 16, 16, -16, 3.5)), None),
    "Plus": (64, union(capsule(-18, 0, 18, 0, 3.5), capsule(0, -18, 0, 18, 3.5)), None),
    "Minus": (64, capsule(-18, 0, 18, 0, 3.5), None),
    "ChevronDown": (64, union(capsule(-16, 8, 0, -8, 3.5), capsule(0, -8, 16, 8, 3.5)), None),
    "ChevronLeft": (64, union(capsule(8, -16, -8, 0, 3.5), capsule(-8, 0, 8, 16, 3.5)), None),
    "Star": (64, polygon(star_points(28, 12)), None),
    "StarOutline": (64, outline(polygon(star_points(27, 12)), 3.5), None),
    "Search": (64, search(), None),
    "Settings": (64, gear(), None),
    "Layers": (64, layers(), None),
    "Eye": (64, eye(), None),
    "Grid": (64, grid_icon(), None),
    "Compass": (64, compass(), None),
    "Camera": (64, camera(), None),
    "Speaker": (64, speaker(), None),
    "Clock": (64, clock(), None),
    "Field": (64, union(ring(26, 3.5), ring(10, 3)), None),
    "Shade": (8, box(4, 4), None),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "resources", "UI", "Theme")
    os.makedirs(out, exist_ok=True)
    for name, (size, f, border) in SPRITES.items():
        w, h = (size, size) if isinstance(size, int) else size
        write_png(os.path.join(out, name + ".png"), w, h, render(size, f))
        meta = os.path.join(out, name + ".sprite.json")
        if border:
            with open(meta + ".tmp", "w") as fh:
                json.dump({"border": [border, border, border, border]}, fh)
                fh.write("\n")
            os.replace(meta + ".tmp", meta)
        elif os.path.exists(meta):
            os.remove(meta)
    print(f"{len(SPRITES)} sprites in {out}")


if __name__ == "__main__":
    main()
