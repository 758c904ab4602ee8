#!/usr/bin/env bash
# Installs the Debian 12 packages Vexo builds and plays with, and with --test those its tests need.
#   deps.sh          building and playing: the game and the level store (scripts/play.sh)
#   deps.sh --test   that and the test extras: clang, GoogleTest, Google Benchmark, Xvfb,
#                    PostgreSQL, Chromium, nginx and openssl (the TLS proxy test), the
#                    packaging checks (scripts/test.sh, CI)
# --play is the default's old name and still accepted.
set -euo pipefail
with_tests=0
case "${1:-}" in
  "" | --play) ;;
  --test) with_tests=1 ;;
  *) echo "usage: deps.sh [--test]" >&2; exit 2 ;;
esac
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra
  libbox2d-dev zlib1g-dev libcurl4-openssl-dev libssl-dev
  libcpp-httplib-dev libsqlite3-dev libpq-dev
  librsvg2-bin zenity
)
# The PostgreSQL store tests and the gallery's browser test need a server and a browser, the
# TLS proxy test nginx, the package test's lint lintian; where these do not install, those
# checks are skipped and say so.
optional=()
if [ "$with_tests" -eq 1 ]; then
  packages+=(clang googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth locales
    dpkg-dev file desktop-file-utils appstream man-db openssl)
  optional=(postgresql chromium lintian nginx)
fi
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
missing_optional=()
for p in ${optional[@]+"${optional[@]}"}; do installed "$p" || missing_optional+=("$p"); done
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -ne 0 ] || [ ${#missing_optional[@]} -ne 0 ]; then
  $sudo apt-get update -q
fi
if [ ${#missing[@]} -ne 0 ]; then
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
for p in ${missing_optional[@]+"${missing_optional[@]}"}; do
  $sudo apt-get install -y -q --no-install-recommends "$p" || echo "deps.sh: $p is not installable here; its tests will be skipped"
done
[ "$with_tests" -eq 0 ] && exit 0
# The proxy test runs an nginx of its own; the system's web server that Debian starts with the
# package is not wanted here.
if [[ " ${missing_optional[*]-} " == *" nginx "* ]] && installed nginx && [ -d /run/systemd/system ]; then
  $sudo systemctl disable --now nginx >/dev/null 2>&1 || true
  echo "deps.sh: nginx is installed for the TLS proxy test; its system service is stopped and disabled"
fi
# The level text tests also run under a locale that writes numbers with a decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  $sudo locale-gen
fi
