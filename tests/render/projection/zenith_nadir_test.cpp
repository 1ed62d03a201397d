// Virtual pole view: extraction of photos into the view, the blend of the view back into the
// panorama rows around the pole, and the colour-sample collector.
#include <gtest/gtest.h>

#include <vector>

#include "render/projection/zenith_nadir.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VQ::Test;
using namespace VQ::Test::RenderCpu;
using VQ::Render::FullValue;

// The pole view as the director prepares it: a square equidistant view of 24 degrees looking
// straight up (zenith) or down, centred at (v - 1) / 2.
struct PoleView {
  // toPano turns view offsets into panorama coordinates and is what the extraction gets; toView is
  // set up for the opposite direction and is what the blend gets. Both are computed from pano and
  // view, so a later change to either geometry needs both computed again.
  ImageParams pano, view;
  ProjParams toPano, toView;
};

PoleView MakePoleView(uint32_t panoW, uint32_t panoH, uint32_t side, bool zenith) {
  PoleView p;
  p.pano = MakeSphere(panoW, panoH);
  p.view = MakePhoto(2, side, side, 24.0, 0.0, zenith ? 90.0 : -90.0, 0.0);
  // The centre has to be set before the InitProjParams calls, which take the view as input. For
  // side 256 it is 127.5, halfway between the two middle pixels.
  p.view.SetCircleCentre((side - 1) * 0.5, (side - 1) * 0.5);
  // The last argument picks the direction: 1 for view to panorama, 0 for panorama to view.
  p.pano.InitProjParams(p.view, p.toPano, 1);
  p.pano.InitProjParams(p.view, p.toView, 0);
  return p;
}

// The fixture is empty and only carries the sample type, so each typed test runs once with 8-bit
// and once with 16-bit samples.
template <class T>
class ZenithNadirT : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(ZenithNadirT, SampleTypes);

// Both images are flat, so an output sample depends on its row alone and shows the blend weight
// directly. L follows from the angle: 2000 rows * 3 / 180 = 33.3, cut to 33.
TYPED_TEST(ZenithNadirT, BandRowsFadeFromTheViewToThePanorama) {
  using T = TypeParam;
  using P = vigra::RGBValue<T>;
  // H = 2000, angle 3, ramp 66: L = 33; zenith band rows 0 .. 98, nadir band 1901 .. 1999.
  const int W = 4000, H = 2000, R = 66, L = 33;
  // For 8-bit samples these are 204 and 25, for 16-bit 52428 and 6553: far enough apart that even
  // a weight of 1/66 changes the rounded result.
  const T viewValue = T(FullValue<T>() / 5 * 4), panoValue = T(FullValue<T>() / 10);
  for (bool zenith : {true, false}) {
    SCOPED_TRACE(zenith ? "zenith" : "nadir");
    const PoleView pv = MakePoleView(W, H, 256, zenith);
    const RgbImg<T> view(256, 256, P(viewValue, viewValue, viewValue));
    RgbImg<T> pano(W, H, P(panoValue, panoValue, panoValue));
    CreateVirtualZenithNadir(view, pano, pv.view, pv.pano, pv.toView, 3.0, R, zenith);
    // Recomputes a sample from its row. The two ramps are not mirror images: at the zenith the
    // weight falls from 65/66 in row 34 to 1/66 in row 98, while at the nadir it starts at 0 in
    // row 1901 and reaches 65/66 in row 1966.
    auto expected = [&](int y) -> T {
      float a;
      if (zenith) {
        if (y > L + R - 1) return panoValue;
        a = y <= L ? 1.0f : 1.0f - float(y - L) / float(R);
      } else {
        if (y < H - L - R) return panoValue;
        a = y >= H - L ? 1.0f : float(y - (H - L - R)) / float(R);
      }
      // Adding 0.5 and truncating rounds half up. In 8-bit, zenith row 34 gives 204 * 65/66 + 25 *
      // 1/66 = 201.3, so 201; row 98 gives 27.7, so 28. The weight stays a float until it is
      // multiplied, because the comparison is exact.
      const double v = double(viewValue) * double(a) + double(panoValue) * double(1.0f - a);
      return T(v + 0.5);
    };
    // The rows sit on both sides of each border of the two bands. Both poles use the whole list,
    // so the rows at the opposite pole also show that nothing is written there.
    const int rows[] = {0, 1, 33, 34, 60, 98, 99, 100, 1000, 1900, 1901, 1902, 1966, 1967, 1999};
    for (int y : rows)
      for (int x : {0, 1, 999, 2000, 3999}) ASSERT_EQ(pano(x, y)[1], expected(y)) << x << "," << y;
    if (zenith) {
      EXPECT_EQ(pano(5, 33)[0], viewValue) << "rows 0 .. L take the view";
      EXPECT_NE(pano(5, 34)[0], viewValue) << "row L + 1 has weight 1 - 1/R";
      EXPECT_NE(pano(5, 98)[0], panoValue) << "the last band row has weight 1/R";
    } else {
      EXPECT_EQ(pano(5, 1901)[0], panoValue) << "the first band row keeps the panorama";
      EXPECT_EQ(pano(5, 1967)[0], viewValue) << "rows H - L on take the view";
    }
  }
}

