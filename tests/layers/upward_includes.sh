#!/usr/bin/env bash
# The layer check on a small tree of its own: each case adds one include and expects the check's
# verdict, so a rule that stops catching (or starts refusing) a case fails here.
# Usage: tests/layers/upward_includes.sh <source root>
set -uo pipefail
check="$1/scripts/check-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# Each case: including file | included header | the check's line, or "ok" when it must pass.
cases='sync/a.cpp|net/n.h|ok
session/a.cpp|sync/s.h|ok
session/a.cpp|net/n.h|ok
net/a.cpp|sync/s.h|app/net/a.cpp:1: includes sync/s.h (sync is above net)
net/a.cpp|session/p.h|app/net/a.cpp:1: includes session/p.h (session is above net)
sync/a.cpp|session/p.h|app/sync/a.cpp:1: includes session/p.h (session is above sync)
data/a.cpp|net/n.h|app/data/a.cpp:1: includes net/n.h (net is above data)
data/a.cpp|stand_in.h|ok
session/a.cpp|stand_in.h|ok
print/a.cpp|stand_in.h|ok
ui/a.cpp|stand_in.h|ok
core/a.cpp|stand_in.h|app/core/a.cpp:1: includes stand_in.h (platform is above core)
nuv_ui/a.cpp|stand_in.h|app/nuv_ui/a.cpp:1: includes stand_in.h (platform is above nuv_ui)
core/a.cpp|core/c.h|ok
core/own/a.cpp|stand_in.h|ok
ui/pages/a/a.cpp|ui/pages/b/b.h|ok
ui/pages/a/a.cpp|ui/parts/p.h|ok
ui/parts/a.cpp|ui/nav/n.h|ok
ui/parts/a.cpp|ui/pages/b/b.h|app/ui/parts/a.cpp:1: includes ui/pages/b/b.h (ui/pages is above ui/parts)
ui/quick/a.h|ui/pages/quick/q.h|app/ui/quick/a.h:1: includes ui/pages/quick/q.h (ui/pages is above ui/quick)
ui/a.cpp|ui/pages/b/b.h|app/ui/a.cpp:1: includes ui/pages/b/b.h (ui/pages is above ui)'

failed=0
while IFS='|' read -r file header want; do
    rm -rf "$tree/app" "$tree/platform"
    mkdir -p "$tree/app/core/own" "$tree/app/data" "$tree/app/net" "$tree/app/sync" "$tree/app/session" \
        "$tree/app/print" "$tree/app/nuv_ui" "$tree/app/ui/pages/a" "$tree/app/ui/parts" "$tree/app/ui/quick" \
        "$tree/platform"
    : >"$tree/platform/stand_in.h"
    # A neighbour of the same name is what a bare include finds first.
    : >"$tree/app/core/own/stand_in.h"
    printf '#include "%s"\n' "$header" >"$tree/app/$file"
    got=$(bash "$check" "$tree" 2>&1)
    rc=$?
    if [ "$want" = ok ]; then
        [ "$rc" -eq 0 ] || { echo "FAIL $file includes $header: refused: $got"; failed=1; }
    else
        [ "$rc" -ne 0 ] && [ "$got" = "$want" ] ||
            { echo "FAIL $file includes $header: want \"$want\", got ($rc) \"$got\""; failed=1; }
    fi
done <<<"$cases"
[ "$failed" -eq 0 ] && echo "layer check: every case as expected"
exit "$failed"
