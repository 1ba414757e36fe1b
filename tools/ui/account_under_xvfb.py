#!/usr/bin/env python3
"""Walks the account screens with real mouse events against a loopback server, as a person does.

Starts a loopback server on 127.0.0.1 that speaks the account part of the server's API (system
settings, SMS code, login, favourites, log-out), a private X server (Xvfb) and the program in a
540 x 960 window on it, then clicks and types with xdotool: the service page, the settings page,
the login panel, the code, the login, the own star's page, the log-out. Each step checks that it
had its effect (a line in the log, a request the server received, or a change of the window's
picture), and every step's screenshot is kept in the output folder with the program's log. The
log is scanned at the end: the account's phone number, code, name and address must not be in it.

    tools/ui/account_under_xvfb.py [--program build/src/orvanta] [--out build/account-xvfb]

Needs Xvfb, xdotool and ImageMagick (import, convert, compare). Exits 1 when a step failed.
"""

import argparse
import http.server
import json
import shutil
import sys
import threading
import urllib.parse
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from reach_under_xvfb import BAR, walk  # noqa: E402

WIDTH, HEIGHT = 540, 960
PHONE, CODE, NAME, ADDRESS = "13912345678", "572913", "张三丰", "北京市朝阳区望京街88号"
SHIPPING = {"goodsName": "星空证书", "name": NAME, "mobile": PHONE, "address": ADDRESS, "expressNo": "SF1",
            "expressStatus": "运输中"}
# The first login: no own star yet, an address to enter; the second: an own star.
ACCOUNTS = [
    {"uid": 777, "starId": 0, "shippingStatus": 1, "shippingInfo": SHIPPING},
    {"uid": 778, "starId": 900001, "shippingStatus": 2, "shippingInfo": SHIPPING,
     "starInfo": {"ra": 4.6, "dec": 16.0, "mag": "3.1", "starName": "我的星", "starDesc": "送给你",
                  "constellation": "金牛座"}},
]


class Api(http.server.BaseHTTPRequestHandler):
    """The account part of the API; every request is kept in `received` (path, fields)."""

    received = []

    def answer(self, status, body):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self, fields):
        path = urllib.parse.urlparse(self.path).path
        Api.received.append((path, fields))
        ok = lambda data=None: json.dumps({"code": 0, "msg": "ok", **({"data": data} if data is not None else {})})
        if path == "/celvane/system":
            return self.answer(200, ok({"openLogin": 0, "starUpdateVersion": 0}))
        if path == "/celvane/sendsms":
            return self.answer(200, ok({"captcha": int(CODE)}))
        if path == "/celvane/login":
            if fields.get("captcha") != CODE:
                return self.answer(200, json.dumps({"code": 1, "msg": "验证码错误"}))
            logins = sum(1 for p, f in Api.received if p == "/celvane/login" and f.get("captcha") == CODE)
            return self.answer(200, ok(ACCOUNTS[min(logins, len(ACCOUNTS)) - 1]))
        if path == "/celvane/collectList":
            return self.answer(200, ok([]))
        if path in ("/celvane/loginOut", "/celvane/satellite"):
            return self.answer(200, ok())
        return self.answer(404, "not found")

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
        self.handle_any(dict(urllib.parse.parse_qsl(body)))

    def do_GET(self):
        self.handle_any(dict(urllib.parse.parse_qsl(urllib.parse.urlparse(self.path).query)))

    def log_message(self, *args):
        pass


def asked(path):
    return any(p == path for p, _ in Api.received)


# Window points (pixels from the top left) at 540 x 960, logged out with the login row shown.
ROWS = {"login": (270, 431), "logout": None}
LOGIN = {"phone": (270, 312), "getcode": (390, 392), "code": (195, 392), "toggle": (95, 485),
         "login": (270, 552)}
STAR_PAGE_CLOSE = (495, 480)
SERVICE_BACK = (45, 80)

