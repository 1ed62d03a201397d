/*
 * Works on raw byte buffers that the caller owns: scales colours through a lookup table, blends a
 * patch by its alpha, and copies rectangles with or without a change from RGB to RGBA. The
 * functions share no state and don't call one another. Null buffers make them return without
 * writing. The blend and the region copy clip to their target first, so their loops need no bounds
 * test per pixel, whereas CopyBoxRGBA trusts its box as given.
 */
#include "velquin/panoramaimagepanel/model/preview_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velquin {

void ApplyExposureRGBA(const std::uint8_t* source, std::uint8_t* destination, int width,
                       int height, double factor) {
  if (!source || !destination || width <= 0 || height <= 0) return;
  // trunc(v x factor) for the 256 byte values, computed as the per-byte rule would.
  std::uint8_t table[256];
  // The test is also false for NaN, which therefore counts as 0 and gives black instead of
  // reaching the cast below.
  const double f = factor > 0 ? factor : 0;
  for (int v = 0; v < 256; ++v) {
    const double scaled = std::trunc(v * f);
    // The limit has to come before the cast, since a value above 255 doesn't fit the byte. With
    // factor 1.25, 100 becomes 125, while 210 gives 262.5, truncated to 262 and stored as 255.
    table[v] = static_cast<std::uint8_t>(std::min(scaled, 255.0));
  }
  const std::size_t row = static_cast<std::size_t>(width) * 4;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = source + row * y;
    std::uint8_t* out = destination + row * y;
    for (std::size_t i = 0; i < row; i += 4) {
      out[i] = table[in[i]];
      out[i + 1] = table[in[i + 1]];
      out[i + 2] = table[in[i + 2]];
    }
  }
}

void BlendPatchRGB(std::uint8_t* panorama, int width, int height, const std::uint8_t* patch,
                   const std::uint8_t* patchAlpha, int patchWidth, int patchHeight, int x,
                   int y) {
  if (!panorama || !patch || patchWidth <= 0 || patchHeight <= 0) return;
  // The ranges are in patch coordinates. With a panorama height of 100 and a patch of 20 rows, y =
  // 90 keeps rows 0 to 9 and y = -5 keeps rows 5 to 19.
  const int firstRow = std::max(0, -y), endRow = std::min(patchHeight, height - y);
  const int firstCol = std::max(0, -x), endCol = std::min(patchWidth, width - x);
  if (firstRow >= endRow || firstCol >= endCol) return;
#pragma omp parallel for schedule(static)
  for (int r = firstRow; r < endRow; ++r) {
    std::uint8_t* out = panorama + (static_cast<std::size_t>(y + r) * width + x) * 3;
    const std::uint8_t* in = patch + static_cast<std::size_t>(r) * patchWidth * 3;
    const std::uint8_t* alpha = patchAlpha ? patchAlpha + static_cast<std::size_t>(r) * patchWidth
                                           : nullptr;
    for (int c = firstCol; c < endCol; ++c) {
      const unsigned a = alpha ? alpha[c] : 255u;
      for (int k = 0; k < 3; ++k) {
        const unsigned p = in[c * 3 + k], q = out[c * 3 + k];
        // One division after the sum means one truncation: p = 200, q = 100, a = 128 gives 38300 /
        // 255 = 150. Alpha 255 yields the patch byte exactly and alpha 0 the panorama byte.
        out[c * 3 + k] = static_cast<std::uint8_t>((p * a + q * (255 - a)) / 255);
      }
    }
  }
}

PixelBox CopyRegionIntoRGBA(const std::uint8_t* rgb, const std::uint8_t* alpha, int width,
                            const PixelBox& from, std::uint8_t* preview, int previewWidth,
                            int previewHeight, int toX, int toY) {
  PixelBox written;
  if (!rgb || !preview || from.Empty()) return written;
  // Clip the destination box to the preview, moving the source start along.
  const int skipX = std::max(0, -toX), skipY = std::max(0, -toY);
  written.x = toX + skipX;
  written.y = toY + skipY;
  // What was skipped on the left also shortens the box: toX = -3 with a width of 10 writes 7
  // columns from x = 0, if the preview is that wide. A target beyond the right edge makes the
  // width zero or negative, which the next test catches.
  written.width = std::min(from.width - skipX, previewWidth - written.x);
  written.height = std::min(from.height - skipY, previewHeight - written.y);
  if (written.Empty()) return PixelBox();
#pragma omp parallel for schedule(static)
  for (int r = 0; r < written.height; ++r) {
    const int sy = from.y + skipY + r;
    const std::size_t s = static_cast<std::size_t>(sy) * width + from.x + skipX;
    std::uint8_t* out =
        preview + (static_cast<std::size_t>(written.y + r) * previewWidth + written.x) * 4;
    for (int c = 0; c < written.width; ++c) {
      out[c * 4] = rgb[(s + c) * 3];
      out[c * 4 + 1] = rgb[(s + c) * 3 + 1];
      out[c * 4 + 2] = rgb[(s + c) * 3 + 2];
      out[c * 4 + 3] = alpha ? alpha[s + c] : 255;
    }
  }
  return written;
}

void CopyBoxRGBA(const std::uint8_t* source, std::uint8_t* destination, int width,
                 const PixelBox& box) {
  if (!source || !destination || box.Empty()) return;
  for (int r = box.y; r < box.y + box.height; ++r) {
    const std::size_t at = (static_cast<std::size_t>(r) * width + box.x) * 4;
    // memcpy needs areas that don't overlap, so the two pictures must be different buffers. The
    // box must lie inside both, as it isn't clipped here.
    std::memcpy(destination + at, source + at, static_cast<std::size_t>(box.width) * 4);
  }
}

}  // namespace velquin
