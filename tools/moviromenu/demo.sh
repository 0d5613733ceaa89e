#!/usr/bin/env bash
# The main job on the sample page, without a display: register the module, let the host create
# mycom.ListFlash by ProgID and call scannew with the page's document, start the sample
# companion application, tick every movie, press Save, and show what the companion received and
# the collection database the module created in the companion's folder.
# Everything the demo writes (registry, runtime folder, companion install) stays in a
# temporary folder, which it names and removes at the end (MOVIRO_DEMO_KEEP=1 keeps it); the
# build goes to ./build unless MOVIRO_BUILD names another folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${MOVIRO_BUILD:-build}

bash tools/install-deps.sh --if-missing

# Runs a step quietly; when it fails, shows what it said (the compiler's errors) and stops.
quietly() {
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/moviromenu-demo-step.XXXXXX")
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "demo: '$*' failed" >&2
    exit 1
  fi
  rm -f "$log"
}

if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "== configuring $build"
  quietly cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
echo "== building the programs (moviromenu, its module, moviromenu-window, moviromenu-scan,"
echo "   moviro-db) and the sample companion"
quietly cmake --build "$build" -j"$(nproc)" --target moviromenu_host moviromenu \
  moviromenu-window moviromenu-scan moviro-db companion_test_companion

host="$build/tools/moviromenu/moviromenu"
companion="$build/tests/companion/companion_test_companion"
demo=$(mktemp -d "${TMPDIR:-/tmp}/moviromenu-demo.XXXXXX")
echo "== working in $demo (registry, runtime folder, companion install)"
mkdir -p "$demo/run" "$demo/app"
chmod 700 "$demo/run"
export MOVIRO_REGISTRY="$demo/user.reg"
export XDG_RUNTIME_DIR="$demo/run"
export QT_QPA_PLATFORM=offscreen
cp "$companion" "$demo/app/moviro.exe"
# The companion's install folder, as its installer would leave it in the per-user registry.
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\SoftWare\\moviro]\n"installpath"="%s/"\n' "$demo/app" \
  >"$MOVIRO_REGISTRY"

stop_companion() {
  local pid
  pid=$(awk '$1 == "start" { print $2; exit }' "$demo/app/received.log" 2>/dev/null || true)
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  if [ "${MOVIRO_DEMO_KEEP:-0}" = 1 ]; then
    echo "== kept $demo"
  else
    rm -rf "$demo"
  fi
}
trap stop_companion EXIT

echo "== registering the module"
"$host" register

echo "== the browser's part: scannew on examples/page.html"
"$host" open examples/page.html --url http://www.example.com/flash/page.html \
  --method scannew --movie http://www.example.com/extra/intro.swf \
  --tick all --save --screenshot "$demo/window.png"

echo "== what the companion application saw"
sleep 0.2
while read -r kind a b _; do
  case "$kind" in
    start) echo "started as: moviro.exe ${b:-} (pid $a)" ;;
    add) printf 'download: %b into category %s\n' "$(echo "$b" | sed 's/../\\x&/g')" "$a" ;;
  esac
done <"$demo/app/received.log"
if [ "${MOVIRO_DEMO_KEEP:-0}" = 1 ]; then
  echo "window picture: $demo/window.png"
else
  echo "(set MOVIRO_DEMO_KEEP=1 to keep $demo and the window picture in it)"
fi

echo "== the collection database the module created on loading"
db="$demo/app/moviro.dat"
echo "file: $db"
"$build/tools/moviro-db/moviro-db" dump "$db" category --password wkp
"$build/tools/moviro-db/moviro-db" check "$db" --password wkp
