// Ceiling and floor patches: the geometry table, the sphere band and the cube face in both
// forms (wxImage and VIGRA), the feathered rim and the paste into a panorama.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "inpaint_fixtures.h"
#include "support/stdout_capture.h"
#include "velquin/inpaint/ceilfloor_geometry.h"
#include "velquin/inpaint/ceilfloor_patch.h"
#include "velquin/inpaint/wx_image_conv.h"

namespace {

using namespace VQ::Test::Inpaint;
namespace CF = VQ::Inpaint::CeilFloor;
typedef Rgb<unsigned char> RGB8;
typedef CeilFloorPatchTask::RGBImage RGBImage;
typedef CeilFloorPatchTask::AlphaImage AlphaImage;

// Red and green are the column and row modulo 256, blue their high bits.
RGB8 Code(int x, int y) { return RGB8(x & 255, y & 255, (x >> 8) | ((y >> 8) << 4)); }
// The low four bits of blue are bits 8 to 11 of the column and the high four those of the row, so
// positions up to 4095 can be recovered. Column 989 is stored as red 221 and blue part 3, and 221
// + 3 x 256 gives 989 again.
int CodeX(const RGB8& p) { return p[0] | ((p[2] & 15) << 8); }
int CodeY(const RGB8& p) { return p[1] | ((p[2] >> 4) << 8); }

// Each pixel carries its own position, so an output pixel tells which patch pixel it was sampled
// from. This works for copied samples; blending two codes would give a meaningless position.
RGBImage CodedPatch(int w, int h) {
  RGBImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img(x, y) = Code(x, y);
  return img;
}

// The conversion leaves the picture without an alpha channel, and the projections then treat the
// patch as opaque. Tests that need transparency add the channel afterwards.
wxImage ToPicture(const RGBImage& img) {
  wxImage pic;
  VigraRGBToWxImage(img, pic);
  return pic;
}

// f and g are the expected width and height of the projected patch, and placeX and placeY its top
// left corner in the strip.
struct FaceCase {
  const char* name;
  int panoWidth, angle, w, h;
  bool ceiling;
  int f, g, placeX, placeY, featherRadius;
};
// With 1024-pixel faces, 20 degrees gives 1024 x tan 20 = 372.7, cut to 372. The floor is the
// sixth face, from 5 x 1024 = 5120, and centring adds (1024 - 372) / 2 = 326, hence 5446 and 326.
// The ceiling is the fifth face, from 4096. For 800 x 400 the longer side gets 591 and the other
// half of that, 295.
const FaceCase kFaces[] = {
    {"Square500At45", 6144, 45, 500, 500, true, 1023, 1023, 4096, 0, 3},
    {"Square2000At20", 6144, 20, 2000, 2000, false, 372, 372, 5446, 326, 1},
    {"Wide800x400At30", 6144, 30, 800, 400, false, 591, 295, 5336, 364, 1},
    {"Tall400x800At30", 6144, 30, 400, 800, true, 295, 590, 4460, 217, 1},
};
class CubeFaceGeometry : public ::testing::TestWithParam<FaceCase> {};

TEST_P(CubeFaceGeometry, SizesAndPlacement) {
  const FaceCase& c = GetParam();
  const CF::CubeFaceGeometry geo = CF::CubeFace(c.panoWidth, c.angle, c.w, c.h, c.ceiling);
  EXPECT_EQ(geo.face, c.panoWidth / 6);
  EXPECT_EQ(geo.width, c.f);
  EXPECT_EQ(geo.height, c.g);
  EXPECT_EQ(geo.placeX, c.placeX);
  EXPECT_EQ(geo.placeY, c.placeY);
  EXPECT_EQ(geo.featherRadius, c.featherRadius);
  // The VIGRA projection stores the same sizes.
  const RGBImage src(c.w, c.h, RGB8(1, 2, 3));
  const AlphaImage alpha(c.w, c.h, 255);
  RGBImage out;
  AlphaImage outAlpha;
  // The start value -1 is no valid position here, so a corner that was never written shows up.
  int x = -1, y = -1;
  // The leading 1 selects the cube face, where the sphere tests below pass 0. The third value is
  // the panorama height, one sixth of the width for a strip of six square faces. Run writes into
  // out, outAlpha, x and y, so they have to outlive the task.
  CeilFloorPatchTask task{1, c.panoWidth, c.panoWidth / 6, c.angle, c.ceiling, src, alpha,
                          out, outAlpha, x, y};
  // ASSERT_TRUE returns from the lambda alone, so after a failed run the checks below are still
  // carried out.
  const std::string printed = VQ::Test::CaptureStdout([&] { ASSERT_TRUE(task.Run()); });
  EXPECT_EQ(task.outputWidth, c.f);
  EXPECT_EQ(task.outputHeight, c.g);
  EXPECT_EQ(task.sourceWidth, c.w);
  EXPECT_EQ(out.width(), c.f);
  EXPECT_EQ(outAlpha.height(), c.g);
  EXPECT_EQ(x, c.placeX);
  EXPECT_EQ(y, c.placeY);
  // Comparing two truth values checks both directions: the feather line is printed for a square
  // face and is absent for any other in the table.
  EXPECT_EQ(printed.find("feather radius") != std::string::npos, c.f == c.g);
}
INSTANTIATE_TEST_SUITE_P(All, CubeFaceGeometry, ::testing::ValuesIn(kFaces),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CeilFloorGeometry, DiscRadiusAndBandHeight) {
  // For a square the radius is 0.98 of half the side, and the half is a whole number: 1001 / 2
  // counts as 500, so 1001 gives 490 as well. Other shapes use half the diagonal, about 447.2 for
  // 800 x 400, which reaches the corners.
  EXPECT_DOUBLE_EQ(CF::DiscRadius(1000, 1000), 490.0);
  EXPECT_DOUBLE_EQ(CF::DiscRadius(1001, 1001), 490.0);
  EXPECT_DOUBLE_EQ(CF::DiscRadius(800, 400), std::sqrt(800.0 * 800 + 400 * 400) / 2);
  // The height is the angle's share of a full turn over the panorama width, cut to a whole row: 30
  // / 360 x 4096 = 341.3 gives 341.
  EXPECT_EQ(CF::BandHeight(30, 4096), 341);
  EXPECT_EQ(CF::BandHeight(45, 720), 90);
}

// A 4096 x 2048 sphere with a 1000 x 1000 floor patch at 30 degrees.
class SphereBand : public ::testing::Test {
 protected:
  SphereBand() : patch(CodedPatch(1000, 1000)), alpha(1000, 1000, 255) {}
  void Project(bool ceiling, RGBImage& out, AlphaImage& outAlpha, int& x, int& y) {
    CeilFloorPatchTask task{0, 4096, 2048, 30, ceiling, patch, alpha, out, outAlpha, x, y};
    ASSERT_TRUE(task.Run());
    EXPECT_EQ(task.outputWidth, 4096);
    EXPECT_EQ(task.outputHeight, 341);
  }
  RGBImage patch;
  AlphaImage alpha;
};

TEST_F(SphereBand, NadirRowSamplesThePatchCentreAndTheTopRowItsRim) {
  RGBImage out;
  AlphaImage outAlpha;
  int x = -1, y = -1;
  Project(false, out, outAlpha, x, y);
  EXPECT_EQ(x, 0);
  // The floor band ends at the bottom edge of the panorama: 2048 - 341 = 1707. A ceiling band
  // begins at row 0.
  EXPECT_EQ(y, 1707);
  ASSERT_EQ(out.height(), 341);
  // The step 37 shares no factor with the width, so the samples spread over many directions around
  // the centre.
  for (int j = 0; j < 4096; j += 37) {  // radius 490 x 0.5 / 341, about 0.72 pixels
    ASSERT_EQ(outAlpha(j, 340), 255);
    EXPECT_LE(std::abs(CodeX(out(j, 340)) - 500), 1);
    EXPECT_LE(std::abs(CodeY(out(j, 340)) - 500), 1);
  }
  // Row 0 lies 489.28 pixels from the centre: azimuth 0 to the right, half a turn to the left.
  EXPECT_EQ(CodeX(out(0, 0)), 989);
  EXPECT_EQ(CodeY(out(0, 0)), 500);
  // Columns 0 and 2048 are half a turn apart, and their patch columns 989 and 10 add up to 999,
  // the last column index, so the two samples mirror each other about the middle of the patch.
  EXPECT_EQ(CodeX(out(2048, 0)), 10);
}

TEST_F(SphereBand, CeilingBandMirrorsTheColumnsFromTheZenithRowDown) {
  RGBImage floor, ceiling;
  AlphaImage floorAlpha, ceilingAlpha;
  int fx, fy, cx = -1, cy = -1;
  Project(false, floor, floorAlpha, fx, fy);
  Project(true, ceiling, ceilingAlpha, cx, cy);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
  for (int i = 0; i < 341; ++i)
    for (int j = 0; j < 4096; ++j) {
      // Both axes are reversed. The zenith is row 0 of the ceiling band and the nadir is row 340
      // of the floor band, so ceiling row i pairs with floor row 340 - i, and column j with 4095 -
      // j.
      ASSERT_EQ(ceiling(4095 - j, i), floor(j, 340 - i)) << j << "," << i;
      ASSERT_EQ(ceilingAlpha(4095 - j, i), floorAlpha(j, 340 - i));
    }
}

TEST_F(SphereBand, PictureFormMatchesTheVigraForm) {
  RGBImage out;
  AlphaImage outAlpha;
  int x, y;
  Project(false, out, outAlpha, x, y);
  wxPoint at(-1, -1);
  const wxImage band = CeilFloorPatchToSphereStrip(4096, 2048, 30, ToPicture(patch), false, at);
  EXPECT_EQ(at, wxPoint(0, 1707));
  ASSERT_EQ(band.GetWidth(), 4096);
  ASSERT_EQ(band.GetHeight(), 341);
  ASSERT_TRUE(band.HasAlpha());
  for (int i = 0; i < 341; i += 3)
    for (int j = 0; j < 4096; j += 5) {
      ASSERT_EQ(band.GetAlpha(j, i), outAlpha(j, i));  // no patch alpha: opaque where drawn
      // Colours are compared just where the band was drawn; what lies under a zero alpha has no
      // visible meaning.
      if (outAlpha(j, i)) {
        ASSERT_EQ(RGB8(band.GetRed(j, i), band.GetGreen(j, i), band.GetBlue(j, i)), out(j, i));
      }
    }
}

TEST(SphereBandPicture, TransparentPatchGivesATransparentBand) {
  wxImage pic(200, 200);
  pic.InitAlpha();
  // InitAlpha makes the picture opaque, so the channel has to be cleared by hand, one byte for
  // each pixel.
  std::memset(pic.GetAlpha(), 0, 200 * 200);
  wxPoint at;
  const wxImage band = CeilFloorPatchToSphereStrip(720, 360, 20, pic, true, at);
  // 20 / 360 x 720 is 40 rows, so the loop below covers the whole band.
  ASSERT_EQ(band.GetHeight(), 40);
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 720; ++j) ASSERT_EQ(band.GetAlpha(j, i), 0);
}

