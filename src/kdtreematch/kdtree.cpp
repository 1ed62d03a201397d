#include "kdtreematch/kdtree.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kdtreematch/minpq.h"
#include "platform/threads.h"

namespace VQ::KdTree {

namespace {

constexpr const char* kFile = "src/kdtreematch/kdtree";
// Below this many records a subtree is expanded on the current thread.
constexpr int kTaskCutoff = 1024;
// From this many records a node's split looks at its values side by side.
constexpr int kParallelSplit = 4096;
// Descriptor values in a cache line.
constexpr int kValuesPerLine = 8;
// Positions per chunk of the permutation.
constexpr int kPermuteChunk = 1024;

#define VQ_KD_WARN(text) std::fprintf(stderr, "Warning: " text ", %s line, %d\n", kFile, __LINE__)

void InsertionSort(double* a, int n) {
  for (int i = 1; i < n; ++i) {
    const double v = a[i];
    int j = i - 1;
    while (j >= 0 && a[j] > v) {
      a[j + 1] = a[j];
      --j;
    }
    a[j + 1] = v;
  }
}

// Values <= pivot go to a growing left part; the latest value equal to the pivot ends in the
// left part's last slot, whose index is returned.
int PartitionValues(double* a, int n, double pivot) {
  int last = -1, pivotAt = -1;
  for (int i = 0; i < n; ++i) {
    if (a[i] <= pivot) {
      ++last;
      std::swap(a[i], a[last]);
      if (a[last] == pivot) pivotAt = last;
    }
  }
  std::swap(a[pivotAt], a[last]);
  return last;
}

// Build state shared by the tasks; each task touches only its own run of `order`.
struct BuildContext {
  const KdFeature* records;  // original positions
  KdFeature* base;           // final array (the same memory, permuted at the end)
  int* order;                // order[i] = original index of the record at final position i
  // The tree's nodes, one block: a node's two children are taken side by side, so a search's
  // descent reads neighbouring memory instead of wherever the allocator put each node.
  KdTreeNode* nodes;
  std::atomic<int>* used;
};

}  // namespace

namespace detail {

// Means and variances of descriptor values [j0, j1) over the run, each a sum in run order.
// Eight columns at a time are summed in registers, two per instruction: each column still adds
// its values one record after the other, so the sums are those of the plain loops.
void AddMomentsOf(const KdFeature* records, const int* run, int count, int j0, int j1,
                  double* mean, double* var) {
  int j = j0;
#if defined(__SSE2__)
  const __m128d n = _mm_set1_pd(static_cast<double>(count));
  for (; j + 8 <= j1; j += 8) {
    __m128d s[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
    // Unrolled, so that the sums stay in registers: as a loop they went through memory, each
    // addition waiting on the one before it.
    for (int i = 0; i < count; ++i) {
      const double* v = records[run[i]].descriptor + j;
#pragma GCC unroll 4
      for (int p = 0; p < 4; ++p) s[p] = _mm_add_pd(s[p], _mm_loadu_pd(v + 2 * p));
    }
    __m128d m[4], q[4];
    for (int p = 0; p < 4; ++p) {
      m[p] = _mm_div_pd(s[p], n);
      q[p] = _mm_setzero_pd();
      _mm_storeu_pd(mean + j + 2 * p, m[p]);
    }
    for (int i = 0; i < count; ++i) {
      const double* v = records[run[i]].descriptor + j;
#pragma GCC unroll 4
      for (int p = 0; p < 4; ++p) {
        const __m128d e = _mm_sub_pd(_mm_loadu_pd(v + 2 * p), m[p]);
        q[p] = _mm_add_pd(q[p], _mm_mul_pd(e, e));
      }
    }
    for (int p = 0; p < 4; ++p) _mm_storeu_pd(var + j + 2 * p, q[p]);
  }
#endif
  const int rest = j;
  for (j = rest; j < j1; ++j) mean[j] = 0.0;
  for (int i = 0; i < count; ++i) {
    const double* v = records[run[i]].descriptor;
    for (j = rest; j < j1; ++j) mean[j] += v[j];
  }
  for (j = rest; j < j1; ++j) mean[j] /= count;
  for (j = rest; j < j1; ++j) var[j] = 0.0;
  for (int i = 0; i < count; ++i) {
    const double* v = records[run[i]].descriptor;
    for (j = rest; j < j1; ++j) {
      const double e = v[j] - mean[j];
      var[j] += e * e;
    }
  }
}

}  // namespace detail

namespace {

// The split of a run: its dimension and value, and in `values` each record's value in that
// dimension, in run order.
double SplitValueOf(const BuildContext& ctx, const int* run, int count, int& dimension,
                    std::vector<double>& values) {
  const int d = ctx.records[run[0]].length;
  thread_local std::vector<double> mean, var, column;
  mean.assign(static_cast<std::size_t>(d), 0.0);
  var.assign(static_cast<std::size_t>(d), 0.0);
  if (count >= kParallelSplit) {
    // A large run's values side by side, a cache line of each record per chunk.
    double* m = mean.data();
    double* v = var.data();
    VQ::Platform::ForChunks(0, d, kValuesPerLine, [&](int j0, int j1) {
      detail::AddMomentsOf(ctx.records, run, count, j0, j1, m, v);
    });
  } else {
    detail::AddMomentsOf(ctx.records, run, count, 0, d, mean.data(), var.data());
  }
  int sd = 0;
  double largest = 0.0;
  for (int j = 0; j < d; ++j) {
    const double v = var[static_cast<std::size_t>(j)] / count;
    if (v > largest) {
      largest = v;
      sd = j;
    }
  }
  dimension = sd;
  // Each record is a line apart from the next: a large run's values are read side by side.
  values.resize(static_cast<std::size_t>(count));
  auto gather = [&](int first, int last) {
    for (int i = first; i < last; ++i)
      values[static_cast<std::size_t>(i)] = ctx.records[run[i]].descriptor[sd];
  };
  if (count >= kParallelSplit)
    VQ::Platform::ForChunks(0, count, kParallelSplit, gather);
  else
    gather(0, count);
  column.assign(values.begin(), values.end());
  return select_kth_smallest(column.data(), count, (count - 1) / 2);
}

void Expand(const BuildContext& ctx, KdTreeNode* node, int start, int count) {
  node->records = ctx.base + start;
  node->count = count;
  if (count <= 1) {
    node->leaf = true;
    return;
  }
  int sd = 0;
  // Used only up to the partition, before the children run (perhaps on this thread).
  thread_local std::vector<double> values;
  const double sv = SplitValueOf(ctx, ctx.order + start, count, sd, values);
  node->split_dimension = sd;
  node->split_value = sv;

  // Partition the run by descriptor[sd] <= sv, moving record positions as whole records. The
  // record at i is still the run's i-th when it is tested (the swaps only move earlier ones),
  // so its value is values[i], read without going back to the record.
  int* run = ctx.order + start;
  int last = -1, pivotAt = -1;
  for (int i = 0; i < count; ++i) {
    const double v = values[static_cast<std::size_t>(i)];
    if (v <= sv) {
      ++last;
      std::swap(run[i], run[last]);
      if (v == sv) pivotAt = last;
    }
  }
  std::swap(run[pivotAt], run[last]);
  if (last == count - 1) {
    node->leaf = true;
    return;
  }
  // A full binary tree over at most n leaves: 2n - 1 nodes at most, the block's size.
  const int pair = ctx.used->fetch_add(2, std::memory_order_relaxed);
  node->left = ctx.nodes + pair;
  node->right = ctx.nodes + pair + 1;
  KdTreeNode* l = node->left;
  KdTreeNode* r = node->right;
  const int leftCount = last + 1;
#pragma omp task default(none) firstprivate(l, start, leftCount) shared(ctx) if (leftCount > kTaskCutoff)
  Expand(ctx, l, start, leftCount);
#pragma omp task default(none) firstprivate(r, start, leftCount, count) shared(ctx) if (count - leftCount > kTaskCutoff)
  Expand(ctx, r, start + leftCount, count - leftCount);
#pragma omp taskwait
}

// Keeps the k nearest in ascending order; of equal distances the earlier stays ahead.
inline void InsertNeighbour(KdFeature** nb, double* dist, int& n, int k, KdFeature* rec,
                            double d) {
  if (n == 0) {
    nb[0] = rec;
    dist[0] = d;
    n = 1;
    return;
  }
  if (d >= dist[n - 1]) {
    if (n < k) {
      nb[n] = rec;
      dist[n] = d;
      ++n;
    }
    return;
  }
  int i = n - 1;
  if (n < k) {
    nb[n] = nb[n - 1];
    dist[n] = dist[n - 1];
    ++n;
  }
  // Slot i is free now (its entry moved up or fell out).
  while (i > 0 && dist[i - 1] > d) {
    nb[i] = nb[i - 1];
    dist[i] = dist[i - 1];
    --i;
  }
  nb[i] = rec;
  dist[i] = d;
}

}  // namespace

double select_kth_smallest(double* a, int n, int rank) {
  for (;;) {
    if (n == 1) return a[0];
    const int groups = n / 5;
    const int rest = n % 5;
    for (int g = 0; g < groups; ++g) InsertionSort(a + 5 * g, 5);
    if (rest > 0) InsertionSort(a + 5 * groups, rest);
    std::vector<double> medians;
    medians.reserve(static_cast<std::size_t>(groups + 1));
    for (int g = 0; g < groups; ++g) medians.push_back(a[5 * g + 2]);
    if (rest > 0) medians.push_back(a[n - 1 - rest / 2]);
    const int m = static_cast<int>(medians.size());
    const double pivot = select_kth_smallest(medians.data(), m, (m - 1) / 2);
    const int p = PartitionValues(a, n, pivot);
    if (rank == p) return pivot;
    if (rank < p) {
      n = p;
    } else {
      a += p + 1;
      n -= p + 1;
      rank -= p + 1;
    }
  }
}

KdTreeNode* kdtree_build(KdFeature* records, int n) {
  if (!records || n <= 0) {
    VQ_KD_WARN("kdtree_build(): no features");
    return nullptr;
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  std::atomic<int> used{1};
  auto* root = new KdTreeNode[2 * static_cast<std::size_t>(n) - 1];
  BuildContext ctx{records, records, order.data(), root, &used};
#pragma omp parallel default(none) shared(ctx, root, n)
#pragma omp single
  Expand(ctx, root, 0, n);

  // Apply the permutation in place by following its cycles: position i receives the record
  // that was at order[i]. Cycles are disjoint, so they move side by side, each from its
  // smallest position.
  VQ::Platform::ForChunks(0, n, kPermuteChunk, [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      int at = order[static_cast<std::size_t>(i)];
      while (at > i) at = order[static_cast<std::size_t>(at)];
      if (at < i || order[static_cast<std::size_t>(i)] == i) continue;  // not the cycle's start
      KdFeature held = records[i];
      int dst = i;
      for (;;) {
        const int src = order[static_cast<std::size_t>(dst)];
        if (src == i) {
          records[dst] = held;
          break;
        }
        records[dst] = records[src];
        dst = src;
      }
    }
  });
  return root;
}

void kdtree_free(KdTreeNode* root) { delete[] root; }

__attribute__((target_clones("avx2", "default")))
double feature_distance(const KdFeature* a, const KdFeature* b) {
  if (a->length != b->length) return DBL_MAX;
  const int n = a->length;
  const double* p = a->descriptor;
  const double* q = b->descriptor;
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    const double d0 = p[j] - q[j], d1 = p[j + 1] - q[j + 1];
    const double d2 = p[j + 2] - q[j + 2], d3 = p[j + 3] - q[j + 3];
    s0 += d0 * d0;
    s1 += d1 * d1;
    s2 += d2 * d2;
    s3 += d3 * d3;
  }
  for (; j < n; ++j) {
    const double d = p[j] - q[j];
    s0 += d * d;
  }
  return std::sqrt((s0 + s1) + (s2 + s3));
}

int kdtree_nearest_into(KdTreeNode* root, const KdFeature* query, int k, KdFeature** nb,
                        double* dist, int maxChecks, MinPriorityQueue* queue) {
  if (!root || !query || !nb || !dist || !queue) {
    VQ_KD_WARN("NULL pointer error");
    return -1;
  }
  minpq_clear(queue);
  if (minpq_push(queue, root, 0)) return -1;
  int found = 0;
  int t = 0;
  while (queue->count > 0 && t < maxChecks) {
    auto* node = static_cast<KdTreeNode*>(minpq_pop_min(queue));
    if (!node) {
      VQ_KD_WARN("PQ unexpectedly empty");
      return -1;
    }
    while (node && !node->leaf) {
      const int sd = node->split_dimension;
      if (sd >= query->length) {
        VQ_KD_WARN("comparing imcompatible descriptors");
        VQ_KD_WARN("PQ unexpectedly empty");
        return -1;
      }
      const double qv = query->descriptor[sd];
      const double sv = node->split_value;
      KdTreeNode* other;
      if (qv <= sv) {
        other = node->right;
        node = node->left;
      } else {
        other = node->left;
        node = node->right;
      }
      if (minpq_push(queue, other, static_cast<int>(std::fabs(sv - qv)))) {
        VQ_KD_WARN("unable to insert into PQ");
        VQ_KD_WARN("PQ unexpectedly empty");
        return -1;
      }
    }
    if (!node) {
      VQ_KD_WARN("PQ unexpectedly empty");
      return -1;
    }
    KdFeature* rec = node->records;
    for (int i = 0; i < node->count; ++i, ++rec) {
      // The flag may be set meanwhile by a thread that decides on other records' matches.
      if (rec->image == query->image || __atomic_load_n(&rec->matched, __ATOMIC_RELAXED))
        continue;
      InsertNeighbour(nb, dist, found, k, rec, feature_distance(query, rec));
    }
    ++t;
  }
  return found;
}

int kdtree_nearest(KdTreeNode* root, KdFeature* query, int k, KdFeature*** neighbours,
                   int maxChecks) {
  if (!root || !query || !neighbours || k < 1) {
    VQ_KD_WARN("NULL pointer error");
    if (neighbours) *neighbours = nullptr;
    return -1;
  }
  MinPriorityQueue* queue = minpq_create();
  auto** nb = static_cast<KdFeature**>(std::calloc(static_cast<std::size_t>(k), sizeof(KdFeature*)));
  std::vector<double> dist(static_cast<std::size_t>(k));
  if (!queue || !nb) {
    if (queue) minpq_destroy(&queue);
    std::free(nb);
    *neighbours = nullptr;
    return -1;
  }
  const int n = kdtree_nearest_into(root, query, k, nb, dist.data(), maxChecks, queue);
  if (queue->entries)
    minpq_destroy(&queue);
  else
    std::free(queue);
  if (n < 0) {
    std::free(nb);
    *neighbours = nullptr;
    return -1;
  }
  *neighbours = nb;
  return n;
}

}  // namespace VQ::KdTree
