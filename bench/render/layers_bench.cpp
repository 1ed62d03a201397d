// The layered render on eight synthetic layers of W x W/2 (W = 8000; the procedural world, each
// layer a band of 80 degrees of longitude around the horizon, cached images):
//
//   MosaicMasks/8bit/W      the mosaic masks as the layered engine computes them (reduction to
//                           800 pixels, pair cuts, repair)
//   LayersWhole/8bit/W      the whole-image layer executor
//   LayersStrips/8bit/W     the strip-wise layer executor (its own 30 MiB strips)
//   LayersGpu/8bit/W        the GPU layer executor on the first OpenCL device (skipped without
//                           one; VELQUIN_OPENCL_ALLOW_CPU=1 admits PoCL's CPU device, where the
//                           figures say little about a GPU)
//   OpenCvMultiBand/8bit/W  OpenCV's multi-band blender given the same layers and blend masks
//                           and band count, as the reference (when the stitching module is there)
//
// Counters: s_per_MP (seconds per output megapixel), peak_MiB (resident memory during the run,
// reset before it; the layers themselves are cached images of the default 256 MiB budget),
// over_budget_MiB (the peak above that budget), growth_MiB (the peak above the resident memory
// at the start of the run), swap_read_MiB and swap_write_MiB (bytes through
// read and write calls), psnr_dB (the blend against the world), levels (of the pyramid),
// device_MiB (device buffers the GPU executor created).
// --small blends layers of 800 x 400 instead (the CTest smoke run). A run whose check fails
// (blend failed, world not shown) makes the program exit with status 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/render/exec_bench_job.h"
#include "bench/render/layers_bench_job.h"
#include "bench/render/layers_bench_opencv.h"
#include "bench/support/run_errors.h"
#include "cached_file_image/cfimage_manager.h"
#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/gpu_startup.h"
#include "platform/memory.h"
#include "platform/tempdir.h"
#include "render/layered/layers_engine.h"
#include "support/process_memory.h"

namespace {

using T = vigra::UInt8;
using VigraPanoRender::LayerExecutorKind;

constexpr int kLayers = 8;
bool g_small = false;

int Width() { return g_small ? 800 : 8000; }

// Built once for all runs (the layers take a while to make), freed before the image store.
std::unique_ptr<vqbench::LayerJob<T>> g_job;

vqbench::LayerJob<T>& Job() {
  if (!g_job) {
    g_job = std::make_unique<vqbench::LayerJob<T>>(vqbench::MakeLayerJob<T>(Width(), kLayers));
    vqbench::ComputeLayerMasks(*g_job);
  }
  return *g_job;
}

// The first usable OpenCL device, its kernel cache in the program's temporary folder; null
// without one.
GpuDeviceInfo* Device() {
  static std::vector<GpuDeviceInfo> devices;
  static bool listed = false;
  if (!listed) {
    listed = true;
    VQ::Ocl::InitGpuDeviceList(devices, VQ::Platform::ProgramTempDir(), VQ_BENCH_KERNEL_APP_DIR);
  }
  return devices.empty() ? nullptr : &devices.front();
}

// Bytes of the device buffers created while a DeviceBytes counter lives.
std::uint64_t g_deviceBytes = 0;
cl_mem CountingCreateBuffer(cl_context c, cl_mem_flags f, size_t n, void* p, cl_int* err) {
  cl_mem m = ::clCreateBuffer(c, f, n, p, err);
  if (m) g_deviceBytes += n;
  return m;
}
class DeviceBytes {
 public:
  DeviceBytes() : scope_(Table()) { g_deviceBytes = 0; }
  double MiB() const { return static_cast<double>(g_deviceBytes) / (1 << 20); }

