// CPU feather executors: the strip-wise one gives the whole-image one's pixels out of core under
// a tiny cached-image budget; both take a cropped render's weights from the whole panorama's
// stretch; progress, cancellation, single photos and thread counts; and a ring of photos at
// different exposures renders without holes or steps at its seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <vigra/resizeimage.hxx>

#include "render/entries/pano_render.h"
#include "render/executors/cpu/cpu_nb_executor.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/executors/cpu/feather/cpu_bw_feather_executor.h"
#include "render/executors/cpu/feather/cpu_nb_feather_executor.h"
#include "render/executors/cpu/mask_steps.h"
#include "support/swap_files.h"
#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/support/split_jobs.h"
#include "tests/render/support/stage_test_support.h"

namespace {

using VigraPanoRender::CachedCPUBWFBPanoCreationExecutor;
using VigraPanoRender::CachedCPUNBFBPanoCreationExecutor;
using VigraPanoRender::CachedCPUNBPanoCreationExecutor;
using VQ::Test::MemoryFigures;
using VQ::Test::OpenSwapFiles;
using VQ::Test::RecordingListener;
using VQ::Test::Exec::BlockMBFor;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Exec::CropSpec;
using VQ::Test::Exec::MakeJob;
using VQ::Test::Exec::SceneJob;
using VQ::Test::Exec::SetUpProgressJob;
using VQ::Test::RenderCpu::BudgetScope;
using VQ::Test::RenderCpu::kMiB;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::RenderCpu::SomeTileEvicted;
using VQ::Test::RenderCpu::ToMemory;

// The ull suffix makes the shift 64-bit: 16 << 30 is 17,179,869,184 bytes, which does not fit a
// 32-bit int.
constexpr uint64_t kPlentyOfMemory = 16ull << 30;
constexpr int kFeatherWidth = 50;  // the parameter set's default

// Every feather test but three builds its scene here: MakeJob supplies photos, masks and crop, and
// the two assignments add the feather settings. Two calls with equal arguments give two separate
// jobs, so two renders can be compared without sharing output images.
template <class T>
std::unique_ptr<SceneJob<T>> FeatherJob(int w, int h, int photos, const CropSpec& crop) {
  auto job = MakeJob<T>(w, h, photos, crop);
  job->output.blendMode = 1;
  job->output.featherWidth = kFeatherWidth;
  return job;
}

// What a render leaves behind once its job is gone: the images are in-memory copies, so they stay
// readable after the job's cached images and their swap files have been released.
template <class T>
struct Result {
  vigra::BasicImage<vigra::RGBValue<T>> image;
  vigra::BasicImage<T> alpha;
  std::string console;
  bool ok = false;
  // Strip-wise renders: rows per strip, and whether cached tiles went to their swap files.
  int blockLines = 0;
  // Read while the executor is still alive. Whole-image renders leave these fields at their
  // defaults.
  bool swapped = false;
  std::size_t openSwapFiles = 0;
};

// Runs after failed renders too, so a caller has to check ok before it trusts the pixels.
template <class T>
void KeepOutputs(SceneJob<T>& job, Result<T>& r) {
  r.image = ToMemory(job.pano.image);
  r.alpha = ToMemory(job.pano.alpha);
}

// The director's output is captured separately and dropped, so console holds the executor's lines
// alone and tests can search it for the timing line. If initialize() answers false, execute() is
// not run and ok stays false.
template <class T>
Result<T> RenderWhole(SceneJob<T>& job, RecordingListener* listener = nullptr) {
  Result<T> r;
  PanoDirector<T> director = job.MakeDirector();
  CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
  CachedCPUNBFBPanoCreationExecutor<T> e(&director, &job.pano.image, &job.pano.alpha, listener);
  r.console = CaptureOutput([&] { r.ok = e.initialize() && e.execute(); });
  KeepOutputs(job, r);
  return r;
}

// Counterpart of RenderWhole. The executor lives inside the lambda because its strip height, its
// weight image and the open swap files have to be read before its destructor runs; the output
// images belong to the job and are copied afterwards.
template <class T>
Result<T> RenderStrips(SceneJob<T>& job, int blockMB, RecordingListener* listener = nullptr) {
  Result<T> r;
  PanoDirector<T> director = job.MakeDirector();
  CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
  // Set after the director's Initialize and before the executor is built. A value of 0 is allowed
  // and gives strips of one row, which one test below relies on.
  director.cpuBlockMB = blockMB;
  r.console = CaptureOutput([&] {
    CachedCPUBWFBPanoCreationExecutor<T> e(&director, &job.pano.image, &job.pano.alpha,
                                           listener);
    r.ok = e.initialize() && e.execute();
    r.blockLines = e.BlockLines();
    // Either image is enough: this tells whether the render really went out of core, not which
    // image was pushed out.
    r.swapped = SomeTileEvicted(e.FeatherWeights()) || SomeTileEvicted(job.pano.image);
    r.openSwapFiles = OpenSwapFiles().size();
  });
  KeepOutputs(job, r);
  return r;
}

// Counts pixels that claim full coverage yet carry no colour, as a pixel would whose alpha was set
// but whose weighted sum never arrived. Uncovered pixels are black as well, but their alpha is 0,
// so they do not count.
template <class T>
long CountOpaqueBlack(const Result<T>& r) {
  long n = 0;
  for (int y = 0; y < r.alpha.height(); ++y)
    for (int x = 0; x < r.alpha.width(); ++x)
      n += r.alpha(x, y) == VQ::Render::FullValue<T>() &&
           r.image(x, y) == vigra::RGBValue<T>(0, 0, 0);
  return n;
}

struct EqualCase {
  // Becomes the last part of the gtest name, so it must be unique within the table and made of
  // letters, digits or underscores.
  const char* name;
  int width, height;
  int photos;
  // Left, top, right, bottom, with right and bottom exclusive: {300, 100, 1900, 1000} is a window
  // of 1600 by 900 pixels. All zeros asks for the whole panorama.
  CropSpec crop;
  int strips;  // 1, 3 or 0 for many
};
const EqualCase kCases[] = {
    {"FourPhotosManyStrips", 2400, 1200, 4, {0, 0, 0, 0}, 0},
    {"FourPhotosThreeStrips", 2400, 1200, 4, {0, 0, 0, 0}, 3},
    {"FourPhotosOneStrip", 2400, 1200, 4, {0, 0, 0, 0}, 1},
    {"CroppedColumnsNoWrap", 2400, 1200, 4, {300, 100, 1900, 1000}, 0},
    {"CroppedRowsWrap", 2400, 1200, 4, {0, 150, 2400, 900}, 3},
    {"OnePhoto", 2400, 1200, 1, {0, 0, 0, 0}, 0},
    {"TwelvePhotosToThePoles", 1600, 800, 12, {0, 0, 0, 0}, 0},
};

// Both executors project the same photos (no exclusion alpha, no roll), stretch the same
// weights and add them in the same order, so they agree bit for bit, uncovered rows included.
template <class T>
void CheckStripsEqualWhole(const EqualCase& c) {
  MemoryFigures memory(kPlentyOfMemory);
  // Small enough to force tiles out: the 8-bit RGB output of a 2400 x 1200 case alone takes 2400 *
  // 1200 * 3 = 8,640,000 bytes, more than twice the budget.
  BudgetScope budget(4 * kMiB);
  {
    // The reference job lives only inside this lambda, so its cached images are gone before the
    // strip-wise render starts and cannot add to the swap files counted there.
    const Result<T> want = [&] {
      auto job = FeatherJob<T>(c.width, c.height, c.photos, c.crop);
      return RenderWhole(*job);
    }();
    ASSERT_TRUE(want.ok) << want.console;
    // A single photo is not blended, so the timing line must be present for several photos and
    // absent for one.
    EXPECT_EQ(want.console.find("**feather blending time: proj(") != std::string::npos,
              c.photos > 1);
    auto job = FeatherJob<T>(c.width, c.height, c.photos, c.crop);
    // Size of the rendered window. The job's crop is read back instead of c.crop, which is all
    // zeros for uncropped cases and would give an empty window.
    const int w = job->output.cropRight - job->output.cropLeft;
    const int h = job->output.cropBottom - job->output.cropTop;
    const Result<T> got = RenderStrips(*job, BlockMBFor(c.strips, w, h, sizeof(T)));
    ASSERT_TRUE(got.ok) << got.console;
    // Division rounded up, since the last strip may be shorter: 1200 rows at 400 a strip give 1599
    // / 400 = 3, at 399 a strip 1598 / 399 = 4.
    const int strips = (h + got.blockLines - 1) / got.blockLines;
    // "Many" means at least four, so these cases always go beyond the three-strip one.
    if (c.strips > 0) EXPECT_EQ(strips, c.strips);
    else EXPECT_GE(strips, 4);
    // Without evictions the comparison below would still pass but would say nothing about
    // rendering out of core.
    EXPECT_TRUE(got.swapped);
    EXPECT_GT(got.openSwapFiles, 0u);
    EXPECT_TRUE(SameImage(got.alpha, want.alpha));
    EXPECT_TRUE(SameImage(got.image, want.image));
    long covered = 0, uncovered = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        covered += got.alpha(x, y) != 0;
        uncovered += got.alpha(x, y) == 0;
      }
    // Guards against two empty images agreeing: more than a twentieth of the window must be
    // covered, 144,000 pixels for 2400 x 1200. Some pixels must also be uncovered, so that the
    // blank areas are compared too.
    EXPECT_GT(covered, long(w) * h / 20);
    EXPECT_GT(uncovered, 0);
    EXPECT_EQ(CountOpaqueBlack(got), 0);
  }
  // Stands outside the inner block on purpose: the strip-wise job has to be destroyed first, while
  // the budget and memory settings are still in force.
  EXPECT_TRUE(OpenSwapFiles().empty()) << "swap files outlive their images";
}

