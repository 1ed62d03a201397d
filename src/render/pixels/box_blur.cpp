/*
 * Averages a float image along rows and then along columns, each pass sliding a window whose sum
 * gains the entering sample and loses the leaving one. The in-place entry runs both passes through
 * a temporary image, since a pass still needs source samples at positions it has already written.
 * The horizontal pass splits work by rows, the vertical one by blocks of columns.
 */
#include "render/pixels/box_blur.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <omp.h>

#include "render/records/console_text.h"

namespace VQ::Render {

namespace {

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The format must hold exactly one floating-point conversion, which receives the elapsed
// milliseconds.
void PrintTiming(const char* format, double startMs) {
  SetConsoleColour(ConsoleColour::kBrightYellow);
  std::printf(format, double(float(NowMs() - startMs)));
  SetConsoleColour(ConsoleColour::kBrightWhite);
}

// Border mapping of index i into [0, n).
inline int64_t Clamp(int64_t i, int64_t n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }
// C++ remainders keep the sign of i, hence the second step: i = -7, n = 5 gives -2, then 3.
inline int64_t Wrap(int64_t i, int64_t n) { return ((i % n) + n) % n; }

// A drifting running sum that ends just below zero is zero.
inline float SettleTiny(float sum) {
  // Only rounding residue is zeroed; a sum of -1e-5 or lower passes through unchanged.
  return (sum < 0.0f && std::fabs(double(sum)) < 1e-5) ? 0.0f : sum;
}

}  // namespace

void BoxBlurHorizontal(FloatImage::const_traverser upperLeft,
                       FloatImage::const_traverser lowerRight, FloatImage::traverser dest,
                       unsigned size, bool wrap) {
  const int w = lowerRight.x - upperLeft.x;
  const int h = lowerRight.y - upperLeft.y;
  const int64_t r = int64_t(size / 2);
  const float divisor = float(size);
  const double start = NowMs();
  if (w > 0 && h > 0) {
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) {
      const float* src = &upperLeft(0, y);
      float* out = &dest(0, y);
      // Only positions beyond the row need the border mapping.
      auto at = [&](int64_t i) {
        if (i >= 0 && i < w) return src[i];
        return src[wrap ? Wrap(i, w) : Clamp(i, w)];
      };
      float sum = 0.0f;
      // Only the first pixel sums its whole window; the border mapping supplies the samples left
      // of the row.
      for (int64_t k = -r; k <= r; ++k) sum += at(k);
      float leaving = at(-r);
      sum = SettleTiny(sum);
      out[0] = sum / divisor;
      for (int x = 1; x < w; ++x) {
        // With r = 2, stepping to x = 1 adds sample 3 and drops sample -2, which was saved one
        // step earlier; sample -1 is then saved for x = 2.
        sum = sum + at(x + r) - leaving;
        leaving = at(x - r);
        sum = SettleTiny(sum);
        out[x] = sum / divisor;
      }
    }
  }
  PrintTiming("[timing] --- H blur image cost %f ms\n", start);
}

void BoxBlurVertical(FloatImage::const_traverser upperLeft, FloatImage::const_traverser lowerRight,
                     FloatImage::traverser dest, unsigned size) {
  const int w = lowerRight.x - upperLeft.x;
  const int h = lowerRight.y - upperLeft.y;
  const int64_t r = int64_t(size / 2);
  const float divisor = float(size);
  const double start = NowMs();
  if (w > 0 && h > 0) {
    // Each column keeps its own running sum; a thread walks its block of columns row by row,
    // which does the same additions per column as a column-by-column walk, in cache order.
    std::vector<float> sums(std::size_t(w), 0.0f), leaving(std::size_t(w), 0.0f);
    auto row = [&](int64_t i) { return &upperLeft(0, int(Clamp(i, h))); };
#pragma omp parallel
    {
      const int threads = omp_get_num_threads();
      const int t = omp_get_thread_num();
      // Ten columns on four threads split at 0, 2, 5, 7 and 10: the blocks meet without overlap,
      // so each entry of sums and leaving belongs to one thread.
      const int c0 = int(int64_t(w) * t / threads);
      const int c1 = int(int64_t(w) * (t + 1) / threads);
      for (int64_t k = -r; k <= r; ++k) {
        const float* src = row(k);
        for (int x = c0; x < c1; ++x) sums[x] += src[x];
      }
      const float* first = row(-r);
      float* out = &dest(0, 0);
      for (int x = c0; x < c1; ++x) {
        leaving[x] = first[x];
        sums[x] = SettleTiny(sums[x]);
        out[x] = sums[x] / divisor;
      }
      // No barrier is needed between rows, because a thread reads only the source and its own
      // columns' state.
      for (int y = 1; y < h; ++y) {
        const float* entering = row(y + r);
        const float* next = row(y - r);
        out = &dest(0, y);
        for (int x = c0; x < c1; ++x) {
          float sum = sums[x] + entering[x] - leaving[x];
          leaving[x] = next[x];
          sum = SettleTiny(sum);
          // The settled sum is carried on to the next row, not just used for this output.
          sums[x] = sum;
          out[x] = sum / divisor;
        }
      }
    }
  }
  PrintTiming("[timing] --- V blur image cost %f ms\n", start);
}

void BoxBlurInPlace(FloatImage& image, unsigned size, bool wrap) {
  // Size 1 would average a pixel with itself, and size 0 would divide by zero.
  if (size < 3) return;
  FloatImage temp(image.width(), image.height(), 0.0f);
  const FloatImage& source = image;
  BoxBlurHorizontal(source.upperLeft(), source.lowerRight(), temp.upperLeft(), size, wrap);
  const FloatImage& blurred = temp;
  // The image can be overwritten here because the vertical pass reads only temp.
  BoxBlurVertical(blurred.upperLeft(), blurred.lowerRight(), image.upperLeft(), size);
}

}  // namespace VQ::Render
