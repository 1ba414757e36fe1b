#!/usr/bin/env python3
"""Fails when the folders of src/ and engine/ include each other in a cycle, or when a folder
includes one that its layer may not use (the order of src/CMakeLists.txt)."""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# Lowest first. A folder may include folders of lower rank only; equal ranks are peers.
RANK = {
    "src/log": 0,
    "src/astro": 1, "src/data": 1,
    "src/app/base": 2,
    "src/sky": 3,
    "src/ui/frame": 4,
    "src/view": 5,
    "src/ui/home": 6, "src/ui/info": 6, "src/net": 6,
    "src/app": 7,
    "src": 8,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def tracked_files():
    try:
        out = subprocess.check_output(["git", "-C", ROOT, "ls-files", "src", "engine"], text=True)
        return [f for f in out.split() if f.endswith((".h", ".cpp"))]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for top in ("src", "engine"):
            for d, _, names in os.walk(os.path.join(ROOT, top)):
                found += [os.path.relpath(os.path.join(d, n), ROOT) for n in names if n.endswith((".h", ".cpp"))]
        return found


def folder_of(path):
    """The layer folder a file or include path belongs to (engine/<area>, src/<layer>)."""
    parts = path.split("/")
    if parts[0] == "engine":
        return "/".join(parts[:2]) if len(parts) > 2 else "engine"
    for key in sorted(RANK, key=len, reverse=True):
        if path.startswith(key + "/"):
            return key
    return None


def target_of(inc, src_file):
    if inc.startswith("engine/"):
        return folder_of(inc)
    if inc.startswith(("../", "./")) or inc.startswith("src/"):
        return folder_of(os.path.normpath(os.path.join(os.path.dirname(src_file), inc))) if not inc.startswith(
            "src/") else folder_of(inc)
    if "/" in inc:
        return folder_of("src/" + inc)
    return None  # same folder


def main():
    edges = {}
    wrong = []
    for f in tracked_files():
        here = folder_of(f)
        with open(os.path.join(ROOT, f), encoding="utf-8", errors="replace") as fh:
            for n, line in enumerate(fh, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                there = target_of(m.group(1), f)
                if not there or there == here:
                    continue
                edges.setdefault(here, {}).setdefault(there, f"{f}:{n}")
                if here.startswith("engine") and there.startswith("src"):
                    wrong.append(f"{f}:{n}: engine/ includes the app ({m.group(1)})")
                elif here in RANK and there in RANK and RANK[there] >= RANK[here]:
                    wrong.append(f"{f}:{n}: {here} may not include {there} ({m.group(1)})")

    # Cycles: strongly connected components of more than one folder.
    index, low, on, stack, sccs, counter = {}, {}, set(), [], [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                sccs.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in list(edges):
        if v not in index:
            visit(v)
    for comp in sccs:
        members = set(comp)
        where = [f"  {a} -> {b} ({edges[a][b]})" for a in comp for b in edges.get(a, {}) if b in members]
        wrong.append("include cycle between " + ", ".join(comp) + ":\n" + "\n".join(where))

    if wrong:
        print("\n".join(wrong))
        return 1
    print(f"layers: {len(edges)} folders include each other without a cycle or an upward include")
    return 0


if __name__ == "__main__":
    sys.exit(main())
