// Mosaic masks of hand-made 64 x 32 RGBA working images: the cut lands where the two images
// agree, every covered pixel ends in exactly one mask, an overlap of one row is not cut, and the
// fill gives missed pixels away by their neighbours or leaves an island it cannot decide.
#include "render/video2/mosaic_masks_rgba.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/seams/grid_maxflow.h"
#include "support/stdout_capture.h"

namespace {

using VQ::Test::CaptureStdout;
using VQ::Video::ByteMasks;
using VQ::Video::RgbaImages;

constexpr int W = 64, H = 32;

// A deterministic colour noise of the world both images show.
std::uint8_t Noise(int x, int y, int c) {
  std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^
                    std::uint32_t(c + 1) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return std::uint8_t(h & 0xff);
}

struct Image {
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(W * H * 4, 0);
  std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(W * H, 0);
  std::uint8_t* px(int x, int y) { return &rgba[(y * W + x) * 4]; }
  // Covered pixels get `colour`(x, y, c) and alpha 255; the mask starts as the coverage.
  template <class Cover, class Colour>
  void Paint(Cover cover, Colour colour) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        if (!cover(x, y)) continue;
        for (int c = 0; c < 3; ++c) px(x, y)[c] = colour(x, y, c);
        px(x, y)[3] = 255;
        mask[y * W + x] = 255;
      }
  }
};

struct Set {
  std::vector<Image> images;
  RgbaImages rgba() {
    RgbaImages r;
    for (Image& i : images) r.push_back(i.rgba.data());
    return r;
  }
  ByteMasks masks() {
    ByteMasks m;
    for (Image& i : images) m.push_back(i.mask.data());
    return m;
  }
  int Claims(int x, int y) const {
    int n = 0;
    for (const Image& i : images) n += i.mask[y * W + x] == 255;
    return n;
  }
  bool Covered(int x, int y) const {
    for (const Image& i : images)
      if (i.rgba[(y * W + x) * 4 + 3] == 255) return true;
    return false;
  }
};

// A covers columns 0..39, B columns 24..63, both rows 2..28; in the overlap B is brighter by 90
// except in the stripe of columns 30..33, where both show the same pixels. (A rectangle's last
// row and column stay outside its graph: overlaps that reach the image border are not cut
// there.)
Set StripePair() {
  Set s;
  s.images.resize(2);
  s.images[0].Paint([](int x, int y) { return x < 40 && y >= 2 && y <= 28; }, Noise);
  s.images[1].Paint([](int x, int y) { return x >= 24 && y >= 2 && y <= 28; },
                    [](int x, int y, int c) {
                      return x >= 30 && x <= 33 ? Noise(x, y, c)
                                                : std::uint8_t((Noise(x, y, c) + 90) % 256);
                    });
  return s;
}

TEST(MosaicMasksRgba, TwoImagesAreCutInsideTheStripeWhereTheyAgree) {
  Set s = StripePair();
  bool ok = false;
  const std::string out =
      CaptureStdout([&] { ok = VQ::Video::ComputeMosaicMasksRGBA(s.rgba(), s.masks(), W, H); });
  EXPECT_TRUE(ok) << out;
  EXPECT_NE(out.find("[Mosaic_Mask calc] Get smart-seam in [0, 1]"), std::string::npos) << out;
  for (int y = 2; y <= 28; ++y) {
    // A keeps a run of columns from 0, B the rest: one switch per row, inside the stripe.
    int firstB = -1;
    for (int x = 0; x < W; ++x) {
      ASSERT_EQ(s.Claims(x, y), 1) << x << "," << y;
      const bool b = s.images[1].mask[y * W + x] == 255;
      if (b && firstB < 0) firstB = x;
      if (firstB >= 0) {
        ASSERT_TRUE(b) << "A again at " << x << "," << y;
      }
    }
    EXPECT_GE(firstB, 31) << "row " << y;
    EXPECT_LE(firstB, 34) << "row " << y;
  }
}

