#!/usr/bin/env python3
"""Walks the home screen and its sky tools with real mouse events, the way a person does.

Starts a private X server (Xvfb), runs the program in a 540 x 960 window on it and clicks,
drags and types with xdotool. Each step checks that it had its effect: a line in the program's
log, or a change of the window's picture (in the whole window or in one part of it). Every step's
screenshot is kept in the output folder with the program's log.

    tools/ui/reach_under_xvfb.py [--program build/src/orvanta] [--out build/reach-xvfb]

Needs Xvfb, xdotool and ImageMagick (import, convert, compare). Exits 1 when a step failed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

WIDTH, HEIGHT = 540, 960

# Window points (pixels from the top left) of the controls at 540 x 960.
BAR = {"settings": (35, 899), "search": (105, 899), "layers": (175, 899), "dial": (270, 896),
       "eyepiece": (365, 899), "grid": (435, 899), "mystar": (505, 899)}
ROW = {"atmosphere": (39, 899), "landscape": (116, 899), "red": (193, 899), "line": (270, 899),
       "constellation": (347, 899), "tips": (424, 899), "close": (501, 899)}
PANEL = {"open": (48, 632), "red": (198, 762), "line": (252, 762), "tools": (414, 762)}
COMPASS, AR, TIME = (488, 702), (488, 788), (270, 39)
COMPASS_BOX = (460, 675, 56, 56)  # x, y, width, height
POP_OK, POP_CANCEL = (362, 582), (178, 582)
SKY = (270, 260)
# The search panel and the information page.
SEARCH_FIELD, FIRST_ROW, SUN_ROW = (250, 93), (270, 228), (270, 303)  # the Sun: under the heading
KIND = {"solar": (48, 152)}
PAGE = {"info": (155, 551), "data": (385, 551), "close": (495, 480)}
TIME_BOX = (95, 17, 350, 44)

# Each step: (what, action, expectation, screenshot name or None).
# action: ("tap", x, y) | ("drag", x0, y0, x1, y1) | ("key", name) | ("type", text)
# expectation: ("log", regex) | ("changes", None or (x, y, w, h)) | None
STEPS = [
    ("the home screen", None, None, "home"),
    ("layers button: the layer row", ("tap", *BAR["layers"]), ("changes", None), "layer-row"),
    ("grid cycle: horizontal", ("tap", *ROW["line"]), ("log", r"图层 网格: 水平网格"), "grid-horizontal"),
    ("grid cycle: equatorial", ("tap", *ROW["line"]), ("log", r"图层 网格: 赤道网格"), "grid-equatorial"),
    ("grid cycle: none", ("tap", *ROW["line"]), ("log", r"图层 网格: 关"), None),
    ("labels off", ("tap", *ROW["tips"]), ("log", r"图层 标签: 关"), "labels-off"),
    ("labels on", ("tap", *ROW["tips"]), ("log", r"图层 标签: 开"), None),
    ("constellations off", ("tap", *ROW["constellation"]), ("log", r"图层 星座: 关"), "constellations-off"),
    ("constellations on", ("tap", *ROW["constellation"]), ("log", r"图层 星座: 开"), None),
    ("red mode on", ("tap", *ROW["red"]), ("log", r"图层 红光: 开"), "red-mode"),
    ("red mode off", ("tap", *ROW["red"]), ("log", r"图层 红光: 关"), None),
    ("landscape off", ("tap", *ROW["landscape"]), ("log", r"图层 地景: 关"), "landscape-off"),
    ("landscape on", ("tap", *ROW["landscape"]), ("log", r"图层 地景: 开"), None),
    ("atmosphere off", ("tap", *ROW["atmosphere"]), ("log", r"图层 大气: 关"), "atmosphere-off"),
    ("atmosphere on", ("tap", *ROW["atmosphere"]), ("log", r"图层 大气: 开"), None),
    ("close the row", ("tap", *ROW["close"]), ("changes", None), "main-bar"),
    ("grid button: the grid last shown", ("tap", *BAR["grid"]), ("changes", None), "grid-shown"),
    ("grid button: hidden", ("tap", *BAR["grid"]), ("changes", None), None),
    ("eyepiece on", ("tap", *BAR["eyepiece"]), ("log", r"目镜视场: 0\.714°"), "eyepiece"),
    ("eyepiece wheel: 11 mm tapped", ("tap", 270, 772), ("log", r"目镜视场: 0\.786°"), "eyepiece-11mm"),
    ("eyepiece wheel: telescope dragged", ("drag", 443, 700, 443, 745), ("log", r"目镜视场: "),
     "eyepiece-dragged"),
    ("eyepiece off: the circle goes", ("tap", *BAR["eyepiece"]), ("changes", None), None),
    ("sky tap: the wheels go", ("tap", *SKY), ("changes", None), None),
    ("layer panel", ("tap", *PANEL["open"]), ("changes", None), "layer-panel"),
    ("tools: angle marks", ("tap", *PANEL["tools"]), ("changes", None), "angle-marks"),
    ("tools: finder circle", ("tap", *PANEL["tools"]), ("changes", None), "finder-circle"),
    ("tools: none", ("tap", *PANEL["tools"]), ("changes", None), None),
    ("panel grid: horizontal", ("tap", *PANEL["line"]), ("log", r"图层 网格: 水平网格"), "panel-grid"),
    ("panel grid: equatorial", ("tap", *PANEL["line"]), ("log", r"图层 网格: 赤道网格"), None),
    ("panel grid: none", ("tap", *PANEL["line"]), ("log", r"图层 网格: 关"), None),
    ("panel red mode on", ("tap", *PANEL["red"]), ("log", r"图层 红光: 开"), "panel-red"),
    ("panel red mode off", ("tap", *PANEL["red"]), ("log", r"图层 红光: 关"), None),
    ("sky tap: the panel closes", ("tap", *SKY), ("changes", None), None),
    ("settings page", ("tap", *BAR["settings"]), ("changes", None), "settings"),
    ("calibration row: the location prompt", ("tap", 270, 501), ("changes", None), "location-prompt"),
    ("prompt accepted: the calibration panel", ("tap", *POP_OK), ("changes", None), "calibration"),
    ("calibration closed", ("tap", 42, 92), ("changes", None), None),
    ("AR button: the permission prompt", ("tap", *AR), ("changes", None), "ar-prompt"),
    ("prompt declined", ("tap", *POP_CANCEL), ("changes", None), None),
    # The button's picture follows its own clicks only (the dial's switch leaves it), so it is
    # tried before the dial switches the mode.
    ("compass button", ("tap", *COMPASS), ("changes", COMPASS_BOX), "compass-button"),
    ("compass button again", ("tap", *COMPASS), ("changes", COMPASS_BOX), None),
    ("compass dial", ("tap", *BAR["dial"]), ("log", r"Host call: initCompass"), "dial"),
    ("compass dial again", ("tap", *BAR["dial"]), ("log", r"Host call: initCompass"), None),
    ("time strip: the editor", ("tap", *TIME), ("changes", None), "time-editor"),
    ("editor closed", ("tap", 487, 233), ("changes", None), None),
    ("own star: the service page", ("tap", *BAR["mystar"]), ("changes", None), "service-page"),
    ("back key", ("key", "Escape"), ("log", r"Escape in ClientMain"), None),
    ("search", ("tap", *BAR["search"]), ("changes", None), "search"),
    ("a star chosen: its page", ("tap", 270, 600), ("log", r"Host call: searchCount"), "star-page"),
    ("its introduction read: the audio panel", ("tap", 280, 479), ("log", r"Host call: playVoice"), "audio"),
    ("audio paused", ("tap", 337, 792), ("log", r"Host call: pauseVoice"), "audio-paused"),
    ("audio continued", ("tap", 337, 792), ("log", r"Host call: continueVoice"), None),
    ("audio closed", ("tap", 402, 792), ("log", r"Host call: stopVoice"), "audio-closed"),
    ("search: the time strip makes way", ("tap", *BAR["search"]), ("changes", None), None),
    ("the field", ("tap", *SEARCH_FIELD), None, None),
    ("typed 猎户: the constellation first", ("type", "猎户"), ("changes", None), "search-typed"),
    ("its row: the page, the constellation drawn", ("tap", *FIRST_ROW), ("log", r"Host call: searchCount"),
     "constellation-page"),
    ("data tab: the rows and the chart", ("tap", *PAGE["data"]), ("changes", None), "data-tab"),
    ("chart dragged: the sky time moves", ("drag", 400, 880, 300, 880), ("changes", TIME_BOX), "chart-dragged"),
    ("info tab", ("tap", *PAGE["info"]), ("changes", None), None),
    ("page closed", ("tap", *PAGE["close"]), ("changes", None), None),
    ("search again", ("tap", *BAR["search"]), ("changes", None), None),
    ("the field", ("tap", *SEARCH_FIELD), None, None),
    ("typed M42: the nebula", ("type", "M42"), ("changes", None), None),
    ("its row: the nebula's page", ("tap", *FIRST_ROW), ("log", r"Host call: searchCount"), "nebula-page"),
    ("page closed", ("tap", *PAGE["close"]), ("changes", None), None),
    ("search again", ("tap", *BAR["search"]), ("changes", None), None),
    ("kind button: the solar system", ("tap", *KIND["solar"]), ("changes", None), "solar-system"),
    ("the Sun's row: its page", ("tap", *SUN_ROW), ("log", r"Host call: searchCount"), "sun-page"),
    ("page closed", ("tap", *PAGE["close"]), ("changes", None), None),
]


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def free_display():
    for n in range(90, 200):
        if not Path(f"/tmp/.X{n}-lock").exists() and not Path(f"/tmp/.X11-unix/X{n}").exists():
            return n
    raise RuntimeError("no free X display number")


def drag(window, env, x0, y0, x1, y1):
    """A press, ten moves a frame or more apart (as a hand moves), a release."""
    run("xdotool", "mousemove", "--window", window, str(x0), str(y0), "mousedown", "1", env=env)
    for k in range(1, 11):
        time.sleep(0.04)
        run("xdotool", "mousemove", "--window", window, str(x0 + (x1 - x0) * k // 10),
            str(y0 + (y1 - y0) * k // 10), env=env)
    run("xdotool", "mouseup", "1", env=env)


def differing_pixels(a, b, box):
    with tempfile.TemporaryDirectory() as tmp:
        if box:
            x, y, w, h = box
            for src, dst in ((a, "a.png"), (b, "b.png")):
                run("convert", str(src), "-crop", f"{w}x{h}+{x}+{y}", "+repage", os.path.join(tmp, dst))
            a, b = os.path.join(tmp, "a.png"), os.path.join(tmp, "b.png")
        r = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%", str(a), str(b), "null:"],
                           capture_output=True, text=True)
        return float(r.stderr.split()[0])


def walk(program, extra_args, steps, out, settle, env=None, waits=None):
    """Runs `program` in a WIDTH x HEIGHT window on a private X server and takes `steps` with real
    input events, printing one line a step; a screenshot of each named step is kept in `out` with
    the program's log ("app.log"). `waits` maps an expectation kind of the caller's to a function
    (argument, log text since the step began) -> bool, waited for like a log line.
    Returns the steps that failed and the whole log."""
    for tool in ("Xvfb", "xdotool", "import", "convert", "compare"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")
    waits = dict(waits or {}, log=lambda regex, text: re.search(regex, text) is not None)
    display = f":{free_display()}"
    env = dict(env or os.environ, DISPLAY=display)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    log_path = out / "app.log"
    app = None
    failures = []

    def log_text():
        return log_path.read_text(errors="replace")

    try:
        for _ in range(50):
            if Path(f"/tmp/.X11-unix/X{display[1:]}").exists():
                break
            time.sleep(0.1)
        with open(log_path, "w") as log:
            app = subprocess.Popen([program, "--width", str(WIDTH), "--height", str(HEIGHT), "--data-dir",
                                    str(out / "data"), "--clock", "2025-01-01T14:00:00Z", *extra_args],
                                   stdout=log, stderr=subprocess.STDOUT, env=env)
        deadline = time.time() + 90
        while "Start-up: loading screen hidden" not in log_text():
            if time.time() > deadline or app.poll() is not None:
                sys.exit(f"the program did not start; see {log_path}")
            time.sleep(0.2)
        time.sleep(2)
        window = run("xdotool", "search", "--sync", "--name", "^Orvanta$", env=env).split()[-1]

        def shot(path):
            run("import", "-window", window, str(path), env=env)

        before = out / "before.png"
        for i, (what, action, expect, name) in enumerate(steps):
            shot(before)
            start = len(log_text())
            if action and action[0] == "tap":
                run("xdotool", "mousemove", "--window", window, str(action[1]), str(action[2]), "click", "1",
                    env=env)
            elif action and action[0] == "drag":
                drag(window, env, *action[1:])
            elif action and action[0] == "key":
                run("xdotool", "key", "--window", window, action[1], env=env)
            elif action and action[0] == "type":
                run("xdotool", "type", "--delay", "150", action[1], env=env)
            ok, detail = True, ""
            if expect and expect[0] in waits:
                ok = False
                end = time.time() + settle * 3
                while time.time() < end and not ok:
                    time.sleep(0.1)
                    ok = waits[expect[0]](expect[1], log_text()[start:])
                detail = f"{expect[0]} /{expect[1]}/"
                time.sleep(0.3)
            else:
                time.sleep(settle)
            path = out / f"{i:02d}-{name or 'step'}.png"
            shot(path)
            if expect and expect[0] == "changes":
                n = differing_pixels(before, path, expect[1])
                ok = n > 50
                detail = f"{n:.0f} pixels changed" + (f" in {expect[1]}" if expect[1] else "")
            if not name:
                path.unlink()
            print(f"{'ok  ' if ok else 'FAIL'} {i:02d} {what}: {detail}")
            if not ok:
                failures.append(what)
        before.unlink()
    finally:
        if app:
            app.terminate()
            app.wait(10)
        xvfb.terminate()
        xvfb.wait(10)
    return failures, log_text()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", default="build/src/orvanta")
    ap.add_argument("--out", default="build/reach-xvfb")
    ap.add_argument("--settle", type=float, default=1.2, help="seconds a step may take")
    a = ap.parse_args()
    out = Path(a.out)
    shutil.rmtree(out, ignore_errors=True)
    (out / "bin").mkdir(parents=True)
    # A machine without a sound card ends espeak-ng at once, and the audio panel with it; this
    # one reads for a while.
    fake = out / "bin" / "espeak-ng"
    fake.write_text("#!/bin/sh\nexec sleep 30\n")
    fake.chmod(0o755)
    env = dict(os.environ, PATH=f"{out / 'bin'}:{os.environ['PATH']}")
    failures, _ = walk(a.program, [], STEPS, out, a.settle, env)
    print(f"{len(STEPS) - len(failures)} of {len(STEPS)} steps reached; screenshots and log in {out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
