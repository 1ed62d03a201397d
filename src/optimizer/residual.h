#pragma once
// Bridge between the solver's plain vectors and an OptProblem: packing the marked unknowns,
// writing a trial vector back, and the residuals of the control points (their angular
// distance on the reference sphere, in pixels of the output panorama).
//
// Threads: one caller per problem; fcnPano shares a large problem's control points out to an
// OpenMP team (none inside a team that cannot start another), with the entries of one thread.
// Copies of a problem may be evaluated on different threads at once.
#include <cstdint>
#include <vector>

#include "optimizer/inverse_stack.h"
#include "optimizer/opt_problem.h"

// iflag values of fcnPano besides 1 and 2 (residuals wanted).
inline constexpr int kFcnStart = -100;
inline constexpr int kFcnEnd = -99;
inline constexpr int kFcnProgress = 0;

// Number of entries PackVariables writes: the slots holding 1.
int32_t CountMarkedSlots(const OptProblem& problem);

// x := the marked values in image order, slots y p r v a b c d e TiX TiY TiZ TiS TrX TrY TrZ
// (a, b, c times 100). -1 when the marked slots differ from the variable count (nothing written).
int32_t PackVariables(double* x, const OptProblem& problem);

// Writes x back (angles wrapped, hfov and tilt scale positive, links followed) and updates the
// average field of view. -1 on the count mismatch (the values are written all the same).
int32_t UnpackVariables(const double* x, OptProblem& problem);

struct SphereDistance {
  double distance = 0;     // panorama pixels
  double component[2] = {0, 0};  // longitude and latitude parts
};

// Distance of control point `index` after both points are mapped onto the sphere.
SphereDistance ControlPointSphereDistance(const OptProblem& problem, int32_t index);

// The residual function of the solver. strategy 1: one distance per control point; 2: the
// longitude and latitude parts. Entries past the control points hold their root mean square
// (0 without control points). Always returns 0.
int fcnPano(int m, int n, const double* x, double* fvec, OptProblem& problem, int strategy,
            int iflag);

// fcnPano for trial vectors that move a few images away from a reference vector, as the
// columns of a forward-difference Jacobian do. A control point's residual depends on nothing
// but the mappings of its two images, the panorama and the field-of-view penalty, so a point
// whose two images map as in the reference keeps the reference's value: only the points on a
// moved image are evaluated again, and the result is fcnPano's, bit for bit.
//
// Threads: the reference is read-only once set; each thread evaluates with a Trial of its own.
class ReferenceResiduals {
 public:
  // Scratch of one evaluating thread.
  struct Trial {
    std::vector<StackParams> params;
    std::vector<TransformStack> stacks;
    std::vector<char> moved;
    std::vector<char> start;  // per image: where its points' mapping starts again
  };

  // The residuals at x with strategy 1 or 2 (fcnPano's with iflag 2), evaluated on `problem`,
  // whose records change as fcnPano changes them.
  void Set(int m, const double* x, OptProblem& problem, int strategy);

  // fcnPano(m, n, x, fvec, problem, strategy, 2) with the reference's m and strategy: the
  // records of `problem` change exactly as fcnPano changes them. Always returns 0.
  int Evaluate(const double* x, double* fvec, OptProblem& problem, Trial& trial) const;

 private:
  int m_ = 0;
  int strategy_ = 1;
  double factor_ = 0, ratio_ = 1;
  std::vector<StackParams> params_;
  std::vector<TransformStack> stacks_;
  std::vector<int32_t> widths_, heights_;
  std::vector<double> fvec_;
  // Both ends of each point pair on the sphere at the reference (longitude, colatitude, unit
  // vector).
  struct MappedEnd {
    double lon = 0, colat = 0;
    double b[3] = {0, 0, 0};
    // The values entering the rotation and the yaw step of its image's stack.
    double at_rotation[2] = {0, 0}, at_yaw[2] = {0, 0};
    bool rotation_ok = false, yaw_ok = false;
  };
  // A moved image's points are mapped again from the pixel, from the rotation or from the
  // yaw step, whichever is the first its new values change.
  enum Start : char { kUnmoved, kFromPixel, kFromRotation, kFromYaw };

  void MapEnd(const OptImage& im, size_t image, double px, double py, MappedEnd& e) const;
  int StartOf(size_t image, const OptImage& im, const TransformStack& stack,
              const StackParams& params) const;

  std::vector<MappedEnd> ends_;
  std::vector<int> rotation_at_, yaw_at_;  // step indices per image, -1 when absent
};
