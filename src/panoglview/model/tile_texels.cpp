#include "panoglview/model/tile_texels.h"

#include <cstring>

namespace VQ::PanoGLView {

namespace {

constexpr int kN = kBorderedTileSize;

class TileWriter {
 public:
  TileWriter(const RgbView& source, std::vector<std::uint8_t>& texels)
      : source_(source), texels_(texels) {}
  // `count` source pixels from (sx, sy) onwards into texels (tx, ty) onwards, along a row.
  void Row(int tx, int ty, int sx, int sy, int count) {
    std::memcpy(At(tx, ty), source_.Pixel(sx, sy), static_cast<std::size_t>(count) * 3);
  }
  // `count` source pixels from (sx, sy) downwards into texels (tx, ty) downwards.
  void Column(int tx, int ty, int sx, int sy, int count) {
    for (int i = 0; i < count; ++i) Pixel(tx, ty + i, sx, sy + i);
  }
  void Pixel(int tx, int ty, int sx, int sy) { std::memcpy(At(tx, ty), source_.Pixel(sx, sy), 3); }

 private:
  std::uint8_t* At(int tx, int ty) {
    return texels_.data() + (static_cast<std::size_t>(ty) * kN + tx) * 3;
  }
  const RgbView& source_;
  std::vector<std::uint8_t>& texels_;
};

}  // namespace

void BuildBorderedTile(const RgbView& source, const PixelRect& r, const BorderedPlan& plan,
                       int tile_row, int tile_col, std::vector<std::uint8_t>& texels) {
  texels.assign(static_cast<std::size_t>(kN) * kN * 3, 0);
  TileWriter put(source, texels);
  const int cw = plan.contentW, ch = plan.contentH;
  const bool last_col = tile_col == plan.tilesAcross - 1;
  const bool last_row = tile_row == plan.tilesDown - 1;
  const int x0 = r.x + tile_col * cw, y0 = r.y + tile_row * ch;
  const int w = last_col ? cw : cw + 1;
  const int h = last_row ? ch : ch + 1;
  const int right = r.x + r.width - 1, bottom = r.y + r.height - 1;
  // Written in this order; a later write wins where two meet.
  for (int y = 0; y < h; ++y) put.Row(0, y, x0, y0 + y, w);
  const int left = tile_col == 0 ? right : x0 - 1;   // wraps across
  const int above = tile_row == 0 ? r.y : y0 - 1;    // clamps at the top
  put.Column(kN - 1, 0, left, y0, h);
  put.Row(0, kN - 1, x0, above, w);
  put.Pixel(kN - 1, kN - 1, left, above);
  if (last_col) put.Column(cw, 0, r.x, y0, h);
  if (last_row) put.Row(0, ch, x0, bottom, w);
  if (last_col && last_row) put.Pixel(cw, ch, r.x, bottom);
  if (last_col && tile_row == 0) put.Pixel(cw, kN - 1, r.x, r.y);
  if (last_row && tile_col == 0) put.Pixel(kN - 1, ch, right, bottom);
  // Two corners no write above reaches (the closing column's texel on the border row, the
  // closing row's texel on the border column) get the pixel where their column and row meet
  // instead of staying black.
  if (last_col && tile_row > 0 && cw < kN - 1 && h < kN) put.Pixel(cw, kN - 1, r.x, above);
  if (last_row && tile_col > 0 && ch < kN - 1 && w < kN) put.Pixel(kN - 1, ch, left, bottom);
}

void CopyRect(const RgbView& source, const PixelRect& r, std::vector<std::uint8_t>& texels) {
  const std::size_t row_bytes = static_cast<std::size_t>(r.width) * 3;
  texels.resize(row_bytes * r.height);
  for (int y = 0; y < r.height; ++y) {
    std::memcpy(texels.data() + y * row_bytes, source.Pixel(r.x, r.y + y), row_bytes);
  }
}

}  // namespace VQ::PanoGLView
