// The initial-view preview's picture sizes and the view each of the nine view fields asks for.
#include "publishdialogs/model/initial_view_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace VQ::PublishDialogs;

// Checks the calculations behind the initial-view preview. One part plans how a picture of a given
// kind is cropped and scaled down, the next turns the preview so that an edited view field's value
// becomes visible, and the last reads the field's text. Angles are in degrees, and kind 1, the
// cylinder, has extra rules for its content rectangle and horizontal field.
struct PlanCase {
  const char* name;
  int kind;
  IntSize image;
  // Matters for kind 1, where it must be non-empty and lie inside the image: x 100 plus width 4000
  // exceeds 4000 and makes the plan invalid.
  IntRect content;
  bool valid, scale;
  // The size after scaling, with proportions kept. For a cylinder the width alone does not decide:
  // 10000 x 500 stays, while 10000 x 1000 becomes 6000 x 600.
  IntSize size;
};
const PlanCase kPlans[] = {
    {"SphereHalved", 2, {8000, 4000}, {}, true, true, {4000, 2000}},
    {"SphereAtTheLimit", 2, {4000, 2000}, {}, true, false, {4000, 2000}},
    {"CubeStrip", 3, {9000, 1500}, {}, true, true, {6144, 1024}},
    {"StackedCubeStrip", 3, {1500, 9000}, {}, true, true, {1024, 6144}},
    {"SmallCubeStrip", 3, {6144, 1024}, {}, true, false, {6144, 1024}},
    {"LargeCylinder", 1, {10000, 1000}, {0, 0, 10000, 1000}, true, true, {6000, 600}},
    {"FlatCylinderUnscaled", 1, {10000, 500}, {0, 0, 10000, 500}, true, false, {10000, 500}},
    {"CylinderContentOnly", 1, {4000, 1200}, {100, 50, 3000, 1000}, true, false, {3000, 1000}},
    {"CylinderBadContent", 1, {4000, 1200}, {100, 50, 4000, 1000}, false, false, {}},
    {"CylinderEmptyContent", 1, {4000, 1200}, {0, 0, 0, 0}, false, false, {}},
    {"HalfSphere", 4, {3000, 3000}, {}, true, true, {2000, 2000}},
    {"OtherKindUnchanged", 7, {9000, 9000}, {}, true, false, {9000, 9000}},
    {"NoImage", 2, {0, 0}, {}, false, false, {}},
};
class PreviewPlan : public ::testing::TestWithParam<PlanCase> {};
TEST_P(PreviewPlan, ScalesByKind) {
  const PlanCase& c = GetParam();
  const PreviewImagePlan plan = PlanPreviewImage(c.kind, c.image, c.content);
  ASSERT_EQ(plan.valid, c.valid);
  // An invalid plan has no size or scale worth comparing.
  if (!c.valid) return;
  EXPECT_EQ(plan.scale, c.scale);
  EXPECT_EQ(plan.size, c.size);
}
INSTANTIATE_TEST_SUITE_P(All, PreviewPlan, ::testing::ValuesIn(kPlans),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PreviewPlanCrop, ACylinderTakesItsContentRectangle) {
  const PreviewImagePlan plan = PlanPreviewImage(1, {4000, 1200}, {100, 50, 3000, 1000});
  EXPECT_TRUE(plan.crop);
  EXPECT_EQ(plan.crop_rect, (IntRect{100, 50, 3000, 1000}));
  // Content that covers the whole image needs no crop.
  EXPECT_FALSE(PlanPreviewImage(1, {4000, 1200}, {0, 0, 4000, 1200}).crop);
}

constexpr double kPi = 3.14159265358979323846;
double Deg(double r) { return r * 180 / kPi; }
double Rad(double d) { return d * kPi / 180; }

