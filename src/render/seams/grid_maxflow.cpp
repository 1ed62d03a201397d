/*
 * Splits a pixel region into a source side and a sink side by pushing flow until no augmenting
 * path is left. The constructor carves one zeroed block into per-node arrays; capacities, terminal
 * links and seeds must then be in place before Solve starts. Solve turns seeds into an active list
 * and repeats three steps: Grow extends both trees until an arc joins them, Augment pushes flow
 * along that path and cuts off nodes whose link is used up, and Adopt reattaches or frees those
 * nodes. The steps share the labels, parent links and residual capacities, and the final labels
 * are the answer.
 */
#include "render/seams/grid_maxflow.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace VQ::Render {

namespace {

constexpr std::size_t kArrayAlignment = 64;
constexpr int kArrayCount = 13;
// Two one-byte arrays and eleven four-byte ones: 2 + 44 = 46. An array added to the constructor
// must be counted here and in kArrayCount, or carving runs past the allocation.
constexpr std::size_t kBytesPerNode = 46;

// Smallest multiple of 8 that is at least n + 2, which leaves a border node on both sides: 6 gives
// 8, 7 gives 16.
int PaddedSize(int n) { return ((n + 1) / 8) * 8 + 8; }

// Residual capacities only grow by augmentation; an arc already at "infinite" stays there.
inline int32_t SaturatingAdd(int32_t a, int32_t b) {
  const int64_t s = int64_t(a) + int64_t(b);
  return s > GridMaxFlow::kInfiniteCapacity ? GridMaxFlow::kInfiniteCapacity : int32_t(s);
}

// Direction from (dx, dy), indexed by (dy + 1) * 3 + (dx + 1); 255 names none.
constexpr uint8_t kOffsetDirection[9] = {255, 2, 255, 3, 255, 0, 255, 1, 255};

}  // namespace

std::size_t GridMaxFlow::StorageBytes(int width, int height) {
  const std::size_t n = std::size_t(PaddedSize(width)) * std::size_t(PaddedSize(height));
  // Aligning one array skips at most 63 bytes, so 64 per array is enough.
  return kBytesPerNode * n + kArrayCount * kArrayAlignment;
}

