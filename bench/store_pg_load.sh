#!/usr/bin/env bash
# Load test of the level store on both backends: one store on SQLite, then two stores sharing
# one PostgreSQL database (as behind a load balancer), each driven by its own crowd of clients
# on loopback with the same mix of saves and loads. Afterwards every acknowledged save must be
# in the database as that revision. Usage: bench/store_pg_load.sh [BUILD_DIR] (default
# build/release); CLIENTS, REQUESTS and SAVE_EVERY set the load.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
store="$build/vexo-store"
load="$build/vexo_store_load"
clients=${CLIENTS:-32}
requests=${REQUESTS:-20000}
save_every=${SAVE_EVERY:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo_store_pg_load.XXXXXX")
# Beside the work folder, not in it: the server runs as another user when this runs as root.
pg=$(mktemp -d "${TMPDIR:-/tmp}/vexo_store_pg.XXXXXX")
servers=()
cleanup() {
  for s in "${servers[@]}"; do kill "$s" 2>/dev/null || true; done
  ./scripts/pg_server.sh stop "$pg" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a store on a free port with the database $1, named $2; sets $port (not in a subshell,
# so that $servers keeps it for the cleanup).
start_store() {
  "$store" --port 0 --db "$1" --secret load-test --saves-per-minute 0 --render-with none \
    --thumbnails "$work/pictures-$2" \
    >"$work/out-$2" 2>"$work/log-$2" &
  servers+=($!)
  for _ in $(seq 200); do
    if grep -q '^listening on ' "$work/out-$2" 2>/dev/null; then break; fi
    sleep 0.05
  done
  port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/out-$2")
  [ -n "$port" ] || { echo "store $2 did not start"; cat "$work/log-$2"; exit 1; }
}

drive() {
  "$load" drive --port "$1" --secret load-test --clients "$clients" --requests "$requests" \
    --save-every "$save_every" --acks "$2"
}

echo "level store load: $clients clients a store, $requests requests each run, one save in $save_every"
ok=0
start_store "$work/store.sqlite" sqlite
echo "SQLite, one store:"
echo "  $(drive "$port" "$work/acks-sqlite")"
check() {
  local result
  result=$("$load" verify --db "$1" --acks "$2") || ok=1
  echo "  $result"
}
check "$work/store.sqlite" "$work/acks-sqlite"

# Durable like the SQLite store at --sync full, so the figures compare.
uri=$(PG_FSYNC=on ./scripts/pg_server.sh start "$pg")
uri=${uri/\/postgres\?/\/vexo?}
psql "${uri/\/vexo\?/\/postgres?}" -qc "CREATE DATABASE vexo" >/dev/null
start_store "$uri" a
port_a=$port
start_store "$uri" b
port_b=$port
echo "PostgreSQL, two stores on one database, driven at once:"
drive "$port_a" "$work/acks-pg" >"$work/drive-a" &
a=$!
drive "$port_b" "$work/acks-pg-b" >"$work/drive-b" &
b=$!
wait "$a" "$b"
echo "  store a: $(cat "$work/drive-a")"
echo "  store b: $(cat "$work/drive-b")"
cat "$work/acks-pg-b" >>"$work/acks-pg"
check "$uri" "$work/acks-pg"
if grep -h 'errors [1-9]' "$work"/drive-* >/dev/null 2>&1; then ok=1; fi
if [ $ok -eq 0 ]; then echo "result: ok"; else echo "result: FAILED"; fi
exit $ok
