#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for N seconds (default 30), all at
# once, starting from the kept corpus. New inputs go to build-fuzz/corpus/<target>; a crash input is
# written to build-fuzz/crashes/ and makes the script fail: copy it into tests/fuzz/corpus/<target>/
# once fixed, so the unit tests replay it.
# Usage: scripts/fuzz.sh [seconds] [target...]   (targets: untouched write model)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(untouched write model)

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, fuzzing skipped" >&2
  exit 0
fi
source scripts/generator.sh
# Line tables only (-gline-tables-only): a finding's report still names file and line.
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" -DVELLICOR_BUILD_FUZZ=ON \
  -DVELLICOR_SANITIZE=OFF -DVELLICOR_BUILD_GUI=OFF -DVELLICOR_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p build-fuzz/crashes
# The checks write their scratch files to TMPDIR: memory, where there is some, keeps the disk out of it.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
pids=()
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  build-fuzz/tests/fuzz/fuzz_"$target" "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target" \
    -max_total_time="$seconds" -max_len=16384 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/crashes/$target-" >"build-fuzz/fuzz-$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${targets[$i]}: $(grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec' \
      "build-fuzz/fuzz-${targets[$i]}.log" | tr -s ' ' | tr '\n' ' ')"
  else
    status=1
    echo "fuzz ${targets[$i]}: FAILED, see build-fuzz/fuzz-${targets[$i]}.log and build-fuzz/crashes/" >&2
    grep -E 'property broken|ERROR: ' "build-fuzz/fuzz-${targets[$i]}.log" | head -5 >&2 || true
  fi
done
exit $status
