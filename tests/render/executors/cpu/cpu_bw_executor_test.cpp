// CPU strip-wise multi-band executor: the whole-image executor's pixels, rendered out of core
// under a cached-image budget far below the render's size, with one, three or many strips.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "render/entries/pano_render.h"
#include "render/executors/cpu/cpu_bw_executor.h"
#include "render/executors/cpu/cpu_nb_executor.h"
#include "support/sanitizers.h"
#include "support/swap_files.h"
#include "support/temp_dir.h"
#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/support/split_jobs.h"

namespace {

using VigraPanoRender::CachedCPUBWPanoCreationExecutor;
using VigraPanoRender::CachedCPUNBPanoCreationExecutor;
using VQ::Test::MemoryFigures;
using VQ::Test::OpenSwapFiles;
using VQ::Test::RecordingListener;
using VQ::Test::Exec::BlockMBFor;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Exec::CropSpec;
using VQ::Test::Exec::MakeJob;
using VQ::Test::Exec::ProgressCase;
using VQ::Test::Exec::SceneJob;
using VQ::Test::Exec::ScenePsnr;
using VQ::Test::Exec::SetUpProgressJob;
using VQ::Test::Exec::kThreePhotoProgress;
using VQ::Test::RenderCpu::BudgetScope;
using VQ::Test::RenderCpu::kMiB;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::RenderCpu::SomeTileEvicted;
using VQ::Test::RenderCpu::ToMemory;

constexpr uint64_t kPlentyOfMemory = 16ull << 30;

template <class T>
struct Result {
  vigra::BasicImage<vigra::RGBValue<T>> image;
  vigra::BasicImage<T> alpha;
  std::string console;
  bool ok = false;
};

// One render of the job by the whole-image executor.
template <class T>
Result<T> RenderWhole(SceneJob<T>& job) {
  Result<T> r;
  PanoDirector<T> director = job.MakeDirector();
  CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
  CachedCPUNBPanoCreationExecutor<T> e(&director, &job.pano.image, &job.pano.alpha, nullptr);
  r.console = CaptureOutput([&] { r.ok = e.initialize() && e.execute(); });
  r.image = ToMemory(job.pano.image);
  r.alpha = ToMemory(job.pano.alpha);
  return r;
}

// What a strip-wise render saw while its images were alive.
struct StripFacts {
  int blockLines = 0;
  bool poleViews = false;
  bool swapped = false;
  bool wraps = false;
  std::size_t openSwapFiles = 0;
};

// One render of the job by the strip-wise executor with a strip budget of blockMB; `uncapped`
// lets the strips grow past the plan's most rows, as tall as the budget makes them.
template <class T>
Result<T> RenderStrips(SceneJob<T>& job, int blockMB, StripFacts& facts,
                       RecordingListener* listener = nullptr, bool uncapped = false) {
  Result<T> r;
  PanoDirector<T> director = job.MakeDirector();
  CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
  director.cpuBlockMB = blockMB;
  CachedCPUBWPanoCreationExecutor<T> e(&director, &job.pano.image, &job.pano.alpha, listener);
  if (uncapped) e.LiftStripRowCap();
  r.console = CaptureOutput([&] { r.ok = e.initialize() && e.execute(); });
  facts.blockLines = e.BlockLines();
  facts.poleViews = e.HasVirtualViewBuffers();
  facts.swapped = SomeTileEvicted(e.Pyramid()[0]) || SomeTileEvicted(job.pano.image);
  facts.wraps = director.wrapsAround;
  facts.openSwapFiles = OpenSwapFiles().size();
  r.image = ToMemory(job.pano.image);
  r.alpha = ToMemory(job.pano.alpha);
  return r;
}

struct BwCase {
  const char* name;
  int width, height;
  int photos;
  CropSpec crop;
  int strips;  // 1, 3 or 0 for many
  bool wraps;
  bool poles;
};
const BwCase kCases[] = {
    {"FourPhotosManyStrips", 2400, 1200, 4, {0, 0, 0, 0}, 0, true, false},
    {"FourPhotosThreeStrips", 2400, 1200, 4, {0, 0, 0, 0}, 3, true, false},
    {"FourPhotosOneStrip", 2400, 1200, 4, {0, 0, 0, 0}, 1, true, false},
    {"CroppedColumnsNoWrap", 2400, 1200, 4, {300, 100, 1900, 1000}, 0, false, false},
    {"CroppedRowsWrap", 2400, 1200, 4, {0, 150, 2400, 900}, 3, true, false},
    {"OnePhotoManyStrips", 2400, 1200, 1, {0, 0, 0, 0}, 0, true, false},
    {"VirtualZenithAndNadir", 1600, 800, 12, {0, 0, 0, 0}, 0, true, true},
};

template <class T>
void CheckStripsEqualWhole(const BwCase& c) {
  MemoryFigures memory(kPlentyOfMemory);
  // Far below one level of the pyramid: the strip-wise render really goes through swap files.
  BudgetScope budget(4 * kMiB);
  StripFacts facts;
  {
    const Result<T> want = [&] {
      auto job = MakeJob<T>(c.width, c.height, c.photos, c.crop);
      return RenderWhole(*job);
    }();
    ASSERT_TRUE(want.ok) << want.console;
    auto job = MakeJob<T>(c.width, c.height, c.photos, c.crop);
    const int blockMB = BlockMBFor(c.strips, job->output.cropRight - job->output.cropLeft,
                                   job->output.cropBottom - job->output.cropTop, sizeof(T));
    // One or three strips are taller than the cap allows.
    const Result<T> got = RenderStrips(*job, blockMB, facts, nullptr, c.strips > 0);
    ASSERT_TRUE(got.ok) << got.console;
    const int h = got.alpha.height();
    const int strips = (h + facts.blockLines - 1) / facts.blockLines;
    if (c.strips > 0) EXPECT_EQ(strips, c.strips);
    else EXPECT_GE(strips, 4);
    EXPECT_EQ(facts.wraps, c.wraps);
    EXPECT_EQ(facts.poleViews, c.poles);
    EXPECT_TRUE(facts.swapped);
    EXPECT_GT(facts.openSwapFiles, 0u);
    // Pixels the working-scale seams left to no photo are handed over the same way.
    const bool handedOver = want.console.find("unassigned pixels") != std::string::npos;
    EXPECT_EQ(got.console.find("unassigned pixels") != std::string::npos, handedOver);
    if (c.photos > 1) {
      EXPECT_TRUE(handedOver) << "the case no longer covers the hand-over";
    }
    EXPECT_TRUE(SameImage(got.alpha, want.alpha));
    EXPECT_TRUE(SameImage(got.image, want.image));
    long covered = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < got.alpha.width(); ++x) covered += got.alpha(x, y) != 0;
    EXPECT_GT(covered, long(got.alpha.width()) * h / 20);
  }
  EXPECT_TRUE(OpenSwapFiles().empty()) << "swap files outlive their images";
}

