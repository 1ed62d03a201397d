#pragma once
// Kd-tree over SIFT descriptors with a best-bin-first nearest-neighbour search.
//
// The records of all photos lie in one contiguous, cache-aligned array that the build reorders
// in place; the nodes, one block of them, only point into it. Threads: the build runs OpenMP
// tasks of its own; a built tree may be searched from several threads at once. A thread may set
// records' matched flags meanwhile (with __atomic_store_n): a search skips a record that is
// flagged when it looks at it.
#include <cstddef>

namespace VQ::KdTree {

constexpr int kDescriptorCapacity = 128;

struct alignas(64) KdFeature {
  double descriptor[kDescriptorCapacity];  // SIFT values x 255; 0 from `length` on
  double x = 0;                            // position in source pixels
  double y = 0;
  int length = 0;  // number of descriptor values used (at most 128)
  int image = 0;   // image index of the photo
  bool matched = false;
};

struct KdTreeNode {
  int split_dimension = -1;
  double split_value = 0;
  bool leaf = false;
  KdFeature* records = nullptr;  // the node's run of the record array (not owned)
  int count = 0;
  KdTreeNode* left = nullptr;  // in the root's block of nodes; null for a leaf
  KdTreeNode* right = nullptr;
};

struct MinPriorityQueue;

// Builds the tree over n records, reordering them. Null (with a warning) for no records.
KdTreeNode* kdtree_build(KdFeature* records, int n);

// Best-bin-first search for the k nearest records of other photos that are not yet matched,
// visiting at most maxChecks leaves. Returns the number found (0..k) and a new array of k
// pointers in *neighbours (nearest first; free() it), or -1 with *neighbours null.
int kdtree_nearest(KdTreeNode* root, KdFeature* query, int k, KdFeature*** neighbours,
                   int maxChecks);

// The same search with a caller-owned queue and result arrays (capacity k each), so a loop of
// searches allocates nothing. distances receives the neighbours' distances.
int kdtree_nearest_into(KdTreeNode* root, const KdFeature* query, int k, KdFeature** neighbours,
                        double* distances, int maxChecks, MinPriorityQueue* queue);

// Frees the nodes (not the records); nothing for null. Only for a root kdtree_build gave.
void kdtree_free(KdTreeNode* root);

// Euclidean descriptor distance; the largest finite double when the lengths differ.
double feature_distance(const KdFeature* a, const KdFeature* b);

// The lower median (rank (n-1)/2 when rank is that) by median of medians; reorders `values`.
double select_kth_smallest(double* values, int n, int rank);

namespace detail {
// Per column j in [j0, j1): mean and sum of squared deviations of descriptor[j] over the
// records run[0..count), summed in run order (the build's split choice).
void AddMomentsOf(const KdFeature* records, const int* run, int count, int j0, int j1,
                  double* mean, double* var);
}  // namespace detail

}  // namespace VQ::KdTree
