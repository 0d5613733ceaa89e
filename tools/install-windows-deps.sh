#!/usr/bin/env bash
# Installs, with apt-get, what the Windows cross build and its tests under Wine need on a
# Debian 12 machine: the mingw-w64 cross compiler, widl, zlib for the target, the
# GoogleTest sources (compiled for the target by the build), Wine to run the programs,
# Xvfb for the display of the native window tests (with xauth, which xvfb-run needs, and the
# core fonts the server loads at start, both only recommended by its package) and python3 to
# turn their window picture into a PNG.
# With --if-missing it does nothing when all are there.
set -euo pipefail
packages=(
  ca-certificates cmake ninja-build
  g++-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev googletest
  wine wine64 xvfb xauth xfonts-base python3
)
if [ "${1:-}" = "--if-missing" ] && dpkg -s "${packages[@]}" >/dev/null 2>&1; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
