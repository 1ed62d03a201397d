// The panorama settings dialog's rules: entries, pan spin and answer by the opened type.
#include "velquin/stitchsettings/model/pano_settings_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velquin::PanoSettingsRules;

// The type and pan_fov are what the dialog opens with; the other fields are the expected list
// entries and the state of the pan spin.
struct OpenCase {
  const char* label;
  int type, pan_fov;
  std::vector<int> entries;
  int maximum, value;
  bool enabled;
};
// Types 0 and 1 offer themselves and type 2, with the spin disabled. Type 3 offers only type 2 and
// shows 180 of at most 180, whether it was opened with 0 or 300. The unknown type 9 behaves as
// type 0.
const OpenCase kOpen[] = {
    {"Spherical", 0, 200, {0, 2}, 360, 200, false},
    {"Cubic", 1, 360, {1, 2}, 360, 360, false},
    {"Cylindrical", 2, 120, {2}, 360, 120, true},
    {"LittlePlanet", 3, 0, {2}, 180, 180, true},
    {"LittlePlanetWide", 3, 300, {2}, 180, 180, true},
    {"UnknownAsSpherical", 9, 90, {0, 2}, 360, 90, false},
};
class PanoSettingsOpen : public ::testing::TestWithParam<OpenCase> {};
TEST_P(PanoSettingsOpen, EntriesAndSpin) {
  const OpenCase& c = GetParam();
  const PanoSettingsRules rules(c.type, c.pan_fov);
  EXPECT_EQ(rules.entries(), c.entries);
  EXPECT_EQ(rules.spin().maximum, c.maximum);
  EXPECT_EQ(rules.spin().value, c.value);
  EXPECT_EQ(rules.spin().enabled, c.enabled);
}
INSTANTIATE_TEST_SUITE_P(All, PanoSettingsOpen, ::testing::ValuesIn(kOpen),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(PanoSettings, KeptOrMadeCylindrical) {
  // Picked and ResultType take an index into entries(), not a type: with entries {0, 2}, index 1
  // answers type 2.
  const PanoSettingsRules sphere(0, 200);
  EXPECT_EQ(sphere.ResultType(0), 0) << "kept";
  const velquin::PanSpinState cylinder = sphere.Picked(1);
  EXPECT_TRUE(cylinder.enabled);
  EXPECT_EQ(cylinder.value, 360);
  EXPECT_EQ(cylinder.maximum, 360);
  EXPECT_EQ(sphere.ResultType(1), 2);
  // Picking the first entry again disables the spin but leaves it at 360; the 200 it was opened
  // with does not return.
  const velquin::PanSpinState back = sphere.Picked(0);
  EXPECT_FALSE(back.enabled);
  EXPECT_EQ(back.value, 360);

  const PanoSettingsRules planet(3, 0);
  // The single entry is type 2, so even index 0 changes the type from 3 to 2.
  EXPECT_EQ(planet.ResultType(0), 2);
  EXPECT_EQ(planet.Picked(0).value, 180);
  EXPECT_EQ(planet.Picked(0).maximum, 180);

  const PanoSettingsRules cylindrical(2, 120);
  EXPECT_TRUE(cylindrical.Picked(0).enabled);
  // A pick resets the value to 360 even when the type stays the same; the opening 120 is only in
  // the initial spin state.
  EXPECT_EQ(cylindrical.Picked(0).value, 360);
  EXPECT_EQ(cylindrical.ResultType(0), 2);
}

}  // namespace
