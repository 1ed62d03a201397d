/*
 * Fetches the built-in pictures by name through W::NamedImage and compares chosen pixels with
 * exact colours. Transparent background is recognised by the mask colour through Keyed, so
 * changing that key or moving part of a drawing shows up as a failed pixel here.
 */
#include <gtest/gtest.h>

#include "support/gui.h"
#include "vqwidgets/images/named_images.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PixelAt;

bool Keyed(const wxImage& image, int x, int y) {
  return PixelAt(image, x, y) == wxColour(W::kMaskRed, W::kMaskGreen, W::kMaskBlue);
}

TEST(ImageViewPictures, CrosshairIsABlackCrossWithWhiteBorders) {
  const wxImage cross = W::NamedImage(W::kImageCrosshair);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(PixelAt(cross, i, 7), *wxBLACK) << i;
    EXPECT_EQ(PixelAt(cross, 7, i), *wxBLACK) << i;
    // Rows and columns 6 to 8 are where the arms and their borders meet: (7, 6) lies on the
    // upright arm and is black, so the white checks would fail there.
    if (i == 6 || i == 7 || i == 8) continue;
    EXPECT_EQ(PixelAt(cross, i, 6), *wxWHITE) << i;
    EXPECT_EQ(PixelAt(cross, i, 8), *wxWHITE) << i;
    EXPECT_EQ(PixelAt(cross, 6, i), *wxWHITE) << i;
  }
  EXPECT_TRUE(Keyed(cross, 0, 0));
  EXPECT_TRUE(Keyed(cross, 14, 3));
}

TEST(ImageViewPictures, CaptionStripDarkensRowByRowAndCarriesGripDots) {
  const wxImage strip = W::NamedImage(W::kImageCaptionStrip);
  // Away from the dots every row is one step darker than the one above.
  for (int y = 0; y < 15; ++y) {
    // The top row is 0xF7 (247) and row 14 ends at 0xE9 (233).
    const int v = 0xF7 - y;
    EXPECT_EQ(PixelAt(strip, 74, y), wxColour(v, v, v)) << y;
  }
  // Three, two and one dot from the left, one, two and three at the right.
  EXPECT_EQ(PixelAt(strip, 4, 1), *wxWHITE);
  EXPECT_EQ(PixelAt(strip, 16, 1), *wxWHITE);
  // The top row has a dot at this x but the middle row does not, so the plain shade of row 6 is
  // expected.
  EXPECT_EQ(PixelAt(strip, 16, 6), wxColour(0xF7 - 6, 0xF7 - 6, 0xF7 - 6));
  EXPECT_EQ(PixelAt(strip, 7, 14), wxColour(0x80, 0x80, 0x80));
  EXPECT_EQ(PixelAt(strip, 144, 4), wxColour(0x80, 0x80, 0x80)) << "ends 3 pixels from the edge";
  // 0xF6 is the plain shade of row 1, 0xF7 - 1, so it proves the absence of a dot.
  EXPECT_EQ(PixelAt(strip, 129, 1), wxColour(0xF6, 0xF6, 0xF6)) << "one dot in the top row";
  EXPECT_EQ(PixelAt(strip, 129, 11), *wxWHITE) << "three in the bottom row";
}

TEST(ImageViewPictures, HandsAreOutlinedOnTheKeyColour) {
  for (const char* name : {W::kImageOpenHand, W::kImageClosedHand}) {
    const wxImage hand = W::NamedImage(name);
    EXPECT_TRUE(Keyed(hand, 0, 0)) << name;
    EXPECT_TRUE(Keyed(hand, 31, 31)) << name;
    EXPECT_EQ(PixelAt(hand, 16, 20), *wxWHITE) << name << ": the palm";
    int black = 0, shade = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const wxColour c = PixelAt(hand, x, y);
        // Each comparison adds 0 or 1. The totals are only held to lower bounds, so small changes
        // to the outline or shading do not fail the test.
        black += c == *wxBLACK;
        shade += c == wxColour(0xC6, 0xC6, 0xC6) || c == wxColour(0x84, 0x84, 0x84);
      }
    }
    EXPECT_GT(black, 40) << name;
    EXPECT_GT(shade, 5) << name;
  }
}

}  // namespace
