#pragma once
// Mask rules of the CPU multi-band executors, shared by the whole-image and the strip-wise one
// so that both give the same pixels: a photo's blend mask stretched from its working-scale seam
// mask, the cut of the blend mask to the photo's coverage with the marking of the output
// coverage, and the hand-over of pixels that the working-scale seams left to no photo.
//
// Threads: ResizeMaskWindowLinear shares rows among OpenMP threads; the row rules are plain
// functions of their rows.
#include <algorithm>

#include <vigra/basicimage.hxx>

#include "render/pixels/render_pixels.h"
#include "render/pixels/rounding.h"

namespace VigraPanoRender {

// Coverage value of a pixel that a photo covers fully without blending it, until a photo takes
// it: seams are cut at the working scale, so along a photo's edge a working pixel can go to a
// photo that does not reach every full-size pixel under it while a neighbour does.
template <class T>
inline constexpr T kUnassignedCoverage = T(1);

// The dw x dh window at (left, top) of src stretched to fullW x fullH by bilinear interpolation
// that maps corner pixels onto corner pixels, into dst. Computing only the window gives a
// cropped render, or a band of rows, exactly the pixels of the whole stretched mask.
template <class T>
void ResizeMaskWindowLinear(const vigra::BasicImage<T>& src, VQ::Render::MemIter<T> dst, int dw,
                            int dh, int fullW, int fullH, int left, int top) {
  const int sw = src.width(), sh = src.height();
  if (sw <= 0 || sh <= 0) return;
  const double rx = fullW > 1 ? static_cast<double>(sw - 1) / (fullW - 1) : 0.0;
  const double ry = fullH > 1 ? static_cast<double>(sh - 1) / (fullH - 1) : 0.0;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < dh; ++y) {
    const double fy = std::clamp((top + y) * ry, 0.0, static_cast<double>(sh - 1));
    const int y0 = std::min(static_cast<int>(fy), sh - 1);
    const int y1 = std::min(y0 + 1, sh - 1);
    const double wy = fy - y0;
    const T* r0 = src[y0];
    const T* r1 = src[y1];
    T* out = dst[y];
    for (int x = 0; x < dw; ++x) {
      const double fx = std::clamp((left + x) * rx, 0.0, static_cast<double>(sw - 1));
      const int x0 = std::min(static_cast<int>(fx), sw - 1);
      const int x1 = std::min(x0 + 1, sw - 1);
      const double wx = fx - x0;
      const double upper = r0[x0] * (1.0 - wx) + r0[x1] * wx;
      const double lower = r1[x0] * (1.0 - wx) + r1[x1] * wx;
      out[x] = VQ::Render::detail::RoundToSample<T>(upper * (1.0 - wy) + lower * wy);
    }
  }
}

// One row of the cut: where the photo's coverage m is 0 the blend mask b becomes 0; then where
// b is set and m full the output coverage c becomes full, and where m is full but b is 0 a
// still uncovered c becomes unassigned. Pixels that m covers only partly keep their blend
// weight without marking c. Returns the change in unassigned pixels.
template <class T>
long long UpdateMaskRow(const T* m, T* b, T* c, int w) {
  const T full = VQ::Render::FullValue<T>();
  long long change = 0;
  for (int x = 0; x < w; ++x) {
    if (m[x] == 0) b[x] = 0;
    if (b[x] != 0 && m[x] == full) {
      change -= c[x] == kUnassignedCoverage<T>;
      c[x] = full;
    } else if (m[x] == full && c[x] == 0) {
      c[x] = kUnassignedCoverage<T>;
      ++change;
    }
  }
  return change;
}

// One row of the hand-over: the blend mask becomes full where c is unassigned and the photo
// covers fully (c becomes full there), 0 elsewhere. Returns the pixels taken.
template <class T>
long long TakeUnassignedRow(const T* m, T* b, T* c, int w) {
  const T full = VQ::Render::FullValue<T>();
  long long taken = 0;
  for (int x = 0; x < w; ++x) {
    b[x] = (c[x] == kUnassignedCoverage<T> && m[x] == full) ? full : T(0);
    if (b[x] != 0) {
      c[x] = full;
      ++taken;
    }
  }
  return taken;
}

template <class T>
long long CountUnassignedRow(const T* c, int w) {
  long long n = 0;
  for (int x = 0; x < w; ++x) n += c[x] == kUnassignedCoverage<T>;
  return n;
}

// Pixels no photo took after all (soft photo-mask edges) stay uncovered.
template <class T>
void ClearUnassignedRow(T* c, int w) {
  for (int x = 0; x < w; ++x)
    if (c[x] == kUnassignedCoverage<T>) c[x] = T(0);
}

}  // namespace VigraPanoRender
