#!/usr/bin/env bash
# Runs every test from scratch: the layer check, unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the same unit tests in an optimised build without sanitizers, a replay
# recorded by that (gcc) build played back by an optimised clang build and the other way round, the
# audio tests (the one thread of our own) under ThreadSanitizer,
# then the fuzz programs, side by side, each for a short, bounded time on its generated seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${MORVATH_FUZZ_SECONDS:-15}

bash scripts/install-deps.sh
python3 scripts/check-layers.py

rm -rf build/test build/release build/tsan build/fuzz build/replay-clang build/replay-cross
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVATH_SANITIZE=ON
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The GPU tests draw for real on Mesa's software rasteriser through surfaceless EGL (no display);
# here a missing EGL fails them instead of skipping them.
export MORVATH_REQUIRE_GL=1
ctest --test-dir build/test --output-on-failure -j "$jobs"

# The SDL2 window, display and pad smoke tests once more on a real X server (Xvfb), where the
# window system answers asynchronously. Leaks are checked by the run above on SDL's dummy driver;
# the X and D-Bus libraries keep blocks of their own for the life of the process.
MORVATH_SMOKE_VIDEO_DRIVER=x11 ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  bash scripts/with-xvfb.sh --screen 1280x1024x24 -- build/test/tests/platform_tests --gtest_filter='Sdl*'

# The launcher's window under a private X server: it opens, is painted, and closes cleanly;
# screenshots for a person to look at land in build/test/launcher-xvfb/.
bash tests/launcher/xvfb/launcher_window.sh build/test

# Two game programs in one co-op campaign over 127.0.0.1, each on its own private X server with
# the real transport program beside it: the invitation goes from one X clipboard to the other and
# both play 30 seconds of scripted keys. Screenshots and both session logs land in
# build/test/kelvarin-coop-xvfb/.
bash tests/app/kelvarin_coop_xvfb.sh build/test/game/decompilation/cpp/build/kelvarin \
  build/test/game/decompilation/cpp/build/MorvathCoopTransport build/test/tools/write_synthetic_game_data \
  build/test/kelvarin-coop-xvfb

# The same tests optimised, without sanitizers: a test that holds only while the optimiser
# leaves some code alone fails here.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVATH_BENCH=OFF
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

# Replays travel between players' copies, which may be built differently: a run recorded by the
# optimised gcc build above plays back bit-exactly in an optimised clang build and the other way
# round, and both builds record it alike. Of the clang build only the checking program is built.
CC=clang CXX=clang++ cmake -S . -B build/replay-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVATH_BENCH=OFF
cmake --build build/replay-clang -j "$jobs" --target replay_cross_check
build/release/tests/replay_cross_check record build/replay-cross/gcc
build/replay-clang/tests/replay_cross_check play build/replay-cross/gcc
build/replay-clang/tests/replay_cross_check record build/replay-cross/clang
build/release/tests/replay_cross_check play build/replay-cross/clang

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVATH_TSAN=ON -DMORVATH_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target audio_tests
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/audio_tests

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVATH_FUZZ=ON
cmake --build build/fuzz -j "$jobs"
build/fuzz/fuzz/make_fuzz_seeds build/fuzz/corpus

# The fuzz programs run side by side: at most one per core, and no more than the memory holds
# at each program's RSS limit. Each leaves its exit status beside its log; any failure fails the run.
rss_limit_mb=4096
available_kb=0
while read -r key value _; do
  [[ $key == MemAvailable: ]] && available_kb=$value
done </proc/meminfo
fuzz_jobs=$((available_kb / 1024 / rss_limit_mb))
((fuzz_jobs > jobs)) && fuzz_jobs=$jobs
((fuzz_jobs < 1)) && fuzz_jobs=1

run_fuzzer() {
  local program=$1 name corpus status=0
  name=$(basename "$program")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  "$program" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb="$rss_limit_mb" \
    -artifact_prefix="build/fuzz/$name-" "$corpus" >"build/fuzz/$name.log" 2>&1 || status=$?
  echo "$status" >"build/fuzz/$name.status"
}

programs=(build/fuzz/fuzz/fuzz_*)
echo "fuzzing ${#programs[@]} programs for ${fuzz_seconds}s each, $fuzz_jobs at a time"
running=0
for program in "${programs[@]}"; do
  if ((running >= fuzz_jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_fuzzer "$program" &
  running=$((running + 1))
done
wait

failed=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  status=$(cat "build/fuzz/$name.status" 2>/dev/null || echo missing)
  if [[ $status != 0 ]]; then
    echo "FAILED: $name (exit status $status)"; tail -n 40 "build/fuzz/$name.log"; failed=1
  else
    echo "passed: $name"
  fi
done
exit "$failed"
