// Exponentials of the SIFT detector's window weights, four to an instruction. Where the CPU
// has FMA and AVX2, the C library's single-precision exponential is its FMA build, and the
// vector code takes the same steps: x / ln 2 in 32nds split into an integer and a remainder,
// 2^(k/32) from a table of 32 entries, a cubic in the remainder fused the same way, all in
// double precision, rounded once to float. Elsewhere every value comes from std::exp.
#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "features/sift_internal.h"

namespace VQ::Features::detail {
namespace {

// 2^(i/32) as doubles, with i / 32 taken out of the exponent field (i << 47) so that adding
// the whole multiple k << 47 gives 2^(k/32).
constexpr std::uint64_t kTwoToTheIOver32[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540};

__attribute__((target("avx2,fma"))) __m128 Exp4(__m128 x) {
  constexpr double kN = 32;
  const __m256d invLn2N = _mm256_set1_pd(0x1.71547652b82fep+0 * kN);
  const __m256d shift = _mm256_set1_pd(0x1.8p+52);
  const __m256d c0 = _mm256_set1_pd(0x1.c6af84b912394p-5 / kN / kN / kN);
  const __m256d c1 = _mm256_set1_pd(0x1.ebfce50fac4f3p-3 / kN / kN);
  const __m256d c2 = _mm256_set1_pd(0x1.62e42ff0c52d6p-1 / kN);
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d z = _mm256_mul_pd(invLn2N, _mm256_cvtps_pd(x));
  const __m256d shifted = _mm256_add_pd(z, shift);  // k in the low bits, rounded to even
  const __m256i k = _mm256_castpd_si256(shifted);
  const __m256d r = _mm256_sub_pd(z, _mm256_sub_pd(shifted, shift));
  __m256i t = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(kTwoToTheIOver32),
                                     _mm256_and_si256(k, _mm256_set1_epi64x(31)), 8);
  t = _mm256_add_epi64(t, _mm256_slli_epi64(k, 47));
  const __m256d cubic = _mm256_fmadd_pd(_mm256_fmadd_pd(c0, r, c1), _mm256_mul_pd(r, r),
                                        _mm256_fmadd_pd(c2, r, one));
  return _mm256_cvtpd_ps(_mm256_mul_pd(cubic, _mm256_castsi256_pd(t)));
}

// Lanes of |x| below 88 (NaN and infinities excluded) take the common path; the others go to
// the library's own special cases.
__attribute__((target("avx2,fma"))) void ExpVector(const float* x, float* y, int n) {
  // 0x42afffff: the largest float below 88.
  const __m128i absMask = _mm_set1_epi32(0x7fffffff), below88 = _mm_set1_epi32(0x42afffff);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128 v = _mm_loadu_ps(x + i);
    const __m128i big = _mm_cmpgt_epi32(_mm_and_si128(_mm_castps_si128(v), absMask), below88);
    _mm_storeu_ps(y + i, Exp4(v));
    if (_mm_movemask_epi8(big)) {
      float in[4];  // x may be y: the inputs as loaded
      _mm_storeu_ps(in, v);
      for (int q = 0; q < 4; ++q)
        if (!(std::fabs(in[q]) < 88.0f)) y[i + q] = std::exp(in[q]);
    }
  }
  for (; i < n; ++i) y[i] = std::exp(x[i]);
}

}  // namespace

void ExpOf(const float* x, float* y, int n) {
  static const bool vector = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (vector) {
    ExpVector(x, y, n);
    return;
  }
  for (int i = 0; i < n; ++i) y[i] = std::exp(x[i]);
}

}  // namespace VQ::Features::detail
