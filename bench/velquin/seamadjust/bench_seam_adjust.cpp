// The seam adjustment of a stitched preview as the seam tool's Apply runs it: the 25
// durlach-saumarkt photos aligned once, then SeamAdjustData::AdjustSeams and
// RenderAdjustedPano on a 4096 x 2048 sphere (the preview size of that stitch), first with a
// fresh object (what Apply and a reopened project pay) and then again on the object the first
// run filled with another range (what a kept object would pay).
//
//   bench_seam_adjust [--small] [benchmark options]
//
// --small adjusts three of the photos into 1024 x 512. Each run checks its result (every
// pixel a layer covers shows a photo, every other one is black) and prints a hash of the
// preview's pixels, so that a change of the code that should keep the result can be checked
// against an earlier run. Where the photos are absent the run is skipped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <wx/init.h>

#include "bench/support/peak_rss.h"
#include "bench/support/run_errors.h"
#include "bench/velquin/photo_alignment.h"
#include "platform/threads.h"
#include "render/deform/struct_deform_data.h"
#include "support/sample_data.h"
#include "velquin/production/run/cache_file_init.h"
#include "velquin/seamadjust/seam_adjust_data.h"
#include "velquin/seamadjust/seam_adjust_job.h"

namespace {

using Clock = std::chrono::steady_clock;
using velquin::SeamAdjustData;
using zedadudazev::PanoStructDeform::StructDeformData;

bool g_small = false;

// The processor time of every thread of the process, seconds: what a run costs whatever else
// keeps the machine busy.
double Cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The aligned project, made once for every run.
struct Project {
  bool ready = false;
  std::string why;
  std::vector<SourceImage> images;
  std::vector<ImageParam> params;
  std::vector<ShiftParam> shifts;
  CommParam comm;
  OptimizerParams optimizer;
};

Project& AlignedProject() {
  static Project project;
  static bool tried = false;
  if (tried) return project;
  tried = true;
  const int count = g_small ? 3 : 25;
  std::vector<std::string> photos;
  for (int i = 0; i < count; ++i) {
    const std::string name = "durlach-saumarkt/P10603" + std::to_string(69 + i) + ".JPG";
    if (!VQ::Test::SampleExists(name)) {
      project.why = VQ::Test::SampleMissingMessage(name);
      return project;
    }
    photos.push_back(VQ::Test::SamplePath(name));
  }
  static vqbench::WorkFolder work;
  DataModel model;
  vqbench::AlignmentRun run;
  if (!vqbench::LoadPhotos(model, work, photos, 3) || !vqbench::RunAlignment(model, run) ||
      run.result != 0) {
    project.why = "the alignment failed: " + run.message;
    return project;
  }
  model.GetEnabledImages(project.images);
  for (const SourceImage& image : project.images) {
    ImageParam param;
    if (model.GetImageParam(image.FileName, param) != 1) {
      project.why = "a photo was not placed: " + image.FileName;
      return project;
    }
    project.params.push_back(param);
    ShiftParam shift;
    model.GetShiftParam(image.FileName, shift);
    project.shifts.push_back(shift);
  }
  project.comm = model.GetCommParam();
  project.optimizer = model.GetOptimizerParams();
  project.ready = true;
  return project;
}

velquin::PanoOutputSpec Sphere() {
  velquin::PanoOutputSpec spec;
  spec.type = 0;
  spec.width = g_small ? 1024 : 4096;
  spec.height = spec.width / 2;
  spec.cropWidth = spec.width;
  spec.cropHeight = spec.height;
  spec.fit = false;
  return spec;
}

// The job's control without a job: never cancelled; notes when the adjustment moves on from
// the layers to the deformation and from there to the resampling (the windows that
// AdjustSeams sets within the job's 0..70).
class StageClock : public velquin::PanoCreatorProgressControl {
 public:
  bool IsCancelled() override { return false; }
  void SetPercent(int) override {}
  void SetRange(int start, int end) override {
    start_ = start;
    end_ = end;
    if (start == 23 && end == 46) deformStart = Clock::now();
    if (start == 46 && end == 70) resampleStart = Clock::now();
  }
  void GetRange(int* start, int* end) override {
    *start = start_;
    *end = end_;
  }
  Clock::time_point deformStart, resampleStart;