// Transparent pixels inside the overlap make every edge touching them uncuttable: many rows of
// paths carry the largest capacity, and the cut still finds the stripe.
TEST(MosaicMasksRgba, UncuttableEdgesAroundHolesLeaveTheCutInTheStripe) {
  Set s = StripePair();
  for (Image& i : s.images)
    for (int y = 1; y < H; y += 3)
      for (int x : {26, 37}) {
        i.px(x, y)[3] = 0;
        i.mask[y * W + x] = 0;
      }
  CaptureStdout([&] { VQ::Video::ComputeMosaicMasksRGBA(s.rgba(), s.masks(), W, H); });
  for (int y = 2; y <= 28; ++y) {
    for (int x = 0; x < W; ++x)
      if (s.Covered(x, y)) {
        ASSERT_EQ(s.Claims(x, y), 1) << x << "," << y;
      }
    EXPECT_EQ(s.images[0].mask[y * W + 29], 255) << "row " << y;
    EXPECT_EQ(s.images[1].mask[y * W + 34], 255) << "row " << y;
  }
}

// Three images of different brightness that overlap pairwise and all three in the middle.
Set ThreeOverlapping() {
  Set s;
  s.images.resize(3);
  s.images[0].Paint([](int x, int y) { return x < 36 && y < 22; }, Noise);
  s.images[1].Paint([](int x, int y) { return x >= 20 && y < 26; },
                    [](int x, int y, int c) { return std::uint8_t(Noise(x, y, c) / 2 + 40); });
  s.images[2].Paint([](int x, int y) { return y >= 12 && x >= 8 && x < 56; },
                    [](int x, int y, int c) { return std::uint8_t(255 - Noise(x, y, c)); });
  return s;
}

TEST(MosaicMasksRgba, ThreeOverlappingImagesLeaveEveryCoveredPixelInOneMask) {
  Set s = ThreeOverlapping();
  std::vector<std::uint8_t> check(W * H, 9);
  CaptureStdout([&] {
    EXPECT_TRUE(VQ::Video::ComputeMosaicMasksRGBA(s.rgba(), s.masks(), W, H));
    EXPECT_FALSE(VQ::Video::CheckBlendMasksRGBA(s.rgba(), s.masks(), W, H, check.data()));
  });
  EXPECT_EQ(check, std::vector<std::uint8_t>(W * H, 0)) << "no pixel redundant or missed";
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) EXPECT_EQ(s.Claims(x, y), s.Covered(x, y) ? 1 : 0);
}

// Seams kept between calls: after one image changed, only its pairs are cut again, and the
// masks are those a computation from scratch makes of the new images.
TEST(MosaicMasksRgba, KeptSeamsCutOnlyThePairsOfAChangedImage) {
  Set s = ThreeOverlapping();
  VQ::Video::MosaicSeams seams;
  CaptureStdout([&] {
    seams.Update(s.rgba(), W, H, {1, 1, 1});
    EXPECT_EQ(seams.pairsCut(), 3);
    seams.Update(s.rgba(), W, H, {0, 0, 0});
    EXPECT_EQ(seams.pairsCut(), 0);
  });
  // Image 2 moves down and changes its colours.
  Image moved;
  moved.Paint([](int x, int y) { return y >= 16 && x >= 4 && x < 60; },
              [](int x, int y, int c) { return std::uint8_t(Noise(x + 1, y, c) / 3); });
  s.images[2] = moved;
  Set scratch = s;
  std::string out = CaptureStdout([&] {
    seams.Update(s.rgba(), W, H, {0, 0, 1});
    EXPECT_TRUE(seams.Apply(s.rgba(), s.masks(), W, H));
    EXPECT_TRUE(VQ::Video::ComputeMosaicMasksRGBA(scratch.rgba(), scratch.masks(), W, H));
  });
  EXPECT_EQ(seams.pairsCut(), 2) << out;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.images[i].mask, scratch.images[i].mask) << i;
  EXPECT_THROW(seams.Update(s.rgba(), W, H, {1, 1}), std::invalid_argument);
}

