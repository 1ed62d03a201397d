// The camera optimiser on a synthetic ring of 20 photos with 30 control points per
// neighbouring pair: the bad-match stage as the alignment runs it (orientation solve, lens
// passes, levelling, errors), and the orientation solve plus all three lens passes, each on
// 1 and 8 OpenMP threads. Also the pivoted QR factorisation of a Jacobian the size of 25
// photos' lens pass (1252 x 75) on 1 to 15 threads.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "optimizer/bad_match.h"
#include "optimizer/global_lens.h"
#include "optimizer/lmdif.h"
#include "optimizer/script_parser.h"
#include "tests/optimizer/synthetic_rig.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

// The stages print their progress; keep it out of the benchmark output.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(fileno(stdout));
    if (std::freopen("/dev/null", "w", stdout) == nullptr) saved_ = -1;
  }
  ~QuietStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, fileno(stdout));
      close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

const OptimizerParams& RingParams() {
  static const OptimizerParams params = [] {
    // Rectilinear photos, hfov 50 at 18-degree steps: every neighbour overlaps by 32 degrees.
    const VQ::Test::Rig rig = VQ::Test::MakeRing(3, 20, 50, 1200, 900, 30, true, 360.0);
    OptimizerParams p = VQ::Test::RigParams(rig);
    p.start_hfov.assign(20, 49.0f);  // the lens passes have a field of view to correct
    return p;
  }();
  return params;
}

void BM_BadMatchStage(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  {
    QuietStdout quiet;
    OptimizerParams check = RingParams();
    const bool ok = check.RunBadMatchStage();
    if (!ok || check.all_mean_error > 0.05f || check.res_yaw.size() != 20u) {
      state.SkipWithError("stage did not recover the synthetic ring");
      return;
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    OptimizerParams p = RingParams();
    state.ResumeTiming();
    QuietStdout quiet;
    benchmark::DoNotOptimize(p.RunBadMatchStage());
  }
  state.counters["control_points"] = static_cast<double>(RingParams().control_points.size());
}

void BM_OrientationAndLensPasses(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  const OptimizerParams& params = RingParams();
  std::string script, block;
  if (!BuildOrientationScript(params, script, block)) {
    state.SkipWithError("no script");
    return;
  }
  auto run = [&](bool& all_ok) {
    QuietStdout quiet;
    OptProblem oriented;
    ParseOptimizerScript(script, oriented);
    RunOptimizer(oriented);
    OptimizerParams withFormat = params;
    withFormat.script_format = 0;
    OptProblem a, b, c;
    all_ok = SolveGlobalLensAll(oriented, withFormat, block, a) &
             SolveGlobalLensBDE(oriented, withFormat, block, b) &
             SolveGlobalLensB(oriented, withFormat, block, c);
    return std::fabs(a.images[0].hfov - 50.0) + std::fabs(c.images[0].hfov - 50.0);
  };
  bool ok = false;
  if (run(ok) > 0.1 || !ok) {
    state.SkipWithError("lens passes did not recover the field of view");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(run(ok));
}

void BM_Qrfac(benchmark::State& state) {
  const int m = 1252, n = 75;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> jacobian(static_cast<size_t>(m) * n);
  // Columns of different scales, as a lens parameter's and a photo's own differ.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) jacobian[static_cast<size_t>(j) * m + i] = u(rng) * (1 + j % 7);
  std::vector<double> a, rdiag(n), acnorm(n), wa(n);
  std::vector<int> ipvt(n);
  omp_set_num_threads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    a = jacobian;
    state.ResumeTiming();
    qrfac(m, n, a.data(), m, true, ipvt.data(), rdiag.data(), acnorm.data(), wa.data());
    benchmark::DoNotOptimize(a.data());
  }
}

BENCHMARK(BM_BadMatchStage)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrientationAndLensPasses)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qrfac)->Arg(1)->Arg(2)->Arg(4)->Arg(15)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
