#!/usr/bin/env bash
# Measures Talvimore against a GLFW program that draws the same robot, each
# under its own private X server, prints the table and writes bench/latest.md:
#   bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh bench
build="${BENCH_BUILD_DIR:-build-bench}"
jobs="$(( $(nproc) < 8 ? $(nproc) : 8 ))"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLT_TESTS=ON -DGLT_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" --target bench_measure
"$build"/bench/bench_measure bench/latest.md
