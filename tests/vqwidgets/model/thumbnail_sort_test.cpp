/*
 * Checks the parsing, the keys and the order numbers behind sorting thumbnails. MakeSortKey turns
 * a path, a date text and two indices into a key, CompareThumbnails compares two keys under an
 * order number, and SortPermutation returns the old indices in their new places. Keys and Sorted
 * chain these steps for lists of Item. Odd order numbers from 1 to 13 sort upwards, and the even
 * number after each sorts by the same thing downwards; 0 and 15 leave the items as they are.
 */
#include "vqwidgets/model/thumbnail_sort.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace W = VQ::Widgets;
using W::DateFields;
using W::ThumbnailSortKey;

struct Item {
  std::string path;
  std::string date;
};

std::vector<ThumbnailSortKey> Keys(int order, const std::vector<Item>& items) {
  std::vector<ThumbnailSortKey> keys;
  for (std::size_t i = 0; i < items.size(); ++i) {
    keys.push_back(W::MakeSortKey(order, wxString::FromUTF8(items[i].path),
                                  wxString::FromUTF8(items[i].date), static_cast<int>(i),
                                  static_cast<int>(i)));
  }
  return keys;
}

// The paths in sorted order.
std::vector<std::string> Sorted(int order, const std::vector<Item>& items) {
  std::vector<std::string> out;
  // Each entry of the permutation is an old index: for b, C, A in name order it is 2, 0, 1, which
  // yields A, b, C.
  for (int old : W::SortPermutation(order, Keys(order, items))) out.push_back(items[old].path);
  return out;
}

struct DateCase {
  const char* name;
  const char* text;
  DateFields fields;
};
// Fields are filled by place, not by meaning: 03.05.2014 puts 3 in the year. An unreadable or
// empty token still uses up its place as 0, so the token after it stays the day, and fields with
// no token are 0.
const DateCase kDates[] = {
    {"ExifStyle", "2014:05:03 12:30:45", {2014, 5, 3, 12, 30, 45}},
    {"Dashes", "2014-5-3", {2014, 5, 3, 0, 0, 0}},
    {"DotsAndSlashes", "03.05.2014/07", {3, 5, 2014, 7, 0, 0}},
    {"UnreadableToken", "2014:xx:03", {2014, 0, 3, 0, 0, 0}},
    {"EmptyTokenBetweenSeparators", "2014//05", {2014, 0, 5, 0, 0, 0}},
    {"Empty", "", {0, 0, 0, 0, 0, 0}},
    {"OnlySixFieldsRead", "1 2 3 4 5 6 7", {1, 2, 3, 4, 5, 6}},
};
class ThumbnailDateText : public ::testing::TestWithParam<DateCase> {};
TEST_P(ThumbnailDateText, Fields) {
  EXPECT_EQ(W::ParseDateText(GetParam().text), GetParam().fields);
}
INSTANTIATE_TEST_SUITE_P(All, ThumbnailDateText, ::testing::ValuesIn(kDates),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ThumbnailSort, TrailingNumberOfTheNameWithoutExtension) {
  // The number comes back as digits without leading zeros, and a run of zeros keeps one. Staying
  // text lets it hold 24 digits, more than a 64-bit integer can.
  EXPECT_EQ(W::TrailingNumber("/photos/IMG_0009.JPG"), std::string("9"));
  EXPECT_EQ(W::TrailingNumber("P1060369.JPG"), std::string("1060369"));
  EXPECT_EQ(W::TrailingNumber("scan000.tif"), std::string("0"));
  EXPECT_EQ(W::TrailingNumber("/photos/2014/pano.jpg"), std::nullopt) << "folders do not count";
  EXPECT_EQ(W::TrailingNumber("pano.jp2"), std::nullopt) << "nor does the extension";
  EXPECT_EQ(W::TrailingNumber("x123456789012345678901234.png"),
            std::string("123456789012345678901234"))
      << "numbers of any length";
}

