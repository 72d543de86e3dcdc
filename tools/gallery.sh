#!/usr/bin/env bash
# Takes the picture of every program (or of the ones named) under a private
# X server and writes docs/gallery/<Name>.png:
#   tools/gallery.sh [Name...]
# GALLERY_BUILD_DIR names the build folder (build-gallery by default).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
build="${GALLERY_BUILD_DIR:-build-gallery}"
jobs="$(( $(nproc) < 8 ? $(nproc) : 8 ))"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLT_TESTS=ON >/dev/null
# Build the picture tool and every program that the project has.
mapfile -t programs < <(grep '^[A-Za-z]' programs.txt)
known="$(cmake --build "$build" --target help)"
targets=(gallery)
for p in "${programs[@]}"; do
  if grep -qx "\.\.\. $p" <<<"$known"; then
    targets+=("$p")
  fi
done
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
exec "$build"/tests/gallery docs/gallery "$@"
