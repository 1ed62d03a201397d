/*
 * Checks the loop that tries render modes in the planned order, and the factory that picks the
 * executor class for a mode. The loop tests replace the real executors with fakes that follow a
 * script and write what happens to them into a shared log. The loop's result, the log and the
 * console text together show which modes were skipped, built, failed or completed. The factory
 * tests build the real classes without rendering. A last table fixes the progress share of a
 * photo.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/entries/render_mode_loop.h"
#include "render/executors/cpu/cpu_bw_executor.h"
#include "render/executors/cpu/cpu_nb_executor.h"
#include "render/executors/cpu/feather/cpu_bw_feather_executor.h"
#include "render/executors/cpu/feather/cpu_nb_feather_executor.h"
#include "render/executors/gpu/gpu_executors.h"
#include "render/executors/pano_executor.h"
#include "tests/render/support/director_test_support.h"
#include "tests/render/support/exec_test_support.h"

namespace {

using VigraPanoRender::CachedPanoExecutor;
using VigraPanoRender::PanoExecutorPtr;
using VQ::Test::RecordingListener;
using VQ::Test::RenderJob;
using VQ::Test::Exec::CaptureOutput;
using T8 = vigra::UInt8;

// What each fake does, by mode.
struct Behaviour {
  // The tables fill these fields by position, so their order is part of every table below. Fields
  // left out keep the defaults, which describe a mode that succeeds.
  bool initialize = true;
  bool execute = true;
  bool cancelInExecute = false;  // the listener cancels; execute answers false
  bool throwInExecute = false;   // execute throws the cancellation itself
  bool scribble = false;         // writes into the outputs before answering
};

// Shared by all the fakes of one test. They hold it by reference, so it has to be declared before
// the loop runs and outlive them.
struct Log {
  std::vector<int> built;
  std::vector<int> destroyed;
  std::vector<bool> cleanOutputs;  // outputs all zero and of the render size at initialize
};

// Lets a fake cancel at a known moment inside execute, independent of any progress value.
class CancelSwitch : public zedadudazev::PanoRender::PanoRenderProgressListener {
 public:
  void OnProgress(int) override {}
  bool IsCancelled() override { return cancelled; }
  bool cancelled = false;
};

// Stands in for a real executor and works on the director's own output images, so it sees exactly
// what the loop prepared. cancel may be null when a test does not cancel.
class FakeExecutor : public CachedPanoExecutor<T8> {
 public:
  FakeExecutor(int mode, const Behaviour& b, Log& log, PanoDirector<T8>& d, CancelSwitch* cancel)
      : CachedPanoExecutor<T8>(&d, d.panoImage, d.panoAlpha),
        mode_(mode), b_(b), log_(log), cancel_(cancel) {
    log_.built.push_back(mode);
  }
  ~FakeExecutor() override { log_.destroyed.push_back(mode_); }
  bool initialize() override {
    // The size is compared first. If it is wrong, clean is already false and the pixel loop does
    // not start, so no pixel outside a smaller image is read.
    bool clean = panoAlpha->width() == director->cropWidth &&
                 panoAlpha->height() == director->cropHeight;
    for (int y = 0; clean && y < panoAlpha->height(); ++y)
      for (int x = 0; x < panoAlpha->width(); ++x)
        clean = clean && panoAlpha->PixelRef(x, y) == 0 &&
                panoImage->PixelRef(x, y) == vigra::RGBValue<T8>(0, 0, 0);
    // Recorded before the scribbling, so a fake's own marks count against the next attempt and not
    // against itself.
    log_.cleanOutputs.push_back(clean);
    if (b_.scribble) {
      panoAlpha->PixelRef(1, 1) = 255;
      panoImage->PixelRef(1, 1) = vigra::RGBValue<T8>(9, 9, 9);
    }
    return b_.initialize;
  }
  bool execute() override {
    // The switch is set before the answer, so when the loop receives false it can ask the listener
    // and tell a cancellation from a failure.
    if (b_.cancelInExecute && cancel_) cancel_->cancelled = true;
    if (b_.throwInExecute) throw std::runtime_error("PanoRender cancelled!");
    return b_.execute && !b_.cancelInExecute;
  }

 private:
  int mode_;
  Behaviour b_;
  Log& log_;
  CancelSwitch* cancel_;
};

// One run of the loop. built lists the modes the factory was asked for, so a skipped mode stands
// in plan but not in built.
struct LoopCase {
  const char* name;
  std::vector<int> plan;
  int forcedMode;
  std::vector<Behaviour> behaviour;  // by mode 0..3
  bool result;
  std::vector<int> built;
  std::string console;
};

const Behaviour kOk{};
const Behaviour kInitFails{false, true};
// Initializes, then fails in execute after marking the outputs, so a fallback after it also has to
// clear them.
const Behaviour kExecFails{true, false, false, false, true};

// The attempt line is printed before the forced mode is looked at, so a skipped mode prints two
// lines. A failed mode adds no line of its own: the next attempt follows directly.
const std::string kTry0 = "[TRY TO USE CPU-NON-BLOCK-WISE OMP]\n";
const std::string kTry1 = "[TRY TO USE CPU-BLOCK-WISE OMP]\n";
const std::string kTry2 = "[TRY TO USE GPU-NON-BLOCK-WISE OCL]\n";
const std::string kTry3 = "[TRY TO USE GPU-BLOCK-WISE OCL]\n";
const std::string kDone0 = "[CPU-NON-BLOCK-WISE OMP IN SUCCESS]\n";
const std::string kDone1 = "[CPU-BLOCK-WISE OMP IN SUCCESS]\n";
const std::string kSkip0 = "[SKIP CPU-NON-BLOCK-WISE OMP DUE TO USER'S CHOICE!]\n";
const std::string kSkip1 = "[SKIP CPU-BLOCK-WISE OMP DUE TO USER'S CHOICE!]\n";

// In the first case the plan starts with modes 2 and 3. Both fail to initialize, mode 0 succeeds,
// and mode 1 is not built although it is planned. In the third case the forced mode 3 is not in
// the plan, so both planned modes are skipped, nothing is built and the result is false.
const LoopCase kLoops[] = {
    {"GpuModesFailThenCpuWhole", {2, 3, 0, 1}, -1, {kOk, kOk, kInitFails, kInitFails}, true,
     {2, 3, 0}, kTry2 + kTry3 + kTry0 + kDone0},
    {"ForcedStripsSkipsWhole", {0, 1}, 1, {kOk, kOk, kOk, kOk}, true, {1},
     kTry0 + kSkip0 + kTry1 + kDone1},
    {"ForcedModeNotPlanned", {0, 1}, 3, {kOk, kOk, kOk, kOk}, false, {},
     kTry0 + kSkip0 + kTry1 + kSkip1},
    {"ExecuteFailureFallsBack", {0, 1}, -1, {kExecFails, kOk, kOk, kOk}, true, {0, 1},
     kTry0 + kTry1 + kDone1},
    {"EveryModeFails", {0, 1}, -1, {kInitFails, kExecFails, kOk, kOk}, false, {0, 1},
     kTry0 + kTry1},
    {"EmptyPlan", {}, -1, {kOk, kOk, kOk, kOk}, false, {}, ""},
};

class ModeLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(ModeLoop, TriesThePlanInOrder) {
  const LoopCase& c = GetParam();
  RenderJob<T8> job(2, 64, 32);
  PanoDirector<T8> director = VQ::Test::MakeDirector(job, nullptr, nullptr, c.forcedMode);
  // Replaces the plan so that the case alone decides the order. The crop of 8 x 4 differs from the
  // 64 x 32 job, so outputs left at the job's size would be noticed.
  director.renderModes = c.plan;
  director.cropWidth = 8;
  director.cropHeight = 4;
  Log log;
  const VigraPanoRender::ExecutorFactory<T8> factory = [&](int mode, PanoDirector<T8>& d) {
    // The behaviour is picked by mode number, not by position in the plan, so each case needs four
    // entries whatever its plan holds.
    return PanoExecutorPtr<T8>(new FakeExecutor(mode, c.behaviour[mode], log, d, nullptr));
  };
  // Starts as the opposite of the expected answer, so a result that was not assigned cannot pass.
  bool result = !c.result;
  const std::string out =
      CaptureOutput([&] { result = VigraPanoRender::RenderWithModeFallback(director, factory); });
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(log.built, c.built);
  EXPECT_EQ(log.destroyed, c.built);  // every executor is gone before the next one
  EXPECT_EQ(out, c.console);
  for (bool clean : log.cleanOutputs) EXPECT_TRUE(clean);
}
INSTANTIATE_TEST_SUITE_P(All, ModeLoop, ::testing::ValuesIn(kLoops),
                         [](const auto& i) { return std::string(i.param.name); });

// What a failed attempt wrote never reaches the next one.
TEST(ModeLoopOutputs, EachAttemptStartsFromClearedOutputs) {
  RenderJob<T8> job(2, 64, 32);
  PanoDirector<T8> director = VQ::Test::MakeDirector(job);
  director.renderModes = {2, 0, 1};
  director.cropWidth = 8;
  director.cropHeight = 4;
  // Writes into the outputs while initializing, then fails in execute. Modes 2 and 0 both do this,
  // so mode 1 starts after two dirty attempts.
  Behaviour scribbleAndFail{true, false, false, false, true};
  Log log;
  const VigraPanoRender::ExecutorFactory<T8> factory = [&](int mode, PanoDirector<T8>& d) {
    return PanoExecutorPtr<T8>(
        new FakeExecutor(mode, mode == 1 ? kOk : scribbleAndFail, log, d, nullptr));
  };
  bool result = false;
  CaptureOutput([&] { result = VigraPanoRender::RenderWithModeFallback(director, factory); });
  EXPECT_TRUE(result);
  // Three entries also prove that all three modes reached initialize. A loop that stopped early
  // would give a shorter list.
  EXPECT_EQ(log.cleanOutputs, (std::vector<bool>{true, true, true}));
}

struct CancelLoopCase {
  const char* name;
  Behaviour first;
};
// Two ways for an executor to end on a cancellation: answering false with the listener cancelled,
// or throwing by itself. The caller must see the same exception for both. In the first case
// execute is true, but cancelInExecute overrides it.
const CancelLoopCase kCancelLoops[] = {
    {"ExecutorAnswersFalse", Behaviour{true, true, true, false, false}},
    {"ExecutorThrows", Behaviour{true, true, false, true, false}},
};

class ModeLoopCancel : public ::testing::TestWithParam<CancelLoopCase> {};

// A cancellation during the first mode ends the loop with the exception; no later mode runs.
TEST_P(ModeLoopCancel, PropagatesAndStops) {
  RenderJob<T8> job(2, 64, 32);
  CancelSwitch cancel;
  PanoDirector<T8> director = VQ::Test::MakeDirector(job, &cancel);
  director.renderModes = {0, 1};
  director.cropWidth = 8;
  director.cropHeight = 4;
  Log log;
  const Behaviour first = GetParam().first;
  const VigraPanoRender::ExecutorFactory<T8> factory = [&](int mode, PanoDirector<T8>& d) {
    // Mode 1 would succeed, so a loop that carried on after the cancellation would return
    // normally, log a second mode and leave the message empty.
    return PanoExecutorPtr<T8>(new FakeExecutor(mode, mode == 0 ? first : kOk, log, d, &cancel));
  };
  std::string message;
  CaptureOutput([&] {
    try {
      VigraPanoRender::RenderWithModeFallback(director, factory);
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
  });
  EXPECT_EQ(message, "PanoRender cancelled!");
  EXPECT_EQ(log.built, (std::vector<int>{0}));
  EXPECT_EQ(log.destroyed, (std::vector<int>{0}));
}
INSTANTIATE_TEST_SUITE_P(All, ModeLoopCancel, ::testing::ValuesIn(kCancelLoops),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ModeLoopCancel, AlreadyCancelledBuildsNothing) {
  RenderJob<T8> job(2, 64, 32);
  // Cancelled before the loop starts, so the factory may not be called even for the first mode.
  RecordingListener cancelled(-1);
  PanoDirector<T8> director = VQ::Test::MakeDirector(job, &cancelled);
  director.renderModes = {0, 1};
  Log log;
  const VigraPanoRender::ExecutorFactory<T8> factory = [&](int mode, PanoDirector<T8>& d) {
    return PanoExecutorPtr<T8>(new FakeExecutor(mode, kOk, log, d, nullptr));
  };
  EXPECT_THROW(VigraPanoRender::RenderWithModeFallback(director, factory), std::runtime_error);
  EXPECT_TRUE(log.built.empty());
}

// The family's factory: which class stands behind each mode and blend mode. Without a GPU
// request the GPU modes build nothing (the mode loop counts that as a failed mode).
struct FactoryCase {
  const char* name;
  int mode;
  int blendMode;
};
// Blend mode 0 selects multi-band and other values select feather. The 7 makes sure that the
// factory tests for non-zero and not for 1.
const FactoryCase kFactory[] = {
    {"CpuWholeMultiBand", 0, 0},  {"CpuWholeFeather", 0, 1},    {"CpuStripsMultiBand", 1, 0},
    {"CpuStripsFeather", 1, 1},   {"CpuStripsAnyNonZeroBlend", 1, 7},
    {"GpuWholeMultiBand", 2, 0},  {"GpuWholeFeather", 2, 1},    {"GpuStripsMultiBand", 3, 0},
    {"GpuStripsFeather", 3, 1},
};

class ExecutorFactory : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(ExecutorFactory, BuildsTheModesClass) {
  using namespace VigraPanoRender;
  const FactoryCase& c = GetParam();
  RenderJob<T8> job(2, 64, 32);
  // Set before the director is made from the job, so that the director sees the blend mode.
  job.output.blendMode = c.blendMode;
  PanoDirector<T8> director = VQ::Test::MakeDirector(job);
  PanoExecutorPtr<T8> e = CreatePanoCreationExecutor<T8>(c.mode, director);
  // A null executor is the expected answer here, so the test has to return before the checks below
  // use the pointer.
  if (c.mode == kRenderModeGpuWhole || c.mode == kRenderModeGpuStrips) {
    EXPECT_FALSE(e) << "no GPU request";
    return;
  }
  ASSERT_TRUE(e);
  // The release call is part of the common interface and must succeed for the CPU classes too,
  // which hold no OpenCL objects.
  EXPECT_TRUE(e->releaseOpenCL());
  const bool whole = c.mode == kRenderModeCpuWhole, feather = c.blendMode != 0;
  if (whole && feather)
    EXPECT_NE(dynamic_cast<CachedCPUNBFBPanoCreationExecutor<T8>*>(e.get()), nullptr);
  else if (whole)
    EXPECT_NE(dynamic_cast<CachedCPUNBPanoCreationExecutor<T8>*>(e.get()), nullptr);
  else if (feather)
    EXPECT_NE(dynamic_cast<CachedCPUBWFBPanoCreationExecutor<T8>*>(e.get()), nullptr);
  else
    EXPECT_NE(dynamic_cast<CachedCPUBWPanoCreationExecutor<T8>*>(e.get()), nullptr);
}
INSTANTIATE_TEST_SUITE_P(All, ExecutorFactory, ::testing::ValuesIn(kFactory),
                         [](const auto& i) { return std::string(i.param.name); });

// With a GPU request the GPU modes get their own classes.
TEST(ExecutorFactoryModes, GpuRequestBuildsTheGpuClasses) {
  using namespace VigraPanoRender;
  // The directors keep a pointer to this request, so it is declared outside the loops and outlives
  // them all.
  GpuDeviceInfo request;  // construction makes no OpenCL call; no device is needed
  for (int blend : {0, 1}) {
    for (int mode : {kRenderModeGpuWhole, kRenderModeGpuStrips}) {
      RenderJob<T8> job(2, 64, 32);
      job.output.blendMode = blend;
      PanoDirector<T8> director = VQ::Test::MakeDirector(job);
      // Setting the pointer is what turns the GPU modes on. The test above leaves it alone and
      // gets null for the same modes.
      director.renderGpu = &request;
      PanoExecutorPtr<T8> e;
      CaptureOutput([&] { e = CreatePanoCreationExecutor<T8>(mode, director); });
      ASSERT_TRUE(e);
      const bool whole = mode == kRenderModeGpuWhole;
      if (whole && blend)
        EXPECT_NE(dynamic_cast<GPUNBFBPanoCreationExecutor<T8>*>(e.get()), nullptr);
      else if (whole)
        EXPECT_NE(dynamic_cast<GPUNBPanoCreationExecutor<T8>*>(e.get()), nullptr);
      else if (blend)
        EXPECT_NE(dynamic_cast<GPUBWFBPanoCreationExecutor<T8>*>(e.get()), nullptr);
      else
        EXPECT_NE(dynamic_cast<GPUBWPanoCreationExecutor<T8>*>(e.get()), nullptr);
      // Destroys the executor inside a capture, so what its destructor prints stays out of the
      // test output, and while its director still exists.
      CaptureOutput([&] { e.reset(); });
    }
  }
}

// 4 and -1 lie just outside the valid modes 0..3. Both must give null rather than a default class.
TEST(ExecutorFactoryModes, UnknownModeBuildsNothing) {
  RenderJob<T8> job(2, 64, 32);
  PanoDirector<T8> director = VQ::Test::MakeDirector(job);
  EXPECT_FALSE(VigraPanoRender::CreatePanoCreationExecutor<T8>(4, director));
  EXPECT_FALSE(VigraPanoRender::CreatePanoCreationExecutor<T8>(-1, director));
}

struct StepCase {
  const char* name;
  unsigned int photos;
  int step;
};
// From two photos on, the expected shares equal 60 / n rounded up, but not less than 3: 60 / 7 =
// 8.6 gives 9, and 60 / 30 = 2 is raised to 3. A single photo gets 75.
const StepCase kSteps[] = {{"OnePhoto", 1, 75},     {"TwoPhotos", 2, 30}, {"SevenPhotos", 7, 9},
                           {"TwentyPhotos", 20, 3}, {"ThirtyPhotos", 30, 3}};

class ProgressStep : public ::testing::TestWithParam<StepCase> {};
TEST_P(ProgressStep, PerPhotoShare) {
  EXPECT_EQ(VigraPanoRender::CpuProgressStep(GetParam().photos), GetParam().step);
}
INSTANTIATE_TEST_SUITE_P(All, ProgressStep, ::testing::ValuesIn(kSteps),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