// The same blend runs with one thread, with eight threads and on cached images, and must give
// identical pixels.
TEST(ZenithNadir, CachedAndParallelBlendsAgree) {
  using T = vigra::UInt16;
  // Here L is 400 * 3 / 180 = 6.67, cut to 6. With a ramp of 20 the last band row is 6 + 20 - 1 =
  // 25, so row 26 is the first that must stay as it was.
  const int W = 800, H = 400;
  const PoleView pv = MakePoleView(W, H, 128, true);
  const auto view = MakePhotoImage<T>(128, 128, 3);
  const auto pano = MakePhotoImage<T>(W, H, 4);
  BudgetScope budget(4 * kMiB);
  // The blend writes into its panorama, so each run gets its own copy and pano stays as the
  // reference for the checks on rows 26 and 0.
  auto one = pano, eight = pano;
  {
    ThreadCountScope threads(1);
    CreateVirtualZenithNadir(view, one, pv.view, pv.pano, pv.toView, 3.0, 20, true);
  }
  {
    ThreadCountScope threads(8);
    CreateVirtualZenithNadir(view, eight, pv.view, pv.pano, pv.toView, 3.0, 20, true);
  }
  auto cachedView = ToCached(view);
  auto cachedPano = ToCached(pano);
  CreateVirtualZenithNadir(cachedView, cachedPano, pv.view, pv.pano, pv.toView, 3.0, 20, true);
  EXPECT_TRUE(SameImage(one, eight));
  EXPECT_TRUE(SameImage(ToMemory(cachedPano), one));
  // Only the band rows (0 .. L + R - 1 = 25) change.
  for (int x = 0; x < W; ++x) ASSERT_EQ(one(x, 26), pano(x, 26));
  // Guards against a blend that does nothing, which would pass the comparisons above. Some blended
  // pixels may happen to equal the old ones, so more than half of the row is asked for, not all of
  // it.
  long changed = 0;
  for (int x = 0; x < W; ++x) changed += !(one(x, 0) == pano(x, 0));
  EXPECT_GT(changed, W / 2);
}

TEST(ZenithNadir, ViewImageSmallerThanTheViewIsRefused) {
  using T = vigra::UInt8;
  const PoleView pv = MakePoleView(800, 400, 128, true);
  // Only the width is too small, 100 against the 128 of the view parameters; the height fits.
  const RgbImg<T> view(100, 128);
  RgbImg<T> pano(800, 400, vigra::RGBValue<T>(4, 4, 4));
  try {
    CreateVirtualZenithNadir(view, pano, pv.view, pv.pano, pv.toView, 3.0, 20, true);
    FAIL() << "no exception";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_NE(std::string(e.what()).find("destImageRange(): ROI rectangle outside image."),
              std::string::npos);
  }
  // All 320000 pixels still hold 4, so the size is checked before the first write to the panorama.
  EXPECT_EQ(CountValue(pano, vigra::RGBValue<T>(4, 4, 4)), 800L * 400);
}

