// The data model's changes: which of them make the alignment stale, their fixed error texts,
// quarter turns with match points and circles, photo deletion, the blend-mask files.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <vigra/impex.hxx>

#include "datamodel/data_model.h"
#include "tests/datamodel/model_fixtures.h"
#include "support/temp_dir.h"

namespace {

using ModelTest::Photo;
using ModelTest::Point;

// Three photos a, b, c; pair (a, b) with one automatic and one user point, camera parameters
// for all, a feature set for a.
DataModel ThreePhotos() {
  // Photos go in first because the calls below find them by name; a name that is not in the list
  // is refused.
  DataModel m;
  m.AppendImage(Photo("/p/a.jpg"));
  m.AppendImage(Photo("/p/b.jpg"));
  m.AppendImage(Photo("/p/c.jpg"));
  // Point takes left x, y, right x, y, then SysOrUser and Dist. The first point has SysOrUser 0
  // (automatic) and the second 1 (user), so tests that drop automatic points can expect one of the
  // two to survive.
  m.SetMatchPoints("/p/a.jpg", "/p/b.jpg", {Point(1, 2, 3, 4, 0, 0.5f), Point(5, 6, 7, 8, 1)});
  for (const char* n : {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}) m.SetImageParam(n, ImageParam{});
  // Index 0 of w and h is the size of the source, index 1 the size worked on.
  const int32_t w[2] = {4000, 1024}, h[2] = {3000, 768}, off[4] = {0, 1023, 0, 767};
  m.SetFeatures("/p/a.jpg", {SiftFeature{}}, w, h, off, 0);
  return m;
}

// Drops the result code, so an unknown photo and a missing pair both come back as an empty list.
// Tests that must tell these apart call GetMatchPoints themselves.
std::vector<MatchPoint> Points(const DataModel& m, const std::string& a, const std::string& b) {
  std::vector<MatchPoint> out;
  m.GetMatchPoints(a, b, out);
  return out;
}

struct StaleCase {
  const char* name;
  std::function<void(DataModel&)> change;
  // Whether the change must leave no camera parameters behind.
  bool empties;
};
// Some rows look alike but differ. An empty list still drops the parameters for EnableImages and
// CCWImage, but not for SetShiftImages. Replacing or clearing whole point lists keeps them, while
// adding, modifying or deleting single points drops them, even when photos 1 and 2 have no pair to
// change.
const StaleCase kStale[] = {
    {"EnableEmptyList", [](DataModel& m) { m.EnableImages({}, true); }, true},
    {"EnableOne", [](DataModel& m) { m.EnableImages({1}, false); }, true},
    {"ShiftEmptyList", [](DataModel& m) { m.SetShiftImages({}, true); }, false},
    {"ShiftOne", [](DataModel& m) { m.SetShiftImages({0}, true); }, true},
    {"Sort", [](DataModel& m) { m.SortImage({"/p/c.jpg", "/p/b.jpg", "/p/a.jpg"}); }, true},
    {"Delete", [](DataModel& m) { m.DeleteImage({2}); }, true},
    {"TurnClockwise", [](DataModel& m) { m.CWImage({0}); }, true},
    {"TurnCounter", [](DataModel& m) { m.CCWImage({}); }, true},
    {"CenterRadius", [](DataModel& m) { m.SetCenterRadius(0, 10, 10, 10); }, true},
    {"HFov", [](DataModel& m) { m.SetImageHFov(80); }, true},
    {"VFov", [](DataModel& m) { m.SetImageVFov(60); }, true},
    {"Info", [](DataModel& m) { m.SetImageInfo(ImageInfo{}); }, true},
    {"SetMatchPoints", [](DataModel& m) { m.SetMatchPoints("/p/a.jpg", "/p/c.jpg", {}); }, false},
    {"AddMatchPoint", [](DataModel& m) { m.AddMatchPoint(0, 2, Point(1, 1, 1, 1)); }, true},
    {"ModMatchPointNoPair", [](DataModel& m) { m.ModMatchPoint(1, 2, 0, Point(0, 0, 0, 0), true, true); }, true},
    {"DeleteMatchPointsNoPair", [](DataModel& m) { m.DeleteMatchPoints(1, 2, {0}); }, true},
    {"ClearMatchPoints", [](DataModel& m) { m.ClearMatchPoints(); }, false},
    {"RemoveSystemMatchPoints", [](DataModel& m) { m.RemoveSystemMatchPoints("/p/a.jpg"); }, false},
    {"RotateMatchPoints", [](DataModel& m) { m.RotateMatchPoints("/p/a.jpg", true); }, false},
    {"SetFeatures", [](DataModel& m) {
       // Photo b has no features in the fixture, so this stores a first, empty set for it.
       const int32_t w[2] = {1, 1}, h[2] = {1, 1}, off[4] = {0, 0, 0, 0};
       m.SetFeatures("/p/b.jpg", {}, w, h, off, 0);
     }, false},
};
class StaleAlignment : public ::testing::TestWithParam<StaleCase> {};
// Builds a new model for each row, so no change can leak into the next case.
TEST_P(StaleAlignment, CameraParametersDroppedExactlyByTheStaleChanges) {
  DataModel m = ThreePhotos();
  // Without this check a fixture that lost its parameters would pass every row that expects zero.
  ASSERT_EQ(m.GetImageParamCount(), 3u);
  GetParam().change(m);
  // Compares two booleans: a row with empties false needs a count other than zero, not exactly
  // three.
  EXPECT_EQ(m.GetImageParamCount() == 0, GetParam().empties);
}
// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(All, StaleAlignment, ::testing::ValuesIn(kStale),
                         [](const auto& i) { return std::string(i.param.name); });

