// The whole-image multi-band GPU executor renders synthetic jobs like the CPU whole-image
// executor (the same coverage and, within the kernels' rounding, the same colours, pole views
// included), keeps only the buffers a job needs, reports progress like it, and any OpenCL
// failure gives the next mode a clean output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ocl_test_support.h"
#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/ocl_gpu_base_item.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "render/entries/render_mode_loop.h"
#include "render/executors/cpu/cpu_nb_executor.h"
#include "render/executors/gpu/gpu_executors.h"
#include "tests/render/support/director_test_support.h"
#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/support/split_jobs.h"

namespace {

using namespace VigraPanoRender;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Exec::CropSpec;
using VQ::Test::Exec::MakeJob;
using VQ::Test::Exec::SceneJob;
using VQ::Test::RecordingListener;
using VQ::Test::RenderCpu::ToMemory;

template <class T>
struct Render {
  vigra::BasicImage<vigra::RGBValue<T>> image;
  vigra::BasicImage<T> alpha;
  std::string console;
  bool ok = false;
  bool views = false;
  int buffers = 0;
  int progress = 0;
  std::vector<int> reports;
};

// Photos around the horizon, each owning the working pixels nearest to it.
template <class T>
std::unique_ptr<SceneJob<T>> RingJob(int w, int h, int photos, double pitch = 0) {
  auto job = std::make_unique<SceneJob<T>>(w, h);
  std::vector<VQ::Test::Exec::PhotoSpec> set;
  for (int i = 0; i < photos; ++i)
    set.push_back({-180.0 + 360.0 * i / photos, i % 2 ? pitch : -pitch, 75, 200, 150, 1.0});
  for (const auto& p : set) job->AddPhoto(p.yaw, p.pitch, p.hfov, p.w, p.h, p.gain);
  job->SplitMasks([set](double lon, double lat) {
    return VQ::Test::Exec::NearestPhoto(set, lon, lat);
  });
  return job;
}

// What goes wrong where: a device step that fails after `left` more kernel runs.
int g_runsLeft = 0;
cl_int CountedEnqueue(cl_command_queue q, cl_kernel k, cl_uint dim, const size_t* offset,
                      const size_t* global, const size_t* local, cl_uint n, const cl_event* wait,
                      cl_event* event) {
  if (--g_runsLeft < 0) return CL_OUT_OF_RESOURCES;
  return ::clEnqueueNDRangeKernel(q, k, dim, offset, global, local, n, wait, event);
}
cl_int FailingRead(cl_command_queue, cl_mem, cl_bool, size_t, size_t, void*, cl_uint,
                   const cl_event*, cl_event*) {
  return CL_MEM_OBJECT_ALLOCATION_FAILURE;
}

template <class T>
class GpuNbRender : public VQ::Test::Ocl::DeviceTest {
 protected:
  using Job = SceneJob<T>;

  PanoDirector<T> Director(Job& job, RecordingListener* listener = nullptr, int forced = -1) {
    return PanoDirector<T>(&job.images, &job.params, &job.pano, &job.output, listener, &device_,
                           forced, job.masks.empty() ? nullptr : &job.masks, nullptr);
  }

  // The job rendered by the GPU executor or the CPU whole-image one, called directly.
  Render<T> Run(Job& job, bool gpu, RecordingListener* listener = nullptr) {
    PanoDirector<T> director = Director(job, listener);
    Render<T> r;
    CaptureOutput([&] { r.ok = director.Initialize(); });
    EXPECT_TRUE(r.ok);
    if (gpu) {
      GPUNBPanoCreationExecutor<T> e(&director, &job.pano.image, &job.pano.alpha, listener,
                                     &device_);
      r.console = CaptureOutput([&] { r.ok = e.initialize() && e.execute(); });
      r.views = e.HasVirtualViewBuffers();
      r.buffers = e.DeviceBufferCount();
      r.progress = e.Progress();
    } else {
      CachedCPUNBPanoCreationExecutor<T> e(&director, &job.pano.image, &job.pano.alpha, listener);
      r.console = CaptureOutput([&] { r.ok = e.initialize() && e.execute(); });
      r.views = e.HasVirtualViewBuffers();
      r.progress = e.Progress();
    }
    if (listener) r.reports = listener->reports;
    r.image = ToMemory(job.pano.image);
    r.alpha = ToMemory(job.pano.alpha);
    return r;
  }

  // The job through the mode loop with the GPU request (forced to mode 2, or every planned
  // mode in turn).
  Render<T> RunModes(Job& job, int forced) {
    PanoDirector<T> director = Director(job, nullptr, forced);
    Render<T> r;
    r.console = CaptureOutput([&] {
      r.ok = director.Initialize() && RenderWithModeFallback(director);
    });
    r.image = ToMemory(job.pano.image);
    r.alpha = ToMemory(job.pano.alpha);
    return r;
  }

  // The device ran: kernels enqueued, the photo step printed, the programs cached.
  void ExpectDeviceRan(std::uint64_t enqueuedBefore, const std::string& console) {
    EXPECT_GT(OCLGPUBaseItem::EnqueueCount(), enqueuedBefore);
    EXPECT_NE(console.find("[GPU NON-BLOCK-WISE] proj and blend img0"), std::string::npos)
        << console;
    for (const char* name : {"VQGPU_PROJ.kernel", "VQGPU_F.kernel", "VQGPU_MASK.kernel",
                             "VQGPU_PYR.kernel"}) {
      const std::string path = VQ::Ocl::CacheFilePath(device_.kernelCacheFolder, *env_, name);
      EXPECT_TRUE(std::ifstream(path).good()) << path;
    }
  }

  // GPU against CPU over rows [y0, y1): alpha equal but at the rim, colours equal within the
  // kernels' rounding on the smooth scene.
  static void Compare(const Render<T>& got, const Render<T>& want, int y0 = 0, int y1 = -1,
                      int edge = kEdge) {
    ASSERT_EQ(got.alpha.width(), want.alpha.width());
    ASSERT_EQ(got.alpha.height(), want.alpha.height());
    const int w = want.alpha.width();
    if (y1 < 0) y1 = want.alpha.height();
    const long step = sizeof(T) == 1 ? 1 : 257;
    long covered = 0, alphaDiffers = 0, far = 0, worst = 0;
    double bias = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < w; ++x) {
        if (got.alpha(x, y) != want.alpha(x, y)) {
          ++alphaDiffers;
          continue;
        }
        if (want.alpha(x, y) == 0) continue;
        // The kernels repeat edge pixels at a level's edges where the host leaves taps out.
        if (x < edge || x >= w - edge || y < edge || y >= want.alpha.height() - edge) continue;
        ++covered;
        long d = 0;
        for (int k = 0; k < 3; ++k) {
          d = std::max(d, std::labs(long(got.image(x, y)[k]) - long(want.image(x, y)[k])));
          bias += double(got.image(x, y)[k]) - want.image(x, y)[k];
        }
        worst = std::max(worst, d);
        far += d > 2 * step;
      }
    ASSERT_GT(covered, long(w) * (y1 - y0) / 20);
    EXPECT_LE(alphaDiffers, covered / 1000) << "coverage differs at the rim only";
    // Each device level rounds a little differently from the host's and the levels add up:
    // at 8 bits a few per cent of the pixels are 3 to 8 levels off, at 16 bits none.
    bias /= 3.0 * covered * step;
    EXPECT_LE(std::abs(bias), 0.5);
    EXPECT_LE(far, covered / 20) << "worst " << worst;
    EXPECT_LE(worst, 8 * step);
  }
  static constexpr int kEdge = 8;
};

using Depths = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(GpuNbRender, Depths);

struct Case {
  const char* name;
  int width, height, photos;
  CropSpec crop;
  bool views;
};
// One process builds the device programs once, so the cases share one test per depth.
const Case kCases[] = {
    {"FourPhotosWrapping", 1200, 600, 4, {0, 0, 0, 0}, false},
    // 541 x 301 pixels, not a multiple of 4: the masks are cleared by the scalar fill.
    {"CroppedOddSizeNoWrap", 800, 400, 4, {100, 40, 641, 341}, false},
    {"PoleViews", 800, 400, 12, {0, 0, 0, 0}, true},
};

