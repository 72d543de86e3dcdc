#!/usr/bin/env bash
# Builds one program and starts it from the top of the source tree, where its
# robot.dat lies: ./run.sh Talvimore
set -euo pipefail
cd "$(dirname "$0")"
name="${1:-Talvimore}"
tools/install-deps.sh run
cmake -S . -B build-run -DGLT_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-run -j"$(nproc)" --target "$name"
exec build-run/bin/"$name"