// Every drawn pixel of the face picture shows the patch sample of its column and row; rim
// pixels take that row too (the row below does not exist under the last one).
struct SampleCase {
  const char* name;
  int w, h, angle;
};
const SampleCase kSamples[] = {{"Square100", 100, 100, 40}, {"OddSquare5", 5, 5, 45}, {"Wide7x5", 7, 5, 35}};
class CubeFaceSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(CubeFaceSamples, DrawnPixelsShowTheirRowAndColumnSample) {
  const SampleCase& c = GetParam();
  wxPoint at;
  const wxImage face = CeilFloorPatchToCubeFace(1200, c.angle, ToPicture(CodedPatch(c.w, c.h)), true, at);
  ASSERT_TRUE(face.IsOk());
  const int f = face.GetWidth(), g = face.GetHeight();
  int drawn = 0;
  for (int a = 0; a < g; ++a)
    for (int col = 0; col < f; ++col) {
      if (!face.GetAlpha(col, a)) continue;
      ++drawn;
      // The position is scaled to the patch, rounded half up and held to the last row. With 5
      // patch rows on a 199-row face, row 198 gives 4.97, which rounds to 5 and is limited to 4.
      const int row = std::min(int(double(a) * c.h / g + 0.5), c.h - 1);
      const int sample = std::min(int(double(col) * c.w / f + 0.5), c.w - 1);
      const RGB8 p(face.GetRed(col, a), face.GetGreen(col, a), face.GetBlue(col, a));
      ASSERT_EQ(CodeY(p), row) << col << "," << a;
      ASSERT_EQ(CodeX(p), sample) << col << "," << a;
    }
  // Without this count a fully transparent face would pass, since the loop skips each undrawn
  // pixel.
  EXPECT_GT(drawn, 0);
}
INSTANTIATE_TEST_SUITE_P(All, CubeFaceSamples, ::testing::ValuesIn(kSamples),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CubeFacePicture, SquarePatchGetsAFeatheredRimAndAnOpaqueInside) {
  wxPoint at;
  const wxImage face = CeilFloorPatchToCubeFace(6144, 45, ToPicture(CodedPatch(500, 500)), true, at);
  ASSERT_EQ(face.GetWidth(), 1023);
  EXPECT_EQ(at, wxPoint(4096, 0));
  // The patch disc has radius 245, which is about 501.3 on the face; 0.92 of that is about 461.
  // Nearer to the centre than this, less one pixel, the alpha must be full.
  const double inner = 1023.0 / 500 * 245 * 0.92;
  bool ramp = false;
  for (int x = 0; x < 1023; ++x) {
    const int a = face.GetAlpha(x, 511);
    if (std::abs(x - 511.5) < inner - 1) {
      EXPECT_EQ(a, 255) << x;
    }
    // At least one pixel of the middle row must be partly transparent, which distinguishes a
    // feathered rim from a hard edge. Where the ramp lies is not checked here.
    ramp |= a > 0 && a < 255;
  }
  EXPECT_TRUE(ramp);
  // A corner is about 723 pixels from the centre, well outside the disc of 501.
  EXPECT_EQ(face.GetAlpha(0, 0), 0);
  EXPECT_EQ(face.GetAlpha(1022, 1022), 0);
}