class CpuFeatherStripsEqualWhole : public ::testing::TestWithParam<EqualCase> {};
TEST_P(CpuFeatherStripsEqualWhole, Rgb8) { CheckStripsEqualWhole<vigra::UInt8>(GetParam()); }
TEST_P(CpuFeatherStripsEqualWhole, Rgb16) { CheckStripsEqualWhole<vigra::UInt16>(GetParam()); }
INSTANTIATE_TEST_SUITE_P(All, CpuFeatherStripsEqualWhole, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The uncovered rows of a strip come out black and transparent although the strip buffers
// held colour from the strip before: photos only in the upper half, one row a strip.
TEST(CpuFeatherStrips, RowsNoWeightReachedAreBlackAndTransparent) {
  using T = vigra::UInt8;
  MemoryFigures memory(kPlentyOfMemory);
  // Called twice, because each executor needs a job with output images of its own.
  auto makeJob = [] {
    auto job = std::make_unique<SceneJob<T>>(800, 400);
    job->output.blendMode = 1;
    job->output.featherWidth = kFeatherWidth;
    job->AddPhoto(-30, 45, 90, 200, 150);
    job->AddPhoto(30, 45, 90, 200, 150);
    // The callback names the photo that owns a direction. The seam runs along longitude 0, halfway
    // between the two photos.
    job->SplitMasks([](double lon, double) { return lon < 0 ? 0 : 1; });
    return job;
  };
  auto job = makeJob();
  // A budget of 0 MB gives one-row strips, so the first uncovered row directly follows a strip
  // that held colour.
  const Result<T> got = RenderStrips(*job, 0);
  ASSERT_TRUE(got.ok) << got.console;
  EXPECT_EQ(got.blockLines, 1);
  PanoDirector<T> d = job->MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(d.Initialize()); });
  // y1 is the last row a photo reaches, inclusive, hence the loop below starts at lowest + 1. The
  // bound of 300 guarantees that at least rows 300 to 399, 80,000 pixels, are examined.
  const int lowest = std::max(d.panoRois[0].y1, d.panoRois[1].y1);
  ASSERT_LT(lowest, 300);
  long dirty = 0;
  for (int y = lowest + 1; y < 400; ++y)
    for (int x = 0; x < 800; ++x)
      dirty += got.alpha(x, y) != 0 || !(got.image(x, y) == vigra::RGBValue<T>(0, 0, 0));
  EXPECT_EQ(dirty, 0);
  auto again = makeJob();
  const Result<T> want = RenderWhole(*again);
  ASSERT_TRUE(want.ok);
  EXPECT_TRUE(SameImage(got.image, want.image));
  EXPECT_TRUE(SameImage(got.alpha, want.alpha));
}

