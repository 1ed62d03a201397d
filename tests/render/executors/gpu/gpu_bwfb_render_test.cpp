// The strip-wise feather GPU executor renders synthetic jobs like the CPU strip-wise feather
// executor (same coverage, colours within the projection's rounding), the same in many strips
// as in one, a single photo straight into the output with the CPU render's progress; a device
// failure part-way makes the mode loop render the next mode from a clean output, and a missing
// kernel file fails initialize.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ocl_test_support.h"
#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/ocl_gpu_base_item.h"
#include "render/entries/render_mode_loop.h"
#include "render/executors/gpu/gpu_executors.h"
#include "support/temp_dir.h"
#include "tests/render/support/director_test_support.h"
#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/executors/gpu/gpu_render_cases.h"
#include "tests/render/support/split_jobs.h"

namespace {

using namespace VigraPanoRender;
using VQ::Test::RecordingListener;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::GpuRender::Case;
using VQ::Test::GpuRender::Render;
using VQ::Test::Exec::MakeJob;
using VQ::Test::RenderCpu::ToMemory;


// One process builds the device programs once, so the cases share one test per depth.
const Case kCases[] = {
    {"FourPhotosWrapping", 1200, 600, 4, {0, 0, 0, 0}, 3},
    {"CroppedNoWrap", 1600, 800, 4, {100, 80, 1500, 620}, 3},
};

// Block lines of the first strip-plan line after `tag` in a render's console.
int PlannedLines(const std::string& console, const std::string& tag) {
  const std::size_t at = console.find(tag + "]:block_lines = ");
  if (at == std::string::npos) return 0;
  return std::atoi(console.c_str() + at + tag.size() + 16);
}

// Enqueues through the real runtime, failing the one numbered g_failAt (0-based).
long g_enqueues = 0, g_failAt = -1;
cl_int CountingEnqueue(cl_command_queue q, cl_kernel k, cl_uint dim, const size_t* offset,
                       const size_t* global, const size_t* local, cl_uint n, const cl_event* w,
                       cl_event* e) {
  if (g_enqueues++ == g_failAt) return CL_OUT_OF_RESOURCES;
  return ::clEnqueueNDRangeKernel(q, k, dim, offset, global, local, n, w, e);
}

template <class T>
class GpuBwfbRender : public VQ::Test::Ocl::DeviceTest {
 protected:
  // The job rendered by the mode loop over `modes` (3: this executor on the test device).
  Render<T> Run(const Case& c, std::vector<int> modes, int blockMB,
                GpuDeviceInfo* device = nullptr) {
    auto job = MakeJob<T>(c.width, c.height, c.photos, c.crop);
    job->output.blendMode = 1;
    Render<T> r;
    RecordingListener listener;
    PanoDirector<T> director = job->MakeDirector(&listener);
    CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
    director.renderModes = std::move(modes);
    director.gpuBlockMB = blockMB;
    director.cpuBlockMB = blockMB;
    GpuDeviceInfo* gpu = device ? device : &device_;
    listener.reports.clear();
    const ExecutorFactory<T> factory = [&](int mode, PanoDirector<T>& d) -> PanoExecutorPtr<T> {
      if (mode == kRenderModeGpuStrips)
        return std::make_unique<GPUBWFBPanoCreationExecutor<T>>(&d, d.panoImage, d.panoAlpha,
                                                               &listener, gpu);
      return CreatePanoCreationExecutor<T>(mode, d);
    };
    r.console = CaptureOutput([&] { r.ok = RenderWithModeFallback(director, factory); });
    r.blockLines = PlannedLines(r.console, "[GPU BLOCK-WISE FB INFO");
    if (r.blockLines == 0) r.blockLines = PlannedLines(r.console, "[CPU BLOCK-WISE INFO");
    r.reports = listener.reports;
    r.image = ToMemory(job->pano.image);
    r.alpha = ToMemory(job->pano.alpha);
    return r;
  }

  // The device ran this render: kernels were enqueued, the mode succeeded, its programs are
  // in the kernel cache.
  void ExpectDeviceRan(const Render<T>& r, std::uint64_t enqueuedBefore) {
    EXPECT_GT(OCLGPUBaseItem::EnqueueCount(), enqueuedBefore);
    EXPECT_NE(r.console.find("[GPU-BLOCK-WISE OCL IN SUCCESS]"), std::string::npos) << r.console;
    EXPECT_NE(r.console.find("[GPU BLOCK-WISE *Feather Blending*] proj and blend img0"),
              std::string::npos);
    int cached = 0;
    for (const auto& f : std::filesystem::directory_iterator(device_.kernelCacheFolder)) {
      const std::string name = f.path().filename().string();
      for (const char* want : {"VQGPU_PYR.kernel", "VQGPU_CV.kernel", "VQGPU_F.kernel"})
        cached += name.size() >= std::string(want).size() &&
                  name.compare(name.size() - std::string(want).size(), std::string::npos,
                               want) == 0;
    }
    EXPECT_GE(cached, 3);
  }

