/*
 * Checks two ways of scaling a picture while keeping its proportions: ShrinkToFit only makes it
 * smaller to suit a box, and FitPicture also enlarges it and centres it in a client area. Each has
 * a table of cases with worked sizes.
 */
#include "vqwidgets/model/picture_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace W = VQ::Widgets;
using W::IntRect;
using W::IntSize;

struct ShrinkCase {
  const char* name;
  IntSize image, box;
  IntSize size;
  double scale;
  bool scaled;
};
// The smaller of the two side ratios decides: 150 by 100 in 120 by 120 gives min(0.8, 1.2) = 0.8,
// hence 120 by 80.
const ShrinkCase kShrinks[] = {
    {"WiderThanTheBox", {150, 100}, {120, 120}, {120, 80}, 0.8, true},
    {"FitsAndStays", {100, 50}, {120, 120}, {100, 50}, 1.0, false},
    {"NavigatorCell", {400, 300}, {40, 40}, {40, 30}, 0.1, true},
    {"SmallNavigatorImage", {30, 20}, {40, 40}, {30, 20}, 1.0, false},
    {"ExactlyTheBox", {120, 120}, {120, 120}, {120, 120}, 1.0, false},
    {"TallerThanTheBox", {60, 240}, {120, 120}, {30, 120}, 0.5, true},
    // 0.12 of one pixel would be none: the sliver keeps a pixel.
    {"SliverKeepsAPixel", {1, 1000}, {120, 120}, {1, 120}, 0.12, true},
};
class ShrinkFit : public ::testing::TestWithParam<ShrinkCase> {};
TEST_P(ShrinkFit, NeverEnlarges) {
  const ShrinkCase& c = GetParam();
  // Needs the qualifier, since the test class has the same name.
  const W::ShrinkFit fit = W::ShrinkToFit(c.image, c.box);
  EXPECT_EQ(fit.size, c.size);
  EXPECT_DOUBLE_EQ(fit.scale, c.scale);
  EXPECT_EQ(fit.scaled, c.scaled);
}
INSTANTIATE_TEST_SUITE_P(All, ShrinkFit, ::testing::ValuesIn(kShrinks),
                         [](const auto& i) { return std::string(i.param.name); });

struct FitCase {
  const char* name;
  IntSize picture, client;
  IntRect rect;
};
// 400 by 100 in 200 by 100 scales by 0.5 to 200 by 50, and half of the 50 spare rows gives top 25.
// An empty picture or client side gives an empty rectangle.
const FitCase kFits[] = {
    {"EnlargedToTheClient", {100, 50}, {200, 100}, {0, 0, 200, 100}},
    {"SquareCentredAcross", {100, 100}, {200, 100}, {50, 0, 100, 100}},
    {"WidePictureCentredDown", {400, 100}, {200, 100}, {0, 25, 200, 50}},
    {"TinyPictureEnlarged", {10, 5}, {200, 100}, {0, 0, 200, 100}},
    {"NoPicture", {0, 0}, {200, 100}, {}},
    {"NoClientArea", {100, 50}, {0, 100}, {}},
};
class FitPicture : public ::testing::TestWithParam<FitCase> {};
TEST_P(FitPicture, ScalesUpOrDownAndCentres) {
  const FitCase& c = GetParam();
  EXPECT_EQ(W::FitPicture(c.picture, c.client), c.rect);
}
INSTANTIATE_TEST_SUITE_P(All, FitPicture, ::testing::ValuesIn(kFits),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
