#pragma once
// Angle records of the OpenGL previews. All angles are degrees; pan wraps into [0, 360], a
// positive tilt looks down, fov is the vertical field of view, and 6000 marks an unset bound.
// Plain values, usable from any thread.

namespace VQ::PanoGLView {

inline constexpr double kUnsetAngle = 6000.0;

// A pan sum brought into [0, 360]: above 360 loses 360, below 0 gains 360 (once).
double WrapPan(double pan);

struct PanoAngleRange {
  double min = kUnsetAngle;
  double max = kUnsetAngle;

  bool HasMin() const { return min != kUnsetAngle; }
  bool HasMax() const { return max != kUnsetAngle; }
  bool IsSet() const { return HasMin() && HasMax(); }
  // Within the set bounds (inclusive); an unset bound does not limit.
  bool Contains(double v) const;
  // For pan ranges that may wrap past +-180: strict inside when min < max, else the two arcs
  // (-180, max) and (min, 180). With both bounds unset every v above -180 is inside.
  bool ContainsAngle(double v) const;
};

// Tilt, pan and field-of-view ranges of a view.
struct PanoViewLimits {
  PanoAngleRange tilt;
  PanoAngleRange pan;
  PanoAngleRange fov;

  PanoViewLimits() = default;
  PanoViewLimits(const PanoAngleRange& pan_range, const PanoAngleRange& tilt_range,
                 const PanoAngleRange& fov_range)
      : tilt(tilt_range), pan(pan_range), fov(fov_range) {}

  void SetTiltMin(double v) { tilt.min = v; }
  void SetTiltMax(double v) { tilt.max = v; }
  void SetPanMin(double v) { pan.min = v; }
  void SetPanMax(double v) { pan.max = v; }
  void SetFovMin(double v) { fov.min = v; }
  void SetFovMax(double v) { fov.max = v; }

  bool ContainsPan(double v) const { return pan.ContainsAngle(v); }
};

struct PanoViewAngles {
  double pan = 0.0;
  double tilt = 0.0;
  double fov = 0.0;

  // Adds member by member; the pan sum wraps.
  PanoViewAngles operator+(const PanoViewAngles& other) const;
  void AddPan(double d) { pan = WrapPan(pan + d); }
  void AddTilt(double d) { tilt += d; }
  void AddFov(double d) { fov += d; }
};

}  // namespace VQ::PanoGLView
