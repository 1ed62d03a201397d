// The GPU video panorama engines on the first OpenCL device (PoCL's CPU device when
// VELQUIN_OPENCL_ALLOW_CPU=1 admits it): four 640 x 480 frames of the procedural world into a
// 2048 x 1024 panorama per frame set, against the CPU whole-image executors on the same frames
// in the same run.
//
//   Video/MultiBand/RGBA/sync|async   the multi-band engine
//   Video/Feather/RGBA|YUV/sync|async the feather engine, RGBA frames or I420 frames and output
//   Cpu/MultiBand, Cpu/Feather        the CPU whole-image executors, one frame set per iteration
//                                     (the director prepared once, like the engines')
//   Video/Initialize/first|second     Initialize of a new multi-band engine with an empty
//                                     binary cache, then of another one over the filled cache
//   Video2/MultiBand/RGBA             the second-generation engine with its own seams; also
//                                     first_gen_fps (the first generation on the same frames,
//                                     timed in the same run) and fps_ratio
//   Video2/Director/FullApply         the director's Apply after new records for every camera:
//                                     four cameras projected at 800 x 400 and their seams cut
//   Video2/Director/OneCameraApply    Apply after one changed camera; share_of_full is its time
//                                     over a full Apply's, timed in the same run, and
//                                     seam_camera_share_of_full that of a camera whose box
//                                     spans the 0/360 seam
//
// Counters: fps (frame sets per second), s_per_frame; engines also device_MiB (what the engine
// allocated), formula_MiB (its buffer formula: the run is an error when they differ) and
// runtime_MiB (what the runtime was asked for). Initialize: first_s, second_s and speedup (the
// second run after the first). A frame whose render fails is an error, and so is an engine
// panorama that does not show the world (PSNR below 25 dB); the program then exits with 1.
// --small renders 4 x 320 x 240 into 1024 x 512 (the CTest smoke run).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/render/exec_bench_gpu.h"
#include "bench/render/exec_bench_job.h"
#include "platform/tempdir.h"
#include "render/director/pano_director.h"
#include "render/executors/cpu/cpu_nb_executor.h"
#include "render/executors/cpu/feather/cpu_nb_feather_executor.h"
#include "render/pixels/region_copy.h"
#include "render/video/feather_video_engine.h"
#include "render/video/multiband_video_engine.h"
#include "render/video/yuv_frames.h"
#include "render/video2/multiband_video_engine2.h"
#include "render/video2/pano_creation_director2.h"

namespace {

using zedadudazev::PanoRender::GPUVideoPanorama_8bit_EngineImpls;
using zedadudazev::PanoRender::GPUVideoPanorama_8bit_EngineImpls2;
using zedadudazev::PanoRender::PanoCreationDirector2;
using zedadudazev::PanoRender::GPUVideoPanorama_8bit_FB_EngineImpls;
using zedadudazev::PanoRender::VideoEngineOptions;
using Bytes = std::vector<unsigned char>;

bool g_small = false;
bool g_failed = false;

void Fail(benchmark::State& st, const char* why) {
  g_failed = true;
  st.SkipWithError(why);
}

// The job and its frames as the host holds them: RGBA and I420.
struct Rig {
  vqbench::ExecJob<vigra::UInt8> job;
  std::vector<Bytes> rgba, yuv;
  int width = 0, height = 0;
};

// Dropped before the program ends, while the image store still stands.
std::unique_ptr<Rig> g_rigs[2];

Rig& TheRig(int blendMode) {
  std::unique_ptr<Rig>& rig = g_rigs[blendMode];
  if (rig) return *rig;
  rig = std::make_unique<Rig>();
  const int w = g_small ? 320 : 640, h = g_small ? 240 : 480;
  rig->job = vqbench::MakeExecJob<vigra::UInt8>(g_small ? 1024 : 2048, w, h, 4);
  rig->job.output.blendMode = blendMode;
  rig->job.output.featherWidth = 50;
  rig->width = w;
  rig->height = h;
  for (const RenderImage8& photo : rig->job.photos) {
    vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> img(w, h);
    const IntRect all{0, 0, w - 1, h - 1};
    CopyCachedRectToImage(photo.image, img, all, all);
    Bytes f(std::size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) f[(std::size_t(y) * w + x) * 4 + c] = img(x, y)[c];
    Bytes y(VQ::Video::I420Bytes(w, h));
    VQ::Video::RgbaToI420(f.data(), w, h, y.data());
    rig->rgba.push_back(std::move(f));
    rig->yuv.push_back(std::move(y));
  }
  return *rig;
}

VQ::Video::VideoRig Inputs(Rig& rig) {
  return VQ::Video::VideoRig{&rig.job.photos, &rig.job.params, &rig.job.output, &rig.job.masks};
}

std::vector<const unsigned char*> Pointers(const std::vector<Bytes>& frames) {
  std::vector<const unsigned char*> p;
  for (const Bytes& f : frames) p.push_back(f.data());
  return p;
}

// PSNR (dB) of an RGBA panorama against the world, through the job benchmark's measure.
double Psnr(const Bytes& rgba, int W, int H) {
  RenderImage8 pano;
  vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> img(W, H);
  vigra::BasicImage<vigra::UInt8> alpha(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const unsigned char* p = &rgba[(std::size_t(y) * W + x) * 4];
      img(x, y) = vigra::RGBValue<vigra::UInt8>(p[0], p[1], p[2]);
      alpha(x, y) = p[3] == 255 ? 255 : 0;
    }
  pano.image.Resize(W, H, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
  pano.alpha.Resize(W, H, 0);
  const IntRect all{0, 0, W - 1, H - 1};
  CopyImageRectToCached(img, pano.image, all, all);
  CopyImageRectToCached(alpha, pano.alpha, all, all);
  double equator = 0;
  return vqbench::WorldPsnr(pano, equator);
}

// The engine's buffers as its plan lists them, bytes.
std::uint64_t MultiBandFormula(const GPUVideoPanorama_8bit_EngineImpls& e, const Rig& rig) {
  const PanoDirector<vigra::UInt8>& d = e.director();
  const std::uint64_t W = d.cropWidth, H = d.cropHeight, Wh = (W + 1) / 2, Hh = (H + 1) / 2;
  std::uint64_t b = std::uint64_t(rig.width) * rig.height * 4 + 104 + W * H * 5 + 800 * 400 +
                    Wh * Hh * 5 + 2 * W * H;
  for (int l = 0; l < d.pyramidLevels; ++l) b += std::uint64_t(d.levelWidths[l]) * d.levelHeights[l] * 8;
  return b;
}

std::uint64_t FeatherFormula(const GPUVideoPanorama_8bit_FB_EngineImpls& e, const Rig& rig) {
  const std::uint64_t W = e.outputWidth(), H = e.outputHeight(),
                      S = std::uint64_t(rig.width) * rig.height;
  std::uint64_t b = S * 4 + 104 + W * H * 5 + W * H * 9 + 800 * 400;
  if (e.yuvMode()) b += S * 3 / 2 + W * H * 3 / 2;
  return b;
}

template <class Engine, class Formula>
void RunEngine(benchmark::State& st, Engine& engine, Rig& rig, bool yuv, const Formula& formula) {
  const int W = engine.outputWidth(), H = engine.outputHeight();
  Bytes out(yuv ? VQ::Video::I420Bytes(W, H) : std::size_t(W) * H * 4);
  const auto frames = Pointers(yuv ? rig.yuv : rig.rgba);
  // The first frame compiles the runtime's kernels; it is not timed.
  if (!engine.RenderFrame(frames, out.data())) return Fail(st, "render failed");
  if (!yuv && Psnr(out, W, H) < 25) return Fail(st, "the panorama does not show the world");
  for (auto _ : st)
    if (!engine.RenderFrame(frames, out.data())) return Fail(st, "render failed");
  const std::uint64_t want = formula(engine, rig);
  if (engine.deviceBytes() != want) return Fail(st, "device memory differs from the formula");
  st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
  st.counters["device_MiB"] = double(engine.deviceBytes()) / (1 << 20);
  st.counters["formula_MiB"] = double(want) / (1 << 20);
}

VideoEngineOptions Options(GpuDeviceInfo* device, bool async) {
  VideoEngineOptions o;
  o.gpuRequest = device;
  o.asyncMode = async;
  return o;
}

void BM_VideoMultiBand(benchmark::State& st, bool async) {
  const char* why = nullptr;
  GpuDeviceInfo* device = vqbench::BenchGpuDevice(&why);
  if (!device) return Fail(st, why);
  Rig& rig = TheRig(0);
  vqbench::DeviceBytesMeter meter;
  GPUVideoPanorama_8bit_EngineImpls engine(Inputs(rig), Options(device, async));
  if (!engine.Initialize()) return Fail(st, "initialize failed");
  RunEngine(st, engine, rig, false, MultiBandFormula);
  st.counters["runtime_MiB"] = double(meter.TotalBytes()) / (1 << 20);
  engine.Release();
}

void BM_VideoFeather(benchmark::State& st, bool yuv, bool async) {
  const char* why = nullptr;
  GpuDeviceInfo* device = vqbench::BenchGpuDevice(&why);
  if (!device) return Fail(st, why);
  Rig& rig = TheRig(1);
  vqbench::DeviceBytesMeter meter;
  GPUVideoPanorama_8bit_FB_EngineImpls engine(Inputs(rig), Options(device, async),
                                               yuv ? GPUVideoPanorama_8bit_FB_EngineImpls::kYuvFrames : 0);
  if (!engine.Initialize()) return Fail(st, "initialize failed");
  RunEngine(st, engine, rig, yuv, FeatherFormula);
  st.counters["runtime_MiB"] = double(meter.TotalBytes()) / (1 << 20);
  engine.Release();
}

// The CPU whole-image executor of the blend mode, one frame set per iteration.
void BM_Cpu(benchmark::State& st, int blendMode) {
  using namespace VigraPanoRender;
  Rig& rig = TheRig(blendMode);
  RenderImage8 pano;
  PanoDirector<vigra::UInt8> d(&rig.job.photos, &rig.job.params, &pano, &rig.job.output, nullptr,
                               nullptr, -1, &rig.job.masks, nullptr);
  if (!d.Initialize()) return Fail(st, "director failed");
  for (auto _ : st) {
    bool ok;
    if (blendMode == 1) {
      CachedCPUNBFBPanoCreationExecutor<vigra::UInt8> e(&d, &pano.image, &pano.alpha, nullptr);
      ok = e.initialize() && e.execute();
    } else {
      CachedCPUNBPanoCreationExecutor<vigra::UInt8> e(&d, &pano.image, &pano.alpha, nullptr);
      ok = e.initialize() && e.execute();
    }
    if (!ok) return Fail(st, "render failed");
  }
  st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}

// Initialize over an empty binary cache, then over the one it filled.
void BM_Initialize(benchmark::State& st) {
  const char* why = nullptr;
  GpuDeviceInfo* device = vqbench::BenchGpuDevice(&why);
  if (!device) return Fail(st, why);
  Rig& rig = TheRig(0);
  double first = 0, second = 0;
  int runs = 0;
  for (auto _ : st) {
    const std::string cache =
        VQ::Platform::ProgramTempDir() + "/init-cache-" + std::to_string(runs++) + "/";
    double seconds[2];
    for (int k = 0; k < 2; ++k) {
      VideoEngineOptions o = Options(device, false);
      o.kernelCacheFolder = cache;
      GPUVideoPanorama_8bit_EngineImpls engine(Inputs(rig), o);
      const auto t0 = std::chrono::steady_clock::now();
      if (!engine.Initialize()) return Fail(st, "initialize failed");
      seconds[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    first += seconds[0];
    second += seconds[1];
  }
  st.counters["first_s"] = first / runs;
  st.counters["second_s"] = second / runs;
  st.counters["speedup"] = second > 0 ? first / second : 0;
}

// Standard output goes nowhere while it lives: the second-generation engine and its director
// log every Apply.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = ::dup(::fileno(stdout));
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, ::fileno(stdout));
      ::close(null);
    }
  }
  ~QuietStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      ::dup2(saved_, ::fileno(stdout));
      ::close(saved_);
    }
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_ = -1;
};

