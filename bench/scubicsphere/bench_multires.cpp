// The multi-resolution tiler and the cylinder-to-cube transform at full size:
//  - a 6 x 4096 cube strip (6 levels per face) tiled whole at 1, 4 and 15 threads, each run
//    followed by the reference on the same six faces: vips dzsave with 512 px JPEG tiles at the
//    same quality, six runs at VIPS_CONCURRENCY of the same count (skipped with a message where
//    the vips program is absent). Wall and CPU time of both and the ratio of the walls (goal
//    1.5); the run fails when the tiles of a thread count differ from those of the first;
//  - one 13000 px face tiled block-wise: time and peak resident memory, which must stay within
//    the cached-image budget + 300 MiB (the run fails otherwise);
//  - a 20000 x 3000 cylinder (height x cylinder360W = 6e7, above the whole-pass limit) turned
//    into a cube strip in bands: time and peak resident memory.
// Reports time; nothing is judged by it. --small runs the cases at small sizes (the CI smoke
// run: a 6 x 1024 strip, a 2300 px face, a 2000 x 300 cylinder forced into bands).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <omp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/peak_rss.h"
#include "bench/support/run_errors.h"
#include "cached_file_image/cfimage_manager.h"
#include "platform/files.h"
#include "platform/tempdir.h"
#include "scubicsphere/cylinder/cylinder2cubic.h"
#include "scubicsphere/multires/multires_tiled.h"
#include "scubicsphere/pass_control.h"

extern char** environ;

namespace {

typedef vigra::RGBValue<unsigned char> Rgb8;
typedef vigra::CachedFileImage<Rgb8> Cached8;
using Clock = std::chrono::steady_clock;
using VQ::Bench::PeakRss;
using VQ::Bench::ResetPeakRss;

constexpr double kTargetAboveBudget = 300.0 * 1024 * 1024;
const char* const kCompression = "JPEG QUALITY=90";

bool g_small = false;
std::string g_dir;

int StripFace() { return g_small ? 1024 : 4096; }
int BigFace() { return g_small ? 2300 : 13000; }

// A smooth picture with its own colour ramp per face.
Rgb8 PatternAt(int x, int y, int F) {
  const int k = x / F;
  const double u = double(x % F) / F, v = double(y) / F;
  return Rgb8(static_cast<unsigned char>(40 + 180 * u), static_cast<unsigned char>(40 + 180 * v),
              static_cast<unsigned char>(30 + 30 * k + 20 * std::sin(9 * u + 5 * v)));
}

// Built once, released before the cached-image pool goes.
std::unique_ptr<Cached8> g_strip;

Cached8& Strip() {
  std::unique_ptr<Cached8>& strip = g_strip;
  if (!strip) {
    const int F = StripFace();
    strip = std::make_unique<Cached8>(6 * F, F);
    for (int y = 0; y < F; ++y)
      for (int x = 0; x < 6 * F; ++x) strip->PixelRef(x, y) = PatternAt(x, y, F);
  }
  return *strip;
}

std::string Fresh(const std::string& name) {
  const std::string path = g_dir + "/" + name;
  VQ::Platform::RemoveTree(path);
  return path;
}

int CountFiles(const std::string& dir, const std::string& suffix) {
  int n = 0;
  std::vector<std::string> todo{dir};
  while (!todo.empty()) {
    const std::string d = todo.back();
    todo.pop_back();
    if (DIR* h = ::opendir(d.c_str())) {
      while (const dirent* e = ::readdir(h)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (e->d_type == DT_DIR)
          todo.push_back(d + "/" + name);
        else if (name.size() > suffix.size() &&
                 name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
          ++n;
      }
      ::closedir(h);
    }
  }
  return n;
}

int PyramidFiles(int F) {
  int n = 0;
  for (int l = 1; l <= GetLevelCount(F); ++l) n += TilesPerSide(l) * TilesPerSide(l);
  return n;
}

void ReportMemory(benchmark::State& state, bool enforce) {
  const double budget = static_cast<double>(CFImageManager::Instance().MemoryBudget());
  const double peak = static_cast<double>(PeakRss());
  state.counters["peak_rss_MiB"] = peak / (1 << 20);
  state.counters["budget_MiB"] = budget / (1 << 20);
  state.counters["within_target"] = peak <= budget + kTargetAboveBudget ? 1 : 0;
  if (enforce && peak > budget + kTargetAboveBudget)
    state.SkipWithError("peak resident memory above the budget + 300 MiB");
}

// Runs a program with an argument vector and one extra environment entry; its exit status.
int Spawn(const std::vector<std::string>& args, const std::string& env) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp{const_cast<char*>(env.c_str())};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "VIPS_CONCURRENCY=", 17) != 0) envp.push_back(*e);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveVips() {
  static const int rc = Spawn({"vips", "--version"}, "VIPS_CONCURRENCY=1");
  return rc == 0;
}

