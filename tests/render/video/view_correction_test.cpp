// The CPU side of the view-corrected engine: the mapping of panorama pixels into the frame, the
// bilinear sampler, the pyramid plan, the mask dilation and the thumbnails the seam is cut on.
#include "render/video/view_correction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using zedadudazev::PanoRender::ViewCorrectionRecord;

// Identity rotation and homography, 320 x 240, centre (160, 120), radius 160: the camera looks
// at the zenith, which is row 0 of a 2:1 panorama.
ViewCorrectionRecord Straight(int type, float fov) {
  ViewCorrectionRecord r;
  r.panoWidth = 1024;
  r.panoHeight = 512;
  r.imageWidth = 320;
  r.imageHeight = 240;
  r.imageType = type;
  r.fov = fov;
  r.r_t = 10;
  r.u0 = 160;
  r.v0 = 120;
  r.R = 160;
  return r;
}

struct MapCase {
  const char* name;
  int type;
  float fov, rt;
  float j, i;    // panorama pixel
  bool covered;
  float x, y;    // where it lands, when covered
};
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

// Row 0 faces the axis; row 28 is 80 degrees up, 10 from the axis: tan 10 / tan 45 of the
// radius (28.2 pixels) toward the column's azimuth (right at longitude 0, up at 90); rows
// below the horizon face away.
const MapCase kMaps[] = {
    {"AxisLandsOnTheCentre", 3, 90, 10, 300, 0, true, 160, 120},
    {"TenDegreesFromTheAxis", 3, 90, 10, 512, 28.444444f, true, 160 + 28.21f, 120},
    {"QuarterTurnOfAzimuth", 3, 90, 10, 768, 28.444444f, true, 160, 120 - 28.21f},
    {"BehindTheCamera", 3, 90, 10, 300, 500, false, 0, 0},
    {"BeyondTheRadialThreshold", 3, 90, 0.1f, 512, 28.444444f, false, 0, 0},
    {"FisheyeByAngle", 0, 180, 10, 512, 28.444444f, true, 160 + 17.78f, 120},
};

class ViewMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(ViewMapping, MapsPanoramaPixelsIntoTheFrame) {
  const MapCase& c = GetParam();
  ViewCorrectionRecord r = Straight(c.type, c.fov);
  r.r_t = c.rt;
  float x = -1, y = -1;
  ASSERT_EQ(VQ::Video::ViewCorrectMap(r, c.j, c.i, 1024, 512, x, y), c.covered);
  if (!c.covered) return;
  EXPECT_NEAR(x, c.x, 0.05f);
  EXPECT_NEAR(y, c.y, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(All, ViewMapping, ::testing::ValuesIn(kMaps),
                         [](const auto& i) { return std::string(i.param.name); });

// A point the fisheye circle leaves out even though it lies on the frame.
TEST(ViewMapping, FisheyeCircleCutsInsideTheFrame) {
  ViewCorrectionRecord r = Straight(1, 180);
  r.R = 100;  // the circle is narrower than the 320-pixel frame
  float x, y;
  // 81 degrees from the axis (latitude 9): 0.9 of the radius, on the frame and in the circle.
  ASSERT_TRUE(VQ::Video::ViewCorrectMap(r, 512, 230.4f, 1024, 512, x, y));
  EXPECT_NEAR(x, 250, 0.1);
  // Shifted right by 30 pixels, the same point leaves the circle but stays on the frame.
  r.shiftX = 30;
  EXPECT_FALSE(VQ::Video::ViewCorrectMap(r, 512, 230.4f, 1024, 512, x, y));
  r.imageType = 2;
  EXPECT_TRUE(VQ::Video::ViewCorrectMap(r, 512, 230.4f, 1024, 512, x, y)) << "full frame";
}

TEST(ViewMapping, BilinearSamplerTruncatesAndRepeatsEdges) {
  const double p[2][2] = {{10, 20}, {30, 41}};
  auto pixel = [&](int x, int y, int) { return p[y][x]; };
  unsigned char out[3];
  VQ::Video::SampleBilinear(pixel, 2, 2, 0.5, 0.5, out);
  EXPECT_EQ(out[0], 25) << "25.25 truncated";
  VQ::Video::SampleBilinear(pixel, 2, 2, 1.0, 1.0, out);
  EXPECT_EQ(out[0], 41) << "the last pixel repeats";
  auto bright = [](int, int, int) { return 300.0; };
  VQ::Video::SampleBilinear(bright, 2, 2, 0.3, 0.7, out);
  EXPECT_EQ(out[2], 255);
}

struct LevelCase {
  int w, h, levels;
};

TEST(ViewPlan, LevelCountAndSizes) {
  const LevelCase cases[] = {{8, 8, 3}, {16, 4, 3}, {1024, 512, 8}, {2048, 1024, 9},
                             {1000, 17, 4}, {4000, 2000, 10}};
  for (const LevelCase& c : cases)
    EXPECT_EQ(VQ::Video::ViewLevelCount(c.w, c.h), c.levels) << c.w << " x " << c.h;
  std::vector<int> w, h;
  VQ::Video::ViewLevelSizes(1025, 513, 8, w, h);
  ASSERT_EQ(w.size(), 9u);
  EXPECT_EQ(w[0], 1025);
  EXPECT_EQ(h[0], 513);
  EXPECT_EQ(w[1], 513);
  EXPECT_EQ(h[1], 257);
  EXPECT_EQ(w[8], 5);
  EXPECT_EQ(h[8], 3);
}

TEST(ViewPlan, DilationGrowsByOnePixelInFourDirections) {
  std::vector<unsigned char> m(5 * 4, 0);
  m[1 * 5 + 2] = 200;
  m[3 * 5 + 0] = 9;
  VQ::Video::DilateMask(m, 5, 4);
  const char* want =
      "..#.."
      ".###."
      "#.#.."
      "##...";
  for (int i = 0; i < 20; ++i) EXPECT_EQ(m[i] != 0, want[i] == '#') << i;
  EXPECT_EQ(m[1 * 5 + 2], 200) << "set pixels keep their value";
  EXPECT_EQ(m[3 * 5 + 0], 9);
  EXPECT_EQ(m[2 * 5 + 0], 255);
}

// The band's thumbnail covers the band's rows at the working scale; the view's thumbnail the
// pixels the mapping reaches, sampled from the frame.
TEST(ViewPlan, ThumbnailsCoverTheBandAndTheView) {
  ViewCorrectionRecord r = Straight(3, 90);
  r.sliceRowMin = 100;
  r.sliceRowMax = 299;
  r.VC_proj_min_J = 0;
  r.VC_proj_max_J = 80;
  r.VC_proj_min_I = 0;
  r.VC_proj_max_I = 1023;
  VQ::Video::RgbCached pano(1024, 512, vigra::RGBValue<vigra::UInt8>(10, 20, 30));
  VQ::Video::RgbCached view(320, 240, vigra::RGBValue<vigra::UInt8>(200, 100, 50));
  VQ::Video::RgbCached image(256, 128, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
  VQ::Video::MaskCached mask(256, 128, vigra::UInt8(0));
  VQ::Video::BandThumbnail(r, pano, image, mask);
  for (int y = 0; y < 128; ++y) {
    const bool inBand = y >= 25 && y <= 74;  // rows 100 .. 299 at a quarter
    EXPECT_EQ(mask.PixelRef(3, y), inBand ? 255 : 0) << y;
    if (inBand) {
      EXPECT_EQ(image.PixelRef(3, y)[2], 30);
    }
  }
  VQ::Video::RgbCached vimage(256, 128, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
  VQ::Video::MaskCached vmask(256, 128, vigra::UInt8(0));
  VQ::Video::ViewThumbnail(r, view, vimage, vmask);
  EXPECT_EQ(vmask.PixelRef(100, 0), 255) << "the axis";
  EXPECT_EQ(vimage.PixelRef(100, 0)[0], 200);
  EXPECT_EQ(vmask.PixelRef(100, 60), 0) << "beyond 45 degrees from the axis";
}

}  // namespace
