#!/usr/bin/env bash
# The real game program on a private X server (Xvfb) with Mesa's software OpenGL, in a temporary
# installation of the synthetic game data (as write_synthetic_game_data writes it for a player
# without a disc), played as a person would:
#  - with --renderer opengl and MORVATH_ALLOW_SOFTWARE_GL=1 (Mesa's OpenGL here is llvmpipe, a
#    software rasteriser the game would otherwise pass over) it draws through the GPU renderer on
#    OpenGL: the window opens, the main menu is reached and shown, key presses start the first
#    level, which is played for ten seconds, Print Screen has the renderer save the frame it
#    shows, and the session log names the OpenGL renderer; its head names the GPU and the
#    screen's size;
#  - with --renderer opengl alone it chooses its own software renderer over llvmpipe and the
#    session log's renderer line says why;
#  - with --renderer software it draws in software on a window made without OpenGL, the menu
#    and the first level, saved the same way;
#  - with --renderer opengl and no shader files the GPU renderer gives way to software on the
#    window made for OpenGL, with the error line in the session log, and the game goes on;
# and each time Alt+F4 (xdotool) ends it with exit code 0 and "Closed normally". The pictures are
# the frames the game saves itself (Print Screen): each the window's size and not blank, and the
# level's showing its walls and floor around the HUD's status panel, which stands where the panel
# fixture's pieces put it. They are kept as PNG in the screenshot folder for a person to look at.
# (No window grab from outside: ImageMagick's import, which grabbed the window before, now and
# again hung for good on the X server with the game waiting behind it.)
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick is missing, unless MORVATH_REQUIRE_GL
# is set (CI), where that fails the test.
# Usage: kelvarin_xvfb.sh <kelvarin> <write_synthetic_game_data> <screenshot folder>
set -euo pipefail
kelvarin=$1
writer=$2
out=$3
for tool in Xvfb xdpyinfo xdotool convert; do
  if ! command -v "$tool" >/dev/null; then
    [[ -n ${MORVATH_REQUIRE_GL:-} ]] && { echo "FAILED: $tool is not installed"; exit 1; }
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

