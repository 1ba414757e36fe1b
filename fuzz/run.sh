#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) and runs each over its corpus.
#   fuzz/run.sh [seconds per target] [target...]     default: 20 s, every target
# Environment: ORVANTA_JOBS (build jobs), ORVANTA_FUZZ_FORKS (processes per target, default 1),
# ORVANTA_FUZZ_RUNS (stop each target after that many executions instead of at the time),
# ORVANTA_FUZZ_BUILD_DIR (default build-fuzz). Exits non-zero on the first finding; the input
# that found it is kept under <build>/findings/. See fuzz/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${ORVANTA_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
JOBS=${ORVANTA_JOBS:-$(nproc)}
FORKS=${ORVANTA_FUZZ_FORKS:-1}
SECONDS_EACH=${1:-20}
shift || true

export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_FUZZ=ON
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi
# Only the targets and the libraries they link: the app itself is not needed here.
cmake --build "$BUILD" -j"$JOBS" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
mkdir -p "$BUILD/findings" "$BUILD/logs"
status=0
for t in "${targets[@]}"; do
  work="$BUILD/corpus/$t"
  mkdir -p "$work"
  log="$BUILD/logs/$t.log"
  fork=()
  ((FORKS > 1)) && fork=(-fork="$FORKS" -ignore_crashes=0)
  [ -n "${ORVANTA_FUZZ_RUNS:-}" ] && fork+=(-runs="$ORVANTA_FUZZ_RUNS")
  echo "fuzz: $t for ${SECONDS_EACH} s (log $log)"
  # The first folder gathers what the run finds new; the committed seeds stay as they are.
  if "$BUILD/fuzz/$t" "${fork[@]}" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$BUILD/findings/$t-" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(grep -ho 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
    # With -fork the parent prints the total as "#N" in its last status line instead.
    ((runs > 0)) || runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
    echo "fuzz: $t: ${runs:-?} runs, no finding"
  else
    echo "fuzz: $t: FINDING (see $log and $BUILD/findings/)" >&2
    tail -40 "$log" >&2
    status=1
  fi
done
exit $status
