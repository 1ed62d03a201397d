#!/usr/bin/env bash
# The main job available so far: align the sample photo set and stitch it into an
# equirectangular panorama ($BUILD_DIR/panorama.tif), printing what each stage cost.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
BUILD_DIR=${VQ_BUILD_DIR:-build}
PHOTOS=${VQ_PHOTOS:-${VQ_ANCHOR_DATA:-../shared/anchor-data}/durlach-saumarkt}
WIDTH=${VQ_WIDTH:-6030}
if [ -x "$BUILD_DIR/bench/velquin/stitch_photos" ] && [ -d "$PHOTOS" ]; then
  shopt -s nullglob nocaseglob
  photos=("$PHOTOS"/*.jpg "$PHOTOS"/*.tif)
  if [ ${#photos[@]} -gt 0 ]; then
    exec "$BUILD_DIR/bench/velquin/stitch_photos" --width "$WIDTH" \
      --out "$BUILD_DIR/panorama.tif" "${photos[@]}"
  fi
fi
echo "run: no photos in $PHOTOS (set VQ_PHOTOS); running the test programs instead"
ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure
