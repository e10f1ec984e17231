#!/usr/bin/env bash
# Installs what is missing, builds NUV Clinic and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake --preset default -DNUV_BUILD_TESTS=OFF -DNUV_BUILD_BENCH=OFF
export QT_RCC_SOURCE_DATE_OVERRIDE=1 SOURCE_DATE_EPOCH=1
cmake --build --preset default --target NUVClinic app
exec build/default/NUVClinic "$@"
