#!/usr/bin/env bash
# Builds everything and runs every test: once in a plain build, once in a build
# with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (which
# also runs the model-file fuzzer for a short while); the Windows layer's
# tests also run under ThreadSanitizer. Each test that opens a window starts
# its own private X server, so no display is needed or touched.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

# The Windows layer, whose windows and queues other threads may use, once
# more under ThreadSanitizer: any data race fails its test run.
cmake -S . -B build-thread -DGLT_SANITIZE_THREAD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-thread -j"$jobs" --target winapi_test
TSAN_OPTIONS="halt_on_error=1" build-thread/tests/winapi_test

cmake -S . -B build-sanitize -DGLT_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize -j"$jobs" --output-on-failure