 private:
  static VQ::Ocl::ClApi Table() {
    VQ::Ocl::ClApi api = VQ::Ocl::Cl();
    api.CreateBuffer = &CountingCreateBuffer;
    return api;
  }
  VQ::Ocl::ScopedClApi scope_;
};

double Budget() {
  return static_cast<double>(CFImageManager::Instance().MemoryBudget()) / (1 << 20);
}

void BM_MosaicMasks(benchmark::State& state) {
  vqbench::LayerJob<T>& job = Job();
  double seconds = 0, peak = 0;
  for (auto _ : state) {
    VQ::Test::ResetPeakResident();
    seconds = vqbench::ComputeLayerMasks(job);
    peak = VQ::Test::PeakResidentKiB() / 1024.0;
  }
  if (seconds < 0 || job.masks.size() != job.layers.size()) {
    state.SkipWithError("the mosaic masks failed");
    return;
  }
  state.counters["s"] = seconds;
  state.counters["peak_MiB"] = peak;
}

void BM_Blend(benchmark::State& state, LayerExecutorKind kind) {
  vqbench::LayerJob<T>& job = Job();
  RenderImage<T> pano;
  GpuDeviceInfo* gpu = nullptr;
  if (kind == LayerExecutorKind::kGpuWhole && !(gpu = Device())) {
    VQ::Bench::EndRunWithoutDevice(state, "no OpenCL device (VELQUIN_OPENCL_ALLOW_CPU=1 admits "
                                          "PoCL's CPU)");
    return;
  }
  double seconds = 0, peak = 0, start = 0, read = 0, written = 0, device = 0;
  int levels = 0;
  bool ok = false;
  for (auto _ : state) {
    pano = RenderImage<T>();
    VQ::Platform::ReleaseFreeHeap();
    DeviceBytes deviceBytes;
    LayersPanoRenderEngine<T> engine(&job.layers, &pano, &job.masks, nullptr, gpu);
    if (!engine.Initialize()) break;
    levels = engine.PyramidLevels();
    // Only the executor under test: the engine moves past the others.
    auto only = [kind](LayerExecutorKind k, LayersPanoRenderEngine<T>& e) {
      return k == kind ? VigraPanoRender::CreateLayersPanoCreationExecutor<T>(k, e)
                       : VigraPanoRender::LayersExecutorPtr<T>();
    };
    double read0 = 0, written0 = 0;
    VQ::Test::ReadWrittenMiB(read0, written0);
    VQ::Test::ResetPeakResident();
    start = VQ::Test::PeakResidentKiB() / 1024.0;
    const auto t0 = std::chrono::steady_clock::now();
    ok = engine.RenderWithFallback(only);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    peak = VQ::Test::PeakResidentKiB() / 1024.0;
    device = deviceBytes.MiB();
    VQ::Test::ReadWrittenMiB(read, written);
    read -= read0;
    written -= written0;
  }
  if (!ok || pano.image.width() != job.width) {
    state.SkipWithError("the layered blend failed");
    return;
  }
  double equator = 0;
  const double psnr = vqbench::WorldPsnr(pano, equator);
  const double mp = static_cast<double>(job.width) * job.height / 1e6;
  state.counters["s_per_MP"] = seconds / mp;
  state.counters["peak_MiB"] = peak;
  state.counters["over_budget_MiB"] = peak - Budget();
  state.counters["growth_MiB"] = peak - start;
  state.counters["swap_read_MiB"] = read;
  state.counters["swap_write_MiB"] = written;
  state.counters["psnr_dB"] = psnr;
  state.counters["levels"] = levels;
  if (gpu) state.counters["device_MiB"] = device;
  if (equator < 0.9) state.SkipWithError("equator not covered");
  else if (psnr < 30) state.SkipWithError("the blend does not show the world");
}

void BM_OpenCv(benchmark::State& state) {
  vqbench::LayerJob<T>& job = Job();
  RenderImage<T> unused;
  LayersPanoRenderEngine<T> engine(&job.layers, &unused, &job.masks, nullptr, nullptr);
  if (!engine.Initialize()) {
    state.SkipWithError("the engine failed");
    return;
  }
  // OpenCV counts the Laplacian bands below its top level.
  const int bands = engine.PyramidLevels() - 1;
  double seconds = 0, peak = 0;
  for (auto _ : state) seconds = vqbench::OpenCvLayerBlendSeconds(job, bands, peak);
  if (seconds < 0) {
    VQ::Bench::SkipRun(state, "built without OpenCV's stitching module");
    return;
  }
  state.counters["s_per_MP"] = seconds / (static_cast<double>(job.width) * job.height / 1e6);
  state.counters["peak_MiB"] = peak;
  state.counters["levels"] = bands + 1;
}

void Register() {
  const std::string size = "/" + std::to_string(Width());
  auto add = [](const std::string& name, auto&& fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
  };
  add("MosaicMasks/8bit" + size, [](benchmark::State& s) { BM_MosaicMasks(s); });
  add("LayersWhole/8bit" + size,
      [](benchmark::State& s) { BM_Blend(s, LayerExecutorKind::kCpuWhole); });
  add("LayersStrips/8bit" + size,
      [](benchmark::State& s) { BM_Blend(s, LayerExecutorKind::kCpuStrips); });
  add("LayersGpu/8bit" + size,
      [](benchmark::State& s) { BM_Blend(s, LayerExecutorKind::kGpuWhole); });
  add("OpenCvMultiBand/8bit" + size, [](benchmark::State& s) { BM_OpenCv(s); });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) g_small = true;
    else args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
  Register();
  const int status = VQ::Bench::RunBenchmarksFailingOnErrors();
  benchmark::Shutdown();
  g_job.reset();
  VQ::Platform::RemoveProgramTempDir();
  return status;
}
