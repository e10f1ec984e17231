#!/usr/bin/env bash
# Fetches the font families of the six font choices into the given font assets folder
# (default build/fonts) under the relative paths the application names, plus the icon font.
set -euo pipefail
dest="${1:-build/fonts}"
cache="${NUV_FONT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nuvclinic-fonts}"
mkdir -p "$dest" "$cache"

# package | target folder | file stem | semi-bold suffix
fonts=(
  "ibm-plex-sans-arabic|plex-sans-arabic|IBMPlexSansArabic|SemiBold"
  "ibm-plex-serif|plex-serif|IBMPlexSerif|SemiBold"
  "source-serif-4|source-serif-4|SourceSerif4|Semibold"
  "noto-serif|noto-serif|NotoSerif|SemiBold"
  "noto-sans|noto-sans|NotoSans|SemiBold"
  "noto-naskh-arabic|noto-naskh-arabic|NotoNaskhArabic|SemiBold"
  "noto-sans-arabic|noto-sans-arabic|NotoSansArabic|SemiBold"
  "cairo|cairo|Cairo|SemiBold"
)

for row in "${fonts[@]}"; do
  IFS='|' read -r pkg folder stem semi <<<"$row"
  if [ -f "$dest/$folder/$stem-Bold.ttf" ] && [ -f "$dest/$folder/$stem-$semi.ttf" ] && [ -f "$dest/$folder/$stem-Regular.ttf" ]; then
    continue
  fi
  unpacked="$cache/$pkg"
  if [ ! -d "$unpacked/package" ]; then
    rm -rf "$unpacked" && mkdir -p "$unpacked"
    (cd "$unpacked" && npm pack --silent "@expo-google-fonts/$pkg" >/dev/null && tar xzf ./*.tgz)
  fi
  mkdir -p "$dest/$folder"
  for pair in "400Regular:Regular" "600SemiBold:$semi" "700Bold:Bold"; do
    weight="${pair%%:*}"; name="${pair##*:}"
    src=$(find "$unpacked/package/$weight" -maxdepth 1 -name '*.ttf' | head -n 1)
    [ -n "$src" ] || { echo "fetch-fonts: $pkg lacks $weight" >&2; exit 1; }
    cp "$src" "$dest/$folder/$stem-$name.ttf"
  done
done

# Icon font, addressed by Material Icons code points under the family NuvSymbols.
icons=/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
[ -f "$icons" ] || icons=$(find /usr/share/fonts -name 'MaterialIcons-Regular.ttf' | head -n 1)
[ -n "$icons" ] && [ -f "$icons" ] || { echo "fetch-fonts: MaterialIcons-Regular.ttf not found" >&2; exit 1; }
mkdir -p "$dest/nuv_ui"
cp "$icons" "$dest/nuv_ui/NuvSymbols.ttf"
echo "fonts ready in $dest"
