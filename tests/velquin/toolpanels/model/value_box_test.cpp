// The tool panels' number boxes: typed texts, slider moves and an emptied box, for the whole
// numbers of the seam, defog and contrast tools and the exposure's two decimals.
#include "velquin/toolpanels/model/value_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velquin::ValueBox;

// Stands in for the window behind a ValueBox, so text, slider and sent values can be checked
// without any controls. A test sets text or slider here and then calls TextEdited, SliderMoved or
// FocusLost; the box reads the view, writes the other side back and may send a value. Nothing is
// reported by the fake itself, so the field has to be set before the call. The tables cover typed
// texts and slider moves, and the single tests cover closed panels, empty boxes, the round trip
// and the decimal separator.
class FakeBox : public velquin::ValueBoxView {
 public:
  wxString BoxText() const override { return text; }
  void SetBoxText(const wxString& t) override {
    text = t;
    ++texts_set;
  }
  int SliderPosition() const override { return slider; }
  void SetSliderPosition(int p) override { slider = p; }
  bool PanelOpen() const override { return open; }
  void SendValue(long v) override { sent.push_back(v); }

  wxString text;
  // Counts writes, so that a rewrite with the same text is noticed too.
  int texts_set = 0;
  int slider = 0;
  bool open = true;
  std::vector<long> sent;
};

struct TypedCase {
  const char* name;
  bool exposure;  // else a whole number 0 ... 100
  const char* typed;
  const char* shown;  // the box afterwards
  // 3 is where the test puts the slider first, so 3 with nothing sent means the text was ignored.
  int slider;
  std::vector<long> sent;
};
// A slider step is 0.05 and the sent value is in hundredths: "1.23" is cut to "1.2", which is
// position 24 and sends 120. Out of range, "7" becomes the end, 2.00, at position 40.
const TypedCase kExposureTyped[] = {
    {"SecondDecimalOtherThanFiveOrZeroIsDropped", true, "1.23", "1.2", 24, {120}},
    {"SecondDecimalFiveStays", true, "1.25", "1.25", 25, {125}},
    {"SecondDecimalZeroStays", true, "-0.50", "-0.50", -10, {-50}},
    {"NoDecimalPointNoRule", true, "-1", "-1", -20, {-100}},
    {"OneDecimal", true, "0.7", "0.7", 14, {70}},
    {"StepsThatAreInexactInBinary", true, "0.35", "0.35", 7, {35}},
    {"LoneMinusChangesNothing", true, "-", "-", 3, {}},
    {"LonePointChangesNothing", true, ".", ".", 3, {}},
    {"TrailingPoint", true, "1.", "1.", 20, {100}},
    {"PastedOutOfRangeShowsTheEnd", true, "7", "2.00", 40, {200}},
    {"PastedExponentIsNoNumber", true, "1e1", "1e1", 3, {}},
    {"PastedNanIsNoNumber", true, "nan", "nan", 3, {}},
};

