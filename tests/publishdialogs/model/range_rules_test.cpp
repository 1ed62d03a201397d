// RangeValidator's typing filter: which characters a numeric field takes for a range.
#include "publishdialogs/model/range_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace VQ::PublishDialogs;

// One key typed into a field: the character replaces the text between from and to, and the text
// that results is judged against the range. '9' over 1 to 3 of "170" gives "19", which fits -180
// to 180; over 0 to 1 it gives "970", which does not.
struct CharCase {
  const char* name;
  // A long rather than a char, so that a row can hold -1 and 0xE9 as they are, whatever the sign
  // of char.
  long character;
  const char* text;
  // Equal values are a bare caret. Offsets past the end count as the end: 9, 9 on "1" appends, and
  // '1' gives "11".
  long from, to;  // the selection the character replaces
  double minimum, maximum;
  RangeKey verdict;
};
// Digits only move a number away from zero, which decides the half-typed cases. With 10 to 120 a
// "1" is taken because "12" may follow. With -90 to -10 a "5" is refused, as no further digit
// makes it negative, while "-5" is taken because it can become "-50".
const CharCase kChars[] = {
    {"Digit", '5', "1", 1, 1, -180, 180, RangeKey::Accept},
    {"DigitPastTheMaximum", '9', "18", 2, 2, -180, 180, RangeKey::Reject},
    {"LetterRejected", 'a', "1", 1, 1, -180, 180, RangeKey::Reject},
    {"SpaceRejected", ' ', "", 0, 0, -180, 180, RangeKey::Reject},
    {"PlusRejected", '+', "", 0, 0, -180, 180, RangeKey::Reject},
    {"AccentedLetterRejected", 0xE9, "", 0, 0, -180, 180, RangeKey::Reject},
    {"LeadingMinus", '-', "", 0, 0, -180, 180, RangeKey::Accept},
    {"MinusBeforeDigits", '-', "45", 0, 0, -180, 180, RangeKey::Accept},
    {"MinusInTheMiddle", '-', "45", 1, 1, -180, 180, RangeKey::Reject},
    {"SecondMinus", '-', "-4", 1, 1, -180, 180, RangeKey::Reject},
    {"MinusWithoutNegativeRange", '-', "", 0, 0, 0, 180, RangeKey::Reject},
    {"BelowTheMinimum", '9', "-18", 3, 3, -180, 180, RangeKey::Reject},
    {"AtTheMinimum", '0', "-18", 3, 3, -180, 180, RangeKey::Accept},
    {"Point", '.', "12", 2, 2, -180, 180, RangeKey::Accept},
    {"Comma", ',', "12", 2, 2, -180, 180, RangeKey::Accept},
    {"SecondSeparator", '.', "1,2", 3, 3, -180, 180, RangeKey::Reject},
    {"LoneSeparator", '.', "", 0, 0, -180, 180, RangeKey::Accept},
    {"DecimalWithComma", '5', "179,", 4, 4, -180, 180, RangeKey::Accept},
    {"DecimalPastTheMaximum", '5', "180,", 4, 4, -180, 180, RangeKey::Reject},
    // A prefix below a positive minimum can still grow into the range.
    {"PrefixBelowAPositiveMinimum", '1', "", 0, 0, 10, 120, RangeKey::Accept},
    {"ReplacesTheSelection", '9', "170", 1, 3, -180, 180, RangeKey::Accept},
    {"ReplacingMakesItTooLarge", '9', "170", 0, 1, -180, 180, RangeKey::Reject},
    {"NegativeOnlyRange", '5', "", 0, 0, -90, -10, RangeKey::Reject},
    {"NegativeOnlyRangeMinus", '5', "-", 1, 1, -90, -10, RangeKey::Accept},
    {"BackspacePassesOn", 8, "12", 2, 2, -180, 180, RangeKey::PassOn},
    {"TabPassesOn", 9, "12", 2, 2, -180, 180, RangeKey::PassOn},
    {"DeletePassesOn", 127, "12", 0, 0, -180, 180, RangeKey::PassOn},
    {"ArrowPassesOn", -1, "12", 0, 0, -180, 180, RangeKey::PassOn},
    {"CaretPastTheEndClamped", '1', "1", 9, 9, -180, 180, RangeKey::Accept},
};
class RangeChar : public ::testing::TestWithParam<CharCase> {};
TEST_P(RangeChar, TypedSwallowedOrPassedOn) {
  const CharCase& c = GetParam();
  // PassOn is kept apart from Accept: the rows for 8, 9, 127 and -1 expect it whatever the text
  // and range are.
  EXPECT_EQ(RangeCharVerdict(c.character, c.text, c.from, c.to, c.minimum, c.maximum), c.verdict);
}
INSTANTIATE_TEST_SUITE_P(All, RangeChar, ::testing::ValuesIn(kChars),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RangeText, NumbersBeingTyped) {
  // Empty text, a lone minus and "-." are not numbers yet, but refusing them would make "-.5"
  // impossible to type.
  EXPECT_TRUE(RangeAllowsText("", -1, 1));
  EXPECT_TRUE(RangeAllowsText("-", -1, 1));
  EXPECT_TRUE(RangeAllowsText("-.", -1, 1));
  EXPECT_TRUE(RangeAllowsText("0.5", -1, 1));
  EXPECT_TRUE(RangeAllowsText(".5", -1, 1));
  EXPECT_FALSE(RangeAllowsText("1.5", -1, 1));
  // The range holds 1000 easily, so only the letter can be the reason for the refusal.
  EXPECT_FALSE(RangeAllowsText("1e3", -1e9, 1e9)) << "no exponents";
}

}  // namespace
