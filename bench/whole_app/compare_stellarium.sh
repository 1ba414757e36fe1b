#!/usr/bin/env bash
# Orvanta side by side with Stellarium (Debian's package, an independent planetarium), both
# windowed under Xvfb on Mesa's llvmpipe at the same sky time, runs alternating between the two.
#   bench/whole_app/compare_stellarium.sh [BUILD_DIR] [RUNS]
# Per app, window size (1080x1920, 540x960) and run:
#   first   ms from exec to the first sky frame (Orvanta: the log's "loading screen hidden";
#           Stellarium: its start-up script's first line, run once the main loop draws)
#   rss20   resident MiB 20 s after exec (1080x1920 only)
#   fps     uncapped frames per second from Mesa's HUD (dumped, not drawn), 25-35 s after exec
#   cpu     ms of process CPU (all threads) per frame over the same window
# and, with PAN=1, the resident MiB after a pan over the whole sky at a 5 degree field
# (Stellarium: its script; Orvanta: bench_whole_app's BM_ResidentMemory, in-process).
# Prints one line per measure with every run and the median, and the ratio Orvanta/Stellarium.
# APPS=orvanta measures Orvanta alone (with ORVANTA=path: an older build, for before/after).
# Needs: xvfb, stellarium (both installed with apt-get when missing).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
bin=${ORVANTA:-$build/src/orvanta}  # ORVANTA=path measures another binary (an older build)
[[ -x $bin ]] || { echo "no $bin (build the target orvanta first)" >&2; exit 2; }
clock=2026-12-30T14:00:00Z
lat=39.9042 lon=116.4074  # Orvanta's default place

