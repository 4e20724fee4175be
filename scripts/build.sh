#!/usr/bin/env bash
# Installs what is needed and builds the programs (optimised) into build/release.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVATH_TESTS=OFF
cmake --build build/release -j "$(nproc)"