TEST(CubeFacePicture, NonSquarePatchIsNotFeathered) {
  wxPoint at;
  const wxImage face = CeilFloorPatchToCubeFace(6144, 30, ToPicture(CodedPatch(800, 400)), false, at);
  ASSERT_EQ(face.GetWidth(), 591);
  ASSERT_EQ(face.GetHeight(), 295);
  for (int y = 0; y < 295; ++y)
    for (int x = 0; x < 591; ++x) {
      const int a = face.GetAlpha(x, y);
      // A hard edge leaves just the two extreme alpha values, and one value in between would mean
      // that feathering ran on a face that is not square.
      ASSERT_TRUE(a == 0 || a == 255) << x << "," << y;
    }
}

TEST(CubeFacePicture, TransparentPatchKeepsOnlyItsOpaqueRim) {
  wxImage pic = ToPicture(CodedPatch(60, 60));
  pic.InitAlpha();
  std::memset(pic.GetAlpha(), 0, 60 * 60);
  wxPoint at;
  const wxImage face = CeilFloorPatchToCubeFace(6144, 30, pic, false, at);
  const int f = face.GetWidth();
  // For a 60 x 60 patch this is 0.98 x 30 = 29.4.
  const double r = CF::DiscRadius(60, 60);
  int opaque = 0;
  for (int a = 0; a < face.GetHeight(); ++a)
    for (int c = 0; c < f; ++c) {
      if (!face.GetAlpha(c, a)) continue;
      ++opaque;
      // The patch is square, so the face width f also serves as its height when rows are scaled.
      const int row = std::min(int(double(a) * 60 / f + 0.5), 59);
      const int col = std::min(int(double(c) * 60 / f + 0.5), 59);
      // The row is taken at its middle and the column at its left edge. Patch pixel 0,0 gives dx
      // -30 and dy -29.5, together 1770.25 against the squared radius 864.36, so it counts as rim.
      const double dx = col - 30.0, dy = row + 0.5 - 30.0;
      EXPECT_GT(dx * dx + dy * dy, r * r) << "inside pixel drawn at " << c << "," << a;
    }
  EXPECT_GT(opaque, 0);
}

