#include "optimizer/residual.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <omp.h>

#include "optimizer/inverse_stack.h"
#include "optimizer/script_parser.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Pack order of the slots.
constexpr int kPackOrder[] = {
    OptVariables::kY,   OptVariables::kP,   OptVariables::kR,   OptVariables::kV,
    OptVariables::kA,   OptVariables::kB,   OptVariables::kC,   OptVariables::kD,
    OptVariables::kE,   OptVariables::kTiX, OptVariables::kTiY, OptVariables::kTiZ,
    OptVariables::kTiS, OptVariables::kTrX, OptVariables::kTrY, OptVariables::kTrZ};

bool IsRadialSlot(int slot) {
  return slot == OptVariables::kA || slot == OptVariables::kB || slot == OptVariables::kC;
}

double WrapAngle(double v) {
  if (!std::isfinite(v)) return v;
  if (std::fabs(v) > 3600.0) v = std::remainder(v, 360.0);
  while (v > 180.0) v -= 360.0;
  while (v < -180.0) v += 360.0;
  return v;
}

double StoredValue(int slot, double entry) {
  switch (slot) {
    case OptVariables::kY:
    case OptVariables::kP:
    case OptVariables::kR:
      return WrapAngle(entry);
    case OptVariables::kV:
      return std::fabs(entry);
    case OptVariables::kA:
    case OptVariables::kB:
    case OptVariables::kC:
      return entry / 100.0;
    case OptVariables::kTiS:
      return std::fabs(entry == 0.0 ? 0.001 : entry);
    default:
      return entry;
  }
}

struct SpherePoint {
  double lon = 0, colat = 0;
  double b[3] = {0, 0, 0};
};

SpherePoint SphereFromStack(double X, double Y) {
  SpherePoint s;
  s.lon = X * kPi / 180.0;
  s.colat = Y * kPi / 180.0 + kPi / 2.0;
  s.b[0] = std::sin(s.lon) * std::sin(s.colat);
  s.b[1] = std::cos(s.colat);
  s.b[2] = -std::cos(s.lon) * std::sin(s.colat);
  return s;
}

// A pixel's position relative to the image centre, where the stack starts.
double CentredX(const OptImage& im, double px) { return px - (im.width / 2.0 - 0.5); }
double CentredY(const OptImage& im, double py) { return py - (im.height / 2.0 - 0.5); }

SpherePoint MapToSphere(const OptImage& im, const TransformStack& stack, double px, double py) {
  double X, Y;
  ExecuteStack(CentredX(im, px), CentredY(im, py), X, Y, stack);
  return SphereFromStack(X, Y);
}

// Index of the step `fn` in the stack, or -1.
int StepIndex(const TransformStack& stack, TransformStepFn fn) {
  for (int k = 0; k < kMaxStackSteps && stack.steps[k].fn != nullptr; ++k)
    if (stack.steps[k].fn == fn) return k;
  return -1;
}

SphereDistance DistanceBetween(const SpherePoint& a, const SpherePoint& b, double factor) {
  double dlon = a.lon - b.lon;
  if (dlon < -kPi) dlon += 2.0 * kPi;
  if (dlon > kPi) dlon -= 2.0 * kPi;
  SphereDistance r;
  r.component[0] = dlon * std::sin((a.colat + b.colat) / 2.0) * factor;
  r.component[1] = (a.colat - b.colat) * factor;
  const double cx = a.b[1] * b.b[2] - a.b[2] * b.b[1];
  const double cy = a.b[2] * b.b[0] - a.b[0] * b.b[2];
  const double cz = a.b[0] * b.b[1] - a.b[1] * b.b[0];
  // Rounding can take the cross product's length of two unit vectors just above 1.
  const double sine = std::fmin(1.0, std::sqrt(cx * cx + cy * cy + cz * cz));
  double angle = std::asin(sine);
  if (a.b[0] * b.b[0] + a.b[1] * b.b[1] + a.b[2] * b.b[2] < 0.0) angle = kPi - angle;
  r.distance = angle * factor;
  return r;
}

