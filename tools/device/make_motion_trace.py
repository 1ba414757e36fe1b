#!/usr/bin/python3
"""Writes motion traces (engine/device/Attitude.h gives the format) of known motions, as a phone's
sensors would report them, with seeded noise.

    tools/device/make_motion_trace.py OUT_DIR

Each motion starts from a pose, turns to its end pose along a smooth path and then holds it; the
file's first lines name the end pose (the camera's altitude and azimuth in degrees, and its roll).
Earth frame: x magnetic north, y west, z up. Device: x right, y top of the screen, z out of it;
the camera looks along -z.
"""
import math
import os
import random
import sys

RATE = 60.0  # readings per second
GRAVITY = 9.81
FIELD = 45.0  # µT
DIP = math.radians(60.0)


def qmul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz,
            aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw)


def qconj(q):
    return (q[0], -q[1], -q[2], -q[3])


def axis_angle(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (math.cos(h), axis[0] * s, axis[1] * s, axis[2] * s)


def rotate(q, v):
    w = qmul(qmul(q, (0.0, v[0], v[1], v[2])), qconj(q))
    return (w[1], w[2], w[3])


# Upright, screen towards the user, camera to magnetic north.
UPRIGHT = qmul(axis_angle((0, 1, 0), -90), axis_angle((0, 0, 1), -90))
FLAT = (1.0, 0.0, 0.0, 0.0)  # lying flat, screen up: the camera looks down


def pose(base, azimuth, altitude):
    """`base` turned right (clockwise from above) by azimuth and its camera raised by altitude."""
    return qmul(qmul(axis_angle((0, 0, 1), -azimuth), base), axis_angle((1, 0, 0), altitude))


def smooth(u):
    u = min(max(u, 0.0), 1.0)
    return u * u * (3 - 2 * u)


def body_rate(q0, q1, dt):
    d = qmul(qconj(q0), q1)
    if d[0] < 0:
        d = tuple(-c for c in d)
    s = math.sqrt(d[1] ** 2 + d[2] ** 2 + d[3] ** 2)
    if s < 1e-12:
        return (0.0, 0.0, 0.0)
    angle = 2 * math.atan2(s, d[0])
    return tuple(c / s * angle / dt for c in d[1:])


def write(path, title, base, end_az, end_alt, end_roll, hold0, turn, hold1, magnetometer, seed):
    rng = random.Random(seed)
    field = (math.cos(DIP) * FIELD, 0.0, -math.sin(DIP) * FIELD)
    n = int((hold0 + turn + hold1) * RATE) + 1
    dt = 1.0 / RATE

    def at(i):
        u = smooth((i * dt - hold0) / turn)
        return pose(base, end_az * u, end_alt * u)

    with open(path, "w", encoding="utf-8") as f:
        f.write(f"# {title}\n")
        f.write(f"# end: altitude {end_alt:g} azimuth {end_az:g} roll {end_roll:g}\n")
        f.write("# t gx gy gz ax ay az mx my mz\n")
        prev = at(0)
        for i in range(n):
            q = at(i)
            g = body_rate(prev, q, dt) if i else (0.0, 0.0, 0.0)
            prev = q
            a = rotate(qconj(q), (0, 0, GRAVITY))
            m = rotate(qconj(q), field) if magnetometer else (0.0, 0.0, 0.0)
            g = [c + rng.gauss(0, 0.005) for c in g]
            a = [c + rng.gauss(0, 0.05) for c in a]
            m = [c + rng.gauss(0, 0.5) for c in m] if magnetometer else list(m)
            f.write(" ".join(f"{v:.5f}" for v in [i * dt] + g + a + m) + "\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "raise_to_az120_alt30.trace"),
          "upright facing north, turned right to azimuth 120 and raised to altitude 30 in 3 s, held 4 s",
          UPRIGHT, 120, 30, 0, 1.0, 3.0, 4.0, True, 1)
    write(os.path.join(out, "turn_to_west_alt60.trace"),
          "upright facing north, turned left to azimuth 270 and raised to altitude 60 in 4 s, held 4 s",
          UPRIGHT, -90, 60, 0, 1.0, 4.0, 4.0, True, 2)


if __name__ == "__main__":
    main()