struct ThrowCase {
  const char* name;
  std::function<void(DataModel&)> change;
  // Compared character by character with what(), so the spelling in the table is part of the
  // contract.
  const char* text;
};
// The fixture has photos 0 to 2, and the pair (0, 1) has points 0 and 1; each row goes past one of
// these ranges. The clockwise row puts a valid index before the bad one, so one bad entry is
// enough to raise the error. A bad point index in an existing pair throws, whereas the missing
// pair (1, 2) in the table of stale changes does not.
const ThrowCase kThrows[] = {
    {"Shift", [](DataModel& m) { m.SetShiftImages({7}, true); }, "Set Patch error"},
    {"Delete", [](DataModel& m) { m.DeleteImage({3}); }, "DeleteImage error"},
    {"Clockwise", [](DataModel& m) { m.CWImage({0, 9}); }, "CWImage error"},
    {"Counter", [](DataModel& m) { m.CCWImage({-1}); }, "CCWImage error"},
    {"AddMatchPoint", [](DataModel& m) { m.AddMatchPoint(0, 5, MatchPoint{}); }, "AddMatchPoint error"},
    {"ModMatchPoint", [](DataModel& m) { m.ModMatchPoint(0, 1, 9, MatchPoint{}, true, false); },
     "ModMatchPoint error"},
    {"DeleteMatchPoints", [](DataModel& m) { m.DeleteMatchPoints(0, 1, {5}); }, "DeletMatchPoint error"},
};
class FixedErrorTexts : public ::testing::TestWithParam<ThrowCase> {};
TEST_P(FixedErrorTexts, FailuresRaiseTheOperationsText) {
  DataModel m = ThreePhotos();
  try {
    GetParam().change(m);
    // FAIL records the failure and returns from the test; it does not throw, so the handler below
    // cannot swallow it. An exception of another type passes the handler and is reported by the
    // test framework.
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), GetParam().text);
  }
}
INSTANTIATE_TEST_SUITE_P(All, FixedErrorTexts, ::testing::ValuesIn(kThrows),
                         [](const auto& i) { return std::string(i.param.name); });

// A clockwise turn maps (x, y) to (shown height - y, x). With a photo shown as 4000 x 3000, the
// centre (1000, 800) becomes (3000 - 800, 1000) = (2200, 1000), and the corner point (4000, 0)
// becomes (3000, 4000).
TEST(DataModelTurns, ClockwiseTurnMovesOrientationCircleAndPoints) {
  DataModel m;
  SourceImage a = Photo("/p/a.jpg");
  // Type 0 carries a circle, so the turn has a centre to move; type 3 has none.
  a.Info.Type = 0;
  a.Info.Center_X = 1000;
  a.Info.Center_Y = 800;
  a.Info.Radius = 700;
  m.AppendImage(a);
  m.AppendImage(Photo("/p/b.jpg"));
  // Both calls describe one point of one pair, seen from either side. The second replaces the
  // first, which is why a single point is expected after the turn.
  m.SetMatchPoints("/p/a.jpg", "/p/b.jpg", {Point(4000, 0, 10, 20)});
  m.SetMatchPoints("/p/b.jpg", "/p/a.jpg", {Point(10, 20, 4000, 0)});  // the same pair
  const int32_t w[2] = {1, 1}, h[2] = {1, 1}, off[4] = {0, 0, 0, 0};
  m.SetFeatures("/p/a.jpg", {}, w, h, off, 0);

  m.CWImage({0});
  const SourceImage t = m.GetImageAt(0);
  EXPECT_EQ(t.Orientation, 8);
  EXPECT_EQ(t.Info.Center_X, 2200);
  EXPECT_EQ(t.Info.Center_Y, 1000);
  EXPECT_EQ(t.Info.Radius, 700);
  // Width and height change places, so the old height of 3000 is now the width.
  EXPECT_EQ(t.ShownWidth(), 3000);
  const auto p = Points(m, "/p/a.jpg", "/p/b.jpg");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].Left_X, 3000);
  EXPECT_EQ(p[0].Left_Y, 4000);
  EXPECT_EQ(p[0].Right_X, 10) << "the other photo's side stays";
  // 0 means the photo is known but has no feature set; an unknown name would give -1.
  EXPECT_EQ(m.HasFeatures("/p/a.jpg"), 0);
}

