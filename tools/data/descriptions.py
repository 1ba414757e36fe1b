"""Descriptions (the Tips column) of the catalogue stars and the nebulae, written from each
object's own facts in the manner of the constellations' and planets' descriptions.

Run after convert_sources.py (which calls it), or alone on the committed sources:
    python3 tools/data/descriptions.py [upstream-cache] [assets/sources]
It reads Constellation.csv, Nebula.csv and ConstellationName.csv from the sources folder and,
from d3-celestial in the upstream cache, the constellation of each named star, the constellation
boundaries (for stars and nebulae without one) and the kinds, magnitudes and sizes of the deep-sky
objects. It rewrites the Tips column of Constellation.csv and the Tips column (added as the last
column) of Nebula.csv; nothing else changes.
"""
import csv
import io
import json
import math
import os
import re
import sys

UP = sys.argv[1] if len(sys.argv) > 1 else os.path.expanduser("~/.cache/orvanta/upstream")
SOURCES = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..", "assets",
                                                              "sources")
D3 = os.path.join(UP, "package", "data")

DSO_KINDS = {
    "oc": "疏散星团", "gc": "球状星团", "en": "发射星云", "rn": "反射星云", "bn": "亮星云", "sfr": "恒星形成区",
    "pn": "行星状星云", "snr": "超新星遗迹", "dn": "暗星云", "g": "星系", "s": "旋涡星系", "sb": "棒旋星系",
    "sd": "旋涡星系", "s0": "透镜状星系", "e": "椭圆星系", "i": "不规则星系", "gx": "星系", "gg": "星系群",
    "cl": "星团", "as": "星群", "ds": "双星", "pos": "星场", "ocn": "星团与星云",
}


