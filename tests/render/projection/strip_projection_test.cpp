// Strip-wise projection: the strips of a photo together equal its projection into the whole
// window, for in-memory and cached photos and targets, with any strip height.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "render/projection/projection.h"
#include "render/projection/strip_projection.h"
#include "render/projection/strip_projection_impl.h"  // the band check, reached directly
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VQ::Test;
using namespace VQ::Test::RenderCpu;

// Both images have the size of the output window, not of the photo's box, so they can be compared
// pixel by pixel with the targets the strips were written to.
template <class T>
struct WindowResult {
  RgbImg<T> image;
  MaskImg<T> mask;
};

// The photo's bounding box in output coordinates.
IntRect OutputBox(const ImageParams& params, const ImageParams& pano, const CropInfo& crop) {
  // ComputePanoRoi answers in panorama coordinates; subtracting the crop origin makes them output
  // coordinates. All four sides are inclusive. With crop.left = 120, a left side at panorama
  // column 100 becomes -20 and is raised to 0. Each side is limited at one end only, so a photo
  // entirely to the right of the window leaves x0 greater than x1.
  IntRect box;
  params.ComputePanoRoi(pano, box);
  box.x0 = std::max(box.x0 - crop.left, 0);
  box.y0 = std::max(box.y0 - crop.top, 0);
  box.x1 = std::min(box.x1 - crop.left, crop.width - 1);
  box.y1 = std::min(box.y1 - crop.top, crop.height - 1);
  return box;
}

// The whole-image way, as the reference: the photo projected into the window of its box, which
// is placed into zero-filled output-sized buffers.
template <class T>
WindowResult<T> WindowProjection(const RgbImg<T>& photo, const MaskImg<T>* alpha,
                                 const ImageParams& params, const ImageParams& pano,
                                 const CropInfo& crop) {
  // The comparisons cover the whole output, so pixels outside the photo's box need a known value
  // here, the same zero the strip targets start from.
  WindowResult<T> r{RgbImg<T>(crop.width, crop.height), MaskImg<T>(crop.width, crop.height, T(0))};
  const IntRect box = OutputBox(params, pano, crop);
  // Stands in for the alpha when there is none; the flag passed below is then false.
  const MaskImg<T> none(1, 1);
  // Rect2D excludes its lower right corner while the box includes it, hence the + 1.
  const vigra::Rect2D window(box.x0, box.y0, box.x1 + 1, box.y1 + 1);
  // The gains 1.1, 1.0 and 0.9 must stay equal to those in ProjectAllStrips and in the direct
  // calls whose pixels are compared with this result. Being different per channel, they also let a
  // mix-up of channels show.
  ProjectPhotoToWindow(vigra::srcImageRange(photo), vigra::maskImage(alpha ? *alpha : none),
                       vigra::destImageRange(r.image, window), vigra::destImage(r.mask),
                       PanoToPhoto(pano, params), params, pano, crop, box.x0, box.y0,
                       alpha != nullptr, 1.1f, 1.0f, 0.9f);
  return r;
}

// All strips of `rows` output rows over the output, through the driver.
template <class T, class Photo, class Alpha, class Target, class TargetMask>
void ProjectAllStrips(const Photo& photo, const Alpha& alpha, Target& target, TargetMask& mask,
                      const ImageParams& params, const ImageParams& pano, const CropInfo& crop,
                      int rows, bool hasAlpha,
                      PhotoBand<vigra::RGBValue<T>, T>* band = nullptr) {
  const ProjParams proj = PanoToPhoto(pano, params);
  const IntRect box = OutputBox(params, pano, crop);
  // One pair of buffers serves all strips, so each call after the first meets what the strip
  // before it left there.
  RgbImg<T> strip(crop.width, rows);
  MaskImg<T> stripMask(crop.width, rows);
  for (int s0 = 0; s0 < crop.height; s0 += rows) {
    // The last strip is cut at the output's end. With 400 rows and strips of 67, the sixth starts
    // at 335 and ends at 399, so it has 65 rows.
    const int s1 = std::min(crop.height, s0 + rows) - 1;
    // The strip is given in panorama coordinates, with the crop origin added and both ends
    // inclusive, while box stays in output coordinates. Leaving out the offset would go unnoticed
    // with a whole window and fail only in the cropped cases.
    const IntRect stripRect{crop.left, s0 + crop.top, crop.left + crop.width - 1, s1 + crop.top};
    // A failed ASSERT returns from this helper only; the calling test goes on to its own
    // comparisons with a partly filled target.
    ASSERT_TRUE(ProjectImageStrip(photo, alpha, target, mask, strip, stripMask, stripRect, proj,
                                  params, pano, crop, box, hasAlpha, 1.1f, 1.0f, 0.9f, band));
  }
}

