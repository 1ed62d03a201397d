#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "optimizer/bad_match.h"
#include "optimizer/lmdif.h"
#include "optimizer/residual.h"
#include "optimizer/script_parser.h"
#include "tests/optimizer/synthetic_rig.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

using VQ::Test::RotationDistance;
using VQ::Test::MakeRing;
using VQ::Test::Rig;
using VQ::Test::RigParams;

TEST(Enorm, PlainAndExtremeMagnitudes) {
  const double v[2] = {3, 4};
  EXPECT_DOUBLE_EQ(enorm(2, v), 5.0);
  const double big[3] = {3e200, 4e200, 0};
  EXPECT_NEAR(enorm(3, big) / 5e200, 1.0, 1e-15);  // no overflow to inf
  const double tiny[2] = {3e-200, 4e-200};
  EXPECT_NEAR(enorm(2, tiny) / 5e-200, 1.0, 1e-15);  // no underflow to 0
  const double mixed[3] = {1e-25, 1.0, 1e25};
  EXPECT_NEAR(enorm(3, mixed) / 1e25, 1.0, 1e-15);
  EXPECT_EQ(enorm(0, v), 0.0);
}

struct LmRun {
  std::vector<double> x, fvec, diag, fjac, qtf, wa1, wa2, wa3, wa4;
  std::vector<int> ipvt;
  int info = -1, nfev = 0;
  void Solve(const LmResidualFn& f, int m, int n, std::vector<double> start, double ftol = 1e-12) {
    x = std::move(start);
    fvec.assign(m, 0);
    diag.assign(n, 0);
    fjac.assign(static_cast<size_t>(m) * n, 0);
    qtf.assign(n, 0);
    wa1.assign(n, 0);
    wa2.assign(n, 0);
    wa3.assign(n, 0);
    wa4.assign(m, 0);
    ipvt.assign(n, 0);
    lmdif(f, m, n, x.data(), fvec.data(), ftol, 1e-12, 0.0, 2000 * (n + 1), 0.0, diag.data(), 1,
          100.0, 0, info, nfev, fjac.data(), m, ipvt.data(), qtf.data(), wa1.data(), wa2.data(),
          wa3.data(), wa4.data());
  }
};

TEST(Lmdif, SolvesTheCurvedValley) {
  const LmResidualFn f = [](int, int, const double* x, double* fv, int) {
    fv[0] = 10.0 * (x[1] - x[0] * x[0]);
    fv[1] = 1.0 - x[0];
    return 0;
  };
  LmRun r;
  r.Solve(f, 2, 2, {-1.2, 1.0});
  EXPECT_GE(r.info, 1);
  EXPECT_LE(r.info, 4);
  EXPECT_NEAR(r.x[0], 1.0, 1e-8);  // exact minimum, tolerances 1e-12
  EXPECT_NEAR(r.x[1], 1.0, 1e-8);
}

TEST(Lmdif, LinearLeastSquaresMatchesNormalEquations) {
  // Fit y = p0 + p1 t to points off a line; the answer of the normal equations.
  const std::vector<double> t = {0, 1, 2, 3, 4, 5};
  const std::vector<double> y = {1.1, 2.9, 5.2, 7.1, 8.8, 11.2};
  const LmResidualFn f = [&](int m, int, const double* x, double* fv, int) {
    for (int i = 0; i < m; ++i) fv[i] = x[0] + x[1] * t[i] - y[i];
    return 0;
  };
  double st = 0, sy = 0, stt = 0, sty = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    st += t[i];
    sy += y[i];
    stt += t[i] * t[i];
    sty += t[i] * y[i];
  }
  const double n = static_cast<double>(t.size());
  const double p1 = (n * sty - st * sy) / (n * stt - st * st);
  const double p0 = (sy - p1 * st) / n;
  LmRun r;
  r.Solve(f, 6, 2, {0.0, 0.0});
  EXPECT_NEAR(r.x[0], p0, 1e-8);  // linear problem: converges to rounding
  EXPECT_NEAR(r.x[1], p1, 1e-8);
}