// Panorama layers of one photo: the projected image, its coverage and its blend mask.
template <class T>
struct Layers {
  RgbImg<T> image;
  MaskImg<T> coverage, blend;
};

template <class T>
struct ViewLayers {
  RgbImg<T> image;
  MaskImg<T> coverage, blend;
  // The layers start at 9, a value the tests never expect back, so a pixel the extraction fails to
  // write cannot pass for a cleared one.
  explicit ViewLayers(int v)
      : image(v, v, vigra::RGBValue<T>(9, 9, 9)), coverage(v, v, T(9)), blend(v, v, T(9)) {}
};

template <class T>
void Extract(const Layers<T>& in, ViewLayers<T>& out, MaskImg<T>& claim, const PoleView& pv) {
  // The claim mask is both read and written. Passing the same mask for several photos gives the
  // earlier ones precedence.
  ExtractZenithNadirPatch(in.image, in.coverage, in.blend, out.image, out.coverage, out.blend,
                          claim, pv.toPano, pv.view, pv.pano);
}

TYPED_TEST(ZenithNadirT, ExtractionSamplesTheNearestPanoramaPixelAndTheFirstPhotoClaims) {
  using T = TypeParam;
  const int W = 720, H = 360, v = 96;
  const PoleView pv = MakePoleView(W, H, v, false);  // nadir
  const T full = FullValue<T>();
  // Photo A covers everything but the three rows nearest the pole; photo B covers everything.
  Layers<T> a{MakePhotoImage<T>(W, H, 1), MakeBoxMask<T>(W, H, 0, 0, W - 1, H - 4),
              MaskImg<T>(W, H, full)};
  Layers<T> b{MakePhotoImage<T>(W, H, 2), MaskImg<T>(W, H, full), MaskImg<T>(W, H, full)};
  // Zero means unclaimed, so the mask must start at 0 for the first photo to be able to claim.
  MaskImg<T> claim(v, v, T(0));
  ViewLayers<T> va(v), vb(v);
  Extract(a, va, claim, pv);
  // Extracting B changes the mask, so the state after A is copied first.
  const MaskImg<T> claimAfterA = claim;
  Extract(b, vb, claim, pv);

  long uncovered = 0;
  for (int y = 0; y < v; ++y)
    for (int x = 0; x < v; ++x) {
      double dx = x - (v - 1) * 0.5, dy = y - (v - 1) * 0.5;
      // Keeps an offset from being exactly zero, as it would be at the centre pixel of an
      // odd-sized view. With v = 96 the centre is 47.5 and the smallest offset is 0.5.
      if (std::abs(dx) < 1e-9) dx = double(1e-9f);
      if (std::abs(dy) < 1e-9) dy = double(1e-9f);
      double pu, pw;
      ASSERT_TRUE(pv.toPano.ImageToPano(dx, dy, pu, pw));
      // Panorama coordinates are relative to the image centre. The constants add up to W / 2 and H
      // / 2, so pu = 0 gives column 360, and the cast then drops the fraction.
      const int col = int(pu + (W + 1) * 0.5 - 0.5), row = int(pw + (H + 1) * 0.5 - 0.5);
      ASSERT_TRUE(col >= 0 && col < W && row >= 0 && row < H);
      const bool coveredByA = a.coverage(col, row) != 0;
      uncovered += !coveredByA;
      ASSERT_EQ(va.coverage(x, y), coveredByA ? full : T(0)) << x << "," << y;
      ASSERT_EQ(va.image(x, y), coveredByA ? a.image(col, row) : vigra::RGBValue<T>(0, 0, 0));
      ASSERT_EQ(va.blend(x, y), coveredByA ? full : T(0));
      ASSERT_EQ(claimAfterA(x, y), coveredByA ? full : T(0));
      // B delivers colour and coverage everywhere but only claims what A left.
      ASSERT_EQ(vb.coverage(x, y), full);
      ASSERT_EQ(vb.image(x, y), b.image(col, row));
      ASSERT_EQ(vb.blend(x, y), coveredByA ? T(0) : full);
      ASSERT_EQ(claim(x, y), full);
    }
  EXPECT_GT(uncovered, 0) << "the rows next to the pole are not covered by A";
  // A panorama row spans 0.5 degrees and a view pixel about 0.25, so the three uncovered rows make
  // a disc of about 6 pixels radius, roughly 113 pixels and well below the limit of 2304.
  EXPECT_LT(uncovered, v * v / 4);
}