TYPED_TEST(GpuNbRender, RendersLikeTheCpuWholeImageRender) {
  using T = TypeParam;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto cpuJob = MakeJob<T>(c.width, c.height, c.photos, c.crop);
    const Render<T> want = this->Run(*cpuJob, false);
    ASSERT_TRUE(want.ok) << want.console;
    auto gpuJob = MakeJob<T>(c.width, c.height, c.photos, c.crop);
    const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
    const Render<T> got = this->Run(*gpuJob, true);
    ASSERT_TRUE(got.ok) << got.console;
    this->ExpectDeviceRan(enqueued, got.console);
    EXPECT_EQ(got.views, c.views);
    EXPECT_EQ(want.views, c.views);
    // The seams leave pixels to no photo in every case: both renders hand them over.
    EXPECT_NE(want.console.find("unassigned pixels"), std::string::npos);
    EXPECT_NE(got.console.find("unassigned pixels"), std::string::npos);
    this->Compare(got, want);
  }
}

// Forced mode 2 through the mode loop: the mode's success line, and the output of the device.
TYPED_TEST(GpuNbRender, ForcedModeTwoSucceedsInTheModeLoop) {
  using T = TypeParam;
  auto cpuJob = MakeJob<T>(800, 400, 4, {0, 0, 0, 0});
  const Render<T> want = this->Run(*cpuJob, false);
  auto job = MakeJob<T>(800, 400, 4, {0, 0, 0, 0});
  const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
  const Render<T> got = this->RunModes(*job, kRenderModeGpuWhole);
  ASSERT_TRUE(got.ok) << got.console;
  this->ExpectDeviceRan(enqueued, got.console);
  EXPECT_NE(got.console.find("[GPU-NON-BLOCK-WISE OCL IN SUCCESS]"), std::string::npos);
  this->Compare(got, want);
}

// A cropped render is the uncropped render's window: the same coverage exactly, and the same
// colours but for the low frequencies, which a pyramid over a smaller window blends over other
// extents (the CPU render differs from its own window alike).
TYPED_TEST(GpuNbRender, CroppedRenderIsTheCropOfTheWholeRender) {
  using T = TypeParam;
  const CropSpec crop{100, 40, 640, 340};
  auto wholeJob = MakeJob<T>(800, 400, 4, {0, 0, 0, 0});
  const Render<T> whole = this->Run(*wholeJob, true);
  ASSERT_TRUE(whole.ok) << whole.console;
  auto cropJob = MakeJob<T>(800, 400, 4, crop);
  const Render<T> cropped = this->Run(*cropJob, true);
  ASSERT_TRUE(cropped.ok) << cropped.console;
  ASSERT_EQ(cropped.alpha.width(), crop.right - crop.left);
  ASSERT_EQ(cropped.alpha.height(), crop.bottom - crop.top);
  const long step = sizeof(T) == 1 ? 1 : 257;
  long covered = 0, alphaDiffers = 0, worst = 0;
  double sum = 0;
  for (int y = 0; y < cropped.alpha.height(); ++y)
    for (int x = 0; x < cropped.alpha.width(); ++x) {
      const T a = whole.alpha(x + crop.left, y + crop.top);
      alphaDiffers += cropped.alpha(x, y) != a;
      if (a == 0) continue;
      ++covered;
      for (int k = 0; k < 3; ++k) {
        const long d = std::labs(long(cropped.image(x, y)[k]) -
                                 long(whole.image(x + crop.left, y + crop.top)[k]));
        worst = std::max(worst, d);
        sum += double(d);
      }
    }
  ASSERT_GT(covered, 50000);
  EXPECT_EQ(alphaDiffers, 0);
  EXPECT_LE(sum / (3.0 * covered * step), 2.0);
  EXPECT_LE(worst, 24 * step);
}

