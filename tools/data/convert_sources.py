#!/usr/bin/python3
"""Converts the upstream catalogues into the committed sources under assets/sources/.

Run once after tools/data/fetch_upstream.sh:
    /usr/bin/python3 tools/data/convert_sources.py [UPSTREAM_DIR] [OUT_DIR]

Inputs (see assets/sources/README.md for versions and licences):
  d3-celestial 0.7.35  package/data/*.json   (npm)
  kstars-data          usr/share/kstars/{stars.dat,comets.dat,asteroids.dat}
  stellarium-data      usr/share/stellarium/{stars/default/cross-id.dat,
                       skycultures/western/constellationsart.fab + pictures,
                       nebulae/default/textures.json, data/ssystem_major.ini}
Outputs: one CSV per table (columns as the table holds them; list cells joined by ";"),
hip_stars.csv, and the planet, moon, comet and asteroid element lists.
The DATAID of a star, constellation or solar-system body is its Uuid: the encyclopedia page is
addressed by it, and the Uuids are already one stable id space across the kinds.
"""
import csv
import json
import math
import os
import re
import struct
import sys

UP = sys.argv[1] if len(sys.argv) > 1 else os.path.expanduser("~/.cache/orvanta/upstream")
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "sources")
D3 = os.path.join(UP, "package", "data")
KS = os.path.join(UP, "kstars", "usr", "share", "kstars")
ST = os.path.join(UP, "stellarium", "usr", "share", "stellarium")

NAMED_STAR_LIMIT = 6.5          # faintest V of the named-star table
BV_DEFAULT = 0.61               # B-V of stars without one: the catalogue's median
LY_PER_PARSEC = 3.26156

