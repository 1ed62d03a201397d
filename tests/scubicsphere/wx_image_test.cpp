// Cached images as wxImage pictures: size, no alpha, channel values scaled by 255 / M and
// truncated.
#include "scubicsphere/wx_image.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include "scs_fixtures.h"

namespace {

using namespace VQ::Test::Scs;

template <class T>
wxImage PictureOf(std::vector<T> values) {
  CachedRgb<T> img(static_cast<int>(values.size()), 2);
  for (int x = 0; x < img.width(); ++x) {
    const T v = values[static_cast<std::size_t>(x)];
    img.PixelRef(x, 0) = Rgb<T>(v, 0, v);
    img.PixelRef(x, 1) = Rgb<T>(0, v, 0);
  }
  wxImage picture(5, 5, true);
  picture.InitAlpha();
  if constexpr (sizeof(T) == 1) CachedRGB8ToWxImage(img, picture);
  if constexpr (sizeof(T) == 2) CachedRGB16ToWxImage(img, picture);
  if constexpr (sizeof(T) == 4) CachedRGB32ToWxImage(img, picture);
  return picture;
}

template <class T>
void ExpectRow(const std::vector<T>& in, const std::vector<int>& out) {
  const wxImage p = PictureOf(in);
  ASSERT_TRUE(p.IsOk());
  ASSERT_EQ(p.GetWidth(), static_cast<int>(in.size()));
  ASSERT_EQ(p.GetHeight(), 2);
  EXPECT_FALSE(p.HasAlpha());
  for (int x = 0; x < p.GetWidth(); ++x) {
    EXPECT_EQ(p.GetRed(x, 0), out[static_cast<std::size_t>(x)])
        << "value " << +in[static_cast<std::size_t>(x)];
    EXPECT_EQ(p.GetBlue(x, 0), out[static_cast<std::size_t>(x)]);
    EXPECT_EQ(p.GetGreen(x, 0), 0);
    EXPECT_EQ(p.GetGreen(x, 1), out[static_cast<std::size_t>(x)]);
  }
}

TEST(CachedToWxImage, EightBitValuesStay) {
  ExpectRow<unsigned char>({0, 1, 127, 128, 254, 255}, {0, 1, 127, 128, 254, 255});
}

TEST(CachedToWxImage, SixteenBitValuesScaleAndTruncate) {
  ExpectRow<unsigned short>({65535, 32768, 257, 256, 0}, {255, 127, 1, 0, 0});
}

TEST(CachedToWxImage, ThirtyTwoBitValuesScaleAndTruncate) {
  ExpectRow<unsigned int>({4294967295u, 2147483648u, 16843009u, 16843008u, 0}, {255, 127, 1, 0, 0});
}

}  // namespace
