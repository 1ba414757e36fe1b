#!/usr/bin/env bash
# Time from process start to the first sky frame of the real binary, headless.
#   bench/whole_app/startup.sh [BUILD_DIR] [RUNS] [WIDTH] [HEIGHT]
# Per run: the moment just before exec, and the log's time of "loading screen hidden" (the
# frame after it is the first one with the sky alone); also the wall time of a whole run that
# stops FRAMES frames after start (default 20: a few past that line), exit included.
# With hyperfine installed it also times that whole run.
set -euo pipefail
build=${1:-build}
runs=${2:-10}
width=${3:-1080}
height=${4:-1920}
frames=${FRAMES:-20}
bin=$build/src/orvanta
[[ -x $bin ]] || { echo "no $bin (build the target orvanta first)" >&2; exit 2; }
export SDL_VIDEODRIVER=offscreen TZ=UTC
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(--headless --frames "$frames" --width "$width" --height "$height" --clock 2026-12-30T14:00:00Z)

# Seconds since midnight of a HH:MM:SS.fff time.
secs() { awk -F: '{ printf "%.3f", $1 * 3600 + $2 * 60 + $3 }' <<<"$1"; }

hidden=() wall=()
for ((i = 0; i < runs; i++)); do
  data=$work/data$i
  mkdir -p "$data"
  start=$(date +%H:%M:%S.%N)
  t0=$(date +%s.%N)
  "$bin" "${args[@]}" --data-dir "$data" >"$work/out" 2>"$work/log"
  t1=$(date +%s.%N)
  line=$(grep -m1 "loading screen hidden" "$work/log" || true)
  [[ -n $line ]] || { echo "run $i: no 'loading screen hidden' line" >&2; cat "$work/log" >&2; exit 1; }
  at=${line:1:12}
  hidden+=("$(awk -v a="$(secs "$at")" -v s="$(secs "${start:0:15}")" 'BEGIN { printf "%.0f", (a - s) * 1000 }')")
  wall+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", (b - a) * 1000 }')")
done

stats() { tr ' ' '\n' <<<"$*" | sort -n | awk '{ v[NR] = $1; s += $1 } END { printf "median %d ms, min %d, max %d, mean %.0f (n=%d)", v[int((NR + 1) / 2)], v[1], v[NR], s / NR, NR }'; }
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load$(uptime | sed 's/.*load average//')"
echo "window ${width}x${height}, $runs runs"
echo "process start -> 'loading screen hidden': $(stats "${hidden[@]}")"
echo "whole run of $frames frames (exit included): $(stats "${wall[@]}")"
if command -v hyperfine >/dev/null; then
  hyperfine -N -w 2 -r "$runs" --prepare "rm -rf $work/hf" "$bin ${args[*]} --data-dir $work/hf"
fi