struct StripCase {
  const char* name;
  int rows;  // strip height in output rows
  bool cachedPhoto;
  bool cachedTarget;
  bool cropped;
};
// The heights run from the full output in one call down to single rows, and most do not divide 400
// evenly: strips of 7 leave one row for the last. Caching the photo alone, the target alone and
// both together reaches each branch of CheckStripsEqualWindow.
const StripCase kStrips[] = {
    {"OneStripInMemory", 400, false, false, false},
    {"ThreeStripsInMemory", 67, false, false, false},
    {"SingleRowsInMemory", 1, false, false, false},
    {"SevenRowStripsCachedPhoto", 7, true, false, false},
    {"ThreeStripsCachedTargets", 67, false, true, false},
    {"ManyStripsAllCached", 13, true, true, false},
    {"CroppedWindowCached", 11, true, true, true},
    {"CroppedWindowInMemory", 50, false, false, true},
};

// Builds the reference in memory first, then projects the same photo in strips through the storage
// the case asks for, and compares the two results. The reference does not depend on the strip
// height or on caching, so a difference points to the strip path.
template <class T>
void CheckStripsEqualWindow(const StripCase& c) {
  const ImageParams pano = MakeSphere(800, 400);
  const CropInfo crop = c.cropped ? CropInfo{500, 260, 800, 400, 120, 70} : WholeWindow(pano);
  const ImageParams params = MakePhoto(3, 360, 260, 75.0, 10.0, 12.0, 4.0);
  const auto photo = MakePhotoImage<T>(360, 260, 9);
  // The alpha is all zero and the flag passed with it is false, so no pixel is excluded in these
  // cases.
  const MaskImg<T> alpha(360, 260, T(0));
  const auto want = WindowProjection<T>(photo, nullptr, params, pano, crop);

  // Declared outside the budget's scope, because the comparisons run after the cached images are
  // gone.
  RgbImg<T> got(crop.width, crop.height);
  MaskImg<T> gotMask(crop.width, crop.height, T(0));
  if (c.cachedPhoto || c.cachedTarget) {
    BudgetScope budget(4 * kMiB);  // tiny: the cached images do not fit together
    const auto cphoto = ToCached(photo);
    const auto calpha = ToCached(alpha);
    if (c.cachedTarget) {
      vigra::CachedFileImage<vigra::RGBValue<T>> target(crop.width, crop.height);
      vigra::CachedFileImage<T> mask(crop.width, crop.height, T(0));
      if (c.cachedPhoto) ProjectAllStrips<T>(cphoto, calpha, target, mask, params, pano, crop, c.rows, false);
      else ProjectAllStrips<T>(photo, alpha, target, mask, params, pano, crop, c.rows, false);
      // The cached targets are copied back while they and the budget still exist, so one
      // comparison below serves both kinds of storage.
      got = ToMemory(target);
      gotMask = ToMemory(mask);
    } else {
      ProjectAllStrips<T>(cphoto, calpha, got, gotMask, params, pano, crop, c.rows, false);
    }
  } else {
    ProjectAllStrips<T>(photo, alpha, got, gotMask, params, pano, crop, c.rows, false);
  }
  EXPECT_TRUE(SameImage(gotMask, want.mask));
  EXPECT_TRUE(SameImage(got, want.image));
  // Two empty results would also be equal; requiring more than 1000 fully covered pixels rules
  // that out.
  EXPECT_GT(CountValue(gotMask, VQ::Render::FullValue<T>()), 1000);
}

