/*
 * Checks how a custom button measures itself, places its bitmap and label, picks the siblings to
 * deselect and reacts to the mouse. Size, layout and sibling rules are plain functions, so they
 * run from tables of named rows with inputs and an expected result. The mouse behaviour drives a
 * FakeButton, which holds the state the behaviour asks about and logs what it is told to do. Tests
 * empty that log with Take between steps, so the order of the calls is checked as well as their
 * presence.
 */
#include "vqwidgets/model/controls/custom_button_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace W = VQ::Widgets;

// A width of 0 marks a part as absent whatever its height is; table rows use this to leave out the
// label or the bitmap.
W::ButtonContent Content(int lw, int lh, int bw, int bh) {
  W::ButtonContent c;
  c.has_label = lw > 0;
  c.label = {lw, lh};
  c.has_bitmap = bw > 0;
  c.bitmap = {bw, bh};
  return c;
}

// The expected extents follow from the margins. For BitmapLeftOfLabel the label takes 40 + 8 = 48
// and the bitmap 16 + 4 = 20; the shared gap drops 2, so the width is 66. The height is the larger
// of 13 + 8 and 16 + 4, so 21.
struct BestSizeCase {
  const char* name;
  long style;
  int lw, lh, bw, bh;
  W::ButtonExtent best;
};

// Margins: label 4 each side, bitmap 2 each side; with both, the shared gap loses the smaller.
const BestSizeCase kBestSizes[] = {
    {"BitmapOnly", 0, 0, 0, 16, 16, {20, 20}},
    {"BitmapOnlyWithSeparator", W::vqCB_SEPARATOR, 0, 0, 16, 16, {27, 20}},
    {"BitmapOnlyHorizontalSeparatorAddsNothing", W::vqCB_BITMAP_LEFT | W::vqCB_SEPARATOR, 0, 0,
     16, 16, {20, 20}},
    {"LabelOnly", 0, 40, 13, 0, 0, {48, 21}},
    {"BitmapLeftOfLabel", W::vqCB_BITMAP_LEFT, 40, 13, 16, 16, {66, 21}},
    {"LabelLeftOfBitmap", W::vqCB_LABEL_LEFT, 40, 13, 16, 16, {66, 21}},
    {"BitmapAboveLabel", 0, 40, 13, 16, 16, {48, 39}},
    {"LabelAboveBitmapWithSeparator", W::vqCB_LABEL_TOP | W::vqCB_SEPARATOR, 40, 13, 16, 16,
     {55, 39}},
    {"TallBitmapBesideLabel", W::vqCB_BITMAP_LEFT, 40, 13, 16, 30, {66, 34}},
    {"Nothing", 0, 0, 0, 0, 0, {0, 0}},
};

// The fixture has the same name as the function under test, so the test body needs the W:: prefix
// to reach the function instead of this class.
class CustomButtonBestSize : public ::testing::TestWithParam<BestSizeCase> {};

TEST_P(CustomButtonBestSize, FollowsTheArrangement) {
  const BestSizeCase& c = GetParam();
  EXPECT_EQ(W::CustomButtonBestSize(c.style, Content(c.lw, c.lh, c.bw, c.bh)), c.best);
}

// Row names become part of the test names, so they must be unique within the table and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(All, CustomButtonBestSize, ::testing::ValuesIn(kBestSizes),
                         [](const auto& i) { return std::string(i.param.name); });

// The expected points are top-left corners. In BitmapLeftCentred the best width 66 leaves 14 of 80
// pixels; half of that plus the bitmap margin 2 puts the bitmap at 9, and the label follows at 9 +
// 16 + 4 = 29.
struct LayoutCase {
  const char* name;
  long style;
  int width, height;
  int lw, lh, bw, bh;
  W::ButtonPoint bitmap, label;
};

// Label 40 x 13 and bitmap 16 x 16 unless a row says otherwise; halves truncate toward zero.
const LayoutCase kLayouts[] = {
    {"LabelOnlyCentred", 0, 60, 30, 40, 13, 0, 0, {0, 0}, {10, 8}},
    {"NarrowLabelTruncatesTowardZero", 0, 31, 30, 40, 13, 0, 0, {0, 0}, {-4, 8}},
    {"BitmapOnlyCentred", W::vqCB_BITMAP_LEFT, 30, 30, 0, 0, 16, 16, {7, 7}, {0, 0}},
    {"LabelLeft", W::vqCB_LABEL_LEFT, 80, 30, 40, 13, 16, 16, {55, 7}, {11, 8}},
    {"BitmapLeftAtTheStart", W::vqCB_BITMAP_LEFT, 80, 30, 40, 13, 16, 16, {4, 7}, {24, 7}},
    {"BitmapLeftCentred", W::vqCB_BITMAP_LEFT | W::vqCB_CENTRE, 80, 30, 40, 13, 16, 16, {9, 7},
     {29, 7}},
    {"BitmapLeftCentredByTheOtherBit", W::vqCB_BITMAP_LEFT | 0x800, 80, 30, 40, 13, 16, 16,
     {9, 7}, {29, 7}},
    {"BitmapLeftAtTheRight", W::vqCB_BITMAP_LEFT | W::vqCB_RIGHT, 80, 30, 40, 13, 16, 16,
     {16, 7}, {36, 7}},
    {"LabelTop", W::vqCB_LABEL_TOP, 60, 50, 40, 13, 16, 16, {22, 26}, {10, 9}},
    {"BitmapTop", 0, 60, 50, 40, 13, 16, 16, {22, 7}, {10, 27}},
};

class CustomButtonLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CustomButtonLayout, PlacesBitmapAndLabel) {
  const LayoutCase& c = GetParam();
  const W::ButtonLayout got =
      W::CustomButtonLayout(c.style, c.width, c.height, Content(c.lw, c.lh, c.bw, c.bh));
  EXPECT_EQ(got.bitmap, c.bitmap) << "bitmap at " << got.bitmap.x << ", " << got.bitmap.y;
  EXPECT_EQ(got.label, c.label) << "label at " << got.label.x << ", " << got.label.y;
}

INSTANTIATE_TEST_SUITE_P(All, CustomButtonLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& i) { return std::string(i.param.name); });

// Siblings as letters: S selection, G group start, P push, T toggle, '.' another window.
std::vector<W::SiblingButton> Siblings(const std::string& letters) {
  // One entry is added per letter, in order, so a position in the string is also the index in the
  // result.
  std::vector<W::SiblingButton> out;
  for (const char c : letters) {
    switch (c) {
      case 'S':
        // A plain selection button is style 0: it carries none of the group, push or toggle bits.
        out.push_back({true, 0});
        break;
      case 'G':
        out.push_back({true, W::vqCB_GROUP});
        break;
      case 'P':
        out.push_back({true, W::vqCB_PUSH});
        break;
      case 'T':
        out.push_back({true, W::vqCB_TOGGLE});
        break;
      default:
        out.push_back({false, 0});
    }
  }
  return out;
}

// The self index counts skipped windows too. The order in cleared matters, because the vectors are
// compared element by element.
struct RadioCase {
  const char* name;
  const char* siblings;
  std::size_t self;
  std::vector<std::size_t> cleared;  // backwards first, then forwards
};

// A group start behind the button is cleared and then ends the walk, while one ahead ends it
// uncleared. In GSSS from 2 the walk clears 1, then the start at 0, then goes forward to 3. In
// SSGSS from 1 it clears 0 and stops before the G at 2.
const RadioCase kRadioWalks[] = {
    {"PlainRow", "SSS", 1, {0, 2}},
    {"BackToTheGroupStartWhichIsCleared", "GSSS", 2, {1, 0, 3}},
    {"NextGroupStartEndsTheForwardWalk", "SSGSS", 1, {0}},
    {"OwnGroupStartEndsTheBackWalk", "SSGSS", 3, {2, 4}},
    {"GroupStartWalksOnlyForward", "SGSS", 1, {2, 3}},
    {"PushAndToggleEndTheGroup", "PSSTSS", 2, {1}},
    {"ToggleBehindIsNotCleared", "TSS", 1, {2}},
    {"OtherWindowsAreSkipped", "S.S.S", 2, {0, 4}},
    {"PushWalksOnlyForward", "SPSS", 1, {2, 3}},
    {"ToggleWalksBothWays", "SSTSP", 2, {1, 0, 3}},
    {"Alone", "S", 0, {}},
};

class SelectionRadioWalk : public ::testing::TestWithParam<RadioCase> {};

TEST_P(SelectionRadioWalk, ClearsTheNeighboursUpToTheBoundaries) {
  const RadioCase& c = GetParam();
  EXPECT_EQ(W::SelectionNeighboursToClear(Siblings(c.siblings), c.self), c.cleared);
}

INSTANTIATE_TEST_SUITE_P(All, SelectionRadioWalk, ::testing::ValuesIn(kRadioWalks),
                         [](const auto& i) { return std::string(i.param.name); });

// Records what the behaviour asks of the window, one word per call.
class FakeButton : public W::CustomButtonView {
 public:
  bool GetValue() const override { return value; }
  // State changes along with the log, so a later query by the behaviour sees the effect of its own
  // earlier call.
  void SetValue(bool v) override {
    value = v;
    log += v ? "set1 " : "set0 ";
  }
  bool HasMouseCapture() const override { return captured; }
  void GrabMouse() override {
    captured = true;
    log += "grab ";
  }
  void ReleaseGrab() override {
    captured = false;
    log += "release ";
  }
  bool IsRepeating() const override { return repeating; }
  void StartRepeat(int ms) override {
    repeating = true;
    log += "repeat" + std::to_string(ms) + " ";
  }
  void StopRepeat() override {
    repeating = false;
    log += "stop ";
  }
  void TakeFocus() override { log += "focus "; }
  void SendClicked(int v, long extra) override {
    log += "click(" + std::to_string(v) + "," + std::to_string(extra) + ") ";
  }
  void SendPressed() override { log += "pressed "; }
  // The plus sign marks a repaint that also erases the background.
  void Repaint(bool erase) override { log += erase ? "paint+ " : "paint "; }

