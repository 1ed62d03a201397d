// The strip-wise multi-band GPU executor renders synthetic jobs like the CPU strip-wise
// executor: the same coverage and, within the kernels' rounding, the same colours; a failing
// device step makes execute false.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ocl_test_support.h"
#include "oclgpubaseitem/ocl_gpu_base_item.h"
#include "render/executors/cpu/cpu_bw_executor.h"
#include "render/executors/gpu/gpu_executors.h"
#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/executors/gpu/gpu_render_cases.h"
#include "tests/render/support/split_jobs.h"

namespace {

using namespace VigraPanoRender;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::GpuRender::Case;
using VQ::Test::GpuRender::Render;
using VQ::Test::Exec::MakeJob;
using VQ::Test::Exec::SceneJob;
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
    if (gpu) {
      director.gpuBlockMB = blockMB;
      GPUBWPanoCreationExecutor<T> e(&director, &job->pano.image, &job->pano.alpha, nullptr,
                                     &device_);
      r.console = CaptureOutput([&] { r.ok = e.initialize() && e.execute(); });
      r.blockLines = e.BlockLines();
    } else {
      director.cpuBlockMB = blockMB;
      CachedCPUBWPanoCreationExecutor<T> e(&director, &job->pano.image, &job->pano.alpha,
                                           nullptr);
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

}  // namespace
