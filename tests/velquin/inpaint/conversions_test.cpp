// Pictures between wxImage, in-memory VIGRA and cached images, and the nearest-pixel access to
// regions of cached images.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstring>
#include <functional>
#include <string>

#include "inpaint_fixtures.h"
#include "velquin/inpaint/cached_region.h"
#include "velquin/inpaint/wx_image_conv.h"

namespace {

using namespace VQ::Test::Inpaint;
using VQ::Test::BudgetScope;
using VQ::Test::ToCached;

const char* const kBadPicture = "convert error, bad input wxImage";

// A 3 x 2 picture with the channel values of the conversion table.
wxImage TablePicture() {
  wxImage img(3, 2);
  const unsigned char v[6] = {0, 1, 128, 254, 255, 77};
  // Green takes the next value and blue the one after it, wrapping at the end: pixel 4 is 255, 77,
  // 0. The three channels thus differ in each pixel, and swapped channels are noticed.
  for (int i = 0; i < 6; ++i) img.SetRGB(i % 3, i / 3, v[i], v[(i + 1) % 6], v[(i + 2) % 6]);
  return img;
}

// There is no general definition, just the three specialisations below. Another channel type in
// the typed suite would compile but fail to link until it gets its own.
template <class T>
void Convert(const wxImage& img, vigra::CachedFileImage<Rgb<T>>& out);
template <>
void Convert(const wxImage& img, vigra::CachedFileImage<Rgb<unsigned char>>& out) {
  WxImageToCachedRGB8(img, out);
}
template <>
void Convert(const wxImage& img, vigra::CachedFileImage<Rgb<unsigned short>>& out) {
  WxImageToCachedRGB16(img, out);
}
template <>
void Convert(const wxImage& img, vigra::CachedFileImage<Rgb<unsigned int>>& out) {
  WxImageToCachedRGB32(img, out);
}

template <class T>
class ToCachedOf : public ::testing::Test {};
TYPED_TEST_SUITE(ToCachedOf, Channels);

TYPED_TEST(ToCachedOf, ScalesToTheChannelRangeRoundingHalfUp) {
  using T = TypeParam;
  const wxImage img = TablePicture();
  // The image starts at 1 x 1, so the size checks show that the conversion resizes its output.
  vigra::CachedFileImage<Rgb<T>> cached(1, 1);
  Convert<T>(img, cached);
  ASSERT_EQ(cached.width(), 3);
  ASSERT_EQ(cached.height(), 2);
  const double m = double(kMax<T>);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const unsigned char v[3] = {img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)};
      // The factor to the wider ranges is a whole number, 257 for 16 bits and 16843009 for 32, so
      // the results are exact: 128 becomes 32896 in 16 bits. Adding 0.5 before the cut protects
      // against a product that falls just short of a whole number.
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(cached.PixelRef(x, y)[k], T(v[k] * m / 255.0 + 0.5)) << x << "," << y;
    }
}

TEST(ToCached, KnownValuesOfTheWideChannels) {
  wxImage img(3, 1);
  img.SetRGB(0, 0, 255, 128, 1);
  vigra::CachedFileImage<Rgb<unsigned short>> c16;
  WxImageToCachedRGB16(img, c16);
  // The expected values are written out, so this test does not depend on the formula used above.
  EXPECT_EQ(c16.PixelRef(0, 0), Rgb<unsigned short>(65535, 32896, 257));
  vigra::CachedFileImage<Rgb<unsigned int>> c32;
  WxImageToCachedRGB32(img, c32);
  EXPECT_EQ(c32.PixelRef(0, 0), Rgb<unsigned int>(4294967295u, 2155905152u, 16843009u));
}

