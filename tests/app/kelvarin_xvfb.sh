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

# start, await, saved, region, panel, keys, finish and fail.
source "$(dirname "$0")/game_window_checks.sh"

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
