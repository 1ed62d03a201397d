// The disc that "Create from Little Planet" cuts: its crop square, its alpha, a square that
// reaches out of the picture, and the effect text that picks the rendering.
#include <gtest/gtest.h>

#include "velquin/littleplanet/little_planet_disc.h"

namespace {

// A picture whose pixel (x, y) is (x & 255, y & 255, (x >> 8) + 16 (y >> 8)).
wxImage Coded(int w, int h) {
  // Blue holds the high parts of both coordinates, so a pixel names its own position in pictures
  // up to 4096 x 4096. (700, 300), for example, becomes (188, 44, 2 + 16 = 18).
  wxImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.SetRGB(x, y, x & 255, y & 255, (x >> 8) + 16 * (y >> 8));
  return image;
}

// (dx, dy) is where the disc's top left corner lies in the source. Alpha is left out of the
// comparison, so this also holds for transparent pixels.
bool ShowsSource(const wxImage& disc, const wxImage& source, int dx, int dy, int x, int y) {
  return disc.GetRed(x, y) == source.GetRed(x + dx, y + dy) &&
         disc.GetGreen(x, y) == source.GetGreen(x + dx, y + dy) &&
         disc.GetBlue(x, y) == source.GetBlue(x + dx, y + dy);
}

TEST(LittlePlanetDisc, TheWholeSquareOfA1024PictureAtRadius512) {
  const wxImage source = Coded(1024, 1024);
  const LittlePlanetCrop crop = LittlePlanetDiscCrop(1024, 1024, 512);
  EXPECT_EQ(crop.x, 0);
  EXPECT_EQ(crop.y, 0);
  EXPECT_EQ(crop.side, 1024);
  const wxImage disc = CutLittlePlanetDisc(source, 512);
  ASSERT_TRUE(disc.IsOk());
  ASSERT_TRUE(disc.HasAlpha());
  EXPECT_EQ(disc.GetWidth(), 1024);
  EXPECT_EQ(disc.GetHeight(), 1024);
  EXPECT_EQ(disc.GetAlpha(0, 0), 0) << "724.1 from the centre";
  // A distance equal to the radius still counts as inside, so the edge pixel is opaque.
  EXPECT_EQ(disc.GetAlpha(512, 0), 255) << "512.0";
  EXPECT_EQ(disc.GetAlpha(1023, 512), 255) << "511.0";
  EXPECT_EQ(disc.GetAlpha(512, 512), 255);
  EXPECT_TRUE(ShowsSource(disc, source, 0, 0, 700, 300));
  EXPECT_FALSE(source.HasAlpha()) << "the rendering itself is left as it was";
}

TEST(LittlePlanetDisc, AnEditedRadiusCropsAroundThePictureCentre) {
  const wxImage source = Coded(1024, 1024);
  const LittlePlanetCrop crop = LittlePlanetDiscCrop(1024, 1024, 300.5);
  // 512 - 300.5 = 211.5 is cut down to 211, while the side is 2 x 300.5 = 601.
  EXPECT_EQ(crop.x, 211);
  EXPECT_EQ(crop.y, 211);
  EXPECT_EQ(crop.side, 601);
  const wxImage disc = CutLittlePlanetDisc(source, 300.5);
  ASSERT_EQ(disc.GetWidth(), 601);
  ASSERT_EQ(disc.GetHeight(), 601);
  EXPECT_TRUE(ShowsSource(disc, source, 211, 211, 0, 0));
  // The last column of the square: (600, 317) comes from (811, 528), so the offset has to hold
  // across the whole width.
  EXPECT_TRUE(ShowsSource(disc, source, 211, 211, 600, 317));
  // Distances from (300.5, 300.5) of the square.
  EXPECT_EQ(disc.GetAlpha(300, 1), 255);  // 299.5004
  EXPECT_EQ(disc.GetAlpha(300, 0), 0);    // 300.5004: just outside
  EXPECT_EQ(disc.GetAlpha(1, 300), 255);
  EXPECT_EQ(disc.GetAlpha(0, 0), 0);
  EXPECT_EQ(disc.GetAlpha(600, 300), 255);  // 299.5
}

TEST(LittlePlanetDisc, ASquareReachingOutOfThePictureIsClipped) {
  const wxImage source = Coded(1024, 768);
  // Radius 600: square (-88, -216, 1200); clipped to the picture, measured in the square.
  const wxImage disc = CutLittlePlanetDisc(source, 600);
  ASSERT_EQ(disc.GetWidth(), 1024);
  ASSERT_EQ(disc.GetHeight(), 768);
  // Clipping moves the origin from (-88, -216) to (0, 0), so disc and source coordinates agree
  // here.
  EXPECT_TRUE(ShowsSource(disc, source, 0, 0, 10, 20));
  EXPECT_EQ(disc.GetAlpha(512, 384), 255);
  // Column 0 is column 88 of the unclipped square, whose centre is at 600, hence the distance 600
  // - 88 = 512.
  EXPECT_EQ(disc.GetAlpha(0, 384), 255) << "512 from the centre";
  EXPECT_EQ(disc.GetAlpha(0, 0), 0) << "sqrt(512^2 + 384^2) = 640 > 600";
}

TEST(LittlePlanetDisc, NothingToCut) {
  // With no picture, or with a radius of 0, the result is an invalid image.
  EXPECT_FALSE(CutLittlePlanetDisc(wxImage(), 10).IsOk());
  EXPECT_FALSE(CutLittlePlanetDisc(Coded(64, 64), 0).IsOk());
  // InitAlpha makes the whole picture opaque. The cut has to replace that alpha: the corner is
  // about 45.3 from the centre, beyond the radius of 32, and must become 0.
  wxImage withAlpha = Coded(64, 64);
  withAlpha.InitAlpha();
  const wxImage disc = CutLittlePlanetDisc(withAlpha, 32);
  ASSERT_TRUE(disc.HasAlpha());
  EXPECT_EQ(disc.GetAlpha(0, 0), 0);
  EXPECT_EQ(disc.GetAlpha(32, 32), 255);
}

TEST(LittlePlanetDisc, TheEffectTextPicksTheRendering) {
  // Letter case does not matter to the choice.
  EXPECT_TRUE(IsElevationEffect("Elevation Angle"));
  EXPECT_TRUE(IsElevationEffect("ELEVATION angle"));
  EXPECT_FALSE(IsElevationEffect("Depression Angle"));
  EXPECT_FALSE(IsElevationEffect(""));
}

}  // namespace