class CpuBwEqualsWhole : public ::testing::TestWithParam<BwCase> {};
TEST_P(CpuBwEqualsWhole, Rgb8) { CheckStripsEqualWhole<vigra::UInt8>(GetParam()); }
TEST_P(CpuBwEqualsWhole, Rgb16) { CheckStripsEqualWhole<vigra::UInt16>(GetParam()); }
INSTANTIATE_TEST_SUITE_P(All, CpuBwEqualsWhole, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Strip sizing from the strip budget, in 64-bit and with at least one row.
struct SizingCase {
  const char* name;
  int64_t blockMB;
  int width, height;
  unsigned bytes;
  int blockLines, upLines;
};
const SizingCase kSizing[] = {
    {"TenThousandWide", 100, 10000, 20000, 1, 3495, 6995},
    {"TenThousandWideShort", 100, 10000, 5000, 1, 3495, 5000},
    {"SixteenBitHalves", 100, 10000, 20000, 2, 1747, 3499},
    {"BudgetAboveTwoGiB", 3000, 10000, 400000, 1, 104857, 209719},
    {"BudgetAboveWholeImage", 1000, 800, 400, 1, 400, 400},
    {"NoBudgetStillOneRow", 0, 10000, 5000, 1, 1, 7},
    {"NegativeBudgetStillOneRow", -5, 10000, 5000, 2, 1, 7},
};
class CpuBwSizing : public ::testing::TestWithParam<SizingCase> {};
TEST_P(CpuBwSizing, BlockAndUpLines) {
  const SizingCase& c = GetParam();
  int block = 0, up = 0;
  CachedCPUBWPanoCreationExecutor<vigra::UInt8>::StripRows(c.blockMB, c.width, c.height, c.bytes,
                                                           block, up);
  EXPECT_EQ(block, c.blockLines);
  EXPECT_EQ(up, c.upLines);
}
INSTANTIATE_TEST_SUITE_P(All, CpuBwSizing, ::testing::ValuesIn(kSizing),
                         [](const auto& i) { return std::string(i.param.name); });

// What initialize of a 1600 x 800 job with a 1 MiB strip budget plans and prints.
struct StripPlan {
  int block = 0, up = 0, pole = 0;
  std::string console;
};
template <class T>
StripPlan PlanStripsOf1600(bool capped) {
  StripPlan p;
  auto job = MakeJob<T>(1600, 800, 12, CropSpec{0, 0, 0, 0});
  PanoDirector<T> d = job->MakeDirector();
  CaptureOutput([&] { EXPECT_TRUE(d.Initialize()); });
  d.cpuBlockMB = 1;
  CachedCPUBWPanoCreationExecutor<T> e(&d, &job->pano.image, &job->pano.alpha, nullptr);
  if (!capped) e.LiftStripRowCap();
  p.console = CaptureOutput([&] { EXPECT_TRUE(e.initialize()); });
  p.block = e.BlockLines();
  p.up = e.UpLines();
  p.pole = e.PoleBlockLines();
  return p;
}

// initialize sizes the strips and prints them; the 16-bit instance halves the main strips for
// the same budget, not the pole strips. Past the plan's most rows the main strips stop growing.
TEST(CpuBwStrips, SixteenBitHalvesTheMainStripsNotThePoleStrips) {
  MemoryFigures memory(kPlentyOfMemory);
  const StripPlan capped8 = PlanStripsOf1600<vigra::UInt8>(true);
  EXPECT_EQ(capped8.up, 2 * capped8.block + 5);
  const StripPlan plan8 = PlanStripsOf1600<vigra::UInt8>(false);
  EXPECT_EQ(plan8.up, 2 * plan8.block + 5);
  const StripPlan plan16 = PlanStripsOf1600<vigra::UInt16>(false);
  EXPECT_EQ(plan8.block, 218);  // floor(2^20 / 4800)
  EXPECT_EQ(plan16.block, 109);
  EXPECT_EQ(plan8.pole, plan16.pole);
  EXPECT_NE(plan8.console.find("[CPU BLOCK-WISE INFO]:block_lines = 218,up_lines = 441\n"),
            std::string::npos)
      << plan8.console;
  EXPECT_EQ(capped8.block, static_cast<int>(VQ::Render::kMaxPlannedStripRows));
  EXPECT_EQ(capped8.pole, plan8.pole);
  EXPECT_NE(capped8.console.find("[CPU BLOCK-WISE INFO]:block_lines = 128,up_lines = 261\n"),
            std::string::npos)
      << capped8.console;
}

// A single photo goes straight into the outputs: they are its projection, and pixels of its
// bounding box that the photo does not reach (the box of a rolled photo) stay 0.
TEST(CpuBwSinglePhoto, StripsWriteTheProjectionIntoTheOutputs) {
  using T = vigra::UInt8;
  MemoryFigures memory(kPlentyOfMemory);
  BudgetScope budget(4 * kMiB);
  SceneJob<T> job(1600, 800);
  job.params.push_back(VQ::Test::RectilinearPhoto(20, 5, 80, 300, 200));
  job.params.back().Roll = 40;
  job.images.push_back(VQ::Test::Exec::MakeScenePhoto<T>(job.params.back()));
  RecordingListener listener;
  StripFacts facts;
  const Result<T> got = RenderStrips(job, 1, facts, &listener);
  ASSERT_TRUE(got.ok) << got.console;
  EXPECT_GE(800 / facts.blockLines, 3);
  ASSERT_FALSE(listener.reports.empty());
  EXPECT_EQ(listener.reports.back(), 25 + 75);
  // Inside the box, the corners that the rolled photo leaves out are uncovered and black.
  PanoDirector<T> d = job.MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(d.Initialize()); });
  const IntRect box = d.panoRois[0];
  long covered = 0, uncoveredInBox = 0, dirty = 0;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      if (got.alpha(x, y) != 0) {
        ++covered;
        continue;
      }
      ++uncoveredInBox;
      dirty += !(got.image(x, y) == vigra::RGBValue<T>(0, 0, 0));
    }
  EXPECT_GT(covered, 10000);
  EXPECT_GT(uncoveredInBox, covered / 10);
  EXPECT_EQ(dirty, 0);
  long n = 0;
  EXPECT_GE(ScenePsnr(job.pano, n), 35.0);
}

