// Whole-image CPU render (mode 0, multi-band): 10 synthetic 12-megapixel photos (4000 x 3000,
// a ring of yaws, given seam masks) into a 10000 x 5000 sphere through PanoRender_8bit. Counters:
// peak resident memory during the render (VmHWM, reset before it) and the memory planner's
// estimate for mode 0, both in MiB. --small renders 400 x 300 photos into 1000 x 500 instead
// (the CTest smoke run).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>

#include "render/director/pano_director.h"
#include "render/entries/pano_render.h"
#include "render/pixels/region_copy.h"

namespace {

bool g_small = false;

struct Job {
  std::vector<RenderImage8> photos;
  std::vector<ImageRenderParams> params;
  std::vector<MaskImageRef<vigra::UInt8>> masks;
  PanoOutputParams output;
  int width = 0, height = 0;
};

ImageRenderParams Photo(double yaw, int w, int h) {
  ImageRenderParams r;
  r.Yaw = yaw;
  r.Hfov = 50;
  r.Src_Type = 3;
  r.Width = w;
  r.Height = h;
  r.Center_X = w * 0.5 - 0.5;
  r.Center_Y = h * 0.5 - 0.5;
  r.Radius = 0.5 * std::min(w, h);
  return r;
}

Job& TheJob() {
  static std::unique_ptr<Job> job = [] {
    auto j = std::make_unique<Job>();
    const int pw = g_small ? 400 : 4000, ph = g_small ? 300 : 3000;
    j->width = g_small ? 1000 : 10000;
    j->height = j->width / 2;
    const int n = 10;
    for (int i = 0; i < n; ++i) {
      j->params.push_back(Photo(-180.0 + 36.0 * i + 18.0, pw, ph));
      vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> img(pw, ph);
#pragma omp parallel for schedule(static)
      for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
          img(x, y) = vigra::RGBValue<vigra::UInt8>(vigra::UInt8((x / 8 + i * 20) & 255),
                                                    vigra::UInt8((y / 8 + 40) & 255),
                                                    vigra::UInt8(((x + y) / 16) & 255));
      RenderImage8 photo;
      photo.image.Resize(pw, ph, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
      photo.alpha.Resize(pw, ph, 0);
      const IntRect all{0, 0, pw - 1, ph - 1};
      CopyImageRectToCached(img, photo.image, all, all);
      j->photos.push_back(std::move(photo));
    }
    // Each working pixel belongs to the photo whose yaw is nearest.
    for (int i = 0; i < n; ++i) j->masks.emplace_back(800, 400, vigra::UInt8(0));
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 800; ++x) {
        const double lon = (x - 399.5) / 800 * 360.0;
        const int owner = std::min(n - 1, static_cast<int>((lon + 180.0) / 36.0));
        j->masks[owner].PixelRef(x, y) = 255;
      }
    PanoOutputParams& out = j->output;
    out.width = j->width;
    out.height = j->height;
    out.cropRight = j->width;
    out.cropBottom = j->height;
    out.hfov = 360;
    out.seamMode = 0;
    // The plan report goes to a private folder of this run.
    static char folder[] = "/tmp/vq_exec_bench_XXXXXX";
    out.workFolder = mkdtemp(folder) ? std::string(folder) + "/" : std::string("./");
    return j;
  }();
  return *job;
}

long StatusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::stol(line.substr(n + 1));
  return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

bool RenderOnce(Job& job, RenderImage8& pano) {
  std::vector<ImageRenderParams> params = job.params;
  PanoOutputParams out = job.output;
  std::vector<MaskImageRef<vigra::UInt8>> masks = job.masks;
  return PanoRender_8bit(job.photos, params, pano, out, nullptr, nullptr,
                         static_cast<uint32_t>(kRenderModeCpuWhole), &masks, nullptr);
}

// The planner's host-memory estimate for the whole-image mode of this job.
double PlannedMiB(Job& job) {
  std::vector<ImageRenderParams> params = job.params;
  PanoOutputParams out = job.output;
  RenderImage8 pano;
  PanoDirector<vigra::UInt8> director(&job.photos, &params, &pano, &out, nullptr, nullptr, -1,
                                      &job.masks, nullptr);
  if (!director.Initialize()) return -1;
  int block = 0;
  uint64_t host = 0, device = 0;
  director.EstimateModeMemory(kRenderModeCpuWhole, block, host, device);
  return static_cast<double>(host) / (1 << 20);
}

void BM_WholeImageRender(benchmark::State& state) {
  Job& job = TheJob();
  RenderImage8 pano;
  // The output must be a render: right size, and most of the ring's rows covered.
  if (!RenderOnce(job, pano) || pano.image.width() != job.width) {
    state.SkipWithError("render failed");
    return;
  }
  long covered = 0;
  const int row = job.height / 2;
  for (int x = 0; x < job.width; ++x) covered += pano.alpha.PixelRef(x, row) == 255;
  if (covered < job.width * 9 / 10) {
    state.SkipWithError("equator not covered");
    return;
  }
  const double planned = PlannedMiB(job);
  long peak = 0;
  for (auto _ : state) {
    ResetPeakResident();
    const bool ok = RenderOnce(job, pano);
    peak = StatusKiB("VmHWM:");
    benchmark::DoNotOptimize(ok);
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  state.counters["planned_MiB"] = planned;
  state.counters["photos_MiB"] =
      10.0 * job.photos[0].image.width() * job.photos[0].image.height() * 4 / (1 << 20);
}
BENCHMARK(BM_WholeImageRender)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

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
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
