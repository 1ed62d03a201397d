// The GPU layer executor blends layered renders like the CPU whole-image layer executor; it
// reports its progress, leaves the render to the CPU without a request or after a device
// failure, and gives every OpenCL object back exactly once.
#include "render/executors/gpu/gpu_layers_executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cached_file_image/cfimage_manager.h"
#include "ocl_test_support.h"
#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "oclgpubaseitem/ocl_gpu_base_item.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "platform/tempdir.h"
#include "render/layered/layers_engine.h"
#include "render/pyramid/pyramid_levels.h"
#include "support/temp_dir.h"
#include "tests/render/support/layers_test_support.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VigraPanoRender;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Layers::LayersListener;
using VQ::Test::Layers::MemoryCopy;
using VQ::Test::Layers::SceneLayer;
using VQ::Test::Layers::TwoOverlappingLayers;
using VQ::Test::RenderCpu::SameImage;

template <class T>
struct Blend {
  vigra::BasicImage<vigra::RGBValue<T>> image;
  vigra::BasicImage<T> alpha;
  std::string console;
  bool ok = false;
};

// Overlapping bands of columns, the last one over the left/right join.
template <class T>
std::vector<RenderImage<T>> ThreeLayers(int w, int h) {
  std::vector<RenderImage<T>> layers;
  layers.push_back(SceneLayer<T>(w, h, {0, w / 2, 0, h - 1}));
  layers.push_back(SceneLayer<T>(w, h, {w / 3, w * 5 / 6, h / 8, h - 1}, 1.1));
  layers.push_back(SceneLayer<T>(w, h, {w * 2 / 3, w + w / 8, 0, h * 7 / 8}, 0.9));
  return layers;
}

// One layered render through the engine, with or without the GPU request.
template <class T>
Blend<T> RenderLayers(std::vector<RenderImage<T>>& layers, GpuDeviceInfo* gpu,
                      LayersListener* listener = nullptr) {
  RenderImage<T> out;
  LayersPanoRenderEngine<T> engine(&layers, &out, nullptr, listener, gpu);
  Blend<T> b;
  b.console = CaptureOutput([&] { b.ok = engine.Initialize() && engine.RenderWithFallback(); });
  b.image = MemoryCopy(out.image);
  b.alpha = MemoryCopy(out.alpha);
  return b;
}

bool FileExists(const std::string& path) {
  struct stat s;
  return !path.empty() && ::stat(path.c_str(), &s) == 0 && s.st_size > 0;
}

// The device did the blend: kernels enqueued, the executor's lines, no CPU blend, and the
// kernel cache files of its three programs.
template <class T>
void ExpectGpuBlend(const Blend<T>& got, std::uint64_t enqueuedBefore, int layers,
                    const GpuDeviceInfo& device, const OCLGPUEnv& env) {
  EXPECT_GT(OCLGPUBaseItem::EnqueueCount(), enqueuedBefore);
  EXPECT_NE(got.console.find("GPU_NB prior\n"), std::string::npos) << got.console;
  const std::string last =
      "[GPU NON-BLOCK-WISE LAYERS-BLEND] Upload and blend img" + std::to_string(layers - 1);
  EXPECT_NE(got.console.find(last), std::string::npos) << got.console;
  EXPECT_NE(got.console.find("Read Pano_MASK...\n"), std::string::npos) << got.console;
  EXPECT_EQ(got.console.find("\t Blend the 1th image"), std::string::npos) << got.console;
  for (const char* name :
       {VQ::Ocl::kFillZeroCacheName, VQ::Ocl::kMaskCacheName, VQ::Ocl::kPyramidCacheName})
    EXPECT_TRUE(FileExists(VQ::Ocl::CacheFilePath(device.kernelCacheFolder, env, name))) << name;
}

template <class T>
class GpuLayersRender : public VQ::Test::Ocl::DeviceTest {};
using Depths = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(GpuLayersRender, Depths);

