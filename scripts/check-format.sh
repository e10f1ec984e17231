#!/usr/bin/env bash
# Fails when clang-format would change a tracked C++ file, and names each such file.
# Usage: scripts/check-format.sh [source root]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"
command -v clang-format >/dev/null 2>&1 || { echo "format: clang-format is not installed" >&2; exit 1; }

# Tracked files when this is a checkout, every C++ file below the root otherwise.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list() { git ls-files -z -- '*.cpp' '*.h'; }
else
    list() { find . -type f \( -name '*.cpp' -o -name '*.h' \) -not -path './build/*' -print0; }
fi
# clang-format names every line it would change as "<file>:<line>:<col>: error: ..."; batches run in
# parallel, and a file that differs makes xargs fail, which the names below report.
bad=$(list | xargs -0 -r -n 64 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u) || true
if [ -n "$bad" ]; then
    printf '%s\n' "$bad" | sed 's/^/format: clang-format would change /'
    echo "format: $(printf '%s\n' "$bad" | wc -l) file(s); run clang-format -i on them"
    exit 1
fi
echo "format: every tracked C++ file is formatted"
