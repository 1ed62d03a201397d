// Separable Gaussian blur of the SIFT detector: a row pass into a work image, then a column
// pass into the destination, each vectorised over columns. Two builds of the kernels (SSE and
// AVX widths) give bit-identical results; the wider one runs where the CPU has it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "features/sift_internal.h"
#include "platform/threads.h"

namespace VQ::Features {

namespace blur_sse {
#define VQ_VW 4
#include "features/sift_blur_kernels.inc"
#undef VQ_VW
}  // namespace blur_sse

#pragma GCC push_options
#pragma GCC target("avx")
namespace blur_avx {
#define VQ_VW 8
#include "features/sift_blur_kernels.inc"
#undef VQ_VW
}  // namespace blur_avx
#pragma GCC pop_options

namespace {

using LineFn = void (*)(const float*, float*, int, const float*, int);
using RowsFn = void (*)(const float* const*, float*, int, const float*, int);

struct Kernels {
  LineFn line;
  RowsFn rows;
};

const Kernels& PickKernels() {
  static const Kernels k = __builtin_cpu_supports("avx")
                               ? Kernels{blur_avx::ConvolveLine, blur_avx::ConvolveRows}
                               : Kernels{blur_sse::ConvolveLine, blur_sse::ConvolveRows};
  return k;
}

int KernelWidth(float sigma) {
  int n = std::max(3, static_cast<int>(8.0f * sigma + 1.0f));
  if (n % 2 == 0) ++n;
  return n;
}

}  // namespace

std::vector<float> SiftGaussianKernel(float sigma) {
  const int n = KernelWidth(sigma);
  const int half = (n - 1) / 2;
  std::vector<float> k(static_cast<std::size_t>(n));
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float d = static_cast<float>(i - half);
    k[static_cast<std::size_t>(i)] = std::exp(-(d * d) / (2.0f * sigma * sigma));
    sum += k[static_cast<std::size_t>(i)];
  }
  for (float& v : k) v /= sum;
  return k;
}

namespace detail {

void BlurSiftImage(SiftImage& dst, const SiftImage& src, const std::vector<float>& kernel,
                   SiftImage& work) {
  const int rows = src.rows, cols = src.cols;
  if (rows <= 0 || cols <= 0) return;
  if (dst.rows != rows || dst.cols != cols) dst.Shrink(rows, cols);
  work.Shrink(rows, cols);
  const int n = static_cast<int>(kernel.size());
  const int half = (n - 1) / 2;
  const float* k = kernel.data();
  const Kernels& fn = PickKernels();
  const int width = src.stride;  // multiple of 4; padding columns are computed and ignored

  // Chunks of rows; tiny images in one.
  const int grain = cols >= 12 && rows > 16 ? RowChunk(rows) : rows;

  // Row pass into the work image; each chunk extends one row at a time by edge copies.
  VQ::Platform::ForChunks(0, rows, grain, [&](int r0, int r1) {
    std::vector<float> line(static_cast<std::size_t>(width + n + 8));
    for (int r = r0; r < r1; ++r) {
      const float* s = src.Row(r);
      float* b = line.data();
      for (int i = 0; i < half; ++i) b[i] = s[0];
      std::copy(s, s + cols, b + half);
      for (int i = half + cols; i < width + n + 8; ++i) b[i] = s[cols - 1];
      fn.line(b, work.Row(r), width, k, n);
    }
  });

  // Column pass from the work image, one destination row per step: the rows above the top
  // and below the bottom repeat the first and last rows.
  VQ::Platform::ForChunks(0, rows, rows > 16 ? RowChunk(rows) : rows, [&](int r0, int r1) {
    std::vector<const float*> taps(static_cast<std::size_t>(n));
    for (int r = r0; r < r1; ++r) {
      for (int t = 0; t < n; ++t) {
        const int rr = std::min(rows - 1, std::max(0, r + t - half));
        taps[static_cast<std::size_t>(t)] = work.Row(rr);
      }
      fn.rows(taps.data(), dst.Row(r), width, k, n);
    }
  });
}

void BlurSiftImageReference(SiftImage& dst, const SiftImage& src, float sigma) {
  const std::vector<float> k = SiftGaussianKernel(sigma);
  const int n = static_cast<int>(k.size()), half = (n - 1) / 2;
  const int rows = src.rows, cols = src.cols;
  SiftImage tmp(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      float s = 0.0f;
      for (int t = 0; t < n; ++t)
        s += k[static_cast<std::size_t>(t)] * src.At(r, std::min(cols - 1, std::max(0, c + t - half)));
      tmp.At(r, c) = s;
    }
  if (dst.rows != rows || dst.cols != cols) dst.Shrink(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      float s = 0.0f;
      for (int t = 0; t < n; ++t)
        s += k[static_cast<std::size_t>(t)] * tmp.At(std::min(rows - 1, std::max(0, r + t - half)), c);
      dst.At(r, c) = s;
    }
}

}  // namespace detail

void BlurSiftImage(SiftImage& destination, const SiftImage& source, float sigma) {
  SiftImage work(source.rows, source.cols);
  detail::BlurSiftImage(destination, source, SiftGaussianKernel(sigma), work);
}

}  // namespace VQ::Features
