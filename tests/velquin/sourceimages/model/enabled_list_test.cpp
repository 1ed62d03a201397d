// The enabled list between project indices and ordinals, with a disabled photo in the middle.
#include "velquin/sourceimages/model/enabled_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velquin::EnabledList;
using Indices = std::vector<int>;

// Photos added one after another, as the thumbnails are loaded.
EnabledList Loaded(const std::vector<bool>& enabled) {
  EnabledList list;
  for (std::size_t i = 0; i < enabled.size(); ++i) {
    list.InsertImageIndex(static_cast<int>(i), enabled[i]);
  }
  return list;
}

TEST(EnabledList, TranslatesBetweenIndicesAndOrdinals) {
  // Photos 0, 2 and 3 enabled, photo 1 disabled.
  const EnabledList list = Loaded({true, false, true, true});
  EXPECT_EQ(list.indices(), (Indices{0, 2, 3}));
  EXPECT_EQ(list.OrdinalOf(2), 1);
  EXPECT_EQ(list.OrdinalOf(1), -1);
  EXPECT_EQ(list.OrdinalOrZero(1), 0);
  EXPECT_EQ(list.OrdinalOrZero(3), 2);
  EXPECT_EQ(list.IndexAt(1), 2);
  EXPECT_EQ(list.IndexAt(3), -1);
  EXPECT_EQ(list.IndexAt(-1), -1);
}

struct InsertCase {
  const char* name;
  Indices before;
  int index;
  bool enabled;
  Indices after;
};
const InsertCase kInserts[] = {
    // The photos at and after the new one move up by one.
    {"EnabledAtTheEnd", {0, 2}, 3, true, {0, 2, 3}},
    {"EnabledInTheMiddle", {0, 2}, 1, true, {0, 1, 3}},
    {"EnabledBeforeAnEnabledOne", {0, 2}, 2, true, {0, 2, 3}},
    {"EnabledAtTheStart", {0, 2}, 0, true, {0, 1, 3}},
    {"DisabledInTheMiddle", {0, 2, 3}, 1, false, {0, 3, 4}},
    {"DisabledAtAnEnabledOne", {0, 2, 3}, 2, false, {0, 3, 4}},
    {"DisabledAtTheEnd", {0, 2, 3}, 4, false, {0, 2, 3}},
    {"DisabledIntoAnEmptyList", {}, 0, false, {}},
};
class EnabledListInsert : public ::testing::TestWithParam<InsertCase> {};
TEST_P(EnabledListInsert, KeepsTheListExact) {
  const InsertCase& c = GetParam();
  EnabledList list;
  for (int i : c.before) list.SetEnabled(i, true);
  list.InsertImageIndex(c.index, c.enabled);
  EXPECT_EQ(list.indices(), c.after);
}
INSTANTIATE_TEST_SUITE_P(All, EnabledListInsert, ::testing::ValuesIn(kInserts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(EnabledList, RemovingADisabledPhotoBetweenEnabledOnesLowersTheLaterIndices) {
  EnabledList list = Loaded({true, false, true, true});
  list.RemoveImageIndex(1);
  EXPECT_EQ(list.indices(), (Indices{0, 1, 2}));
  // Removals from the largest index down, as the panel handles a removed selection.
  EnabledList two = Loaded({true, false, true, false, true});
  two.RemoveImageIndex(3);
  two.RemoveImageIndex(1);
  EXPECT_EQ(two.indices(), (Indices{0, 1, 2}));
  // An enabled photo leaves the list.
  EnabledList three = Loaded({true, false, true, true});
  three.RemoveImageIndex(2);
  EXPECT_EQ(three.indices(), (Indices{0, 2}));
}

TEST(EnabledList, EnableChangesJoinInOrderAndLeave) {
  EnabledList list = Loaded({true, false, true, true});
  list.SetEnabled(1, true);
  EXPECT_EQ(list.indices(), (Indices{0, 1, 2, 3}));
  list.SetEnabled(1, true);
  EXPECT_EQ(list.indices(), (Indices{0, 1, 2, 3})) << "never twice";
  list.SetEnabled(0, false);
  list.SetEnabled(0, false);
  EXPECT_EQ(list.indices(), (Indices{1, 2, 3}));
}

}  // namespace