TEST(ThumbnailSort, NumberOrderPutsNumberedNamesFirst) {
  // Numbers are compared by value: 9 comes before 10, which plain text order would reverse. Order
  // 6 reverses the whole list, so the name without a number moves to the front.
  const std::vector<Item> items = {{"/a/zzz.jpg", ""}, {"/b/IMG_0010.jpg", ""},
                                   {"/c/IMG_0009.jpg", ""}, {"/d/big123456789012345.jpg", ""}};
  EXPECT_EQ(Sorted(5, items), (std::vector<std::string>{"/c/IMG_0009.jpg", "/b/IMG_0010.jpg",
                                                        "/d/big123456789012345.jpg",
                                                        "/a/zzz.jpg"}));
  EXPECT_EQ(Sorted(6, items), (std::vector<std::string>{"/a/zzz.jpg",
                                                        "/d/big123456789012345.jpg",
                                                        "/b/IMG_0010.jpg", "/c/IMG_0009.jpg"}));
}

TEST(ThumbnailSort, NameOrderIgnoresCaseAndFolders) {
  // By character codes C would come before b, and by full path /a/C.jpg would come first.
  const std::vector<Item> items = {{"/z/b.jpg", ""}, {"/a/C.jpg", ""}, {"/m/A.jpg", ""}};
  EXPECT_EQ(Sorted(1, items), (std::vector<std::string>{"/m/A.jpg", "/z/b.jpg", "/a/C.jpg"}));
  EXPECT_EQ(Sorted(2, items), (std::vector<std::string>{"/a/C.jpg", "/z/b.jpg", "/m/A.jpg"}));
}

TEST(ThumbnailSort, ExtensionOrderIgnoresCase) {
  const std::vector<Item> items = {{"/x/a.TIF", ""}, {"/x/b.jpg", ""}, {"/x/c.Png", ""}};
  EXPECT_EQ(Sorted(7, items), (std::vector<std::string>{"/x/b.jpg", "/x/c.Png", "/x/a.TIF"}));
  EXPECT_EQ(Sorted(8, items), (std::vector<std::string>{"/x/a.TIF", "/x/c.Png", "/x/b.jpg"}));
}

TEST(ThumbnailSort, ModificationTimeOrder) {
  VQ::Test::TempDir dir;
  const std::vector<std::pair<std::string, time_t>> files = {
      {"new.jpg", 1700000300}, {"old.jpg", 1600000000}, {"mid.jpg", 1650000000}};
  std::vector<Item> items;
  for (const auto& [name, when] : files) {
    ASSERT_TRUE(VQ::Test::WriteFileText(dir.file(name), "x"));
    // Both times are set by hand, because files written one after the other can get times too
    // close to tell apart.
    utimbuf times{when, when};
    ASSERT_EQ(utime(dir.file(name).c_str(), &times), 0);
    items.push_back({dir.file(name), ""});
  }
  EXPECT_EQ(Sorted(3, items), (std::vector<std::string>{dir.file("old.jpg"), dir.file("mid.jpg"),
                                                        dir.file("new.jpg")}));
  EXPECT_EQ(Sorted(4, items), (std::vector<std::string>{dir.file("new.jpg"), dir.file("mid.jpg"),
                                                        dir.file("old.jpg")}));
}

TEST(ThumbnailSort, UnreadableFileTimesMakeThePairEqual) {
  VQ::Test::TempDir dir;
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("here.jpg"), "x"));
  const std::vector<Item> items = {{dir.file("gone.jpg"), ""}, {dir.file("here.jpg"), ""}};
  for (int order : {3, 4, 11, 12}) {
    // gone.jpg is not written, so its time cannot be read. With an empty date text the date orders
    // 11 and 12 fall back to file times, hence they are tried here too.
    const auto keys = Keys(order, items);
    EXPECT_EQ(W::CompareThumbnails(order, keys[0], keys[1]), 0) << order;
    EXPECT_EQ(W::CompareThumbnails(order, keys[1], keys[0]), 0) << order;
  }
  // Both files exist: the creation orders compare what the file system reports (this
  // platform keeps no creation time, so its value is not asserted).
  const auto keys = Keys(11, {{dir.file("here.jpg"), ""}, {dir.file("here.jpg"), ""}});
  EXPECT_TRUE(keys[0].created_ms.has_value());
}

