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
# The spooler tests send raw jobs through a real CUPS scheduler: start one (as root) when none answers.
cups_up() { lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; }
if [ "$(id -u)" -eq 0 ] && command -v cupsd >/dev/null 2>&1 && ! cups_up; then
    mkdir -p /run/cups && cupsd >/dev/null 2>&1 || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do cups_up && break; sleep 0.5; done
fi
xvfb-run -a ctest --preset "$preset" -j "$(nproc)"
