/*
 * Tests a spin control's logic without a window: what typing, committing, arrows and keys do to
 * the value, the field text and the events sent. Spin joins a presenter to a FakeField, and the
 * two call each other: the presenter writes the field, and the field reports edits back through
 * TextEdited. Typing can change the text and value at once but sends no event; commits, steps and
 * Escape do that. Tables cover typing, commits and number formats, while the static helpers are
 * tested without a field.
 */
#include "vqwidgets/model/controls/spin_presenter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace W = VQ::Widgets;
using Key = W::SpinPresenter::Key;

// A text field as the GUI library keeps one: setting the text with an event reports it back
// to the presenter at once, as the real field's text event does.
class FakeField : public W::SpinFieldView {
 public:
  bool HasField() const override { return present; }
  std::string FieldText() const override { return text; }
  // The text is stored and the modified flag cleared before the presenter is told, because
  // TextEdited may read both during this call. The null check covers writes made before Spin has
  // connected the presenter.
  void SetFieldText(const std::string& t, bool raise_event) override {
    text = t;
    modified = false;
    if (raise_event && presenter) presenter->TextEdited();
  }
  bool FieldModified() const override { return modified; }
  void DiscardFieldEdits() override { modified = false; }
  void MoveCaretToEnd() override {}
  void SendChange(int integer, const std::string& t) override { events.emplace_back(integer, t); }

  // The user types `t` over the field's text.
  void Type(const std::string& t) {
    // Unlike SetFieldText this leaves the field marked as modified, which is how an edit by the
    // user differs from one by the program. The presenter must be connected first.
    text = t;
    modified = true;
    presenter->TextEdited();
  }

  W::SpinPresenter* presenter = nullptr;
  bool present = true;
  std::string text;
  bool modified = false;
  std::vector<std::pair<int, std::string>> events;
};

// The order of the members matters: the field is constructed before the presenter that refers to
// it and destroyed after it. The back pointer is set before Setup, so text written there already
// reaches the presenter. Do not copy or move a Spin, as the pointer would still lead to the old
// object.
struct Spin {
  Spin(double minimum, double maximum, double initial, double increment, int digits)
      : presenter(field) {
    field.presenter = &presenter;
    presenter.Setup(minimum, maximum, initial, increment, digits);
  }
  FakeField field;
  W::SpinPresenter presenter;
};

// The digits number also selects the mode: -3 takes positive integers, -2 non-negative ones, -1
// signed ones, and 0 or more takes real numbers with that many significant digits.
struct TypingCase {
  const char* name;
  int digits;
  double minimum, maximum;
  const char* typed;
  const char* shown;
  double value;  // 50 (the initial value) where the text holds no number
};

// Integer text is cut at the first character that does not fit, not filtered: "12a3" gives 12, not
// 123, and "007" stops after its first zero. What remains is then clamped, so "250" becomes 100.
// With a minimum of 10 above a maximum of 1 there is no range to clamp to.
const TypingCase kTyping[] = {
    {"PositiveAboveTheMaximumIsClamped", -3, 1, 100, "250", "100", 100},
    {"PositiveZeroEmptiesTheField", -3, 1, 100, "0", "", 50},
    {"PositivePastedLettersAreCut", -3, 1, 100, "12a3", "12", 12},
    {"PositiveNonAsciiIsCutWhole", -3, 1, 100, "5\xC3\xA9", "5", 5},
    {"NonNegativeLeadingZeros", -2, 0, 100, "007", "0", 0},
    {"NonNegativeZoomRange", -2, 0, 19, "25", "19", 19},
    {"SignedLoneMinusStays", -1, -100, 100, "-", "-", 50},
    {"SignedMinusZeroBecomesMinus", -1, -100, 100, "-0", "-", 50},
    {"SignedBelowTheMinimumIsClamped", -1, -100, 100, "-250", "-100", -100},
    {"SignedDoubleMinus", -1, -100, 100, "--5", "-", 50},
    {"NoValidRangeKeepsTheNumber", -3, 10, 1, "250", "250", 250},
    {"RealModeKeepsAnyText", 3, 1, 100, "1e", "1e", 50},
};

class SpinTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(SpinTyping, CutsAndClampsIntegerText) {
  const TypingCase& c = GetParam();
  Spin s(c.minimum, c.maximum, 50, 1, c.digits);
  s.field.Type(c.typed);
  EXPECT_EQ(s.field.text, c.shown);
  EXPECT_EQ(s.presenter.value(), c.value);
  EXPECT_TRUE(s.field.events.empty()) << "typing alone sends nothing";
}

INSTANTIATE_TEST_SUITE_P(All, SpinTyping, ::testing::ValuesIn(kTyping),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SpinPresenter, WithoutClampingTypedIntegersOutsideTheRangeTakeTheFallbackOnCommit) {
  // The map dialog's zoom field: 0 to 19, created with 14, a typed 30 becomes 14.
  Spin s(0, 19, 14, 1, -2);
  // Clamping is off from here on, and 14 is the value to use when a committed number is out of
  // range.
  s.presenter.SetLimits(false, 14);
  s.field.Type("7");
  EXPECT_EQ(s.presenter.value(), 7);
  s.field.Type("30");
  EXPECT_EQ(s.field.text, "30") << "not clamped while typed";
  EXPECT_EQ(s.presenter.value(), 7) << "an out-of-range number is not stored";
  s.presenter.CommitText(true, true);
  EXPECT_EQ(s.presenter.value(), 14);
  EXPECT_EQ(s.field.text, "14");
  ASSERT_EQ(s.field.events.size(), 1u);
  EXPECT_EQ(s.field.events[0], std::make_pair(14, std::string("14")));
  s.field.Type("12");
  EXPECT_EQ(s.presenter.value(), 12) << "numbers in range are stored as before";
}

// The clamp and fallback columns go to SetLimits. In AboveWithFallback 150 exceeds 100 and becomes
// the fallback 50. A fallback of 0 is itself below the minimum 1, so the value stays 20, yet an
// event is still sent. Text that is no number brings back the old value without an event.
struct CommitCase {
  const char* name;
  bool clamp;
  double fallback;
  const char* typed;
  bool force;
  double value;
  const char* shown;
  int events;
};

// Real numbers with six digits, range 1 to 100, initial 20; Enter commits with force.
const CommitCase kCommits[] = {
    {"AboveWithClamp", true, 0, "150", true, 100, "100", 1},
    {"AboveWithFallback", false, 50, "150", true, 50, "50", 1},
    {"BelowWithClamp", true, 0, "-3", true, 1, "1", 1},
    {"FallbackOutsideTheRangeKeepsTheValue", false, 0, "150", true, 20, "20", 1},
    {"InRange", true, 0, "42.5", true, 42.5, "42.5", 1},
    {"NoNumberShowsTheValueAgain", true, 0, "abc", true, 20, "20", 0},
    {"WithoutForceOutOfRangeIsIgnored", true, 0, "150", false, 20, "150", 0},
    {"WithoutForceNoNumberIsLeft", true, 0, "abc", false, 20, "abc", 0},
};

class SpinCommit : public ::testing::TestWithParam<CommitCase> {};

