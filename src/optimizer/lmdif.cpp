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

    if (workers_.size() < static_cast<size_t>(threads))
      workers_.resize(static_cast<size_t>(threads));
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

// The rows of a Householder vector held in memory.
struct VectorRows {
  const double* v;
  double One(int i) const { return v[i]; }
#if defined(__SSE2__)
  __m128d Two(int i) const { return _mm_loadu_pd(v + i); }
#endif
};

// The rows of the Householder vector of step j made from the reflected pivot column u as they
// are read, and kept in v: u / ajnorm, and 1 added at row j (HouseholderVector). Made beside
// dot products they take no time of their own: the divisions wait on a unit the products
// leave idle.
struct VectorRowsFromPivot {
  const double* u;
  double ajnorm;
  int j;
  double* v;
  double One(int i) const {
    double q = u[i] / ajnorm;
    if (i == j) q += 1.0;
    v[i] = q;
    return q;
  }
#if defined(__SSE2__)
  __m128d Two(int i) const {
    __m128d q = _mm_div_pd(_mm_loadu_pd(u + i), _mm_set1_pd(ajnorm));
    if (i == j) q = _mm_add_sd(q, _mm_set_sd(1.0));
    _mm_storeu_pd(v + i, q);
    return q;
  }
#endif
};

// Dot products of the vector's rows j..m with the K columns c[0..K), each summed in row
// order. Two columns share a register, one in each half, so each half still adds its own
// column's products one row after the other; K at once only let their additions overlap in
// the processor.
template <int K, class Rows>
inline void DotColumns(int m, int j, const Rows& v, double* const* c, double* s) {
  static_assert(K % 2 == 0, "columns go in pairs");
  int i = j;
#if defined(__SSE2__)
  __m128d acc[K / 2];
#pragma GCC unroll 8
  for (int p = 0; p < K / 2; ++p) acc[p] = _mm_setzero_pd();
  for (; i + 2 <= m; i += 2) {
    const __m128d vv = v.Two(i);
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
  for (; i < m; ++i) {
    const double vi = v.One(i);
    for (int q = 0; q < K; ++q) s[q] += vi * c[q][i];
  }
}

template <class Rows>
inline double DotColumn(int m, int j, const Rows& v, const double* c) {
  double sum = 0.0;
  for (int i = j; i < m; ++i) sum += v.One(i) * c[i];
  return sum;
}

// Applies the reflection held in v[j..m) (v[j] its pivot entry) to K columns.
template <int K>
inline void ReflectColumnGroup(int m, int j, const double* v, double* const* c) {
  double s[K];
  DotColumns<K>(m, j, VectorRows{v}, c, s);
  for (int q = 0; q < K; ++q) SubtractMultiple(m, j, s[q] / v[j], v, c[q]);
}

inline void ReflectColumn(int m, int j, const double* v, double* c) {
  SubtractMultiple(m, j, DotColumn(m, j, VectorRows{v}, c) / v[j], v, c);
}

// Dot products of step j's vector with the `count` (at least one) columns c[0..count) into s:
// the first group makes the vector's rows on the way, and the others read them back.
void DotColumnList(int m, int j, const VectorRowsFromPivot& made, double* const* c, int count,
                   double* s) {
  int k = 1;
  if (count >= 8) {
    DotColumns<8>(m, j, made, c, s);
    k = 8;
  } else if (count >= 4) {
    DotColumns<4>(m, j, made, c, s);
    k = 4;
  } else if (count >= 2) {
    DotColumns<2>(m, j, made, c, s);
    k = 2;
  } else {
    s[0] = DotColumn(m, j, made, c[0]);
  }
  const VectorRows v{made.v};
  for (; k + 8 <= count; k += 8) DotColumns<8>(m, j, v, c + k, s + k);
  if (k + 4 <= count) {
    DotColumns<4>(m, j, v, c + k, s + k);
    k += 4;
  }
  if (k + 2 <= count) {
    DotColumns<2>(m, j, v, c + k, s + k);
    k += 2;
  }
  if (k < count) s[k] = DotColumn(m, j, v, c[k]);
}

// The reflection of step j applied to the `count` columns c[0..count).
void ReflectColumnList(int m, int j, const double* v, double* const* c, int count) {
  int k = 0;
  for (; k + 8 <= count; k += 8) ReflectColumnGroup<8>(m, j, v, c + k);
  if (k + 4 <= count) {
    ReflectColumnGroup<4>(m, j, v, c + k);
    k += 4;
  }
  if (k + 2 <= count) {
    ReflectColumnGroup<2>(m, j, v, c + k);
    k += 2;
  }
  if (k < count) ReflectColumn(m, j, v, c[k]);
}

// The reflection of step j applied to columns first..n-1 of a.
void ReflectColumns(int m, int j, const double* v, double* a, int lda, int first, int n) {
  double* c[8];
  for (int k = first; k < n; k += 8) {
    const int count = std::min(8, n - k);
    for (int q = 0; q < count; ++q) c[q] = &At(a, lda, 0, k + q);
    ReflectColumnList(m, j, v, c, count);
  }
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

// v[first..m) = c[first..m) / d, two rows per instruction where the processor has them: the
// same quotients as one row at a time. v may be c.
inline void DivideColumn(int m, int first, const double* c, double d, double* v) {
  int i = first;
#if defined(__SSE2__)
  const __m128d dd = _mm_set1_pd(d);
  for (; i + 2 <= m; i += 2) _mm_storeu_pd(v + i, _mm_div_pd(_mm_loadu_pd(c + i), dd));
#endif
  for (; i < m; ++i) v[i] = c[i] / d;
}

// The norm of the Householder transformation that zeroes the column c below row j, signed as
// c[j].
inline double HouseholderNorm(int m, int j, const double* c) {
  const double ajnorm = enorm(m - j, c + j);
  return ajnorm != 0.0 && c[j] < 0.0 ? -ajnorm : ajnorm;
}

// Its vector into v[j..m) (v may be c), for a nonzero norm.
inline void HouseholderVector(int m, int j, const double* c, double ajnorm, double* v) {
  DivideColumn(m, j, c, ajnorm, v);
  v[j] += 1.0;
}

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
  double* const c = &At(a, lda, 0, j);
  const double ajnorm = HouseholderNorm(m, j, c);
  if (ajnorm != 0.0) HouseholderVector(m, j, c, ajnorm, c);
  return ajnorm;
}

// The norm update of a column after step j, from its row j (cj): `norm` its estimate,
// `start` the norm it was last computed afresh. True when the estimate has lost its digits
// and the norm of rows j+1.. must be computed afresh.
inline bool DowndateNorm(double cj, double& norm, double start) {
  if (norm == 0.0) return false;
  const double t = cj / norm;
  norm *= std::sqrt(std::max(0.0, 1.0 - t * t));
  const double ratio = norm / start;
  return 0.05 * ratio * ratio <= kStepEpsilon;
}

inline void UpdateNorm(int m, int j, const double* c, double& norm, double& start) {
  if (DowndateNorm(c[j], norm, start)) {
    norm = enorm(m - j - 1, c + j + 1);
    start = norm;
  }
}

// The column norms the factorisation starts from, and the identity permutation.
void QrStart(int m, int n, const double* a, int lda, bool pivot, int* ipvt, double* rdiag,
             double* acnorm, double* wa) {
  for (int j = 0; j < n; ++j) {
    acnorm[j] = enorm(m, a + static_cast<size_t>(j) * lda);
    rdiag[j] = acnorm[j];
    wa[j] = rdiag[j];
    if (pivot) ipvt[j] = j;
  }
}

// Steps first.. of the factorisation on the calling thread.
void QrSteps(int m, int n, int first, double* a, int lda, bool pivot, int* ipvt,
             double* rdiag, double* wa) {
  const int minmn = std::min(m, n);
  for (int j = first; j < minmn; ++j) {
    const double ajnorm = QrPivotColumn(m, n, j, a, lda, pivot, ipvt, rdiag, wa);
    if (ajnorm != 0.0) {
      ReflectColumns(m, j, &At(a, lda, 0, j), a, lda, j + 1, n);
      if (pivot)
        for (int k = j + 1; k < n; ++k) UpdateNorm(m, j, &At(a, lda, 0, k), rdiag[k], wa[k]);
    }
    rdiag[j] = -ajnorm;
  }
}

// Each thread of a team gets at least this much of the matrix (rows times columns), and this
// many of its columns. With less work a team's start and its exchange of offers (about a
// microsecond a step) cost more than the thread saves: 700 x 16 and 500 x 20 took as long on
// two threads as on one, 626 x 20 a tenth less. With fewer columns a thread has little left
// to do in the later steps: 1252 x 75 (the Jacobian of 25 photos' lens pass) took a third of
// the time of one thread on nine to fifteen, so it takes nine; its 626-row halves take seven.
constexpr long kQrWorkPerThread = 6000;
constexpr int kQrColumnsPerThread = 8;
// A step slower than this, or a team slower than four steps to start, ends the team: its
// threads are kept from running (a busy machine), and the remaining steps run on the calling
// thread. The factorisations after such a one run on the calling thread for a while.
constexpr double kSlowQrStepSeconds = 0.0005;
constexpr int kQrCallsAfterSlow = 8;
std::atomic<int> g_serialQrCalls{0};
std::atomic<bool> g_qrFallback{true};
std::atomic<int> g_qrTeamStepLimit{-1};

// What a thread of a team offers as the pivot of a step: the column among its own that the
// serial search would take, reflected by the steps before, with the step's norm from it.
struct QrPick {
  int rank = -1;  // PivotRank; -1: no column to offer
  int position = 0, column = 0;
  double estimate = 0.0, norm = 0.0;
  const double* c = nullptr;  // the column, rows [step, m) of which stay as they are until
                              // every thread has made its offer for the step after
  bool stop = false;          // the team ends before this step
};

// How the serial search, which starts at position `first` and moves only to a larger norm
// estimate, ranks a column at `position`: a NaN is taken only where the search starts, and
// then nothing after it is larger.
inline int PivotRank(double estimate, int position, int first) {
  if (!std::isnan(estimate)) return 1;
  return position == first ? 2 : 0;
}

// Whether the serial search takes column a over column b: the larger estimate, and of equal
// ones the lower position.
inline bool TakenBefore(int rankA, double estimateA, int positionA, int rankB,
                        double estimateB, int positionB) {
  if (rankA != rankB) return rankA > rankB;
  if (rankA == 1 && estimateA != estimateB) return estimateA > estimateB;
  return positionA < positionB;
}

// One thread's share of a team factorisation: the columns c with c % team == me, in memory of
// its own, so that no cache line is shared with another thread's columns and a pivot's swap
// moves nothing; their norm estimates; and the thread's own copy of the permutation the
// serial loop's swaps build (where each column stands).
// A step's reflection is made in two goes: the dot products, row j and the norm updates,
// which are all the next offer needs, then the offer, then the rest of the subtractions,
// while the other threads catch up.
class QrShare {
 public:
  // Copies the thread's columns out of a; their norms into acnorm.
  void Load(int m, int n, const double* a, int lda, bool pivot, int team, int me,
            double* acnorm) {
    m_ = m;
    team_ = team;
    me_ = me;
    pivot_ = pivot;
    count_ = me < n ? (n - 1 - me) / team + 1 : 0;
    const size_t size = static_cast<size_t>(count_) * m;
    if (data_.size() < size) data_.resize(size);
    estimate_.resize(static_cast<size_t>(count_));
    start_.resize(static_cast<size_t>(count_));
    rdiag_.resize(static_cast<size_t>(count_));
    active_.clear();
    for (int local = 0; local < count_; ++local) {
      const double* c = a + static_cast<size_t>(Physical(local)) * lda;
      std::copy(c, c + m, Column(local));
      acnorm[Physical(local)] = estimate_[local] = start_[local] = enorm(m, Column(local));
      active_.push_back(local);
    }
    at_.resize(static_cast<size_t>(n));
    where_.resize(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p) at_[p] = where_[p] = p;
    for (std::vector<double>& v : vectors_)
      if (v.size() < static_cast<size_t>(m)) v.resize(static_cast<size_t>(m));
    pending_.clear();
    pendingT_.clear();
    lastPivot_ = -1;
  }

  // The pivot of step j: the serial loop's swap of positions j and the pivot's, and the
  // pivot's retirement when the column is this thread's. Every thread has made its offer for
  // step j, so none still reads the pivot of step j - 1: its vector goes into its column.
  void Take(int j, const QrPick& pivot) {
    if (lastPivot_ >= 0) WriteLastPivot(Column(lastPivot_));
    const int moved = at_[j];
    at_[pivot.position] = moved;
    where_[moved] = pivot.position;
    at_[j] = pivot.column;
    where_[pivot.column] = j;
    if (pivot.column % team_ != me_) return;
    const int local = pivot.column / team_;
    rdiag_[local] = -pivot.norm;
    active_.erase(std::find(active_.begin(), active_.end(), local));
    if (pivot.norm != 0.0) {
      lastPivot_ = local;
      lastStep_ = j;
    }
  }

  // The first go at step j's reflection, by the pivot `pivot`, of the thread's columns
  // after it: the vector, the dot products, row j and the norm updates.
  void BeginReflection(int j, const QrPick& pivot) {
    const bool own = pivot.column % team_ == me_;
    if (active_.empty() && !own) return;
    double* const v = vectors_[j % 2].data();
    std::vector<double*>& columns = pending_;
    columns.clear();
    for (int local : active_) columns.push_back(Column(local));
    const int count = static_cast<int>(columns.size());
    pendingT_.resize(static_cast<size_t>(count));
    if (count > 0)
      DotColumnList(m_, j, VectorRowsFromPivot{pivot.c, pivot.norm, j, v}, columns.data(),
                    count, pendingT_.data());
    else
      HouseholderVector(m_, j, pivot.c, pivot.norm, v);
    pendingV_ = v;
    pendingRow_ = j + 1;
    int kept = 0;
    for (int q = 0; q < count; ++q) {
      double* const c = columns[q];
      const double t = pendingT_[q] / v[j];
      c[j] -= t * v[j];
      const int local = active_[q];
      if (pivot_ && DowndateNorm(c[j], estimate_[local], start_[local])) {
        // The estimate has lost its digits: the norm of the whole reflected column.
        SubtractMultiple(m_, j + 1, t, v, c);
        estimate_[local] = start_[local] = enorm(m_ - j - 1, c + j + 1);
      } else {
        columns[kept] = c;
        pendingT_[kept++] = t;
      }
    }
    columns.resize(static_cast<size_t>(kept));
    pendingT_.resize(static_cast<size_t>(kept));
  }

  // The thread's offer for step `first`: its column the serial search would take, reflected
  // in full, and the step's norm from it.
  QrPick Offer(int first) {
    QrPick pick;
    int best = -1;
    if (pivot_) {
      for (int local : active_) {
        const int p = where_[Physical(local)];
        const int r = PivotRank(estimate_[local], p, first);
        if (best < 0 ||
            TakenBefore(r, estimate_[local], p, pick.rank, pick.estimate, pick.position)) {
          best = local;
          pick.rank = r;
          pick.estimate = estimate_[local];
          pick.position = p;
        }
      }
    } else if (first % team_ == me_) {  // without pivoting, the column at `first` is `first`
      best = first / team_;
      pick.rank = 1;
      pick.estimate = estimate_[best];
      pick.position = first;
    }
    if (best < 0) return pick;
    double* const c = Column(best);
    const auto left = std::find(pending_.begin(), pending_.end(), c);
    if (left != pending_.end()) {
      const size_t q = static_cast<size_t>(left - pending_.begin());
      SubtractMultiple(m_, pendingRow_, pendingT_[q], pendingV_, c);
      pending_.erase(left);
      pendingT_.erase(pendingT_.begin() + static_cast<std::ptrdiff_t>(q));
    }
    pick.column = Physical(best);
    pick.c = c;
    pick.norm = HouseholderNorm(m_, first, c);
    return pick;
  }

  // The rest of the reflection BeginReflection began.
  void FinishReflection() {
    for (size_t q = 0; q < pending_.size(); ++q)
      SubtractMultiple(m_, pendingRow_, pendingT_[q], pendingV_, pending_[q]);
    pending_.clear();
    pendingT_.clear();
  }

  // The thread's columns to their positions in a after `done` steps, and rdiag, wa and ipvt
  // at those positions as the serial loop leaves them. Other threads may still be reading the
  // last pivot, so its vector goes to a only.
  void Store(int done, double* a, int lda, int* ipvt, double* rdiag, double* wa) {
    for (int local = 0; local < count_; ++local) {
      const int p = where_[Physical(local)];
      double* const target = a + static_cast<size_t>(p) * lda;
      std::copy(Column(local), Column(local) + m_, target);
      if (local == lastPivot_) WriteLastPivot(target);
      rdiag[p] = p < done ? rdiag_[local] : estimate_[local];
      wa[p] = start_[local];
      if (pivot_) ipvt[p] = Physical(local);
    }
  }

 private:
  int Physical(int local) const { return me_ + local * team_; }
  double* Column(int local) { return data_.data() + static_cast<size_t>(local) * m_; }

  // The vector of this thread's last pivot into c, which holds the pivot column.
  void WriteLastPivot(double* c) {
    const double* v = vectors_[lastStep_ % 2].data();
    std::copy(v + lastStep_, v + m_, c + lastStep_);
    lastPivot_ = -1;
  }

  int m_ = 0, team_ = 1, me_ = 0, count_ = 0;
  bool pivot_ = true;
  std::vector<double> data_;                      // the thread's columns, m apart
  std::vector<double> estimate_, start_, rdiag_;  // per column: rdiag and wa of the serial loop
  std::vector<int> active_;                       // the columns not yet taken as pivots
  std::vector<int> at_, where_;                   // column at each position, position of each
  std::vector<double> vectors_[2];                // Householder vectors, by the step's parity
  // The subtractions of rows pendingRow_.. left by BeginReflection: columns and multiples.
  std::vector<double*> pending_;
  std::vector<double> pendingT_;
  const double* pendingV_ = nullptr;
  int pendingRow_ = 0;
  // This thread's pivot of step lastStep_ while its column still holds the reflected column.
  int lastPivot_ = -1, lastStep_ = 0;
};

// The offers of a team's threads. Each thread writes only its own, one cache line for each
// parity of the step, all of it at once and the step's number last: waiting for every
// thread's offer is the team's one barrier a step, and an offer is not written again before
// every thread has made its next one.
class QrOffers {
 public:
  explicit QrOffers(int threads) : offers_(2 * static_cast<size_t>(threads)) {}

  void Publish(int me, int step, const QrPick& pick) {
    Offer& offer = At(me, step);
    offer.pick = pick;
    offer.step.store(step, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) > 0) {
      { std::lock_guard<std::mutex> lock(mutex_); }
      woken_.notify_all();
    }
  }

  // Every thread's offer for `step`: the pivot the serial search takes among them. False when
  // a thread ends the team.
  bool Collect(int team, int step, QrPick& pivot) {
    // The offers' lines come from other processors: ask for all of them at once.
    for (int t = 0; t < team; ++t) __builtin_prefetch(&At(t, step));
    bool stop = false;
    pivot = QrPick();
    for (int t = 0; t < team; ++t) {
      const Offer& offer = At(t, step);
      Await(offer, step);
      const QrPick& p = offer.pick;
      stop = stop || p.stop;
      if (p.rank >= 0 && (pivot.rank < 0 || TakenBefore(p.rank, p.estimate, p.position, pivot.rank,
                                                        pivot.estimate, pivot.position)))
        pivot = p;
    }
    return !stop;
  }

 private:
  struct alignas(64) Offer {
    QrPick pick;
    std::atomic<int> step{-1};
  };

  Offer& At(int thread, int step) { return offers_[2 * static_cast<size_t>(thread) + step % 2]; }

  // A step takes microseconds, so a wait spins for a few steps' time; then it sleeps, so that
  // on a busy machine its processor can run the thread it waits for.
  void Await(const Offer& offer, int step) {
    constexpr int kSpins = 2000;
    auto ready = [&] { return offer.step.load(std::memory_order_seq_cst) == step; };
    for (int spin = 0; spin < kSpins; ++spin) {
      if (ready()) return;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    woken_.wait(lock, ready);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
  }

  std::vector<Offer> offers_;  // by thread, then the step's parity
  alignas(64) std::atomic<int> sleepers_{0};
  std::mutex mutex_;
  std::condition_variable woken_;
};

// The factorisation on a team of threads, each column always with the same thread, in its
// memory, so that it stays in that thread's cache from step to step. In place of the serial
// loop's pivot search, each thread offers the column the search would take among its own,
// with the step's norm, and every thread takes the same pivot from the offers and makes the
// step's vector from the pivot column as it reads it; in place of the swaps, each keeps the
// permutation, and the columns go to their positions at the end. Each column goes through
// the operations of the serial loop in their order: the result is the same. False when the
// team ended early.
bool ParallelQr(int m, int n, int threads, double* a, int lda, bool pivot, int* ipvt,
                double* rdiag, double* acnorm, double* wa) {
  using Clock = std::chrono::steady_clock;
  const int minmn = std::min(m, n);
  QrOffers offers(threads);
  const bool fallback = g_qrFallback.load(std::memory_order_relaxed);
  const int limit = g_qrTeamStepLimit.load(std::memory_order_relaxed);
  int done = 0;  // steps completed by the team
  const auto entered = Clock::now();
#pragma omp parallel num_threads(threads)
  {
    const int team = omp_get_num_threads(), me = omp_get_thread_num();
    thread_local QrShare share;
    QrPick first;
    try {
      share.Load(m, n, a, lda, pivot, team, me, acnorm);
      first = share.Offer(0);
    } catch (const std::bad_alloc&) {
      first.stop = true;
    }
    auto last = Clock::now();
    first.stop = first.stop || limit == 0 ||
                 (me == 0 && fallback &&
                  std::chrono::duration<double>(last - entered).count() > 4 * kSlowQrStepSeconds);
    offers.Publish(me, 0, first);
    int j = 0;
    for (QrPick taken; j < minmn && offers.Collect(team, j, taken); ++j) {
      share.Take(j, taken);
      if (taken.norm != 0.0) share.BeginReflection(j, taken);
      if (j + 1 < minmn) {
        QrPick next = share.Offer(j + 1);
        if (me == 0) {
          const auto now = Clock::now();
          next.stop = j + 1 == limit ||
                      (fallback && std::chrono::duration<double>(now - last).count() >
                                       kSlowQrStepSeconds);
          last = now;
        }
        offers.Publish(me, j + 1, next);
      }
      share.FinishReflection();
    }
    // A team that ends before its first step leaves a as it was.
    if (j > 0) share.Store(j, a, lda, ipvt, rdiag, wa);
    if (me == 0) done = j;
  }
  if (done == 0) QrStart(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa);
  if (done < minmn) QrSteps(m, n, done, a, lda, pivot, ipvt, rdiag, wa);
  return done == minmn;
}

}  // namespace

void SetQrTeamFallback(bool enabled) {
  g_qrFallback.store(enabled);
  g_serialQrCalls.store(0);
}

void SetQrTeamStepLimit(int steps) { g_qrTeamStepLimit.store(steps); }

void qrfac(int m, int n, double* a, int lda, bool pivot, int* ipvt, double* rdiag,
           double* acnorm, double* wa) {
  const long work = static_cast<long>(m) * n;
  const int threads = static_cast<int>(
      std::min<long>({omp_get_max_threads(), work / kQrWorkPerThread, n / kQrColumnsPerThread}));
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
  QrStart(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa);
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