// Working-size mosaic masks (800 x 400 for 1200 x 600 layers), resized on the device.
TYPED_TEST(GpuLayersRender, BlendsLikeTheCpuLayerExecutor) {
  using T = TypeParam;
  const int w = 1200, h = 600;
  std::vector<RenderImage<T>> layers = ThreeLayers<T>(w, h);
  const Blend<T> want = RenderLayers<T>(layers, nullptr);
  ASSERT_TRUE(want.ok) << want.console;
  const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
  const Blend<T> got = RenderLayers<T>(layers, &this->device_);
  ASSERT_TRUE(got.ok) << got.console;
  ExpectGpuBlend(got, enqueued, 3, this->device_, *this->env_);

  ASSERT_EQ(got.alpha.width(), w);
  ASSERT_EQ(got.alpha.height(), h);
  const T full = VQ::Render::FullValue<T>();
  const int step = sizeof(T) == 1 ? 1 : 257;
  // Smooth: covered by both, and no pixel within 8 of an uncovered one (the coverage rim, where
  // the masks' resizes round differently).
  auto smooth = [&](int x, int y) {
    for (int dy = -8; dy <= 8; ++dy)
      for (int dx = -8; dx <= 8; dx += 4) {
        const int yy = std::clamp(y + dy, 0, h - 1), xx = (x + dx + w) % w;
        if (want.alpha(xx, yy) != full || got.alpha(xx, yy) != full) return false;
      }
    return true;
  };
  long covered = 0, alphaDiffers = 0, checked = 0, outside = 0;
  int worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A pixel covered by a layer no mask gives to anyone is marked 1 by the device.
      const bool wantCovered = want.alpha(x, y) == full, gotCovered = got.alpha(x, y) == full;
      covered += wantCovered;
      alphaDiffers += wantCovered != gotCovered;
      if (!smooth(x, y)) continue;
      ++checked;
      int d = 0;
      for (int k = 0; k < 3; ++k)
        d = std::max(d, std::abs(int(got.image(x, y)[k]) - int(want.image(x, y)[k])));
      worst = std::max(worst, d);
      outside += d > 2 * step;
    }
  ASSERT_GT(checked, long(w) * h / 2);
  EXPECT_LE(alphaDiffers, covered / 1000) << "coverage differs at the rim only";
  EXPECT_EQ(outside, 0) << "worst " << worst << " over " << checked << " pixels";
}

// Step 35: 21 and 23 while initialising, then a third and two thirds of a step per layer.
TEST(GpuLayersProgress, TwoLayersReportTheirSteps) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  std::vector<RenderImage8> layers = TwoOverlappingLayers<vigra::UInt8>(240, 120);
  LayersListener listener;
  const Blend<vigra::UInt8> got = RenderLayers<vigra::UInt8>(layers, &device, &listener);
  ASSERT_TRUE(got.ok) << got.console;
  EXPECT_NE(got.console.find("Read Pano_MASK...\n"), std::string::npos) << got.console;
  EXPECT_EQ(listener.reports,
            (std::vector<int>{21, 23, 0, 11, 23, 35, 46, 58, 70, 90, 95, 100}));
}

// A cancellation inside the device blend ends the render: no CPU blend follows.
TEST(GpuLayersProgress, ACancellationDuringTheBlendEndsTheRender) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  std::vector<RenderImage8> layers = TwoOverlappingLayers<vigra::UInt8>(240, 120);
  LayersListener listener(12);  // past initialize's checks, inside layer 0
  std::string text;
  try {
    RenderImage8 out;
    LayersPanoRenderEngine<vigra::UInt8> engine(&layers, &out, nullptr, &listener, &device);
    text = CaptureOutput([&] {
      ASSERT_TRUE(engine.Initialize());
      engine.RenderWithFallback();
    });
    FAIL() << "no cancellation: " << text;
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "LAYER-PanoRender cancelled!");
  }
  EXPECT_EQ(listener.reports, (std::vector<int>{21, 23, 0, 11, 23}));
}