// Counter-clockwise maps (x, y) to (y, shown width - x), using the width from before the turn.
TEST(DataModelTurns, CounterClockwiseTruncatesAndUsesTheShownWidth) {
  DataModel m;
  m.AppendImage(Photo("/p/a.jpg", 4000, 3000));
  m.AppendImage(Photo("/p/b.jpg"));
  // Photo a is the second of the pair here, so its position is the right side, and that is the
  // side the turn must move.
  m.SetMatchPoints("/p/b.jpg", "/p/a.jpg", {Point(1, 1, 100.7, 50.5)});
  m.CCWImage({0});
  const auto p = Points(m, "/p/b.jpg", "/p/a.jpg");
  EXPECT_EQ(p[0].Right_X, 50.5);
  // The x value loses its fraction before the subtraction: 4000 - 100 = 3900. Subtracting first
  // would give 3899.3. The y value only moves to x and keeps its .5, as the line above shows.
  EXPECT_EQ(p[0].Right_Y, 4000 - 100);
  EXPECT_EQ(m.GetImageAt(0).Orientation, 6);
}

TEST(DataModelTurns, FourTurnsComeBackAndOppositeTurnsCancel) {
  // Runs through the eight EXIF orientation codes, the mirrored ones included, since turning a
  // mirrored photo must also lead back to its own code.
  for (int code = 1; code <= 8; ++code) {
    DataModel m;
    m.AppendImage(Photo("/p/a.jpg", 4000, 3000, code));
    // An index that occurs several times is turned once per occurrence, so this single call makes
    // a full circle.
    m.CWImage({0, 0, 0, 0});
    EXPECT_EQ(m.GetImageAt(0).Orientation, code) << "code " << code;
    m.CWImage({0});
    m.CCWImage({0});
    EXPECT_EQ(m.GetImageAt(0).Orientation, code) << "code " << code;
  }
}

TEST(DataModelPhotos, EnabledLookups) {
  DataModel m = ThreePhotos();
  // With b disabled, the enabled photos are a at 0 and c at 1. Positions in this list therefore
  // differ from those in the full list, where c stays at 2.
  m.EnableImages({1}, false);
  EXPECT_EQ(m.GetEnabledImage(1).FileName, "/p/c.jpg");
  // Past the end of the enabled list comes the empty record, not an exception.
  EXPECT_TRUE(m.GetEnabledImage(2).FileName.empty());
  EXPECT_EQ(m.FindEnabledImage("/P/C.JPG"), 1);
  // A disabled photo and an unknown one give the same answer, -1.
  EXPECT_EQ(m.FindEnabledImage("/p/b.jpg"), -1);
  EXPECT_EQ(m.FindEnabledImage("/p/x.jpg"), -1);
}

TEST(DataModelPhotos, DeleteDropsEveryMatchPointAndTheFeatures) {
  DataModel m = ThreePhotos();
  m.SetMatchPoints("/p/b.jpg", "/p/c.jpg", {Point(1, 1, 1, 1)});
  // Both indexes refer to the list as it was before the call. If c's index were applied to a list
  // already shortened by a, 2 would lie past its end.
  m.DeleteImage({0, 2});  // any order
  ASSERT_EQ(m.GetImageCount(), 1u);
  EXPECT_EQ(m.GetImageAt(0).FileName, "/p/b.jpg");
  // Photo c has to be known again for the next check: for an unknown name GetMatchPoints gives -1,
  // while 0 shows that the photos are there and their pair is not.
  m.AppendImage(Photo("/p/c.jpg"));
  std::vector<MatchPoint> out;
  EXPECT_EQ(m.GetMatchPoints("/p/b.jpg", "/p/c.jpg", out), 0)
      << "pairs of photos that stay are gone too";
  // Here -1 says that photo a itself is gone, not merely its features.
  EXPECT_EQ(m.HasFeatures("/p/a.jpg"), -1);
}

