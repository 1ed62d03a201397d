// The strip-wise multi-band GPU executor renders synthetic jobs like the CPU strip-wise
// executor: the same coverage and, within the kernels' rounding, the same colours; a failing
// device step makes execute false.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ocl_test_support.h"
#include "oclgpubaseitem/ocl_gpu_base_item.h"
#include "oclgpubaseitem/cl_api.h"
#include "render/entries/render_mode_loop.h"
#include "render/executors/cpu/cpu_bw_executor.h"
#include "render/executors/gpu/gpu_executors.h"
#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/executors/gpu/gpu_render_cases.h"
#include "tests/render/support/split_jobs.h"

namespace {

using namespace VigraPanoRender;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Exec::CropSpec;
using VQ::Test::GpuRender::Case;
using VQ::Test::GpuRender::Render;
using VQ::Test::Exec::MakeJob;
using VQ::Test::Exec::SceneJob;
using VQ::Test::RecordingListener;
using VQ::Test::RenderCpu::ToMemory;


// One process builds the device programs once, so the cases share one test per depth.
const Case kCases[] = {
    {"FourPhotosWrapping", 1200, 600, 4, {0, 0, 0, 0}, 3},
    {"CroppedNoWrap", 800, 400, 4, {100, 40, 640, 340}, 1},
    {"OnePhotoDirect", 800, 400, 1, {0, 0, 0, 0}, 1},
    {"PoleViews", 800, 400, 12, {0, 0, 0, 0}, 1},
};

template <class T>
class GpuBwRender : public VQ::Test::Ocl::DeviceTest {
 protected:
  Render<T> Run(const Case& c, bool gpu, int blockMB) {
    auto job = MakeJob<T>(c.width, c.height, c.photos, c.crop);
    PanoDirector<T> director = job->MakeDirector();
    CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
    Render<T> r;
    r.poleViews = !director.isCropped && (director.needVirtualZenith || director.needVirtualNadir);
    if (gpu) {
      director.gpuBlockMB = blockMB;
      GPUBWPanoCreationExecutor<T> e(&director, &job->pano.image, &job->pano.alpha, nullptr,
                                     &device_);
      r.console = CaptureOutput([&] { r.ok = e.initialize() && e.execute(); });
      r.blockLines = e.BlockLines();
      r.patchBlockLines = e.PatchBlockLines();
    } else {
      director.cpuBlockMB = blockMB;
      CachedCPUBWPanoCreationExecutor<T> e(&director, &job->pano.image, &job->pano.alpha,
                                           nullptr);
      // The device render's strips are not capped: the reference takes the same strips.
      e.LiftStripRowCap();
      r.console = CaptureOutput([&] { r.ok = e.initialize() && e.execute(); });
      r.blockLines = e.BlockLines();
    }
    r.image = ToMemory(job->pano.image);
    r.alpha = ToMemory(job->pano.alpha);
    return r;
  }

  void Check(const Case& c) {
    const int w = VQ::Test::GpuRender::RenderWidth(c);
    const int h = VQ::Test::GpuRender::RenderHeight(c);
    const int blockMB = 1;
    const Render<T> want = Run(c, false, blockMB);
    ASSERT_TRUE(want.ok) << want.console;
    const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
    const Render<T> got = Run(c, true, blockMB);
    ASSERT_TRUE(got.ok) << got.console;
    EXPECT_GT(OCLGPUBaseItem::EnqueueCount(), enqueued);
    EXPECT_NE(got.console.find("[GPU BLOCK-WISE] proj and blend img0"), std::string::npos);
    EXPECT_EQ(got.blockLines, want.blockLines);
    EXPECT_EQ(got.patchBlockLines > 0, got.poleViews) << "pole views blended on the device";
    EXPECT_TRUE(c.photos != 12 || got.poleViews) << "the fixture reaches a pole";
    EXPECT_GE((h + got.blockLines - 1) / got.blockLines, c.minStrips);

    ASSERT_EQ(got.alpha.width(), want.alpha.width());
    ASSERT_EQ(got.alpha.height(), want.alpha.height());
    const int step = sizeof(T) == 1 ? 1 : 257;
    long covered = 0, alphaDiffers = 0, far = 0, worst = 0;
    double bias = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (got.alpha(x, y) != want.alpha(x, y)) {
          ++alphaDiffers;
          continue;
        }
        if (want.alpha(x, y) == 0) continue;
        ++covered;
        long d = 0;
        for (int k = 0; k < 3; ++k)
          d = std::max(d, std::labs(long(got.image(x, y)[k]) - long(want.image(x, y)[k])));
        worst = std::max(worst, d);
        far += d > 4 * step;
        for (int k = 0; k < 3; ++k) bias += double(got.image(x, y)[k]) - want.image(x, y)[k];
      }
    ASSERT_GT(covered, long(w) * h / 20);
    EXPECT_LE(alphaDiffers, covered / 1000) << "coverage differs at the rim only";
    // The device steps round a little differently from the host's, and each pyramid level adds
    // its share: a bias below two levels, a few levels at worst.
    bias /= 3.0 * covered * step;
    EXPECT_LE(std::abs(bias), 1.5);
    EXPECT_LE(far, covered / 50) << "worst " << worst;
    EXPECT_LE(worst, 12 * step);
  }
};