// A cropped render takes each photo's weights from the stretch of its working mask over the
// whole panorama, cut at the crop's corner (not from a stretch onto the crop).
TEST(CpuFeatherWeights, ACroppedRenderCutsTheWholePanoramasStretch) {
  using T = vigra::UInt8;
  MemoryFigures memory(kPlentyOfMemory);
  auto job = FeatherJob<T>(2400, 1200, 4, CropSpec{300, 100, 1900, 1000});
  PanoDirector<T> d = job->MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(d.Initialize()); });
  // Without a crop both stretches below would be the same image and the test could not tell them
  // apart.
  ASSERT_TRUE(d.isCropped);
  CachedCPUNBFBPanoCreationExecutor<T> e(&d, &job->pano.image, &job->pano.alpha, nullptr);
  CaptureOutput([&] { ASSERT_TRUE(e.initialize()); });
  int wm = 0, hm = 0;
  d.GetZoomedMaskSize(wm, hm);
  long compared = 0, differsFromWindowStretch = 0;
  for (int i = 0; i < 4; ++i) {
    // FeatherMask() takes no photo index, so each photo's weights must be compared before the next
    // one's are built.
    ASSERT_TRUE(e.BuildFeatherMask(i));
    vigra::BasicImage<T> working(wm, hm, T(0));
    ASSERT_TRUE(d.GetFeatherMask(i, working));
    // The expected weights: the working mask stretched to the full panorama. Window pixel (0, 0)
    // then corresponds to panorama pixel (300, 100).
    vigra::BasicImage<T> whole(d.outWidth, d.outHeight, T(0));
    vigra::resizeImageLinearInterpolation(vigra::srcImageRange(working),
                                          vigra::destImageRange(whole));
    // The wrong alternative, kept for contrast: the same mask squeezed onto the 1600 x 900 window.
    // The middle of the mask lands near column 800 here, whereas panorama column 1200 belongs at
    // window column 1200 - 300 = 900.
    vigra::BasicImage<T> onCrop(d.cropWidth, d.cropHeight, T(0));
    vigra::resizeImageLinearInterpolation(vigra::srcImageRange(working),
                                          vigra::destImageRange(onCrop));
    IntRect box;
    ASSERT_TRUE(VigraPanoRender::PhotoBoxInWindow(d, i, box));
    // The box is inclusive at both ends. Every third row and column is sampled, about one pixel in
    // nine.
    for (int y = box.y0; y <= box.y1; y += 3)
      for (int x = box.x0; x <= box.x1; x += 3) {
        const int got = e.FeatherMask()(x, y);
        // One level of difference is allowed for rounding between the two ways of computing the
        // stretch.
        ASSERT_LE(std::abs(got - int(whole(x + d.cropLeft, y + d.cropTop))), 1) << x << "," << y;
        differsFromWindowStretch += std::abs(got - int(onCrop(x, y))) > 1;
        ++compared;
      }
  }
  // The first check makes sure the boxes were not nearly empty. The second requires the wrong
  // stretch to miss by more than one level on over a tenth of the samples, which proves that the
  // scene can expose that mistake.
  ASSERT_GT(compared, 10000);
  EXPECT_GT(differsFromWindowStretch, compared / 10);
}

