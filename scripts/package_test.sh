#!/usr/bin/env bash
# Builds the Debian packages from a built release (scripts/package.sh), unpacks them into a
# scratch root with dpkg -x and runs what they installed there, from /, with a clean environment,
# so neither the source tree nor the build tree can stand in for the installed data:
# vexo --version, a level's solution replayed headless from the installed data, vexo level play
# of an installed example level, vexo-store --version and vexo-store finding the game beside it.
# Checks the packages' Depends, the desktop entry, the AppStream metadata and the manual pages,
# and lists lintian's findings when lintian is installed (they do not fail the test).
#   package_test.sh [BUILD_DIR]    (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
fail() { echo "package_test.sh: FAILED: $*" >&2; exit 1; }
mapfile -t debs < <(./scripts/package.sh "$build" | grep '\.deb$')
[ ${#debs[@]} -eq 2 ] || fail "expected the packages vexo and vexo-store, got: ${debs[*]}"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vexo-package.XXXXXX")
store=""
unit_store=""
cleanup() {
  for pid in $store $unit_store; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
root="$scratch/root"
mkdir -p "$root" "$scratch/home"
for deb in "${debs[@]}"; do
  dpkg -x "$deb" "$root"
  printf '%s: %s bytes, installed %s KiB\n  Depends: %s\n' "$(basename "$deb")" "$(stat -c %s "$deb")" \
    "$(dpkg-deb -f "$deb" Installed-Size)" "$(dpkg-deb -f "$deb" Depends)"
done
game_deb=$(printf '%s\n' "${debs[@]}" | grep '/vexo_')
store_deb=$(printf '%s\n' "${debs[@]}" | grep '/vexo-store_')
depends() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//'; }
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libbox2d2 libcurl4 fonts-dejavu-core; do
  depends "$game_deb" | grep -qx "$lib" || fail "vexo does not depend on $lib"
done
for lib in libpq5 libsqlite3-0 libcpp-httplib0.11 libgtest-dev; do
  if depends "$game_deb" | grep -q "^${lib%%[0-9.]*}"; then fail "vexo depends on $lib, which only the store or tests need"; fi
done
for lib in libpq5 libsqlite3-0; do
  depends "$store_deb" | grep -qx "$lib" || fail "vexo-store does not depend on $lib"
done
depends "$store_deb" | grep -q '^libcpp-httplib' || fail "vexo-store does not depend on cpp-httplib"

# No path of this checkout is compiled into the installed programs.
for program in "$root/usr/bin/vexo" "$root/usr/bin/vexo-store"; do
  if grep -qF "$PWD" "$program"; then fail "$program names $PWD"; fi
done
clean=(env -i "PATH=/usr/bin:/bin" "HOME=$scratch/home" "XDG_DATA_HOME=$scratch/home/data")
run() { (cd / && "${clean[@]}" "$@"); }
version=$(sed -n 's/^project(vexo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
run "$root/usr/bin/vexo" --version | grep -q "^vexo $version\b" || fail "vexo --version does not say vexo $version"
run "$root/usr/bin/vexo-store" --version | grep -q "^vexo $version\b" || fail "vexo-store --version does not say vexo $version"
data="$root/usr/share/vexo"
for need in rooms/order.txt rooms/L_First_Click.room rooms/solutions/L_First_Click.input sprites/manifest.txt \
  sprites/spr_vexo_icon.png levels/First_Click.txt; do
  [ -f "$data/$need" ] || fail "the package has no $data/$need"
done
replay=$(run "$root/usr/bin/vexo" --headless --room L_First_Click \
  --input "$data/rooms/solutions/L_First_Click.input" --dump) || fail "the installed vexo could not replay L_First_Click"
grep -q '^room L_First_Click ' <<<"$replay" || fail "the replay did not play L_First_Click"
grep -q '^button_nextlevel id=' <<<"$replay" || fail "the replay of L_First_Click from the installed data did not solve it"
level=$(run "$root/usr/bin/vexo" level play "$data/levels/First_Click.txt" --headless \
  --input "$data/levels/First_Click.input" --dump) || fail "vexo level play of an installed example failed"
grep -q '^button_nextlevel id=' <<<"$level" || fail "vexo level play did not solve the installed First_Click.txt"

# The store finds the game beside it, as its gallery's picture renderer.
said="$scratch/store.out"
(cd / && exec "${clean[@]}" "$root/usr/bin/vexo-store" --port=0 --db "$scratch/store.sqlite" \
  --thumbnails "$scratch/thumbnails") >"$said" 2>"$scratch/store.err" &
store=$!
for _ in $(seq 100); do grep -q '^listening on ' "$said" && break; sleep 0.1; done
grep -q '^listening on ' "$said" || fail "the installed vexo-store did not start: $(cat "$scratch/store.err")"
if grep -q 'no vexo program beside' "$scratch/store.err"; then fail "the installed vexo-store does not find vexo beside it"; fi

# The store's systemd unit: systemd finds no fault in it, and its command line serves, run as
# systemd would run it (its folders and credential in the scratch folder, any free port).
unit="$root/usr/lib/systemd/system/vexo-store.service"
[ -f "$unit" ] || fail "the package has no $unit"
command=$(sed -n '/^ExecStart=/,/[^\\]$/p' "$unit" | sed 's/^ExecStart=//; s/\\$//' | tr -s ' \n' ' ')
[ "${command%% *}" = /usr/bin/vexo-store ] || fail "the unit does not run /usr/bin/vexo-store: $command"
if command -v systemd-analyze >/dev/null; then
  sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" "$unit" >"$scratch/vexo-store.service"
  # It passes lines it cannot use with a warning only: any word from it is a fault.
  said_verify=$(systemd-analyze verify --man=no "$scratch/vexo-store.service" 2>&1) && [ -z "$said_verify" ] ||
    fail "systemd-analyze verify finds fault with the unit: $said_verify"
else
  echo "package_test.sh: systemd-analyze is not installed; the unit is not verified"
fi
mkdir -p "$scratch/unit/state/vexo-store" "$scratch/unit/cache/vexo-store" "$scratch/unit/credentials"
(umask 077 && echo unit-test-secret >"$scratch/unit/credentials/secret")
chmod 400 "$scratch/unit/credentials/secret"
command=${command//%S/$scratch/unit/state}
command=${command//%C/$scratch/unit/cache}
command=${command//'${CREDENTIALS_DIRECTORY}'/$scratch/unit/credentials}
command=${command/--port 8787/--port 0}
read -r -a unit_argv <<<"$command"
unit_argv[0]="$root/usr/bin/vexo-store"
(cd / && exec "${clean[@]}" "${unit_argv[@]}") >"$scratch/unit.out" 2>"$scratch/unit.err" &
unit_store=$!
for _ in $(seq 100); do grep -q '^listening on ' "$scratch/unit.out" && break; sleep 0.1; done
grep -q '^listening on 127.0.0.1:' "$scratch/unit.out" || fail "the unit's command line did not serve: $(cat "$scratch/unit.err")"
kill "$unit_store"
wait "$unit_store" || fail "the store of the unit's command line did not stop cleanly: $(cat "$scratch/unit.err")"
[ -f "$scratch/unit/state/vexo-store/store.sqlite" ] || fail "the unit's store keeps no database in its StateDirectory"

desktop-file-validate "$root/usr/share/applications/vexo.desktop" || fail "vexo.desktop does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.vexo.Vexo.metainfo.xml" >/dev/null ||
  fail "the AppStream metadata does not validate"
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
  [ -f "$root/usr/share/icons/hicolor/$size/apps/vexo.png" ] || fail "no $size icon"
done
for page in man6/vexo.6.gz man1/vexo-store.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page" 2>&1 >/dev/null) ||
    fail "man cannot show $page"
  [ -z "$warnings" ] || fail "$page: $warnings"
done
zcat "$root/usr/share/man/man6/vexo.6.gz" | grep -q 'vexo level play' || fail "vexo.6 does not describe vexo level"

if command -v lintian >/dev/null; then
  echo "lintian findings (not failures):"
  lintian --tag-display-limit 0 "${debs[@]}" 2>&1 | grep -v 'running with root privileges' || true
else
  echo "package_test.sh: lintian is not installed; its findings are not listed"
fi
echo "package_test.sh: the packages install and run"