source "$(dirname "$0")/../../scripts/with-xvfb.sh"
work=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
  [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null
  xvfb_stop "$xvfb"
  rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$out"
mkdir -p "$out"

# A private X server. The screen is larger than the window so that a window of the wrong size shows.
xvfb_start "$out/xvfb.log" 1600x1000x24 || { echo "FAILED: Xvfb did not start"; exit 1; }
xvfb=$xvfb_pid
export DISPLAY=$xvfb_display
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
# Mesa, X and SDL keep blocks of their own for the life of the process.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1

# An installation: the program and (unless told otherwise) its shaders, and the synthetic data.
root=$work/game
mkdir -p "$root/decompilation/cpp/build"
cp "$kelvarin" "$root/decompilation/cpp/build/kelvarin"
"$writer" "$root" >/dev/null
shaders=$(dirname "$kelvarin")/shaders

fail() {
  echo "FAILED: $name: $*"
  [[ -f $out/$name.out ]] && tail -n 20 "$out/$name.out"
  [[ -n ${log:-} && -f $log ]] && tail -n 20 "$log"
  exit 1
}

# start NAME ARGUMENTS...: starts the game and waits for its window ($window) and the main menu;
# the session log is $log.
start() {
  name=$1
  shift
  rm -rf "$root/logs"
  "$root/decompilation/cpp/build/kelvarin" "$@" >"$out/$name.out" 2>&1 &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Morvath: Brenvilled v0.9.1-beta\$" | head -1) || true
  [[ -n $window ]] || fail "no game window"
  log=""
  for _ in $(seq 300); do
    log=$(ls "$root"/logs/*/session.log 2>/dev/null | head -1) || true
    [[ -n $log ]] && break
    sleep 0.1
  done
  await "Now: Main menu"
}

# await TEXT: waits up to 30 s for the text in the session log.
await() {
  for _ in $(seq 300); do
    grep -q "$1" "$log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended before the log said \"$1\""
    sleep 0.1
  done
  grep -q "$1" "$log" || fail "the log did not say \"$1\" within 30 s"
  sleep 1  # a few frames are shown
}

# saved SHOT: Print Screen, which has the game save the next frame it shows, HUD and all, through
# its renderer (the GPU renderer's own screenshot, or the software picture) under
# <root>/screenshots. The picture, kept as $shot ($out/$name-SHOT.png), must be the window's size
# (the screen is larger, so a window of the wrong size shows) and not blank.
saved() {
  shot=$out/$name-$1.png
  local bmp="" bytes=$((54 + 1280 * 800 * 4))
  rm -rf "$root/screenshots"
  keys Print
  for _ in $(seq 100); do
    bmp=$(ls "$root"/screenshots/*.bmp 2>/dev/null | head -1) || true
    [[ -n $bmp && $(stat -c %s "$bmp") == "$bytes" ]] && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended before it saved the screenshot"
    sleep 0.1
  done
  [[ -n $bmp && $(stat -c %s "$bmp") == "$bytes" ]] || fail "no 1280 x 800 screenshot saved within 10 s"
  convert "$bmp" -alpha off "$shot"
  echo "saved by the game: $shot"
  [[ $(region 1280x800+0+0 "standard_deviation>0.03") == 1 ]] || fail "the saved frame looks blank ($shot)"
}

# region GEOMETRY FX: the value of the ImageMagick expression FX over that part of $shot.
region() { convert "$shot" -crop "$1" +repage -format "%[fx:$2]" info:; }

# panel: the last saved picture shows the HUD's status panel over a world that can be seen. The
# panel is 320 x 240 scaled by 800 / 240, its columns 0..144 at the left edge. The ammunition box
# (panel 14,211 .. 144,229) is opaque black right of its digits; the bar piece's top row (panel
# y 211, x 14..80) is the fixture's colour 14, (28, 17, 6) of 31, that is (230, 139, 49).
panel() {
  [[ $(region 266x24+200+735 "maxima<0.05") == 1 ]] || fail "no black ammunition box of the status panel ($shot)"
  [[ $(region 200x2+50+704 "mean.r>0.8 && mean.g>0.45 && mean.g<0.65 && mean.b<0.3") == 1 ]] ||
    fail "no ammunition bar of the status panel at its place ($shot)"
  # Just above the box the level's floor and walls are seen, not the dark of the distance fade.
  [[ $(region 266x30+200+640 "mean>0.1") == 1 ]] || fail "the world above the status panel is dark ($shot)"
}

# keys KEY...: typed on the keyboard (XTEST) into the game window, which has the focus.
keys() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  # The window may be gone before the last key is let go.
  xdotool key --delay 150 "$@" 2>/dev/null || true
}

# finish: Alt+F4 closes the game, which ends with exit code 0 and "Closed normally".
finish() {
  keys alt+F4
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "Alt+F4 did not close the game"
  local code=0
  wait "$pid" || code=$?
  pid=""
  [[ $code == 0 ]] || fail "the game ended with $code, not 0"
  [[ $(tail -n 1 "$log" | tr -d '\r') == *"  Closed normally" ]] || fail "the session log does not end with Closed normally"
}

cp -r "$shaders" "$root/decompilation/cpp/build/shaders"
MORVATH_ALLOW_SOFTWARE_GL=1 start opengl --renderer opengl
saved menu
# Start, the first difficulty, past the brief: the level is played.
keys Return Return Return
await "Now: Campaign, level "
sleep 10
saved level
panel
finish
grep -q "  Renderer: OpenGL " "$log" || fail "the session log does not name the OpenGL renderer"
grep "  Renderer: " "$log" | sed 's/^[0-9:.]*  /session log: /'
! grep -q "ERROR: " "$log" || fail "errors were logged"
grep -q "^Initializing backend 0" "$root/decompilation/reports/gpu-backend.log" || fail "no gpu-backend.log"
grep -q "^GPU: llvmpipe" "$log" || fail "the session log's head does not name the GPU"
grep -q "^Display: 1600x1000" "$log" || fail "the session log's head does not give the screen's size"

start software-gl --renderer opengl
saved menu
finish
grep -q "  Renderer: software (OpenGL llvmpipe .* is a software rasteriser, .*MORVATH_ALLOW_SOFTWARE_GL=1 keeps OpenGL)" "$log" ||
  fail "the session log does not say why the software renderer draws"
grep "  Renderer: " "$log" | sed 's/^[0-9:.]*  /session log: /'
! grep -q "ERROR: " "$log" || fail "errors were logged"

start software --renderer software
saved menu
keys Return Return Return
await "Now: Campaign, level "
saved level
panel
finish
grep -q "  Renderer: software" "$log" || fail "the session log does not say the software renderer draws"
! grep -q "ERROR: " "$log" || fail "errors were logged"

rm -rf "$root/decompilation/cpp/build/shaders"
MORVATH_ALLOW_SOFTWARE_GL=1 start no-shaders --renderer opengl
saved menu
finish
grep -q "GPU renderer cannot start: Missing GPU shader: " "$log" || fail "the missing shader is not named"
grep -q "ERROR: GPU renderer unavailable (requested backend 0); using software" "$log" || fail "no error line"
grep -q "  Renderer: software" "$log" || fail "the session log does not say the software renderer draws"

echo "kelvarin drew its main menu and the first level through OpenGL and in software, and closed normally each time"
