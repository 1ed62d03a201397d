// The contrast equaliser: clip limits, clipping and redistribution (with the step that loses a
// count on purpose), the bin-0 rule of the tables, the cells at the edges and across the wrap,
// the 16-bit mapping between table entries, and the applies (4th byte, reset, tiny budget).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/image_fixtures.h"
#include "support/stdout_capture.h"
#include "velquin/retouch/clahe.h"

namespace {

typedef vigra::RGBValue<unsigned char> RGB8;
typedef vigra::RGBValue<unsigned short> RGB16;

// Colour bytes fall in lo to hi with both ends included: 90 and 160 give a modulus of 71 and so 90
// to 160. Byte 3 holds the pixel index modulo 256 and draws nothing from the generator, so a seed
// with the same size and range repeats the same buffer.
std::vector<unsigned char> RandomPreview(int w, int h, unsigned seed, int lo = 0, int hi = 255) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> buf(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < buf.size(); ++i)
    buf[i] = i % 4 == 3 ? static_cast<unsigned char>(i / 4) : static_cast<unsigned char>(lo + rng() % (hi - lo + 1));
  return buf;
}

// A state whose tables are set by hand (planes of the given working size, no histograms).
struct HandState {
  ClaheState s;
  HandState(int W, int H) {
    // Init has to come first, because the size, planes and flag set below would otherwise be
    // written into an unset state. The tables are still to be filled through Constant or Identity
    // before an apply.
    ClaheState::Init(s);
    s.width = W;
    s.height = H;
    for (auto& p : s.planes) p.assign(static_cast<std::size_t>(W) * H, 0);
    s.hasPlanes = true;
  }
  // Table t returns values[t] for whatever input, so an output pixel shows the blend weights
  // directly, independent of the source colour.
  void Constant(const int values[4]) {
    for (int c = 0; c < 3; ++c)
      for (int t = 0; t < 4; ++t) std::fill(s.tables[c][t], s.tables[c][t] + 256, values[t]);
  }
  void Identity() {
    for (int c = 0; c < 3; ++c)
      for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 256; ++i) s.tables[c][t][i] = static_cast<unsigned char>(i);
  }
};

TEST(ClaheClipLimit, ValuesForAn800By400WorkingCopy) {
  struct Case {
    int contrast;
    std::uint32_t limit;
  };
  // A tile has 400 x 200 = 80000 pixels, 312.5 per bin. The limits above -50 fit 312.5 x (1 +
  // contrast / 50), truncated: 100 gives 937.5 and -49 gives 6.25. At -50 that factor reaches 0,
  // and from there down 16384 is expected instead.
  for (const Case c : {Case{0, 312}, Case{100, 937}, Case{-50, 16384}, Case{-80, 16384},
                       Case{-49, 6}, Case{50, 625}})
    EXPECT_EQ(ClipLimit(c.contrast, 400, 200), c.limit) << "contrast " << c.contrast;
  // 100 pixels over 256 bins is 0.39 per bin, which truncates to 0. A limit of 0 would clip every
  // count away.
  EXPECT_EQ(ClipLimit(0, 10, 10), 1u) << "raised to 1";
}

TEST(ClaheClip, CountsAtOrBelowTheLimitStayAsTheyAre) {
  std::uint32_t raw[256], clipped[256];
  // With i below 256 the modulo changes nothing, so the counts run from 0 to 255 and stay under
  // the limit of 312 at contrast 0.
  for (int i = 0; i < 256; ++i) raw[i] = static_cast<std::uint32_t>(i % 300);
  ClipTileHistogram(raw, 0, 400, 200, clipped);
  EXPECT_TRUE(std::equal(raw, raw + 256, clipped));
}

