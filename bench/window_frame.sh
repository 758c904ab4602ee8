#!/usr/bin/env bash
# CPU cost of a level frame in a window on a software-rendered display: Xvfb with Mesa's llvmpipe,
# the game pinned to one core. Each level runs for N and for 2N frames; the difference of the two
# runs' CPU time (user + system) over N is the cost of a frame with the start-up taken out.
# Each figure is the median of the repeats.
#
# Usage: bench/window_frame.sh [-n FRAMES] [-r REPEATS] [-c CORE] [-l LEVEL]... [BUILD_DIR]...
#   default: 300 frames, 3 repeats, core 7, L_Last_Thought L_Sandbox L_Three_Colours, build/release.
# Several build folders are measured side by side, run by run interleaved, so a build from before
# a change and one from after it are compared in the same sitting.
#
# Rows: "cache" is the game as it draws; "no cache" the same build with its frame cache switched
# off (VEXO_FRAME_CACHE=0), everything else equal; "SDL defaults" the game with every SDL hint the
# renderer sets put back to SDL's own default through the environment (this may change pixels, it
# only shows that the figures do not come from a hint).
set -euo pipefail
cd "$(dirname "$0")/.."
frames=300 repeats=3 core=7
levels=() builds=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) frames=$2; shift 2 ;;
    -r) repeats=$2; shift 2 ;;
    -c) core=$2; shift 2 ;;
    -l) levels+=("$2"); shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) builds+=("$1"); shift ;;
  esac
done
[ ${#levels[@]} -gt 0 ] || levels=(L_Last_Thought L_Sandbox L_Three_Colours)
[ ${#builds[@]} -gt 0 ] || builds=(build/release)
bench=window_frame screen=1280x1024x24
# shellcheck source=bench/window_display.sh
. bench/window_display.sh

# CPU seconds (user + system) of one run.
cpu_of() {
  local n=$1; shift
  local t
  t=$( { TIMEFORMAT='%3U %3S'; time "$@" --frames "$n" >/dev/null 2>>"$work/err"; } 2>&1 ) ||
    { echo "window_frame: failed: $* (see below)" >&2; tail -5 "$work/err" >&2; exit 1; }
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.6f", a[1] + a[2] }'
}

configs=("cache" "no cache" "SDL defaults")
run_config() {  # build config level frames
  local b=$1 c=$2 level=$3 n=$4
  case "$c" in
    "cache") cpu_of "$n" taskset -c "$core" "$b/vexo" --room "$level" ;;
    "no cache") VEXO_FRAME_CACHE=0 cpu_of "$n" taskset -c "$core" "$b/vexo" --room "$level" ;;
    "SDL defaults") SDL_RENDER_SCALE_QUALITY=nearest SDL_RENDER_BATCHING= cpu_of "$n" taskset -c "$core" "$b/vexo" --room "$level" ;;
  esac
}

echo "ms of CPU per level frame, window on Xvfb (llvmpipe), core $core, $frames frames, median of $repeats"
width=5
for b in "${builds[@]}"; do [ ${#b} -gt $width ] && width=${#b}; done
printf "%-${width}s  %-13s" "build" "draws"
for level in "${levels[@]}"; do printf ' %16s' "$level"; done
echo
declare -A samples
for ((r = 0; r < repeats; ++r)); do
  for level in "${levels[@]}"; do
    for b in "${builds[@]}"; do
      for c in "${configs[@]}"; do
        one=$(run_config "$b" "$c" "$level" "$frames")
        two=$(run_config "$b" "$c" "$level" $((2 * frames)))
        samples["$b|$c|$level"]+="$(awk -v a="$one" -v b="$two" -v n="$frames" 'BEGIN { printf "%.4f", (b - a) * 1000 / n }') "
      done
    done
  done
done
for b in "${builds[@]}"; do
  for c in "${configs[@]}"; do
    printf "%-${width}s  %-13s" "$b" "$c"
    for level in "${levels[@]}"; do
      printf ' %16s' "$(tr ' ' '\n' <<<"${samples["$b|$c|$level"]}" | grep . | median | xargs printf '%.2f')"
    done
    echo
  done
done
