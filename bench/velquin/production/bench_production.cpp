// Panorama production: the stitch of six 1600 x 1200 photos of the procedural world into an
// 8000 x 4000 sphere through the render entry (target: under 15 s on 8 cores), with the
// export's speed; a 16000 x 8000 16-bit render under a pinned 512 MiB cached-image budget on a
// machine that reports 2 GiB (target: peak resident memory at most the budget + 600 MiB); and
// the export of a 6030 x 3015 panorama with alpha, the size of the durlach stitch, in each TIFF
// compression (target for LZW: 0.5 s).
//
//   bench_production [--small] [benchmark options]
//
// --small runs the smoke sizes (2000 x 1000, 4000 x 2000 at a 64 MiB budget, 1206 x 603).
// Every run checks its output (the world is seen where it should be, the file reads back) and
// fails the program when the check fails.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>
#include <wx/image.h>
#include <wx/init.h>

#include "bench/support/peak_rss.h"
#include "bench/support/run_errors.h"
#include "cached_file_image/cfimage_manager.h"
#include "datamodel/image_pool.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/tempdir.h"
#include "support/synthetic_scene.h"
#include "velquin/production/cache_file_init.h"
#include "velquin/production/pano_export.h"
#include "velquin/production/project_pano.h"

namespace {

using Clock = std::chrono::steady_clock;
using Rgb8 = vigra::RGBValue<vigra::UInt8>;

bool g_small = false;
std::string g_dir;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::uint64_t FileBytes(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Notes when the render core reports its 90: the panorama is rendered, the export follows.
class ExportClock : public velquin::PanoCreatorProgressControl {
 public:
  bool IsCancelled() override { return false; }
  void SetPercent(int percent) override {
    if (percent < 90) return;
    rendered = Clock::now();
    renderedPeak = VQ::Bench::PeakRss();
  }
  void SetRange(int s, int e) override {
    start_ = s;
    end_ = e;
  }
  void GetRange(int* s, int* e) override {
    *s = start_;
    *e = end_;
  }
  Clock::time_point rendered{};
  std::int64_t renderedPeak = 0;  // peak resident memory when the render was done

 private:
  int start_ = 0, end_ = 100;
};

// Six photos of the world: four around the horizon and one at each pole, 1600 x 1200, written
// once as JPEG files (16-bit PNG for 16-bit runs), with their camera records.
struct PhotoSet {
  std::vector<SourceImage> images;
  std::vector<ImageParam> params;
  std::vector<ShiftParam> shifts;
  OptimizerParams optimizer;
};

// The world the photos and the checks are made from: the tests' default one, built for the
// occasion and freed afterwards, so that it does not count in a run's resident memory.
std::unique_ptr<VQ::Test::SyntheticWorld> MakeWorld() {
  return std::make_unique<VQ::Test::SyntheticWorld>(4096, 2048, 1);
}

PhotoSet MakePhotos(bool sixteen) {
  PhotoSet set;
  std::unique_ptr<VQ::Test::SyntheticWorld> made;
  const double yaws[6] = {-135, -45, 45, 135, 0, 0}, pitches[6] = {0, 0, 0, 0, 90, -90};
  set.optimizer.image_count = 6;
  set.optimizer.image_type = 3;
  for (int i = 0; i < 6; ++i) {
    VQ::Test::SceneCamera c;
    c.width = 1600;
    c.height = 1200;
    c.hfov = i < 4 ? 105 : 125;
    c.yaw = yaws[i];
    c.pitch = pitches[i];
    const std::string path =
        g_dir + "/photo" + std::to_string(i) + (sixteen ? "_16.png" : ".jpg");
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      if (!made) made = MakeWorld();
      const VQ::Test::SceneImage8 photo = VQ::Test::RenderPhoto(*made, c);
      if (!(sixteen ? VQ::Test::SavePhoto16(photo, path) : VQ::Test::SavePhoto(photo, path)))
        return {};
    }
    SourceImage s(path);
    s.Info.Type = 3;
    set.images.push_back(s);
    ImageParam p;
    p.Yaw = c.yaw;
    p.Pitch = c.pitch;
    p.Hfov = c.hfov;
    p.Src_Type = 3;
    p.Width = c.width;
    p.Height = c.height;
    p.Center_X = c.width * 0.5 - 0.5;
    p.Center_Y = c.height * 0.5 - 0.5;
    p.Radius = 0.5 * std::hypot(c.width, c.height);
    set.params.push_back(p);
    set.shifts.emplace_back();
    set.optimizer.res_yaw.push_back(static_cast<float>(c.yaw));
    set.optimizer.res_pitch.push_back(static_cast<float>(c.pitch));
    set.optimizer.res_roll.push_back(0);
    set.optimizer.res_hfov.push_back(static_cast<float>(c.hfov));
  }
  set.optimizer.seam_mode = 0;
  return set;
}

// Correlation of the panorama's grey with the world's at the same directions, over a grid of
// covered pixels: a misplaced or lost picture falls far below the 0.8 a right one reaches.
double WorldCorrelation(const std::string& path) {
  const vigra::ImageImportInfo info(path.c_str());
  const int w = info.width(), h = info.height();
  vigra::BasicImage<vigra::RGBValue<float>> pano(w, h);
  vigra::importImage(info, vigra::destImage(pano));
  const auto made = MakeWorld();
  const auto& world = made->image();
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  long n = 0;
  const double scale = info.getPixelType() == std::string("UINT16") ? 257.0 : 1.0;
  for (int y = h / 16; y < h - h / 16; y += 7)
    for (int x = 0; x < w; x += 7) {
      const auto p = pano(x, y);
      const double a = (p[0] + p[1] + p[2]) / (3.0 * scale);
      if (a == 0) continue;  // uncovered
      const int wx = static_cast<int>((x + 0.5) * world.width() / w);
      const int wy = static_cast<int>((y + 0.5) * world.height() / h);
      const auto q = world(wx, wy);
      const double b = (q[0] + q[1] + q[2]) / 3.0;
      sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
      ++n;
    }
  if (n < 100) return 0;
  const double cov = sab / n - sa / n * sb / n;
  const double va = saa / n - sa / n * sa / n, vb = sbb / n - sb / n * sb / n;
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

velquin::PanoOutputSpec SphereSpec(int w) {
  velquin::PanoOutputSpec s;
  s.width = w;
  s.height = w / 2;
  s.cropWidth = w;
  s.cropHeight = w / 2;
  return s;
}

void BM_StitchSixPhotos(benchmark::State& state) {
  const int w = g_small ? 2000 : 8000;
  const PhotoSet set = MakePhotos(false);
  if (set.images.size() != 6) {
    state.SkipWithError("cannot write the photos");
    return;
  }
  const std::string out = g_dir + "/stitch.tif";
  for (auto _ : state) {
    CommParam comm;
    ExportClock clock;
    const Clock::time_point t0 = Clock::now();
    try {
      velquin::ProjectPano::MakePano(set.images, set.params, set.shifts, {}, {}, comm,
                                     SphereSpec(w), set.optimizer, wxString::FromUTF8(out), "LZW",
                                     8, 300.0f, nullptr, nullptr, wxNullImage, wxNullImage, 0, 0,
                                     &clock);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    const Clock::time_point t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    const double exportS = Seconds(clock.rendered, t1);
    state.counters["export_s"] = exportS;
    state.counters["export_MBps"] = double(w) * (w / 2) * 3 / exportS / 1e6;
    state.counters["file_MB"] = FileBytes(out) / 1e6;
    state.counters["within_target"] = g_small || Seconds(t0, t1) < 15.0;
  }
  const double r = WorldCorrelation(out);
  state.counters["world_correlation"] = r;
  if (r < 0.8) state.SkipWithError("the panorama does not show its world");
}
BENCHMARK(BM_StitchSixPhotos)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Render16UnderPinnedBudget(benchmark::State& state) {
  const int w = g_small ? 4000 : 16000;
  const std::int64_t budget = (g_small ? 64ll : 512ll) << 20;
  constexpr std::int64_t kAllowedAbove = 600ll << 20;
  const PhotoSet set = MakePhotos(true);
  if (set.images.size() != 6) {
    state.SkipWithError("cannot write the photos");
    return;
  }
  if (!velquin::CacheFileInit::PinBudget(budget)) {
    state.SkipWithError("the cached-image store refuses the budget");
    return;
  }
  // A small machine as the memory planner sees it.
  VQ::Platform::MemoryStatus small;
  small.totalPhysical = small.totalVirtual = 2ull << 30;
  small.availPhysical = small.availVirtual = 1ull << 30;
  VQ::Platform::SetMemoryStatusOverride(small);
  const std::string out = g_dir + "/render16.tif";
  for (auto _ : state) {
    VQ::Platform::ReleaseFreeHeap();
    VQ::Bench::ResetPeakRss();
    const std::int64_t before = VQ::Bench::PeakRss();
    CommParam comm;
    ExportClock clock;
    const Clock::time_point t0 = Clock::now();
    try {
      velquin::ProjectPano::MakePano(set.images, set.params, set.shifts, {}, {}, comm,
                                     SphereSpec(w), set.optimizer, wxString::FromUTF8(out), "NONE",
                                     16, 300.0f, nullptr, nullptr, wxNullImage, wxNullImage, 0, 0,
                                     &clock);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    state.SetIterationTime(Seconds(t0, Clock::now()));
    const std::int64_t peak = VQ::Bench::PeakRss();
    state.counters["peak_rss_MiB"] = peak / double(1 << 20);
    state.counters["render_peak_MiB"] = clock.renderedPeak / double(1 << 20);
    state.counters["start_rss_MiB"] = before / double(1 << 20);
    state.counters["budget_MiB"] = budget / double(1 << 20);
    if (peak > budget + kAllowedAbove) {
      const std::string why = "peak resident memory " + std::to_string(peak >> 20) +
                              " MiB (render " + std::to_string(clock.renderedPeak >> 20) +
                              " MiB), above the budget + 600 MiB";
      state.SkipWithError(why.c_str());
    }
  }
  VQ::Platform::SetMemoryStatusOverride(std::nullopt);
  velquin::CacheFileInit::UnpinBudget();
  if (!state.error_occurred() && WorldCorrelation(out) < 0.8)
    state.SkipWithError("the panorama does not show its world");
  std::remove(out.c_str());
}
BENCHMARK(BM_Render16UnderPinnedBudget)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The durlach panorama's size with alpha, its colours the world's; the file is read back.
void BM_ExportPanorama(benchmark::State& state, const char* compression) {
  const int w = g_small ? 1206 : 6030, h = w / 2;
  const auto made = MakeWorld();
  const auto& world = made->image();
  vigra::CachedFileImage<Rgb8> image(w, h);
  vigra::CachedFileImage<vigra::UInt8> alpha(w, h, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.PixelRef(x, y) = world(x * world.width() / w, y * world.height() / h);
  for (int x = 0; x < w; ++x) alpha.PixelRef(x, h - 1) = 0;
  velquin::PanoExportSettings s;
  s.path = g_dir + "/export_" + compression + ".tif";
  s.compression = compression;
  s.resolution = 300;
  for (auto _ : state) {
    try {
      velquin::ExportPanorama(image, &alpha, s);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  const vigra::ImageImportInfo info(s.path.c_str());
  vigra::BasicImage<Rgb8> back(w, h);
  vigra::BasicImage<vigra::UInt8> backAlpha(w, h);
  vigra::importImageAlpha(info, vigra::destImage(back), vigra::destImage(backAlpha));
  if (info.numBands() != 4 || back(w / 3, h / 2) != image.PixelRef(w / 3, h / 2) ||
      backAlpha(7, h - 1) != 0 || backAlpha(7, h - 2) != 255)
    state.SkipWithError("the file does not read back");
  state.SetBytesProcessed(state.iterations() * std::int64_t(w) * h * 4);
  state.counters["file_MB"] = FileBytes(s.path) / 1e6;
}
BENCHMARK_CAPTURE(BM_ExportPanorama, LZW, "LZW")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportPanorama, NONE, "NONE")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportPanorama, DEFLATE, "DEFLATE")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportPanorama, PACKBITS, "PACKBITS")->UseRealTime()->Unit(benchmark::kMillisecond);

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
  wxInitAllImageHandlers();
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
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
