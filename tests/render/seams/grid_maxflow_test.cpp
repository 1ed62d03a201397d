/*
 * Checks the max-flow solver for pixel grids, both by its answers and by its internal arrays. The
 * randomized cases build a GridProblem, copy it into a GridMaxFlow through Load, run Solve and
 * compare the flow and the segmentation with the problem they came from. The remaining tests look
 * at smaller pieces: padded storage, block-wise node numbering, terminal bookkeeping, parent
 * chains and rejected input. Capacities have to be set before Solve, while the flow already holds
 * a part that the terminals alone decide. Solver nodes are addressed through NodeIndex or
 * PaddedNodeIndex, whereas the problem's own arrays run row by row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "render/seams/grid_maxflow.h"
#include "tests/render/support/maxflow_reference.h"

namespace {

using VQ::Render::GridMaxFlow;
constexpr int32_t kInf = GridMaxFlow::kInfiniteCapacity;

using VQ::Test::MaxFlow::GridProblem;
using VQ::Test::MaxFlow::kDx;
using VQ::Test::MaxFlow::kDy;

void Load(const GridProblem& p, GridMaxFlow& g) {
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const int32_t i = g.NodeIndex(x, y);
      // Arcs without capacity are left out, so the solver is only asked for arcs that can carry
      // flow. SetEdgeCapacity throws for an arc that points into the padding, so a problem loaded
      // here must hold 0 for directions that leave the grid.
      for (int d = 0; d < 4; ++d)
        if (p.Arc(x, y, d) > 0) g.SetEdgeCapacity(i, kDx[d], kDy[d], p.Arc(x, y, d));
      g.SetTerminalCapacities(i, p.source[std::size_t(y * p.w + x)],
                              p.sink[std::size_t(y * p.w + x)]);
    }
}

struct RandomCase {
  // Becomes part of the gtest test name, so it must be unique in its table and hold only letters,
  // digits or underscores.
  const char* name;
  int w, h;
  uint32_t seed;
  bool infinite;
};
const RandomCase kRandomCases[] = {
    {"Single", 1, 1, 1, false},      {"Row", 9, 1, 2, false},
    {"Column", 1, 12, 3, false},     {"Small", 3, 2, 4, false},
    {"OneBlock", 7, 7, 5, false},    {"BlockEdge", 8, 8, 6, false},
    {"TwoBlocks", 9, 5, 7, false},   {"Wide", 23, 4, 8, false},
    {"Square", 17, 17, 9, false},    {"SquareB", 17, 17, 10, false},
    {"Tall", 5, 26, 11, false},      {"Large", 31, 29, 12, false},
    {"InfiniteSmall", 6, 6, 13, true}, {"InfiniteLarge", 19, 21, 14, true},
};

class GridMaxFlowRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(GridMaxFlowRandom, FlowAndCutMatchReference) {
  const RandomCase& c = GetParam();
  const GridProblem p = VQ::Test::MaxFlow::RandomGridProblem(c.w, c.h, c.seed, c.infinite);
  GridMaxFlow g(c.w, c.h);
  Load(p, g);
  g.Solve();
  // The reference works on the problem and not on the solver, so a mistake in Load shows up here
  // just like one in Solve.
  const int64_t expected = p.ReferenceFlow();
  EXPECT_EQ(g.Flow(), expected);
  // Max-flow min-cut: the reported segmentation is a minimum cut exactly when its capacity
  // equals the flow.
  EXPECT_EQ(p.CutCapacity([&](int x, int y) { return g.GetSegment(g.NodeIndex(x, y)) == 1; }),
            expected);
}

INSTANTIATE_TEST_SUITE_P(SeedsAndSizes, GridMaxFlowRandom, ::testing::ValuesIn(kRandomCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct PaddingCase {
  const char* name;
  // The padded size leaves one extra pixel on each side and then rounds up to a multiple of 8:
  // width 6 needs 8 and stays at 8, width 7 needs 9 and becomes 16, width 800 needs 802 and
  // becomes 808.
  int w, h, paddedW, paddedH;
};
const PaddingCase kPaddingCases[] = {
    {"OnePixel", 1, 1, 8, 8},  {"Six", 6, 6, 8, 8},          {"Seven", 7, 7, 16, 16},
    {"Eight", 8, 8, 16, 16},   {"Fifteen", 15, 15, 24, 24},  {"Mixed", 800, 400, 808, 408},
};

class GridMaxFlowPadding : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(GridMaxFlowPadding, SizesStorageAndAlignment) {
  const PaddingCase& c = GetParam();
  GridMaxFlow g(c.w, c.h);
  EXPECT_EQ(g.paddedWidth, c.paddedW);
  EXPECT_EQ(g.paddedHeight, c.paddedH);
  // The padded node count, not the pixel count, sets the storage. For "Six" it is 8 * 8 = 64,
  // which gives 46 * 64 + 832 = 3776 bytes.
  const std::size_t n = std::size_t(c.paddedW) * std::size_t(c.paddedH);
  EXPECT_EQ(g.StorageSize(), 46 * n + 832);
  EXPECT_EQ(GridMaxFlow::StorageBytes(c.w, c.h), 46 * n + 832);
  const void* arrays[] = {g.treeLabel, g.parentDir,   g.parentNode, g.capRight, g.capDown,
                          g.capUp,     g.capLeft,     g.terminalCap, g.timestamp,
                          g.activeNext, g.orphanStack, g.orphanQueue, g.seedQueue};
  const char* begin = static_cast<const char*>(g.storage);
  for (const void* a : arrays) {
    // Each array has to start on a 64-byte boundary, not just the allocation as a whole.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 64, 0u);
    EXPECT_GE(static_cast<const char*>(a), begin);
  }
  // The last array ends inside the one allocation.
  EXPECT_LE(reinterpret_cast<const char*>(g.seedQueue + n), begin + g.StorageSize());
  // Covers padding nodes too, as the loop runs over all padded positions. ASSERT stops at the
  // first mismatch instead of reporting thousands in the "Mixed" case.
  for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(g.parentDir[i], GridMaxFlow::kNoParent);
  EXPECT_EQ(g.activeNext[0], 1);
}

INSTANTIATE_TEST_SUITE_P(Regions, GridMaxFlowPadding, ::testing::ValuesIn(kPaddingCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(GridMaxFlowLayout, IndicesAndNeighboursFollowTheBlocks) {
  const int w = 21, h = 13;
  GridMaxFlow g(w, h);
  // One flag per node index. Together with the range checks below, it shows that the numbering
  // sends no two padded positions to the same slot.
  std::vector<bool> seen(std::size_t(g.NodeCount()), false);
  for (int Y = 0; Y < g.paddedHeight; ++Y)
    for (int X = 0; X < g.paddedWidth; ++X) {
      const int32_t i = g.PaddedNodeIndex(X, Y);
      // Nodes are numbered block by block, 64 to a block, and row by row inside one. Padded
      // position (7, 1) gives 8 + 7 = 15, while its right neighbour (8, 1) lies in the next block
      // and gives 64 + 8 = 72. A neighbour is therefore not always at a fixed index distance.
      EXPECT_EQ(i, (Y / 8) * g.blocksPerRow * 64 + (X / 8) * 64 + (Y % 8) * 8 + X % 8);
      ASSERT_GE(i, 0);
      ASSERT_LT(i, g.NodeCount());
      EXPECT_FALSE(seen[std::size_t(i)]) << "two positions share index " << i;
      seen[std::size_t(i)] = true;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int32_t i = g.NodeIndex(x, y);
      // Pixel (0, 0) sits at padded position (1, 1), so a pixel on the region's edge still has
      // four valid neighbour indices.
      EXPECT_EQ(i, g.PaddedNodeIndex(x + 1, y + 1));
      // Direction d must mean the same step in Neighbour as in kDx and kDy, because the loaders
      // pass those steps for arc d. Pixels at block edges make the lookup cross into another
      // block.
      for (int d = 0; d < 4; ++d)
        EXPECT_EQ(g.Neighbour(i, d), g.PaddedNodeIndex(x + 1 + kDx[d], y + 1 + kDy[d]))
            << x << "," << y << " dir " << d;
      int px = -1, py = -1;
      EXPECT_TRUE(g.NodePosition(i, px, py));
      EXPECT_EQ(px, x);
      EXPECT_EQ(py, y);
    }
  int px = 0, py = 0;
  EXPECT_FALSE(g.NodePosition(g.PaddedNodeIndex(0, 0), px, py)) << "padding is no pixel";
}

TEST(GridMaxFlowTerminals, EqualCapacitiesJoinNoTree) {
  GridMaxFlow g(4, 4);
  const int32_t i = g.NodeIndex(1, 2);
  g.SetTerminalCapacities(i, 9, 9);
  // Of 9 and 9 nothing is left over, so the node gets no tree and no parent, and the 9 units are
  // counted as flow at once.
  EXPECT_EQ(g.treeLabel[i], GridMaxFlow::kFree);
  EXPECT_EQ(g.parentDir[i], GridMaxFlow::kNoParent);
  EXPECT_EQ(g.terminalCap[i], 0);
  EXPECT_EQ(g.Flow(), 9);
  g.Solve();
  EXPECT_EQ(g.Flow(), 9) << "no seed was queued, so nothing more flows";
  // A node in no tree counts as segment 0, the source side.
  EXPECT_EQ(g.GetSegment(i), 0);
}

TEST(GridMaxFlowTerminals, CommonPartGoesToTheFlow) {
  GridMaxFlow g(2, 1);
  const int32_t a = g.NodeIndex(0, 0), b = g.NodeIndex(1, 0);
  g.SetTerminalCapacities(a, 10, 4);
  g.SetTerminalCapacities(b, 3, 8);
  EXPECT_EQ(g.treeLabel[a], GridMaxFlow::kSourceTree);
  // The smaller capacity passes straight from source to sink and only the rest is stored: 10 and 4
  // leave 6 in the source tree, 3 and 8 leave 5 in the sink tree. The rest is positive in both
  // cases, so the tree label tells its side. The flow starts at 4 + 3 = 7.
  EXPECT_EQ(g.terminalCap[a], 6);
  EXPECT_EQ(g.treeLabel[b], GridMaxFlow::kSinkTree);
  EXPECT_EQ(g.terminalCap[b], 5);
  EXPECT_EQ(g.parentDir[a], GridMaxFlow::kTerminalParent);
  EXPECT_EQ(g.Flow(), 7);
  g.SetTerminalCapacities(g.NodeIndex(0, 0), 0, 0);  // nothing at all changes
  EXPECT_EQ(g.terminalCap[a], 6);
  // The arc is the bottleneck between the 6 left at a and the 5 left at b, so Solve adds 2 to the
  // 7 and cuts exactly here.
  g.SetEdgeCapacity(a, 1, 0, 2);
  g.Solve();
  EXPECT_EQ(g.Flow(), 9);
  EXPECT_EQ(g.GetSegment(a), 0);
  EXPECT_EQ(g.GetSegment(b), 1);
}

TEST(GridMaxFlowSolve, WithoutSinkEverythingReachableJoinsTheSource) {
  const int w = 10, h = 6;
  GridMaxFlow g(w, h);
  // Arcs only inside the left half; the right half cannot be reached.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) {
      const int32_t i = g.NodeIndex(x, y);
      // Arcs to the right and downwards are enough for the seed in the top left corner to reach
      // the whole left half.
      if (x + 1 < w / 2) g.SetEdgeCapacity(i, 1, 0, 5);
      if (y + 1 < h) g.SetEdgeCapacity(i, 0, 1, 5);
    }
  g.SetTerminalCapacities(g.NodeIndex(0, 0), 100, 0);
  g.Solve();
  EXPECT_EQ(g.Flow(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int32_t i = g.NodeIndex(x, y);
      EXPECT_EQ(g.GetSegment(i), 0);
      // GetSegment returns 0 for source tree nodes and for free ones alike, so only the label
      // shows which pixels were really reached.
      EXPECT_EQ(g.treeLabel[i], x < w / 2 ? GridMaxFlow::kSourceTree : GridMaxFlow::kFree)
          << x << "," << y;
    }
  for (int X = 0; X < g.paddedWidth; ++X)
    EXPECT_EQ(g.treeLabel[g.PaddedNodeIndex(X, 0)], GridMaxFlow::kFree) << "padding stays out";
}

TEST(GridMaxFlowSolve, InfiniteArcsDoNotOverflow) {
  // Every arc and terminal "infinite" except one finite column: the flow is that column's
  // capacity, and the reverse arcs that grow past the limit stay at it.
  const int w = 6, h = 5;
  GridMaxFlow g(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int32_t i = g.NodeIndex(x, y);
      for (int d = 0; d < 4; ++d) {
        const int nx = x + kDx[d], ny = y + kDy[d];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        // Both directions of the edge between columns 2 and 3 are finite: direction 0 leaves
        // column 2 to the right, direction 3 leaves column 3 to the left.
        const bool finite = (x == 2 && d == 0) || (x == 3 && d == 3);
        g.SetEdgeCapacity(i, kDx[d], kDy[d], finite ? 7 : kInf);
      }
    }
  for (int y = 0; y < h; ++y) {
    g.SetTerminalCapacities(g.NodeIndex(0, y), kInf, 0);
    g.SetTerminalCapacities(g.NodeIndex(w - 1, y), 0, kInf);
  }
  g.Solve();
  // Each of the 5 rows can pass 7 units, 35 in total. Vertical arcs don't help, since all rows
  // share the same bottleneck column.
  EXPECT_EQ(g.Flow(), 7 * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int32_t i = g.NodeIndex(x, y);
      EXPECT_EQ(g.GetSegment(i), x <= 2 ? 0 : 1) << x << "," << y;
      for (int d = 0; d < 4; ++d) {
        const int32_t* caps[4] = {g.capRight, g.capDown, g.capUp, g.capLeft};
        // Pushing flow through an arc raises the capacity of its reverse arc, which already starts
        // at the limit here. An unchecked 32-bit sum would turn negative.
        EXPECT_GE(caps[d][i], 0) << "residual wrapped negative at " << x << "," << y;
      }
    }
}

TEST(GridMaxFlowTrace, StampsTheChainToItsTerminal) {
  GridMaxFlow g(8, 1);
  // Chain 3 -> 2 -> 1 -> 0 (terminal); 5 -> 4 (no parent).
  std::vector<int32_t> n;
  for (int x = 0; x < 8; ++x) n.push_back(g.NodeIndex(x, 0));
  // The parent links are written by hand, without Solve, so the walk is tested on a chain whose
  // shape is known.
  g.parentDir[n[0]] = GridMaxFlow::kTerminalParent;
  for (int x = 1; x <= 3; ++x) {
    g.parentDir[n[x]] = 3;  // parent on the left
    g.parentNode[n[x]] = n[x - 1];
  }
  g.parentDir[n[5]] = 3;
  g.parentNode[n[5]] = n[4];
  g.parentDir[n[4]] = GridMaxFlow::kNoParent;

  EXPECT_EQ(g.TraceToTerminal(n[5], 1), GridMaxFlow::kNoParent);
  // The trace may stamp a chain only once it knows that it ends at a terminal. A stamp left on a
  // chain without one would make later traces in the same pass accept it.
  EXPECT_EQ(g.timestamp[n[5]], 0) << "a failed trace marks nothing";

  EXPECT_EQ(g.TraceToTerminal(n[2], 1), GridMaxFlow::kTerminalParent);
  EXPECT_EQ(g.timestamp[n[2]], 1);
  EXPECT_EQ(g.timestamp[n[1]], 1);
  EXPECT_EQ(g.timestamp[n[0]], 1);
  // The walk goes from the start towards the terminal, so a node whose parent lies on the path is
  // not stamped itself.
  EXPECT_EQ(g.timestamp[n[3]], 0);

  // A walk that meets a node stamped in this pass stops there.
  g.timestamp[n[0]] = 0;
  EXPECT_EQ(g.TraceToTerminal(n[3], 1), GridMaxFlow::kTerminalParent);
  EXPECT_EQ(g.timestamp[n[3]], 1);
  EXPECT_EQ(g.timestamp[n[0]], 0) << "nodes beyond the stamped one are not walked";
  // A node stamped in this pass answers at once.
  g.parentDir[n[1]] = GridMaxFlow::kNoParent;
  EXPECT_EQ(g.TraceToTerminal(n[3], 1), GridMaxFlow::kTerminalParent);
  // Pass 2 makes the old stamps stale, so the walk runs again from 3 over 2 to 1 and finds the
  // missing parent there. Pass 1 still trusted its stamp on node 3, so the pass number has to
  // change before cut links are noticed.
  EXPECT_EQ(g.TraceToTerminal(n[3], 2), GridMaxFlow::kNoParent);
}

TEST(GridMaxFlowInput, RejectsBadArcsAndSizes) {
  EXPECT_THROW(GridMaxFlow(0, 5), std::invalid_argument);
  EXPECT_THROW(GridMaxFlow(5, -1), std::invalid_argument);
  GridMaxFlow g(3, 3);
  EXPECT_THROW(g.SetEdgeCapacity(g.NodeIndex(1, 1), 1, 1, 4), std::invalid_argument);
  // Only single steps to the four direct neighbours are arcs; diagonals and longer jumps are
  // refused.
  EXPECT_THROW(g.SetEdgeCapacity(g.NodeIndex(1, 1), 2, 0, 4), std::invalid_argument);
  EXPECT_THROW(g.SetEdgeCapacity(g.NodeIndex(1, 1), 1, 0, -4), std::invalid_argument);
  EXPECT_THROW(g.SetEdgeCapacity(g.NodeIndex(0, 1), -1, 0, 4), std::invalid_argument)
      << "an arc into the padding would let a tree leave the region";
  EXPECT_THROW(g.SetEdgeCapacity(g.NodeIndex(2, 2), 0, 1, 4), std::invalid_argument);
  EXPECT_THROW(g.SetEdgeCapacity(g.PaddedNodeIndex(0, 0), 1, 0, 4), std::invalid_argument);
  g.SetEdgeCapacity(g.NodeIndex(1, 1), 0, -1, 4);
  EXPECT_EQ(g.capUp[g.NodeIndex(1, 1)], 4);
  // The seed queue holds NodeCount() entries and doesn't merge duplicates: the same node fills it
  // completely, and the next push throws instead of writing past the end.
  for (int i = 0; i < g.NodeCount(); ++i) g.PushSeed(g.NodeIndex(0, 0));
  EXPECT_THROW(g.PushSeed(g.NodeIndex(0, 0)), std::length_error);
}

}  // namespace
