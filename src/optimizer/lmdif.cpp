#include "optimizer/lmdif.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#include <omp.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "optimizer/residual.h"

namespace {

// Precision floors of the Jacobian step and of the column-norm update.
constexpr double kStepEpsilon = 1.2e-16;
// Smallest positive magnitude the parameter search works with.
constexpr double kDwarf = 1e-38;

inline double& At(double* a, int lda, int i, int j) { return a[i + static_cast<size_t>(j) * lda]; }

// Forward-difference step of column j.
inline double JacobianStep(double eps, double xj) {
  const double h = eps * std::fabs(xj);
  return h == 0.0 ? eps : h;
}

// Forward-difference Jacobian of fcn at x into fjac; wa receives the shifted residuals.
int fdjac2(const LmResidualFn& fcn, int m, int n, double* x, const double* fvec, double* fjac,
           int ldfjac, double epsfcn, double* wa) {
  const double eps = std::sqrt(std::max(epsfcn, kStepEpsilon));
  for (int j = 0; j < n; ++j) {
    const double temp = x[j];
    const double h = JacobianStep(eps, temp);
    x[j] = temp + h;
    const int iflag = fcn(m, n, x, wa, 2);
    x[j] = temp;
    if (iflag < 0) return iflag;
    for (int i = 0; i < m; ++i) At(fjac, ldfjac, i, j) = (wa[i] - fvec[i]) / h;
  }
  return 0;
}

// Below this much work per Jacobian (in control-point evaluations) the columns are computed
// on the calling thread, and each thread of a team gets at least a share of this size: a team
// would cost more than it saves.
constexpr long kParallelJacobianWork = 4096;
constexpr long kJacobianWorkPerThread = 512;

// The forward-difference Jacobian of fcnPano. A column moves one value, which moves the
// mapping of one image (or of every image linked to it), so each column evaluates again only
// the control points on the images it moves (ReferenceResiduals) and takes the others from
// the residuals at x.
// A large problem's columns are computed side by side. A residual evaluation writes the trial
// values into the problem's records and reads values linked from other images from there, so
// an evaluation can depend on the one before it; every worker therefore starts its contiguous
// block of columns from the records as the columns before the block would have left them, and
// the problem ends as the last column leaves it. The result is the serial fdjac2's, bit for
// bit, for any number of threads.
class PanoJacobian {
 public:
  PanoJacobian(OptProblem& problem, int strategy) : problem_(problem), strategy_(strategy) {}

