#!/usr/bin/env bash
# The demo on a tree that does not build: it shows the compiler's error and fails, and names
# the step that failed, instead of exiting without a word.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'SHIM'
#!/bin/sh
echo "src/window/UnitShowAllSwf.cpp:12:3: error: 'boom' was not declared in this scope" >&2
exit 1
SHIM
chmod +x "$work/bin/cmake"
set +e
PATH="$work/bin:$PATH" MOVIRO_BUILD="$work/build" bash "$source_dir/tools/moviromenu/demo.sh" \
  >"$work/out" 2>"$work/err"
code=$?
set -e
fail() { echo "$1"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }
[ "$code" -ne 0 ] || fail "the demo succeeded"
grep -q "error: 'boom' was not declared" "$work/err" || fail "the compiler's error is not shown"
grep -q "^demo: 'cmake .*' failed" "$work/err" || fail "the failed step is not named"
echo "ok"