GridMaxFlow::GridMaxFlow(int w, int h) {
  if (w <= 0 || h <= 0) throw std::invalid_argument("GridMaxFlow: region must not be empty");
  const int64_t pw = PaddedSize(w);
  const int64_t ph = PaddedSize(h);
  // Node indices are 32-bit; larger grids cannot be addressed.
  if (pw * ph >= int64_t(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();

  width = w;
  height = h;
  paddedWidth = int32_t(pw);
  paddedHeight = int32_t(ph);
  blocksPerRow = paddedWidth / 8;
  // Going down from row 7 of a block lands on row 0 of the block below: one row of blocks ahead,
  // less the 7 rows of 8 nodes already passed. With 3 blocks per row the step is 192 - 56 = 136.
  blockRowStep = blocksPerRow * 64 - 56;
  nodeCount_ = paddedWidth * paddedHeight;
  storageBytes_ = StorageBytes(w, h);

  // The zeros are start values that the solver relies on: label kFree, no capacity, timestamp 0
  // and, in activeNext, "not listed".
  storage = std::calloc(storageBytes_, 1);
  if (!storage) throw std::bad_alloc();

  const std::size_t n = std::size_t(nodeCount_);
  char* p = static_cast<char*>(storage);
  auto carve = [&p](std::size_t bytes) {
    const auto addr = reinterpret_cast<std::uintptr_t>(p);
    // The outer remainder makes an aligned p skip nothing instead of 64 bytes; with addr % 64 = 48
    // it skips 16.
    char* start = p + ((kArrayAlignment - addr % kArrayAlignment) % kArrayAlignment);
    p = start + bytes;
    return start;
  };
  treeLabel = reinterpret_cast<uint8_t*>(carve(n));
  parentDir = reinterpret_cast<uint8_t*>(carve(n));
  parentNode = reinterpret_cast<int32_t*>(carve(4 * n));
  capRight = reinterpret_cast<int32_t*>(carve(4 * n));
  capDown = reinterpret_cast<int32_t*>(carve(4 * n));
  capUp = reinterpret_cast<int32_t*>(carve(4 * n));
  capLeft = reinterpret_cast<int32_t*>(carve(4 * n));
  terminalCap = reinterpret_cast<int32_t*>(carve(4 * n));
  timestamp = reinterpret_cast<int32_t*>(carve(4 * n));
  activeNext = reinterpret_cast<int32_t*>(carve(4 * n));
  orphanStack = reinterpret_cast<int32_t*>(carve(4 * n));
  orphanQueue = reinterpret_cast<int32_t*>(carve(4 * n));
  seedQueue = reinterpret_cast<int32_t*>(carve(4 * n));

  caps_[0] = capRight;
  caps_[1] = capDown;
  caps_[2] = capUp;
  caps_[3] = capLeft;
  // Opposite directions add up to 3 (right 0 and left 3, down 1 and up 2), so 3 - d turns an arc
  // round. Renumbering the directions would break this in every step of the solver.
  for (int d = 0; d < 4; ++d) reverseCap[d] = caps_[3 - d];

  // Zero would read as "parent to the right", so this array needs an explicit start value.
  std::fill(parentDir, parentDir + n, kNoParent);
  // Node 0 is a padding corner and serves as the dummy head of the active list. The value 1 marks
  // the list's end; it cannot be confused with a region node because node 1 is padding too.
  activeNext[0] = 1;
  activeHead = activeTail = 0;
}

GridMaxFlow::~GridMaxFlow() { std::free(storage); }

bool GridMaxFlow::NodePosition(int32_t i, int& x, int& y) const {
  if (i < 0 || i >= nodeCount_) return false;
  // Undoes PaddedNodeIndex. With 3 blocks per row, node 202 is in block 3 (column 0, block row 1)
  // at offset 10, so X = 2 and Y = 9, which is region pixel (1, 8).
  const int32_t block = i >> 6;
  const int X = (block % blocksPerRow) * 8 + (i & 7);
  const int Y = (block / blocksPerRow) * 8 + ((i >> 3) & 7);
  x = X - 1;
  y = Y - 1;
  return x >= 0 && x < width && y >= 0 && y < height;
}

void GridMaxFlow::SetEdgeCapacity(int32_t i, int dx, int dy, int32_t c) {
  const int key = (dy + 1) * 3 + (dx + 1);
  // The table is read only for offsets of at most one step, so key stays within its nine entries.
  // (0, 1) gives key 7 and direction 1; diagonals and (0, 0) give 255.
  const uint8_t d = (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) ? kOffsetDirection[key] : 255;
  int x = 0, y = 0;
  if (d == 255 || c < 0 || !NodePosition(i, x, y) || x + dx < 0 || x + dx >= width ||
      y + dy < 0 || y + dy >= height)
    throw std::invalid_argument("GridMaxFlow::SetEdgeCapacity: arc outside the region");
  // Writes one direction only; the opposite arc is an entry of the neighbour and needs its own
  // call.
  caps_[d][i] = c;
}

// Only the surplus of the larger link is kept: s = 7 and k = 4 add 4 to the flow and leave a
// source link of 3. Since flow is a plain member, calls must not overlap, unlike those to
// PushSeed.
void GridMaxFlow::SetTerminalCapacities(int32_t i, int32_t s, int32_t k) {
  if (s <= 0 && k <= 0) return;
  if (s <= 0) {
    treeLabel[i] = kSinkTree;
    terminalCap[i] = k;
  } else if (k <= 0) {
    treeLabel[i] = kSourceTree;
    terminalCap[i] = s;
  } else if (k < s) {
    terminalCap[i] = s - k;
    flow += k;
    treeLabel[i] = kSourceTree;
  } else if (s < k) {
    terminalCap[i] = k - s;
    flow += s;
    treeLabel[i] = kSinkTree;
  } else {
    // Equal links cancel out, so the node is no tree root and is not queued.
    terminalCap[i] = 0;
    flow += s;
    parentDir[i] = kNoParent;
    return;
  }
  parentDir[i] = kTerminalParent;
  PushSeed(i);
}

void GridMaxFlow::PushSeed(int32_t i) {
  // The atomic add gives each caller its own slot. Relaxed order publishes nothing else, so
  // pushing threads must be joined or otherwise synchronised before Solve reads the entries.
  const int32_t at = seedQueueWrite_.fetch_add(1, std::memory_order_relaxed);
  if (at >= nodeCount_) {
    seedQueueWrite_.fetch_sub(1, std::memory_order_relaxed);
    throw std::length_error("GridMaxFlow::PushSeed: more seeds than nodes");
  }
  seedQueue[at] = i;
}

void GridMaxFlow::Activate(int32_t i) {
  // Even the tail has a non-zero entry, the end mark, so a listed node is recognised wherever it
  // stands and keeps its place.
  if (activeNext[i] != 0) return;
  activeNext[activeTail] = i;
  activeNext[i] = 1;
  activeTail = i;
}

void GridMaxFlow::Solve() {
  const int32_t seeds = seedQueueWrite_.load(std::memory_order_relaxed);
  for (int32_t q = seedQueueRead_; q < seeds; ++q) {
    const int32_t i = seedQueue[q];
    const int32_t l = Neighbour(i, 3), r = Neighbour(i, 0), u = Neighbour(i, 2),
                  dn = Neighbour(i, 1);
    if (treeLabel[i] == kSourceTree) {
      if ((capLeft[i] > 0 && treeLabel[l] != kSourceTree) ||
          (capRight[i] > 0 && treeLabel[r] != kSourceTree) ||
          (capUp[i] > 0 && treeLabel[u] != kSourceTree) ||
          (capDown[i] > 0 && treeLabel[dn] != kSourceTree))
        Activate(i);
    } else if (treeLabel[i] == kSinkTree) {
      // Only free neighbours count here: a source seed beside this node becomes active through its
      // own test above, and one active end is enough to find the joining arc.
      if ((treeLabel[l] == kFree && capRight[l] > 0) ||
          (treeLabel[r] == kFree && capLeft[r] > 0) ||
          (treeLabel[u] == kFree && capDown[u] > 0) ||
          (treeLabel[dn] == kFree && capUp[dn] > 0))
        Activate(i);
    }
  }
  seedQueueRead_ = seeds;

  // Follows the dummy head; if no seed became active this is 1 and Grow returns false at once.
  activeHead = activeNext[0];
  int32_t s = 0, t = 0;
  int d = 0;
  while (Grow(s, t, d)) {
    // Raised before use, so the first pass stamps with 1 and the zeroed timestamps match no pass.
    ++passCount;
    Augment(s, t, d);
    Adopt(passCount);
  }
}

// On a join the head stays listed, so the next call scans the same node again from direction 0. If
// Adopt has freed it meanwhile, neither branch applies and it is simply dropped.
bool GridMaxFlow::Grow(int32_t& s, int32_t& t, int& dir) {
  while (activeHead != 1) {
    const int32_t i = activeHead;
    const uint8_t label = treeLabel[i];
    if (label == kSourceTree) {
      for (int d = 0; d < 4; ++d) {
        if (caps_[d][i] <= 0) continue;
        const int32_t v = Neighbour(i, d);
        if (treeLabel[v] == kSinkTree) {
          s = i;
          t = v;
          // In both branches dir leads from t back to s; Augment derives the joining arc from it
          // as 3 - d.
          dir = 3 - d;
          return true;
        }
        if (treeLabel[v] == kFree) {
          treeLabel[v] = kSourceTree;
          Activate(v);
          parentDir[v] = uint8_t(3 - d);
          parentNode[v] = i;
        }
      }
    } else if (label == kSinkTree) {
      for (int d = 0; d < 4; ++d) {
        const int32_t v = Neighbour(i, d);
        // The sink tree grows against the flow, so what counts is v's arc towards i, not i's own
        // arc.
        if (reverseCap[d][v] <= 0) continue;
        if (treeLabel[v] == kSourceTree) {
          s = v;
          t = i;
          dir = d;
          return true;
        }
        if (treeLabel[v] == kFree) {
          treeLabel[v] = kSinkTree;
          Activate(v);
          parentDir[v] = uint8_t(3 - d);
          parentNode[v] = i;
        }
      }
    }
    activeHead = activeNext[i];
    activeNext[i] = 0;
  }
  return false;
}

// Walks the path twice: first to find the smallest residual m, then to move m along it. With
// residuals 5, 3 and 4, m is 3 and the middle arc is used up.
void GridMaxFlow::Augment(int32_t s, int32_t t, int d) {
  const int join = 3 - d;
  int32_t m = caps_[join][s];
  int32_t u = s;
  while (parentDir[u] != kTerminalParent) {
    const int pd = parentDir[u];
    const int32_t p = parentNode[u];
    // In the source tree flow runs from parent to child, so the arc belongs to p; in the sink tree
    // it runs from child to parent and belongs to u.
    m = std::min(m, caps_[3 - pd][p]);
    u = p;
  }
  m = std::min(m, terminalCap[u]);
  u = t;
  while (parentDir[u] != kTerminalParent) {
    m = std::min(m, caps_[parentDir[u]][u]);
    u = parentNode[u];
  }
  m = std::min(m, terminalCap[u]);

  caps_[join][s] -= m;
  caps_[d][t] = SaturatingAdd(caps_[d][t], m);

  u = s;
  while (parentDir[u] != kTerminalParent) {
    const int pd = parentDir[u];
    const int32_t p = parentNode[u];
    caps_[3 - pd][p] -= m;
    caps_[pd][u] = SaturatingAdd(caps_[pd][u], m);
    if (caps_[3 - pd][p] == 0) {
      // The label stays as it is: Adopt needs it to look for a new parent in the same tree.
      parentDir[u] = kNoParent;
      PushOrphan(u);
    }
    u = p;
  }
  terminalCap[u] -= m;
  // A root that loses its terminal link may still survive as the child of a neighbour, so it
  // becomes an orphan like the others.
  if (terminalCap[u] == 0) {
    parentDir[u] = kNoParent;
    PushOrphan(u);
  }

  u = t;
  while (parentDir[u] != kTerminalParent) {
    const int pd = parentDir[u];
    const int32_t p = parentNode[u];
    caps_[pd][u] -= m;
    caps_[3 - pd][p] = SaturatingAdd(caps_[3 - pd][p], m);
    if (caps_[pd][u] == 0) {
      parentDir[u] = kNoParent;
      PushOrphan(u);
    }
    u = p;
  }
  terminalCap[u] -= m;
  if (terminalCap[u] == 0) {
    parentDir[u] = kNoParent;
    PushOrphan(u);
  }

  flow += m;
}

// Stamps let later calls of the same pass stop at the first node known to reach the terminal. A
// failed walk stamps nothing, because the orphan it ended at may yet be adopted.
int GridMaxFlow::TraceToTerminal(int32_t p, int32_t ts) {
  if (timestamp[p] == ts) return kTerminalParent;
  int32_t q = p;
  for (;;) {
    const uint8_t pd = parentDir[q];
    if (pd == kNoParent) return kNoParent;
    if (pd == kTerminalParent) break;
    q = parentNode[q];
    if (timestamp[q] == ts) {
      for (int32_t k = p; k != q; k = parentNode[k]) timestamp[k] = ts;
      return kTerminalParent;
    }
  }
  for (int32_t k = p;; k = parentNode[k]) {
    timestamp[k] = ts;
    if (k == q) break;
  }
  return kTerminalParent;
}

void GridMaxFlow::Adopt(int32_t ts) {
  orphanQueueRead_ = orphanQueueWrite_ = 0;
  // Solve has consumed the seeds before the first pass, so seedQueue can serve as scratch space
  // here.
  seedQueueRead_ = 0;
  int32_t freed = 0;  // write position of seedQueue while it collects freed nodes

  while (orphanQueueRead_ < orphanQueueWrite_ || orphanStackTop_ > 0) {
    // Children of freed nodes, in the queue, are settled before the next orphan that Augment left
    // on the stack.
    const int32_t o = orphanQueueRead_ < orphanQueueWrite_ ? orphanQueue[orphanQueueRead_++]
                                                           : orphanStack[--orphanStackTop_];
    const uint8_t a = treeLabel[o];
    const int32_t nb[4] = {Neighbour(o, 3), Neighbour(o, 0), Neighbour(o, 2), Neighbour(o, 1)};
    // Arc that must carry flow for q to serve as o's parent, per neighbour L, R, U, D.
    const bool source = a == kSourceTree;
    const int32_t arc[4] = {source ? capRight[nb[0]] : capLeft[o],
                            source ? capLeft[nb[1]] : capRight[o],
                            source ? capDown[nb[2]] : capUp[o],
                            source ? capUp[nb[3]] : capDown[o]};
    static constexpr uint8_t kDirTo[4] = {3, 0, 2, 1};
    bool adopted = false;
    for (int k = 0; k < 4; ++k) {
      const int32_t q = nb[k];
      // The first fitting neighbour wins, so the order left, right, up, down influences which of
      // several equal cuts is found.
      if (arc[k] > 0 && treeLabel[q] == a && TraceToTerminal(q, ts) == kTerminalParent) {
        timestamp[o] = ts;
        parentDir[o] = kDirTo[k];
        parentNode[o] = q;
        adopted = true;
        break;
      }
    }
    if (adopted) continue;

    treeLabel[o] = kFree;
    seedQueue[freed++] = o;
    // Children point back at o: L through direction 0, R through 3, U through 1, D through 2.
    static constexpr uint8_t kChildDir[4] = {0, 3, 1, 2};
    for (int k = 0; k < 4; ++k) {
      const int32_t q = nb[k];
      if (treeLabel[q] == a && parentDir[q] == kChildDir[k]) {
        // Cleared at once, so that TraceToTerminal rejects chains through this child until it is
        // adopted itself.
        parentDir[q] = kNoParent;
        orphanQueue[orphanQueueWrite_++] = q;
      }
    }
  }

  // Waits until all orphans are settled, when the labels are final for this pass. Tree nodes with
  // a residual arc by which they could take a freed node back must be active again, or Grow would
  // miss paths through it.
  for (int32_t n = 0; n < freed; ++n) {
    const int32_t e = seedQueue[n];
    const int32_t l = Neighbour(e, 3), r = Neighbour(e, 0), u = Neighbour(e, 2),
                  dn = Neighbour(e, 1);
    if (treeLabel[l] == kSourceTree && capRight[l] > 0) Activate(l);
    if (treeLabel[r] == kSourceTree && capLeft[r] > 0) Activate(r);
    if (treeLabel[u] == kSourceTree && capDown[u] > 0) Activate(u);
    if (treeLabel[dn] == kSourceTree && capUp[dn] > 0) Activate(dn);
    if (treeLabel[l] == kSinkTree && capLeft[e] > 0) Activate(l);
    if (treeLabel[r] == kSinkTree && capRight[e] > 0) Activate(r);
    if (treeLabel[u] == kSinkTree && capUp[e] > 0) Activate(u);
    if (treeLabel[dn] == kSinkTree && capDown[e] > 0) Activate(dn);
  }
  seedQueueWrite_.store(freed, std::memory_order_relaxed);
}

}  // namespace VQ::Render
