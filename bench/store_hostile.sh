#!/usr/bin/env bash
# Normal clients' latencies on a level store among hostile ones: 300 connections that send half
# a head, 64 that trickle a head or a body a byte a second and one that sends header lines
# without end, around 16 clients that save and load back; then the same 16 alone. Prints the
# store's peak RSS too. Usage: bench/store_hostile.sh [BUILD_DIR] [STORE] (default build/release
# and its vexo-store; STORE may be an older build's, the crowd is driven by BUILD_DIR's
# vexo_store_load); SECONDS_EACH sets each run's length, FLOOD_MB ends the flood after that many
# MB (for stores that keep every header: they grow by that much).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
store=${2:-$build/vexo-store}
load="$build/vexo_store_load"
seconds=${SECONDS_EACH:-8}
flood_mb=${FLOOD_MB:-0}
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo_store_hostile.XXXXXX")
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

extra=()
# Every client here is one address: no limit on saves where the store has one.
if "$store" --help | grep -q -- --saves-per-minute; then extra+=(--saves-per-minute 0); fi

run() {
  "$store" --port 0 --db "$work/store-$1.sqlite" --secret hostile-test --render-with none \
    --thumbnails "$work/pictures" "${extra[@]}" >"$work/out" 2>"$work/log" &
  pid=$!
  for _ in $(seq 200); do
    if grep -q '^listening on ' "$work/out" 2>/dev/null; then break; fi
    sleep 0.05
  done
  local port peak=0 rss
  port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/out")
  [ -n "$port" ] || { echo "the store did not start"; cat "$work/log"; exit 1; }
  shift
  "$load" hostile --port "$port" --secret hostile-test --seconds "$seconds" --flood-mb "$flood_mb" "$@" \
    >"$work/result" || true &
  local driver=$!
  while kill -0 "$driver" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    [ "${rss:-0}" -gt "$peak" ] && peak=$rss
    sleep 0.1
  done
  wait "$driver" || true
  echo "  $(cat "$work/result"); store peak RSS $((peak / 1024)) MB"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

echo "level store among hostile clients ($store), ${seconds} s a run:"
echo " with the crowd:"
run crowd
echo " the normal clients alone:"
run alone --half-open 0 --tricklers 0 --flood 0
