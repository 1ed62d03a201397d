// Mosaic masks: layers divided among themselves at the 800-pixel working size, every covered
// working pixel in exactly one mask, the results enlarged back to the layer size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/layered/mosaic_masks.h"
#include "render/pixels/band_resize.h"
#include "tests/render/support/layers_test_support.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using VQ::Render::ComputeMosaicMasks;
using VQ::Render::FullValue;
using VQ::Render::MosaicWorkingSize;
using VQ::Render::ResizeNoInterpolation;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Layers::Footprint;
using VQ::Test::Layers::MemoryCopy;
using VQ::Test::Layers::SceneLayer;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::RenderCpu::ThreadCountScope;

// One test scene: overlapping layers of a common size and the masks ComputeMosaicMasks makes from
// them. Add fills images and masks together, so index i means the same layer in both, and in
// result once Run has succeeded.
template <class T>
struct Layers {
  std::vector<vigra::CachedFileImage<vigra::RGBValue<T>>> images;
  std::vector<vigra::CachedFileImage<T>> masks;
  std::vector<MaskImageRef<T>> result;
  int w = 0, h = 0;

  Layers(int width, int height) : w(width), h(height) {}
  void Add(const Footprint& f, double gain = 1.0) {
    RenderImage<T> layer = SceneLayer<T>(w, h, f, gain);
    images.push_back(std::move(layer.image));
    masks.push_back(std::move(layer.alpha));
  }
  // Returns what the division printed, which the tests search for the steps it took. Clearing
  // result first means the masks checked afterwards come from this run alone.
  std::string Run() {
    result.clear();
    return CaptureOutput([&] { ComputeMosaicMasks(images, masks, result); });
  }
  // Mask i at the working size, as the division saw it.
  vigra::BasicImage<T> Working(const vigra::CachedFileImage<T>& m) const {
    int ww = 0, wh = 0;
    MosaicWorkingSize(w, h, ww, wh);
    // Input masks and results both pass through this same reduction, so they are sampled at the
    // same positions and can be compared pixel by pixel. Nearest neighbour invents no in-between
    // values, so a binary mask stays binary.
    vigra::BasicImage<T> small(ww, wh);
    ResizeNoInterpolation(m, w, h, small);
    return small;
  }
};

struct SizeCase {
  const char* name;
  int a, b, w, h;
};
// The shorter side is scaled in proportion and truncated: 3888 * 800 / 7777 is 399.95, giving 399.
// Layers smaller than the working size are scaled up to it, as 400 x 200 shows.
const SizeCase kSizes[] = {{"Landscape", 6000, 3000, 800, 400},
                           {"Portrait", 3000, 4000, 600, 800},
                           {"Odd", 7777, 3888, 800, 399},
                           {"Small", 400, 200, 800, 400}};
class MosaicSize : public ::testing::TestWithParam<SizeCase> {};
TEST_P(MosaicSize, LongerSideBecomesEightHundred) {
  const SizeCase& c = GetParam();
  int w = 0, h = 0;
  MosaicWorkingSize(c.a, c.b, w, h);
  EXPECT_EQ(w, c.w);
  EXPECT_EQ(h, c.h);
}
INSTANTIATE_TEST_SUITE_P(All, MosaicSize, ::testing::ValuesIn(kSizes),
                         [](const auto& i) { return std::string(i.param.name); });

// Checks the division at the working size: masks inside their layers, binary, every pixel a
// layer covers in exactly one mask (except where `redundant` lets two keep it).
template <class T>
void ExpectPartition(const Layers<T>& L, bool redundantAllowed = false) {
  // The ASSERT macros only leave this function, not the test that called it. At least one layer is
  // needed, since the loops take their bounds from cover[0].
  ASSERT_EQ(L.result.size(), L.masks.size());
  std::vector<vigra::BasicImage<T>> cover, mosaic;
  for (std::size_t i = 0; i < L.masks.size(); ++i) {
    ASSERT_EQ(L.result[i].width(), L.w);
    ASSERT_EQ(L.result[i].height(), L.h);
    cover.push_back(L.Working(L.masks[i]));
    mosaic.push_back(L.Working(L.result[i]));
  }
  long shared = 0;
  for (int y = 0; y < cover[0].height(); ++y)
    for (int x = 0; x < cover[0].width(); ++x) {
      int covering = 0, owners = 0;
      for (std::size_t i = 0; i < cover.size(); ++i) {
        const T m = mosaic[i](x, y);
        ASSERT_TRUE(m == 0 || m == FullValue<T>()) << x << "," << y;
        // A layer may own a pixel only where its own mask is full; a soft edge value is not
        // enough. The same rule counts covering below, so a pixel with nothing but soft values
        // must have no owner.
        if (m) {
          ASSERT_EQ(cover[i](x, y), FullValue<T>()) << "outside layer " << i;
        }
        covering += cover[i](x, y) == FullValue<T>();
        owners += m != 0;
      }
      // Counts pixels that two or more layers cover. Without any, the one-owner check would pass
      // with no cut having been made, so the end of the function demands some.
      shared += covering > 1;
      if (covering == 0) {
        ASSERT_EQ(owners, 0);
      } else if (!redundantAllowed) {
        ASSERT_EQ(owners, 1) << x << "," << y;
      }
    }
  if (!redundantAllowed && cover.size() > 1) {
    EXPECT_GT(shared, 0) << "the layers do not overlap";
  }
}

