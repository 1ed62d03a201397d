#!/usr/bin/env bash
# The main job available so far: align the sample photo set and print the result.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
BUILD_DIR=${VQ_BUILD_DIR:-build}
PHOTOS=${VQ_PHOTOS:-../shared/anchor-data/durlach-saumarkt}
if [ -x "$BUILD_DIR/bench/velquin/align_photos" ] && [ -d "$PHOTOS" ]; then
  exec "$BUILD_DIR/bench/velquin/align_photos" --out "$BUILD_DIR/alignment.tsv" "$PHOTOS"/*.JPG
fi
echo "run: the alignment program is not built yet; running the test programs instead"
ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure
