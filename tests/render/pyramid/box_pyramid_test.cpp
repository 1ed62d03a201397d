// A photo's pyramid over boxes of its own adds into the level sums exactly what the whole-level
// driver adds: boxes inside the level, at its edges, over the wrap and over the whole width, on
// odd and even level sizes, with soft and with single-pixel blend masks, in either order of
// photos.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/shared_rows.h"
#include "render/pyramid/box_pyramid.h"
#include "render/pyramid/pyramid_levels.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VQ::Test::RenderCpu;
using VQ::Render::BoxLevel;
using VQ::Render::ColumnSpan;
using VQ::Render::FullValue;

struct BoxCase {
  const char* name;
  int width, height;
  bool wrap;
  int first, count;  // the photo's columns (may run over the wrap)
  int y0, y1;
  bool sparseBlend;  // a few single blend pixels (a hand-over) instead of a ramp
};
const BoxCase kCases[] = {
    {"Inside", 203, 117, true, 60, 70, 20, 90, false},
    {"InsideNoWrap", 203, 117, false, 60, 70, 20, 90, false},
    {"LeftEdge", 203, 117, true, 0, 50, 0, 60, false},
    {"LeftEdgeNoWrap", 203, 117, false, 0, 50, 0, 60, false},
    {"RightEdgeBottom", 204, 118, true, 150, 54, 70, 117, false},
    {"OverTheWrap", 203, 117, true, 170, 70, 30, 80, false},
    {"OverTheWrapEven", 256, 128, true, 230, 60, 10, 100, false},
    {"WholeWidth", 203, 117, true, 0, 203, 0, 40, false},
    {"SinglePixelsOverTheWrap", 203, 117, true, 170, 70, 30, 80, true},
    {"SinglePixelsWholeWidth", 301, 151, true, 0, 301, 0, 50, true},
    {"ThinBox", 203, 117, true, 100, 3, 50, 52, false},
};

// The photo's level 0 over the whole level and over its box: image, coverage with holes and
// partial pixels, and a blend mask inside the coverage.
template <class T>
struct Photo {
  RgbImg<T> image;
  MaskImg<T> coverage, blend;
  BoxLevel<T> box;
};

template <class T>
Photo<T> MakePhoto(const BoxCase& c, int seed) {
  const T full = FullValue<T>();
  Photo<T> p{RgbImg<T>(c.width, c.height), MaskImg<T>(c.width, c.height, T(0)),
             MaskImg<T>(c.width, c.height, T(0)), {}};
  const ColumnSpan span{c.first, c.count, c.width, c.wrap};
  p.box.Allocate(span, c.y0, c.y1 - c.y0 + 1);
  std::mt19937 rng(seed);
  for (int j = 0; j < p.box.rows; ++j)
    for (int i = 0; i < c.count; ++i) {
      const int x = span.Column(i), y = c.y0 + j;
      const unsigned r = rng() % 16;
      const T cover = r == 0 ? T(0) : r == 1 ? T(full / 3) : full;
      T blend = T(0);
      if (cover != 0)
        blend = c.sparseBlend ? (rng() % 97 == 0 ? full : T(0))
                              : T(double(i + 1) / c.count * full);
      const vigra::RGBValue<T> colour(PatternSample<T>(x, y, 0, seed),
                                      PatternSample<T>(x, y, 1, seed),
                                      PatternSample<T>(x, y, 2, seed));
      p.image(x, y) = p.box.image(i, j) = colour;
      p.coverage(x, y) = p.box.coverage(i, j) = cover;
      p.blend(x, y) = p.box.blend(i, j) = blend;
    }
  return p;
}

template <class T>
void AddWhole(Photo<T> p, Pyramid<T>& s, const std::vector<uint32_t>& w,
              const std::vector<uint32_t>& h, bool wrap) {
  RgbImg<T> image2((w[0] + 1) / 2, (h[0] + 1) / 2);
  MaskImg<T> cov2(image2.width(), image2.height()), blend2(image2.width(), image2.height());
  AccumulatePhotoPyramid(p.image, image2, p.coverage, cov2, p.blend, blend2, s.acc, s.weights,
                         int(w.size()), w.data(), h.data(), wrap);
}

template <class T>
void AddBoxes(Photo<T> p, Pyramid<T>& s, const std::vector<uint32_t>& w,
              const std::vector<uint32_t>& h, bool wrap) {
  const int levels = int(w.size());
  std::vector<VQ::Render::SharedLevelSums<T>> shared;
  for (int k = 0; k + 1 < levels; ++k) shared.emplace_back(s.acc[k], s.weights[k], w[k], h[k]);
  BoxLevel<T> fine;
  fine.Swap(p.box);
  for (int k = 1; k < levels; ++k) {
    BoxLevel<T> coarse;
    ReduceBoxLevel(fine, coarse, int(w[k - 1]), int(h[k - 1]), int(w[k]), int(h[k]), wrap);
    AddBoxLaplacian(coarse, fine, int(w[k]), int(h[k]), wrap, shared[k - 1]);
    fine.Swap(coarse);
  }
  AddBoxTopLevel(fine, s.acc[levels - 1], s.weights[levels - 1]);
}