// The eight cases run once with 8 bit and once with 16 bit channels, sixteen tests in all.
class StripsEqualWindow : public ::testing::TestWithParam<StripCase> {};
TEST_P(StripsEqualWindow, Rgb8) { CheckStripsEqualWindow<vigra::UInt8>(GetParam()); }
TEST_P(StripsEqualWindow, Rgb16) { CheckStripsEqualWindow<vigra::UInt16>(GetParam()); }
// The case name becomes part of the test name, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(All, StripsEqualWindow, ::testing::ValuesIn(kStrips),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(StripProjection, MixedPhotoSizesAndOrientationsEachMatchTheirWindowProjection) {
  using T = vigra::UInt16;
  const ImageParams pano = MakeSphere(800, 400);
  const CropInfo crop = WholeWindow(pano);
  struct P { int w, h; double yaw, pitch, roll; };
  // A landscape and a portrait photo, a wide one rolled by 90 so that its long side stands
  // upright, and a small one pitched by 60, towards a pole, where a photo spreads over many more
  // columns.
  const P photos[] = {{420, 280, -60, 0, 0}, {200, 380, 30, 20, 0}, {500, 120, 120, -30, 90},
                      {90, 90, -150, 60, 0}};
  int seed = 0;
  for (const auto& p : photos) {
    SCOPED_TRACE(std::to_string(p.w) + "x" + std::to_string(p.h));
    const ImageParams params = MakePhoto(3, p.w, p.h, 65.0, p.yaw, p.pitch, p.roll);
    // Each photo gets its own seed, so their contents differ as well as their sizes.
    const auto photo = MakePhotoImage<T>(p.w, p.h, ++seed);
    const MaskImg<T> alpha(p.w, p.h, T(0));
    const auto want = WindowProjection<T>(photo, nullptr, params, pano, crop);
    RgbImg<T> got(crop.width, crop.height);
    MaskImg<T> gotMask(crop.width, crop.height, T(0));
    ProjectAllStrips<T>(photo, alpha, got, gotMask, params, pano, crop, 37, false);
    EXPECT_TRUE(SameImage(gotMask, want.mask));
    EXPECT_TRUE(SameImage(got, want.image));
    // The photo's far corner is projected too (within the panorama's sampling step of a few
    // photo pixels): its last columns and rows are not cut off.
    double u, v;
    // The search maps covered output pixels back into the photo until one lands in the last 3
    // percent of both width and height. For the 420 by 280 photo that means u above 407.4 and v
    // above 271.6.
    bool farCorner = false;
    for (int y = 0; y < crop.height && !farCorner; ++y)
      for (int x = 0; x < crop.width && !farCorner; ++x)
        if (gotMask(x, y) && PanoToPhoto(pano, params).PanoToImage(x - 399.5, y - 199.5, u, v, true))
          farCorner = u + params.circle_cx > 0.97 * p.w && v + params.circle_cy > 0.97 * p.h;
    EXPECT_TRUE(farCorner);
  }
}

