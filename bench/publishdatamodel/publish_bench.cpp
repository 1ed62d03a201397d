// A publishing run of all four outputs (Flash tour, HTML5 tour, combined page, standalone SWF)
// of a panorama whose tile pyramid has the given level count (7: 2,250 tiles of 512 x 512),
// the tiles written by the fake scene creator, so rendering is left out. Target: under 10 s
// for 7 levels. BM_SwfStep publishes the SWF alone and fails when its peak memory grows by more
// than three times the bytes the SWF carries.
#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "bench/support/peak_rss.h"
#include "bench/support/run_errors.h"
#include "publishdatamodel/process/publish_process.h"
#include "support/publish_run.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"

namespace {

using VQ::Test::FakeSceneCreator;
using VQ::Test::PublishWorld;

constexpr int kTileEdge = 512;

// A sphere whose cube faces give `levels` levels, published as multi-resolution tiles.
PublishParam Sphere(const PublishWorld& world, int levels) {
  static const int kSide[] = {0, 500, 1000, 1500, 2000, 2800, 4096, 6000};
  PublishParam p = world.Settings(static_cast<int>(std::lround(kSide[levels] * M_PI)));
  p.Flash.MultiRes = true;
  return p;
}

void Clear(const PublishWorld& world) {
  std::system(("rm -rf '" + world.out() + "/pano1'").c_str());
}

// One whole run; false, with the run's error, when it did not finish.
bool PublishOnce(benchmark::State& state, PublishParam& p, FakeSceneCreator& creator) {
  PublishProcess run(p, &creator, nullptr);
  try {
    if (run.ExcutePublish() == 0) return true;
    state.SkipWithError("the run did not finish");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  return false;
}

void BM_PublishAllFour(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  PublishWorld world;
  PublishParam p = Sphere(world, levels);
  if (p.GetTileLevels() != levels) {
    state.SkipWithError("the panorama does not give the level count");
    return;
  }
  p.Format.FlashVr = p.Format.html5 = p.Format.CombinedPage = p.Format.Swf = true;
  FakeSceneCreator creator(p, nullptr, kTileEdge);
  for (auto _ : state) {
    state.PauseTiming();
    Clear(world);
    state.ResumeTiming();
    if (!PublishOnce(state, p, creator)) return;
  }
  state.counters["tiles"] = FakeSceneCreator::TileCount(levels);
  state.counters["target_s"] = 10;
}
BENCHMARK(BM_PublishAllFour)->Arg(3)->Arg(7)->Unit(benchmark::kSecond)->UseRealTime()
    ->Iterations(1);

void BM_SwfStep(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  PublishWorld world;
  PublishParam p = Sphere(world, levels);
  p.Format.Swf = true;
  FakeSceneCreator creator(p, nullptr, kTileEdge);
  double growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Clear(world);
    VQ::Bench::ResetPeakRss();
    const std::int64_t before = VQ::Bench::PeakRss();
    state.ResumeTiming();
    if (!PublishOnce(state, p, creator)) return;
    growth = static_cast<double>(VQ::Bench::PeakRss() - before);
  }
  // What the SWF carries: the entries of its file table, read back afterwards.
  const auto swf = VQ::Test::ReadSwf(
      VQ::Test::ReadFileText(world.out() + "/pano1/_swf/pano1.swf"));
  double payload = 0;
  for (const auto& tag : swf.tags) {
    if (tag.code != 100) continue;
    for (const auto& e : VQ::Test::ReadFileTag(tag.body)) payload += e.data.size();
    break;
  }
  state.counters["payload_MB"] = payload / 1e6;
  state.counters["peak_growth_MB"] = growth / 1e6;
  state.counters["growth_per_payload"] = growth / payload;
  if (growth > 3 * payload) state.SkipWithError("the SWF step took more than 3x its payload");
}
BENCHMARK(BM_SwfStep)->Arg(3)->Arg(7)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  return VQ::Bench::RunBenchmarksFailingOnErrors();
}
