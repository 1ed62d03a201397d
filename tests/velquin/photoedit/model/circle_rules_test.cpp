// The crop circle panel's fields, arrow steps, radius cap and brush choice, without windows.
#include "velquin/photoedit/model/circle_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velquin::ArrowStep;
using velquin::CircleArrow;
using velquin::CircleFields;

// Runs the crop circle panel's rules as plain functions, mostly from tables of cases.
// ReadCircleField turns typed text into a number; StepCircleArrow takes an arrow, the current
// fields, the photo's size and a release flag, and returns an action together with the resulting
// fields. RadiusCap bounds the radius that an arrow may reach, and BrushTypeOf reduces three flags
// to one number. The tests share no state, so their order does not matter.
struct FieldCase {
  const char* name;
  const char* text;
  int value;
};
// The whole text must be digits: "12a" gives 0, not 12, and a sign or a leading blank spoils it
// too. 2147483647 is the largest 32-bit int; one more gives 0 and neither wraps nor stops at the
// maximum. The result alone cannot tell a typed 0 from refused text.
const FieldCase kFields[] = {
    {"Digits", "1234", 1234},
    {"Zero", "0", 0},
    {"LeadingZeros", "007", 7},
    {"Empty", "", 0},
    {"Sign", "-5", 0},
    {"Plus", "+5", 0},
    {"Letters", "12a", 0},
    {"Blank", " 12", 0},
    {"Point", "1.5", 0},
    {"IntMax", "2147483647", 2147483647},
    {"BeyondInt", "2147483648", 0},
    {"Huge", "99999999999999999999999", 0},
};
class CircleField : public ::testing::TestWithParam<FieldCase> {};
TEST_P(CircleField, ReadsAsBase10OrZero) {
  EXPECT_EQ(velquin::ReadCircleField(wxString::FromUTF8(GetParam().text)), GetParam().value);
}
// The case name becomes part of the test name, so GoogleTest needs it to be unique in the table
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, CircleField, ::testing::ValuesIn(kFields),
                         [](const auto& i) { return std::string(i.param.name); });

// Where the action is kNothing, the expected fields repeat the ones before the step.
struct StepCase {
  const char* name;
  CircleArrow arrow;
  CircleFields before;
  ArrowStep::Action action;
  CircleFields after;
};
// On a photo shown 400 x 300: the radius cap is int(sqrt(160000 + 600) + 0.5) = 401.
const StepCase kSteps[] = {
    {"UpMoves", CircleArrow::kUp, {200, 150, 100}, ArrowStep::kPreview, {200, 149, 100}},
    {"UpAtZeroStays", CircleArrow::kUp, {200, 0, 100}, ArrowStep::kNothing, {200, 0, 100}},
    {"DownMoves", CircleArrow::kDown, {200, 299, 100}, ArrowStep::kPreview, {200, 300, 100}},
    {"DownAtHeightStays", CircleArrow::kDown, {200, 300, 100}, ArrowStep::kNothing, {200, 300, 100}},
    {"DownBeyondTypedStays", CircleArrow::kDown, {200, 900, 100}, ArrowStep::kNothing,
     {200, 900, 100}},
    {"LeftMoves", CircleArrow::kLeft, {1, 150, 100}, ArrowStep::kPreview, {0, 150, 100}},
    {"LeftAtZeroStays", CircleArrow::kLeft, {0, 150, 100}, ArrowStep::kNothing, {0, 150, 100}},
    {"RightMoves", CircleArrow::kRight, {399, 150, 100}, ArrowStep::kPreview, {400, 150, 100}},
    {"RightAtWidthStays", CircleArrow::kRight, {400, 150, 100}, ArrowStep::kNothing,
     {400, 150, 100}},
    {"DecreaseMoves", CircleArrow::kDecrease, {200, 150, 1}, ArrowStep::kPreview, {200, 150, 0}},
    {"DecreaseAtZeroStays", CircleArrow::kDecrease, {200, 150, 0}, ArrowStep::kNothing,
     {200, 150, 0}},
    {"IncreaseMoves", CircleArrow::kIncrease, {200, 150, 400}, ArrowStep::kPreview,
     {200, 150, 401}},
    {"IncreaseAtCapStays", CircleArrow::kIncrease, {200, 150, 401}, ArrowStep::kNothing,
     {200, 150, 401}},
};
class ArrowTick : public ::testing::TestWithParam<StepCase> {};
// Bounds are inclusive: x may reach 400 and y 300, the photo's full size, one past its last pixel
// index. A typed y of 900 is not pulled back to 300; the down arrow just leaves it alone.
TEST_P(ArrowTick, MovesOneValueByOneWithinItsBound) {
  const StepCase& c = GetParam();
  // The final false marks a tick; true marks the release, which the next test covers.
  const ArrowStep step = velquin::StepCircleArrow(c.arrow, c.before, 400, 300, false);
  EXPECT_EQ(step.action, c.action);
  // Compares the fields as a whole, so a step that also disturbs another value fails.
  EXPECT_EQ(step.fields, c.after);
}
INSTANTIATE_TEST_SUITE_P(All, ArrowTick, ::testing::ValuesIn(kSteps),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ArrowRelease, CommitsTheFieldsUnchangedForEveryArrow) {
  // The cast reaches every arrow only while their values run from 0 to 5; a new arrow needs a
  // higher limit here.
  for (int a = 0; a < 6; ++a) {
    // At 0 a tick of the up, left or decrease arrow does nothing, yet their release must still
    // commit.
    const CircleFields at_bound{0, 0, 0};
    const ArrowStep step =
        velquin::StepCircleArrow(static_cast<CircleArrow>(a), at_bound, 400, 300, true);
    EXPECT_EQ(step.action, ArrowStep::kCommit) << a;
    EXPECT_EQ(step.fields, at_bound) << a;
  }
}

