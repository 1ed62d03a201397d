#pragma once
// Pixel rules shared by the inpainting pieces: what marks a hole in a mask, the luminance and
// the conversion of a real value to a channel, for RGB pixels of 8-, 16- and 32-bit channels.
#include <cmath>
#include <limits>
#include <vigra/rgbvalue.hxx>

namespace VQ::Inpaint {

using RGB8 = vigra::RGBValue<unsigned char>;
using RGB16 = vigra::RGBValue<unsigned short>;
using RGB32 = vigra::RGBValue<unsigned int>;

// Below this many pixels a per-pixel loop runs on the calling thread: starting the workers
// would cost more than the work.
constexpr double kParallelPixels = 262144;
// The same for loops of heavier steps, counted in pixel comparisons (a few milliseconds).
constexpr double kParallelWork = 1 << 23;

template <class Pixel>
constexpr double ChannelMax() {
  return static_cast<double>(std::numeric_limits<typename Pixel::value_type>::max());
}

// A mask pixel marks the hole when all three channels are non-zero.
template <class Pixel>
inline bool IsHole(const Pixel& m) {
  return m[0] != 0 && m[1] != 0 && m[2] != 0;
}

// 0 for v <= 0, the maximum for v at or above it, else the integer part of v + 0.5.
inline double ToChannelRange(double v, double max) {
  if (v <= 0) return 0;
  if (v >= max) return max;
  return std::trunc(v + 0.5);
}

// 0.3 R + 0.59 G + 0.11 B (the first two products added first), as a channel value.
template <class Pixel>
inline double Luminance(const Pixel& p) {
  const double v = 0.3 * double(p[0]) + 0.59 * double(p[1]) + 0.11 * double(p[2]);
  return ToChannelRange(v, ChannelMax<Pixel>());
}

}  // namespace VQ::Inpaint
