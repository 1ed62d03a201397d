#pragma once
// The renderer's conversions of real values to samples and to signed accumulators, and the
// mask factor. Inline; re-entrant.
#include <limits>
#include <type_traits>

#include "render/pixels/render_pixels.h"

namespace VQ::Render::detail {

// Real value to sample: 0 at or below 0, full at or above full, else rounded half up.
template <class T>
inline T RoundToSample(double v) {
  const double full = static_cast<double>(FullValue<T>());
  if (!(v > 0.0)) return T(0);
  if (v >= full) return FullValue<T>();
  return static_cast<T>(v + 0.5);
}

// Real value to accumulator: halves away from zero, saturating at the type's limits.
template <class A>
inline A RoundToAccum(double v) {
  const double hi = static_cast<double>(std::numeric_limits<A>::max());
  const double lo = static_cast<double>(std::numeric_limits<A>::min());
  if (v >= 0.0) return v >= hi ? std::numeric_limits<A>::max() : static_cast<A>(v + 0.5);
  return v <= lo ? std::numeric_limits<A>::min() : static_cast<A>(v - 0.5);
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