  static void ExpectSame(const Render<T>& a, const Render<T>& b) {
    ASSERT_EQ(a.image.width(), b.image.width());
    ASSERT_EQ(a.image.height(), b.image.height());
    long differ = 0;
    for (int y = 0; y < a.image.height(); ++y)
      for (int x = 0; x < a.image.width(); ++x)
        differ += a.image(x, y) != b.image(x, y) || a.alpha(x, y) != b.alpha(x, y);
    EXPECT_EQ(differ, 0);
  }

  void Check(const Case& c) {
    const int w = VQ::Test::GpuRender::RenderWidth(c);
    const int h = VQ::Test::GpuRender::RenderHeight(c);
    const Render<T> want = Run(c, {kRenderModeCpuStrips}, 1);
    ASSERT_TRUE(want.ok) << want.console;
    const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
    const Render<T> got = Run(c, {kRenderModeGpuStrips}, 1);
    ASSERT_TRUE(got.ok) << got.console;
    ExpectDeviceRan(got, enqueued);
    EXPECT_EQ(got.reports, want.reports);
    EXPECT_EQ(got.blockLines, want.blockLines);
    ASSERT_GT(got.blockLines, 0);
    EXPECT_GE((h + got.blockLines - 1) / got.blockLines, c.minStrips);

    ASSERT_EQ(got.alpha.width(), w);
    ASSERT_EQ(got.alpha.height(), h);
    ASSERT_EQ(want.alpha.width(), w);
    const int step = sizeof(T) == 1 ? 1 : 257;
    // Smooth: full coverage in both renders over the pixel's 5 x 5 neighbourhood.
    auto smooth = [&](int x, int y) {
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int u = x + dx, v = y + dy;
          if (u < 0 || v < 0 || u >= w || v >= h) return false;
          if (want.alpha(u, v) == 0 || got.alpha(u, v) == 0) return false;
        }
      return true;
    };
    long covered = 0, alphaDiffers = 0, smoothCount = 0, far = 0, worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        covered += want.alpha(x, y) != 0;
        alphaDiffers += got.alpha(x, y) != want.alpha(x, y);
        if (!smooth(x, y)) continue;
        ++smoothCount;
        long d = 0;
        for (int k = 0; k < 3; ++k)
          d = std::max(d, std::labs(long(got.image(x, y)[k]) - long(want.image(x, y)[k])));
        worst = std::max(worst, d);
        far += d > 2 * step;
      }
    ASSERT_GT(covered, long(w) * h / 20);
    EXPECT_LE(alphaDiffers, covered / 1000) << "coverage differs at the rim only";
    EXPECT_EQ(far, 0) << "worst " << worst << " over " << smoothCount;

    // One strip holding the whole render gives the same pixels as many.
    const Render<T> one = Run(c, {kRenderModeGpuStrips}, 1000);
    ASSERT_TRUE(one.ok) << one.console;
    EXPECT_EQ(one.blockLines, h);
    ExpectSame(one, got);
  }
};

using Depths = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(GpuBwfbRender, Depths);

TYPED_TEST(GpuBwfbRender, RendersLikeTheCpuStripRender) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    this->Check(c);
  }
}

// A single photo goes straight into the output: no accumulation, the CPU render's reports.
TYPED_TEST(GpuBwfbRender, OnePhotoDirect) {
  const Case c{"OnePhoto", 800, 400, 1, {0, 0, 0, 0}, 1};
  const auto want = this->Run(c, {kRenderModeCpuStrips}, 1);
  ASSERT_TRUE(want.ok) << want.console;
  const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
  const auto got = this->Run(c, {kRenderModeGpuStrips}, 1);
  ASSERT_TRUE(got.ok) << got.console;
  this->ExpectDeviceRan(got, enqueued);
  EXPECT_EQ(got.reports, want.reports);
  ASSERT_FALSE(got.reports.empty());
  EXPECT_EQ(got.reports.back(), 25);
  EXPECT_EQ(got.console.find("[PROJ-ACCUM]"), std::string::npos);
  EXPECT_EQ(got.console.find("NORMALIZE:"), std::string::npos);
  long covered = 0, differ = 0;
  for (int y = 0; y < got.alpha.height(); ++y)
    for (int x = 0; x < got.alpha.width(); ++x) {
      covered += got.alpha(x, y) != 0;
      differ += got.alpha(x, y) != want.alpha(x, y);
    }
  EXPECT_GT(covered, 1000);
  EXPECT_LE(differ, covered / 1000);
}