TEST(ThumbnailSort, DateOrderToTheSecond) {
  // The date of a is one second after that of c, and c is written with dashes, so the parsed
  // fields decide and not the text.
  const std::vector<Item> items = {{"/p/a.jpg", "2014:05:03 12:30:46"},
                                   {"/p/b.jpg", "2013:12:31 23:59:59"},
                                   {"/p/c.jpg", "2014-05-03 12:30:45"}};
  EXPECT_EQ(Sorted(11, items), (std::vector<std::string>{"/p/b.jpg", "/p/c.jpg", "/p/a.jpg"}));
  EXPECT_EQ(Sorted(12, items), (std::vector<std::string>{"/p/a.jpg", "/p/c.jpg", "/p/b.jpg"}));
}

TEST(ThumbnailSort, ADateWithoutYearMonthAndDayEqualsEveryOther) {
  // Month 0 makes the first date unusable, so it equals both others although those two differ.
  // Equality is therefore not transitive here.
  const auto keys = Keys(11, {{"/p/a.jpg", "2014:00:03 12:00:00"},
                              {"/p/b.jpg", "2013:12:31"},
                              {"/p/c.jpg", "2015:01:01"}});
  for (int other : {1, 2}) {
    EXPECT_EQ(W::CompareThumbnails(11, keys[0], keys[other]), 0);
    EXPECT_EQ(W::CompareThumbnails(12, keys[other], keys[0]), 0);
  }
  EXPECT_LT(W::CompareThumbnails(11, keys[1], keys[2]), 0);
}

TEST(ThumbnailSort, IndexAndKeyOrders) {
  // These keys are filled by hand, without MakeSortKey. Order 9 reads the insertion indices 2, 0,
  // 1, which puts item 1 first, then 2, then 0; when all compare equal the items stay in place.
  std::vector<ThumbnailSortKey> keys(3);
  const int insertion[] = {2, 0, 1}, position[] = {10, 30, 20};
  for (int i = 0; i < 3; ++i) {
    keys[i].insertion_index = insertion[i];
    keys[i].position_key = position[i];
  }
  EXPECT_EQ(W::SortPermutation(9, keys), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(W::SortPermutation(10, keys), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(W::SortPermutation(13, keys), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(W::SortPermutation(14, keys), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(W::SortPermutation(0, keys), (std::vector<int>{0, 1, 2})) << "unknown: all equal";
  EXPECT_EQ(W::SortPermutation(15, keys), (std::vector<int>{0, 1, 2}));
}

// Dates that equal everything make the comparison no ordering at all; the sort must still
// end with every item once.
TEST(ThumbnailSort, InconsistentComparisonsStillGiveAPermutation) {
  std::vector<Item> items;
  for (int i = 0; i < 300; ++i) {
    // Days run from 1 to 28 in mixed order, and every third item gets a date of zeros that equals
    // the others. With such a comparison std::sort has undefined behaviour, so SortPermutation
    // cannot rely on it.
    const int day = (i * 37) % 28 + 1;
    const std::string date = i % 3 == 0 ? "0:0:0" : "2014:05:" + std::to_string(day);
    items.push_back({"/p/" + std::to_string(i) + ".jpg", date});
  }
  std::vector<int> permutation = W::SortPermutation(11, Keys(11, items));
  std::sort(permutation.begin(), permutation.end());
  for (int i = 0; i < 300; ++i) ASSERT_EQ(permutation[i], i);
}

}  // namespace
