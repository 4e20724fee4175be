#!/usr/bin/env bash
# The game program's peak memory as a player sees it: the real kelvarin on a private X server
# (Xvfb, Mesa's software OpenGL), in a fresh installation of the synthetic game data, started as a
# player starts it, taken to the main menu and then into the first level (Start, the first
# difficulty, past the brief), where it plays for a while with keys held (walking, turning,
# firing). Its peak resident size (VmHWM of /proc/<pid>/status) is read at the menu and again in
# the level, once for each renderer: the default, software and the GPU renderer on OpenGL. Goal: under
# 200 MB in the level. (program_start_bench measures the start on SDL's dummy driver, which holds
# no X or GL libraries and no window.)
# Exit status: 0 when every run stays under the goal, 1 when one does not, 2 when a run fails.
# Usage: peak_memory_xvfb.sh <kelvarin> <write_synthetic_game_data> [seconds in the level, default 15]
set -euo pipefail
kelvarin=$(realpath "$1")
writer=$(realpath "$2")
play_seconds=${3:-15}
goal_mb=200
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "cannot measure: $tool is not installed"; exit 2; }
done

work=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
  [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "cannot measure: Xvfb did not start"; exit 2; }
export DISPLAY=:$(cat "$work/display")
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1

root=$work/game
mkdir -p "$root/decompilation/cpp/build"
cp "$kelvarin" "$root/decompilation/cpp/build/kelvarin"
[[ -d $(dirname "$kelvarin")/shaders ]] && cp -r "$(dirname "$kelvarin")/shaders" "$root/decompilation/cpp/build/shaders"
"$writer" "$root" >/dev/null

fail() {
  echo "FAILED: $*"
  [[ -n ${log:-} && -f $log ]] && tail -n 20 "$log"
  exit 2
}

# await TEXT: waits up to 60 s for the text in the session log.
await() {
  for _ in $(seq 600); do
    grep -q "$1" "$log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended before the log said \"$1\""
    sleep 0.1
  done
  fail "the log did not say \"$1\" within 60 s"
}

keys() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --delay 150 "$@" 2>/dev/null || true
}

# peak: the program's VmHWM in MB.
peak() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }

missed=0
measure() {
  local name=$1 menu level
  shift
  rm -rf "$root/logs"
  "$root/decompilation/cpp/build/kelvarin" "$@" >"$work/$name.out" 2>&1 &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Morvath: Brenvilled" | head -1) || true
  [[ -n $window ]] || fail "$name: no game window"
  log=""
  for _ in $(seq 300); do
    log=$(ls "$root"/logs/*/session.log 2>/dev/null | head -1) || true
    [[ -n $log ]] && break
    sleep 0.1
  done
  await "Now: Main menu"
  sleep 2
  menu=$(peak)
  keys Return Return Return
  await "Now: Campaign, level "
  # Walking, turning and firing, so that the level's enemies, shots and sounds come into play.
  local until=$((SECONDS + play_seconds))
  while ((SECONDS < until)); do
    xdotool keydown Up keydown Left keydown ctrl 2>/dev/null || true
    sleep 1
    xdotool keyup Left keydown Right 2>/dev/null || true
    sleep 1
    xdotool keyup Right keyup Up keyup ctrl 2>/dev/null || true
  done
  level=$(peak)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  local renderer
  renderer=$(grep -o "  Renderer: .*" "$log" | head -1 | sed 's/^  Renderer: //')
  local verdict="under the goal"
  if awk -v v="$level" -v g="$goal_mb" 'BEGIN { exit !(v >= g) }'; then
    verdict="OVER the goal of $goal_mb MB"
    missed=1
  fi
  printf "%-10s %-28s peak at the menu %7s MB, in the first level %7s MB (%s)\n" "$name" "($renderer)" "$menu" "$level" "$verdict"
}

measure default
measure software --renderer software
measure opengl --renderer dx11
exit $missed