TEST(DataModelPhotos, SortPutsTheEmptyRecordForAnUnknownName) {
  DataModel m = ThreePhotos();
  // The names give the new order position by position, so the unknown one holds place 1 and a
  // stays at place 2.
  m.SortImage({"/p/c.jpg", "/p/nowhere.jpg", "/p/a.jpg"});
  EXPECT_EQ(m.GetImageAt(0).FileName, "/p/c.jpg");
  EXPECT_TRUE(m.GetImageAt(1).FileName.empty());
  std::vector<SourceImage> enabled;
  try {
    // The unknown name left a record without a file name, and building the enabled list refuses
    // such a record.
    m.GetEnabledImages(enabled);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "hanlde error");
  }
}

TEST(DataModelMatchPoints, AddExchangesAndClearsTheDistanceForTheOtherOrder) {
  DataModel m = ThreePhotos();  // pair stored as (a, b)
  // Photo 1 is b, so the point arrives in the order (b, a) and is turned round for the stored
  // pair: left becomes (12, 13), right (10, 11), and the distance 2.5 is set to 0.
  m.AddMatchPoint(1, 0, Point(10, 11, 12, 13, 1, 2.5f));
  m.AddMatchPoint(0, 1, Point(20, 21, 22, 23, 1, 3.5f));
  // No pair of a and c exists yet, so the record takes the order of the call; nothing is exchanged
  // and the distance 4.5 stays.
  m.AddMatchPoint(2, 0, Point(30, 31, 32, 33, 1, 4.5f));  // new record (c, a)
  const auto ab = Points(m, "/p/a.jpg", "/p/b.jpg");
  // Two points from the fixture plus two added at the end, at positions 2 and 3.
  ASSERT_EQ(ab.size(), 4u);
  EXPECT_EQ(ab[2].Left_X, 12);
  EXPECT_EQ(ab[2].Right_X, 10);
  EXPECT_EQ(ab[2].Dist, 0.0f);
  EXPECT_EQ(ab[3].Left_X, 20);
  EXPECT_EQ(ab[3].Dist, 3.5f);
  const auto ca = Points(m, "/p/c.jpg", "/p/a.jpg");
  ASSERT_EQ(ca.size(), 1u);
  EXPECT_EQ(ca[0].Left_X, 30);
  EXPECT_EQ(ca[0].Dist, 4.5f);
}

// The two flags choose whose position is taken from the given point: the first flag stands for the
// first photo named in the call, the second for the second. SysOrUser is taken over in both calls,
// going from 0 to 1 and back to 0.
TEST(DataModelMatchPoints, ModifyTakesPhotoSidesInEitherOrder) {
  DataModel m = ThreePhotos();
  // Asked as (b, a): photo b's position is the stored right side.
  m.ModMatchPoint(1, 0, 0, Point(100, 101, 200, 201, 1), true, false);
  auto p = Points(m, "/p/a.jpg", "/p/b.jpg");
  EXPECT_EQ(p[0].Right_X, 100);
  EXPECT_EQ(p[0].Right_Y, 101);
  EXPECT_EQ(p[0].Left_X, 1) << "the other side stays";
  EXPECT_EQ(p[0].SysOrUser, 1);
  // Asked in the stored order, with the second flag set, b again gets its new position, this time
  // from the point's right side.
  m.ModMatchPoint(0, 1, 0, Point(300, 301, 400, 401, 0), false, true);
  p = Points(m, "/p/a.jpg", "/p/b.jpg");
  EXPECT_EQ(p[0].Right_X, 400);
  EXPECT_EQ(p[0].SysOrUser, 0);
}

