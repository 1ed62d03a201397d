// The camera lens panel's default fields of view and typed fields of view, without windows.
#include "velquin/photoedit/model/lens_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the numbers behind the lens panel with one table per function. DefaultLens derives a
// type, both fields of view and a circle search flag from the chosen item and the photo's size.
// LeadingNumber reads a typed field of view, and TypedVFov works out the vertical angle from a
// horizontal one, using the circle's radius for item 1.
struct DefaultCase {
  const char* name;
  int item, width, height;
  int type;
  double hfov, vfov;
  bool search;
};
// For items 2 and 3 the shorter side has a fixed angle and the longer one follows the aspect
// ratio: 88 * 6000 / 4000 = 132 and 50 * 3000 / 2000 = 75. Item 1 has fixed angles, with 180
// across only when the photo is wider than high, so a square goes with portrait. An empty photo
// must give 0 for the vertical angle, not a failed division.
const DefaultCase kDefaults[] = {
    {"FullFrameLandscape", 2, 6000, 4000, 2, 132, 88, false},
    {"FullFramePortrait", 2, 4000, 6000, 2, 88, 132, false},
    {"NormalLandscape", 3, 3000, 2000, 3, 75, 50, false},
    {"NormalSquare", 3, 2000, 2000, 3, 50, 50, false},
    {"DrumLandscape", 1, 6000, 4000, 1, 180, 110, true},
    {"DrumSquare", 1, 3000, 3000, 1, 110, 180, true},
    {"DrumPortrait", 1, 4000, 6000, 1, 110, 180, true},
    {"Circular", 0, 6000, 4000, 0, 180, 180, true},
    {"OtherItemIsCircular", 7, 6000, 4000, 0, 180, 180, true},
    {"NoSelectionIsCircular", -1, 6000, 4000, 0, 180, 180, true},
    {"EmptyPhoto", 2, 0, 0, 2, 88, 0, false},
};
class LensDefault : public ::testing::TestWithParam<DefaultCase> {};
TEST_P(LensDefault, FollowsTheType) {
  const DefaultCase& c = GetParam();
  const velquin::LensDefaults d = velquin::DefaultLens(c.item, c.width, c.height);
  EXPECT_EQ(d.type, c.type);
  EXPECT_DOUBLE_EQ(d.hfov, c.hfov);
  EXPECT_DOUBLE_EQ(d.vfov, c.vfov);
  EXPECT_EQ(d.search_circle, c.search);
}
INSTANTIATE_TEST_SUITE_P(All, LensDefault, ::testing::ValuesIn(kDefaults),
                         [](const auto& i) { return std::string(i.param.name); });

struct NumberCase {
  const char* name;
  const char* text;
  double value;
};
// Unlike the circle fields, trailing text is ignored: "95deg" gives 95. The text must begin with a
// digit, so "-10", " 10" and ".5" all give 0.
const NumberCase kNumbers[] = {
    {"Digits", "120", 120},  {"Empty", "", 0},         {"Letters", "abc", 0},
    {"Leading", "95deg", 95}, {"Decimal", "12.5x", 12.5}, {"Sign", "-10", 0},
    {"Space", " 10", 0},      {"Point", ".5", 0},        {"TrailingPoint", "7.", 7},
};
class FovText : public ::testing::TestWithParam<NumberCase> {};
TEST_P(FovText, ReadsItsLeadingNumber) {
  EXPECT_DOUBLE_EQ(velquin::LeadingNumber(wxString::FromUTF8(GetParam().text)), GetParam().value);
}
INSTANTIATE_TEST_SUITE_P(All, FovText, ::testing::ValuesIn(kNumbers),
                         [](const auto& i) { return std::string(i.param.name); });

struct TypedCase {
  const char* name;
  int item;
  double hfov;
  int width, height, radius;
  double vfov;
};
// For item 1 the circle's diameter, 2 * 2900 = 5800, stands in for the photo's longer side:
// landscape gives 90 * 4000 / 5800, about 62.07, and portrait 90 * 5800 / 4000 = 130.5. Items 2
// and 3 scale by height over width, 132 * 4000 / 6000 = 88. A zero radius there, or an empty
// photo, gives 0.
const TypedCase kTyped[] = {
    {"Circular", 0, 90, 6000, 4000, 2900, 90},
    {"DrumLandscape", 1, 90, 6000, 4000, 2900, 90.0 * 4000 / 5800},
    {"DrumPortrait", 1, 90, 4000, 6000, 2900, 90.0 * 5800 / 4000},
    {"FullFrame", 2, 132, 6000, 4000, 0, 88},
    {"Normal", 3, 75, 3000, 2000, 0, 50},
    {"DrumWithoutCircle", 1, 90, 6000, 4000, 0, 0},
    {"EmptyPhoto", 2, 90, 0, 0, 0, 0},
};
class TypedFov : public ::testing::TestWithParam<TypedCase> {};
TEST_P(TypedFov, GivesTheVerticalOne) {
  const TypedCase& c = GetParam();
  // Allows a few units in the last place, so the order of multiplying and dividing may change
  // without failing the test.
  EXPECT_DOUBLE_EQ(velquin::TypedVFov(c.item, c.hfov, c.width, c.height, c.radius), c.vfov);
}
INSTANTIATE_TEST_SUITE_P(All, TypedFov, ::testing::ValuesIn(kTyped),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