TEST(CubeFacePicture, AngleZeroGivesNothing) {
  wxPoint at(3, 4);
  EXPECT_FALSE(CeilFloorPatchToCubeFace(6144, 0, ToPicture(CodedPatch(50, 50)), true, at).IsOk());
  // The position must keep its old value on failure, so a caller can tell nothing was placed by
  // looking at IsOk alone.
  EXPECT_EQ(at, wxPoint(3, 4));
  const RGBImage src(50, 50, RGB8(9, 9, 9));
  const AlphaImage alpha(50, 50, 255);
  RGBImage out(2, 2, RGB8(1, 1, 1));
  AlphaImage outAlpha;
  int x = 3, y = 4;
  CeilFloorPatchTask task{1, 6144, 1024, 0, true, src, alpha, out, outAlpha, x, y};
  // ToCubeFace is called directly and reports failure by returning false. The 2 x 2 output and the
  // position given beforehand must come through unchanged.
  VQ::Test::CaptureStdout([&] { EXPECT_FALSE(task.ToCubeFace()); });
  EXPECT_EQ(out.width(), 2);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST(CubeFace, VigraFormMatchesThePictureForm) {
  const RGBImage patch = CodedPatch(300, 300);
  const AlphaImage alpha(300, 300, 255);
  RGBImage out;
  AlphaImage outAlpha;
  int x, y;
  CeilFloorPatchTask task{1, 3600, 600, 33, false, patch, alpha, out, outAlpha, x, y};
  VQ::Test::CaptureStdout([&] { task.ToCubeFace(); });
  wxPoint at;
  const wxImage face = CeilFloorPatchToCubeFace(3600, 33, ToPicture(patch), false, at);
  EXPECT_EQ(at, wxPoint(x, y));
  ASSERT_EQ(face.GetWidth(), out.width());
  for (int a = 0; a < out.height(); ++a)
    for (int c = 0; c < out.width(); ++c) {
      ASSERT_EQ(face.GetAlpha(c, a), outAlpha(c, a)) << c << "," << a;
      const RGB8 pic(face.GetRed(c, a), face.GetGreen(c, a), face.GetBlue(c, a));
      // The two forms fill undrawn pixels differently, black in the picture and white in the VIGRA
      // image, so the colours can agree only where the alpha is not zero.
      ASSERT_EQ(pic, outAlpha(c, a) ? out(c, a) : RGB8(0, 0, 0));
      if (!outAlpha(c, a)) {
        ASSERT_EQ(out(c, a), RGB8(255, 255, 255));  // the VIGRA face is white
      }
    }
}

// ---------------------------------------------------------------------------------------------
// Paste.

RGBImage GreyPano(int w, int h) { return RGBImage(w, h, RGB8(90, 90, 90)); }

struct NoPasteCase {
  const char* name;
  int angle, layout;
};
// Layout 0 is the sphere and 1 the strip of cube faces, so 2 stands for neither. The three cases
// must end without an exception and without a changed pixel.
const NoPasteCase kNoPaste[] = {{"AngleZero", 0, 0}, {"NegativeAngle", -5, 1}, {"UnknownLayout", 20, 2}};
class PasteNothing : public ::testing::TestWithParam<NoPasteCase> {};

TEST_P(PasteNothing, LeavesThePanoramaUnchanged) {
  RGBImage pano = GreyPano(1200, 200);
  PasteCeilFloorPatch(RGBImage(100, 100, RGB8(255, 0, 0)), AlphaImage(100, 100, 255),
                      GetParam().angle, true, GetParam().layout, pano);
  EXPECT_TRUE(VQ::Test::SameImage(pano, GreyPano(1200, 200)));
}
INSTANTIATE_TEST_SUITE_P(All, PasteNothing, ::testing::ValuesIn(kNoPaste),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PasteCeilFloorPatch, FloorBandOfASphereWhereTheAlphaIsSet) {
  RGBImage pano = GreyPano(720, 360);
  AlphaImage alpha(200, 200, 255);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 100; ++x) alpha(x, y) = 0;  // the left half of the patch is transparent
  // At 20 degrees on a width of 720 the band has 40 rows, from 320 to 359, so all rows above must
  // stay grey.
  PasteCeilFloorPatch(RGBImage(200, 200, RGB8(255, 0, 0)), alpha, 20, false, 0, pano);
  int red = 0, grey = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 720; ++x) {
      if (y < 320) {
        ASSERT_EQ(pano(x, y), RGB8(90, 90, 90)) << x << "," << y;
      }
      (pano(x, y) == RGB8(255, 0, 0) ? red : grey)++;
    }
  // Half of the patch is opaque, so roughly half of the 28800 band pixels should turn red. The
  // limits are loose, more than a third and fewer than all, because the rim also decides single
  // pixels.
  EXPECT_GT(red, 720 * 40 / 3);
  EXPECT_GT(grey, 720 * 320);  // the band's transparent half stays
  EXPECT_LT(red, 720 * 40);
}