TEST(DataModelMatchPoints, DeleteInAnyOrderAndRemoveSystemPoints) {
  DataModel m;
  m.AppendImage(Photo("/p/a.jpg"));
  m.AppendImage(Photo("/p/b.jpg"));
  m.AppendImage(Photo("/p/c.jpg"));
  std::vector<MatchPoint> pts;
  // SysOrUser alternates 0, 1, 0, 1, 0, and the x value equals the index, so the survivors can be
  // recognised by Left_X.
  for (int k = 0; k < 5; ++k) pts.push_back(Point(k, 0, k, 0, k % 2));
  m.SetMatchPoints("/p/a.jpg", "/p/b.jpg", pts);
  m.SetMatchPoints("/p/a.jpg", "/p/c.jpg", {Point(9, 9, 9, 9, 0)});
  m.SetMatchPoints("/p/b.jpg", "/p/c.jpg", {Point(8, 8, 8, 8, 0)});
  // The indexes count in the list before the call, and the swapped photo order makes no difference
  // to them. Points 0 and 3 go; 1, 2 and 4 stay in their order.
  m.DeleteMatchPoints(1, 0, {3, 0});
  auto ab = Points(m, "/p/a.jpg", "/p/b.jpg");
  ASSERT_EQ(ab.size(), 3u);
  EXPECT_EQ(ab[0].Left_X, 1);
  EXPECT_EQ(ab[1].Left_X, 2);
  EXPECT_EQ(ab[2].Left_X, 4);

  // Of the points 1, 2 and 4 only 1 has SysOrUser 1. The pair (a, c) loses its one point and its
  // record with it, unlike a pair that SetMatchPoints gave an empty list. The pair (b, c) keeps
  // its automatic point because a is not part of it.
  m.RemoveSystemMatchPoints("/P/A.JPG");
  ab = Points(m, "/p/a.jpg", "/p/b.jpg");
  ASSERT_EQ(ab.size(), 1u) << "the user point stays";
  EXPECT_EQ(ab[0].Left_X, 1);
  std::vector<MatchPoint> out;
  EXPECT_EQ(m.GetMatchPoints("/p/a.jpg", "/p/c.jpg", out), 0) << "an emptied pair goes";
  EXPECT_EQ(m.GetMatchPoints("/p/b.jpg", "/p/c.jpg", out), 1) << "other photos' pairs stay";
}

TEST(DataModelLens, CircleAndFieldOfViewChangesDropFeaturesAndAutomaticPoints) {
  DataModel m = ThreePhotos();
  // Stored as 4000 x 3000 with code 6, so it is shown as 3000 x 4000.
  SourceImage turned = Photo("/p/d.jpg", 4000, 3000, 6);
  m.AppendImage(turned);
  ImageInfo info;
  info.Type = 0;
  info.Radius = 5000;
  info.Center_X = 100;
  info.Center_Y = 100;
  info.HFov = 180;
  // One info goes to the whole list but is clamped for each photo by its own shown size. The
  // radius 5000 falls to half the short side, 1500, and the centre (100, 100) rises to (1500,
  // 1500) so that the circle stays inside.
  m.SetImageInfo(info);
  EXPECT_EQ(m.GetImageAt(0).Info.Radius, 1500);
  EXPECT_EQ(m.GetImageAt(0).Info.Center_X, 1500);
  EXPECT_EQ(m.GetImageAt(3).Info.Center_Y, 1500) << "clamped to the shown 3000 x 4000";
  EXPECT_EQ(m.HasFeatures("/p/a.jpg"), 0);
  // The automatic point is gone and the user point is left.
  EXPECT_EQ(Points(m, "/p/a.jpg", "/p/b.jpg").size(), 1u);

  // Half the short side is 1500, and two fifths of that is 600. The centre x of 2000 stays, as a
  // circle of radius 600 fits into the width of 3000 there.
  m.SetCenterRadius(3, 2000, 2000, 100);
  EXPECT_EQ(m.GetImageAt(3).Info.Radius, 600) << "raised to two fifths of half the short side";
  EXPECT_EQ(m.GetImageAt(3).Info.Center_X, 2000);
  m.SetImageHFov(90);
  m.SetImageVFov(70);
  // Checked after both calls, so this also shows that setting the vertical angle leaves the
  // horizontal one as it was.
  for (size_t i = 0; i < m.GetImageCount(); ++i) {
    EXPECT_EQ(m.GetImageAt(i).Info.HFov, 90);
    EXPECT_EQ(m.GetImageAt(i).Info.VFov, 70);
  }
}

