#!/usr/bin/env bash
# Installs the built tree into a prefix of its own and checks what a Linux desktop needs there: the
# command, the program with its library, the desktop entry and its icon; then starts the installed
# program, which must find its library and draw its first frame.
# Usage: tests/install/install_layout.sh <build folder>
set -uo pipefail
build="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fault "cmake --install failed"
fi

for file in bin/NUVClinic libexec/nuvclinic/NUVClinic libexec/nuvclinic/data/app.so \
    libexec/nuvclinic/data/assets/ref/drugs.json libexec/nuvclinic/data/assets/ref/icd10.json \
    share/applications/nuvclinic.desktop share/icons/hicolor/scalable/apps/nuvclinic.svg; do
    [ -e "$prefix/$file" ] || fault "$file is not installed"
done
[ -x "$prefix/bin/NUVClinic" ] || fault "bin/NUVClinic does not run"

entry="$prefix/share/applications/nuvclinic.desktop"
if [ -f "$entry" ]; then
    if command -v desktop-file-validate >/dev/null; then
        # Hints are advice; errors and warnings are faults.
        said=$(desktop-file-validate "$entry" 2>&1 | grep -v ': hint: ')
        [ -z "$said" ] || fault "desktop-file-validate: $said"
    fi
    # The fields a menu needs, checked whether or not the validator is there.
    [ "$(head -n1 "$entry")" = "[Desktop Entry]" ] || fault "the entry does not open with [Desktop Entry]"
    for field in "Type=Application" "Name=NUV Clinic" "Exec=NUVClinic" "Icon=nuvclinic"; do
        grep -qxF "$field" "$entry" || fault "the entry lacks $field"
    done
    grep -qE '^Categories=([A-Za-z]+;)+$' "$entry" || fault "the entry has no categories list"
    # The command and the icon it names are the ones installed.
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -e "$prefix/bin/$exec_name" ] || fault "Exec names $exec_name, not installed in bin"
    icon_name=$(sed -n 's/^Icon=//p' "$entry")
    ls "$prefix"/share/icons/hicolor/*/apps/"$icon_name".* >/dev/null 2>&1 || fault "no icon named $icon_name"
fi

if [ -x "$prefix/bin/NUVClinic" ]; then
    home="$work/home"
    mkdir -p "$home/run" "$home/tmp" && chmod 700 "$home/run"
    # Started from elsewhere, as a menu starts it, with nothing of the build tree around.
    said=$(cd "$work" && XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" LOCALAPPDATA="$home/local" \
        TMPDIR="$home/tmp" NUV_REPORT_FIRST_FRAME=1 NUV_EXIT_AFTER_FIRST_FRAME=1 \
        timeout 60 "$prefix/bin/NUVClinic" 2>&1)
    code=$?
    [ "$code" -eq 0 ] || fault "the installed program ended with $code: $said"
    grep -q "first-frame-ms" <<<"$said" || fault "the installed program drew no first frame: $said"
fi

[ "$faults" -eq 0 ] && echo "installed layout ok"
exit $((faults > 0))