TEST(ClaheClip, ASpikeIsClippedAndItsExcessSpreadFromBinZero) {
  std::uint32_t raw[256] = {}, clipped[256];
  raw[100] = 1000;  // L = 312: excess 688, inc 2, 178 left for the redistribution
  ClipTileHistogram(raw, 0, 400, 200, clipped);
  EXPECT_EQ(clipped[100], 312u);
  for (int i = 0; i < 256; ++i) {
    if (i == 100) continue;
    // The even share gives 2 to 255 bins, 510 counts, which leaves 688 - 510 = 178. Those go one
    // each to bins 0 to 178, passing over bin 100 because it already stands at the limit.
    EXPECT_EQ(clipped[i], i <= 178 ? 3u : 2u) << "bin " << i;
  }
  // 312 + 178 x 3 + 77 x 2 = 1000, so here no count is lost.
  EXPECT_EQ(std::accumulate(clipped, clipped + 256, 0u), 1000u);
}

TEST(ClaheClip, ACountBetweenUpperAndLimitTakesItsOwnShareOfTheExcess) {
  // L = 312, excess 1280 gives inc 5 and upper 307. Bin 1 (310) is raised to L while the
  // excess drops by 310 - 307 = 3 instead of the 2 it took; the table keeps that count short.
  std::uint32_t raw[256] = {}, clipped[256];
  raw[0] = 312 + 1280;
  raw[1] = 310;
  ClipTileHistogram(raw, 0, 400, 200, clipped);
  EXPECT_EQ(clipped[0], 312u);
  EXPECT_EQ(clipped[1], 312u);
  // 254 bins take 5 each (1270) and bin 1 lowers the excess by 3, so 1280 - 1273 = 7 remain. The
  // sum is 312 + 312 + 1270 + 7 = 1901, one less than the 1902 put in.
  EXPECT_EQ(std::accumulate(clipped, clipped + 256, 0u), 312u + 1280u + 310u - 1u);
  // The last 7 go one each to every 36th bin (256 / 7) from bin 0 on, where below L.
  for (int i = 2; i < 256; ++i) EXPECT_EQ(clipped[i], i % 36 == 0 ? 6u : 5u) << "bin " << i;
  EXPECT_LE(*std::max_element(clipped, clipped + 256), 312u);
}

TEST(ClaheTable, BinZeroCountsInTheSumButNotInTheTotal) {
  std::uint32_t h[256] = {};
  // The divisor is 50 + 50 = 100, while the running sum starts at 30. The sum can therefore exceed
  // the divisor, and entries need the cap at 255.
  h[0] = 30;
  h[10] = 50;
  h[200] = 50;
  unsigned char t[256];
  BuildTileLut(h, t);
  EXPECT_EQ(t[0], 76);    // 30 / 100 x 255
  EXPECT_EQ(t[9], 76);
  EXPECT_EQ(t[10], 204);  // 80 / 100
  EXPECT_EQ(t[199], 204);
  EXPECT_EQ(t[200], 255);  // 130 / 100, limited
  EXPECT_EQ(t[255], 255);
  // 255 from the first i whose upper bins hold no more than bin 0.
  std::uint32_t heavy[256] = {};
  // The bins above 0 hold 50 + 10 = 60, the same as bin 0, so the ratio is already 1 at i = 0 and
  // entry 4 must be 255.
  heavy[0] = 60;
  heavy[5] = 50;
  heavy[9] = 10;
  BuildTileLut(heavy, t);
  EXPECT_EQ(t[4], 255);
  // No count above bin 0: the identity, not 0 / 0.
  std::uint32_t empty[256] = {};
  BuildTileLut(empty, t);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i);
}

