// CPU render executors on one job: ten synthetic 12-megapixel photos (4000 x 3000, taken of the
// procedural world by known cameras in a ring of yaws, given seam masks) into a W x W/2 sphere
// through the render entries, W = 10000 unless --width says otherwise.
//
//   Mode0/8bit/W          the whole-image executor (only up to W = 10000: it holds the render)
//   Mode1/8bit/W          the strip-wise executor, planned for --mem-limit-mb (default 1024)
//   Mode1/16bit/(W/2)     the same in 16 bits at half the width
//   OpenCvMultiBand/8bit/W  OpenCV's multi-band blender on the same projected photos and band
//                         count, as the reference (up to W = 10000; when OpenCV's stitching
//                         module is there)
//   Feather/Mode0/8bit/W, Feather/Mode1/8bit/W  the same job feather-blended (feather width 50)
//                         by the whole-image and the strip-wise feather executor
//   OpenCvFeather/8bit/W  OpenCV's feather blender on the same projected photos, each with the
//                         area its feather weights cover, as the reference (up to W = 10000)
//   Mode3/8bit/W, Mode3/16bit/(W/2)  the strip-wise multi-band executor on the first OpenCL
//                         device (PoCL's CPU device where there is no GPU), against Mode1 above
//
// Counters: s_per_MP (seconds per output megapixel), exec_s_per_MP (the same without the
// director's preparation: the executor's projection and blend; OpenCV runs: with the projection
// of the photos for it), peak_MiB (resident memory during the run,
// reset before it), swap_read_MiB and swap_write_MiB (bytes through read and write calls: the
// cached images' swap traffic), planned_MiB (the memory plan's estimate for the mode; feather
// runs: what the whole-image feather executor allocates, or the strip-wise one's strips), block_MB
// (the strip budget of mode 1), limit_MiB (the memory the mode-1 plan was made for; the run is
// an error when its peak goes above it), psnr_dB (the panorama against the world), levels (of
// the pyramids). Device runs also give transfer_share (the share of the executor's time spent
// packing and moving host-device transfers), device_peak_MiB (the most device memory held at
// once) and device_planned_MiB (the plan's device estimate for the mode; the run is an error
// when the device peak goes more than 1 % above it).
//   Gpu/Mode2/8bit/P/W, Gpu/Mode0/8bit/P/W  P photos (4 and 10) into W = 4000 and 8000: the
//                         whole-image render on the OpenCL device and the CPU whole-image render of
//                         the same job; device_MiB (what the device executor allocated) against
//                         gpu_planned_MiB (the plan's mode-2 device estimate).
// The device runs use the first OpenCL device (PoCL's CPU device when VELQUIN_OPENCL_ALLOW_CPU=1
// admits it) and are skipped with a message when there is none.
// --small renders 400 x 300 photos into 1000 x 500 instead (the CTest smoke run; of the device
// runs only four photos in mode 2). A run whose check fails (render failed, world not shown,
// memory above the limit or the plan) makes the program exit with status 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/render/exec_bench_gpu.h"
#include "bench/render/exec_bench_job.h"
#include "bench/render/exec_bench_opencv.h"
#include "bench/support/run_errors.h"
#include "platform/memory.h"
#include "platform/tempdir.h"
#include "render/director/pano_director.h"
#include "render/entries/pano_render.h"
#include "render/executors/cpu/cpu_nb_executor.h"
#include "render/executors/cpu/feather/cpu_nb_feather_executor.h"
#include "render/executors/gpu/gpu_executors.h"
#include "support/process_memory.h"
#include "tests/render/support/director_test_support.h"

