#pragma once
// The steps of one dehaze run, for the state's own use and for tests that check them one by
// one. Images are W x H; loops over rows run in parallel and give the same result on any
// number of threads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

namespace VQ::Retouch {

typedef vigra::BasicImage<float> FloatImage;
typedef vigra::BasicImage<double> SumImage;

// One axis of a clamped bilinear sample at v >= 0 over n samples: v' = min(v, n - 1),
// i0 = floor(v'), i1 = min(i0 + 1, n - 1), f = v' - i0.
struct BilinearTap {
  int i0, i1;
  float f;
};
inline BilinearTap ClampedTap(float v, int n) {
  const float c = std::min(v, static_cast<float>(n - 1));
  const int i0 = static_cast<int>(std::floor(c));
  return BilinearTap{i0, std::min(i0 + 1, n - 1), c - static_cast<float>(i0)};
}

// The working copy of a width x height picture: scale s = 800 / the longer side (smaller
// pictures are enlarged), sides trunc(width s) x trunc(height s), at least 1 each.
struct WorkingCopySize {
  float scale;
  int width, height;
};
WorkingCopySize WorkingCopyOf(int width, int height);

// minimum = min(R, G, B); guide = clamp(((0.587 G + 0.299 R) + 0.114 B) / 255, 0, 1).
void MinChannelAndGray(const vigra::BasicImage<vigra::RGBValue<unsigned char>>& working,
                       vigra::BasicImage<unsigned char>& minimum, FloatImage& guide);

// dark(x, y) = minimum over rows y - 3 ... y + 2 (clamped) and columns x - 3 ... x + 2 (taken
// from the other side with `wrap`, else clamped): a 6 x 6 window.
void DarkChannelMinFilter(const vigra::BasicImage<unsigned char>& minimum,
                          vigra::BasicImage<unsigned char>& dark, bool wrap);

// The dark value from which on pixels count for A: walking the bins down from 255 with the
// count of the bins above, the first bin b where that count plus its own reaches M =
// trunc(W x 0.001 x H) gives b + 1 (at most 255) when the bins above hold pixels, else b;
// 255 when no bin reaches M.
int AtmosphereThreshold(const std::vector<std::uint32_t>& histogram, int width, int height);

// A per channel: the mean, in integers, of the working-copy pixels whose dark value is at
// least `threshold`. When none is (a threshold above every dark value), the pixels of the top
// occupied bin are taken instead.
void EstimateAtmosphere(const vigra::BasicImage<vigra::RGBValue<unsigned char>>& working,
                        const vigra::BasicImage<unsigned char>& dark,
                        const std::vector<std::uint32_t>& histogram, int threshold,
                        unsigned char atmosphere[3]);

// t = clamp(1 - (dark / luma) x omega, 0, 1); with luma 0 the quotient counts as 0.
void RawTransmission(const vigra::BasicImage<unsigned char>& dark, int atmosphereLuma,
                     float omega, FloatImage& out);

// S(y, x) = S(y - 1, x) + the sum of row y from column 0 to x (sequential, in double).
void IntegralImage(const FloatImage& source, SumImage& sums);

// The box sum of output pixel (x, y) from an integral image: with t = max(y - r, 0),
// b = min(y + r, H - 1) and Rect(l, m) = S(b, m) - S(b, l) - S(t, m) + S(t, l) (rows
// t + 1 ... b, columns l + 1 ... m): without wrap Rect(max(x - r, 0), min(x + r, W - 1)); with
// wrap Rect(W + x - r, W - 1) + Rect(0, x + r) where x - r < 0, Rect(0, x + r - W) +
// Rect(x - r, W - 1) where x + r >= W, else Rect(x - r, x + r).
double BoxSum(const SumImage& sums, int x, int y, int radius, bool wrap);
// The number of pixels the box of (x, y) covers (the box sum of an image of ones).
int BoxCount(int width, int height, int x, int y, int radius, bool wrap);

// The guided filter of the input p in work[0] with `guide` (I), radius r and `epsilon`: with
// every mean the exact average over the pixels of BoxSum's box (a box that covers none, for
// sides below 2 or radius 0, takes the pixel itself), a = cov(I, p) / (var(I) + eps),
// b = mean(p) - a mean(I), and q = mean(a) I + mean(b) into work[0], not clamped. work[1]
// and work[2] end up holding a and b; the others are left as they are.
void GuidedFilter(const FloatImage& guide, int radius, float epsilon, bool wrap,
                  FloatImage work[7]);

// r = floor(floor(min(W, H) / 2) / 2).
inline int GuidedFilterRadius(int width, int height) {
  return ((width < height ? width : height) / 2) / 2;
}

}  // namespace VQ::Retouch
