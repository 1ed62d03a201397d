#include "render/seams/seam_graph_cut.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <vigra/numerictraits.hxx>

#include "render/seams/grid_maxflow.h"

namespace VQ::Render {

namespace {

// A gain-corrected channel value, truncated and limited to the channel's range: a gain above 1
// must not wrap a bright value round to a dark one.
template <class T>
int GainedChannel(T v, float gain) {
  const float g = float(v) * gain;
  const float full = float(vigra::NumericTraits<T>::max());
  if (!(g > 0.0f)) return 0;
  if (g >= full) return int(vigra::NumericTraits<T>::max());
  return int(g);
}

template <class T>
int32_t PixelDifference(const vigra::RGBValue<T>& a, const vigra::RGBValue<T>& b,
                        const RgbGains& gainsA, const RgbGains& gainsB) {
  float e[3];
  for (int c = 0; c < 3; ++c)
    e[c] = float(std::abs(GainedChannel(a[c], gainsA[c]) - GainedChannel(b[c], gainsB[c])));
  float d = e[0] * 0.299f + e[1] * 0.587f;
  d = d + e[2] * 0.114f;
  return int32_t(d);
}

}  // namespace

template <class T>
void SeamPairCost(RgbConstIterator<T> aUpperLeft, RgbConstIterator<T> aLowerRight,
                  RgbConstIterator<T> b, MaskConstIterator<T> maskA, MaskConstIterator<T> maskB,
                  int x1, int y1, int x2, int y2, const RgbGains& gainsA, const RgbGains& gainsB,
                  int32_t& cost) {
  cost = 0;
  const int w = aLowerRight.x - aUpperLeft.x;
  const int h = aLowerRight.y - aUpperLeft.y;
  if (w <= 0 || h <= 0) return;
  const int px = std::clamp(x1, 0, w - 1), py = std::clamp(y1, 0, h - 1);
  const int qx = std::clamp(x2, 0, w - 1), qy = std::clamp(y2, 0, h - 1);
  auto counts = [&](int x, int y) { return maskA(x, y) != 0 && maskB(x, y) != 0; };
  if (!counts(px, py) || !counts(qx, qy)) {
    cost = GridMaxFlow::kInfiniteCapacity;
    return;
  }
  cost = PixelDifference(aUpperLeft(qx, qy), b(qx, qy), gainsA, gainsB) + 1 +
         PixelDifference(aUpperLeft(px, py), b(px, py), gainsA, gainsB);
}

template <class T>
void GraphCutSeamWithOrder(RgbConstIterator<T> aUpperLeft, RgbConstIterator<T> aLowerRight,
                           RgbConstIterator<T> b, MaskConstIterator<T> maskA,
                           MaskConstIterator<T> maskB, MaskIterator<T> out,
                           const RgbGains& gainsA, const RgbGains& gainsB, int order) {
  const int w = aLowerRight.x - aUpperLeft.x;
  const int h = aLowerRight.y - aUpperLeft.y;
  if (w <= 0 || h <= 0) return;
  const T full = vigra::NumericTraits<T>::max();

  // Every edge's capacity is d(p) + 1 + d(q); d is computed once per pixel (-1: outside the
  // common coverage, so every edge there is uncuttable).
  std::vector<int32_t> diff(std::size_t(w) * std::size_t(h));
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      diff[std::size_t(y) * w + x] =
          (maskA(x, y) != 0 && maskB(x, y) != 0)
              ? PixelDifference(aUpperLeft(x, y), b(x, y), gainsA, gainsB)
              : -1;

  GridMaxFlow grid(w, h);
  auto edge = [&](int px, int py, int qx, int qy) -> int32_t {
    const int32_t dp = diff[std::size_t(py) * w + px];
    const int32_t dq = diff[std::size_t(qy) * w + qx];
    return (dp < 0 || dq < 0) ? GridMaxFlow::kInfiniteCapacity : dq + 1 + dp;
  };

  // Edges with an endpoint inside the border ring; edges along the border keep capacity 0.
  // Row y writes its own right, left and down arcs and the up arcs of row y + 1.
  if (w >= 3 && h >= 3) {
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h - 1; ++y) {
      if (y >= 1) {
        for (int x = 0; x < w - 1; ++x) {
          const int32_t c = edge(x, y, x + 1, y);
          grid.capRight[grid.NodeIndex(x, y)] = c;
          grid.capLeft[grid.NodeIndex(x + 1, y)] = c;
        }
      }
      for (int x = 1; x < w - 1; ++x) {
        const int32_t c = edge(x, y, x, y + 1);
        grid.capDown[grid.NodeIndex(x, y)] = c;
        grid.capUp[grid.NodeIndex(x, y + 1)] = c;
      }
    }
  }

  // Terminals are queued from this thread in a fixed order, so the cut found among equally
  // cheap ones does not depend on the thread count.
  auto link = [&grid](int x, int y, uint8_t tree) {
    grid.TieToTerminal(grid.NodeIndex(x, y), tree);
  };
  if (order == 0) {
    for (int y = 0; y < h; ++y) {
      link(0, y, GridMaxFlow::kSourceTree);
      link(w - 1, y, GridMaxFlow::kSinkTree);
    }
  } else {
    for (int x = 0; x < w; ++x) {
      link(x, 0, GridMaxFlow::kSourceTree);
      link(x, h - 1, GridMaxFlow::kSinkTree);
    }
  }

  grid.Solve();

#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out(x, y) = grid.GetSegment(grid.NodeIndex(x, y)) ? T(0) : full;

  if (order == 0) {
    for (int y = 0; y < h; ++y) out(0, y) = full;
    for (int y = 0; y < h; ++y) out(w - 1, y) = T(0);
  } else if (order == 1) {
    for (int x = 0; x < w; ++x) out(x, 0) = full;
    for (int x = 0; x < w; ++x) out(x, h - 1) = T(0);
  }
}

#define VQ_SEAM_GRAPH_CUT_INSTANCES(T)                                                         \
  template void SeamPairCost<T>(RgbConstIterator<T>, RgbConstIterator<T>, RgbConstIterator<T>, \
                                MaskConstIterator<T>, MaskConstIterator<T>, int, int, int, int, \
                                const RgbGains&, const RgbGains&, int32_t&);                   \
  template void GraphCutSeamWithOrder<T>(RgbConstIterator<T>, RgbConstIterator<T>,             \
                                         RgbConstIterator<T>, MaskConstIterator<T>,            \
                                         MaskConstIterator<T>, MaskIterator<T>,                \
                                         const RgbGains&, const RgbGains&, int);

VQ_SEAM_GRAPH_CUT_INSTANCES(vigra::UInt8)
VQ_SEAM_GRAPH_CUT_INSTANCES(vigra::UInt16)
#undef VQ_SEAM_GRAPH_CUT_INSTANCES

}  // namespace VQ::Render
