// The tripod dialog's rules without a window: zoom box entries and texts, keys, button states,
// the inpainting scale, the mask enlargement and the preview size.
#include <gtest/gtest.h>

#include <string>

#include "velquin/tripod/model/tripod_rules.h"

namespace {

using namespace velquin;

// The stepping zoom does pass through 150 %, but the box leaves it out. Index positions matter
// here, since the dialog and its tests select entries by number: 0 is the fit, 7 is 100 % and 8 is
// 200 %.
TEST(TripodZoomBox, TwelveEntriesWithoutOneHundredFifty) {
  const std::vector<wxString> entries = TripodZoomEntries("Ajuster");
  ASSERT_EQ(entries.size(), 12u);
  EXPECT_EQ(entries[0], "Ajuster");
  EXPECT_EQ(entries[1], "3%");
  EXPECT_EQ(entries[7], "100%");
  EXPECT_EQ(entries[8], "200%");
  EXPECT_EQ(entries[11], "800%");
  for (const wxString& e : entries) EXPECT_NE(e, "150%");
}

// The percentage is compared for kApply alone; for the other kinds the 0 in the table is just a
// filler.
struct TextCase {
  const char* name;
  const char* text;
  ZoomTextAction::Kind kind;
  int percent;
};
// Two kinds of refusal are kept apart. Text that reads as a number outside 3 to 800 is put back,
// so "-20%" and "801%" give kRestore; text that is no number is left alone. The fraction goes
// before the range check, so 3.9 becomes 3 and is accepted. One percent sign is removed wherever
// it stands, and a second one makes the text unreadable.
const TextCase kTexts[] = {
    {"FractionDropped", "250.7%", ZoomTextAction::kApply, 250},
    {"BelowTheRange", "2", ZoomTextAction::kRestore, 0},
    {"NotANumber", "abc", ZoomTextAction::kNothing, 0},
    {"Empty", "", ZoomTextAction::kNothing, 0},
    {"Top", "800%", ZoomTextAction::kApply, 800},
    {"AboveTheRange", "801%", ZoomTextAction::kRestore, 0},
    {"Bottom", "3.9", ZoomTextAction::kApply, 3},
    {"SignFirst", "%50", ZoomTextAction::kApply, 50},
    {"OnlyTheFirstPercentGoes", "50%%", ZoomTextAction::kNothing, 0},
    {"TrailingLetters", "50x", ZoomTextAction::kNothing, 0},
    {"Negative", "-20%", ZoomTextAction::kRestore, 0},
};
class ZoomText : public ::testing::TestWithParam<TextCase> {};
TEST_P(ZoomText, Reads) {
  const TextCase& c = GetParam();
  const ZoomTextAction a = ReadZoomText(c.text);
  EXPECT_EQ(a.kind, c.kind) << c.text;
  if (c.kind == ZoomTextAction::kApply) {
    EXPECT_EQ(a.percent, c.percent);
  }
}
// The case name becomes part of the test's name, which googletest restricts to letters, digits and
// underscores; a new case needs a unique name of that form.
INSTANTIATE_TEST_SUITE_P(All, ZoomText, ::testing::ValuesIn(kTexts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TripodZoomBox, RestoredTextAndTheEntryForANotification) {
  EXPECT_EQ(ZoomBoxText(true, 0.45, "Best Fit"), "Best Fit");
  EXPECT_EQ(ZoomBoxText(false, 0.45, "Best Fit"), "45%");
  EXPECT_EQ(ZoomBoxText(false, 2.5, "Best Fit"), "250%");
  const std::vector<wxString> entries = TripodZoomEntries("Best Fit");
  // The value -1 stands for the fit and maps to entry 0, while a result of -1 means that no entry
  // matches. The two must not be confused.
  EXPECT_EQ(ZoomEntryForValue(-1.0, entries), 0);
  EXPECT_EQ(ZoomEntryForValue(200.0, entries), 8);
  EXPECT_EQ(ZoomEntryForValue(75.9, entries), 6) << "truncated";
  EXPECT_EQ(ZoomEntryForValue(150.0, entries), -1) << "a wheel step to 150 % has no entry";
  EXPECT_EQ(ZoomEntryForValue(45.0, entries), -1);
  std::vector<wxString> upper = entries;
  upper[3] = "12%";
  EXPECT_EQ(ZoomEntryForValue(12.0, upper), 3);
}

TEST(TripodKeys, CtrlZoomsDeleteClearsOthersDoNothing) {
  struct KeyCase {
    int code;
    bool ctrl;
    MarkKeyAction action;
  };
  // Each of the three zoom actions has two key codes and needs Ctrl, whereas 127 clears with or
  // without it. 'A' and '1' with Ctrl check that the modifier alone triggers nothing.
  const KeyCase cases[] = {
      {'+', true, MarkKeyAction::kZoomIn},   {388, true, MarkKeyAction::kZoomIn},
      {'-', true, MarkKeyAction::kZoomOut},  {390, true, MarkKeyAction::kZoomOut},
      {'0', true, MarkKeyAction::kBestFit},  {324, true, MarkKeyAction::kBestFit},
      {'0', false, MarkKeyAction::kNone},    {'+', false, MarkKeyAction::kNone},
      {127, false, MarkKeyAction::kClear},   {127, true, MarkKeyAction::kClear},
      {'A', true, MarkKeyAction::kNone},     {'1', true, MarkKeyAction::kNone},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(ActionForKey(c.code, c.ctrl), c.action) << c.code << (c.ctrl ? " with Ctrl" : "");
}

TEST(TripodButtons, TheStateTable) {
  const TripodButtons none{false, false, false}, all{true, true, true};
  const TripodButtons afterRemove{false, true, true};
  // One object goes through the whole sequence, so each expectation depends on the calls before it
  // and the order of the steps cannot be changed freely.
  TripodButtonState s;
  EXPECT_EQ(s.Buttons(), none) << "after construction";
  s.OnMarking(false);
  EXPECT_EQ(s.Buttons(), none) << "marking false, nothing removed";
  // The result tells the caller whether a removal may start; a refusal leaves both the buttons and
  // the removed flag as they were.
  EXPECT_FALSE(s.OnRemove(false)) << "Remove without a marking";
  EXPECT_EQ(s.Buttons(), none);
  EXPECT_FALSE(s.Removed());
  s.OnMarking(true);
  EXPECT_EQ(s.Buttons(), all) << "first press in the view";
  EXPECT_TRUE(s.OnRemove(true));
  EXPECT_EQ(s.Buttons(), afterRemove);
  EXPECT_TRUE(s.Removed());
  s.OnMarking(false);
  // The same OnMarking(false) gave three disabled buttons earlier. With the removed flag set it
  // keeps Reset and Apply, since there is a repair to drop or to accept.
  EXPECT_EQ(s.Buttons(), afterRemove) << "marking false with the removed flag";
  s.OnMarking(true);
  EXPECT_EQ(s.Buttons(), all);
  s.OnReset();
  EXPECT_EQ(s.Buttons(), none);
  EXPECT_FALSE(s.Removed());
  s.OnMarking(false);
  EXPECT_EQ(s.Buttons(), none);
}

// A failed removal keeps the outline: Remove and Reset, and Apply only for earlier repairs.
TEST(TripodButtons, AFailedRemovalLeavesNothingToApply) {
  TripodButtonState s;
  s.OnMarking(true);
  ASSERT_TRUE(s.OnRemove(true));
  // OnRemove has already set the removed flag, before the outcome is known, so a failed end must
  // take it back. In the calls here the first argument is the success and the second agrees with
  // the Remove button's state afterwards.
  s.OnRemoveEnded(false, true);
  EXPECT_EQ(s.Buttons(), (TripodButtons{true, true, false}));
  EXPECT_FALSE(s.Removed());
  s.OnMarking(false);
  EXPECT_EQ(s.Buttons(), (TripodButtons{false, false, false})) << "nothing was removed";
  s.OnMarking(true);
  ASSERT_TRUE(s.OnRemove(true));
  // This run succeeds, so its repair stays on record; the failure that follows takes back its own
  // attempt and Apply remains enabled.
  s.OnRemoveEnded(true, false);
  EXPECT_EQ(s.Buttons(), (TripodButtons{false, true, true}));
  s.OnMarking(true);
  ASSERT_TRUE(s.OnRemove(true));
  s.OnRemoveEnded(false, true);
  EXPECT_EQ(s.Buttons(), (TripodButtons{true, true, true})) << "the earlier repair applies";
  EXPECT_TRUE(s.Removed());
  // Reset has to forget the successful run as well. Otherwise the next failure would enable Apply
  // with no repair to apply.
  s.OnReset();
  s.OnMarking(true);
  ASSERT_TRUE(s.OnRemove(true));
  s.OnRemoveEnded(false, true);
  EXPECT_EQ(s.Buttons(), (TripodButtons{true, true, false})) << "Reset dropped the repairs";
}

TEST(TripodFailure, TheSearchAdviceNamesTheControl) {
  const std::string search =
      "Cannot find source patch in the search range! Please increase the value of areasize, and "
      "try again.";
  // The label comes in as "Resemblances:" and is quoted without its colon in place of the
  // parameter name. This message bypasses the translated text, which is what other failures get.
  EXPECT_EQ(TripodFailureText(search, "translated", "Resemblances:"),
            "Cannot find source patch in the search range! Please increase \"Resemblances\", and "
            "try again.");
  EXPECT_EQ(TripodFailureText("Cannot remove remain region!", "translated", "Resemblances:"),
            "translated");
}

TEST(TripodScale, HeightOverThreeHundredAtLeastOne) {
  const struct {
    int height;
    // The division gives 1.5 for 450 and 3.33 for 1000. Heights below 300 would fall under 1 and
    // are held there, as is a height of 0.
    float scale;
  } cases[] = {{299, 1.0f}, {300, 1.0f}, {450, 1.5f}, {600, 2.0f}, {1000, 1000 / 300.0f}, {0, 1.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(TripodInpaintScale(c.height), c.scale) << c.height;
}

TEST(TripodMask, NearestPixelWithRoundingStaysInside) {
  // 1000 preview columns enlarged to a 3000-wide face.
  EXPECT_EQ(NearestSourceIndex(2999, 1000, 3000), 999) << "999.67 rounds to 1000, held at 999";
  // The position is index times source size over target size, rounded: 1 gives 0.33 and so 0, 2
  // gives 0.67 and so 1, and 1499 gives 499.67 and so 500.
  EXPECT_EQ(NearestSourceIndex(1, 1000, 3000), 0);
  EXPECT_EQ(NearestSourceIndex(2, 1000, 3000), 1);
  EXPECT_EQ(NearestSourceIndex(0, 1000, 3000), 0);
  EXPECT_EQ(NearestSourceIndex(1499, 1000, 3000), 500);
  EXPECT_EQ(NearestSourceIndex(7, 8, 8), 7) << "same size: identity";
}

TEST(TripodPreview, EachSideCutAtAThousand) {
  const struct {
    // The sides are limited independently, so 2000 x 500 becomes 1000 x 500 and the proportions
    // are not kept.
    int w, h, pw, ph;
  } cases[] = {{1500, 1500, 1000, 1000}, {800, 800, 800, 800}, {2000, 500, 1000, 500},
               {1000, 1000, 1000, 1000}, {1, 1, 1, 1}};
  for (const auto& c : cases) {
    const TripodPreviewSize s = PreviewSizeFor(c.w, c.h);
    EXPECT_EQ(s.width, c.pw) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.ph) << c.w << "x" << c.h;
  }
}

}  // namespace