// A damaged cached binary of a program that only later kernels use (the pyramid steps; the
// zero fill comes first) is rebuilt, and the device still blends.
TEST(GpuLayersCache, DamagedBinaryOfALaterProgramIsRebuilt) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  std::vector<RenderImage8> layers = TwoOverlappingLayers<vigra::UInt8>(240, 120);
  // The shared cache (filled now unless other tests did), copied into a private one.
  const Blend<vigra::UInt8> first = RenderLayers<vigra::UInt8>(layers, &device);
  ASSERT_TRUE(first.ok) << first.console;
  VQ::Test::TempDir cache;
  std::filesystem::copy(device.kernelCacheFolder, cache.path(),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
  device.kernelCacheFolder = cache.path() + "/";
  std::string why;
  const auto env = VQ::Test::Ocl::MakeReadyEnv(device, &why);
  ASSERT_TRUE(env) << why;
  const std::string path =
      VQ::Ocl::CacheFilePath(device.kernelCacheFolder, *env, VQ::Ocl::kPyramidCacheName);
  ASSERT_TRUE(FileExists(path)) << path;
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a device binary"; }
  const std::uint64_t builds = OCLProgramSource::BuildCount();
  const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
  const Blend<vigra::UInt8> got = RenderLayers<vigra::UInt8>(layers, &device);
  ASSERT_TRUE(got.ok) << got.console;
  EXPECT_GT(OCLProgramSource::BuildCount(), builds);
  ExpectGpuBlend(got, enqueued, 2, device, *env);
  EXPECT_TRUE(SameImage(got.image, first.image));
}

TEST(GpuLayersRequest, WithoutARequestTheCpuBlends) {
  std::vector<RenderImage8> layers = TwoOverlappingLayers<vigra::UInt8>(240, 120);
  RenderImage8 out;
  LayersPanoRenderEngine<vigra::UInt8> engine(&layers, &out, nullptr, nullptr, nullptr);
  CaptureOutput([&] { ASSERT_TRUE(engine.Initialize()); });
  const std::uint64_t enqueued = OCLGPUBaseItem::EnqueueCount();
  auto e = std::make_unique<GPUNBLayersPanoCreationExecutor<vigra::UInt8>>(
      &engine, &out.image, &out.alpha, nullptr, nullptr);
  bool init = true;
  EXPECT_EQ(CaptureOutput([&] { init = e->initialize(); }), "");
  EXPECT_FALSE(init);
  EXPECT_EQ(e->core().sourceCount(), 0u);  // no kernel file read
  EXPECT_EQ(CaptureOutput([&] { e.reset(); }),
            "Release KBOs of GPUNBLayersPanoCreationExecutor in success!\n");
  const Blend<vigra::UInt8> got = RenderLayers<vigra::UInt8>(layers, nullptr);
  ASSERT_TRUE(got.ok);
  EXPECT_NE(got.console.find("CPU_NB prior\n\t Blend the 1th image\n"), std::string::npos)
      << got.console;
  EXPECT_EQ(OCLGPUBaseItem::EnqueueCount(), enqueued);
}

// ---- Layers out of host memory while the device blends ----

template <class P>
int TilesInMemory(const vigra::CachedFileImage<P>& image) {
  const auto* store = image.GetStore();
  int n = 0;
  for (int t = 0; t < store->TilesAcross() * store->TilesDown(); ++t) n += store->TileInMemory(t);
  return n;
}

int LayerTilesInMemory(const std::vector<RenderImage8>& layers) {
  int n = 0;
  for (const RenderImage8& l : layers) n += TilesInMemory(l.image) + TilesInMemory(l.alpha);
  return n;
}

// On a device in host memory the layers go to their swap files while it blends. Without a
// usable swap folder they cannot: they stay in memory and the blend goes on all the same. Both
// give the same panorama, and the layers keep their pixels.
class GpuLayersHostMemory : public VQ::Test::Ocl::DeviceTest {};