TEST(Lmdif, RankDeficientJacobianStillReducesTheResidual) {
  // Only x0 + x1 matters.
  const LmResidualFn f = [](int, int, const double* x, double* fv, int) {
    fv[0] = x[0] + x[1] - 3.0;
    fv[1] = 2.0 * (x[0] + x[1] - 3.0);
    return 0;
  };
  LmRun r;
  r.Solve(f, 2, 2, {0.0, 0.0});
  EXPECT_NEAR(r.x[0] + r.x[1], 3.0, 1e-8);
}

TEST(Lmdif, BadInputEndsAtOnceWithInfoZero) {
  const LmResidualFn f = [](int, int, const double*, double* fv, int) {
    fv[0] = 1;
    return 0;
  };
  LmRun r;
  r.Solve(f, 1, 2, {0.0, 0.0});  // m < n
  EXPECT_EQ(r.info, 0);
  EXPECT_EQ(r.nfev, 0);
}

TEST(Lmdif, ResidualFunctionCanStopTheRun) {
  int calls = 0;
  const LmResidualFn f = [&](int, int, const double* x, double* fv, int iflag) {
    fv[0] = x[0] - 2.0;
    if (iflag == 2 && ++calls == 1) return -3;
    return 0;
  };
  LmRun r;
  r.Solve(f, 1, 1, {0.0});
  EXPECT_EQ(r.info, -3);
}

TEST(LMState, AllocChecksSizes) {
  LMState s;
  s.n = 3;
  s.m = 3;
  ASSERT_EQ(s.Alloc(), 0);
  EXPECT_EQ(s.fjac.size(), 9u);
  EXPECT_EQ(s.maxfev, 40000);
  EXPECT_DOUBLE_EQ(s.epsfcn, 2.220446049250313e-15);
  EXPECT_DOUBLE_EQ(s.xtol, 2.220446049250313e-16);
  EXPECT_EQ(s.ldfjac, 3);
  s.Free();
  EXPECT_TRUE(s.fjac.empty());

  LMState t;
  t.n = 3;
  t.m = 2;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(t.Alloc(), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "LM n = 3, m = 2\n");
}

TEST(RunOptimizer, WithoutVariablesNothingRuns) {
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript("p w2000 h1000\ni w100 h100 f0 v50 y5\ni w100 h100 f0 v50 y9\n"
                                 "c n0 N1 x50 y50 X50 Y50\n",
                                 p),
            0);
  ::testing::internal::CaptureStdout();
  RunOptimizer(p);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "LM n = 0, m = 1\nAlloc LM error\n");
  EXPECT_DOUBLE_EQ(p.images[0].yaw, 5.0);
  EXPECT_DOUBLE_EQ(p.images[1].yaw, 9.0);
}

TEST(RunOptimizer, ThreeVariablesAndOneControlPoint) {
  // m = max(count, n) = 3: the two extra residuals repeat the rms of the one point.
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript("p w2000 h1000\ni w1000 h750 f0 v60\ni w1000 h750 f0 v60 y5\n"
                                 "c n0 N1 x700 y300 X400 Y350\nv y1 p1 r1\n",
                                 p),
            0);
  const double before = ControlPointSphereDistance(p, 0).distance;
  RunOptimizer(p);
  EXPECT_GT(before, 10.0);
  EXPECT_LT(ControlPointSphereDistance(p, 0).distance, 1e-3);  // one point is met exactly
}

TEST(RunOptimizer, LinksAndRadialRelationHoldAfterSolving) {
  Rig rig = MakeRing(3, 3, 60, 1000, 750, 25, false, 80.0);
  OptimizerParams params = RigParams(rig);
  params.start_hfov.assign(3, 56.0f);
  std::string script, block;
  ASSERT_TRUE(BuildOrientationScript(params, script, block));
  script += "v v0 b0\n";
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript(script, p), 0);
  RunOptimizer(p);
  for (int k = 1; k < 3; ++k) {
    EXPECT_EQ(p.images[k].hfov, p.images[0].hfov) << k;
    EXPECT_EQ(p.images[k].b(), p.images[0].b()) << k;
  }
  for (const OptImage& im : p.images)
    EXPECT_DOUBLE_EQ(im.radial[0][0], 1.0 - (im.a() + im.b() + im.c()));
  EXPECT_NEAR(p.images[0].hfov, 60.0, 1e-3);  // noiseless truth, solver tolerance
}

