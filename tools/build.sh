#!/usr/bin/env bash
# Configures and builds everything (library, tests, benchmarks) into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VQ_BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release ${VQ_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" -j"$(nproc)"