TEST_F(GpuLayersHostMemory, LayersWaitOnDiskWhileTheDeviceBlends) {
  RenderImage8 probeOut;
  std::vector<RenderImage8> probeLayers = TwoOverlappingLayers<vigra::UInt8>(64, 32);
  LayersPanoRenderEngine<vigra::UInt8> probe(&probeLayers, &probeOut, nullptr, nullptr, &device_);
  auto executor = std::make_unique<GPUNBLayersPanoCreationExecutor<vigra::UInt8>>(
      &probe, &probeOut.image, &probeOut.alpha, nullptr, &device_);
  bool inHost = false;
  CaptureOutput([&] {
    inHost = executor->InitOpenCLEnv() && executor->DeviceInHostMemory();
    executor.reset();
  });
  if (!inHost) GTEST_SKIP() << "the device has memory of its own";

  std::vector<RenderImage8> layers = TwoOverlappingLayers<vigra::UInt8>(1200, 300);
  std::vector<vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>> images;
  std::vector<vigra::BasicImage<vigra::UInt8>> alphas;
  for (const RenderImage8& l : layers) {
    images.push_back(MemoryCopy(l.image));
    alphas.push_back(MemoryCopy(l.alpha));
  }
  const int resident = LayerTilesInMemory(layers);
  ASSERT_GT(resident, 0);

  CFImageManager& manager = CFImageManager::Instance();
  VQ::Test::TempDir swap;
  const std::string gone = swap.path() + "/gone";
  ASSERT_TRUE(manager.SetSwapDirectory(gone.c_str()));
  const Blend<vigra::UInt8> kept = RenderLayers<vigra::UInt8>(layers, &device_);
  manager.SetSwapDirectory(VQ::Platform::ProgramTempDir().c_str());
  ASSERT_TRUE(kept.ok) << kept.console;
  EXPECT_EQ(LayerTilesInMemory(layers), resident);

  const Blend<vigra::UInt8> parked = RenderLayers<vigra::UInt8>(layers, &device_);
  ASSERT_TRUE(parked.ok) << parked.console;
  EXPECT_EQ(LayerTilesInMemory(layers), 0);
  EXPECT_NE(parked.console.find("Read Pano_MASK...\n"), std::string::npos) << parked.console;
  EXPECT_TRUE(SameImage(parked.image, kept.image));
  EXPECT_TRUE(SameImage(parked.alpha, kept.alpha));
  for (std::size_t i = 0; i < layers.size(); ++i) {
    EXPECT_TRUE(SameImage(MemoryCopy(layers[i].image), images[i])) << i;
    EXPECT_TRUE(SameImage(MemoryCopy(layers[i].alpha), alphas[i])) << i;
  }
}

// ---- Failures and release, counted through the OpenCL table ----

struct Ledger {
  std::set<void*> live;  // created buffers not yet released
  std::map<void*, int> released;
  int created = 0, twice = 0;
  // The entry that fails, and on which of its calls (1-based; 0 never).
  int failRead = 0, failWrite = 0, failKernel = 0;
  int reads = 0, writes = 0, kernels = 0;
};
Ledger* g_ledger = nullptr;

// The runtime may hand out a released object's address again.
template <class H>
H Born(H h) {
  if (h) g_ledger->released.erase(h);
  return h;
}
cl_program CountingProgramFromSource(cl_context c, cl_uint n, const char** s, const size_t* l,
                                     cl_int* err) {
  return Born(::clCreateProgramWithSource(c, n, s, l, err));
}
cl_program CountingProgramFromBinary(cl_context c, cl_uint n, const cl_device_id* d,
                                     const size_t* l, const unsigned char** b, cl_int* st,
                                     cl_int* err) {
  return Born(::clCreateProgramWithBinary(c, n, d, l, b, st, err));
}
cl_kernel CountingCreateKernel(cl_program p, const char* name, cl_int* err) {
  return Born(::clCreateKernel(p, name, err));
}
cl_context CountingCreateContext(const cl_context_properties* p, cl_device_type t,
                                 void(CL_CALLBACK* f)(const char*, const void*, size_t, void*),
                                 void* u, cl_int* err) {
  return Born(::clCreateContextFromType(p, t, f, u, err));
}
cl_command_queue CountingCreateQueue(cl_context c, cl_device_id d,
                                     cl_command_queue_properties p, cl_int* err) {
  return Born(::clCreateCommandQueue(c, d, p, err));
}

