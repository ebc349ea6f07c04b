#!/usr/bin/env bash
# Installs what is missing, builds the three programs a user runs (the window, vellicor-conf and the
# administrator helper) optimised and without sanitizers in build-run/, and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/generator.sh
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DVELLICOR_SANITIZE=OFF -DVELLICOR_BUILD_BENCH=OFF >/dev/null
targets=(vellicor-conf vellicor-save-helper)
grep -q '^VELLICOR_BUILD_GUI:BOOL=ON$' build-run/CMakeCache.txt && targets+=(vellicor)
cmake --build build-run -j"$(nproc)" --target "${targets[@]}"
if [ -x build-run/src/app/vellicor ]; then
  exec build-run/src/app/vellicor "$@"
else
  exec build-run/src/cli/vellicor-conf --help
fi
