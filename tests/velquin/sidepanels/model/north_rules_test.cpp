// The north dialog's range and opening field, its returned angle for a turned cylinder view,
// and the compass dialog's field for a clipped cylinder.
#include "velquin/sidepanels/model/north_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(NorthRules, TheRangeIsHalfTheFieldEitherWay) {
  struct Case {
    double pan, hfov;
    bool allowed;
    double clamped;
  };
  const Case cases[] = {
      {61, 120, false, 60},  {60, 120, true, 60},     {-60, 120, true, -60},
      {-61, 120, false, -60}, {0, 120, true, 0},      {180, 360, true, 180},
      {-180, 360, true, -180}, {200, 360, false, 180}, {30, 60, true, 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(velquin::NorthPanAllowed(c.pan, c.hfov), c.allowed) << c.pan << " of " << c.hfov;
    EXPECT_DOUBLE_EQ(velquin::ClampNorthPan(c.pan, c.hfov), c.clamped) << c.pan;
  }
}

TEST(NorthRules, ACylinderOpensWithItsWholeVerticalField) {
  EXPECT_NEAR(velquin::NorthDialogFov(2, 4000, 1000, 180), 42.88, 0.01);
  const double expected = 2 * std::atan(1000 * M_PI * 180 / (4000 * 360.0)) * 180 / M_PI;
  EXPECT_DOUBLE_EQ(velquin::NorthDialogFov(2, 4000, 1000, 180), expected);
  EXPECT_DOUBLE_EQ(velquin::NorthDialogFov(0, 4000, 2000, 360), 75.0);
  EXPECT_DOUBLE_EQ(velquin::NorthDialogFov(1, 6144, 1024, 360), 75.0);
}

TEST(NorthRules, PreviewKindsByPanoramaType) {
  EXPECT_EQ(velquin::NorthPreviewKind(0), 2);
  EXPECT_EQ(velquin::NorthPreviewKind(1), 3);
  EXPECT_EQ(velquin::NorthPreviewKind(2), 1);
  EXPECT_EQ(velquin::NorthPreviewKind(3), 0);
}

// A cylinder's preview opens at pan - (360 - hfov) / 2; the angle read back undoes that, so an
// untouched view returns the angle it opened with, and stays within [-180, 180).
TEST(NorthRules, TheTurnOfACylinderViewIsUndone) {
  EXPECT_DOUBLE_EQ(velquin::NorthFromShownPan(2, 30 - 120, 120), 30);
  EXPECT_DOUBLE_EQ(velquin::NorthFromShownPan(2, -60 - 120, 120), -60);
  EXPECT_DOUBLE_EQ(velquin::NorthFromShownPan(2, 10 - 0, 360), 10);
  EXPECT_DOUBLE_EQ(velquin::NorthFromShownPan(0, 30, 360), 30);
  EXPECT_DOUBLE_EQ(velquin::NorthFromShownPan(0, 190, 360), -170);
  EXPECT_DOUBLE_EQ(velquin::NorthFromShownPan(1, -180, 360), -180);
}

TEST(NorthRules, OnlyACylinderShowsItsClip) {
  EXPECT_DOUBLE_EQ(velquin::CompassFov(2, 2000, 1000, 240), 120);
  EXPECT_DOUBLE_EQ(velquin::CompassFov(2, 2000, 0, 240), 240);
  EXPECT_DOUBLE_EQ(velquin::CompassFov(0, 2000, 1000, 360), 360);
}

}  // namespace