// A cancellation leaves either slot as the exception, never as false.
struct CancelCase {
  const char* name;
  int cancelAt;
};
const CancelCase kCancels[] = {{"DuringInitialize", 21}, {"BeforeTheFirstPhoto", 25},
                               {"AfterTheFirstStrips", 35}, {"DuringTheCollapse", 90}};
class CpuBwCancel : public ::testing::TestWithParam<CancelCase> {};
TEST_P(CpuBwCancel, Throws) {
  MemoryFigures memory(kPlentyOfMemory);
  auto job = MakeJob<vigra::UInt8>(800, 400, 4, CropSpec{0, 0, 0, 0});
  PanoDirector<vigra::UInt8> d = job->MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(d.Initialize()); });
  d.cpuBlockMB = 1;
  RecordingListener listener(GetParam().cancelAt);
  CachedCPUBWPanoCreationExecutor<vigra::UInt8> e(&d, &job->pano.image, &job->pano.alpha,
                                                  &listener);
  std::string message;
  bool initialized = false;
  CaptureOutput([&] {
    try {
      initialized = e.initialize();
      e.execute();
    } catch (const std::runtime_error& ex) {
      message = ex.what();
    }
  });
  EXPECT_EQ(message, "PanoRender cancelled!");
  EXPECT_EQ(initialized, GetParam().cancelAt != 21);
}
INSTANTIATE_TEST_SUITE_P(All, CpuBwCancel, ::testing::ValuesIn(kCancels),
                         [](const auto& i) { return std::string(i.param.name); });

