#!/usr/bin/env bash
# Installs what NUV Clinic needs on Debian 12: packages (SQLCipher from backports) and fonts.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"

sudo_() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# The backports source reuses the mirror this machine already uses for bookworm.
enable_backports() {
  local list=/etc/apt/sources.list.d/nuv-backports.sources
  [ -f "$list" ] && return 0
  local uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '/^URIs:/{u=$2} /^Suites:/{ if ($0 ~ /bookworm( |$)/ && u !~ /security/) {print u; exit} }' \
      /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1=="deb" && $3=="bookworm" {print $2; exit}' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || { echo "setup: no bookworm apt source found to copy" >&2; exit 1; }
  printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" | sudo_ tee "$list" >/dev/null
}

install_packages() {
  local pkgs
  pkgs=$(grep -vE '^\s*(#|$)' "$here/debian-packages.txt" | tr '\n' ' ')
  # npm fetches the fonts; a machine with its own Node.js already has it.
  command -v npm >/dev/null 2>&1 || pkgs="$pkgs npm"
  local missing=0
  for p in $pkgs libsqlcipher-dev; do dpkg -s "$p" >/dev/null 2>&1 || missing=1; done
  if [ "$missing" -eq 0 ] && pkg-config --atleast-version=3.46 sqlcipher 2>/dev/null; then return 0; fi
  enable_backports
  sudo_ apt-get update
  # shellcheck disable=SC2086
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $pkgs \
    libsqlcipher-dev/bookworm-backports
}

install_packages
[ "${NUV_SKIP_FONTS:-0}" = 1 ] || "$here/fetch-fonts.sh" "${NUV_FONT_DIR:-$root/build/fonts}"
