/*
 * Finds the seam between two overlapping photos as a minimum cut through a grid graph with one
 * node per pixel of the region. BuildSeamGraph ties nodes to the source (photo A) or the sink
 * (photo B) and prices the links between neighbours by how much the photos differ there.
 * GraphCutSeamCVersion checks the region, builds the graph, runs the flow and marks the source
 * side in labels. Right and bottom are inclusive, and node numbers run row by row from 0 within
 * the region.
 */
#include "render/seams/graph_cut_c_version.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include <vigra/numerictraits.hxx>

namespace VQ::Render {

namespace {

constexpr int32_t kInf = NodeListMaxFlow::kInfiniteCapacity;

// Squared RGB distance: up to 3 * 65535^2 for 16-bit photos, which needs 64 bits.
template <class T>
int64_t SquaredDifference(const vigra::RGBValue<T>& p, const vigra::RGBValue<T>& q) {
  int64_t d = 0;
  for (int c = 0; c < 3; ++c) {
    const int64_t e = int64_t(p[c]) - int64_t(q[c]);
    d += e * e;
  }
  return d;
}

// The 1 gives even identical pixels a cost, so among equally good paths the cut takes the shorter
// one. Differences 12 and 7 give 20. In 8 bits the largest sum is 2 * 195075 + 1 = 390151, but
// 16-bit sums can exceed 32 bits and are clamped to kInf.
inline int32_t EdgeCapacity(int64_t dp, int64_t dq) {
  const int64_t c = dp + dq + 1;
  return c >= kInf ? kInf : int32_t(c);
}

template <class Image>
bool Holds(const Image& img, int left, int top, int right, int bottom) {
  return left >= 0 && top >= 0 && right < img.width() && bottom < img.height();
}

}  // namespace

template <class T>
int BuildSeamGraph(const vigra::BasicImage<vigra::RGBValue<T>>& a,
                   const vigra::BasicImage<vigra::RGBValue<T>>& b,
                   const vigra::BasicImage<T>& maskA, const vigra::BasicImage<T>& maskB,
                   NodeListMaxFlow& graph, int left, int top, int right, int bottom) {
  const int w = right - left + 1, h = bottom - top + 1;
  if (w <= 0 || h <= 0) return 0;
  const std::size_t n = std::size_t(w) * std::size_t(h);
  // Nodes are addressed below as y * w + x, so the graph has to arrive without nodes.
  for (std::size_t v = 0; v < n; ++v) graph.AddNode();

  // 1: only photo A covers the pixel, 2: only photo B, 0: both or neither.
  std::vector<uint8_t> label(n, 0);
  std::vector<int64_t> diff(n, 0);
  long onlyA = 0, onlyB = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t v = std::size_t(y) * w + x;
      // Any non-zero mask value counts as covered here, not just the full one.
      const bool inA = maskA(left + x, top + y) != 0, inB = maskB(left + x, top + y) != 0;
      if (inA && !inB) {
        label[v] = 1;
        ++onlyA;
      } else if (!inA && inB) {
        label[v] = 2;
        ++onlyB;
      }
      diff[v] = SquaredDifference(a(left + x, top + y), b(left + x, top + y));
    }