TEST(ClaheTiles, PixelsGoToTheirTileOfTheTwoByTwoGrid) {
  // 5 x 3: tiles (W + 1) / 2 = 3 columns and (H + 1) / 2 = 2 rows wide.
  const unsigned char plane[15] = {1, 1, 1, 2, 2, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4};
  std::uint32_t h[4][256] = {};
  TileHistograms2x2(plane, h, 5, 3);
  // Tiles are numbered row by row. The odd column and row go to the left and upper tiles, so the
  // 15 pixels split into 3 x 2, 2 x 2, 3 x 1 and 2 x 1.
  EXPECT_EQ(h[0][1], 6u);
  EXPECT_EQ(h[1][2], 4u);
  EXPECT_EQ(h[2][3], 3u);
  EXPECT_EQ(h[3][4], 2u);
  // Counts add up over calls, so a caller that wants a fresh histogram must zero the array first.
  TileHistograms2x2(plane, h, 5, 3);
  EXPECT_EQ(h[0][1], 12u) << "the counters are not cleared between calls";
}

// The first digit of a tile field picks the upper or lower row, the second the left or right
// column. fx is the weight of the second column and fy that of the second row.
struct BlendCase {
  const char* name;
  int x, y;
  int t00, t01, t10, t11;
  float fx, fy;
};
class ClaheCells : public ::testing::TestWithParam<BlendCase> {};
TEST_P(ClaheCells, OnAn800By400Picture) {
  const BlendCase& c = GetParam();
  const ClaheBlend b = ClaheBlendAt(c.x, c.y, 800, 400, 800, 400);
  EXPECT_EQ(b.t00, c.t00);
  EXPECT_EQ(b.t01, c.t01);
  EXPECT_EQ(b.t10, c.t10);
  EXPECT_EQ(b.t11, c.t11);
  // fx is the fraction of (x + 100) / 200: x = 250 gives 1.75 and so 0.75, x = 799 gives 4.495 and
  // so 0.495.
  EXPECT_FLOAT_EQ(b.fx, c.fx);
  // At y = 200, (200 + 50) / 100 = 2.5 gives 0.5. In the top band y = 10 gives 10 / 100 = 0.1, but
  // both rows name the same tiles there, so this weight does not change the blend.
  EXPECT_FLOAT_EQ(b.fy, c.fy);
}
// Cells 200 x 100, half cells 100 x 50.
const BlendCase kCells[] = {
    {"LeftEdgeBlendsWithTheRightTileColumn", 0, 0, 1, 0, 1, 0, 0.5f, 0.0f},
    {"RightEdgeBlendsWithTheLeftTileColumn", 799, 0, 1, 0, 1, 0, 0.495f, 0.0f},
    {"MiddleOfTheLeftTileIsItsOwn", 250, 0, 0, 0, 0, 0, 0.75f, 0.0f},
    {"MiddleBorder", 400, 0, 0, 1, 0, 1, 0.5f, 0.0f},
    {"TopBandOwnRowOnly", 400, 10, 0, 1, 0, 1, 0.5f, 0.1f},
    {"AcrossTheMiddleRow", 250, 200, 0, 0, 2, 2, 0.75f, 0.5f},
    {"BottomBandOwnRowOnly", 600, 399, 3, 3, 3, 3, 0.5f, 0.49f},
};
// The case name becomes part of the test name, so it must be unique in the table and a plain
// identifier without spaces.
INSTANTIATE_TEST_SUITE_P(All, ClaheCells, ::testing::ValuesIn(kCells),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ClaheApply, BlendsTheTablesOfTheNearestTilesAndKeepsTheFourthByte) {
  HandState hs(800, 400);
  const int values[4] = {0, 100, 200, 240};
  hs.Constant(values);
  // The source is zero throughout, so a 4th byte copied from it would show up against the 0x5A
  // fill.
  std::vector<unsigned char> src(800 * 400 * 4, 0), dst(800 * 400 * 4, 0x5A);
  ASSERT_TRUE(ApplyTileMapping(src.data(), 800, 400, hs.s, dst.data()));
  auto at = [&](int x, int y) { return dst[(static_cast<std::size_t>(y) * 800 + x) * 4]; };
  EXPECT_EQ(at(0, 0), 50);    // half the right column, half the left
  EXPECT_EQ(at(250, 0), 0);   // inside tile 0
  EXPECT_EQ(at(600, 0), 100);  // inside tile 1
  EXPECT_EQ(at(250, 200), 100);  // halfway between tiles 0 and 2
  EXPECT_EQ(at(600, 399), 240);
  for (std::size_t i = 3; i < dst.size(); i += 4) ASSERT_EQ(dst[i], 0x5A);
}

