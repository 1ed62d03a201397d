/*
 * Pins the pixel arithmetic of the notebook's tab bar with plain numbers. Style flags settle the
 * room for the buttons and the tab style, and the fitting rule uses tab widths and that room to
 * decide how many tabs are shown. Outlines, fills, scan lines and caption places are then worked
 * out for a single tab, on the top or the bottom side. Fractions are truncated at particular
 * steps, so moving a truncation can change an expected value by a pixel or a colour unit.
 */
#include "vqwidgets/model/notebook/tab_geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vqwidgets/model/notebook/notebook_style.h"

namespace {

using namespace VQ::Widgets;

struct AreaCase {
  const char* name;
  long style;
  int width;
};

// Hiding the close button saves 16 pixels while another button remains: 53 becomes 37 and 38
// becomes 22. With the tab list button the arrow flag makes no difference, 38 either way.
const AreaCase kAreas[] = {
    {"AllButtons", 0, 53},
    {"NoArrows", vqNB_HIDE_ARROWS, 22},
    {"NoClose", vqNB_HIDE_CLOSE_BUTTON, 37},
    {"NoCloseNoArrows", vqNB_HIDE_CLOSE_BUTTON | vqNB_HIDE_ARROWS, 0},
    {"TabList", vqNB_TAB_LIST_BUTTON, 38},
    {"TabListNoArrows", vqNB_TAB_LIST_BUTTON | vqNB_HIDE_ARROWS, 38},
    {"TabListNoClose", vqNB_TAB_LIST_BUTTON | vqNB_HIDE_CLOSE_BUTTON, 22},
    {"CreatedBar", vqNB_CREATE_STYLE, 37},
};

class ButtonArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ButtonArea, KeepsRoomForTheButtons) {
  EXPECT_EQ(ButtonAreaWidth(GetParam().style), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(All, ButtonArea, ::testing::ValuesIn(kAreas),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TabGeometry, ButtonPlacesMoveRightWithoutTheCloseButton) {
  EXPECT_EQ(LeftArrowX(0, 400), 346);
  EXPECT_EQ(RightArrowX(0, 400), 362);
  EXPECT_EQ(CloseButtonX(0, 400), 378);
  // Places count back from the right edge, 400 - 22 = 378 for the close button and 16 less for
  // each arrow. Without the close button everything moves right by 16, which puts its own x at
  // 400, just outside the client.
  EXPECT_EQ(LeftArrowX(vqNB_HIDE_CLOSE_BUTTON, 400), 362);
  EXPECT_EQ(RightArrowX(vqNB_HIDE_CLOSE_BUTTON, 400), 378);
  EXPECT_EQ(CloseButtonX(vqNB_HIDE_CLOSE_BUTTON, 400), 400);
  EXPECT_EQ(ButtonHitSquare(346), (TabRect{346, 8, 16, 16}));
}

struct MeasureCase {
  const char* name;
  TabMeasure measure;
  int width;
};

// The vc8 flag is separate from slanted: it changes what an active close button adds, 10 where
// other styles get 15.
TabMeasure Measure(int text, int angle = 0, bool slanted = false, bool active_close = false,
                   bool vc8 = false, bool image = false) {
  TabMeasure m;
  m.text_width = text;
  m.height = 27;
  m.angle = angle;
  m.slanted = slanted;
  m.active_close = active_close;
  m.vc8 = vc8;
  m.has_image = image;
  return m;
}

// tan(30 degrees) * 27 = 15.59: a slant of 15 on each side, 7 more with an image.
const MeasureCase kMeasures[] = {
    {"NarrowCaptionCountsAsTwenty", Measure(11), 32},
    {"EmptyCaption", Measure(0), 32},
    {"WideCaption", Measure(45), 57},
    {"ActiveCloseWidensByMarginAndNine", Measure(45, 0, false, true), 72},
    {"ActiveCloseOnSlantedStyleByMarginAndFour", Measure(45, 0, false, true, true), 67},
    {"UprightAngleAddsNothing", Measure(45, 0, true), 57},
    {"SlantOnBothSides", Measure(45, 30, true), 87},
    {"AngleIgnoredUnlessSlanted", Measure(45, 30, false), 57},
    {"Image", Measure(45, 0, false, false, false, true), 79},
    {"ImageOnASlantedTab", Measure(45, 30, true, false, false, true), 116},
};

class TabMeasureRule : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(TabMeasureRule, Widths) {
  // The width is the caption, counted as at least 20, plus 12: 45 gives 57 and 11 gives 32. An
  // image adds 22, so the slanted tab with an image is 57 + 30 + 22 + 7 = 116.
  EXPECT_EQ(MeasureTabWidth(GetParam().measure), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(All, TabMeasureRule, ::testing::ValuesIn(kMeasures),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TabGeometry, FitRuleStopsAtTheButtonArea) {
  const auto width = [](int) { return 50; };
  // 50 + 37 + x < 400: tabs at 6, 56, ..., 306.
  const auto fit = FitTabs(10, 0, 6, 400, 37, 27, false, width);
  ASSERT_EQ(fit.size(), 7u);
  EXPECT_EQ(fit.front(), (TabRect{6, 4, 50, 27}));
  EXPECT_EQ(fit.back(), (TabRect{306, 4, 50, 27}));
  // One pixel less and the last one no longer fits (the rule is strict).
  EXPECT_EQ(FitTabs(10, 0, 6, 393, 37, 27, false, width).size(), 6u);
  EXPECT_EQ(FitTabs(10, 0, 6, 394, 37, 27, false, width).size(), 7u);
  // From a later first tab only the remaining tabs are counted.
  EXPECT_EQ(FitTabs(10, 8, 6, 400, 37, 27, false, width).size(), 2u);
  EXPECT_TRUE(FitTabs(10, 10, 6, 400, 37, 27, false, width).empty());
}

TEST(TabGeometry, SlantedFitKeepsRoomForTheEdgeAndSpacesTabs) {
  const auto width = [](int) { return 50; };
  // 37 + 10 + 50 + x + 27 < 400 with x = 6, 66, 126, ...: x < 276.
  const auto fit = FitTabs(10, 0, 6, 400, 37, 27, true, width);
  // The 10 pixels between tabs make the pitch 60, so a sixth tab would start at 306, past the
  // limit of 276.
  ASSERT_EQ(fit.size(), 5u);
  EXPECT_EQ(fit[1], (TabRect{66, 4, 50, 27}));
  EXPECT_EQ(fit[4], (TabRect{246, 4, 50, 27}));
}

TEST(TabGeometry, LightenColour) {
  const Rgb c{10, 100, 255};
  EXPECT_EQ(LightenColour(c, 0), c);
  EXPECT_EQ(LightenColour(c, 100), (Rgb{255, 255, 255}));
  // Each channel moves towards 255 by the percentage and is then truncated: 10 + 245 / 2 = 132.5
  // gives 132, while 255 stays as it is.
  EXPECT_EQ(LightenColour(c, 50), (Rgb{132, 177, 255}));
  EXPECT_EQ(LightenColour({212, 208, 200}, 70), (Rgb{242, 240, 238}));
}

TEST(TabGeometry, GradientEndsExactlyAtTheBottomColour) {
  const Rgb top{255, 0, 100}, bottom{0, 255, 100};
  EXPECT_EQ(GradientLineColour(top, bottom, 0, 20), top);
  EXPECT_EQ(GradientLineColour(top, bottom, 20, 20), bottom);
  // The change is truncated, not the resulting colour: red is 255 - 127 = 128 and green 0 + 127 =
  // 127.
  EXPECT_EQ(GradientLineColour(top, bottom, 10, 20), (Rgb{128, 127, 100}));
  EXPECT_EQ(GradientLineColour(top, bottom, 1, 3), (Rgb{170, 85, 100}));
}

TEST(TabGeometry, Firefox2OutlineAndFill) {
  // The outline is closed, its last point repeating the first. For a bottom tab y becomes 27 - y,
  // so 25 turns into 2 and 4 into 23.
  const auto top = Firefox2Outline(10, 60, 27, false);
  const std::array<TabPoint, 7> want_top{
      {{12, 25}, {12, 6}, {14, 4}, {68, 4}, {70, 6}, {70, 25}, {12, 25}}};
  EXPECT_EQ(top, want_top);
  EXPECT_EQ(Firefox2FillRect(10, 60, 27, false), (TabRect{14, 4, 57, 22}));
  const auto bottom = Firefox2Outline(10, 60, 27, true);
  const std::array<TabPoint, 7> want_bottom{
      {{12, 2}, {12, 21}, {14, 23}, {68, 23}, {70, 21}, {70, 2}, {12, 2}}};
  EXPECT_EQ(bottom, want_bottom);
  EXPECT_EQ(Firefox2FillRect(10, 60, 27, true), (TabRect{14, 2, 57, 22}));
}

TEST(TabGeometry, Firefox2FillSplits) {
  const TabRect r{14, 4, 57, 22};
  // Lit top tabs split at 8 tenths (whole tenths of the height), others at the half.
  const Firefox2Fill lit = Firefox2FillParts(r, true, true);
  EXPECT_EQ(lit.upper, (TabRect{14, 4, 56, 17}));
  EXPECT_EQ(lit.lower, (TabRect{14, 20, 57, 6}));
  const Firefox2Fill plain = Firefox2FillParts(r, false, true);
  EXPECT_EQ(plain.upper, (TabRect{14, 4, 56, 12}));
  EXPECT_EQ(plain.lower, (TabRect{14, 15, 57, 11}));
  const Firefox2Fill lit_bottom = Firefox2FillParts(r, true, false);
  // A lit bottom tab gets 5 * 2 + 1 = 11 rows from whole tenths, where the plain half gives 22 / 2
  // + 1 = 12.
  EXPECT_EQ(lit_bottom.upper.height, 11);
}

TEST(TabGeometry, DefaultOutlineLeansOutByTheAngle) {
  const auto upright = DefaultOutline(10, 60, 27, 0, false);
  const std::array<TabPoint, 7> want{
      {{10, 25}, {10, 6}, {12, 4}, {68, 4}, {70, 6}, {70, 25}, {10, 25}}};
  EXPECT_EQ(upright, want);
  // tan(20 degrees) * 25 = 9.1: trunc(10 + 9.1), trunc(70 - 9.1) - 2, trunc(60 + 9.1).
  const auto leaning = DefaultOutline(10, 60, 27, 20, false);
  EXPECT_EQ(leaning[1].x, 19);
  EXPECT_EQ(leaning[3].x, 58);
  // The right foot is measured from the corner that was already truncated to 60, so it lands at 69
  // and not at the 70 of an upright tab.
  EXPECT_EQ(leaning[5].x, leaning[4].x + 9);
  const auto bottom = DefaultOutline(10, 60, 27, 0, true);
  EXPECT_EQ(bottom[0], (TabPoint{10, 2}));
  EXPECT_EQ(bottom[2], (TabPoint{12, 23}));
}

TEST(TabGeometry, VC8Outline) {
  const auto top = VC8Outline(6, 40, 27, 1, false);
  const std::array<TabPoint, 8> want_top{
      {{7, 24}, {26, 6}, {30, 4}, {68, 4}, {69, 5}, {70, 6}, {70, 24}, {7, 24}}};
  EXPECT_EQ(top, want_top);
  // This is not a pure mirror of the top outline: each x is one less, and the page edge is at y 2
  // where 27 - 24 would give 3.
  const auto bottom = VC8Outline(6, 40, 27, 1, true);
  const std::array<TabPoint, 8> want_bottom{
      {{6, 2}, {25, 21}, {29, 23}, {67, 23}, {68, 22}, {69, 21}, {69, 2}, {6, 2}}};
  EXPECT_EQ(bottom, want_bottom);
}

TEST(TabGeometry, VC8ScanLinesFollowTheEdges) {
  const auto p = VC8Outline(6, 40, 27, 1, false);
  const Rgb start{0, 100, 200}, end{190, 100, 10};
  const auto lines = VC8ScanLines(p, false, start, end);
  ASSERT_EQ(lines.size(), 20u);  // |4 - 24| - 1 = 19 steps
  EXPECT_EQ(lines.front().y, 24);
  EXPECT_EQ(lines.back().y, 5);
  EXPECT_EQ(lines.front().colour, start);
  // Red rises by 190 / 19 = 10 per line and blue falls by 10, so ten lines on both are at 100.
  EXPECT_EQ(lines[10].colour, (Rgb{100, 100, 100}));
  // The last line reaches the end colour up to the truncation of the summed steps.
  EXPECT_LE(std::abs(lines.back().colour.red - end.red), 1);
  EXPECT_LE(std::abs(lines.back().colour.blue - end.blue), 1);
  // y 10: on the slanted left edge and the upright right side.
  EXPECT_EQ(lines[14].y, 10);
  // The edge runs from (7, 24) to (26, 6). Fourteen of its 18 rows up it is at 7 + 14 * 19 / 18 =
  // 21.8, truncated to 21.
  EXPECT_EQ(lines[14].left, 21);
  EXPECT_EQ(lines[14].right, 70);
  // The rounded corner: y 6 and 5.
  EXPECT_EQ(lines[18].left, 26);
  EXPECT_EQ(lines[18].right, 70);
  // y 5 is halfway between (26, 6) and (30, 4), hence 28; on the right the outline passes through
  // (69, 5).
  EXPECT_EQ(lines[19].left, 28);
  EXPECT_EQ(lines[19].right, 69);
  // At the bottom the page edge is at y 2 and the outer edge at 23: one line more.
  const auto bottom = VC8ScanLines(VC8Outline(6, 40, 27, 1, true), true, start, end);
  ASSERT_EQ(bottom.size(), 21u);
  EXPECT_EQ(bottom.front().y, 2);
  EXPECT_EQ(bottom.back().y, 22);
  EXPECT_EQ(bottom.back().left, 27);
  EXPECT_EQ(bottom.back().right, 68);
}

TEST(TabGeometry, TooFlatVC8TabFillsFlatWithoutDividingByZero) {
  // Height 8: page edge and outer edge one row apart, no colour step.
  const auto lines = VC8ScanLines(VC8Outline(0, 30, 8, 1, false), false, {10, 20, 30}, {200, 200, 200});
  // The outer edge is at y 4 and the page edge at 8 - 3 = 5, so |4 - 5| - 1 gives zero steps, and
  // the one line keeps the start colour. At height 7 both edges meet at 4 and no line is left.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].colour, (Rgb{10, 20, 30}));
  EXPECT_TRUE(VC8ScanLines(VC8Outline(0, 30, 7, 1, false), false, {}, {}).empty());
}

TEST(TabGeometry, PolygonContainsSamplesPixelCentres) {
  const std::vector<TabPoint> square{{2, 2}, {6, 2}, {6, 6}, {2, 6}};
  // Pixel (2, 2) is tested at (2.5, 2.5) and lies inside, while (6, 5) is tested at 6.5 and lies
  // outside. Two shapes that share an upright edge therefore do not both claim its pixels.
  EXPECT_TRUE(PolygonContains(square, {2, 2}));
  EXPECT_TRUE(PolygonContains(square, {5, 5}));
  EXPECT_FALSE(PolygonContains(square, {6, 5}));
  EXPECT_FALSE(PolygonContains(square, {1, 3}));
  // Odd-even: a point inside two overlapping loops is outside.
  const std::vector<TabPoint> twice{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0},
                                    {2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}};
  EXPECT_FALSE(PolygonContains(twice, {5, 5}));
  EXPECT_TRUE(PolygonContains(twice, {1, 5}));
  EXPECT_FALSE(PolygonContains({}, {0, 0}));
}

TEST(TabGeometry, StyleChoiceOrder) {
  // Style flags can be set together, and the first match wins in the order VC71, Fancy, VC8,
  // Firefox2; with none of them the default style applies.
  EXPECT_EQ(StyleOf(vqNB_VC71 | vqNB_FANCY | vqNB_VC8), TabStyle::kVC71);
  EXPECT_EQ(StyleOf(vqNB_FANCY | vqNB_VC8 | vqNB_FIREFOX2), TabStyle::kFancy);
  EXPECT_EQ(StyleOf(vqNB_VC8 | vqNB_FIREFOX2), TabStyle::kVC8);
  EXPECT_EQ(StyleOf(vqNB_CREATE_STYLE), TabStyle::kFirefox2);
  EXPECT_EQ(StyleOf(vqNB_HIDE_ARROWS), TabStyle::kDefault);
  EXPECT_TRUE(HasSlantedTabs(vqNB_FIREFOX2));
  // VC8 tabs do not count as slanted although their outline has a sloping left edge, so code that
  // asks this must handle VC8 on its own.
  EXPECT_FALSE(HasSlantedTabs(vqNB_VC8));
}

struct PlaceCase {
  const char* name;
  TabStyle style;
  int angle, image;
  bool list, bottom;
  int offset, y;
};

// Image -1 means none, and 0 is already a real image. An image moves the text by 22, from 8 to 30
// or from 27 to 49; Firefox2 and Fancy do so even without an image list, while VC8 needs one.
const PlaceCase kPlaces[] = {
    {"Firefox2Plain", TabStyle::kFirefox2, 0, -1, false, false, 8, 8},
    {"Firefox2Image", TabStyle::kFirefox2, 0, 0, false, true, 30, 6},
    {"DefaultAngledHalfSlant", TabStyle::kDefault, 30, -1, true, false, 7 + 8, 8},
    {"VC71Bottom", TabStyle::kVC71, 0, -1, false, true, 6, 5},
    {"FancyImage", TabStyle::kFancy, 0, 2, false, false, 28, 8},
    {"VC8Plain", TabStyle::kVC8, 0, -1, true, false, 27, 8},
    {"VC8ImageNeedsAList", TabStyle::kVC8, 0, 2, false, false, 27, 8},
    {"VC8Image", TabStyle::kVC8, 0, 2, true, true, 49, 6},
};

class CaptionPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(CaptionPlacement, OffsetsTheText) {
  const PlaceCase& c = GetParam();
  const TabTextPlace got = CaptionPlace(c.style, 27, c.angle, 6, c.image, c.list, c.bottom);
  EXPECT_EQ(got.offset, c.offset);
  EXPECT_EQ(got.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(All, CaptionPlacement, ::testing::ValuesIn(kPlaces),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