namespace {

bool g_small = false;
int g_width = 10000;
int g_limitMB = 1024;

int PhotoWidth() { return g_small ? 400 : 4000; }
int PhotoHeight() { return g_small ? 300 : 3000; }

template <class T>
bool RenderOnce(vqbench::ExecJob<T>& job, RenderImage<T>& pano, int mode) {
  std::vector<ImageRenderParams> params = job.params;
  PanoOutputParams out = job.output;
  std::vector<MaskImageRef<T>> masks = job.masks;
  if constexpr (sizeof(T) == 1)
    return PanoRender_8bit(job.photos, params, pano, out, nullptr, nullptr,
                           static_cast<uint32_t>(mode), &masks, nullptr);
  else
    return PanoRender_16bit(job.photos, params, pano, out, nullptr, nullptr,
                            static_cast<uint32_t>(mode), &masks, nullptr);
}

// The job feather-blended over the parameter set's default width.
template <class T>
void UseFeather(vqbench::ExecJob<T>& job) {
  job.output.blendMode = 1;
  job.output.featherWidth = 50;
}

// The memory plan of the job for `mode`: its estimate in MiB, the strip budget and the level
// count. A feather job's estimate is its executor's own: the whole-image buffers, or the five
// strips of the strip-wise executor. `prepareSeconds`: the director's preparation.
template <class T>
void Plan(vqbench::ExecJob<T>& job, int mode, double& plannedMiB, int& blockMB, int& levels,
          double& prepareSeconds) {
  std::vector<ImageRenderParams> params = job.params;
  PanoOutputParams out = job.output;
  std::vector<MaskImageRef<T>> masks = job.masks;
  RenderImage<T> pano;
  PanoDirector<T> director(&job.photos, &params, &pano, &out, nullptr, nullptr, mode, &masks,
                           nullptr);
  plannedMiB = -1;
  blockMB = 0;
  levels = 0;
  const auto t0 = std::chrono::steady_clock::now();
  if (!director.Initialize()) return;
  prepareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  blockMB = director.cpuBlockMB;
  levels = director.pyramidLevels;
  uint64_t host = 0, device = 0;
  int block = blockMB;
  director.EstimateModeMemory(mode, block, host, device);
  if (job.output.blendMode == 1 && mode == kRenderModeCpuWhole) {
    VigraPanoRender::CachedCPUNBFBPanoCreationExecutor<T> e(&director, &pano.image, &pano.alpha,
                                                            nullptr);
    host = e.RequiredBytes();
  } else if (job.output.blendMode == 1) {
    const uint64_t w = static_cast<uint64_t>(director.cropWidth);
    const uint64_t rows = std::max<uint64_t>(
        1, std::min<uint64_t>(director.cropHeight,
                              (static_cast<uint64_t>(blockMB) << 20) / sizeof(T) / (3 * w)));
    host = (3 + 1 + 1 + 2 + 6) * sizeof(T) * w * rows;
  }
  plannedMiB = static_cast<double>(host) / (1 << 20);
}

template <class T>
void BM_Render(benchmark::State& state, int mode, int width, bool feather = false) {
  vqbench::ExecJob<T> job = vqbench::MakeExecJob<T>(width, PhotoWidth(), PhotoHeight());
  if (feather) UseFeather(job);
  // The strip-wise mode is planned as on a machine with the memory limit (0: none).
  const int limitMB = mode == kRenderModeCpuStrips ? g_limitMB : 0;
  std::optional<VQ::Test::MemoryFigures> planned;
  if (limitMB > 0) {
    const uint64_t bytes = static_cast<uint64_t>(limitMB) << 20;
    planned.emplace(bytes, bytes);
  }
  double plannedMiB = 0, prepareSeconds = 0;
  int blockMB = 0, levels = 0;
  Plan(job, mode, plannedMiB, blockMB, levels, prepareSeconds);
  RenderImage<T> pano;
  double seconds = 0, peak = 0, read = 0, written = 0;
  bool ok = false;
  for (auto _ : state) {
    pano = RenderImage<T>();
    VQ::Platform::ReleaseFreeHeap();
    double read0 = 0, written0 = 0;
    VQ::Test::ReadWrittenMiB(read0, written0);
    VQ::Test::ResetPeakResident();
    const auto t0 = std::chrono::steady_clock::now();
    ok = RenderOnce(job, pano, mode);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    peak = VQ::Test::PeakResidentKiB() / 1024.0;
    VQ::Test::ReadWrittenMiB(read, written);
    read -= read0;
    written -= written0;
  }
  // The output must be a render of the world: right size, the ring's equator covered, the
  // colours of the world.
  if (!ok || pano.image.width() != width) {
    state.SkipWithError("render failed");
    return;
  }
  double equator = 0;
  const double psnr = vqbench::WorldPsnr(pano, equator);
  const double mp = static_cast<double>(width) * (width / 2) / 1e6;
  state.counters["s_per_MP"] = seconds / mp;
  state.counters["exec_s_per_MP"] = (seconds - prepareSeconds) / mp;
  state.counters["peak_MiB"] = peak;
  state.counters["swap_read_MiB"] = read;
  state.counters["swap_write_MiB"] = written;
  state.counters["planned_MiB"] = plannedMiB;
  state.counters["levels"] = levels;
  state.counters["psnr_dB"] = psnr;
  if (mode == kRenderModeCpuStrips) {
    state.counters["block_MB"] = blockMB;
    state.counters["limit_MiB"] = limitMB;
  }
  if (equator < 0.9) state.SkipWithError("equator not covered");
  else if (psnr < 25) state.SkipWithError("the panorama does not show the world");
  else if (limitMB > 0 && peak > limitMB) state.SkipWithError("peak memory above the limit");
}

// The strip-wise multi-band executor on the device, through the director as the mode loop
// runs it, so that its transfer time can be read.
template <class T>
void BM_RenderGpuStrips(benchmark::State& state, int width) {
  const char* why = nullptr;
  GpuDeviceInfo* gpu = vqbench::BenchGpuDevice(&why);
  if (!gpu) {
    VQ::Bench::EndRunWithoutDevice(state, why);
    return;
  }
  vqbench::ExecJob<T> job = vqbench::MakeExecJob<T>(width, PhotoWidth(), PhotoHeight());
  RenderImage<T> pano;
  double seconds = 0, execSeconds = 0, transfer = 0, peak = 0, devicePeak = 0, planned = 0;
  int levels = 0, blockMB = 0;
  bool ok = false;
  for (auto _ : state) {
    pano = RenderImage<T>();
    VQ::Platform::ReleaseFreeHeap();
    VQ::Test::ResetPeakResident();
    std::vector<ImageRenderParams> params = job.params;
    PanoOutputParams out = job.output;
    std::vector<MaskImageRef<T>> masks = job.masks;
    const auto t0 = std::chrono::steady_clock::now();
    PanoDirector<T> director(&job.photos, &params, &pano, &out, nullptr, gpu,
                             kRenderModeGpuStrips, &masks, nullptr);
    if (!director.Initialize()) break;
    uint64_t host = 0, device = 0;
    blockMB = director.gpuBlockMB;
    int block = blockMB;
    director.EstimateModeMemory(kRenderModeGpuStrips, block, host, device);
    planned = static_cast<double>(device) / (1 << 20);
    levels = director.pyramidLevels;
    const auto t1 = std::chrono::steady_clock::now();
    {
      vqbench::DeviceBytesMeter meter;
      VigraPanoRender::GPUBWPanoCreationExecutor<T> e(&director, &pano.image, &pano.alpha,
                                                      nullptr, gpu);
      ok = e.initialize() && e.execute();
      transfer = e.transferSeconds();
      devicePeak = static_cast<double>(meter.PeakBytes()) / (1 << 20);
    }
    const auto t2 = std::chrono::steady_clock::now();
    seconds = std::chrono::duration<double>(t2 - t0).count();
    execSeconds = std::chrono::duration<double>(t2 - t1).count();
    peak = VQ::Test::PeakResidentKiB() / 1024.0;
  }
  if (!ok || pano.image.width() != width) {
    state.SkipWithError("device render failed");
    return;
  }
  double equator = 0;
  const double psnr = vqbench::WorldPsnr(pano, equator);
  const double mp = static_cast<double>(width) * (width / 2) / 1e6;
  state.counters["s_per_MP"] = seconds / mp;
  state.counters["exec_s_per_MP"] = execSeconds / mp;
  state.counters["transfer_share"] = execSeconds > 0 ? transfer / execSeconds : 0;
  state.counters["peak_MiB"] = peak;
  state.counters["device_peak_MiB"] = devicePeak;
  state.counters["device_planned_MiB"] = planned;
  state.counters["block_MB"] = blockMB;
  state.counters["levels"] = levels;
  state.counters["psnr_dB"] = psnr;
  if (equator < 0.9) state.SkipWithError("equator not covered");
  else if (psnr < 25) state.SkipWithError("the panorama does not show the world");
  else if (devicePeak > planned * 1.01) {
    // The plan counts its strips from the device budget before rounding it to whole MiB, the
    // executor from the rounded budget: a few rows more, well under 1 %.
    static std::string message;
    message = "device memory above the plan's estimate: " + std::to_string(devicePeak) +
              " MiB > " + std::to_string(planned) + " MiB";
    state.SkipWithError(message.c_str());
  }
}

// The whole-image render of `photos` photos on the device (mode 2) or the CPU (mode 0): the
// director's preparation and the executor, timed together.
void BM_Whole(benchmark::State& state, int mode, int photos, int width) {
  using T = vigra::UInt8;
  const char* why = nullptr;
  GpuDeviceInfo* gpu = vqbench::BenchGpuDevice(&why);
  if (!gpu) {
    VQ::Bench::EndRunWithoutDevice(state, why);
    return;
  }
  vqbench::ExecJob<T> job = vqbench::MakeExecJob<T>(width, PhotoWidth(), PhotoHeight(), photos);
  double seconds = 0, peak = 0, deviceMiB = 0, plannedMiB = 0;
  bool ok = false;
  RenderImage<T> pano;
  for (auto _ : state) {
    std::vector<ImageRenderParams> params = job.params;
    PanoOutputParams out = job.output;
    std::vector<MaskImageRef<T>> masks = job.masks;
    pano = RenderImage<T>();
    VQ::Platform::ReleaseFreeHeap();
    VQ::Test::ResetPeakResident();
    const auto t0 = std::chrono::steady_clock::now();
    PanoDirector<T> director(&job.photos, &params, &pano, &out, nullptr, gpu, mode, &masks,
                             nullptr);
    ok = director.Initialize();
    if (ok && mode == kRenderModeGpuWhole) {
      int block = 0;
      uint64_t host = 0, device = 0;
      director.EstimateModeMemory(kRenderModeGpuWhole, block, host, device);
      plannedMiB = static_cast<double>(device) / (1 << 20);
      VigraPanoRender::GPUNBPanoCreationExecutor<T> e(&director, &pano.image, &pano.alpha,
                                                      nullptr, gpu);
      ok = e.initialize() && e.execute();
      deviceMiB = static_cast<double>(e.DeviceBytes()) / (1 << 20);
    } else if (ok) {
      VigraPanoRender::CachedCPUNBPanoCreationExecutor<T> e(&director, &pano.image, &pano.alpha,
                                                            nullptr);
      ok = e.initialize() && e.execute();
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    peak = VQ::Test::PeakResidentKiB() / 1024.0;
  }
  if (!ok || pano.image.width() != width) {
    state.SkipWithError("render failed");
    return;
  }
  double equator = 0;
  const double psnr = vqbench::WorldPsnr(pano, equator);
  state.counters["s"] = seconds;
  state.counters["s_per_MP"] = seconds / (static_cast<double>(width) * (width / 2) / 1e6);
  state.counters["peak_MiB"] = peak;
  state.counters["psnr_dB"] = psnr;
  if (mode == kRenderModeGpuWhole) {
    state.counters["device_MiB"] = deviceMiB;
    state.counters["gpu_planned_MiB"] = plannedMiB;
  }
  if (equator < 0.9) state.SkipWithError("equator not covered");
  else if (psnr < 25) state.SkipWithError("the panorama does not show the world");
}

// An OpenCV blender on the job's photos as the whole-image executors project them: `blend`
// (director) gives its seconds and peak memory, or -1 without OpenCV's stitching module.
template <class Blend>
void BM_OpenCv(benchmark::State& state, int width, bool feather, Blend&& blend) {
  using T = vigra::UInt8;
  vqbench::ExecJob<T> job = vqbench::MakeExecJob<T>(width, PhotoWidth(), PhotoHeight());
  if (feather) UseFeather(job);
  std::vector<ImageRenderParams> params = job.params;
  PanoOutputParams out = job.output;
  std::vector<MaskImageRef<T>> masks = job.masks;
  RenderImage<T> pano;
  PanoDirector<T> director(&job.photos, &params, &pano, &out, nullptr, nullptr,
                           kRenderModeCpuWhole, &masks, nullptr);
  if (!director.Initialize()) {
    state.SkipWithError("director failed");
    return;
  }
  double seconds = 0, peak = 0;
  for (auto _ : state) seconds = blend(director, peak);
  if (seconds < 0) {
    VQ::Bench::SkipRun(state, "built without OpenCV's stitching module");
    return;
  }
  state.counters["s_per_MP"] = seconds / (static_cast<double>(width) * (width / 2) / 1e6);
  state.counters["peak_MiB"] = peak;
  if (!feather) state.counters["levels"] = director.pyramidLevels;
}

void BM_OpenCvMultiBand(benchmark::State& state, int width) {
  BM_OpenCv(state, width, false, [](PanoDirector<vigra::UInt8>& d, double& peak) {
    // OpenCV counts the Laplacian bands below its top level.
    return vqbench::OpenCvMultiBandSeconds(d, d.pyramidLevels - 1, peak);
  });
}

void BM_OpenCvFeather(benchmark::State& state, int width) {
  double projectSeconds = 0;
  BM_OpenCv(state, width, true, [&](PanoDirector<vigra::UInt8>& d, double& peak) {
    return vqbench::OpenCvFeatherSeconds(d, peak, projectSeconds);
  });
  state.counters["exec_s_per_MP"] =
      state.counters["s_per_MP"] + projectSeconds / (static_cast<double>(width) * (width / 2) / 1e6);
}

void Register() {
  const int w = g_small ? 1000 : g_width;
  const std::string size = "/" + std::to_string(w);
  const std::string half = "/" + std::to_string(w / 2);
  auto add = [](const std::string& name, auto&& fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
  };
  // The whole-image modes hold the render in memory: not beyond the default width.
  if (w <= 10000) {
    add("Mode0/8bit" + size,
        [w](benchmark::State& s) { BM_Render<vigra::UInt8>(s, kRenderModeCpuWhole, w); });
  }
  add("Mode1/8bit" + size,
      [w](benchmark::State& s) { BM_Render<vigra::UInt8>(s, kRenderModeCpuStrips, w); });
  add("Mode1/16bit" + half,
      [w](benchmark::State& s) { BM_Render<vigra::UInt16>(s, kRenderModeCpuStrips, w / 2); });
  if (w <= 10000)
    add("OpenCvMultiBand/8bit" + size, [w](benchmark::State& s) { BM_OpenCvMultiBand(s, w); });
  if (w <= 10000) {
    add("Feather/Mode0/8bit" + size, [w](benchmark::State& s) {
      BM_Render<vigra::UInt8>(s, kRenderModeCpuWhole, w, true);
    });
  }
  add("Mode3/8bit" + size,
      [w](benchmark::State& s) { BM_RenderGpuStrips<vigra::UInt8>(s, w); });
  add("Mode3/16bit" + half,
      [w](benchmark::State& s) { BM_RenderGpuStrips<vigra::UInt16>(s, w / 2); });
  add("Feather/Mode1/8bit" + size, [w](benchmark::State& s) {
    BM_Render<vigra::UInt8>(s, kRenderModeCpuStrips, w, true);
  });
  if (w <= 10000)
    add("OpenCvFeather/8bit" + size, [w](benchmark::State& s) { BM_OpenCvFeather(s, w); });
  // The whole-image renders on the device and the CPU, 4 and 10 photos.
  const std::vector<int> widths = g_small ? std::vector<int>{1000} : std::vector<int>{4000, 8000};
  for (const int gw : widths)
    for (const int photos : {4, 10})
      for (const int mode : {kRenderModeGpuWhole, kRenderModeCpuWhole}) {
        if (g_small && (photos != 4 || mode != kRenderModeGpuWhole)) continue;
        add("Gpu/Mode" + std::to_string(mode) + "/8bit/" + std::to_string(photos) + "/" +
                std::to_string(gw),
            [mode, photos, gw](benchmark::State& s) { BM_Whole(s, mode, photos, gw); });
      }
}

bool ParsePositive(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || v <= 0 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) {
      g_small = true;
    } else if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc) {
      if (!ParsePositive(argv[++i], g_width) || g_width % 4 != 0) {
        std::fprintf(stderr, "--width takes a positive multiple of 4\n");
        return 2;
      }
    } else if (std::strcmp(argv[i], "--mem-limit-mb") == 0 && i + 1 < argc) {
      if (!ParsePositive(argv[++i], g_limitMB)) {
        std::fprintf(stderr, "--mem-limit-mb takes a positive number of MiB\n");
        return 2;
      }
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
  Register();
  const int status = VQ::Bench::RunBenchmarksFailingOnErrors();
  benchmark::Shutdown();
  VQ::Platform::RemoveProgramTempDir();
  return status;
}
