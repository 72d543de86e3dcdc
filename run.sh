#!/usr/bin/env bash
# Builds one program and starts it from the top of the source tree, where its
# robot.dat lies: ./run.sh Talvimore
set -euo pipefail
cd "$(dirname "$0")"
name="${1:-Talvimore}"
# A name that is no program is refused before anything is installed or built.
mapfile -t programs < <(grep '^[A-Za-z]' programs.txt)
known=no
for program in "${programs[@]}"; do
  [ "$program" = "$name" ] && known=yes
done
if [ "$known" = no ]; then
  echo "run.sh: \"$name\" is not a program; the programs are: ${programs[*]}" >&2
  exit 2
fi
tools/install-deps.sh run
cmake -S . -B build-run -DGLT_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-run -j"$(nproc)" --target "$name"
exec build-run/bin/"$name"
