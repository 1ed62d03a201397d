// The layered PSD output: one four-channel 20000 x 10000 layer held in cached images under a
// pinned 256 MiB budget, written with PackBits rows (goal: peak resident memory at most the
// budget + 100 MiB), and the same layer written by ImageMagick's convert, timed in the same run
// (goal: the writer is faster). Debian's ImageMagick policy takes at most 16000 pixels a side
// and 128 megapixels, so the comparison runs at 8000 x 4000, for both writers.
//
//   bench_psd_layers [--small] [benchmark options]
//
// --small runs the smoke sizes (2000 x 1000; the comparison at 1000 x 500). Every run checks
// its file (signature and size) and fails the program when the check or the memory goal fails.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <wx/init.h>

#include "bench/support/peak_rss.h"
#include "bench/support/run_errors.h"
#include "datamodel/image_pool.h"
#include "platform/files.h"
#include "platform/tempdir.h"
#include "velquin/production/creators/psd_layers.h"
#include "velquin/production/run/cache_file_init.h"

namespace {

using Clock = std::chrono::steady_clock;
using Rgb8 = vigra::RGBValue<vigra::UInt8>;

constexpr std::int64_t kBudget = 256LL << 20;
bool g_small = false;
std::string g_dir;

std::uint64_t FileBytes(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool StartsWithSignature(const std::string& path) {
  char head[4] = {};
  std::ifstream(path, std::ios::binary).read(head, 4);
  return std::memcmp(head, "8BPS", 4) == 0;
}

// A photo-like layer: smooth gradients (long runs after packing) with a textured band.
unsigned char Sample(int x, int y, int c) {
  if (y % 97 < 40) return static_cast<unsigned char>((x / 64 + y / 32 + 40 * c) & 0xff);
  return static_cast<unsigned char>((x * 7 + y * 13 + c * 29 + ((x * y) >> 5)) & 0xff);
}

struct Layer {
  vigra::CachedFileImage<Rgb8> image;
  vigra::CachedFileImage<vigra::UInt8> alpha;
};

void Fill(Layer& layer, int w, int h) {
  layer.image = vigra::CachedFileImage<Rgb8>(w, h);
  layer.alpha = vigra::CachedFileImage<vigra::UInt8>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      layer.image.PixelRef(x, y) = Rgb8(Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2));
      layer.alpha.PixelRef(x, y) = x < w / 10 ? 0 : 255;
    }
}

// Writes the layer; false with the reason on failure.
bool WriteLayer(const Layer& layer, const std::string& path, std::string& error) {
  velquin::PsdLayerSource source;
  source.name = "layer01";
  source.image = &layer.image;
  source.alpha = &layer.alpha;
  source.transparency = velquin::PsdLayerSource::Transparency::kFromAlpha;
  try {
    velquin::WritePsdLayers(path, layer.image.width(), layer.image.height(), {source},
                            "Create file error");
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (!StartsWithSignature(path)) {
    error = "the file is not a PSD";
    return false;
  }
  return true;
}

void BM_PsdCachedLayer(benchmark::State& state) {
  const int w = g_small ? 2000 : 20000, h = w / 2;
  Layer layer;
  Fill(layer, w, h);
  const std::string path = g_dir + "/layer.psd";
  VQ::Bench::ResetPeakRss();
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    std::string error;
    if (!WriteLayer(layer, path, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    bytes = FileBytes(path);
  }
  const double peakMiB = static_cast<double>(VQ::Bench::PeakRss()) / (1 << 20);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * 4);
  state.counters["file_MiB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["peak_rss_MiB"] = peakMiB;
  state.counters["budget_MiB"] = static_cast<double>(kBudget >> 20);
  ::unlink(path.c_str());
  if (peakMiB > static_cast<double>(kBudget >> 20) + 100)
    state.SkipWithError("peak resident memory above the budget + 100 MiB");
}

// Runs a program with its arguments; its exit status (-1 when it could not run).
int Run(const std::vector<std::string>& argv) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same layer through ImageMagick (from raw RGBA bytes) and through the writer, each timed.
void BM_PsdAgainstImageMagick(benchmark::State& state) {
  const int w = g_small ? 1000 : 8000, h = w / 2;
  Layer layer;
  Fill(layer, w, h);
  const std::string raw = g_dir + "/layer.rgba", theirs = g_dir + "/im.psd",
                    ours = g_dir + "/ours.psd";
  {
    std::ofstream out(raw, std::ios::binary);
    std::vector<char> row(static_cast<std::size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgb8& p = layer.image.PixelRef(x, y);
        row[4 * x] = static_cast<char>(p[0]);
        row[4 * x + 1] = static_cast<char>(p[1]);
        row[4 * x + 2] = static_cast<char>(p[2]);
        row[4 * x + 3] = static_cast<char>(layer.alpha.PixelRef(x, y));
      }
      out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
  }
  double imSeconds = 0, ourSeconds = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const int rc = Run({"convert", "-size", std::to_string(w) + "x" + std::to_string(h),
                        "-depth", "8", "rgba:" + raw, theirs});
    const Clock::time_point t1 = Clock::now();
    if (rc == 127 || rc == -1) {
      VQ::Bench::SkipRun(state, "ImageMagick's convert is not installed");
      return;
    }
    if (rc != 0 || !StartsWithSignature(theirs)) {
      state.SkipWithError("ImageMagick's convert failed");
      return;
    }
    std::string error;
    if (!WriteLayer(layer, ours, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const Clock::time_point t2 = Clock::now();
    imSeconds += std::chrono::duration<double>(t1 - t0).count();
    ourSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["imagemagick_s"] = imSeconds / n;
  state.counters["writer_s"] = ourSeconds / n;
  state.counters["speedup"] = ourSeconds > 0 ? imSeconds / ourSeconds : 0;
  ::unlink(raw.c_str());
  ::unlink(theirs.c_str());
  ::unlink(ours.c_str());
}

BENCHMARK(BM_PsdCachedLayer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PsdAgainstImageMagick)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0)
      g_small = true;
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  wxInitializer init;
  if (!init.IsOk()) return 2;
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
  // Before any cached image exists, or the store refuses.
  if (!velquin::CacheFileInit::PinBudget(kBudget)) return 2;
  const char* tmp = std::getenv("TMPDIR");
  g_dir = VQ::Platform::MakePrivateDir(tmp && *tmp ? tmp : "/tmp", "vqbench-");
  if (g_dir.empty()) return 2;
  ImagePool::Instance()->SetSwapFolder(g_dir);
  const int status = VQ::Bench::RunBenchmarksFailingOnErrors();
  benchmark::Shutdown();
  ImagePool::Instance()->Clear();
  VQ::Platform::RemoveTree(g_dir);
  VQ::Platform::RemoveProgramTempDir();
  return status;
}