// The next photo is projected on a thread of its own, but only the render thread talks to the
// listener: a completed and a cancelled render, with several photos ahead of the render.
class ThreadCheckingListener : public RecordingListener {
 public:
  using RecordingListener::RecordingListener;
  void OnProgress(int percent) override {
    Note();
    RecordingListener::OnProgress(percent);
  }
  bool IsCancelled() override {
    Note();
    return RecordingListener::IsCancelled();
  }
  std::atomic<int> foreignCalls{0};

 private:
  void Note() {
    if (std::this_thread::get_id() != renderThread_) ++foreignCalls;
  }
  std::thread::id renderThread_ = std::this_thread::get_id();
};

TEST(CpuBwProjectionAhead, OnlyTheRenderThreadTalksToTheListener) {
  VQ::Test::RenderCpu::ThreadCountScope scope(4);
  MemoryFigures memory(kPlentyOfMemory);
  for (const int cancelAt : {-2, 45}) {
    SCOPED_TRACE(cancelAt);
    auto job = MakeJob<vigra::UInt8>(1600, 800, 12, CropSpec{0, 0, 0, 0});
    PanoDirector<vigra::UInt8> d = job->MakeDirector();
    CaptureOutput([&] { ASSERT_TRUE(d.Initialize()); });
    d.cpuBlockMB = 1;
    ThreadCheckingListener listener(cancelAt);
    std::string message;
    bool done = false;
    {
      CachedCPUBWPanoCreationExecutor<vigra::UInt8> e(&d, &job->pano.image, &job->pano.alpha,
                                                      &listener);
      CaptureOutput([&] {
        try {
          done = e.initialize() && e.execute();
        } catch (const std::runtime_error& ex) {
          message = ex.what();
        }
      });
    }
    EXPECT_EQ(listener.foreignCalls.load(), 0);
    if (cancelAt < 0) {
      EXPECT_TRUE(done) << message;
      EXPECT_EQ(listener.reports.back(), 100);
    } else {
      EXPECT_EQ(message, "PanoRender cancelled!");
    }
  }
}

