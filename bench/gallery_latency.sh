#!/bin/sh
# Gallery and API latency on a filled store: SLOTS slots of REVS revisions each and NAMED named
# levels, written straight into a new SQLite file in the store's first schema (so that any
# vexo-store opens it; a newer one upgrades it on start, which is timed), then served by
# vexo-store (no pictures). For
# each address: the median and 90th percentile of 50 requests on one keep-alive connection, as
# curl times them (ms per request, request sent to last byte received).
#   bench/gallery_latency.sh [BUILD_DIR] [NAMED] [REVS]      defaults: build/release 2000 100
# With PG=URI (a libpq URI of an empty database) the same levels are copied there and served too.
set -eu
build=${1:-build/release}
named=${2:-2000}
revs=${3:-100}
work=$(mktemp -d)
trap 'kill "$store" 2>/dev/null || true; rm -rf "$work"' EXIT
store=

# "S2TXT_object_type=12\r\nx=100\r\ny=200\r\n" as the store keeps it.
payload=UzJUWFRfb2JqZWN0X3R5cGU9MTINCng9MTAwDQp5PTIwMA0K

serve() {  # DB: starts a store on it, sets $store and $port
  "$build/vexo-store" --db "$1" --port 0 --render-with none >"$work/log" 2>&1 &
  store=$!
  for _ in $(seq 50); do
    port=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$work/log")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  cat "$work/log" >&2
  exit 1
}

measure() {  # URL
  set --
  for _ in $(seq 50); do set -- "$@" -o /dev/null "http://127.0.0.1:$port$url"; done
  curl -s -w '%{time_total}\n' "$@" | sort -n |
    awk -v u="$url" '{a[NR]=$1} END {printf "  %-34s median %6.2f ms  p90 %6.2f ms\n", u, a[int(NR/2)]*1000, a[int(NR*0.9)]*1000}'
}

run_all() {
  for url in / '/?sort=slot' '/?sort=name&page=20' '/?q=level-19' /api/levels '/api/levels?sort=name&page=40' \
    '/api/levels?q=00' /slot/7 /api/levels/slot/7 /feed.atom /empty; do
    measure
  done
}

db=$work/store.sqlite
sqlite3 "$db" "PRAGMA journal_mode = WAL;
CREATE TABLE revisions (shelf TEXT NOT NULL CHECK (shelf IN ('slot', 'name')), level TEXT NOT NULL,
  rev INTEGER NOT NULL CHECK (rev > 0), saved_ms INTEGER NOT NULL, restored_from INTEGER, payload BLOB NOT NULL,
  UNIQUE (shelf, level, rev));
PRAGMA user_version = 1;" >/dev/null
sqlite3 "$db" "
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 256 * $revs - 1)
INSERT INTO revisions SELECT 'slot', CAST(i / $revs AS TEXT), i % $revs + 1, 1790000000000 + i * 1000, NULL,
  CAST('$payload' AS BLOB) FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $named - 1)
INSERT INTO revisions SELECT 'name', printf('level-%04d', i), 1, 1790000000000 + i * 1500 + 7, NULL,
  CAST('$payload' AS BLOB) FROM n WHERE $named > 0;"
echo "SQLite: 256 slots x $revs revisions, $named named levels ($build/vexo-store)"
started=$(date +%s%N)
serve "$db"
echo "  started (with any upgrade of the schema) in $(( ($(date +%s%N) - started) / 1000000 )) ms"
run_all
kill "$store"
wait "$store" 2>/dev/null || true

if [ -n "${PG:-}" ]; then
  "$build/vexo-store" --migrate-from "sqlite:$db" --db "$PG" >/dev/null
  echo "PostgreSQL: the same levels"
  serve "$PG"
  run_all
fi
