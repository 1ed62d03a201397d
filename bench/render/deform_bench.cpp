// Structure deformation on six synthetic layers of W x W/2 (W = 8000; the procedural world,
// each layer a band of 80 degrees of longitude around the horizon, neighbours 2 pixels apart):
//
//   Deform/first/W          the first SD_Deform run (working copies, mosaic masks, pairs, flow)
//   Deform/strength/W       a second run on the same record with another strength
//   Resample/8bit/W/T       SD_Resample of the deformed layers on T threads
//   SeamBand/800            the end-to-end fixture of the tests (two layers 2 px apart): the
//                           seam-band error with and without deformation and their ratio;
//                           writes the seam band of both blends as PNG files into --images
//                           (default: the working folder)
//
// --small uses layers of 800 x 400 (the CTest smoke run). A failed run (deformation,
// resampling, the fixture, the image files) makes the program exit with status 1.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/render/layers_bench_job.h"
#include "bench/support/run_errors.h"
#include "platform/tempdir.h"
#include "render/deform/struct_deform.h"
#include "support/synthetic_scene.h"
#include "tests/render/deform/seam_fixture.h"

namespace {

using namespace zedadudazev::PanoStructDeform;

constexpr int kLayers = 6;
bool g_small = false;
std::string g_images = ".";

int Width() { return g_small ? 800 : 8000; }

struct DeformJob {
  vqbench::LayerJob<vigra::UInt8> layers;
  StructDeformData data;
  std::vector<MaskImageRef<vigra::UInt8>> masks;
  bool deformed = false;
};
std::unique_ptr<DeformJob> g_job;

DeformJob& Job() {
  if (!g_job) {
    g_job = std::make_unique<DeformJob>();
    g_job->layers = vqbench::MakeLayerJob<vigra::UInt8>(Width(), kLayers, 2);
    InitStructDeformData(g_job->data);
    g_job->data.maskMode = 2;
  }
  return *g_job;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_DeformFirst(benchmark::State& state) {
  DeformJob& job = Job();
  for (auto _ : state) {
    ReleaseStructDeformData(job.data);
    job.data.strength = 50;
    job.masks.clear();
    const auto start = std::chrono::steady_clock::now();
    job.deformed = SD_Deform(job.layers.layers, job.data, job.masks, nullptr);
    state.SetIterationTime(Seconds(start));
  }
  if (!job.deformed) state.SkipWithError("SD_Deform failed");
  int flagged = 0;
  for (int32_t f : job.data.deformFlags) flagged += f;
  state.counters["deformed_layers"] = flagged;
}

void BM_DeformStrength(benchmark::State& state) {
  DeformJob& job = Job();
  if (!job.deformed) {
    state.SkipWithError("needs the first run");
    return;
  }
  bool ok = true;
  int strength = 80;
  for (auto _ : state) {
    job.data.strength = strength;
    strength = strength == 80 ? 50 : 80;
    const auto start = std::chrono::steady_clock::now();
    ok = SD_Deform(job.layers.layers, job.data, job.masks, nullptr) && ok;
    state.SetIterationTime(Seconds(start));
  }
  if (!ok) state.SkipWithError("SD_Deform failed");
}

void BM_Resample(benchmark::State& state) {
  DeformJob& job = Job();
  if (!job.deformed) {
    state.SkipWithError("needs the first run");
    return;
  }
  const int saved = omp_get_max_threads();
  omp_set_num_threads(static_cast<int>(state.range(0)));
  bool ok = true;
  std::vector<RenderImage8> out;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ok = SD_Resample(job.layers.layers, job.data, out, nullptr) && ok;
    state.SetIterationTime(Seconds(start));
  }
  omp_set_num_threads(saved);
  if (!ok) state.SkipWithError("SD_Resample failed");
  state.counters["s_per_MP"] = benchmark::Counter(
      static_cast<double>(Width()) * Width() / 2 * kLayers / 1e6,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Columns [x0, x0 + w) of a blend as a photo.
VQ::Test::SceneImage8 Band(const RenderImage8& blend, int x0, int w) {
  const int h = blend.image.height();
  VQ::Test::SceneImage8 out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out(x, y) = blend.image.PixelRef(x0 + x, y);
  return out;
}

void BM_SeamBand(benchmark::State& state) {
  VQ::Test::Deform::SeamRun run;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    VQ::Test::Deform::RunSeamFixture(2.0, run);
    state.SetIterationTime(Seconds(start));
  }
  if (!run.ok) {
    state.SkipWithError("the fixture failed");
    return;
  }
  const double ratio = (run.errorDeformed - run.errorAligned) / (run.errorPlain - run.errorAligned);
  state.counters["error_plain"] = run.errorPlain;
  state.counters["error_deformed"] = run.errorDeformed;
  state.counters["error_aligned"] = run.errorAligned;
  state.counters["ratio"] = ratio;
  std::printf("seam band: error %.3f plain, %.3f deformed, %.3f aligned; ratio %.3f\n",
              run.errorPlain, run.errorDeformed, run.errorAligned, ratio);
  // The seam in the middle row, and 60 columns either side of it.
  const int row = run.masks[0].height() / 2;
  int seam = 0;
  for (int x = 0; x + 1 < run.masks[0].width(); ++x)
    if (run.masks[0].PixelRef(x, row) != 0 && run.masks[1].PixelRef(x + 1, row) != 0) seam = x;
  const int x0 = std::max(0, seam - 60), w = std::min(120, run.plain.image.width() - x0);
  if (!VQ::Test::SavePhoto(Band(run.plain, x0, w), g_images + "/deform_seam_plain.png") ||
      !VQ::Test::SavePhoto(Band(run.deformed, x0, w), g_images + "/deform_seam_deformed.png"))
    state.SkipWithError("the seam-band images could not be written");
}

void Register() {
  const std::string size = "/" + std::to_string(Width());
  auto add = [](const std::string& name, auto&& fn) {
    return benchmark::RegisterBenchmark(name.c_str(), fn)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  };
  add("Deform/first" + size, [](benchmark::State& s) { BM_DeformFirst(s); });
  add("Deform/strength" + size, [](benchmark::State& s) { BM_DeformStrength(s); });
  add("Resample/8bit" + size, [](benchmark::State& s) { BM_Resample(s); })->Arg(1)->Arg(8);
  add("SeamBand/800", [](benchmark::State& s) { BM_SeamBand(s); });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) {
      g_small = true;
    } else if (std::strcmp(argv[i], "--images") == 0 && i + 1 < argc) {
      g_images = argv[++i];
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
  Register();
  const int status = VQ::Bench::RunBenchmarksFailingOnErrors();
  benchmark::Shutdown();
  g_job.reset();
  VQ::Platform::RemoveProgramTempDir();
  return status;
}