TEST(ClaheApply, SixteenBitValuesGoBetweenTableEntries) {
  HandState hs(800, 400);
  hs.Identity();
  // 1024 x 64 is 65536 pixels, so u takes each 16-bit value exactly once. The picture need not
  // have the 800 x 400 size of the state.
  vigra::CachedFileImage<RGB16> src(1024, 64), dst(1024, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 1024; ++x) {
      const unsigned short u = static_cast<unsigned short>((y * 1024 + x) % 65536);
      src.PixelRef(x, y) = RGB16(u, 65535 - u, u / 3);
    }
  ASSERT_TRUE(ApplyTileMappingWrapRGB16(src, hs.s, dst));
  EXPECT_TRUE(VQ::Test::SameImage(VQ::Test::ToMemory(src), VQ::Test::ToMemory(dst)))
      << "identity tables keep every 16-bit value";
  // An inverting table: u = 257 i maps to 257 (255 - i), values between them in between.
  for (int c = 0; c < 3; ++c)
    for (int t = 0; t < 4; ++t)
      for (int i = 0; i < 256; ++i) hs.s.tables[c][t][i] = static_cast<unsigned char>(255 - i);
  vigra::CachedFileImage<RGB16> ramp(65536 / 64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 1024; ++x) {
      const unsigned short u = static_cast<unsigned short>(y * 1024 + x);
      ramp.PixelRef(x, y) = RGB16(u, u, u);
    }
  vigra::CachedFileImage<RGB16> out(1024, 64);
  ASSERT_TRUE(ApplyTileMappingWrapRGB16(ramp, hs.s, out));
  std::set<unsigned> levels;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 1024; ++x) {
      const unsigned u = static_cast<unsigned>(y * 1024 + x), v = out.PixelRef(x, y)[0];
      levels.insert(v);
      // u = 300 lies 43 above 257 (entry 1, mapped to 65278) and below 514 (entry 2, mapped to
      // 65021). Interpolating gives 65278 - 43 = 65235 = 65535 - 300.
      ASSERT_EQ(v, 65535u - u) << "u " << u;
    }
  EXPECT_EQ(levels.size(), 65536u) << "no posterisation to 256 levels";
}

TEST(ClaheApply, ValueZeroStaysNearTheIdentityAndStrongerValuesEqualiseMore) {
  // If a tile's 80000 pixels were spread evenly over 71 values, each bin would hold about 1127.
  // Capped at 312 the counts must fill nearly the whole range, since 256 x 312 = 79872, and the
  // table comes close to the identity. At contrast 100 the cap is 937 and most of the peak
  // survives.
  const auto buf = RandomPreview(1600, 800, 3, 90, 160);  // a narrow histogram
  ClaheState s;
  ClaheState::Init(s);
  // A failing ASSERT_TRUE returns from the lambda alone, so the checks on the printed text still
  // run.
  std::string out = VQ::Test::CaptureStdout([&] { ASSERT_TRUE(clahe_zoom(buf.data(), 1600, 800, s, 0)); });
  EXPECT_NE(out.find("\t\t [clahe_zoom]zm : 800 400\n"), std::string::npos) << out;
  EXPECT_NE(out.find("contrast_value = 0\n"), std::string::npos) << out;
  // The largest distance from the identity, measured over 90 to 160 because the picture has no
  // other values.
  auto spread = [&](int c, int t) {
    int worst = 0;
    for (int i = 90; i <= 160; ++i) worst = std::max(worst, std::abs(int(s.tables[c][t][i]) - i));
    return worst;
  };
  for (int t = 0; t < 4; ++t) EXPECT_LE(spread(0, t), 16) << "tile " << t;
  // The update gets no picture: it rebuilds the tables from what clahe_zoom left in the state. The
  // exact text checked next shows that no new size line is printed.
  out = VQ::Test::CaptureStdout([&] { ASSERT_TRUE(ClaheUpdateMappings(s, 100)); });
  EXPECT_EQ(out, "contrast_value = 100\n");
  EXPECT_EQ(s.runCount, 2);
  for (int t = 0; t < 4; ++t) EXPECT_GT(spread(0, t), 40) << "tile " << t;
  ClaheState::Release(s);
}

