// Cached images at full size under their budgets: swap throughput and resident memory for a
// 40000 x 20000 RGB image under 256 MiB, the in-memory pixel-access rate, and the import of a
// 24-megapixel JPEG turned by code 6 under 64 MiB. Reports only; nothing is judged by time.
// --small runs the same scenarios at small sizes and budgets (the CI smoke run).
#include <benchmark/benchmark.h>
#include <vigra/impex.hxx>
#include <wx/init.h>
#include <wx/string.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/peak_rss.h"
#include "cached_file_image/cf_import.h"
#include "platform/files.h"
#include "platform/tempdir.h"

namespace {

using Rgb8 = vigra::RGBValue<unsigned char>;
using Rgb8Image = vigra::CachedFileImage<Rgb8>;
using Clock = std::chrono::steady_clock;

struct Sizes {
  int bigWidth = 40000, bigHeight = 20000;
  std::int64_t bigBudget = 256ll << 20;
  int photoWidth = 6000, photoHeight = 4000;
  std::int64_t photoBudget = 64ll << 20;
  int hitSide = 2048;
};
Sizes g_sizes;
std::string g_benchDir;

constexpr std::int64_t kRssAllowance = 128ll << 20;  // budget + 128 MiB of everything else

using VQ::Bench::PeakRss;
using VQ::Bench::ResetPeakRss;

bool UseBudget(std::int64_t bytes) {
  auto& m = CFImageManager::Instance();
  return m.ReleasePool() && m.SetMemoryBudget(bytes) && m.Reset();
}

inline Rgb8 Pattern(int x, int y) {
  return Rgb8(static_cast<unsigned char>(x + 3 * y), static_cast<unsigned char>(x >> 4),
              static_cast<unsigned char>(y ^ x));
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void ReportMemory(benchmark::State& state, std::int64_t budget) {
  const std::int64_t peak = PeakRss();
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["budget_MiB"] = static_cast<double>(budget) / (1 << 20);
  if (peak > budget + kRssAllowance) state.SkipWithError("resident memory above budget + 128 MiB");
}

// Writes every pixel row by row, then reads every pixel back and checks it.
void BM_WriteThenReadHuge(benchmark::State& state) {
  const int w = g_sizes.bigWidth, h = g_sizes.bigHeight;
  const double mb = double(w) * h * sizeof(Rgb8) / 1e6;
  if (!UseBudget(g_sizes.bigBudget)) {
    state.SkipWithError("cached images alive");
    return;
  }
  for (auto _ : state) {
    ResetPeakRss();
    Rgb8Image img(w, h);
    const auto t0 = Clock::now();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.PixelRef(x, y) = Pattern(x, y);
    const auto t1 = Clock::now();
    long long bad = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) bad += img.PixelRef(x, y) != Pattern(x, y);
    const auto t2 = Clock::now();
    if (bad != 0) {
      state.SkipWithError("pixels lost in the swap file");
      return;
    }
    state.counters["write_MBps"] = mb / Seconds(t0, t1);
    state.counters["read_MBps"] = mb / Seconds(t1, t2);
    state.counters["pixels_MB"] = mb;
    ReportMemory(state, g_sizes.bigBudget);
  }
}

// Every pixel of a resident image, row by row: the hit path alone.
void BM_PixelRefHit(benchmark::State& state) {
  const int side = g_sizes.hitSide;
  if (!UseBudget(CFImageManager::kDefaultBudget)) {
    state.SkipWithError("cached images alive");
    return;
  }
  Rgb8Image img(side, side);
  std::uint64_t expected = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      img.PixelRef(x, y) = Pattern(x, y);
      expected += Pattern(x, y)[1];
    }
  auto sum = [&] {
    std::uint64_t s = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) s += img.PixelRef(x, y)[1];
    return s;
  };
  if (sum() != expected) {
    state.SkipWithError("wrong pixel values");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(sum());
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
}

// A synthetic photo: bright right half, dark left half, with fine texture.
void WriteSyntheticJpeg(const std::string& path, int w, int h) {
  Rgb8Image src(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char base = x < w / 2 ? 30 : 220;
      src.PixelRef(x, y) = Rgb8(base, static_cast<unsigned char>(base + (x + y) % 16), base);
    }
  // Written straight from the cached image, row by row.
  vigra::exportImage(vigra::srcImageRange(src), vigra::ImageExportInfo(path.c_str()));
}

void BM_ImportJpegCode6(benchmark::State& state) {
  const int w = g_sizes.photoWidth, h = g_sizes.photoHeight;
  const std::string path = g_benchDir + "/photo.jpg";
  if (!UseBudget(g_sizes.photoBudget)) {
    state.SkipWithError("cached images alive");
    return;
  }
  WriteSyntheticJpeg(path, w, h);
  const std::wstring wide = wxString::FromUTF8(path.c_str()).ToStdWstring();
  for (auto _ : state) {
    ResetPeakRss();
    Rgb8Image img;
    ImportCachedImage(wide, 6, img);
    // Code 6: input (x, y) lands at (y, W-1-x); the bright right half ends up on top.
    const bool ok = img.width() == h && img.height() == w && img.PixelRef(h / 2, 10)[0] > 150 &&
                    img.PixelRef(h / 2, w - 10)[0] < 100;
    if (!ok) {
      state.SkipWithError("wrong orientation or size");
      return;
    }
    ReportMemory(state, g_sizes.photoBudget);
  }
  state.counters["megapixels"] = double(w) * h / 1e6;
}

BENCHMARK(BM_WriteThenReadHuge)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PixelRefHit)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportJpegCode6)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) {
      g_sizes.bigWidth = 4000;
      g_sizes.bigHeight = 2000;
      g_sizes.bigBudget = 8ll << 20;
      g_sizes.photoWidth = 1200;
      g_sizes.photoHeight = 800;
      g_sizes.photoBudget = 4ll << 20;
      g_sizes.hitSide = 512;
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = static_cast<int>(args.size());
  wxInitializer init;
  const char* tmp = std::getenv("TMPDIR");
  g_benchDir = VQ::Platform::MakePrivateDir(tmp && *tmp ? tmp : "/tmp", "vqbench-");
  if (g_benchDir.empty()) return 2;
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  VQ::Platform::RemoveTree(g_benchDir);
  VQ::Platform::RemoveProgramTempDir();
  return 0;
}
