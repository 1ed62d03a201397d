/*
 * Cuts a region by filling the arc capacities of a GridMaxFlow, tying seed pixels to its two
 * terminals, solving it and writing the source side out as labels. The arcs are priced either by
 * colour, through SeamEdgeCost, or by a distance map of the common coverage. One parallel pass
 * fills arcs and coverage labels. The seeds must wait for that pass, because the choice between
 * coverage seeds and border seeds needs to know what the whole region holds.
 */
#include "render/seams/graph_cut_h_version.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <vigra/numerictraits.hxx>

#include "render/seams/chamfer.h"
#include "render/seams/grid_maxflow.h"

namespace VQ::Render {

template <class T>
void SeamEdgeCost(RgbConstIterator<T> aUpperLeft, RgbConstIterator<T> aLowerRight,
                  RgbConstIterator<T> b, MaskConstIterator<T> maskA, MaskConstIterator<T> maskB,
                  int px, int py, int qx, int qy, int32_t& cost) {
  const int w = aLowerRight.x - aUpperLeft.x;
  // Side strips: a seam there would run along the region's own border.
  const int strip = static_cast<int>(w * 0.01);
  // The right side is measured from w, not from the last column: with w = 250 the strip is 2,
  // which takes in columns 0 and 1 on the left and column 249 on the right. Below a width of 100
  // the strip is 0 and the test never holds.
  if (std::abs(px) < strip || std::abs(px - w) < strip || std::abs(qx) < strip ||
      std::abs(qx - w) < strip) {
    cost = GridMaxFlow::kInfiniteCapacity;
    return;
  }
  static const RgbGains kUnit{1.0f, 1.0f, 1.0f};
  SeamPairCost<T>(aUpperLeft, aLowerRight, b, maskA, maskB, px, py, qx, qy, kUnit, kUnit, cost);
}

template <class T>
void GraphCutSeamHVersion(RgbConstIterator<T> aUpperLeft, RgbConstIterator<T> aLowerRight,
                          RgbConstIterator<T> b, MaskConstIterator<T> maskA,
                          MaskConstIterator<T> maskB, MaskIterator<T> labels, int graphCutOption,
                          int /*panoWidth*/) {
  const int w = aLowerRight.x - aUpperLeft.x;
  const int h = aLowerRight.y - aUpperLeft.y;
  // Returns before the grid is built, so an empty range leaves the labels untouched.
  if (w <= 0 || h <= 0) return;
  const T full = vigra::NumericTraits<T>::max();
  const std::size_t n = std::size_t(w) * std::size_t(h);

  const bool weighted = graphCutOption == 1;
  std::vector<float> weight;
  if (weighted) {
    std::vector<int32_t> common(n);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        common[std::size_t(y) * w + x] = (maskA(x, y) == full && maskB(x, y) == full) ? 1 : 0;
    weight.resize(n);
    NormalizedChamferDistance(common.data(), weight.data(), w, h);
    const float diag = std::sqrt(float(w) * float(w) + float(h) * float(h));
    // Turns distance into cost: with w = 300 and h = 400 diag is 500, so a value of 0 costs 500,
    // 0.25 costs 375 and 1 costs nothing.
    for (float& v : weight) v = diag - diag * v;
  }

  GridMaxFlow grid(w, h);
  // 1: only photo A covers the pixel, 2: only photo B, 0 otherwise (also for mask values
  // between 0 and full).
  std::vector<uint8_t> label(n, 0);
  bool anyA = false, anyB = false;
  // The weighted cost is the mean of both pixels' weights, cut to a whole number: 375 and 372 give
  // 373. It bypasses SeamEdgeCost, and with it the side strips.
  auto cost = [&](int px, int py, int qx, int qy) {
    if (weighted)
      return int32_t((weight[std::size_t(py) * w + px] + weight[std::size_t(qy) * w + qx]) * 0.5f);
    int32_t c = 0;
    SeamEdgeCost<T>(aUpperLeft, aLowerRight, b, maskA, maskB, px, py, qx, qy, c);
    return c;
  };
  // Row y writes its own nodes' right, left and down arcs and the up arcs of row y + 1; the
  // last row and column have no arcs of their own.
#pragma omp parallel for schedule(static) reduction(|| : anyA, anyB)
  for (int y = 0; y < h; ++y) {
    if (y + 1 < h) {
      for (int x = 0; x + 1 < w; ++x) {
        const int32_t i = grid.NodeIndex(x, y);
        const int32_t c = cost(x, y, x + 1, y);
        // Both directions of an edge get the same capacity, so a seam costs the same whichever
        // photo lies on which side of it.
        grid.capRight[i] = c;
        grid.capLeft[grid.NodeIndex(x + 1, y)] = c;
        const int32_t c2 = cost(x, y, x, y + 1);
        grid.capDown[i] = c2;
        grid.capUp[grid.NodeIndex(x, y + 1)] = c2;
      }
    }
    for (int x = 0; x < w; ++x) {
      const T ma = maskA(x, y), mb = maskB(x, y);
      uint8_t l = 0;
      if (ma == full && mb == 0)
        l = 1;
      else if (mb == full && ma == 0)
        l = 2;
      label[std::size_t(y) * w + x] = l;
      anyA = anyA || l == 1;
      anyB = anyB || l == 2;
    }
  }
  // Assigning an empty vector gives the storage back before the solve; clear() would keep it.
  weight = std::vector<float>();

  // Queued in row order from this thread: the seeds' order decides among equally cheap cuts.
  auto tie = [&grid](int x, int y, uint8_t tree) {
    grid.TieToTerminal(grid.NodeIndex(x, y), tree);
  };
  if (anyA && anyB) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t l = label[std::size_t(y) * w + x];
        if (l == 1)
          tie(x, y, GridMaxFlow::kSourceTree);
        else if (l == 2)
          tie(x, y, GridMaxFlow::kSinkTree);
      }
  } else {
    // Keep the columns after the rows: the corners are tied twice, and the later tie is the one
    // meant to count.
    for (int x = 0; x < w; ++x) tie(x, 0, GridMaxFlow::kSourceTree);
    for (int x = 0; x < w; ++x) tie(x, h - 1, GridMaxFlow::kSinkTree);
    for (int y = 0; y < h; ++y) {
      tie(0, y, GridMaxFlow::kSourceTree);
      tie(w - 1, y, GridMaxFlow::kSinkTree);
    }
  }
  label = std::vector<uint8_t>();

  grid.Solve();

#pragma omp parallel for schedule(static)
  // Only full values are written, so the caller must hand in labels already cleared wherever old
  // values would mislead.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (grid.GetSegment(grid.NodeIndex(x, y)) == 0) labels(x, y) = full;
}

// The empty first argument makes these the definitions that the header's extern lines refer to;
// another sample type needs a line in both places.
VQ_GRAPH_CUT_H_INSTANCES(, vigra::UInt8)
VQ_GRAPH_CUT_H_INSTANCES(, vigra::UInt16)

}  // namespace VQ::Render
