#pragma once
// Camera descriptions shared by the camera-model tests.
#include <cstdint>

#include "panocoordstrans/panocoordstrans.h"

namespace VQ::Test {

inline ImageParams MakePano(int32_t type, uint32_t w, uint32_t h, double hfov) {
  ImageParams p;
  p.type = type;
  p.SetSize(w, h);
  p.hfov = hfov;
  return p;
}

// A photo whose circle is derived from its size, as the range producers do.
inline ImageParams MakePhoto(int32_t type, uint32_t w, uint32_t h, double hfov, double yaw,
                             double pitch, double roll) {
  ImageParams s;
  s.type = type;
  s.SetSize(w, h);
  s.hfov = hfov;
  s.yaw = yaw;
  s.pitch = pitch;
  s.roll = roll;
  const double k[4] = {1, 0, 0, 0};
  s.SetRadial(k, 4);
  s.SetCircleCentre((w + 1) * 0.5, (h + 1) * 0.5);
  const double half = (w < h ? w : h) * 0.5;
  s.SetCircleRadius2(half * half);
  return s;
}

// Optimiser coefficients a, b, c as the radial polynomial.
inline void SetAbc(ImageParams& s, double a, double b, double c) {
  const double k[4] = {1.0 - (a + b + c), c, b, a};
  s.SetRadial(k, 4);
}

}  // namespace VQ::Test