# Each step: (what, action, expectation, screenshot name or None).
# action: ("tap", x, y) | ("drag", x0, y0, x1, y1) | ("key", name) | ("type", text)
# expectation: ("log", regex) | ("asked", path) | ("changes", None) | None
STEPS = [
    ("the home screen", None, None, "home"),
    ("my-star button, logged out: the service page", ("tap", *BAR["mystar"]), ("changes", None), "service-page"),
    ("back key: home", ("key", "Escape"), ("changes", None), None),
    ("settings page", ("tap", *BAR["settings"]), ("changes", None), "settings"),
    ("login row: the login panel", ("tap", *ROWS["login"]), ("changes", None), "login-panel"),
    ("get code without a number: a hint", ("tap", *LOGIN["getcode"]), ("changes", None), "no-number"),
    ("the phone field", ("tap", *LOGIN["phone"]), None, None),
    ("the number typed", ("type", PHONE), ("changes", None), "number"),
    ("get code: the code is sent, the countdown runs", ("tap", *LOGIN["getcode"]), ("asked", "/celvane/sendsms"),
     "countdown"),
    ("the code field", ("tap", *LOGIN["code"]), None, None),
    ("the code typed", ("type", CODE), ("changes", None), "code"),
    ("login without the agreement: a hint", ("tap", *LOGIN["login"]), ("changes", None), "no-agreement"),
    ("the agreement ticked", ("tap", *LOGIN["toggle"]), ("changes", None), "agreement"),
    ("login: logged in", ("tap", *LOGIN["login"]), ("log", r"登录:code=0"), "logged-in"),
    ("back key: home", ("key", "Escape"), ("changes", None), None),
    ("my-star button, no own star: the service page with the delivery record",
     ("tap", *BAR["mystar"]), ("changes", None), "service-page-logged-in"),
    ("the page scrolled", ("drag", 270, 800, 270, 300), ("changes", None), "service-page-scrolled"),
    ("back key: home", ("key", "Escape"), ("changes", None), None),
    ("settings page, logged in", ("tap", *BAR["settings"]), ("changes", None), None),
    ("log-out row", ("tap", "logout"), ("asked", "/celvane/loginOut"), None),
    ("settings page", ("tap", *BAR["settings"]), ("changes", None), None),
    ("login row: the login panel again", ("tap", *ROWS["login"]), ("changes", None), "login-panel-again"),
    ("the phone field", ("tap", *LOGIN["phone"]), None, None),
    ("the number typed", ("type", PHONE), ("changes", None), None),
    ("the code field", ("tap", *LOGIN["code"]), None, None),
    ("the code typed", ("type", CODE), ("changes", None), "second-login"),
    ("login: logged in with an own star", ("tap", *LOGIN["login"]), ("log", r"我的星星|没有找到星星"), None),
    ("back key: home", ("key", "Escape"), ("changes", None), None),
    ("my-star button: the own star's page", ("tap", *BAR["mystar"]), ("changes", None), "own-star"),
    ("the page closed", ("tap", *STAR_PAGE_CLOSE), ("changes", None), "own-star-closed"),
    ("settings page, logged in", ("tap", *BAR["settings"]), ("changes", None), "settings-logged-in"),
    ("log-out row", ("tap", "logout"), ("asked", "/celvane/loginOut"), "logged-out"),
    ("my-star button, logged out again: the service page", ("tap", *BAR["mystar"]), ("changes", None),
     "service-page-again"),
]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", default="build/src/orvanta")
    ap.add_argument("--out", default="build/account-xvfb")
    ap.add_argument("--settle", type=float, default=1.2, help="seconds a step may take")
    ap.add_argument("--logout", default="270,924", help="the log-out row's point when logged in")
    a = ap.parse_args()
    ROWS["logout"] = tuple(int(v) for v in a.logout.split(","))
    out = Path(a.out)
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Api)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    def placed(action):  # a row named by its key, placed now that its point is known
        return ("tap", *ROWS[action[1]]) if action and action[0] == "tap" and isinstance(action[1], str) else action

    steps = [(what, placed(action), expect, name) for what, action, expect, name in STEPS]
    try:
        failures, text = walk(a.program, ["--server", f"http://127.0.0.1:{server.server_address[1]}"], steps,
                              out, a.settle, waits={"asked": lambda path, _: asked(path)})
    finally:
        server.shutdown()
    for secret in (PHONE, CODE, NAME, ADDRESS):
        if secret in text:
            print(f"FAIL the log holds an account secret: {secret}")
            failures.append("log scan")
    print(f"{len(STEPS) - len(failures)} of {len(STEPS)} steps reached; screenshots and log in {out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