need=()
command -v Xvfb >/dev/null || need+=(xvfb xauth)
[[ ${APPS:-stellarium} != *stellarium* ]] || command -v stellarium >/dev/null || need+=(stellarium)
if ((${#need[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1200x2000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=$display TZ=UTC

# Stellarium runs without a network (only loopback is ours to use): a namespace of its own
# where root may make one, otherwise a proxy that refuses.
offline=(env http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 no_proxy=)
if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then offline=(unshare -n); fi

now_ms() { date +%s%3N; }
rss_mib() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo -1; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# Mesa's HUD writes the frame rate of each second to DIR/fps: the mean after `skip` lines.
fps_mean() { tail -n +"$(($2 + 1))" "$1/fps" 2>/dev/null | awk '{ s += $1; n++ } END { if (n) printf "%.1f", s / n; else print -1 }'; }
fps_lines() { wc -l <"$1/fps" 2>/dev/null || echo 0; }
hud() { mkdir -p "$1"; echo "GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=1 GALLIUM_HUD_DUMP_DIR=$1"; }
hz=$(getconf CLK_TCK)

# One run of one app: fills first, rss20, fps, cpu.
measure() {  # app width height
  local app=$1 w=$2 h=$3 dir=$work/$1-$RANDOM out pid t0 t1
  mkdir -p "$dir"
  out=$dir/stdout
  t0=$(now_ms)
  if [[ $app == orvanta ]]; then
    env $(hud "$dir/hud") "$bin" --width "$w" --height "$h" --clock "$clock" --fps 10000 --data-dir "$dir/data" \
      >"$out" 2>"$dir/log" &
    pid=$!
    until grep -q "loading screen hidden" "$dir/log" 2>/dev/null; do
      sleep 0.01
      kill -0 "$pid" 2>/dev/null || { echo "orvanta ended early" >&2; cat "$dir/log" >&2; return 1; }
    done
  else
    mkdir -p "$dir/user/scripts"
    cat >"$dir/user/config.ini" <<EOF
[video]
fullscreen = false
screen_w = $w
screen_h = $h
minimum_fps = 10000
maximum_fps = 10000
vsync = false
[navigation]
startup_time_mode = preset
[main]
check_requirements = false
EOF
    cat >"$dir/user/scripts/start.ssc" <<EOF
core.output("sky");
core.setDate("${clock%Z}", "utc");
EOF
    "${offline[@]}" env HOME="$dir" $(hud "$dir/hud") stellarium --user-dir "$dir/user" --startup-script start.ssc --fov 60 \
      --latitude "+$lat" --longitude "+$lon" --altitude 50 >"$out" 2>"$dir/log" &
    pid=$!
    until grep -q "sky" "$dir/user/output.txt" 2>/dev/null; do
      sleep 0.01
      kill -0 "$pid" 2>/dev/null || { echo "stellarium ended early" >&2; tail "$dir/log" >&2; return 1; }
    done
  fi
  t1=$(now_ms)
  first=$((t1 - t0))
  sleep "$(awk -v t="$(now_ms)" -v s="$t0" 'BEGIN { d = 20 - (t - s) / 1000; print (d > 0 ? d : 0) }')"
  rss20=$(rss_mib "$pid")
  sleep 5
  local skip c0 c1
  skip=$(fps_lines "$dir/hud")
  c0=$(cpu_ticks "$pid")
  sleep 10
  c1=$(cpu_ticks "$pid")
  fps=$(fps_mean "$dir/hud" "$skip")
  cpu=$(awk -v a="$c0" -v b="$c1" -v f="$fps" -v hz="$hz" 'BEGIN { if (f > 0) printf "%.0f", (b - a) / hz * 1000 / (f * 10); else print -1 }')
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Stellarium's pan: zoom to 5 degrees, rows 5 degrees apart, 5 degrees of sky a step, one frame a step.
pan_stellarium() {
  local dir=$work/pan-$RANDOM pid
  mkdir -p "$dir/user/scripts"
  cat >"$dir/user/config.ini" <<EOF
[video]
fullscreen = false
screen_w = 1080
screen_h = 1920
[main]
check_requirements = false
EOF
  cat >"$dir/user/scripts/pan.ssc" <<EOF
core.setDate("${clock%Z}", "utc");
StelMovementMgr.zoomTo(5, 0);
for (var alt = -85; alt <= 85; alt += 5) {
  var step = 5 / Math.max(Math.cos(alt * Math.PI / 180), 0.05);
  for (var az = 0; az < 360; az += step) { core.moveToAltAzi(alt, az, 0); core.wait(0.017); }
}
core.wait(2);
core.output("panned");
EOF
  "${offline[@]}" env HOME="$dir" stellarium --user-dir "$dir/user" --startup-script pan.ssc --latitude "+$lat" --longitude "+$lon" >/dev/null 2>&1 &
  pid=$!
  until grep -q "panned" "$dir/user/output.txt" 2>/dev/null; do
    sleep 0.2
    kill -0 "$pid" 2>/dev/null || { echo "stellarium ended early" >&2; return 1; }
  done
  rss_mib "$pid"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

median() { tr ' ' '\n' <<<"$*" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A results
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load$(uptime | sed 's/.*load average//')"
echo "stellarium $(dpkg-query -W -f='${Version}' stellarium), $runs alternating runs per app and size, sky time $clock"
for size in 1080x1920 540x960; do
  w=${size%x*} h=${size#*x}
  for ((i = 0; i < runs; i++)); do
    for app in ${APPS:-orvanta stellarium}; do
      measure "$app" "$w" "$h"
      results[$app,$size,first]+="$first "
      results[$app,$size,rss20]+="$rss20 "
      results[$app,$size,fps]+="$fps "
      results[$app,$size,cpu]+="$cpu "
    done
  done
done
for size in 1080x1920 540x960; do
  for m in first rss20 fps cpu; do
    o=$(median ${results[orvanta,$size,$m]:-}) s=$(median ${results[stellarium,$size,$m]:-})
    printf '%-9s %-6s orvanta %-7s (%s) stellarium %-7s (%s) ratio %s\n' "$size" "$m" "$o" \
      "${results[orvanta,$size,$m]:-}" "$s" "${results[stellarium,$size,$m]:-}" \
      "$(awk -v a="$o" -v b="$s" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
  done
done
if [[ ${PAN:-0} == 1 ]]; then
  sp=$(pan_stellarium)
  op=$(SDL_VIDEODRIVER=offscreen "$build/bench/whole_app/bench_whole_app" --benchmark_filter=BM_ResidentMemory \
    --benchmark_format=json 2>/dev/null | awk -F': ' '/"rss_pan_mib"/ { gsub(/,/, "", $2); printf "%.0f", $2 }')
  echo "1080x1920 rss after the pan at 5 degrees: orvanta $op (in-process) stellarium $sp ratio $(awk -v a="$op" -v b="$sp" 'BEGIN { if (b > 0) printf "%.2f", a / b }')"
fi