TEST(DataModelCopies, DeepExceptTheBlendMasks) {
  DataModel m = ThreePhotos();
  CommParam c;
  c.BitDepth = 8;
  c.Masks8 = std::make_shared<BlendMask8List>(1, vigra::BasicImage<vigra::UInt8>(2, 2));
  m.SetCommParam(c);
  DataModel copy = m;
  // Removes photo a and its pair from the copy; the original must still have three photos and both
  // points.
  copy.DeleteImage({0});
  // Appends a 3 x 3 mask through the shared pointer, so the original's list grows from one mask to
  // two.
  copy.GetCommParam().Masks8->emplace_back(3, 3);
  EXPECT_EQ(m.GetImageCount(), 3u);
  EXPECT_EQ(Points(m, "/p/a.jpg", "/p/b.jpg").size(), 2u);
  EXPECT_EQ(m.GetCommParam().Masks8->size(), 2u) << "the mask list is shared";
}

// Blend-mask files named 0.tiff, 1.tiff, ...
TEST(BlendMasks, SaveAndLoadBothDepths) {
  // Saves three 16-bit masks and reads them into another CommParam, which has to find the bit
  // depth from the files.
  VQ::Test::TempDir dir;
  CommParam c;
  c.BitDepth = 16;
  c.Masks16 = std::make_shared<BlendMask16List>();
  for (int n = 0; n < 3; ++n) {
    // Width and fill value depend on n, so masks read in the wrong order would show: mask 2 is 7
    // wide and filled with 2007. The corner holds 65535, which would not survive a reduction to 8
    // bits.
    vigra::BasicImage<vigra::UInt16> mask(5 + n, 4, vigra::UInt16(1000 * n + 7));
    mask(0, 0) = 65535;
    c.Masks16->push_back(mask);
  }
  c.SaveBlendMasks(dir.path());
  CommParam back;
  // An 8-bit list is already present, so the test can see that loading 16-bit masks keeps this
  // very pointer.
  auto old = std::make_shared<BlendMask8List>(1);
  back.Masks8 = old;
  back.LoadBlendMasks(dir.path());
  EXPECT_EQ(back.BitDepth, 16);
  ASSERT_TRUE(back.Masks16);
  ASSERT_EQ(back.Masks16->size(), 3u);
  EXPECT_EQ((*back.Masks16)[2].width(), 7);
  EXPECT_EQ((*back.Masks16)[2](3, 3), 2007);
  EXPECT_EQ((*back.Masks16)[1](0, 0), 65535);
  EXPECT_EQ(back.Masks8, old) << "the other list stays";

  // The three 16-bit masks are still in c, so it is BitDepth that decides whether files are
  // written.
  c.BitDepth = 0;
  VQ::Test::TempDir none;
  c.SaveBlendMasks(none.path());
  CommParam empty;
  empty.LoadBlendMasks(none.path());
  EXPECT_EQ(empty.BitDepth, 0) << "nothing written for BitDepth 0, nothing read without 0.tiff";
}

TEST(BlendMasks, AGapEndsTheList) {
  VQ::Test::TempDir dir;
  const vigra::BasicImage<vigra::UInt8> mask(4, 4, vigra::UInt8(9));
  vigra::exportImage(vigra::srcImageRange(mask), vigra::ImageExportInfo(dir.file("0.tiff").c_str()));
  // There is no 1.tiff. Loading counts up from 0 and ends at the first missing number, so this
  // file is never reached.
  vigra::exportImage(vigra::srcImageRange(mask), vigra::ImageExportInfo(dir.file("2.tiff").c_str()));
  CommParam c;
  auto shared = std::make_shared<BlendMask8List>(5);
  c.Masks8 = shared;
  // Copies the pointer, not the masks. Loading must therefore put a new list into c; emptying the
  // old one in place would change holder too.
  CommParam holder = c;
  c.LoadBlendMasks(dir.path());
  EXPECT_EQ(c.BitDepth, 8);
  ASSERT_EQ(c.Masks8->size(), 1u);
  EXPECT_EQ(holder.Masks8->size(), 5u) << "holders of the old list keep it";
}

TEST(BlendMasks, AnEmptyMaskStopsTheSaveWithTheLibrarysError) {
  VQ::Test::TempDir dir;
  CommParam c;
  c.BitDepth = 8;
  // A list of one default-made mask, which has size 0 x 0.
  c.Masks8 = std::make_shared<BlendMask8List>(1);
  try {
    c.SaveBlendMasks(dir.path());
    FAIL();
  } catch (const std::exception& e) {
    // Searches for a part of the text, because vigra puts its own words around the message.
    EXPECT_NE(std::string(e.what()).find("BasicImage::lowerRight(): image must have non-zero size."),
              std::string::npos);
  }
}

}  // namespace
