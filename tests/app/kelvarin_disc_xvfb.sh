#!/usr/bin/env bash
# A player's own disc, from dump to play: the synthetic installation's disc files become a BIN/CUE
# image (the data track in Mode 2 Form 1, then two CD audio tracks, each a tone: 440 Hz on track
# 2, the menu's music, and 660 Hz on track 3), the importer imports it into an empty game folder,
# and the game program started on what the import gave (no decoded stills, no level tables, no
# arenas) reaches its main menu and the first level on a private X server (Xvfb) with Mesa's
# OpenGL, and plays it: the frame it saves shows the level's walls and floor around the status
# panel, the session log names the missing briefing picture once and no error, and the game's
# sound, recorded through SDL's disk audio driver, holds the menu's music. Alt+F4 ends it with
# exit code 0. Screenshots and the recording are left in the output folder.
# Exit code 77 (skipped) when Xvfb, xdotool, ImageMagick or genisoimage is missing, unless
# MORVATH_REQUIRE_GL is set (CI), where that fails the test.
# Usage: kelvarin_disc_xvfb.sh <kelvarin> <write_synthetic_game_data> <output folder>
set -euo pipefail
kelvarin=$1
writer=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
for tool in Xvfb xdpyinfo xdotool convert genisoimage; do
  if ! command -v "$tool" >/dev/null; then
    [[ -n ${MORVATH_REQUIRE_GL:-} ]] && { echo "FAILED: $tool is not installed"; exit 1; }
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

source "$source/scripts/with-xvfb.sh"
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
name=import
fail() {
  echo "FAILED: $name: $*"
  exit 1
}

# The disc: the synthetic installation's disc folder with the console's boot file, as an image.
"$writer" "$work/synthetic" >/dev/null
tree=$work/synthetic/GameData/PS1/CD
printf 'BOOT = cdrom:\\QRZT_408.15;1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFFF0\r\n' >"$tree/SYSTEM.CNF"
mkdir -p "$work/dump"
genisoimage -quiet -l -no-pad -o "$work/dump/disc.iso" "$tree"
python3 -I "$source/tests/fixtures/iso_to_bincue.py" "$work/dump/disc.iso" "$work/dump/Morvath.bin" \
  "$work/dump/Morvath.cue" --tone 440:30 --tone 660:10
rm "$work/dump/disc.iso"

# An empty installation: the program, its shaders and the importer, where the launcher has them.
root=$work/game
mkdir -p "$root/decompilation/cpp/build" "$root/tools/package"
cp "$kelvarin" "$root/decompilation/cpp/build/kelvarin"
cp -r "$(dirname "$kelvarin")/shaders" "$root/decompilation/cpp/build/shaders"
cp "$source/tools/package/package_import.py" "$root/tools/package/"
python3 -I "$root/tools/package/package_import.py" --disc "$work/dump/Morvath.cue" >"$out/import.log" 2>&1 ||
  fail "the import failed: $(cat "$root/import_error.txt" 2>/dev/null)"
cp "$root/GameData/import-report.txt" "$out/"
[[ -f $root/GameData/PS1/Music/track02.wav && -f $root/GameData/PS1/Music/track03.wav ]] || fail "no music tracks"
[[ ! -e $root/GameData/PS1/Decoded && ! -e $root/GameData/PS1/level_music.txt ]] ||
  fail "the import made what it cannot make"
echo "imported: $(tr '\n' ';' <"$out/import-report.txt")"

# A private X server, larger than the window.
xvfb_start "$out/xvfb.log" 1600x1000x24 || fail "Xvfb did not start"
xvfb=$xvfb_pid
export DISPLAY=$xvfb_display
# SDL's disk driver writes the sound the game plays to a file, in real time.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$out/sound.raw LIBGL_ALWAYS_SOFTWARE=1
# Mesa, X and SDL keep blocks of their own for the life of the process.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1

# start, await, saved, region, panel, keys, finish and fail.
source "$here/game_window_checks.sh"

start disc --renderer dx11
sleep 4  # the menu's music plays
saved menu
keys Return Return Return
await "Now: Campaign, level "
sleep 5
saved level
panel
finish
grep -q "Briefing picture GameData/PS1/Decoded/COLONY.rgba is not installed" "$log" ||
  fail "the session log does not name the missing briefing picture"
! grep -q "ERROR: " "$log" || fail "errors were logged"

# The recording (signed 16-bit stereo at 44.1 kHz) holds the menu's 440 Hz tone: over at least
# two seconds of it, that tone carries most of the sound, and the tone of track 3 does not.
python3 -I - "$out/sound.raw" <<'EOF' || fail "the menu's music is not in the recorded sound"
import math, struct, sys
data = open(sys.argv[1], "rb").read()
left = struct.unpack(f"<{len(data) // 4 * 2}h", data[:len(data) // 4 * 4])[0::2]
window = 4410
def power(samples, hertz):
    k = 2 * math.cos(2 * math.pi * hertz / 44100)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2
tone_windows = 0
for at in range(0, len(left) - window, window):
    samples = left[at:at + window]
    energy = sum(x * x for x in samples)
    if energy < window * 100 ** 2:
        continue  # quieter than a tone one would hear
    share = power(samples, 440) * 2 / (window * energy)
    if share > 0.5 and power(samples, 660) * 2 / (window * energy) < 0.1:
        tone_windows += 1
seconds = len(left) / 44100
print(f"recorded {seconds:.1f} s of sound, {tone_windows / 10:.1f} s of it the menu's 440 Hz music")
sys.exit(0 if tone_windows >= 20 else 1)
EOF
echo "kelvarin played the first level from an imported BIN/CUE disc with its CD music, and closed normally"
