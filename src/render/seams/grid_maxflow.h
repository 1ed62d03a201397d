#pragma once
// Minimum s-t cut on a 4-connected pixel grid: augmenting paths between a source tree and a
// sink tree grown from the terminal-linked nodes, with orphan adoption (Boykov-Kolmogorov),
// specialised to the grid. Arcs are implicit: each node keeps four residual capacities, one
// per direction. Nodes sit in 8 x 8 blocks so that neighbours share cache lines, and a padding
// border around the region gives every region node four valid neighbours, so solving needs no
// bounds tests. All storage is one zero-filled allocation made by the constructor.
//
// Capacities are 32-bit; kInfiniteCapacity marks an arc that must not be cut. Residual
// capacities that grow during augmentation saturate there instead of overflowing; the total
// flow is kept in 64 bits.
//
// Threads: one thread at a time per object; Solve is single-threaded. The capacity arrays may
// be filled from several threads when each writes distinct entries, and PushSeed may be called
// from several threads at once. The order of the seeds decides which of several equally cheap
// cuts is found, so callers that want results independent of the thread count push from one
// thread in a fixed order.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace VQ::Render {

class GridMaxFlow {
 public:
  static constexpr int32_t kInfiniteCapacity = std::numeric_limits<int32_t>::max();

  // Tree labels.
  static constexpr uint8_t kFree = 0;
  static constexpr uint8_t kSourceTree = 1;
  static constexpr uint8_t kSinkTree = 2;
  // parentDir values beyond the four directions (0 right, 1 down, 2 up, 3 left).
  static constexpr uint8_t kNoParent = 4;
  static constexpr uint8_t kTerminalParent = 5;

  // A grid for a region of width x height pixels (both > 0; std::invalid_argument otherwise).
  // std::bad_alloc when the storage cannot be had.
  GridMaxFlow(int width, int height);
  ~GridMaxFlow();
  GridMaxFlow(const GridMaxFlow&) = delete;
  GridMaxFlow& operator=(const GridMaxFlow&) = delete;

  // Bytes of the one allocation for a region of this size: 46 per padded node plus the
  // alignment slack of the thirteen arrays.
  static std::size_t StorageBytes(int width, int height);

  int32_t NodeIndex(int x, int y) const { return PaddedNodeIndex(x + 1, y + 1); }
  int32_t PaddedNodeIndex(int X, int Y) const {
    return (Y >> 3) * blocksPerRow * 64 + (X >> 3) * 64 + (Y & 7) * 8 + (X & 7);
  }
  // Region pixel of a node; false for padding nodes.
  bool NodePosition(int32_t i, int& x, int& y) const;

  // Capacity of node i's arc towards the neighbour at (dx, dy), one of (1, 0), (0, 1),
  // (0, -1), (-1, 0). std::invalid_argument for another offset, a negative capacity, or an arc
  // that would leave the region (padding nodes must keep zero capacities).
  void SetEdgeCapacity(int32_t i, int dx, int dy, int32_t c);
  // Links node i to the source with capacity s and to the sink with capacity k; the common
  // part of both goes straight into the flow.
  void SetTerminalCapacities(int32_t i, int32_t s, int32_t k);
  // Queues a terminal-linked node for the start of Solve (for callers that set treeLabel,
  // terminalCap and parentDir directly). Safe from several threads; std::length_error when
  // more entries than nodes are pushed.
  void PushSeed(int32_t i);
  // Ties node i to the terminal of `tree` (kSourceTree or kSinkTree) with infinite capacity,
  // overriding an earlier tie, and queues it (PushSeed). Safe from several threads for
  // distinct nodes.
  void TieToTerminal(int32_t i, uint8_t tree) {
    treeLabel[i] = tree;
    terminalCap[i] = kInfiniteCapacity;
    parentDir[i] = kTerminalParent;
    PushSeed(i);
  }
  // Appends node i to the active list unless it is already there.
  void Activate(int32_t i);

  void Solve();

  // 1 when node i ended in the sink tree, 0 otherwise (source tree or never reached).
  int GetSegment(int32_t i) const { return treeLabel[i] == kSinkTree ? 1 : 0; }
  int64_t Flow() const { return flow; }

  // 5 when p's chain of parents reaches its terminal (stamping the chain with ts), 4 when it
  // ends at a node without parent.
  int TraceToTerminal(int32_t p, int32_t ts);

  int32_t Neighbour(int32_t i, int d) const {
    switch (d) {
      case 0: return (i & 7) != 7 ? i + 1 : i + 57;
      case 1: return ((i >> 3) & 7) != 7 ? i + 8 : i + blockRowStep;
      case 2: return ((i >> 3) & 7) != 0 ? i - 8 : i - blockRowStep;
      default: return (i & 7) != 0 ? i - 1 : i - 57;
    }
  }

  // Per-node arrays, N = paddedWidth * paddedHeight entries each, in `storage`.
  uint8_t* treeLabel = nullptr;
  uint8_t* parentDir = nullptr;
  int32_t* parentNode = nullptr;
  int32_t* capRight = nullptr;
  int32_t* capDown = nullptr;
  int32_t* capUp = nullptr;
  int32_t* capLeft = nullptr;
  // reverseCap[d][v]: capacity of v's arc back towards the node whose neighbour in direction
  // d is v.
  int32_t* reverseCap[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t* terminalCap = nullptr;
  int32_t* timestamp = nullptr;
  int32_t* activeNext = nullptr;
  int32_t activeHead = 0;
  int32_t activeTail = 0;
  int32_t* orphanStack = nullptr;
  int32_t* orphanQueue = nullptr;
  int32_t* seedQueue = nullptr;
  int32_t passCount = 0;
  int64_t flow = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t paddedWidth = 0;
  int32_t paddedHeight = 0;
  int32_t blocksPerRow = 0;
  int32_t blockRowStep = 0;
  void* storage = nullptr;

  int32_t NodeCount() const { return nodeCount_; }
  std::size_t StorageSize() const { return storageBytes_; }

 private:
  // Grows the trees from the active list; true with the joining arc when they meet.
  bool Grow(int32_t& s, int32_t& t, int& d);
  void Augment(int32_t s, int32_t t, int d);
  void Adopt(int32_t ts);
  void PushOrphan(int32_t u) { orphanStack[orphanStackTop_++] = u; }

  int32_t* caps_[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t nodeCount_ = 0;
  std::size_t storageBytes_ = 0;
  int32_t orphanStackTop_ = 0;
  int32_t orphanQueueRead_ = 0;
  int32_t orphanQueueWrite_ = 0;
  int32_t seedQueueRead_ = 0;
  std::atomic<int32_t> seedQueueWrite_{0};
};

}  // namespace VQ::Render