// A crop of rows keeps the wrap, so its render is the uncropped render's window exactly.
TEST(CpuFeatherWeights, ARowCropIsTheWindowOfTheUncroppedRender) {
  using T = vigra::UInt16;
  MemoryFigures memory(kPlentyOfMemory);
  auto whole = FeatherJob<T>(2400, 1200, 4, CropSpec{0, 0, 0, 0});
  const Result<T> all = RenderWhole(*whole);
  // Full width, so columns 0 and 2399 remain neighbours; rows 150 to 899 are kept, which makes 750
  // rows.
  auto cropped = FeatherJob<T>(2400, 1200, 4, CropSpec{0, 150, 2400, 900});
  const Result<T> part = RenderWhole(*cropped);
  ASSERT_TRUE(all.ok && part.ok);
  long differ = 0;
  // Window row y is panorama row y + 150. The comparison is exact, with no tolerance, in 16-bit
  // samples.
  for (int y = 0; y < 750; ++y)
    for (int x = 0; x < 2400; ++x)
      differ += !(part.image(x, y) == all.image(x, y + 150)) || part.alpha(x, y) != all.alpha(x, y + 150);
  EXPECT_EQ(differ, 0);
}

// One photo: its plain projection, as the multi-band executor renders it; no weights, no
// division, no timing line.
TEST(CpuFeatherSinglePhoto, IsThePlainProjection) {
  using T = vigra::UInt8;
  MemoryFigures memory(kPlentyOfMemory);
  auto feather = FeatherJob<T>(1200, 600, 1, CropSpec{0, 0, 0, 0});
  const Result<T> got = RenderWhole(*feather);
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.console.find("**feather blending time"), std::string::npos);
  // The same scene without the feather settings, given to the multi-band executor.
  auto plain = MakeJob<T>(1200, 600, 1, CropSpec{0, 0, 0, 0});
  PanoDirector<T> d = plain->MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(d.Initialize()); });
  CachedCPUNBPanoCreationExecutor<T> e(&d, &plain->pano.image, &plain->pano.alpha, nullptr);
  bool ok = false;
  CaptureOutput([&] { ok = e.initialize() && e.execute(); });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(SameImage(got.image, ToMemory(plain->pano.image)));
  EXPECT_TRUE(SameImage(got.alpha, ToMemory(plain->pano.alpha)));
  long covered = 0;
  // Equality alone would also hold if both executors were wrong in the same way, so the result is
  // measured against the scene itself. With a peak of 255, 35 dB is an RMS error of about 4.5
  // levels. The call also fills covered, which the next line reads.
  EXPECT_GE(VQ::Test::Exec::ScenePsnr(feather->pano, covered), 35.0);
  EXPECT_GT(covered, 10000);
}

