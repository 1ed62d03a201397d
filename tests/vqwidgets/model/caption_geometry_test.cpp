#include "vqwidgets/model/caption_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace W = VQ::Widgets;
using W::Rgb;

const Rgb kFirst{186, 208, 220}, kSecond{149, 187, 207}, kThird{126, 172, 198},
    kFourth{201, 220, 230};
const W::CaptionColours kDefaults{kFirst, kSecond, kThird, kFourth};

// Paints fills the way a device context does (later rectangles over earlier ones) into a
// w x h grid, so that tests see the colours each pixel ends up with.
std::vector<std::vector<Rgb>> Paint(const W::Fills& fills, int w, int h) {
  std::vector<std::vector<Rgb>> px(static_cast<size_t>(h), std::vector<Rgb>(w, Rgb{-1, -1, -1}));
  for (const W::FillRect& f : fills) {
    for (int y = std::max(0, f.rect.y); y < std::min(h, f.rect.y + f.rect.height); ++y) {
      for (int x = std::max(0, f.rect.x); x < std::min(w, f.rect.x + f.rect.width); ++x) {
        px[y][x] = f.colour;
      }
    }
  }
  return px;
}

// Step k of a gradient of `steps` from a to b: the exact value truncated, or one less where the
// exact value is whole (the steps are summed in double precision, and a sum just below a whole
// number truncates to the number below).
void ExpectStep(const Rgb& got, const Rgb& a, const Rgb& b, int k, int steps, const char* what) {
  auto near = [&](int g, int from, int to) {
    const double exact = from + k * static_cast<double>(to - from) / steps;
    return g <= exact + 1e-9 && g > exact - 1.0 - 1e-9;
  };
  EXPECT_TRUE(near(got.red, a.red, b.red) && near(got.green, a.green, b.green) &&
              near(got.blue, a.blue, b.blue))
      << what << " step " << k << ": (" << got.red << ", " << got.green << ", " << got.blue
      << ")";
}

TEST(CaptionFills, TwoPartGradientOf21Rows) {
  const int w = 40, h = 21;
  const auto px = Paint(W::FoldCaptionFills(1, 0, 0, w, h, kDefaults), w, h);
  for (int k = 0; k < 10; ++k) ExpectStep(px[k][0], kFirst, kSecond, k, 10, "upper half");
  for (int k = 0; k < 10; ++k) ExpectStep(px[10 + k][0], kThird, kFourth, k, 10, "lower half");
  EXPECT_EQ(px[0][0], kFirst);
  EXPECT_EQ(px[10][0], kThird);
  EXPECT_EQ(px[20][0], px[19][0]) << "the odd last row takes the final step";
  // Ten different steps per half; every pixel of a row alike.
  for (int k = 1; k < 10; ++k) {
    EXPECT_NE(px[k][0], px[k - 1][0]);
    EXPECT_NE(px[10 + k][0], px[9 + k][0]);
  }
  for (int y = 0; y < h; ++y) EXPECT_EQ(px[y][w - 1], px[y][0]);
}

TEST(CaptionFills, NothingForDegenerateSizes) {
  EXPECT_TRUE(W::FoldCaptionFills(1, 0, 0, 40, 1, kDefaults).empty());
  EXPECT_TRUE(W::FoldCaptionFills(1, 0, 0, 0, 21, kDefaults).empty());
  EXPECT_TRUE(W::FoldCaptionFills(2, 0, 0, 40, 0, kDefaults).empty());
  EXPECT_TRUE(W::FoldCaptionFills(3, 0, 0, 0, 21, kDefaults).empty());
}

TEST(CaptionFills, HorizontalGradientRunsAcross) {
  const int w = 20, h = 5;
  const auto px = Paint(W::FoldCaptionFills(2, 0, 0, w, h, kDefaults), w, h);
  for (int k = 0; k < w; ++k) ExpectStep(px[2][k], kFirst, kSecond, k, w, "column");
  EXPECT_EQ(px[0][7], px[4][7]);
}

