// The director's working-scale set-up: photos projected into the 800 x 400 working sphere,
// lens masks and seam seeds, the pair overlap tables, and the masks handed out in the output's
// frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/director/pano_director.h"
#include "render/projection/projection.h"
#include "tests/render/support/render_fixtures.h"
#include "support/image_fixtures.h"
#include "tests/render/support/stage_test_support.h"

namespace {

using VQ::Render::FullValue;
using VQ::Test::MemoryFigures;
using VQ::Test::RenderCpu::CountValue;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::Stages::InitializeQuietly;
using VQ::Test::Stages::IsFull;
using VQ::Test::Stages::kGiB;
using VQ::Test::Stages::Quiet;
using VQ::Test::Stages::SceneFractions;
using VQ::Test::Stages::StageDirector;
using VQ::Test::Stages::StageJob;

template <class T>
using Mask = vigra::BasicImage<T>;
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;

// Three photos around the horizon; neighbours overlap by 20 degrees.
template <class T>
void AddRing(StageJob<T>& job, int lens = 3) {
  // With the 120-degree photos the spans are -120..0, -20..100 and 80..200 degrees. The ring does
  // not close: 200 is the same as -160, so 40 degrees stay bare before photo 0 begins at -120.
  for (double yaw : {-60.0, 40.0, 140.0}) {
    if (lens == 3)
      job.AddPhoto(yaw, 0, 120);
    else
      job.Add(VQ::Test::Stages::FisheyePhoto(lens, yaw, 0, 150, 300, 300));
  }
}

template <class T>
class ZoomedProjection : public ::testing::Test {
 protected:
  // As a fixture member, this is built before the test body starts and destroyed after the body's
  // jobs and directors are gone.
  MemoryFigures memory_{8 * kGiB};
};
TYPED_TEST_SUITE(ZoomedProjection, SampleTypes);

// With a single photo there is nothing to balance or cut. Both steps still report success when
// called again by hand, leave the lists empty and allocate no overlap table, while the panorama
// mask keeps its working width.
TYPED_TEST(ZoomedProjection, OnePhotoProjectsNothing) {
  using T = TypeParam;
  StageJob<T> job;
  job.AddPhoto(0, 0);
  StageDirector<T> d(job);
  ASSERT_TRUE(InitializeQuietly(d));
  EXPECT_TRUE(d.ProjectZoomedImages());
  EXPECT_TRUE(d.FindOverlaps());
  EXPECT_TRUE(d.zoomedImages.empty());
  EXPECT_TRUE(d.zoomedImageMasks.empty());
  EXPECT_FALSE(d.overlapRects);
  EXPECT_EQ(d.zoomedPanoMask.width(), 800);
}

TYPED_TEST(ZoomedProjection, WorkingImagesShowTheSceneWhereThePhotosCoverIt) {
  using T = TypeParam;
  StageJob<T> job;
  AddRing(job);
  // Passing false stops the set-up before the graph cuts, so the masks compared below are still as
  // the projection left them.
  StageDirector<T> d(job, false);
  std::string out;
  ASSERT_TRUE(InitializeQuietly(d, &out));
  ASSERT_EQ(d.zoomedImages.size(), 3u);
  ASSERT_EQ(d.zoomedOverlapMasks.size(), 3u);
  ASSERT_EQ(d.zoomedMaskCopiesA.size(), 3u);
  EXPECT_NE(out.find("\t\t[timing] --- project zoomed-img2 cost "), std::string::npos);
  const double full = FullValue<T>();
  for (int i = 0; i < 3; ++i) {
    const Mask<T>& coverage = d.zoomedOverlapMasks[i];
    EXPECT_TRUE(SameImage(coverage, d.zoomedImageMasks[i]));
    EXPECT_TRUE(SameImage(coverage, d.zoomedMaskCopiesA[i]));
    long covered = 0, far = 0;
    double worst = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 800; ++x) {
        // Samples sit at pixel centres: column 0 is longitude -179.775, column 799 is +179.775,
        // and row 0 is latitude 89.775. One column spans 0.45 degrees.
        const double lon = (x - 399.5) / 800 * 360, lat = -(y - 199.5) / 400 * 180;
        double dl = std::fabs(lon - job.params[i].Yaw);
        // Takes the shorter way round the sphere. For the photo at yaw 140, longitude -170 differs
        // by 310 degrees, which becomes 50 and so lies within its reach.
        dl = std::min(dl, 360 - dl);
        if (coverage(x, y) == 0) {
          // Nothing beyond the photo's reach is covered, nothing is coloured there.
          EXPECT_TRUE(d.zoomedImages[i](x, y) == vigra::RGBValue<T>(T(0), T(0), T(0)));
          continue;
        }
        // Coverage has two levels, zero or the full value of the sample type. An intermediate
        // value here would mean that the rim had been blended.
        ASSERT_TRUE(IsFull(coverage(x, y)));
        ++covered;
        if (dl > 61) ++far;  // half of the 120-degree field of view, plus a pixel
        double f[3];
        SceneFractions(lon, lat, f);
        // The error is divided by the full value, so one limit serves both 8-bit and 16-bit
        // samples. The worst channel of the worst pixel decides.
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, std::fabs(d.zoomedImages[i](x, y)[c] - f[c] * full) / full);
      }
    // Without a minimum count, an empty coverage mask would pass the distance and colour checks,
    // since neither would have looked at a pixel. The sphere has 320000 pixels.
    EXPECT_GT(covered, 20000) << i;
    EXPECT_EQ(far, 0) << i;
    // Bilinear samples of a smooth scene photographed at 0.4 degrees per pixel: within 1 %.
    EXPECT_LT(worst, 0.01) << i;
  }
}

