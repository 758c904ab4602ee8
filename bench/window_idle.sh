#!/usr/bin/env bash
# CPU cost of a frame where the game sits waiting (the title after its fade, the level select, the
# pause menu, the editor untouched; and the text workbench, a room where nothing moves), in a window on a software-rendered display: Xvfb with Mesa's
# llvmpipe, the game pinned to one core, as bench/window_frame.sh. Each place runs for N and for
# 2N frames (the frames are paced at 60 Hz either way); the difference of the two runs' CPU time
# (user + system) over N is the cost of one of the later frames, start-up and fades taken out.
# Each figure is the median of the repeats, in microseconds of CPU per frame.
#
# Usage: bench/window_idle.sh [-n FRAMES] [-r REPEATS] [-c CORE] [-p PLACE]... [BUILD_DIR]...
#   default: 300 frames, 3 repeats, core 7, every place, build/release. With
#   VEXO_REST_WHEN_IDLE=1 (the rest_when_idle setting) the title, the level select and the editor
#   rest after 600 frames untouched (10 s), so -n 700 measures them at rest; without, they animate.
# Rows: "skip" is the game as it runs (a frame that draws what the last one drew is neither drawn
# nor presented); "draw all" the same build drawing and presenting every frame
# (VEXO_SKIP_UNCHANGED=0). The "undrawn" column is the share of the later frames left undrawn.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=300 repeats=3 core=7
builds=() only=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) frames=$2; shift 2 ;;
    -r) repeats=$2; shift 2 ;;
    -c) core=$2; shift 2 ;;
    -p) only+=("$2"); shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) builds+=("$1"); shift ;;
  esac
done
[ ${#builds[@]} -gt 0 ] || builds=(build/release)
bench=window_idle screen=1600x1200x24
# shellcheck source=bench/window_display.sh
. bench/window_display.sh

# Where the game waits: a room and the input that brings it there (replayed on frame time, so
# every run shows the same frames).
: >"$work/none.input"
printf '30 key press escape\n32 key release escape\n' >"$work/pause.input"
places=(title levels pause editor workbench)
[ ${#only[@]} -eq 0 ] || places=("${only[@]}")
declare -A room=([title]=L__REM_Vexo_Titel [levels]=L__REM_Levels [pause]=L_Last_Thought [editor]=L_EDIT_load_save
  [workbench]=L__REM_Workbench)
declare -A input=([title]=none [levels]=none [pause]=pause [editor]=none [workbench]=none)

# "CPU-seconds undrawn-frames" of one run.
run() {  # build config place frames
  local b=$1 c=$2 p=$3 n=$4 data="$work/data" t skip=1
  [ "$c" = "draw all" ] && skip=0
  rm -rf "$data"; mkdir -p "$data"  # no solved marks, autosaves or settings from other runs
  t=$( { TIMEFORMAT='%3U %3S'; time XDG_DATA_HOME="$data" VEXO_SKIP_UNCHANGED=$skip taskset -c "$core" \
        "$b/vexo" --room "${room[$p]}" --input "$work/${input[$p]}.input" --frames "$n" --verbose \
        >/dev/null 2>"$work/err"; } 2>&1 ) ||
    { echo "window_idle: $b/vexo --room ${room[$p]} failed" >&2; tail -5 "$work/err" >&2; exit 1; }
  local undrawn
  undrawn=$(sed -n 's/^vexo: \([0-9]*\) of [0-9]* frames repeated.*/\1/p' "$work/err" | tail -1)
  awk -v t="$t" -v u="${undrawn:-0}" 'BEGIN { split(t, a, " "); printf "%.6f %d", a[1] + a[2], u }'
}

configs=("skip" "draw all")
echo "µs of CPU per frame, window on Xvfb (llvmpipe), core $core, frames $frames..$((2 * frames)), median of $repeats"
width=5
for b in "${builds[@]}"; do [ ${#b} -gt $width ] && width=${#b}; done
printf "%-${width}s  %-9s" "build" "frames"
for p in "${places[@]}"; do printf ' %9s %8s' "$p" "undrawn"; done
echo
declare -A samples share
for ((r = 0; r < repeats; ++r)); do
  for p in "${places[@]}"; do
    for b in "${builds[@]}"; do
      for c in "${configs[@]}"; do
        read -r t1 u1 <<<"$(run "$b" "$c" "$p" "$frames")"
        read -r t2 u2 <<<"$(run "$b" "$c" "$p" $((2 * frames)))"
        samples["$b|$c|$p"]+="$(awk -v a="$t1" -v b="$t2" -v n="$frames" 'BEGIN { printf "%.1f", (b - a) * 1e6 / n }') "
        share["$b|$c|$p"]="$(awk -v a="$u1" -v b="$u2" -v n="$frames" 'BEGIN { printf "%d%%", (b - a) * 100 / n }')"
      done
    done
  done
done
for b in "${builds[@]}"; do
  for c in "${configs[@]}"; do
    printf "%-${width}s  %-9s" "$b" "$c"
    for p in "${places[@]}"; do
      printf ' %9s %8s' "$(tr ' ' '\n' <<<"${samples["$b|$c|$p"]}" | grep . | median | xargs printf '%.0f')" \
        "${share["$b|$c|$p"]}"
    done
    echo
  done
done
