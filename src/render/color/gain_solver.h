#pragma once
// Pairwise colour-gain compensation: the per-pair colour samples and statistics of a render
// job, and the per-channel linear solve for one gain per photo. A photo's gain in a channel
// should bring its mean in each overlap to the other photo's gain-corrected mean (weight 0.01
// per sample) while every gain is pulled towards 1 (weight just below 100 per sample); the
// system is solved in the least-squares sense through its normal equations.
//
// Matrices are row-major float arrays; entry (i, j) of an n x n matrix is at i * n + j.
//
// Threads: a GainSolver is used by one thread at a time, except that different pairs' sample
// lists and statistics may be refreshed by different threads at once. The free functions are
// re-entrant.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/color/color_samples.h"

namespace VQ::Render {

class GainSolver {
 public:
  // Creates the arrays for n photos: step and accumulated gains 1.0, statistics 0, no samples.
  void Allocate(int n);
  // Solves the three channels in turn into stepGains; false at the first channel whose system
  // cannot be inverted (that channel's step gains are then all 0). bits is 8 or 16.
  bool Solve(int bits);
  // Frees every array and sample list; harmless on a solver never allocated.
  void Release();

  // Entry [i][j], i < j, holds the pair's sample list once it has been sampled.
  std::vector<std::vector<std::unique_ptr<std::vector<ColorSample>>>> pairSamples;
  int32_t imageCount = 0;
  std::array<std::vector<float>, 3> meanColors;  // R, G, B; n x n: photo i's mean with photo j
  std::vector<float> pairCounts;                 // n x n, symmetric, diagonal 0
  std::array<std::vector<float>, 3> stepGains;   // latest solve, n each
  std::array<std::vector<float>, 3> gains;       // product of all solves, n each
  std::array<std::vector<float>, 3> spareGains;  // zero, n each
};

// One channel: n photos, pair counts N and mean colours I (n x n each) into gains g (n; all 0
// after a failure). False when the normal matrix cannot be inverted.
bool SolveGainChannel(int n, const float* counts, const float* means, float* g, int bits);

// out (rows x cols) = a (rows x inner) * b (inner x cols), single precision.
void MultiplyMatrices(const float* a, const float* b, int rows, int inner, int cols, float* out);

// Gauss-Jordan inversion with full pivoting, in place. 1 on success; 0 when the remaining
// block holds no usable pivot (all zero or not a number) or the best pivot is at most 1e-5,
// each with its message on standard output.
int InvertMatrix(float* m, int n);

}  // namespace VQ::Render
