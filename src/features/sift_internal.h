#pragma once
// Pieces of the SIFT detector shared by its translation units.
#include <algorithm>
#include <vector>

#include "features/sift.h"

namespace VQ::Features::detail {

// Rows per chunk of the detector's loops (VQ::Platform::ForChunks): a few dozen chunks per
// image, each tens of microseconds of work or more.
inline int RowChunk(int rows) { return std::max(8, rows / 64); }

// Blur with a caller-owned intermediate image (at least the source's size).
void BlurSiftImage(SiftImage& destination, const SiftImage& source, const std::vector<float>& kernel,
                   SiftImage& work);

// Plain scalar reference convolution with edge replication, same tap order.
void BlurSiftImageReference(SiftImage& destination, const SiftImage& source, float sigma);

// Gradient magnitudes and angles of columns [c0, c1) of a row: horizontal differences
// row[c + 1] - row[c - 1], vertical ones dyScale * (up[c] - down[c]) (dyScale 1, or 2 on the
// first and last rows with up or down the row itself). 1 <= c0, c1 < the row's last column.
// The floats are those of the scalar loop (GradientSpanScalar) with std::sqrt and std::atan2.
void GradientSpan(const float* row, const float* up, const float* down, float dyScale, int c0,
                  int c1, float* magnitudes, float* angles);
void GradientSpanScalar(const float* row, const float* up, const float* down, float dyScale,
                        int c0, int c1, float* magnitudes, float* angles);
// GradientSpan's build of 4 or 8 floats a vector (8 only where the CPU has AVX).
void GradientSpanOfWidth(int floats, const float* row, const float* up, const float* down,
                         float dyScale, int c0, int c1, float* magnitudes, float* angles);

// y[i] = std::exp(x[i]) for i in [0, n), bit for bit, four at a time where the CPU allows.
void ExpOf(const float* x, float* y, int n);

// The cell test of a descriptor's window: pixel (row fj, column fk from the keypoint's pixel),
// turned by the keypoint's orientation (sine st, cosine ct) and measured from the keypoint
// (fy, fx below its pixel) in cells of `spacing` pixels, lies inside the 4 x 4 cells or their
// interpolation margin. rpos and cpos receive its cell position.
inline bool InDescriptorCells(float fk, float fj, float st, float ct, float fy, float fx,
                              float spacing, float& rpos, float& cpos) {
  rpos = (fk * st + fj * ct - fy) / spacing;
  cpos = (fk * ct - fj * st - fx) / spacing;
  const float rx = rpos + 1.5f, cx = cpos + 1.5f;
  return rx > -0.9999f && rx < 3.9999f && cx > -0.9999f && cx < 3.9999f;
}

// Narrows the columns [first, last] of row fj of a descriptor's window to those that may pass
// InDescriptorCells, with two columns to spare for its rounding: a column left out fails it,
// so skipping them leaves the descriptor's sums as they were. When none may pass, last becomes
// first - 1, first as it was.
void DescriptorColumns(float fj, float st, float ct, float fy, float fx, float spacing, int& first,
                       int& last);

// Columns of a window's row whose Gaussian weights are taken together.
constexpr int kWeightStretch = 64;
// A descriptor's 4 x 4 cells with a margin of one cell on every side, 8 bins each, row by row:
// what falls in the margin is dropped at the end.
constexpr int kPaddedCells = 6;

// What the samples of a stretch add to a descriptor's padded grid: each sample's first cell row
// and column and first bin, its weight's shares of the cells, cell[a * 2 + b] for cell row
// r0 + a and cell column c0 + b, and its fractions of bins o0 and o0 + 1 (bin[0], bin[1]).
struct SampleShares {
  alignas(16) int r0[kWeightStretch], c0[kWeightStretch], o0[kWeightStretch];
  alignas(16) float cell[4][kWeightStretch];
  alignas(16) float bin[2][kWeightStretch];
};

// Adds samples [0, n) of `s` to the padded grid, sample after sample: bin o of cell (r, c) gets
// cell share times bin fraction, with every bin summed in sample order, so the floats are those
// of one addition after the other. The shares and fractions are not negative.
void AddCellShares(const SampleShares& s, int n, float* padded);
// AddCellShares's build of 1 or 8 floats a vector (8 only where the CPU has AVX).
void AddCellSharesOfWidth(int floats, const SampleShares& s, int n, float* padded);

// The reach, in pixels from its rounded position, of the gradients a keypoint of scale sigma
// reads: the larger of its orientation histogram's and its descriptor's window.
inline int KeypointGradientReach(float sigma) {
  const int orientation = static_cast<int>(sigma * 1.5f * 3.0f);
  const float spacing = 3.0f * sigma;
  const int descriptor = static_cast<int>(spacing * 1.4142137f * 5.0f * 0.5f + 0.5f);
  return std::max(orientation, descriptor);
}

// Keypoints of the plain detection: gradients over the whole image (every pixel) by the
// scalar loop, each window weight's exponential by std::exp, descriptors summed cell by cell.
// The reference the detection is held to bit for bit (it computes gradients only where its
// keypoints read, and its weights and descriptor sums a stretch of a row at a time).
std::vector<SiftKeypoint> DetectSiftKeypointsPlain(const SiftImage& grey, unsigned lensType);

}  // namespace VQ::Features::detail