TEST(ZenithNadir, ExtractionAgreesOnCachedLayersAndAnyThreadCount) {
  using T = vigra::UInt8;
  const int W = 720, H = 360, v = 64;
  const PoleView pv = MakePoleView(W, H, v, true);
  // The coverage leaves out the two rows nearest the zenith and the blend mask stops at column
  // 360, so the view gets both covered and uncovered, blended and unblended pixels.
  Layers<T> a{MakePhotoImage<T>(W, H, 5), MakeBoxMask<T>(W, H, 0, 2, W - 1, H - 1),
              MakeBoxMask<T>(W, H, 0, 0, W / 2, H - 1)};
  // Each run needs a fresh claim mask; with a shared one the second run would find the pixels
  // already claimed.
  MaskImg<T> claim1(v, v, T(0)), claim8(v, v, T(0));
  ViewLayers<T> one(v), eight(v);
  {
    ThreadCountScope threads(1);
    Extract(a, one, claim1, pv);
  }
  {
    ThreadCountScope threads(8);
    Extract(a, eight, claim8, pv);
  }
  EXPECT_TRUE(SameImage(one.image, eight.image));
  EXPECT_TRUE(SameImage(one.blend, eight.blend));
  EXPECT_TRUE(SameImage(claim1, claim8));

  BudgetScope budget(4 * kMiB);
  auto ci = ToCached(a.image);
  auto cc = ToCached(a.coverage);
  auto cb = ToCached(a.blend);
  vigra::CachedFileImage<vigra::RGBValue<T>> vi(v, v);
  vigra::CachedFileImage<T> vc(v, v), vs(v, v), k(v, v, T(0));
  ExtractZenithNadirPatch(ci, cc, cb, vi, vc, vs, k, pv.toPano, pv.view, pv.pano);
  EXPECT_TRUE(SameImage(ToMemory(vi), one.image));
  EXPECT_TRUE(SameImage(ToMemory(vc), one.coverage));
  EXPECT_TRUE(SameImage(ToMemory(vs), one.blend));
  EXPECT_TRUE(SameImage(ToMemory(k), claim1));
}

TEST(ZenithNadir, UndersizedViewTargetsAreRefusedInOrder) {
  using T = vigra::UInt8;
  const PoleView pv = MakePoleView(720, 360, 64, true);
  // Both masks are full, so any extraction would leave marks in the claim mask. That makes the
  // zero count at the end meaningful.
  Layers<T> a{MakePhotoImage<T>(720, 360, 5), MaskImg<T>(720, 360, T(255)), MaskImg<T>(720, 360, T(255))};
  RgbImg<T> vi(64, 64, vigra::RGBValue<T>(9, 9, 9));
  // Only the blend target vs is too small, by a single row.
  MaskImg<T> vc(64, 64, T(9)), vs(64, 63, T(9)), k(64, 64, T(0));
  try {
    ExtractZenithNadirPatch(a.image, a.coverage, a.blend, vi, vc, vs, k, pv.toPano, pv.view, pv.pano);
    FAIL() << "no exception";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_NE(std::string(e.what()).find("destImageRange(): ROI rectangle outside image."),
              std::string::npos);
  }
  // The image and the coverage went from 9 to 0 before the blend target was refused, so a caller
  // that catches the exception does not get their old content back.
  EXPECT_EQ(CountValue(vi, vigra::RGBValue<T>(0, 0, 0)), 64L * 64) << "the image was cleared first";
  EXPECT_EQ(CountValue(vc, T(0)), 64L * 64);
  EXPECT_EQ(CountValue(k, T(0)), 64L * 64) << "nothing extracted";
  // A claim mask smaller than the view would be written past its end: refused as well.
  MaskImg<T> vs2(64, 64), smallClaim(32, 64, T(0));
  EXPECT_THROW(ExtractZenithNadirPatch(a.image, a.coverage, a.blend, vi, vc, vs2, smallClaim,
                                       pv.toPano, pv.view, pv.pano),
               vigra::PreconditionViolation);
}

