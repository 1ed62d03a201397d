#pragma once
// The per-pixel rule of every panorama rotation (the preview rotators, the full-size cached
// loops and the OpenCL kernel "enGPUPanoRotation.cl", which repeats it in OpenCL C): output
// pixel (j, i) of a W x H spherical panorama (W = 2H) shows the source where its direction,
// taken as a row vector, times the matrix R points. The caller hands over R = M^-1 of the edit
// matrix M, so that a source direction s appears at s * M.
//
// Single precision throughout, pi the float 3.1415927. A position within 1/1024 pixel of a
// whole pixel is that pixel: without it the rounding of the trigonometry would make the
// identity and the half turns lose one step to the truncation. The seam itself (x = W, the
// longitude +pi) is column 0's longitude -pi, so it samples column 0; which of the two a
// direction on the seam gets is otherwise the sign of a rounding error. Weights come from the
// unclamped floors, the indices are clamped (no wrap between the last column and the seam, no
// pole case); each channel stores its weighted sum truncated, the channel maximum above it.
//
// Pure functions: any thread.
#include <cmath>
#include <cstdint>

namespace vq::rotation {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kSnap = 1.0f / 1024.0f;

// Longitude of column j and latitude of row i (radians).
inline float ColumnAngle(int j, int w) {
  const float fw = static_cast<float>(w);
  return (static_cast<float>(j) - fw * 0.5f) * kTwoPi / fw;
}
inline float RowAngle(int i, int w, int h) {
  return (static_cast<float>(h) * 0.5f - static_cast<float>(i)) * kTwoPi /
         static_cast<float>(w);
}

struct SamplePoint {
  int x0, x1, y0, y1;  // clamped source indices
  float fx, fy;        // weights of x1 and y1
};

inline float Snap(float v) {
  const float r = std::rint(v);
  return std::fabs(v - r) < kSnap ? r : v;
}

// The floor of a position as an index in [-1, n] (NaN counts as -1), before the int cast.
inline int FloorIndex(float f, int n) {
  if (!(f >= -1.0f)) return -1;
  if (f > static_cast<float>(n)) return n;
  return static_cast<int>(f);
}

inline int ClampIndex(int v, int n) { return v < 0 ? 0 : (v > n - 1 ? n - 1 : v); }

// Where output pixel (j, i) samples: cos and sin of its longitude and latitude given.
__attribute__((always_inline)) inline SamplePoint Locate(float cosPhi, float sinPhi, float cosTheta, float sinTheta,
                          const float m[9], int w, int h) {
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  const float x = cosPhi * cosTheta;
  const float y = sinPhi * cosTheta;
  const float z = sinTheta;
  const float s0 = x * m[0] + y * m[3] + z * m[6];
  const float s1 = x * m[1] + y * m[4] + z * m[7];
  float s2 = x * m[2] + y * m[5] + z * m[8];
  // A rounding step past +-1 would make asin NaN.
  s2 = s2 > 1.0f ? 1.0f : (s2 < -1.0f ? -1.0f : s2);
  const float pixelsPerRadian = fw / kTwoPi;
  float sx = Snap(std::atan2(s1, s0) * pixelsPerRadian + fw * 0.5f);
  if (sx >= fw) sx -= fw;
  const float sy = Snap(fh * 0.5f - std::asin(s2) * pixelsPerRadian);
  const float flx = std::floor(sx);
  const float fly = std::floor(sy);
  SamplePoint p;
  p.fx = sx - flx;
  p.fy = sy - fly;
  p.x0 = ClampIndex(FloorIndex(flx, w), w);
  p.x1 = ClampIndex(p.x0 + 1, w);
  p.y0 = ClampIndex(FloorIndex(fly, h), h);
  p.y1 = ClampIndex(p.y0 + 1, h);
  return p;
}

inline float Blend(float p00, float p10, float p01, float p11, float fx, float fy) {
  return (p00 * (1.0f - fx) + p10 * fx) * (1.0f - fy) + (p01 * (1.0f - fx) + p11 * fx) * fy;
}

// The stored channel value: truncated, `max` above it, 0 for NaN.
template <class C>
inline C Store(float v, float max) {
  if (v > max) return static_cast<C>(max);
  if (!(v > 0.0f)) return C(0);
  return static_cast<C>(static_cast<std::int32_t>(v));
}

}  // namespace vq::rotation