struct ResidualContext {
  const OptProblem* problem = nullptr;
  const TransformStack* stacks = nullptr;  // one per image
  double factor = 0;                       // panorama pixels per radian
  double ratio = 1;                        // field-of-view penalty, applied when above 1
  int strategy = 1;
};

// Threads for an evaluation of `points` control points: each point is worth a few
// microseconds, so a thread takes at least this many, enough to outweigh waking it. None
// inside a team that cannot start another.
constexpr int kPointsPerThread = 64;

int PointThreads(int points) {
  if (omp_get_active_level() >= omp_get_max_active_levels()) return 1;
  return std::clamp(points / kPointsPerThread, 1, omp_get_max_threads());
}

// Residual entries of point pair i from the sphere points of its two ends.
void PairResidual(const ResidualContext& ctx, int i, const SpherePoint& a, const SpherePoint& b,
                  double* fvec) {
  const SphereDistance d = DistanceBetween(a, b, ctx.factor);
  if (ctx.strategy == 1) {
    fvec[i] = d.distance;
  } else {
    fvec[2 * i] = d.component[0];
    fvec[2 * i + 1] = d.component[1];
  }
}

// Residual entries of control point i.
void ResidualWorker(const ResidualContext& ctx, int i, double* fvec) {
  const OptProblem& pr = *ctx.problem;
  const OptControlPoint& cp = pr.control_points[static_cast<size_t>(i)];
  const int first = ctx.strategy == 1 ? i : 2 * i;
  const int width = ctx.strategy == 1 ? 1 : 2;
  if (cp.type == 0) {
    const size_t in = static_cast<size_t>(cp.n), iN = static_cast<size_t>(cp.N);
    PairResidual(ctx, i, MapToSphere(pr.images[in], ctx.stacks[in], cp.x, cp.y),
                 MapToSphere(pr.images[iN], ctx.stacks[iN], cp.X, cp.Y), fvec);
  } else {
    for (int k = 0; k < width; ++k) fvec[first + k] = 0.0;
  }
  if (ctx.ratio > 1.0)
    for (int k = 0; k < width; ++k) fvec[first + k] *= ctx.ratio;
}

double PanoPixelsPerRadian(const OptProblem& problem) {
  return problem.panorama.width / (problem.panorama.hfov * kPi / 180.0);
}

// Entries c.. m of fvec: the root mean square of the first c.
void PadWithRootMeanSquare(int m, int c, double* fvec) {
  if (c >= m) return;  // no entry to pad
  double sum = 0;
  for (int i = 0; i < c; ++i) sum += fvec[i] * fvec[i];
  // Without control points there is nothing to miss: the padding is 0, not 0/0.
  const double rms = c > 0 ? std::sqrt(sum / c) : 0.0;
  for (int i = c; i < m; ++i) fvec[i] = rms;
}

}  // namespace

int32_t CountMarkedSlots(const OptProblem& problem) {
  int32_t count = 0;
  for (const OptVariables& v : problem.variables)
    for (int slot : kPackOrder)
      if (v.slot[slot] == 1) ++count;
  return count;
}

int32_t PackVariables(double* x, const OptProblem& problem) {
  if (CountMarkedSlots(problem) != problem.variable_count) return -1;
  int32_t j = 0;
  for (size_t i = 0; i < problem.images.size() && i < problem.variables.size(); ++i) {
    const OptImage& im = problem.images[i];
    for (int slot : kPackOrder) {
      if (problem.variables[i].slot[slot] != 1) continue;
      const double v = SlotValue(im, slot);
      x[j++] = IsRadialSlot(slot) ? v * 100.0 : v;
    }
  }
  return 0;
}

