#!/usr/bin/env bash
# Installs the dependencies, builds the release build and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
# The local level store, so the editor's store buttons work out of the box; it stops with the
# game. Not started when the game is pointed at another store.
store=""
if [ -z "${VEXO_STORE_URL:-}" ]; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}/vexo"
  mkdir -p "$data"
  ./build/release/vexo-store --listen 127.0.0.1 >/dev/null 2>>"$data/store.log" &
  store=$!
  trap 'kill "$store" 2>/dev/null || true' EXIT
fi
./build/release/vexo "$@"
