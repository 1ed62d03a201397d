// The whole-image feather GPU executor, run by the mode loop as mode 2: it renders synthetic
// jobs like the CPU whole-image feather executor (mode 0), crops like its own uncropped render,
// takes a single photo straight to the output, stops its sums where the CPU stops them, and a
// failing allocation probe or kernel run hands the job to the next mode with a clean output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "ocl_test_support.h"
#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "oclgpubaseitem/ocl_gpu_base_item.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "render/entries/render_mode_loop.h"
#include "render/executors/cpu/feather/cpu_nb_feather_executor.h"
#include "render/executors/gpu/gpu_executors.h"
#include "tests/render/support/director_test_support.h"
#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/support/split_jobs.h"

namespace {

using namespace VigraPanoRender;
using VQ::Test::RecordingListener;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Exec::CropSpec;
using VQ::Test::Exec::MakeJob;
using VQ::Test::Exec::SceneJob;
using VQ::Test::RenderCpu::ToMemory;

const char kGpuSuccess[] = "[GPU-NON-BLOCK-WISE OCL IN SUCCESS]";
const char kCpuSuccess[] = "[CPU-NON-BLOCK-WISE OMP IN SUCCESS]";

template <class T>
struct Render {
  vigra::BasicImage<vigra::RGBValue<T>> image;
  vigra::BasicImage<T> alpha;
  std::string console;
  std::vector<int> percents;
  bool ok = false;
  bool sumsSaturated = false;  // CPU renders: some colour or weight sum stopped at its maximum
};

template <class T>
std::unique_ptr<SceneJob<T>> FeatherJob(int photos, const CropSpec& crop) {
  auto job = MakeJob<T>(800, 400, photos, crop);
  job->output.blendMode = 1;
  job->output.featherWidth = 50;
  return job;
}

// Every feather weight at full: where photos overlap, the sums pass their type's maximum.
template <class T>
void FullWeights(PanoDirector<T>& d) {
  for (auto& m : d.featherMasks) m = VQ::Render::FullValue<T>();
}

// Replacement OpenCL entries: the first allocation probe read fails, or the second run of the
// feather accumulation (photo 1, in the middle of execute).
struct Injected {
  int accumRuns = 0;
  bool probeFailed = false;
};
Injected g_injected;
const VQ::Ocl::ClApi g_real = VQ::Ocl::Cl();

cl_int FailingProbeRead(cl_command_queue q, cl_mem b, cl_bool blocking, size_t offset, size_t size,
                        void* host, cl_uint n, const cl_event* wait, cl_event* event) {
  if (!g_injected.probeFailed && offset == 0 && size <= 8) {
    g_injected.probeFailed = true;
    return CL_MEM_OBJECT_ALLOCATION_FAILURE;
  }
  return g_real.EnqueueReadBuffer(q, b, blocking, offset, size, host, n, wait, event);
}

cl_int FailingSecondAccum(cl_command_queue q, cl_kernel k, cl_uint dims, const size_t* offset,
                          const size_t* global, const size_t* local, cl_uint n,
                          const cl_event* wait, cl_event* event) {
  char name[128] = {};
  ::clGetKernelInfo(k, CL_KERNEL_FUNCTION_NAME, sizeof name - 1, name, nullptr);
  if (std::string(name).rfind("FeatherBlend_Accum", 0) == 0 && ++g_injected.accumRuns == 2)
    return CL_OUT_OF_RESOURCES;
  return g_real.EnqueueNDRangeKernel(q, k, dims, offset, global, local, n, wait, event);
}

enum class Fault { kNone, kProbe, kKernel };

template <class T>
class GpuNbfbRender : public VQ::Test::Ocl::DeviceTest {
 protected:
  // Mode 0 (the CPU whole-image feather executor) on its own.
  Render<T> Cpu(SceneJob<T>& job, bool fullWeights = false) {
    PanoDirector<T> director = job.MakeDirector();
    CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
    if (fullWeights) FullWeights(director);
    Render<T> r;
    CachedCPUNBFBPanoCreationExecutor<T> e(&director, &job.pano.image, &job.pano.alpha, nullptr);
    r.console = CaptureOutput([&] { r.ok = e.initialize() && e.execute(); });
    const auto top = std::numeric_limits<FeatherSumOf<T>>::max();
    for (int y = 0; y < e.FeatherWeights().height(); ++y)
      for (int x = 0; x < e.FeatherWeights().width(); ++x)
        r.sumsSaturated |= e.FeatherWeights()(x, y) == top || e.FeatherSums()(x, y)[0] == top ||
                           e.FeatherSums()(x, y)[1] == top || e.FeatherSums()(x, y)[2] == top;
    r.image = ToMemory(job.pano.image);
    r.alpha = ToMemory(job.pano.alpha);
    return r;
  }