  int operator()(const LmResidualFn& fcn, int m, int n, double* x, const double* fvec,
                 double* fjac, int ldfjac, double epsfcn, double* wa) {
    // The first evaluation of a pass captures the field-of-view start; no column may do that.
    if (problem_.fov.need_initial_avg_fov)
      return fdjac2(fcn, m, n, x, fvec, fjac, ldfjac, epsfcn, wa);
    // The reference on a copy, so that the columns see the records as the serial loop would.
    reference_problem_ = problem_;
    reference_.Set(m, x, reference_problem_, strategy_);

    const double eps = std::sqrt(std::max(epsfcn, kStepEpsilon));
    const int threads = TeamSize(n);
    if (threads < 2) {
      for (int j = 0; j < n; ++j) {
        const double temp = x[j];
        const double h = JacobianStep(eps, temp);
        x[j] = temp + h;
        const int iflag = reference_.Evaluate(x, wa, problem_, trial_);
        x[j] = temp;
        if (iflag < 0) return iflag;
        for (int i = 0; i < m; ++i) At(fjac, ldfjac, i, j) = (wa[i] - fvec[i]) / h;
      }
      return 0;
    }

    if (workers_.size() < static_cast<size_t>(threads)) workers_.resize(static_cast<size_t>(threads));
    const int blocks = threads;
    const std::vector<int> starts = SplitColumns(n, blocks);
    if (columnSeconds_.size() != static_cast<size_t>(n))
      columnSeconds_.assign(static_cast<size_t>(n), 0.0);
    std::vector<int> flags(static_cast<size_t>(n), 0);
    std::exception_ptr failure;
#pragma omp parallel num_threads(threads)
    try {
      const int team = omp_get_num_threads();
      std::vector<double> xw(x, x + n), f(static_cast<size_t>(m));
      ReferenceResiduals::Trial trial;
      for (int b = omp_get_thread_num(); b < blocks; b += team) {
        const int first = starts[static_cast<size_t>(b)];
        const int end = starts[static_cast<size_t>(b) + 1];
        OptProblem& own = workers_[static_cast<size_t>(b)];
        own = problem_;
        for (int j = 0; j < first; ++j) {  // replay the records of the columns before
          xw[j] = x[j] + JacobianStep(eps, x[j]);
          UnpackVariables(xw.data(), own);
          xw[j] = x[j];
        }
        for (int j = first; j < end; ++j) {
          const auto began = std::chrono::steady_clock::now();
          const double h = JacobianStep(eps, x[j]);
          xw[j] = x[j] + h;
          flags[static_cast<size_t>(j)] = reference_.Evaluate(xw.data(), f.data(), own, trial);
          xw[j] = x[j];
          columnSeconds_[static_cast<size_t>(j)] =
              std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
          for (int i = 0; i < m; ++i)
            At(fjac, ldfjac, i, j) = (f[static_cast<size_t>(i)] - fvec[i]) / h;
        }
      }
    } catch (...) {
#pragma omp critical(vq_pano_jacobian_failure)
      if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
    // The solver stops at the first column that asks for it, as the serial loop would.
    for (int j = 0; j < n; ++j)
      if (flags[static_cast<size_t>(j)] < 0) return flags[static_cast<size_t>(j)];
    const OptProblem& last = workers_[static_cast<size_t>(blocks - 1)];
    problem_.images = last.images;
    problem_.fov = last.fov;
    return 0;
  }

 private:
  // Where each of `blocks` runs of the n columns starts (the last entry n): equal shares of
  // the time the columns took in the Jacobian before, the same problem at another point (a
  // lens parameter's column moves every photo, a photo's own only its points), or equal
  // counts the first time. Any split gives the same values.
  std::vector<int> SplitColumns(int n, int blocks) const {
    std::vector<int> starts(static_cast<size_t>(blocks) + 1, n);
    double total = 0.0;
    if (columnSeconds_.size() == static_cast<size_t>(n))
      for (double t : columnSeconds_) total += t;
    if (!(total > 0.0)) {
      for (int b = 0; b < blocks; ++b)
        starts[static_cast<size_t>(b)] = static_cast<int>(static_cast<long>(b) * n / blocks);
      return starts;
    }
    starts[0] = 0;
    double sum = 0.0;
    int j = 0;
    for (int b = 1; b < blocks; ++b) {
      const double share = total * b / blocks;
      // Every run takes a column at least and leaves one for each run after it.
      do {
        sum += columnSeconds_[static_cast<size_t>(j++)];
      } while (j < n - (blocks - b) && sum + columnSeconds_[static_cast<size_t>(j)] / 2 < share);
      starts[static_cast<size_t>(b)] = j;
    }
    return starts;
  }

  // Threads for the n columns: a column builds every image's mapping and evaluates the points
  // of about one image (two per point).
  int TeamSize(int n) const {
    const long images = std::max(1, problem_.image_count());
    const long perColumn = images / 2 + 2L * problem_.control_point_count() / images + 1;
    const long work = perColumn * n;
    if (work < kParallelJacobianWork) return 1;
    return static_cast<int>(
        std::min<long>({omp_get_max_threads(), n, work / kJacobianWorkPerThread}));
  }

  OptProblem& problem_;
  int strategy_;
  OptProblem reference_problem_;
  ReferenceResiduals reference_;
  ReferenceResiduals::Trial trial_;
  std::vector<OptProblem> workers_;  // one per block, kept from one Jacobian to the next
  std::vector<double> columnSeconds_;  // each column's evaluation in the Jacobian before
};

using JacobianFn = std::function<int(const LmResidualFn&, int, int, double*, const double*,
                                     double*, int, double, double*)>;

// c[j..m) -= t v[j..m), two rows per instruction where the processor has them: the same
// products and differences as one row at a time.
inline void SubtractMultiple(int m, int j, double t, const double* v, double* c) {
  int i = j;
#if defined(__SSE2__)
  const __m128d tt = _mm_set1_pd(t);
  for (; i + 2 <= m; i += 2)
    _mm_storeu_pd(c + i, _mm_sub_pd(_mm_loadu_pd(c + i), _mm_mul_pd(tt, _mm_loadu_pd(v + i))));
#endif
  for (; i < m; ++i) c[i] -= t * v[i];
}

// Dot products of v[j..m) with the K columns c[0..K), each summed in row order. Two columns
// share a register, one in each half, so each half still adds its own column's products one
// row after the other; K at once only let their additions overlap in the processor.
template <int K>
inline void DotColumns(int m, int j, const double* v, double* const* c, double* s) {
  static_assert(K % 2 == 0, "columns go in pairs");
  int i = j;
#if defined(__SSE2__)
  __m128d acc[K / 2];
#pragma GCC unroll 8
  for (int p = 0; p < K / 2; ++p) acc[p] = _mm_setzero_pd();
  for (; i + 2 <= m; i += 2) {
    const __m128d vv = _mm_loadu_pd(v + i);
    const __m128d v0 = _mm_unpacklo_pd(vv, vv), v1 = _mm_unpackhi_pd(vv, vv);
#pragma GCC unroll 8
    for (int p = 0; p < K / 2; ++p) {
      const __m128d a = _mm_loadu_pd(c[2 * p] + i), b = _mm_loadu_pd(c[2 * p + 1] + i);
      acc[p] = _mm_add_pd(acc[p], _mm_mul_pd(v0, _mm_unpacklo_pd(a, b)));
      acc[p] = _mm_add_pd(acc[p], _mm_mul_pd(v1, _mm_unpackhi_pd(a, b)));
    }
  }
#pragma GCC unroll 8
  for (int p = 0; p < K / 2; ++p) _mm_storeu_pd(s + 2 * p, acc[p]);
#else
  for (int q = 0; q < K; ++q) s[q] = 0.0;
#endif
  for (; i < m; ++i)
    for (int q = 0; q < K; ++q) s[q] += v[i] * c[q][i];
}

// Applies the reflection held in v[j..m) (v[j] its pivot entry) to K columns.
template <int K>
inline void ReflectColumnGroup(int m, int j, const double* v, double* const* c) {
  double s[K];
  DotColumns<K>(m, j, v, c, s);
  for (int q = 0; q < K; ++q) SubtractMultiple(m, j, s[q] / v[j], v, c[q]);
}

inline void ReflectColumn(int m, int j, const double* v, double* c) {
  double sum = 0.0;
  for (int i = j; i < m; ++i) sum += v[i] * c[i];
  SubtractMultiple(m, j, sum / v[j], v, c);
}

// The reflection of step j applied to columns first, first + stride, .. below n of a.
void ReflectColumns(int m, int j, const double* v, double* a, int lda, int first, int stride,
                    int n) {
  double* c[8];
  int k = first;
  for (; k + 7 * stride < n; k += 8 * stride) {
    for (int q = 0; q < 8; ++q) c[q] = &At(a, lda, 0, k + q * stride);
    ReflectColumnGroup<8>(m, j, v, c);
  }
  if (k + 3 * stride < n) {
    for (int q = 0; q < 4; ++q) c[q] = &At(a, lda, 0, k + q * stride);
    ReflectColumnGroup<4>(m, j, v, c);
    k += 4 * stride;
  }
  if (k + stride < n) {
    for (int q = 0; q < 2; ++q) c[q] = &At(a, lda, 0, k + q * stride);
    ReflectColumnGroup<2>(m, j, v, c);
    k += 2 * stride;
  }
  if (k < n) ReflectColumn(m, j, v, &At(a, lda, 0, k));
}

}  // namespace

double enorm(int n, const double* x) {
  constexpr double rdwarf = 3.834e-20;
  constexpr double rgiant = 1.304e19;
  double s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
  if (n <= 0) return 0.0;
  const double agiant = rgiant / n;
  for (int i = 0; i < n; ++i) {
    const double xabs = std::fabs(x[i]);
    if (xabs > rdwarf && xabs < agiant) {
      s2 += xabs * xabs;
    } else if (xabs <= rdwarf) {
      if (xabs > x3max) {
        const double r = x3max / xabs;
        s3 = 1.0 + s3 * r * r;
        x3max = xabs;
      } else if (xabs != 0.0) {
        const double r = xabs / x3max;
        s3 += r * r;
      }
    } else {
      if (xabs > x1max) {
        const double r = x1max / xabs;
        s1 = 1.0 + s1 * r * r;
        x1max = xabs;
      } else {
        const double r = xabs / x1max;
        s1 += r * r;
      }
    }
  }
  if (s1 != 0.0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0.0) {
    if (s2 >= x3max) return std::sqrt(s2 * (1.0 + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
  }
  return x3max * std::sqrt(s3);
}

namespace {

// Step j of the factorisation, the pivot's part: brings the column of largest remaining norm
// to position j and turns column j into its Householder vector. Returns the step's norm.
double QrPivotColumn(int m, int n, int j, double* a, int lda, bool pivot, int* ipvt,
                     double* rdiag, double* wa) {
  if (pivot) {
    int kmax = j;
    for (int k = j; k < n; ++k)
      if (rdiag[k] > rdiag[kmax]) kmax = k;
    if (kmax != j) {
      for (int i = 0; i < m; ++i) std::swap(At(a, lda, i, j), At(a, lda, i, kmax));
      rdiag[kmax] = rdiag[j];
      wa[kmax] = wa[j];
      std::swap(ipvt[j], ipvt[kmax]);
    }
  }
  // Householder transformation that zeroes column j below the diagonal.
  double ajnorm = enorm(m - j, &At(a, lda, j, j));
  if (ajnorm != 0.0) {
    if (At(a, lda, j, j) < 0.0) ajnorm = -ajnorm;
    for (int i = j; i < m; ++i) At(a, lda, i, j) /= ajnorm;
    At(a, lda, j, j) += 1.0;
  }
  return ajnorm;
}

// The norm update of column k after step j.
inline void QrUpdateNorm(int m, int j, int k, const double* a, int lda, double* rdiag,
                         double* wa) {
  if (rdiag[k] == 0.0) return;
  const double t = a[j + static_cast<size_t>(k) * lda] / rdiag[k];
  rdiag[k] *= std::sqrt(std::max(0.0, 1.0 - t * t));
  const double ratio = rdiag[k] / wa[k];
  if (0.05 * ratio * ratio <= kStepEpsilon) {
    rdiag[k] = enorm(m - j - 1, a + (j + 1) + static_cast<size_t>(k) * lda);
    wa[k] = rdiag[k];
  }
}

// Steps first.. of the factorisation on the calling thread.
void QrSteps(int m, int n, int first, double* a, int lda, bool pivot, int* ipvt,
             double* rdiag, double* wa) {
  const int minmn = std::min(m, n);
  for (int j = first; j < minmn; ++j) {
    const double ajnorm = QrPivotColumn(m, n, j, a, lda, pivot, ipvt, rdiag, wa);
    if (ajnorm != 0.0) {
      ReflectColumns(m, j, &At(a, lda, 0, j), a, lda, j + 1, 1, n);
      if (pivot)
        for (int k = j + 1; k < n; ++k) QrUpdateNorm(m, j, k, a, lda, rdiag, wa);
    }
    rdiag[j] = -ajnorm;
  }
}

// A barrier for steps of a few microseconds: its threads spin a little before they sleep,
// since the next step is usually due before a sleeping thread could be woken.
class StepBarrier {
 public:
  void SetCount(int count) { count_ = count; }
  void Wait() {
    const unsigned generation = generation_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) {
      arrived_.store(0, std::memory_order_relaxed);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        generation_.store(generation + 1, std::memory_order_release);
      }
      woken_.notify_all();
      return;
    }
    for (int spin = 0; spin < kSpins; ++spin) {
      if (generation_.load(std::memory_order_acquire) != generation) return;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    std::unique_lock<std::mutex> lock(mutex_);
    woken_.wait(lock, [&] { return generation_.load(std::memory_order_acquire) != generation; });
  }

 private:
  static constexpr int kSpins = 1000;
  int count_ = 1;
  std::atomic<int> arrived_{0};
  std::atomic<unsigned> generation_{0};
  std::mutex mutex_;
  std::condition_variable woken_;
};

// Each thread of a team gets at least this much of the matrix (rows times columns): with less,
// its share of a step's reflections takes less time than the two barriers around it. The
// 1252 x 75 Jacobians of 25 photos' lens passes take a team of nine; their 626-row halves four.
constexpr long kQrWorkPerThread = 10000;
// A step slower than this, or a team slower than four steps to start, ends the team: its
// threads are kept from running (a busy machine), and the remaining steps run on the calling
// thread. The factorisations after such a one run on the calling thread for a while.
constexpr double kSlowQrStepSeconds = 0.0005;
constexpr int kQrCallsAfterSlow = 8;
std::atomic<int> g_serialQrCalls{0};
std::atomic<bool> g_qrFallback{true};

// The factorisation with the columns after the pivot owned by the threads of a team, each
// column always by the same thread, so that it stays in that thread's cache from step to
// step; the pivot's part runs on the first thread between two barriers. Each column goes
// through the operations of the serial loop in their order: the result is the same.
// False when the team ended early.
bool ParallelQr(int m, int n, int threads, double* a, int lda, bool pivot, int* ipvt,
                double* rdiag, double* acnorm, double* wa) {
  const int minmn = std::min(m, n);
  StepBarrier barrier;
  double ajnorm = 0.0;
  int done = 0;  // steps completed by the team
  bool slow = false;
  const auto entered = std::chrono::steady_clock::now();
#pragma omp parallel num_threads(threads)
  {
    const int team = omp_get_num_threads(), me = omp_get_thread_num();
#pragma omp single
    barrier.SetCount(team);
    for (int j = me; j < n; j += team) {
      acnorm[j] = enorm(m, &At(a, lda, 0, j));
      rdiag[j] = acnorm[j];
      wa[j] = rdiag[j];
      if (pivot) ipvt[j] = j;
    }
    const bool fallback = g_qrFallback.load(std::memory_order_relaxed);
    if (me == 0)
      slow = fallback &&
             std::chrono::duration<double>(std::chrono::steady_clock::now() - entered).count() >
                 4 * kSlowQrStepSeconds;
    barrier.Wait();
    auto started = std::chrono::steady_clock::now();
    for (int j = 0; j < minmn && !slow; ++j) {
      if (me == 0) ajnorm = QrPivotColumn(m, n, j, a, lda, pivot, ipvt, rdiag, wa);
      barrier.Wait();
      if (ajnorm != 0.0) {
        const int own = j + 1 + ((me - (j + 1)) % team + team) % team;
        ReflectColumns(m, j, &At(a, lda, 0, j), a, lda, own, team, n);
        if (pivot)
          for (int k = own; k < n; k += team)
            QrUpdateNorm(m, j, k, a, lda, rdiag, wa);
      }
      if (me == 0) {
        rdiag[j] = -ajnorm;
        done = j + 1;
        const auto now = std::chrono::steady_clock::now();
        slow = fallback &&
               std::chrono::duration<double>(now - started).count() > kSlowQrStepSeconds;
        started = now;
      }
      barrier.Wait();
      if (slow) break;
    }
  }
  if (done < minmn) QrSteps(m, n, done, a, lda, pivot, ipvt, rdiag, wa);
  return !slow;
}

}  // namespace

void SetQrTeamFallback(bool enabled) {
  g_qrFallback.store(enabled);
  g_serialQrCalls.store(0);
}

void qrfac(int m, int n, double* a, int lda, bool pivot, int* ipvt, double* rdiag,
           double* acnorm, double* wa) {
  const long work = static_cast<long>(m) * n;
  const int threads = static_cast<int>(
      std::min<long>({omp_get_max_threads(), work / kQrWorkPerThread, n / 2}));
  if (threads >= 2) {
    int wait = g_serialQrCalls.load(std::memory_order_relaxed);
    while (wait > 0 && !g_serialQrCalls.compare_exchange_weak(wait, wait - 1)) {
    }
    if (wait <= 0) {
      if (!ParallelQr(m, n, threads, a, lda, pivot, ipvt, rdiag, acnorm, wa))
        g_serialQrCalls.store(kQrCallsAfterSlow, std::memory_order_relaxed);
      return;
    }
  }
  for (int j = 0; j < n; ++j) {
    acnorm[j] = enorm(m, &At(a, lda, 0, j));
    rdiag[j] = acnorm[j];
    wa[j] = rdiag[j];
    if (pivot) ipvt[j] = j;
  }
  QrSteps(m, n, 0, a, lda, pivot, ipvt, rdiag, wa);
}

void qrsolv(int n, double* r, int ldr, const int* ipvt, const double* diag, const double* qtb,
            double* x, double* sdiag, double* wa) {
  // Copy R and Q^T b; keep the diagonal of R in x.
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) At(r, ldr, i, j) = At(r, ldr, j, i);
    x[j] = At(r, ldr, j, j);
    wa[j] = qtb[j];
  }
  // Eliminate the diagonal matrix D with Givens rotations.
  for (int j = 0; j < n; ++j) {
    const int l = ipvt[j];
    if (diag[l] != 0.0) {
      for (int k = j; k < n; ++k) sdiag[k] = 0.0;
      sdiag[j] = diag[l];
      double qtbpj = 0.0;
      for (int k = j; k < n; ++k) {
        if (sdiag[k] == 0.0) continue;
        double sn, cs;
        const double rkk = At(r, ldr, k, k);
        if (std::fabs(rkk) < std::fabs(sdiag[k])) {
          const double cotan = rkk / sdiag[k];
          sn = 0.5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
          cs = sn * cotan;
        } else {
          const double tn = sdiag[k] / rkk;
          cs = 0.5 / std::sqrt(0.25 + 0.25 * tn * tn);
          sn = cs * tn;
        }
        At(r, ldr, k, k) = cs * rkk + sn * sdiag[k];
        const double temp = cs * wa[k] + sn * qtbpj;
        qtbpj = -sn * wa[k] + cs * qtbpj;
        wa[k] = temp;
        for (int i = k + 1; i < n; ++i) {
          const double t = cs * At(r, ldr, i, k) + sn * sdiag[i];
          sdiag[i] = -sn * At(r, ldr, i, k) + cs * sdiag[i];
          At(r, ldr, i, k) = t;
        }
      }
    }
    sdiag[j] = At(r, ldr, j, j);
    At(r, ldr, j, j) = x[j];
  }
  // Back substitution; a singular system gets a least-squares solution.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    if (sdiag[j] == 0.0 && nsing == n) nsing = j;
    if (nsing < n) wa[j] = 0.0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    double sum = 0.0;
    for (int i = j + 1; i < nsing; ++i) sum += At(r, ldr, i, j) * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  for (int j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
}

void lmpar(int n, double* r, int ldr, const int* ipvt, const double* diag, const double* qtb,
           double delta, double& par, double* x, double* sdiag, double* wa1, double* wa2) {
  // Gauss-Newton direction (least squares if R is singular).
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    wa1[j] = qtb[j];
    if (At(r, ldr, j, j) == 0.0 && nsing == n) nsing = j;
    if (nsing < n) wa1[j] = 0.0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    wa1[j] /= At(r, ldr, j, j);
    const double temp = wa1[j];
    for (int i = 0; i < j; ++i) wa1[i] -= At(r, ldr, i, j) * temp;
  }
  for (int j = 0; j < n; ++j) x[ipvt[j]] = wa1[j];