 private:
  int start_ = 0, end_ = 100;
};

// Every pixel some layer covers shows a photo (not black), every other one is black.
bool LooksAdjusted(const SeamAdjustData& data, bn_panostitch::common_gui::GLTextureImage& image,
                   std::string* why) {
  const velquin::PanoOutputSpec spec = data.OutputSpec();
  if (!image.data || image.width != spec.width || image.height != spec.height) {
    *why = "the preview has the wrong size";
    return false;
  }
  const std::vector<RenderImage8>& layers = data.Layers();
  std::size_t covered = 0, dark = 0, stray = 0;
  std::vector<char> cover(static_cast<std::size_t>(image.width) * image.height, 0);
  for (const RenderImage8& layer : layers) {
    auto& alpha = const_cast<RenderImage8&>(layer).alpha;
    auto lock = alpha.LockScoped(vigra::Rect2D(0, 0, alpha.width(), alpha.height()));
    for (int y = 0; y < alpha.height() && y < image.height; ++y)
      for (int x = 0; x < alpha.width() && x < image.width; ++x)
        if (alpha.PixelRef(x, y)) cover[std::size_t(y) * image.width + x] = 1;
  }
  for (std::size_t i = 0; i < cover.size(); ++i) {
    const std::uint8_t* p = image.data + i * 4;
    const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
    if (cover[i]) {
      ++covered;
      if (black) ++dark;
    } else if (!black) {
      ++stray;
    }
  }
  if (covered < cover.size() / 50 || dark > covered / 100 || stray > cover.size() / 1000) {
    *why = "the preview does not show the photos: " + std::to_string(covered) + " covered, " +
           std::to_string(dark) + " of them black, " + std::to_string(stray) + " outside";
    return false;
  }
  return true;
}

std::string PixelHash(const bn_panostitch::common_gui::GLTextureImage& image) {
  std::uint64_t h = 1469598103934665603ull;
  const std::size_t n = static_cast<std::size_t>(image.width) * image.height * 4;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ image.data[i]) * 1099511628211ull;
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

struct Stages {
  double layers_s = 0, deform_s = 0, resample_s = 0, blend_s = 0;
  double cpu_s = 0;  // all threads, the whole adjustment
  double Total() const { return layers_s + deform_s + resample_s + blend_s; }
};

// One adjustment as the job runs it; false with the reason when it failed.
bool Adjust(SeamAdjustData& data, int range, bn_panostitch::common_gui::GLTextureImage& image,
            Stages& stages, std::string* why) {
  StageClock clock;
  data.SetProgressControl(&clock);
  RenderImage8 pano = CreateCFImageWithAlpha8();
  bool ok = false;
  try {
    clock.SetRange(0, 70);
    const bool layersHeld = !data.Layers().empty();
    const Clock::time_point t0 = Clock::now();
    clock.deformStart = t0;
    const double c0 = Cpu();
    ok = data.AdjustSeams(range);
    const Clock::time_point t1 = Clock::now();

    stages.layers_s = layersHeld ? 0 : Seconds(t0, clock.deformStart);
    stages.deform_s = Seconds(clock.deformStart, clock.resampleStart);
    stages.resample_s = Seconds(clock.resampleStart, t1);
    if (!ok) {
      *why = "the adjustment failed";
    } else {
      clock.SetRange(71, 100);
      ok = data.RenderAdjustedPano(pano);
      if (ok) {
        AlgWrapper::CopyToRGBA(pano.image, image);
      } else {
        *why = "the layered blend failed";
      }
      stages.blend_s = Seconds(t1, Clock::now());
      stages.cpu_s = Cpu() - c0;
    }
  } catch (const std::exception& e) {
    *why = e.what();
    ok = false;
  }
  data.SetProgressControl(nullptr);
  return ok;
}

// A fresh object and a fresh deformation state, as Apply and a reopened project have them:
// the layers are rendered first. Then the same object again with another range (layers held).
void BM_SeamAdjust(benchmark::State& state) {
  Project& project = AlignedProject();
  if (!project.ready) return VQ::Bench::SkipRun(state, project.why);
  const velquin::CacheFileInit pool;
  Stages first, again;
  std::string hash, hashAgain;
  for (auto _ : state) {
    StructDeformData deform;
    zedadudazev::PanoStructDeform::InitStructDeformData(deform);
    bn_panostitch::common_gui::GLTextureImage image;
    std::string why;
    bool ok = false;
    {
      SeamAdjustData data(project.images, project.params, project.shifts, {}, Sphere(),
                          project.comm, project.optimizer);
      data.SetStructDeformData(&deform);
      ok = Adjust(data, 50, image, first, &why) && LooksAdjusted(data, image, &why);
      if (ok) hash = PixelHash(image);
      image.Release();
      ok = ok && Adjust(data, 30, image, again, &why) && LooksAdjusted(data, image, &why);
      if (ok) hashAgain = PixelHash(image);
      image.Release();
      data.SetStructDeformData(nullptr);
    }
    zedadudazev::PanoStructDeform::ReleaseStructDeformData(deform);
    if (!ok) {
      state.SkipWithError(why.c_str());
      return;
    }
    state.SetIterationTime(first.Total());
  }
  state.counters["layers_s"] = first.layers_s;
  state.counters["deform_s"] = first.deform_s;
  state.counters["resample_s"] = first.resample_s;
  state.counters["blend_s"] = first.blend_s;
  state.counters["cpu_s"] = first.cpu_s;
  state.counters["again_s"] = again.Total();
  state.counters["peak_rss_mb"] = static_cast<double>(VQ::Bench::PeakRss()) / (1 << 20);
  state.SetLabel(std::to_string(project.images.size()) + " photos into " +
                 std::to_string(Sphere().width) + " x " + std::to_string(Sphere().height) +
                 ", pixels " + hash + ", again " + hashAgain);
}
BENCHMARK(BM_SeamAdjust)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  VQ::Platform::ChoosePassiveWaiting(argv);
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) {
      g_small = true;
      continue;
    }
    args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
  wxInitializer init;
  if (!vqbench::CheckLibrary(init)) return 2;
  return VQ::Bench::RunBenchmarksFailingOnErrors();
}