// The factorisation as the textbook loops write it, one row at a time: what qrfac's grouped
// columns and paired rows must reproduce bit for bit.
void PlainQr(int m, int n, std::vector<double>& a, std::vector<int>& ipvt,
             std::vector<double>& rdiag, std::vector<double>& acnorm) {
  auto at = [&](int i, int j) -> double& { return a[static_cast<size_t>(j) * m + i]; };
  std::vector<double> wa(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    acnorm[j] = rdiag[j] = wa[j] = enorm(m, &at(0, j));
    ipvt[j] = j;
  }
  for (int j = 0; j < std::min(m, n); ++j) {
    int kmax = j;
    for (int k = j; k < n; ++k)
      if (rdiag[k] > rdiag[kmax]) kmax = k;
    if (kmax != j) {
      for (int i = 0; i < m; ++i) std::swap(at(i, j), at(i, kmax));
      rdiag[kmax] = rdiag[j];
      wa[kmax] = wa[j];
      std::swap(ipvt[j], ipvt[kmax]);
    }
    double ajnorm = enorm(m - j, &at(j, j));
    if (ajnorm != 0.0) {
      if (at(j, j) < 0.0) ajnorm = -ajnorm;
      for (int i = j; i < m; ++i) at(i, j) /= ajnorm;
      at(j, j) += 1.0;
      for (int k = j + 1; k < n; ++k) {
        double sum = 0.0;
        for (int i = j; i < m; ++i) sum += at(i, j) * at(i, k);
        const double temp = sum / at(j, j);
        for (int i = j; i < m; ++i) at(i, k) -= temp * at(i, j);
        if (rdiag[k] != 0.0) {
          const double t = at(j, k) / rdiag[k];
          rdiag[k] *= std::sqrt(std::max(0.0, 1.0 - t * t));
          const double ratio = rdiag[k] / wa[k];
          if (0.05 * ratio * ratio <= 1.2e-16) {
            rdiag[k] = enorm(m - j - 1, &at(j + 1, k));
            wa[k] = rdiag[k];
          }
        }
      }
    }
    rdiag[j] = -ajnorm;
  }
}

// Sizes whose row counts are odd and even and whose column counts leave every kind of
// remainder after groups of eight, four and two; one with more columns than rows; one the size
// of 25 photos' orientations.
TEST(Qrfac, FactorsAreThoseOfThePlainLoops) {
  const int sizes[][2] = {{40, 7},   {41, 12},  {97, 15}, {128, 27},
                          {300, 72}, {301, 78}, {9, 14},  {1254, 72}};
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  for (const auto& size : sizes) {
    const int m = size[0], n = size[1];
    std::vector<double> a(static_cast<size_t>(m) * n);
    for (double& v : a) v = u(rng);
    // Some exact zeros and one column of them, as a Jacobian has.
    for (size_t i = 0; i < a.size(); i += 5) a[i] = 0.0;
    for (int i = 0; i < m; ++i) a[static_cast<size_t>(n / 2) * m + i] = 0.0;
    // A last column all but a multiple of the first: its norm collapses after the first's step,
    // so the downdated norm is computed afresh.
    for (int i = 0; i < m; ++i)
      a[static_cast<size_t>(n - 1) * m + i] = 3.0 * a[i] + 1e-9 * u(rng);
    std::vector<double> plain = a, rdiag(n), acnorm(n), prdiag(n), pacnorm(n), wa(n);
    std::vector<int> ipvt(n), pipvt(n);
    qrfac(m, n, a.data(), m, true, ipvt.data(), rdiag.data(), acnorm.data(), wa.data());
    PlainQr(m, n, plain, pipvt, prdiag, pacnorm);
    EXPECT_EQ(a, plain) << m << " x " << n;
    EXPECT_EQ(rdiag, prdiag) << m << " x " << n;
    EXPECT_EQ(acnorm, pacnorm) << m << " x " << n;
    EXPECT_EQ(ipvt, pipvt) << m << " x " << n;
  }
}

// The bits of each value, so that NaNs and the signs of zeros compare as well.
std::vector<uint64_t> Bits(const std::vector<double>& values) {
  std::vector<uint64_t> bits(values.size());
  if (!values.empty()) std::memcpy(bits.data(), values.data(), values.size() * sizeof(double));
  return bits;
}

struct QrFactors {
  std::vector<double> a, rdiag, acnorm;
  std::vector<int> ipvt;
};