  // The mode loop with the GPU request, trying mode 2 and then mode 0.
  // `afterInit` changes the job between the director's preparation and the render.
  Render<T> Loop(SceneJob<T>& job, Fault fault = Fault::kNone, bool fullWeights = false,
                 void (*afterInit)(SceneJob<T>&) = nullptr) {
    RecordingListener listener;
    PanoDirector<T> director = job.MakeDirector(&listener);
    CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
    if (fullWeights) FullWeights(director);
    if (afterInit) afterInit(job);
    director.renderGpu = &device_;
    director.renderModes = {2, 0};
    const std::size_t before = listener.reports.size();
    g_injected = Injected{};
    VQ::Ocl::ClApi api = VQ::Ocl::Cl();
    if (fault == Fault::kProbe) api.EnqueueReadBuffer = &FailingProbeRead;
    if (fault == Fault::kKernel) api.EnqueueNDRangeKernel = &FailingSecondAccum;
    Render<T> r;
    {
      VQ::Ocl::ScopedClApi scope(api);
      r.console = CaptureOutput([&] { r.ok = RenderWithModeFallback(director); });
    }
    const std::vector<int> all = listener.reports;
    r.percents.assign(all.begin() + static_cast<long>(before), all.end());
    r.image = ToMemory(job.pano.image);
    r.alpha = ToMemory(job.pano.alpha);
    return r;
  }

  // The device rendered: kernels enqueued, the mode's lines, the programs in the cache.
  void ExpectGpuRan(const Render<T>& r, std::uint64_t enqueuedBefore) {
    EXPECT_TRUE(r.ok) << r.console;
    EXPECT_GT(OCLGPUBaseItem::EnqueueCount(), enqueuedBefore);
    EXPECT_NE(r.console.find("[GPU NON-BLOCK-WISE FEATHER BLEND] proj and blend img0"),
              std::string::npos);
    EXPECT_NE(r.console.find(kGpuSuccess), std::string::npos) << r.console;
    EXPECT_EQ(r.console.find(kCpuSuccess), std::string::npos);
    for (const char* name : {VQ::Ocl::kProjCacheName, VQ::Ocl::kPyramidCacheName,
                             VQ::Ocl::kMaskCacheName, VQ::Ocl::kFillZeroCacheName})
      EXPECT_TRUE(std::filesystem::exists(
          VQ::Ocl::CacheFilePath(device_.kernelCacheFolder, *env_, name)))
          << name;
  }

  // Against the CPU render: alpha equal except at <= 0.1 % rim pixels; colours within 2 levels
  // (2 * 257 at 16 bits) wherever the CPU render is smooth around the pixel.
  void ExpectLikeCpu(const Render<T>& got, const Render<T>& want) {
    ASSERT_EQ(got.alpha.width(), want.alpha.width());
    ASSERT_EQ(got.alpha.height(), want.alpha.height());
    const int w = want.alpha.width(), h = want.alpha.height();
    const long step = sizeof(T) == 1 ? 1 : 257;
    const T full = VQ::Render::FullValue<T>();
    long covered = 0, alphaDiffers = 0, smooth = 0, far = 0, worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        covered += want.alpha(x, y) == full;
        if (got.alpha(x, y) != want.alpha(x, y)) {
          ++alphaDiffers;
          continue;
        }
        if (want.alpha(x, y) != full || x == 0 || y == 0 || x == w - 1 || y == h - 1) continue;
        bool flat = true;
        for (int dy = -1; dy <= 1 && flat; ++dy)
          for (int dx = -1; dx <= 1 && flat; ++dx) {
            if (want.alpha(x + dx, y + dy) != full) flat = false;
            for (int k = 0; k < 3 && flat; ++k)
              flat = std::labs(long(want.image(x + dx, y + dy)[k]) - long(want.image(x, y)[k])) <=
                     3 * step;
          }
        if (!flat) continue;
        ++smooth;
        long d = 0;
        for (int k = 0; k < 3; ++k)
          d = std::max(d, std::labs(long(got.image(x, y)[k]) - long(want.image(x, y)[k])));
        worst = std::max(worst, d);
        far += d > 2 * step;
      }
    ASSERT_GT(covered, long(w) * h / 20);
    EXPECT_LE(alphaDiffers, covered / 1000) << "coverage differs at the rim only";
    EXPECT_GT(smooth, covered / 2);
    EXPECT_EQ(far, 0) << "worst " << worst << " over " << smooth << " smooth pixels";
  }
};

using Depths = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(GpuNbfbRender, Depths);

