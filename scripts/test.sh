#!/usr/bin/env bash
# Installs the dependencies, builds the release and the sanitizer builds with warnings as errors
# (every preset sets VEXO_WERROR), runs every test in both, then the short soak (every room under
# the sanitizers, memory over long play).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
jobs=$(nproc)
for preset in release asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
./scripts/soak.sh --short
