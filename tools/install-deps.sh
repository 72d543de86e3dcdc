#!/usr/bin/env bash
# Installs the Debian packages that building and running the programs need
# ("run"), or that building and running every test needs too ("test").
# Installs only what is missing; asks for nothing when all is there.
set -euo pipefail

run_packages=(
  g++ make cmake pkg-config
  libgl-dev libglx-dev libgl1-mesa-dri libglu1-mesa-dev
  libx11-dev libxft-dev libxkbcommon-dev fonts-ipafont-gothic
)
test_packages=(
  "${run_packages[@]}"
  libxtst-dev zlib1g-dev libgtest-dev xvfb x11-xkb-utils openbox
  clang libclang-rt-14-dev python3 imagemagick
)

case "${1:-run}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  bench) wanted=("${test_packages[@]}" libglfw3-dev) ;;
  *) echo "usage: $0 [run|test|bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