TEST(CaptionFills, SingleColourAndUnknownStyles) {
  const W::Fills solid = W::FoldCaptionFills(3, 0, 0, 30, 21, kDefaults);
  ASSERT_EQ(solid.size(), 1u);
  EXPECT_EQ(solid[0].colour, kFirst);
  EXPECT_TRUE(solid[0].rect == (W::CaptionRect{0, 0, 30, 21}));
  EXPECT_TRUE(W::FoldCaptionFills(0, 0, 0, 30, 21, kDefaults).empty());
  EXPECT_TRUE(W::FoldCaptionFills(4, 0, 0, 30, 21, kDefaults).empty());
}

TEST(CaptionFills, OlderBarSwapsGradientsWithOrientation) {
  const int w = 30, h = 20;
  // Style 33 in a vertical bar: the two-part gradient.
  const auto two_part = Paint(W::OldCaptionFills(33, true, 0, 0, w, h, kDefaults), w, h);
  EXPECT_EQ(two_part[0][0], kFirst);
  EXPECT_EQ(two_part[10][0], kThird);
  // Style 1 in a vertical bar: one gradient over the full height.
  const auto one_part = Paint(W::OldCaptionFills(1, true, 0, 0, w, h, kDefaults), w, h);
  for (int k = 0; k < h; ++k) ExpectStep(one_part[k][0], kFirst, kSecond, k, h, "row");
  // In a horizontal bar the two swap.
  const auto swapped = Paint(W::OldCaptionFills(2, false, 0, 0, w, h, kDefaults), w, h);
  EXPECT_EQ(swapped, one_part);
  EXPECT_EQ(W::OldCaptionFills(4, true, 0, 0, w, h, kDefaults).size(), 1u);
  EXPECT_TRUE(W::OldCaptionFills(3, true, 0, 0, w, h, kDefaults).empty());
}

struct HitCase {
  const char* name;
  int x, link_width;
  W::CaptionHit hit;
};
// A caption 200 pixels wide.
const HitCase kHits[] = {
    {"NoLinkBody", 100, 0, W::CaptionHit::kFold},
    {"NoLinkLastFoldPixel", 194, 0, W::CaptionHit::kFold},
    {"NoLinkRightmostFive", 195, 0, W::CaptionHit::kLink},
    {"NoLinkLastPixel", 199, 0, W::CaptionHit::kLink},
    {"LinkStart", 155, 40, W::CaptionHit::kLink},
    {"BeforeLink", 154, 40, W::CaptionHit::kFold},
};
class CaptionHitTable : public ::testing::TestWithParam<HitCase> {};
TEST_P(CaptionHitTable, FoldOrLink) {
  const HitCase& c = GetParam();
  EXPECT_EQ(W::HitCaption(c.x, 200, c.link_width), c.hit);
}
INSTANTIATE_TEST_SUITE_P(All, CaptionHitTable, ::testing::ValuesIn(kHits),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CaptionLink, RectangleOfAnEmptyLinkHoldsNoPoint) {
  const W::CaptionRect r = W::LinkRect(200, 21, 0);
  EXPECT_EQ(r.x, 195);
  EXPECT_FALSE(r.Contains(197, 10));
  EXPECT_TRUE(W::LinkRect(200, 21, 40).Contains(160, 10));
}

TEST(CaptionLink, ColourStates) {
  W::CaptionLinkState s;
  EXPECT_EQ(s.current(), W::CaptionLinkState::kNormal);
  s.Moved(true);
  EXPECT_EQ(s.current(), W::CaptionLinkState::kHover);
  s.Moved(false);
  EXPECT_EQ(s.current(), W::CaptionLinkState::kNormal);
  s.Clicked();
  EXPECT_TRUE(s.visited());
  EXPECT_EQ(s.current(), W::CaptionLinkState::kVisited);
  s.Moved(true);
  EXPECT_EQ(s.current(), W::CaptionLinkState::kHover);
  s.Moved(false);
  EXPECT_EQ(s.current(), W::CaptionLinkState::kVisited);
}

}  // namespace
