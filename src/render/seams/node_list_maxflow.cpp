/*
 * Finds a minimum cut of an arbitrary graph by growing trees from the source and the sink at once.
 * Callers add nodes, then edges and terminal weights, run MaxFlow, and read the side of each node.
 * MaxFlow makes terminal-linked nodes the tree roots, then loops: Grow finds a joining arc,
 * Augment saturates the path through it, and Adopt repairs the trees. Arcs refer to nodes by
 * index, but the active and orphan lists hold addresses, so no node may be added during a solve.
 */
#include "render/seams/node_list_maxflow.h"

#include <algorithm>
#include <stdexcept>

namespace VQ::Render {

namespace {

// Sums of capacities stop at "infinite": a node tied twice to one terminal keeps an infinite
// link, and a residual arc never wraps negative.
inline int32_t SaturatingAdd(int64_t a, int64_t b) {
  const int64_t s = a + b;
  return s > NodeListMaxFlow::kInfiniteCapacity ? NodeListMaxFlow::kInfiniteCapacity
                                                : int32_t(s);
}

}  // namespace

void NodeListMaxFlow::Reserve(std::size_t nodeCount, std::size_t edgeCount) {
  nodes.reserve(nodeCount);
  // Two arcs per edge, plus the two unused slots at the front.
  arcs.reserve(2 * edgeCount + 2);
}

int32_t NodeListMaxFlow::AddNode() {
  if (nodes.size() >= std::size_t(std::numeric_limits<int32_t>::max()))
    throw std::length_error("NodeListMaxFlow: too many nodes");
  nodes.emplace_back();
  return int32_t(nodes.size() - 1);
}

void NodeListMaxFlow::AddEdges(int32_t i, int32_t j, int32_t w, int32_t rw) {
  const int32_t n = int32_t(nodes.size());
  if (i < 0 || j < 0 || i >= n || j >= n || w < 0 || rw < 0)
    throw std::invalid_argument("NodeListMaxFlow::AddEdges: no such node or negative capacity");
  if (arcs.size() > std::size_t(std::numeric_limits<int32_t>::max() - 2))
    throw std::length_error("NodeListMaxFlow: too many arcs");
  // Real arcs start at 2, which keeps 0 free as the end mark and puts each pair on an even and the
  // following odd index: the first edge gets 2 and 3, and 2 ^ 1 = 3.
  if (arcs.empty()) arcs.resize(2);
  Node& a = nodes[std::size_t(i)];
  // Each arc goes to the front of its node's list, so the newest is visited first. Both pushes
  // must stay next to each other, or e ^ 1 would no longer name the reverse arc.
  arcs.push_back(Arc{j, a.firstArc, w});
  a.firstArc = int32_t(arcs.size() - 1);
  Node& b = nodes[std::size_t(j)];
  arcs.push_back(Arc{i, b.firstArc, rw});
  b.firstArc = int32_t(arcs.size() - 1);
}

void NodeListMaxFlow::AddTerminalWeights(int32_t i, int32_t s, int32_t k) {
  if (i < 0 || i >= int32_t(nodes.size()) || s < 0 || k < 0)
    throw std::invalid_argument(
        "NodeListMaxFlow::AddTerminalWeights: no such node or negative capacity");
  Node& n = nodes[std::size_t(i)];
  // The earlier surplus rejoins its own side before cancelling. With r = 5, s = 2 and k = 9, the
  // sides become 7 and 9, the flow grows by 7 and the weight becomes -2, a sink link of 2.
  const int32_t r = n.terminalWeight;
  if (r > 0)
    s = SaturatingAdd(s, r);
  else
    k = SaturatingAdd(k, -int64_t(r));
  flow += std::min(s, k);
  n.terminalWeight = s - k;  // both in [0, 2^31 - 1]: the difference fits
}

void NodeListMaxFlow::Activate(Node* n) {
  if (n->nextActive) return;
  // The tail points to the stub, so a null link means "not listed" for the last node as well.
  n->nextActive = &activeStub_;
  if (activeHead_)
    activeTail_->nextActive = n;
  else
    activeHead_ = n;
  activeTail_ = n;
}

void NodeListMaxFlow::DropHead() {
  Node* n = activeHead_;
  Node* next = n->nextActive;
  n->nextActive = nullptr;
  activeHead_ = next == &activeStub_ ? nullptr : next;
  if (!activeHead_) activeTail_ = nullptr;
}

int64_t NodeListMaxFlow::MaxFlow() {
  activeHead_ = activeTail_ = nullptr;
  for (Node& n : nodes) {
    n.stamp = 0;
    if (n.terminalWeight != 0) {
      Activate(&n);
      // A root counts as distance 1, and its children as 2.
      n.distance = 1;
      n.parentArc = kTerminal;
      n.tree = n.terminalWeight < 0 ? 1 : 0;
    } else {
      n.parentArc = kFree;
    }
  }
  // Adopt raises this before it stamps, so a stamp of 0 is older than every pass.
  pass_ = 0;
  int32_t joining = 0;
  while (Grow(joining)) {
    Augment(joining);
    Adopt();
  }
  return flow;
}

bool NodeListMaxFlow::Grow(int32_t& joining) {
  while (Node* v = ActiveHead()) {
    // A node freed by Adopt may still be listed; it is skipped and dropped here.
    if (v->parentArc != kFree) {
      const bool sourceTree = v->tree == 0;
      for (int32_t e = v->firstArc; e != 0; e = arcs[std::size_t(e)].nextArc) {
        // The residual arc in the direction the tree grows.
        if (arcs[std::size_t(sourceTree ? e : e ^ 1)].capacity == 0) continue;
        Node& u = Target(e);
        if (u.parentArc == kFree) {
          u.tree = v->tree;
          // parentArc leads from child to parent, hence the reverse of the arc that v was scanned
          // through.
          u.parentArc = e ^ 1;
          u.stamp = v->stamp;
          u.distance = v->distance + 1;
          Activate(&u);
        } else if (u.tree != v->tree) {
          // v stays at the head: growth goes on from it after the augmentation.
          joining = sourceTree ? e : e ^ 1;
          return true;
        } else if (u.distance > v->distance + 1 && u.stamp <= v->stamp) {
          // Both are in the same tree, but the route through v is shorter: with v at distance 2, a
          // node recorded at 5 moves to 3. The stamp test leaves u alone when its distance was
          // validated more recently than v's.
          u.parentArc = e ^ 1;
          u.stamp = v->stamp;
          u.distance = v->distance + 1;
        }
      }
    }
    DropHead();
  }
  return false;
}

void NodeListMaxFlow::Augment(int32_t joining) {
  // The target of an arc's reverse is the node the arc starts from.
  Node* sourceSide = &Target(joining ^ 1);
  Node* sinkSide = &Target(joining);

  int32_t m = arcs[std::size_t(joining)].capacity;
  Node* n = sourceSide;
  while (n->parentArc != kTerminal) {
    m = std::min(m, TowardsChild(*n));
    n = &Target(n->parentArc);
  }
  m = std::min(m, n->terminalWeight);
  n = sinkSide;
  while (n->parentArc != kTerminal) {
    m = std::min(m, TowardsParent(*n));
    n = &Target(n->parentArc);
  }
  // Sink links are stored as negative weights, so the magnitude is compared; for the same reason m
  // is added to the root's weight further down.
  m = std::min(m, int32_t(-n->terminalWeight));

  Arc& j = arcs[std::size_t(joining)];
  j.capacity -= m;
  Arc& back = arcs[std::size_t(joining ^ 1)];
  back.capacity = SaturatingAdd(back.capacity, m);
  flow += m;

  n = sourceSide;
  while (n->parentArc != kTerminal) {
    // Fetched first, because parentArc may become kOrphan below, which is not an arc index.
    Node* parent = &Target(n->parentArc);
    TowardsChild(*n) -= m;
    int32_t& up = TowardsParent(*n);
    up = SaturatingAdd(up, m);
    if (TowardsChild(*n) == 0) {
      n->parentArc = kOrphan;
      orphans_.push_back(n);
    }
    n = parent;
  }
  n->terminalWeight -= m;
  if (n->terminalWeight == 0) {
    n->parentArc = kOrphan;
    orphans_.push_back(n);
  }

  n = sinkSide;
  while (n->parentArc != kTerminal) {
    Node* parent = &Target(n->parentArc);
    TowardsParent(*n) -= m;
    int32_t& down = TowardsChild(*n);
    down = SaturatingAdd(down, m);
    if (TowardsParent(*n) == 0) {
      n->parentArc = kOrphan;
      orphans_.push_back(n);
    }
    n = parent;
  }
  n->terminalWeight += m;
  if (n->terminalWeight == 0) {
    n->parentArc = kOrphan;
    orphans_.push_back(n);
  }
}

void NodeListMaxFlow::Adopt() {
  // The new number outdates all stored stamps, so distances are checked afresh against the changed
  // trees.
  ++pass_;
  while (!orphans_.empty()) {
    Node* o = orphans_.back();
    orphans_.pop_back();
    AdoptOrphan(o);
  }
}

// Tries every arc and picks the parent nearest to the terminal, which keeps later paths short. If
// none qualifies, the node is freed and its children become orphans in turn.
void NodeListMaxFlow::AdoptOrphan(Node* o) {
  const bool sourceTree = o->tree == 0;
  constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
  int32_t bestArc = 0, bestDistance = kNone;
  for (int32_t e = o->firstArc; e != 0; e = arcs[std::size_t(e)].nextArc) {
    Node& u = Target(e);
    // A free node keeps its old tree value, so parentArc has to be tested too.
    if (u.tree != o->tree || u.parentArc == kFree) continue;
    // The arc that would carry flow between o and its new parent u.
    if (arcs[std::size_t(sourceTree ? e ^ 1 : e)].capacity == 0) continue;
    int32_t d = 0;
    bool valid = true;
    for (Node* j = &u;;) {
      // Stops early at an ancestor already validated in this pass: one step from u to an ancestor
      // at distance 2 gives d = 3, and o would get distance 4.
      if (j->stamp == pass_) {
        d += j->distance;
        break;
      }
      ++d;
      if (j->parentArc == kTerminal) {
        j->stamp = pass_;
        j->distance = 1;
        break;
      }
      // The orphan being handled still carries this mark, so its own descendants are rejected and
      // no cycle can form.
      if (j->parentArc == kOrphan) {
        valid = false;
        break;
      }
      j = &Target(j->parentArc);
    }
    if (!valid) continue;
    if (d + 1 < bestDistance) {
      bestArc = e;
      bestDistance = d + 1;
    }
    // Stamps the walked chain, counting down from u: for an unstamped chain of three, u gets 3 and
    // its parent 2, while the root was already set to 1.
    for (Node* j = &u; j->stamp != pass_; j = &Target(j->parentArc)) {
      j->stamp = pass_;
      j->distance = d--;
    }
  }

  if (bestArc != 0) {
    o->parentArc = bestArc;
    o->stamp = pass_;
    o->distance = bestDistance;
    return;
  }

  o->stamp = 0;
  o->parentArc = kFree;
  const int32_t self = int32_t(o - nodes.data());
  for (int32_t e = o->firstArc; e != 0; e = arcs[std::size_t(e)].nextArc) {
    Node& u = Target(e);
    if (u.tree != o->tree || u.parentArc == kFree) continue;
    // This neighbour could grow into the freed node again. It may itself be freed later in the
    // pass, in which case Grow discards it.
    if (arcs[std::size_t(sourceTree ? e ^ 1 : e)].capacity > 0) Activate(&u);
    // The two marks are negative and must be ruled out before parentArc is used as an index.
    // Marking the child at once also keeps one that shares several edges with this node from being
    // pushed twice.
    if (u.parentArc != kTerminal && u.parentArc != kOrphan &&
        arcs[std::size_t(u.parentArc)].target == self) {
      u.parentArc = kOrphan;
      orphans_.push_back(&u);
    }
  }
}

}  // namespace VQ::Render
