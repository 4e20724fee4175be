#!/usr/bin/env bash
# Shows that the SDL smoke stage of scripts/test.sh (the SDL tests on a private Xvfb) holds: runs
# it ROUNDS times in a row, then COPIES copies side by side, and counts the passes. Not part of
# CI. The output of each failed run is kept in BUILD_DIR/sdl-smoke-loop/.
# Usage: tests/scripts/sdl_smoke_xvfb_loop.sh BUILD_DIR [ROUNDS (50)] [COPIES (16)]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
rounds=${2:-50}
copies=${3:-16}
out=$build/sdl-smoke-loop
rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export MORVATH_REQUIRE_GL=1 MORVATH_SMOKE_VIDEO_DRIVER=x11

# run NAME: the stage once; its output is kept only when it fails.
run() {
  local log=$out/$1.log
  if bash "$root/scripts/with-xvfb.sh" --screen 1280x1024x24 -- "$build/tests/platform_tests" \
    --gtest_filter='Sdl*' >"$log" 2>&1; then
    rm -f "$log"
    return 0
  fi
  return 1
}

in_row=0
for ((i = 1; i <= rounds; i++)); do
  if run "row-$i"; then in_row=$((in_row + 1)); else echo "in a row: run $i failed ($out/row-$i.log)"; fi
done
echo "in a row: $in_row of $rounds passed"

pids=()
for ((i = 1; i <= copies; i++)); do
  run "side-$i" &
  pids+=($!)
done
side=0
for ((i = 1; i <= copies; i++)); do
  if wait "${pids[i - 1]}"; then side=$((side + 1)); else echo "side by side: copy $i failed ($out/side-$i.log)"; fi
done
echo "side by side: $side of $copies passed"
((in_row == rounds && side == copies))
