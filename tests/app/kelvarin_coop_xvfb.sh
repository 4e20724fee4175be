#!/usr/bin/env bash
# Two players in one co-op campaign, end to end as people would play it: two game programs, each
# in its own installation of the synthetic game data and on its own X server (Xvfb), with the
# real co-op transport program beside each, on 127.0.0.1. The host hosts on a free TCP port and
# copies its invitation; the invitation goes from the host's clipboard to the guest's (xclip reads
# it on one display and offers it on the other, as a person would paste it into a chat); the
# guest pastes it, joins and says Ready; the host starts the session and confirms the brief. Both
# then play 30 seconds of scripted keys (xdotool): moving, strafing and firing. Each program ends
# with Alt+F4, exit code 0 and "Closed normally" (the guest first: the host's log then says the
# teammate left, with no error); each session log shows the co-op campaign still
# going after 30 seconds, with no error before the close, each player away from the start (play
# took the mouse on both sides, no click needed), and each window's picture changed during
# play. Screenshots of both windows (checked not to be blank) and the session logs are kept in the
# given folder.
# Exit code 77 (skipped) when Xvfb, xdotool, xclip or ImageMagick is missing, unless
# MORVATH_REQUIRE_GL is set (CI), where that fails the test.
# Usage: kelvarin_coop_xvfb.sh <kelvarin> <MorvathCoopTransport> <write_synthetic_game_data> <folder>
set -euo pipefail
kelvarin=$1
transport=$2
writer=$3
out=$4
play_seconds=${MORVATH_COOP_PLAY_SECONDS:-30}
for tool in Xvfb xdpyinfo xdotool xclip import convert compare python3; do
  if ! command -v "$tool" >/dev/null; then
    [[ -n ${MORVATH_REQUIRE_GL:-} ]] && { echo "FAILED: $tool is not installed"; exit 1; }
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