TYPED_TEST(ZoomedProjection, WholeAndStripModesGiveTheSameWorkingImages) {
  using T = TypeParam;
  StageJob<T> job;
  AddRing(job);
  job.AddPhoto(10, 85, 90);  // a zenith photo reaches over the pole
  StageDirector<T> d(job, false);
  ASSERT_TRUE(InitializeQuietly(d));
  // The flag selects how the photo is read, whole or in strips. Both results must match pixel for
  // pixel, and the mask must also match the one stored during set-up, whichever mode that used.
  for (int i = 0; i < 4; ++i) {
    vigra::BasicImage<vigra::RGBValue<T>> whole, strips;
    Mask<T> wholeMask, stripMask;
    d.ProjectZoomedPhoto(i, true, whole, wholeMask);
    d.ProjectZoomedPhoto(i, false, strips, stripMask);
    EXPECT_TRUE(SameImage(whole, strips)) << i;
    EXPECT_TRUE(SameImage(wholeMask, stripMask)) << i;
    EXPECT_TRUE(SameImage(wholeMask, d.zoomedOverlapMasks[i])) << i;
  }
  EXPECT_EQ(d.zoomStripImage.width(), 800);
  EXPECT_EQ(d.zoomStripImage.height(), 400);
}

// Seven photos through the few buffers of one, two or three threads: the buffers are read
// again while other photos are projected, and every photo keeps its own working images.
TYPED_TEST(ZoomedProjection, EveryPhotoGetsItsOwnWorkingImagesOnAnyThreadCount) {
  using T = TypeParam;
  for (int threads : {1, 2, 3}) {
    SCOPED_TRACE(threads);
    // The scope lives for one pass of the loop, so each thread count applies to both the set-up
    // and the single projections that follow it.
    VQ::Test::ThreadCountScope scope(threads);
    StageJob<T> job;
    // Yaws run from -170 to 130 in steps of 50 with pitches alternating between -20 and 20, so no
    // two photos share a direction and a mixed-up buffer shows as a difference.
    for (int k = 0; k < 7; ++k) job.AddPhoto(-170 + 50 * k, k % 2 ? 20 : -20, 80);
    StageDirector<T> d(job, false);
    ASSERT_TRUE(InitializeQuietly(d));
    ASSERT_EQ(d.zoomedImages.size(), 7u);
    for (int i = 0; i < 7; ++i) {
      vigra::BasicImage<vigra::RGBValue<T>> alone;
      Mask<T> aloneMask;
      // Projecting the photo again by itself gives the reference: no other photo is in progress,
      // so nothing can overwrite its buffers.
      d.ProjectZoomedPhoto(i, true, alone, aloneMask);
      EXPECT_TRUE(SameImage(alone, d.zoomedImages[i])) << i;
      EXPECT_TRUE(SameImage(aloneMask, d.zoomedImageMasks[i])) << i;
    }
  }
}

