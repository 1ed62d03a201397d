#pragma once
// The texels of one texture, assembled on the CPU from an RGB image (three bytes a pixel, rows
// top down), so that a texture is uploaded in one call. Usable from any thread.
#include <cstdint>
#include <vector>

#include "panoglview/model/tile_plan.h"

namespace VQ::PanoGLView {

struct RgbView {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  const std::uint8_t* Pixel(int x, int y) const {
    return data + (static_cast<std::size_t>(y) * width + x) * 3;
  }
};

// 256 x 256 x 3 bytes: bordered tile (row, column) of rectangle `r` of `source`. Texels from 0
// carry the tile plus its next pixel (in the last column the rectangle's first column, in the
// last row its last row again); texel 255 the pixel before the tile, wrapped across to the last
// column and clamped at the top to the first row; the rest stays black.
void BuildBorderedTile(const RgbView& source, const PixelRect& r, const BorderedPlan& plan,
                       int tile_row, int tile_col, std::vector<std::uint8_t>& texels);

// A plain copy of rectangle `r` (inside `source`), w x h x 3 bytes.
void CopyRect(const RgbView& source, const PixelRect& r, std::vector<std::uint8_t>& texels);

}  // namespace VQ::PanoGLView
