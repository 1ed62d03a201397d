/*
 * Checks how the data model finds photos by name, what it gives back for match points, features
 * and parameters, and how a photo's circle is cut and clamped. The name, rectangle and clamp tests
 * run once per table row, and the row's name becomes the test's name. The model tests build their
 * own DataModel and append photos first, since setters that go by name refuse a photo that is not
 * in the list. The getters for match points and features share one code: -1 for an unknown photo,
 * 0 for nothing stored, 1 for a stored record.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "datamodel/data_model.h"
#include "tests/datamodel/model_fixtures.h"

namespace {

using ModelTest::Photo;
using ModelTest::Point;

struct NameCase {
  const char* name;
  const char* a;
  const char* b;
  bool same;
};
// A hex escape runs on as long as hex digits follow, so a new row must not put a letter from a to
// f, or a digit, straight after one. The letters that follow here, such as p and x, end it.
const NameCase kNames[] = {
    {"CaseIgnored", "/photos/a.jpg", "/PHOTOS/A.JPG", true},
    {"LengthDiffers", "/photos/a.jpg", "/photos/a.jpeg", false},
    {"OtherLetter", "/photos/a.jpg", "/photos/b.jpg", false},
    // Case folding beyond ASCII follows the process locale; the ASCII letters fold always.
    {"NonAsciiAsciiLettersFold", "/fotos/\xc3\xa4pfel.jpg", "/FOTOS/\xc3\xa4PFEL.JPG", true},
    {"NonAsciiOther", "/fotos/\xc3\xa4pfel.jpg", "/fotos/\xc3\xb6pfel.jpg", false},
    {"AsciiLetterDiffersBeforeANonAsciiOne", "/fotos/b\xc3\xa4.jpg", "/FOTOS/c\xc3\xa4.jpg",
     false},
    {"AsciiNameOfANonAsciiNamesStart", "/fotos/a", "/fotos/a\xc3\xa4", false},
    // The ends are compared first, back to the first letter outside ASCII.
    {"LastLetterDiffersAfterANonAsciiFolder", "/fotos/\xc3\xa4/img_1.jpg",
     "/fotos/\xc3\xa4/img_2.jpg", false},
    {"CaseIgnoredAtTheEndAfterANonAsciiFolder", "/fotos/\xc3\xa4/img_1.jpg",
     "/FOTOS/\xc3\xa4/IMG_1.JPG", true},
    {"SameEndsOfNamesOfOtherLengths", "/\xc3\xa4x.jpg", "/\xc3\xa4\xc3\xa4x.jpg", false},
    {"OneNameTheOthersEnd", "img_1.jpg", "/photos/img_1.jpg", false},
};
class FileNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(FileNames, SameLengthAndEqualIgnoringCase) {
  const NameCase& c = GetParam();
  EXPECT_EQ(SameFileName(c.a, c.b), c.same);
  // The comparison must not depend on which name comes first, which matters most for the rows
  // where one name is the start or the end of the other.
  EXPECT_EQ(SameFileName(c.b, c.a), c.same);
}
INSTANTIATE_TEST_SUITE_P(All, FileNames, ::testing::ValuesIn(kNames),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DataModelPhotos, LookupsAndEnabledList) {
  DataModel m;
  m.AppendImage(Photo("/p/a.jpg"));
  SourceImage off = Photo("/p/b.jpg");
  off.Enable = false;
  m.AppendImage(off);
  m.AppendImage(Photo("/p/c.jpg"));

  // Index 2 counts the disabled photo b, which keeps its place 1 in the full list.
  EXPECT_EQ(m.FindImage("/P/C.JPG"), 2);
  EXPECT_EQ(m.FindImage("/p/x.jpg"), -1);
  EXPECT_TRUE(m.GetImage("/p/x.jpg").FileName.empty()) << "unknown names give the empty record";
  EXPECT_EQ(m.GetEnabledCount(), 2);
  std::vector<SourceImage> enabled;
  m.GetEnabledImages(enabled);
  ASSERT_EQ(enabled.size(), 2u);
  EXPECT_EQ(enabled[0].FileName, "/p/a.jpg");
  EXPECT_EQ(enabled[1].FileName, "/p/c.jpg");

  SourceImage nameless = Photo("");
  nameless.Enable = false;  // even a disabled nameless record spoils the list
  m.AppendImage(nameless);
  try {
    m.GetEnabledImages(enabled);
    FAIL() << "a record without a name must throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "hanlde error");
  }
}

TEST(DataModelMatchPoints, PairsAreUnorderedAndExchangedOnTheWay) {
  DataModel m;
  m.AppendImage(Photo("/p/a.jpg"));
  m.AppendImage(Photo("/p/b.jpg"));
  // The point already in the list acts as a marker: it must survive the calls that find no pair.
  std::vector<MatchPoint> out{Point(9, 9, 9, 9)};
  EXPECT_EQ(m.GetMatchPoints("/p/a.jpg", "/p/b.jpg", out), 0);
  EXPECT_EQ(out.size(), 1u) << "no pair leaves the output alone";
  EXPECT_EQ(m.GetMatchPoints("/p/a.jpg", "/p/zzz.jpg", out), -1);
  EXPECT_FALSE(m.SetMatchPoints("/p/a.jpg", "/p/zzz.jpg", {}));

  // Stored in the order (b, a), so (1, 2) belongs to b. Read as (a, b), the sides change places
  // and left is (3, 4).
  ASSERT_TRUE(m.SetMatchPoints("/p/b.jpg", "/p/a.jpg", {Point(1, 2, 3, 4, 1)}));
  ASSERT_EQ(m.GetMatchPoints("/P/A.jpg", "/p/b.jpg", out), 1);
  // A found pair replaces the content of the list, so the marker point is gone.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Left_X, 3);
  EXPECT_EQ(out[0].Left_Y, 4);
  EXPECT_EQ(out[0].Right_X, 1);
  EXPECT_EQ(out[0].SysOrUser, 1);

  // Set through the other order: stored exchanged, read back as given.
  ASSERT_TRUE(m.SetMatchPoints("/p/a.jpg", "/p/b.jpg", {Point(5, 6, 7, 8)}));
  ASSERT_EQ(m.GetMatchPoints("/p/a.jpg", "/p/b.jpg", out), 1);
  EXPECT_EQ(out[0].Left_X, 5);
  ASSERT_EQ(m.GetMatchPoints("/p/b.jpg", "/p/a.jpg", out), 1);
  // In the order (b, a), left is b's side again, which was given as (7, 8).
  EXPECT_EQ(out[0].Left_X, 7);

  // Differs from having no pair at all: the result is 1 and the output is emptied, whereas a
  // missing pair gives 0 and leaves the output as it was.
  ASSERT_TRUE(m.SetMatchPoints("/p/a.jpg", "/p/b.jpg", {}));
  EXPECT_EQ(m.GetMatchPoints("/p/a.jpg", "/p/b.jpg", out), 1) << "an empty list stays a record";
  EXPECT_TRUE(out.empty());
}

TEST(DataModelFeatures, StoredWithTheirGeometry) {
  DataModel m;
  m.AppendImage(Photo("/p/a.jpg"));
  std::vector<FeaturePoint> got;
  // Starts at 5 so that the -1 below must have been written by the call.
  FeatureSize source{5, 5}, work{5, 5};
  EXPECT_EQ(m.GetFeatures("/p/a.jpg", got, source, work), 0);
  EXPECT_EQ(source.width, -1);
  EXPECT_EQ(work.height, -1);
  EXPECT_EQ(m.GetFeatures("/p/nobody.jpg", got, source, work), -1);
  EXPECT_EQ(m.HasFeatures("/p/a.jpg"), 0);

  FeaturePoint f;
  f.x = 10;
  f.y = 20;
  f.descriptor.assign(128, 2.0);
  f.length = 128;
  // Index 0 holds the source size, index 1 the working size; the four offsets come back in the
  // same order.
  const int32_t widths[2] = {2000, 1024}, heights[2] = {1800, 1024}, offsets[4] = {3, 1996, 100, 1899};
  // The last argument is the value that GetFeatureImageSize later returns as turned.
  ASSERT_TRUE(m.SetFeatures("/p/a.jpg", {f, f}, widths, heights, offsets, 1));
  EXPECT_FALSE(m.SetFeatures("/p/nobody.jpg", {f}, widths, heights, offsets, 0));
  EXPECT_EQ(m.HasFeatures("/P/A.JPG"), 1);

  got.push_back(f);  // appended to, not replaced
  ASSERT_EQ(m.GetFeatures("/p/a.jpg", got, source, work), 1);
  // One point pushed above plus the two stored ones; the caller has to clear the list if only the
  // stored ones are wanted.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].descriptor.size(), 128u);
  EXPECT_EQ(source.width, 2000);
  EXPECT_EQ(source.height, 1800);
  EXPECT_EQ(work.width, 1024);

  // -7 marks values the call has not written.
  int32_t off[4] = {-7, -7, -7, -7};
  int32_t turned = -7;
  m.GetFeatureImageSize("/p/a.jpg", source, work, off, turned);
  EXPECT_EQ(off[0], 3);
  EXPECT_EQ(off[3], 1899);
  EXPECT_EQ(turned, 1);
  int32_t region_w = 0, region_h = 0;
  EXPECT_TRUE(m.GetFeatureRegionSize("/p/a.jpg", region_w, region_h));
  // The region is the source size given to SetFeatures.
  EXPECT_EQ(region_w, 2000);

  m.DeleteFeatures("/p/a.jpg");
  // The earlier call filled these, so the markers are set again before asking without a feature
  // set.
  off[0] = -7;
  turned = -7;
  m.GetFeatureImageSize("/p/a.jpg", source, work, off, turned);
  EXPECT_EQ(source.width, -1);
  EXPECT_EQ(off[0], -7) << "without a set the offsets stay as the caller left them";
  EXPECT_EQ(turned, -7);
  EXPECT_FALSE(m.GetFeatureRegionSize("/p/a.jpg", region_w, region_h));
}

TEST(DataModelParams, ImageAndShiftParamsByName) {
  DataModel m;
  m.AppendImage(Photo("/p/a.jpg"));
  ImageParam p;
  p.Yaw = 12;
  EXPECT_FALSE(m.SetImageParam("/p/x.jpg", p));
  EXPECT_TRUE(m.SetImageParam("/p/a.jpg", p));
  p.Yaw = 13;
  // The name differs in case only, so this overwrites the record with Yaw 12 instead of adding a
  // second one.
  EXPECT_TRUE(m.SetImageParam("/P/a.jpg", p));
  EXPECT_EQ(m.GetImageParamCount(), 1u) << "a second set overwrites";
  ImageParam out;
  EXPECT_EQ(m.GetImageParam("/p/a.jpg", out), 1);
  EXPECT_EQ(out.Yaw, 13);
  EXPECT_EQ(m.GetImageParam("/p/x.jpg", out), -1);

  ShiftParam s;
  s.fin_opt_y = 4;
  // An unknown photo is passed over without an exception, and nothing is stored.
  m.SetShiftParam("/p/x.jpg", s);
  EXPECT_EQ(m.GetShiftParamCount(), 0u);
  m.SetShiftParam("/p/a.jpg", s);
  ShiftParam so;
  m.GetShiftParam("/p/a.jpg", so);
  EXPECT_EQ(so.fin_opt_y, 4);
}

struct RectCase {
  const char* name;
  int w, h, orientation, type, cx, cy, radius;
  ImageRect expected;
};
// The cut is the square around the circle, intersected with the shown photo. For the drum row the
// square starts at x = 2000 - 1800 = 200 and y = 1500 - 1800 = -300; y is cut to 0, leaving 3600 x
// 3000. Types 2 and 3 give the whole photo, whatever the circle says. In the last row the square
// starts at 5000 - 10 = 4990, beyond the photo, so the size becomes 0 x 0.
const RectCase kRects[] = {
    {"NormalLandscape", 4000, 3000, 1, 3, 0, 0, 0, {0, 0, 4000, 3000}},
    {"TurnedCodeSwapsSize", 4000, 3000, 6, 3, 0, 0, 0, {0, 0, 3000, 4000}},
    {"CircleInside", 4000, 3000, 1, 0, 2000, 1500, 1400, {600, 100, 2800, 2800}},
    {"DrumCutAtTopAndBottom", 4000, 3000, 1, 1, 2000, 1500, 1800, {200, 0, 3600, 3000}},
    {"FullFrameFisheyeWhole", 4000, 3000, 1, 2, 2000, 1500, 1400, {0, 0, 4000, 3000}},
    {"GetValidRectExample", 4000, 3000, 1, 0, 1500, 1500, 1500, {0, 0, 3000, 3000}},
    // An empty cut keeps the corner it found.
    {"CircleOutside", 400, 300, 1, 0, 5000, 5000, 10, {4990, 4990, 0, 0}},
};
class ValidRect : public ::testing::TestWithParam<RectCase> {};
TEST_P(ValidRect, PhotoCutToTheCircleSquare) {
  const RectCase& c = GetParam();
  SourceImage s = Photo("/p/a.jpg", c.w, c.h, c.orientation);
  s.Info.Type = c.type;
  s.Info.Center_X = c.cx;
  s.Info.Center_Y = c.cy;
  s.Info.Radius = c.radius;
  const ImageRect r = s.GetValidRect();
  EXPECT_EQ(r.x, c.expected.x);
  EXPECT_EQ(r.y, c.expected.y);
  EXPECT_EQ(r.width, c.expected.width);
  EXPECT_EQ(r.height, c.expected.height);
}
INSTANTIATE_TEST_SUITE_P(All, ValidRect, ::testing::ValuesIn(kRects),
                         [](const auto& i) { return std::string(i.param.name); });

// Covers x from 10 to 14 and y from 20 to 24; x + width = 15 and y + height = 25 are already
// outside. The table rows run under the name All/ValidRect, so this plain test does not use their
// fixture.
TEST(ValidRect, ContainsIsHalfOpen) {
  const ImageRect r{10, 20, 5, 5};
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_TRUE(r.Contains(14, 24));
  EXPECT_FALSE(r.Contains(15, 24));
  EXPECT_FALSE(r.Contains(14, 25));
  EXPECT_FALSE(r.Contains(9, 20));
}

struct ClampCase {
  const char* name;
  int w, h, type, cx, cy, radius;
  // The expected centre and radius after clamping.
  int ecx, ecy, eradius;
};
// For type 0 with 4000 x 3000 the radius stays between 600 and 1500, and the centre is raised to
// at least the radius. In the 5 x 5 row a radius of 3 is kept although half the side is 2.5, and
// the centre rises from 2 to 3. For type 1 the limits are half the short side, 1500, and half the
// diagonal, 5000 / 2 = 2500; the centre stays even where the radius exceeds it. Type 3 has its
// circle set to zero.
const ClampCase kClamps[] = {
    {"CircularRadiusAndCentre", 4000, 3000, 0, 100, 100, 5000, 1500, 1500, 1500},
    {"CircularRaisedToTwoFifths", 4000, 3000, 0, 2000, 1500, 10, 2000, 1500, 600},
    {"CircularOddSizeCentreRaised", 5, 5, 0, 2, 2, 3, 3, 3, 3},
    {"DrumRaisedToHalf", 4000, 3000, 1, 2000, 1500, 100, 2000, 1500, 1500},
    {"DrumLoweredToHalfDiagonal", 4000, 3000, 1, 2000, 1500, 3000, 2000, 1500, 2500},
    {"NormalHasNoCircle", 4000, 3000, 3, 2000, 1500, 1500, 0, 0, 0},
};
class ClampInfo : public ::testing::TestWithParam<ClampCase> {};
TEST_P(ClampInfo, CircleKeptPlausible) {
  const ClampCase& c = GetParam();
  ImageInfo info;
  info.Type = c.type;
  // A value that Clamp must hand back unchanged.
  info.HFov = 77;
  info.Center_X = c.cx;
  info.Center_Y = c.cy;
  info.Radius = c.radius;
  info.Clamp(c.w, c.h);
  EXPECT_EQ(info.Center_X, c.ecx);
  EXPECT_EQ(info.Center_Y, c.ecy);
  EXPECT_EQ(info.Radius, c.eradius);
  EXPECT_EQ(info.HFov, 77);
  EXPECT_EQ(info.Type, c.type);
}
INSTANTIATE_TEST_SUITE_P(All, ClampInfo, ::testing::ValuesIn(kClamps),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
