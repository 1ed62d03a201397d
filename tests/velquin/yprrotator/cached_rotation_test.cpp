// The full-size rotation of cached 8- and 16-bit panoramas: the preview's rule pixel for pixel,
// also when the two images do not fit the cache budget, and the resize of a destination of
// another size even when the source is refused.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>
#include <vigra/rgbvalue.hxx>

#include "rotation_fixtures.h"
#include "support/image_fixtures.h"
#include "support/stdout_capture.h"
#include "velquin/yprrotator/cached_pano_rotation.h"
#include "velquin/yprrotator/pano_rotator.h"

namespace {

using Rgb8 = vigra::RGBValue<vigra::UInt8>;
using Rgb16 = vigra::RGBValue<vigra::UInt16>;
using VQ::Test::Matrix9;
using VQ::Test::Rgba;

// The RGB of an RGBA buffer as a cached image, each channel times `scale`.
template <class P>
vigra::CachedFileImage<P> ToCachedRgb(const Rgba& rgba, int w, int h, int scale) {
  vigra::CachedFileImage<P> c(w, h, P());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
      c.PixelRef(x, y) = P(p[0] * scale, p[1] * scale, p[2] * scale);
    }
  return c;
}

Rgba PreviewRotate(const Rgba& source, int w, int h, const Matrix9& r) {
  Rgba out(source.size(), 0);
  VQ::Test::CaptureStdout([&] {
    EXPECT_TRUE(vq::RotateSphericalPanoRGBA(source.data(), out.data(), w, h, r.data()));
  });
  return out;
}

struct CachedCase {
  const char* name;
  int w;
  double yaw, pitch, roll;
};
void PrintTo(const CachedCase& c, std::ostream* os) { *os << c.name; }
const CachedCase kCases[] = {
    {"Small", 256, 40, -20, 70},
    {"Asymmetric", 512, -130, 35, 10},
    // 3 MiB per 16-bit image, four tiles each, against a budget of four blocks: tiles swap.
    {"LargerThanTheBudget", 1024, 75, 60, -45},
};

class CachedRotation : public ::testing::TestWithParam<CachedCase> {
 protected:
  VQ::Test::BudgetScope budget_{4 * VQ::Test::kMiB};
};

TEST_P(CachedRotation, EightAndSixteenBitsFollowThePreviewRule) {
  const CachedCase& c = GetParam();
  const int w = c.w, h = c.w / 2;
  const Rgba source = VQ::Test::NoisePanorama(w, h, 31);
  const Matrix9 r = VQ::Test::YawPitchRoll(c.yaw, c.pitch, c.roll);
  const Rgba preview = PreviewRotate(source, w, h, r);

  std::vector<Rgb8> got8;
  std::vector<Rgb16> got16;
  {
    const auto src8 = ToCachedRgb<Rgb8>(source, w, h, 1);
    vigra::CachedFileImage<Rgb8> dst8(w, h, Rgb8(255, 255, 255));
    VQ::Test::CaptureStdout([&] { ASSERT_TRUE(RotateSphericalPanoRGB8(src8, dst8, r.data())); });
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) got8.push_back(dst8.PixelRef(x, y));
  }
  {
    // Channels times 256, a power of two: every product and sum of the rule scales exactly,
    // so the high byte of each 16-bit result is the 8-bit result.
    const auto src16 = ToCachedRgb<Rgb16>(source, w, h, 256);
    vigra::CachedFileImage<Rgb16> dst16;
    VQ::Test::CaptureStdout(
        [&] { ASSERT_TRUE(RotateSphericalPanoRGB16(src16, dst16, r.data())); });
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) got16.push_back(dst16.PixelRef(x, y));
  }
  long wrong8 = 0, wrong16 = 0;
  std::string first;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t k = std::size_t(y) * w + x;
      for (int ch = 0; ch < 3; ++ch) {
        const int want = preview[k * 4 + ch];
        if (got8[k][ch] != want && wrong8++ == 0)
          first = "8-bit at " + std::to_string(x) + "," + std::to_string(y);
        if ((got16[k][ch] >> 8) != want && wrong16++ == 0 && first.empty())
          first = "16-bit at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  EXPECT_EQ(wrong8, 0) << first;
  EXPECT_EQ(wrong16, 0) << first;
}

INSTANTIATE_TEST_SUITE_P(All, CachedRotation, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CachedRotationRefusal, ResizesTheDestinationEvenWhenRefusing) {
  const Matrix9 r = VQ::Test::Identity();
  vigra::CachedFileImage<Rgb8> square(100, 100, Rgb8(9, 9, 9));
  vigra::CachedFileImage<Rgb8> dst8(10, 10, Rgb8(255, 255, 255));
  EXPECT_FALSE(RotateSphericalPanoRGB8(square, dst8, r.data()));
  ASSERT_EQ(dst8.width(), 100);
  ASSERT_EQ(dst8.height(), 100);
  EXPECT_EQ(dst8.PixelRef(50, 50), Rgb8(0, 0, 0)) << "filled with black";

  vigra::CachedFileImage<Rgb16> tall(30, 60, Rgb16(9, 9, 9));
  vigra::CachedFileImage<Rgb16> dst16(60, 30, Rgb16(1, 1, 1));
  EXPECT_FALSE(RotateSphericalPanoRGB16(tall, dst16, r.data()));
  EXPECT_EQ(dst16.width(), 30);
  EXPECT_EQ(dst16.height(), 60);
  EXPECT_EQ(dst16.PixelRef(29, 59), Rgb16(0, 0, 0));

  // A matching size is left as it was when refused.
  vigra::CachedFileImage<Rgb8> same(100, 100, Rgb8(7, 7, 7));
  EXPECT_FALSE(RotateSphericalPanoRGB8(square, same, r.data()));
  EXPECT_EQ(same.PixelRef(3, 3), Rgb8(7, 7, 7));
  EXPECT_FALSE(RotateSphericalPanoRGB8(square, same, nullptr));
}

}  // namespace