// The conversions have different output types, so each one is wrapped with its own outputs to give
// a single call that takes just the picture.
struct BadCase {
  const char* name;
  std::function<void(const wxImage&)> convert;
};
const BadCase kBad[] = {
    {"VigraRGB", [](const wxImage& i) { vigra::BasicImage<Rgb<unsigned char>> o(2, 2); WxImageToVigraRGB(i, o); }},
    {"VigraRGBA",
     [](const wxImage& i) {
       vigra::BasicImage<Rgb<unsigned char>> o;
       vigra::BasicImage<unsigned char> a;
       WxImageToVigraRGBA(i, o, a);
     }},
    {"Cached8", [](const wxImage& i) { vigra::CachedFileImage<Rgb<unsigned char>> o; WxImageToCachedRGB8(i, o); }},
    {"Cached16", [](const wxImage& i) { vigra::CachedFileImage<Rgb<unsigned short>> o; WxImageToCachedRGB16(i, o); }},
    {"Cached32", [](const wxImage& i) { vigra::CachedFileImage<Rgb<unsigned int>> o; WxImageToCachedRGB32(i, o); }},
    {"SphereStrip", [](const wxImage& i) { wxPoint p; CeilFloorPatchToSphereStrip(400, 200, 30, i, false, p); }},
    {"CubeFace", [](const wxImage& i) { wxPoint p; CeilFloorPatchToCubeFace(600, 30, i, false, p); }},
};
class BadPicture : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPicture, ThrowsTheConversionMessage) {
  // A default wxImage holds no picture data, and each entry must refuse it with exactly this text,
  // projections included.
  EXPECT_EQ(ErrorText([] { GetParam().convert(wxImage()); }), kBadPicture);
}
INSTANTIATE_TEST_SUITE_P(All, BadPicture, ::testing::ValuesIn(kBad),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(WxImageToVigraRGB, BadPictureLeavesTheOutputAlone) {
  vigra::BasicImage<Rgb<unsigned char>> out(2, 3, Rgb<unsigned char>(5, 6, 7));
  // ErrorText takes the exception, so the test goes on to look at the output. The picture has to
  // be checked before the output is resized.
  ErrorText([&] { WxImageToVigraRGB(wxImage(), out); });
  EXPECT_EQ(out.width(), 2);
  EXPECT_EQ(out(1, 2), Rgb<unsigned char>(5, 6, 7));
}

TEST(WxImageToVigraRGBA, AlphaIsOpaqueWithoutOneAndCopiedWithOne) {
  wxImage img = TablePicture();
  vigra::BasicImage<Rgb<unsigned char>> rgb;
  // The odd start size and the value 9 show that the alpha image is resized and filled even when
  // the picture has no alpha channel.
  vigra::BasicImage<unsigned char> alpha(1, 1, 9);
  WxImageToVigraRGBA(img, rgb, alpha);
  ASSERT_EQ(alpha.width(), 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(alpha(x, y), 255);
  // InitAlpha sets all pixels opaque, and the two calls after it give one partial and one zero
  // value to look for.
  img.InitAlpha();
  img.SetAlpha(2, 1, 17);
  img.SetAlpha(0, 0, 0);
  WxImageToVigraRGBA(img, rgb, alpha);
  EXPECT_EQ(alpha(2, 1), 17);
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(rgb(1, 0), Rgb<unsigned char>(img.GetRed(1, 0), img.GetGreen(1, 0), img.GetBlue(1, 0)));
}

TEST(VigraRGBToWxImage, RoundTripWithoutAlpha) {
  const wxImage img = TablePicture();
  vigra::BasicImage<Rgb<unsigned char>> rgb;
  WxImageToVigraRGB(img, rgb);
  wxImage back;
  // The target starts with another size and with an alpha channel, and the conversion must replace
  // the one and remove the other.
  back.Create(9, 9);
  back.InitAlpha();
  VigraRGBToWxImage(rgb, back);
  ASSERT_EQ(back.GetWidth(), 3);
  ASSERT_EQ(back.GetHeight(), 2);
  EXPECT_FALSE(back.HasAlpha());
  // Three channels times 3 x 2 pixels: all 18 bytes are compared, with no row padding.
  EXPECT_EQ(0, std::memcmp(back.GetData(), img.GetData(), 3 * 3 * 2));
}

// Red and green are the column and row (16-bit, so nothing wraps).
vigra::CachedFileImage<Rgb<unsigned short>> CoordinatePicture(int w, int h) {
  // The picture is filled in memory and then copied into a cached image. Blue stays 7, so a pixel
  // that was never written is easy to tell from a copied one.
  Mem<unsigned short> m(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m(x, y) = Rgb<unsigned short>(x, y, 7);
  return ToCached(m);
}

TEST(ResampleCachedRegionNearest, ScalesTheRegionOntoTheDestination) {
  const auto src = CoordinatePicture(50, 40);
  vigra::CachedFileImage<Rgb<unsigned short>> dest(40, 40);
  // The right and bottom edges of the rectangle are exclusive: it covers columns 10 to 29 and rows
  // 5 to 24, which is 20 x 20.
  const auto region = vigra::srcImageRange(src, vigra::Rect2D(10, 5, 30, 25));
  ResampleCachedRegionNearest(20, 20, dest, region);
  EXPECT_EQ(dest.PixelRef(0, 0), Rgb<unsigned short>(10, 5, 7));
  EXPECT_EQ(dest.PixelRef(1, 0), Rgb<unsigned short>(11, 5, 7));  // 0.5 rounds up
  // Two destination pixels share one region pixel, so column 3 falls at 1.5, rounds to 2 and reads
  // column 12, while row 2 falls at 1 and reads row 6.
  EXPECT_EQ(dest.PixelRef(3, 2), Rgb<unsigned short>(12, 6, 7));
  // Position 39 falls at 19.5 and would round to 20, one past the region, so it is held to 19.
  EXPECT_EQ(dest.PixelRef(39, 39), Rgb<unsigned short>(29, 24, 7));  // limited to the region
}

TEST(ResampleCachedRegionNearest, WorksWhenTilesSwapInBetween) {
  // Declared first, the budget is destroyed after both images, so it holds for their whole
  // lifetime. Neither image fits into 4 MiB, so tiles are exchanged while the copy runs, and its
  // result must not depend on which tiles are loaded.
  BudgetScope budget(4 * VQ::Test::kMiB);
  const auto src = CoordinatePicture(1200, 900);  // 6.5 MB each, far above the budget
  vigra::CachedFileImage<Rgb<unsigned short>> dest(1200, 900);
  ResampleCachedRegionNearest(1200, 900, dest, vigra::srcImageRange(src));
  for (int y = 0; y < 900; y += 7)
    for (int x = 0; x < 1200; x += 13) ASSERT_EQ(dest.PixelRef(x, y), Rgb<unsigned short>(x, y, 7));
}

TEST(NearestPixelInRegion, RoundsAndStaysInsideTheRegion) {
  const auto src = CoordinatePicture(50, 40);
  const auto region = vigra::srcImageRange(src, vigra::Rect2D(10, 5, 30, 25));
  // Coordinates count from the corner of the region, not of the image: 0.4 rounds to 0 and gives
  // column 10, 0.6 rounds to 1 and gives row 6.
  EXPECT_EQ(NearestPixelInRegion(region, 0.4, 0.6), Rgb<unsigned short>(10, 6, 7));
  EXPECT_EQ(NearestPixelInRegion(region, 7.5, 2.49), Rgb<unsigned short>(18, 7, 7));
  EXPECT_EQ(NearestPixelInRegion(region, 100, 100), Rgb<unsigned short>(29, 24, 7));
  // Negative positions are held to the first column and row of the region, although the image
  // itself has pixels further left and above.
  EXPECT_EQ(NearestPixelInRegion(region, -3, -0.2), Rgb<unsigned short>(10, 5, 7));
}

}  // namespace
