#!/usr/bin/env bash
# Fails when a file of the application includes a header of a layer above its own, or when a file of
# ui outside ui/pages includes a screen's header.
# Usage: scripts/check-layers.sh [source root]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root/app"

# Each line: a top folder and the folders it may include besides itself (app_export.h and
# host_context.h are everyone's). Folders not listed here (the wiring in main.cpp) may include all.
# Within the link, session uses sync and sync uses net, never back. "platform" stands for the
# headers of the top-level platform/ folder, which app_data links and everything above it sees.
rules='core:
data: core platform
net: data core platform
sync: net data core platform
session: sync net data core platform
print: net sync session data core platform
nuv_ui: core
ui: print net sync session data core platform nuv_ui'
# platform/'s headers are included by bare name (its folder is on the include path).
platform_headers=$(cd "$root/platform" && ls -- *.h | tr '\n' ' ')

dirs=$(printf '%s\n' "$rules" | cut -d: -f1 | while read -r d; do [ -d "$d" ] && echo "$d"; done)
# shellcheck disable=SC2086
grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' $dirs |
    awk -v rules="$rules" -v platform_headers="$platform_headers" '
        BEGIN {
            m = split(platform_headers, hs, " ")
            for (j = 1; j <= m; j++) platform_header[hs[j]] = 1
            layer["platform"] = 1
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
            # A bare name is a platform header unless the including file has a neighbour of that name.
            dir = file; sub(/\/[^\/]*$/, "", dir)
            if (top == target && (target in platform_header) && system("test -e \"" dir "/" target "\"") != 0)
                top = "platform"
            # Inside ui, the screens stand above the shared parts, flows and rules: a file outside
            # ui/pages reaches a screen through a route (ui/quick/quick_screens.h), never its header.
            if (own == "ui" && top == "ui" && target ~ /^ui\/pages\// && file !~ /^ui\/pages\//) {
                dir = file; sub(/\/[^\/]*$/, "", dir)
                printf "app/%s:%s: includes %s (ui/pages is above %s)\n", file, line, target, dir
                bad = 1
                next
            }
            if (top == target || !(top in layer) || top == own || ((own " " top) in may)) next
            printf "app/%s:%s: includes %s (%s is above %s)\n", file, line, target, top, own
            bad = 1
        }
        END {
            if (bad) exit 1
            print "layers: every include runs downward"
        }'