// Rows 0..15 and rows 15..31: the common box is one row high, so there is no seam; both masks
// keep the row, the check calls it redundant, and the fill leaves it.
TEST(MosaicMasksRgba, ASingleRowOverlapIsNotCut) {
  Set s;
  s.images.resize(2);
  s.images[0].Paint([](int, int y) { return y <= 15; }, Noise);
  s.images[1].Paint([](int, int y) { return y >= 15; }, Noise);
  bool ok = false;
  const std::string out =
      CaptureStdout([&] { ok = VQ::Video::ComputeMosaicMasksRGBA(s.rgba(), s.masks(), W, H); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out.find("Get smart-seam"), std::string::npos) << out;
  EXPECT_NE(out.find("[BAD BLEND_MASK]redundant!"), std::string::npos) << out;
  EXPECT_EQ(out.find("[BAD BLEND_MASK]missed!"), std::string::npos) << out;
  for (int x = 0; x < W; ++x) EXPECT_EQ(s.Claims(x, 15), 2) << x;
  EXPECT_EQ(s.Claims(3, 14), 1);
  EXPECT_EQ(s.Claims(3, 16), 1);
}

TEST(MosaicMasksRgba, MissedPixelsGoToTheirOnlyCandidateOrToTheNeighboursMajority) {
  Set s;
  s.images.resize(2);
  s.images[0].Paint([](int x, int) { return x < 40; }, Noise);
  s.images[1].Paint([](int x, int) { return x >= 24; }, Noise);
  // The overlap split at column 32; (5, 5) has only A, (33, 9) both, with B's mask around it.
  for (int y = 0; y < H; ++y)
    for (int x = 24; x < 40; ++x) s.images[x < 32 ? 1 : 0].mask[y * W + x] = 0;
  s.images[0].mask[5 * W + 5] = 0;
  s.images[1].mask[9 * W + 33] = 0;
  std::vector<std::uint8_t> check(W * H);
  const std::string out = CaptureStdout([&] {
    ASSERT_TRUE(VQ::Video::CheckBlendMasksRGBA(s.rgba(), s.masks(), W, H, check.data()));
    EXPECT_TRUE(VQ::Video::FillMissedBlendMasks(s.rgba(), check.data(), s.masks(), W, H));
  });
  EXPECT_EQ(check[5 * W + 5], 255);
  EXPECT_EQ(check[9 * W + 33], 255);
  EXPECT_NE(out.find("[BAD BLEND_MASK]missed!"), std::string::npos) << out;
  EXPECT_NE(out.find("[the bad_pts_nums are [2->0] after the Fill oper]"), std::string::npos)
      << out;
  EXPECT_EQ(s.images[0].mask[5 * W + 5], 255) << "the only candidate";
  EXPECT_EQ(s.images[1].mask[9 * W + 33], 255) << "B holds the neighbourhood";
  EXPECT_EQ(s.images[0].mask[9 * W + 33], 0);
}

// Both images cover a 5 x 5 island that no mask claims and nothing else around it covers: no
// candidate gets a vote, the pass gives nothing away, and the count stays in the log.
TEST(MosaicMasksRgba, AnIsolatedMissedRegionStaysMissed) {
  Set s;
  s.images.resize(2);
  auto island = [](int x, int y) { return x >= 10 && x < 15 && y >= 10 && y < 15; };
  s.images[0].Paint(island, Noise);
  s.images[1].Paint(island, Noise);
  for (Image& i : s.images) std::fill(i.mask.begin(), i.mask.end(), 0);
  std::vector<std::uint8_t> check(W * H);
  bool filled = true;
  const std::string out = CaptureStdout([&] {
    VQ::Video::CheckBlendMasksRGBA(s.rgba(), s.masks(), W, H, check.data());
    filled = VQ::Video::FillMissedBlendMasks(s.rgba(), check.data(), s.masks(), W, H);
  });
  EXPECT_FALSE(filled);
  EXPECT_NE(out.find("[the bad_pts_nums are [25->25] after the Fill oper]"), std::string::npos)
      << out;
  EXPECT_EQ(s.Claims(12, 12), 0);
}

struct CostCase {
  const char* name;
  int dr, dg, db;       // colour difference at the first point
  bool transparent;     // the second point has no pixel in image b
  int32_t want;
};
const CostCase kCosts[] = {
    {"Identical", 0, 0, 0, false, 1},
    // int(0.299 * 10 + 0.587 * 20 + 0.114 * 30) = int(18.15): 18 + 0 + 1.
    {"WeightedDifference", 10, 20, 30, false, 19},
    {"Transparent", 0, 0, 0, true, VQ::Render::GridMaxFlow::kInfiniteCapacity},
};

TEST(MosaicMasksRgba, EdgeCostsWeighTheColourDifferenceOfBothPoints) {
  for (const CostCase& c : kCosts) {
    SCOPED_TRACE(c.name);
    Image a, b;
    a.Paint([](int, int) { return true; }, [](int, int, int) { return std::uint8_t(100); });
    b = a;
    b.px(5, 3)[0] = std::uint8_t(100 + c.dr);
    b.px(5, 3)[1] = std::uint8_t(100 + c.dg);
    b.px(5, 3)[2] = std::uint8_t(100 - c.db);
    if (c.transparent) b.px(6, 3)[3] = 0;
    // Points given relative to the rectangle's corner (4, 2).
    const IntRect rect{4, 2, 20, 20};
    EXPECT_EQ(VQ::Video::SeamEdgeCostRGBA(a.rgba.data(), b.rgba.data(), W, H, 1, 1, 2, 1, rect),
              c.want);
  }
}

// Fully overlapping images: no pixel is only one image's, so the border decides: the top row
// and left column are A's, the bottom row and right column of the graph B's; the rectangle's
// own last row and column are outside the graph and keep their label.
TEST(MosaicMasksRgba, WithoutOwnPixelsTheBorderTiesTheTerminals) {
  Image a;
  a.Paint([](int, int) { return true; }, Noise);
  Image b = a;
  std::vector<std::uint8_t> labels(W * H, 7);
  const IntRect rect{8, 4, 40, 24};
  VQ::Video::GraphCutSeamRGBA(a.rgba.data(), b.rgba.data(), W, H, labels.data(), rect);
  EXPECT_EQ(labels[4 * W + 8], 255);
  EXPECT_EQ(labels[4 * W + 30], 255) << "top row";
  EXPECT_EQ(labels[20 * W + 8], 255) << "left column";
  EXPECT_EQ(labels[23 * W + 39], 7) << "the last graph pixel is the sink's";
  EXPECT_EQ(labels[23 * W + 20], 7) << "bottom row";
  EXPECT_EQ(labels[24 * W + 20], 7) << "outside the graph";
  EXPECT_EQ(labels[10 * W + 40], 7) << "outside the graph";

  // The box helper finds the same rectangle's overlap itself when given none.
  std::vector<std::uint8_t> found(W * H, 0);
  VQ::Video::GraphCutSeamRGBAInBox(a.rgba.data(), b.rgba.data(), W, H, IntRect{0, 0, 0, 0},
                                   found.data());
  EXPECT_EQ(found[0], 255);
  EXPECT_EQ(found[(H - 2) * W + W - 2], 0);
  IntRect box{W + 1, H + 1, -1, -1};
  ASSERT_TRUE(VQ::Video::FindOverlapBoxRGBA(a.rgba.data(), b.rgba.data(), W, H, box));
  EXPECT_EQ(box.x0, 0);
  EXPECT_EQ(box.x1, W - 1);
  EXPECT_EQ(box.y1, H - 1);
}

TEST(MosaicMasksRgba, RefusesListsThatDoNotMatch) {
  Set s = StripePair();
  ByteMasks one = s.masks();
  one.pop_back();
  EXPECT_THROW(VQ::Video::ComputeMosaicMasksRGBA(s.rgba(), one, W, H), std::invalid_argument);
  ByteMasks missing = s.masks();
  missing[1] = nullptr;
  EXPECT_THROW(VQ::Video::ComputeMosaicMasksRGBA(s.rgba(), missing, W, H), std::invalid_argument);
  EXPECT_THROW(VQ::Video::ComputeMosaicMasksRGBA(s.rgba(), s.masks(), 0, H),
               std::invalid_argument);
}

}  // namespace