// Photo 0 excludes its left half through its alpha.
template <class T>
void ExcludeLeftHalf(SceneJob<T>& job) {
  RenderImage<T>& p0 = job.images[0];
  for (int y = 0; y < p0.alpha.height(); ++y)
    for (int x = 0; x < p0.alpha.width() / 2; ++x)
      p0.alpha.PixelRef(x, y) = VQ::Render::FullValue<T>();
  job.params[0].B_Use_Mask = true;
}
// Photo 1 asks for its mask but has a 1 x 1 alpha, which means none. (Set once the director
// has prepared the job: its seam stages read the alpha of a photo that asks for it.)
template <class T>
void OneByOneAlpha(SceneJob<T>& job) {
  job.images[1].alpha.Resize(1, 1, T(0));
  job.params[1].B_Use_Mask = true;
}

TYPED_TEST(GpuNbfbRender, RendersLikeTheCpuFeatherAndCropsLikeItself) {
  using T = TypeParam;
  struct Case {
    const char* name;
    CropSpec crop;
    void (*tweak)(SceneJob<T>&);      // both jobs
    void (*afterInit)(SceneJob<T>&);  // the GPU job, once prepared
  };
  const Case cases[] = {{"Uncropped", {0, 0, 0, 0}, nullptr, nullptr},
                        {"Cropped", {100, 40, 640, 340}, nullptr, nullptr},
                        {"ExclusionMasks", {0, 0, 0, 0}, &ExcludeLeftHalf<T>, &OneByOneAlpha<T>}};
  Render<T> uncropped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cpuJob = FeatherJob<T>(4, c.crop);
    if (c.tweak) c.tweak(*cpuJob);
    const Render<T> want = this->Cpu(*cpuJob);
    ASSERT_TRUE(want.ok) << want.console;
    auto job = FeatherJob<T>(4, c.crop);
    if (c.tweak) c.tweak(*job);
    const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
    const Render<T> got = this->Loop(*job, Fault::kNone, false, c.afterInit);
    this->ExpectGpuRan(got, enqueued);
    this->ExpectLikeCpu(got, want);
    // 21 and 23 from initialize, the photo loop of steps of 15 in thirds, then 100.
    const std::vector<int> reports = {21, 23, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 100};
    EXPECT_EQ(got.percents, reports);
    if (c.tweak) continue;
    if (c.crop.right == 0) {
      uncropped = got;
      continue;
    }
    // The crop sees the weights of the whole canvas: the same pixels as the uncropped render.
    long differs = 0;
    for (int y = 0; y < got.alpha.height(); ++y)
      for (int x = 0; x < got.alpha.width(); ++x)
        differs += got.alpha(x, y) != uncropped.alpha(x + c.crop.left, y + c.crop.top) ||
                   got.image(x, y) != uncropped.image(x + c.crop.left, y + c.crop.top);
    EXPECT_EQ(differs, 0);
  }
}

// Forty photos round the horizon: steps of 2 would carry the loop past 100, so its reports stop
// at 99 until the final 100.
TYPED_TEST(GpuNbfbRender, ManyPhotosKeepTheLoopBelowTheFinalReport) {
  using T = TypeParam;
  const int photos = 40;
  SceneJob<T> job(400, 200);
  job.output.blendMode = 1;
  job.output.featherWidth = 50;
  for (int i = 0; i < photos; ++i) job.AddPhoto(-180.0 + 9.0 * i, 0, 30, 64, 48);
  job.SplitMasks([&](double lon, double) {
    return std::clamp(static_cast<int>(std::floor((lon + 184.5) / 9.0)) % photos, 0, photos - 1);
  });
  const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
  const Render<T> got = this->Loop(job);
  this->ExpectGpuRan(got, enqueued);
  ASSERT_GE(got.percents.size(), std::size_t(3 + photos));
  EXPECT_EQ(got.percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(got.percents.begin(), got.percents.end()));
  EXPECT_EQ(got.percents[got.percents.size() - 2], 99);
  for (std::size_t k = 0; k + 1 < got.percents.size(); ++k) EXPECT_LE(got.percents[k], 99);
}

TYPED_TEST(GpuNbfbRender, OnePhotoGoesStraightToTheOutput) {
  using T = TypeParam;
  auto cpuJob = FeatherJob<T>(1, {0, 0, 0, 0});
  const Render<T> want = this->Cpu(*cpuJob);
  ASSERT_TRUE(want.ok) << want.console;
  auto job = FeatherJob<T>(1, {0, 0, 0, 0});
  const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
  const Render<T> got = this->Loop(*job);
  this->ExpectGpuRan(got, enqueued);
  this->ExpectLikeCpu(got, want);
  EXPECT_EQ(got.percents, (std::vector<int>{21, 23, 25, 100}));
  EXPECT_EQ(got.console.find("normalisation"), std::string::npos);
}

