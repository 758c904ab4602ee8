#!/usr/bin/env bash
# Installs the dependencies, builds what playing needs (the game and the level store, not the
# tests) and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake --preset release -DVEXO_BUILD_TESTS=OFF
cmake --build --preset release -j "$(nproc)"
# The local level store, so the editor's store buttons work out of the box; it stops with the
# game. Not started when the game is pointed at another store.
store=""
if [ -z "${VEXO_STORE_URL:-}" ]; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}/vexo"
  mkdir -p "$data"
  said=$(mktemp "${TMPDIR:-/tmp}/vexo-store.XXXXXX")
  ./build/release/vexo-store --listen 127.0.0.1 >"$said" 2>>"$data/store.log" &
  store=$!
  trap 'kill "$store" 2>/dev/null || true; rm -f "$said"' EXIT
  # It says "listening on ..." once it serves; a store that cannot start ends at once.
  for _ in $(seq 100); do
    if grep -q '^listening on ' "$said" || ! kill -0 "$store" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if ! grep -q '^listening on ' "$said" && kill -0 "$store" 2>/dev/null; then
    echo "play.sh: the local level store is slow to start (see $data/store.log); the game starts all the same" >&2
  elif ! grep -q '^listening on ' "$said"; then
    why=$(tail -n 1 "$data/store.log")
    echo "play.sh: the local level store did not start: ${why:-no reason given} (all of it: $data/store.log)" >&2
    port=$(sed -n 's/.*cannot listen on .*:\([0-9]*\)$/\1/p' <<<"$why")
    if [ -n "$port" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "play.sh: port $port is taken: another program listens there (a vexo-store still running?);" \
        "the editor's store buttons talk to whatever it is" >&2
    else
      echo "play.sh: the game starts without it: the editor's store buttons will say the store is not reachable" >&2
    fi
  fi
fi
./build/release/vexo "$@"
