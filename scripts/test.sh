#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"

# The fuzz targets for a short while each (10 s, or VELLICOR_FUZZ_SECONDS), where clang and its
# libFuzzer are installed.
cd ..
if command -v clang++ >/dev/null && ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  bash scripts/fuzz.sh "${VELLICOR_FUZZ_SECONDS:-10}"
else
  echo "fuzz: clang or libFuzzer not installed, fuzzing skipped"
fi