double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Video2MultiBand(benchmark::State& st) {
  const char* why = nullptr;
  GpuDeviceInfo* device = vqbench::BenchGpuDevice(&why);
  if (!device) return Fail(st, why);
  Rig& rig = TheRig(0);
  const auto frames = Pointers(rig.rgba);
  GPUVideoPanorama_8bit_EngineImpls2 engine(device);
  Bytes out;
  int W = 0, H = 0;
  {
    QuietStdout quiet;
    if (!engine.SetRenderParams(rig.job.params) || !engine.SetOutputParams(rig.job.output) ||
        !engine.SetFrames(frames, rig.width, rig.height, true) || !engine.Apply())
      return Fail(st, "apply failed");
    W = engine.director().cropWidth();
    H = engine.director().cropHeight();
    out.resize(std::size_t(W) * H * 4);
    // The first frame compiles the runtime's kernels; it is not timed.
    if (!engine.RenderFrame(out.data())) return Fail(st, "render failed");
  }
  if (Psnr(out, W, H) < 25) return Fail(st, "the panorama does not show the world");
  long rendered = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : st) {
    if (!engine.RenderFrame(out.data())) return Fail(st, "render failed");
    ++rendered;
  }
  const double fps = rendered / std::max(SecondsSince(t0), 1e-9);

  // The first generation on the same frames, as many frames, timed here.
  double firstFps = 0;
  {
    QuietStdout quiet;
    GPUVideoPanorama_8bit_EngineImpls first(Inputs(rig), Options(device, false));
    if (!first.Initialize() || !first.RenderFrame(frames, out.data()))
      return Fail(st, "first generation failed");
    const long n = std::max(rendered, 2L);
    const auto t1 = std::chrono::steady_clock::now();
    for (long k = 0; k < n; ++k)
      if (!first.RenderFrame(frames, out.data())) return Fail(st, "first generation failed");
    firstFps = n / std::max(SecondsSince(t1), 1e-9);
  }
  st.counters["fps"] = fps;
  st.counters["first_gen_fps"] = firstFps;
  st.counters["fps_ratio"] = firstFps > 0 ? fps / firstFps : 0;
  st.counters["device_MiB"] = double(engine.deviceBytes()) / (1 << 20);
}