  // Emptying the log here lets each expectation cover only the calls made since the previous Take.
  std::string Take() {
    std::string out = log;
    log.clear();
    return out;
  }

  bool value = false, captured = false, repeating = false;
  std::string log;
};

// The value is set back before the click is sent, so the click reports 0. A second press or
// release in the same state must leave the log empty.
TEST(CustomButtonBehaviour, PushNotifiesOnceOnRelease) {
  FakeButton view;
  W::CustomButtonBehaviour b(view);
  b.SetStyle(W::vqCB_PUSH);
  b.LeftDown();
  EXPECT_EQ(view.Take(), "set1 grab paint ");
  b.LeftDown();  // already pressed
  EXPECT_EQ(view.Take(), "");
  b.LeftUp();
  EXPECT_EQ(view.Take(), "set0 focus release click(0,0) paint ");
  b.LeftUp();  // the release of a double click's second press
  EXPECT_EQ(view.Take(), "");
}

// No timer runs here; the ticks are called by hand. Clicks from ticks carry 1 as their second
// number and the final click carries 0, so a receiver can tell them apart.
TEST(CustomButtonBehaviour, AutoRepeatTicksUntilTheRelease) {
  FakeButton view;
  W::CustomButtonBehaviour b(view);
  b.SetStyle(W::vqCB_PUSH | W::vqCB_AUTO_REPEAT);
  b.LeftDown();
  EXPECT_EQ(view.Take(), "set1 grab repeat20 paint ");
  for (int i = 0; i < 3; ++i) b.RepeatTick();
  EXPECT_EQ(view.Take(), "click(0,1) click(0,1) click(0,1) ");
  b.LeftUp();
  EXPECT_EQ(view.Take(), "set0 focus release stop click(0,0) paint ");
  EXPECT_FALSE(view.repeating);
}

TEST(CustomButtonBehaviour, LostCaptureIsARelease) {
  FakeButton view;
  W::CustomButtonBehaviour b(view);
  b.SetStyle(W::vqCB_PUSH | W::vqCB_AUTO_REPEAT);
  b.LeftDown();
  view.Take();
  // Cleared by hand because the behaviour did not ask for it; the expected log therefore has no
  // "release" word, unlike the one after LeftUp.
  view.captured = false;  // the system took the mouse away
  b.CaptureLost();
  EXPECT_EQ(view.Take(), "set0 focus stop click(0,0) paint ");
  b.CaptureLost();
  EXPECT_EQ(view.Take(), "") << "nothing is held any more";
}

// A toggle acts on the press alone: it neither grabs the mouse nor asks for a repaint, and the two
// releases add nothing to the log.
TEST(CustomButtonBehaviour, ToggleFlipsOnEveryPressAndReportsTheNewValue) {
  FakeButton view;
  W::CustomButtonBehaviour b(view);
  b.SetStyle(W::vqCB_TOGGLE);
  b.LeftDown();
  b.LeftUp();
  b.LeftUp();  // a double click: its second press never reaches the behaviour
  EXPECT_EQ(view.Take(), "set1 click(1,0) ");
  b.LeftDown();
  EXPECT_EQ(view.Take(), "set0 click(0,0) ");
}

// Pressing a selected button again sends nothing, and neither press nor release can deselect it.
// Clearing a selection is left to the sibling walk.
TEST(CustomButtonBehaviour, SelectionReportsThePressAndStaysSelected) {
  FakeButton view;
  W::CustomButtonBehaviour b(view);
  b.SetStyle(W::vqCB_GROUP);
  b.LeftDown();
  EXPECT_EQ(view.Take(), "set1 pressed paint ");
  b.LeftUp();
  b.LeftDown();
  EXPECT_EQ(view.Take(), "");
  EXPECT_TRUE(view.value);
}

TEST(CustomButtonBehaviour, HoverRepaintsAndLeavingErases) {
  FakeButton view;
  W::CustomButtonBehaviour b(view);
  b.Enter();
  EXPECT_TRUE(b.hovered());
  b.Leave();
  EXPECT_FALSE(b.hovered());
  EXPECT_EQ(view.Take(), "paint paint+ ");
}

// The buffer is 4 pixels wide and 3 high with three bytes per pixel and no padding between rows.
// Pixels whose x + y is even take the new colour, so row 1 starts with an untouched one.
TEST(CheckerboardFill, ReplacesEverySecondPixelShiftedPerRow) {
  std::vector<unsigned char> rgb(4 * 3 * 3, 0);
  W::CheckerboardFill(rgb.data(), 4, 3, {10, 20, 30});
  std::string marks;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const unsigned char* p = &rgb[(y * 4 + x) * 3];
      // A question mark would show a pixel that was only partly written or got another colour.
      marks += (p[0] == 10 && p[1] == 20 && p[2] == 30) ? 'x' : (p[0] == 0 ? '.' : '?');
    }
    marks += '|';
  }
  EXPECT_EQ(marks, "x.x.|.x.x|x.x.|");
}

}  // namespace