int32_t UnpackVariables(const double* x, OptProblem& problem) {
  const int32_t marked = CountMarkedSlots(problem);
  const int32_t usable = marked < problem.variable_count ? marked : problem.variable_count;
  int32_t j = 0;
  const size_t count = problem.images.size() < problem.variables.size() ? problem.images.size()
                                                                         : problem.variables.size();
  for (size_t i = 0; i < count; ++i) {
    OptImage& im = problem.images[i];
    for (int slot : kPackOrder) {
      const int32_t s = problem.variables[i].slot[slot];
      if (s == 1) {
        // Never read past the vector the solver owns.
        if (j < usable) SlotValue(im, slot) = StoredValue(slot, x[j]);
        ++j;
      } else if (s >= 2 && static_cast<size_t>(s - 2) < problem.images.size()) {
        SlotValue(im, slot) = SlotValue(problem.images[static_cast<size_t>(s - 2)], slot);
      }
    }
  }
  double sum = 0;
  for (OptImage& im : problem.images) {
    im.radial[0][0] = 1.0 - (im.radial[0][1] + im.radial[0][2] + im.radial[0][3]);
    sum += im.hfov;
  }
  problem.fov.avg_fov_from_sap = problem.images.empty() ? 0.0 : sum / problem.images.size();
  return marked == problem.variable_count ? 0 : -1;
}

SphereDistance ControlPointSphereDistance(const OptProblem& problem, int32_t index) {
  const OptControlPoint& cp = problem.control_points[static_cast<size_t>(index)];
  const OptImage& a = problem.images[static_cast<size_t>(cp.n)];
  const OptImage& b = problem.images[static_cast<size_t>(cp.N)];
  TransformStack sa, sb;
  StackParams pa, pb;
  BuildInverseStack(sa, pa, a);
  BuildInverseStack(sb, pb, b);
  return DistanceBetween(MapToSphere(a, sa, cp.x, cp.y), MapToSphere(b, sb, cp.X, cp.Y),
                         PanoPixelsPerRadian(problem));
}

int fcnPano(int m, int /*n*/, const double* x, double* fvec, OptProblem& problem, int strategy,
            int iflag) {
  if (iflag == kFcnStart) {
    problem.fov.need_initial_avg_fov = true;
    return 0;
  }
  if (iflag == kFcnEnd || iflag == kFcnProgress) return 0;

  UnpackVariables(x, problem);
  if (problem.fov.need_initial_avg_fov) {
    problem.fov.initial_avg_fov = problem.fov.avg_fov_from_sap;
    problem.fov.need_initial_avg_fov = false;
  }

  // One stack per image serves every point on it for this evaluation.
  const size_t image_count = problem.images.size();
  std::vector<StackParams> params(image_count);
  std::vector<TransformStack> stacks(image_count);
  for (size_t i = 0; i < image_count; ++i) BuildInverseStack(stacks[i], params[i], problem.images[i]);

  ResidualContext ctx;
  ctx.problem = &problem;
  ctx.stacks = stacks.data();
  ctx.factor = PanoPixelsPerRadian(problem);
  ctx.ratio = problem.fov.initial_avg_fov / problem.fov.avg_fov_from_sap;
  ctx.strategy = strategy;
  const int count = problem.control_point_count();
  // The solver's own evaluations come one after another; each point's entries depend on that
  // point alone, so the points are shared out, and the entries are those of one thread.
  const int threads = PointThreads(count);
#pragma omp parallel for num_threads(threads) if (threads > 1) schedule(static)
  for (int i = 0; i < count; ++i) ResidualWorker(ctx, i, fvec);

  PadWithRootMeanSquare(m, strategy == 1 ? count : 2 * count, fvec);
  return 0;
}

