#!/usr/bin/env bash
# Screenshots of the game in a window on Xvfb (Mesa's llvmpipe), compared byte for byte: two
# builds (before and after a drawing change), or one build with its frame cache on and off.
# Levels replay their solution scripts, so bodies fall, bricks go and solids move; the editor,
# the title and the level select run as they start. Each shot is the last frame of a run of
# that many frames.
#
# Usage: bench/window_shots.sh [-f "1 5 60"] [-r ROOM]... BUILD_A [BUILD_B]
#   with one build its cache off (VEXO_FRAME_CACHE=0) is compared with its cache on.
# Exit status 0 when every pair is identical, 1 otherwise (the differing pairs are kept and named).
set -euo pipefail
cd "$(dirname "$0")/.."
frame_counts="1 2 5 30 120 400"
rooms=()
while [ $# -gt 0 ]; do
  case "$1" in
    -f) frame_counts=$2; shift 2 ;;
    -r) rooms+=("$2"); shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { sed -n '8,10p' "$0" >&2; exit 2; }
a=$1 b=${2:-}
[ ${#rooms[@]} -gt 0 ] || rooms=(L_Last_Thought L_Sandbox L_Three_Colours L_Mover_Pull L_Mover_And_Needle
  L_Gear_Turn L_Gravity_Turn L_Teleport_Jump L_Grand_Finale L_SpaceInvaders L_EDIT_load_save L__REM_Vexo_Titel
  L__REM_Levels L__REM_Workbench)
command -v Xvfb >/dev/null || { echo "window_shots: Xvfb is missing (scripts/deps.sh installs it)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vexo_window_shots.XXXXXX")
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  if [ "${keep:-0}" = 0 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "window_shots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_AUDIODRIVER=dummy
: >"$work/empty.input"

shot() {  # build cache room frames out
  local build=$1 cache=$2 room=$3 n=$4 out=$5 input="assets/rooms/solutions/$room.input"
  [ -f "$input" ] || input="$work/empty.input"
  local data="$work/data.$$.$RANDOM"
  mkdir -p "$data"
  # A fresh data folder each run: solved marks and autosaves would change later pictures.
  XDG_DATA_HOME="$data" VEXO_FRAME_CACHE=$cache \
    "$build/vexo" --room "$room" --input "$input" --frames "$n" --screenshot "$out" >/dev/null 2>>"$work/err" ||
    { echo "window_shots: $build/vexo --room $room failed" >&2; tail -3 "$work/err" >&2; return 1; }
  rm -rf "$data"
}

pairs=0 differ=0
for room in "${rooms[@]}"; do
  for n in $frame_counts; do
    if [ -n "$b" ]; then
      shot "$a" 1 "$room" "$n" "$work/a.png"; shot "$b" 1 "$room" "$n" "$work/b.png"
    else
      shot "$a" 0 "$room" "$n" "$work/a.png"; shot "$a" 1 "$room" "$n" "$work/b.png"
    fi
    pairs=$((pairs + 1))
    if ! cmp -s "$work/a.png" "$work/b.png"; then
      differ=$((differ + 1))
      mv "$work/a.png" "$work/$room.$n.a.png"
      mv "$work/b.png" "$work/$room.$n.b.png"
      echo "differ: $room at frame $n ($work/$room.$n.a.png, .b.png)"
      keep=1
    fi
  done
done
echo "$pairs pairs of screenshots, $differ differ"
[ "$differ" = 0 ]
