#!/usr/bin/env bash
# Installs what is missing, builds NUV Clinic and runs the whole test suite.
# Usage: scripts/test.sh [preset]   (default: "test", optimised without debug information; "asan" runs
# the same suites under the address and undefined-behaviour sanitizers)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-test}"
cd "$root"
bash scripts/setup.sh
# Resources built from the same files are the same bytes in every clone, so the cache serves them.
export QT_RCC_SOURCE_DATE_OVERRIDE=1 SOURCE_DATE_EPOCH=1
cmake --preset "$preset"
cmake --build --preset "$preset"
xvfb-run -a ctest --preset "$preset" -j "$(nproc)"
