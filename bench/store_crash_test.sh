#!/usr/bin/env bash
# Crash test of the level store: kill -9 the server in the middle of a load of saves and loads,
# restart it on the same database, and check that every acknowledged save is there and the
# database is sound; in each sync mode. Usage: bench/store_crash_test.sh [BUILD_DIR] (default
# build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
store="$build/vexo-store"
load="$build/vexo_store_load"
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo_store_crash.XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then kill -9 "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the store on a free port; sets $server and $port.
start_store() {
  # Every revision kept, so that every acknowledged one can be looked for.
  "$store" --port 0 --db "$work/$sync.sqlite" --sync "$sync" --secret crash-test --saves-per-minute 0 \
    --keep-revisions 0 --max-level-bytes 0 >"$work/out" 2>>"$work/log" &
  server=$!
  for _ in $(seq 200); do
    if grep -q '^listening on ' "$work/out" 2>/dev/null; then break; fi
    sleep 0.05
  done
  port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/out")
  [ -n "$port" ] || { echo "the store did not start"; cat "$work/log"; exit 1; }
}

for sync in full normal; do
  start_store
  # Saves every other request, far more than can finish before the kill.
  "$load" drive --port "$port" --secret crash-test --clients 64 --requests 200000 --save-every 2 \
    --acks "$work/$sync.acks" >"$work/drive" 2>/dev/null &
  driver=$!
  sleep 1.5
  kill -9 "$server"
  wait "$server" 2>/dev/null || true
  server=""
  wait "$driver"
  echo "during the crash: $(cat "$work/drive")"

  start_store
  "$load" drive --port "$port" --secret crash-test --clients 64 --requests 2000 --save-every 2 \
    --acks "$work/$sync.acks" >"$work/drive"
  echo "after the restart: $(cat "$work/drive")"
  case "$(cat "$work/drive")" in
    *"errors 0,"*) ;;
    *) echo "crash test: FAILED (errors after the restart)"; exit 1 ;;
  esac
  kill -TERM "$server"
  wait "$server"
  server=""

  if "$load" verify --db "$work/$sync.sqlite" --acks "$work/$sync.acks"; then
    echo "crash test ($sync): ok"
  else
    echo "crash test ($sync): FAILED"
    exit 1
  fi
done
