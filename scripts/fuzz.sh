#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs them.
#   scripts/fuzz.sh [seconds] [target...]
# seconds: run time per target (default 600); targets: names of fuzz/corpus/
# folders (default: all of them, one after the other).
# New corpus entries and findings go to ${VRD_FUZZ_WORK:-$HOME/.cache/vrd-fuzz},
# never into the checkout; each run starts from the checked-in corpus, the
# regression files and what earlier runs kept there.
# Environment: VRD_FUZZ_JOBS (build jobs, default 3).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
shift || true
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
work="${VRD_FUZZ_WORK:-$HOME/.cache/vrd-fuzz}"
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVRD_BUILD_TESTS=OFF -DVRD_BUILD_FUZZERS=ON > /dev/null
cmake --build "$build" -j "${VRD_FUZZ_JOBS:-3}" --target "${targets[@]/#/vrd_fuzz_}"

for target in "${targets[@]}"; do
  corpus="$work/corpus/$target"
  findings="$work/findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "== $target: $seconds s, corpus $corpus"
  # libFuzzer adds new inputs to the first folder only; it refuses missing ones.
  seeds=()
  for dir in "$root/fuzz/corpus/$target" "$root/fuzz/regressions/$target"; do
    [[ -d "$dir" ]] && seeds+=("$dir")
  done
  "$build/bin/vrd_fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" 2>&1 |
    grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|Done |stat::|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' || true
done
