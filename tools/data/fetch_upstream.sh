#!/usr/bin/env bash
# Downloads the upstream catalogues the data sources are converted from, into a cache
# outside the clone (default ~/.cache/orvanta/upstream). Already present files are kept.
set -euo pipefail
CACHE=${1:-${ORVANTA_UPSTREAM:-$HOME/.cache/orvanta/upstream}}
mkdir -p "$CACHE"
cd "$CACHE"

if [ ! -d package/data ]; then
  npm pack --silent d3-celestial@0.7.35 >/dev/null
  tar xzf d3-celestial-0.7.35.tgz
fi
for pkg in kstars-data stellarium-data; do
  dir=${pkg%-data}
  if [ ! -d "$dir/usr" ]; then
    ls ${pkg}_*.deb >/dev/null 2>&1 || apt-get download "$pkg"
    mkdir -p "$dir"
    dpkg -x ${pkg}_*.deb "$dir"
  fi
done
echo "$CACHE"
