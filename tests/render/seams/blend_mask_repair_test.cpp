/*
 * Tests the check that finds faulty pixels in a set of blend masks and the two fills that repair
 * missed ones. CheckBlendMasks compares ownership with photo coverage and writes a map: 0 for
 * good, half value for redundant, full value for missed. Both fills read that map and write new
 * owners into the blend masks in place, so the check has to run after the masks are set up and
 * before a fill. Each fill reports whether no missed pixel is left, and the printed text is
 * compared as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/pixels/render_pixels.h"
#include "render/seams/blend_mask_repair.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/support/stage_test_support.h"

namespace {

using VQ::Render::CheckBlendMasks;
using VQ::Render::FillMissedFromImages;
using VQ::Render::FillMissedFromMasks;
using VQ::Render::FullValue;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::Stages::Quiet;

template <class T>
using Masks = std::vector<vigra::BasicImage<T>>;


// Three photos over a 12 x 8 map: photo 0 covers columns 0..5, photo 1 columns 4..9, photo 2
// everything; blend masks split the map at columns 4 and 8 (photo 0, 1, 2).
template <class T>
struct Scene {
  static constexpr int kW = 12, kH = 8;
  // Both vectors are indexed by photo number. reference[i] is full where photo i has content,
  // blend[i] is full where photo i is chosen for the output.
  Masks<T> reference, blend;
  std::vector<vigra::BasicImage<vigra::RGBValue<T>>> photos;
  vigra::BasicImage<T> badMap{kW, kH};
  Scene() {
    const T full = FullValue<T>();
    for (int i = 0; i < 3; ++i) {
      reference.emplace_back(kW, kH, T(0));
      blend.emplace_back(kW, kH, T(0));
      photos.emplace_back(kW, kH, vigra::RGBValue<T>(T(100 + 10 * i)));
    }
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (x <= 5) reference[0](x, y) = full;
        if (x >= 4 && x <= 9) reference[1](x, y) = full;
        reference[2](x, y) = full;
        // Columns 0 to 3 go to photo 0, 4 to 7 to photo 1 and 8 to 11 to photo 2, so each pixel
        // has one owner that also covers it. A fresh scene passes the check, and a test then
        // breaks just the pixels it names.
        blend[x < 4 ? 0 : x < 8 ? 1 : 2](x, y) = full;
      }
  }
  // True means something is bad, the opposite sense of the fills, where true means nothing is left
  // to repair. It refreshes badMap, so call it again after changing a mask.
  bool Check() { return CheckBlendMasks<T>(reference, blend, badMap); }
};

template <class T>
class BlendMaskRepair : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(BlendMaskRepair, SampleTypes);

TYPED_TEST(BlendMaskRepair, AnExactPartitionIsGoodAndPrintsNothing) {
  using T = TypeParam;
  Scene<T> s;
  s.badMap = vigra::BasicImage<T>(Scene<T>::kW, Scene<T>::kH, T(9));
  // Starts at the opposite of the expected answer, so a result that was not assigned would fail.
  bool bad = true;
  EXPECT_EQ(Quiet([&] { bad = s.Check(); }), "");
  EXPECT_FALSE(bad);
  EXPECT_EQ(VQ::Test::RenderCpu::CountValue(s.badMap, T(0)), long(Scene<T>::kW * Scene<T>::kH))
      << "the whole map is rewritten";
}

TYPED_TEST(BlendMaskRepair, ARedundantPixelIsHalfAndNoFillChangesIt) {
  using T = TypeParam;
  Scene<T> s;
  s.blend[0](5, 3) = FullValue<T>();  // photo 1 owns it too
  bool bad = false;
  EXPECT_EQ(Quiet([&] { bad = s.Check(); }), "\t\t[BAD BLEND_MASK]redundant!\n");
  EXPECT_TRUE(bad);
  EXPECT_EQ(s.badMap(5, 3), T(FullValue<T>() / 2));
  EXPECT_EQ(VQ::Test::RenderCpu::CountValue(s.badMap, T(0)), long(Scene<T>::kW * Scene<T>::kH - 1));
  const Masks<T> before = s.blend;
  bool filled = false;
  // A redundant pixel does not count as missed, so the fill has no work and reports success
  // although the map still marks the pixel.
  Quiet([&] { filled = FillMissedFromMasks<T>(s.reference, s.badMap, s.blend); });
  EXPECT_TRUE(filled) << "nothing was missed";
  Quiet([&] { FillMissedFromImages<T>(s.reference, s.photos, s.badMap, s.blend); });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameImage(before[i], s.blend[i])) << i;
}

TYPED_TEST(BlendMaskRepair, MissedPixelsAreFullAndBothKindsArePrinted) {
  using T = TypeParam;
  Scene<T> s;
  s.blend[1](6, 2) = 0;                // missed: covered by photos 1 and 2
  s.blend[2](11, 7) = 0;               // missed
  // Column 3 belongs to photo 0, and photo 2 covers the whole map, so this gives the pixel a
  // second owner.
  s.blend[2](3, 3) = FullValue<T>();   // redundant
  for (auto& m : s.reference) m(6, 6) = 0;
  s.blend[1](6, 6) = 0;                // nobody covers it: not missed
  bool bad = false;
  // One line is printed per kind of fault, not per pixel: two pixels are missed, yet "missed"
  // appears once, ahead of "redundant".
  EXPECT_EQ(Quiet([&] { bad = s.Check(); }),
            "\t\t[BAD BLEND_MASK]missed!\n\t\t[BAD BLEND_MASK]redundant!\n");
  EXPECT_TRUE(bad);
  EXPECT_EQ(s.badMap(6, 2), FullValue<T>());
  EXPECT_EQ(s.badMap(11, 7), FullValue<T>());
  EXPECT_EQ(s.badMap(6, 6), T(0));
  EXPECT_EQ(s.badMap(3, 3), T(FullValue<T>() / 2));
  // Three reference masks against two blend masks: differing counts are refused with an exception.
  // badMap serves here merely as an image of the right size.
  EXPECT_THROW(CheckBlendMasks<T>(s.reference, Masks<T>(2, s.badMap), s.badMap),
               std::invalid_argument);
}

TYPED_TEST(BlendMaskRepair, ASingleCovererTakesThePixelWhateverItsNeighbours) {
  using T = TypeParam;
  Scene<T> s;
  // The hole is 3 x 3, so its middle pixel (1, 2) starts with no owned neighbour at all. It must
  // be filled even so, because a lone candidate needs no votes.
  for (int y = 1; y <= 3; ++y)
    for (int x = 0; x <= 2; ++x) s.blend[0](x, y) = 0;  // a hole in photo 0's part
  // Photo 2 normally covers the whole map and would be a second candidate in the hole. Cutting it
  // back to columns 8 and up leaves photo 0 alone there.
  s.reference[2] = vigra::BasicImage<T>(Scene<T>::kW, Scene<T>::kH, T(0));
  for (int y = 0; y < Scene<T>::kH; ++y)
    for (int x = 8; x < Scene<T>::kW; ++x) s.reference[2](x, y) = FullValue<T>();
  Quiet([&] { s.Check(); });
  bool filled = false;
  const std::string out =
      Quiet([&] { filled = FillMissedFromMasks<T>(s.reference, s.badMap, s.blend); });
  EXPECT_TRUE(filled);
  EXPECT_EQ(out, "\t\t[the bad_pts_nums are [9->0] after the Fill oper\n]");
  for (int y = 1; y <= 3; ++y)
    for (int x = 0; x <= 2; ++x) EXPECT_EQ(s.blend[0](x, y), FullValue<T>()) << x << "," << y;
}

// A missed pixel at (5, 4), covered by photos 1 and 2, whose 3 x 3 block holds `first` pixels
// of blend mask 1 and `second` of blend mask 2 at the given positions.
template <class T>
Scene<T> VoteScene(const std::vector<std::pair<int, int>>& ofOne,
                   const std::vector<std::pair<int, int>>& ofTwo) {
  Scene<T> s;
  for (auto& m : s.reference) m = vigra::BasicImage<T>(Scene<T>::kW, Scene<T>::kH, T(0));
  for (auto& m : s.blend) m = vigra::BasicImage<T>(Scene<T>::kW, Scene<T>::kH, T(0));
  // The pixel at (5, 4) is the one place with coverage. The voting pixels have an owner but no
  // coverage, so they do not add to the missed count, which later tests expect to be 1.
  s.reference[1](5, 4) = s.reference[2](5, 4) = FullValue<T>();
  for (auto [dx, dy] : ofOne) s.blend[1](5 + dx, 4 + dy) = FullValue<T>();
  for (auto [dx, dy] : ofTwo) s.blend[2](5 + dx, 4 + dy) = FullValue<T>();
  // The map is made last, once the masks are final. A test that changes masks afterwards must run
  // the check again.
  Quiet([&] { s.Check(); });
  return s;
}

TYPED_TEST(BlendMaskRepair, TiedVotesGoToTheFirstCandidate) {
  using T = TypeParam;
  // Three votes each, from the row above for photo 1 and the row below for photo 2; the lower
  // photo number wins.
  Scene<T> s = VoteScene<T>({{-1, -1}, {0, -1}, {1, -1}}, {{-1, 1}, {0, 1}, {1, 1}});
  ASSERT_EQ(s.badMap(5, 4), FullValue<T>());
  Quiet([&] { EXPECT_TRUE(FillMissedFromMasks<T>(s.reference, s.badMap, s.blend)); });
  EXPECT_EQ(s.blend[1](5, 4), FullValue<T>());
  EXPECT_EQ(s.blend[2](5, 4), T(0));
  // One more vote for photo 2 wins it.
  Scene<T> t = VoteScene<T>({{-1, -1}, {0, -1}, {1, -1}}, {{-1, 1}, {0, 1}, {1, 1}, {1, 0}});
  Quiet([&] { FillMissedFromMasks<T>(t.reference, t.badMap, t.blend); });
  EXPECT_EQ(t.blend[2](5, 4), FullValue<T>());
  EXPECT_EQ(t.blend[1](5, 4), T(0));
}

TYPED_TEST(BlendMaskRepair, DirectNeighboursVoteOnlyInTheMaskFill) {
  using T = TypeParam;
  const std::vector<std::pair<int, int>> direct{{0, -1}, {-1, 0}};
  // Photo 1 owns (5, 3) and (4, 4), photo 2 owns (6, 4), and none of these touches (5, 4)
  // diagonally. The image fill thus finds no votes, while the mask fill counts two against one.
  Scene<T> s = VoteScene<T>(direct, {{1, 0}});
  bool filled = true;
  const std::string out = Quiet(
      [&] { filled = FillMissedFromImages<T>(s.reference, s.photos, s.badMap, s.blend); });
  EXPECT_FALSE(filled) << "no candidate owns a diagonal neighbour";
  EXPECT_EQ(out, "\t\t[the bad_pts_nums are [1->1] after the Fill oper\n]");
  EXPECT_EQ(s.blend[1](5, 4), T(0));
  EXPECT_EQ(s.blend[2](5, 4), T(0));
  // The failed image fill must leave the point marked as missed, since this second fill uses the
  // same map without a new check.
  Quiet([&] { EXPECT_TRUE(FillMissedFromMasks<T>(s.reference, s.badMap, s.blend)); });
  EXPECT_EQ(s.blend[1](5, 4), FullValue<T>());
}

TYPED_TEST(BlendMaskRepair, TheImageFillPrefersTheSmoothCandidate) {
  using T = TypeParam;
  // Both candidates own two diagonal neighbours; photo 2's are much brighter than the pixel,
  // photo 1's as bright: 2 * |F - 0| beats 2 * |F - step| for photo 2's step.
  Scene<T> s = VoteScene<T>({{-1, -1}, {1, 1}}, {{1, -1}, {-1, 1}});
  for (int y = 0; y < Scene<T>::kH; ++y)
    for (int x = 0; x < Scene<T>::kW; ++x) s.photos[2](x, y) = vigra::RGBValue<T>(T(10));
  // These are the two diagonal neighbours photo 2 owns. They are raised to half value against 10
  // at the centre, while photo 1 stays flat at 110 and has a step of 0.
  s.photos[2](6, 3) = s.photos[2](4, 5) = vigra::RGBValue<T>(T(FullValue<T>() / 2));
  Quiet([&] { EXPECT_TRUE(FillMissedFromImages<T>(s.reference, s.photos, s.badMap, s.blend)); });
  EXPECT_EQ(s.blend[1](5, 4), FullValue<T>());
  EXPECT_EQ(s.blend[2](5, 4), T(0));
}

TYPED_TEST(BlendMaskRepair, AnUnassignablePointEndsTheFillAfterOnePass) {
  using T = TypeParam;
  // No votes is not treated as a tie: neither candidate is taken. The unchanged count, 1 before
  // and 1 after, must end the fill with false and not start another pass.
  Scene<T> s = VoteScene<T>({}, {});  // two candidates, no votes at all
  bool filled = true;
  const std::string out =
      Quiet([&] { filled = FillMissedFromMasks<T>(s.reference, s.badMap, s.blend); });
  EXPECT_FALSE(filled);
  EXPECT_EQ(out, "\t\t[the bad_pts_nums are [1->1] after the Fill oper\n]");
}

TYPED_TEST(BlendMaskRepair, FillsCountInLaterVotes) {
  using T = TypeParam;
  // Missed (5, 4) and (6, 4), both covered by photos 1 and 2. (5, 4) goes to photo 1 (one vote
  // to none); that fill ties (6, 4) at one vote each, so photo 1 takes it too.
  Scene<T> s = VoteScene<T>({{-1, 0}}, {{2, -1}});
  // Offset (2, -1) is (7, 3), outside the block around (5, 4) but diagonal to (6, 4). If the first
  // fill did not count, (6, 4) would stand at none against one and go to photo 2.
  s.reference[1](6, 4) = s.reference[2](6, 4) = FullValue<T>();
  // VoteScene made its map before (6, 4) gained coverage. Without this second check the fill would
  // see one missed point and not the two expected below.
  Quiet([&] { s.Check(); });
  std::string out;
  out = Quiet([&] { EXPECT_TRUE(FillMissedFromMasks<T>(s.reference, s.badMap, s.blend)); });
  EXPECT_EQ(out, "\t\t[the bad_pts_nums are [2->0] after the Fill oper\n]");
  EXPECT_EQ(s.blend[1](5, 4), FullValue<T>());
  EXPECT_EQ(s.blend[1](6, 4), FullValue<T>());
  EXPECT_EQ(s.blend[2](6, 4), T(0));
}

}  // namespace
