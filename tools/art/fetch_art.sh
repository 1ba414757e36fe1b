#!/usr/bin/env bash
# Prepares the pictures the sky draws (not committed) from Debian's stellarium-data package:
#   tools/art/fetch_art.sh ASSETS_DIR
# Layout written under ASSETS_DIR/art (a resource folder: paths below are resource paths):
#   Illustrations/<file>.png   constellation art, <file> = ConstellationName.FileName
#   Nebula/<file>.png          nebula pictures,   <file> = Nebula.ImageURL
#   starTex/<name>.png         planet maps by Chinese body name (日 水星 ... 冥王星 月)
#   starTexSmall/<name>.png    the same at most 256 pixels wide
#   Textures/milkyway.png      the Milky Way panorama (equirectangular, galactic)
#   SerchIcon/<name>.png       round pictures of the bodies, made from the maps (make_planet_icons.py)
#   Textures/earthmap.png      a world map (equirectangular, 1024 x 512)
#   Textures/saturn_rings.png  the radial profile of Saturn's rings (one row, inner edge first)
# The download is cached in ~/.cache/orvanta (ORVANTA_CACHE), so a second run is quick.
# Without network it says so and exits 0: the app then draws without pictures.
set -uo pipefail

ASSETS=${1:?usage: fetch_art.sh ASSETS_DIR}
CACHE=${ORVANTA_CACHE:-$HOME/.cache/orvanta}
PKG=stellarium-data
WORK="$CACHE/art"
ROOT="$WORK/stellarium/usr/share/stellarium"
ART="$ASSETS/art"

say() { echo "fetch_art: $*"; }

mkdir -p "$WORK" "$ART" || { say "cannot create $WORK or $ART"; exit 0; }

if [ ! -d "$ROOT/skycultures" ]; then
  deb=$(ls "$WORK"/${PKG}_*.deb "$CACHE"/upstream/${PKG}_*.deb 2>/dev/null | head -n1)
  if [ -z "$deb" ]; then
    say "downloading $PKG (about 250 MB, once)"
    if ! (cd "$WORK" && apt-get download "$PKG" >/dev/null 2>&1); then
      say "could not download $PKG (no network or package lists); the sky draws without pictures"
      exit 0
    fi
    deb=$(ls "$WORK"/${PKG}_*.deb | head -n1)
  fi
  rm -rf "$WORK/stellarium.tmp"
  if ! dpkg -x "$deb" "$WORK/stellarium.tmp"; then
    say "could not unpack $deb; the sky draws without pictures"
    rm -rf "$WORK/stellarium.tmp"
    exit 0
  fi
  mv "$WORK/stellarium.tmp" "$WORK/stellarium"
fi

# Copies only what is missing or older, so a second run does nearly nothing.
put() { cp -u "$1" "$2" 2>/dev/null || say "could not copy $1"; }

scale_to() {  # scale_to SRC DST WIDTH
  if command -v convert >/dev/null 2>&1; then
    [ "$2" -nt "$1" ] || convert "$1" -resize "$3x>" "$2" 2>/dev/null || put "$1" "$2"
  else
    put "$1" "$2"
  fi
}

mkdir -p "$ART/Illustrations" "$ART/Nebula" "$ART/starTex" "$ART/starTexSmall" "$ART/Textures"

n=0
while read -r _abbr file _rest; do
  [ -n "${file:-}" ] && [ -f "$ROOT/skycultures/western/$file" ] || continue
  put "$ROOT/skycultures/western/$file" "$ART/Illustrations/$file"
  n=$((n + 1))
done < "$ROOT/skycultures/western/constellationsart.fab"
say "$n constellation pictures"

n=0
for f in "$ROOT"/nebulae/default/*.png; do
  put "$f" "$ART/Nebula/$(basename "$f")"
  n=$((n + 1))
done
say "$n nebula pictures"

declare -A BODIES=([日]=sun [水星]=mercury [金星]=venus [火星]=mars [木星]=jupiter [土星]=saturn
                   [天王星]=uranus [海王星]=neptune [冥王星]=pluto [月]=moon)
for name in "${!BODIES[@]}"; do
  src="$ROOT/textures/${BODIES[$name]}.png"
  [ -f "$src" ] || { say "no map for $name"; continue; }
  put "$src" "$ART/starTex/$name.png"
  scale_to "$src" "$ART/starTexSmall/$name.png" 256
done
say "planet maps in $ART/starTex and $ART/starTexSmall"
# Round pictures of the bodies for the search rows and the information page (SerchIcon/<name>).
/usr/bin/python3 "$(dirname "$0")/make_planet_icons.py" "$ART" || say "body pictures not made; the kind's picture stands in"

[ -f "$ROOT/textures/milkyway.png" ] && put "$ROOT/textures/milkyway.png" "$ART/Textures/milkyway.png"
# The side menu's world map and the rings of Saturn's 3D view.
[ -f "$ROOT/textures/earth_cmap.png" ] && put "$ROOT/textures/earth_cmap.png" "$ART/Textures/earthmap.png"
[ -f "$ROOT/textures/saturn_rings_radial.png" ] && put "$ROOT/textures/saturn_rings_radial.png" "$ART/Textures/saturn_rings.png"

# Credits travel with the pictures.
[ -f "$ROOT/../doc/$PKG/copyright" ] && put "$ROOT/../doc/$PKG/copyright" "$ART/COPYRIGHT-stellarium-data"
say "done: $ART"
exit 0