// The zenith view is planned when photos reach the top 3 degrees and none looks up 80 degrees
// or more; its rows match the CPU render's. A photo pitched at 80 takes the view away.
TYPED_TEST(GpuNbRender, VirtualZenithPlannedFromCoverageAndPitch) {
  using T = TypeParam;
  const int w = 900, h = 450;
  auto plan = [&](double topPitch) {
    auto job = RingJob<T>(w, h, 6, 30);
    job->AddPhoto(0, 60, 100, 220, 220);
    if (topPitch > 0) job->AddPhoto(90, topPitch, 60, 150, 150);
    std::vector<VQ::Test::Exec::PhotoSpec> set;
    for (const auto& p : job->params) set.push_back({p.Yaw, p.Pitch, p.Hfov, 0, 0, 1.0});
    job->SplitMasks([set](double lon, double lat) {
      return VQ::Test::Exec::NearestPhoto(set, lon, lat);
    });
    return job;
  };
  {
    auto job = plan(0);
    PanoDirector<T> d = this->Director(*job);
    CaptureOutput([&] { ASSERT_TRUE(d.Initialize()); });
    EXPECT_TRUE(d.NeedVirtualZenith());
    EXPECT_EQ(d.GetVirtualViewWidth(), (w * 24 / 360) / 4 * 4);
  }
  {
    auto job = plan(80);
    PanoDirector<T> d = this->Director(*job);
    CaptureOutput([&] { ASSERT_TRUE(d.Initialize()); });
    EXPECT_FALSE(d.NeedVirtualZenith());
  }
  auto cpuJob = plan(0);
  const Render<T> want = this->Run(*cpuJob, false);
  ASSERT_TRUE(want.ok) << want.console;
  auto gpuJob = plan(0);
  const Render<T> got = this->Run(*gpuJob, true);
  ASSERT_TRUE(got.ok) << got.console;
  EXPECT_TRUE(got.views);
  // The pole cap and its ramp: 3 degrees and 6 more.
  const int polar = h * 9 / 180;
  this->Compare(got, want, 0, polar);
}

// One photo goes straight to the output: four buffers (five when cropped), progress 25 to 100.
TYPED_TEST(GpuNbRender, OnePhotoNeedsFourBuffersAndGoesStraightOut) {
  using T = TypeParam;
  for (const bool cropped : {false, true}) {
    SCOPED_TRACE(cropped ? "cropped" : "whole");
    const CropSpec crop = cropped ? CropSpec{100, 40, 640, 340} : CropSpec{0, 0, 0, 0};
    auto cpuJob = MakeJob<T>(800, 400, 1, crop);
    const Render<T> want = this->Run(*cpuJob, false);
    auto job = MakeJob<T>(800, 400, 1, crop);
    RecordingListener listener;
    const Render<T> got = this->Run(*job, true, &listener);
    ASSERT_TRUE(got.ok) << got.console;
    EXPECT_EQ(got.buffers, cropped ? 5 : 4);
    const std::vector<int> tail(got.reports.end() - 2, got.reports.end());
    EXPECT_EQ(tail, (std::vector<int>{25, 100}));
    this->Compare(got, want);
  }
}

// Seven photos: a step of 9, so the photo loop ends at 88 and the collapse reports 90; no
// report reaches 100 before the last.
TYPED_TEST(GpuNbRender, SevenPhotosEndTheLoopAt88) {
  using T = TypeParam;
  auto job = RingJob<T>(700, 350, 7);
  RecordingListener listener;
  const Render<T> got = this->Run(*job, true, &listener);
  ASSERT_TRUE(got.ok) << got.console;
  EXPECT_EQ(got.progress, 88);
  const std::vector<int>& r = listener.reports;
  const auto at90 = std::find(r.begin(), r.end(), 90);
  ASSERT_NE(at90, r.end());
  EXPECT_EQ(*(at90 - 1), 79 + 6);  // the last photo's two-thirds report
  EXPECT_EQ(r.back(), 100);
  EXPECT_TRUE(std::all_of(r.begin(), r.end() - 1, [](int p) { return p <= 99; }));
  EXPECT_TRUE(std::is_sorted(r.begin(), r.end()));
}

