// The offset fields' filter and reading, and the state images completed from a picked normal
// image.
#include "publishdialogs/model/control_button_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace PD = VQ::PublishDialogs;

// Checks the text rules of the number fields and the search for sibling state images. The filter
// cases run a changed text through the filter and then through the strict reader, as a field
// would. The image cases create real files in a temporary folder, because a sibling is only
// reported when it exists. A last table covers the lenient reader, which accepts trailing text.
struct FilterCase {
  const char* name;
  const char* text;  // the field's text after the change
  // The caret tells the filter where to cut: characters before it go one by one until the rest is
  // acceptable. For "1a2" with caret 3, the 2 goes first and then the a, leaving "1" with caret 1.
  long caret;        // where the change left the caret
  const char* kept;
  long kept_caret;
  // Acceptable text need not be a usable number: a lone minus and digits beyond the int range stay
  // in the field but read as 0.
  int reads;  // what the field then reads as
};
const FilterCase kFilters[] = {
    {"LetterIntoEmptyField", "a", 1, "", 0, 0},
    {"LeadingZeroTypedInFront", "012", 1, "12", 0, 12},
    {"LoneMinusStays", "-", 1, "-", 1, 0},
    {"PastedLetterAndDigitGo", "1a2", 3, "1", 1, 1},
    {"OutOfRangeStaysButReadsZero", "99999999999", 11, "99999999999", 11, 0},
    {"NegativeKept", "-25", 3, "-25", 3, -25},
    {"ZeroKept", "0", 1, "0", 1, 0},
    {"MinusZeroLosesTheZero", "-0", 2, "-", 1, 0},
    {"LetterInTheMiddle", "4x5", 2, "45", 1, 45},
    // With the caret at the start nothing lies before it: the end goes.
    {"CaretAtStartTrimsTheEnd", "7a", 0, "7", 1, 7},
    {"SecondMinus", "--3", 1, "-3", 0, -3},
    {"LargestInt", "2147483647", 10, "2147483647", 10, 2147483647},
    {"SmallestInt", "-2147483648", 11, "-2147483648", 11, -2147483647 - 1},
    {"JustPastTheLargest", "2147483648", 10, "2147483648", 10, 0},
};
class OffsetFilter : public ::testing::TestWithParam<FilterCase> {};
TEST_P(OffsetFilter, KeepsOnlyOffsets) {
  const FilterCase& c = GetParam();
  const PD::FilteredText got = PD::FilterOffsetText(c.text, c.caret);
  EXPECT_EQ(got.text, c.kept);
  EXPECT_EQ(got.caret, c.kept_caret);
  // Whatever the input, the result is empty or passes the filter's own test, so filtering it again
  // has nothing to remove.
  EXPECT_TRUE(got.text.empty() || PD::IsOffsetText(got.text)) << got.text;
  EXPECT_EQ(PD::ReadNumberText(got.text), c.reads);
}
INSTANTIATE_TEST_SUITE_P(All, OffsetFilter, ::testing::ValuesIn(kFilters),
                         [](const auto& i) { return std::string(i.param.name); });

// The strict reader needs the whole text to be a number; "12a" gives 0, not 12. Out-of-range
// values also give 0 instead of being clamped.
TEST(NumberText, NonNumbersReadAsZero) {
  for (const char* text : {"", "-", "12a", "a12", "1.5", "0x10"}) {
    EXPECT_EQ(PD::ReadNumberText(text), 0) << text;
  }
  EXPECT_EQ(PD::ReadNumberText("-99999999999"), 0);
  EXPECT_EQ(PD::ReadNumberText("640"), 640);
}

