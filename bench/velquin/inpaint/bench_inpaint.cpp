// Exemplar inpainting at the tripod removal's sizes, at 1 and 8 threads:
// - a 1000 x 1000 8-bit picture in memory with a 250 x 250 hole (patch 9, scale 3.33), at the
//   dialog's search area 35 and at 50;
// - a 4000 x 4000 16-bit cached face with a 1200 x 1200 hole through RunTripodInpainting at the
//   job's scale (height / 300), at areas 35 and 60, with the peak resident memory (VmHWM, reset
//   before the run) under the default cached-image budget.
// Each case reports whether the hole was filled, its steps, transfers, front lengths and time
// per step. A search area below half the reduced hole plus the patch cannot reach a known patch
// from the hole's middle: such a run ends with the search message, which the case reports.
// Nothing is judged by time. --small runs the same cases on a 400-pixel picture and a
// 1200-pixel face (the CI smoke run).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "bench/support/peak_rss.h"
#include "cached_file_image/cachedfileimage.h"
#include "platform/tempdir.h"
#include "velquin/inpaint/inpaint_exemplar.h"

namespace {

template <class T>
using Rgb = vigra::RGBValue<T>;
using Clock = std::chrono::steady_clock;

int g_pictureSide = 1000;
int g_faceSide = 4000;

using VQ::Bench::PeakRss;
using VQ::Bench::ResetPeakRss;

// Grain of period 10 across and 7 down, with a slow diagonal shading.
template <class T>
Rgb<T> Texture(int x, int y) {
  static const int across[10] = {10, 30, 55, 80, 95, 95, 80, 55, 30, 10};
  static const int down[7] = {0, 12, 20, 24, 20, 12, 0};
  const int v = across[x % 10] + down[y % 7] + (x + y) / 64 % 40;
  const double unit = double(std::numeric_limits<T>::max()) / 255.0;
  return Rgb<T>(T(v * unit), T((v + 40) * unit), T((200 - v) * unit));
}

bool InSquareHole(int x, int y, int side, int hole) {
  const int lo = (side - hole) / 2;
  return x >= lo && x < lo + hole && y >= lo && y < lo + hole;
}

void Report(benchmark::State& state, bool filled, double ms, const std::string& error) {
  const VQ::Inpaint::InpaintRunStats st = VQ::Inpaint::LastRunStats();
  state.SetIterationTime(ms / 1000.0);
  state.counters["filled"] = filled ? 1 : 0;
  state.counters["steps"] = st.steps;
  state.counters["transfers"] = st.transfers;
  state.counters["front"] = double(st.frontLength);
  state.counters["small_front"] = double(st.smallFrontLength);
  state.counters["ms_per_step"] = st.steps ? ms / st.steps : 0;
  state.counters["stalls"] = st.stalls;
  if (!filled) state.SetLabel(error.substr(0, 40));
}

// range(0): threads, range(1): search area.
void BM_InMemory(benchmark::State& state) {
  omp_set_num_threads(int(state.range(0)));
  const int side = g_pictureSide, hole = side / 4, area = int(state.range(1));
  typedef Rgb<unsigned char> P;
  vigra::BasicImage<P> picture(side, side), mask(side, side, P(0, 0, 0));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const bool inHole = InSquareHole(x, y, side, hole);
      picture(x, y) = inHole ? P(255, 0, 0) : Texture<unsigned char>(x, y);
      if (inHole) mask(x, y) = P(255, 255, 255);
    }
  for (auto _ : state) {
    vigra::BasicImage<P> source(picture), work(mask);
    bool filled = false;
    std::string error;
    const auto t0 = Clock::now();
    try {
      filled = InpaintExemplar(source, work, 9, area, side / 300.0f, nullptr);
    } catch (const std::exception& e) {
      error = e.what();
    }
    Report(state, filled, std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), error);
  }
}

void BM_CachedFace(benchmark::State& state) {
  omp_set_num_threads(int(state.range(0)));
  const int side = g_faceSide, hole = side * 3 / 10, area = int(state.range(1));
  typedef Rgb<unsigned short> P;
  for (auto _ : state) {
    state.PauseTiming();
    vigra::CachedFileImage<P> source(side, side), mask(side, side, P(0, 0, 0));
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const bool inHole = InSquareHole(x, y, side, hole);
        source.PixelRef(x, y) = inHole ? P(65535, 0, 0) : Texture<unsigned short>(x, y);
        if (inHole) mask.PixelRef(x, y) = P(65535, 65535, 65535);
      }
    ResetPeakRss();
    const std::int64_t before = PeakRss();
    state.ResumeTiming();
    bool filled = false;
    std::string error;
    const auto t0 = Clock::now();
    try {
      filled = RunTripodInpainting(
          TripodInpaintParams<P>(source, mask, 9, area, side / 300.0f, nullptr));
    } catch (const std::exception& e) {
      error = e.what();
    }
    Report(state, filled, std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), error);
    state.counters["peak_rss_MiB"] = double(PeakRss()) / (1 << 20);
    state.counters["rss_before_MiB"] = double(before) / (1 << 20);
    const double g = int(area * (side / 300.0f));
    const double crop = std::min<double>(side, hole + 2 * g + 1);
    state.counters["crop_MiB"] = crop * crop * 2 * sizeof(P) / (1 << 20);
  }
}

void Cases(benchmark::internal::Benchmark* b, int wide) {
  for (int threads : {1, 8})
    for (int area : {35, wide}) b->Args({threads, area});
  b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_InMemory)->Apply([](benchmark::internal::Benchmark* b) { Cases(b, 50); });
BENCHMARK(BM_CachedFace)->Apply([](benchmark::internal::Benchmark* b) { Cases(b, 60); });

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) {
      g_pictureSide = 400;
      g_faceSide = 1200;
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  VQ::Platform::RemoveProgramTempDir();
  return 0;
}
