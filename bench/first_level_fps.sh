#!/usr/bin/env bash
# Frames a second of the real game program in the first level at 1280 x 800, with the renderer
# the game picks on this machine and with the other one, measured as a player sees them: the
# program in its window on a private X server (Xvfb, Mesa's OpenGL), in a temporary installation
# of the synthetic game data, the frame-rate cap off. Each run enters the first level, stays 35
# seconds, and reads the frame rate the game itself measured from the session log's 30-second
# state line; the two renderers take turns, ROUNDS times (default 2), and each one's figures are
# printed as a range. A benchmark and not a test: a busy machine gives lower figures.
#
# The renderers: `--renderer opengl` as the launcher starts the game (on a software rasteriser
# the game then draws with its own software renderer, and its log says so), and the other one:
# OpenGL kept with MORVATH_ALLOW_SOFTWARE_GL=1 where the game picked software, `--renderer
# software` where it picked OpenGL.
#
# Usage: bench/first_level_fps.sh <kelvarin> <write_synthetic_game_data> [ROUNDS]
# (build both with -DCMAKE_BUILD_TYPE=Release; needs Xvfb and xdotool)
set -euo pipefail
kelvarin=$1
writer=$2
rounds=${3:-2}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "first_level_fps.sh: $tool is not installed"; exit 1; }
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

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "first_level_fps.sh: Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$work/display")
export SDL_AUDIODRIVER=dummy

root=$work/game
mkdir -p "$root/decompilation/cpp/build" "$root/decompilation/user"
cp "$kelvarin" "$root/decompilation/cpp/build/kelvarin"
cp -r "$(dirname "$kelvarin")/shaders" "$root/decompilation/cpp/build/shaders"
"$writer" "$root" >/dev/null
printf 'fps 0\nvsync 0\n' >"$root/decompilation/user/settings.cfg"

# run [ENV=VALUE...] -- ARGUMENTS...: one run into the first level; prints "<fps>|<renderer line>".
run() {
  local env=()
  while [[ $1 != -- ]]; do env+=("$1"); shift; done
  shift
  rm -rf "$root/logs"
  env "${env[@]}" "$root/decompilation/cpp/build/kelvarin" "$@" >"$work/out" 2>&1 &
  pid=$!
  local window log=""
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Morvath: Brenvilled" | head -1)
  for _ in $(seq 300); do
    log=$(ls "$root"/logs/*/session.log 2>/dev/null | head -1) || true
    [[ -n $log ]] && grep -q "Now: Main menu" "$log" && break
    sleep 0.1
  done
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --delay 300 Return Return Return
  for _ in $(seq 450); do
    grep -q "  State: Campaign, level " "$log" 2>/dev/null && break
    sleep 0.1
  done
  local fps renderer
  fps=$(grep "  State: Campaign, level " "$log" | head -1 | sed -n 's/.* fps \([0-9]*\).*/\1/p')
  renderer=$(grep "  Renderer: " "$log" | sed 's/^[0-9:.]*  Renderer: //' | tr -d '\r')
  xdotool key alt+F4 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  echo "${fps:-?}|$renderer"
}

# Which renderer the game picks here.
picked=$(run -- --renderer opengl)
if [[ ${picked#*|} == software* ]]; then
  other_env=(MORVATH_ALLOW_SOFTWARE_GL=1) other_args=(--renderer opengl)
else
  other_env=() other_args=(--renderer software)
fi
declare -a picked_fps=("${picked%%|*}") other_fps=()
other=""
for ((round = 0; round < rounds; ++round)) do
  other=$(run "${other_env[@]}" -- "${other_args[@]}")
  other_fps+=("${other%%|*}")
  ((round + 1 < rounds)) || break
  again=$(run -- --renderer opengl)
  picked_fps+=("${again%%|*}")
done

range() { printf '%s\n' "$@" | sort -n | sed -n '1p;$p' | paste -sd- | sed 's/^\([0-9]*\)-\1$/\1/'; }
echo "first level, 1280 x 800, frame-rate cap off, $(nproc) cores"
echo "picked by the game: $(range "${picked_fps[@]}") frames/s  (Renderer: ${picked#*|})"
echo "the other:          $(range "${other_fps[@]}") frames/s  (Renderer: ${other#*|})"