// A kernel run that fails part-way through the last normalisation strip, after earlier strips
// were written: execute is false and the CPU strip-wise mode renders a clean panorama.
TYPED_TEST(GpuBwfbRender, DeviceFailureFallsBackToACleanCpuRender) {
  const Case& c = kCases[0];
  const auto cpu = this->Run(c, {kRenderModeCpuStrips}, 1);
  ASSERT_TRUE(cpu.ok);
  VQ::Ocl::ClApi api = VQ::Ocl::Cl();
  api.EnqueueNDRangeKernel = &CountingEnqueue;
  VQ::Ocl::ScopedClApi counting(api);
  g_enqueues = 0;
  g_failAt = -1;
  const auto whole = this->Run(c, {kRenderModeGpuStrips}, 1);
  ASSERT_TRUE(whole.ok) << whole.console;
  ASSERT_GT(g_enqueues, 4);
  g_failAt = g_enqueues - 1;  // the last strip's split into image and mask
  g_enqueues = 0;
  const auto fallback =
      this->Run(c, {kRenderModeGpuStrips, kRenderModeCpuStrips}, 1);
  EXPECT_GT(g_enqueues, g_failAt);
  ASSERT_TRUE(fallback.ok) << fallback.console;
  EXPECT_NE(fallback.console.find("[GPU BLOCK-WISE FB] normalisation failed"), std::string::npos)
      << fallback.console;
  EXPECT_EQ(fallback.console.find("[GPU-BLOCK-WISE OCL IN SUCCESS]"), std::string::npos);
  EXPECT_NE(fallback.console.find("[CPU-BLOCK-WISE OMP IN SUCCESS]"), std::string::npos);
  this->ExpectSame(fallback, cpu);
}

// Without its enciphered kernel files the executor cannot make its kernels: initialize is
// false and the next mode renders.
TYPED_TEST(GpuBwfbRender, MissingKernelFileFailsInitialize) {
  const Case& c = kCases[0];
  VQ::Test::TempDir empty;
  GpuDeviceInfo device = this->device_;
  device.kernelSourceFolder = empty.path() + "/";
  const auto r = this->Run(c, {kRenderModeGpuStrips, kRenderModeCpuStrips}, 1, &device);
  ASSERT_TRUE(r.ok) << r.console;
  EXPECT_NE(r.console.find("FAIL TO INIT ALL OCL IMPLS"), std::string::npos) << r.console;
  EXPECT_EQ(r.console.find("[GPU BLOCK-WISE FB INFO]"), std::string::npos);
  EXPECT_NE(r.console.find("[CPU-BLOCK-WISE OMP IN SUCCESS]"), std::string::npos);
}

// The packed strip carries red, green and blue sums and the weight sum per pixel, only over
// the band, and unpacks to the same sums.
TEST(GpuFeatherPacking, RoundTripsTheBand) {
  auto check = [](auto tag) {
    using E = GPUBWFBPanoCreationExecutor<decltype(tag)>;
    using Sum = typename E::Sum;
    const Sum top = vigra::NumericTraits<Sum>::max();
    const int w = 7, h = 3;
    vigra::BasicImage<Sum> weights(w, h);
    vigra::BasicImage<typename E::RgbSum> sums(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        weights(x, y) = Sum(top - x - 10 * y);
        sums(x, y) = typename E::RgbSum(Sum(x), Sum(top - y), Sum(x * 100 + y));
      }
    const typename E::Packed untouched(Sum(9), Sum(9), Sum(9), Sum(9));
    vigra::BasicImage<typename E::Packed> packed(w, h, untouched);
    const IntRect band{2, 1, 5, 2};
    E::PackSums(weights, sums, packed, band);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool in = x >= band.x0 && x <= band.x1 && y >= band.y0 && y <= band.y1;
        const typename E::Packed want =
            in ? typename E::Packed(sums(x, y)[0], sums(x, y)[1], sums(x, y)[2], weights(x, y))
               : untouched;
        EXPECT_EQ(packed(x, y), want) << x << "," << y;
      }
    vigra::BasicImage<Sum> weights2(w, h, Sum(1));
    vigra::BasicImage<typename E::RgbSum> sums2(w, h, typename E::RgbSum(1, 1, 1));
    E::UnpackSums(packed, weights2, sums2, band);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool in = x >= band.x0 && x <= band.x1 && y >= band.y0 && y <= band.y1;
        EXPECT_EQ(weights2(x, y), in ? weights(x, y) : Sum(1));
        EXPECT_EQ(sums2(x, y), in ? sums(x, y) : typename E::RgbSum(1, 1, 1));
      }
  };
  check(vigra::UInt8{});
  check(vigra::UInt16{});
}

}  // namespace