// Cancellation: the whole-image executor answers false, the strip-wise one throws.
struct CancelCase {
  const char* name;
  // 0 selects the whole-image executor, 1 the strip-wise one.
  int mode;
  // Progress value at which the listener cancels.
  int cancelAt;
  // Whether initialize() is expected to have succeeded before the cancellation took effect.
  bool initialized;
};
// The values follow from the progress scale: the photos share 60 points, so four photos take 15
// each. The second photo therefore starts at 23 + 15 = 38 in the whole-image executor and at 25 +
// 15 = 40 in the strip-wise one. Changing the number of photos or the scale means recomputing
// them.
const CancelCase kCancels[] = {
    {"WholeDuringInitialize", 0, 21, false}, {"WholeAtTheFirstPhoto", 0, 23, true},
    {"WholeAtTheSecondPhoto", 0, 38, true},  {"WholeAtTheFinish", 0, 90, true},
    {"StripsDuringInitialize", 1, 21, false}, {"StripsAtTheFirstPhoto", 1, 25, true},
    {"StripsAtTheSecondPhoto", 1, 40, true},  {"StripsAtTheFinish", 1, 90, true},
};
class CpuFeatherCancel : public ::testing::TestWithParam<CancelCase> {};
TEST_P(CpuFeatherCancel, WholeAnswersFalseStripsThrow) {
  const CancelCase& c = GetParam();
  MemoryFigures memory(kPlentyOfMemory);
  auto job = FeatherJob<vigra::UInt8>(800, 400, 4, CropSpec{0, 0, 0, 0});
  PanoDirector<vigra::UInt8> d = job->MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(d.Initialize()); });
  d.cpuBlockMB = 1;
  RecordingListener listener(c.cancelAt);
  std::string message;
  // executed starts out true, so that a false value later can only come from execute() itself.
  bool initialized = false, executed = true;
  CaptureOutput([&] {
    // Held through the base class so that both executors run the same steps. It is declared
    // outside the try block and is destroyed after the exception has been handled.
    std::unique_ptr<VigraPanoRender::CachedPanoExecutor<vigra::UInt8>> e;
    if (c.mode == 0)
      e = std::make_unique<CachedCPUNBFBPanoCreationExecutor<vigra::UInt8>>(
          &d, &job->pano.image, &job->pano.alpha, &listener);
    else
      e = std::make_unique<CachedCPUBWFBPanoCreationExecutor<vigra::UInt8>>(
          &d, &job->pano.image, &job->pano.alpha, &listener);
    try {
      initialized = e->initialize();
      if (initialized) executed = e->execute();
    } catch (const std::runtime_error& ex) {
      message = ex.what();
    }
  });
  // Shows that the run got as far as the value it was to be cancelled at, and did not stop earlier
  // for some other reason.
  ASSERT_NE(std::find(listener.reports.begin(), listener.reports.end(), c.cancelAt),
            listener.reports.end());
  EXPECT_EQ(initialized, c.initialized);
  if (c.mode == 0) {
    EXPECT_EQ(message, "");
    EXPECT_FALSE(initialized && executed);
  } else {
    EXPECT_EQ(message, "PanoRender cancelled!");
  }
}
INSTANTIATE_TEST_SUITE_P(All, CpuFeatherCancel, ::testing::ValuesIn(kCancels),
                         [](const auto& i) { return std::string(i.param.name); });

