#pragma once
// Levenberg-Marquardt minimisation of a sum of squares with a forward-difference Jacobian
// (the classic lmdif algorithm with its helpers qrfac, lmpar, qrsolv and enorm), and the
// two-pass driver that solves an OptProblem in place.
//
// Threads: lmdif keeps no state of its own; RunOptimizer runs on the calling thread, which
// computes the columns of a large problem's Jacobian side by side on OpenMP threads, each on
// its own copy of the problem, and shares out the control points of the solver's own
// evaluations and of each Jacobian's reference (the result does not depend on the thread
// count). Distinct problems may be solved at once.
#include <cstdint>
#include <functional>
#include <vector>

#include "optimizer/opt_problem.h"

// Residuals at x into fvec; a negative return asks the solver to stop.
using LmResidualFn = std::function<int(int m, int n, const double* x, double* fvec, int iflag)>;

// Machine precision the stopping tests use.
inline constexpr double kLmEpsilon = 2.220446049250313e-16;

// Euclidean norm of x[0..n), safe from overflow and underflow.
double enorm(int n, const double* x);

// QR factorisation with column pivoting of the m x n column-major matrix a (leading
// dimension lda); see lmdif for the role of each output, and wa is scratch. A large one runs
// its columns on a team of threads: a, ipvt, rdiag and acnorm do not depend on the thread
// count (what wa holds afterwards does); a team whose threads are kept from running (a busy
// machine) hands the rest to the calling thread, and the next few factorisations run there.
void qrfac(int m, int n, double* a, int lda, bool pivot, int* ipvt, double* rdiag,
           double* acnorm, double* wa);
// Whether a slow team gives up (the default); either way the next factorisation may have a
// team. Tests of the team's arithmetic keep it going.
void SetQrTeamFallback(bool enabled);
// Tests: a team hands the rest to the calling thread after this many steps, as a slow one
// would (negative, the default: it does not).
void SetQrTeamStepLimit(int steps);

// Solves the regularised least-squares system for the diagonal `diag` given the QR factors.
void qrsolv(int n, double* r, int ldr, const int* ipvt, const double* diag, const double* qtb,
            double* x, double* sdiag, double* wa);

// Levenberg-Marquardt parameter for the trust region `delta`.
void lmpar(int n, double* r, int ldr, const int* ipvt, const double* diag, const double* qtb,
           double delta, double& par, double* x, double* sdiag, double* wa1, double* wa2);

// Minimises the sum of squares of the m residuals of fcn over the n values in x.
// info on return: 0 bad input, 1 relative reduction within ftol, 2 relative step within
// xtol, 3 both, 4 gradient within gtol, 5 maxfev evaluations, 6-8 tolerances below machine
// precision; negative: fcn asked to stop.
void lmdif(const LmResidualFn& fcn, int m, int n, double* x, double* fvec, double ftol,
           double xtol, double gtol, int maxfev, double epsfcn, double* diag, int mode,
           double factor, int nprint, int& info, int& nfev, double* fjac, int ldfjac, int* ipvt,
           double* qtf, double* wa1, double* wa2, double* wa3, double* wa4);

// The same on fcnPano for `problem` with residual strategy 1 or 2.
void lmdif(int m, int n, double* x, double* fvec, double ftol, double xtol, double gtol,
           int maxfev, double epsfcn, double* diag, int mode, double factor, int nprint,
           int& info, int& nfev, double* fjac, int ldfjac, int* ipvt, double* qtf, double* wa1,
           double* wa2, double* wa3, double* wa4, OptProblem& problem, int strategy);

// Arrays and settings of one solver pass.
struct LMState {
  int32_t m = 0, n = 0;
  std::vector<double> x, fvec;
  double ftol = 0, xtol = 0, gtol = 0;
  int32_t maxfev = 0;
  double epsfcn = 0;
  std::vector<double> diag;
  int32_t mode = 1;
  double factor = 100.0;
  int32_t nprint = 1;
  int32_t info = 0;
  int32_t nfev = 0;
  std::vector<double> fjac;
  int32_t ldfjac = 0;
  std::vector<int> ipvt;
  std::vector<double> qtf, wa1, wa2, wa3, wa4;

  // With m and n set: zeroed arrays and the default tolerances; -1 (and "LM n = .., m = .."
  // on standard output) when n <= 0, m <= 0 or m < n, or -1 when memory runs out.
  int32_t Alloc();
  void Free();
};

// Solves the marked values of `problem` in two passes (one residual per control point, then
// two); the solution is left in the image records.
void RunOptimizer(OptProblem& problem);