QrFactors FactorOn(int threads, int m, int n, const std::vector<double>& a, bool pivot) {
  const int saved = omp_get_max_threads();
  omp_set_num_threads(threads);
  QrFactors f{a, std::vector<double>(n), std::vector<double>(n), std::vector<int>(n, -1)};
  std::vector<double> wa(n);
  qrfac(m, n, f.a.data(), m, pivot, f.ipvt.data(), f.rdiag.data(), f.acnorm.data(), wa.data());
  omp_set_num_threads(saved);
  return f;
}

void ExpectSameFactors(const QrFactors& one, const QrFactors& many, const std::string& what) {
  EXPECT_EQ(Bits(many.a), Bits(one.a)) << what;
  EXPECT_EQ(Bits(many.rdiag), Bits(one.rdiag)) << what;
  EXPECT_EQ(Bits(many.acnorm), Bits(one.acnorm)) << what;
  EXPECT_EQ(many.ipvt, one.ipvt) << what;
}

// Matrices for a team, whose threads search for the pivot among their own columns: ties,
// steps of norm zero and NaNs must come out as in the search over all of them.
struct TeamQrCase {
  const char* name;
  int m, n;
  // Pairs of equal columns on different threads (ties in the pivot search), and columns all
  // but a multiple of another, whose norms collapse in its step and are computed afresh.
  bool dependent_columns;
  bool zero_columns;  // the last steps find only zeros: ties again, and steps of norm zero
  int nan_column;     // a NaN there, or none when negative: the search takes it where it stands
};

std::vector<double> TeamQrMatrix(const TeamQrCase& c) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> a(static_cast<size_t>(c.m) * c.n);
  auto column = [&](int j) { return a.begin() + static_cast<std::ptrdiff_t>(j) * c.m; };
  for (double& v : a) v = u(rng);
  // Columns of very different norms make the pivoting move them.
  for (int j = 0; j < c.n; ++j)
    for (int i = 0; i < c.m; ++i) column(j)[i] *= 1.0 + (j * 37 % 11);
  for (int j = 0; c.dependent_columns && j + 4 < c.n; j += 9) {
    std::copy(column(j), column(j) + c.m, column(j + 1));
    for (int i = 0; i < c.m; ++i) column(j + 4)[i] = 3.0 * column(j)[i] + 1e-9 * u(rng);
  }
  for (int j = 5; c.zero_columns && j < c.n; j += 14) std::fill(column(j), column(j) + c.m, 0.0);
  if (c.nan_column >= 0) column(c.nan_column)[c.m / 3] = std::nan("");
  return a;
}

// The factors, norms and pivots a team gives are those of one thread, bit for bit, with and
// without pivoting.
TEST(Qrfac, SameFactorsOnAnyThreadCount) {
  const TeamQrCase cases[] = {
      {"ColumnsOfDifferentNorms", 1300, 170, false, false, -1},
      {"DependentAndZeroColumns", 1300, 170, true, true, -1},
      {"MoreColumnsThanRows", 200, 400, true, true, -1},
      {"NaNInAColumn", 1300, 170, false, false, 100},
  };
  SetQrTeamFallback(false);  // the team runs to the end even on a busy machine
  for (const TeamQrCase& c : cases) {
    const std::vector<double> a = TeamQrMatrix(c);
    for (bool pivot : {true, false}) {
      const QrFactors one = FactorOn(1, c.m, c.n, a, pivot);
      for (int threads : {2, 4, 8})
        ExpectSameFactors(one, FactorOn(threads, c.m, c.n, a, pivot),
                          std::string(c.name) + ", " + std::to_string(threads) +
                              " threads, pivot " + std::to_string(pivot));
    }
  }
  SetQrTeamFallback(true);
}

