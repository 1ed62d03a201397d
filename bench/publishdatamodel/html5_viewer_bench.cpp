// Loading a published HTML5 tour from disk in headless Chromium: the time from the start of
// the page to its first view (the first level of tiles in place) and to the finest level the
// view asks for with all its tiles in view, as the viewer's timing hook reports them on the
// page's own clock. Tours of 3 and 7 levels (2,250 tiles of 512 x 512), seen 12 degrees high
// in a 1600 x 1000 window, so that the finest level is the deepest one. Target: the first view
// under 2 s. Each iteration is one browser start on a fresh profile; the time is the first
// view's.
#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/support/run_errors.h"
#include "support/headless_browser.h"
#include "support/html5_tour.h"
#include "support/publish_run.h"

namespace {

constexpr int kTileEdge = 512;

void BM_Html5TourLoad(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const std::string missing = VQ::Test::BrowserMissing();
  if (!missing.empty()) {
    state.SkipWithError(missing.c_str());
    return;
  }
  VQ::Test::PublishWorld world;
  PublishParam p = VQ::Test::ColourCubeSettings(world, world.out(), "bench", levels);
  p.General.ViewParams = {-180, 0, 180, -90, 0, 90, 5, 12, 120};
  const std::string failure = VQ::Test::PublishColourCube(p, kTileEdge);
  if (!failure.empty()) {
    state.SkipWithError(("publishing failed: " + failure).c_str());
    return;
  }
  VQ::Test::BrowserOptions options;
  options.width = 1600;
  options.height = 1000;
  options.virtualTimeBudgetMs = 5000;
  const std::string page = VQ::Test::Html5Page(p);
  double finest = 0, first = 0, wall = 0;
  int level = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const VQ::Test::BrowserRun run = VQ::Test::DumpDom(page, options);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!run.ok) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    const std::string f = VQ::Test::ElementAttribute(run.dom, "vq_viewer", "data-vq-first-paint-ms");
    const std::string l =
        VQ::Test::ElementAttribute(run.dom, "vq_viewer", "data-vq-finest-level-ms");
    if (f.empty() || l.empty()) {
      const std::size_t at = run.dom.find("id=\"vq_viewer\"");
      const std::string tag =
          at == std::string::npos ? run.dom.substr(0, 400) : run.dom.substr(at, 300);
      state.SkipWithError(("the viewer reported no first view or no finest level: " + tag).c_str());
      return;
    }
    level = std::atoi(VQ::Test::ElementAttribute(run.dom, "vq_viewer", "data-vq-level").c_str());
    state.SetIterationTime(std::atof(f.c_str()) / 1000);
    first += std::atof(f.c_str());
    finest += std::atof(l.c_str());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_view_ms"] = first / n;
  state.counters["finest_level_ms"] = finest / n;
  state.counters["browser_run_s"] = wall / n;
  state.counters["level"] = level;
  state.counters["tiles"] = VQ::Test::FakeSceneCreator::TileCount(levels);
  state.counters["target_first_view_ms"] = 2000;
  if (level != levels) state.SkipWithError("the view did not reach the finest level");
}
BENCHMARK(BM_Html5TourLoad)->Arg(3)->Arg(7)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  return VQ::Bench::RunBenchmarksFailingOnErrors();
}
