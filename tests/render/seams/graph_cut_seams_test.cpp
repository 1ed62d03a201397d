/*
 * Checks the steps that turn the coverage of several photos into seams: the boxes of pixels shared
 * by each pair, the decision to turn a pair that meets across the left and right image border, and
 * the complete run over all pairs. The complete runs start with blend masks equal to the coverage
 * and afterwards compare them with the untouched cut masks or with a known seam. The captured
 * console text shows which path a pair took, such as a cut, a turned cut or a redundant slice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/pixels/render_pixels.h"
#include "render/seams/graph_cut_seams.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/support/stage_test_support.h"

namespace {

using VQ::Render::ComputeGraphCutSeams;
using VQ::Render::ComputePairOverlapRects;
using VQ::Render::FullValue;
using VQ::Render::NeedsWrapShift;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::RenderCpu::ThreadCountScope;
using VQ::Test::Stages::Quiet;
template <class T>
using Mask = vigra::BasicImage<T>;
template <class T>
using Rgb = vigra::BasicImage<vigra::RGBValue<T>>;


// Corners are inclusive, so a single shared pixel gives a box with equal corners.
bool Same(const IntRect& a, const IntRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// A mask full in the columns [x0, x1] (taken modulo the width, so a range may wrap) of the
// rows [y0, y1].
template <class T>
Mask<T> Columns(int w, int h, int x0, int x1, int y0 = 0, int y1 = 1 << 20) {
  Mask<T> m(w, h, T(0));
  // The default y1 is far beyond any test image and is clamped here, so leaving out the rows means
  // full height.
  for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
    for (int x = x0; x <= x1; ++x) m(((x % w) + w) % w, y) = FullValue<T>();
  return m;
}

TEST(PairOverlapRects, BoxesOfTheFullPixelsEveryPairShares) {
  using T = vigra::UInt8;
  std::vector<Mask<T>> masks{Columns<T>(20, 10, 0, 9), Columns<T>(20, 10, 5, 14, 2, 7),
                             Columns<T>(20, 10, 12, 19)};
  // Photo 0 is full at (3, 3). If 127 counted, the box of photos 0 and 2 would start at (3, 3)
  // instead of (13, 8).
  masks[2](3, 3) = 127;  // not full: shared with nobody
  masks[0](13, 8) = 255;  // one pixel shared by 0 and 2
  std::vector<IntRect> rects;
  ComputePairOverlapRects(masks, rects);
  ASSERT_EQ(rects.size(), 9u);
  // An empty box starts beyond the image and ends at -1, so its first corner lies after its last.
  const IntRect empty{21, 11, -1, -1};
  // Boxes are stored row by row, pair (k, l) at k * 3 + l, and both orders of a pair hold the same
  // box.
  EXPECT_TRUE(Same(rects[0 * 3 + 1], IntRect{5, 2, 9, 7}));
  EXPECT_TRUE(Same(rects[1 * 3 + 2], IntRect{12, 2, 14, 7}));
  EXPECT_TRUE(Same(rects[0 * 3 + 2], IntRect{13, 8, 13, 8}));
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(Same(rects[std::size_t(k * 4)], empty)) << "diagonal " << k;
    for (int l = 0; l < 3; ++l)
      EXPECT_TRUE(Same(rects[std::size_t(k * 3 + l)], rects[std::size_t(l * 3 + k)]));
  }
  masks[0](13, 8) = 0;
  // The vector still holds the earlier boxes, so this also shows that a second call starts afresh.
  ComputePairOverlapRects(masks, rects);
  EXPECT_TRUE(Same(rects[2], empty));
}

struct WrapCase {
  const char* name;
  int firstFull, lastFull;  // rows (of 8) whose first / last label is full
  bool shift;
};
// The cases place the limit at half of the 8 rows: a turn needs at most 4 full labels in the first
// column and at least 4 in the last. 5 in the first or 3 in the last already prevents it.
const WrapCase kWraps[] = {{"HalfAndHalf", 4, 4, true},     {"FirstOwnsTheRight", 0, 8, true},
                           {"TooManyFirst", 5, 8, false},   {"TooFewLast", 0, 3, false},
                           {"Neither", 0, 0, false}};
class WrapShiftNeed : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapShiftNeed, WhenTheFirstPhotoOwnsTheRightBorder) {
  const WrapCase& c = GetParam();
  Mask<vigra::UInt16> labels(10, 8, vigra::UInt16(0));
  for (int y = 0; y < c.firstFull; ++y) labels(0, y) = 65535;
  // Filled from the bottom while the first column is filled from the top, so in the half-and-half
  // case no row is full at both ends.
  for (int y = 0; y < c.lastFull; ++y) labels(9, 7 - y) = 65535;
  EXPECT_EQ(NeedsWrapShift(labels), c.shift);
}
INSTANTIATE_TEST_SUITE_P(Rows, WrapShiftNeed, ::testing::ValuesIn(kWraps),
                         [](const auto& i) { return std::string(i.param.name); });

// Both masks start as the coverage. The run stores its result in blend, and the tests read cut as
// the coverage to compare with.
template <class T>
struct Photos {
  std::vector<Rgb<T>> images;
  std::vector<Mask<T>> cut, blend;
  void Add(const Mask<T>& coverage, int seed) {
    Rgb<T> img(coverage.width(), coverage.height());
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        img(x, y) = vigra::RGBValue<T>(T((x * (5 + seed) + y * 3 + seed * 40) % 120 + 30));
    images.push_back(img);
    cut.push_back(coverage);
    blend.push_back(coverage);
  }
  std::string Run(int mode, int option = 0) {
    return Quiet([&] { ComputeGraphCutSeams<T>(images, cut, blend, mode, option); });
  }
};

template <class T>
class GraphCutSeams : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(GraphCutSeams, SampleTypes);

TYPED_TEST(GraphCutSeams, OneColumnInCommonIsNotCutAndReportedRedundant) {
  using T = TypeParam;
  Photos<T> p;
  p.Add(Columns<T>(30, 10, 0, 14), 1);
  p.Add(Columns<T>(30, 10, 14, 29), 2);
  const std::string out = p.Run(2);
  EXPECT_EQ(out.find("Get smart-seam"), std::string::npos) << out;
  EXPECT_NE(out.find("\t\t[BAD BLEND_MASK]redundant!\n\t\t *Fill for redundant slice*\n"),
            std::string::npos)
      << out;
  // The shared column 14 stays full in both blend masks: a slice this thin is reported but not
  // divided.
  for (int k = 0; k < 2; ++k) EXPECT_TRUE(SameImage(p.blend[k], p.cut[k])) << k;
}

TYPED_TEST(GraphCutSeams, ModesWithoutACutGiveTheCommonPixelsToTheSecondPhoto) {
  using T = TypeParam;
  Photos<T> p;
  p.Add(Columns<T>(40, 12, 0, 24), 1);
  p.Add(Columns<T>(40, 12, 10, 39), 2);
  p.Add(Columns<T>(40, 12, 20, 29, 0, 5), 3);
  const std::string out = p.Run(3);
  EXPECT_NE(out.find("\t[Mosaic_Mask calc] Get smart-seam in [0, 1]\n"), std::string::npos);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 40; ++x) {
      int owner = -1, owners = 0;
      for (int k = 0; k < 3; ++k)
        if (p.blend[std::size_t(k)](x, y)) {
          owner = k;
          ++owners;
        }
      int last = -1;
      for (int k = 0; k < 3; ++k)
        if (p.cut[std::size_t(k)](x, y)) last = k;
      // Each pair gives its common pixels to the later photo, so the highest index that covers a
      // pixel keeps it: (15, 3) goes to photo 1 and (22, 3), covered by all three, to photo 2.
      EXPECT_EQ(owner, last) << x << "," << y;
      // owner holds just the last match, so without this count a pixel left in two masks would
      // pass.
      EXPECT_LE(owners, 1);
    }
}

// Photo 0 reaches from column 50 over the join to column 2, photo 1 from column 76 over the
// join to column 30: they share 76 .. 79 and 0 .. 2. Photo 0 owns the right border of that
// box, so the pair is cut again on copies turned right by 8 columns, where the shared part
// is 4 .. 10 and the photos agree only in its columns 5 and 6 (77 and 78 unturned).
template <class T>
Photos<T> WrapPair() {
  const int w = 80, h = 20;
  Photos<T> p;
  p.Add(Columns<T>(w, h, 50, 82), 1);
  p.Add(Columns<T>(w, h, 76, 110), 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const vigra::RGBValue<T>& a = p.images[0](x, y);
      // Photo 0 reaches at most 149, so adding 100 stays below 255 and cannot wrap in 8 bits.
      p.images[1](x, y) = (x == 77 || x == 78) ? a : vigra::RGBValue<T>(T(a[0] + 100));
    }
  return p;
}

TYPED_TEST(GraphCutSeams, APairAcrossTheJoinIsCutOnTurnedCopies) {
  using T = TypeParam;
  for (int mode : {1, 2}) {
    Photos<T> p = WrapPair<T>();
    const std::string out = p.Run(mode);
    EXPECT_NE(out.find("\t[Mosaic_Mask calc] Get smart-seam in [0, 1]\n"
                       "\t\t *** shift graph-cut correct in [0,1]***\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("BAD BLEND_MASK"), std::string::npos) << out;
    for (int y = 0; y < 20; ++y) {
      // The cheap edge joins 77 and 78. Photo 0 comes from the left and keeps 76 and 77; photo 1
      // takes the rest of the common part, across the join up to column 2.
      for (int x : {76, 77}) {
        EXPECT_EQ(p.blend[0](x, y), FullValue<T>()) << mode << ": " << x << "," << y;
        EXPECT_EQ(p.blend[1](x, y), T(0)) << mode << ": " << x << "," << y;
      }
      for (int x : {78, 79, 0, 1, 2}) {
        EXPECT_EQ(p.blend[0](x, y), T(0)) << mode << ": " << x << "," << y;
        EXPECT_EQ(p.blend[1](x, y), FullValue<T>()) << mode << ": " << x << "," << y;
      }
    }
  }
}

TYPED_TEST(GraphCutSeams, ResultsDoNotDependOnTheThreadCount) {
  using T = TypeParam;
  auto make = [] {
    Photos<T> p;
    const int w = 120, h = 40;
    p.Add(Columns<T>(w, h, -20, 40), 1);
    p.Add(Columns<T>(w, h, 25, 70), 2);
    p.Add(Columns<T>(w, h, 55, 105), 3);
    p.Add(Columns<T>(w, h, 90, 130), 4);
    // This band overlaps each of the other four photos in rows 0 .. 12, so many pairs work on the
    // same masks and a dependence on their order could show.
    p.Add(Columns<T>(w, h, 0, 119, 0, 12), 5);
    return p;
  };
  for (int mode : {1, 2}) {
    std::vector<Mask<T>> results[2];
    std::string outs[2];
    for (int threads : {1, 8}) {
      ThreadCountScope scope(threads);
      // A run rewrites the blend masks, so each thread count needs photos of its own.
      Photos<T> p = make();
      // The comparison serves as index: slot 0 holds the run with one thread, slot 1 the run with
      // eight.
      outs[threads == 8] = p.Run(mode, mode == 2 ? 1 : 0);
      results[threads == 8] = p.blend;
    }
    // The messages must match too, including their order.
    EXPECT_EQ(outs[0], outs[1]);
    for (std::size_t k = 0; k < results[0].size(); ++k)
      EXPECT_TRUE(SameImage(results[0][k], results[1][k])) << "mode " << mode << " photo " << k;
  }
}

TEST(GraphCutSeamsInput, MismatchedSizesAreRefused) {
  using T = vigra::UInt8;
  Photos<T> p;
  p.Add(Columns<T>(30, 10, 0, 14), 1);
  p.Add(Columns<T>(30, 10, 10, 29), 2);
  p.blend[1] = Mask<T>(30, 9, T(0));
  EXPECT_THROW(ComputeGraphCutSeams<T>(p.images, p.cut, p.blend, 2, 0), std::invalid_argument);
  // Now the remaining blend mask has the right size, so the refusal rests on the count alone: one
  // mask for two photos.
  p.blend.pop_back();
  EXPECT_THROW(ComputeGraphCutSeams<T>(p.images, p.cut, p.blend, 2, 0), std::invalid_argument);
}

}  // namespace
