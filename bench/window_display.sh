# Sourced by the window benchmarks: a scratch folder $work (gone at exit) and an X display of
# their own, on a free number that Xvfb picks, drawn by Mesa's llvmpipe. The server runs on the
# core after $core, so what it spends showing the frames is not counted.
# Set before: bench (the name in messages), builds (build folders holding vexo), core, screen
# (WIDTHxHEIGHTxDEPTH).
for b in "${builds[@]}"; do
  [ -x "$b/vexo" ] || { echo "$bench: no $b/vexo (build it first)" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "$bench: Xvfb is missing (scripts/deps.sh installs it)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vexo_$bench.XXXXXX")
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

other_core=$(( (core + 1) % $(nproc) ))
taskset -c "$other_core" Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "$bench: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_AUDIODRIVER=dummy

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