// Progress through the entry, three photos: the director's 0..20, initialize's 21 (and 23 for
// the strip-wise executor, which starts its photos at 25), then per photo the start, a third
// and two thirds of a step (the strip-wise one: the start and half a step), then 90, 95, 100.
struct ProgressCase {
  const char* name;
  uint32_t mode;
  // Compared as a whole sequence: a missing, extra, repeated or reordered report fails the test.
  std::vector<int> reports;
};
// Three photos take 60 / 3 = 20 points each. Whole-image: 23, then a third and two thirds of 20
// cut to whole numbers give 29 and 36, and the next photo starts at 43. Strip-wise: 25, 35, then
// 45. The end of the last photo, 83 or 85, is not reported; 90 follows.
const ProgressCase kProgress[] = {
    {"Whole", 0, {0, 1, 2, 3, 4, 5, 10, 15, 20, 21, 23, 29, 36, 43, 49, 56, 63, 69, 76, 90, 95,
                  100}},
    {"Strips", 1, {0, 1, 2, 3, 4, 5, 10, 15, 20, 21, 23, 25, 35, 45, 55, 65, 75, 90, 95, 100}},
};
class CpuFeatherProgress : public ::testing::TestWithParam<ProgressCase> {};
TEST_P(CpuFeatherProgress, ReportsEachStage) {
  const ProgressCase& c = GetParam();
  MemoryFigures memory(kPlentyOfMemory);
  SceneJob<vigra::UInt8> job(600, 300);
  SetUpProgressJob(job, VQ::Test::Exec::kThreePhotoProgress[0]);
  // Set after SetUpProgressJob so that nothing it writes can replace the feather settings.
  job.output.blendMode = 1;
  job.output.featherWidth = kFeatherWidth;
  RecordingListener listener;
  bool ok = false;
  const std::string out = CaptureOutput([&] {
    ok = PanoRender_8bit(job.images, job.params, job.pano, job.output, &listener, nullptr, c.mode,
                         &job.masks, nullptr);
  });
  ASSERT_TRUE(ok) << out;
  // The log lines prove which executor the entry chose for this mode; the pixels could not, since
  // both give the same ones.
  EXPECT_NE(out.find(c.mode == 0 ? "[CPU-NON-BLOCK-WISE OMP IN SUCCESS]"
                                 : "[CPU-BLOCK-WISE OMP IN SUCCESS]"),
            std::string::npos);
  EXPECT_NE(out.find(c.mode == 0 ? "[CPU NON-BLOCK-WISE *Feather Blending*] proj and blend img2"
                                 : "[CPU BLOCK-WISE *Feather Blending*] proj and blend img2"),
            std::string::npos);
  if (c.mode == 1) {
    EXPECT_NE(out.find("[CPU BLOCK-WISE INFO]:block_lines = "), std::string::npos);
    EXPECT_NE(out.find("[console vq] times for calc in  CPU-B-FB "), std::string::npos);
  }
  EXPECT_EQ(listener.reports, c.reports);
}
INSTANTIATE_TEST_SUITE_P(All, CpuFeatherProgress, ::testing::ValuesIn(kProgress),
                         [](const auto& i) { return std::string(i.param.name); });

// Results do not depend on the number of threads.
TEST(CpuFeatherThreads, SameResultForOneAndEightThreads) {
  using T = vigra::UInt16;
  MemoryFigures memory(kPlentyOfMemory);
  for (int mode : {0, 1}) {
    auto render = [mode](int threads) {
      // Declared before the job, so it covers setup and render alike, and it ends with the lambda,
      // before the next thread count is tried.
      VQ::Test::RenderCpu::ThreadCountScope scope(threads);
      auto job = FeatherJob<T>(1600, 800, 4, CropSpec{0, 0, 0, 0});
      Result<T> r = mode == 0 ? RenderWhole(*job) : RenderStrips(*job, 1);
      EXPECT_TRUE(r.ok);
      return r;
    };
    const Result<T> one = render(1);
    const Result<T> eight = render(8);
    // Exact equality matters: sums whose order depended on the threads could round differently
    // from run to run.
    EXPECT_TRUE(SameImage(one.image, eight.image)) << "mode " << mode;
    EXPECT_TRUE(SameImage(one.alpha, eight.alpha)) << "mode " << mode;
  }
}

