#!/usr/bin/env bash
# run.sh with names that are no program, and with names that are: a copy of
# run.sh and programs.txt in a folder of its own, where tools/install-deps.sh
# and cmake are stand-ins that only note that they ran. Nothing is installed
# or built.
#   run_script_test.sh SOURCE_DIR
set -uo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tools" "$work/fake"
cp "$source_dir/run.sh" "$source_dir/programs.txt" "$work/"
cat >"$work/tools/install-deps.sh" <<'FAKE'
#!/usr/bin/env bash
echo "install-deps $*" >>"$RUN_SCRIPT_TEST_LOG"
FAKE
# The stand-in cmake "builds" a target as a script that says its name.
cat >"$work/fake/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "cmake $*" >>"$RUN_SCRIPT_TEST_LOG"
if [ "$1" = --build ]; then
  target="${*: -1}"
  mkdir -p build-run/bin
  printf '#!/bin/sh\necho "started %s"\n' "$target" >"build-run/bin/$target"
  chmod +x "build-run/bin/$target"
fi
FAKE
chmod +x "$work/tools/install-deps.sh" "$work/fake/cmake"
export RUN_SCRIPT_TEST_LOG="$work/log"
export PATH="$work/fake:$PATH"

mapfile -t programs < <(grep '^[A-Za-z]' "$source_dir/programs.txt")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
[ "${#programs[@]}" -eq 21 ] || fail "programs.txt names ${#programs[@]} programs"

for bad in Foo talvimore TALVIMORE Talvim "Talvimore " harness_probe all "Talvimore/.."; do
  rm -rf "$work/log" "$work/build-run"
  "$work/run.sh" "$bad" >"$work/out" 2>"$work/err"
  status=$?
  err="$(cat "$work/err")"
  [ "$status" -ne 0 ] || fail "\"$bad\": status 0"
  [ ! -s "$work/out" ] || fail "\"$bad\": wrote to standard output: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "\"$bad\": not one line on standard error: $err"
  [[ "$err" == *"\"$bad\" is not a program"* ]] || fail "\"$bad\": the line does not say so: $err"
  unlisted=()
  for p in "${programs[@]}"; do
    [[ " $err " == *" $p "* ]] || unlisted+=("$p")
  done
  [ "${#unlisted[@]}" -eq 0 ] || fail "\"$bad\": the line does not list ${unlisted[*]}: $err"
  [ ! -e "$work/log" ] || fail "\"$bad\": installed or built: $(cat "$work/log")"
  [ ! -e "$work/build-run" ] || fail "\"$bad\": made a build folder"
done

# No name runs Talvimore; every program's name is taken.
for good in "" "${programs[@]}"; do
  rm -rf "$work/log" "$work/build-run"
  args=()
  expected=Talvimore
  if [ -n "$good" ]; then
    args=("$good")
    expected="$good"
  fi
  "$work/run.sh" "${args[@]}" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "\"$good\": status $status: $(cat "$work/err")"
  [ "$(cat "$work/out")" = "started $expected" ] || fail "\"$good\": $(cat "$work/out")"
  head -n 1 "$work/log" 2>/dev/null | grep -qx "install-deps run" ||
    fail "\"$good\": dependencies not checked first"
  grep -q -- "--target $expected\$" "$work/log" 2>/dev/null || fail "\"$good\": $expected not built"
done

[ "$failures" -eq 0 ] && echo "run.sh: every case passed"
[ "$failures" -eq 0 ]