// A team that ends midway (as a slow one on a busy machine would) leaves the columns, norms
// and pivots of its steps to the calling thread, which makes the rest: the factors are still
// those of one thread.
TEST(Qrfac, TeamEndingMidwayGivesTheSameFactors) {
  struct Restore {
    ~Restore() {
      SetQrTeamStepLimit(-1);
      SetQrTeamFallback(true);
    }
  } restore;
  const TeamQrCase cases[] = {
      {"DependentAndZeroColumns", 1300, 170, true, true, -1},
      {"MoreColumnsThanRows", 200, 400, true, true, -1},
  };
  for (const TeamQrCase& c : cases) {
    const std::vector<double> a = TeamQrMatrix(c);
    const int minmn = std::min(c.m, c.n);
    for (bool pivot : {true, false}) {
      const QrFactors one = FactorOn(1, c.m, c.n, a, pivot);
      for (int steps : {0, 1, 7, minmn / 2, minmn - 1}) {
        SetQrTeamFallback(false);  // and the next factorisation has a team again
        SetQrTeamStepLimit(steps);
        ExpectSameFactors(one, FactorOn(4, c.m, c.n, a, pivot),
                          std::string(c.name) + ", team ends after " + std::to_string(steps) +
                              " steps, pivot " + std::to_string(pivot));
      }
    }
  }
}

// The solver's own Jacobian evaluates again only the points a column moves, and a large
// problem's columns side by side; the solution must be that of plain full evaluations, bit
// for bit, on any number of threads. An evaluation reads linked values from the records the
// evaluation before it wrote, so a link to a later image (its value one evaluation behind)
// is the case a careless split of the columns gets wrong; a shared lens value moves every
// image at once.
struct ThreadCase {
  const char* name;
  bool forward_link;
  bool shared_lens;
  int strategy;
};

class LmdifThreads : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(LmdifThreads, SolutionIsThatOfFullEvaluationsOnAnyThreadCount) {
  const Rig rig = MakeRing(3, 10, 75, 1200, 900, 80, true, 360.0);
  std::string script, block;
  ASSERT_TRUE(BuildOrientationScript(RigParams(rig), script, block));
  OptProblem start;
  ASSERT_EQ(ParseOptimizerScript(script, start), 0);
  if (GetParam().forward_link) {
    // Images 1 and 2 take their hfov from images 5 and 9, which are solved as well: columns
    // 15 and 28 of 29. With 7 threads the block that begins with column 16 has to see the
    // records as column 15 left them, and the trial step after the Jacobian as column 28 did.
    start.variables[1].slot[OptVariables::kV] = 5 + 2;
    start.variables[2].slot[OptVariables::kV] = 9 + 2;
    start.variables[5].slot[OptVariables::kV] = 1;
    start.variables[9].slot[OptVariables::kV] = 1;
    start.variable_count += 2;
  }
  if (GetParam().shared_lens) {
    // The other images take b (and the hfov where no other link is set) from the anchor:
    // such a column moves every image.
    start.variables[0].slot[OptVariables::kV] = 1;
    start.variables[0].slot[OptVariables::kB] = 1;
    for (size_t k = 1; k < start.variables.size(); ++k) {
      start.variables[k].slot[OptVariables::kB] = 0 + 2;
      if (start.variables[k].slot[OptVariables::kV] == 0)
        start.variables[k].slot[OptVariables::kV] = 0 + 2;
    }
    start.variable_count = CountMarkedSlots(start);
  }
  // Enough columns times points for the side-by-side Jacobian.
  ASSERT_GE(static_cast<long>(start.variable_count) * start.control_point_count(), 20000L);

