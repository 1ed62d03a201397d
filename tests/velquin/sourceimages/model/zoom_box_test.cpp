// The zoom box: typed values, the fixed items and the items a view's zoom selects.
#include "velquin/sourceimages/model/zoom_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct TypedCase {
  const char* name;
  const char* text;
  // No value means the text was not understood. That differs from a number out of range, which is
  // brought to the nearest limit, 3 or 800.
  std::optional<int> percent;
};
// One percent sign is accepted before or after the number, a second one is not. Letters after the
// digits refuse the whole text. Twenty digits do not fit a 64-bit integer, yet they still clamp to
// the limit on their side.
const TypedCase kTyped[] = {
    {"InRange", "37", 37},
    {"BelowTheLowest", "2", 3},
    {"Negative", "-10", 3},
    {"AboveTheHighestWithPercent", "1000%", 800},
    {"WithPercent", "150%", 150},
    {"PercentFirst", "%150", 150},
    {"Letters", "abc", std::nullopt},
    {"TwoPercentSigns", "150%%", std::nullopt},
    {"Empty", "", std::nullopt},
    {"OnlyPercent", "%", std::nullopt},
    {"TrailingLetters", "37x", std::nullopt},
    {"Huge", "99999999999999999999", 800},
    {"HugeNegative", "-99999999999999999999", 3},
};
class TypedZoom : public ::testing::TestWithParam<TypedCase> {};
TEST_P(TypedZoom, ReadsAndClamps) {
  const TypedCase& c = GetParam();
  EXPECT_EQ(velquin::ReadTypedZoom(c.text), c.percent) << c.text;
}
INSTANTIATE_TEST_SUITE_P(All, TypedZoom, ::testing::ValuesIn(kTyped),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ZoomBox, ItemsAndTheirPercentages) {
  // Item 0 is the fit item and has the percentage 0. The list ends at item 12, and positions
  // outside it give -1.
  EXPECT_EQ(velquin::ZoomItemPercent(0), 0);
  EXPECT_EQ(velquin::ZoomItemPercent(1), 3);
  EXPECT_EQ(velquin::ZoomItemPercent(7), 100);
  EXPECT_EQ(velquin::ZoomItemPercent(12), 800);
  EXPECT_EQ(velquin::ZoomItemPercent(13), -1);
  EXPECT_EQ(velquin::ZoomItemPercent(-1), -1);
  EXPECT_EQ(velquin::ZoomPercentText(150), "150%");
}

TEST(ZoomBox, AViewsZoomSelectsItsItemOrNothing) {
  // As input -1 stands for fit mode and selects item 0, while as a result -1 means that no item
  // matches.
  EXPECT_EQ(velquin::ZoomItemForPercent(-1), 0) << "fit mode";
  EXPECT_EQ(velquin::ZoomItemForPercent(0), 0);
  EXPECT_EQ(velquin::ZoomItemForPercent(200), 9);
  EXPECT_EQ(velquin::ZoomItemForPercent(3), 1);
  EXPECT_EQ(velquin::ZoomItemForPercent(37), -1) << "not in the list: the box stays";
}

}  // namespace
