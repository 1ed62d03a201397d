// The descriptor's additions of window samples to its cells. The AVX build adds a whole cell's
// eight bins at once, zeros in the six bins a sample misses; adding +0 leaves a sum of shares
// that are not negative as it is, so both builds give the same floats.
#include <immintrin.h>

#include "features/sift_internal.h"

namespace VQ::Features::detail {

namespace {

void AddCellSharesScalar(const SampleShares& s, int n, float* padded) {
  for (int i = 0; i < n; ++i) {
    float* corner = padded + ((s.r0[i] + 1) * kPaddedCells + s.c0[i] + 1) * 8;
    const int lo = s.o0[i] & 7, hi = (s.o0[i] + 1) & 7;
    const float b0 = s.bin[0][i], b1 = s.bin[1][i];
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        float* cell = corner + (a * kPaddedCells + b) * 8;
        const float share = s.cell[a * 2 + b][i];
        cell[lo] += share * b0;
        cell[hi] += share * b1;
      }
  }
}

#pragma GCC push_options
#pragma GCC target("avx")
void AddCellSharesAvx(const SampleShares& s, int n, float* padded) {
  const __m256 lanes = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
  for (int i = 0; i < n; ++i) {
    const int lo = s.o0[i] & 7, hi = (s.o0[i] + 1) & 7;
    const __m256 atLo = _mm256_cmp_ps(lanes, _mm256_set1_ps(static_cast<float>(lo)), _CMP_EQ_OQ);
    const __m256 atHi = _mm256_cmp_ps(lanes, _mm256_set1_ps(static_cast<float>(hi)), _CMP_EQ_OQ);
    // The two fractions in their bins, +0 in the others.
    const __m256 bins = _mm256_or_ps(_mm256_and_ps(atLo, _mm256_set1_ps(s.bin[0][i])),
                                     _mm256_and_ps(atHi, _mm256_set1_ps(s.bin[1][i])));
    float* corner = padded + ((s.r0[i] + 1) * kPaddedCells + s.c0[i] + 1) * 8;
    // Kept in memory, not in registers while the corner stays: the branch on the corner's
    // changes costs more than the stores save.
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        float* cell = corner + (a * kPaddedCells + b) * 8;
        const __m256 add = _mm256_mul_ps(_mm256_set1_ps(s.cell[a * 2 + b][i]), bins);
        _mm256_storeu_ps(cell, _mm256_add_ps(_mm256_loadu_ps(cell), add));
      }
  }
}
#pragma GCC pop_options

}  // namespace

void AddCellShares(const SampleShares& s, int n, float* padded) {
  using AddFn = void (*)(const SampleShares&, int, float*);
  static const AddFn add = __builtin_cpu_supports("avx") ? AddCellSharesAvx : AddCellSharesScalar;
  add(s, n, padded);
}

void AddCellSharesOfWidth(int floats, const SampleShares& s, int n, float* padded) {
  (floats == 8 ? AddCellSharesAvx : AddCellSharesScalar)(s, n, padded);
}

}  // namespace VQ::Features::detail
