# The game program in one installation, played on the X server of $DISPLAY as a person would:
# sourced by the scripts that start it. The caller sets $root (the installation: the program in
# decompilation/cpp/build/) and $out (where outputs and screenshots go); the functions keep the
# running game's process id in $pid, its window in $window and its session log in $log, and
# `fail` ends the script with the game's last output and log lines.

fail() {
  echo "FAILED: $name: $*"
  [[ -f $out/$name.out ]] && tail -n 20 "$out/$name.out"
  [[ -n ${log:-} && -f $log ]] && tail -n 20 "$log"
  exit 1
}

# start NAME ARGUMENTS...: starts the game and waits for its window ($window) and the main menu,
# past the start-up movies; the session log is $log.
start() {
  name=$1
  shift
  rm -rf "$root/logs" "$root/decompilation/reports/movie-playback.log"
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
  skip_intro
}

# skip_intro: when the installation has an intro, the short start-up movies play out and the
# long intro is skipped with Escape, as a person would, once it has played long enough to take
# the key.
skip_intro() {
  [[ -f $root/GameData/PS1/Movies/INTRO.fmv ]] || return 0
  local movies=$root/decompilation/reports/movie-playback.log
  for _ in $(seq 300); do
    grep -q "Playing INTRO" "$movies" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its intro"
    sleep 0.1
  done
  grep -q "Playing INTRO" "$movies" || fail "the intro did not start within 30 s"
  sleep 1
  keys Escape
  sleep 1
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