TYPED_TEST(ZoomedProjection, AnExcludedAreaOfThePhotoIsNotProjected) {
  using T = TypeParam;
  StageJob<T> job;
  AddRing(job);
  // Photo 1's left half is masked out.
  job.params[1].B_Use_Mask = true;
  // In a photo's alpha a full value marks an excluded pixel, the reverse of the coverage masks,
  // where full means covered. B_Use_Mask is switched on along with it.
  for (int y = 0; y < job.params[1].Height; ++y)
    for (int x = 0; x < job.params[1].Width / 2; ++x) job.images[1].alpha.PixelRef(x, y) = FullValue<T>();
  StageDirector<T> d(job, false);
  ASSERT_TRUE(InitializeQuietly(d));
  for (bool whole : {true, false}) {
    vigra::BasicImage<vigra::RGBValue<T>> image;
    Mask<T> coverage;
    d.ProjectZoomedPhoto(1, whole, image, coverage);
    // Photo 1 looks at yaw 40: its right half covers 40..100, its left half nothing.
    const int centre = static_cast<int>(399.5 + 40.0 / 360 * 800);
    // The centre is column 488 (399.5 + 88.9, cut to an integer). Forty columns are 18 degrees, so
    // the two probes look at about yaw 58 and yaw 22, well clear of the mask's edge at 40. Row 200
    // lies just below the horizon.
    EXPECT_TRUE(IsFull(coverage(centre + 40, 200))) << whole;
    EXPECT_EQ(coverage(centre - 40, 200), T(0)) << whole;
  }
}

// A photo looking across the 0/360 degree edge covers both edge columns of the working sphere
// at every output width; at some widths the scale to the working frame rounds the last
// column to just below 799, which once lost that column (and the panorama's last one).
class WrapColumns : public ::testing::TestWithParam<int> {
 protected:
  MemoryFigures memory_{8 * kGiB};
};

// The photo at yaw 180 is added first, so its mask has index 0. It spans 120 to 240 degrees and
// thus holds both column 0 and column 799.
TEST_P(WrapColumns, APhotoAcrossTheEdgeCoversBothEdgeColumns) {
  const int width = GetParam();
  StageJob<vigra::UInt8> job(width, width / 2);
  for (double yaw : {180.0, 60.0, -60.0}) job.AddPhoto(yaw, 0, 120);
  StageDirector<vigra::UInt8> d(job, false);
  ASSERT_TRUE(InitializeQuietly(d));
  ASSERT_EQ(d.zoomedOverlapMasks.size(), 3u);
  const Mask<vigra::UInt8>& edge = d.zoomedOverlapMasks[0];
  // These rows lie within about 22 degrees of the horizon, where the photo's full width is certain
  // to reach the edge columns.
  for (int y = 150; y < 250; ++y) {
    ASSERT_TRUE(IsFull(edge(0, y))) << "row " << y;
    ASSERT_TRUE(IsFull(edge(799, y))) << "row " << y;
  }
}
INSTANTIATE_TEST_SUITE_P(Widths, WrapColumns, ::testing::Values(2000, 6000, 6030, 6036),
                         [](const auto& i) { return "Width" + std::to_string(i.param); });

