#!/usr/bin/env bash
# Installs what is needed, builds the programs (optimised) into build/release and starts the game.
# The build folder is laid out like an installation: build/release/game is the game's root, where
# it reads GameData (your imported disc) and writes its logs. Without an imported disc the game is
# started on the synthetic game data the tests use, written there first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVATH_TESTS=OFF -DMORVATH_BENCH=OFF
cmake --build build/release -j "$(nproc)"

game=build/release/game
if [[ ! -e $game/GameData ]]; then
  build/release/tools/write_synthetic_game_data "$game"
  echo "No imported disc in $game/GameData: starting on synthetic test data written there (import your disc with the launcher to play the game)."
fi
exec "$game/decompilation/cpp/build/kelvarin" "$@"