// A buffer the device cannot commit fails initialize with its name, and a kernel that fails
// in the middle of execute fails it; either way the loop's next mode gives the CPU render.
TYPED_TEST(GpuNbRender, OpenClFailuresFallBackWithACleanOutput) {
  using T = TypeParam;
  auto cpuJob = MakeJob<T>(800, 400, 4, {0, 0, 0, 0});
  const Render<T> want = this->Run(*cpuJob, false);
  ASSERT_TRUE(want.ok);
  auto expectCpuOutput = [&](const Render<T>& got) {
    ASSERT_TRUE(got.ok) << got.console;
    EXPECT_EQ(got.console.find("[GPU-NON-BLOCK-WISE OCL IN SUCCESS]"), std::string::npos);
    EXPECT_NE(got.console.find("[CPU-NON-BLOCK-WISE OMP IN SUCCESS]"), std::string::npos);
    for (int y = 0; y < want.alpha.height(); ++y)
      for (int x = 0; x < want.alpha.width(); ++x) {
        ASSERT_EQ(got.alpha(x, y), want.alpha(x, y)) << x << "," << y;
        ASSERT_EQ(got.image(x, y), want.image(x, y)) << x << "," << y;
      }
  };
  {
    SCOPED_TRACE("allocation probe");
    VQ::Ocl::ClApi api = VQ::Ocl::Cl();
    api.EnqueueReadBuffer = &FailingRead;
    auto job = MakeJob<T>(800, 400, 4, {0, 0, 0, 0});
    Render<T> got;
    {
      VQ::Ocl::ScopedClApi scope(api);
      got = this->RunModes(*job, -1);
    }
    EXPECT_NE(got.console.find("error in alloc m_org_img_mem \nFAIL TO ALLOC ALL OCL MEM"),
              std::string::npos)
        << got.console;
    expectCpuOutput(got);
  }
  {
    SCOPED_TRACE("kernel run in execute");
    // The kernel runs of initialize, counted on a one-photo-short render.
    auto probeJob = MakeJob<T>(800, 400, 4, {0, 0, 0, 0});
    PanoDirector<T> probe = this->Director(*probeJob);
    std::uint64_t initRuns = 0;
    CaptureOutput([&] {
      ASSERT_TRUE(probe.Initialize());
      GPUNBPanoCreationExecutor<T> e(&probe, &probeJob->pano.image, &probeJob->pano.alpha,
                                     nullptr, &this->device_);
      const std::uint64_t before = OCLGPUBaseItem::EnqueueCount();
      ASSERT_TRUE(e.initialize());
      initRuns = OCLGPUBaseItem::EnqueueCount() - before;
    });
    g_runsLeft = static_cast<int>(initRuns) + 40;  // into the second photo's pyramid
    VQ::Ocl::ClApi api = VQ::Ocl::Cl();
    api.EnqueueNDRangeKernel = &CountedEnqueue;
    auto job = MakeJob<T>(800, 400, 4, {0, 0, 0, 0});
    Render<T> got;
    {
      VQ::Ocl::ScopedClApi scope(api);
      got = this->RunModes(*job, -1);
    }
    EXPECT_NE(got.console.find("[GPU NON-BLOCK-WISE] proj and blend img1"), std::string::npos);
    EXPECT_NE(got.console.find("[TRY TO USE GPU-NON-BLOCK-WISE OCL]"), std::string::npos);
    expectCpuOutput(got);
  }
}

class CheckAllocProbe : public VQ::Test::Ocl::DeviceTest {};

// The probe passes a committed buffer and fails, with the buffer's name, a null handle, a
// failed creation and a buffer whose first read fails.
TEST_F(CheckAllocProbe, PassesCommittedBuffersAndNamesFailures) {
  bool created = false;
  VQ::Ocl::ClMem buffer(env_->CreateBuffer(CL_MEM_READ_WRITE, 64, created));
  ASSERT_TRUE(created);
  unsigned char staging[8] = {};
  struct Probe {
    const char* name;
    cl_mem buffer;
    bool created, failRead, ok;
  };
  const Probe probes[] = {
      {"committed", buffer.get(), true, false, true},
      {"null_handle", nullptr, true, false, false},
      {"creation_failed", buffer.get(), false, false, false},
      {"read_fails", buffer.get(), true, true, false},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    VQ::Ocl::ClApi api = VQ::Ocl::Cl();
    if (p.failRead) api.EnqueueReadBuffer = &FailingRead;
    VQ::Ocl::ScopedClApi scope(api);
    bool ok = !p.ok;
    const std::string out = CaptureOutput(
        [&] { ok = CheckAlloc(*env_, p.buffer, p.created, p.name, staging, sizeof staging); });
    EXPECT_EQ(ok, p.ok);
    EXPECT_EQ(out, p.ok ? "" : std::string("error in alloc ") + p.name + " \n");
  }
}

}  // namespace
