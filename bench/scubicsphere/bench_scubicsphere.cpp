// The projection transforms at full size under the default cached-image budget: a 16000 x 8000
// sphere of 8 and 16 bits to a cube strip, a strip back to a sphere and a sphere to a little
// planet, at 1 and 8 threads, with time and peak resident memory (VmHWM, reset before each
// case; target: budget + 300 MB). Reference in the same run: OpenCV's bicubic remap turning the
// same sphere, held in memory, into the six faces with its maps built in the run. Also the raw
// cache file's write and read throughput. Reports only; nothing is judged by time.
// --small runs the same cases on a 2000 x 1000 sphere (the CI smoke run).
#include <benchmark/benchmark.h>
#include <omp.h>
#include <wx/init.h>
#include <wx/string.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "bench/support/peak_rss.h"
#include "platform/files.h"
#include "platform/tempdir.h"
#include "scubicsphere/cubic2sphere.h"
#include "scubicsphere/littleplanet.h"
#include "scubicsphere/raw_cache.h"
#include "scubicsphere/sphere2cubic.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTargetAboveBudget = 300.0 * 1024 * 1024;

template <class T>
using Rgb = vigra::RGBValue<T>;
template <class T>
using Cached = vigra::CachedFileImage<Rgb<T>>;

int g_sphereWidth = 16000;
std::string g_dir;
using Clock = std::chrono::steady_clock;

using VQ::Bench::PeakRss;
using VQ::Bench::ResetPeakRss;

void ReportMemory(benchmark::State& state) {
  const double budget = static_cast<double>(CFImageManager::Instance().MemoryBudget());
  const double peak = static_cast<double>(PeakRss());
  state.counters["peak_rss_MiB"] = peak / (1 << 20);
  state.counters["budget_MiB"] = budget / (1 << 20);
  state.counters["within_target"] = peak <= budget + kTargetAboveBudget ? 1 : 0;
}

// A smooth function of the viewing direction, from per-column and per-row tables.
struct SpherePattern {
  std::vector<double> sinLon, cosLon, sinPol, cosPol;
  explicit SpherePattern(int w, int h) : sinLon(w), cosLon(w), sinPol(h), cosPol(h) {
    for (int x = 0; x < w; ++x) {
      sinLon[x] = std::sin(2 * kPi * x / w);
      cosLon[x] = std::cos(2 * kPi * x / w);
    }
    for (int y = 0; y < h; ++y) {
      sinPol[y] = std::sin(kPi * y / h);
      cosPol[y] = std::cos(kPi * y / h);
    }
  }
  template <class T>
  Rgb<T> At(int x, int y) const {
    const double m = static_cast<double>(std::numeric_limits<T>::max());
    const double dx = sinPol[y] * sinLon[x], dy = cosPol[y], dz = sinPol[y] * cosLon[x];
    return Rgb<T>(static_cast<T>((0.5 + 0.4 * dx) * m), static_cast<T>((0.5 + 0.4 * dy) * m),
                  static_cast<T>((0.5 + 0.4 * dz) * m));
  }
};

// The inputs, built once per pixel type and kept in the cache between the cases.
template <class T>
struct Inputs {
  std::unique_ptr<Cached<T>> sphere, strip;
};

template <class T>
Inputs<T> g_inputs;

// Cached images go before their swap folder does.
void ReleaseInputs() {
  g_inputs<unsigned char> = Inputs<unsigned char>();
  g_inputs<unsigned short> = Inputs<unsigned short>();
}

template <class T>
Inputs<T>& InputsOf() {
  Inputs<T>& in = g_inputs<T>;
  if (!in.sphere) {
    const int w = g_sphereWidth, h = w / 2;
    const SpherePattern pattern(w, h);
    in.sphere = std::make_unique<Cached<T>>(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) in.sphere->PixelRef(x, y) = pattern.template At<T>(x, y);
    // A strip of the faces of that sphere, made by the transform itself.
    in.strip = std::make_unique<Cached<T>>();
    SphereToCubic<Rgb<T>> s;
    s.source = in.sphere.get();
    s.destination = in.strip.get();
    s.Run();
  }
  return in;
}

double ChannelGap(const Rgb<double>& a, const Rgb<double>& b) {
  return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
}

template <class T>
Rgb<double> AsDouble(const Rgb<T>& p) {
  return Rgb<double>(p[0], p[1], p[2]);
}

template <class T>
void BM_SphereToStrip(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  auto& in = InputsOf<T>();
  for (auto _ : state) {
    Cached<T> strip;
    SphereToCubic<Rgb<T>> s;
    s.source = in.sphere.get();
    s.destination = &strip;
    ResetPeakRss();
    const auto t0 = Clock::now();
    const bool ok = s.Run();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    ReportMemory(state);
    // The front face's centre column looks at longitude 0 on the equator.
    const int N = strip.height();
    const double gap = ChannelGap(AsDouble(strip.PixelRef(N / 2 + 1, N / 2)),
                                  AsDouble(in.sphere->PixelRef(0, in.sphere->height() / 2)));
    if (!ok || gap > 0.02 * std::numeric_limits<T>::max()) state.SkipWithError("wrong strip");
    state.counters["out_Mpx"] = double(strip.width()) * strip.height() / 1e6;
  }
}

template <class T>
void BM_StripToSphere(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  auto& in = InputsOf<T>();
  for (auto _ : state) {
    Cached<T> sphere;
    CubicToSphere<Rgb<T>> c(*in.strip, sphere, nullptr, in.sphere->height(),
                            vigra::Rect2D(0, 0, -1, -1));
    ResetPeakRss();
    const auto t0 = Clock::now();
    const bool ok = c.Run();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    ReportMemory(state);
    const int h = sphere.height();
    const double gap = ChannelGap(AsDouble(sphere.PixelRef(h / 2, h / 2)),
                                  AsDouble(in.sphere->PixelRef(h / 2, h / 2)));
    if (!ok || gap > 0.02 * std::numeric_limits<T>::max()) state.SkipWithError("wrong sphere");
    state.counters["out_Mpx"] = double(sphere.width()) * sphere.height() / 1e6;
  }
}

