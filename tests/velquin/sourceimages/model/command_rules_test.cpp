// The Enable/Disable and Shift button rules, the sort menu and the thumbnails' circles.
#include "velquin/sourceimages/model/command_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using velquin::ShiftButtonState;
using Indices = std::vector<int>;

// The first entry of the selection alone decides the result. {1, 0, 2} gives true because photo 1
// is disabled, and {0, 1, 3} gives false because photo 0 is enabled, although the other two are
// not.
struct ValueCase {
  const char* name;
  Indices selection;
  bool value;
};
// Photos 1 and 3 are disabled.
const ValueCase kEnableValues[] = {
    {"FirstSelectedDisabledEnablesAll", {1, 0, 2}, true},
    {"FirstSelectedEnabledDisablesAll", {0, 1, 3}, false},
    {"EmptySelectionEnables", {}, true},
};
class EnableValue : public ::testing::TestWithParam<ValueCase> {};
TEST_P(EnableValue, FollowsTheFirstSelectedPhoto) {
  // Has to hold the same photos the table was written for, since the rule learns a photo's state
  // only through the callback.
  const std::set<int> disabled = {1, 3};
  EXPECT_EQ(velquin::EnableCommandValue(GetParam().selection,
                                        [&](int i) { return disabled.count(i) != 0; }),
            GetParam().value);
}
INSTANTIATE_TEST_SUITE_P(All, EnableValue, ::testing::ValuesIn(kEnableValues),
                         [](const auto& i) { return std::string(i.param.name); });

// True means the command sets the mark, false that it clears it. An empty selection counts as
// unmarked, and {0, 2} still sets because photo 0 comes first.
TEST(ShiftValue, FollowsTheFirstSelectedPhotosMark) {
  const auto marked = [](int i) { return i == 2; };
  EXPECT_TRUE(velquin::ShiftCommandValue({}, marked));
  EXPECT_TRUE(velquin::ShiftCommandValue({0, 2}, marked));
  EXPECT_FALSE(velquin::ShiftCommandValue({2, 0}, marked));
}

// A project of four photos: index 1 disabled, so the ordinals 0, 1, 2 are the indices 0, 2, 3.
struct Project {
  std::vector<bool> enabled = {true, false, true, true};
  std::vector<bool> shifted = {false, false, false, false};

  // The callbacks keep a pointer to this Project, so it must outlive them. They read the vectors
  // when called, so a mark changed after Queries() is still seen.
  velquin::ShiftQueries Queries() const {
    velquin::ShiftQueries q;
    q.photo = [this](int index, bool& e, bool& s) {
      e = enabled[static_cast<std::size_t>(index)];
      s = shifted[static_cast<std::size_t>(index)];
    };
    q.enabled_count = [this] {
      int n = 0;
      for (bool e : enabled) n += e;
      return n;
    };
    // Index -1 is the answer for an ordinal without a photo, as when 3 is asked of three enabled
    // photos.
    q.enabled_photo = [this](int ordinal, int& index, bool& s) {
      index = -1;
      s = false;
      for (std::size_t i = 0; i < enabled.size(); ++i) {
        // The ordinal is lowered only at enabled photos, because && skips its right side for the
        // others. Ordinal 1 drops to 0 at photo 0, passes the disabled photo 1 and stops at photo
        // 2.
        if (enabled[i] && ordinal-- == 0) {
          index = static_cast<int>(i);
          s = shifted[i];
          return;
        }
      }
    };
    return q;
  }
};

struct ShiftCase {
  const char* name;
  Indices selection;
  int shifted;  // the photo carrying the mark, -1 none
  bool enabled;
  // Rows with the button disabled expect kKeepLook, so the look changes only together with a
  // usable button.
  ShiftButtonState::Look look;
};
const ShiftCase kShiftRules[] = {
    {"NothingSelected", {}, -1, false, ShiftButtonState::kKeepLook},
    {"TheFirstEnabledPhoto", {0}, -1, false, ShiftButtonState::kKeepLook},
    {"TwoEnabledPhotos", {2, 3}, -1, false, ShiftButtonState::kKeepLook},
    {"ADisabledPhoto", {1}, -1, false, ShiftButtonState::kKeepLook},
    {"AnotherPhotoShifted", {3}, 2, false, ShiftButtonState::kKeepLook},
    {"TheShiftedPhoto", {2}, 2, true, ShiftButtonState::kUnshiftLook},
    {"NoPhotoShifted", {3}, -1, true, ShiftButtonState::kShiftLook},
};
class ShiftRule : public ::testing::TestWithParam<ShiftCase> {};
TEST_P(ShiftRule, DecidesTheButton) {
  const ShiftCase& c = GetParam();
  Project p;
  // The cast would turn -1 into a huge index, so a row without a mark must skip this.
  if (c.shifted >= 0) p.shifted[static_cast<std::size_t>(c.shifted)] = true;
  const ShiftButtonState state = velquin::ShiftButtonRule(c.selection, p.Queries());
  EXPECT_EQ(state.enabled, c.enabled);
  EXPECT_EQ(state.look, c.look);
}
INSTANTIATE_TEST_SUITE_P(All, ShiftRule, ::testing::ValuesIn(kShiftRules),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ShiftRule, WithoutEnabledPhotosTheButtonIsDisabled) {
  Project p;
  p.enabled = {true};
  velquin::ShiftQueries q = p.Queries();
  // Overrides the count alone. The other queries still describe photo 0 as enabled, so the rule
  // meets a count of 0 beside an enabled photo.
  q.enabled_count = [] { return 0; };
  EXPECT_FALSE(velquin::ShiftButtonRule({0}, q).enabled);
}

