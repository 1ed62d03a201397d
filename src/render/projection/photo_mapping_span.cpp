// The common case of WindowMapping::MapSpan, four columns to an instruction: a rectilinear
// photo without tilt, separable terms. Each lane takes the scalar steps in their order, each
// rounded alike (no fused multiply-adds), so it gets the doubles MapToPhoto gets.
#include <immintrin.h>

#include "render/projection/photo_mapping.h"

namespace VQ::Render::detail {

// Maps a run of columns in one panorama row to photo positions with AVX and marks each column with
// a state for the caller. The CPU test has to return true before the kernel runs, because the
// kernel is built with AVX instructions whatever the processor; WindowMapping's constructor asks
// it and keeps the outcome in vector_. MapSpan then passes the kAskMap columns to the scalar Map,
// along with the kOutside ones when a half-turned copy exists. The kernel keeps no state between
// calls and writes only to u, v and state.
bool RectilinearSpanAvailable() {
  // Initialised once, even if several threads arrive together; later calls just read the flag.
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

// Each input and output array needs n elements but no special alignment. With n = 10, columns 0 to
// 7 go through the vector loop and columns 8 and 9 are left to Map. u and v mean something only
// where state is kMapped.
__attribute__((target("avx"))) void MapRectilinearSpan(const ProjParams& p,
                                                       const ImageParams& photo,
                                                       const double* lonSine,
                                                       const double* lonCosine,
                                                       const ProjParams::AngleTerms& latitude,
                                                       int n, double* u, double* v,
                                                       unsigned char* state) {
  const __m256d cphi = _mm256_set1_pd(latitude.cosine), v1 = _mm256_set1_pd(latitude.sine);
  const __m256d m00 = _mm256_set1_pd(p.matrix[0][0]), m10 = _mm256_set1_pd(p.matrix[1][0]),
                m20 = _mm256_set1_pd(p.matrix[2][0]), m01 = _mm256_set1_pd(p.matrix[0][1]),
                m11 = _mm256_set1_pd(p.matrix[1][1]), m21 = _mm256_set1_pd(p.matrix[2][1]),
                m02 = _mm256_set1_pd(p.matrix[0][2]), m12 = _mm256_set1_pd(p.matrix[1][2]),
                m22 = _mm256_set1_pd(p.matrix[2][2]);
  const __m256d d = _mm256_set1_pd(p.distance), sx = _mm256_set1_pd(p.scale_x),
                sy = _mm256_set1_pd(p.scale_y);
  const __m256d k0 = _mm256_set1_pd(p.radial[0]), k1 = _mm256_set1_pd(p.radial[1]),
                k2 = _mm256_set1_pd(p.radial[2]), k3 = _mm256_set1_pd(p.radial[3]);
  const __m256d invNorm = _mm256_set1_pd(p.inv_radial_norm),
                limit = _mm256_set1_pd(p.radial_limit), beyond = _mm256_set1_pd(1000.0);
  const __m256d shiftX = _mm256_set1_pd(p.shift_x), shiftY = _mm256_set1_pd(p.shift_y);
  const __m256d cx = _mm256_set1_pd(photo.circle_cx), cy = _mm256_set1_pd(photo.circle_cy);
  // The last pixel centre is still inside: a width of 4000 gives a right bound of 3999.
  const __m256d right = _mm256_set1_pd(static_cast<double>(photo.width) - 1.0),
                bottom = _mm256_set1_pd(static_cast<double>(photo.height) - 1.0);
  const __m256d zero = _mm256_setzero_pd(), axis = _mm256_set1_pd(1e-16);
  const bool radial = p.radial_on != 0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d v0 = _mm256_mul_pd(_mm256_loadu_pd(lonSine + i), cphi);
    const __m256d v2 = _mm256_mul_pd(_mm256_loadu_pd(lonCosine + i), cphi);
    // Within 1e-8 of the axis the direction is the axis itself: the scalar path's.
    const __m256d nearAxis = _mm256_cmp_pd(
        _mm256_add_pd(_mm256_mul_pd(v0, v0), _mm256_mul_pd(v1, v1)), axis, _CMP_LE_OQ);
    // The direction is multiplied as a row vector, so w0 uses the matrix's first column.
    // Regrouping the sums could change the last bit.
    const __m256d w0 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m00, v0), _mm256_mul_pd(m10, v1)),
                                     _mm256_mul_pd(m20, v2));
    const __m256d w1 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m01, v0), _mm256_mul_pd(m11, v1)),
                                     _mm256_mul_pd(m21, v2));
    const __m256d w2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m02, v0), _mm256_mul_pd(m12, v1)),
                                     _mm256_mul_pd(m22, v2));
    const __m256d facing = _mm256_cmp_pd(w2, zero, _CMP_GT_OQ);
    // Also divides in lanes where w2 is zero or negative; the facing mask discards those results
    // below.
    const __m256d t = _mm256_div_pd(d, w2);
    __m256d x = _mm256_mul_pd(_mm256_mul_pd(t, w0), sx);
    __m256d y = _mm256_mul_pd(_mm256_mul_pd(t, w1), sy);
    if (radial) {
      const __m256d r = _mm256_mul_pd(
          _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y))), invNorm);
      // Horner form of k0 + k1 r + k2 r² + k3 r³: coefficients 1, 0, 0.1, 0 at r = 0.5 give 1.025.
      const __m256d poly = _mm256_add_pd(
          k0, _mm256_mul_pd(r, _mm256_add_pd(k1, _mm256_mul_pd(r, _mm256_add_pd(
                                                          k2, _mm256_mul_pd(r, k3))))));
      // From the limit on, the polynomial is replaced by a factor of 1000, so x = 50 becomes
      // 50000.
      const __m256d f = _mm256_blendv_pd(beyond, poly, _mm256_cmp_pd(r, limit, _CMP_LT_OQ));
      x = _mm256_mul_pd(x, f);
      y = _mm256_mul_pd(y, f);
    }
    const __m256d pu = _mm256_add_pd(_mm256_add_pd(x, shiftX), cx);
    const __m256d pv = _mm256_add_pd(_mm256_add_pd(y, shiftY), cy);
    // Ordered comparisons are false for NaN, so such a position counts as outside.
    const __m256d inside = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(pu, zero, _CMP_GE_OQ), _mm256_cmp_pd(pu, right, _CMP_LE_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(pv, zero, _CMP_GE_OQ), _mm256_cmp_pd(pv, bottom, _CMP_LE_OQ)));
    _mm256_storeu_pd(u + i, pu);
    _mm256_storeu_pd(v + i, pv);
    const int nearMask = _mm256_movemask_pd(nearAxis), facingMask = _mm256_movemask_pd(facing),
              insideMask = _mm256_movemask_pd(inside);
    for (int q = 0; q < 4; ++q) {
      const int bit = 1 << q;
      // The near-axis test comes first, so those lanes reach Map whatever the other masks say.
      state[i + q] = (nearMask & bit) ? kAskMap
                     : !(facingMask & bit) ? kOutside
                     : (insideMask & bit) ? kMapped
                                          : kOutside;
    }
  }
  // u and v stay unwritten here until Map fills them.
  for (; i < n; ++i) state[i] = kAskMap;
}

}  // namespace VQ::Render::detail
