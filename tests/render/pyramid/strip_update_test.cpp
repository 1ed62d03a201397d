// Strip-wise pyramid update: the same accumulation pyramid as the whole-level driver, for any
// band height, on cached and in-memory levels, whatever stale content the working sets hold
// outside the photo's region.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/pyramid/pyramid_levels.h"
#include "render/pyramid/strip_update.h"
#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VQ::Test::RenderCpu;
using VQ::Render::AccumRgbOf;
using VQ::Render::FullValue;
using VQ::Render::WeightOf;
using VQ::Test::Exec::CaptureOutput;

template <class T>
using AccImg = vigra::BasicImage<AccumRgbOf<T>>;
template <class T>
using WImg = vigra::BasicImage<WeightOf<T>>;

// One photo's level 0: image, coverage and a soft blend mask inside `box`, zero outside.
template <class T>
struct Photo {
  RgbImg<T> image;
  MaskImg<T> coverage, blend;
};

template <class T>
Photo<T> MakePhoto(int w, int h, const IntRect& box, int seed) {
  Photo<T> p{RgbImg<T>(w, h), MaskImg<T>(w, h, T(0)), MaskImg<T>(w, h, T(0))};
  std::mt19937 rng(seed);
  const T full = FullValue<T>();
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      p.image(x, y) = vigra::RGBValue<T>(PatternSample<T>(x, y, 0, seed),
                                         PatternSample<T>(x, y, 1, seed),
                                         PatternSample<T>(x, y, 2, seed));
      // Mostly covered, a few holes and partial pixels; the blend mask a ramp across the box.
      const unsigned r = rng() % 16;
      p.coverage(x, y) = r == 0 ? T(0) : r == 1 ? T(full / 3) : full;
      const double ramp = double(x - box.x0 + 1) / (box.x1 - box.x0 + 1);
      p.blend(x, y) = p.coverage(x, y) == 0 ? T(0) : T(ramp * full);
    }
  return p;
}

template <class P>
void Scribble(vigra::BasicImage<P>& img, int seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      P v;
      if constexpr (std::is_arithmetic_v<P>) v = P(rng());
      else v = P(rng(), rng(), rng());
      img(x, y) = v;
    }
}

// The reference: the whole-level driver on in-memory levels.
template <class T>
void Reference(Photo<T> p, Pyramid<T>& pyr, const std::vector<uint32_t>& w,
               const std::vector<uint32_t>& h, bool wrap) {
  RgbImg<T> image2((w[0] + 1) / 2, (h[0] + 1) / 2);
  MaskImg<T> cov2(image2.width(), image2.height()), blend2(image2.width(), image2.height());
  AccumulatePhotoPyramid(p.image, image2, p.coverage, cov2, p.blend, blend2, pyr.acc, pyr.weights,
                         int(w.size()), w.data(), h.data(), wrap);
}

struct StripCase {
  const char* name;
  int bandRows;  // K; 0 for the level-0 height
  bool wrap;
  bool wholeRegion;  // the whole level instead of the photo's box
  bool cached;
  // 0: the blend mask covers the box; 1: a few pixels inside it, 2: a few at its right edge,
  // given as the blend region, with stale blend values everywhere else.
  int fewPixels;
};
const StripCase kCases[] = {
    {"SingleRowBands", 1, false, false, true, 0},
    {"ThreeRowBands", 3, false, false, true, 0},
    {"ThreeRowBandsWrap", 3, true, false, true, 0},
    {"OneBandPerLevel", 0, false, false, true, 0},
    {"OneBandPerLevelWrap", 0, true, true, true, 0},
    {"WholeRegionSevenRows", 7, true, true, true, 0},
    {"FewPixelsSingleRowBands", 1, false, false, true, 1},
    {"FewPixelsAtEdgeWrap", 3, true, false, true, 2},
    {"FewPixelsWholeRegionWrap", 7, true, true, true, 2},
};

// The blend region of a few-pixel case inside `box`.
IntRect FewPixels(const IntRect& box, int kind) {
  if (kind == 1) return IntRect{box.x0 + 5, box.y0 + 7, box.x0 + 12, box.y0 + 9};
  return IntRect{box.x1 - 3, box.y0 + 2, box.x1, box.y0 + 4};
}