source "$(dirname "$0")/../../scripts/with-xvfb.sh"
work=$(mktemp -d)
declare -A xvfb=() pid=() display=() log=()
offer=""
cleanup() {
  local p
  for p in "${pid[@]}" $offer; do kill -9 "$p" 2>/dev/null || true; done
  [[ -z $offer ]] || wait "$offer" 2>/dev/null || true  # reaped quietly, not announced by the shell
  xvfb_stop "${xvfb[@]}"
  rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$out"
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
# Mesa, X and SDL keep blocks of their own for the life of the process.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1

# keep_logs: both session logs beside the screenshots, for a person to read.
keep_logs() {
  local side
  for side in host guest; do
    [[ -n ${log[$side]:-} && -f ${log[$side]} ]] && cp "${log[$side]}" "$out/$side-session.log"
  done
  return 0
}

fail() {
  echo "FAILED: $*"
  keep_logs
  local side
  for side in host guest; do
    [[ -f $out/$side.out ]] && { echo "--- $side output"; tail -n 20 "$out/$side.out"; }
    [[ -n ${log[$side]:-} && -f ${log[$side]} ]] && { echo "--- $side session log"; tail -n 30 "${log[$side]}"; }
  done
  exit 1
}

# A TCP port on 127.0.0.1 that nothing listens on now.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# install SIDE: an installation of its own (the program, the transport beside it, the synthetic
# data with all three Survival arenas, which the co-op build check reads) and an X server.
install() {
  local side=$1 root=$work/$1 arena
  mkdir -p "$root/decompilation/cpp/build"
  cp "$kelvarin" "$root/decompilation/cpp/build/kelvarin"
  cp "$transport" "$root/decompilation/cpp/build/MorvathCoopTransport"
  "$writer" "$root" >/dev/null
  for arena in SURVIVAL2 SURVIVAL3; do
    [[ -d $root/GameData/$arena ]] || cp -r "$root/GameData/SURVIVAL" "$root/GameData/$arena"
  done
  xvfb_start "$out/$side-xvfb.log" 1600x1000x24 || fail "$side: Xvfb did not start"
  xvfb[$side]=$xvfb_pid
  display[$side]=$xvfb_display
}

# start SIDE: the game on the side's display; waits for its window and the main menu.
start() {
  local side=$1 root=$work/$1 found=""
  DISPLAY=${display[$side]} "$root/decompilation/cpp/build/kelvarin" --renderer software >"$out/$side.out" 2>&1 &
  pid[$side]=$!
  found=$(DISPLAY=${display[$side]} timeout 60 xdotool search --sync --onlyvisible --name "^Morvath: Brenvilled" | head -1) || true
  [[ -n $found ]] || fail "$side: no game window"
  for _ in $(seq 300); do
    log[$side]=$(ls "$root"/logs/*/session.log 2>/dev/null | head -1) || true
    [[ -n ${log[$side]} ]] && break
    sleep 0.1
  done
  await "$side" "Now: Main menu"
  # The short start-up movies play out; the long intro is skipped with Escape, once it has
  # played long enough to take the key.
  local movies=$root/decompilation/reports/movie-playback.log
  for _ in $(seq 600); do
    grep -q "Playing INTRO" "$movies" 2>/dev/null && break
    kill -0 "${pid[$side]}" 2>/dev/null || fail "$side ended before its intro"
    sleep 0.1
  done
  grep -q "Playing INTRO" "$movies" || fail "$side: the intro did not start within 60 s"
  sleep 1
  keys "$side" Escape
  sleep 1
}

# await SIDE TEXT: waits up to 60 s for the text in the side's session log.
await() {
  local side=$1 text=$2
  for _ in $(seq 600); do
    grep -q "$text" "${log[$side]}" 2>/dev/null && return 0
    kill -0 "${pid[$side]}" 2>/dev/null || fail "$side ended before its log said \"$text\""
    sleep 0.1
  done
  fail "$side: the log did not say \"$text\" within 60 s"
}

# keys SIDE KEY...: typed into the side's window, given the focus on its display.
keys() {
  local side=$1
  shift
  DISPLAY=${display[$side]} timeout 10 xdotool search --onlyvisible --name "^Morvath: Brenvilled" windowfocus --sync \
    2>/dev/null || true
  DISPLAY=${display[$side]} timeout 30 xdotool key --delay 120 "$@" 2>/dev/null || true
}

# type_port SIDE: the co-op screen's TCP port row (the sixth) set to $port; back on the first row.
type_port() {
  local side=$1 digits=()
  local i
  for ((i = 0; i < ${#port}; i++)); do digits+=("${port:i:1}"); done
  keys "$side" Down Down Down Down Down Return BackSpace BackSpace BackSpace BackSpace BackSpace "${digits[@]}" Return \
    Up Up Up Up Up
}

# picture SIDE FILE: a screenshot of the side's window. The window is looked up again each time,
# and import may take 20 s at most: given a window that is gone, import grabs the X server and
# waits for a click instead of failing.
picture() {
  local side=$1 shot=$2 id
  for _ in 1 2 3; do
    id=$(DISPLAY=${display[$side]} timeout 10 xdotool search --onlyvisible --name "^Morvath: Brenvilled" | head -1) || true
    [[ -n $id ]] && DISPLAY=${display[$side]} timeout 20 import -window "$id" "$shot" 2>/dev/null && return 0
    rm -f "$shot"
    sleep 1
  done
  return 1
}

# varied FILE: true when the picture is not one flat colour.
varied() { [[ $(convert "$1" -colorspace Gray -format "%[fx:standard_deviation>0.03]" info:) == 1 ]]; }

# in_play FILE: true when the picture shows play: the status panel's ammunition box (panel 14,211
# .. 144,229, scaled by 800 / 240) is black right of its digits, where the brief shows its picture.
in_play() { [[ $(convert "$1" -crop 266x24+200+735 +repage -format "%[fx:maxima<0.05]" info:) == 1 ]]; }

# shoot SIDE SHOT: a screenshot of the side's window, checked to be the window's size and not blank.
shoot() {
  local side=$1 shot=$out/$1-$2.png size
  picture "$side" "$shot" || fail "$side: no screenshot of the window"
  size=$(convert "$shot" -format "%wx%h" info:)
  [[ $size == 1280x800 ]] || fail "$side: the window is $size, not 1280x800"
  varied "$shot" || fail "$side: the window looks blank ($shot)"
  echo "screenshot: $shot"
}

# play SIDE SECONDS PATTERN...: holds each pattern's keys for a while, in turn, until the time is
# up; a pattern is keys joined by "+" (w, s, a, d move, space fires).
play() {
  local side=$1 seconds=$2
  shift 2
  local end=$((SECONDS + seconds)) pattern key
  keys "$side"
  export DISPLAY=${display[$side]}
  while ((SECONDS < end)); do
    for pattern in "$@"; do
      ((SECONDS < end)) || break
      for key in ${pattern//+/ }; do xdotool keydown "$key" 2>/dev/null || true; done
      sleep 0.7
      for key in ${pattern//+/ }; do xdotool keyup "$key" 2>/dev/null || true; done
      sleep 0.1
    done
  done
}

# finish SIDE: Alt+F4 closes the game, which ends with exit code 0 and "Closed normally".
finish() {
  local side=$1 code=0
  keys "$side" alt+F4
  for _ in $(seq 150); do kill -0 "${pid[$side]}" 2>/dev/null || break; sleep 0.1; done
  kill -0 "${pid[$side]}" 2>/dev/null && fail "$side: Alt+F4 did not close the game"
  wait "${pid[$side]}" || code=$?
  unset "pid[$side]"
  [[ $code == 0 ]] || fail "$side: the game ended with $code, not 0"
  [[ $(tail -n 1 "${log[$side]}" | tr -d '\r') == *"  Closed normally" ]] ||
    fail "$side: the session log does not end with Closed normally"
}

# clipboard SIDE: the text on the side's clipboard, empty when there is none.
clipboard() { DISPLAY=${display[$1]} timeout 5 xclip -o -selection clipboard 2>/dev/null || true; }

install host
install guest
start host
start guest

# The host: Online Co-Op (the fourth row of the main menu), its port, Host game.
keys host Down Down Down Return
type_port host
keys host Return
# Copy invitation code, the lobby's second row, once the transport has made the invitation.
invitation=""
keys host Down
for _ in $(seq 60); do
  keys host Return
  invitation=$(clipboard host)
  [[ ${#invitation} == 88 ]] && break
  sleep 0.5
done
[[ ${#invitation} == 88 ]] || fail "host: no invitation on the clipboard (\"$invitation\")"
keys host Up
shoot host lobby

# Handed over: offered on the guest's display's clipboard.
printf '%s' "$invitation" | DISPLAY=${display[guest]} xclip -quiet -i -selection clipboard >/dev/null 2>&1 &
offer=$!
for _ in $(seq 50); do [[ $(clipboard guest) == "$invitation" ]] && break; sleep 0.1; done
[[ $(clipboard guest) == "$invitation" ]] || fail "guest: the invitation is not on its clipboard"

# The guest: Online Co-Op, its port, Paste invitation code (third row), Join game (fourth).
keys guest Down Down Down Return
type_port guest
keys guest Down Down Return Down Return
# Ready, again until the host's Start takes: Ready waits for the teammate's hello, Start for Ready.
# Ready until the host's Start takes (the host's log names the campaign within a second).
started() { grep -q "Now: Co-op campaign, level " "${log[host]}"; }
for _ in $(seq 30); do
  keys guest Return
  sleep 0.5
  started && break
  keys host Return
  for _ in $(seq 40); do started && break; sleep 0.1; done
  started && break
done
await host "Now: Co-op campaign, level "
# The brief: the first Enter shows it whole, the second starts play for both. An Enter in play
# does nothing, so Enter goes on until the host's brief page has given way to the world.
for _ in $(seq 10); do
  sleep 1
  keys host Return
  sleep 1
  picture host "$work/brief.png" && in_play "$work/brief.png" && break
done
await guest "Now: Co-op campaign, level "
shoot host brief-over
shoot guest brief-over

# Both play: the host walks and strafes, the guest strafes and backs off, both firing.
play host "$play_seconds" w+space d w+space a s &
host_play=$!
play guest "$play_seconds" a+space w d+space s &
guest_play=$!
sleep $((play_seconds / 2))
shoot host play
shoot guest play
wait "$host_play" "$guest_play"

# Still in the session: each log's state line, written 30 s after the campaign began, names it
# again; neither program has stopped the session.
for side in host guest; do
  await "$side" "  State: Co-op campaign, level "
  ! grep -q "ERROR: " "${log[$side]}" || fail "$side: errors were logged before the end"
done
# Each side's keys moved its player, with no click into the window first: play took the mouse on
# both sides when it started. Both start on the synthetic first mission's start, 0,0,-512.
for side in host guest; do
  position=$(grep -E "  State: Co-op campaign" "${log[$side]}" | tail -n 1 | sed -n 's/.*| position \([-0-9,]*\) .*/\1/p')
  [[ -n $position ]] || fail "$side: no position in the state line"
  [[ $position != 0,0,-512 ]] || fail "$side: the player never left the start; the keys did not reach play"
done
# The players moved and the world went on: each window's picture changed during play.
for side in host guest; do
  changed=$(compare -metric AE "$out/$side-brief-over.png" "$out/$side-play.png" null: 2>&1 || true)
  ((${changed%% *} > 1000)) || fail "$side: the picture hardly changed during play ($changed pixels)"
done
finish guest
# The guest left on purpose: the host logs it as a plain line, not as an error.
await host "  co-op session ended: the teammate left"
! grep -q "ERROR: " "${log[host]}" || fail "host: the teammate's leaving was logged as an error"
finish host
keep_logs

for side in host guest; do
  echo "$side session log: $(grep -E "  (Now|State): Co-op campaign" "${log[$side]}" | tr -d '\r' | tail -n 1)"
done
echo "host and guest played the co-op campaign for ${play_seconds}s over 127.0.0.1:$port and closed normally"