TEST(PasteCeilFloorPatch, CeilingFaceOfAStripOnly) {
  RGBImage pano = GreyPano(1200, 200);
  VQ::Test::CaptureStdout([&] {
    PasteCeilFloorPatch(RGBImage(100, 100, RGB8(0, 0, 255)), AlphaImage(100, 100, 255), 40, true,
                        1, pano);
  });
  // The expected rectangle comes from the same geometry function: 200 x tan 40 gives 167 pixels,
  // centred at 16 within the fifth face, so it starts at column 816 and row 16.
  const CF::CubeFaceGeometry geo = CF::CubeFace(1200, 40, 100, 100, true);
  int blue = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 1200; ++x) {
      const bool inFace = x >= geo.placeX && x < geo.placeX + geo.width && y >= geo.placeY &&
                          y < geo.placeY + geo.height;
      if (!inFace) {
        ASSERT_EQ(pano(x, y), RGB8(90, 90, 90)) << x << "," << y;
      }
      blue += pano(x, y) == RGB8(0, 0, 255);
    }
  // The feathered rim need not be pure blue, so half the rectangle is enough. The fully opaque
  // disc inside it covers about 64 percent.
  EXPECT_GT(blue, geo.width * geo.height / 2);
}

TEST(PasteCeilFloorPatch, PatchThatDoesNotFitFailsWithoutTouchingThePanorama) {
  RGBImage pano = GreyPano(720, 20);  // a 40-row band does not fit
  EXPECT_THROW(PasteCeilFloorPatch(RGBImage(50, 50, RGB8(1, 2, 3)), AlphaImage(50, 50, 255), 20,
                                   false, 0, pano),
               vigra::PreconditionViolation);
  // The size check has to come before the first write, or a failed paste would leave part of the
  // band in the panorama.
  EXPECT_TRUE(VQ::Test::SameImage(pano, GreyPano(720, 20)));
  // An empty patch raises the same exception even though nothing could be drawn from it.
  EXPECT_THROW(PasteCeilFloorPatch(RGBImage(), AlphaImage(), 20, false, 0, pano),
               vigra::PreconditionViolation);
}

}  // namespace
