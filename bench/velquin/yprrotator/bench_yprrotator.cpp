// The panorama rotations at the preview's and the output's sizes:
// - the CPU preview rotation of a 4096 x 2048 RGBA panorama at 1 and 8 OpenMP threads;
// - one drag step of the drag rotation (2048 x 1024 preview, CPU rotator, 8 threads);
// - the OpenCL rotator on the first device (PoCL's CPU device under VELQUIN_OPENCL_ALLOW_CPU=1)
//   at 4096 x 2048, after its first build;
// - RotateSphericalPanoRGB8 of a cached 16000 x 8000 panorama under the default cache budget,
//   with the peak resident memory of the rotation (VmHWM, reset before it).
// Each case checks its output before it is timed. Nothing is judged by time. --small runs the
// same cases at 512 x 256 (drag 256 x 128, cached 1600 x 800) for the smoke run; any case
// that cannot run makes the program exit with 1.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/peak_rss.h"
#include "cached_file_image/cachedfileimage.h"
#include "oclgpubaseitem/gpu_devices.h"
#include "platform/files.h"
#include "platform/tempdir.h"
#include "rotation_fixtures.h"
#include "velquin/ypr/drag_pano_rotate4vq.h"
#include "velquin/yprrotator/cached_pano_rotation.h"
#include "velquin/yprrotator/pano_rotator.h"

namespace {

using Rgb8 = vigra::RGBValue<vigra::UInt8>;
using VQ::Test::Matrix9;
using VQ::Test::Rgba;

int g_previewWidth = 4096;
int g_dragWidth = 2048;
int g_cachedWidth = 16000;
bool g_failed = false;
std::string g_runDir;

void Fail(benchmark::State& state, const std::string& why) {
  g_failed = true;
  state.SkipWithError(why.c_str());
}

// The rotations print their progress; a benchmark's output keeps only the results.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    std::FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), 1);
    std::fclose(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

const Matrix9& Turn() {
  static const Matrix9 m = VQ::Test::YawPitchRoll(31.0, 22.0, -13.0);
  return m;
}

// The output within one step of the plain double-precision rule (row 0, the pole, aside). The
// pictures change slowly: near the poles single precision places a sample a few hundredths of
// a pixel off, which noise would turn into large differences.
bool LooksRotated(const Rgba& source, const Rgba& out, int w, int h, std::string* why) {
  const Rgba plain = VQ::Test::ReferenceRotate(source, w, h, Turn());
  std::string where;
  const int d = VQ::Test::MaxChannelDifference(out, plain, w, h, false, &where, 1);
  if (d <= 1) return true;
  *why = "wrong output at " + where;
  return false;
}

void BM_CpuRotation(benchmark::State& state) {
  const int threads = int(state.range(0)), w = g_previewWidth, h = w / 2;
  omp_set_num_threads(threads);
  const Rgba source = VQ::Test::SmoothPanorama(w, h);
  Rgba out(source);
  auto rotator = vq::CreatePanoRotator(nullptr, w, h);
  QuietStdout quiet;
  if (!rotator->SetSource(source.data(), w, h) || !rotator->SetRotation(Turn().data()) ||
      !rotator->Rotate(out.data()))
    return Fail(state, "the rotation failed");
  std::string why;
  if (!LooksRotated(source, out, w, h, &why)) return Fail(state, why);
  for (auto _ : state) benchmark::DoNotOptimize(rotator->Rotate(out.data()));
  state.SetItemsProcessed(state.iterations() * std::int64_t(w) * h);
  state.SetLabel(std::to_string(w) + " x " + std::to_string(h));
}
BENCHMARK(BM_CpuRotation)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& state) {
  const int w = g_dragWidth, h = w / 2;
  omp_set_num_threads(8);
  const Rgba pixels = VQ::Test::NoisePanorama(w, h, 62);
  bn_panostitch::common_gui::GLTextureImage record;
  record.width = w;
  record.height = h;
  record.data = const_cast<std::uint8_t*>(pixels.data());
  vq::DragPanoRotate4VQ drag({});
  drag.SetImage(record);
  QuietStdout quiet;
  bn_panostitch::common_gui::GLTextureImage out;
  if (!drag.RotateByPoint({w / 4, h / 2}, {w / 2, h / 3}, out) || !drag.rotated())
    return Fail(state, "the drag step failed");
  int step = 0;
  for (auto _ : state) {
    // The pointer moves on a little each step, as in a drag.
    benchmark::DoNotOptimize(drag.RotateByPoint({w / 4, h / 2}, {w / 2 + step % 64, h / 3}, out));
    ++step;
  }
  state.SetLabel(std::to_string(w) + " x " + std::to_string(h));
}
BENCHMARK(BM_DragStep)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GpuRotation(benchmark::State& state) {
  const int w = g_previewWidth, h = w / 2;
  std::vector<GpuDeviceInfo> devices;
  {
    QuietStdout quiet;
    QueryGpuDevices(devices);
  }
  if (devices.empty())
    return Fail(state, "no OpenCL device (VELQUIN_OPENCL_ALLOW_CPU=1 admits PoCL's CPU device)");
  devices.front().kernelCacheFolder = g_runDir + "/kernel/";
  devices.front().kernelSourceFolder = VQ_GPU_KERNEL_DIR;
  const Rgba source = VQ::Test::SmoothPanorama(w, h);
  Rgba out(source);
  std::unique_ptr<vq::PanoRotator> rotator;
  bool ok = false;
  const auto t0 = std::chrono::steady_clock::now();
  {
    QuietStdout quiet;
    rotator = vq::CreatePanoRotator(&devices.front(), w, h);
    ok = rotator->SetSource(source.data(), w, h) && rotator->SetRotation(Turn().data()) &&
         rotator->Rotate(out.data());
  }
  const double firstMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  auto* gpu = dynamic_cast<vq::GPUPanoRotator*>(rotator.get());
  if (!ok || !gpu || gpu->OnCpu()) return Fail(state, "the OpenCL rotator failed");
  std::string why;
  if (!LooksRotated(source, out, w, h, &why)) return Fail(state, why);
  for (auto _ : state) benchmark::DoNotOptimize(rotator->Rotate(out.data()));
  if (gpu->OnCpu()) return Fail(state, "the OpenCL rotator turned to the CPU");
  state.counters["first_build_and_rotation_ms"] = firstMs;
  state.SetItemsProcessed(state.iterations() * std::int64_t(w) * h);
  state.SetLabel(std::to_string(w) + " x " + std::to_string(h) + " on " +
                 devices.front().deviceName);
}
BENCHMARK(BM_GpuRotation)->UseRealTime()->Unit(benchmark::kMillisecond);

// The source of the cached case: a pattern computed per pixel, so that the output can be
// checked without reading the source back; ramps of at most a step every four pixels.
vigra::UInt8 Triangle(int v) { return vigra::UInt8(std::abs(v % 510 - 255)); }
Rgb8 Pattern(int x, int y) {
  return Rgb8(Triangle(x / 4), Triangle(y / 4 + 100), Triangle((x + y) / 8));
}

// Random output pixels against the plain rule on the pattern.
bool CachedLooksRotated(vigra::CachedFileImage<Rgb8>& out, int w, int h, std::string* why) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> col(1, w - 2), row(1, h - 1);
  for (int k = 0; k < 2000; ++k) {
    const int j = col(rng), i = row(rng);
    double sx, sy;
    VQ::Test::ReferenceSourcePosition(j, i, w, h, Turn(), &sx, &sy);
    const double fx = sx - std::floor(sx), fy = sy - std::floor(sy);
    const int x0 = std::min(std::max(int(std::floor(sx)), 0), w - 1), x1 = std::min(x0 + 1, w - 1);
    const int y0 = std::min(std::max(int(std::floor(sy)), 0), h - 1), y1 = std::min(y0 + 1, h - 1);
    const Rgb8 got = out.PixelRef(j, i);
    for (int c = 0; c < 3; ++c) {
      const double v = (Pattern(x0, y0)[c] * (1 - fx) + Pattern(x1, y0)[c] * fx) * (1 - fy) +
                       (Pattern(x0, y1)[c] * (1 - fx) + Pattern(x1, y1)[c] * fx) * fy;
      if (std::abs(int(got[c]) - int(std::trunc(v))) > 1) {
        *why = "wrong output at " + std::to_string(j) + "," + std::to_string(i);
        return false;
      }
    }
  }
  return true;
}

