#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GUI tests under Xvfb, OpenCL tests on
# the PoCL CPU device). Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
BUILD_DIR=${VQ_BUILD_DIR:-build}
# Many OpenMP programs share the cores here; spinning waits then stall every parallel loop.
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-PASSIVE}
# PoCL's CPU device stands in for a GPU; without it the OpenCL tests would find no device.
export VELQUIN_OPENCL_ALLOW_CPU=${VELQUIN_OPENCL_ALLOW_CPU:-1}
ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure --timeout 900
