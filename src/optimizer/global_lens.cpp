#include "optimizer/global_lens.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <future>
#include <utility>
#include <vector>

#include "optimizer/lmdif.h"
#include "optimizer/script_io.h"
#include "optimizer/script_parser.h"
#include "optimizer/script_writer.h"
#include "panocoordstrans/panocoordstrans.h"
#include "platform/threads.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

template <class T>
T At(const std::vector<T>& list, int32_t i, T fallback) {
  return (i >= 0 && static_cast<size_t>(i) < list.size()) ? list[i] : fallback;
}

const char* PassLogLine(GlobalLensPass pass) {
  switch (pass) {
    case GlobalLensPass::kAll: return "\t[execute global optimization,optimizer[a,b,c,d,e]...]\n";
    case GlobalLensPass::kBDE: return "\t[execute global optimization,optimize[b,d,e]...]\n";
    default: return "\t[execute global optimization, optimize[b]...]\n";
  }
}

// Anchor quantities freed by each pass, in the order v a b c d e.
bool FreesAtAnchor(GlobalLensPass pass, int q) {
  static const bool kFree[3][6] = {{true, true, true, true, true, true},
                                   {true, false, true, false, true, true},
                                   {true, false, true, false, false, false}};
  return kFree[static_cast<int>(pass)][q];
}

// A pass's solve with the parse's diagnostics kept in `said`: false when its script does not
// parse. (The solve itself says nothing: a lens pass always has values to solve.)
bool SolveQuietly(GlobalLensPass pass, const OptProblem& oriented, const OptimizerParams& params,
                  const std::string& cp_block, OptProblem& out, std::string& said) {
  const std::string script = BuildGlobalLensScript(pass, oriented, params, cp_block);
  if (ParseOptimizerScript(script, out, &said) != 0) return false;
  RunOptimizer(out);
  return true;
}

// The text of a pass and its judgement, after its solve.
bool Judge(GlobalLensPass pass, bool parsed, const std::string& said, const OptProblem& solved) {
  std::fputs(said.c_str(), stdout);
  if (!parsed) {
    std::printf("\t[opt error reason] lens pass script does not parse\n");
    return false;
  }
  std::printf("%s", PassLogLine(pass));
  return CheckGlobalLensResult(solved);
}

bool SolvePass(GlobalLensPass pass, const OptProblem& oriented, const OptimizerParams& params,
               const std::string& cp_block, OptProblem& out) {
  std::string said;
  const bool parsed = SolveQuietly(pass, oriented, params, cp_block, out, said);
  return Judge(pass, parsed, said, out);
}

}  // namespace

std::string BuildGlobalLensScript(GlobalLensPass pass, const OptProblem& oriented,
                                  const OptimizerParams& params, const std::string& cp_block) {
  static const char kKeys[6] = {'v', 'a', 'b', 'c', 'd', 'e'};
  // The lens passes after the first compare at the single-precision value nearest 1e-7.
  const double tolerance = pass == GlobalLensPass::kAll ? 1e-7 : static_cast<double>(1e-7f);
  const int32_t k = params.anchor_image;
  const int32_t n = oriented.image_count();
  const std::vector<float>* starts[6] = {&params.start_hfov, &params.start_a, &params.start_b,
                                         &params.start_c,    &params.start_d, &params.start_e};
  std::vector<int32_t> lists[6];

  std::string s = PanoScriptLine(params.pano_width, params.pano_height);
  for (int32_t i = 0; i < n; ++i) {
    const OptImage& im = oriented.images[static_cast<size_t>(i)];
    const int32_t w = At(params.image_widths, i, 0), h = At(params.image_heights, i, 0);
    double v[6];
    for (int q = 0; q < 6; ++q) v[q] = At(*starts[q], i, 0.0f);
    if (i == k) {
      s += FullImageScriptLine(w, h, params.script_format, im.yaw, im.pitch, im.roll, v[0], v[1],
                               v[2], v[3], v[4], v[5]);
      for (int q = 0; q < 6; ++q)
        if (FreesAtAnchor(pass, q)) lists[q].push_back(i);
      continue;
    }
    AppendFormat(s, "i w%d h%d f%d y%f p%f r%f ", w, h, params.script_format, im.yaw, im.pitch,
                 im.roll);
    for (int q = 0; q < 6; ++q) {
      const double anchor = At(*starts[q], k, 0.0f);
      if (std::fabs(v[q] - anchor) < tolerance) {
        AppendFormat(s, "%c=%d ", kKeys[q], k);
      } else {
        AppendFormat(s, "%c%f ", kKeys[q], v[q]);
        lists[q].push_back(i);
      }
    }
    s += "\n";
  }
  s += cp_block;
  s += "v ";
  for (int32_t i = 0; i < n; ++i)
    if (i != k) AppendFormat(s, "y%d p%d r%d ", i, i, i);
  for (int q = 0; q < 6; ++q)
    for (int32_t i : lists[q]) AppendFormat(s, "%c%d ", kKeys[q], i);
  s += "\n";
  return s;
}