// One photo needs only its source, the projected image and its mask on the device (and the
// canvas mask of a cropped render); more photos add the sums, the feather mask and the
// working mask. The release leaves nothing for the destructor to give back a second time.
TYPED_TEST(GpuNbfbRender, DeviceBuffersFollowThePhotosAndTheCrop) {
  using T = TypeParam;
  struct Case {
    int photos;
    bool cropped;
    int buffers;
  };
  const Case cases[] = {{1, false, 3}, {1, true, 4}, {4, false, 6}, {4, true, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.photos << " photos, cropped " << c.cropped);
    const CropSpec crop = c.cropped ? CropSpec{100, 40, 640, 340} : CropSpec{0, 0, 0, 0};
    auto job = FeatherJob<T>(c.photos, crop);
    PanoDirector<T> d = job->MakeDirector();
    CaptureOutput([&] { ASSERT_TRUE(d.Initialize()); });
    auto e = std::make_unique<GPUNBFBPanoCreationExecutor<T>>(&d, &job->pano.image,
                                                               &job->pano.alpha, nullptr,
                                                               &this->device_);
    bool ok = false;
    CaptureOutput([&] { ok = e->initialize(); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(e->DeviceBufferCount(), c.buffers);
    EXPECT_EQ(e->Progress(), 25);
    const std::string released = CaptureOutput([&] { EXPECT_TRUE(e->releaseOpenCL()); });
    EXPECT_EQ(e->DeviceBufferCount(), 0);
    EXPECT_FALSE(e->core().env);
    EXPECT_EQ(released,
              "Release OCL Impls of GPUNBFB in success!\n"
              "Release OCL Mems of GPUNBFB in success!\n");
    CaptureOutput([&] { e.reset(); });
  }
}

TYPED_TEST(GpuNbfbRender, SumsStopAtTheirMaximumAsOnTheCpu) {
  using T = TypeParam;
  auto cpuJob = FeatherJob<T>(4, {0, 0, 0, 0});
  const Render<T> want = this->Cpu(*cpuJob, true);
  ASSERT_TRUE(want.ok) << want.console;
  ASSERT_TRUE(want.sumsSaturated) << "the job must drive the sums to their maximum";
  auto job = FeatherJob<T>(4, {0, 0, 0, 0});
  const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
  const Render<T> got = this->Loop(*job, Fault::kNone, true);
  this->ExpectGpuRan(got, enqueued);
  this->ExpectLikeCpu(got, want);
}

TYPED_TEST(GpuNbfbRender, DeviceFailuresFallBackToTheCpuWithACleanOutput) {
  using T = TypeParam;
  auto cpuJob = FeatherJob<T>(4, {0, 0, 0, 0});
  const Render<T> want = this->Cpu(*cpuJob);
  ASSERT_TRUE(want.ok) << want.console;
  struct Case {
    const char* name;
    Fault fault;
    const char* line;
  };
  const Case cases[] = {
      {"ProbeFails", Fault::kProbe, "error in alloc m_org_img_mem"},
      {"AccumulationFailsAtPhoto1", Fault::kKernel,
       "[GPU NON-BLOCK-WISE FEATHER BLEND] img1 failed on the device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto job = FeatherJob<T>(4, {0, 0, 0, 0});
    const Render<T> got = this->Loop(*job, c.fault);
    ASSERT_TRUE(got.ok) << got.console;
    EXPECT_NE(got.console.find(c.line), std::string::npos) << got.console;
    EXPECT_EQ(got.console.find(kGpuSuccess), std::string::npos);
    EXPECT_NE(got.console.find(kCpuSuccess), std::string::npos);
    if (c.fault == Fault::kKernel) {
      EXPECT_EQ(g_injected.accumRuns, 2);
    }
    // Exactly the CPU render: nothing of the failed attempt shows.
    long differs = 0;
    for (int y = 0; y < want.alpha.height(); ++y)
      for (int x = 0; x < want.alpha.width(); ++x)
        differs += got.alpha(x, y) != want.alpha(x, y) || got.image(x, y) != want.image(x, y);
    EXPECT_EQ(differs, 0);
  }
}

// A cancellation during the photo loop ends the render; no other mode is tried.
TYPED_TEST(GpuNbfbRender, CancellationInThePhotoLoopEndsTheRender) {
  using T = TypeParam;
  auto job = FeatherJob<T>(4, {0, 0, 0, 0});
  RecordingListener listener(40);
  PanoDirector<T> director = job->MakeDirector(&listener);
  CaptureOutput([&] { ASSERT_TRUE(director.Initialize()); });
  director.renderGpu = &this->device_;
  director.renderModes = {2, 0};
  std::string console;
  try {
    console = CaptureOutput([&] { RenderWithModeFallback(director); });
    ADD_FAILURE() << "the render went on";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "PanoRender cancelled!");
  }
  EXPECT_EQ(listener.reports.back(), 40);
  EXPECT_EQ(std::count(listener.reports.begin(), listener.reports.end(), 21), 1)
      << "no second mode";
}

}  // namespace
