#!/usr/bin/env bash
# Start-up of the game's window against a bare SDL window, on Xvfb with Mesa's llvmpipe: the wall
# time from starting the program to its exit, for `vexo --frames 1` (the title's first frame
# drawn and shown, then the end of the program) and for bench/start/bare_window.cpp (SDL's video,
# a window of the same size and flags, the same renderer, one cleared frame shown, SDL_Quit).
# Both pinned to one core, run after run interleaved, with SDL's dummy sound driver as in the
# other window benchmarks; each figure is the median of the runs, in ms.
#
# Usage: bench/window_start.sh [-r RUNS] [-c CORE] [BUILD_DIR]...
#   default: 21 runs, core 7, build/release. Several build folders are measured side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=21 core=7
builds=()
while [ $# -gt 0 ]; do
  case "$1" in
    -r) runs=$2; shift 2 ;;
    -c) core=$2; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) builds+=("$1"); shift ;;
  esac
done
[ ${#builds[@]} -gt 0 ] || builds=(build/release)
bench=window_start screen=1280x1024x24
# shellcheck source=bench/window_display.sh
. bench/window_display.sh

# shellcheck disable=SC2046
c++ -O2 -o "$work/bare_window" bench/start/bare_window.cpp $(pkg-config --cflags --libs sdl2) ||
  { echo "$bench: could not build the bare window (pkg-config sdl2)" >&2; exit 2; }

# Wall ms of one run; a fresh data folder each time, as on a first start.
wall_of() {
  local data="$work/data.$RANDOM"
  mkdir -p "$data"
  local t0 t1
  t0=$(date +%s%N)
  HOME=$data XDG_DATA_HOME=$data XDG_CONFIG_HOME=$data taskset -c "$core" "$@" >/dev/null 2>>"$work/err" ||
    { echo "$bench: failed: $* (see below)" >&2; tail -5 "$work/err" >&2; exit 1; }
  t1=$(date +%s%N)
  rm -rf "$data"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'
}

declare -A samples
for ((r = 0; r < runs; ++r)); do
  samples[bare]+="$(wall_of "$work/bare_window") "
  for b in "${builds[@]}"; do samples["$b"]+="$(wall_of "$b/vexo" --frames 1) "; done
done
med() { tr ' ' '\n' <<<"${samples["$1"]}" | grep . | median; }
bare=$(med bare)
echo "ms from start to exit, window on Xvfb (llvmpipe), core $core, median of $runs runs"
printf "%-30s %8s %7s\n" "program" "ms" "ratio"
printf "%-30s %8.1f %7s\n" "bare SDL window" "$bare" "1.00"
for b in "${builds[@]}"; do
  m=$(med "$b")
  printf "%-30s %8.1f %7.2f\n" "$b/vexo --frames 1" "$m" "$(awk -v a="$m" -v b="$bare" 'BEGIN { print a / b }')"
done
