#!/usr/bin/env bash
# Runs the launcher's window under a private X server as a player would: it opens, shows each
# state, offers the two renderers this build has (the mouse wheel over the list steps through
# them, and launcher.cfg follows), opens the README beside it with the desktop's opener (a
# stand-in xdg-open on the search path) and says so when there is none, takes a disc image
# dropped on it and imports it (with a stand-in importer), asks before closing during the import,
# and closes as a window manager's close button makes it close.
# Screenshots are kept for a person to look at. Fails when a window does not open, looks blank,
# logs a GTK warning or does not end with the expected exit code.
# Usage: tests/launcher/xvfb/launcher_window.sh BUILD_DIR   (screenshots: BUILD_DIR/launcher-xvfb/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
out=$build/launcher-xvfb
rm -rf "$out"
mkdir -p "$out"
source "$here/../../../scripts/with-xvfb.sh"
work=$(mktemp -d)
xvfb=""
cleanup() {
  xvfb_stop "$xvfb"
  rm -rf "$work"
}
trap cleanup EXIT

xvfb_start "$out/xvfb.log" 1280x800x24 || { echo "launcher_window.sh: Xvfb did not start"; exit 1; }
xvfb=$xvfb_pid
export DISPLAY=$xvfb_display
# GTK and its libraries keep their caches until the process ends: not leaks of ours.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export NO_AT_BRIDGE=1

# A package folder: the launcher beside a game folder with a stand-in game program.
package() {
  local dir=$work/$1
  mkdir -p "$dir/game/decompilation/cpp/build"
  cp "$build/launcher" "$dir/launcher"
  cp "$build/README.md" "$dir/README.md"
  printf '#!/bin/sh\nexit 0\n' >"$dir/game/decompilation/cpp/build/kelvarin"
  chmod +x "$dir/game/decompilation/cpp/build/kelvarin"
  echo "$dir"
}

# start NAME PACKAGE TITLE: starts the launcher and waits for its window ($pid, $window).
start() {
  name=$1
  "$2/launcher" >"$out/$name.log" 2>&1 &
  pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$3\$" | head -1) || true
  if [[ -z $window ]]; then
    kill "$pid" 2>/dev/null
    echo "FAILED: $name: no window \"$3\""
    cat "$out/$name.log"
    exit 1
  fi
  sleep 0.7  # the first frames are painted
}

# shoot SHOT [any-corner]: a screenshot of the screen, checked not to be blank and, unless told
# otherwise, to show the launcher's background in the window's corner.
shoot() {
  local shot=$out/$1.png spread corner
  import -window root "$shot"
  spread=$(convert "$shot" -crop 900x460+0+0 -colorspace Gray -format "%[fx:standard_deviation>0.05]" info:)
  [[ $spread == 1 ]] || { echo "FAILED: $1: the window looks blank"; exit 1; }
  if [[ ${2:-} != any-corner ]]; then
    corner=$(convert "$shot" -format "%[pixel:p{4,4}]" info:)
    [[ $corner == "srgb(10,16,13)" ]] || { echo "FAILED: $1: the background is $corner"; exit 1; }
  fi
  echo "screenshot: $shot"
}

close() { python3 -I "$here/close_window.py" "$window"; }

# click X Y [BUTTON]: the mouse at that point of the launcher's window, and a click there.
click() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; sleep 0.4; }

# finish EXIT_CODE: the launcher ended with this code and GTK logged nothing.
finish() {
  local status=0
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "FAILED: $name: the window did not close"
    exit 1
  fi
  wait "$pid" || status=$?
  if [[ $status != "$1" ]]; then
    echo "FAILED: $name: exit code $status, expected $1"
    cat "$out/$name.log"
    exit 1
  fi
  if grep -E "CRITICAL|WARNING|ERROR" "$out/$name.log"; then
    echo "FAILED: $name: GTK complained"
    exit 1
  fi
  echo "passed: $name"
}

launcher_title="Morvath: Brenvilled v0.9.1-beta - Launcher"

# A fresh package: nothing imported yet.
start not-imported "$(package fresh)" "$launcher_title"
shoot not-imported
close
finish 0

# An imported disc, with Software chosen earlier.
ready=$(package ready)
mkdir -p "$ready/game/GameData/PS1/CD"
echo imported >"$ready/game/GameData/package-ready.txt"
echo executable >"$ready/game/GameData/PS1/CD/QRZT_408.15"
printf '1\n' >"$ready/game/launcher.cfg"
start ready "$ready" "$launcher_title"
shoot ready
close
finish 0
[[ $(cat "$ready/game/launcher.cfg") == 1 ]] || { echo "FAILED: ready: launcher.cfg changed"; exit 1; }