void ReferenceResiduals::Set(int m, const double* x, OptProblem& problem, int strategy) {
  m_ = m;
  strategy_ = strategy;
  fvec_.assign(static_cast<size_t>(m), 0.0);
  fcnPano(m, 0, x, fvec_.data(), problem, strategy, 2);
  const size_t count = problem.images.size();
  params_.resize(count);
  stacks_.resize(count);
  widths_.resize(count);
  heights_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    BuildInverseStack(stacks_[i], params_[i], problem.images[i]);
    widths_[i] = problem.images[i].width;
    heights_[i] = problem.images[i].height;
  }
  factor_ = PanoPixelsPerRadian(problem);
  ratio_ = problem.fov.initial_avg_fov / problem.fov.avg_fov_from_sap;
  rotation_at_.resize(count);
  yaw_at_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    rotation_at_[i] = StepIndex(stacks_[i], &RotateSphereStep);
    yaw_at_[i] = StepIndex(stacks_[i], &YawShiftStep);
  }
  // Both ends of every point pair as the reference maps them: a column that moves one of the
  // two images maps only the other end again.
  const int points = problem.control_point_count();
  ends_.assign(2 * static_cast<size_t>(points), MappedEnd());
  const int threads = PointThreads(points);
#pragma omp parallel for num_threads(threads) if (threads > 1) schedule(static)
  for (int i = 0; i < points; ++i) {
    const OptControlPoint& cp = problem.control_points[static_cast<size_t>(i)];
    if (cp.type != 0 || cp.n < 0 || cp.N < 0 || static_cast<size_t>(cp.n) >= count ||
        static_cast<size_t>(cp.N) >= count)
      continue;
    const size_t a = static_cast<size_t>(cp.n), b = static_cast<size_t>(cp.N);
    MapEnd(problem.images[a], a, cp.x, cp.y, ends_[2 * static_cast<size_t>(i)]);
    MapEnd(problem.images[b], b, cp.X, cp.Y, ends_[2 * static_cast<size_t>(i) + 1]);
  }
}

void ReferenceResiduals::MapEnd(const OptImage& im, size_t image, double px, double py,
                                MappedEnd& e) const {
  const TransformStack& stack = stacks_[image];
  const SpherePoint p = MapToSphere(im, stack, px, py);
  e.lon = p.lon;
  e.colat = p.colat;
  for (int k = 0; k < 3; ++k) e.b[k] = p.b[k];
  // Where the stack reaches the rotation and the yaw; a step that fails before them ends the
  // mapping there, and no column can start from them.
  const int rotation = rotation_at_[image], yaw = yaw_at_[image];
  e.rotation_ok = rotation >= 0 && ExecuteSteps(0, rotation, CentredX(im, px), CentredY(im, py),
                                                 e.at_rotation[0], e.at_rotation[1], stack);
  e.yaw_ok = e.rotation_ok && yaw > rotation &&
             ExecuteSteps(rotation, yaw, e.at_rotation[0], e.at_rotation[1], e.at_yaw[0],
                          e.at_yaw[1], stack);
}

