/*
 * Compares bordered tiles built in memory, texel by texel, with a second, slower construction that
 * repeats the uploads one after another. The source images store each pixel's own coordinates as
 * its colour, so a wrong texel can be traced to the pixel it was copied from. For every rectangle
 * in the table the plan is made first, then each tile is built both ways and decoded; a second
 * test checks the wrapped and clamped borders against plain arithmetic, without the reference. The
 * plain rectangle copy is checked at its last pixel.
 */
#include "panoglview/model/tile_texels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace VQ::PanoGLView;
constexpr int N = kBorderedTileSize;

// Every pixel carries its own coordinates (x, y < 4096), so a texel tells where it came from.
struct CodedImage {
  int width, height;
  std::vector<std::uint8_t> bytes;
  CodedImage(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 3) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * w + x) * 3];
        p[0] = static_cast<std::uint8_t>(x & 255);
        p[1] = static_cast<std::uint8_t>(y & 255);
        // The third byte holds the upper four bits of both coordinates. Pixel (600, 300) is 2 x
        // 256 + 88 and 256 + 44, so it is stored as 88, 44 and 2 + 16 = 18.
        p[2] = static_cast<std::uint8_t>(((x >> 8) & 15) | ((y >> 8) << 4));
      }
    }
  }
  // Only the address and the size are passed on, with no row stride, so rows have to stay packed
  // at width x 3 bytes.
  RgbView View() const { return {bytes.data(), width, height}; }
};

struct Source {
  int x, y;
  bool black;
};
// Takes the texel at column i, row j of an N x N tile and joins the low bytes with their upper
// bits again, the reverse of the coding in CodedImage.
Source Decode(const std::vector<std::uint8_t>& texels, int i, int j) {
  const std::uint8_t* p = &texels[(static_cast<std::size_t>(j) * N + i) * 3];
  // Pixel (0, 0) codes as black too; the fixtures keep their rectangles away from it.
  return {p[0] | ((p[2] & 15) << 8), p[1] | ((p[2] >> 4) << 8), p[0] == 0 && p[1] == 0 && p[2] == 0};
}

// The texture as the write sequence builds it: black, then each sub-image in turn, later ones
// overwriting earlier ones.
std::vector<std::uint8_t> WriteSequence(const CodedImage& img, const PixelRect& r,
                                        const BorderedPlan& p, int j, int k) {
  std::vector<std::uint8_t> t(static_cast<std::size_t>(N) * N * 3, 0);
  auto put = [&](int tx, int ty, int sx, int sy) {
    std::copy_n(&img.bytes[(static_cast<std::size_t>(sy) * img.width + sx) * 3], 3,
                &t[(static_cast<std::size_t>(ty) * N + tx) * 3]);
  };
  const bool last_col = k == p.tilesAcross - 1, last_row = j == p.tilesDown - 1;
  const int x0 = r.x + k * p.contentW, y0 = r.y + j * p.contentH;
  // A tile with a right neighbour also takes that neighbour's first column, hence the one extra
  // pixel; the last tile has none and gets its closing column further down. Rows work the same
  // way.
  const int w = last_col ? p.contentW : p.contentW + 1;
  const int h = last_row ? p.contentH : p.contentH + 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(x, y, x0 + x, y0 + y);
  // Across, the first tile wraps to the rectangle's last column, counted from its full width and
  // not from the tiles: WholeImage has 3 x 233 = 699 columns of content, yet the border takes
  // column 699, the 700th. Down, the first row is repeated instead.
  const int left = k == 0 ? r.x + r.width - 1 : x0 - 1;
  const int above = j == 0 ? r.y : y0 - 1;
  // The order counts when contentW is 255. The border column then replaces the neighbour's pixel
  // in texel 255, and in the last tile the closing column replaces the border in turn.
  for (int y = 0; y < h; ++y) put(N - 1, y, left, y0 + y);
  for (int x = 0; x < w; ++x) put(x, N - 1, x0 + x, above);
  put(N - 1, N - 1, left, above);
  if (last_col)
    for (int y = 0; y < h; ++y) put(p.contentW, y, r.x, y0 + y);
  if (last_row)
    for (int x = 0; x < w; ++x) put(x, p.contentH, x0 + x, r.y + r.height - 1);
  if (last_col && last_row) put(p.contentW, p.contentH, r.x, r.y + r.height - 1);
  if (last_col && j == 0) put(p.contentW, N - 1, r.x, r.y);
  if (last_row && k == 0) put(N - 1, p.contentH, r.x + r.width - 1, r.y + r.height - 1);
  return t;
}

struct TileCase {
  const char* name;
  int image_w, image_h;
  PixelRect rect;
};
// ContentOf255 is 510 x 255, so it gives two tiles in one row with 255 pixels of content each way.
// There the closing texels and the border texels are the same ones, which the other rectangles do
// not reach.
const TileCase kTiles[] = {
    {"WholeImage", 700, 300, {0, 0, 700, 300}},
    {"Region", 900, 400, {37, 11, 600, 300}},
    {"ExactMultiples", 512, 256, {0, 0, 512, 256}},
    {"ContentOf255", 520, 300, {1, 1, 510, 255}},
    {"OneTile", 210, 130, {3, 3, 200, 120}},
};

class BorderedTile : public ::testing::TestWithParam<TileCase> {};