TEST_P(SpinCommit, ClampsOrFallsBack) {
  const CommitCase& c = GetParam();
  Spin s(1, 100, 20, 1, 6);
  s.presenter.SetLimits(c.clamp, c.fallback);
  s.field.Type(c.typed);
  s.presenter.CommitText(true, c.force);
  EXPECT_EQ(s.presenter.value(), c.value);
  EXPECT_EQ(s.field.text, c.shown);
  // An assertion that stops the test, because the first event is read below.
  ASSERT_EQ(static_cast<int>(s.field.events.size()), c.events);
  if (c.events > 0) {
    // The event's integer and text can differ: 42.5 is sent as 43 together with the text "42.5".
    EXPECT_EQ(s.field.events[0].first, W::SpinPresenter::EventInteger(c.value));
    EXPECT_EQ(s.field.events[0].second, c.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(All, SpinCommit, ::testing::ValuesIn(kCommits),
                         [](const auto& i) { return std::string(i.param.name); });

// A step that cannot move the value is silent, so only the step down to 99 is reported.
TEST(SpinPresenter, ArrowsStopAtTheRangeWithoutSending) {
  Spin s(1, 100, 100, 1, -3);
  s.presenter.SpinUp();
  EXPECT_EQ(s.presenter.value(), 100);
  EXPECT_TRUE(s.field.events.empty());
  s.presenter.SpinDown();
  EXPECT_EQ(s.presenter.value(), 99);
  EXPECT_EQ(s.field.text, "99");
  ASSERT_EQ(s.field.events.size(), 1u);
  EXPECT_EQ(s.field.events[0], std::make_pair(99, std::string("99")));
}

// The key differs from the arrow here: it sends an event even though the value cannot rise.
TEST(SpinPresenter, UpKeyAtTheMaximumSendsTheUnchangedValue) {
  Spin s(1, 100, 100, 1, -3);
  s.presenter.KeyPressed(Key::kUp);
  EXPECT_EQ(s.presenter.value(), 100);
  ASSERT_EQ(s.field.events.size(), 1u);
  EXPECT_EQ(s.field.events[0], std::make_pair(100, std::string("100")));
}

// With an increment of 2 a page is 20: the value goes from 20 to 40, back to 20, and then down to
// 18. Each key sends one event.
TEST(SpinPresenter, PageKeysStepByTenIncrements) {
  Spin s(0, 100, 20, 2, -2);
  s.presenter.KeyPressed(Key::kPageUp);
  EXPECT_EQ(s.presenter.value(), 40);
  s.presenter.KeyPressed(Key::kPageDown);
  s.presenter.KeyPressed(Key::kDown);
  EXPECT_EQ(s.presenter.value(), 18);
  EXPECT_EQ(s.field.text, "18");
  EXPECT_EQ(s.field.events.size(), 3u);
}

// Escape returns to the 95 given at setup, not to the 94 reached by the step. The two events come
// from the step and from Escape; typing adds none.
TEST(SpinPresenter, EscapeRestoresTheInitialValueAndNotifies) {
  Spin s(1, 100, 95, 1, -3);
  s.presenter.SpinDown();
  s.field.Type("12");
  s.presenter.KeyPressed(Key::kEscape);
  EXPECT_EQ(s.presenter.value(), 95);
  EXPECT_EQ(s.field.text, "95");
  ASSERT_EQ(s.field.events.size(), 2u);
  EXPECT_EQ(s.field.events.back().first, 95);
}

// The step starts from the typed 30 rather than the earlier 20, and the commit before it must not
// send an event of its own.
TEST(SpinPresenter, AnEditIsCommittedSilentlyBeforeAStep) {
  Spin s(1, 100, 20, 1, 6);
  s.field.Type("30");
  s.presenter.SpinUp();
  EXPECT_EQ(s.presenter.value(), 31);
  ASSERT_EQ(s.field.events.size(), 1u) << "only the step is sent";
  EXPECT_EQ(s.field.events[0].first, 31);
}

TEST(SpinPresenter, ShowValueIgnoresValuesOutsideTheRangeAndStoresWhatIsShown) {
  Spin s(1, 100, 20, 1, -3);
  s.presenter.ShowValue(250);
  EXPECT_EQ(s.presenter.value(), 20);
  EXPECT_EQ(s.field.text, "20");
  // An integer mode shows 2.5 as "2", and the value follows the field.
  s.presenter.ShowValue(2.5);
  EXPECT_EQ(s.field.text, "2");
  EXPECT_EQ(s.presenter.value(), 2);
  // From here the view says that it has no field, so a value within the range must be ignored too.
  s.field.present = false;
  s.presenter.ShowValue(50);
  EXPECT_EQ(s.presenter.value(), 2) << "nothing happens without a field";
}

// Text that is no number is dropped unless forced; when forced it is shown, but the value stays at
// 33.
TEST(SpinPresenter, SetValueTextShowsNumbersAndForcesOtherText) {
  Spin s(1, 100, 20, 1, 6);
  s.presenter.SetValueText("33", false);
  EXPECT_EQ(s.presenter.value(), 33);
  s.presenter.SetValueText("n/a", false);
  EXPECT_EQ(s.field.text, "33");
  s.presenter.SetValueText("n/a", true);
  EXPECT_EQ(s.field.text, "n/a");
  EXPECT_EQ(s.presenter.value(), 33);
}

// The format counts significant digits, not decimals, so 3.14159 with two digits is "3.1". A
// rejected mode leaves the earlier digits in place.
TEST(SpinPresenter, PrecisionModeBelowMinusThreeIsIgnored) {
  Spin s(0, 10, 3.14159, 1, 2);
  EXPECT_EQ(s.presenter.display_format(), "%.2lg");
  EXPECT_EQ(s.field.text, "3.1");
  s.presenter.SetPrecisionMode(-4);
  EXPECT_EQ(s.presenter.digits(), 2);
  s.presenter.SetPrecisionMode(-1);
  EXPECT_EQ(s.presenter.display_format(), "%lg");
}

struct FormatCase {
  const char* name;
  int digits;
  double value;
  const char* text;
};

// Without a precision the format uses six significant digits, so 1000000 with its seven turns to
// an exponent. A precision of 0 counts as 1, and 150 then rounds to 2e+02.
const FormatCase kFormats[] = {
    {"Integer", -1, 100, "100"},
    {"SixDigitsStayPlain", -2, 999999, "999999"},
    {"AMillionTurnsToExponent", -2, 1000000, "1e+06"},
    {"NegativeInteger", -1, -42, "-42"},
    {"TwoSignificantDigits", 2, 3.14159, "3.1"},
    {"ZeroDigitsMeansOne", 0, 150, "2e+02"},
    {"SixSignificantDigits", 6, 42.5, "42.5"},
};

class SpinFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SpinFormat, AsPrintfGWouldShowIt) {
  const FormatCase& c = GetParam();
  // The range is wide enough to hold all values in the table, so the limits play no part.
  Spin s(-1e9, 1e9, 0, 1, c.digits);
  EXPECT_EQ(s.presenter.Format(c.value), c.text);
}

INSTANTIATE_TEST_SUITE_P(All, SpinFormat, ::testing::ValuesIn(kFormats),
                         [](const auto& i) { return std::string(i.param.name); });

// Truncation goes toward zero: -2.5 + 0.5 gives -2, and -1.6 + 0.5 = -1.1 gives -1. Values beyond
// the int range must be limited first, since converting them directly is undefined in C++; a NaN
// gives 0.
TEST(SpinPresenter, EventIntegerTruncatesValuePlusOneHalf) {
  const std::vector<std::pair<double, int>> cases = {
      {2.5, 3}, {-2.5, -2}, {0.49, 0}, {-0.6, 0}, {-1.6, -1}, {99.5, 100}, {1e20, INT_MAX},
      {-1e20, INT_MIN}, {std::nan(""), 0}};
  for (const auto& [value, integer] : cases) {
    EXPECT_EQ(W::SpinPresenter::EventInteger(value), integer) << value;
  }
}

TEST(SpinPresenter, CharacterFilterPerMode) {
  EXPECT_EQ(W::SpinPresenter::CharacterFilter(-3), "0123456789");
  EXPECT_EQ(W::SpinPresenter::CharacterFilter(-2), "0123456789");
  EXPECT_EQ(W::SpinPresenter::CharacterFilter(-1), "-0123456789");
  EXPECT_EQ(W::SpinPresenter::CharacterFilter(4), "-0123456789+-.eE");
}

// The whole text must be used up, so "12abc" fails, and a decimal comma is not accepted. "1e999"
// is well formed but too large for a double, and is refused as well.
TEST(SpinPresenter, ParsesWholeNumbersInTheCNotationOnly) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"1.5", true}, {"+5", true}, {"-2e3", true}, {"1,5", false}, {"", false},
      {"12abc", false}, {"1e999", false}, {"nan", false}, {"-", false}};
  for (const auto& [text, ok] : cases) {
    double v = 0;
    EXPECT_EQ(W::SpinPresenter::ParseDouble(text, &v), ok) << '"' << text << '"';
  }
}

}  // namespace