bool SolveGlobalLensAll(const OptProblem& oriented, const OptimizerParams& params,
                        const std::string& cp_block, OptProblem& out) {
  return SolvePass(GlobalLensPass::kAll, oriented, params, cp_block, out);
}

bool SolveGlobalLensBDE(const OptProblem& oriented, const OptimizerParams& params,
                        const std::string& cp_block, OptProblem& out) {
  return SolvePass(GlobalLensPass::kBDE, oriented, params, cp_block, out);
}

bool SolveGlobalLensB(const OptProblem& oriented, const OptimizerParams& params,
                      const std::string& cp_block, OptProblem& out) {
  return SolvePass(GlobalLensPass::kB, oriented, params, cp_block, out);
}

bool SolveGlobalLensPasses(const OptProblem& oriented, const OptimizerParams& params,
                           const std::string& cp_block, OptProblem& out) {
  // The second pass is needed only when the first fails, but it does not depend on the first:
  // solved beside it, each on half the threads, it costs no waiting when it is needed. On one
  // thread the passes go in turn.
  if (omp_get_max_threads() < 2) {
    return SolveGlobalLensAll(oriented, params, cp_block, out) ||
           SolveGlobalLensBDE(oriented, params, cp_block, out) ||
           SolveGlobalLensB(oriented, params, cp_block, out);
  }
  OptProblem solved[2];
  std::string said[2];
  char parsed[2] = {0, 0};
  const GlobalLensPass passes[2] = {GlobalLensPass::kAll, GlobalLensPass::kBDE};
  // Each pass on a thread outside any team, half the threads for its loops: the runtime keeps
  // the team such a thread starts, where a team nested in another starts its threads anew for
  // every loop, and a pass runs hundreds of loops.
  const int half = std::max(1, omp_get_max_threads() / 2);
  auto solve = [&](int k) {
    omp_set_num_threads(half);
    parsed[k] = SolveQuietly(passes[k], oriented, params, cp_block, solved[k], said[k]) ? 1 : 0;
  };
  VQ::Platform::SerialWorker worker;
  std::future<void> second = worker.Run([&] { solve(1); });
  const int saved = omp_get_max_threads();
  std::exception_ptr first;
  try {
    solve(0);
  } catch (...) {
    first = std::current_exception();
  }
  omp_set_num_threads(saved);
  second.wait();
  if (first) std::rethrow_exception(first);
  second.get();
  for (int k = 0; k < 2; ++k) {
    const bool ok = Judge(passes[k], parsed[k] != 0, said[k], solved[k]);
    out = std::move(solved[k]);
    if (ok) return true;
  }
  return SolveGlobalLensB(oriented, params, cp_block, out);
}

bool CheckGlobalLensResult(const OptProblem& solved) {
  if (solved.images.empty()) {
    std::printf("\t[opt error reason] no image to test\n");
    return false;
  }
  const OptImage& im = solved.images[0];
  const double a = im.a(), b = im.b(), c = im.c(), d = im.hshift[0], e = im.vshift[0];
  std::printf("\t test params [a,b,c,d,e](%f,%f,%f,%f,%f)\n", a, b, c, d, e);

  // Fold-over radius: first positive root of the slope of r (d0 + c r + b r^2 + a r^3).
  const double d0 = 1.0 - (a + b + c);
  const CubicPolynomial slope{d0, 2.0 * c, 3.0 * b, 4.0 * a};
  double roots[3];
  const int count = slope.Solve(roots);
  const float T = static_cast<float>(SmallestPositiveRoot(roots, count));
  std::printf("\tdistortion coef T =%f\n", T);

  const char* reason = "\t[opt error reason]";
  bool ok = true;
  if (T < 0.9 && im.projection == 2) {
    std::printf("%s distortion coef abnormal!\n", reason);
    ok = false;
  }
  if (std::fabs(d) >= 0.1f * static_cast<float>(im.width)) {
    std::printf("%s horiz shift abnormal!\n", reason);
    ok = false;
  }
  if (std::fabs(e) >= 0.1f * static_cast<float>(im.height)) {
    std::printf("%s vert shift abnormal!\n", reason);
    ok = false;
  }
  double bound_ab = -1, bound_c = -1;
  if (im.projection == 0 || im.projection == 3) {
    bound_ab = 0.5;
    bound_c = 0.1f;
  } else if (im.projection == 2) {
    bound_ab = 1.5;
    bound_c = 1.5;
  }
  if (bound_ab >= 0 &&
      (std::fabs(a) > bound_ab || std::fabs(b) > bound_ab || std::fabs(c) > bound_c)) {
    std::printf("%s distortion coef abnormal\n", reason);
    return false;
  }
  return ok;
}
