#!/usr/bin/env bash
# Configures and builds the tests' build: Debug with AddressSanitizer and UBSan, every target, in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" "$@" >/dev/null
cmake --build build -j"$(nproc)"