template <class T>
void CheckBoxesEqualWholeLevels(const BoxCase& c) {
  std::vector<uint32_t> w, h;
  VQ::Render::PyramidLevelSizes(c.width, c.height, 6, w, h);
  Pyramid<T> whole = StartedPyramid<T>(w, h, 11), boxes = whole;
  // Two photos, added in opposite orders: the sums do not depend on the order.
  const Photo<T> a = MakePhoto<T>(c, 1), b = MakePhoto<T>(c, 2);
  AddWhole(a, whole, w, h, c.wrap);
  AddWhole(b, whole, w, h, c.wrap);
  AddBoxes(b, boxes, w, h, c.wrap);
  AddBoxes(a, boxes, w, h, c.wrap);
  for (std::size_t k = 0; k < w.size(); ++k) {
    EXPECT_TRUE(SameImage(boxes.weights[k], whole.weights[k])) << "level " << k;
    EXPECT_TRUE(SameImage(boxes.acc[k], whole.acc[k])) << "level " << k;
  }
}

class BoxPyramid : public ::testing::TestWithParam<BoxCase> {};
TEST_P(BoxPyramid, EqualsTheWholeLevelsRgb8) { CheckBoxesEqualWholeLevels<vigra::UInt8>(GetParam()); }
TEST_P(BoxPyramid, EqualsTheWholeLevelsRgb16) {
  CheckBoxesEqualWholeLevels<vigra::UInt16>(GetParam());
}
INSTANTIATE_TEST_SUITE_P(All, BoxPyramid, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A photo's box levels are cut into row ranges among threads, alone (an OpenMP loop) and beside
// other photos (the threads without a photo of their own take ranges of the running ones): the
// level sums are exactly those of one thread. The boxes hold many ranges at the finer levels.
template <class T>
Pyramid<T> BlendThreePhotos(const BoxCase& c, int threads, bool sideBySide) {
  ThreadCountScope scope(threads);
  std::vector<uint32_t> w, h;
  VQ::Render::PyramidLevelSizes(c.width, c.height, 6, w, h);
  const int levels = int(w.size());
  Pyramid<T> s = StartedPyramid<T>(w, h, 11);
  std::vector<VQ::Render::SharedLevelSums<T>> shared;
  for (int k = 0; k + 1 < levels; ++k) shared.emplace_back(s.acc[k], s.weights[k], w[k], h[k]);
  std::vector<Photo<T>> photos;
  for (int seed = 1; seed <= 3; ++seed) photos.push_back(MakePhoto<T>(c, seed));
  std::vector<BoxLevel<T>> tops(photos.size());
  const auto add = [&](int i) {
    BoxLevel<T> fine;
    fine.Swap(photos[std::size_t(i)].box);
    for (int k = 1; k < levels; ++k) {
      BoxLevel<T> coarse;
      ReduceBoxLevel(fine, coarse, int(w[k - 1]), int(h[k - 1]), int(w[k]), int(h[k]), c.wrap);
      AddBoxLaplacian(coarse, fine, int(w[k]), int(h[k]), c.wrap, shared[std::size_t(k - 1)]);
      fine.Swap(coarse);
    }
    tops[std::size_t(i)].Swap(fine);
  };
  if (sideBySide) {
    VQ::Platform::ForEachSharingRows(3, add, [](int) { return std::uint64_t(1); }, 3, [] {});
  } else {
    for (int i = 0; i < 3; ++i) add(i);
  }
  for (const BoxLevel<T>& top : tops)
    AddBoxTopLevel(top, s.acc[levels - 1], s.weights[levels - 1]);
  return s;
}

template <class T>
void CheckSameSumsAtAnyThreadCount() {
  const BoxCase c{"Large", 1201, 601, true, 1000, 900, 20, 580, false};
  const Pyramid<T> one = BlendThreePhotos<T>(c, 1, false);
  for (const int threads : {3, 8})
    for (const bool sideBySide : {false, true}) {
      const Pyramid<T> many = BlendThreePhotos<T>(c, threads, sideBySide);
      for (std::size_t k = 0; k < one.acc.size(); ++k) {
        EXPECT_TRUE(SameImage(many.weights[k], one.weights[k]))
            << threads << " threads, side by side " << sideBySide << ", level " << k;
        EXPECT_TRUE(SameImage(many.acc[k], one.acc[k]))
            << threads << " threads, side by side " << sideBySide << ", level " << k;
      }
    }
}

TEST(BoxPyramidThreads, SameSumsAtAnyThreadCountRgb8) {
  CheckSameSumsAtAnyThreadCount<vigra::UInt8>();
}
TEST(BoxPyramidThreads, SameSumsAtAnyThreadCountRgb16) {
  CheckSameSumsAtAnyThreadCount<vigra::UInt16>();
}

// The span of marked columns: the shortest one around the circle with wrap, first to last
// without.
TEST(BoxPyramidSpans, ShortestSpanHoldingTheMarkedColumns) {
  struct Case {
    std::vector<int> marked;
    int width;
    bool wrap;
    int first, count;
  };
  const Case cases[] = {
      {{3, 4, 5}, 10, true, 3, 3},    {{0, 1, 8, 9}, 10, true, 8, 4},
      {{0, 1, 8, 9}, 10, false, 0, 10}, {{0, 5}, 10, true, 0, 6},
      {{}, 10, true, 0, 0},           {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, true, 0, 10},
  };
  for (const Case& c : cases) {
    std::vector<char> m(c.width, 0);
    for (int x : c.marked) m[x] = 1;
    const ColumnSpan s = VQ::Render::SpanOfMarkedColumns(m, c.wrap);
    EXPECT_EQ(s.count, c.count);
    if (c.count > 0) {
      EXPECT_EQ(s.first, c.first);
    }
    for (int x : c.marked) EXPECT_GE(s.Index(x), 0) << x;
  }
}

}  // namespace