# The renderer list holds OpenGL and Software, nothing more: the wheel over it steps from one to
# the other and stops at either end, and each choice is written to launcher.cfg at once. The
# README button hands README.md, beside the launcher, to the desktop's opener.
renderers=$(package renderers)
mkdir -p "$work/opener"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s"\n' "$work/opened.txt" >"$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"
PATH="$work/opener:$PATH" start renderers "$renderers" "$launcher_title"
config() { cat "$renderers/game/launcher.cfg" 2>/dev/null; }
click 343 174 5
click 343 174 5
[[ $(config) == 1 ]] || { echo "FAILED: renderers: after two steps down launcher.cfg holds \"$(config)\", not 1"; exit 1; }
click 343 174 4
[[ $(config) == 0 ]] || { echo "FAILED: renderers: one step up does not choose OpenGL (\"$(config)\")"; exit 1; }
click 343 174
shoot renderer-list any-corner
xdotool key Escape
sleep 0.3
click 813 172
for _ in $(seq 50); do [[ -s $work/opened.txt ]] && break; sleep 0.1; done
[[ $(cat "$work/opened.txt" 2>/dev/null) == "$renderers/README.md" ]] ||
  { echo "FAILED: renderers: the opener got \"$(cat "$work/opened.txt" 2>/dev/null)\", not the README"; exit 1; }
# Without the README the launcher says where it belongs.
rm "$renderers/README.md"
click 813 172
sleep 0.5
shoot readme-missing any-corner
xdotool key Return
sleep 0.3
close
finish 0

# Two files dropped on the window, a disc image first: the first is imported. The importer (a stand-in that reports 42 % and waits on a
# helper of its own) runs; closing asks first, and Yes ends the importer with its helper.
importing=$(package importing)
mkdir -p "$importing/game/tools/package" "$work/Disc Images"
touch "$work/Disc Images/Morvath.cue" "$work/Disc Images/Other.bin"
printf '%s\n' \
  'import pathlib, subprocess, sys, time' \
  'game = pathlib.Path(__file__).resolve().parents[2]' \
  'helper = subprocess.Popen(["sleep", "600"])' \
  '(game / "arguments.txt").write_text(" ".join(sys.argv[1:]) + f" isolated={sys.flags.isolated}")' \
  '(game / "import_progress.txt").write_text("42\nCopying the disc'"'"'s files... 3 of 7")' \
  '(game / "helper.pid").write_text(str(helper.pid))' \
  'time.sleep(600)' >"$importing/game/tools/package/package_import.py"
start importing "$importing" "$launcher_title"
/usr/bin/python3 "$here/drag_file.py" "$work/Disc Images/Morvath.cue" "$work/Disc Images/Other.bin" \
  >"$out/drag.log" 2>&1 &
drag=$!
timeout 20 xdotool search --sync --onlyvisible --name "^drag source\$" >/dev/null
sleep 0.5
xdotool mousemove 1180 740 mousedown 1
for xy in "1100 700" "800 500" "450 300"; do
  sleep 0.2
  xdotool mousemove $xy
done
sleep 0.3
xdotool mouseup 1
for _ in $(seq 100); do [[ -s $importing/game/helper.pid ]] && break; sleep 0.1; done
sleep 0.5  # a timer tick shows the progress
kill "$drag"
shoot importing
arguments=$(cat "$importing/game/arguments.txt" 2>/dev/null || true)
[[ $arguments == "--disc $work/Disc Images/Morvath.cue isolated=1" ]] ||
  { echo "FAILED: importing: the importer got \"$arguments\""; exit 1; }
close
sleep 0.7
shoot close-question
xdotool key alt+y
finish 0
helper=$(cat "$importing/game/helper.pid")
state=""
for _ in $(seq 50); do
  state=$(cut -d' ' -f3 "/proc/$helper/stat" 2>/dev/null || true)
  [[ -z $state || $state == Z ]] && break
  sleep 0.1
done
[[ -z $state || $state == Z ]] || { echo "FAILED: importing: the importer's helper outlived the launcher"; exit 1; }

# A launcher without its game folder: only the error box, then exit code 1.
missing=$work/missing
mkdir -p "$missing"
cp "$build/launcher" "$missing/launcher"
start missing-game "$missing" "Morvath: Brenvilled v0.9.1-beta"
shoot missing-game any-corner
close
finish 1
