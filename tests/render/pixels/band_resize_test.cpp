// The band-wise resizes give VIGRA's pixels: nearest neighbour from and into cached images, and
// the linear stretch of a mask over any window, growing or shrinking.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include <vigra/basicimage.hxx>
#include <vigra/resizeimage.hxx>

#include "render/pixels/band_resize.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using VQ::Render::LinearMaskResizer;
using VQ::Render::ResizeNoInterpolation;
using VQ::Test::RenderCpu::BudgetScope;
using VQ::Test::RenderCpu::kMiB;
using VQ::Test::RenderCpu::MakePhotoImage;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::RenderCpu::ToCached;
using VQ::Test::RenderCpu::ToMemory;

template <class T>
vigra::BasicImage<T> RandomMask(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> v(0, 3);
  const T full = VQ::Render::FullValue<T>();
  vigra::BasicImage<T> m(w, h);
  // Blocks of 0, full and two soft values, so that edges of every kind get stretched.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int k = v(rng);
      m(x, y) = k == 0 ? T(0) : k == 1 ? full : T(full / (k + 1));
    }
  return m;
}

struct SizeCase {
  const char* name;
  int sw, sh, dw, dh;
};
const SizeCase kSizes[] = {
    {"WorkingToLayer", 80, 40, 613, 307},
    {"Double", 50, 25, 100, 50},
    {"Same", 37, 23, 37, 23},
    {"ShrinkBoth", 97, 61, 30, 20},
    {"WiderButShorter", 40, 60, 170, 21},
    {"Tiny", 2, 2, 9, 5},
};

class BandResize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BandResize, LinearEqualsVigraInEveryWindow) {
  using T = vigra::UInt8;
  const SizeCase& c = GetParam();
  const vigra::BasicImage<T> src = RandomMask<T>(c.sw, c.sh, 3);
  vigra::BasicImage<T> want(c.dw, c.dh);
  vigra::resizeImageLinearInterpolation(vigra::srcImageRange(src), vigra::destImageRange(want));
  const LinearMaskResizer<T> resizer(src, c.dw, c.dh);
  vigra::BasicImage<T> whole(c.dw, c.dh);
  resizer.Window(0, 0, c.dw, c.dh, whole.upperLeft());
  EXPECT_TRUE(SameImage(whole, want));
  // A window in the middle, at an odd offset.
  const int x0 = c.dw / 3, y0 = c.dh / 4, w = c.dw - x0 - 1, h = c.dh / 2;
  vigra::BasicImage<T> part(w, h);
  resizer.Window(x0, y0, w, h, part.upperLeft());
  vigra::BasicImage<T> cut(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) cut(x, y) = want(x0 + x, y0 + y);
  EXPECT_TRUE(SameImage(part, cut));
}

TEST_P(BandResize, LinearSixteenBitEqualsVigra) {
  using T = vigra::UInt16;
  const SizeCase& c = GetParam();
  const vigra::BasicImage<T> src = RandomMask<T>(c.sw, c.sh, 5);
  vigra::BasicImage<T> want(c.dw, c.dh), got(c.dw, c.dh);
  vigra::resizeImageLinearInterpolation(vigra::srcImageRange(src), vigra::destImageRange(want));
  LinearMaskResizer<T>(src, c.dw, c.dh).Window(0, 0, c.dw, c.dh, got.upperLeft());
  EXPECT_TRUE(SameImage(got, want));
}

TEST_P(BandResize, NearestEqualsVigraFromAndIntoCachedImages) {
  using Rgb = vigra::RGBValue<vigra::UInt8>;
  const SizeCase& c = GetParam();
  const vigra::BasicImage<Rgb> src = MakePhotoImage<vigra::UInt8>(c.sw, c.sh, 7);
  vigra::BasicImage<Rgb> want(c.dw, c.dh);
  vigra::resizeImageNoInterpolation(vigra::srcImageRange(src), vigra::destImageRange(want));

  vigra::BasicImage<Rgb> fromMemory(c.dw, c.dh), fromCached(c.dw, c.dh);
  ResizeNoInterpolation(src, c.sw, c.sh, fromMemory);
  ResizeNoInterpolation(ToCached(src), c.sw, c.sh, fromCached);
  vigra::CachedFileImage<Rgb> intoCached(c.dw, c.dh, Rgb(0, 0, 0));
  ResizeNoInterpolation(src, c.sw, c.sh, intoCached);
  EXPECT_TRUE(SameImage(fromMemory, want));
  EXPECT_TRUE(SameImage(fromCached, want));
  EXPECT_TRUE(SameImage(ToMemory(intoCached), want));
}

INSTANTIATE_TEST_SUITE_P(All, BandResize, ::testing::ValuesIn(kSizes),
                         [](const auto& i) { return std::string(i.param.name); });

// Only the top-left of a larger source is read, as a region of it; a smaller one is refused.
TEST(BandResizeRegion, ReadsTheTopLeftAndRefusesASmallerSource) {
  using T = vigra::UInt8;
  const vigra::BasicImage<T> src = RandomMask<T>(60, 40, 9);
  vigra::BasicImage<T> corner(30, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) corner(x, y) = src(x, y);
  vigra::BasicImage<T> want(12, 7), got(12, 7);
  vigra::resizeImageNoInterpolation(vigra::srcImageRange(corner), vigra::destImageRange(want));
  ResizeNoInterpolation(ToCached(src), 30, 20, got);
  EXPECT_TRUE(SameImage(got, want));
  try {
    ResizeNoInterpolation(src, 61, 20, got);
    FAIL() << "a region outside the source was read";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_NE(std::string(e.what()).find("srcImageRange(): ROI rectangle outside image."),
              std::string::npos);
  }
}

// A one-pixel mask (the layered engine's empty mask) stretches to its value everywhere.
TEST(BandResizeRegion, OnePixelSourceFillsTheWindow) {
  using T = vigra::UInt16;
  const vigra::BasicImage<T> one(1, 1, T(1234));
  vigra::BasicImage<T> got(17, 9, T(0));
  LinearMaskResizer<T>(one, 17, 9).Window(0, 0, 17, 9, got.upperLeft());
  EXPECT_TRUE(SameImage(got, vigra::BasicImage<T>(17, 9, T(1234))));
}

// A large cached image reduced under a budget far below its size reads only what it needs and
// still gives VIGRA's pixels.
TEST(BandResizeRegion, ReducesACachedImageLargerThanTheBudget) {
  using Rgb = vigra::RGBValue<vigra::UInt8>;
  BudgetScope budget(4 * kMiB);
  const vigra::BasicImage<Rgb> src = MakePhotoImage<vigra::UInt8>(3000, 1500, 11);
  vigra::BasicImage<Rgb> want(800, 400), got(800, 400);
  vigra::resizeImageNoInterpolation(vigra::srcImageRange(src), vigra::destImageRange(want));
  {
    const vigra::CachedFileImage<Rgb> cached = ToCached(src);
    ResizeNoInterpolation(cached, 3000, 1500, got);
  }
  EXPECT_TRUE(SameImage(got, want));
}

}  // namespace