// A long lens in a small panorama: one panorama row spans some twenty photo rows, so rows
// probed two apart do not find every photo row the samples read, and strips a few rows high
// still give the window's pixels (the band is taken again from the rows the samples met).
TEST(StripProjection, PhotoRowsFarApartPerPanoramaRowStillMatchTheWindow) {
  using T = vigra::UInt8;
  const ImageParams pano = MakeSphere(800, 400);
  const CropInfo crop = WholeWindow(pano);
  // With roll, a single output row crosses photo rows at a slant, so the rows a strip needs also
  // change along its width.
  for (double roll : {0.0, 35.0}) {
    SCOPED_TRACE(roll);
    const ImageParams params = MakePhoto(3, 360, 260, 8.0, 40.0, -15.0, roll);
    const auto photo = MakePhotoImage<T>(360, 260, 5);
    const MaskImg<T> alpha(360, 260, T(0));
    const auto want = WindowProjection<T>(photo, nullptr, params, pano, crop);
    for (int rows : {3, 8}) {
      RgbImg<T> got(crop.width, crop.height);
      MaskImg<T> gotMask(crop.width, crop.height, T(0));
      ProjectAllStrips<T>(photo, alpha, got, gotMask, params, pano, crop, rows, false);
      EXPECT_TRUE(SameImage(gotMask, want.mask)) << rows << " rows";
      EXPECT_TRUE(SameImage(got, want.image)) << rows << " rows";
      // At some twenty photo pixels per panorama pixel, the 360 by 260 photo covers only about 18
      // by 13 output pixels, roughly 230, so the bar is far lower than the 1000 used elsewhere.
      EXPECT_GT(CountValue(gotMask, VQ::Render::FullValue<T>()), 150);
    }
  }
}

// A band that holds fewer photo rows than the strip's samples read is taken again from the
// rows the projection met: the strip still gets the window's pixels.
TEST(StripProjection, ABandShortOfTheSampledRowsIsTakenAgain) {
  using T = vigra::UInt16;
  const ImageParams pano = MakeSphere(800, 400);
  const CropInfo crop = WholeWindow(pano);
  const ImageParams params = MakePhoto(3, 360, 260, 75.0, 10.0, 12.0, 4.0);
  const auto photo = MakePhotoImage<T>(360, 260, 9);
  const MaskImg<T> alpha(360, 260, T(0));
  const auto want = WindowProjection<T>(photo, nullptr, params, pano, crop);
  const ProjParams proj = PanoToPhoto(pano, params);
  const IntRect box = OutputBox(params, pano, crop);
  // Forty rows around the middle of the box: with box rows 100 to 300 the strip is 180 to 219.
  // There the photo is widest enough to give plenty of covered pixels.
  const int s0 = (box.y0 + box.y1) / 2 - 20;
  const IntRect stripRect{0, s0, crop.width - 1, s0 + 39};
  // Takes the map and photo rows the driver's own step works out for this strip, so that the rows
  // alone can be falsified below. The result may be empty, so it is checked before use.
  const auto part = VQ::Render::detail::StripWork(stripRect, crop, box, params, proj);
  ASSERT_TRUE(part);
  const IntRect roi = part->roi;
  const int middle = (roi.y0 + roi.y1) / 2;
  // Three ways to fall short: a single middle row, the first 30 rows missing, and the last 30
  // missing. The columns stay as they were, so only missing rows can cause a difference.
  for (const IntRect& shortRoi : {IntRect{roi.x0, middle, roi.x1, middle},
                                  IntRect{roi.x0, roi.y0 + 30, roi.x1, roi.y1},
                                  IntRect{roi.x0, roi.y0, roi.x1, roi.y1 - 30}}) {
    // Fresh buffers for each band, so pixels from an earlier, correct pass cannot hide a missing
    // one.
    RgbImg<T> strip(crop.width, 40);
    MaskImg<T> stripMask(crop.width, 40);
    VQ::Render::detail::ProjectStripWork(photo, alpha, strip, stripMask, stripRect, part->map,
                                         part->r, shortRoi, params, crop, false, 1.1f, 1.0f,
                                         0.9f, nullptr);
    int differ = 0, covered = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < crop.width; ++x) {
        covered += stripMask(x, y) != 0;
        // Buffer row y is output row s0 + y. Colours count only where the strip's mask is set;
        // what the buffer holds elsewhere is not part of the result.
        differ += stripMask(x, y) != want.mask(x, s0 + y) ||
                  (stripMask(x, y) && strip(x, y) != want.image(x, s0 + y));
      }
    EXPECT_EQ(differ, 0) << "band rows " << shortRoi.y0 << ".." << shortRoi.y1;
    EXPECT_GT(covered, 1000);
  }
}