// A ring of photos taken at different exposures, balanced by the colour stage, seams cut by the
// director: no hole and no black pixel along the horizon, and the brightness relative to the
// scene changes by less than 2 % from one column to the next, across the seams too.
template <class T>
class CpuFeatherRing : public ::testing::Test {
 protected:
  MemoryFigures memory_{kPlentyOfMemory};
};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(CpuFeatherRing, SampleTypes);

TYPED_TEST(CpuFeatherRing, NoHolesAndNoStepsAtTheSeams) {
  using T = TypeParam;
  // Photos 1 and 2 are neighbours, so uncorrected brightness would jump by a factor of 1.3 / 0.7,
  // about 1.86, at their seam.
  const double gains[4] = {1.0, 0.7, 1.3, 1.0};
  for (uint32_t mode : {0u, 1u}) {
    VQ::Test::Stages::StageJob<T> job(2000, 1000);
    // Centres at -135, -45, 45 and 135 degrees, each photo 110 degrees wide: neighbours overlap by
    // 20 degrees, and the last one meets the first across the panorama's edge.
    for (int k = 0; k < 4; ++k) job.AddPhoto(-135 + 90 * k, 0, 110, gains[k], 400, 300);
    job.params[0].expos_correct = true;
    // The reference is photo 0, whose gain is 1.0, so the balanced result should keep the scene's
    // own brightness.
    job.params[0].expos_correct_ref_idx = 0;
    job.output.blendMode = 1;
    job.output.featherWidth = kFeatherWidth;
    bool ok = false;
    const std::string out = CaptureOutput([&] {
      // The branch has to be resolved at compile time: the job's image types depend on T, and each
      // entry accepts one sample size. Passing no masks leaves the seams to the director.
      if constexpr (sizeof(T) == 1)
        ok = PanoRender_8bit(job.images, job.params, job.pano, job.output, nullptr, nullptr, mode,
                             nullptr, nullptr);
      else
        ok = PanoRender_16bit(job.images, job.params, job.pano, job.output, nullptr, nullptr,
                              mode, nullptr, nullptr);
    });
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(out.find("error_w"), std::string::npos);
    const vigra::BasicImage<vigra::RGBValue<T>> image = ToMemory(job.pano.image);
    const vigra::BasicImage<T> alpha = ToMemory(job.pano.alpha);
    const int w = image.width(), h = image.height();
    const double full = VQ::Render::FullValue<T>();
    // Rows within 25 degrees of the horizon: every photo reaches beyond them.
    const int y0 = h / 2 - h * 25 / 180, y1 = h / 2 + h * 25 / 180;
    long holes = 0, black = 0;
    // Mean of rendered over expected brightness for each column. Dividing by the scene removes its
    // own pattern, so what still changes between columns comes from the rendering.
    std::vector<double> ratio(w, 0.0);
    for (int x = 0; x < w; ++x) {
      for (int y = y0; y <= y1; ++y) {
        holes += alpha(x, y) != T(full);
        const vigra::RGBValue<T> p = image(x, y);
        black += p == vigra::RGBValue<T>(0, 0, 0);
        double lon, lat, f[3];
        VQ::Test::Exec::PanoPixelToLonLat(x, y, w, h, lon, lat);
        VQ::Test::Stages::SceneFractions(lon, lat, f);
        const double rendered = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        // The scene's fractions are scaled to the sample range: a fraction of 0.5 in 8 bits
        // expects 127.5, and a render of that brightness adds 1.
        ratio[x] += rendered / ((0.299 * f[0] + 0.587 * f[1] + 0.114 * f[2]) * full);
      }
      // Averaging over the 277 rows evens out rounding and interpolation noise, while a seam step
      // that runs down the column remains.
      ratio[x] /= (y1 - y0 + 1);
    }
    EXPECT_EQ(holes, 0) << "mode " << mode;
    EXPECT_EQ(black, 0) << "mode " << mode;
    double step = 0;
    // The modulo compares the last column with column 0 as well, so the join at the panorama's
    // edge is held to the same limit.
    for (int x = 0; x < w; ++x) step = std::max(step, std::fabs(ratio[x] - ratio[(x + 1) % w]));
    EXPECT_LT(step, 0.02) << "mode " << mode;
  }
}

}  // namespace
