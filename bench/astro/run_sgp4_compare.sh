#!/usr/bin/env bash
# SGP4 speed of the app against satellite.js on gpredict's element sets.
# Everything fetched goes to ~/.cache/orvanta (never into the repository):
#   gpredict's satellites.dat (Debian package, unpacked), converted to OMM JSON by python-sgp4,
#   satellite.js from the npm registry.
# Usage: bench/astro/run_sgp4_compare.sh [build folder]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build}
CACHE=${ORVANTA_CACHE:-$HOME/.cache/orvanta}
mkdir -p "$CACHE"
DAT=$CACHE/gpredict/usr/share/gpredict/data/satdata/satellites.dat
if [ ! -f "$DAT" ]; then
  (cd "$CACHE" && apt-get download gpredict && dpkg -x gpredict_*.deb gpredict)
fi
OMM=$CACHE/gpredict_omm.json
[ -f "$OMM" ] || /usr/bin/python3 "$ROOT/tools/fixtures/gpredict_sets.py" "$DAT" "$OMM"
if [ ! -d "$CACHE/satjs/node_modules/satellite.js" ]; then
  mkdir -p "$CACHE/satjs"
  (cd "$CACHE/satjs" && npm install --silent --no-audit --no-fund satellite.js)
fi
echo "== satellite.js $(node -p "require('$CACHE/satjs/node_modules/satellite.js/package.json').version") (node $(node --version))"
node "$ROOT/bench/astro/sgp4_satellitejs.mjs" "$CACHE/satjs/node_modules" "$OMM"
echo "== orvanta"
ORVANTA_GPREDICT_OMM=$OMM "$BUILD/bench/astro/bench_astro" --benchmark_filter='Sgp4|Satellite' --benchmark_min_time=0.5
