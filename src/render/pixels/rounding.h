#pragma once
// The renderer's conversions of real values to samples and to signed accumulators, and the
// mask factor. Inline; re-entrant.
#include <cmath>
#include <limits>
#include <type_traits>

#include "render/pixels/render_pixels.h"

namespace VQ::Render::detail {

// Real value to sample: 0 at or below 0, full at or above full, else rounded half up.
template <class T>
inline T RoundToSample(double v) {
  // Clamped first, without a branch: the pyramid kernels round values of any sign per pixel.
  // The ends round to themselves, and a NaN counts as at or below 0.
  const double full = static_cast<double>(FullValue<T>());
  double c = v > 0.0 ? v : 0.0;
  c = c < full ? c : full;
  return static_cast<T>(c + 0.5);
}

// Real value to accumulator: halves away from zero, saturating at the type's limits.
template <class A>
inline A RoundToAccum(double v) {
  // As RoundToSample, without a branch: a Laplacian's sign changes from pixel to pixel. The
  // limits lie half a unit inside the next integers, so they round to themselves.
  const double hi = static_cast<double>(std::numeric_limits<A>::max());
  const double lo = static_cast<double>(std::numeric_limits<A>::min());
  double c = v < hi ? v : hi;
  c = c > lo ? c : lo;
  return static_cast<A>(c + std::copysign(0.5, c));
}

// Stores an integer in A's width; a sum beyond it wraps around.
template <class A>
inline A Wrapped(long long v) {
  using U = std::make_unsigned_t<A>;
  return static_cast<A>(static_cast<U>(static_cast<unsigned long long>(v)));
}

// Mask value over the full value, divided in single precision.
template <class M>
inline double MaskFactor(M m) {
  return static_cast<double>(static_cast<float>(m) / static_cast<float>(FullValue<M>()));
}

}  // namespace VQ::Render::detail