void BM_CachedRotation8(benchmark::State& state) {
  const int w = g_cachedWidth, h = w / 2;
  for (auto _ : state) {
    state.PauseTiming();
    vigra::CachedFileImage<Rgb8> source(w, h, Rgb8(0, 0, 0));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) source.PixelRef(x, y) = Pattern(x, y);
    vigra::CachedFileImage<Rgb8> out;
    VQ::Bench::ResetPeakRss();
    state.counters["rss_before_MiB"] = double(VQ::Bench::PeakRss()) / (1 << 20);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = false;
    {
      QuietStdout quiet;
      ok = RotateSphericalPanoRGB8(source, out, Turn().data());
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(ms / 1000.0);
    state.counters["peak_rss_MiB"] = double(VQ::Bench::PeakRss()) / (1 << 20);
    state.counters["budget_MiB"] =
        double(vigra::CFImageManager::Instance().MemoryBudget()) / (1 << 20);
    state.counters["image_MiB"] = double(w) * h * 3 / (1 << 20);
    std::string why;
    if (!ok) return Fail(state, "the rotation refused the panorama");
    if (!CachedLooksRotated(out, w, h, &why)) return Fail(state, why);
  }
  state.SetLabel(std::to_string(w) + " x " + std::to_string(h));
}
BENCHMARK(BM_CachedRotation8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) {
      g_previewWidth = 512;
      g_dragWidth = 256;
      g_cachedWidth = 1600;
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  const char* base = std::getenv("TMPDIR");
  g_runDir = VQ::Platform::MakePrivateDir(base && *base ? base : "/tmp", "vqbench-");
  if (g_runDir.empty()) return 1;
  // PoCL's compiler cache starts empty and goes with the run (read before the first call).
  setenv("POCL_CACHE_DIR", (g_runDir + "/pocl").c_str(), 1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  VQ::Platform::RemoveTree(g_runDir);
  VQ::Platform::RemoveProgramTempDir();
  return g_failed ? 1 : 0;
}
