#include <gtest/gtest.h>

#include <string>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/pixels/render_pixels.h"
#include "render/seams/graph_cut_pair.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/support/stage_test_support.h"

namespace {

using VQ::Render::FullValue;
using VQ::Render::GraphCutPairSeam;
using VQ::Render::GraphCutPairSeamReduced;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::Stages::Quiet;


// Photo A covers columns [0, aEnd), photo B [bStart, w), both the rows [top, bottom]; they
// agree only in the columns [agree, agree + band), elsewhere B is much brighter.
template <class T>
struct Pair {
  vigra::BasicImage<vigra::RGBValue<T>> a, b;
  vigra::BasicImage<T> maskA, maskB;
  Pair(int w, int h, int aEnd, int bStart, int top, int bottom, int agree, int band)
      : a(w, h), b(w, h), maskA(w, h, T(0)), maskB(w, h, T(0)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const T v = T((x * 7 + y * 3) % 50 + 20);
        a(x, y) = vigra::RGBValue<T>(v);
        const bool same = x >= agree && x < agree + band;
        b(x, y) = vigra::RGBValue<T>(same ? v : T(v + FullValue<T>() / 2));
        if (y < top || y > bottom) continue;
        if (x < aEnd) maskA(x, y) = FullValue<T>();
        if (x >= bStart) maskB(x, y) = FullValue<T>();
      }
  }
};

struct PairCase {
  const char* name;
  int mode;
  bool rectGiven;
};
const PairCase kPairCases[] = {{"CVersionWithRect", 1, true}, {"CVersionFromMasks", 1, false},
                               {"HVersionWithRect", 2, true}, {"HVersionFromMasks", 2, false}};

template <class T>
void CheckPairCut(const PairCase& c) {
  const int w = 90, h = 44;
  // Common area: columns 30..49, rows 6..37; the photos agree in columns 39 and 40.
  const Pair<T> p(w, h, 50, 30, 6, 37, 39, 2);
  const IntRect rect = c.rectGiven ? IntRect{30, 6, 49, 37} : IntRect{w + 1, h + 1, -1, -1};
  vigra::BasicImage<T> labels(w, h, T(0));
  EXPECT_EQ(Quiet([&] {
              GraphCutPairSeam<T>(p.a, p.b, p.maskA, p.maskB, rect, labels, c.mode, 0);
            }),
            "");
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inRegion = x >= 27 && x <= 52 && y >= 3 && y <= 40;
      if (!inRegion) {
        ASSERT_EQ(labels(x, y), T(0)) << "outside the grown box " << x << "," << y;
      } else if (p.maskA(x, y) && p.maskB(x, y)) {
        // The uncovered rows of the grown box cannot be cut (no photo there), and the edges
        // of the rows next to them partly neither: where those uncuttable edges are fewest
        // decides the first and last rows.
        if (y >= 8 && y <= 35) {
          ASSERT_EQ(labels(x, y), x <= 39 ? FullValue<T>() : T(0)) << x << "," << y;
        }
      } else if (p.maskA(x, y)) {
        ASSERT_EQ(labels(x, y), FullValue<T>()) << "A alone " << x << "," << y;
      } else if (p.maskB(x, y)) {
        ASSERT_EQ(labels(x, y), T(0)) << "B alone " << x << "," << y;
      }
    }
}

class PairSeam : public ::testing::TestWithParam<PairCase> {};
TEST_P(PairSeam, CutsTheGrownCommonBoxWithTheNamedVersion8) {
  CheckPairCut<vigra::UInt8>(GetParam());
}
TEST_P(PairSeam, CutsTheGrownCommonBoxWithTheNamedVersion16) {
  CheckPairCut<vigra::UInt16>(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Modes, PairSeam, ::testing::ValuesIn(kPairCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PairSeamModes, OtherModesCutNothingAndLabelsTakeThePhotoSize) {
  using T = vigra::UInt8;
  const Pair<T> p(60, 30, 40, 20, 0, 29, 30, 2);
  for (int mode : {0, 3, -1}) {
    vigra::BasicImage<T> labels(5, 5, T(9));
    GraphCutPairSeam<T>(p.a, p.b, p.maskA, p.maskB, IntRect{20, 0, 39, 29}, labels, mode, 0);
    ASSERT_EQ(labels.width(), 60);
    ASSERT_EQ(labels.height(), 30);
    EXPECT_EQ(VQ::Test::RenderCpu::CountValue(labels, T(0)), 60L * 30) << mode;
  }
  // Photos without common pixels: nothing to cut.
  const Pair<T> apart(60, 30, 20, 40, 0, 29, 30, 2);
  vigra::BasicImage<T> labels(60, 30, T(0));
  GraphCutPairSeam<T>(apart.a, apart.b, apart.maskA, apart.maskB, IntRect{61, 31, -1, -1}, labels,
                      2, 0);
  EXPECT_EQ(VQ::Test::RenderCpu::CountValue(labels, T(0)), 60L * 30);
}

TEST(PairSeamReduced, SmallPairsAreCutAsTheyAre) {
  using T = vigra::UInt8;
  const Pair<T> p(200, 100, 120, 80, 10, 89, 99, 3);
  for (int mode : {1, 2}) {
    vigra::BasicImage<T> direct(200, 100, T(0)), reduced;
    GraphCutPairSeam<T>(p.a, p.b, p.maskA, p.maskB, IntRect{80, 10, 119, 89}, direct, mode, 0);
    const std::string out = Quiet([&] {
      GraphCutPairSeamReduced<T>(p.a, p.b, p.maskA, p.maskB, IntRect{80, 10, 119, 89}, reduced,
                                 mode, 0);
    });
    EXPECT_EQ(out, mode == 1 ? "\t * C-Version GC * \n" : "\t * H-Version GC * \n");
    EXPECT_TRUE(SameImage(direct, reduced)) << "mode " << mode;
  }
}

TEST(PairSeamReduced, LargePairsAreCutAtMostSixHundredWide) {
  using T = vigra::UInt16;
  // 1200 x 600 becomes 600 x 300: the band where the photos agree (columns 560 .. 639) is
  // still 40 columns wide there, and the enlarged labels switch inside it.
  const Pair<T> p(1200, 600, 720, 480, 60, 539, 560, 80);
  for (int mode : {1, 2}) {
    vigra::BasicImage<T> labels;
    Quiet([&] {
      GraphCutPairSeamReduced<T>(p.a, p.b, p.maskA, p.maskB, IntRect{1201, 601, -1, -1}, labels,
                                 mode, 0);
    });
    ASSERT_EQ(labels.width(), 1200);
    ASSERT_EQ(labels.height(), 600);
    for (int y = 70; y < 530; y += 7) {
      EXPECT_EQ(labels(500, y), FullValue<T>()) << "mode " << mode << " row " << y;
      EXPECT_EQ(labels(700, y), T(0)) << "mode " << mode << " row " << y;
      int switches = 0;
      for (int x = 481; x < 720; ++x) switches += labels(x, y) != labels(x - 1, y);
      EXPECT_EQ(switches, 1) << "mode " << mode << " row " << y;
      EXPECT_EQ(labels(559, y), FullValue<T>());
      EXPECT_EQ(labels(641, y), T(0));
    }
    // Far outside the pair's box nothing is labelled.
    EXPECT_EQ(labels(100, 300), T(0));
    EXPECT_EQ(labels(600, 5), T(0));
  }
}

}  // namespace