  int iter = 0;
  for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
  double dxnorm = enorm(n, wa2);
  double fp = dxnorm - delta;
  if (fp <= 0.1 * delta) {
    par = 0.0;
    return;
  }

  // Lower bound of the parameter (zero when the Jacobian is rank-deficient).
  double parl = 0.0;
  if (nsing >= n) {
    for (int j = 0; j < n; ++j) {
      const int l = ipvt[j];
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int i = 0; i < j; ++i) sum += At(r, ldr, i, j) * wa1[i];
      wa1[j] = (wa1[j] - sum) / At(r, ldr, j, j);
    }
    const double temp = enorm(n, wa1);
    parl = ((fp / delta) / temp) / temp;
  }

  // Upper bound.
  for (int j = 0; j < n; ++j) {
    double sum = 0.0;
    for (int i = 0; i <= j; ++i) sum += At(r, ldr, i, j) * qtb[i];
    wa1[j] = sum / diag[ipvt[j]];
  }
  const double gnorm = enorm(n, wa1);
  double paru = gnorm / delta;
  if (paru == 0.0) paru = kDwarf / std::min(delta, 0.1);

  par = std::max(par, parl);
  par = std::min(par, paru);
  if (par == 0.0) par = gnorm / dxnorm;

  for (;;) {
    ++iter;
    if (par == 0.0) par = std::max(kDwarf, 0.001 * paru);
    const double sp = std::sqrt(par);
    for (int j = 0; j < n; ++j) wa1[j] = sp * diag[j];
    qrsolv(n, r, ldr, ipvt, wa1, qtb, x, sdiag, wa2);
    for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
    dxnorm = enorm(n, wa2);
    const double previous = fp;
    fp = dxnorm - delta;
    if (std::fabs(fp) <= 0.1 * delta || (parl == 0.0 && fp <= previous && previous < 0.0) ||
        iter == 10)
      break;
    // Newton correction.
    for (int j = 0; j < n; ++j) {
      const int l = ipvt[j];
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (int j = 0; j < n; ++j) {
      wa1[j] /= sdiag[j];
      const double temp = wa1[j];
      for (int i = j + 1; i < n; ++i) wa1[i] -= At(r, ldr, i, j) * temp;
    }
    const double temp = enorm(n, wa1);
    const double parc = ((fp / delta) / temp) / temp;
    if (fp > 0.0) parl = std::max(parl, par);
    if (fp < 0.0) paru = std::min(paru, par);
    par = std::max(parl, par + parc);
  }
}

