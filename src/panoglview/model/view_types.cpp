/*
 * Wraps pan sums and tests angles against ranges whose bounds may be unset.
 */
#include "panoglview/model/view_types.h"

namespace VQ::PanoGLView {

// Corrects by one turn only, so -90 becomes 270 but 800 becomes 440.
double WrapPan(double pan) {
  if (pan > 360.0) return pan - 360.0;
  if (pan < 0.0) return pan + 360.0;
  return pan;
}

bool PanoAngleRange::Contains(double v) const {
  return (!HasMax() || v <= max) && (!HasMin() || v >= min);
}

bool PanoAngleRange::ContainsAngle(double v) const {
  if (min < max) return min < v && v < max;
  return (v > -180.0 && v < max) || (v < 180.0 && v > min);
}

PanoViewAngles PanoViewAngles::operator+(const PanoViewAngles& other) const {
  return {WrapPan(pan + other.pan), tilt + other.tilt, fov + other.fov};
}

}  // namespace VQ::PanoGLView
