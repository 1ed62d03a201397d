// VIGRA algorithms run on cached images directly, under a budget that forces tiles out, and
// give what they give on in-memory images.
#include <gtest/gtest.h>
#include <vigra/basicimage.hxx>
#include <vigra/convolution.hxx>
#include <vigra/copyimage.hxx>
#include <vigra/initimage.hxx>
#include <vigra/resizeimage.hxx>
#include <vigra/transformimage.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "cf_test_util.h"
#include "support/temp_dir.h"

namespace {
using cf_test::BudgetScope;
using cf_test::kMiB;
using Rgb8 = vigra::RGBValue<unsigned char>;

// Reads the cached image back through VIGRA's own iterators and accessor, so a comparison on the
// result also covers tiles that had to leave memory and be fetched again.
template <class T>
vigra::BasicImage<T> ToMemory(vigra::CachedFileImage<T>& img) {
  vigra::BasicImage<T> out(img.width(), img.height());
  vigra::copyImage(vigra::srcImageRange(img), vigra::destImage(out));
  return out;
}

// Counts the pixels that differ. A size mismatch gives -1 instead of 0, so a test expecting 0
// fails on a wrong shape too, and the loops can index both images with one set of bounds.
template <class T>
long long Differences(const vigra::BasicImage<T>& a, const vigra::BasicImage<T>& b) {
  if (a.size() != b.size()) return -1;
  long long d = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) d += a(x, y) != b(x, y);
  return d;
}

// Builds a repeatable picture whose colour depends on position, so a tile restored to the wrong
// place shows up as differences. The blue term wraps at 256 through the cast: x = 100, y = 10
// gives 10030 / 7 = 1432, stored as 152.
vigra::BasicImage<Rgb8> Photo(int w, int h) {
  vigra::BasicImage<Rgb8> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img(x, y) = Rgb8(cf_test::PatternByte(x, y, 0), cf_test::PatternByte(x / 3, y, 1),
                       static_cast<unsigned char>((x * x + y * 3) / 7));
  return img;
}

// Member order matters: the swap directory scope takes its path from dir_, so dir_ must be built
// first and, as destruction runs in reverse, goes last. Cached images are locals of the test
// bodies and are gone before any of these scopes end.
class CFVigraAlgorithms : public ::testing::Test {
 protected:
  VQ::Test::TempDir dir_;
  cf_test::SwapDirScope swapDir_{dir_.path()};
  BudgetScope budget_{5 * kMiB};
};

TEST_F(CFVigraAlgorithms, CopyImageBetweenAllKindsOfImage) {
  const auto ref = Photo(1300, 700);  // 3 x 2 tiles
  vigra::CachedFileImage<Rgb8> cached(1300, 700);
  vigra::copyImage(vigra::srcImageRange(ref), vigra::destImage(cached));
  EXPECT_EQ(Differences(ToMemory(cached), ref), 0);

  vigra::CachedFileImage<Rgb8> other(1300, 700);
  vigra::copyImage(vigra::srcImageRange(cached), vigra::destImage(other));
  EXPECT_EQ(Differences(ToMemory(other), ref), 0);

  // A rectangle out of a cached image into memory, and memory into a cached rectangle.
  vigra::BasicImage<Rgb8> part(200, 100);
  // The rectangle's right and lower edges are exclusive, so it covers x 500 to 699 and y 450 to
  // 549, exactly the 200 x 100 of part.
  vigra::copyImage(vigra::srcImageRange(cached, vigra::Rect2D(500, 450, 700, 550)),
                   vigra::destImage(part));
  EXPECT_EQ(part(0, 0), ref(500, 450));
  EXPECT_EQ(part(199, 99), ref(699, 549));
  // copyImage wants a destination as a pair of upper-left iterator and accessor, while
  // destImageRange yields a triple with the lower-right iterator in the middle; hence first and
  // third.
  const auto target = vigra::destImageRange(other, vigra::Rect2D(0, 0, 200, 100));
  vigra::copyImage(vigra::srcImageRange(part), std::make_pair(target.first, target.third));
  EXPECT_EQ(other.PixelRef(199, 99), ref(699, 549));
  // Two live images of 3 x 2 tiles hold 12 tiles between them, so a count of at most 5 blocks
  // means they were never all resident here.
  EXPECT_LE(CFImageManager::Instance().BlocksInUse(), 5u);
}

