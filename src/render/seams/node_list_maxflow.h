#pragma once
// Minimum s-t cut on a general graph held as lists of nodes and arcs: augmenting paths between
// a source tree and a sink tree grown from the terminal-linked nodes, with orphan adoption
// (Boykov-Kolmogorov). Active nodes wait in a first-in first-out list; orphans of an
// augmentation are adopted last-in first-out, each checked against a distance to its terminal
// that is made valid once per pass (timestamps).
//
// Arcs come in pairs: arc e and arc e ^ 1 are the two directions of one edge. Index 0 ends an
// arc list, so the first two slots of the arc vector are never used. Capacities are 32-bit;
// kInfiniteCapacity marks an arc or terminal link that must not be cut, and sums that would
// pass it saturate there. The total flow is kept in 64 bits.
//
// Segments: a node is on the sink side when it ended in the sink tree; every other node (the
// source tree, and nodes no tree holds at the end: never reached, or freed from either tree)
// is on the source side. That pair of sides is a minimum cut: no residual arc leaves the
// source tree, and none enters the sink tree from a node outside it.
//
// Threads: one thread at a time per object; MaxFlow is single-threaded.
#include <cstdint>
#include <limits>
#include <vector>

namespace VQ::Render {

class NodeListMaxFlow {
 public:
  static constexpr int32_t kInfiniteCapacity = std::numeric_limits<int32_t>::max();
  // parentArc values that name no arc.
  static constexpr int32_t kFree = 0;
  static constexpr int32_t kTerminal = -1;
  static constexpr int32_t kOrphan = -2;

  struct Node {
    Node* nextActive = nullptr;  // successor in the active list; null when not listed
    int32_t parentArc = kFree;   // arc from this node to its parent, or one of the values above
    int32_t firstArc = 0;        // first arc of the node's outgoing list; 0 = none
    int32_t stamp = 0;           // pass at which `distance` was last made valid
    int32_t distance = 0;        // distance to the terminal along the tree
    int32_t terminalWeight = 0;  // > 0 from the source, < 0 its magnitude to the sink
    uint8_t tree = 0;            // 0 source tree, 1 sink tree
  };

  struct Arc {
    int32_t target = 0;
    int32_t nextArc = 0;  // next arc leaving the same node; 0 = end
    int32_t capacity = 0;
  };

  NodeListMaxFlow() = default;
  NodeListMaxFlow(const NodeListMaxFlow&) = delete;
  NodeListMaxFlow& operator=(const NodeListMaxFlow&) = delete;

  // Room for this many nodes and edges, so that building does not reallocate.
  void Reserve(std::size_t nodeCount, std::size_t edgeCount);

  // Appends a node with no arcs and no terminal link; returns its index.
  int32_t AddNode();
  // Edge i-j with capacity w from i to j and rw from j to i. std::invalid_argument for a node
  // that does not exist or a negative capacity.
  void AddEdges(int32_t i, int32_t j, int32_t w, int32_t rw);
  // Adds source capacity s and sink capacity k to node i's terminal links; the common part of
  // both goes straight into the flow. std::invalid_argument for a negative capacity.
  void AddTerminalWeights(int32_t i, int32_t s, int32_t k);

  // Solves; returns the total flow. Runs once per graph.
  int64_t MaxFlow();

  bool InSourceSegment(int32_t i) const {
    const Node& n = nodes[std::size_t(i)];
    return n.tree == 0 || n.parentArc == kFree;
  }
  int64_t Flow() const { return flow; }

  std::vector<Node> nodes;
  std::vector<Arc> arcs;
  int64_t flow = 0;

 private:
  // The tree arcs and terminal links in the direction of the flow, for a node whose tree
  // arc is parentArc.
  int32_t& TowardsChild(const Node& n) { return arcs[std::size_t(n.parentArc ^ 1)].capacity; }
  int32_t& TowardsParent(const Node& n) { return arcs[std::size_t(n.parentArc)].capacity; }
  Node& Target(int32_t arc) { return nodes[std::size_t(arcs[std::size_t(arc)].target)]; }

  void Activate(Node* n);
  Node* ActiveHead() const { return activeHead_; }
  void DropHead();
  // Grows the trees; true with the joining arc (source side to sink side) when they meet.
  bool Grow(int32_t& joining);
  void Augment(int32_t joining);
  void Adopt();
  void AdoptOrphan(Node* o);

  Node activeStub_;  // terminator of the active list
  Node* activeHead_ = nullptr;
  Node* activeTail_ = nullptr;
  std::vector<Node*> orphans_;
  int32_t pass_ = 0;
};

}  // namespace VQ::Render
