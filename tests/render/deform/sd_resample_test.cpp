/*
 * Feeds SD_Resample hand-made records with known displacement fields, so that the expected source
 * of an output pixel can be computed directly. Displacements are given in working pixels and
 * scaled to the output size; a source outside the photo leaves the pixel as it was, and a
 * transparent source makes the result transparent. The 8-bit and 16-bit overloads are held to the
 * same rules, with To16 deriving the 16-bit layers from the 8-bit ones. The remaining tests cover
 * bands of rows, thread counts, progress, cancelling and refused input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "render/deform/struct_deform.h"
#include "support/image_fixtures.h"
#include "tests/render/deform/deform_test_support.h"

namespace {

using namespace zedadudazev::PanoStructDeform;
using VQ::Test::SameImage;
using VQ::Test::ToMemory;
using VQ::Test::Deform::ResampleRecorder;
using VQ::Test::Deform::WorldLayer;

// A record as SD_Deform leaves it for n photos: working size ww x wh, a constant field (dx, dy)
// for every flagged photo.
StructDeformData Record(const std::vector<int32_t>& flags, int ww, int wh, float dx, float dy) {
  // Photos without a flag keep an empty field. The image count is taken from the flags, and
  // SD_Resample refuses a layer list of another length.
  StructDeformData data;
  InitStructDeformData(data);
  data.imageCount = static_cast<int32_t>(flags.size());
  data.workWidth = ww;
  data.workHeight = wh;
  data.deformFlags = flags;
  data.flowFields.resize(flags.size());
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) {
      FloatBuffer f(std::size_t(ww) * wh * 2);
      // The field is interleaved, x displacement first and y second, row by row.
      for (std::size_t k = 0; k < f.size(); k += 2) f[k] = dx, f[k + 1] = dy;
      data.flowFields[i] = std::move(f);
    }
  return data;
}

RenderImage16 To16(const RenderImage8& l) {
  RenderImage16 out;
  const int w = l.image.width(), h = l.image.height();
  out.image.Resize(w, h, vigra::RGBValue<vigra::UInt16>(0, 0, 0));
  out.alpha.Resize(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto& p = l.image.PixelRef(x, y);
      // Multiplying by 257 maps the 8-bit range exactly onto the 16-bit one: 0 stays 0, 255
      // becomes 65535 and 128 becomes 32896.
      out.image.PixelRef(x, y) = vigra::RGBValue<vigra::UInt16>(p[0] * 257, p[1] * 257, p[2] * 257);
      // Any nonzero alpha becomes full coverage, so the layers stay strictly opaque or
      // transparent.
      out.alpha.PixelRef(x, y) = l.alpha.PixelRef(x, y) ? 65535 : 0;
    }
  return out;
}

template <class T>
void ExpectSameLayer(const RenderImage<T>& a, const RenderImage<T>& b) {
  EXPECT_TRUE(SameImage(ToMemory(a.image), ToMemory(b.image)));
  EXPECT_TRUE(SameImage(ToMemory(a.alpha), ToMemory(b.alpha)));
}

TEST(SdResample, ZeroFieldOrFarDisplacementCopiesBitForBit) {
  // Far displacements point outside the photo and copy the pixel in place.
  for (float dx : {0.0f, 5000.0f, -5000.0f}) {
    std::vector<RenderImage8> layers = {WorldLayer(300, 150, 0, 200),
                                        WorldLayer(300, 150, 90, 299)};
    // The working size is two thirds of the layer size, so even a zero field passes through a
    // scale of 1.5 and must still give exact copies. A displacement of 5000 becomes 7500 output
    // columns, far beyond the 300 there are.
    const StructDeformData data = Record({1, 0}, 200, 100, dx, 0.0f);
    std::vector<RenderImage8> out8;
    ASSERT_TRUE(SD_Resample(layers, data, out8, nullptr));
    ASSERT_EQ(out8.size(), 2u);
    for (int i = 0; i < 2; ++i) ExpectSameLayer(out8[i], layers[i]);

    std::vector<RenderImage16> layers16 = {To16(layers[0]), To16(layers[1])}, out16;
    ASSERT_TRUE(SD_Resample(layers16, data, out16));
    for (int i = 0; i < 2; ++i) ExpectSameLayer(out16[i], layers16[i]);
  }
}

TEST(SdResample, DisplacementScalesWithOutputSize) {
  struct Case {
    int width;  // output width; the working width is 200
    int shift;  // a working displacement of 2 in output pixels
  };
  // The expected shift is 2 * width / 200: 4 at width 400, 1 at width 100 and 2 at width 200.
  for (const Case& c : {Case{400, 4}, Case{100, 1}, Case{200, 2}}) {
    // The height is half the width, as in the 200 x 100 working size, so both axes scale by the
    // same factor.
    const int w = c.width, h = c.width / 2;
    std::vector<RenderImage8> layers = {WorldLayer(w, h, 0, w - 1), WorldLayer(w, h, 0, w - 1)};
    const StructDeformData data = Record({1, 0}, 200, 100, 2.0f, -2.0f);
    std::vector<RenderImage8> out;
    ASSERT_TRUE(SD_Resample(layers, data, out, nullptr));
    const auto src = ToMemory(layers[0].image), got = ToMemory(out[0].image);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = x + c.shift, sy = y - c.shift;
        // The source lies to the right and above, so just those two edges can be crossed. At width
        // 400, column 396 would read column 400, past the last one, 399, and therefore keeps its
        // own pixel.
        const bool inside = sx <= w - 1 && sy >= 0;
        // Mismatches are counted rather than checked one by one, so a failure gives one message
        // per width.
        wrong += !(got(x, y) == (inside ? src(sx, sy) : src(x, y)));
      }
    EXPECT_EQ(wrong, 0) << c.width;
    ExpectSameLayer(out[1], layers[1]);
  }
}

TEST(SdResample, TransparentSourcesGiveTransparentPixels) {
  // Content in columns 0..49 of 100; the field pulls from 9.5 columns to the right.
  std::vector<RenderImage8> layers = {WorldLayer(100, 50, 0, 49), WorldLayer(100, 50, 0, 99)};
  // Working and output size are equal, so 9.5 is used unscaled and every source falls midway
  // between two columns.
  const StructDeformData data = Record({1, 0}, 100, 50, 9.5f, 0.0f);
  std::vector<RenderImage8> out8;
  ASSERT_TRUE(SD_Resample(layers, data, out8, nullptr));
  std::vector<RenderImage16> layers16 = {To16(layers[0]), To16(layers[1])}, out16;
  ASSERT_TRUE(SD_Resample(layers16, data, out16));
  for (int y = 0; y < 50; ++y) {
    const auto p49 = layers[0].image.PixelRef(49, y), p30 = layers[0].image.PixelRef(30, y);
    const auto p31 = layers[0].image.PixelRef(31, y);
    // x 40: source 49.5 mixes the last covered pixel with black, and loses its alpha.
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(out8[0].image.PixelRef(40, y)[c], static_cast<int>(std::floor(p49[c] * 0.5 + 0.5)));
    // Column 49 is opaque and column 50 is not; one transparent neighbour is enough to clear the
    // alpha, although the colour is still mixed.
    EXPECT_EQ(out8[0].alpha.PixelRef(40, y), 0);
    // x 21: source 30.5 inside the content.
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(out8[0].image.PixelRef(21, y)[c],
                static_cast<int>(std::floor((p30[c] + p31[c]) * 0.5 + 0.5)));
    EXPECT_EQ(out8[0].alpha.PixelRef(21, y), 255);
    // x 41 and on: the source pixel is transparent.
    for (int x : {41, 60, 89}) {
      // Column 41 reads 50.5, between two transparent columns. Column 89 reads 98.5, whose
      // neighbours 98 and 99 still exist, so it is the last column that does not fall back to
      // copying in place.
      EXPECT_EQ(out8[0].image.PixelRef(x, y), vigra::RGBValue<vigra::UInt8>(0, 0, 0));
      EXPECT_EQ(out8[0].alpha.PixelRef(x, y), 0);
      EXPECT_EQ(out16[0].image.PixelRef(x, y), vigra::RGBValue<vigra::UInt16>(0, 0, 0));
      EXPECT_EQ(out16[0].alpha.PixelRef(x, y), 0);
    }
    EXPECT_EQ(out16[0].alpha.PixelRef(40, y), 0);
    EXPECT_EQ(out16[0].alpha.PixelRef(21, y), 65535);
    // The mix is made at 16-bit precision: neighbours 100 and 101 give 201 * 257 / 2 = 25828.5,
    // rounded up to 25829, whereas widening the rounded 8-bit result 101 would give 25957.
    EXPECT_EQ(out16[0].image.PixelRef(21, y)[0],
              static_cast<int>(std::floor((p30[0] + p31[0]) * 257 * 0.5 + 0.5)));
  }
}

TEST(SdResample, BandsReachSourceRowsAcrossTheirEdges) {
  // Tall enough for several bands of rows; each output row takes the source row 3 above or
  // below it.
  const int w = 64, h = 70000;
  std::vector<RenderImage8> layers = {WorldLayer(w, h, 0, w - 1), WorldLayer(w, h, 0, w - 1)};
  const auto src = ToMemory(layers[0].image);
  for (float dy : {-1.5f, 1.5f}) {
    // The working size is half the output size, so 1.5 working rows become 3 output rows. The two
    // signs make a band read rows beyond its lower and its upper edge.
    const StructDeformData data = Record({1, 0}, w / 2, h / 2, 0.0f, dy);
    std::vector<RenderImage8> out;
    ASSERT_TRUE(SD_Resample(layers, data, out, nullptr));
    const auto got = ToMemory(out[0].image);
    const int shift = dy > 0 ? 3 : -3;
    long wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sy = y + shift;
        // Three rows at the bottom (for +3) or at the top (for -3) have no source and keep their
        // own pixels.
        wrong += !(got(x, y) == (sy >= 0 && sy < h ? src(x, sy) : src(x, y)));
      }
    EXPECT_EQ(wrong, 0) << dy;
  }
}

TEST(SdResample, SameResultForAnyThreadCount) {
  std::vector<RenderImage8> layers = {WorldLayer(320, 160, 0, 250), WorldLayer(320, 160, 60, 319)};
  StructDeformData data = Record({1, 0}, 160, 80, 0.0f, 0.0f);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x) {
      // A field that varies from pixel to pixel gives fractional sources, so interpolation is part
      // of what must agree between the thread counts.
      data.flowFields[0][(y * 160 + x) * 2] = 3.0f * std::sin(x * 0.1f) + 0.3f;
      data.flowFields[0][(y * 160 + x) * 2 + 1] = 2.0f * std::cos(y * 0.13f);
    }
  std::vector<RenderImage8> one, four;
  {
    // The braces end the first thread count's scope before the second one begins.
    VQ::Test::ThreadCountScope threads(1);
    ASSERT_TRUE(SD_Resample(layers, data, one, nullptr));
  }
  {
    VQ::Test::ThreadCountScope threads(4);
    ASSERT_TRUE(SD_Resample(layers, data, four, nullptr));
  }
  ExpectSameLayer(one[0], four[0]);
  // The field must have moved something, or the equality above would hold for plain copies as
  // well.
  EXPECT_FALSE(SameImage(ToMemory(one[0].image), ToMemory(layers[0].image)));
}

TEST(SdResample, ProgressCancelAndRefusals) {
  struct Case {
    int photos;
    std::vector<int> progress;
  };
  // Photos without a flag are reported too. Three photos advance by 34 each, and the last report
  // is 100 rather than 102.
  for (const Case& c : {Case{2, {50, 100}}, Case{3, {34, 68, 100}}}) {
    std::vector<RenderImage8> layers(c.photos, WorldLayer(60, 30, 0, 59));
    const StructDeformData data = Record(std::vector<int32_t>(c.photos, 0), 60, 30, 0, 0);
    ResampleRecorder listener;
    std::vector<RenderImage8> out;
    ASSERT_TRUE(SD_Resample(layers, data, out, &listener));
    EXPECT_EQ(listener.reports, c.progress);
  }

  std::vector<RenderImage8> layers(3, WorldLayer(60, 30, 0, 59));
  const StructDeformData data = Record({1, 1, 0}, 60, 30, 1.0f, 0.0f);
  // The second question comes once photo 1 is finished: its output has full size, while photo 2
  // still has the 1 x 1 record it started with.
  ResampleRecorder cancel(2);
  std::vector<RenderImage8> out;
  try {
    SD_Resample(layers, data, out, &cancel);
    ADD_FAILURE() << "no cancel";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "SD_Resample cancelled!");
  }
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].image.width(), 60);
  EXPECT_EQ(out[2].image.width(), 1);
  EXPECT_EQ(out[2].alpha.height(), 1);

  // Fewer than two photos, or another count than the record's: n fresh 1 x 1 records.
  for (std::size_t n : {std::size_t(1), std::size_t(2), std::size_t(4)}) {
    std::vector<RenderImage8> some(n, WorldLayer(60, 30, 0, 59));
    EXPECT_FALSE(SD_Resample(some, data, out, nullptr)) << n;
    ASSERT_EQ(out.size(), n);
    EXPECT_EQ(out[0].image.width(), 1);
  }
  std::vector<RenderImage16> some16(2), out16;
  EXPECT_FALSE(SD_Resample(some16, data, out16));
  EXPECT_EQ(out16.size(), 2u);
}

TEST(SdResample, SmallerPhotoIsRefusedByTheRangeCheck) {
  std::vector<RenderImage8> layers = {WorldLayer(60, 30, 0, 59), WorldLayer(50, 30, 0, 49)};
  // Neither photo is flagged, yet the 50-column layer must still throw: a size mismatch is an
  // exception, while a wrong count just returns false.
  const StructDeformData data = Record({0, 0}, 60, 30, 0, 0);
  std::vector<RenderImage8> out;
  EXPECT_THROW(SD_Resample(layers, data, out, nullptr), vigra::PreconditionViolation);
}

}  // namespace
