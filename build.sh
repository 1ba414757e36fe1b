#!/usr/bin/env bash
# Orvanta's one entry point for set-up, build, run and test on Debian 12.
#   ./build.sh run [app options...]   set up, build, start the app
#   ./build.sh test                   set up, build, run every test
#   ./build.sh asan                   the tests again, built with ASan and UBSan (build-asan/)
#   ./build.sh fuzz [seconds] [targets...]   the fuzz targets over their corpora (fuzz/README.md)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD=${ORVANTA_BUILD_DIR:-$ROOT/build}
# Several checkouts building at once share the cores: ORVANTA_JOBS caps each.
JOBS=${ORVANTA_JOBS:-$(nproc)}

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libgl1-mesa-dri libegl1-mesa
  libglm-dev libstb-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-wqy-microhei
  libcurl4-openssl-dev ca-certificates nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev
  liberfa-dev libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  python3 python3-ephem python3-sgp4 espeak-ng clang-format
  libwebkit2gtk-4.1-dev libxtst-dev xvfb
)

# Only the sanitizer and fuzz commands need these.
FUZZ_PACKAGES=(clang libclang-rt-dev llvm)

setup() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "build.sh: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  # Pictures (planet maps, constellation art, nebulae) come from Debian's data packages;
  # the app runs without them, so a failure here is not fatal.
  if [ -x tools/art/fetch_art.sh ]; then
    tools/art/fetch_art.sh "${ART_DIR:-$BUILD/assets}" || echo "build.sh: pictures not prepared; the sky draws without them"
  fi
}

build() {
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$BUILD" -j"$JOBS"
}

cmd=${1:-run}
shift || true
case "$cmd" in
  run)
    setup; build
    exec "$BUILD/src/orvanta" "$@"
    ;;
  test)
    setup; build
    cd "$BUILD"
    exec ctest --output-on-failure -j"$JOBS" --timeout 600
    ;;
  asan)
    ART_DIR=$ROOT/build-asan/assets setup
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
    [ -f "$ROOT/build-asan/build.ninja" ] || cmake --preset asan
    cmake --build --preset asan -j"$JOBS"
    exec ctest --preset asan -j"$JOBS"
    ;;
  fuzz)
    setup "${FUZZ_PACKAGES[@]}"
    exec fuzz/run.sh "$@"
    ;;
  *)
    echo "usage: ./build.sh run [options] | ./build.sh test | ./build.sh asan | ./build.sh fuzz [seconds] [targets]" >&2
    exit 2
    ;;
esac
