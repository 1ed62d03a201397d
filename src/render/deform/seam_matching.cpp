/*
 * Turns two RGBA crops of one rectangle into sparse seam displacements and then into a smooth
 * field. The grey and alpha planes must be filled before matching, because the correlation reads
 * them rather than the crops. Flow vectors go through the buffers of PairBuffers to the acceptance
 * step, which records its verdict per pixel in solveMask. That mask is what links matching to
 * interpolation: values below 200 are held as boundary conditions and the rest are relaxed, so it
 * must start at 200 or more wherever a pixel is to be filled.
 */
#include "render/deform/seam_matching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <opencv2/core/mat.hpp>
#include <vector>

#include "opticalflow/novel_view_generator.h"

namespace zedadudazev::PanoStructDeform {

void PreparePairChannels(const uint8_t* cropMoving, const uint8_t* cropFixed, int w, int h,
                         uint8_t* grayMoving, uint8_t* alphaMoving, uint8_t* grayFixed,
                         uint8_t* alphaFixed) {
  const std::size_t n = std::size_t(w) * h;
  auto luma = [](const uint8_t* p) {
    // The cast drops the fraction: (100, 150, 200) gives 29.9 + 88.05 + 22.8 = 140.75, stored as
    // 140.
    return static_cast<uint8_t>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
  };
  for (std::size_t i = 0; i < n; ++i) {
    grayMoving[i] = luma(cropMoving + i * 4);
    alphaMoving[i] = cropMoving[i * 4 + 3];
    grayFixed[i] = luma(cropFixed + i * 4);
    alphaFixed[i] = cropFixed[i * 4 + 3];
  }
}

// Gathers all sums in one pass. A sample counts only if it is usable in both windows, so the two
// sets stay paired even where a window is cut by the border or by transparency.
double PatchNcc(const uint8_t* grayA, const uint8_t* grayB, const uint8_t* alphaA,
                const uint8_t* alphaB, int w, int h, int xa, int ya, int xb, int yb, int radius) {
  double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int dy = -radius; dy <= radius; ++dy) {
    const int ra = ya + dy, rb = yb + dy;
    if (ra < 0 || ra >= h || rb < 0 || rb >= h) continue;
    for (int dx = -radius; dx <= radius; ++dx) {
      const int ca = xa + dx, cb = xb + dx;
      if (ca < 0 || ca >= w || cb < 0 || cb >= w) continue;
      const std::size_t ia = std::size_t(ra) * w + ca, ib = std::size_t(rb) * w + cb;
      if (alphaA[ia] == 0 || alphaB[ib] == 0) continue;
      const double a = grayA[ia] / 255.0, b = grayB[ib] / 255.0;
      n += 1;
      sa += a;
      sb += b;
      saa += a * a;
      sbb += b * b;
      sab += a * b;
    }
  }
  // These are the variances times n squared. The covariance below carries the same factor, so it
  // cancels. Samples 0, 1 against 0, 0.2 give va = 1, vb = 0.04 and 0.2 / (0.2 * 1) = 1: a pure
  // change of contrast still correlates fully.
  const double va = n * saa - sa * sa, vb = n * sbb - sb * sb;
  if (va < 0 || vb < 0) return -5.0;
  // With no usable sample this is 0 / 0. The result is not a number, and the callers' >= test then
  // rejects the match.
  return (n * sab - sa * sb) / (std::sqrt(vb) * std::sqrt(va));
}

void ComputePairFlows(const PairBuffers& pair, int w, int h) {
  const std::size_t n = std::size_t(w) * h;
  std::fill(pair.flowMovingToFixed, pair.flowMovingToFixed + n * 2, 0.0f);
  std::fill(pair.flowFixedToMoving, pair.flowFixedToMoving + n * 2, 0.0f);
  cv::Mat moving(h, w, CV_8UC4), fixed(h, w, CV_8UC4);
  for (int y = 0; y < h; ++y) {
    uint8_t* m = moving.ptr<uint8_t>(y);
    uint8_t* f = fixed.ptr<uint8_t>(y);
    for (int x = 0; x < w; ++x) {
      const uint8_t* pm = pair.cropMoving + (std::size_t(y) * w + x) * 4;
      const uint8_t* pf = pair.cropFixed + (std::size_t(y) * w + x) * 4;
      // The crops are R, G, B, A while the matrices are filled as B, G, R, A, so bytes 0 and 2
      // change places.
      m[x * 4 + 0] = pm[2], m[x * 4 + 1] = pm[1], m[x * 4 + 2] = pm[0], m[x * 4 + 3] = pm[3];
      f[x * 4 + 0] = pf[2], f[x * 4 + 1] = pf[1], f[x * 4 + 2] = pf[0], f[x * 4 + 3] = pf[3];
    }
  }
  auto generator =
      std::make_unique<surround360::optical_flow::NovelViewGeneratorAsymmetricFlow>("pixflow_low");
  // The moving photo is passed as the left image, which is why left-to-right is read back as
  // moving-to-fixed.
  generator->computeFlowsForPair(moving, fixed);
  const cv::Mat forward = generator->flowLeftToRight();
  const cv::Mat backward = generator->flowRightToLeft();
  for (int y = 0; y < h; ++y) {
    // Copied row by row through ptr(), so a matrix with padded rows works too. Each flow must be w
    // by h with two floats per pixel.
    std::memcpy(pair.flowMovingToFixed + std::size_t(y) * w * 2, forward.ptr<float>(y),
                sizeof(float) * 2 * w);
    std::memcpy(pair.flowFixedToMoving + std::size_t(y) * w * 2, backward.ptr<float>(y),
                sizeof(float) * 2 * w);
  }
}