  // One solver pass with a tight tolerance, so that it takes many Jacobians.
  struct Solved {
    OptProblem p;
    std::vector<double> x, fvec;
    int nfev = 0, info = 0;
  };
  const int strategy = GetParam().strategy;
  // threads 0: the generic solver on fcnPano, every column a full evaluation.
  auto solve = [&](int threads) {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(std::max(1, threads));
    Solved s;
    s.p = start;
    LMState st;
    st.n = s.p.variable_count;
    st.m = strategy * s.p.control_point_count();
    EXPECT_EQ(st.Alloc(), 0);
    EXPECT_EQ(PackVariables(st.x.data(), s.p), 0);
    fcnPano(st.m, st.n, st.x.data(), st.fvec.data(), s.p, strategy, kFcnStart);
    if (threads == 0) {
      const LmResidualFn full = [&](int m, int n, const double* x, double* f, int iflag) {
        return fcnPano(m, n, x, f, s.p, strategy, iflag);
      };
      lmdif(full, st.m, st.n, st.x.data(), st.fvec.data(), 1e-12, st.xtol, st.gtol,
            30 * (st.n + 1), st.epsfcn, st.diag.data(), 1, 100.0, 1, st.info, st.nfev,
            st.fjac.data(), st.ldfjac, st.ipvt.data(), st.qtf.data(), st.wa1.data(),
            st.wa2.data(), st.wa3.data(), st.wa4.data());
    } else {
      lmdif(st.m, st.n, st.x.data(), st.fvec.data(), 1e-12, st.xtol, st.gtol, 30 * (st.n + 1),
            st.epsfcn, st.diag.data(), 1, 100.0, 1, st.info, st.nfev, st.fjac.data(),
            st.ldfjac, st.ipvt.data(), st.qtf.data(), st.wa1.data(), st.wa2.data(),
            st.wa3.data(), st.wa4.data(), s.p, strategy);
    }
    omp_set_num_threads(saved);
    s.x = st.x;
    s.fvec = st.fvec;
    s.nfev = st.nfev;
    s.info = st.info;
    return s;
  };
  const Solved one = solve(0);
  EXPECT_GT(one.nfev, 4 * (one.p.variable_count + 1));  // several Jacobians
  for (int threads : {1, 2, 7, 8}) {
    const Solved many = solve(threads);
    EXPECT_EQ(one.x, many.x) << threads << " threads";
    EXPECT_EQ(one.fvec, many.fvec) << threads << " threads";
    EXPECT_EQ(one.nfev, many.nfev) << threads << " threads";
    EXPECT_EQ(one.info, many.info) << threads << " threads";
    for (size_t k = 0; k < one.p.images.size(); ++k) {
      const OptImage& a = one.p.images[k];
      const OptImage& b = many.p.images[k];
      EXPECT_EQ(a.yaw, b.yaw) << threads << " threads, image " << k;
      EXPECT_EQ(a.pitch, b.pitch) << threads << " threads, image " << k;
      EXPECT_EQ(a.roll, b.roll) << threads << " threads, image " << k;
      EXPECT_EQ(a.hfov, b.hfov) << threads << " threads, image " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, LmdifThreads,
                         ::testing::Values(ThreadCase{"LinksToTheAnchor", false, false, 2},
                                           ThreadCase{"LinkToALaterImage", true, false, 2},
                                           ThreadCase{"SharedLens", false, true, 1},
                                           ThreadCase{"SharedLensAndLaterLink", true, true, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

// The orientation solve recovers a synthetic truth made with the camera model.
struct RecoveryCase {
  const char* name;
  int32_t lens_type;
  int32_t images;
  double hfov;
  int32_t width, height;
  bool closed;
  double span;
};

const RecoveryCase kRecoveries[] = {
    {"RectilinearStrip", 3, 5, 60, 1000, 750, false, 160.0},
    {"RectilinearRing", 3, 8, 75, 1200, 900, true, 360.0},
    {"FullFrameFisheyeRing", 2, 6, 150, 1200, 800, true, 360.0},
    {"CircularFisheyeRing", 0, 4, 185, 1000, 1000, true, 360.0},
};

class LmRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(LmRecovery, OrientationsFromNoiselessPoints) {
  const RecoveryCase& c = GetParam();
  const Rig rig = MakeRing(c.lens_type, c.images, c.hfov, c.width, c.height, 30, c.closed, c.span);
  OptimizerParams params = RigParams(rig);
  ASSERT_GE(params.control_points.size(), static_cast<size_t>(25 * (c.images - 1)));
  std::string script, block;
  ASSERT_TRUE(BuildOrientationScript(params, script, block));
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript(script, p), 0);
  RunOptimizer(p);

  p.CopyToParams(params);
  params.ComputeControlPointErrors();
  EXPECT_LT(params.all_mean_error, 1e-3) << "mean error in panorama pixels";  // noiseless
  for (int k = 0; k < c.images; ++k) {
    // The solver may land on the other angle triple of the same rotation; compare rotations.
    // 1e-3 px on a 2000 px panorama is 3e-6 rad; 2e-5 leaves room for the float result set.
    const OptImage& im = p.images[k];
    EXPECT_LT(RotationDistance(im.yaw, im.pitch, im.roll, rig.cams[k].yaw, rig.cams[k].pitch,
                               rig.cams[k].roll),
              2e-5)
        << k;
  }
}

INSTANTIATE_TEST_SUITE_P(All, LmRecovery, ::testing::ValuesIn(kRecoveries),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