void NoteRelease(void* h) {
  if (++g_ledger->released[h] > 1) ++g_ledger->twice;
  g_ledger->live.erase(h);
}
cl_mem CountingCreateBuffer(cl_context c, cl_mem_flags f, size_t n, void* p, cl_int* err) {
  cl_mem m = ::clCreateBuffer(c, f, n, p, err);
  if (m) {
    ++g_ledger->created;
    g_ledger->live.insert(Born(m));
  }
  return m;
}
cl_int CountingReleaseMem(cl_mem m) {
  NoteRelease(m);
  return ::clReleaseMemObject(m);
}
cl_int CountingReleaseKernel(cl_kernel k) {
  NoteRelease(k);
  return ::clReleaseKernel(k);
}
cl_int CountingReleaseProgram(cl_program p) {
  NoteRelease(p);
  return ::clReleaseProgram(p);
}
cl_int CountingReleaseContext(cl_context c) {
  NoteRelease(c);
  return ::clReleaseContext(c);
}
cl_int CountingReleaseQueue(cl_command_queue q) {
  NoteRelease(q);
  return ::clReleaseCommandQueue(q);
}
cl_int FailingRead(cl_command_queue q, cl_mem m, cl_bool b, size_t o, size_t n, void* p,
                   cl_uint c, const cl_event* l, cl_event* e) {
  if (++g_ledger->reads == g_ledger->failRead) return CL_OUT_OF_RESOURCES;
  return ::clEnqueueReadBuffer(q, m, b, o, n, p, c, l, e);
}
cl_int FailingWrite(cl_command_queue q, cl_mem m, cl_bool b, size_t o, size_t n, const void* p,
                    cl_uint c, const cl_event* l, cl_event* e) {
  if (++g_ledger->writes == g_ledger->failWrite) return CL_OUT_OF_RESOURCES;
  return ::clEnqueueWriteBuffer(q, m, b, o, n, p, c, l, e);
}
cl_int FailingKernel(cl_command_queue q, cl_kernel k, cl_uint d, const size_t* o, const size_t* g,
                     const size_t* l, cl_uint c, const cl_event* w, cl_event* e) {
  if (++g_ledger->kernels == g_ledger->failKernel) return CL_OUT_OF_RESOURCES;
  return ::clEnqueueNDRangeKernel(q, k, d, o, g, l, c, w, e);
}

// The table with every create, release, transfer and enqueue counted in `ledger`.
class ScopedLedger {
 public:
  explicit ScopedLedger(Ledger& ledger) : scope_(Table()) { g_ledger = &ledger; }
  ~ScopedLedger() { g_ledger = nullptr; }

 private:
  static VQ::Ocl::ClApi Table() {
    VQ::Ocl::ClApi api = VQ::Ocl::Cl();
    api.CreateBuffer = &CountingCreateBuffer;
    api.CreateProgramWithSource = &CountingProgramFromSource;
    api.CreateProgramWithBinary = &CountingProgramFromBinary;
    api.CreateKernel = &CountingCreateKernel;
    api.CreateContextFromType = &CountingCreateContext;
    api.CreateCommandQueue = &CountingCreateQueue;
    api.ReleaseMemObject = &CountingReleaseMem;
    api.ReleaseKernel = &CountingReleaseKernel;
    api.ReleaseProgram = &CountingReleaseProgram;
    api.ReleaseContext = &CountingReleaseContext;
    api.ReleaseCommandQueue = &CountingReleaseQueue;
    api.EnqueueReadBuffer = &FailingRead;
    api.EnqueueWriteBuffer = &FailingWrite;
    api.EnqueueNDRangeKernel = &FailingKernel;
    return api;
  }
  VQ::Ocl::ScopedClApi scope_;
};

struct FailureCase {
  const char* name;
  int failRead, failWrite;
  int failKernelAfterInit;  // the enqueue after initialize's zero fills that fails
  const char* line;         // printed by the failing executor, then the CPU blends
};
// Two layers of 240 x 120: the third probe is "m_ds_proj_img_mem"; layer 0 writes its colours,
// alpha and seam mask, so the fourth write is layer 1's colours; layer 0 resizes its seam mask,
// updates the masks and starts its pyramid walk with the mask and image reductions.
const FailureCase kFailures[] = {
    {"ProbeFails", 3, 0, 0,
     "error in alloc m_ds_proj_img_mem \nFAIL TO ALLOC ALL OCL MEM\n\t Blend the 1th image\n"},
    {"UploadFails", 0, 4, 0, "Upload and blend img1\n\t Blend the 1th image\n"},
    {"KernelFailsMidExecute", 0, 0, 4, "Upload and blend img0\nKERNEL EXE COMMAND ERROR!\n"},
};