// One band kept from strip to strip and from photo to photo, as the strip-wise render keeps it,
// gives every strip what a band of its own gives, after taller bands and other photo widths,
// for the photo and its alpha.
TEST(StripProjection, AKeptBandGivesWhatABandOfItsOwnGives) {
  using T = vigra::UInt8;
  const ImageParams pano = MakeSphere(800, 400);
  const CropInfo crop = WholeWindow(pano);
  struct P { int w, h; double yaw, pitch, roll; };
  const P photos[] = {{420, 280, -60, 0, 0}, {200, 380, 30, 20, 0}, {500, 120, 120, -30, 90}};
  // Lives outside both loops, so each run starts with the band as the previous strip height or the
  // previous photo left it.
  PhotoBand<vigra::RGBValue<T>, T> band;
  int seed = 0;
  for (const auto& p : photos) {
    const ImageParams params = MakePhoto(3, p.w, p.h, 65.0, p.yaw, p.pitch, p.roll);
    const auto photo = MakePhotoImage<T>(p.w, p.h, ++seed);
    MaskImg<T> alpha(p.w, p.h, T(0));
    // Excludes every second column in a block of rows; for the 280 row photo these are rows 93 to
    // 139. An alpha row or column taken from the wrong place then changes the mask.
    for (int y = p.h / 3; y < p.h / 2; ++y)
      for (int x = 0; x < p.w; x += 2) alpha(x, y) = VQ::Render::FullValue<T>();
    // The tall strips come first, so the 9 row strips meet a band left over from larger ones, and
    // the 61 row strips must make it grow again.
    for (const int rows : {150, 9, 61}) {
      SCOPED_TRACE(std::to_string(p.w) + "x" + std::to_string(p.h) + ", strips of " +
                   std::to_string(rows));
      RgbImg<T> own(crop.width, crop.height), kept(crop.width, crop.height);
      MaskImg<T> ownMask(crop.width, crop.height, T(0)), keptMask(crop.width, crop.height, T(0));
      // No band is passed here, so nothing is carried over between calls; this is the reference
      // for the run with the kept band.
      ProjectAllStrips<T>(photo, alpha, own, ownMask, params, pano, crop, rows, true);
      ProjectAllStrips<T>(photo, alpha, kept, keptMask, params, pano, crop, rows, true, &band);
      EXPECT_GT(CountValue(keptMask, VQ::Render::FullValue<T>()), 1000);
      EXPECT_TRUE(SameImage(keptMask, ownMask));
      EXPECT_TRUE(SameImage(kept, own));
      // Shows that the band passed in was really used and refitted to this photo; otherwise it
      // would still have the previous photo's width, or none.
      EXPECT_EQ(band.image.width(), p.w);
      EXPECT_EQ(band.alpha.width(), p.w);
    }
  }
}

