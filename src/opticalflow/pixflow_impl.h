/*
 * Computes a dense flow field, one (u, v) vector per pixel, leading from one four-channel image to
 * a second, working from coarse to fine. estimateFlowObserved shrinks both images, builds pyramids
 * of grey and alpha, and carries a single field from the coarsest level to the finest; refineLevel
 * improves it at each level with two opposite sweeps, median filters and an alpha-weighted
 * smoothing. When a previous flow is given, the field of each level is mixed with it according to
 * how much the second image changed. Vectors are measured in pixels of the level at hand, so a
 * change of size goes with a matching rescale of the vectors.
 */
#pragma once
// Bodies of PixFlow; included only by the .cpp file of each instance.
#include <algorithm>
#include <cmath>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "opticalflow/pixflow.h"
#include "opticalflow/vr_cam_exception.h"

namespace surround360::optical_flow {

namespace pixflow_detail {

// Every product in single precision, whatever the channel count.
inline void scaleInPlace(cv::Mat& m, float factor) {
  // The loop below reads raw floats, so any other depth would be misread, not converted.
  CV_Assert(m.depth() == CV_32F);
  // Counts floats, not pixels: a two-channel row 100 pixels wide has 200, so both components of a
  // flow are scaled. Rows are fetched one by one because a Mat may have gaps between them. Another
  // Mat sharing these pixels changes too.
  const int n = m.cols * m.channels();
  for (int y = 0; y < m.rows; ++y) {
    float* p = m.ptr<float>(y);
    for (int i = 0; i < n; ++i) p[i] *= factor;
  }
}

// 8-bit channel to 0..1 floats.
inline cv::Mat unitFloat(const cv::Mat& bytes) {
  // The result owns new pixels, so the caller can reuse its 8-bit buffer at once. A byte of 51
  // becomes 0.2.
  cv::Mat f;
  bytes.convertTo(f, CV_32F);
  scaleInPlace(f, 1.0f / 255.0f);
  return f;
}

// Bilinear lookup of N interleaved channels at (x, y), clamped into [0, W - 2] x [0, H - 2]
// (a coordinate not greater than 0, NaN included, becomes 0).
template <int N>
inline void bilinear(const cv::Mat& m, float x, float y, float* out) {
  // m needs at least 2 columns and 2 rows, or the upper bound turns negative. Stopping at W - 2
  // keeps the right and lower neighbours inside the map: with W = 10, x = 20 becomes 8, so i = 8,
  // fx = 0, and column 9 is read but has no weight.
  x = x > 0.0f ? std::min(x, static_cast<float>(m.cols - 2)) : 0.0f;
  y = y > 0.0f ? std::min(y, static_cast<float>(m.rows - 2)) : 0.0f;
  const int i = static_cast<int>(x), j = static_cast<int>(y);
  const float fx = x - static_cast<float>(i), fy = y - static_cast<float>(j);
  const float* r0 = m.ptr<float>(j) + N * i;
  const float* r1 = m.ptr<float>(j + 1) + N * i;
  for (int c = 0; c < N; ++c) {
    const float a = r0[c], b = r0[N + c], cc = r1[c], d = r1[N + c];
    // With fx = fy = 0.5 this is the mean of the four pixels; with both at 0 it is a.
    out[c] = a + (b - a) * fx + (cc - a) * fy + (a + d - b - cc) * fx * fy;
  }
}

// Central-difference gradients of a grey map, blurred, as two channels.
inline cv::Mat gradients(const cv::Mat& grey) {
  // Output depth -1 keeps the float depth of the input, so negative slopes survive. The difference
  // is not halved: a grey value rising by 0.1 per pixel gives dx = 0.2 away from the border.
  cv::Mat dx, dy;
  // Aperture 1: the plain central difference.
  cv::Sobel(grey, dx, -1, 1, 0, 1, 1, 0, cv::BORDER_REPLICATE);
  cv::Sobel(grey, dy, -1, 0, 1, 1, 1, 0, cv::BORDER_REPLICATE);
  cv::GaussianBlur(dx, dx, cv::Size(3, 3), 0.5);
  cv::GaussianBlur(dy, dy, cv::Size(3, 3), 0.5);
  cv::Mat both;
  cv::merge(std::vector<cv::Mat>{dx, dy}, both);
  return both;
}

// A left-hand Mat without dimensions passes against any other; the right-hand one has no such
// exemption.
inline void checkSameSize(const cv::Mat& lhs, const cv::Mat& rhs) {
  CV_Assert(lhs.dims == 0 || lhs.size() == rhs.size());
}

// How much the second image changed since the previous pair: the summed absolute colour
// difference, 0..1.
inline cv::Mat colourChange(const cv::Mat& now, const cv::Mat& before) {
  // Both images must be CV_8UC4 and of one size: rows of the second are read with the indices of
  // the first, and nothing here checks that.
  cv::Mat motion(now.size(), CV_32F);
  for (int y = 0; y < now.rows; ++y) {
    const cv::Vec4b* a = now.ptr<cv::Vec4b>(y);
    const cv::Vec4b* b = before.ptr<cv::Vec4b>(y);
    float* m = motion.ptr<float>(y);
    for (int x = 0; x < now.cols; ++x) {
      // The fourth channel, alpha, is left out. Differences of 51, 102 and 0 add up to 153 and
      // give 0.2; the divisor 765 is 3 * 255, the largest possible sum.
      const int d =
          std::abs(a[x][0] - b[x][0]) + std::abs(a[x][1] - b[x][1]) + std::abs(a[x][2] - b[x][2]);
      m[x] = static_cast<float>(d) / 765.0f;
    }
  }
  return motion;
}

// Where the second image did not change (motion 0), the previous vector wins outright.
inline void blendPrevious(const cv::Mat& previous, const cv::Mat& motion, cv::Mat& flow) {
  // Motion 0.25 gives w = 0.75: three quarters of the previous vector and one quarter of the new
  // one. The flow is changed in place, and the other two maps must have its size.
  for (int y = 0; y < flow.rows; ++y) {
    const cv::Vec2f* p = previous.ptr<cv::Vec2f>(y);
    const float* m = motion.ptr<float>(y);
    cv::Vec2f* f = flow.ptr<cv::Vec2f>(y);
    for (int x = 0; x < flow.cols; ++x) {
      const float w = 1.0f - m[x];
      for (int c = 0; c < 2; ++c) f[x][c] = w * p[x][c] + (1.0f - w) * f[x][c];
    }
  }
}

}  // namespace pixflow_detail

// The values are stored without a range check. levelScale and workScale are divided by later on,
// so neither may be 0.
template <int V, int S>
PixFlow<V, S>::PixFlow(float levelScale_, float smoothnessWeight_, float verticalWeight_,
                       float horizontalWeight_, float descentStep_, float workScale_)
    : levelScale(levelScale_),
      smoothnessWeight(smoothnessWeight_),
      verticalWeight(verticalWeight_),
      horizontalWeight(horizontalWeight_),
      descentStep(descentStep_),
      workScale(workScale_) {}

template <int V, int S>
PixFlow<V, S>::~PixFlow() = default;

// Runs the observed version with an empty observer, which the level loop tests before calling, so
// both entry points give the same flow.
template <int V, int S>
void PixFlow<V, S>::estimateFlow(const cv::Mat& rgba0byte, const cv::Mat& rgba1byte,
                                 const cv::Mat& prevFlow, const cv::Mat& prevImage0,
                                 const cv::Mat& prevImage1, cv::Mat& flow, int directionHint) {
  estimateFlowObserved(rgba0byte, rgba1byte, prevFlow, prevImage0, prevImage1, flow, directionHint,
                       LevelObserver());
}

// The previous flow is optional: a prevFlow without dimensions switches off everything that
// depends on it, prevImage1 included. When given, it must be CV_32FC2 at the full size of the
// first image. The result has that full size too, with vectors in full-size pixels.
template <int V, int S>
void PixFlow<V, S>::estimateFlowObserved(const cv::Mat& rgba0byte, const cv::Mat& rgba1byte,
                                         const cv::Mat& prevFlow, const cv::Mat& /*prevImage0*/,
                                         const cv::Mat& prevImage1, cv::Mat& flow,
                                         int directionHint, const LevelObserver& observer) {
  using namespace pixflow_detail;
  CV_Assert(prevFlow.dims == 0 || prevFlow.size() == rgba0byte.size());
  // Reset on each call, so a previous flow given to an earlier call has no effect on this one. As
  // a member, it also means that one object can serve only one call at a time.
  usesPrevious = false;

  // The casts truncate: 101 columns at workScale 0.5 give 50.
  const cv::Size work(static_cast<int>(static_cast<float>(rgba0byte.cols) * workScale),
                      static_cast<int>(static_cast<float>(rgba0byte.rows) * workScale));
  // The bilinear sampler needs a 2 x 2 neighbourhood at the finest level.
  if (work.width < 2 || work.height < 2)
    throw VrCamException("image too small for optical flow: " + std::to_string(rgba0byte.cols) +
                         " x " + std::to_string(rgba0byte.rows) + " pixels");
  CV_Assert(rgba0byte.type() == CV_8UC4 && rgba1byte.type() == CV_8UC4);
  CV_Assert(rgba1byte.size() == rgba0byte.size());

  cv::Mat I0, I1;
  cv::resize(rgba0byte, I0, work, 0, 0, cv::INTER_CUBIC);
  cv::resize(rgba1byte, I1, work, 0, 0, cv::INTER_CUBIC);

  cv::Mat previous, motion;
  if (prevFlow.dims != 0) {
    usesPrevious = true;
    CV_Assert(prevFlow.type() == CV_32FC2 && prevImage1.type() == CV_8UC4 && !prevImage1.empty());
    cv::resize(prevFlow, previous, work, 0, 0, cv::INTER_CUBIC);
    // Resizing changes the number of vectors but not their length, so they are shortened as well:
    // going from 1000 to 500 rows, a vector of 8 pixels becomes 4. One factor, taken from the
    // heights, serves both components.
    scaleInPlace(previous, static_cast<float>(work.height) / static_cast<float>(prevFlow.rows));
    cv::Mat P1;
    cv::resize(prevImage1, P1, work, 0, 0, cv::INTER_CUBIC);
    // Compared at working size, so that motion and previous match pixel by pixel.
    motion = colourChange(I1, P1);
  }

  std::vector<cv::Mat> channels0, channels1;
  cv::split(I0, channels0);
  cv::split(I1, channels1);
  cv::Mat grey8;
  // grey8 serves both images in turn; unitFloat has copied the first one out before the second
  // conversion overwrites it.
  cv::cvtColor(I0, grey8, cv::COLOR_BGRA2GRAY);
  cv::Mat grey0 = unitFloat(grey8);
  cv::cvtColor(I1, grey8, cv::COLOR_BGRA2GRAY);
  cv::Mat grey1 = unitFloat(grey8);
  const cv::Mat alpha0 = unitFloat(channels0[3]);
  const cv::Mat alpha1 = unitFloat(channels1[3]);
  cv::GaussianBlur(grey0, grey0, cv::Size(5, 5), 0.25);
  cv::GaussianBlur(grey1, grey1, cv::Size(5, 5), 0.25);

  // All pyramids start at the working size and shrink with the same rounding, so a level index
  // stands for the same size in each of them.
  const std::vector<cv::Mat> grey0Pyr = buildLevelPyramid(grey0);
  const std::vector<cv::Mat> grey1Pyr = buildLevelPyramid(grey1);
  const std::vector<cv::Mat> alpha0Pyr = buildLevelPyramid(alpha0);
  const std::vector<cv::Mat> alpha1Pyr = buildLevelPyramid(alpha1);
  std::vector<cv::Mat> previousPyr, motionPyr;
  if (usesPrevious) {
    // Level 0 shares its pixels with previous and already has the right vector length, which is
    // why the rescaling below starts at level 1.
    previousPyr = buildLevelPyramid(previous);
    motionPyr = buildLevelPyramid(motion);
    // Vectors in pixels of each level.
    for (size_t i = 1; i < previousPyr.size(); ++i)
      scaleInPlace(previousPyr[i], static_cast<float>(previousPyr[i].rows) /
                                       static_cast<float>(previousPyr[0].rows));
  }

  // Starts without data, which refineLevel takes as the sign that it is working on the coarsest
  // level.
  cv::Mat field;
  for (int level = static_cast<int>(grey0Pyr.size()) - 1; level >= 0; --level) {
    refineLevel(grey0Pyr[level], grey1Pyr[level], alpha0Pyr[level], alpha1Pyr[level], field,
                directionHint);
    // Mixed in after refining, so the observer sees the blended field and the next finer level
    // starts from it.
    if (usesPrevious) blendPrevious(previousPyr[level], motionPyr[level], field);
    if (observer) observer(level, field);
    if (level > 0) {
      cv::Mat finer;
      cv::resize(field, finer, grey0Pyr[level - 1].size(), 0, 0, cv::INTER_CUBIC);
      // At levelScale 0.5, a vector of 3 pixels covers 6 pixels on the next finer level.
      scaleInPlace(finer, 1.0f / levelScale);
      field = finer;
    }
  }

  cv::Mat full;
  cv::resize(field, full, rgba0byte.size(), 0, 0, cv::INTER_LINEAR);
  scaleInPlace(full, 1.0f / workScale);
  cv::GaussianBlur(full, full, cv::Size(3, 3), 1.0);
  // Assigned last, so flow keeps its old contents if a step above throws, and it may be the same
  // Mat as prevFlow.
  flow = full;
}

// Level 0 is the image itself, sharing its pixels, so there is at least one level. Sizes are
// rounded to the nearest pixel and the chain ends before a side drops below 25: at levelScale 0.8,
// a side of 30 would give 24, so no level is added. The cap of 1000 ends the loop when rounding
// stops the shrinking, as with 40 * 0.99, which rounds back to 40.
template <int V, int S>
std::vector<cv::Mat> PixFlow<V, S>::buildLevelPyramid(const cv::Mat& image) const {
  std::vector<cv::Mat> pyramid{image};
  while (pyramid.size() < 1000) {
    // This reference holds only until push_back, which may move the vector's storage.
    const cv::Mat& last = pyramid.back();
    const int h = static_cast<int>(static_cast<float>(last.rows) * levelScale + 0.5f);
    const int w = static_cast<int>(static_cast<float>(last.cols) * levelScale + 0.5f);
    if (h < 25 || w < 25) break;
    cv::Mat next;
    cv::resize(last, next, cv::Size(w, h), 0, 0, cv::INTER_LINEAR);
    pyramid.push_back(next);
  }
  return pyramid;
}

// Improves the flow of one level in place. An empty flow is replaced by zero vectors or by the
// result of the patch search; any other must already have the size of this level, which the resize
// in the level loop provides.
template <int V, int S>
void PixFlow<V, S>::refineLevel(const cv::Mat& grey0, const cv::Mat& grey1, const cv::Mat& alpha0,
                                const cv::Mat& alpha1, cv::Mat& flow, int directionHint) const {
  CV_Assert(grey0.type() == CV_32F && grey0.cols >= 2 && grey0.rows >= 2);
  CV_Assert(grey1.type() == CV_32F && alpha0.type() == CV_32F && alpha1.type() == CV_32F);
  CV_Assert(grey1.size() == grey0.size() && alpha0.size() == grey0.size() &&
            alpha1.size() == grey0.size());
  LevelGradients level;
  level.grey0 = pixflow_detail::gradients(grey0);
  level.grey1 = pixflow_detail::gradients(grey1);

  // S is only tested against 0 here; its size plays no part. A directionHint of 0 also skips the
  // search.
  if (flow.empty()) {
    flow = cv::Mat::zeros(grey0.size(), CV_32FC2);
    if (S != 0 && directionHint != 0)
      searchCoarseLevel(grey0, grey1, alpha0, alpha1, flow, directionHint);
  }
  CV_Assert(flow.type() == CV_32FC2 && flow.size() == grey0.size());

  // One smooth field serves both sweeps.
  cv::Mat blurred;
  cv::GaussianBlur(flow, blurred, cv::Size(15, 15), 8);

  // Each sweep hands vectors on in one direction only, the first towards the lower right and the
  // second towards the upper left, so both are needed for a good vector to reach all sides.
  sweep(level, alpha0, alpha1, blurred, flow, true);
  // Removes lone outliers before the next sweep can spread them. An aperture of 5 is the largest
  // that medianBlur takes for float data.
  cv::medianBlur(flow, flow, 5);
  sweep(level, alpha0, alpha1, blurred, flow, false);
  cv::medianBlur(flow, flow, 5);
  diffuseLowAlphaFlow(alpha0, alpha1, flow);
}

// Works in place: a pixel tries the vectors its two visited neighbours have just received, so a
// good vector can cross the whole image in one sweep. Forward visits from the top left and looks
// left and up; backward does the reverse.
template <int V, int S>
void PixFlow<V, S>::sweep(const LevelGradients& level, const cv::Mat& alpha0, const cv::Mat& alpha1,
                          const cv::Mat& blurred, cv::Mat& flow, bool forward) const {
  const int W = flow.cols, H = flow.rows;
  const int step = forward ? -1 : 1;  // towards the neighbours already visited
  for (int i = 0; i < H; ++i) {
    const int y = forward ? i : H - 1 - i;
    const float* a0 = alpha0.ptr<float>(y);
    const float* a1 = alpha1.ptr<float>(y);
    cv::Vec2f* row = flow.ptr<cv::Vec2f>(y);
    const int ny = y + step;
    // Null for the first row visited, which has no visited row beside it.
    const cv::Vec2f* neighbourRow = (ny >= 0 && ny < H) ? flow.ptr<cv::Vec2f>(ny) : nullptr;
    for (int j = 0; j < W; ++j) {
      const int x = forward ? j : W - 1 - j;
      // Both images must be nearly opaque at this position. Skipped pixels keep their vector, yet
      // still offer it to their neighbours.
      if (a0[x] <= 0.9f || a1[x] <= 0.9f) continue;
      cv::Vec2f& f = row[x];
      float best = flowCost(level, x, y, f[0], f[1], blurred);
      // Strictly cheaper only: ties keep the pixel's own vector.
      const int nx = x + step;
      if (nx >= 0 && nx < W) {
        const cv::Vec2f candidate = row[nx];
        const float c = flowCost(level, x, y, candidate[0], candidate[1], blurred);
        if (best > c) {
          f = candidate;
          best = c;
        }
      }
      if (neighbourRow) {
        const cv::Vec2f candidate = neighbourRow[x];
        const float c = flowCost(level, x, y, candidate[0], candidate[1], blurred);
        if (best > c) {
          f = candidate;
          best = c;
        }
      }
      // best must be the cost of f as it now stands, because costGradient takes it as the base of
      // its differences. The step that follows can reach fractional vectors that no neighbour
      // holds.
      const cv::Vec2f g = costGradient(level, x, y, f[0], f[1], blurred, best);
      f[0] -= descentStep * g[0];
      f[1] -= descentStep * g[1];
    }
  }
}

// Gives each nearly opaque pixel a whole-pixel start vector by comparing the patch around it with
// patches of the second image. Hints 1 and 3 search up to 5 pixels towards larger and smaller x,
// hints 2 and 4 towards larger and smaller y, with one pixel of play across. With another hint the
// window is empty and the vectors stay 0.
template <int V, int S>
void PixFlow<V, S>::searchCoarseLevel(const cv::Mat& grey0, const cv::Mat& grey1,
                                      const cv::Mat& alpha0, const cv::Mat& alpha1, cv::Mat& flow,
                                      int directionHint) const {
  // Cloned because the scaling is done in place and grey1 is still the caller's. The brightness
  // has to be matched since patchCost compares grey values directly.
  cv::Mat grey1s = grey1.clone();
  pixflow_detail::scaleInPlace(grey1s, brightnessRatio(grey0, alpha0, grey1, alpha1));

  // Window on the hinted side: first offset and count, horizontally and vertically.
  int x0 = 0, nx = 0, y0 = 0, ny = 0;
  switch (directionHint) {
    case 1:
      x0 = 0, nx = 6, y0 = -1, ny = 3;
      break;
    case 2:
      x0 = -1, nx = 3, y0 = 0, ny = 6;
      break;
    case 3:
      x0 = -5, nx = 6, y0 = -1, ny = 3;
      break;
    case 4:
      x0 = -1, nx = 3, y0 = -5, ny = 6;
      break;
    default:
      break;
  }

  const int W = grey0.cols, H = grey0.rows;
  for (int y = 0; y < H; ++y) {
    const float* a0 = alpha0.ptr<float>(y);
    cv::Vec2f* f = flow.ptr<cv::Vec2f>(y);
    for (int x = 0; x < W; ++x) {
      if (!(a0[x] > 0.9f)) continue;
      // Staying put gets a head start over any displacement.
      float best = 0.8f * patchCost(grey0, alpha0, grey1s, alpha1, x, y, x, y);
      int bx = x, by = y;
      for (int dy = y0; dy < y0 + ny; ++dy) {
        for (int dx = x0; dx < x0 + nx; ++dx) {
          const int xs = x + dx, ys = y + dy;
          if (xs < 0 || xs >= W || ys < 0 || ys >= H) continue;
          const float c = patchCost(grey0, alpha0, grey1s, alpha1, x, y, xs, ys);
          // If staying put costs 1.0, best starts at 0.8 and a displaced patch must cost less than
          // that. Among equal costs, the first in scan order wins.
          if (best > c) {
            best = c;
            bx = xs;
            by = ys;
          }
        }
      }
      f[x] = cv::Vec2f(static_cast<float>(bx - x), static_cast<float>(by - y));
    }
  }
}

// Cost of moving pixel (x, y) by (u, v): the distance between the two gradients, plus the distance
// from the smoothed field, plus a pull towards zero. Comparing gradients instead of grey values
// makes a constant brightness offset between the images drop out.
template <int V, int S>
inline float PixFlow<V, S>::flowCost(const LevelGradients& level, int x, int y, float u, float v,
                                     const cv::Mat& blurred) const {
  float s1[2];
  pixflow_detail::bilinear<2>(level.grey1, static_cast<float>(x) + u, static_cast<float>(y) + v,
                              s1);
  const cv::Vec2f g0 = level.grey0.ptr<cv::Vec2f>(y)[x];
  const float dx = g0[0] - s1[0];
  const float dy = g0[1] - s1[1];
  const float data = std::sqrt(dx * dx + dy * dy);

  const cv::Vec2f b = blurred.ptr<cv::Vec2f>(y)[x];
  const float du = u - b[0], dv = v - b[1];
  const float smooth = smoothnessWeight * std::sqrt(du * du + dv * dv);

  // Dividing by the width makes the pull depend on the share of the image crossed: 2 pixels on a
  // level 100 wide weigh as much as 20 on one 1000 wide. The vertical part is divided by the width
  // too.
  const float width = static_cast<float>(level.grey0.cols);
  const float regular =
      verticalWeight * std::fabs(v) / width + horizontalWeight * std::fabs(u) / width;
  return data + smooth + regular;
}

// Forward differences with a step of 0.001 pixel. cost must be flowCost at exactly (u, v); passing
// it in saves a third evaluation.
template <int V, int S>
inline cv::Vec2f PixFlow<V, S>::costGradient(const LevelGradients& level, int x, int y, float u,
                                             float v, const cv::Mat& blurred, float cost) const {
  const float h = 0.001f;
  const float gx = (flowCost(level, x, y, u + h, v, blurred) - cost) / h;
  const float gy = (flowCost(level, x, y, u, v + h, blurred) - cost) / h;
  return cv::Vec2f(gx, gy);
}

// Compares the 5 x 5 patch around (x0, y0) in the first image with the one around (x1, y1) in the
// second. Pixels outside the first image are skipped, while their partners in the second are
// clamped to its edge, so the number of compared pixels depends on (x0, y0) alone.
template <int V, int S>
float PixFlow<V, S>::patchCost(const cv::Mat& grey0, const cv::Mat& alpha0, const cv::Mat& grey1s,
                               const cv::Mat& alpha1, int x0, int y0, int x1, int y1) {
  const int W = grey0.cols, H = grey0.rows;
  float diff = 0.0f, shared = 0.0f;
  for (int k = -2; k <= 2; ++k) {
    const int py = y0 + k;
    if (py < 0 || py >= H) continue;
    const int qy = std::clamp(y1 + k, 0, H - 1);
    const float* g0 = grey0.ptr<float>(py);
    const float* a0 = alpha0.ptr<float>(py);
    const float* g1 = grey1s.ptr<float>(qy);
    const float* a1 = alpha1.ptr<float>(qy);
    for (int m = -2; m <= 2; ++m) {
      const int px = x0 + m;
      if (px < 0 || px >= W) continue;
      const int qx = std::clamp(x1 + m, 0, W - 1);
      diff += std::fabs(g0[px] - g1[qx]);
      shared += a0[px] * a1[qx];
    }
  }
  const float dx = static_cast<float>(x1 - x0), dy = static_cast<float>(y1 - y0);
  // Dividing by the shared alpha makes patches with little common opaque area dearer. A
  // displacement of (3, 4) is 5 pixels long and doubles the cost.
  return (diff / shared) * (1.0f + std::sqrt(dx * dx + dy * dy) / 5.0f);
}

// Factor that brings the second image to the brightness of the first, each pixel weighted by the
// product of both alphas. Weighted sums of 60 and 50 give 1.2.
template <int V, int S>
float PixFlow<V, S>::brightnessRatio(const cv::Mat& grey0, const cv::Mat& alpha0,
                                     const cv::Mat& grey1, const cv::Mat& alpha1) {
  pixflow_detail::checkSameSize(grey0, grey1);
  float sum0 = 0.0f, sum1 = 0.0f;
  for (int y = 0; y < grey0.rows; ++y) {
    const float* g0 = grey0.ptr<float>(y);
    const float* g1 = grey1.ptr<float>(y);
    const float* a0 = alpha0.ptr<float>(y);
    const float* a1 = alpha1.ptr<float>(y);
    for (int x = 0; x < grey0.cols; ++x) {
      const float a = a0[x] * a1[x];
      sum0 += a * g0[x];
      sum1 += a * g1[x];
    }
  }
  return sum0 / sum1;
}

// Mixes each vector with a blurred copy of the field by the product p of both alphas. Fully opaque
// pixels keep their own vector, pixels transparent in either image take the blurred one, and
// alphas of 0.5 and 1 give half of each.
template <int V, int S>
void PixFlow<V, S>::diffuseLowAlphaFlow(const cv::Mat& alpha0, const cv::Mat& alpha1,
                                        cv::Mat& flow) {
  cv::Mat smooth;
  cv::GaussianBlur(flow, smooth, cv::Size(15, 15), 8);
  for (int y = 0; y < flow.rows; ++y) {
    const float* a0 = alpha0.ptr<float>(y);
    const float* a1 = alpha1.ptr<float>(y);
    const cv::Vec2f* g = smooth.ptr<cv::Vec2f>(y);
    cv::Vec2f* f = flow.ptr<cv::Vec2f>(y);
    for (int x = 0; x < flow.cols; ++x) {
      const float p = a0[x] * a1[x];
      for (int c = 0; c < 2; ++c) f[x][c] = p * f[x][c] + (1.0f - p) * g[x][c];
    }
  }
}

// One-channel form of the bilinear lookup, with the same clamping; m must be a float map of at
// least 2 x 2.
template <int V, int S>
float PixFlow<V, S>::sampleBilinear(const cv::Mat& m, float x, float y) {
  float out;
  pixflow_detail::bilinear<1>(m, x, y, &out);
  return out;
}

}  // namespace surround360::optical_flow