bool AcceptSeamMatches(const PairBuffers& pair, float matchThreshold, int matchWindow, int w,
                       int h) {
  // The window spans 2 * r + 1 pixels: 17 gives r = 8 and 17 columns, and 16 gives the same.
  const int r = matchWindow / 2;
  const double threshold = matchThreshold;
  auto seam = [&](std::size_t i) { return pair.cropValid[i] != 0 && pair.seamLineCrop[i] != 0; };
  auto inside = [&](int x, int y) { return x >= 0 && x < w && y >= 0 && y < h; };
  int forward = 0, backward = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * w + x;
      if (!seam(i)) continue;
      const float u = pair.flowMovingToFixed[i * 2], v = pair.flowMovingToFixed[i * 2 + 1];
      // The cast truncates towards zero. From (10, 20) a flow of (3.6, -1.2) reaches (13.6, 18.8)
      // and lands on pixel (13, 18).
      const int tx = static_cast<int>(static_cast<float>(x) + u);
      const int ty = static_cast<int>(static_cast<float>(y) + v);
      if (!inside(tx, ty)) continue;
      if (PatchNcc(pair.grayMoving, pair.grayFixed, pair.alphaMoving, pair.alphaFixed, w, h, x, y,
                   tx, ty, r) >= threshold) {
        const std::size_t t = std::size_t(ty) * w + tx;
        // The result is stored at the landing pixel in the partner and with the sign reversed,
        // because the field tells each destination pixel where to fetch from. In the example above
        // pixel (13, 18) receives (-3.6, 1.2).
        pair.solveMask[t] = 0;
        pair.dispX[t] = -u;
        pair.dispY[t] = -v;
        ++forward;
      }
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * w + x;
      if (!seam(i)) continue;
      const float u = pair.flowFixedToMoving[i * 2], v = pair.flowFixedToMoving[i * 2 + 1];
      const int tx = static_cast<int>(static_cast<float>(x) + u);
      const int ty = static_cast<int>(static_cast<float>(y) + v);
      if (!inside(tx, ty)) continue;
      // Here the seam pixel is taken as a position in the fixed photo, so the moving window sits
      // at the landing point. This flow already points from destination to source and keeps its
      // sign. Running second, this pass overwrites a forward match on the same pixel.
      if (PatchNcc(pair.grayMoving, pair.grayFixed, pair.alphaMoving, pair.alphaFixed, w, h, tx, ty,
                   x, y, r) >= threshold &&
          pair.cropValid[std::size_t(ty) * w + tx] != 0) {
        pair.solveMask[i] = 0;
        pair.dispX[i] = u;
        pair.dispY[i] = v;
        ++backward;
      }
    }
  // The passes are judged separately: 4 and 4 fail, 5 and 0 succeed. On failure the few matches
  // already written stay in the buffers.
  if (forward < 5 && backward < 5) return false;
  auto fix = [&](std::size_t i) {
    // 150 lies below the interpolation's limit of 200, so these pixels act as a zero boundary.
    // This must follow the match passes, since it also cancels matches that fell outside the
    // buffer or on the border.
    pair.solveMask[i] = 150;
    pair.dispX[i] = 0.0f;
    pair.dispY[i] = 0.0f;
  };
  const std::size_t n = std::size_t(w) * h;
  for (std::size_t i = 0; i < n; ++i)
    if (pair.seamBufferCrop[i] == 0) fix(i);
  for (int y = 0; y < h; ++y) {
    fix(std::size_t(y) * w);
    fix(std::size_t(y) * w + w - 1);
  }
  for (int x = 0; x < w; ++x) {
    fix(std::size_t(x));
    fix(std::size_t(h - 1) * w + x);
  }
  return true;
}

bool MatchSeamLine(const PairBuffers& pair, float matchThreshold, int matchWindow, int w, int h) {
  ComputePairFlows(pair, w, h);
  return AcceptSeamMatches(pair, matchThreshold, matchWindow, w, h);
}

void InterpolateDisplacement(const uint8_t* solveMask, float* disp, int w, int h, int sweeps) {
  const std::size_t n = std::size_t(w) * h;
  std::vector<float> prev(disp, disp + n);
  // Any start value above 0.5 would do; it only lets the first sweep run.
  double change = 30000000.0;
  for (int i = 0; i < sweeps && change > 0.5; ++i) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t k = std::size_t(y) * w + x;
        // Matching fixes the rectangle border; a border pixel is never solved.
        if (solveMask[k] < 200 || x == 0 || y == 0 || x == w - 1 || y == h - 1) continue;
        // Updated in place, so the upper and left neighbours already hold this sweep's values.
        // Changing the scan order changes the intermediate results.
        disp[k] = (disp[k - w] + disp[k + w] + disp[k - 1] + disp[k + 1]) * 0.25f;
      }
    double sum = 0.0, largest = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      if (solveMask[k] < 200) continue;
      const float diff = disp[k] - prev[k];
      sum += static_cast<double>(diff * diff);
      largest = std::max(largest, static_cast<double>(std::fabs(diff)));
    }
    // The change is the root of the summed squares, not a mean, so it grows with the area: 100
    // pixels each moving by 0.05 already make 0.5.
    change = std::sqrt(sum);
    if (i % 200 == 0)
      std::printf("\t[Parallelized-PE iteration(%d)]F2 diff:%f, max diff:%f\n", i, change, largest);
    std::memcpy(prev.data(), disp, n * sizeof(float));
  }
}

}  // namespace zedadudazev::PanoStructDeform