ROMAN = {"I": 1, "V": 5, "X": 10, "L": 50, "C": 100}
CN_DIGITS = "零一二三四五六七八九"


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def write_csv(name, header, rows):
    path = os.path.join(OUT, name)
    with open(path, "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(header)
        w.writerows(rows)
    print(f"{name}: {len(rows)} rows")


def fnum(x, digits):
    s = f"{x:.{digits}f}"
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def ra_of_lon(lon):
    return lon % 360.0


def lst(values, digits=None):
    return ";".join(str(v) if digits is None else fnum(v, digits) for v in values)


def cn_number(n):
    """1..99 as Chinese numerals (木卫十六)."""
    if n < 10:
        return CN_DIGITS[n]
    tens, ones = divmod(n, 10)
    return ("" if tens == 1 else CN_DIGITS[tens]) + "十" + (CN_DIGITS[ones] if ones else "")


def roman_value(s):
    total, prev = 0, 0
    for ch in reversed(s):
        v = ROMAN[ch]
        total = total - v if v < prev else total + v
        prev = max(prev, v)
    return total


# ---------------------------------------------------------------- stars

def load_hipparcos():
    stars = {}
    for f in load_json(os.path.join(D3, "stars.14.json"))["features"]:
        lon, lat = f["geometry"]["coordinates"]
        bv = f["properties"]["bv"]
        stars[f["id"]] = {
            "hip": f["id"], "ra": ra_of_lon(lon), "dec": lat, "mag": float(f["properties"]["mag"]),
            "bv": float(bv) if bv not in ("", None) else None,
        }
    return stars


def load_cross_hd():
    hd = {}
    with open(os.path.join(ST, "stars", "default", "cross-id.dat"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            p = line.rstrip("\n").split("\t")
            if len(p) > 3 and p[3].strip():
                hd.setdefault(int(p[0]), p[3].strip())
    return hd


def load_kstars_stars():
    """(ra deg, dec deg, mag, parallax mas, spectral type) of kstars' stars.dat, by declination band."""
    bands = {}
    with open(os.path.join(KS, "stars.dat"), encoding="latin-1") as f:
        for line in f:
            if line.startswith("#") or len(line) < 58:
                continue
            try:
                ra = (int(line[0:2]) + int(line[2:4]) / 60 + float(line[4:9]) / 3600) * 15
                sign = -1 if line[10] == "-" else 1
                dec = sign * (int(line[11:13]) + int(line[13:15]) / 60 + float(line[15:19]) / 3600)
                plx = float(line[38:45])
                mag = float(line[45:51])
            except ValueError:
                continue
            sp = line[56:58].strip()
            bands.setdefault(int(math.floor(dec)), []).append((ra, dec, mag, plx, sp))
    return bands


def match_kstars(bands, ra, dec, mag):
    """The kstars star within 5 arcseconds and 0.3 mag, nearest first."""
    best, best_d = None, (5.0 / 3600) ** 2
    for band in (int(math.floor(dec)) - 1, int(math.floor(dec)), int(math.floor(dec)) + 1):
        for s in bands.get(band, ()):
            dra = (s[0] - ra + 540) % 360 - 180
            d = (dra * math.cos(math.radians(dec))) ** 2 + (s[1] - dec) ** 2
            if d < best_d and abs(s[2] - mag) < 0.3:
                best, best_d = s, d
    return best


# Stars the app knows by these exact names (the pole stars and the brightest); all other
# Chinese names come from the traditional star names.
CHINESE_OVERRIDES = {
    11767: "北极星", 104382: "南极星", 32349: "天狼星", 91262: "织女星", 97649: "牛郎星",
    30438: "老人星", 69673: "大角星", 80763: "心宿二", 24608: "五车二", 37279: "南河三",
    27989: "参宿四", 24436: "参宿七", 21421: "毕宿五", 65474: "角宿一", 49669: "轩辕十四",
    113368: "北落师门", 102098: "天津四", 71683: "南门二", 68702: "马腹一", 60718: "十字架二",
    37826: "北河三", 36850: "北河二",
}


def named_stars(hip, cross_hd, ks_bands):
    names = load_json(os.path.join(D3, "starnames.json"))
    cn = load_json(os.path.join(D3, "starnames.cn.json"))
    chosen = sorted((s for s in hip.values() if s["mag"] <= NAMED_STAR_LIMIT), key=lambda s: (s["mag"], s["hip"]))
    rows, unmatched = [], 0
    for uuid, s in enumerate(chosen, start=1):
        key = str(s["hip"])
        info = names.get(key, {})
        fixed = CHINESE_OVERRIDES.get(s["hip"]) or cn.get(key, {}).get("name") or info.get("zh", "")
        hd = cross_hd.get(s["hip"], "")
        if not hd and info.get("hd"):
            hd = re.sub(r"\D", "", info["hd"])
        if not fixed and not hd:
            fixed = f"HIP {s['hip']}"  # no HD number known: keep the star, named by its catalogue number
        alias = info.get("name", "")
        if not alias and info.get("desig") and info.get("c"):
            alias = f"{info['desig']} {info['c']}"
        k = match_kstars(ks_bands, s["ra"], s["dec"], s["mag"])
        if k is None:
            unmatched += 1
        distance = LY_PER_PARSEC * 1000.0 / k[3] if k and k[3] > 0 else 0.0
        spectrum = k[4] if k and k[4] else "?"
        rows.append([fixed, hd, fnum(s["ra"] / 15.0, 6), fnum(s["dec"], 5), fnum(s["mag"], 2),
                     fnum(distance, 1), spectrum, "", uuid, "", uuid, alias])
    print(f"named stars without a kstars match (no distance, spectrum '?'): {unmatched}")
    write_csv("Constellation.csv",
              ["FixedName", "HDID", "RA", "DEC", "ApparentMagnitude", "Distance", "Spectrum", "Properties",
               "Uuid", "Tips", "DATAID", "ALIAS"], rows)
    return rows


def hip_catalogue(hip):
    rows = []
    for s in sorted(hip.values(), key=lambda s: s["hip"]):
        rows.append([s["hip"], fnum(s["ra"], 4), fnum(s["dec"], 4), fnum(s["mag"], 2),
                     "" if s["bv"] is None else fnum(s["bv"], 3)])
    write_csv("hip_stars.csv", ["hip", "ra_deg", "dec_deg", "vmag", "bv"], rows)


# ---------------------------------------------------------------- constellations

def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"not a PNG: {path}")
    return struct.unpack(">II", head[16:24])


# The upstream constellation names are in traditional characters; the app writes simplified ones
# (so that typing "猎户" finds Orion). The characters those 88 names use, traditional -> simplified.
TO_SIMPLIFIED = str.maketrans("儀劍圓壇寶戶時極烏爐獅獵盤網繪羅蒼處蠅蠍規貓遠鏡鐘長雙顯飛馬髮魚鯨鳳鴉鴿鵑鵝鶴鷹龍", "仪剑圆坛宝户时极乌炉狮猎盘网绘罗苍处蝇蝎规猫远镜钟长双显飞马发鱼鲸凤鸦鸽鹃鹅鹤鹰龙")


def constellations(hip, named_rows):
    names = load_json(os.path.join(D3, "constellations.json"))["features"]
    lines = load_json(os.path.join(D3, "constellations.lines.json"))["features"]
    starnames = load_json(os.path.join(D3, "starnames.json"))
    art = {}
    with open(os.path.join(ST, "skycultures", "western", "constellationsart.fab"), encoding="utf-8") as f:
        for line in f:
            p = line.split()
            if len(p) == 11:
                art[p[0]] = (p[1], [int(v) for v in p[2:]])

    # Brightest named star of each constellation, for the description.
    brightest = {}
    for s in hip.values():
        info = starnames.get(str(s["hip"]))
        if info and info.get("c") and (info["c"] not in brightest or s["mag"] < brightest[info["c"]]["mag"]):
            brightest[info["c"]] = s
    fixed_by_hip = {}
    cn = load_json(os.path.join(D3, "starnames.cn.json"))

    order = []
    for f in names:
        if f["id"] not in order:
            order.append(f["id"])  # Serpens appears twice upstream; one row for both parts
    ids = {abbr: i + 1 for i, abbr in enumerate(order)}
    first = {}
    for f in names:
        first.setdefault(f["id"], f)

    rows, missing_art = [], []
    for abbr in order:
        f = first[abbr]
        p = dict(f["properties"])
        p["zh"] = p["zh"].translate(TO_SIMPLIFIED)
        lon, lat = f["geometry"]["coordinates"]
        cid = ids[abbr]
        tips = f"{p['zh']}，拉丁名 {p['name']}，缩写 {abbr}，国际天文学联合会划定的88个星座之一。"
        b = brightest.get(abbr)
        if b:
            bname = CHINESE_OVERRIDES.get(b["hip"]) or cn.get(str(b["hip"]), {}).get("name") or starnames[str(b["hip"])].get("name")
            if bname:
                tips += f"座内最亮的恒星是{bname}，视星等 {fnum(b['mag'], 2)}。"
        file_name, size, tp, rd = "", [], [[], [], []], [[], [], []]
        if abbr in art:
            file_name, v = art[abbr]
            pic = os.path.join(ST, "skycultures", "western", file_name)
            stars = [hip.get(v[2]), hip.get(v[5]), hip.get(v[8])]
            if os.path.exists(pic) and all(stars):
                size = list(png_size(pic))
                for k in range(3):
                    tp[k] = [v[3 * k], v[3 * k + 1]]
                    rd[k] = [stars[k]["ra"], stars[k]["dec"]]
            else:
                missing_art.append(abbr)
                file_name = ""
        rows.append([cid, fnum(ra_of_lon(lon), 4), fnum(lat, 4), p["en"], p["ja"], p["zh"], p["name"], p["gen"],
                     tips, 100000 + cid, 100000 + cid, abbr, file_name, lst(size), lst(tp[0]), lst(tp[1]), lst(tp[2]),
                     lst(rd[0], 4), lst(rd[1], 4), lst(rd[2], 4), "", ""])
    if missing_art:
        print("constellations whose art could not be registered:", missing_art)
    write_csv("ConstellationName.csv",
              ["ID", "RA", "DEC", "EN", "JP", "CH", "Trans", "Trans2", "Tips", "Uuid", "DATAID", "ALIAS", "FileName",
               "TextureSize", "TexturePos1", "TexturePos2", "TexturePos3", "RaDec1", "RaDec2", "RaDec3", "Pos2",
               "Pos3"], rows)

    seg = []
    for f in lines:
        cid = ids[f["id"]]
        for poly in f["geometry"]["coordinates"]:
            for (a, b2) in zip(poly, poly[1:]):
                seg.append([cid, fnum(ra_of_lon(a[0]), 4), fnum(a[1], 4), fnum(ra_of_lon(b2[0]), 4), fnum(b2[1], 4)])
    write_csv("ConstellationLine.csv", ["Id", "RA", "DEC", "RA_2", "DEC_2"], seg)


# ---------------------------------------------------------------- nebulae

def lenient_json(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # The upstream file writes numbers like "-.9794"; JSON wants a leading zero.
    text = re.sub(r"([\[,:]\s*)(-?)\.(\d)", r"\g<1>\g<2>0.\3", text)
    return json.loads(text)


def nebula_chinese_names():
    dso = load_json(os.path.join(D3, "dsonames.json"))
    by = {}
    for key, v in dso.items():
        if v.get("zh"):
            by[key.replace(" ", "").upper()] = v["zh"]
    for f in load_json(os.path.join(D3, "messier.json"))["features"]:
        m = f["id"].upper()
        desig = f["properties"]["desig"].replace(" ", "").upper()
        if m not in by and desig in by:
            by[m] = by[desig]
        if desig not in by and m in by:
            by[desig] = by[m]
    return by


NEBULA_EXTRA_NAMES = {
    "pleiades": "昴星团", "virgo_cluster": "室女座星系团", "coma_cluster": "后发座星系团", "lmc": "大麦哲伦云",
    "smc": "小麦哲伦云", "barnard_loop": "巴纳德环", "etacarinae": "船底座η星云", "cassiopeia_a": "仙后座A",
    "velasnr": "船帆座超新星遗迹", "calabash": "葫芦星云", "red_rectangle": "红矩形星云",
}


def designation_of(image):
    stem = image.rsplit(".", 1)[0].lower()
    m = re.match(r"^(m|n|ic)(\d+)", stem)
    if not m:
        return None
    prefix = {"m": "M", "n": "NGC", "ic": "IC"}[m.group(1)]
    return f"{prefix}{int(m.group(2))}"


def nebulae():
    tiles = lenient_json(os.path.join(ST, "nebulae", "default", "textures.json"))["subTiles"]
    zh = nebula_chinese_names()
    rows = []
    for i, t in enumerate(tiles):
        image = t["imageUrl"]
        corners = t["worldCoords"][0]
        desig = designation_of(image)
        stem = image.rsplit(".", 1)[0].lower()
        name = ""
        if desig:
            name = zh.get(desig.upper(), "")
            if not name:
                name = desig if not desig.startswith("NGC") else "NGC " + desig[3:]
                name = name if not desig.startswith("IC") else "IC " + desig[2:]
        else:
            for key, value in NEBULA_EXTRA_NAMES.items():
                if stem.startswith(key):
                    name = value
        rd = [lst([c[0] % 360.0, c[1]], 4) for c in corners]
        rows.append([80001 + i, image, *rd, 80001 + i, name])
    write_csv("Nebula.csv", ["Id", "ImageURL", "RD1", "RD2", "RD3", "RD4", "Uuid", "Name"], rows)


# ---------------------------------------------------------------- solar system

SUN_SYSTEM = [
    ("日", "Sun", "太阳是太阳系的中心恒星，光谱型G2V，直径约139万千米，质量占太阳系总质量的99.8%以上。"),
    ("水星", "Mercury", "水星是离太阳最近的行星，公转周期约88天，表面布满撞击坑，几乎没有大气。"),
    ("金星", "Venus", "金星是夜空中除月亮外最亮的天体，被浓厚的二氧化碳大气包裹，表面温度约460摄氏度。"),
    ("火星", "Mars", "火星是一颗红色的类地行星，公转周期约687天，拥有两颗小卫星火卫一和火卫二。"),
    ("木星", "Jupiter", "木星是太阳系最大的行星，气态巨行星，公转周期约11.9年，大红斑是其著名的风暴。"),
    ("土星", "Saturn", "土星以其明亮的光环著称，是太阳系第二大行星，公转周期约29.5年。"),
    ("天王星", "Uranus", "天王星是一颗冰巨星，自转轴几乎躺在轨道面上，公转周期约84年。"),
    ("海王星", "Neptune", "海王星是离太阳最远的行星，冰巨星，公转周期约165年，1846年依据计算被发现。"),
    ("冥王星", "Pluto", "冥王星是柯伊伯带中的矮行星，公转周期约248年，2006年起不再被列为行星。"),
    ("月", "Moon", "月球是地球唯一的天然卫星，平均距离约38.4万千米，绕地球一周约27.3天。"),
]

CONFIG = [1, "", "false",
          "恒星是由炽热气体组成、依靠内部核聚变发光的天体。",
          "彗星是由冰和尘埃组成的小天体，接近太阳时会形成彗发和彗尾。",
          "小行星是绕太阳运行的岩石或金属小天体，多数位于火星与木星之间的小行星带。",
          "这是一颗人造卫星，正在绕地球运行。",
          "这是一个载人航天器，正在近地轨道上运行。",
          "这是中国的载人航天器，正在近地轨道上运行。",
          "这是美国全球定位系统（GPS）的导航卫星。",
          "这是中国北斗卫星导航系统的卫星。",
          "这是一颗用于科学探测的卫星。"]


def sun_system():
    rows = [[name, tips, 90001 + i, alias, 90001 + i] for i, (name, alias, tips) in enumerate(SUN_SYSTEM)]
    write_csv("SunSystem.csv", ["Name", "Tips", "DATAID", "ALIAS", "Uuid"], rows)
    write_csv("Config.csv", ["SettingID", "UpdateURL", "IsKestrimo", "StarInfo", "CometInfo", "AsteroidInfo",
                             "Satellite_hobo", "Satellite_kjz_us", "Satellite_kjz_cn", "Satellite_gps",
                             "Satellite_beidou", "Satellite_jd"], [CONFIG])
    write_csv("HdStar.csv", ["ApparentMagnitude", "SpectralType", "Ra", "Dec"], [])
    write_csv("StarLevel.csv", ["Level", "Path", "ViewMax", "ViewMin", "Distance", "IsScale"], [])


def parse_ini(path):
    sections, cur = {}, None
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                cur = sections.setdefault(line[1:-1], {})
            elif "=" in line[1:] and cur is not None:
                k, v = line.split("=", 1)
                cur[k.strip()] = v.split("#", 1)[0].strip()
    return sections


PLANET_KEYS = {"mer": "Mercury", "ven": "Venus", "mar": "Mars", "jup": "Jupiter", "sat": "Saturn",
               "ura": "Uranus", "nep": "Neptune", "plu": "Pluto"}
PLANET_ZH = {"Mercury": "水星", "Venus": "金星", "Mars": "火星", "Jupiter": "木星", "Saturn": "土星",
             "Uranus": "天王星", "Neptune": "海王星", "Pluto": "冥王星"}
MOON_ORBIT_KEYS = ("orbit_SemiMajorAxis", "orbit_Eccentricity", "orbit_Inclination", "orbit_AscendingNode",
                   "orbit_LongOfPericenter", "orbit_MeanLongitude", "orbit_Period")
MOON_PREFIX = {"M": "火卫", "J": "木卫", "S": "土卫", "U": "天卫", "N": "海卫", "P": "冥卫"}


def planets_and_moons():
    elements = load_json(os.path.join(D3, "planets.json"))
    st = parse_ini(os.path.join(ST, "data", "ssystem_major.ini"))
    by_name = {v.get("name"): v for v in st.values()}
    rows = []
    uuid_of = {alias: 90001 + i for i, (_, alias, _) in enumerate(SUN_SYSTEM)}
    for key, name in PLANET_KEYS.items():
        e = elements[key]["elements"][0]
        period = 365.256363004 * e["a"] ** 1.5
        s = by_name.get(name, {})
        rows.append([name.lower(), name, uuid_of[name], fnum(e["a"], 8), fnum(e["e"], 8), fnum(e["i"], 8),
                     fnum(e["N"], 8), fnum(e["W"], 8), fnum(e["L"], 8), fnum(period, 4), "2451545.0",
                     s.get("rot_obliquity", "0"), s.get("radius", "0"), s.get("tex_map", ""),
                     next(t for _, a, t in SUN_SYSTEM if a == name)])
    write_csv("planets.csv", ["section", "name", "id", "a_au", "e", "i_deg", "node_deg", "peri_long_deg",
                              "mean_long_deg", "period_days", "epoch_jd", "obliquity_deg", "radius_km", "tex_map",
                              "desc"],
              rows)

    moons = []
    for sec, v in st.items():
        if v.get("type") != "moon" or "special" in v.get("coord_func", "") or not all(k in v for k in MOON_ORBIT_KEYS):
            continue
        parent = v.get("parent", "")
        if parent not in PLANET_ZH:
            continue
        number = v.get("iau_moon_number", "")
        zh = ""
        m = re.match(r"^([MJSUNP])([IVXLC]+)$", number)
        if m:
            zh = MOON_PREFIX[m.group(1)] + cn_number(roman_value(m.group(2)))
        moons.append([sec, zh or v["name"], v["name"], parent, v["orbit_SemiMajorAxis"], v["orbit_Eccentricity"],
                      v["orbit_Inclination"], v["orbit_AscendingNode"], v["orbit_LongOfPericenter"],
                      v["orbit_MeanLongitude"], v["orbit_Period"], v.get("orbit_Epoch", "2454619.5"),
                      v.get("absolute_magnitude", "10"), v.get("radius", "0"),
                      f"{PLANET_ZH[parent]}的卫星（{v['name']}），轨道半长轴约 {float(v['orbit_SemiMajorAxis']):,.0f} 千米，"
                      f"公转周期 {abs(float(v['orbit_Period'])):.2f} 天。"])
    moons.sort(key=lambda r: (list(PLANET_ZH).index(r[3]), float(r[4])))
    for i, r in enumerate(moons):
        r.insert(1, 50000 + i)
    write_csv("moons.csv", ["section", "id", "name", "name_en", "parent", "a_km", "e", "i_deg", "node_deg",
                            "peri_long_deg", "mean_long_deg", "period_days", "epoch_jd", "abs_mag", "radius_km", "desc"],
              moons)


COMET_ZH = {"1P/Halley": "哈雷彗星", "2P/Encke": "恩克彗星", "9P/Tempel 1": "坦普尔1号彗星",
            "17P/Holmes": "霍姆斯彗星", "21P/Giacobini-Zinner": "贾科比尼-津纳彗星",
            "55P/Tempel-Tuttle": "坦普尔-塔特尔彗星", "67P/Churyumov-Gerasimenko": "丘留莫夫-格拉西缅科彗星",
            "109P/Swift-Tuttle": "斯威夫特-塔特尔彗星", "C/1995 O1 (Hale-Bopp)": "海尔-波普彗星",
            "12P/Pons-Brooks": "庞斯-布鲁克斯彗星", "C/2023 A3 (Tsuchinshan-ATLAS)": "紫金山-阿特拉斯彗星",
            "C/2020 F3 (NEOWISE)": "新智彗星", "46P/Wirtanen": "维尔塔宁彗星", "29P/Schwassmann-Wachmann 1": "施瓦斯曼-瓦赫曼1号彗星"}
ASTEROID_ZH = {1: "谷神星", 2: "智神星", 3: "婚神星", 4: "灶神星", 5: "义神星", 6: "韶神星", 7: "虹神星",
               8: "花神星", 9: "颖神星", 10: "健神星", 15: "司法星", 16: "灵神星", 433: "爱神星"}
MAX_COMETS = 56
MAX_ASTEROIDS = 371
JD_2015, JD_2035 = 2457023.5, 2464328.5


def jd_to_date(jd):
    z = int(jd + 0.5)
    a = z if z < 2299161 else z + 1 + int((z - 1867216.25) / 36524.25) - int(int((z - 1867216.25) / 36524.25) / 4)
    b = a + 1524
    c = int((b - 122.1) / 365.25)
    d = int(365.25 * c)
    e = int((b - d) / 30.6001)
    day = b - d - int(30.6001 * e)
    month = e - 1 if e < 14 else e - 13
    year = c - 4716 if month > 2 else c - 4715
    return f"{year:04d}-{month:02d}-{day:02d}"


def minor_bodies():
    comets = load_json(os.path.join(KS, "comets.dat"))
    f = {n: i for i, n in enumerate(comets["fields"])}
    chosen = []
    for r in comets["data"]:
        name = r[f["full_name"]].strip()
        if not r[f["M1"]] or not r[f["tp"]] or "D/" in name:
            continue
        tp = float(r[f["tp"]])
        if name != "1P/Halley" and not (JD_2015 <= tp <= JD_2035):
            continue
        chosen.append((0 if name == "1P/Halley" else 1, float(r[f["M1"]]), name, r))
    chosen.sort(key=lambda c: (c[0], c[1], c[2]))
    rows = []
    for i, (_, m1, name, r) in enumerate(chosen[:MAX_COMETS]):
        q, e = float(r[f["q"]]), float(r[f["e"]])
        tp = r[f["tp"]]
        kind = "周期彗星" if e < 1 and "P/" in name else "彗星"
        desc = f"{kind}，近日点距离 {fnum(q, 3)} 天文单位，轨道偏心率 {fnum(e, 4)}，过近日点日期 {jd_to_date(float(tp))}。"
        rows.append([60000 + i, COMET_ZH.get(name, name), name, fnum(q, 9), fnum(e, 9), fnum(float(r[f["i"]]), 7),
                     fnum(float(r[f["om"]]), 7), fnum(float(r[f["w"]]), 7), tp, fnum(m1, 2),
                     r[f["M2"]] or "", desc])
    write_csv("comets.csv", ["id", "name", "designation", "q_au", "e", "i_deg", "node_deg", "arg_peri_deg",
                             "tp_jd", "m1", "m2", "desc"], rows)

    asteroids = load_json(os.path.join(KS, "asteroids.dat"))
    f = {n: i for i, n in enumerate(asteroids["fields"])}
    keep = {"MBA", "IMB", "OMB", "APO", "ATE", "AMO", "MCA", "JTr", "HUN", "PHA"}
    chosen = []
    for r in asteroids["data"]:
        if r[f["class"]] not in keep or not r[f["H"]] or not r[f["a"]] or not r[f["ma"]]:
            continue
        chosen.append((float(r[f["H"]]), r[f["full_name"]].strip(), r))
    chosen.sort(key=lambda c: (c[0], c[1]))
    rows = []
    for i, (h, full, r) in enumerate(chosen[:MAX_ASTEROIDS]):
        m = re.match(r"^(\d+)\s+(.+?)(\s+\(.*\))?$", full)
        number = int(m.group(1)) if m else 0
        name = ASTEROID_ZH.get(number) or (f"{number} {m.group(2)}" if m else full)
        a, e = float(r[f["a"]]), float(r[f["e"]])
        epoch_jd = float(r[f["epoch_mjd"]]) + 2400000.5
        desc = f"小行星，轨道半长轴 {fnum(a, 3)} 天文单位，偏心率 {fnum(e, 3)}，绝对星等 {fnum(h, 2)}。"
        rows.append([70000 + i, name, full, fnum(a, 9), fnum(e, 9), fnum(float(r[f["i"]]), 7),
                     fnum(float(r[f["om"]]), 7), fnum(float(r[f["w"]]), 7), fnum(float(r[f["ma"]]), 7),
                     fnum(epoch_jd, 1), fnum(h, 2), r[f["G"]] or "", desc])
    write_csv("asteroids.csv", ["id", "name", "designation", "a_au", "e", "i_deg", "node_deg", "arg_peri_deg",
                                "mean_anomaly_deg", "epoch_jd", "h", "g", "desc"], rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    hip = load_hipparcos()
    hip_catalogue(hip)
    rows = named_stars(hip, load_cross_hd(), load_kstars_stars())
    constellations(hip, rows)
    nebulae()
    sun_system()
    planets_and_moons()
    minor_bodies()
    # The stars' and nebulae's descriptions, from the facts just written.
    sys.argv = [sys.argv[0], UP, OUT]
    import descriptions  # noqa: E402  (reads its folders from the arguments)
    descriptions.apply()


if __name__ == "__main__":
    main()