// Text, slider and sent value are the same number here; out-of-range input is pulled to 0 or 100,
// and input that isn't a whole number stays in the box unsent.
const TypedCase kWholeTyped[] = {
    {"Number", false, "75", "75", 75, {75}},
    {"Zero", false, "0", "0", 0, {0}},
    {"PastedAboveTheRangeShowsTheEnd", false, "150", "100", 100, {100}},
    {"PastedBelowTheRangeShowsTheEnd", false, "-5", "0", 0, {0}},
    {"PastedDecimalIsNoNumber", false, "1.5", "1.5", 3, {}},
    {"PastedWordIsNoNumber", false, "abc", "abc", 3, {}},
};
class Typed : public ::testing::TestWithParam<TypedCase> {};
TEST_P(Typed, BoxSliderAndEvent) {
  const TypedCase& c = GetParam();
  FakeBox view;
  // A position no valid row ends at, so an untouched slider can be told from a moved one.
  view.slider = 3;
  ValueBox box(view, c.exposure ? velquin::ExposureScale() : velquin::WholePercentScale(), true);
  view.text = c.typed;
  box.TextEdited();
  EXPECT_EQ(view.text, c.shown);
  EXPECT_EQ(view.slider, c.slider);
  EXPECT_EQ(view.sent, c.sent);
}
INSTANTIATE_TEST_SUITE_P(Exposure, Typed, ::testing::ValuesIn(kExposureTyped),
                         [](const auto& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Whole, Typed, ::testing::ValuesIn(kWholeTyped),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ValueBox, TypedTextSendsOnlyWhileOpenAndOnlyWhenTheToolSends) {
  FakeBox view;
  ValueBox defog(view, velquin::WholePercentScale(), true);
  // Closed while the text is filled in: slider and value still have to follow, only the sending is
  // held back.
  view.open = false;
  view.text = "40";
  defog.TextEdited();
  EXPECT_EQ(view.slider, 40) << "filled in for an opening: the slider follows";
  EXPECT_TRUE(view.sent.empty()) << "but nothing is sent";
  EXPECT_EQ(defog.value(), 40);

  // The last argument turns sending off. This box shares the view with the one before, but only it
  // is driven from here on, and the panel is open, so the flag alone keeps `sent` empty.
  ValueBox seam(view, velquin::WholePercentScale(), false);
  view.open = true;
  view.text = "75";
  seam.TextEdited();
  view.slider = 20;
  seam.SliderMoved();
  EXPECT_TRUE(view.sent.empty()) << "the seam tool sends on Apply only";
  EXPECT_EQ(view.text, "20");
  // The value is still kept up to date, ready for whoever sends it later.
  EXPECT_EQ(seam.EventValue(), 20);
}

TEST(ValueBox, EmptyBoxChangesNothingAndGetsTheSliderBackOnFocusLoss) {
  FakeBox view;
  ValueBox contrast(view, velquin::WholePercentScale(), true);
  view.text = "64";
  contrast.TextEdited();
  // Emptied so that the later check covers only the cleared text and the focus loss.
  view.sent.clear();
  view.text = "";
  contrast.TextEdited();
  EXPECT_EQ(view.slider, 64);
  EXPECT_EQ(contrast.value(), 64);
  contrast.FocusLost();
  EXPECT_EQ(view.text, "64");
  EXPECT_TRUE(view.sent.empty());
  // A box that holds a number is left as it is.
  const int set = view.texts_set;
  // The write count would rise even if the same "64" were put back.
  contrast.FocusLost();
  EXPECT_EQ(view.texts_set, set);

  ValueBox exposure(view, velquin::ExposureScale(), true);
  // Position -7 times 0.05 gives the "-0.35" that fills the empty box; restoring it sends nothing.
  view.slider = -7;
  view.text = "";
  exposure.FocusLost();
  EXPECT_EQ(view.text, "-0.35");
  EXPECT_TRUE(view.sent.empty());
}

struct SliderCase {
  const char* name;
  int position;
  const char* shown;
  long sent;
};
// The sent value is five times the position. Binary fractions make some rows delicate: 1.15 * 100
// comes out just under 115, so cutting instead of rounding would turn -115 into -114.
const SliderCase kExposureSlider[] = {
    {"LeftEnd", -40, "-2.00", -200}, {"RightEnd", 40, "2.00", 200}, {"Middle", 0, "0.00", 0},
    {"OneStep", 1, "0.05", 5},       {"InexactStep", 7, "0.35", 35}, {"Negative", -23, "-1.15", -115},
};
class ExposureSlider : public ::testing::TestWithParam<SliderCase> {};
TEST_P(ExposureSlider, BoxAndEvent) {
  const SliderCase& c = GetParam();
  FakeBox view;
  ValueBox box(view, velquin::ExposureScale(), true);
  view.slider = c.position;
  box.SliderMoved();
  EXPECT_EQ(view.text, c.shown);
  // One move sends one value; writing the text back must not cause a second.
  ASSERT_EQ(view.sent.size(), 1u);
  EXPECT_EQ(view.sent[0], c.sent);
}
INSTANTIATE_TEST_SUITE_P(All, ExposureSlider, ::testing::ValuesIn(kExposureSlider),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ValueBox, EverySliderPositionOfTheExposureRoundTrips) {
  FakeBox view;
  ValueBox box(view, velquin::ExposureScale(), true);
  for (int p = -40; p <= 40; ++p) {
    view.slider = p;
    box.SliderMoved();
    const wxString shown = view.text;
    // Far outside -40 to 40, so the position checked below can only come from the text.
    view.slider = 1000;
    box.TextEdited();  // the box's text as if typed
    EXPECT_EQ(view.slider, p) << shown;
    EXPECT_EQ(view.text, shown);
    // The last value sent is the one from the typed text; position 7 shows "0.35" and sends 35
    // again.
    EXPECT_EQ(view.sent.back(), 5L * p) << shown;
  }
}

TEST(ValueBox, AnotherDecimalSeparator) {
  FakeBox view;
  // The separator applies both ways: it's read in typed text, where the second-decimal rule still
  // holds, and written when the slider moves.
  ValueBox box(view, velquin::ExposureScale(), true, ',');
  view.text = "1,23";
  box.TextEdited();
  EXPECT_EQ(view.text, "1,2");
  EXPECT_EQ(view.sent, std::vector<long>{120});
  view.slider = -9;
  box.SliderMoved();
  EXPECT_EQ(view.text, "-0,45");
}

}  // namespace