TEST(StripProjection, WithAlphaDiffersFromTheWindowOnlyWhereTheTwoLookupsDisagree) {
  // The strip tests the alpha at the truncated photo position, the window at the nearest one.
  using T = vigra::UInt8;
  const ImageParams pano = MakeSphere(800, 400);
  const CropInfo crop = WholeWindow(pano);
  const ImageParams params = MakePhoto(3, 360, 260, 75.0, 10.0, 12.0, 4.0);
  const ProjParams proj = PanoToPhoto(pano, params);
  const auto photo = MakePhotoImage<T>(360, 260, 9);
  // Full alpha values exclude photo pixels, so this box cuts a hole into the covered area, and the
  // two lookups can disagree only along its rim.
  const auto alpha = MakeBoxMask<T>(360, 260, 100, 60, 220, 170);
  const auto want = WindowProjection<T>(photo, &alpha, params, pano, crop);
  RgbImg<T> got(crop.width, crop.height);
  MaskImg<T> gotMask(crop.width, crop.height, T(0));
  ProjectAllStrips<T>(photo, alpha, got, gotMask, params, pano, crop, 29, true);
  long differ = 0;
  for (int y = 0; y < crop.height; ++y)
    for (int x = 0; x < crop.width; ++x) {
      ASSERT_TRUE(gotMask(x, y) == 0 || gotMask(x, y) == 255) << "only full or the cleared value";
      if (gotMask(x, y) == want.mask(x, y)) {
        // Where both masks agree on a covered pixel the colours must match exactly, since the
        // alpha decides coverage and not colour.
        if (gotMask(x, y)) {
          ASSERT_EQ(got(x, y), want.image(x, y));
        }
        continue;
      }
      ++differ;
      double u, v;
      // For a pixel where the masks differ, its photo position is worked out again, with the
      // centre offsets of an uncropped 800 by 400 panorama.
      ASSERT_TRUE(proj.PanoToImage(x - 399.5, y - 199.5, u, v, true));
      u += params.circle_cx;
      v += params.circle_cy;
      // At u = 99.6 truncation reads column 99 and rounding reads column 100. A mask difference is
      // accepted only if the two reads fall on different sides of the excluded area.
      const bool truncated = alpha(int(u), int(v)) == 255;
      const bool nearest = alpha(int(std::floor(u + 0.5)), int(std::floor(v + 0.5))) == 255;
      ASSERT_NE(truncated, nearest) << x << "," << y;
    }
  EXPECT_LT(differ, 2000) << "only a rim around the excluded area";
  // Without any difference the check inside the loop would never have run.
  EXPECT_GT(differ, 0);
}

// A part of a strip a few pixels across, as the hand-over projects around the pixels it
// takes: every pixel along the photo's rim (covered, or beside a covered one) projected alone
// gets what the whole photo's projection gives it. A coarse panorama puts several photo pixels
// between two panorama pixels, so a rim pixel's own position can lie in the photo while the
// positions half a pixel or a pixel away do not.
TEST(StripProjection, APixelProjectedAloneAlongThePhotoRimGetsTheWholeProjectionsValue) {
  using T = vigra::UInt8;
  const ImageParams pano = MakeSphere(400, 200);
  const CropInfo crop = WholeWindow(pano);
  const ImageParams params = MakePhoto(3, 360, 260, 75.0, 10.0, 12.0, 4.0);
  const ProjParams proj = PanoToPhoto(pano, params);
  const IntRect box = OutputBox(params, pano, crop);
  const auto photo = MakePhotoImage<T>(360, 260, 9);
  const MaskImg<T> alpha(360, 260, T(0));
  const auto want = WindowProjection<T>(photo, nullptr, params, pano, crop);
  const T full = VQ::Render::FullValue<T>();
  // A buffer of one row is enough, as each call projects a single pixel; columns keep their output
  // position, rows start at 0.
  RgbImg<T> strip(crop.width, 1);
  MaskImg<T> stripMask(crop.width, 1);
  int rim = 0, covered = 0;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      bool edge = false;
      for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int nx = x + dx, ny = y + dy;
        // A neighbour outside the window counts as not covered, so a covered pixel on the window's
        // border belongs to the rim as well.
        const bool in = nx >= 0 && ny >= 0 && nx < crop.width && ny < crop.height &&
                        want.mask(nx, ny) == full;
        edge = edge || in != (want.mask(x, y) == full);
      }
      if (!edge) continue;
      ++rim;
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const IntRect one{x, y, x, y};
      // Both buffers are cleared for every pixel: the reference holds zero where the photo does
      // not reach, and a value left from the row above would be mistaken for this pixel's result.
      strip.init(vigra::RGBValue<T>(T(0), T(0), T(0)));
      stripMask.init(T(0));
      // This call stops at the strip buffers and takes no target, so the projected pixel is read
      // straight from them.
      ProjectStripIntoBuffers(photo, alpha, strip, stripMask, one, proj, params, pano, crop, box,
                              false, 1.1f, 1.0f, 0.9f);
      ASSERT_EQ(stripMask(x, 0), want.mask(x, y));
      ASSERT_EQ(strip(x, 0), want.image(x, y));
      covered += stripMask(x, 0) == full;
    }
  EXPECT_GT(rim, 200);
  // The rim has pixels on both sides of the edge, so the covered ones are counted separately to
  // make sure both kinds were met.
  EXPECT_GT(covered, 100);
}