TEST(ClaheApply, ResetOrAWrongSizeWritesNothing) {
  const auto buf = RandomPreview(400, 200, 8);
  ClaheState s;
  ClaheState::Init(s);
  VQ::Test::CaptureStdout([&] { clahe_zoom(buf.data(), 400, 200, s, 30); });
  ClaheState::Release(s);
  ClaheState::Init(s);
  std::vector<unsigned char> dst(buf.size(), 0x33);
  EXPECT_FALSE(ApplyTileMapping(buf.data(), 400, 200, s, dst.data()));
  EXPECT_EQ(dst, std::vector<unsigned char>(buf.size(), 0x33));
  vigra::CachedFileImage<RGB8> src(40, 20), out(40, 20, RGB8(1, 2, 3));
  EXPECT_FALSE(ApplyTileMappingWrapRGB8(src, s, out));
  EXPECT_EQ(out.PixelRef(3, 3), RGB8(1, 2, 3));
  // Without a preceding clahe_zoom there is nothing to build tables from, so the update has to
  // report failure.
  EXPECT_FALSE(ClaheUpdateMappings(s, 10));
  VQ::Test::CaptureStdout([&] { clahe_zoom(buf.data(), 400, 200, s, 30); });
  // The state is valid again here, so the one column of difference between source and target is
  // what must make the call fail.
  vigra::CachedFileImage<RGB8> narrow(39, 20, RGB8(1, 2, 3));
  EXPECT_FALSE(ApplyTileMappingWrapRGB8(src, s, narrow));
}

TEST(ClaheApply, CachedUnderATinyBudgetEqualsTheInMemoryMapping) {
  // Each 3000 x 1500 picture takes 13.5 MB at 3 bytes per pixel. Two of them exceed 16 MiB, so
  // blocks have to be swapped out during the apply.
  VQ::Test::BudgetScope budget(16 * VQ::Test::kMiB);
  const int w = 3000, h = 1500;
  const auto small = RandomPreview(800, 400, 5);
  ClaheState s;
  ClaheState::Init(s);
  VQ::Test::CaptureStdout([&] { clahe_zoom(small.data(), 800, 400, s, 60); });
  const auto big = RandomPreview(w, h, 6);
  std::vector<unsigned char> mem(big.size());
  ASSERT_TRUE(ApplyTileMapping(big.data(), w, h, s, mem.data()));
  {
    // The inner scope destroys both cached pictures before the state is released and before the
    // budget is restored.
    vigra::CachedFileImage<RGB8> src(w, h), dst(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = &big[(static_cast<std::size_t>(y) * w + x) * 4];
        src.PixelRef(x, y) = RGB8(p[0], p[1], p[2]);
      }
    ASSERT_TRUE(ApplyTileMappingWrapRGB8(src, s, dst));
    // Differences are counted rather than asserted one by one, so a mismatch gives a single
    // message instead of up to 13.5 million.
    long differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const RGB8 v = dst.PixelRef(x, y);
        for (int c = 0; c < 3; ++c) differ += v[c] != mem[(static_cast<std::size_t>(y) * w + x) * 4 + c];
      }
    EXPECT_EQ(differ, 0);
    EXPECT_LE(CFImageManager::Instance().BlocksInUse(), 16u);
  }
  ClaheState::Release(s);
}

}  // namespace
