#pragma once
// The camera optimiser's problem records: what an optimiser script describes (images, which
// of their values the solver may change, control points, the output panorama) and what the
// solver changes in place. Plain values: one thread at a time per problem; copies are deep.
#include <cstdint>
#include <string>
#include <vector>

struct OptimizerParams;

// One image of a script. Angles in degrees, lengths in pixels.
struct OptImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t projection = 0;  // optimiser code (see ParseOptimizerScript)
  double hfov = 0;
  double yaw = 0, pitch = 0, roll = 0;
  int32_t radial_on = 0;
  // Per colour channel: [1 - (a + b + c), c, b, a, limit]; only channel 0's first four values
  // take part in the optimisation, the others follow it.
  double radial[3][5] = {{1, 0, 0, 0, 1000}, {1, 0, 0, 0, 1000}, {1, 0, 0, 0, 1000}};
  int32_t vshift_on = 0;
  double vshift[3] = {0, 0, 0};  // key e
  int32_t hshift_on = 0;
  double hshift[3] = {0, 0, 0};  // key d
  int32_t tilt_on = 0;
  double tilt_x = 0, tilt_y = 0, tilt_z = 0;
  double tilt_scale = 1.0;
  int32_t translation_on = 0;
  double trans_x = 0, trans_y = 0, trans_z = 0;
  double plane_yaw = 0, plane_pitch = 0, plane_c = 0, plane_d = 0;
  int32_t correction_mode = 0;  // bit 0 or 1: no radial step in the inverse stack
  int32_t crop_on = 0;
  int32_t crop[4] = {0, 0, 0, 0};
  std::string name;  // at most kMaxOptImageName characters

  // Radial coefficients of channel 0.
  double a() const { return radial[0][3]; }
  double b() const { return radial[0][2]; }
  double c() const { return radial[0][1]; }
};

inline constexpr size_t kMaxOptImageName = 299;

// Sets every field of `image` to its default.
void InitOptImage(OptImage& image);

// Which values of one image the solver may change. Each slot holds 0 (fixed), 1 (optimised)
// or k + 2 (always equal to image k's value).
struct OptVariables {
  enum Slot : int {
    kV, kY, kP, kR, kA, kB, kC, kD, kE, kTiX, kTiY, kTiZ, kTiS, kTrX, kTrY, kTrZ, kSlotCount
  };
  int32_t slot[kSlotCount] = {};
};

// One point pair: (x, y) in image n, (X, Y) in image N, pixels from the top-left corner.
struct OptControlPoint {
  int32_t n = 0;
  int32_t N = 0;
  double x = 0, X = 0, y = 0, Y = 0;
  int32_t type = 0;  // 0 for a point pair
};

// The solver's working state that has to survive from one residual evaluation to the next
// within one optimisation (the average field of view the penalty compares against). Kept
// with the problem, so independent problems can be solved at the same time.
struct FovPenaltyState {
  double initial_avg_fov = 0;   // average hfov captured at the first evaluation
  double avg_fov_from_sap = 0;  // average hfov after the last UnpackVariables
  bool need_initial_avg_fov = false;
};

struct OptProblem {
  std::vector<OptImage> images;         // one per "i" line, in line order
  std::vector<OptVariables> variables;  // parallel to images
  std::vector<OptControlPoint> control_points;
  int32_t variable_count = 0;  // slots marked by "v" lines
  OptImage panorama;
  FovPenaltyState fov;

  int32_t image_count() const { return static_cast<int32_t>(images.size()); }
  int32_t control_point_count() const { return static_cast<int32_t>(control_points.size()); }

  // Frees the three arrays and zeroes the counts.
  void Release();

  // Replaces the size and result lists of `params` by this problem's solved images (lens,
  // shifts, orientation, hfov; tilt and translation neutral) and sets its image count.
  void CopyToParams(OptimizerParams& params) const;
};