// A mode joins a key and a direction: 1 and 2 are by name ascending and descending, 11 and 12 the
// same by date. Changing the key keeps the last digit (12 to 2), changing the direction keeps the
// key (12 to 11).
struct SortCase {
  const char* name;
  int mode;
  int menu_id;
  int after;
};
const SortCase kSorts[] = {
    {"ByNameKeepsDescending", 12, velquin::kSortMenuByName, 2},
    {"ByNameFromDateAscending", 11, velquin::kSortMenuByName, 1},
    {"ByDateKeepsAscending", 1, velquin::kSortMenuByDate, 11},
    {"AscendingKeepsTheDate", 12, velquin::kSortMenuAscending, 11},
    {"DescendingKeepsTheName", 1, velquin::kSortMenuDescending, 2},
    {"SameItemSameMode", 2, velquin::kSortMenuDescending, 2},
};
class SortMenu : public ::testing::TestWithParam<SortCase> {};
TEST_P(SortMenu, ChangesTheKeyOrTheDirection) {
  EXPECT_EQ(velquin::SortModeAfter(GetParam().mode, GetParam().menu_id), GetParam().after);
}
INSTANTIATE_TEST_SUITE_P(All, SortMenu, ::testing::ValuesIn(kSorts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SortMenu, ChecksTheItemsOfTheModeAndRefusesOthers) {
  const velquin::SortMenuChecks date_up = velquin::SortMenuChecksFor(11);
  EXPECT_FALSE(date_up.by_name);
  EXPECT_TRUE(date_up.ascending);
  const velquin::SortMenuChecks name_down = velquin::SortMenuChecksFor(2);
  EXPECT_TRUE(name_down.by_name);
  EXPECT_FALSE(name_down.ascending);
  // These values lie around the four valid modes, 1, 2, 11 and 12.
  for (int mode : {0, 3, 9, 13}) {
    try {
      velquin::SortMenuChecksFor(mode);
      // Reached only when nothing was thrown. It does not end the test, so the remaining modes are
      // still tried.
      ADD_FAILURE() << "mode " << mode << " accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "sort mode error");
    }
  }
  // The item and the mode are refused separately: first an unknown item with a valid mode, then a
  // valid item with an unknown mode.
  EXPECT_THROW(velquin::SortModeAfter(1, 17), std::runtime_error);
  EXPECT_THROW(velquin::SortModeAfter(5, velquin::kSortMenuByName), std::runtime_error);
}

TEST(ThumbnailCircle, IsScaledToThePicture) {
  // A 3000-pixel-wide photo drawn from a 150-pixel thumbnail: a twentieth.
  const velquin::ThumbnailCircle c =
      velquin::ThumbnailCircleFor(0, 1500, 1000, 900, 3000, 150, false);
  // The scale is 150 / 3000, so 1500, 1000 and 900 become 75, 50 and 45.
  EXPECT_EQ(c.x, 75);
  EXPECT_EQ(c.y, 50);
  EXPECT_EQ(c.radius, 45);
  EXPECT_EQ(velquin::ThumbnailCircleFor(3, 1500, 1000, 900, 3000, 150, false).radius, 0)
      << "no circle for a normal lens";
  EXPECT_EQ(velquin::ThumbnailCircleFor(3, 1500, 1000, 900, 3000, 150, true).radius, 45)
      << "whatever the lens type";
  // A radius of 0 stays 0, while 5 scales to 0.25 and is raised to 1.
  EXPECT_EQ(velquin::ThumbnailCircleFor(1, 10, 10, 0, 3000, 150, false).radius, 0);
  EXPECT_EQ(velquin::ThumbnailCircleFor(1, 10, 10, 5, 3000, 150, false).radius, 1)
      << "a tiny circle still shows";
  // A photo width of 0 leaves no scale to compute, and the result is a circle of radius 0.
  EXPECT_EQ(velquin::ThumbnailCircleFor(0, 10, 10, 5, 0, 150, false).radius, 0);
}

}  // namespace
