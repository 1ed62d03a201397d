// Zenith and nadir logos: the band of a sphere and the patch of a cube strip (sizes, places,
// mirroring, radius, feathered rim), the alpha blend, the clamps and the picture conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include <wx/image.h>

#include "support/image_fixtures.h"
#include "velquin/production/logo_overlay.h"

namespace {

using Rgb8 = vigra::RGBValue<vigra::UInt8>;
using velquin::MakeLogoBandParams;

const Rgb8 kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kGrey(100, 100, 100);

// A square logo, red on its left half and blue on its right, one green column at `green`.
RenderImage8 Logo(int w, int h, int green = -1, bool transparentCorner = false) {
  RenderImage8 logo;
  logo.image.Resize(w, h, kRed);
  logo.alpha.Resize(w, h, vigra::UInt8(255));
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) logo.image.PixelRef(x, y) = kBlue;
  if (green >= 0)
    for (int y = 0; y < h; ++y) logo.image.PixelRef(green, y) = kGreen;
  if (transparentCorner) logo.alpha.PixelRef(0, 0) = 0;
  return logo;
}

// Sphere 4000 x 2000, square logo 400, 30 degrees: a band 4000 x 333 at the top or at row 1667;
// the pole row holds the logo's centre, the far row its rim at 0.98 of half the width (196), and
// the zenith band is mirrored left to right.
TEST(SphereLogoBand, SizePlaceRadiusAndMirror) {
  const RenderImage8 logo = Logo(400, 400, 395);
  for (const bool zenith : {true, false}) {
    RenderImage8 band;
    int x = -1, y = -1;
    auto p = MakeLogoBandParams(logo, band, 0, 4000, 2000, 30, zenith, &x, &y);
    ASSERT_TRUE(velquin::BuildSphereLogoBand(p));
    EXPECT_EQ(p.bandWidth, 4000);
    EXPECT_EQ(p.bandHeight, 333);
    EXPECT_EQ(band.image.width(), 4000);
    EXPECT_EQ(band.image.height(), 333);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, zenith ? 0 : 1667);
    const int far = zenith ? 332 : 0;
    // Angle 0 (column 0, mirrored to the last column at the zenith) reaches the logo's column
    // trunc(200 + 332.5 * 196 / 333) = 395; half a turn on, the red half.
    EXPECT_EQ(band.image.PixelRef(zenith ? 3999 : 0, far), kGreen);
    EXPECT_EQ(band.image.PixelRef(zenith ? 1999 : 2000, far), kRed);
    EXPECT_EQ(band.alpha.PixelRef(zenith ? 3999 : 0, far), 255);
  }
}

// Cube strip 6144 x 1024, square logo 512, 30 degrees: a 591 x 591 patch centred on the top
// (x 4312) or bottom face (x 5336), y 216; opaque inside 92% of the scaled radius (266.4 patch
// pixels), soft over a feather radius of 2 near the disc's rim (289.6), empty beyond.
TEST(CubeLogoBand, PatchPlaceAndFeatheredRim) {
  const RenderImage8 logo = Logo(512, 512);
  for (const bool zenith : {true, false}) {
    RenderImage8 band;
    int x = -1, y = -1;
    auto p = MakeLogoBandParams(logo, band, 1, 6144, 1024, 30, zenith, &x, &y);
    ASSERT_TRUE(velquin::BuildCubeLogoBand(p));
    EXPECT_EQ(p.bandWidth, 591);
    EXPECT_EQ(p.bandHeight, 591);
    ASSERT_EQ(band.alpha.width(), 591);
    EXPECT_EQ(x, zenith ? 4312 : 5336);
    EXPECT_EQ(y, 216);
    int soft = 0;
    for (int j = 0; j < 591; ++j)
      for (int i = 0; i < 591; ++i) {
        const double d = std::hypot(j - 295.5, i - 295.5);
        const int a = band.alpha.PixelRef(j, i);
        if (d < 266.0) {
          ASSERT_EQ(a, 255) << j << "," << i;
        }
        if (d > 292.0) {
          ASSERT_EQ(a, 0) << j << "," << i;
        }
        if (a > 0 && a < 255) {
          ++soft;
          ASSERT_GT(d, 266.4) << j << "," << i;
        }
      }
    EXPECT_GT(soft, 500) << "a soft ring all round";
  }
}

// A logo that is not square gets no rim and no feathering: its alpha is opaque or empty.
TEST(CubeLogoBand, NonSquareLogoHasAHardEdge) {
  const RenderImage8 logo = Logo(512, 256);
  RenderImage8 band;
  int x = 0, y = 0;
  auto p = MakeLogoBandParams(logo, band, 1, 6144, 1024, 30, true, &x, &y);
  ASSERT_TRUE(velquin::BuildCubeLogoBand(p));
  EXPECT_EQ(p.bandHeight, 295);
  for (int j = 0; j < band.alpha.width(); ++j)
    for (int i = 0; i < band.alpha.height(); ++i) {
      const int a = band.alpha.PixelRef(j, i);
      ASSERT_TRUE(a == 0 || a == 255) << j << "," << i;
    }
}

