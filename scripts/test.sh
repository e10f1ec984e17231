#!/usr/bin/env bash
# Installs what is missing, builds NUV Clinic and runs the whole test suite.
# Usage: scripts/test.sh [preset]   (default: "default"; "asan" runs the same suites under sanitizers)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-default}"
cd "$root"
bash scripts/setup.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
xvfb-run -a ctest --preset "$preset" -j "$(nproc)"
