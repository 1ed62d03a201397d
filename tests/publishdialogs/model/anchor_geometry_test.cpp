// Anchor cell + offset to the canvas position of a component picture and back.
#include "publishdialogs/model/anchor_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace VQ::PublishDialogs;

// Checks the conversion between an anchor cell plus offset and a picture's canvas position. Each
// table row is converted to a position and then back, so one row tests both directions; the last
// test changes the anchor while the picture stays where it is.
struct PlaceCase {
  const char* name;
  IntSize viewer, picture;
  // Cells count row by row, so 7 is column 1, row 2. Each column adds viewer.width / 2 -
  // picture.width / 2, and rows do the same with heights: for 640 and 32 that is 304 per column.
  int anchor;
  IntPoint offset;
  IntPoint position;
};
const PlaceCase kPlaces[] = {
    {"TopLeft", {640, 480}, {32, 32}, 0, {0, 0}, {0, 0}},
    {"Centre", {640, 480}, {32, 32}, 4, {0, 0}, {304, 224}},
    {"BottomRight", {640, 480}, {32, 32}, 8, {0, 0}, {608, 448}},
    {"BottomCentreWithOffset", {640, 480}, {32, 32}, 7, {-5, 12}, {299, 460}},
    {"TopRightNegativeOffset", {640, 480}, {24, 16}, 2, {-10, 3}, {606, 3}},
    {"AnchorNineIsCellZero", {640, 480}, {32, 32}, 9, {7, 8}, {7, 8}},
    {"AnchorMinusOneIsCellZero", {640, 480}, {32, 32}, -1, {0, 0}, {0, 0}},
    // 625 / 2 = 312 and 33 / 2 = 16: each half truncated on its own.
    {"OddSizesHalveSeparately", {625, 301}, {33, 17}, 8, {0, 0}, {592, 284}},
    {"MissingPictureCountsAsZero", {640, 480}, {0, 0}, 8, {0, 0}, {640, 480}},
    // Wider than the viewer: the right anchor lies left of the origin, 2 x (50 - 150).
    {"PictureWiderThanViewer", {100, 100}, {300, 20}, 2, {0, 0}, {-200, 0}},
};
class AnchorPlace : public ::testing::TestWithParam<PlaceCase> {};
TEST_P(AnchorPlace, OffsetAndPositionConvertBothWays) {
  const PlaceCase& c = GetParam();
  const IntPoint at = OffsetToPosition(c.viewer, c.picture, c.anchor, c.offset);
  EXPECT_EQ(at.x, c.position.x);
  EXPECT_EQ(at.y, c.position.y);
  // Uses the computed position, so the offset must come back exactly, even for odd sizes and
  // anchors outside 0 to 8.
  const IntPoint back = PositionToOffset(c.viewer, c.picture, c.anchor, at);
  EXPECT_EQ(back.x, c.offset.x);
  EXPECT_EQ(back.y, c.offset.y);
}
INSTANTIATE_TEST_SUITE_P(All, AnchorPlace, ::testing::ValuesIn(kPlaces),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AnchorChange, KeepsThePictureAndCountsTheOffsetFromTheNewAnchor) {
  const IntSize viewer{640, 480}, picture{32, 32};
  const IntPoint at = OffsetToPosition(viewer, picture, 0, {10, 20});
  ASSERT_EQ(at, (IntPoint{10, 20}));
  // Cell 8 starts at (608, 448), hence 10 - 608 = -598 and 20 - 448 = -428.
  const IntPoint offset = PositionToOffset(viewer, picture, 8, at);
  EXPECT_EQ(offset, (IntPoint{-598, -428}));
  EXPECT_EQ(OffsetToPosition(viewer, picture, 8, offset), at);
}

}  // namespace