// The size is counted as width x height x 3 channels x bytesPerSample; whole is the expected
// answer for it.
struct WholeModeCase {
  const char* name;
  int width, height, bytesPerSample;
  bool whole;
};
// The limit is 600 MiB = 629145600 bytes, and reaching it exactly still counts as whole: 20480 x
// 10240 x 3 is that number, and one more column adds 30720 bytes and tips it over. The first case
// is 630000000 bytes, which is over the limit although it would pass a rounded one. Two-byte
// samples halve the allowed area.
const WholeModeCase kWholeModes[] = {
    {"Photo15000x14000Is630MB", 15000, 14000, 1, false},
    {"Photo14000x14000Is588MB", 14000, 14000, 1, true},
    {"Exactly600MiB", 20480, 10240, 1, true},
    {"OneColumnMore", 20481, 10240, 1, false},
    {"SixteenBitHalfTheArea", 10240, 10240, 2, true},
    {"SixteenBitJustOver", 10241, 10240, 2, false},
};
// No memory figures are needed here, because the decision is a static function of its three
// arguments and no director is built.
class ZoomMode : public ::testing::TestWithParam<WholeModeCase> {};
TEST_P(ZoomMode, WholePhotosUpTo600MiB) {
  const WholeModeCase& c = GetParam();
  EXPECT_EQ(PanoDirectorBase::UseWholeZoomMode(c.width, c.height, c.bytesPerSample), c.whole);
}
INSTANTIATE_TEST_SUITE_P(All, ZoomMode, ::testing::ValuesIn(kWholeModes),
                         [](const auto& i) { return std::string(i.param.name); });

// lensMasks says whether lens masks are expected at all; seedsAreLensMasks says whether the seam
// masks start from them or from the plain coverage.
struct LensCase {
  const char* name;
  int lens;
  int seamMode;
  bool lensMasks;
  bool seedsAreLensMasks;
};
// The two answers are separate: lens 0 gets lens masks in seam mode 0 as well, but there the seeds
// are the coverage. Lenses 2 and 3 get none even in mode 1, so their seeds are the coverage too.
const LensCase kLenses[] = {
    {"CircularFisheyeGraphCut", 0, 1, true, true},
    {"DrumFisheyeGraphCut", 1, 2, true, true},
    {"CircularFisheyeSmartSeams", 0, 0, true, false},
    {"FullFrameFisheye", 2, 1, false, false},
    {"Rectilinear", 3, 1, false, false},
};
class LensMasks : public ::testing::TestWithParam<LensCase> {
 protected:
  MemoryFigures memory_{8 * kGiB};
};

