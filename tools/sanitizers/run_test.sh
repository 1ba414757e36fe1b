#!/usr/bin/env bash
# Runs one test program of the sanitizer build (CMakePresets.json, "asan": the tests' emulator).
#
# LeakSanitizer checks for leaks at exit from a tracer thread that stops every other thread and
# scans their memory. That tracer itself can die ("LeakSanitizer has encountered a fatal error",
# a fault of the sanitizer runtime of GCC 12 seen with the GL driver's threads), which says
# nothing about the test. Such a run is repeated once with the tracer's diagnostics on; if the
# tracer dies again, once more without the leak check, so that the test's own checks and
# ASan/UBSan still decide. A run that found leaks, or failed in any other way, is never repeated.
set -u

# Test discovery reads the listing: nothing may be added to it.
for a in "$@"; do
  [ "$a" = --gtest_list_tests ] && exec "$@"
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT

tracer_died() {
  grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
    ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log"
}

"$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
((rc != 0)) && tracer_died || exit "$rc"

echo "run_test.sh: LeakSanitizer's tracer died at exit; the test again, with its diagnostics"
: >"$log"
LSAN_OPTIONS="${LSAN_OPTIONS:-}:verbosity=1:log_threads=1" "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
((rc != 0)) && tracer_died || exit "$rc"

echo "run_test.sh: the tracer died again; the test once more without the leak check"
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" exec "$@"