// The last digit before the extension is replaced by its value plus one for over and plus two for
// down. For btn10.png the 0 becomes 1 and 2, giving btn11.png and btn12.png; for a9.png the 9
// becomes 10 and 11.
struct SiblingCase {
  const char* name;
  std::vector<std::string> files;  // in the folder besides the picked one
  const char* picked;
  const char* over;  // "" none
  const char* down;
};
const SiblingCase kSiblings[] = {
    {"BothBeside", {"print1.png", "print2.png", "print3.png"}, "print1.png", "print2.png",
     "print3.png"},
    {"OnlyOverBeside", {"print1.png", "print2.png"}, "print1.png", "print2.png", ""},
    {"OnlyDownBeside", {"stop1.png", "stop3.png"}, "stop1.png", "", "stop3.png"},
    {"LetterBeforeTheDot", {"help.png", "help1.png", "help2.png"}, "help.png", "", ""},
    // Only the last digit counts.
    {"LastDigitOfTen", {"btn10.png", "btn11.png", "btn12.png", "btn2.png"}, "btn10.png",
     "btn11.png", "btn12.png"},
    {"NineBecomesTenAndEleven", {"a9.png", "a10.png", "a11.png"}, "a9.png", "a10.png", "a11.png"},
    {"NoExtension", {"pic1", "pic2", "pic3"}, "pic1", "", ""},
    {"OtherExtensionNotTaken", {"mail1.jpg", "mail2.png", "mail3.jpg"}, "mail1.jpg", "",
     "mail3.jpg"},
};
class SiblingImages : public ::testing::TestWithParam<SiblingCase> {};
TEST_P(SiblingImages, FillOnlyWhatLiesBeside) {
  const SiblingCase& c = GetParam();
  VQ::Test::TempDir dir;
  for (const std::string& f : c.files) ASSERT_TRUE(VQ::Test::WriteFileText(dir.file(f), "x"));
  auto in_dir = [&](const char* name) {
    // An empty name stays an empty string, so that a row without a sibling compares with the empty
    // result and not with a path into the folder.
    return *name ? wxString::FromUTF8(dir.file(name)) : wxString();
  };
  const PD::SiblingImages got = PD::FillSiblingImages(in_dir(c.picked));
  // The two siblings are looked up independently: a missing over image does not stop the down
  // image from being found.
  EXPECT_EQ(got.over, in_dir(c.over));
  EXPECT_EQ(got.down, in_dir(c.down));
}
INSTANTIATE_TEST_SUITE_P(All, SiblingImages, ::testing::ValuesIn(kSiblings),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SiblingImagesOfFolders, ADigitBeforeAFolderDotIsNoImageNumber) {
  // "set1.d/button" has no extension: the folder's dot is not the file's.
  VQ::Test::TempDir dir;
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("set1.d"), "x"));
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("set2.d"), "x"));
  const PD::SiblingImages got =
      PD::FillSiblingImages(wxString::FromUTF8(dir.file("set1.d/button")));
  EXPECT_EQ(got.over, "");
  EXPECT_EQ(got.down, "");
}

// A bare file name has no folder part and gives an empty folder, the same as an empty field.
TEST(StartFolder, IsTheFieldsFolder) {
  EXPECT_EQ(PD::StartFolderOf(""), "");
  EXPECT_EQ(PD::StartFolderOf("/images/buttons/print1.png"), "/images/buttons");
  EXPECT_EQ(PD::StartFolderOf("print1.png"), "");
}

}  // namespace

namespace {

// The map panel's window size fields read from their start.
struct LeadingCase {
  const char* text;
  int reads;
};
const LeadingCase kLeading[] = {
    {"640abc", 640}, {"", 0},         {"abc", 0},           {"  +480", 480},
    {"-12px", -12},  {"- 3", 0},      {"2147483647x", 2147483647}, {"2147483648", 0},
    {"-2147483648", -2147483647 - 1}, {"99999999999999999999", 0},  {"\t7", 7},
};
// Overflow gives 0 here too: 2147483647x still fits an int, 2147483648 does not.
TEST(NumberText, LeadingNumbersIgnoreWhatFollows) {
  for (const LeadingCase& c : kLeading) {
    EXPECT_EQ(VQ::PublishDialogs::ReadLeadingNumberText(c.text), c.reads) << '"' << c.text << '"';
  }
}

}  // namespace
