#!/usr/bin/env bash
# Fails when a file of the application includes a header of a layer above its own.
# Usage: scripts/check-layers.sh [source root]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root/app"

# Each line: a top folder and the folders it may include besides itself (app_export.h and
# host_context.h are everyone's). Folders not listed here (the wiring in main.cpp) may include all.
rules='core:
data: core
net: sync session data core
sync: net session data core
session: net sync data core
print: net sync session data core
nuv_ui: core
ui: print net sync session data core nuv_ui'

dirs=$(printf '%s\n' "$rules" | cut -d: -f1 | while read -r d; do [ -d "$d" ] && echo "$d"; done)
# shellcheck disable=SC2086
grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' $dirs |
    awk -v rules="$rules" '
        BEGIN {
            n = split(rules, lines, "\n")
            for (i = 1; i <= n; i++) {
                split(lines[i], kv, ":")
                layer[kv[1]] = 1
                m = split(kv[2], ups, " ")
                for (j = 1; j <= m; j++) may[kv[1] " " ups[j]] = 1
            }
        }
        {
            file = $0; sub(/:.*/, "", file)
            rest = substr($0, length(file) + 2)
            line = rest; sub(/:.*/, "", line)
            target = rest; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
            own = file; sub(/\/.*/, "", own)
            top = target; sub(/\/.*/, "", top)
            if (top == target || !(top in layer) || top == own || ((own " " top) in may)) next
            printf "app/%s:%s: includes %s (%s is above %s)\n", file, line, target, top, own
            bad = 1
        }
        END {
            if (bad) exit 1
            print "layers: every include runs downward"
        }'
