#!/usr/bin/env bash
# Installs the dependencies, builds the release and the sanitizer builds with warnings as errors
# (every preset sets VEXO_WERROR), runs every test in both, then the short soak (every room under
# the sanitizers, memory over long play) and the package test (scripts/package_test.sh: the Debian
# packages of the release build, unpacked and run). The store's PostgreSQL cases run against a
# throwaway server started here and stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh --test
jobs=$(nproc)
pg_dir=$(mktemp -d "${TMPDIR:-/tmp}/vexo-pg.XXXXXX")
stop_pg() { ./scripts/pg_server.sh stop "$pg_dir"; }
trap stop_pg EXIT
if VEXO_TEST_PG=$(./scripts/pg_server.sh start "$pg_dir"); then
  export VEXO_TEST_PG
  echo "test.sh: PostgreSQL test server at $VEXO_TEST_PG"
else
  unset VEXO_TEST_PG
  echo "test.sh: SKIPPING the PostgreSQL store cases: no PostgreSQL server could be started"
fi
for preset in release asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
./scripts/soak.sh --short
# The Debian packages from the release build, installed into a scratch root and run from there.
./scripts/package_test.sh build/release
