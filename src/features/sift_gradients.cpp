// Gradient magnitudes and angles of the SIFT detector, vectorised over columns. Two builds of
// the kernels (SSE and AVX widths) give the floats of the plain scalar loop; the wider one runs
// where the CPU has it.
#include <immintrin.h>

#include <cmath>

#include "features/sift_internal.h"

namespace VQ::Features {

namespace gradients_sse {
#define VQ_VW 4
#include "features/sift_gradient_kernels.inc"
#undef VQ_VW
}  // namespace gradients_sse

#pragma GCC push_options
#pragma GCC target("avx")
namespace gradients_avx {
#define VQ_VW 8
#include "features/sift_gradient_kernels.inc"
#undef VQ_VW
}  // namespace gradients_avx
#pragma GCC pop_options

namespace detail {

void GradientSpan(const float* row, const float* up, const float* down, float dyScale, int c0,
                  int c1, float* magnitudes, float* angles) {
  using SpanFn = void (*)(const float*, const float*, const float*, float, int, int, float*,
                          float*);
  static const SpanFn span =
      __builtin_cpu_supports("avx") ? gradients_avx::GradientSpan : gradients_sse::GradientSpan;
  span(row, up, down, dyScale, c0, c1, magnitudes, angles);
}

void GradientSpanOfWidth(int floats, const float* row, const float* up, const float* down,
                         float dyScale, int c0, int c1, float* magnitudes, float* angles) {
  (floats == 8 ? gradients_avx::GradientSpan : gradients_sse::GradientSpan)(
      row, up, down, dyScale, c0, c1, magnitudes, angles);
}

void GradientSpanScalar(const float* row, const float* up, const float* down, float dyScale,
                        int c0, int c1, float* magnitudes, float* angles) {
  for (int c = c0; c < c1; ++c) {
    const float dx = row[c + 1] - row[c - 1];
    const float dy = dyScale * (up[c] - down[c]);
    magnitudes[c] = std::sqrt(dx * dx + dy * dy);
    angles[c] = std::atan2(dy, dx);
  }
}

}  // namespace detail

}  // namespace VQ::Features