template <class T>
void BM_SphereToPlanet(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  auto& in = InputsOf<T>();
  for (auto _ : state) {
    Cached<T> planet;
    SphereToLittlePlanet<Cached<T>> p(*in.sphere, planet, 0, nullptr, 360, 0,
                                      vigra::Rect2D(0, 0, -1, -1), 300);
    ResetPeakRss();
    const auto t0 = Clock::now();
    const bool ok = p.Run();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    ReportMemory(state);
    // Nadir at the centre: the bottom row of the sphere.
    const int S = planet.width(), h = in.sphere->height();
    const double gap = ChannelGap(AsDouble(planet.PixelRef(S / 2, S / 2)),
                                  AsDouble(in.sphere->PixelRef(0, h - 1)));
    if (!ok || gap > 0.02 * std::numeric_limits<T>::max()) state.SkipWithError("wrong planet");
    state.counters["out_Mpx"] = double(S) * S / 1e6;
  }
}

// The reference: the same sphere in memory, six faces by cv::remap with bicubic weights (the
// same Keys kernel), maps from the same face geometry built in the timed run.
template <class T>
void BM_OpenCvRemapFaces(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  cv::setNumThreads(threads);
  const int w = g_sphereWidth, h = w / 2;
  const int type = sizeof(T) == 1 ? CV_8UC3 : CV_16UC3;
  cv::Mat sphere(h, w, type);
  {
    const SpherePattern pattern(w, h);
    for (int y = 0; y < h; ++y) {
      Rgb<T>* row = sphere.ptr<Rgb<T>>(y);
      for (int x = 0; x < w; ++x) row[x] = pattern.template At<T>(x, y);
    }
  }
  const int N = static_cast<int>(w / kPi + 0.5);
  cv::Mat strip(N, 6 * N, type), mapX(N, N, CV_32FC1), mapY(N, N, CV_32FC1);
  for (auto _ : state) {
    ResetPeakRss();
    const auto t0 = Clock::now();
    for (int k = 0; k < 6; ++k) {
#pragma omp parallel for schedule(static)
      for (int i = 0; i < N; ++i) {
        float* mx = mapX.ptr<float>(i);
        float* my = mapY.ptr<float>(i);
        for (int j = 0; j < N; ++j) {
          double X = 0, Y = 0;
          SphereToCubicGeometry::FacePixelToSphere(j, i, N, k, w, h, X, Y);
          mx[j] = static_cast<float>(X);
          my[j] = static_cast<float>(Y);
        }
      }
      cv::Mat face = strip(cv::Rect(k * N, 0, N, N));
      cv::remap(sphere, face, mapX, mapY, cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRss()) / (1 << 20);
    state.counters["out_Mpx"] = 6.0 * N * N / 1e6;
  }
}

template <class T>
void BM_RawFile(benchmark::State& state) {
  auto& in = InputsOf<T>();
  const Cached<T>& sphere = *in.sphere;
  const double mb = double(sphere.width()) * sphere.height() * sizeof(Rgb<T>) / 1e6;
  const wxString path = wxString::FromUTF8((g_dir + "/pano.raw").c_str());
  for (auto _ : state) {
    ResetPeakRss();
    const auto t0 = Clock::now();
    WriteRawImageFile(sphere, path);
    const auto t1 = Clock::now();
    Cached<T> back(sphere.width(), sphere.height());
    const auto t2 = Clock::now();
    ReadRawImageFile(path, back);
    const auto t3 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
    state.counters["write_MBps"] = mb / std::chrono::duration<double>(t1 - t0).count();
    state.counters["read_MBps"] = mb / std::chrono::duration<double>(t3 - t2).count();
    state.counters["file_MB"] = mb;
    ReportMemory(state);
    if (!(back.PixelRef(123, 45) == sphere.PixelRef(123, 45))) state.SkipWithError("bad read");
  }
  VQ::Platform::RemoveTree(g_dir + "/pano.raw");
}

void Threads(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE(BM_SphereToStrip, unsigned char)->Apply(Threads);
BENCHMARK_TEMPLATE(BM_SphereToStrip, unsigned short)->Apply(Threads);
BENCHMARK_TEMPLATE(BM_OpenCvRemapFaces, unsigned char)->Apply(Threads);
BENCHMARK_TEMPLATE(BM_OpenCvRemapFaces, unsigned short)->Apply(Threads);
BENCHMARK_TEMPLATE(BM_StripToSphere, unsigned char)->Apply(Threads);
BENCHMARK_TEMPLATE(BM_StripToSphere, unsigned short)->Apply(Threads);
BENCHMARK_TEMPLATE(BM_SphereToPlanet, unsigned char)->Apply(Threads);
BENCHMARK_TEMPLATE(BM_SphereToPlanet, unsigned short)->Apply(Threads);
BENCHMARK_TEMPLATE(BM_RawFile, unsigned char)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RawFile, unsigned short)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0)
      g_sphereWidth = 2000;
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  wxInitializer init;
  const char* tmp = std::getenv("TMPDIR");
  g_dir = VQ::Platform::MakePrivateDir(tmp && *tmp ? tmp : "/tmp", "vqbench-");
  if (g_dir.empty()) return 2;
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseInputs();
  VQ::Platform::RemoveTree(g_dir);
  VQ::Platform::RemoveProgramTempDir();
  return 0;
}
