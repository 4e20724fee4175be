#!/usr/bin/env bash
# verify_player_user_folder.sh <installation>: the player's own decompilation/user after a check
# run is byte for byte what the player-user-folder edit wrote (its copy beside the installation):
# no file changed, added or removed.
set -u
root=$1
[[ -d $root/player-user-folder.copy ]] || { echo "no copy of the player's folder in $root"; exit 1; }
diff -r --no-dereference "$root/player-user-folder.copy" "$root/decompilation/user"