struct FieldCase {
  const char* name;
  int kind;
  int field;
  double value;
  // Minimum and maximum fields put the value at the edge of the view, initial fields at its
  // centre. Here kHalf is about 37.6, so pan minimum -60 gives yaw -22.4 and the left edge shows
  // -60. Tilt has the opposite sign to pitch: tilt minimum -40 gives 40 - 30 = 10.
  PreviewView expected;  // from the view {10, -5, 60} in a 320 x 240 viewer, hfov 200
};
// Half the horizontal angle of a 60-degree vertical field at 4:3.
const double kHalf = Deg(std::atan(std::tan(Rad(30)) * 320 / 240));
const FieldCase kFields[] = {
    {"SpherePanMin", 2, kPanMinField, -60, {-60 + kHalf, -5, 60}},
    {"SpherePanIni", 2, kPanIniField, 45, {45, -5, 60}},
    {"SpherePanMax", 2, kPanMaxField, 170, {170 - kHalf, -5, 60}},
    {"TiltMin", 2, kTiltMinField, -40, {10, 40 - 30, 60}},
    {"TiltIni", 2, kTiltIniField, 20, {10, -20, 60}},
    {"TiltMax", 2, kTiltMaxField, 45, {10, 30 - 45, 60}},
    {"FovMin", 2, kFovMinField, 30, {10, -5, 30}},
    {"FovIni", 2, kFovIniField, 75, {10, -5, 75}},
    {"FovMax", 2, kFovMaxField, 120, {10, -5, 120}},
    {"HalfSpherePanIni", 4, kPanIniField, 30, {30 - 90, -5, 60}},
    {"CylinderPanIni", 1, kPanIniField, 30, {30 - (360 - 200) / 2.0, -5, 60}},
    {"CylinderPanMin", 1, kPanMinField, 0, {-80 + kHalf, -5, 60}},
    {"CubePanIni", 3, kPanIniField, 30, {30, -5, 60}},
};
class FieldView : public ::testing::TestWithParam<FieldCase> {};
TEST_P(FieldView, TurnsToShowTheValue) {
  const FieldCase& c = GetParam();
  // The last argument shifts only the cylinder rows: (360 - 200) / 2 = 80 is taken from the yaw,
  // so pan 30 gives -50. The half sphere takes a fixed 90, and the sphere and cube take nothing.
  const auto v = ViewForField(c.field, c.value, {10, -5, 60}, {320, 240}, c.kind, 200);
  ASSERT_TRUE(v.has_value());
  EXPECT_NEAR(v->yaw, c.expected.yaw, 1e-9);
  EXPECT_NEAR(v->pitch, c.expected.pitch, 1e-9);
  EXPECT_NEAR(v->fov, c.expected.fov, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(All, FieldView, ::testing::ValuesIn(kFields),
                         [](const auto& i) { return std::string(i.param.name); });

// An id that is not one of the nine view fields gives no view, so the caller can leave the preview
// as it is.
TEST(FieldViewOther, AnotherIdChangesNothing) {
  EXPECT_FALSE(ViewForField(8032, 5, {}, {320, 240}, 2, 360).has_value());
  EXPECT_FALSE(ViewForField(8022, 5, {}, {320, 240}, 2, 360).has_value());
}

TEST(FieldViewOther, HalfAngleOfASquareViewerIsHalfTheField) {
  EXPECT_NEAR(HalfHorizontalAngle(90, {300, 300}), 45, 1e-9);
  // At twice the width the tangent doubles, not the angle: atan(2) is about 63.4 degrees, not 90.
  EXPECT_NEAR(HalfHorizontalAngle(90, {600, 300}), Deg(std::atan(2.0)), 1e-9);
}

TEST(ViewValue, ATextWithoutANumberGivesNothing) {
  // The whole text must be a finite number. 1e999 is too large for a double and is refused like
  // "inf"; blanks around a number are accepted, blanks alone are not.
  for (const char* text : {"", "-", "12a", " ", "nan", "inf", "1e999"}) {
    EXPECT_FALSE(ReadViewValue(text).has_value()) << text;
  }
  EXPECT_DOUBLE_EQ(ReadViewValue("-60").value(), -60);
  EXPECT_DOUBLE_EQ(ReadViewValue("45.5").value(), 45.5);
  EXPECT_DOUBLE_EQ(ReadViewValue(" 30 ").value(), 30);
}

}  // namespace