namespace {

void LmdifWith(const LmResidualFn& fcn, const JacobianFn& jacobian, int m, int n, double* x,
               double* fvec, double ftol, double xtol, double gtol, int maxfev, double epsfcn,
               double* diag, int mode, double factor, int nprint, int& info, int& nfev,
               double* fjac, int ldfjac, int* ipvt, double* qtf, double* wa1, double* wa2,
               double* wa3, double* wa4) {
  constexpr double epsmch = kLmEpsilon;
  info = 0;
  nfev = 0;
  int iflag = 0;
  if (n <= 0 || m < n || ldfjac < m || ftol < 0.0 || xtol < 0.0 || gtol < 0.0 || maxfev <= 0 ||
      factor <= 0.0)
    return;
  if (mode == 2)
    for (int j = 0; j < n; ++j)
      if (diag[j] <= 0.0) return;

  double fnorm = 0, xnorm = 0, delta = 0, par = 0;
  auto finish = [&]() {
    if (iflag < 0) info = iflag;
    if (nprint > 0) fcn(m, n, x, fvec, 0);
  };

  iflag = fcn(m, n, x, fvec, 1);
  nfev = 1;
  if (iflag < 0) return finish();
  fnorm = enorm(m, fvec);

  int iter = 1;
  for (;;) {
    // Jacobian.
    iflag = jacobian(fcn, m, n, x, fvec, fjac, ldfjac, epsfcn, wa4);
    nfev += n;
    if (iflag < 0) return finish();

    if (nprint > 0 && (iter - 1) % nprint == 0) {
      iflag = fcn(m, n, x, fvec, 0);
      if (iflag < 0) return finish();
    }

    qrfac(m, n, fjac, ldfjac, true, ipvt, wa1, wa2, wa3);

    if (iter == 1) {
      if (mode != 2)
        for (int j = 0; j < n; ++j) diag[j] = wa2[j] == 0.0 ? 1.0 : wa2[j];
      for (int j = 0; j < n; ++j) wa3[j] = diag[j] * x[j];
      xnorm = enorm(n, wa3);
      delta = factor * xnorm;
      if (delta == 0.0) delta = factor;
    }

    // Q^T fvec; its first n entries go to qtf.
    for (int i = 0; i < m; ++i) wa4[i] = fvec[i];
    for (int j = 0; j < n; ++j) {
      if (At(fjac, ldfjac, j, j) != 0.0) {
        double sum = 0.0;
        for (int i = j; i < m; ++i) sum += At(fjac, ldfjac, i, j) * wa4[i];
        const double temp = -sum / At(fjac, ldfjac, j, j);
        for (int i = j; i < m; ++i) wa4[i] += At(fjac, ldfjac, i, j) * temp;
      }
      At(fjac, ldfjac, j, j) = wa1[j];
      qtf[j] = wa4[j];
    }

    // Scaled gradient norm.
    double gnorm = 0.0;
    if (fnorm != 0.0) {
      for (int j = 0; j < n; ++j) {
        const int l = ipvt[j];
        if (wa2[l] != 0.0) {
          double sum = 0.0;
          for (int i = 0; i <= j; ++i) sum += At(fjac, ldfjac, i, j) * (qtf[i] / fnorm);
          gnorm = std::max(gnorm, std::fabs(sum / wa2[l]));
        }
      }
    }
    if (gnorm <= gtol) info = 4;
    if (info != 0) return finish();

    if (mode != 2)
      for (int j = 0; j < n; ++j) diag[j] = std::max(diag[j], wa2[j]);

    double ratio = 0.0;
    do {
      lmpar(n, fjac, ldfjac, ipvt, diag, qtf, delta, par, wa1, wa2, wa3, wa4);
      for (int j = 0; j < n; ++j) {
        wa1[j] = -wa1[j];
        wa2[j] = x[j] + wa1[j];
        wa3[j] = diag[j] * wa1[j];
      }
      const double pnorm = enorm(n, wa3);
      if (iter == 1) delta = std::min(delta, pnorm);

      iflag = fcn(m, n, wa2, wa4, 1);
      ++nfev;
      if (iflag < 0) return finish();
      const double fnorm1 = enorm(m, wa4);

      double actred = -1.0;
      if (0.1 * fnorm1 < fnorm) {
        const double t = fnorm1 / fnorm;
        actred = 1.0 - t * t;
      }
      // Predicted reduction and directional derivative.
      for (int j = 0; j < n; ++j) {
        wa3[j] = 0.0;
        const double temp = wa1[ipvt[j]];
        for (int i = 0; i <= j; ++i) wa3[i] += At(fjac, ldfjac, i, j) * temp;
      }
      const double temp1 = enorm(n, wa3) / fnorm;
      const double temp2 = (std::sqrt(par) * pnorm) / fnorm;
      const double prered = temp1 * temp1 + temp2 * temp2 / 0.5;
      const double dirder = -(temp1 * temp1 + temp2 * temp2);
      ratio = prered != 0.0 ? actred / prered : 0.0;

      if (ratio <= 0.25) {
        double temp = actred >= 0.0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
        if (0.1 * fnorm1 >= fnorm || temp < 0.1) temp = 0.1;
        delta = temp * std::min(delta, pnorm / 0.1);
        par /= temp;
      } else if (par == 0.0 || ratio >= 0.75) {
        delta = pnorm / 0.5;
        par *= 0.5;
      }

      if (ratio >= 1e-4) {
        for (int j = 0; j < n; ++j) {
          x[j] = wa2[j];
          wa2[j] = diag[j] * x[j];
        }
        for (int i = 0; i < m; ++i) fvec[i] = wa4[i];
        xnorm = enorm(n, wa2);
        fnorm = fnorm1;
        ++iter;
      }

      const bool small_reduction =
          std::fabs(actred) <= ftol && prered <= ftol && 0.5 * ratio <= 1.0;
      if (small_reduction) info = 1;
      if (delta <= xtol * xnorm) info = 2;
      if (small_reduction && info == 2) info = 3;
      if (info != 0) return finish();

      if (nfev >= maxfev) info = 5;
      if (std::fabs(actred) <= epsmch && prered <= epsmch && 0.5 * ratio <= 1.0) info = 6;
      if (delta <= epsmch * xnorm) info = 7;
      if (gnorm <= epsmch) info = 8;
      if (info != 0) return finish();
    } while (ratio < 1e-4);
  }
}

}  // namespace

