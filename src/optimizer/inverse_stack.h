#pragma once
// The optimiser's own image-to-sphere mapping: per image an ordered list of small steps
// (shift, tilt, lens, scale, projection, rotation, yaw, translation) that takes a pixel
// relative to the image centre to degrees on a 360 x 180 reference sphere (x the longitude in
// [-180, 180], y the latitude, positive downwards). It follows the same geometry as the camera
// model's ImageToPano, in the optimiser's own records.
//
// A stack points into its StackParams, which must outlive it. Built stacks are read-only
// while executing; any number of threads may run one.
#include <cstdint>

#include "optimizer/opt_problem.h"

struct StackParams {
  double scale_x = 0, scale_y = 0;
  double half_turn = 0;   // pi * distance
  double yaw_offset = 0;  // yaw in sphere units
  double radial[4] = {1, 0, 0, 0};
  double radial_norm = 1;
  double matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double distance = 0;  // reference sphere units per radian
  double shift_x = 0, shift_y = 0;
  double tilt_x = 0, tilt_y = 0, tilt_z = 0;  // radians
  double tilt_scale = 1;
  double tilt_focal = 0;  // from the image's width and hfov
  double trans_x = 0, trans_y = 0, trans_z = 0;
  double plane_yaw = 0, plane_pitch = 0;  // degrees
};

// One step: maps (x, y) to (xo, yo); false when the point has no image under the step.
using TransformStepFn = bool (*)(double x, double y, double& xo, double& yo, const StackParams& p);

struct TransformStep {
  TransformStepFn fn = nullptr;
  const StackParams* params = nullptr;
};

inline constexpr int kMaxStackSteps = 10;

struct TransformStack {
  TransformStep steps[kMaxStackSteps + 1];  // ends at the first empty entry
  int size() const {
    int n = 0;
    while (n < kMaxStackSteps && steps[n].fn != nullptr) ++n;
    return n;
  }
};

// Units per radian of the reference sphere (180 / pi: the stack's output is in degrees).
double ReferenceSphereDistance();

// Focal factor (pixels per unit of the projection) of an image by its optimiser projection.
double OptFocalFactor(const OptImage& image);

// Fills `params` and `stack` for the mapping of `image` onto the reference sphere.
void BuildInverseStack(TransformStack& stack, StackParams& params, const OptImage& image);

// Runs the steps in order; stops at the first failing step, leaving the output of the step
// before it. Returns false when a step failed.
bool ExecuteStack(double x, double y, double& xo, double& yo, const TransformStack& stack);

// The same on steps [first, end) of the stack alone.
bool ExecuteSteps(int first, int end, double x, double y, double& xo, double& yo,
                  const TransformStack& stack);

// The steps, in stack order.
bool ShiftXStep(double x, double y, double& xo, double& yo, const StackParams& p);
bool ShiftYStep(double x, double y, double& xo, double& yo, const StackParams& p);
bool TiltStep(double x, double y, double& xo, double& yo, const StackParams& p);
bool InverseRadialStep(double x, double y, double& xo, double& yo, const StackParams& p);
bool ScaleStep(double x, double y, double& xo, double& yo, const StackParams& p);
bool RectilinearToSphereStep(double x, double y, double& xo, double& yo, const StackParams& p);
bool RotateSphereStep(double x, double y, double& xo, double& yo, const StackParams& p);
bool SphereToEquirectStep(double x, double y, double& xo, double& yo, const StackParams& p);
bool YawShiftStep(double x, double y, double& xo, double& yo, const StackParams& p);
bool TranslationStep(double x, double y, double& xo, double& yo, const StackParams& p);
