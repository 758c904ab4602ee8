#!/usr/bin/env bash
# Makes the Debian packages vexo and vexo-store from a configured build (default build/release,
# configured and built here when missing) into BUILD/packages, and prints their paths.
#   package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
case "$build" in -h | --help) sed -n '2,4s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
if [ ! -f "$build/CPackConfig.cmake" ]; then
  if [ "$build" = build/release ]; then cmake --preset release; else
    echo "package.sh: $build is not a configured build folder" >&2; exit 2
  fi
fi
cmake --build "$build" -j "$(nproc)"
out="$PWD/$build/packages"
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$build/cpack.log" 2>&1 || {
  cat "$build/cpack.log" >&2
  exit 1
}
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb
