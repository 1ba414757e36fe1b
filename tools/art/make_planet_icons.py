#!/usr/bin/python3
"""Round pictures of the Sun, Moon and planets for the search rows and the information page,
made from the planet maps that fetch_art.sh prepared (equirectangular PNG, 8 or 16 bits):

    /usr/bin/python3 tools/art/make_planet_icons.py ART_DIR

reads ART_DIR/starTexSmall/<name>.png and writes ART_DIR/SerchIcon/<name>.png (128 x 128, the
body seen as a lit sphere; the Sun and the Moon seen full, the Moon's also as "月1"). Standard library only.
"""
import math
import os
import struct
import sys
import zlib

BODIES = ["日", "水星", "金星", "火星", "木星", "土星", "天王星", "海王星", "冥王星", "月"]
SIZE = 128


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, palette = 8, b"", 0, None
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if not (depth == 8 or (depth == 16 and ctype in (2, 6))) or ctype not in (2, 3, 6) or interlace:
                raise ValueError("only 8- or 16-bit RGB, RGBA or 8-bit palette pictures, not interlaced")
            bpp = {2: 3, 3: 1, 6: 4}[ctype] * (depth // 8)
        elif tag == b"PLTE":
            palette = body
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ft == 1:
                line[i] = (line[i] + a) & 255
            elif ft == 2:
                line[i] = (line[i] + b) & 255
            elif ft == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ft == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    if depth == 16:  # the high byte of each sample
        rows = [line[0::2] for line in rows]
        bpp //= 2
    if bpp == 1:
        if palette is None:
            raise ValueError("palette picture without a palette")
        rows = [bytearray(b"".join(palette[3 * k:3 * k + 3] for k in line)) for line in rows]
        bpp = 3
    return width, height, bpp, rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(tag, d):
        return struct.pack(">I", len(d)) + tag + d + struct.pack(">I", zlib.crc32(tag + d) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def disc(width, height, bpp, rows, lit):
    out = []
    r = SIZE / 2 - 2
    light = (-0.5, 0.45, 0.74)  # from the upper left, towards the viewer
    for j in range(SIZE):
        line = bytearray()
        for i in range(SIZE):
            x, y = (i + 0.5 - SIZE / 2) / r, (SIZE / 2 - j - 0.5) / r
            d2 = x * x + y * y
            if d2 > 1.0:
                line += b"\0\0\0\0"
                continue
            z = math.sqrt(1 - d2)
            lon = math.atan2(x, z)
            lat = math.asin(y)
            u = int((lon / (2 * math.pi) + 0.5) * width) % width
            v = min(height - 1, int((0.5 - lat / math.pi) * height))
            px = rows[v][u * bpp:u * bpp + 3]
            shade = 1.0 if lit else max(0.12, x * light[0] + y * light[1] + z * light[2])
            edge = max(0.0, min(1.0, (1 - math.sqrt(d2)) * r))  # soft rim
            line += bytes(min(255, int(c * shade)) for c in px) + bytes((int(255 * edge),))
        out.append(line)
    return out


def brighten(rows):
    """Scales the disc so that its bright highlands (the 98th percentile of what is drawn, not the
    single brightest pixel, which depends on the map's resolution) come out near white."""
    values = sorted(max(r[i:i + 3]) for r in rows for i in range(0, len(r), 4) if r[i + 3] == 255)
    if not values:
        return rows
    gain = 235 / max(1, values[int(len(values) * 0.98)])
    return [bytearray(c if k % 4 == 3 else min(255, int(c * gain)) for k, c in enumerate(r)) for r in rows]


def main():
    art = sys.argv[1]
    out_dir = os.path.join(art, "SerchIcon")
    os.makedirs(out_dir, exist_ok=True)
    made = 0
    script_time = os.path.getmtime(__file__)
    for name in BODIES:
        src = os.path.join(art, "starTexSmall", name + ".png")
        dst = os.path.join(out_dir, name + ".png")
        if not os.path.exists(src):
            continue
        if os.path.exists(dst) and os.path.getmtime(dst) >= max(os.path.getmtime(src), script_time):
            made += 1
            continue
        try:
            width, height, bpp, rows = read_png(src)
            # The Moon's map is an albedo map, dark grey: seen full it is lit face-on, and its
            # brightest highlands are near white, as the full Moon looks; shaded like the planets
            # it came out a dim, unlit-looking grey ball.
            moon = name == "月"
            rows = disc(width, height, bpp, rows, lit=(name == "日" or moon))
            if moon:
                rows = brighten(rows)
        except (ValueError, zlib.error, OSError) as e:
            print(f"make_planet_icons: {src}: {e}; the kind's picture stands in")
            continue
        write_png(dst, rows)
        if name == "月":
            write_png(os.path.join(out_dir, "月1.png"), rows)
        made += 1
    print(f"make_planet_icons: {made} body pictures in {out_dir}")


if __name__ == "__main__":
    main()
