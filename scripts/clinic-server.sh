#!/usr/bin/env bash
# Starts the clinic server stand-in on loopback with a sample clinic and its users, building it first
# when needed (it is built with the tests, preset "test"). Arguments go to the program: --port N,
# --state FILE (keeps its records in FILE across a restart).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
export QT_RCC_SOURCE_DATE_OVERRIDE=1 SOURCE_DATE_EPOCH=1
[ -f build/test/build.ninja ] || cmake --preset test
cmake --build --preset test --target clinic_server
exec build/test/tests/clinic_server "$@"