int ReferenceResiduals::Evaluate(const double* x, double* fvec, OptProblem& problem,
                                 Trial& trial) const {
  UnpackVariables(x, problem);
  if (problem.fov.need_initial_avg_fov) {
    problem.fov.initial_avg_fov = problem.fov.avg_fov_from_sap;
    problem.fov.need_initial_avg_fov = false;
  }
  const size_t image_count = problem.images.size();
  trial.params.resize(image_count);
  trial.stacks.resize(image_count);
  trial.moved.assign(image_count, 1);
  trial.start.assign(image_count, kFromPixel);
  for (size_t i = 0; i < image_count; ++i) {
    BuildInverseStack(trial.stacks[i], trial.params[i], problem.images[i]);
    if (i >= params_.size()) continue;
    // The same steps on bitwise the same values map every point as the reference did.
    bool same = problem.images[i].width == widths_[i] && problem.images[i].height == heights_[i] &&
                std::memcmp(&trial.params[i], &params_[i], sizeof(StackParams)) == 0;
    for (int k = 0; same && k <= kMaxStackSteps; ++k)
      same = trial.stacks[i].steps[k].fn == stacks_[i].steps[k].fn;
    trial.moved[i] = same ? 0 : 1;
    trial.start[i] = same ? kUnmoved : StartOf(i, problem.images[i], trial.stacks[i],
                                                 trial.params[i]);
  }

  ResidualContext ctx;
  ctx.problem = &problem;
  ctx.stacks = trial.stacks.data();
  ctx.factor = PanoPixelsPerRadian(problem);
  ctx.ratio = problem.fov.initial_avg_fov / problem.fov.avg_fov_from_sap;
  ctx.strategy = strategy_;
  // A changed penalty or panorama scales every residual.
  const bool all = ctx.factor != factor_ || ctx.ratio != ratio_;
  const int count = problem.control_point_count();
  const int width = strategy_ == 1 ? 1 : 2;
  // The ends mapped at the reference serve the same images and points only.
  const bool cached =
      image_count == params_.size() && ends_.size() == 2 * static_cast<size_t>(count);
  for (int i = 0; i < count; ++i) {
    const OptControlPoint& cp = problem.control_points[static_cast<size_t>(i)];
    const size_t a = static_cast<size_t>(cp.n), b = static_cast<size_t>(cp.N);
    const bool moved = all || cp.n < 0 || cp.N < 0 || a >= image_count || b >= image_count ||
                       trial.moved[a] || trial.moved[b];
    if (moved && cached && cp.type == 0 && cp.n >= 0 && cp.N >= 0 && a < image_count &&
        b < image_count) {
      auto end = [&](size_t image, size_t slot, double px, double py) {
        const MappedEnd& e = ends_[slot];
        const TransformStack& stack = trial.stacks[image];
        double X, Y;
        switch (trial.start[image]) {
          case kUnmoved: {
            SpherePoint p;
            p.lon = e.lon;
            p.colat = e.colat;
            for (int k = 0; k < 3; ++k) p.b[k] = e.b[k];
            return p;
          }
          case kFromYaw:
            if (!e.yaw_ok) break;
            ExecuteSteps(yaw_at_[image], kMaxStackSteps, e.at_yaw[0], e.at_yaw[1], X, Y, stack);
            return SphereFromStack(X, Y);
          case kFromRotation:
            if (!e.rotation_ok) break;
            ExecuteSteps(rotation_at_[image], kMaxStackSteps, e.at_rotation[0], e.at_rotation[1],
                         X, Y, stack);
            return SphereFromStack(X, Y);
          default:
            break;
        }
        return MapToSphere(problem.images[image], stack, px, py);
      };
      PairResidual(ctx, i, end(a, 2 * static_cast<size_t>(i), cp.x, cp.y),
                   end(b, 2 * static_cast<size_t>(i) + 1, cp.X, cp.Y), fvec);
      if (ctx.ratio > 1.0)
        for (int k = 0; k < width; ++k) fvec[width * i + k] *= ctx.ratio;
    } else if (moved) {
      ResidualWorker(ctx, i, fvec);
    } else {
      for (int k = 0; k < width; ++k)
        fvec[width * i + k] = fvec_[static_cast<size_t>(width * i + k)];
    }
  }
  PadWithRootMeanSquare(m_, width * count, fvec);
  return 0;
}

int ReferenceResiduals::StartOf(size_t image, const OptImage& im, const TransformStack& stack,
                                const StackParams& params) const {
  if (image >= params_.size() || im.width != widths_[image] || im.height != heights_[image])
    return kFromPixel;
  for (int k = 0; k <= kMaxStackSteps; ++k)
    if (stack.steps[k].fn != stacks_[image].steps[k].fn) return kFromPixel;
  // The steps before the rotation read neither the matrix nor the yaw, and those before the
  // yaw step not the yaw: a trial that differs from the reference in no other value maps a
  // point as the reference did up to there.
  StackParams other = params;
  other.yaw_offset = params_[image].yaw_offset;
  if (std::memcmp(&other, &params_[image], sizeof(StackParams)) == 0) return kFromYaw;
  std::memcpy(other.matrix, params_[image].matrix, sizeof(other.matrix));
  if (std::memcmp(&other, &params_[image], sizeof(StackParams)) == 0) return kFromRotation;
  return kFromPixel;
}
