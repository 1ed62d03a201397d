// The hint style dialog's size list and what its choices give for fonts they do not offer.
#include "publishdialogs/model/hint_style_rules.h"

#include <gtest/gtest.h>

namespace {

namespace PD = VQ::PublishDialogs;

// Checks the lists behind the hint style dialog and the translation between a font's values and
// list entries. A value that is not offered becomes entry -1, and reading that entry back gives a
// fallback: 8 points for a size, an empty name for a face.
TEST(HintSizes, EightToTwentyEightThenTheLargeSizes) {
  const std::vector<wxString>& sizes = PD::HintPointSizes();
  ASSERT_EQ(sizes.size(), 27u);
  EXPECT_EQ(sizes.front(), "8");
  EXPECT_EQ(sizes[20], "28");
  // The first 21 entries run from 8 to 28 in steps of one, so entry = points - 8 there; the six
  // large sizes follow as entries 21 to 26.
  const std::vector<wxString> large(sizes.begin() + 21, sizes.end());
  EXPECT_EQ(large, (std::vector<wxString>{"32", "36", "42", "48", "56", "72"}));
}

struct SizeCase {
  const char* name;
  int points;
  int entry;
  int back;  // what OK then gives
};
const SizeCase kSizes[] = {
    {"Smallest", 8, 0, 8},
    {"Default", 10, 2, 10},
    {"LastOfTheRun", 28, 20, 28},
    {"NotOffered", 30, -1, 8},
    {"Largest", 72, 26, 72},
    {"BelowTheList", 6, -1, 8},
};
class HintSize : public ::testing::TestWithParam<SizeCase> {};
TEST_P(HintSize, ShowsTheEntryOrNone) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(PD::HintSizeEntry(c.points), c.entry);
  // Goes through the entry, so 30 points becomes -1 and then 8: the original size is not kept.
  EXPECT_EQ(PD::HintPointsOfEntry(PD::HintSizeEntry(c.points)), c.back);
}
INSTANTIATE_TEST_SUITE_P(All, HintSize, ::testing::ValuesIn(kSizes),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(HintSize, EntriesOutsideTheListGiveEight) {
  // 27 is one past the last entry.
  EXPECT_EQ(PD::HintPointsOfEntry(27), 8);
  EXPECT_EQ(PD::HintPointsOfEntry(-5), 8);
}

TEST(HintFace, AnUnlistedFaceSelectsNothingAndGivesAnEmptyName) {
  const std::vector<wxString> faces = {"DejaVu Sans", "DejaVu Serif"};
  EXPECT_EQ(PD::HintEntryOf(faces, "DejaVu Serif"), 1);
  EXPECT_EQ(PD::HintEntryOf(faces, "Arial"), -1);
  EXPECT_EQ(PD::HintEntryOf(faces, "dejavu sans"), -1) << "case counts";
  EXPECT_EQ(PD::HintFaceOfEntry(faces, 1), "DejaVu Serif");
  EXPECT_EQ(PD::HintFaceOfEntry(faces, PD::HintEntryOf(faces, "Arial")), "");
  EXPECT_EQ(PD::HintFaceOfEntry(faces, 2), "");
}

}  // namespace