// The enlargement: every full-size pixel takes the mask of the working pixel it came from.
template <class T>
void ExpectEnlargedFrom(const Layers<T>& L) {
  int ww = 0, wh = 0;
  MosaicWorkingSize(L.w, L.h, ww, wh);
  // Entry x of cols is the working column that full-size column x is taken from, and rows does the
  // same for lines. The test thus follows the index rule of the resize itself instead of repeating
  // its arithmetic.
  const std::vector<int> cols = VQ::Render::NearestResizeIndices(ww, L.w);
  const std::vector<int> rows = VQ::Render::NearestResizeIndices(wh, L.h);
  for (std::size_t i = 0; i < L.result.size(); ++i) {
    const vigra::BasicImage<T> small = L.Working(L.result[i]);
    const vigra::BasicImage<T> full = MemoryCopy(L.result[i]);
    // Mismatches are counted and reported once per layer, because a 6000 x 3000 mask has 18
    // million pixels and one message each would swamp the log.
    long wrong = 0;
    for (int y = 0; y < L.h; ++y)
      for (int x = 0; x < L.w; ++x) wrong += full(x, y) != small(cols[x], rows[y]);
    EXPECT_EQ(wrong, 0) << "layer " << i;
  }
}

TEST(MosaicMasks, LargeLayersAreDividedAtTheWorkingSizeAndEnlargedBack) {
  Layers<vigra::UInt8> L(6000, 3000);
  // A footprint is first column, last column, first row, last row, ends included. These two share
  // columns 2400 to 3600, which is 320 to 480 at the working size, and leave the columns after
  // 5400 to nobody.
  L.Add({0, 3600, 200, 2700});
  L.Add({2400, 5400, 0, 2999}, 1.1);
  const std::string out = L.Run();
  EXPECT_NE(out.find("\t[Mosaic_Mask calc] Get smart-seam in [0,1]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\t * H-Version GC * \n"), std::string::npos);
  ExpectPartition(L);
  ExpectEnlargedFrom(L);
}

TEST(MosaicMasks, SixteenBitLayersToo) {
  Layers<vigra::UInt16> L(1600, 800);
  L.Add({0, 900, 0, 799});
  L.Add({700, 1599, 100, 700});
  // This layer crosses both others, so columns 700 to 900 in rows 100 to 300 are covered three
  // times and still need a single owner.
  L.Add({300, 1300, 0, 300});
  L.Run();
  ExpectPartition(L);
}

TEST(MosaicMasks, OneLayerKeepsItsMaskReducedAndEnlarged) {
  Layers<vigra::UInt8> L(1203, 617);
  L.Add({100, 700, 50, 500});
  const std::string out = L.Run();
  EXPECT_EQ(out.find("Get smart-seam"), std::string::npos);
  ASSERT_EQ(L.result.size(), 1u);
  int ww = 0, wh = 0;
  MosaicWorkingSize(1203, 617, ww, wh);
  vigra::BasicImage<vigra::UInt8> back(1203, 617);
  // The expected mask is not the original one: even a lone layer goes down to 800 columns and back
  // to 1203, which moves its edges slightly.
  ResizeNoInterpolation(L.Working(L.masks[0]), ww, wh, back);
  EXPECT_TRUE(SameImage(MemoryCopy(L.result[0]), back));
}

TEST(MosaicMasks, DisjointLayersAreNotCut) {
  // 800 x 400 is already the working size, so both resizes change nothing and the results can be
  // compared with the untouched input masks. Columns 399 and 400 touch but are not shared.
  Layers<vigra::UInt8> L(800, 400);
  L.Add({0, 399, 0, 399});
  L.Add({400, 799, 0, 399});
  const std::string out = L.Run();
  EXPECT_EQ(out.find("Get smart-seam"), std::string::npos);
  EXPECT_EQ(out.find("BAD BLEND_MASK"), std::string::npos);
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(SameImage(MemoryCopy(L.result[std::size_t(i)]), MemoryCopy(L.masks[std::size_t(i)])));
}

// A common area one row high is no overlap: both keep it, and the check reports it.
TEST(MosaicMasks, OneRowInCommonIsKeptByBoth) {
  Layers<vigra::UInt8> L(800, 400);
  L.Add({0, 799, 0, 200});
  L.Add({0, 799, 200, 399});
  const std::string out = L.Run();
  EXPECT_EQ(out.find("Get smart-seam"), std::string::npos);
  EXPECT_NE(out.find("[BAD BLEND_MASK]redundant!"), std::string::npos) << out;
  ExpectPartition(L, true);
  for (int x = 0; x < 800; x += 37) {
    EXPECT_EQ(L.result[0].PixelRef(x, 200), 255);
    EXPECT_EQ(L.result[1].PixelRef(x, 200), 255);
  }
}