  // With exclusive pixels on both sides, these are pinned to their photo by infinite links, and
  // the cut is free to run through the rest.
  if (onlyA > 0 && onlyB > 0) {
    for (std::size_t v = 0; v < n; ++v) {
      const int32_t i = int32_t(v);
      if (label[v] == 1)
        graph.AddTerminalWeights(i, kInf, 0);
      else if (label[v] == 2)
        graph.AddTerminalWeights(i, 0, kInf);
      else
        graph.AddTerminalWeights(i, 0, 0);
    }
  } else {
    // One photo has no pixel of its own: the border decides the sides. The saturating sums
    // leave the top-left corner with the source, the bottom-right with the sink and the two
    // other corners, tied to both, with no terminal link.
    for (std::size_t v = 0; v < n; ++v) graph.AddTerminalWeights(int32_t(v), 0, 0);
    // For a 4 x 3 region the top row is nodes 0..3 and the bottom row 8..11. Node 0 gets the
    // source twice and node 11 the sink twice, while 3 and 8 get one of each.
    for (int x = 0; x < w; ++x) graph.AddTerminalWeights(x, kInf, 0);
    for (int x = 0; x < w; ++x) graph.AddTerminalWeights((h - 1) * w + x, 0, kInf);
    for (int y = 0; y < h; ++y) {
      graph.AddTerminalWeights(y * w, kInf, 0);
      graph.AddTerminalWeights(y * w + w - 1, 0, kInf);
    }
  }

  // Each pixel but those of the last row and column owns its right and its lower edge.
  for (int y = 0; y + 1 < h; ++y)
    for (int x = 0; x + 1 < w; ++x) {
      const int X = left + x, Y = top + y;
      const int32_t v = y * w + x;
      const bool finite = maskB(X, Y) != 0 && maskB(X + 1, Y) != 0 && maskB(X, Y + 1) != 0 &&
                          maskA(X, Y + 1) != 0;
      if (finite) {
        // The same capacity goes both ways, so the cost of a cut does not depend on which side of
        // the edge falls to photo A.
        const int64_t d = diff[std::size_t(v)];
        const int32_t c = EdgeCapacity(d, diff[std::size_t(v + 1)]);
        graph.AddEdges(v, v + 1, c, c);
        const int32_t c2 = EdgeCapacity(d, diff[std::size_t(v + w)]);
        graph.AddEdges(v, v + w, c2, c2);
      } else {
        // Infinite capacity keeps the seam away from these edges as long as a finite cut exists.
        graph.AddEdges(v, v + 1, kInf, kInf);
        graph.AddEdges(v, v + w, kInf, kInf);
      }
    }
  return 0;
}

template <class T>
int GraphCutSeamCVersion(const vigra::BasicImage<vigra::RGBValue<T>>& a,
                         const vigra::BasicImage<vigra::RGBValue<T>>& b,
                         const vigra::BasicImage<T>& maskA, const vigra::BasicImage<T>& maskB,
                         vigra::BasicImage<T>& labels, int left, int top, int right, int bottom) {
  const int w = right - left + 1, h = bottom - top + 1;
  if (w <= 0 || h <= 0) return 0;
  // BuildSeamGraph does not test the region itself, so a direct caller of it must keep the region
  // inside all four images.
  if (!Holds(a, left, top, right, bottom) || !Holds(b, left, top, right, bottom) ||
      !Holds(maskA, left, top, right, bottom) || !Holds(maskB, left, top, right, bottom) ||
      !Holds(labels, left, top, right, bottom))
    throw std::invalid_argument("GraphCutSeamCVersion: the region leaves the images");

  NodeListMaxFlow graph;
  // Matches what the builder adds: a 4 x 3 region has 12 nodes and 2 * 3 * 2 = 12 AddEdges calls.
  graph.Reserve(std::size_t(w) * std::size_t(h), 2 * std::size_t(w - 1) * std::size_t(h - 1));
  BuildSeamGraph<T>(a, b, maskA, maskB, graph, left, top, right, bottom);
  // The segments queried below exist only after the flow has run.
  graph.MaxFlow();

  // Only source-side pixels are written; the others keep what labels held before, so the caller
  // decides their value. Each thread writes its own rows.
  const T full = vigra::NumericTraits<T>::max();
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (graph.InSourceSegment(y * w + x)) labels(left + x, top + y) = full;
  return 0;
}

VQ_GRAPH_CUT_C_INSTANCES(, vigra::UInt8)
VQ_GRAPH_CUT_C_INSTANCES(, vigra::UInt16)

}  // namespace VQ::Render
