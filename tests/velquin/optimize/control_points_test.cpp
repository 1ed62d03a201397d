// Match points <-> control points, the coordinate spaces of fisheye crops, the storage rules
// and the connectivity report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/data_model.h"
#include "features/feature_image.h"
#include "velquin/optimize/control_points.h"

namespace {

std::string Name(int i) { return "/photos/p" + std::to_string(i) + ".jpg"; }

// An enabled 4000 x 3000 photo. Match coordinates in the tests are judged against this rectangle,
// so changing its size changes which points count as inside.
SourceImage Photo(int i, int type = 3) {
  SourceImage s;
  s.FileName = Name(i);
  s.Enable = true;
  s.Orientation = 1;
  s.BitDepth = 8;
  s.Rect = ImageRect{0, 0, 4000, 3000};
  s.Info.Type = type;
  s.Info.HFov = 60;
  s.Info.VFov = 45;
  return s;
}

// A drum fisheye whose circle is cut at top and bottom: valid rectangle (200, 0, 3600, 3000),
// the crop square starts 300 rows above the photo.
SourceImage Drum(int i) {
  // Type 1 replaces the default 3. The circle spans columns 2000 - 1800 = 200 to 3800 and rows
  // 1500 - 1800 = -300 to 3300, and the photo cuts the rows to 0 to 3000.
  SourceImage s = Photo(i, 1);
  s.Info.Center_X = 2000;
  s.Info.Center_Y = 1500;
  s.Info.Radius = 1800;
  s.Info.HFov = s.Info.VFov = 180;
  return s;
}

// Index 0 holds the crop square, 2 * 1800 = 3600 a side, and index 1 the 1024 square unwrapped
// image. The offsets say that the photo fills columns 0 to 3599 and rows 300 to 3299 of the crop.
// ASSERT_TRUE leaves only this helper when it fails, so the calling test carries on.
void StoreDrumFeatureSet(DataModel& m, int i, int swap) {
  const int32_t widths[2] = {3600, 1024}, heights[2] = {3600, 1024};
  const int32_t offsets[4] = {0, 3599, 300, 3299};
  ASSERT_TRUE(m.SetFeatures(Name(i), {}, widths, heights, offsets, swap));
}

// A user value of 1 marks a point set by the user and 0 an automatic one. Left belongs to the
// first name given to SetMatchPoints and Right to the second.
MatchPoint Point(double lx, double ly, double rx, double ry, int user = 0, float dist = 0) {
  MatchPoint p;
  p.Left_X = lx;
  p.Left_Y = ly;
  p.Right_X = rx;
  p.Right_Y = ry;
  p.SysOrUser = user;
  p.Dist = dist;
  return p;
}

// a and b are positions in the image list handed to the function under test, not file names. The
// match distance isn't part of the record; StoreMatchPoints takes it in a separate list.
ImageMatch Match(int a, int b, double x1, double y1, double x2, double y2, bool user = false) {
  ImageMatch m;
  m.image1 = a;
  m.image2 = b;
  m.x1 = x1;
  m.y1 = y1;
  m.x2 = x2;
  m.y2 = y2;
  m.user_flag = user;
  return m;
}

// Every photo added in these tests is enabled, so a position in this list equals the number passed
// to Name.
std::vector<SourceImage> Enabled(const DataModel& m) {
  std::vector<SourceImage> images;
  m.GetEnabledImages(images);
  return images;
}

TEST(FisheyeCoordinates, SourceToOptimiserAndBackIsExact) {
  DataModel m;
  m.AppendImage(Drum(0));
  m.AppendImage(Drum(1));
  StoreDrumFeatureSet(m, 0, 1);
  StoreDrumFeatureSet(m, 1, 1);
  // All the fractions are quarters, halves or eighths, which binary floating point holds exactly.
  // Adding and subtracting whole offsets then loses nothing, and the way back can be compared with
  // EXPECT_EQ.
  const std::vector<MatchPoint> stored{Point(1234.25, 17.5, 3001.75, 2999.0),
                                       Point(200.0, 0.0, 3799.5, 1500.125)};
  ASSERT_TRUE(m.SetMatchPoints(Name(0), Name(1), stored));
  const auto images = Enabled(m);

  std::vector<ImageMatch> cps;
  CollectAllControlPoints(images, {}, m, cps);
  ASSERT_EQ(cps.size(), 2u);
  // x = xs - vx + ml with vx = Center_X - Radius cut to the photo (200), ml 0; y: vy 0, mt 300.
  EXPECT_DOUBLE_EQ(cps[0].x1, 1234.25 - 200);
  // Row 17.5 of the photo lies at 317.5 in the crop square, whose top is 300 rows higher.
  EXPECT_DOUBLE_EQ(cps[0].y1, 17.5 + 300);
  EXPECT_DOUBLE_EQ(cps[0].x2, 3001.75 - 200);
  EXPECT_DOUBLE_EQ(cps[0].y2, 2999.0 + 300);
  EXPECT_FALSE(cps[0].user_flag);
  EXPECT_EQ(cps[0].weight, 1.0f);

  // Back again, one of them the other way round as a rescue match would come.
  std::swap(cps[1].image1, cps[1].image2);
  // Indices and both coordinates must be exchanged together; the record then still names the same
  // two spots, only with its ends reversed.
  std::swap(cps[1].x1, cps[1].x2);
  std::swap(cps[1].y1, cps[1].y2);
  StoreMatchPoints(images, {}, cps, nullptr, m);
  std::vector<MatchPoint> back;
  ASSERT_EQ(m.GetMatchPoints(Name(0), Name(1), back), 1);
  ASSERT_EQ(back.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(back[k].Left_X, stored[k].Left_X) << k;
    EXPECT_EQ(back[k].Left_Y, stored[k].Left_Y) << k;
    EXPECT_EQ(back[k].Right_X, stored[k].Right_X) << k;
    EXPECT_EQ(back[k].Right_Y, stored[k].Right_Y) << k;
    EXPECT_EQ(back[k].SysOrUser, 0);
  }
}

// Photo 0 is stored with swap flag 0 and photo 1 with 1, so using one photo's flag for both ends
// would give a wrong position at one of them.
TEST(FisheyeCoordinates, EachEndMapsWithItsOwnSwapFlag) {
  DataModel m;
  m.AppendImage(Drum(0));
  m.AppendImage(Drum(1));
  StoreDrumFeatureSet(m, 0, 0);  // a landscape and a portrait unwrap in one set
  StoreDrumFeatureSet(m, 1, 1);
  const auto images = Enabled(m);
  std::vector<ImageMatch> matches{Match(0, 1, 700.5, 300.25, 120.0, 800.75)};
  // The matches are rewritten in place, from the 1024 square unwrapped image to the 3600 square
  // fisheye crop.
  MapMatchesToFisheye(images, matches, m);

  const double fov = 183;  // a lens recorded as 180 degrees is unwrapped at 183
  double ex1, ey1, ex2, ey2;
  // The expected ends come from the two mapping functions directly: the plain one for photo 0 and
  // the swapped one for photo 1.
  VQ::Features::MapEquirectPointToFisheye(700.5, 300.25, 1024, 1024, 3600, 3600, fov, fov, ex1, ey1);
  VQ::Features::MapEquirectPointToFisheyeSwapped(120.0, 800.75, 1024, 1024, 3600, 3600, fov, fov,
                                                 ex2, ey2);
  EXPECT_DOUBLE_EQ(matches[0].x1, ex1);
  EXPECT_DOUBLE_EQ(matches[0].y1, ey1);
  EXPECT_DOUBLE_EQ(matches[0].x2, ex2);
  EXPECT_DOUBLE_EQ(matches[0].y2, ey2);
}

TEST(Collectors, ValidRectanglesWeakPairsAndTheReference) {
  DataModel m;
  for (int i = 0; i < 3; ++i) m.AppendImage(Photo(i));
  ASSERT_TRUE(m.SetMatchPoints(Name(0), Name(1), {}));  // empty entry: weak
  // (0, 2) has no entry at all: neither weak nor linked.
  ASSERT_TRUE(m.SetMatchPoints(Name(2), Name(1), {Point(10, 10, 20, 20, 1),
                                                   Point(11, 11, 21, 21),
                                                   Point(3999.9, 5, 30, 30),  // inside: trunc
                                                   Point(4000, 5, 40, 40),    // outside photo 2
                                                   Point(12, 12, -0.5, 7)}));  // -0.5 truncs to 0
  const auto images = Enabled(m);

  std::vector<ImageMatch> link;
  std::vector<ImageIndexPair> weak;
  CollectLinkControlPoints(images, {}, m, link, weak, false);
  ASSERT_EQ(weak.size(), 1u);
  EXPECT_EQ(weak[0], ImageIndexPair(0, 1));
  ASSERT_EQ(link.size(), 4u) << "the point outside photo 2 is not usable";
  // The point was stored with photo 2 on the left, but the link lists the lower index first, so
  // the coordinates change ends as well.
  EXPECT_EQ(link[0].image1, 1);
  EXPECT_EQ(link[0].image2, 2);
  EXPECT_EQ(link[0].x1, 20) << "stored as (2, 1): photo 1's end comes first";
  EXPECT_TRUE(link[0].user_flag);
  EXPECT_FALSE(link[1].user_flag);

  std::vector<ImageMatch> skipped;
  weak.clear();
  // Photo 1 is an end of both recorded pairs, (0, 1) and (2, 1). Leaving it out therefore removes
  // the links and the weak pair alike.
  CollectLinkControlPoints(images, {1}, m, skipped, weak, true);
  EXPECT_TRUE(skipped.empty());
  EXPECT_TRUE(weak.empty());

  std::vector<ImageMatch> all;
  CollectAllControlPoints(images, {}, m, all);
  EXPECT_EQ(all.size(), 5u) << "every stored point, usable or not";

  std::vector<ImageMatch> to_ref;
  // Only points between photo 1, the reference, and the others are gathered; the empty entry with
  // photo 0 adds none. The user flag is set on all four, although three of them were stored as
  // automatic.
  CollectControlPoints(images, {1}, to_ref, m);
  ASSERT_EQ(to_ref.size(), 4u);
  for (const ImageMatch& c : to_ref) {
    EXPECT_EQ(c.image1, 2);
    EXPECT_EQ(c.image2, 1) << "the reference is always the second image";
    EXPECT_TRUE(c.user_flag);
  }
  // Photo 2's end is the stored left one, 10, and the reference's end is the right one, 20.
  EXPECT_EQ(to_ref[0].x1, 10);
  EXPECT_EQ(to_ref[0].x2, 20);
}

// keeps_stored means that the stored list must survive whole; otherwise the new points replace the
// automatic ones and the user points are kept behind them.
struct StoreCase {
  const char* name;
  int user_points;
  int stored_auto;
  int new_points;
  bool keeps_stored;
};
// The stored list stays only with three user points and at least as many new points as stored
// automatic ones. In the third row 2 new points are fewer than 5, so the result is 2 new plus 3
// user points. With two user points or fewer the automatic ones are replaced in every row, even by
// nothing.
const StoreCase kStoreCases[] = {
    {"ThreeUserNotFewerNewKeepsStored", 3, 2, 2, true},
    {"ThreeUserMoreNewKeepsStored", 3, 2, 6, true},
    {"ThreeUserFewerNewReplaces", 3, 5, 2, false},
    {"TwoUserNewThenUser", 2, 5, 3, false},
    {"NoUserNewOnly", 0, 4, 1, false},
    {"NothingNewEmptiesAutomatic", 1, 3, 0, false},
};
class StoreRules : public ::testing::TestWithParam<StoreCase> {};
TEST_P(StoreRules, UserPointsDecide) {
  const StoreCase& c = GetParam();
  DataModel m;
  m.AppendImage(Photo(0));
  m.AppendImage(Photo(1));
  std::vector<MatchPoint> stored;
  // Left_X shows where a point came from: below 100 it is a stored automatic one, from 100 a
  // stored user one, from 500 a new one.
  for (int k = 0; k < c.stored_auto; ++k) stored.push_back(Point(k, k, k, k, 0));
  for (int k = 0; k < c.user_points; ++k) stored.push_back(Point(100 + k, 0, 0, 0, 1));
  ASSERT_TRUE(m.SetMatchPoints(Name(0), Name(1), stored));
  std::vector<ImageMatch> fresh;
  for (int k = 0; k < c.new_points; ++k) fresh.push_back(Match(0, 1, 500 + k, 1, 2, 3));
  fresh.push_back(Match(0, 1, 999, 9, 9, 9, true));  // user-flag records are never written
  // Distances are matched to the new records by position, so the list also has an entry for the
  // user record.
  const std::vector<float> distances(fresh.size(), 2.5f);

  StoreMatchPoints(Enabled(m), {}, fresh, &distances, m);
  std::vector<MatchPoint> got;
  ASSERT_EQ(m.GetMatchPoints(Name(0), Name(1), got), 1);
  if (c.keeps_stored) {
    ASSERT_EQ(got.size(), stored.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].Left_X, stored[k].Left_X);
    return;
  }
  // The exact size also proves that the user-flag record with 999 was dropped, including in the
  // row where it is the only new record.
  ASSERT_EQ(got.size(), static_cast<size_t>(c.new_points + c.user_points));
  for (int k = 0; k < c.new_points; ++k) {
    EXPECT_EQ(got[k].Left_X, 500 + k);
    EXPECT_EQ(got[k].SysOrUser, 0);
    EXPECT_EQ(got[k].Dist, 2.5f);
  }
  for (int k = 0; k < c.user_points; ++k) {
    EXPECT_EQ(got[c.new_points + k].Left_X, 100 + k) << "user points follow in stored order";
    EXPECT_EQ(got[c.new_points + k].SysOrUser, 1);
  }
}
INSTANTIATE_TEST_SUITE_P(All, StoreRules, ::testing::ValuesIn(kStoreCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(StoreMatchPoints, ShiftPairsUntouchedOthersWrittenReversedSwapped) {
  DataModel m;
  for (int i = 0; i < 3; ++i) m.AppendImage(Photo(i));
  ASSERT_TRUE(m.SetMatchPoints(Name(0), Name(2), {Point(1, 1, 1, 1)}));
  // The first and third matches touch photo 2, which is passed as a shift photo below; only the
  // second may be written.
  const std::vector<ImageMatch> fresh{Match(2, 0, 5, 5, 6, 6), Match(1, 0, 7, 8, 9, 10),
                                      Match(2, 1, 1, 1, 1, 1)};
  const std::vector<float> distances{4.0f};  // shorter than the list: the rest get 0

  StoreMatchPoints(Enabled(m), {2}, fresh, &distances, m);
  std::vector<MatchPoint> got;
  ASSERT_EQ(m.GetMatchPoints(Name(0), Name(2), got), 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Left_X, 1) << "pairs with the shift photo are never written";
  // 0 means that no record exists for the pair, whereas an existing one gives 1.
  EXPECT_EQ(m.GetMatchPoints(Name(1), Name(2), got), 0);
  ASSERT_EQ(m.GetMatchPoints(Name(0), Name(1), got), 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Left_X, 9) << "a reversed match is stored with its ends exchanged";
  EXPECT_EQ(got[0].Left_Y, 10);
  EXPECT_EQ(got[0].Right_X, 7);
  // The stored match is at position 1 of the list while the only distance is at position 0, so it
  // gets 0 and not 4.
  EXPECT_EQ(got[0].Dist, 0.0f);
}

// Photos 0-1 and 1-2 overlap, 0-2 do not: the matcher's pairs keep no record for 0-2, also
// where an earlier matching had stored automatic points there, and the report has no weak pair.
TEST(StoreMatchPoints, PairsLeftWithoutPointsKeepNoRecord) {
  DataModel m;
  for (int i = 0; i < 3; ++i) m.AppendImage(Photo(i));
  ASSERT_TRUE(m.SetMatchPoints(Name(0), Name(2), {Point(1, 1, 1, 1), Point(2, 2, 2, 2)}));
  std::vector<ImageMatch> fresh;
  // Four points a pair are enough not to be weak, so any weak pair in the report would have to
  // come from 0-2.
  for (int k = 0; k < 4; ++k) {
    fresh.push_back(Match(0, 1, 10 + k, 20 + 3 * k, 30 + k, 40 + 5 * k));
    fresh.push_back(Match(1, 2, 50 + k, 60 + 3 * k, 70 + k, 80 + 5 * k));
  }

  StoreMatchPoints(Enabled(m), {}, fresh, nullptr, m);
  std::vector<MatchPoint> got;
  EXPECT_EQ(m.GetMatchPoints(Name(0), Name(2), got), 0) << "the old automatic points went";
  ASSERT_EQ(m.GetMatchPoints(Name(1), Name(2), got), 1);
  EXPECT_EQ(got.size(), 4u);

  std::vector<std::vector<int32_t>> groups;
  std::vector<ImageIndexPair> weak;
  std::vector<int32_t> orphaned;
  ComputeConnectInfo(m, groups, weak, orphaned);
  // The text after the check is evaluated only when it fails, so weak[0] isn't touched while the
  // list is empty.
  EXPECT_TRUE(weak.empty()) << weak.size() << " weak, first " << weak[0].first << "-"
                            << weak[0].second;
  EXPECT_TRUE(orphaned.empty());
  // Photos 0 and 2 share no points but still belong to one group, through photo 1.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].size(), 3u);
}

TEST(CeilFloor, PolarPhotosJoinedToHorizonPhotos) {
  OptimizerParams P;
  P.image_count = 4;
  // 80 and -75 count as polar and 10 as horizon, while 50 is neither. Of the candidates only (0,
  // 1) and (1, 3) join a polar photo to a horizon one; (0, 3) joins two polar photos and is left
  // out.
  P.res_pitch = {80, 10, 50, -75};
  const std::vector<ImageMatch> candidates{Match(0, 1, 0, 0, 0, 0), Match(0, 2, 0, 0, 0, 0),
                                           Match(1, 3, 0, 0, 0, 0), Match(2, 3, 0, 0, 0, 0),
                                           Match(0, 3, 0, 0, 0, 0)};
  std::vector<ImageMatch> out{Match(9, 9, 0, 0, 0, 0)};
  CollectCeilFloorMatches(P, candidates, out);
  // Matches are appended: the (9, 9) record already in the list stays first, which makes three.
  // The polar photo may be either end.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].image2, 1);
  EXPECT_EQ(out[2].image1, 1);
  EXPECT_EQ(out[2].image2, 3);
}

TEST(Connectivity, GroupsWeakPairsOrphansAndNeighbours) {
  DataModel m;
  for (int i = 0; i < 5; ++i) m.AppendImage(Photo(i));
  const std::vector<MatchPoint> three{Point(1, 1, 1, 1), Point(2, 2, 2, 2), Point(3, 3, 3, 3)};
  ASSERT_TRUE(m.SetMatchPoints(Name(0), Name(1), three));
  ASSERT_TRUE(m.SetMatchPoints(Name(3), Name(2), three));
  // A single point makes the pair weak, and a weak pair doesn't join groups: 0-1 and 2-3 stay
  // apart although 1-2 has a record.
  ASSERT_TRUE(m.SetMatchPoints(Name(1), Name(2), {Point(5, 5, 5, 5)}));

  std::vector<std::vector<int32_t>> groups;
  std::vector<ImageIndexPair> weak;
  std::vector<int32_t> orphaned;
  ComputeConnectInfo(m, groups, weak, orphaned);
  ASSERT_EQ(groups.size(), 2u) << "two pairs linked only to each other are two groups";
  EXPECT_EQ(groups[0], (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(groups[1], (std::vector<int32_t>{2, 3}));
  ASSERT_EQ(weak.size(), 1u);
  EXPECT_EQ(weak[0], ImageIndexPair(1, 2));
  // Photo 4 has no record with any other photo, so it is orphaned and forms no group of its own.
  EXPECT_EQ(orphaned, (std::vector<int32_t>{4}));

  // The weak neighbour 2 isn't listed. Photo 2 below finds photo 3 even though that pair was
  // stored with 3 first.
  EXPECT_EQ(GetAdjacentImages(1, m), (std::vector<int32_t>{0}));
  EXPECT_EQ(GetAdjacentImages(2, m), (std::vector<int32_t>{3}));
  EXPECT_TRUE(GetAdjacentImages(4, m).empty());
}

TEST(Connectivity, GroupsGrowAlongLaterPairs) {
  std::vector<std::vector<int32_t>> groups;
  // The last pair, 1-2, bridges two groups that already exist, and they must merge into one. Photo
  // 4 is passed as orphaned and appears in no group.
  BuildImageGroups(5, {{0, 1}, {2, 3}, {1, 2}}, {4}, groups);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], (std::vector<int32_t>{0, 1, 2, 3}));

  groups.clear();
  // Here 1-5 comes after the other group has grown to 2, 3, 4, and must still extend the first
  // group instead of opening a third.
  BuildImageGroups(6, {{0, 1}, {2, 3}, {3, 4}, {1, 5}}, {}, groups);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (std::vector<int32_t>{0, 1, 5}));
  EXPECT_EQ(groups[1], (std::vector<int32_t>{2, 3, 4}));
}

TEST(ListHelpers, ContainsDifferenceSameSet) {
  EXPECT_TRUE(ListContains({1, 2}, 2));
  EXPECT_FALSE(ListContains({}, 2));
  // The order of the first list is kept, 3 before 2, so the result isn't sorted.
  EXPECT_EQ(ListDifference({3, 1, 2}, {1}), (std::vector<int32_t>{3, 2}));
  EXPECT_TRUE(SameIntSet({1, 2}, {2, 1}));
  EXPECT_FALSE(SameIntSet({1, 2}, {2}));
  EXPECT_TRUE(SameIntSet({}, {}));
}

TEST(MatchPointErrors, UnknownPhotoIsAnImageNameError) {
  DataModel m;
  m.AppendImage(Photo(0));
  // The list is built by hand, since one taken from the model could not contain an unknown photo.
  // Match points are looked up by file name, so the pair of photos 0 and 7 has to fail there.
  std::vector<SourceImage> images{Photo(0), Photo(7)};  // photo 7 is not in the model
  std::vector<ImageMatch> out;
  try {
    // A normal return runs into FAIL, and an exception of another type isn't caught here, so
    // neither can pass for the expected error.
    CollectAllControlPoints(images, {}, m, out);
    FAIL() << "an unknown photo must throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "image name error");
  }
}

}  // namespace
