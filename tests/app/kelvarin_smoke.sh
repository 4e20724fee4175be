#!/usr/bin/env bash
# The real game program on SDL's dummy drivers, laid out in a temporary installation:
#  - without game data it names what is missing and how to import the disc, and exits with 1;
#  - on the synthetic installation it starts, draws frames, and a close request (SIGTERM, which
#    SDL hands to the window as a close) ends it in order: exit code 0, "Closed normally" in its
#    session log.
# Usage: kelvarin_smoke.sh <kelvarin> <write_synthetic_game_data>
set -euo pipefail
kelvarin=$1
writer=$2
root=$(mktemp -d)
pid=""
cleanup() {
  [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; [[ -f $root/out ]] && tail -n 20 "$root/out"; exit 1; }

program=$root/decompilation/cpp/build/kelvarin
mkdir -p "$(dirname "$program")" "$root/frames"
cp "$kelvarin" "$program"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# SDL's own libraries keep a few blocks for the life of the process.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1

code=0
"$program" >"$root/out" 2>&1 || code=$?
[[ $code == 1 ]] || fail "without game data the exit code was $code, not 1"
grep -q "No imported game disc was found" "$root/out" || fail "no missing-disc message"
grep -q "Missing: $root/GameData/PS1/CD" "$root/out" || fail "the message does not name the disc folder"
grep -q "launcher" "$root/out" || fail "the message does not say how to import the disc"

rm -rf "$root/logs"
"$writer" "$root"
cd "$root/frames"
SDL_VIDEO_DUMMY_SAVE_FRAMES=1 "$program" >"$root/out" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  compgen -G "$root/frames/*.bmp" >/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before it drew a frame"
  sleep 0.1
done
compgen -G "$root/frames/*.bmp" >/dev/null || fail "no frame was drawn within 30 s"
sleep 0.5
kill -TERM "$pid"
code=0
wait "$pid" || code=$?
pid=""
[[ $code == 0 ]] || fail "closing ended the program with $code, not 0"
log=$(ls "$root"/logs/*/session.log)
grep -q "Now: Main menu" "$log" || fail "the session log never saw the main menu"
[[ $(tail -n 1 "$log" | tr -d '\r') == *"  Closed normally" ]] || fail "the session log does not end with Closed normally"
echo "kelvarin started, drew $(ls "$root/frames" | wc -l) frames and closed normally"