TEST_P(BorderedTile, MatchesTheWriteSequence) {
  const TileCase& c = GetParam();
  const CodedImage img(c.image_w, c.image_h);
  const BorderedPlan plan = PlanBorderedTiles(c.rect.width, c.rect.height);
  std::vector<std::uint8_t> got;
  int mended = 0;
  for (int j = 0; j < plan.tilesDown; ++j) {
    for (int k = 0; k < plan.tilesAcross; ++k) {
      // The same vector is passed for every tile, so texels left over from the tile before would
      // show up as a mismatch below.
      BuildBorderedTile(img.View(), c.rect, plan, j, k, got);
      const auto want = WriteSequence(img, c.rect, plan, j, k);
      ASSERT_EQ(got.size(), want.size());
      const bool last_col = k == plan.tilesAcross - 1, last_row = j == plan.tilesDown - 1;
      for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
          const Source g = Decode(got, x, y), w = Decode(want, x, y);
          // The sequence leaves two corner texels black; they get the pixel where their border
          // column and row meet, like every other corner.
          const bool corner_a = w.black && last_col && j > 0 && x == plan.contentW && y == N - 1;
          const bool corner_b = w.black && last_row && k > 0 && x == N - 1 && y == plan.contentH;
          if (corner_a || corner_b) {
            ++mended;
            ASSERT_EQ(g.x, corner_a ? c.rect.x : k * plan.contentW + c.rect.x - 1);
            ASSERT_EQ(g.y, corner_a ? j * plan.contentH + c.rect.y - 1
                                    : c.rect.y + c.rect.height - 1);
            continue;
          }
          ASSERT_TRUE(g.x == w.x && g.y == w.y && g.black == w.black)
              << "tile " << j << "," << k << " texel " << x << "," << y << ": got (" << g.x
              << "," << g.y << ") want (" << w.x << "," << w.y << ")";
        }
      }
    }
  }
  // WholeImage has 3 x 2 tiles, so 1 + 2 = 3 corners are expected. With 255 pixels of content the
  // corner coincides with texel 255 and is written by the closing strips: ContentOf255 mends none,
  // although the sum would give 1.
  if (plan.contentW < N - 1 && plan.contentH < N - 1) {
    EXPECT_EQ(mended, (plan.tilesDown - 1) + (plan.tilesAcross - 1))
        << "one mended corner per later row of the last column and per later column of the last row";
  }
}

TEST_P(BorderedTile, BordersWrapAcrossAndClampDown) {
  const TileCase& c = GetParam();
  const CodedImage img(c.image_w, c.image_h);
  const PixelRect& r = c.rect;
  const BorderedPlan plan = PlanBorderedTiles(r.width, r.height);
  std::vector<std::uint8_t> t;
  const int last_j = plan.tilesDown - 1, last_k = plan.tilesAcross - 1;
  BuildBorderedTile(img.View(), r, plan, 0, 0, t);
  // First tile: column 255 is the rectangle's last column, row 255 its first row again.
  // (A last tile's closing texel wins where it is texel 255 too.)
  if (plan.tilesAcross > 1 || plan.contentW < N - 1) {
    EXPECT_EQ(Decode(t, N - 1, 5).x, r.x + r.width - 1);
    EXPECT_EQ(Decode(t, N - 1, 5).y, r.y + 5);
  }
  if (plan.tilesDown > 1 || plan.contentH < N - 1) {
    EXPECT_EQ(Decode(t, 5, N - 1).y, r.y);
    EXPECT_EQ(Decode(t, 5, N - 1).x, r.x + 5);
  }
  BuildBorderedTile(img.View(), r, plan, last_j, last_k, t);
  // Last tile: column cw comes round to the first column, row ch repeats the last row.
  EXPECT_EQ(Decode(t, plan.contentW, 2).x, r.x);
  EXPECT_EQ(Decode(t, 2, plan.contentH).y, r.y + r.height - 1);
  // The last content pixel follows from the tile count, not from the rectangle's width: 3 x 233 -
  // 1 = 698 for WholeImage, one short of its last column.
  EXPECT_EQ(Decode(t, plan.contentW - 1, plan.contentH - 1).x, r.x + plan.tilesAcross * plan.contentW - 1);
  if (plan.tilesAcross > 1 && plan.contentW < N - 1) {
    // Its column 255 is the left neighbour's last column.
    EXPECT_EQ(Decode(t, N - 1, 0).x, r.x + last_k * plan.contentW - 1);
  }
  if (plan.tilesDown > 1 && plan.contentH < N - 1) {
    EXPECT_EQ(Decode(t, 0, N - 1).y, r.y + last_j * plan.contentH - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(All, BorderedTile, ::testing::ValuesIn(kTiles),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CopyRect, CopiesRowsOfTheRectangle) {
  const CodedImage img(300, 200);
  std::vector<std::uint8_t> t;
  CopyRect(img.View(), {64, 32, 128, 64}, t);
  ASSERT_EQ(t.size(), 128u * 64u * 3u);
  // The last of 128 x 64 texels should be pixel (64 + 127, 32 + 63). Both numbers are below 256,
  // so the low bytes alone identify it.
  const std::uint8_t* last = &t[(63 * 128 + 127) * 3];
  EXPECT_EQ(last[0], 191);  // x 191
  EXPECT_EQ(last[1], 95);   // y 95
}

}  // namespace