def read_csv(name):
    with open(os.path.join(SOURCES, name), encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


def write_csv(name, rows):
    out = io.StringIO()
    csv.writer(out, lineterminator="\n").writerows(rows)
    with open(os.path.join(SOURCES, name), "w", encoding="utf-8", newline="") as f:
        f.write(out.getvalue())


def load_json(name):
    with open(os.path.join(D3, name), encoding="utf-8") as f:
        return json.load(f)


def number(x, digits):
    text = f"{x:.{digits}f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


# ---------------------------------------------------------------- where an object lies

def unit(ra_deg, dec_deg):
    ra, dec = math.radians(ra_deg), math.radians(dec_deg)
    return (math.cos(dec) * math.cos(ra), math.cos(dec) * math.sin(ra), math.sin(dec))


def bearing(p_ra, p_dec, v_ra, v_dec):
    # Direction from P towards V, radians from north through east.
    p_ra, p_dec, v_ra, v_dec = map(math.radians, (p_ra, p_dec, v_ra, v_dec))
    d = v_ra - p_ra
    return math.atan2(math.sin(d) * math.cos(v_dec),
                      math.cos(p_dec) * math.sin(v_dec) - math.sin(p_dec) * math.cos(v_dec) * math.cos(d))


class Boundaries:
    """The IAU boundaries of d3-celestial: a point lies in the polygon around which the
    directions to its corners wind once."""

    def __init__(self):
        self.polys = []
        for f in load_json("constellations.bounds.json")["features"]:
            g = f["geometry"]
            rings = [g["coordinates"][0]] if g["type"] == "Polygon" else [p[0] for p in g["coordinates"]]
            for ring in rings:
                pts = [(lon % 360.0, lat) for lon, lat in ring]
                mean = [sum(unit(*q)[i] for q in pts) for i in range(3)]
                self.polys.append((f["id"], pts, mean))

    def find(self, ra_deg, dec_deg):
        p = unit(ra_deg, dec_deg)
        for abbr, pts, mean in self.polys:
            # The winding also counts a polygon around the point's antipode: only polygons on
            # the point's side of the sky are asked.
            if sum(a * b for a, b in zip(p, mean)) <= 0:
                continue
            total = 0.0
            prev = bearing(ra_deg, dec_deg, *pts[-1])
            for v in pts:
                b = bearing(ra_deg, dec_deg, *v)
                d = (b - prev + math.pi) % (2 * math.pi) - math.pi
                total += d
                prev = b
            if abs(total) > math.pi:
                return abbr
        return None


def constellation_names():
    rows = read_csv("ConstellationName.csv")
    h = rows[0]
    return {r[h.index("ALIAS")]: r[h.index("CH")] for r in rows[1:]}


# ---------------------------------------------------------------- stars

def star_tips(name, constellation, alias, mag, distance_ly, spectrum):
    parts = [name]
    if constellation:
        parts[0] += f"是{constellation}的一颗恒星"
    text = parts[0]
    if alias and alias != name:
        text += f"，又名 {alias}"
    text += f"。视星等 {number(mag, 2)}"
    if distance_ly > 0:
        parsecs = distance_ly / 3.261563777
        absolute = mag - 5 * math.log10(parsecs) + 5
        text += f"，距离地球约 {number(distance_ly, 1)} 光年，绝对星等 {number(absolute, 2)}"
    spectrum = spectrum.replace("?", "")
    if spectrum:
        text += f"，光谱类型 {spectrum}"
    return text + "。"


def describe_stars(bounds, names):
    starnames = load_json("starnames.json")
    by_hd = {}
    for v in starnames.values():
        hd = re.sub(r"\D", "", v.get("hd", ""))
        if hd and v.get("c"):
            by_hd[hd] = v["c"]
    rows = read_csv("Constellation.csv")
    h = rows[0]
    col = {k: h.index(k) for k in h}
    for r in rows[1:]:
        ra, dec = float(r[col["RA"]]) * 15, float(r[col["DEC"]])
        abbr = by_hd.get(r[col["HDID"]]) or bounds.find(ra, dec)
        # A star without a Chinese name is shown by its HD number, as the sky names it.
        name = r[col["FixedName"]] or "HD " + r[col["HDID"]]
        r[col["Tips"]] = star_tips(name, names.get(abbr, ""), r[col["ALIAS"]],
                                   float(r[col["ApparentMagnitude"]]), float(r[col["Distance"]] or 0),
                                   r[col["Spectrum"]])
    write_csv("Constellation.csv", rows)


# ---------------------------------------------------------------- nebulae

def designation_of(image):
    stem = image.rsplit(".", 1)[0].lower()
    m = re.match(r"^(m|n|ic)(\d+)", stem)
    if not m:
        return None
    prefix = {"m": "M", "n": "NGC", "ic": "IC"}[m.group(1)]
    return f"{prefix} {int(m.group(2))}"


def dso_facts():
    # The Messier list first (its sizes are the whole objects'), then the general catalogue.
    facts = {}
    for f in load_json("messier.json")["features"]:
        p = dict(f["properties"])
        facts.setdefault(f["id"].replace(" ", "").upper(), p)
        facts.setdefault(p["desig"].replace(" ", "").upper(), p)
    for f in load_json("dsos.14.json")["features"]:
        p = f["properties"]
        facts.setdefault(p["desig"].replace(" ", "").upper(), p)
    return facts


def nebula_tips(name, desig, constellation, kind, mag, size_arcmin):
    title = name or desig or "这个深空天体"
    text = title
    if desig and desig.replace(" ", "") != title.replace(" ", ""):
        text += f"（{desig}）"
    text += "是"
    if constellation:
        text += f"位于{constellation}的"
    text += f"一个{kind or '深空天体'}"
    if mag is not None:
        text += f"，视星等约 {number(mag, 1)}"
    if size_arcmin:
        text += f"，在天空中约 {number(size_arcmin, 0)} 角分大小"
    return text + "。"


def describe_nebulae(bounds, names):
    facts = dso_facts()
    rows = read_csv("Nebula.csv")
    h = rows[0]
    if "Tips" not in h:
        h.append("Tips")
        for r in rows[1:]:
            r.append("")
    col = {k: h.index(k) for k in h}
    for r in rows[1:]:
        corners = [tuple(float(x) for x in r[col[k]].split(";")) for k in ("RD1", "RD2", "RD3", "RD4")]
        v = [sum(unit(*c)[i] for c in corners) for i in range(3)]
        ra = math.degrees(math.atan2(v[1], v[0])) % 360
        dec = math.degrees(math.atan2(v[2], math.hypot(v[0], v[1])))
        desig = designation_of(r[col["ImageURL"]])
        p = facts.get(desig.replace(" ", "").upper(), {}) if desig else {}
        kind = DSO_KINDS.get(str(p.get("type", "")).lower(), "")
        try:
            mag = float(p.get("mag"))
            mag = mag if mag < 30 else None
        except (TypeError, ValueError):
            mag = None
        size = None
        dim = str(p.get("dim", ""))
        if re.match(r"^[\d.]+", dim):
            size = max(float(x) for x in re.findall(r"[\d.]+", dim))
        abbr = bounds.find(ra, dec)
        r[col["Tips"]] = nebula_tips(r[col["Name"]], desig, names.get(abbr, ""), kind, mag, size)
    write_csv("Nebula.csv", rows)


def apply():
    bounds = Boundaries()
    names = constellation_names()
    describe_stars(bounds, names)
    describe_nebulae(bounds, names)


if __name__ == "__main__":
    apply()