// A director over the rig with everything applied once; false when that fails.
bool AppliedDirector(PanoCreationDirector2& d, Rig& rig) {
  QuietStdout quiet;
  return d.SetRenderParams(rig.job.params) && d.SetOutputParams(rig.job.output) &&
         d.SetFrames(Pointers(rig.rgba)) && d.Apply();
}

// Seconds of `count` Applys after new records for every camera.
double FullApplySeconds(PanoCreationDirector2& d, Rig& rig, int count, bool& ok) {
  QuietStdout quiet;
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < count && ok; ++k) ok = d.SetRenderParams(rig.job.params) && d.Apply();
  return SecondsSince(t0);
}

void BM_Video2FullApply(benchmark::State& st) {
  Rig& rig = TheRig(0);
  PanoCreationDirector2 d;
  if (!AppliedDirector(d, rig)) return Fail(st, "apply failed");
  for (auto _ : st) {
    bool ok = true;
    FullApplySeconds(d, rig, 1, ok);
    if (!ok) return Fail(st, "apply failed");
  }
  st.counters["working_w"] = d.workingWidth();
  st.counters["working_h"] = d.workingHeight();
  st.counters["cameras"] = d.imageCount();
}

// Seconds of `count` Applys after camera k's record was given again.
double OneCameraSeconds(PanoCreationDirector2& d, Rig& rig, int k, int count, bool& ok) {
  QuietStdout quiet;
  const auto t0 = std::chrono::steady_clock::now();
  for (int c = 0; c < count && ok; ++c) ok = d.SetRenderParamsAt(rig.job.params[k], k) && d.Apply();
  return SecondsSince(t0);
}

void BM_Video2OneCameraApply(benchmark::State& st) {
  Rig& rig = TheRig(0);
  PanoCreationDirector2 d;
  if (!AppliedDirector(d, rig)) return Fail(st, "apply failed");
  // Camera 1 looks between the others; camera 0's box spans the 0/360 seam, so its pair with
  // the last camera is cut over the panorama's whole width.
  long applied = 0;
  double seconds = 0;
  for (auto _ : st) {
    bool ok = true;
    seconds += OneCameraSeconds(d, rig, 1, 1, ok);
    if (!ok) return Fail(st, "apply failed");
    ++applied;
  }
  bool ok = true;
  const int count = int(std::max(2L, std::min(applied, 10L)));
  const double full = FullApplySeconds(d, rig, count, ok) / count;
  const double seam = OneCameraSeconds(d, rig, 0, count, ok) / count;
  if (!ok) return Fail(st, "apply failed");
  st.counters["share_of_full"] = full > 0 ? (seconds / applied) / full : 0;
  st.counters["seam_camera_share_of_full"] = full > 0 ? seam / full : 0;
  st.counters["full_apply_ms"] = full * 1e3;
  st.counters["pairs_cut"] = d.pairsCut();
}

void Register() {
  auto reg = [](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->UseRealTime()->Unit(benchmark::kMillisecond);
  };
  benchmark::RegisterBenchmark("Video/Initialize/first|second", BM_Initialize)
      ->UseRealTime()
      ->Unit(benchmark::kSecond)
      ->Iterations(1);
  for (bool async : {false, true}) {
    const std::string mode = async ? "async" : "sync";
    reg("Video/MultiBand/RGBA/" + mode, [async](benchmark::State& s) { BM_VideoMultiBand(s, async); });
    for (bool yuv : {false, true})
      reg(std::string("Video/Feather/") + (yuv ? "YUV/" : "RGBA/") + mode,
          [yuv, async](benchmark::State& s) { BM_VideoFeather(s, yuv, async); });
  }
  reg("Video2/MultiBand/RGBA", BM_Video2MultiBand);
  reg("Video2/Director/FullApply", BM_Video2FullApply);
  reg("Video2/Director/OneCameraApply", BM_Video2OneCameraApply);
  reg("Cpu/MultiBand", [](benchmark::State& s) { BM_Cpu(s, 0); });
  reg("Cpu/Feather", [](benchmark::State& s) { BM_Cpu(s, 1); });
}

}  // namespace

int main(int argc, char** argv) {
  // The first Initialize pays what a new machine pays: no program the runtime cached before.
  ::setenv("POCL_KERNEL_CACHE", "0", 0);
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0)
      g_small = true;
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& rig : g_rigs) rig.reset();
  VQ::Platform::RemoveProgramTempDir();
  return g_failed ? 1 : 0;
}
