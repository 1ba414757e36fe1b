#!/usr/bin/python3
"""Draws the UI theme's sprites (white shapes with soft edges, tinted by the Image colour; the switch's two pictures in their own colours) as PNG files.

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
    return render_layers(size, [(f, (255, 255, 255))], soft)


def render_layers(size, layers, soft=1.0):
    """Coloured shapes drawn in order, each over the ones before: [(distance function, (r, g, b))].
    For a picture of more than one colour (its Image colour stays white)."""
    w, h = (size, size) if isinstance(size, int) else size
    rows = []
    for j in range(h):
        row = bytearray()
        y = h / 2.0 - (j + 0.5)
        for i in range(w):
            x = (i + 0.5) - w / 2.0
            a, rgb = 0.0, [0.0, 0.0, 0.0]  # premultiplied
            for f, colour in layers:
                k = max(0.0, min(1.0, 0.5 - f(x, y) / soft))
                rgb = [c * k + v * (1 - k) for c, v in zip(colour, rgb)]
                a = k + a * (1 - k)
            # Clear pixels keep the first colour, so that filtering does not darken the edges.
            rgb = [v / a for v in rgb] if a > 0 else list(layers[0][1])
            row += bytes([int(round(v)) for v in rgb] + [int(round(a * 255))])
        rows.append(row)
    return rows


def switch(on, w=140, h=80):
    """A switch: the track, its knob at the right end when on, at the left when off."""
    track = box(w / 2, h / 2, h / 2)
    side = 1 if on else -1
    knob = circle(h / 2 - 7)
    at = side * (w / 2 - h / 2)
    colours = ((0x3D, 0x8B, 0xFF), (0xFF, 0xFF, 0xFF)) if on else ((0x2E, 0x3A, 0x55), (0x9A, 0xA4, 0xB8))
    return render_layers((w, h), [(track, colours[0]), (lambda x, y: knob(x - at, y), colours[1])])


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


def atmosphere():
    dome = lambda x, y: max(ring(22, 3.5)(x, y + 8), -(y + 8))
    return union(dome, capsule(-28, -8, 28, -8, 2.5), circle(4))


def landscape():
    hills = polygon([(-28, -18), (-12, 10), (-2, -4), (10, 16), (28, -18)])
    return union(outline(hills, 3), lambda x, y: circle(5)(x + 16, y - 20))


def red_light():
    moon = subtract(circle(20), lambda x, y: circle(17)(x - 10, y - 6))
    return union(moon, circle(3))


def constellation():
    pts = [(-22, -14), (-8, 8), (6, -2), (22, 16)]
    lines = [capsule(*pts[k], *pts[k + 1], 1.75) for k in range(3)]
    return union(*lines, *[lambda x, y, p=p: circle(5)(x - p[0], y - p[1]) for p in pts])


def label():
    return union(outline(box(24, 14, 5), 3), capsule(-12, 0, 12, 0, 2.5))


def ruler():
    ticks = [capsule(-20 + 10 * k, 6, -20 + 10 * k, 14 if k % 2 else 0, 2) for k in range(5)]
    return union(outline(box(26, 10, 3, 0, 4), 3), *ticks)


def aim():
    # Drawn in the marks' own shape (160 x 22): a square picture squeezed into them left a line a
    # pixel thin or less, which the sampling drew faint or, in a wide window, missed altogether.
    return union(capsule(-27, 0, -5.5, 0, 1.0), capsule(5.5, 0, 27, 0, 1.0))


def compass_on():
    """The compass button while the attitude mode is on: the needle in a filled disc."""
    needle = polygon([(0, 20), (6, 0), (0, -20), (-6, 0)])
    return union(ring(25, 3.5), subtract(circle(21), needle))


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
    "ChevronRight": (64, union(capsule(-8, -16, 8, 0, 3.5), capsule(8, 0, -8, 16, 3.5)), None),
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
    "Atmosphere": (64, atmosphere(), None),
    "Landscape": (64, landscape(), None),
    "RedLight": (64, red_light(), None),
    "Constellation": (64, constellation(), None),
    "Label": (64, label(), None),
    "Ruler": (64, ruler(), None),
    "Aim": ((80, 11), aim(), None),
    "Play": (64, polygon([(-12, 18), (18, 0), (-12, -18)]), None),
    "Pause": (64, union(box(5, 17, 2, -9, 0), box(5, 17, 2, 9, 0)), None),
}

# Pictures a dialog loads by its own resource name: "<folder>/<name>" under UI/.
DIALOG_SPRITES = {
    "DlgHomeNew/指南针": (128, lambda x, y: compass()(x / 2, y / 2) * 2, None),
    "DlgHomeNew/指南针2": (128, lambda x, y: compass_on()(x / 2, y / 2) * 2, None),
}


# ---- the search and favourites rows' pictures: one per kind (shown when an object has no picture
# of its own), the satellites' and the Moon's phases. Resource paths under assets/resources.

def nebula_icon():
    blobs = [circle(14), lambda x, y: math.hypot(x - 12, y + 6) - 11, lambda x, y: math.hypot(x + 12, y - 8) - 10,
             lambda x, y: math.hypot(x + 4, y + 14) - 9]
    return union(*blobs)


def planet_icon():
    tilt = math.radians(-20)

    def ring_band(x, y):
        u = x * math.cos(tilt) - y * math.sin(tilt)
        v = (x * math.sin(tilt) + y * math.cos(tilt)) * 3.2
        return abs(math.hypot(u, v) - 25) - 2.5
    return union(circle(15), subtract(ring_band, circle(17)))


def sun_icon():
    # A disc with eight rays: the Sun's own mark where its picture is missing.
    rays = []
    for k in range(8):
        a = k * math.pi / 4
        rays.append(capsule(20 * math.cos(a), 20 * math.sin(a), 27 * math.cos(a), 27 * math.sin(a), 2.4))
    return union(circle(14), *rays)


def constellation_icon():
    pts = [(-22, -14), (-8, 4), (8, -2), (22, 16), (4, 20)]
    parts = [circle(4.5)] if False else []
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        parts.append(capsule(ax, ay, bx, by, 1.6))
    for x, y in pts:
        parts.append(lambda px, py, x=x, y=y: math.hypot(px - x, py - y) - 4.5)
    return union(*parts)


def comet_icon():
    head = lambda x, y: math.hypot(x - 14, y - 14) - 9
    tail = polygon([(8, 22), (20, 6), (-26, -26)])
    return union(head, tail)


def satellite_icon(station=False):
    body = box(7, 7, 1.5)
    wing = 22 if station else 18
    panels = union(box(9, 5, 1, cx=-wing + 4, cy=0), box(9, 5, 1, cx=wing - 4, cy=0), capsule(-wing + 12, 0, wing - 12, 0, 1.2))
    parts = [body, panels]
    if station:
        parts += [box(3, 12, 1, cy=0), box(9, 5, 1, cx=-wing + 4, cy=13), box(9, 5, 1, cx=wing - 4, cy=13),
                  box(9, 5, 1, cx=-wing + 4, cy=-13), box(9, 5, 1, cx=wing - 4, cy=-13)]
    return union(*parts)


def flag_mark(f):
    # The Chinese station's picture carries a small five-pointed star at its corner.
    pts = [(x + 22, y + 22) for x, y in star_points(8, 3.5)]
    return union(f, polygon(pts))


def moon_phase(n):
    # Phase n of 14 through one cycle: lit part of a disc seen from the Earth (waxing on the right).
    k = n / 14.0
    cos_phase = math.cos(2 * math.pi * k)

    def d(x, y):
        r = 28.0
        disc = math.hypot(x, y) - r
        if abs(y) >= r:
            return disc
        half = math.sqrt(r * r - y * y)
        edge = half * cos_phase  # the terminator's x at this height
        if k <= 0.5:  # waxing: lit from the terminator to the right limb
            lit = edge - x
        else:  # waning: lit from the left limb to the terminator
            lit = x + edge
        return max(disc, lit)
    return d


SEARCH_ICONS = {
    "SerchIcon/star": (64, polygon(star_points(28, 12))),
    "SerchIcon/nebula": (64, nebula_icon()),
    "SerchIcon/planet": (64, planet_icon()),
    "SerchIcon/sun": (64, sun_icon()),
    "SerchIcon/constellation": (64, constellation_icon()),
    "SerchIcon/comet": (64, comet_icon()),
    "satellite_icon": (64, satellite_icon()),
    "kjz_icon": (64, satellite_icon(True)),
    "kjz_cn_icon": (64, flag_mark(satellite_icon(True))),
}
SEARCH_ICONS.update({f"MoonPhase/{n}": (64, moon_phase(n)) for n in range(1, 15)})


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "resources", "UI", "Theme")
    os.makedirs(out, exist_ok=True)
    resources = os.path.join(here, "..", "..", "assets", "resources") if len(sys.argv) <= 2 else sys.argv[2]
    for name, (size, f) in SEARCH_ICONS.items():
        path = os.path.join(resources, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, size, size, render(size, f))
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
    print(f"{len(SPRITES)} sprites in {out}, {len(SEARCH_ICONS)} row pictures in {resources}")
    ui = os.path.dirname(os.path.normpath(out))
    for name, (size, f, _) in DIALOG_SPRITES.items():
        path = os.path.join(ui, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, size, size, render(size, f))
    print(f"{len(DIALOG_SPRITES)} dialog sprites in {ui}")
    for name, on in (("SwitchOn", True), ("SwitchOff", False)):
        write_png(os.path.join(out, name + ".png"), 140, 80, switch(on))


if __name__ == "__main__":
    main()
