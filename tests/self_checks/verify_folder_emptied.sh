#!/usr/bin/env bash
# verify_folder_emptied.sh FOLDER INSTALLATION: what the edit "leftover-files FOLDER" put into
# INSTALLATION's decompilation/reports/FOLDER before the run is gone after it.
folder=$1 root=$2
for file in leftover.txt decompilation/user/saves/slot2.sav; do
  if [[ -e $root/decompilation/reports/$folder/$file ]]; then
    echo "$folder/$file outlived the run" >&2
    exit 1
  fi
done
exit 0
