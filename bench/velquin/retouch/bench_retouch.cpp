// Dehazing and contrast equalisation: the estimate and the first run on an 800 x 400 working
// copy (target under 200 ms), a new degree or contrast value (target under 100 ms), and the
// applies to a 16000 x 8000 cached panorama of 8 and 16 bits at 1 and 8 threads (target 20
// Mpx/s at 8) under the default cached-image budget. Each run checks its output first: the
// cached apply must give the preview apply's pixels along row 0. A run that fails a check
// makes the program exit with status 1.
// --small applies to a 2000 x 1000 panorama (the CI smoke run).
#include <benchmark/benchmark.h>
#include <omp.h>
#include <wx/init.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/peak_rss.h"
#include "bench/support/run_errors.h"
#include "platform/tempdir.h"
#include "velquin/retouch/clahe.h"
#include "velquin/retouch/dehaze.h"

namespace {

using Clock = std::chrono::steady_clock;
template <class T>
using Rgb = vigra::RGBValue<T>;
template <class T>
using Cached = vigra::CachedFileImage<Rgb<T>>;

// Panorama width; the height is half of it. It has to be set before the first call of Panorama,
// which keeps the size it was built with.
int g_width = 16000;
// A missed target sets the within_target counter to 0 and does not fail the run.
constexpr double kEstimateTargetMs = 200, kDegreeTargetMs = 100, kApplyTargetMpxs = 20;

// A hazy, textured 8-bit value at (x, y) of a w x h picture: haze grows towards the top.
unsigned char Hazy(int x, int y, int w, int h, int c) {
  // Share of the scene that shows through: 0.35 in the top row, rising to just under 0.95 at the
  // bottom.
  const double t = 0.35 + 0.6 * y / h;
  const double j =
      0.5 + 0.45 * std::sin(x * 0.013 * (c + 1) + y * 0.021) * std::cos(x * 6.0 / w);
  // Mixes the texture, which lies between 0.05 and 0.95, with a haze of 0.9. The top row stays
  // within about 153 to 233 and the bottom within about 23 to 241, so the cast cannot overflow.
  return static_cast<unsigned char>(255 * (j * t + 0.9 * (1 - t)));
}

std::vector<unsigned char> Preview(int w, int h) {
  // The fill sets alpha to 255; the loops below write the three colour bytes and leave the fourth
  // alone.
  std::vector<unsigned char> buf(static_cast<std::size_t>(w) * h * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) buf[(static_cast<std::size_t>(y) * w + x) * 4 + c] = Hazy(x, y, w, h, c);
  return buf;
}

// The preview the states come from, and the states.
struct States {
  // Filled before the constructor body runs, which passes it on; the 1600 x 800 there must match
  // the size given here.
  std::vector<unsigned char> preview = Preview(1600, 800);
  DehazeState dehaze;
  ClaheState clahe;
  States() {
    DehazeState::Init(dehaze);
    ClaheState::Init(clahe);
    dehazer_zoom(preview.data(), 1600, 800, dehaze, 80);
    clahe_zoom(preview.data(), 1600, 800, clahe, 50);
  }
};
// Built on the first call, and the same states then serve the 8-bit and 16-bit applies.
States& SharedStates() {
  static States s;
  return s;
}

// One panorama per sample type, kept between runs so that the 1-thread and 8-thread runs read the
// same source.
template <class T>
std::unique_ptr<Cached<T>> g_panorama;

template <class T>
Cached<T>& Panorama() {
  if (!g_panorama<T>) {
    const int w = g_width, h = w / 2;
    // Multiplying by 257 gives the 16-bit panorama the same picture as the 8-bit one, and
    // RowZeroMatches can divide it back exactly.
    const unsigned scale = sizeof(T) == 1 ? 1 : 257;
    g_panorama<T> = std::make_unique<Cached<T>>(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        g_panorama<T>->PixelRef(x, y) = Rgb<T>(Hazy(x, y, w, h, 0) * scale, Hazy(x, y, w, h, 1) * scale,
                                               Hazy(x, y, w, h, 2) * scale);
  }
  return *g_panorama<T>;
}

// Each sample type used with Panorama needs its reset here, so that its image is gone before main
// ends rather than at static destruction.
void ReleasePanoramas() {
  g_panorama<unsigned char>.reset();
  g_panorama<unsigned short>.reset();
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Two calls share one state: the first starts from a fresh state, the second changes the degree
// from 60 to 85 on the same preview.
void BM_DehazeEstimate(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  const auto preview = Preview(1600, 800);
  for (auto _ : state) {
    DehazeState s;
    DehazeState::Init(s);
    const auto t0 = Clock::now();
    dehazer_zoom(preview.data(), 1600, 800, s, 60);
    const auto t1 = Clock::now();
    dehazer_zoom(preview.data(), 1600, 800, s, 85);
    const auto t2 = Clock::now();
    // The reported time covers both calls, without Init, the checks or Release. The counters are
    // overwritten, so they show the last iteration.
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    state.counters["first_ms"] = Ms(t1 - t0);
    state.counters["new_degree_ms"] = Ms(t2 - t1);
    state.counters["within_target"] = Ms(t1 - t0) <= kEstimateTargetMs && Ms(t2 - t1) <= kDegreeTargetMs;
    // The working copy is half the preview on each side, and two calls must have counted two runs.
    // SkipWithError does not leave the loop body, so Release still follows.
    if (s.width != 800 || s.height != 400 || s.runCount != 2) state.SkipWithError("no estimate");
    DehazeState::Release(s);
  }
}

// Built like the dehazing estimate, with contrast values 30 and 70; a new state in each iteration
// keeps the first call from reusing earlier tables.
void BM_ContrastEstimate(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  const auto preview = Preview(1600, 800);
  for (auto _ : state) {
    ClaheState s;
    ClaheState::Init(s);
    const auto t0 = Clock::now();
    clahe_zoom(preview.data(), 1600, 800, s, 30);
    const auto t1 = Clock::now();
    clahe_zoom(preview.data(), 1600, 800, s, 70);
    const auto t2 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    state.counters["first_ms"] = Ms(t1 - t0);
    state.counters["new_value_ms"] = Ms(t2 - t1);
    state.counters["within_target"] = Ms(t1 - t0) <= kEstimateTargetMs && Ms(t2 - t1) <= kDegreeTargetMs;
    if (s.width != 800 || s.runCount != 2) state.SkipWithError("no tables");
    ClaheState::Release(s);
  }
}

// Row 0 of the cached result against the preview apply on the same row (same scale).
template <class T, class PreviewApply>
bool RowZeroMatches(const Cached<T>& source, const Cached<T>& result, PreviewApply apply) {
  const int w = source.width();
  const unsigned scale = sizeof(T) == 1 ? 1 : 257;
  // The preview apply works on 8-bit pixels of four bytes, so the row gets an opaque alpha and
  // 16-bit samples are scaled down.
  std::vector<unsigned char> in(static_cast<std::size_t>(w) * 4, 255), out(in.size(), 0);
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c) in[x * 4 + c] = static_cast<unsigned char>(source.PixelRef(x, 0)[c] / scale);
  if (!apply(in.data(), w, out.data())) return false;
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c) {
      const int want = out[x * 4 + c] * int(scale), got = result.PixelRef(x, 0)[c];
      // Allows one 8-bit step: 1 for 8-bit samples, 257 for 16-bit ones. A preview value of 100
      // then accepts 25443 to 25957 in the 16-bit result.
      if (std::abs(got - want) > int(scale)) return false;
    }
  return true;
}

template <class T, class Apply, class PreviewApply>
void RunApply(benchmark::State& state, Apply apply, PreviewApply preview) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  // Fetched before the loop, so building the panorama on first use is not timed.
  const Cached<T>& source = Panorama<T>();
  for (auto _ : state) {
    Cached<T> result(source.width(), source.height());
    // Reset after the result image is made and read again before the row check, so the check's own
    // buffers do not count.
    VQ::Bench::ResetPeakRss();
    const auto t0 = Clock::now();
    const bool ok = apply(source, result);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(s);
    // 16000 x 8000 is 128 megapixels, so 6.4 seconds give 20 Mpx/s.
    const double mpxs = double(source.width()) * source.height() / 1e6 / s;
    state.counters["Mpx_per_s"] = mpxs;
    state.counters["peak_rss_MiB"] = double(VQ::Bench::PeakRss()) / (1 << 20);
    if (state.range(0) == 8) state.counters["within_target"] = mpxs >= kApplyTargetMpxs;
    // A failed apply is reported without comparing its pixels.
    if (!ok || !RowZeroMatches(source, result, preview)) state.SkipWithError("wrong result");
  }
}