// Without a photo the bounds are 0: the pad can only move values down to 0.
TEST(ArrowTick, WithoutAPhotoNothingGrows) {
  // All three values already lie above the bound 0, so growing is refused, not just at the bound
  // but beyond it.
  const CircleFields f{5, 5, 5};
  EXPECT_EQ(velquin::StepCircleArrow(CircleArrow::kRight, f, 0, 0, false).action,
            ArrowStep::kNothing);
  EXPECT_EQ(velquin::StepCircleArrow(CircleArrow::kDown, f, 0, 0, false).action,
            ArrowStep::kNothing);
  EXPECT_EQ(velquin::StepCircleArrow(CircleArrow::kIncrease, f, 0, 0, false).action,
            ArrowStep::kNothing);
  // Moving down looks only at the lower bound: x goes from 5 to 4 although 4 is still beyond the
  // width 0.
  EXPECT_EQ(velquin::StepCircleArrow(CircleArrow::kLeft, f, 0, 0, false).fields.x, 4);
}

TEST(RadiusCap, IsJustAboveTheWidth) {
  // The 600 in the worked cap above fits twice the height, and so do the other rows: sqrt(6000 *
  // 6000 + 8000) is about 6000.67, and adding 0.5 and cutting gives 6001.
  EXPECT_EQ(velquin::RadiusCap(400, 300), 401);
  EXPECT_EQ(velquin::RadiusCap(6000, 4000), 6001);
  // In a portrait photo the cap still follows the width, not the longer side.
  EXPECT_EQ(velquin::RadiusCap(3000, 4000), 3001);
  EXPECT_EQ(velquin::RadiusCap(0, 0), 0);
}

TEST(BrushType, TheEraserWinsThenShowThenHide) {
  struct Row {
    bool hide, show, eraser;
    int type;
  };
  // No flag gives -1, not a brush. The last two rows set several flags at once to fix which one
  // wins.
  const Row rows[] = {{true, false, false, 1}, {false, true, false, 2}, {false, false, true, 3},
                      {false, false, false, -1}, {true, true, false, 2}, {true, true, true, 3}};
  for (const Row& r : rows)
    EXPECT_EQ(velquin::BrushTypeOf(r.hide, r.show, r.eraser), r.type)
        << r.hide << r.show << r.eraser;
}

}  // namespace
