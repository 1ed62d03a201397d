/*
 * Checks the object that holds an image together with its paintable mask: cutting out parts,
 * making the mask on first demand, pasting into it and cloning. The test image stores each pixel's
 * own coordinates in its colours, so a cut-out shows where it came from. Image data is shared
 * between copies until written, and several tests compare data pointers to see whether it still
 * is.
 */
#include "vqwidgets/imageview/image_agent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace W = VQ::Widgets;

// A w x h image whose red channel is x and green channel is y.
wxImage Ramp(int w, int h) {
  wxImage image(w, h);
  for (int y = 0; y < h; ++y) {
    // A channel is one byte, so coordinates match the colours only for sizes up to 256.
    for (int x = 0; x < w; ++x) image.SetRGB(x, y, x, y, 7);
  }
  return image;
}

struct RectCase {
  const char* name;
  wxRect rect;
  bool empty;
};
// The two cases past an edge miss by a single pixel: 31 + 10 = 41 against a width of 40, and 1 +
// 30 = 31 against a height of 30. The result is empty, not a clipped part.
const RectCase kRects[] = {
    {"Whole", wxRect(0, 0, 40, 30), false},
    {"Inside", wxRect(5, 6, 10, 4), false},
    {"OnePastTheRight", wxRect(31, 0, 10, 30), true},
    {"OnePastTheBottom", wxRect(0, 1, 40, 30), true},
    {"NegativeCorner", wxRect(-1, 0, 5, 5), true},
    {"NoArea", wxRect(3, 3, 0, 5), true},
};
class AgentRects : public ::testing::TestWithParam<RectCase> {};
TEST_P(AgentRects, PartsOnlyWhollyInside) {
  const RectCase& c = GetParam();
  W::vqImageAgentImp agent(Ramp(40, 30));
  const wxImage part = agent.GetSubImage(c.rect);
  const wxImage mask = agent.GetMaskSubImage(c.rect);
  EXPECT_EQ(!part.IsOk(), c.empty);
  EXPECT_EQ(!mask.IsOk(), c.empty);
  // An invalid image has no pixels to read, so the checks below must not run on it.
  if (c.empty) return;
  EXPECT_EQ(part.GetSize(), c.rect.GetSize());
  // The part's first pixel carries the rectangle's corner: for Inside, red is 5 and green is 6.
  EXPECT_EQ(part.GetRed(0, 0), c.rect.x);
  EXPECT_EQ(part.GetGreen(0, 0), c.rect.y);
  EXPECT_EQ(mask.GetSize(), c.rect.GetSize());
}
INSTANTIATE_TEST_SUITE_P(All, AgentRects, ::testing::ValuesIn(kRects),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ImageAgent, EmptyImageIsNotValid) {
  W::vqImageAgentImp agent{wxImage()};
  EXPECT_FALSE(agent.IsOk());
  EXPECT_EQ(agent.GetSize(), wxSize(-1, -1));
  EXPECT_FALSE(agent.GetSubImage(wxRect(0, 0, 1, 1)).IsOk());
  EXPECT_FALSE(agent.GetMaskSubImage(wxRect(0, 0, 1, 1)).IsOk());
  EXPECT_FALSE(agent.GetMask().IsOk());
}

TEST(ImageAgent, FreshMaskIsBlackAndTransparentAndKept) {
  W::vqImageAgentImp agent(Ramp(4, 3));
  // Asked before GetMask, because that call creates the mask.
  EXPECT_FALSE(agent.HasMask()) << "made on first demand";
  const wxImage mask = agent.GetMask();
  ASSERT_TRUE(mask.IsOk());
  EXPECT_EQ(mask.GetSize(), wxSize(4, 3));
  ASSERT_TRUE(mask.HasAlpha());
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(mask.GetRed(x, y) + mask.GetGreen(x, y) + mask.GetBlue(x, y), 0);
      EXPECT_EQ(mask.GetAlpha(x, y), 0);
    }
  }
  EXPECT_EQ(agent.GetMask().GetData(), mask.GetData()) << "the same data the second time";
}

TEST(ImageAgent, PasteMaskEnlargesByRepeatingPixels) {
  W::vqImageAgentImp agent(Ramp(6, 6));
  wxImage part(2, 2);
  // Allocates the alpha channel, which has to exist before single values are set.
  part.SetAlpha();
  const unsigned char reds[4] = {10, 20, 30, 40};
  for (int i = 0; i < 4; ++i) {
    part.SetRGB(i % 2, i / 2, reds[i], 0, 255);
    part.SetAlpha(i % 2, i / 2, static_cast<unsigned char>(100 + i));
  }
  agent.PasteMask(part, wxRect(1, 1, 4, 4));
  const wxImage mask = agent.GetMask();
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      if (!inside) {
        EXPECT_EQ(mask.GetAlpha(x, y), 0) << x << "," << y;
        continue;
      }
      // Maps a mask pixel back to its source: 4 pixels from 2 means each is doubled. At (3, 1), 0
      // * 2 + 2 / 2 = 1, so red is 20 and alpha 101.
      const int i = ((y - 1) / 2) * 2 + (x - 1) / 2;
      EXPECT_EQ(mask.GetRed(x, y), reds[i]) << x << "," << y;
      EXPECT_EQ(mask.GetBlue(x, y), 255);
      EXPECT_EQ(mask.GetAlpha(x, y), 100 + i) << x << "," << y;
    }
  }
  EXPECT_EQ(agent.GetImage().GetRed(2, 2), 2) << "the image itself is untouched";
}

TEST(ImageAgent, ACloneGoesItsOwnWay) {
  W::vqImageAgentImp original(Ramp(8, 8));
  original.GetMask();  // the clone shares this mask at first
  const auto clone = original.Clone();
  ASSERT_TRUE(clone->IsOk());
  EXPECT_EQ(clone->GetSize(), wxSize(8, 8));
  EXPECT_EQ(clone->GetImage().GetData(), original.GetImage().GetData()) << "pixels are shared";
  wxImage stamp(1, 1);
  stamp.SetRGB(0, 0, 0, 0, 255);
  stamp.SetAlpha();
  stamp.SetAlpha(0, 0, 126);
  // The single pixel is stretched over columns and rows 3 and 4, so (4, 4) is hit. The clone must
  // part from the shared mask before writing.
  clone->PasteMask(stamp, wxRect(3, 3, 2, 2));
  EXPECT_EQ(clone->GetMask().GetAlpha(4, 4), 126);
  EXPECT_EQ(original.GetMask().GetAlpha(4, 4), 0) << "the original's mask is unchanged";
}

}  // namespace
