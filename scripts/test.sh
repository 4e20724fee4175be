#!/usr/bin/env bash
# Runs every test from scratch: unit tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzz program for a short, bounded time on its generated seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${MORVATH_FUZZ_SECONDS:-15}

bash scripts/install-deps.sh

rm -rf build/test build/fuzz
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVATH_SANITIZE=ON
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVATH_FUZZ=ON
cmake --build build/fuzz -j "$jobs"
build/fuzz/fuzz/make_fuzz_seeds build/fuzz/corpus
failed=0
for program in build/fuzz/fuzz/fuzz_*; do
  name=$(basename "$program")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  echo "fuzzing $name for ${fuzz_seconds}s"
  if ! "$program" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 \
       -artifact_prefix="build/fuzz/$name-" "$corpus" >"build/fuzz/$name.log" 2>&1; then
    echo "FAILED: $name"; tail -n 40 "build/fuzz/$name.log"; failed=1
  fi
done
exit "$failed"
