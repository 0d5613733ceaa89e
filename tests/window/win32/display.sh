#!/bin/sh
# A display and a Wine prefix of their own for the native window tests: the first program of a
# prefix that makes a window decides its display for every later one, so the window tests do
# not share a prefix with tests that run without a display.
#   display.sh start DIR       starts an Xvfb server on a free display (unless DISPLAY is set)
#                              and prepares the prefix DIR/wine
#   display.sh stop DIR        stops the prefix's programs and the server
#   display.sh run DIR CMD...  runs CMD on that display and in that prefix
set -eu
mode=$1
dir=$2
shift 2
case $mode in
  start)
    mkdir -p "$dir"
    rm -f "$dir/display" "$dir/pid"
    if [ -z "${DISPLAY:-}" ]; then
      command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 1; }
      fifo="$dir/displayfd"
      rm -f "$fifo"
      mkfifo "$fifo"
      Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
      echo $! >"$dir/pid"
      number=$(timeout 20 head -n 1 "$fifo")
      rm -f "$fifo"
      [ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
      echo ":$number" >"$dir/display"
      DISPLAY=":$number"
      export DISPLAY
    fi
    WINEPREFIX="$dir/wine" WINEDEBUG=-all timeout 300 wineboot -i >/dev/null 2>&1
    ;;
  stop)
    WINEPREFIX="$dir/wine" timeout 30 wineserver -k >/dev/null 2>&1 || true
    if [ -f "$dir/pid" ]; then
      kill "$(cat "$dir/pid")" 2>/dev/null || true
      rm -f "$dir/pid" "$dir/display"
    fi
    ;;
  run)
    if [ -z "${DISPLAY:-}" ] && [ -f "$dir/display" ]; then
      DISPLAY=$(cat "$dir/display")
      export DISPLAY
    fi
    if [ -d "$dir/wine" ]; then
      WINEPREFIX="$dir/wine"
      export WINEPREFIX
    fi
    exec "$@"
    ;;
  *)
    echo "usage: $0 start|stop|run DIR [CMD...]" >&2
    exit 2
    ;;
esac
