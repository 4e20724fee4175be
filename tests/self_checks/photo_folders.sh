#!/usr/bin/env bash
# What a photo check leaves behind in its installation (the last argument), after a run prepared
# with the edit tool's player-photo:
#   photo_folders.sh <edit tool> <photos> <installation>
# The player's screenshots folder holds exactly the photo it was prepared with, byte for byte (the
# check added, changed and removed nothing there), and the check's own folder
# decompilation/reports/photo_mode_photos holds <photos> complete 640 x 480 photos (0: no folder).
set -uo pipefail
[[ $# == 3 ]] || { echo "usage: photo_folders.sh <edit tool> <photos> <installation>" >&2; exit 2; }
tool=$1 photos=$2 root=$3

expected=$(mktemp -d) || exit 1
trap 'rm -rf -- "$expected"' EXIT
"$tool" "$expected" player-photo || exit 1
if ! diff -r -- "$expected/screenshots" "$root/screenshots"; then
  echo "the player's screenshots folder changed"
  exit 1
fi

own=$root/decompilation/reports/photo_mode_photos
if [[ $photos == 0 ]]; then
  [[ ! -e $own ]] || { echo "$own exists"; exit 1; }
  exit 0
fi
shopt -s nullglob
files=("$own"/*)
[[ ${#files[@]} == "$photos" ]] || { echo "$own holds ${#files[@]} files, not $photos"; exit 1; }
for file in "${files[@]}"; do
  [[ $file == *.bmp && $(stat -c %s "$file") == 1228854 && $(head -c 2 "$file") == BM ]] ||
    { echo "$file is no complete 640 x 480 photo"; exit 1; }
done
exit 0
