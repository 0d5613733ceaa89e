#!/usr/bin/env bash
# Installs, with apt-get, everything the build, the tests and the benchmarks need
# on a Debian 12 machine. With --if-missing it does nothing when all are there.
set -euo pipefail
packages=(
  ca-certificates g++ cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev liblzma-dev libicu-dev libgumbo-dev libssl-dev libsqlite3-dev libsqlcipher-dev sqlite3
  qt6-base-dev libgl-dev fonts-wqy-microhei qt6-translations-l10n
  nlohmann-json3-dev clang libclang-rt-14-dev clang-format dpkg-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${1:-}" = "--if-missing" ] && [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
# Said before it starts: it needs the network and, as another user than root, sudo.
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing dependencies with apt-get: ${missing[*]}"
else
  echo "== installing dependencies with apt-get (all present; refreshing)"
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