using Depths = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(GpuBwRender, Depths);

TYPED_TEST(GpuBwRender, RendersLikeTheCpuStripRender) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    this->Check(c);
  }
}

// Progress: 21, 22 and 24 from initialize, the loop from 25, the final 100; never above 99
// before it.
TYPED_TEST(GpuBwRender, ReportsInitializeStepsThenTheLoopFrom25) {
  using T = TypeParam;
  for (const int photos : {1, 4}) {
    SCOPED_TRACE(photos);
    auto job = MakeJob<T>(800, 400, photos, CropSpec{0, 0, 0, 0});
    PanoDirector<T> director = job->MakeDirector();
    CaptureOutput([&] { ASSERT_TRUE(director.Initialize()); });
    RecordingListener listener;
    GPUBWPanoCreationExecutor<T> e(&director, &job->pano.image, &job->pano.alpha, &listener,
                                   &this->device_);
    bool ok = false;
    const std::string console = CaptureOutput([&] { ok = e.initialize() && e.execute(); });
    ASSERT_TRUE(ok) << console;
    const std::vector<int>& r = listener.reports;
    ASSERT_GE(r.size(), 5u);
    EXPECT_EQ(std::vector<int>(r.begin(), r.begin() + 4), (std::vector<int>{21, 22, 24, 25}));
    EXPECT_EQ(r.back(), 100);
    if (photos == 1) {
      EXPECT_EQ(r.size(), 5u) << "one photo goes straight to 100";
    }
    EXPECT_TRUE(std::is_sorted(r.begin(), r.end()));
    EXPECT_LE(*std::max_element(r.begin(), r.end() - 1), 99);
  }
}

// Kernel runs pass to the runtime until the budget is spent, then fail as a device would.
std::atomic<int> g_kernelRunsLeft{0};
std::atomic<int> g_kernelRunsRefused{0};
cl_int KernelRunWithBudget(cl_command_queue q, cl_kernel k, cl_uint dims, const size_t* offset,
                           const size_t* global, const size_t* local, cl_uint waits,
                           const cl_event* waitList, cl_event* event) {
  if (g_kernelRunsLeft.fetch_sub(1) <= 0) {
    ++g_kernelRunsRefused;
    return CL_OUT_OF_RESOURCES;
  }
  return ::clEnqueueNDRangeKernel(q, k, dims, offset, global, local, waits, waitList, event);
}

// A device that fails in the middle of the photo loop: execute answers false, the mode loop
// renders the strip-wise CPU mode, and nothing of the failed attempt shows in the panorama.
TYPED_TEST(GpuBwRender, KernelFailureMidExecuteFallsBackToACleanCpuRender) {
  using T = TypeParam;
  const Case c{"FourPhotosWrapping", 1200, 600, 4, {0, 0, 0, 0}, 3};
  const Render<T> cpu = this->Run(c, false, 1);
  ASSERT_TRUE(cpu.ok) << cpu.console;

  auto job = MakeJob<T>(c.width, c.height, c.photos, c.crop);
  PanoDirector<T> director = job->MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(director.Initialize()); });
  director.gpuBlockMB = 1;
  director.cpuBlockMB = 1;
  director.renderGpu = &this->device_;
  director.renderModes = {kRenderModeGpuStrips, kRenderModeCpuStrips};
  g_kernelRunsLeft = 40;  // the first photos' strips run, a later one fails
  g_kernelRunsRefused = 0;
  bool ok = false;
  std::string console;
  {
    VQ::Ocl::ClApi api = VQ::Ocl::Cl();
    api.EnqueueNDRangeKernel = &KernelRunWithBudget;
    VQ::Ocl::ScopedClApi failing(api);
    console = CaptureOutput([&] { ok = RenderWithModeFallback(director); });
  }
  ASSERT_TRUE(ok) << console;
  EXPECT_GT(g_kernelRunsRefused.load(), 0) << "the device failed during the render";
  EXPECT_NE(console.find("[GPU BLOCK-WISE] proj and blend img0"), std::string::npos) << console;
  EXPECT_EQ(console.find("[GPU-BLOCK-WISE OCL IN SUCCESS]"), std::string::npos);
  EXPECT_NE(console.find("[CPU-BLOCK-WISE OMP IN SUCCESS]"), std::string::npos);
  const auto image = ToMemory(job->pano.image);
  const auto alpha = ToMemory(job->pano.alpha);
  ASSERT_EQ(image.size(), cpu.image.size());
  EXPECT_TRUE(std::equal(image.begin(), image.end(), cpu.image.begin()));
  EXPECT_TRUE(std::equal(alpha.begin(), alpha.end(), cpu.alpha.begin()));
}

}  // namespace
