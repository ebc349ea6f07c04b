#!/usr/bin/env bash
# Configures and builds the tests' build: Debug with AddressSanitizer and UBSan, every target, in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/generator.sh
# Line tables only (-g1): the sanitizers' reports still name file and line, and the build takes about a
# tenth less time than with full debug information. Pass -DCMAKE_CXX_FLAGS_DEBUG=-g for a debugger's build.
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" -DCMAKE_CXX_FLAGS_DEBUG=-g1 "$@" >/dev/null
cmake --build build -j"$(nproc)"
