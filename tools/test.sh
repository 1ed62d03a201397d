#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GUI tests under Xvfb, OpenCL tests on
# the PoCL CPU device) in a temporary folder of their own, which they must leave empty. Exits
# non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
BUILD_DIR=${VQ_BUILD_DIR:-build}
tools/ctest-clean-tmp.sh --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure --timeout 900
