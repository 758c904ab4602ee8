#!/usr/bin/env bash
# Long play under the sanitizers, and memory over long play.
#
# Play: every room of assets/rooms/order.txt runs headless in the sanitizer (ASan + UBSan) build
# for a bounded number of frames with random pointer, touch, key and text input from a seeded
# script; a sanitizer report, a non-zero status or a run past its time limit fails the soak.
#
# Memory: a room of air emitters (each makes a particle a frame, every particle lives 20 frames,
# so the live count is steady while ids keep coming) runs in the release build for N/10 and for N
# frames; the longer run's peak resident memory must stay within a small margin of the shorter's.
#
#   scripts/soak.sh [--frames N] [--runs N] [--seed N] [--memory-frames N] [--emitters N]
#                   [--short] [--no-play] [--no-memory]
#
# --short is the form CI can afford: 600 frames a room, one run, 20000 frames of memory.
set -euo pipefail
cd "$(dirname "$0")/.."

frames=20000 runs=3 seed=1 memory_frames=100000 emitters=100 play=1 memory=1
while (($#)); do
  case "$1" in
    --frames) frames=$2; shift ;;
    --runs) runs=$2; shift ;;
    --seed) seed=$2; shift ;;
    --memory-frames) memory_frames=$2; shift ;;
    --emitters) emitters=$2; shift ;;
    --short) frames=600 runs=1 memory_frames=20000 ;;
    --no-play) play=0 ;;
    --no-memory) memory=0 ;;
    *) echo "soak: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# A random input script: bursts of pointer and touch moves, presses and releases, now and then a
# key or some text. Room-changing keys are rare, so most of a run plays the room it started in.
random_input() {  # seed frames
  awk -v seed="$1" -v frames="$2" 'BEGIN {
    srand(seed)
    split("left right middle", B, " ")
    split("escape backspace space delete insert c s a z 1 return", K, " ")
    for (f = 0; f < frames; f += 1 + int(rand() * 6)) {
      dev = rand() < 0.8 ? 0 : 1 + int(rand() * 7)
      x = int(rand() * 900) - 50; y = int(rand() * 700) - 50
      r = rand()
      if (r < 0.45) printf "%d move %d %d %d\n", f, dev, x, y
      else if (r < 0.70) printf "%d press %d %s %d %d\n", f, dev, B[1 + int(rand() * (dev ? 1 : 3))], x, y
      else if (r < 0.95) printf "%d release %d %s %d %d\n", f, dev, B[1 + int(rand() * (dev ? 1 : 3))], x, y
      else if (r < 0.985) printf "%d key %s %s\n", f, rand() < 0.5 ? "press" : "release", K[1 + int(rand() * 11)]
      else if (r < 0.995) printf "%d key %s %s\n", f, rand() < 0.5 ? "press" : "release", rand() < 0.5 ? "pageup" : "pagedown"
      else printf "%d text soak %d\n", f, f
    }
  }'
}

if ((play)); then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs" --target vexo >/dev/null
  mapfile -t rooms < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e 's/^[[:space:]]*//' assets/rooms/order.txt | grep -v '^$')
  limit=$(( 120 + frames / 20 ))  # seconds: generous for the sanitizer build, still bounded
  echo "soak: ${#rooms[@]} rooms x $runs runs x $frames frames under ASan + UBSan"
  for ((r = 0; r < runs; ++r)); do
    for room in "${rooms[@]}"; do
      s=$(( seed * 1000003 + r * 1009 + ${#room} * 31 + $(printf '%s' "$room" | cksum | cut -d' ' -f1) % 100000 ))
      random_input "$s" "$frames" > "$work/input.txt"
      status=0
      ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        timeout "$limit" build/asan/vexo --headless --room "$room" --frames "$frames" --seed "$s" \
        --input "$work/input.txt" >/dev/null 2> "$work/stderr.txt" || status=$?
      if ((status != 0)) || grep -qE 'Sanitizer|runtime error' "$work/stderr.txt"; then
        failed=1
        cp "$work/input.txt" "soak-$room-$s.input"
        why="status $status"
        ((status == 124)) && why="timed out after $limit s"
        echo "soak: FAILED $room (seed $s, $why); input kept in soak-$room-$s.input"
        if grep -qE 'Sanitizer|runtime error' "$work/stderr.txt"; then
          grep -E -A30 'Sanitizer|runtime error' "$work/stderr.txt" | head -40
        else
          tail -5 "$work/stderr.txt"
        fi
      fi
    done
  done
fi

if ((memory)); then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$jobs" --target vexo >/dev/null
  # The game's own start-up room, then a room of emitters in a grid.
  mkdir -p "$work/assets/rooms"
  ln -s "$PWD/assets/sprites" "$work/assets/sprites"
  first=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' assets/rooms/order.txt | grep -v '^$' | head -1)
  cp "assets/rooms/$first.room" "$work/assets/rooms/"
  printf '%s\nsoak_air\n' "$first" > "$work/assets/rooms/order.txt"
  awk -v n="$emitters" 'BEGIN {
    print "room soak_air"
    for (i = 0; i < n; ++i) printf "entity Vexo_Emitter_Air %d %d\n", 40 + (i % 20) * 38, 40 + int(i / 20) % 14 * 40
  }' > "$work/assets/rooms/soak_air.room"
  peak_kb() {  # frames
    VEXO_ASSETS="$work/assets" /usr/bin/time -o "$work/peak" -f '%M' build/release/vexo --headless --room soak_air \
      --frames "$1" >/dev/null
    cat "$work/peak"
  }
  short_frames=$(( memory_frames / 10 ))
  short_kb=$(peak_kb "$short_frames")
  long_kb=$(peak_kb "$memory_frames")
  # A small margin: allocator slack and one growth of the scene's lists, not growth with time.
  margin_kb=$(( short_kb / 20 + 2048 ))
  echo "soak: memory with $emitters air emitters: ${short_kb} KB peak at $short_frames frames," \
       "${long_kb} KB at $memory_frames frames (margin ${margin_kb} KB)"
  if (( long_kb > short_kb + margin_kb )); then
    failed=1
    echo "soak: FAILED memory grows with play: $(( long_kb - short_kb )) KB more after $memory_frames frames"
  fi
fi

if ((failed)); then
  echo "soak: failed"
  exit 1
fi
echo "soak: passed"