TEST_F(CFVigraAlgorithms, SplineResizeMatchesInMemory) {
  const auto ref = Photo(900, 600);
  vigra::CachedFileImage<Rgb8> src(900, 600), dst(1234, 777);
  vigra::copyImage(vigra::srcImageRange(ref), vigra::destImage(src));
  vigra::BasicImage<Rgb8> expected(1234, 777);
  vigra::resizeImageSplineInterpolation(vigra::srcImageRange(ref), vigra::destImageRange(expected));
  // Runs with both source and destination cached, so reads and writes compete for the same 5 MiB.
  vigra::resizeImageSplineInterpolation(vigra::srcImageRange(src), vigra::destImageRange(dst));
  EXPECT_EQ(Differences(ToMemory(dst), expected), 0);
}

TEST_F(CFVigraAlgorithms, LinearAndNearestResizeMatchInMemory) {
  const auto ref = Photo(1100, 500);
  // One result is smaller than the source and the other larger, so both directions of scaling are
  // covered.
  vigra::CachedFileImage<Rgb8> src(1100, 500), linear(300, 200), nearest(1500, 900);
  vigra::copyImage(vigra::srcImageRange(ref), vigra::destImage(src));
  vigra::BasicImage<Rgb8> expLinear(300, 200), expNearest(1500, 900);
  vigra::resizeImageLinearInterpolation(vigra::srcImageRange(ref), vigra::destImageRange(expLinear));
  vigra::resizeImageLinearInterpolation(vigra::srcImageRange(src), vigra::destImageRange(linear));
  vigra::resizeImageNoInterpolation(vigra::srcImageRange(ref), vigra::destImageRange(expNearest));
  vigra::resizeImageNoInterpolation(vigra::srcImageRange(src), vigra::destImageRange(nearest));
  EXPECT_EQ(Differences(ToMemory(linear), expLinear), 0);
  EXPECT_EQ(Differences(ToMemory(nearest), expNearest), 0);
}

TEST_F(CFVigraAlgorithms, SeparableGaussianMatchesInMemory) {
  vigra::BasicImage<float> ref(700, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 700; ++x) ref(x, y) = static_cast<float>((x * 37 + y * 101) % 255);
  vigra::CachedFileImage<float> src(700, 600), tmp(700, 600), dst(700, 600);
  vigra::copyImage(vigra::srcImageRange(ref), vigra::destImage(src));
  vigra::Kernel1D<double> k;
  k.initGaussian(2.5);
  vigra::BasicImage<float> expTmp(700, 600), expected(700, 600);
  vigra::separableConvolveX(vigra::srcImageRange(ref), vigra::destImage(expTmp), vigra::kernel1d(k));
  vigra::separableConvolveY(vigra::srcImageRange(expTmp), vigra::destImage(expected),
                            vigra::kernel1d(k));
  vigra::separableConvolveX(vigra::srcImageRange(src), vigra::destImage(tmp), vigra::kernel1d(k));
  // The vertical pass walks down columns and so crosses from one row of tiles to the next, unlike
  // the horizontal pass before it. Its input is the cached intermediate image, which therefore has
  // to survive eviction with exact float values.
  vigra::separableConvolveY(vigra::srcImageRange(tmp), vigra::destImage(dst), vigra::kernel1d(k));
  EXPECT_EQ(Differences(ToMemory(dst), expected), 0) << "the same arithmetic in the same order";
}

TEST_F(CFVigraAlgorithms, InitAndTransformWriteThroughTheAccessor) {
  vigra::CachedFileImage<unsigned short> img(1500, 800, 0);
  vigra::initImage(vigra::destImageRange(img, vigra::Rect2D(100, 100, 1200, 700)), 500);
  // Source and destination are the same image, so each pixel is read and then written back in
  // place.
  vigra::transformImage(vigra::srcImageRange(img), vigra::destImage(img),
                        [](unsigned short v) { return static_cast<unsigned short>(v + 1); });
  // The four probes sit on both sides of the rectangle's corners. Outside it the initial 0 becomes
  // 1; inside, 500 becomes 501. Column 1200 is already outside, as the right edge is exclusive.
  EXPECT_EQ(img.PixelRef(99, 99), 1);
  EXPECT_EQ(img.PixelRef(100, 100), 501);
  EXPECT_EQ(img.PixelRef(1199, 699), 501);
  EXPECT_EQ(img.PixelRef(1200, 699), 1);
}

}  // namespace
