#!/usr/bin/python3
"""Draws the satellites' pictures on a black background, large and small.

Usage: /usr/bin/python3 tools/art/make_star_pictures.py [resources folder]   (default: assets/resources)
Writes StarPicBlackBG/<name>.png (128 px) and StarPicBlackBGSmall/<name>.png (32 px) for every kind of
satellite the server names (habo, kjz, gps, beidou, jd). Shapes are signed distance fields, as in
tools/ui/make_theme.py; black stands for "nothing" (the sky's picture shader adds the picture).
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'ui'))
from make_theme import box, capsule, circle, write_png  # noqa: E402

BODY = (0.86, 0.82, 0.70)    # foil
PANEL = (0.30, 0.48, 0.95)   # solar cells
FRAME = (0.75, 0.78, 0.85)   # struts, dishes
GLOW = (1.0, 0.95, 0.80)     # the spot a satellite makes in the sky


def union(*parts):
    return lambda x, y: min(p(x, y) for p in parts)


def rotated(shape, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return lambda x, y: shape(c * x + s * y, -s * x + c * y)


def panels(hw, hh, gap, cy=0.0):
    return union(box(hw, hh, 1.5, -(gap + hw), cy), box(hw, hh, 1.5, gap + hw, cy))


# Each kind: a list of (shape in a 128 px frame, colour), drawn in order; all tilted a little.
KINDS = {
    # Hubble: the long tube with its aperture door and two wing panels.
    'habo': [(panels(20, 7, 14), PANEL), (capsule(-10, 0, 10, 0, 1.6), FRAME),
             (rotated(box(10, 30, 6), 90), BODY), (box(11, 3, 1, 0, 0), FRAME)],
    # A space station: a long truss with four panel pairs and the modules in the middle.
    'kjz': [(capsule(-54, 0, 54, 0, 2.0), FRAME),
            (union(*[box(7, 20, 1.2, x, y) for x in (-44, -28, 28, 44) for y in (-24, 24)]), PANEL),
            (union(box(10, 8, 3), box(4, 22, 3)), BODY)],
    # GPS: a box with two long panels on a boom.
    'gps': [(capsule(-50, 0, 50, 0, 1.6), FRAME), (panels(18, 11, 18), PANEL), (box(13, 13, 3), BODY)],
    # BeiDou: a box, two panels and a dish on top.
    'beidou': [(capsule(-48, 0, 48, 0, 1.6), FRAME), (panels(16, 13, 18), PANEL), (box(12, 12, 3), BODY),
               (box(14, 3.5, 3.5, 0, 17), FRAME)],
    # Any other satellite: a small body, one panel pair and an antenna.
    'jd': [(capsule(-40, 0, 40, 0, 1.4), FRAME), (panels(14, 9, 12), PANEL), (circle(10), BODY),
           (capsule(0, 10, 10, 28, 1.3), FRAME)],
}


def render(kind, size):
    k = size / 128.0
    aa = 0.8 / k  # half a pixel of the output, in frame units
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            x = (px + 0.5) / k - 64
            y = 64 - (py + 0.5) / k
            r2 = (x * x + y * y) / (60.0 * 60.0)
            # A faint glow behind the craft, so a small picture still reads as a point of light.
            g = max(0.0, 1.0 - r2) ** 3 * 0.25
            c = [GLOW[0] * g, GLOW[1] * g, GLOW[2] * g]
            for shape, col in KINDS[kind]:
                d = rotated(shape, 20)(x, y)
                a = max(0.0, min(1.0, 0.5 - d / (2 * aa)))
                c = [c[i] * (1 - a) + col[i] * a for i in range(3)]
            row += bytes([int(round(255 * max(0.0, min(1.0, v)))) for v in c]) + b'\xff'
        rows.append(row)
    return rows


def main(out):
    for folder, size in (('StarPicBlackBG', 128), ('StarPicBlackBGSmall', 32)):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        for kind in KINDS:
            write_png(os.path.join(out, folder, kind + '.png'), size, size, render(kind, size))
    print('%d pictures -> %s' % (2 * len(KINDS), out))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'assets',
                                                              'resources'))
