// The point table's cells, typed points, the right image without links and the report links.
#include "velquin/sourceimages/model/match_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

using Point = std::optional<std::pair<int, int>>;

TEST(PointTable, CellTexts) {
  // Coordinates are rounded, not cut: 33.6 becomes 34.
  EXPECT_EQ(velquin::PointCellText(12.4, 33.6), "12, 34");
  // The flag picks the number of decimals for a distance of 0, two when set and five otherwise.
  EXPECT_EQ(velquin::DistanceCellText(0, true), "0.00");
  EXPECT_EQ(velquin::DistanceCellText(0, false), "0.00000");
  EXPECT_EQ(velquin::DistanceCellText(3.25f, false), "3.25000");
}

TEST(PointTable, RedAboveTen) {
  // The limit itself is not an error, and a negative distance is compared with its sign, so -1
  // stays below it.
  EXPECT_FALSE(velquin::IsBigErrorDistance(10.0f));
  EXPECT_TRUE(velquin::IsBigErrorDistance(10.00001f));
  EXPECT_FALSE(velquin::IsBigErrorDistance(-1.0f));
}

struct CellCase {
  const char* name;
  const char* text;
  Point point;
};
// The text must split at the comma into exactly two pieces. Each piece then gives its leading
// whole number, or 0 without one: "34.7" reads as 34 and "12," as 12 and 0.
const CellCase kCells[] = {
    {"TwoNumbers", "12, 34", std::make_pair(12, 34)},
    {"NoBlank", "12,34", std::make_pair(12, 34)},
    {"LeadingBlanks", "  12,   34", std::make_pair(12, 34)},
    {"OneNumber", "12", std::nullopt},
    {"ThreeNumbers", "1, 2, 3", std::nullopt},
    {"Empty", "", std::nullopt},
    {"TrailingLettersKeepTheDigits", "12px, 34.7", std::make_pair(12, 34)},
    {"NoDigitsReadAsZero", "abc, 34", std::make_pair(0, 34)},
    {"EmptySecondPiece", "12,", std::make_pair(12, 0)},
    {"Negative", "-5, 7", std::make_pair(-5, 7)},
};
class PointCell : public ::testing::TestWithParam<CellCase> {};
TEST_P(PointCell, Reads) {
  EXPECT_EQ(velquin::ReadPointCell(GetParam().text), GetParam().point) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(All, PointCell, ::testing::ValuesIn(kCells),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RightImage, IsTheFirstLinkedElseTheNextWrapping) {
  // The order of the links decides: 2 is taken because it comes first, not because it is nearest
  // or lowest.
  EXPECT_EQ(velquin::RightOrdinalFor({2, 0}, 1, 3), 2);
  EXPECT_EQ(velquin::RightOrdinalFor({}, 0, 3), 1);
  // With no links, the ordinal after 2 would be 3, past the last of three photos, so it wraps to
  // 0.
  EXPECT_EQ(velquin::RightOrdinalFor({}, 2, 3), 0);
}

TEST(ReportLinks, NameImageIndices) {
  const auto one = velquin::ReadReportLink("4");
  // Stops the test here when nothing was read, since the lines below dereference the optional.
  ASSERT_TRUE(one);
  EXPECT_FALSE(one->pair);
  // Links show numbers from 1 and indices start at 0, so "4" is index 3 and "1-4" the pair 0 and
  // 3.
  EXPECT_EQ(one->first, 3);
  const auto pair = velquin::ReadReportLink("1-4");
  ASSERT_TRUE(pair);
  EXPECT_TRUE(pair->pair);
  EXPECT_EQ(pair->first, 0);
  EXPECT_EQ(pair->second, 3);
  const auto zero = velquin::ReadReportLink("0");
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->first, 0) << "numbers not above 0 stand for themselves";
  EXPECT_FALSE(velquin::ReadReportLink("x"));
  EXPECT_FALSE(velquin::ReadReportLink("1-"));
  EXPECT_FALSE(velquin::ReadReportLink(""));
}

}  // namespace