bool Inside(const IntRect& r, int x, int y) {
  return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

// Level images (cached or in memory) with the photo's level 0 in set A and stale content in
// set B and in set A outside the box, as a previous photo leaves them.
template <class T, bool Cached>
struct Levels {
  template <class P>
  using Img = std::conditional_t<Cached, vigra::CachedFileImage<P>, vigra::BasicImage<P>>;
  Img<vigra::RGBValue<T>> imageA, imageB;
  Img<T> coverageA, coverageB, blendA, blendB;
  std::vector<Img<AccumRgbOf<T>>> acc;
  std::vector<Img<WeightOf<T>>> weights;
};

template <class P>
vigra::BasicImage<P> Convert(const vigra::BasicImage<P>& img, std::false_type) {
  return img;
}
template <class P>
vigra::CachedFileImage<P> Convert(const vigra::BasicImage<P>& img, std::true_type) {
  return ToCached(img);
}
template <class P>
vigra::BasicImage<P> Back(const vigra::BasicImage<P>& img) {
  return img;
}
template <class P>
vigra::BasicImage<P> Back(const vigra::CachedFileImage<P>& img) {
  return ToMemory(img);
}

template <class T, bool Cached>
void RunStrips(const Photo<T>& photo, const IntRect& box, Pyramid<T>& pyr,
               const std::vector<uint32_t>& w, const std::vector<uint32_t>& h,
               const StripCase& c) {
  using Tag = std::integral_constant<bool, Cached>;
  // Stale content everywhere the region leaves alone.
  Photo<T> staged = photo;
  RgbImg<T> image2((w[0] + 1) / 2, (h[0] + 1) / 2);
  MaskImg<T> cov2(image2.width(), image2.height()), blend2(image2.width(), image2.height());
  Scribble(image2, 3);
  Scribble(cov2, 4);
  Scribble(blend2, 5);
  if (!c.wholeRegion) {
    RgbImg<T> noise(w[0], h[0]);
    MaskImg<T> noiseMask(w[0], h[0]);
    Scribble(noise, 6);
    Scribble(noiseMask, 7);
    for (int y = 0; y < int(h[0]); ++y)
      for (int x = 0; x < int(w[0]); ++x)
        if (x < box.x0 || x > box.x1 || y < box.y0 || y > box.y1) {
          staged.image(x, y) = noise(x, y);
          staged.coverage(x, y) = noiseMask(x, y);
          staged.blend(x, y) = T(noiseMask(x, y) / 2 + 1);
        }
  }
  const IntRect region = c.wholeRegion ? VQ::Render::WholeLevel(w[0], h[0]) : box;
  const IntRect blendRegion = c.fewPixels ? FewPixels(box, c.fewPixels) : region;
  if (c.fewPixels) {
    MaskImg<T> noiseMask(w[0], h[0]);
    Scribble(noiseMask, 8);
    for (int y = 0; y < int(h[0]); ++y)
      for (int x = 0; x < int(w[0]); ++x)
        if (!Inside(blendRegion, x, y)) staged.blend(x, y) = T(noiseMask(x, y) / 2 + 1);
  }
  Levels<T, Cached> l{Convert(staged.image, Tag()),    Convert(image2, Tag()),
                      Convert(staged.coverage, Tag()), Convert(cov2, Tag()),
                      Convert(staged.blend, Tag()),    Convert(blend2, Tag()),
                      {},                              {}};
  for (std::size_t k = 0; k < w.size(); ++k) {
    l.acc.push_back(Convert(pyr.acc[k], Tag()));
    l.weights.push_back(Convert(pyr.weights[k], Tag()));
  }
  const int K = c.bandRows > 0 ? c.bandRows : int(h[0]);
  const int U = std::min(int(h[0]), 2 * K + 5);
  RgbImg<T> coarseImage(w[0], K), fineImage(w[0], U);
  MaskImg<T> coarseMask(w[0], K), fineMask(w[0], U);
  AccImg<T> accBand(w[0], U);
  WImg<T> weightBand(w[0], U);
  // The bands come as the executor leaves them: nothing in them may be read before a step
  // writes it, and the sum bands' rows below K are never cleared at all.
  Scribble(coarseImage, 9);
  Scribble(fineImage, 10);
  Scribble(coarseMask, 11);
  Scribble(fineMask, 12);
  Scribble(accBand, 13);
  Scribble(weightBand, 14);
  CaptureOutput([&] {
    UpdatePyramidStripwise(l.imageA, l.imageB, coarseImage, fineImage, l.coverageA, l.coverageB,
                           l.blendA, l.blendB, coarseMask, fineMask, l.acc, l.weights, accBand,
                           weightBand, int(w.size()), w.data(), h.data(), c.wrap, region,
                           blendRegion);
  });
  for (std::size_t k = 0; k < w.size(); ++k) {
    pyr.acc[k] = Back(l.acc[k]);
    pyr.weights[k] = Back(l.weights[k]);
  }
}

template <class T>
void CheckStripsEqualWhole(const StripCase& c) {
  BudgetScope budget(4 * kMiB);
  const int W = 203, H = 117;
  const int levels = VQ::Render::PanoramaPyramidLevels(W, H);
  std::vector<uint32_t> w, h;
  VQ::Render::PyramidLevelSizes(W, H, levels, w, h);
  // Photos in turn: each finds the one before's levels in the working sets. One box touches
  // the right edge, so with wrap it reaches the left edge's columns; the last starts at an odd
  // column near the left edge, and the first and last keep off the wrap on every level.
  const IntRect boxes[3] = {{40, 20, 150, 90}, {120, 0, 202, 60}, {7, 30, 61, 100}};
  Pyramid<T> want = StartedPyramid<T>(w, h, 11), got = want;
  for (int i = 0; i < 3; ++i) {
    Photo<T> photo = MakePhoto<T>(W, H, boxes[i], 20 + i);
    if (c.fewPixels) {
      // The reference sees the blend mask over those few pixels alone.
      const IntRect few = FewPixels(boxes[i], c.fewPixels);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          if (!Inside(few, x, y)) photo.blend(x, y) = T(0);
    }
    Reference(photo, want, w, h, c.wrap);
    if constexpr (sizeof(T) == 1) {
      if (!c.cached) {
        RunStrips<T, false>(photo, boxes[i], got, w, h, c);
        continue;
      }
    }
    RunStrips<T, true>(photo, boxes[i], got, w, h, c);
  }
  for (int k = 0; k < levels; ++k) {
    SCOPED_TRACE("level " + std::to_string(k));
    EXPECT_TRUE(SameImage(got.acc[k], want.acc[k]));
    EXPECT_TRUE(SameImage(got.weights[k], want.weights[k]));
  }
}

class StripUpdate : public ::testing::TestWithParam<StripCase> {};
TEST_P(StripUpdate, Rgb8) { CheckStripsEqualWhole<vigra::UInt8>(GetParam()); }
TEST_P(StripUpdate, Rgb16) { CheckStripsEqualWhole<vigra::UInt16>(GetParam()); }
INSTANTIATE_TEST_SUITE_P(All, StripUpdate, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The in-memory levels (8-bit) take the same band steps.
TEST(StripUpdateLevels, InMemoryLevelsEqualWhole) {
  CheckStripsEqualWhole<vigra::UInt8>(StripCase{"InMemory", 5, true, false, false, 0});
}

// A single level adds nothing, not even its own Gaussian value.
TEST(StripUpdateLevels, OneLevelAddsNothing) {
  using T = vigra::UInt8;
  const int W = 40, H = 30;
  std::vector<uint32_t> w{W}, h{H};
  const Photo<T> photo = MakePhoto<T>(W, H, IntRect{0, 0, W - 1, H - 1}, 3);
  Pyramid<T> want = StartedPyramid<T>(w, h, 5), got = want;
  RunStrips<T, true>(photo, IntRect{0, 0, W - 1, H - 1}, got, w, h,
                     StripCase{"", 4, false, true, true, 0});
  EXPECT_TRUE(SameImage(got.acc[0], want.acc[0]));
  EXPECT_TRUE(SameImage(got.weights[0], want.weights[0]));
}

// A photo with no region (it misses the render area) changes nothing.
TEST(StripUpdateLevels, EmptyRegionAddsNothing) {
  using T = vigra::UInt16;
  const int W = 64, H = 32;
  const int levels = VQ::Render::PanoramaPyramidLevels(W, H);
  std::vector<uint32_t> w, h;
  VQ::Render::PyramidLevelSizes(W, H, levels, w, h);
  std::vector<vigra::CachedFileImage<AccumRgbOf<T>>> acc;
  std::vector<vigra::CachedFileImage<WeightOf<T>>> weights;
  for (int k = 0; k < levels; ++k) {
    acc.emplace_back(w[k], h[k], AccumRgbOf<T>(7, 7, 7));
    weights.emplace_back(w[k], h[k], WeightOf<T>(3));
  }
  vigra::CachedFileImage<vigra::RGBValue<T>> a(W, H), b(W / 2, H / 2);
  vigra::CachedFileImage<T> ca(W, H, T(9)), cb(W / 2, H / 2), ba(W, H, T(9)), bb(W / 2, H / 2);
  RgbImg<T> coarse(W, 3), fine(W, 11);
  MaskImg<T> coarseMask(W, 3), fineMask(W, 11);
  AccImg<T> accBand(W, 11);
  WImg<T> weightBand(W, 11);
  const std::string out = CaptureOutput([&] {
    UpdatePyramidStripwise(a, b, coarse, fine, ca, cb, ba, bb, coarseMask, fineMask, acc, weights,
                           accBand, weightBand, levels, w.data(), h.data(), true,
                           VQ::Render::NoRegion(), VQ::Render::NoRegion());
  });
  for (int k = 0; k < levels; ++k) {
    EXPECT_EQ(CountValue(ToMemory(acc[k]), AccumRgbOf<T>(7, 7, 7)), long(w[k]) * h[k]);
    EXPECT_EQ(CountValue(ToMemory(weights[k]), WeightOf<T>(3)), long(w[k]) * h[k]);
  }
  // Each step still prints its name and an empty band, then erases itself.
  EXPECT_NE(out.find("CPU-B DS-MASK[     0-     0]"), std::string::npos) << out;
  EXPECT_EQ(out.find("CPU-B DS-MASK[     0-     0]["), std::string::npos) << out;
}

// The region a reduce can reach: the taps' reach, clamped; with wrap an edge region reaches the
// other edge.
struct RegionCase {
  const char* name;
  IntRect fine;
  bool wrap;
  IntRect coarse;
};
const RegionCase kRegions[] = {
    {"Interior", {10, 10, 20, 21}, false, {4, 4, 11, 11}},
    {"OddCorners", {11, 9, 19, 17}, false, {5, 4, 10, 9}},
    {"TopLeftClamped", {0, 1, 3, 2}, false, {0, 0, 2, 2}},
    {"RightEdgeNoWrap", {95, 10, 99, 12}, false, {47, 4, 49, 7}},
    {"RightEdgeWrap", {95, 10, 99, 12}, true, {0, 4, 49, 7}},
    {"LeftEdgeWrap", {1, 10, 5, 12}, true, {0, 4, 49, 7}},
    {"InteriorWrap", {2, 10, 97, 12}, true, {0, 4, 49, 7}},
    {"Empty", {5, 5, 4, 9}, false, {0, 0, -1, -1}},
};
class ReduceRegion : public ::testing::TestWithParam<RegionCase> {};
TEST_P(ReduceRegion, CoversEveryPixelTheTapsReach) {
  const RegionCase& c = GetParam();
  const IntRect r = VQ::Render::ReduceLevelRegion(c.fine, 100, 40, 50, 20, c.wrap);
  EXPECT_EQ(r.x0, c.coarse.x0);
  EXPECT_EQ(r.y0, c.coarse.y0);
  EXPECT_EQ(r.x1, c.coarse.x1);
  EXPECT_EQ(r.y1, c.coarse.y1);
}
INSTANTIATE_TEST_SUITE_P(All, ReduceRegion, ::testing::ValuesIn(kRegions),
                         [](const auto& i) { return std::string(i.param.name); });

// Band buffers that cannot hold a band are refused before anything is written.
TEST(StripUpdateLevels, TooSmallBandsAreRefused) {
  using T = vigra::UInt8;
  const int W = 64, H = 32;
  std::vector<uint32_t> w, h;
  VQ::Render::PyramidLevelSizes(W, H, 3, w, h);
  const Photo<T> photo = MakePhoto<T>(W, H, IntRect{0, 0, W - 1, H - 1}, 1);
  std::vector<AccImg<T>> acc;
  std::vector<WImg<T>> weights;
  for (int k = 0; k < 3; ++k) {
    acc.emplace_back(w[k], h[k]);
    weights.emplace_back(w[k], h[k]);
  }
  RgbImg<T> a = photo.image, b(W / 2, H / 2);
  MaskImg<T> ca = photo.coverage, cb(W / 2, H / 2), ba = photo.blend, bb(W / 2, H / 2);
  RgbImg<T> coarse(W, 4), fine(W, 6);  // 2 x 4 + 3 fine rows do not fit 6
  MaskImg<T> coarseMask(W, 4), fineMask(W, 6);
  AccImg<T> accBand(W, 6);
  WImg<T> weightBand(W, 6);
  CaptureOutput([&] {
    EXPECT_NO_THROW(UpdatePyramidStripwise(a, b, coarse, fine, ca, cb, ba, bb, coarseMask,
                                           fineMask, acc, weights, accBand, weightBand, 3,
                                           w.data(), h.data(), false, IntRect{0, 0, W - 1, H - 1},
                                           IntRect{0, 0, W - 1, H - 1}));
  });
  RgbImg<T> none(W, 2);
  MaskImg<T> noneMask(W, 2);
  CaptureOutput([&] {
    EXPECT_THROW(UpdatePyramidStripwise(a, b, coarse, none, ca, cb, ba, bb, coarseMask, noneMask,
                                        acc, weights, accBand, weightBand, 3, w.data(), h.data(),
                                        false, IntRect{0, 0, W - 1, H - 1},
                                        IntRect{0, 0, W - 1, H - 1}),
                 vigra::PreconditionViolation);
  });
}

}  // namespace