// Layer 0 reaches over the join from the right; the two agree only around columns 770 .. 790,
// where the seam must go. The cut is made again on copies turned right by 80 columns, so the
// seam lies there and not on the join.
TEST(MosaicMasks, APairAcrossTheJoinIsCutShifted) {
  Layers<vigra::UInt8> L(800, 400);
  // On an 800-pixel width, columns 500 to 830 run on into 0 to 30, and layer 1 likewise continues
  // to column 300. The overlap is therefore 740 to 799 plus 0 to 30, with the join inside it.
  // Turned right by 80 columns it becomes one piece, 20 to 110, with the agreeing band at 50 to
  // 70.
  L.Add({500, 830, 0, 399});
  L.Add({740, 1100, 0, 399}, 1.6);
  // Make them agree in the seam band: layer 1 takes layer 0's colours there.
  for (int y = 0; y < 400; ++y)
    for (int x = 770; x <= 790; ++x) {
      const vigra::RGBValue<vigra::UInt8> c = L.images[0].PixelRef(x, y);
      L.images[1].PixelRef(x, y) = c;
    }
  const std::string out = L.Run();
  EXPECT_NE(out.find("\t[Mosaic_Mask calc] Get smart-seam in [0,1]\n"
                     "\t\t *** shift graph-cut correct in [0,1]***\n"),
            std::string::npos)
      << out;
  ExpectPartition(L);
  for (int y = 0; y < 400; y += 9) {
    // These columns lie in the overlap left of the agreeing band, so they stay with layer 0. The
    // next group lies right of it, on both sides of the join, and goes to layer 1.
    for (int x : {745, 760}) {
      EXPECT_EQ(L.result[0].PixelRef(x, y), 255) << x << "," << y;
      EXPECT_EQ(L.result[1].PixelRef(x, y), 0) << x << "," << y;
    }
    for (int x : {797, 799, 0, 20}) {
      EXPECT_EQ(L.result[0].PixelRef(x, y), 0) << x << "," << y;
      EXPECT_EQ(L.result[1].PixelRef(x, y), 255) << x << "," << y;
    }
  }
}

TEST(MosaicMasks, ResultsDoNotDependOnTheThreadCount) {
  std::vector<vigra::BasicImage<vigra::UInt8>> results[2];
  std::string outs[2];
  for (int threads : {1, 8}) {
    ThreadCountScope scope(threads);
    Layers<vigra::UInt8> L(1600, 800);
    // Layer 0 starts left of the join and layer 3 ends right of it, so they overlap there, while
    // the last layer lies across all the others in the top rows. This gives many pairs whose cuts
    // could depend on the order of work.
    L.Add({-200, 500, 0, 799});
    L.Add({350, 1000, 0, 799}, 1.2);
    L.Add({850, 1450, 0, 799}, 0.9);
    L.Add({1300, 1850, 0, 799}, 1.1);
    L.Add({0, 1599, 0, 250}, 1.3);
    // Slot 0 holds the run with one thread and slot 1 the run with eight. The printed text is
    // compared as well as the masks, so the messages must also keep their order.
    outs[threads == 8] = L.Run();
    for (const auto& m : L.result) results[threads == 8].push_back(MemoryCopy(m));
  }
  EXPECT_EQ(outs[0], outs[1]);
  ASSERT_EQ(results[0].size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_TRUE(SameImage(results[0][k], results[1][k])) << k;
}

// The in-memory form divides in-memory layers the same way.
TEST(MosaicMasks, InMemoryLayersGiveTheSameMasks) {
  Layers<vigra::UInt8> L(1000, 500);
  L.Add({0, 600, 0, 499});
  L.Add({450, 999, 0, 499}, 1.3);
  L.Run();
  std::vector<vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>> images;
  std::vector<vigra::BasicImage<vigra::UInt8>> masks, result;
  for (std::size_t i = 0; i < 2; ++i) {
    images.push_back(MemoryCopy(L.images[i]));
    // The copies are made after Run, so this comparison relies on the cached run leaving its input
    // images and masks unchanged.
    masks.push_back(MemoryCopy(L.masks[i]));
  }
  CaptureOutput([&] { ComputeMosaicMasks(images, masks, result, 0); });
  ASSERT_EQ(result.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(SameImage(result[i], MemoryCopy(L.result[i])));
}

TEST(MosaicMasks, ALayerSmallerThanTheFirstIsRefused) {
  Layers<vigra::UInt8> L(400, 200);
  L.Add({0, 250, 0, 199});
  L.Add({150, 399, 0, 199});
  // Only the mask of layer 1 shrinks, to 150 rows. The region read from it has the 200 rows of the
  // first layer and must be refused before any row beyond its end is read.
  L.masks[1] = vigra::CachedFileImage<vigra::UInt8>(400, 150, 0);
  try {
    L.Run();
    FAIL() << "a small layer mask was read";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_NE(std::string(e.what()).find("srcImageRange(): ROI rectangle outside image."),
              std::string::npos);
  }
}

}  // namespace
