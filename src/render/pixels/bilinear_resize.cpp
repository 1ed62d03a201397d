/*
 * Maps each destination pixel back to a fractional source position and mixes the four source
 * pixels around it, first along x within two rows, then between those rows. A destination row
 * depends only on its own y and on the source, and writes only its own bytes, so threads share
 * rows without locks.
 */
#include "render/pixels/bilinear_resize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace VQ::Render {

namespace {

// Resizes below this many destination bytes stay on one thread.
constexpr long long kParallelBytes = 1 << 16;

}  // namespace

bool ResizeBilinear8u(std::uint8_t* dst, const std::uint8_t* src, int srcWidth, int srcHeight,
                      int dstWidth, int dstHeight, int channels) {
  if (!dst || !src || srcWidth < 1 || srcHeight < 1 || channels < 1)
    throw std::invalid_argument("ResizeBilinear8u: empty source or no channels");
  // A side of 1 would make the divisor of the scale below zero.
  if (dstWidth < 2 || dstHeight < 2)
    throw std::invalid_argument("ResizeBilinear8u: destination sides must be at least 2");
  // Going from 5 to 9 columns gives sx = 4 / 8 = 0.5, so x = 8 lands on source column 4, the last.
  // A source side of 1 gives scale 0 and repeats its one pixel.
  const float sx = static_cast<float>(srcWidth - 1) / static_cast<float>(dstWidth - 1);
  const float sy = static_cast<float>(srcHeight - 1) / static_cast<float>(dstHeight - 1);
  // Rows are tightly packed, with no padding between them.
  const std::size_t srcRow = std::size_t(srcWidth) * std::size_t(channels);
  const std::size_t dstRow = std::size_t(dstWidth) * std::size_t(channels);
  const long long bytes = static_cast<long long>(dstRow) * dstHeight;
#pragma omp parallel for schedule(static) if (bytes > kParallelBytes)
  for (int y = 0; y < dstHeight; ++y) {
    const float fy = static_cast<float>(y) * sy;
    const int y0 = std::min(static_cast<int>(std::floor(fy)), srcHeight - 1);
    const float wy = fy - static_cast<float>(y0);
    // On the last source row both rows are the same, so nothing past the buffer is read.
    const int y1 = std::min(y0 + 1, srcHeight - 1);
    const std::uint8_t* r0 = src + std::size_t(y0) * srcRow;
    const std::uint8_t* r1 = src + std::size_t(y1) * srcRow;
    std::uint8_t* out = dst + std::size_t(y) * dstRow;
    for (int x = 0; x < dstWidth; ++x) {
      const float fx = static_cast<float>(x) * sx;
      const int x0 = std::min(static_cast<int>(std::floor(fx)), srcWidth - 1);
      const float wx = fx - static_cast<float>(x0);
      const int x1 = std::min(x0 + 1, srcWidth - 1);
      for (int c = 0; c < channels; ++c) {
        const std::size_t a = std::size_t(x0) * channels + c, b = std::size_t(x1) * channels + c;
        const float top = static_cast<float>(r0[b]) * wx + static_cast<float>(r0[a]) * (1.0f - wx);
        const float bottom =
            static_cast<float>(r1[b]) * wx + static_cast<float>(r1[a]) * (1.0f - wx);
        const float value = top * (1.0f - wy) + bottom * wy;
        // The cast drops the fraction: 10 and 13 mixed half and half give 11.5, stored as 11.
        out[std::size_t(x) * channels + c] =
            value > 255.0f ? std::uint8_t(255) : static_cast<std::uint8_t>(value);
      }
    }
  }
  return true;
}

}  // namespace VQ::Render