TEST(ColorSamples, EverySixthPixelWhereBothMasksAreFull) {
  using T = vigra::UInt16;
  const auto a = MakePhotoImage<T>(13, 13, 1);
  const auto b = MakePhotoImage<T>(13, 13, 2);
  MaskImg<T> ma(13, 13, T(65535)), mb(13, 13, T(65535));
  // One element is there beforehand, so the nine grid samples bring the size to 10 and start at
  // index 1.
  std::vector<OverlapColorSample> samples(1);  // appended to, not replaced
  CollectOverlapColorSamples<T>(a.upperLeft(), a.lowerRight(), b.upperLeft(), ma.upperLeft(),
                                mb.upperLeft(), 3, 5, samples);
  ASSERT_EQ(samples.size(), 10u);
  // Samples come row by row, x running fastest. A 13-pixel side holds the positions 0, 6 and 12.
  const int order[9][2] = {{0, 0}, {6, 0}, {12, 0}, {0, 6}, {6, 6}, {12, 6}, {0, 12}, {6, 12}, {12, 12}};
  for (int i = 0; i < 9; ++i) {
    const auto& s = samples[i + 1];
    const int x = order[i][0], y = order[i][1];
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.y, y);
    EXPECT_EQ(s.first, 3);
    EXPECT_EQ(s.second, 5);
    EXPECT_EQ(s.r1, a(x, y)[0]);
    EXPECT_EQ(s.b1, a(x, y)[2]);
    EXPECT_EQ(s.g2, b(x, y)[1]);
  }
  // A soft mask value is not sampled; an offset rectangle addresses all four from its corner.
  ma(6, 6) = 65534;
  // The rectangle now starts at (1, 1), so the grid falls on columns and rows 1 and 7. The soft
  // pixel at (6, 6) is not on it and would cost a sample only if the offset of the first mask were
  // ignored.
  samples.clear();
  CollectOverlapColorSamples<T>(a.upperLeft() + vigra::Diff2D(1, 1), a.lowerRight(),
                                b.upperLeft() + vigra::Diff2D(1, 1), ma.upperLeft() + vigra::Diff2D(1, 1),
                                mb.upperLeft() + vigra::Diff2D(1, 1), 0, 1, samples);
  ASSERT_EQ(samples.size(), 4u);  // x, y in {0, 6} of the 12 x 12 rectangle
  // The last sample is (6, 6) within the rectangle, which is (7, 7) in the image.
  EXPECT_EQ(samples[3].r1, a(7, 7)[0]);
  // Now a grid pixel is soft. One mask at 65534 is enough to drop the sample although the other is
  // full.
  ma(7, 7) = 65534;
  samples.clear();
  CollectOverlapColorSamples<T>(a.upperLeft() + vigra::Diff2D(1, 1), a.lowerRight(),
                                b.upperLeft() + vigra::Diff2D(1, 1), ma.upperLeft() + vigra::Diff2D(1, 1),
                                mb.upperLeft() + vigra::Diff2D(1, 1), 0, 1, samples);
  EXPECT_EQ(samples.size(), 3u);
}

}  // namespace