TEST_P(LensMasks, OnlyCircularLensesGetThemAndSeedTheCuts) {
  const LensCase& c = GetParam();
  StageJob<vigra::UInt8> job;
  AddRing(job, c.lens);
  job.output.seamMode = c.seamMode;
  StageDirector<vigra::UInt8> d(job, false);  // graph cuts are not built yet: seeds stay
  ASSERT_TRUE(InitializeQuietly(d));
  ASSERT_EQ(d.zoomedSeamMasks.size(), 3u);
  // The list is empty, not filled with blank masks, when the lens needs none. Code that indexes it
  // has to check first, as the loop below does.
  ASSERT_EQ(d.zoomedLensMasks.size(), c.lensMasks ? 3u : 0u);
  for (int i = 0; i < 3; ++i) {
    const Mask<vigra::UInt8>& coverage = d.zoomedOverlapMasks[i];
    if (c.lensMasks) {
      const Mask<vigra::UInt8>& lens = d.zoomedLensMasks[i];
      long inside = 0, rim = 0;
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x) {
          // A lens mask may only narrow the coverage. A lens pixel outside it would let a seam
          // give the photo a pixel for which it has no colour.
          EXPECT_TRUE(lens(x, y) == 0 || coverage(x, y) != 0) << "lens pixel without coverage";
          inside += lens(x, y) != 0;
          rim += lens(x, y) == 0 && coverage(x, y) != 0;
        }
      EXPECT_GT(inside, 10000);
      // A circular fisheye's lens mask leaves out the outer 5 % of its circle's radius.
      if (c.lens == 0) {
        EXPECT_GT(rim, 500);
      }
    }
    // The conditional evaluates just the chosen side, so the empty lens mask list is not indexed
    // for the lenses without one.
    EXPECT_TRUE(SameImage(d.zoomedSeamMasks[i],
                          c.seedsAreLensMasks ? d.zoomedLensMasks[i] : coverage))
        << i;
  }
}
INSTANTIATE_TEST_SUITE_P(All, LensMasks, ::testing::ValuesIn(kLenses),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Overlaps ----

class Overlaps : public ::testing::Test {
 protected:
  MemoryFigures memory_{8 * kGiB};
};

TEST_F(Overlaps, RectsAreTheBoxOfThePixelsBothPhotosCover) {
  StageJob<vigra::UInt8> job;
  AddRing(job);
  // This photo spans -170 to -130 degrees. It meets photo 2, which ends at -160, but stops 10
  // degrees short of photo 0, so the table holds pairs with and without common pixels.
  job.AddPhoto(-150, 0, 40);  // shares nothing with photo 1
  StageDirector<vigra::UInt8> d(job, false);
  ASSERT_TRUE(InitializeQuietly(d));
  const int n = 4;
  ASSERT_TRUE(d.overlapRects && d.overlapFlags);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      if (i == k) continue;
      // The box starts inverted, beyond the 800 x 400 sphere on one side and at zero on the other,
      // so the first shared pixel sets all four edges. A pair that shares nothing keeps 801, 401,
      // 0, 0, and the director must report exactly those values.
      IntRect want{801, 401, 0, 0};
      bool any = false;
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
          if (IsFull(d.zoomedOverlapMasks[i](x, y)) && IsFull(d.zoomedOverlapMasks[k](x, y))) {
            any = true;
            want.x0 = std::min(want.x0, x);
            want.y0 = std::min(want.y0, y);
            want.x1 = std::max(want.x1, x);
            want.y1 = std::max(want.y1, y);
          }
      // x1 and y1 are inclusive: they are the last shared column and row, not one past them. A
      // pair that shares a single pixel has x0 equal to x1.
      const IntRect& got = d.overlapRects[i][k];
      EXPECT_EQ(got.x0, want.x0) << i << "," << k;
      EXPECT_EQ(got.y0, want.y0) << i << "," << k;
      EXPECT_EQ(got.x1, want.x1) << i << "," << k;
      EXPECT_EQ(got.y1, want.y1) << i << "," << k;
      EXPECT_EQ(d.overlapFlags[i * n + k], d.overlapFlags[k * n + i]);
      // The implication runs one way. Shared pixels require a flag, but a flag may be set without
      // any, because it comes from the bounds and not from the pixels.
      if (any) {
        EXPECT_EQ(d.overlapFlags[i * n + k], 1) << i << "," << k;
      }
    }
  EXPECT_EQ(d.overlapFlags[1 * n + 3], 0);  // bounds far apart
  // Photo 0 starts at -120 degrees and photo 2 ends at -160, so they have no pixel in common; the
  // flag is set all the same and their rect is the empty one.
  EXPECT_EQ(d.overlapFlags[0 * n + 2], 1);  // bounds meet across the back of the sphere
}

TEST_F(Overlaps, BoundsThatMeetWithoutSharedPixelsGiveAFlagAndAnEmptyRect) {
  StageJob<vigra::UInt8> job;
  AddRing(job);
  StageDirector<vigra::UInt8> d(job, false);
  ASSERT_TRUE(InitializeQuietly(d));
  // Photo 1 now shares no covered pixel with photo 0, although their bounds still meet.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x)
      if (d.zoomedOverlapMasks[0](x, y)) d.zoomedOverlapMasks[1](x, y) = 0;
  // Running the step again after the edit shows that the rects are worked out afresh from the
  // current coverage masks.
  ASSERT_TRUE(d.FindOverlaps());
  EXPECT_EQ(d.overlapFlags[0 * 3 + 1], 1);
  EXPECT_EQ(d.overlapFlags[1 * 3 + 0], 1);
  const IntRect& r = d.overlapRects[0][1];
  EXPECT_EQ(r.x0, 801);
  EXPECT_EQ(r.y0, 401);
  EXPECT_EQ(r.x1, 0);
  EXPECT_EQ(r.y1, 0);
  int t = 0;
  // A set flag is not enough for a seam: the pair is turned down when its rect is empty.
  EXPECT_FALSE(d.CheckSeamPair(0, 1, t));
}

// ---- Masks in the output's frame ----

template <class T>
class OutputFrameMasks : public ::testing::Test {
 protected:
  MemoryFigures memory_{8 * kGiB};
};
TYPED_TEST_SUITE(OutputFrameMasks, SampleTypes);