void lmdif(const LmResidualFn& fcn, int m, int n, double* x, double* fvec, double ftol,
           double xtol, double gtol, int maxfev, double epsfcn, double* diag, int mode,
           double factor, int nprint, int& info, int& nfev, double* fjac, int ldfjac, int* ipvt,
           double* qtf, double* wa1, double* wa2, double* wa3, double* wa4) {
  LmdifWith(fcn, fdjac2, m, n, x, fvec, ftol, xtol, gtol, maxfev, epsfcn, diag, mode, factor,
            nprint, info, nfev, fjac, ldfjac, ipvt, qtf, wa1, wa2, wa3, wa4);
}

void lmdif(int m, int n, double* x, double* fvec, double ftol, double xtol, double gtol,
           int maxfev, double epsfcn, double* diag, int mode, double factor, int nprint,
           int& info, int& nfev, double* fjac, int ldfjac, int* ipvt, double* qtf, double* wa1,
           double* wa2, double* wa3, double* wa4, OptProblem& problem, int strategy) {
  const LmResidualFn fcn = [&problem, strategy](int mm, int nn, const double* xx, double* ff,
                                                int iflag) {
    return fcnPano(mm, nn, xx, ff, problem, strategy, iflag);
  };
  PanoJacobian jacobian(problem, strategy);
  LmdifWith(fcn, std::ref(jacobian), m, n, x, fvec, ftol, xtol, gtol, maxfev, epsfcn, diag, mode,
            factor, nprint, info, nfev, fjac, ldfjac, ipvt, qtf, wa1, wa2, wa3, wa4);
}

