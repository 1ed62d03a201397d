#pragma once
// A plain max-flow solver (Edmonds-Karp, 64-bit capacities) that the tests of the seam solvers
// compare against, and seeded random grid problems both seam solvers can load.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace VQ::Test::MaxFlow {

struct Edge {
  int from, to;
  int64_t capacity;
};

// Maximum flow from `source` to `sink` over directed edges between nodes 0 .. nodes - 1.
inline int64_t ReferenceMaxFlow(int nodes, int source, int sink, const std::vector<Edge>& edges) {
  struct Arc {
    int to;
    int64_t cap;
    int rev;
  };
  std::vector<std::vector<Arc>> g(static_cast<std::size_t>(nodes));
  for (const Edge& e : edges) {
    if (e.capacity <= 0) continue;
    auto& a = g[std::size_t(e.from)];
    auto& b = g[std::size_t(e.to)];
    a.push_back({e.to, e.capacity, int(b.size())});
    b.push_back({e.from, 0, int(a.size()) - 1});
  }
  int64_t flow = 0;
  for (;;) {
    std::vector<std::pair<int, int>> prev(std::size_t(nodes), {-1, -1});
    std::deque<int> queue{source};
    prev[std::size_t(source)] = {source, -1};
    while (!queue.empty() && prev[std::size_t(sink)].first < 0) {
      const int u = queue.front();
      queue.pop_front();
      for (int e = 0; e < int(g[std::size_t(u)].size()); ++e) {
        const Arc& a = g[std::size_t(u)][std::size_t(e)];
        if (a.cap > 0 && prev[std::size_t(a.to)].first < 0) {
          prev[std::size_t(a.to)] = {u, e};
          queue.push_back(a.to);
        }
      }
    }
    if (prev[std::size_t(sink)].first < 0) return flow;
    int64_t m = std::numeric_limits<int64_t>::max();
    for (int v = sink; v != source; v = prev[std::size_t(v)].first)
      m = std::min(m, g[std::size_t(prev[std::size_t(v)].first)]
                       [std::size_t(prev[std::size_t(v)].second)].cap);
    for (int v = sink; v != source; v = prev[std::size_t(v)].first) {
      Arc& a = g[std::size_t(prev[std::size_t(v)].first)][std::size_t(prev[std::size_t(v)].second)];
      a.cap -= m;
      g[std::size_t(v)][std::size_t(a.rev)].cap += m;
    }
    flow += m;
  }
}

// Offsets of the grid directions 0 right, 1 down, 2 up, 3 left.
constexpr int kDx[4] = {1, 0, 0, -1};
constexpr int kDy[4] = {0, 1, -1, 0};

// A 4-connected grid problem in plain arrays: arc capacity per pixel and direction, terminal
// capacities per pixel.
struct GridProblem {
  int w = 0, h = 0;
  std::vector<int32_t> arc;  // (y * w + x) * 4 + d
  std::vector<int32_t> source, sink;
  int32_t Arc(int x, int y, int d) const { return arc[std::size_t((y * w + x) * 4 + d)]; }

  // Pixels are nodes y * w + x; the source and sink follow them.
  std::vector<Edge> Edges() const {
    std::vector<Edge> edges;
    const int s = w * h, t = w * h + 1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int i = y * w + x;
        for (int d = 0; d < 4; ++d)
          if (Arc(x, y, d) > 0) edges.push_back({i, (y + kDy[d]) * w + x + kDx[d], Arc(x, y, d)});
        edges.push_back({s, i, source[std::size_t(i)]});
        edges.push_back({i, t, sink[std::size_t(i)]});
      }
    return edges;
  }
  int64_t ReferenceFlow() const { return ReferenceMaxFlow(w * h + 2, w * h, w * h + 1, Edges()); }

  // Capacity of the cut that puts the pixels with sinkSide(x, y) on the sink side.
  template <class SinkSide>
  int64_t CutCapacity(const SinkSide& sinkSide) const {
    int64_t cut = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t i = std::size_t(y * w + x);
        if (sinkSide(x, y)) {
          cut += source[i];
          continue;
        }
        cut += sink[i];
        for (int d = 0; d < 4; ++d)
          if (Arc(x, y, d) > 0 && sinkSide(x + kDx[d], y + kDy[d])) cut += Arc(x, y, d);
      }
    return cut;
  }
};

// Random arcs (a fifth of them 0) and terminals (source, sink, both or none); with `infinite`
// some arcs and source links are 2^31 - 1.
inline GridProblem RandomGridProblem(int w, int h, uint32_t seed, bool infinite,
                                     int maxArc = 30, int maxTerminal = 60) {
  constexpr int32_t kInf = std::numeric_limits<int32_t>::max();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> cap(0, maxArc), terminal(0, maxTerminal), pick(0, 9);
  GridProblem p;
  p.w = w;
  p.h = h;
  p.arc.assign(std::size_t(w * h * 4), 0);
  p.source.assign(std::size_t(w * h), 0);
  p.sink.assign(std::size_t(w * h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      for (int d = 0; d < 4; ++d) {
        const int nx = x + kDx[d], ny = y + kDy[d];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        int32_t c = pick(rng) < 2 ? 0 : cap(rng);
        if (infinite && pick(rng) == 0) c = kInf;
        p.arc[std::size_t((y * w + x) * 4 + d)] = c;
      }
      const std::size_t i = std::size_t(y * w + x);
      const int kind = pick(rng);
      if (kind < 3)
        p.source[i] = terminal(rng);
      else if (kind < 6)
        p.sink[i] = terminal(rng);
      else if (kind == 6)
        p.source[i] = p.sink[i] = terminal(rng);
      if (infinite && kind == 9) p.source[i] = kInf;
    }
  return p;
}

}  // namespace VQ::Test::MaxFlow