// The six faces of the strip as binary PPM files, once.
const std::vector<std::string>& FaceFiles() {
  static std::vector<std::string> files;
  if (files.empty()) {
    const Cached8& strip = Strip();
    const int F = strip.height();
    std::vector<unsigned char> row(3 * std::size_t(F));
    for (int k = 0; k < 6; ++k) {
      const std::string path = g_dir + "/face" + std::to_string(k) + ".ppm";
      std::ofstream out(path, std::ios::binary);
      out << "P6\n" << F << " " << F << "\n255\n";
      for (int y = 0; y < F; ++y) {
        for (int x = 0; x < F; ++x) {
          const Rgb8 p = strip.PixelRef(k * F + x, y);
          row[3 * x] = p[0];
          row[3 * x + 1] = p[1];
          row[3 * x + 2] = p[2];
        }
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
      }
      files.push_back(path);
    }
  }
  return files;
}

// A digest of every file of the folder tree: names and bytes, in name order.
std::uint64_t FolderDigest(const std::string& dir) {
  std::vector<std::string> files;
  std::vector<std::string> todo{dir};
  while (!todo.empty()) {
    const std::string d = todo.back();
    todo.pop_back();
    if (DIR* h = ::opendir(d.c_str())) {
      while (const dirent* e = ::readdir(h)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        (e->d_type == DT_DIR ? todo : files).push_back(d + "/" + name);
      }
      ::closedir(h);
    }
  }
  std::sort(files.begin(), files.end());
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
  };
  std::vector<char> buffer(1 << 16);
  for (const std::string& f : files) {
    mix(f.c_str() + dir.size(), f.size() - dir.size() + 1);
    std::ifstream in(f, std::ios::binary);
    while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
      mix(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  return h;
}

double CpuSeconds(int who) {
  rusage u {};
  ::getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// The tiles of the first run, which every other thread count must write byte for byte.
std::uint64_t g_tiles_digest = 0;

constexpr double kGoalRatio = 1.5;

// The strip's pyramid by the tiler on N threads, then the reference on the same six faces
// with VIPS_CONCURRENCY N: wall and CPU time of each, and the ratio of the walls (goal 1.5).
// The tiles must be the same at every thread count.
void BM_TilesAgainstVips(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  const Cached8& strip = Strip();
  const int F = strip.height();
  const bool vips = HaveVips();
  const std::vector<std::string>* faces = vips ? &FaceFiles() : nullptr;
  for (auto _ : state) {
    const std::string folder = Fresh("tiles");
    Cubic2MultiResTiled<Rgb8> tiler(strip, folder, kCompression, nullptr);
    double cpu0 = CpuSeconds(RUSAGE_SELF);
    auto t0 = Clock::now();
    const bool ok = tiler.Run();
    const double ours = std::chrono::duration<double>(Clock::now() - t0).count();
    const double oursCpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    state.SetIterationTime(ours);
    if (!ok || CountFiles(folder, ".jpg") != 6 * PyramidFiles(F) + 1) {
      state.SkipWithError("tiling failed or files missing");
      return;
    }
    const std::uint64_t digest = FolderDigest(folder);
    if (g_tiles_digest == 0) g_tiles_digest = digest;
    if (digest != g_tiles_digest) {
      state.SkipWithError("the tiles differ from those of the first thread count");
      return;
    }
    state.counters["tiles"] = 6 * PyramidFiles(F);
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["ours_cpu_ms"] = oursCpu * 1e3;
    if (!vips) {
      VQ::Bench::SkipRun(state, "vips is not installed (Debian's libvips-tools); no reference");
      return;
    }
    const std::string dz = Fresh("dz");
    ::mkdir(dz.c_str(), 0755);
    const std::string env = "VIPS_CONCURRENCY=" + std::to_string(threads);
    bool vipsOk = true;
    cpu0 = CpuSeconds(RUSAGE_CHILDREN);
    t0 = Clock::now();
    for (int k = 0; k < 6 && vipsOk; ++k)
      vipsOk = Spawn({"vips", "dzsave", (*faces)[k], dz + "/face" + std::to_string(k),
                      "--tile-size", "512", "--overlap", "0", "--depth", "onetile", "--suffix",
                      ".jpg[Q=90]"},
                     env) == 0;
    const double ref = std::chrono::duration<double>(Clock::now() - t0).count();
    const double refCpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
    if (!vipsOk || CountFiles(dz, ".jpg") == 0) {
      state.SkipWithError("vips dzsave failed");
      return;
    }
    state.counters["vips_tiles"] = CountFiles(dz, ".jpg");
    state.counters["vips_ms"] = ref * 1e3;
    state.counters["vips_cpu_ms"] = refCpu * 1e3;
    state.counters["ratio"] = ours / ref;
    state.counters["goal_met"] = ours <= kGoalRatio * ref ? 1 : 0;
  }
}

void BM_FaceBlockWise(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  const int F = BigFace();
  Cached8 face(F, F);
  for (int y = 0; y < F; ++y)
    for (int x = 0; x < F; ++x) face.PixelRef(x, y) = PatternAt(x, y, F);
  for (auto _ : state) {
    const std::string folder = Fresh("block");
    ::mkdir(folder.c_str(), 0755);
    Cubic2MultiResTiled<Rgb8> tiler(face, folder, kCompression, nullptr);
    vigra::BasicImage<Rgb8> preview;
    ResetPeakRss();
    const auto t0 = Clock::now();
    bool ok = false;
    try {
      ok = tiler.TileFaceBlockWise(tiler.faceRanges().front(), 0, {F, F, F}, folder,
                                   kCompression, preview);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    if (!ok || CountFiles(folder, ".jpg") != PyramidFiles(F)) {
      state.SkipWithError("block-wise face failed or files missing");
      return;
    }
    ReportMemory(state, true);
    state.counters["tiles"] = PyramidFiles(F);
  }
}

void BM_CylinderBands(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  const int W = g_small ? 2000 : 20000, H = g_small ? 300 : 3000;
  if (g_small) {
    VQ::SCubicSphere::WholePassLimits l;
    l.cylinderToCubic = -1;
    VQ::SCubicSphere::SetWholePassLimits(l);
  }
  Cached8 source(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      source.PixelRef(x, y) = Rgb8(static_cast<unsigned char>(x * 255 / W),
                                   static_cast<unsigned char>(y * 255 / H), 90);
  for (auto _ : state) {
    Cached8 strip;
    CylinderToCubic<Rgb8> c(source, strip, nullptr, 360);
    ResetPeakRss();
    const auto t0 = Clock::now();
    const bool ok = c.Run();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    ReportMemory(state, false);
    // The front face's middle on the horizon is source column 0 on its middle row.
    const int F = strip.height();
    const Rgb8 centre = strip.PixelRef(F / 2, F / 2), want = source.PixelRef(0, H / 2);
    if (!ok || std::abs(int(centre[1]) - int(want[1])) > 2) state.SkipWithError("wrong strip");
    state.counters["strip_Mpx"] = double(strip.width()) * strip.height() / 1e6;
  }
  VQ::SCubicSphere::SetWholePassLimits(VQ::SCubicSphere::WholePassLimits());
}

void Threads(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TilesAgainstVips)->Arg(1)->Arg(4)->Arg(15)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceBlockWise)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CylinderBands)->Apply(Threads);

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
  const char* tmp = std::getenv("TMPDIR");
  g_dir = VQ::Platform::MakePrivateDir(tmp && *tmp ? tmp : "/tmp", "vqbench-tiles-");
  if (g_dir.empty()) return 2;
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
  const int rc = VQ::Bench::RunBenchmarksFailingOnErrors();
  benchmark::Shutdown();
  g_strip.reset();
  VQ::Platform::RemoveTree(g_dir);
  VQ::Platform::RemoveProgramTempDir();
  return rc;
}