TYPED_TEST(OutputFrameMasks, ASphereWithoutRotationGetsTheWorkingMasks) {
  using T = TypeParam;
  StageJob<T> job;
  AddRing(job);
  StageDirector<T> d(job);
  ASSERT_TRUE(InitializeQuietly(d));
  int w = 0, h = 0;
  ASSERT_TRUE(d.GetZoomedMaskSize(w, h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 400);
  for (int i = 0; i < 3; ++i) {
    // The masks are larger than the working frame and filled with 7, which is neither zero nor
    // full, so a write outside the top left 800 x 400 pixels would show.
    Mask<T> seam(900, 450, T(7)), coverage(900, 450, T(7));
    ASSERT_TRUE(d.GetZoomedSeamMask(i, seam));
    ASSERT_TRUE(d.GetZoomedImageMask(i, coverage));
    for (int y = 0; y < 450; ++y)
      for (int x = 0; x < 900; ++x) {
        const bool inside = x < 800 && y < 400;
        ASSERT_EQ(seam(x, y), inside ? d.zoomedSeamMasks[i](x, y) : T(7)) << x << "," << y;
        ASSERT_EQ(coverage(x, y), inside ? d.zoomedOverlapMasks[i](x, y) : T(7));
      }
  }
  Mask<T> small(799, 400);
  // A mask one column too narrow is refused with an exception instead of being filled in part.
  EXPECT_THROW(d.GetZoomedSeamMask(0, small), vigra::PreconditionViolation);
}

TYPED_TEST(OutputFrameMasks, AViewRotationTurnsTheMasks) {
  using T = TypeParam;
  StageJob<T> job;
  AddRing(job);
  job.views = {{90, 0, 0, 0, 0}};
  StageDirector<T> d(job);
  ASSERT_TRUE(InitializeQuietly(d));
  // Filled with zero because pixels the photo does not reach may keep the caller's value; another
  // fill could differ from the director's own mask in the comparisons below.
  Mask<T> seam(800, 400, T(0)), coverage(800, 400, T(0));
  ASSERT_TRUE(d.GetZoomedSeamMask(1, seam));
  ASSERT_TRUE(d.GetZoomedImageMask(1, coverage));
  d.ReprojectImageMaskToView(1);
  EXPECT_TRUE(SameImage(coverage, d.zoomedPanoMask));
  // Both reprojections write into zoomedPanoMask, so the coverage has to be compared before this
  // call replaces it.
  d.ReprojectSeamMaskToView(1);
  EXPECT_TRUE(SameImage(seam, d.zoomedPanoMask));
  // A quarter turn is 200 working columns: the unrotated coverage, moved by that much.
  long moved = 0;
  // Column x of the turned mask shows what stood at x + 200, wrapping at 800: the photo's centre
  // moves from column 488 to 288, and column 700 reads column 100.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) moved += coverage(x, y) == d.zoomedOverlapMasks[1]((x + 200) % 800, y);
  EXPECT_GT(moved, 0.99 * 800 * 400);  // the rotated rim may land a pixel off
}

// wm and hm are the mask size expected for the output frame.
struct FrameCase {
  const char* name;
  int panoType;  // of the output record
  int width, height;
  float hfov;
  int wm, hm;
};
// The mask width stays at 800 while the height follows the output frame: 399 rows for the cylinder
// and 800 for the square planet. Callers must therefore ask for the size and not assume 800 x 400.
const FrameCase kFrames[] = {
    {"Sphere", 0, 2000, 1000, 360, 800, 400},
    {"Cylinder120", 2, 4000, 2000, 120, 800, 399},
    {"LittlePlanet", 3, 2000, 2000, 360, 800, 800},
};
class OutputFrames : public ::testing::TestWithParam<FrameCase> {
 protected:
  MemoryFigures memory_{8 * kGiB};
};

// Each output pixel takes the coverage of the scene point it shows: the same as projecting
// the photo's coverage straight into that frame, but for pixels on the rim.
TEST_P(OutputFrames, MasksAreReprojectedIntoTheOutputProjection) {
  const FrameCase& c = GetParam();
  StageJob<vigra::UInt8> job(c.width, c.height);
  job.output.panoType = c.panoType;
  job.output.hfov = c.hfov;
  AddRing(job, 0);  // circular fisheyes: the crop circle must be honoured too
  StageDirector<vigra::UInt8> d(job);
  ASSERT_TRUE(InitializeQuietly(d));
  int wm = 0, hm = 0;
  ASSERT_TRUE(d.GetZoomedMaskSize(wm, hm));
  EXPECT_EQ(wm, c.wm);
  EXPECT_EQ(hm, c.hm);

  // The frame is built here independently of the director, so that the two ways to the mask can be
  // compared.
  ImageParams frame;
  frame.type = c.panoType == 0 ? VQ::Camera::kEquirectangular
               : c.panoType == 2 ? VQ::Camera::kCylindrical
                                 : VQ::Camera::kStereographic;
  // A stereographic image of the full 360 degrees would be infinitely wide, as its radius grows
  // with the tangent of a quarter of the angle. The planet is therefore compared at 300 degrees,
  // although its output record says 360.
  frame.SetHfov(c.panoType == 3 ? 300.0 : c.hfov);
  frame.SetSize(wm, hm);
  long coveredInAll = 0;
  for (int i = 0; i < 3; ++i) {
    Mask<vigra::UInt8> got(wm, hm, vigra::UInt8(7));
    ASSERT_TRUE(d.GetZoomedImageMask(i, got));
    Mask<vigra::UInt8> direct(wm, hm, vigra::UInt8(0));
    vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> colour(wm, hm);
    const vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> photo =
        VQ::Test::RenderCpu::ToMemory(job.images[i].image);
    ProjParams toPhoto;
    frame.InitProjParams(d.rotatedImageParams[i], toPhoto, 0);
    // The default-constructed mask iterator stands for a photo without an excluded area, so direct
    // holds the coverage given by the lens and the frame alone.
    ProjectPhotoToWindow<vigra::UInt8>(photo.upperLeft(), photo.lowerRight(),
                                       VQ::Render::ConstMemIter<vigra::UInt8>(),
                                       colour.upperLeft(), colour.lowerRight(),
                                       direct.upperLeft(), toPhoto, d.rotatedImageParams[i], frame,
                                       CropInfo{wm, hm, wm, hm, 0, 0}, 0, 0, false, 1, 1, 1);
    long agree = 0, covered = 0;
    for (int y = 0; y < hm; ++y)
      for (int x = 0; x < wm; ++x) {
        const bool want = direct(x, y) != 0;
        const bool have = got(x, y) == 255;
        agree += want == have;
        covered += want;
        // Where no coverage is wanted, the pixel may be untouched (7), cleared (0) or, on the rim,
        // full. Other values are errors.
        if (!want) {
          EXPECT_TRUE(got(x, y) == 7 || got(x, y) == 0 || have) << x << "," << y;
        }
      }
    coveredInAll += covered;
    // Nearest-pixel lookups disagree only along the coverage rim: under 1 % of the frame.
    EXPECT_GT(agree, 0.99 * wm * hm) << i;
  }
  // Two empty masks would agree everywhere, so the photos together must cover a real part of the
  // frame.
  EXPECT_GT(coveredInAll, 20000);
}
INSTANTIATE_TEST_SUITE_P(All, OutputFrames, ::testing::ValuesIn(kFrames),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(OutputFramesPlanet, PixelsOutsideThePhotoKeepTheCallersValue) {
  MemoryFigures memory(8 * kGiB);
  StageJob<vigra::UInt8> job(2000, 2000);
  job.output.panoType = 3;
  AddRing(job);
  StageDirector<vigra::UInt8> d(job);
  ASSERT_TRUE(InitializeQuietly(d));
  // One column and one row larger than the 800 x 800 working mask, to show that the extra edge is
  // left alone.
  Mask<vigra::UInt8> got(801, 801, vigra::UInt8(7));
  ASSERT_TRUE(d.GetZoomedSeamMask(0, got));
  // Counts untouched pixels over the whole mask. The extra edge accounts for just 1601 of them, so
  // the rest must lie inside the working frame, outside the photo.
  EXPECT_GT(CountValue(got, vigra::UInt8(7)), 100000);
  for (int k = 0; k <= 800; ++k) {
    EXPECT_EQ(got(800, k), 7);  // beyond the working mask size
    EXPECT_EQ(got(k, 800), 7);
  }
}

}  // namespace