int32_t LMState::Alloc() {
  if (n <= 0 || m <= 0 || m < n) {
    std::printf("LM n = %d, m = %d\n", n, m);
    return -1;
  }
  try {
    const size_t sn = static_cast<size_t>(n), sm = static_cast<size_t>(m);
    x.assign(sn, 0.0);
    fvec.assign(sm, 0.0);
    diag.assign(sn, 0.0);
    fjac.assign(sm * sn, 0.0);
    ipvt.assign(sn, 0);
    qtf.assign(sn, 0.0);
    wa1.assign(sn, 0.0);
    wa2.assign(sn, 0.0);
    wa3.assign(sn, 0.0);
    wa4.assign(sm, 0.0);
  } catch (const std::bad_alloc&) {
    Free();
    return -1;
  }
  ftol = kLmEpsilon;
  xtol = kLmEpsilon;
  gtol = kLmEpsilon;
  maxfev = 10000 * (n + 1);
  epsfcn = 2.220446049250313e-15;
  ldfjac = m;
  return 0;
}

void LMState::Free() {
  for (auto* v : {&x, &fvec, &diag, &fjac, &qtf, &wa1, &wa2, &wa3, &wa4}) {
    v->clear();
    v->shrink_to_fit();
  }
  ipvt.clear();
  ipvt.shrink_to_fit();
}