TEST(StripProjection, StripMissingThePhotoLeavesTargetsAsTheyWere) {
  using T = vigra::UInt8;
  const ImageParams pano = MakeSphere(800, 400);
  const CropInfo crop = WholeWindow(pano);
  const ImageParams params = MakePhoto(3, 200, 150, 40.0, 0.0, 0.0, 0.0);
  const ProjParams proj = PanoToPhoto(pano, params);
  const IntRect box = OutputBox(params, pano, crop);
  const auto photo = MakePhotoImage<T>(200, 150, 1);
  const MaskImg<T> alpha(200, 150, T(0));
  // The marker and the mask value 5 are neither zero nor full, so clearing the targets would show
  // up just as writing photo pixels would.
  const vigra::RGBValue<T> marker(T(1), T(2), T(3));
  RgbImg<T> target(800, 400, marker);
  MaskImg<T> mask(800, 400, T(5));
  RgbImg<T> strip(800, 20);
  MaskImg<T> stripMask(800, 20);
  // Rows above the box, and rows inside the box's rows but in a box that lies elsewhere.
  const IntRect above{0, 0, 799, 19};
  // The first strip must end above the box for the case to mean anything, so this is checked
  // before the call.
  ASSERT_LT(19, box.y0);
  // A strip the photo does not touch is a success with nothing to do, so true is expected.
  EXPECT_TRUE(ProjectImageStrip(photo, alpha, target, mask, strip, stripMask, above, proj, params,
                                pano, crop, box, false, 1.0f, 1.0f, 1.0f));
  const IntRect elsewhereBox{box.x0, box.y0, box.x1, box.y1};
  ImageParams behind = params;
  behind.yaw = 180.0;  // same box rows, but the photo looks the other way
  const IntRect inBoxRows{0, box.y0, 799, box.y0 + 19};
  // The box still describes the photo looking ahead, while the projection belongs to the one
  // turned by 180. The strip's rows lie in the box, so comparing rows cannot rule it out; the
  // projection has to find that nothing is covered.
  EXPECT_TRUE(ProjectImageStrip(photo, alpha, target, mask, strip, stripMask, inBoxRows,
                                PanoToPhoto(pano, behind), behind, pano, crop, elsewhereBox, false,
                                1.0f, 1.0f, 1.0f));
  EXPECT_EQ(CountValue(target, marker), 800L * 400);
  EXPECT_EQ(CountValue(mask, T(5)), 800L * 400);
}

