#!/usr/bin/env bash
# Installs the dependencies, builds the release build and starts the game. Unless VEXO_STORE_URL
# points the game at another level store, a local store (vexo-store on loopback, its database in
# the user's data folder) runs in the background while the game runs and stops when it exits.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"

store_pid=""
stop_store() {
  if [[ -n "$store_pid" ]]; then
    kill "$store_pid" 2>/dev/null || true
    wait "$store_pid" 2>/dev/null || true
  fi
}
if [[ -z "${VEXO_STORE_URL:-}" ]]; then
  # Its request log goes beside the build; a store already serving the port keeps serving it.
  ./build/release/vexo-store --listen 127.0.0.1 >build/release/vexo-store.log 2>&1 &
  store_pid=$!
  trap stop_store EXIT
fi

status=0
./build/release/vexo "$@" || status=$?
exit "$status"
