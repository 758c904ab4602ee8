#!/usr/bin/env bash
# Installs the dependencies, builds the release build and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec ./build/release/vexo "$@"