template <class T>
void BM_ApplyDehaze(benchmark::State& state) {
  // Taken before RunApply starts its clock, so the estimate behind the state stays out of the
  // apply's time.
  const DehazeState& s = SharedStates().dehaze;
  RunApply<T>(
      state,
      [&](const Cached<T>& in, Cached<T>& out) {
        // if constexpr compiles just the call that fits T; an ordinary if would need both calls to
        // accept the same image type.
        if constexpr (sizeof(T) == 1)
          return ApplyDehazeCachedRGB8(in, s, out);
        else
          return ApplyDehazeCachedRGB16(in, s, out);
      },
      [&](const unsigned char* in, int w, unsigned char* out) { return ApplyDehaze(in, w, 1, s, out); });
}

// Both depths use the tables made from the same 8-bit preview.
template <class T>
void BM_ApplyContrast(benchmark::State& state) {
  const ClaheState& s = SharedStates().clahe;
  RunApply<T>(
      state,
      [&](const Cached<T>& in, Cached<T>& out) {
        if constexpr (sizeof(T) == 1)
          return ApplyTileMappingWrapRGB8(in, s, out);
        else
          return ApplyTileMappingWrapRGB16(in, s, out);
      },
      [&](const unsigned char* in, int w, unsigned char* out) {
        return ApplyTileMapping(in, w, 1, s, out);
      });
}

// The argument is the thread count that RunApply reads with range(0). Manual time is needed
// because the benchmarks report their own seconds through SetIterationTime.
void Threads(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DehazeEstimate)->Arg(1)->Arg(8)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContrastEstimate)->Arg(1)->Arg(8)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ApplyDehaze, unsigned char)->Apply(Threads);
BENCHMARK_TEMPLATE(BM_ApplyDehaze, unsigned short)->Apply(Threads);
BENCHMARK_TEMPLATE(BM_ApplyContrast, unsigned char)->Apply(Threads);
BENCHMARK_TEMPLATE(BM_ApplyContrast, unsigned short)->Apply(Threads);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // --small is taken out here, since the benchmark library would report it as unrecognized.
    if (std::strcmp(argv[i], "--small") == 0)
      g_width = 2000;
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  wxInitializer init;
  if (!init.IsOk()) return 2;
  // Initialize removes the options it knows and lowers n, so whatever is left besides the program
  // name is an error.
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
  const int status = VQ::Bench::RunBenchmarksFailingOnErrors();
  benchmark::Shutdown();
  // The cached panoramas are dropped before the program's temporary folder is removed and while
  // wxWidgets is still initialized.
  ReleasePanoramas();
  VQ::Platform::RemoveProgramTempDir();
  return status;
}