// Progress through the entry with mode 1 forced: the whole-image executor's sequence.
class CpuBwProgress : public ::testing::TestWithParam<ProgressCase> {};
TEST_P(CpuBwProgress, ReportsEachStage) {
  const ProgressCase& c = GetParam();
  MemoryFigures memory(kPlentyOfMemory);
  SceneJob<vigra::UInt8> job(600, 300);
  SetUpProgressJob(job, c);
  RecordingListener listener;
  bool ok = false;
  const std::string out = CaptureOutput([&] {
    ok = PanoRender_8bit(job.images, job.params, job.pano, job.output, &listener, nullptr,
                         kRenderModeCpuStrips, &job.masks, nullptr);
  });
  ASSERT_TRUE(ok) << out;
  EXPECT_NE(out.find("[CPU-BLOCK-WISE OMP IN SUCCESS]"), std::string::npos);
  EXPECT_EQ(listener.reports, c.reports);
}
INSTANTIATE_TEST_SUITE_P(All, CpuBwProgress, ::testing::ValuesIn(kThreePhotoProgress),
                         [](const auto& i) { return std::string(i.param.name); });

// With many photos the per-photo step of 3 passes 100 long before the end: every report before
// the final 100 stays at 99 or below, in order.
TEST(CpuBwProgress, ManyPhotosNeverReportAbove99BeforeTheEnd) {
  MemoryFigures memory(kPlentyOfMemory);
  SceneJob<vigra::UInt8> job(480, 240);
  std::vector<VQ::Test::Exec::PhotoSpec> ring;
  for (int i = 0; i < 30; ++i)
    ring.push_back({-168.0 + 12 * i, i % 2 ? 8.0 : -8.0, 30, 64, 48, 1.0});
  for (const auto& p : ring) job.AddPhoto(p.yaw, p.pitch, p.hfov, p.w, p.h, p.gain);
  job.SplitMasks(
      [&](double lon, double lat) { return VQ::Test::Exec::NearestPhoto(ring, lon, lat); });
  RecordingListener listener;
  bool ok = false;
  const std::string out = CaptureOutput([&] {
    ok = PanoRender_8bit(job.images, job.params, job.pano, job.output, &listener, nullptr,
                         kRenderModeCpuStrips, &job.masks, nullptr);
  });
  ASSERT_TRUE(ok) << out;
  const std::vector<int>& r = listener.reports;
  ASSERT_GT(r.size(), 30u);
  EXPECT_EQ(r.back(), 100);
  EXPECT_TRUE(std::is_sorted(r.begin(), r.end()));
  EXPECT_EQ(*std::max_element(r.begin(), r.end() - 1), 99);
}

// Results do not depend on the number of threads.
TEST(CpuBwThreads, SameResultForOneAndEightThreads) {
  using T = vigra::UInt16;
  MemoryFigures memory(kPlentyOfMemory);
  auto render = [](int threads) {
    VQ::Test::RenderCpu::ThreadCountScope scope(threads);
    auto job = MakeJob<T>(1600, 800, 4, CropSpec{0, 0, 0, 0});
    StripFacts facts;
    Result<T> r = RenderStrips(*job, 1, facts);
    EXPECT_TRUE(r.ok);
    return r;
  };
  const Result<T> one = render(1);
  const Result<T> eight = render(8);
  EXPECT_TRUE(SameImage(one.image, eight.image));
  EXPECT_TRUE(SameImage(one.alpha, eight.alpha));
}

// Out of core for real: an 8000 x 4000 render under a 64 MiB cached-image budget with a 5 MiB
// strip budget peaks below the budget plus the strips plus 150 MiB (program, photo bands,
// working-scale images), in a process of its own.
TEST(CpuBwMemory, PeakStaysNearTheBudgetPlusTheStrips) {
  VQ_SKIP_MEMORY_FIGURES_UNDER_SANITIZERS();
  VQ::Test::TempDir dir;
  const std::string report = dir.file("probe.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char program[] = VQ_BW_MEMORY_PROBE;
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const std::string text = VQ::Test::ReadFileText(report);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
  const std::size_t at = text.rfind("ok=");
  ASSERT_NE(at, std::string::npos);
  int ok = 0;
  long peakKiB = 0;
  long long strips = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + at, "ok=%d peak_kib=%ld strips_bytes=%lld", &ok, &peakKiB,
                        &strips),
            3);
  EXPECT_EQ(ok, 1);
  const long long limit = 64 * kMiB + strips + 150 * kMiB;
  EXPECT_LE(peakKiB * 1024LL, limit) << "peak " << peakKiB / 1024 << " MiB, strips "
                                     << strips / kMiB << " MiB";
}

}  // namespace
