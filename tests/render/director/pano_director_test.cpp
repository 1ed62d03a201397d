/*
 * Checks the director from construction through Initialize to destruction. The constructor
 * validates its inputs and decides from masks, exposure flags and blend mode whether seams and
 * working-scale stages are needed. Initialize sets up the geometry, plans the memory, runs those
 * stages in order with progress reports, and hands computed seams back to the caller. A probe
 * subclass records the stages and sets their results, so order and failure can be tested without
 * real photo content. Further tests cancel at chosen progress values and count what is left
 * allocated, send coded masks through a view rotation, and read the accessors.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/render/support/director_test_support.h"
#include "tests/render/support/live_allocations.h"

namespace {

using VQ::Test::MakeDirector;
using VQ::Test::MemoryFigures;
using VQ::Test::RecordingListener;
using VQ::Test::RenderJob;
using Job8 = RenderJob<vigra::UInt8>;
using Job16 = RenderJob<vigra::UInt16>;

constexpr uint64_t kGiB = 1ull << 30;

// Records which working-scale stages ran and lets a test choose their results.
template <class T>
class ProbeDirector : public PanoDirector<T> {
 public:
  using PanoDirector<T>::PanoDirector;
  // This override also runs the real step, because the gain tests read the workspace it prepares.
  void SetupGainSolver() override {
    calls.push_back("gain");
    PanoDirector<T>::SetupGainSolver();
  }
  bool ProjectZoomedImages() override {
    calls.push_back("project");
    return projectResult;
  }
  bool FindOverlaps() override {
    calls.push_back("overlaps");
    return overlapResult;
  }
  bool CorrectColorGains() override {
    calls.push_back("colour");
    return colourResult;
  }
  void FindSmartSeams() override {
    calls.push_back("smart");
    FillSeams();
  }
  void FindGraphCutSeams() override {
    calls.push_back("graphcut");
    FillSeams();
  }
  void CreateFeatherMasks() override { calls.push_back("feather"); }

  // Photo i's seam mask holds 10 (i + 1) everywhere.
  void FillSeams() {
    // Off by default, so a probe normally leaves no working masks and the hand-back has to cope
    // with none.
    if (!fillSeams) return;
    this->zoomedSeamMasks.clear();
    for (unsigned int i = 0; i < this->imageCount; ++i)
      this->zoomedSeamMasks.emplace_back(800, 400, T(10 * (i + 1)));
  }

  std::vector<std::string> calls;
  bool projectResult = true;
  bool overlapResult = true;
  bool colourResult = true;
  bool fillSeams = false;
};

template <class T>
ProbeDirector<T> MakeProbe(RenderJob<T>& job,
                           zedadudazev::PanoRender::PanoRenderProgressListener* l = nullptr) {
  return MakeDirector<T, ProbeDirector<T>>(job, l);
}

// Runs f and returns what it printed. Text may still sit in the stdio buffer, so it is flushed
// before the capture is read. An exception must not leave f: the capture would stay open, and
// Google Test allows one at a time. A failed ASSERT inside f ends f, not the test around it.
std::string Quiet(const std::function<void()>& f) {
  ::testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// Inputs and expected decisions of the constructor. The working stages are needed for seams still
// to find, for an exposure still to solve, or for feather blending (blendMode 1). Colour
// correction is dropped where the exposure is both wanted and already valid. zoomedMasks is the
// number of given masks taken over.
struct DefaultsCase {
  const char* name;
  int photos;
  int masks, maskW, maskH;
  bool exposCorrect, exposValid;
  int blendMode;
  bool computeSeams, workingStages, colourCorrection;
  std::size_t zoomedMasks;
};
// Given masks count if there is one for each photo and width / height is 2 in integer division:
// 1000 / 400 passes, while 1200 / 400 is 3 and 1000 / 1000 is 1. A single photo has no seams, so
// its mask is not taken over and none is computed.
const DefaultsCase kDefaults[] = {
    {"GivenWorkingSizeMasks", 2, 2, 800, 400, false, false, 0, false, false, true, 2},
    {"GivenLargerMasks", 2, 2, 1600, 800, false, false, 0, false, false, true, 2},
    {"RatioTwoByIntegerDivision", 2, 2, 1000, 400, false, false, 0, false, false, true, 2},
    {"SquareMasksIgnored", 2, 2, 1000, 1000, false, false, 0, true, true, true, 0},
    {"RatioThreeIgnored", 2, 2, 1200, 400, false, false, 0, true, true, true, 0},
    {"MaskCountDiffers", 2, 3, 800, 400, false, false, 0, true, true, true, 0},
    {"NoMasks", 3, 0, 0, 0, false, false, 0, true, true, true, 0},
    {"OnePhotoExposureToSolve", 1, 0, 0, 0, true, false, 0, false, true, true, 0},
    {"OnePhotoNothingToDo", 1, 1, 800, 400, false, false, 0, false, false, true, 0},
    {"MasksAndExposureToSolve", 2, 2, 800, 400, true, false, 0, false, true, true, 2},
    {"MasksAndSolvedExposure", 2, 2, 800, 400, true, true, 0, false, false, false, 2},
    {"SolvedExposureWithoutMasks", 2, 0, 0, 0, true, true, 0, true, true, false, 0},
    {"FeatherNeedsWorkingStages", 2, 2, 800, 400, false, false, 1, false, true, true, 2},
};
class DirectorDefaults : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(DirectorDefaults, SeamMaskDecision) {
  const DefaultsCase& c = GetParam();
  Job8 job(c.photos);
  if (c.masks) job.GiveMasks(c.masks, c.maskW, c.maskH);
  job.params[0].expos_correct = c.exposCorrect;
  job.params[0].expos_correct_valid = c.exposValid;
  job.output.blendMode = c.blendMode;
  auto d = MakeDirector(job);
  EXPECT_EQ(d.computeSeamMasks, c.computeSeams);
  EXPECT_EQ(d.runWorkingStages, c.workingStages);
  EXPECT_EQ(d.doColorCorrection, c.colourCorrection);
  // Colours count as corrected from the start; a colour stage that fails later turns this off.
  EXPECT_TRUE(d.colorCorrected);
  ASSERT_EQ(d.zoomedSeamMasks.size(), c.zoomedMasks);
  for (std::size_t i = 0; i < c.zoomedMasks; ++i) {
    EXPECT_EQ(d.zoomedSeamMasks[i].width(), 800);
    EXPECT_EQ(d.zoomedSeamMasks[i].height(), 400);
    // A constant mask stays constant through copy and linear resize.
    EXPECT_EQ(d.zoomedSeamMasks[i](0, 0), vigra::UInt8(i + 1));
    EXPECT_EQ(d.zoomedSeamMasks[i](799, 399), vigra::UInt8(i + 1));
  }
}
INSTANTIATE_TEST_SUITE_P(All, DirectorDefaults, ::testing::ValuesIn(kDefaults),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DirectorDefaults, WorkingSizeMasksAreCopiedPixelForPixel) {
  Job8 job(2);
  job.GiveMasks(2, 800, 400);
  // The code x ^ y changes between neighbouring pixels, so smoothing or a shift by one column
  // would show.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) job.masks[1].PixelRef(x, y) = vigra::UInt8((x ^ y) & 0xFF);
  auto d = MakeDirector(job);
  ASSERT_EQ(d.zoomedSeamMasks.size(), 2u);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x)
      ASSERT_EQ(d.zoomedSeamMasks[1](x, y), vigra::UInt8((x ^ y) & 0xFF)) << x << "," << y;
}

TEST(DirectorDefaults, LargerMasksAreResizedLinearly) {
  Job16 job(2);
  job.GiveMasks(2, 1600, 800);
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1600; ++x) job.masks[0].PixelRef(x, y) = x < 800 ? 65535 : 0;
  auto d = MakeDirector(job);
  ASSERT_EQ(d.zoomedSeamMasks.size(), 2u);
  // Far from the step, both sides must keep their exact values over the full 16-bit range.
  EXPECT_EQ(d.zoomedSeamMasks[0](100, 200), 65535);
  EXPECT_EQ(d.zoomedSeamMasks[0](700, 200), 0);
  const vigra::UInt16 edge = d.zoomedSeamMasks[0](400, 200);
  EXPECT_GT(edge, 0);  // the step is interpolated, not cut
  EXPECT_LT(edge, 65535);
}

// The first mask sets the size that is expected. A smaller one after it is refused in the
// constructor, before Initialize is called.
TEST(DirectorDefaults, AGivenMaskSmallerThanTheFirstIsRefused) {
  Job8 job(2);
  job.GiveMasks(2, 1600, 800);
  job.masks[1] = MaskImageRef<vigra::UInt8>(800, 400, 0);
  EXPECT_THROW(MakeDirector(job), vigra::PreconditionViolation);
}

TEST(DirectorDefaults, MembersAfterConstruction) {
  Job16 job(2);
  GpuDeviceInfo gpu;
  RecordingListener listener;
  auto d = MakeDirector(job, &listener, &gpu, 3);
  EXPECT_EQ(d.zoomedWidth, 800);
  EXPECT_EQ(d.zoomedHeight, 400);
  EXPECT_EQ(d.zoomStripRows, 400);
  EXPECT_EQ(d.maxGainIterations, 4u);
  EXPECT_EQ(d.bitsPerSample, 16u);
  EXPECT_EQ(d.GetBitsPerSample(), 16u);
  EXPECT_EQ(d.smartSeamOption, 1);
  EXPECT_TRUE(d.wrapsAround);
  EXPECT_FALSE(d.isCropped);
  // A device was passed in, but hasGpu stays false until the modes are planned.
  EXPECT_FALSE(d.hasGpu);
  EXPECT_FALSE(d.needVirtualZenith);
  EXPECT_FALSE(d.hasViewRotation);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d.viewRotation.m[r][c], r == c ? 1.0 : 0.0);
  EXPECT_EQ(d.forcedMode, 3);
  EXPECT_EQ(d.gpuDevice, &gpu);
  EXPECT_EQ(d.renderGpu, &gpu);
  EXPECT_EQ(d.listener, &listener);
  EXPECT_EQ(d.renderListener, &listener);
  EXPECT_EQ(d.panoImage, &job.pano.image);
  EXPECT_EQ(d.panoAlpha, &job.pano.alpha);
  EXPECT_TRUE(d.renderModes.empty());
  EXPECT_FALSE(d.imageParams);
  EXPECT_FALSE(d.panoRois);
  EXPECT_TRUE(listener.reports.empty());
  Job8 small(1);
  EXPECT_EQ(MakeDirector(small).bitsPerSample, 8u);
}

TEST(DirectorDefaults, ForcedModesOutsideTheFourBecomeAutomatic) {
  Job8 job(1);
  const int given[] = {-5, -1, 0, 1, 2, 3, 4, 7};
  const int kept[] = {-1, -1, 0, 1, 2, 3, -1, -1};
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(MakeDirector(job, nullptr, nullptr, given[k]).forcedMode, kept[k]) << given[k];
}

// Images, parameters, panorama and output are required. The remaining pointers may be null, so
// each throw comes from the one required input left out.
TEST(DirectorDefaults, RequiredInputsMustBeGiven) {
  Job8 job(1);
  using D = PanoDirector<vigra::UInt8>;
  EXPECT_THROW(D(nullptr, &job.params, &job.pano, &job.output, nullptr, nullptr, -1, nullptr,
                 nullptr),
               std::invalid_argument);
  EXPECT_THROW(D(&job.images, nullptr, &job.pano, &job.output, nullptr, nullptr, -1, nullptr,
                 nullptr),
               std::invalid_argument);
  EXPECT_THROW(D(&job.images, &job.params, nullptr, &job.output, nullptr, nullptr, -1, nullptr,
                 nullptr),
               std::invalid_argument);
  EXPECT_THROW(D(&job.images, &job.params, &job.pano, nullptr, nullptr, nullptr, -1, nullptr,
                 nullptr),
               std::invalid_argument);
}

// Holds the memory figures for the length of each test, so that the plan does not depend on the
// machine.
class DirectorInitialize : public ::testing::Test {
 protected:
  MemoryFigures memory_{8 * kGiB};
};

TEST_F(DirectorInitialize, GivenSeamsSkipTheWorkingStages) {
  Job8 job(2);
  job.GiveMasks(2, 800, 400);
  RecordingListener listener;
  auto d = MakeProbe(job, &listener);
  bool ok = false;
  const std::string out = Quiet([&] { ok = d.Initialize(); });
  ASSERT_TRUE(ok);
  // Reports 10 and 15 belong to the working stages and are missing when usable masks make those
  // needless.
  EXPECT_EQ(listener.reports, std::vector<int>({0, 1, 2, 3, 4, 5, 20}));
  EXPECT_EQ(d.calls, std::vector<std::string>({"gain"}));
  EXPECT_EQ(d.zoomedPanoMask.width(), 800);
  EXPECT_EQ(d.zoomedPanoMask.height(), 400);
  EXPECT_FALSE(d.overlapMatrix);
  EXPECT_EQ(out.find("[timing]"), std::string::npos);
  // The caller's masks are left alone.
  ASSERT_EQ(job.masks.size(), 2u);
  EXPECT_EQ(job.masks[1].PixelRef(5, 5), 2);
  // Geometry and plan are complete.
  EXPECT_EQ(d.imageCount, 2u);
  ASSERT_TRUE(d.panoRois && d.equirectRois && d.panoTransforms && d.zoomedTransforms);
  EXPECT_EQ(d.renderModes.back(), kRenderModeCpuStrips);
  EXPECT_EQ(d.cropWidth, 2000);
  EXPECT_FALSE(d.isCropped);
  EXPECT_TRUE(d.wrapsAround);
  EXPECT_EQ(job.output.rotatedParams.size(), 2u);
  const std::string report = VQ::Test::ReadFileText(job.folder.file("RuntimeMemStatus.txt"));
  EXPECT_EQ(report.rfind("TOTAL_VIRTUAL_SIZE = ", 0), 0u);
  EXPECT_NE(report.find("ADD [CPU_BLOCK]\n"), std::string::npos);
  EXPECT_NE(out.find("pano_type [spherical], pano_size [2000,1000]\n"), std::string::npos);
}

struct StageCase {
  const char* name;
  int seamMode;
  int blendMode;
  std::vector<std::string> calls;
};
// Seam mode 0 takes the smart seams, while 1 and 2 share the graph-cut stage. Feather masks follow
// the seams and come with blendMode 1.
const StageCase kStages[] = {
    {"SmartSeams", 0, 0, {"gain", "project", "overlaps", "colour", "smart"}},
    {"CVersionCut", 1, 0, {"gain", "project", "overlaps", "colour", "graphcut"}},
    {"HVersionCut", 2, 0, {"gain", "project", "overlaps", "colour", "graphcut"}},
    {"FeatherBlend", 0, 1, {"gain", "project", "overlaps", "colour", "smart", "feather"}},
};
class DirectorStages : public ::testing::TestWithParam<StageCase> {
 protected:
  MemoryFigures memory_{8 * kGiB};
};

TEST_P(DirectorStages, RunInOrderWithProgress) {
  const StageCase& c = GetParam();
  Job8 job(2);
  job.output.seamMode = c.seamMode;
  job.output.blendMode = c.blendMode;
  RecordingListener listener;
  auto d = MakeProbe(job, &listener);
  bool ok = false;
  const std::string out = Quiet([&] { ok = d.Initialize(); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(listener.reports, std::vector<int>({0, 1, 2, 3, 4, 5, 10, 15, 20}));
  EXPECT_EQ(d.calls, c.calls);
  ASSERT_TRUE(d.overlapMatrix);
  // The matrix has one entry for each ordered pair, so for two photos index 3 is photo 1 with
  // itself. The probe's stages write nothing here, so the zeros and the empty paths are what
  // Initialize set up.
  EXPECT_EQ(d.overlapMatrix[3], 0);
  ASSERT_TRUE(d.seamPaths);
  EXPECT_TRUE(d.seamPaths[1].empty());
  EXPECT_TRUE(d.colorCorrected);
  EXPECT_NE(out.find("\t[timing] --- zoom cost "), std::string::npos);
  EXPECT_NE(out.find("\t[timing] --- color correct cost "), std::string::npos);
  EXPECT_NE(out.find("\t[timing] --- seam cost "), std::string::npos);
  EXPECT_EQ(out.find("\t[timing] --- create feather blend mask cost ") != std::string::npos,
            c.blendMode == 1);
}
INSTANTIATE_TEST_SUITE_P(All, DirectorStages, ::testing::ValuesIn(kStages),
                         [](const auto& i) { return std::string(i.param.name); });

// A failed projection ends the run before report 10 and a failed overlap search after it, which
// fixes that report between the two stages. ok starts as true, so a false can come from Initialize
// alone.
TEST_F(DirectorInitialize, StageFailuresEndIt) {
  {
    Job8 job(2);
    RecordingListener listener;
    auto d = MakeProbe(job, &listener);
    d.projectResult = false;
    bool ok = true;
    Quiet([&] { ok = d.Initialize(); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(listener.reports, std::vector<int>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(d.calls, std::vector<std::string>({"gain", "project"}));
  }
  {
    Job8 job(2);
    RecordingListener listener;
    auto d = MakeProbe(job, &listener);
    d.overlapResult = false;
    bool ok = true;
    Quiet([&] { ok = d.Initialize(); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(listener.reports, std::vector<int>({0, 1, 2, 3, 4, 5, 10}));
    EXPECT_EQ(d.calls, std::vector<std::string>({"gain", "project", "overlaps"}));
    EXPECT_FALSE(d.overlapMatrix);
  }
}

// A failed colour stage does not fail Initialize. The job goes on, and UseCorrectedGains then
// answers false.
TEST_F(DirectorInitialize, ColourCorrectionResultIsKept) {
  for (bool result : {false, true}) {
    Job8 job(2);
    job.params[0].expos_correct = true;
    auto d = MakeProbe(job);
    d.colourResult = result;
    Quiet([&] { ASSERT_TRUE(d.Initialize()); });
    EXPECT_EQ(d.colorCorrected, result);
    EXPECT_EQ(d.UseCorrectedGains(), result);
  }
}

TEST_F(DirectorInitialize, SolvedExposureGainsAreTakenAsTheyStand) {
  Job8 job(2);
  job.params[0].expos_correct = true;
  job.params[0].expos_correct_valid = true;
  job.params[0].gain_R = 1.2;
  job.params[0].gain_G = 1.3;
  job.params[0].gain_B = 1.4;
  job.params[1].gain_R = 0.8;
  auto d = MakeProbe(job);
  Quiet([&] { ASSERT_TRUE(d.Initialize()); });
  EXPECT_EQ(std::count(d.calls.begin(), d.calls.end(), "colour"), 0);
  EXPECT_TRUE(d.colorCorrected);
  EXPECT_EQ(d.exposureOptimizer.imageCount, 2);
  EXPECT_EQ(d.exposureOptimizer.gains, std::vector<double>({1.2, 0.8}));
  // gain_R of a photo serves all three channels: photo 0 gets 1.2 throughout, and its 1.3 and 1.4
  // appear nowhere.
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(d.gainSolver.gains[c].size(), 2u);
    EXPECT_EQ(d.gainSolver.gains[c][0], 1.2f);
    EXPECT_EQ(d.gainSolver.gains[c][1], 0.8f);
  }
}

TEST_F(DirectorInitialize, GainWorkspaceIsReadyForTheColourStage) {
  Job8 job(3);
  auto d = MakeDirector(job);
  Quiet([&] { ASSERT_TRUE(d.Initialize()); });
  EXPECT_EQ(d.gainSolver.imageCount, 3);
  EXPECT_EQ(d.gainSolver.gains[1], std::vector<float>({1, 1, 1}));
  // One count for each ordered pair of photos, 3 x 3.
  EXPECT_EQ(d.gainSolver.pairCounts.size(), 9u);
  // The three photos do not overlap, so the gain solve fails and nothing claims corrected
  // colours.
  EXPECT_FALSE(d.colorCorrected);
}

// The output must be about twice as wide as high: for 4000 columns, 2100 rows fail and 1999 pass.
// The check follows report 0, so no image parameters exist when it fails.
TEST_F(DirectorInitialize, BadOutputSizesFailBeforeTheImageStage) {
  Job8 job(2, 4000, 2100);
  RecordingListener listener;
  auto d = MakeDirector(job, &listener);
  bool ok = true;
  Quiet([&] { ok = d.Initialize(); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(listener.reports, std::vector<int>({0}));
  EXPECT_FALSE(d.imageParams);

  Job8 accepted(2, 4000, 1999);
  auto d2 = MakeDirector(accepted);
  Quiet([&] { EXPECT_TRUE(d2.Initialize()); });
}

TEST_F(DirectorInitialize, EmptyRenderAreaOrMissingPhotosFail) {
  {
    Job8 job(2);
    // A right edge of 0 leaves no columns to render, and Initialize gives up before any mode is
    // planned.
    job.output.cropRight = 0;
    auto d = MakeDirector(job);
    Quiet([&] { EXPECT_FALSE(d.Initialize()); });
    EXPECT_TRUE(d.renderModes.empty());
  }
  {
    Job8 job(2);
    // Leaves two sets of parameters for one photo.
    job.images.pop_back();
    auto d = MakeDirector(job);
    Quiet([&] { EXPECT_FALSE(d.Initialize()); });
  }
}

// Run for both sample types, since the masks handed back carry the sample type of the job.
template <class T>
class SeamHandBack : public ::testing::Test {
 protected:
  MemoryFigures memory_{8 * kGiB};
};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(SeamHandBack, SampleTypes);

TYPED_TEST(SeamHandBack, ComputedSeamsReplaceUnusableMasks) {
  using T = TypeParam;
  RenderJob<T> job(2);
  // Square masks fail the ratio rule, so seams are computed and the caller's masks are replaced by
  // 800 x 400 ones.
  job.GiveMasks(2, 1000, 1000);
  auto d = MakeProbe(job);
  d.fillSeams = true;
  Quiet([&] { ASSERT_TRUE(d.Initialize()); });
  ASSERT_EQ(job.masks.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(job.masks[i].width(), 800);
    EXPECT_EQ(job.masks[i].height(), 400);
    EXPECT_EQ(job.masks[i].PixelRef(0, 0), T(10 * (i + 1)));
    EXPECT_EQ(job.masks[i].PixelRef(799, 399), T(10 * (i + 1)));
  }
}

TYPED_TEST(SeamHandBack, EmptySeamsWhenNoStageMadeThem) {
  using T = TypeParam;
  RenderJob<T> job(3);
  job.GiveMasks(3, 1000, 1000);
  auto d = MakeProbe(job);  // its stages make no working masks
  Quiet([&] { ASSERT_TRUE(d.Initialize()); });
  ASSERT_EQ(job.masks.size(), 3u);
  // The caller still gets one mask for each photo at working size, filled with 0, and not its old
  // square ones.
  for (auto& m : job.masks) {
    EXPECT_EQ(m.width(), 800);
    EXPECT_EQ(m.PixelRef(400, 200), T(0));
  }
}

// The exposure still to solve makes the working stages run, as reports 10 and 15 show, but a
// single photo has no seams to return and keeps its mask.
TYPED_TEST(SeamHandBack, OnePhotoHandsNothingBack) {
  using T = TypeParam;
  RenderJob<T> job(1);
  job.GiveMasks(1, 1000, 1000);
  job.params[0].expos_correct = true;
  RecordingListener listener;
  auto d = MakeDirector(job, &listener);
  Quiet([&] { ASSERT_TRUE(d.Initialize()); });
  EXPECT_EQ(listener.reports, std::vector<int>({0, 1, 2, 3, 4, 5, 10, 15, 20}));
  ASSERT_EQ(job.masks.size(), 1u);
  EXPECT_EQ(job.masks[0].width(), 1000);
}

// The text is compared as a whole, so it also shows that returning a director by value leaves one
// object to destroy; a second would print the lines again.
TEST(DirectorRelease, BothLinesOnDestruction) {
  Job8 job(2);
  const std::string out = Quiet([&] {
    auto d = MakeDirector(job);
  });
  EXPECT_EQ(out, "Release PanoRender Engine in success!\nRelease PanoDirector in success!\n ");
}

struct CancelCase {
  const char* name;
  // Progress value at which the listener cancels; with -1 the cancel already stands at the start.
  int at;
  bool throws;
};
// Reports 15 and 20 come without a check of their own; 15 is caught by the next check.
const CancelCase kCancels[] = {
    {"BeforeStart", -1, true}, {"At0", 0, true},   {"At1", 1, true},   {"At2", 2, true},
    {"At3", 3, true},          {"At4", 4, true},   {"At5", 5, true},   {"At10", 10, true},
    {"At15", 15, true},        {"At20", 20, false},
};
class DirectorCancel : public ::testing::TestWithParam<CancelCase> {
 protected:
  MemoryFigures memory_{8 * kGiB};
};

TEST_P(DirectorCancel, EveryWayOutFreesEverything) {
  const CancelCase& c = GetParam();
  Job8 job(2);
  job.output.rotatedParams.reserve(4);  // the caller's hand-back, not the director's
  RecordingListener listener(c.at);
  std::string error;
  error.reserve(64);  // the test's own copy of the message
  ::testing::internal::CaptureStdout();
  // Taken after the two reserves above, so that memory owned by the test does not look like a
  // leak. The image count is compared with its starting value because the manager is shared by the
  // whole process.
  const long allocations = VQ::Test::LiveAllocations();
  const std::size_t cachedImages = CFImageManager::Instance().ImageCount();
  bool finished = false;
  try {
    // The director lives inside the try block, so it is destroyed, by unwinding or at the closing
    // brace, before the counts are read again.
    auto d = MakeDirector(job, &listener);
    finished = d.Initialize();
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  // Read before the captured text is fetched, because that string would add an allocation of its
  // own.
  const long allocationsAfter = VQ::Test::LiveAllocations();
  const std::size_t cachedAfter = CFImageManager::Instance().ImageCount();
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(allocationsAfter, allocations);  // both -1 where the build does not count
  EXPECT_EQ(cachedAfter, cachedImages);
  EXPECT_EQ(error, c.throws ? "PanoRender cancelled!" : "");
  EXPECT_EQ(finished, !c.throws);
  EXPECT_NE(out.find("Release PanoRender Engine in success!\nRelease PanoDirector in success!\n"),
            std::string::npos);
  // A cancel that stands from the start belongs to no report, so -1 is left out.
  if (c.at >= 0) {
    ASSERT_FALSE(listener.reports.empty());
    EXPECT_EQ(listener.reports.back(), c.at);  // nothing is reported after the cancel
  }
}
INSTANTIATE_TEST_SUITE_P(All, DirectorCancel, ::testing::ValuesIn(kCancels),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DirectorCancel, SixteenBitWithMasksHandedBackKeepsTheCachedImageCount) {
  MemoryFigures memory(8 * kGiB);
  // Two cancelled runs, at 5 and 15, and one at 20 that still finishes.
  for (int at : {5, 15, 20}) {
    Job16 job(2);
    job.GiveMasks(2, 1000, 1000);
    RecordingListener listener(at);
    const std::size_t cachedImages = CFImageManager::Instance().ImageCount();
    std::string error;
    Quiet([&] {
      // Caught inside the lambda, so that Quiet can close its capture.
      try {
        auto d = MakeDirector(job, &listener);
        d.Initialize();
      } catch (const std::runtime_error& e) {
        error = e.what();
      }
    });
    EXPECT_EQ(CFImageManager::Instance().ImageCount(), cachedImages) << at;
    EXPECT_EQ(error.empty(), at == 20);
    // Masks are handed back only by a job that got past its seams.
    EXPECT_EQ(job.masks[0].width(), at == 20 ? 800 : 1000);
  }
}

// This way out returns false and throws nothing, so the cleanup rests on the destructor at the end
// of the inner block. The count is taken after that block.
TEST(DirectorCancel, FailedInitializeAlsoFreesEverything) {
  Job8 job(2, 4000, 2100);
  job.output.rotatedParams.reserve(4);
  ::testing::internal::CaptureStdout();
  const long allocations = VQ::Test::LiveAllocations();
  {
    auto d = MakeDirector(job);
    EXPECT_FALSE(d.Initialize());
  }
  EXPECT_EQ(VQ::Test::LiveAllocations(), allocations);
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Release PanoDirector in success!"), std::string::npos);
}

// A view rotation of yaw 90 moves the working masks a quarter turn (200 of 800 columns).
class MaskReprojection : public ::testing::Test {
 protected:
  // Calls the geometry steps one by one in place of Initialize, so no memory is planned and no
  // stage overwrites the coded masks.
  void Prepare(bool rotate) {
    job_.params[0] = VQ::Test::RectilinearPhoto(0, 0, 100);
    if (rotate) {
      job_.views = {{90, 0, 0, 0, 0}};
      job_.useViews = true;
    }
    director_ = std::make_unique<PanoDirector<vigra::UInt8>>(
        &job_.images, &job_.params, &job_.pano, &job_.output, nullptr, nullptr, -1, nullptr,
        job_.Views());
    Quiet([&] {
      ASSERT_TRUE(director_->SetupPanoType(2000, 1000));
      ASSERT_TRUE(director_->SetupImageParams());
      director_->SetupPanoDescriptions();
    });
    // Column-coded masks: 1 + x / 4.
    vigra::BasicImage<vigra::UInt8> coded(800, 400);
    // Codes run from 1 to 200. They fit 8 bits and leave 0 free to mean a pixel that was not
    // written.
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 800; ++x) coded(x, y) = vigra::UInt8(1 + x / 4);
    director_->zoomedSeamMasks.assign(1, coded);
    director_->zoomedOverlapMasks.assign(1, coded);
    director_->zoomedPanoMask.resize(800, 400);
  }

  // Checks every written pixel against the source column it should come from.
  void ExpectShift(int shift) {
    const auto& dst = director_->zoomedPanoMask;
    int written = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 800; ++x) {
        const int v = dst(x, y);
        if (!v) continue;
        ++written;
        // With a shift of 200, output column 200 comes from source column 400 and should hold code
        // 101. The added 800 keeps the remainder from going negative for a shift the other way.
        const int expected = 1 + ((x + shift + 800) % 800) / 4;
        // Truncated positions and the quarter-pixel centre offset: one code step either way.
        ASSERT_LE(std::abs(v - expected), 1) << x << "," << y;
      }
    // A 100-degree rectilinear photo covers well over a tenth of the working sphere.
    EXPECT_GT(written, 800 * 400 / 10);
    EXPECT_LT(written, 800 * 400 / 2);
  }

  Job8 job_{1};
  std::unique_ptr<PanoDirector<vigra::UInt8>> director_;
};

TEST_F(MaskReprojection, WithoutRotationMasksStayInPlace) {
  Prepare(false);
  director_->ReprojectSeamMaskToView(0);
  ExpectShift(0);
  // At the centre of the photo the code must match exactly, without the tolerance of one step.
  EXPECT_EQ(director_->zoomedPanoMask(400, 200), director_->zoomedSeamMasks[0](400, 200));
  EXPECT_EQ(director_->zoomedPanoMask(0, 200), 0);  // behind the photo
}

TEST_F(MaskReprojection, YawRotationShiftsSeamAndCoverageMasks) {
  Prepare(true);
  director_->ReprojectSeamMaskToView(0);
  ExpectShift(200);
  // The centre of the photo moves from column 400 to 200. Its 100 degrees span about 222 of 800
  // columns, so it ends near column 311 and leaves 400 empty.
  EXPECT_NE(director_->zoomedPanoMask(200, 200), 0);  // the photo now faces yaw -90
  EXPECT_EQ(director_->zoomedPanoMask(400, 200), 0);
  // Filling the target with 77 shows that the next call also clears what the photo does not cover.
  // Leftovers would disagree with the code of their column and push the written count over one
  // half.
  director_->zoomedPanoMask = vigra::BasicImage<vigra::UInt8>(800, 400, vigra::UInt8(77));
  director_->ReprojectImageMaskToView(0);
  ExpectShift(200);
}

TEST_F(MaskReprojection, NeedsWorkingSizeMasks) {
  Prepare(false);
  director_->zoomedPanoMask.resize(400, 200);
  EXPECT_THROW(director_->ReprojectSeamMaskToView(0), vigra::PreconditionViolation);
  // The size is put right before the second check, so that its throw comes from the missing
  // overlap masks.
  director_->zoomedPanoMask.resize(800, 400);
  director_->zoomedOverlapMasks.clear();
  EXPECT_THROW(director_->ReprojectImageMaskToView(0), vigra::PreconditionViolation);
}

TEST(DirectorQueries, WeakBlendAndAccessors) {
  MemoryFigures memory(8 * kGiB);
  Job8 job(3);
  // The photo indices are unsorted, so the lookup may not rely on their order.
  job.output.weakBlendImages = {2, 0};
  job.output.featherWidth = 10;
  auto d = MakeDirector(job);
  Quiet([&] { ASSERT_TRUE(d.Initialize()); });
  EXPECT_TRUE(d.IsWeakBlendImage(0));
  EXPECT_FALSE(d.IsWeakBlendImage(1));
  EXPECT_TRUE(d.IsWeakBlendImage(2));
  EXPECT_EQ(d.GetFeatherBoxSize(), 13);
  // Equal addresses mean that the director refers to the caller's images and holds no copies, so
  // the job has to outlive it.
  EXPECT_EQ(&d.GetImage(1), &job.images[1].image);
  EXPECT_EQ(&d.GetAlpha(2), &job.images[2].alpha);
  EXPECT_EQ(&d.GetPanoRoi(1), &d.panoRois[1]);
  EXPECT_EQ(&d.GetPanoTransform(2), &d.panoTransforms[2]);
  EXPECT_EQ(&d.GetRotatedImageParams(0), &d.rotatedImageParams[0]);
  EXPECT_EQ(d.GetPyramidLevels(), d.pyramidLevels);
  EXPECT_EQ(d.GetLevelWidths()[0], 2000);
  int w = 0, h = 0;
  d.GetSourceSize(w, h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  // The flag is changed after Initialize and seen at once, so it is read from the caller's
  // parameters when asked for.
  job.params[1].B_Use_Mask = true;
  EXPECT_TRUE(d.GetUseMask(1));
  EXPECT_FALSE(d.GetUseMask(0));
}

}  // namespace