// Each channel becomes trunc(panorama (1 - a) + band a); alpha 0 leaves the panorama, full
// replaces it; places off the panorama are skipped.
TEST(PasteLogoBand, BlendsByTheBandsAlpha) {
  vigra::CachedFileImage<Rgb8> pano(10, 4, kGrey);
  vigra::CachedFileImage<Rgb8> band(4, 3, Rgb8(200, 200, 0));
  vigra::CachedFileImage<vigra::UInt8> alpha(4, 3, vigra::UInt8(128));
  alpha.PixelRef(1, 1) = 0;
  alpha.PixelRef(2, 1) = 255;
  // Band row 0 and columns 2, 3 lie off the panorama.
  velquin::PasteLogoBand(pano, band, alpha, 8, -1);
  const Rgb8 half(150, 150, 49);  // 100 * 127 / 255 + 200 * 128 / 255, truncated
  EXPECT_EQ(pano.PixelRef(8, 0), half);
  EXPECT_EQ(pano.PixelRef(9, 0), kGrey) << "alpha 0";
  EXPECT_EQ(pano.PixelRef(8, 1), half);
  EXPECT_EQ(pano.PixelRef(9, 1), half);
  EXPECT_EQ(pano.PixelRef(7, 0), kGrey);
  EXPECT_EQ(pano.PixelRef(8, 2), kGrey);
  velquin::PasteLogoBand(pano, band, alpha, 0, 0);
  EXPECT_EQ(pano.PixelRef(2, 1), Rgb8(200, 200, 0)) << "full alpha";
}

// No logo on cylinders and little planets or for a degree of 0 or less; the degree is held at
// 89 and a patch larger than its face stays on that face.
TEST(PasteLogo, ModesDegreesAndClamps) {
  const RenderImage8 logo = Logo(64, 64);
  const vigra::BasicImage<Rgb8> grey(384, 64, kGrey);
  vigra::CachedFileImage<Rgb8> pano = VQ::Test::ToCached(grey);
  for (const int mode : {2, 3}) velquin::PasteLogo(logo, 30, true, mode, pano);
  for (const int degree : {0, -5}) velquin::PasteLogo(logo, degree, true, 1, pano);
  EXPECT_TRUE(VQ::Test::SameImage(VQ::Test::ToMemory(pano), grey));

  // 120 degrees on a cube with faces of 64: held at 89, a patch of thousands of pixels, of
  // which only the top face (columns 256 .. 319) is painted, all of it logo.
  velquin::PasteLogo(logo, 120, true, 1, pano);
  const auto after = VQ::Test::ToMemory(pano);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 384; ++x) {
      const bool top = x >= 256 && x < 320;
      if (!top) {
        ASSERT_EQ(after(x, y), kGrey) << x << "," << y;
      } else {
        ASSERT_TRUE(after(x, y) == kRed || after(x, y) == kBlue) << x << "," << y;
      }
    }

  vigra::CachedFileImage<Rgb8> sphere(400, 200, kGrey);
  velquin::PasteLogo(logo, 400, false, 0, sphere);
  const int hb = static_cast<int>(std::floor(89 * 400 / 360.0 + 0.5));
  EXPECT_EQ(sphere.PixelRef(0, 199 - hb), kGrey);
  EXPECT_NE(sphere.PixelRef(0, 200 - hb), kGrey);
}

// The picture's colours, and its alpha when it has one, at the logo's depth (16 bits: v * 257).
TEST(LogoFromWxImage, ConvertsColoursAndAlpha) {
  wxImage picture(3, 2);
  picture.SetRGB(1, 1, 10, 20, 255);
  RenderImage8 logo8;
  velquin::LogoFromWxImage(picture, logo8);
  EXPECT_EQ(logo8.image.PixelRef(1, 1), Rgb8(10, 20, 255));
  EXPECT_EQ(logo8.alpha.PixelRef(2, 1), 255) << "no alpha: opaque";
  picture.SetAlpha();
  picture.SetAlpha(2, 1, 7);
  RenderImage16 logo16;
  velquin::LogoFromWxImage(picture, logo16);
  ASSERT_EQ(logo16.image.width(), 3);
  EXPECT_EQ(logo16.image.PixelRef(1, 1), vigra::RGBValue<vigra::UInt16>(2570, 5140, 65535));
  EXPECT_EQ(logo16.alpha.PixelRef(2, 1), 7 * 257);
  std::string what;
  try {
    velquin::LogoFromWxImage(wxNullImage, logo8);
  } catch (const std::runtime_error& e) {
    what = e.what();
  }
  EXPECT_EQ(what, "convert error, bad input wxImage");
}

}  // namespace
