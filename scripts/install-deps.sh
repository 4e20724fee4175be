#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the fuzzers need (only what is missing).
set -euo pipefail

packages=(
  build-essential cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev python3 pkg-config
  # the GPU renderer: OpenGL 3.3 core through SDL2 in the game, EGL surfaceless on Mesa's llvmpipe in tests
  libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglx-mesa0
  # the launcher's window and the co-op transport's encryption
  libgtk-3-dev libsodium-dev
  # end-to-end runs as a person would: a private X server, keys sent to windows, the clipboard,
  # screenshots, and disc images built in the tests
  xvfb xauth x11-utils xdotool xclip imagemagick genisoimage
  # a file dragged onto the launcher's window in its end-to-end run
  python3-gi gir1.2-gtk-3.0
  # instruction counts of the benchmarks (callgrind, and the header that marks what is counted)
  valgrind
  # the importer converts the disc's movies with it; its tests make their clips with it
  ffmpeg
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