class GpuLayersFailure : public VQ::Test::Ocl::DeviceTest,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GpuLayersFailure, FallsBackToTheCpuWithACleanOutputAndReleasesAll) {
  const FailureCase& c = GetParam();
  std::vector<RenderImage8> layers = TwoOverlappingLayers<vigra::UInt8>(240, 120);
  const Blend<vigra::UInt8> want = RenderLayers<vigra::UInt8>(layers, nullptr);
  ASSERT_TRUE(want.ok);
  Ledger ledger;
  ledger.failRead = c.failRead;
  ledger.failWrite = c.failWrite;
  // Initialize zeroes the coverage and each level once.
  ledger.failKernel = c.failKernelAfterInit
                          ? 1 + VQ::Render::PanoramaPyramidLevels(240, 120) + c.failKernelAfterInit
                          : 0;
  Blend<vigra::UInt8> got;
  {
    ScopedLedger scope(ledger);
    got = RenderLayers<vigra::UInt8>(layers, &device_);
  }
  ASSERT_TRUE(got.ok) << got.console;
  EXPECT_NE(got.console.find(c.line), std::string::npos) << got.console;
  EXPECT_EQ(got.console.find("Read Pano_MASK"), std::string::npos) << got.console;
  EXPECT_NE(got.console.find("Release OCL Mems of GPUNB_LAYERS in success!\n"), std::string::npos)
      << got.console;
  EXPECT_TRUE(SameImage(got.image, want.image));
  EXPECT_TRUE(SameImage(got.alpha, want.alpha));
  EXPECT_GT(ledger.created, 0);
  EXPECT_TRUE(ledger.live.empty()) << ledger.live.size() << " buffers left";
  EXPECT_EQ(ledger.twice, 0);
}
INSTANTIATE_TEST_SUITE_P(All, GpuLayersFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& i) { return std::string(i.param.name); });

// releaseOpenCL gives back kernels, buffers and the environment; the destructor then frees the
// binaries and finds nothing else to release.
TEST_F(GpuLayersFailure, ReleaseOpenClThenTheDestructorReleaseNothingTwice) {
  std::vector<RenderImage8> layers = TwoOverlappingLayers<vigra::UInt8>(240, 120);
  RenderImage8 out;
  LayersPanoRenderEngine<vigra::UInt8> engine(&layers, &out, nullptr, nullptr, &device_);
  CaptureOutput([&] { ASSERT_TRUE(engine.Initialize()); });
  Ledger ledger;
  ScopedLedger scope(ledger);
  auto e = std::make_unique<GPUNBLayersPanoCreationExecutor<vigra::UInt8>>(
      &engine, &out.image, &out.alpha, nullptr, &device_);
  bool ok = false;
  const std::string ran = CaptureOutput([&] { ok = e->initialize() && e->execute(); });
  ASSERT_TRUE(ok) << ran;
  // Six buffers, the levels, the seam mask.
  EXPECT_EQ(ledger.created, 6 + engine.PyramidLevels() + 1);
  EXPECT_GT(e->DeviceBytes(), 240u * 120u * 4u);
  const std::map<void*, int> before = ledger.released;
  EXPECT_EQ(CaptureOutput([&] { EXPECT_TRUE(e->releaseOpenCL()); }),
            "Release OCL Mems of GPUNB_LAYERS in success!\n");
  EXPECT_TRUE(ledger.live.empty());
  EXPECT_FALSE(e->core().env);
  EXPECT_EQ(e->DeviceBytes(), 0u);
  // Ten kernels with their programs, the buffers, two queues and the context.
  EXPECT_EQ(ledger.released.size() - before.size(),
            std::size_t(10 + 10 + ledger.created + 2 + 1));
  const std::size_t afterRelease = ledger.released.size();
  EXPECT_EQ(CaptureOutput([&] { e.reset(); }),
            "Release KBOs of GPUNBLayersPanoCreationExecutor in success!\n"
            "Release OCL Mems of GPUNB_LAYERS in success!\n");
  EXPECT_EQ(ledger.released.size(), afterRelease);
  EXPECT_EQ(ledger.twice, 0);
}

}  // namespace
