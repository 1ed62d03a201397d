// Composition of rotations and the drag view's guide grid.
#include <gtest/gtest.h>

#include "velquin/ypr/model/drag_geometry.h"

namespace {

using namespace bn_panostitch::common_gui;

TEST(MultiplyRotations, IsTheRowMajorProduct) {
  const RowMajor3x3 a = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const RowMajor3x3 b = {0, 1, 0, 0, 0, 1, 1, 0, 0};  // a cyclic permutation
  // a x b moves each row's last entry first.
  EXPECT_EQ(MultiplyRotations(a, b), (RowMajor3x3{3, 1, 2, 6, 4, 5, 9, 7, 8}));
  EXPECT_EQ(MultiplyRotations(b, a), (RowMajor3x3{4, 5, 6, 7, 8, 9, 1, 2, 3}));
  EXPECT_EQ(MultiplyRotations(a, IdentityRotation()), a);
  EXPECT_TRUE(IsIdentityRotation(IdentityRotation()));
  EXPECT_FALSE(IsIdentityRotation(b));
}

TEST(DragGuideGrid, EightByFourOverTheFitRectangle) {
  // A 2000 x 1000 image fitted into 400 x 400: (0, 100, 400, 200).
  const std::vector<GridLine> lines = DragGuideGrid({0, 100, 400, 200}, 400, 400);
  ASSERT_EQ(lines.size(), 10u);
  for (int k = 0; k < 7; ++k) {
    EXPECT_FLOAT_EQ(lines[k].x0, 1.0f - 0.25f * (k + 1)) << k;
    EXPECT_FLOAT_EQ(lines[k].x1, lines[k].x0);
    EXPECT_FLOAT_EQ(lines[k].y0, 0.5f);
    EXPECT_FLOAT_EQ(lines[k].y1, -0.5f);
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(lines[7 + k].y0, 0.5f - 0.25f * (k + 1)) << k;
    EXPECT_FLOAT_EQ(lines[7 + k].x0, -1.0f);
    EXPECT_FLOAT_EQ(lines[7 + k].x1, 1.0f);
  }
  EXPECT_TRUE(DragGuideGrid({0, 0, 10, 10}, 0, 10).empty());
}

}  // namespace
