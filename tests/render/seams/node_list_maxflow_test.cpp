/*
 * Checks the max-flow solver for general graphs against a reference, and against the grid solver
 * on shared grid problems. A Graph keeps its own copy of the edges and terminal capacities; it
 * loads the solver, computes the expected flow and prices the cut that the solver reports, so all
 * three rest on the same data. BothSolvers does the same with a GridProblem fed to both solvers.
 * The last tests use tiny hand-made graphs to pin down arc storage, terminal sums and the side
 * given to unreached nodes. Nodes must be added before edges or terminals name them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/seams/grid_maxflow.h"
#include "render/seams/node_list_maxflow.h"
#include "tests/render/support/maxflow_reference.h"

namespace {

using VQ::Render::GridMaxFlow;
using VQ::Render::NodeListMaxFlow;
using VQ::Test::MaxFlow::Edge;
using VQ::Test::MaxFlow::GridProblem;
using VQ::Test::MaxFlow::ReferenceMaxFlow;
constexpr int32_t kInf = NodeListMaxFlow::kInfiniteCapacity;

// A general graph: edges with a capacity each way, and terminal capacities per node.
struct Graph {
  int nodes = 0;
  struct Link {
    int i, j;
    // w is the capacity from i to j, rw the one from j to i.
    int32_t w, rw;
  };
  std::vector<Link> links;
  std::vector<int32_t> source, sink;

  void Load(NodeListMaxFlow& g) const {
    // AddEdges throws for a node that does not exist yet, so all nodes come first and v equals the
    // solver's node number.
    for (int v = 0; v < nodes; ++v) g.AddNode();
    for (const Link& l : links) g.AddEdges(l.i, l.j, l.w, l.rw);
    for (int v = 0; v < nodes; ++v)
      g.AddTerminalWeights(v, source[std::size_t(v)], sink[std::size_t(v)]);
  }
  int64_t Reference() const {
    // The reference knows only directed edges, so each link becomes two, and the terminals become
    // real nodes: number `nodes` is the source, `nodes + 1` the sink.
    std::vector<Edge> edges;
    for (const Link& l : links) {
      edges.push_back({l.i, l.j, l.w});
      edges.push_back({l.j, l.i, l.rw});
    }
    for (int v = 0; v < nodes; ++v) {
      edges.push_back({nodes, v, source[std::size_t(v)]});
      edges.push_back({v, nodes + 1, sink[std::size_t(v)]});
    }
    return ReferenceMaxFlow(nodes + 2, nodes, nodes + 1, edges);
  }
  // Capacity of the cut between the solver's two segments, on the graph as given.
  int64_t CutCapacity(const NodeListMaxFlow& g) const {
    int64_t cut = 0;
    // A node on the source side cuts its link to the sink, a node on the sink side its link from
    // the source.
    for (int v = 0; v < nodes; ++v)
      cut += g.InSourceSegment(v) ? sink[std::size_t(v)] : source[std::size_t(v)];
    for (const Link& l : links) {
      const bool si = g.InSourceSegment(l.i), sj = g.InSourceSegment(l.j);
      // Only the direction from the source side to the sink side counts. A link with w = 5 and rw
      // = 7 adds 5 if i is on the source side and j is not, 7 the other way round, and nothing if
      // both share a side.
      if (si && !sj) cut += l.w;
      if (sj && !si) cut += l.rw;
    }
    return cut;
  }
};

Graph RandomGraph(int nodes, int edgesPerNode, int32_t maxCapacity, uint32_t seed,
                  bool infinite) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> node(0, nodes - 1), pick(0, 9);
  std::uniform_int_distribution<int32_t> cap(0, maxCapacity);
  Graph g;
  g.nodes = nodes;
  for (int e = 0; e < nodes * edgesPerNode; ++e) {
    const int i = node(rng);
    int j = node(rng);
    // Replaces a self-loop by an edge to the next node, wrapping at the end: with 2 nodes, i = 1
    // gives j = 0. This needs at least two nodes. Parallel edges between the same pair can occur
    // and are kept.
    if (j == i) j = (i + 1) % nodes;
    // About three in ten directions get capacity 0, so many links can be passed one way only.
    int32_t w = pick(rng) < 3 ? 0 : cap(rng);
    const int32_t rw = pick(rng) < 3 ? 0 : cap(rng);
    // Only the forward direction can become infinite. The extra draw is made only for infinite
    // graphs, so the finite ones don't depend on it.
    if (infinite && pick(rng) == 0) w = kInf;
    g.links.push_back({i, j, w, rw});
  }
  for (int v = 0; v < nodes; ++v) {
    // Picks the terminals: 0 to 2 source only, 3 to 5 sink only, 6 the same capacity to both, 7
    // two independent capacities, 8 and 9 none.
    const int kind = pick(rng);
    int32_t s = 0, k = 0;
    if (kind < 3) s = cap(rng);
    else if (kind < 6) k = cap(rng);
    else if (kind == 6) s = k = cap(rng);
    else if (kind == 7) { s = cap(rng); k = cap(rng); }
    // Kind 9 turns into an infinite sink link. Source capacities stay finite, so the maximum flow
    // is bounded by their sum even in graphs with infinite arcs.
    if (infinite && kind == 9) k = kInf;
    g.source.push_back(s);
    g.sink.push_back(k);
  }
  return g;
}

struct GraphCase {
  const char* name;
  int nodes, edgesPerNode;
  // Bounds one capacity, not the flow. With 200000000, eleven full source links already sum to
  // 2200000000, more than 32 bits signed can hold, which is why flows are compared as int64_t.
  int32_t maxCapacity;
  uint32_t seed;
  bool infinite;
};
const GraphCase kGraphs[] = {
    {"TwoNodes", 2, 1, 10, 1, false},          {"SparseSmallCapacities", 12, 1, 3, 2, false},
    {"DenseSmallCapacities", 20, 6, 5, 3, false}, {"Medium", 60, 3, 1000, 4, false},
    {"MediumDense", 60, 8, 1000, 5, false},     {"LargeCapacities", 80, 4, 200000000, 6, false},
    {"ManyNodes", 400, 3, 50, 7, false},        {"InfiniteArcs", 40, 3, 100, 8, true},
    {"InfiniteArcsDense", 90, 5, 100000, 9, true},
};

class NodeListRandom : public ::testing::TestWithParam<GraphCase> {};

TEST_P(NodeListRandom, FlowAndCutMatchTheReference) {
  const GraphCase& c = GetParam();
  for (uint32_t round = 0; round < 5; ++round) {
    // Multiplying by 31 keeps the five rounds of different cases apart: seed 1 uses 31 to 35, seed
    // 2 uses 62 to 66.
    const Graph graph = RandomGraph(c.nodes, c.edgesPerNode, c.maxCapacity, c.seed * 31 + round,
                                    c.infinite);
    NodeListMaxFlow g;
    graph.Load(g);
    const int64_t flow = g.MaxFlow();
    const int64_t expected = graph.Reference();
    EXPECT_EQ(flow, expected) << "round " << round;
    // Flow() must still return the result after MaxFlow() has finished.
    EXPECT_EQ(g.Flow(), flow);
    // The segments describe a minimum cut exactly when its capacity equals the flow.
    EXPECT_EQ(graph.CutCapacity(g), expected) << "round " << round;
  }
}
INSTANTIATE_TEST_SUITE_P(SeedsSizesCapacities, NodeListRandom, ::testing::ValuesIn(kGraphs),
                         [](const auto& i) { return std::string(i.param.name); });

// The grid as a node list: pixel y * w + x, each edge once with both directions.
void LoadGrid(const GridProblem& p, NodeListMaxFlow& g) {
  for (int v = 0; v < p.w * p.h; ++v) g.AddNode();
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const int v = y * p.w + x;
      // One call covers both directions: direction 0 (right) of this pixel and direction 3 (left)
      // of its neighbour, then 1 (down) and 2 (up) in the same way. With w = 3, pixel (1, 1) is
      // node 4 and is linked here to nodes 5 and 7; its other two links were added by the pixels
      // to the left and above.
      if (x + 1 < p.w) g.AddEdges(v, v + 1, p.Arc(x, y, 0), p.Arc(x + 1, y, 3));
      if (y + 1 < p.h) g.AddEdges(v, v + p.w, p.Arc(x, y, 1), p.Arc(x, y + 1, 2));
    }
  for (int v = 0; v < p.w * p.h; ++v)
    g.AddTerminalWeights(v, p.source[std::size_t(v)], p.sink[std::size_t(v)]);
}

struct GridCase {
  const char* name;
  int w, h;
  uint32_t seed;
  bool infinite;
  // Upper limits for the random capacities. Small limits such as 2 and 3 produce many equal values
  // and so many cuts of the same cost.
  int maxArc, maxTerminal;
};
const GridCase kGrids[] = {
    {"Tiny", 3, 3, 21, false, 30, 60},         {"Row", 17, 1, 22, false, 30, 60},
    {"BlockSized", 8, 8, 23, false, 5, 9},      {"Wide", 40, 6, 24, false, 30, 60},
    {"Square", 25, 25, 25, false, 1000, 3000},  {"Infinite", 20, 14, 26, true, 30, 60},
    {"ManySmall", 33, 31, 27, false, 2, 3},
};

class BothSolvers : public ::testing::TestWithParam<GridCase> {};

TEST_P(BothSolvers, AgreeOnTheSameGrid) {
  const GridCase& c = GetParam();
  const GridProblem p =
      VQ::Test::MaxFlow::RandomGridProblem(c.w, c.h, c.seed, c.infinite, c.maxArc, c.maxTerminal);
  NodeListMaxFlow list;
  LoadGrid(p, list);
  const int64_t listFlow = list.MaxFlow();

  GridMaxFlow grid(c.w, c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const int32_t i = grid.NodeIndex(x, y);
      for (int d = 0; d < 4; ++d)
        if (p.Arc(x, y, d) > 0)
          grid.SetEdgeCapacity(i, VQ::Test::MaxFlow::kDx[d], VQ::Test::MaxFlow::kDy[d],
                               p.Arc(x, y, d));
      grid.SetTerminalCapacities(i, p.source[std::size_t(y * c.w + x)],
                                 p.sink[std::size_t(y * c.w + x)]);
    }
  grid.Solve();

  const int64_t expected = p.ReferenceFlow();
  // The two flows are compared with the reference, not the labels with each other: several minimum
  // cuts can exist, and the solvers need not pick the same one.
  EXPECT_EQ(listFlow, expected);
  EXPECT_EQ(grid.Flow(), expected);
  // CutCapacity expects true for pixels on the sink side, hence the negation.
  EXPECT_EQ(p.CutCapacity([&](int x, int y) { return !list.InSourceSegment(y * c.w + x); }),
            expected);
}
INSTANTIATE_TEST_SUITE_P(SeedsAndSizes, BothSolvers, ::testing::ValuesIn(kGrids),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(NodeListBuild, ArcsComeInPairsAfterTwoUnusedSlots) {
  NodeListMaxFlow g;
  for (int v = 0; v < 3; ++v) g.AddNode();
  g.AddEdges(0, 1, 5, 7);
  g.AddEdges(0, 2, 9, 0);
  // Two unused slots plus two arcs for each of the two calls. The first pair is 2 and 3, the
  // second 4 and 5, so an arc's partner is its index with the lowest bit flipped. As no arc has
  // index 0, that value is free to end a list.
  ASSERT_EQ(g.arcs.size(), 6u);
  EXPECT_EQ(g.arcs[2].target, 1);
  EXPECT_EQ(g.arcs[2].capacity, 5);
  EXPECT_EQ(g.arcs[3].target, 0);
  EXPECT_EQ(g.arcs[3].capacity, 7);
  // Each node's list runs from its newest arc; 0 ends it.
  EXPECT_EQ(g.nodes[0].firstArc, 4);
  EXPECT_EQ(g.arcs[4].nextArc, 2);
  EXPECT_EQ(g.arcs[2].nextArc, 0);
  EXPECT_EQ(g.nodes[1].firstArc, 3);
  EXPECT_EQ(g.nodes[2].firstArc, 5);
  // The reverse arc exists although its capacity is 0, since flow pushed along arc 4 needs
  // somewhere to return.
  EXPECT_EQ(g.arcs[5].target, 0);
  EXPECT_THROW(g.AddEdges(0, 3, 1, 1), std::invalid_argument);
  EXPECT_THROW(g.AddEdges(0, 1, -1, 1), std::invalid_argument);
}

TEST(NodeListTerminals, SumsSaturateAndTheCommonPartFlows) {
  NodeListMaxFlow g;
  for (int v = 0; v < 4; ++v) g.AddNode();
  g.AddTerminalWeights(0, 10, 4);
  // One signed number holds what is left after the common part: positive towards the source,
  // negative towards the sink. 10 and 4 leave 6 and add 4 to the flow.
  EXPECT_EQ(g.nodes[0].terminalWeight, 6);
  EXPECT_EQ(g.flow, 4);
  g.AddTerminalWeights(0, 0, 9);  // 6 from the source meets 9 to the sink
  // The 6 left over meets 9, so 6 more units flow, 4 + 6 = 10, and 3 remain on the sink's side.
  // Repeated calls therefore add up instead of replacing each other.
  EXPECT_EQ(g.nodes[0].terminalWeight, -3);
  EXPECT_EQ(g.flow, 10);
  // Tied twice to the source: still infinite, no overflow.
  g.AddTerminalWeights(1, kInf, 0);
  g.AddTerminalWeights(1, kInf, 0);
  EXPECT_EQ(g.nodes[1].terminalWeight, kInf);
  // Tied infinitely to both: no link left, the flow holds the infinite part in 64 bits.
  g.AddTerminalWeights(2, kInf, 0);
  g.AddTerminalWeights(2, 0, kInf);
  EXPECT_EQ(g.nodes[2].terminalWeight, 0);
  EXPECT_EQ(g.flow, 10 + int64_t(kInf));
  g.AddTerminalWeights(3, 0, kInf);
  g.AddTerminalWeights(3, 0, kInf);
  EXPECT_EQ(g.nodes[3].terminalWeight, -kInf);
  EXPECT_THROW(g.AddTerminalWeights(0, -1, 0), std::invalid_argument);
}

TEST(NodeListSegments, UnreachedNodesAreSourceSideAndTheSinkTreeIsNot) {
  NodeListMaxFlow g;
  for (int v = 0; v < 5; ++v) g.AddNode();
  // 0 (source) -3- 1 -1- 2 (sink) -5- 3; node 4 is connected to nothing.
  g.AddEdges(0, 1, 3, 3);
  g.AddEdges(1, 2, 1, 1);
  g.AddEdges(2, 3, 5, 5);
  g.AddTerminalWeights(0, 10, 0);
  g.AddTerminalWeights(2, 0, 10);
  // The edge between 1 and 2 lets only one unit through and is the whole cut. Node 1 stays on the
  // source side, since 2 of the 3 units from node 0 are still unused.
  EXPECT_EQ(g.MaxFlow(), 1);
  EXPECT_TRUE(g.InSourceSegment(0));
  EXPECT_TRUE(g.InSourceSegment(1));
  EXPECT_FALSE(g.InSourceSegment(2));
  EXPECT_FALSE(g.InSourceSegment(3)) << "grown into the sink tree";
  EXPECT_TRUE(g.InSourceSegment(4)) << "never reached";
}

TEST(NodeListSolve, WithoutSinkNothingFlows) {
  NodeListMaxFlow g;
  for (int v = 0; v < 4; ++v) g.AddNode();
  g.AddEdges(0, 1, 2, 2);
  g.AddEdges(1, 2, 2, 2);
  g.AddTerminalWeights(0, 100, 0);
  EXPECT_EQ(g.MaxFlow(), 0);
  // Includes node 3, which has neither an edge nor a terminal: not being reached counts as the
  // source side.
  for (int v = 0; v < 4; ++v) EXPECT_TRUE(g.InSourceSegment(v)) << v;
}

}  // namespace