TEST(StripProjection, ExactBoundsAndAlphaExclusionInTheInnerLoop) {
  using T = vigra::UInt16;
  // Odd sizes put a pixel exactly on the centre: (721 - 1) / 2 = 360 and (361 - 1) / 2 = 180. That
  // pixel maps to the circle centre itself, so the centre set below chooses the photo position to
  // the last digit.
  const ImageParams pano = MakeSphere(721, 361);
  const CropInfo crop = WholeWindow(pano);
  const auto band = MakePhotoImage<T>(100, 80, 2);
  const IntRect centre{360, 180, 360, 180};
  struct Row { double cx; bool alphaFull; bool covered; };
  // Column 99 is the last of 100 and still counts as inside; 1e-9 beyond it does not. At column 50
  // only the alpha decides: full excludes the pixel, zero keeps it.
  const Row rows[] = {{99.0, false, true}, {99.0 + 1e-9, false, false}, {50.0, true, false},
                      {50.0, false, true}};
  for (const auto& r : rows) {
    ImageParams params = MakePhoto(3, 100, 80, 60.0, 0.0, 0.0, 0.0);
    params.SetCircleCentre(r.cx, 40.0);
    MaskImg<T> alpha(100, 80, T(0));
    if (r.alphaFull) alpha(50, 40) = 65535;
    RgbImg<T> strip(721, 1);
    MaskImg<T> stripMask(721, 1, T(0));
    // Called directly with the whole photo as its band, so no box or row selection can affect the
    // outcome at the border.
    ProjectPhotoIntoStrip<T>(band.upperLeft(), band.lowerRight(), alpha.upperLeft(),
                             strip.upperLeft(), stripMask.upperLeft(), PanoToPhoto(pano, params),
                             params, crop, centre, 0, true, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(stripMask(360, 0) == 65535, r.covered) << r.cx << " alpha " << r.alphaFull;
  }
}

TEST(StripProjection, PhotoSmallerThanItsDescriptionIsRefused) {
  using T = vigra::UInt8;
  const ImageParams pano = MakeSphere(800, 400);
  const CropInfo crop = WholeWindow(pano);
  const ImageParams params = MakePhoto(3, 360, 260, 75.0, 10.0, 12.0, 4.0);
  // The sides are swapped: 260 by 360 pixels against a description of 360 by 260. The photo has
  // rows enough, so only the width can be refused.
  const auto photo = MakePhotoImage<T>(260, 360, 9);  // width too small
  const MaskImg<T> alpha(260, 360, T(0));
  RgbImg<T> target(800, 400);
  MaskImg<T> mask(800, 400, T(0));
  RgbImg<T> strip(800, 400);
  MaskImg<T> stripMask(800, 400);
  // The exception is caught by hand because its text is checked too, which ties the failure to the
  // source rectangle and not to some other precondition.
  try {
    ProjectImageStrip(photo, alpha, target, mask, strip, stripMask, IntRect{0, 0, 799, 399},
                      PanoToPhoto(pano, params), params, pano, crop,
                      OutputBox(params, pano, crop), false, 1.0f, 1.0f, 1.0f);
    FAIL() << "no exception";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_NE(std::string(e.what()).find("srcImageRange(): ROI rectangle outside image."),
              std::string::npos);
  }
  // The refusal must come before anything reaches the target, so the mask is still all zero.
  EXPECT_EQ(CountValue(mask, T(0)), 800L * 400);
}

TEST(StripProjection, OutputDoesNotDependOnThreadCount) {
  using T = vigra::UInt8;
  const ImageParams pano = MakeSphere(800, 400);
  const CropInfo crop = WholeWindow(pano);
  const ImageParams params = MakePhoto(3, 360, 260, 85.0, -30.0, 25.0, 4.0);
  const auto photo = MakePhotoImage<T>(360, 260, 3);
  const MaskImg<T> alpha(360, 260, T(0));
  RgbImg<T> one(800, 400), eight(800, 400);
  MaskImg<T> oneMask(800, 400, T(0)), eightMask(800, 400, T(0));
  {
    // Each thread count is held in a block of its own, so the first has ended before the second is
    // set.
    ThreadCountScope threads(1);
    ProjectAllStrips<T>(photo, alpha, one, oneMask, params, pano, crop, 41, false);
  }
  {
    ThreadCountScope threads(8);
    // The same 41 row strips as above, so the thread count is the only thing that differs between
    // the two runs.
    ProjectAllStrips<T>(photo, alpha, eight, eightMask, params, pano, crop, 41, false);
  }
  EXPECT_TRUE(SameImage(one, eight));
  EXPECT_TRUE(SameImage(oneMask, eightMask));
}

}  // namespace