void RunOptimizer(OptProblem& problem) {
  for (int pass = 1; pass <= 2; ++pass) {
    LMState st;
    st.n = problem.variable_count;
    st.m = std::max(pass * problem.control_point_count(), st.n);
    if (st.Alloc() != 0) {
      std::printf("Alloc LM error\n");
      return;
    }
    if (PackVariables(st.x.data(), problem) != 0) {
      st.Free();
      return;
    }
    fcnPano(st.m, st.n, st.x.data(), st.fvec.data(), problem, pass, kFcnStart);
    // The second pass measures the field-of-view penalty against the first pass's start.
    if (pass == 2) problem.fov.need_initial_avg_fov = false;
    st.ftol = pass == 1 ? 0.05 : 1e-6;
    st.mode = 1;
    st.factor = 100.0;
    st.nprint = 1;
    st.ldfjac = st.m;
    st.info = 0;
    lmdif(st.m, st.n, st.x.data(), st.fvec.data(), st.ftol, st.xtol, st.gtol, st.maxfev,
          st.epsfcn, st.diag.data(), st.mode, st.factor, st.nprint, st.info, st.nfev,
          st.fjac.data(), st.ldfjac, st.ipvt.data(), st.qtf.data(), st.wa1.data(), st.wa2.data(),
          st.wa3.data(), st.wa4.data(), problem, pass);
    UnpackVariables(st.x.data(), problem);
    fcnPano(st.m, st.n, st.x.data(), st.fvec.data(), problem, pass, kFcnEnd);
    st.Free();
  }
}
