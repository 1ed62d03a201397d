#include "kdtreematch/kdtree_match.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <type_traits>

#include "kdtreematch/minpq.h"
#include "platform/memory.h"
#include "platform/threads.h"

namespace VQ::KdTree {

namespace {

struct Found {
  int count = 0;
  KdFeature* nb[kMatchNeighbours] = {nullptr, nullptr};
  double dist[kMatchNeighbours] = {0, 0};
};

// Records in memory allocated, not constructed: each is made where it is filled.
class RecordArray {
 public:
  explicit RecordArray(std::size_t n)
      : data_(static_cast<KdFeature*>(
            ::operator new(n * sizeof(KdFeature), std::align_val_t(alignof(KdFeature))))),
        n_(n) {}
  ~RecordArray() {
    VQ::Platform::ReleasePagesSideBySide(data_, n_ * sizeof(KdFeature));
    ::operator delete(data_, std::align_val_t(alignof(KdFeature)));
  }
  RecordArray(const RecordArray&) = delete;
  RecordArray& operator=(const RecordArray&) = delete;
  KdFeature& operator[](std::size_t i) { return data_[i]; }

 private:
  KdFeature* data_;
  std::size_t n_;
};
static_assert(std::is_trivially_destructible_v<KdFeature>, "records are never destroyed");

struct QueueDeleter {
  void operator()(MinPriorityQueue* q) const {
    if (q && q->entries) minpq_destroy(&q);
    else std::free(q);
  }
};
using QueuePtr = std::unique_ptr<MinPriorityQueue, QueueDeleter>;

// A queue that lost its array to a failed growth is replaced before the next search.
MinPriorityQueue* Usable(QueuePtr& q) {
  if (!q || !q->entries) q.reset(minpq_create());
  return q.get();
}

void Search(KdTreeNode* root, const KdFeature* q, QueuePtr& queue, Found& f) {
  MinPriorityQueue* pq = Usable(queue);
  f.count = pq ? kdtree_nearest_into(root, q, kMatchNeighbours, f.nb, f.dist, kMatchMaxChecks, pq)
               : -1;
}

// Records filled per chunk.
constexpr int kRecordChunk = 512;

// A search only skips matched records at the leaves it visits, and which leaves it visits
// does not depend on the matched flags: a result stays exact while neither neighbour has been
// matched since (flags are only ever set).
// Queries are searched in batches ahead of the decisions on them, and the searches of one batch
// run beside the decisions on the one before; a flag set meanwhile makes a result stale only
// when it falls on one of its neighbours, and then the decision searches again.
constexpr int kBatch = 1024;
// Queries a thread takes at a time.
constexpr int kSearchChunk = 16;

}  // namespace

bool MatchInsideBorder(const KdFeature& p1, const KdFeature& p2, int height, int width) {
  const double loX = static_cast<float>(width) * 0.03f, hiX = static_cast<float>(width) * 0.97f;
  const double loY = static_cast<float>(height) * 0.03f, hiY = static_cast<float>(height) * 0.97f;
  auto inside = [&](const KdFeature& p) {
    return loX <= p.x && p.x <= hiX && loY <= p.y && p.y <= hiY;
  };
  return inside(p1) && inside(p2);
}

bool MatchFeaturesKdTree(const std::vector<ImageFeatureSet>& sets,
                         std::vector<ImageMatch>& matches, int height, int width) {
  std::vector<FeatureSpan> spans;
  spans.reserve(sets.size());
  for (const ImageFeatureSet& s : sets)
    spans.push_back({s.image, s.features.data(), s.features.size()});
  return MatchFeatureSpansKdTree(spans, matches, height, width);
}

bool MatchFeatureSpansKdTree(const std::vector<FeatureSpan>& sets,
                             std::vector<ImageMatch>& matches, int height, int width) {
  if (sets.empty()) {
    std::printf("There are not enough images to take part in the operation.\n");
    return false;
  }
  std::size_t total = 0;
  int images = static_cast<int>(sets.size());
  std::vector<std::size_t> firstOf(sets.size());
  for (std::size_t k = 0; k < sets.size(); ++k) {
    firstOf[k] = total;
    total += sets[k].count;
    images = std::max(images, sets[k].image + 1);
  }
  // The records' memory is touched first by the chunks that fill them, side by side.
  RecordArray records(total > 0 ? total : 1);
  VQ::Platform::ForChunks(0, static_cast<int>(total), kRecordChunk, [&](int first, int last) {
    std::size_t k = static_cast<std::size_t>(
        std::upper_bound(firstOf.begin(), firstOf.end(), static_cast<std::size_t>(first)) -
        firstOf.begin() - 1);
    for (int i = first; i < last; ++i) {
      while (static_cast<std::size_t>(i) >= firstOf[k] + sets[k].count) ++k;
      const SiftFeature& f = sets[k].features[static_cast<std::size_t>(i) - firstOf[k]];
      KdFeature& r = *new (&records[static_cast<std::size_t>(i)]) KdFeature;
      const int len = std::min<int>(std::min<int>(f.length, kDescriptorCapacity),
                                    static_cast<int>(f.descriptor.size()));
      r.length = std::max(0, len);
      for (int j = 0; j < r.length; ++j)
        r.descriptor[j] = f.descriptor[static_cast<std::size_t>(j)] * 255.0;
      for (int j = r.length; j < kDescriptorCapacity; ++j) r.descriptor[j] = 0.0;
      r.x = f.x;
      r.y = f.y;
      r.image = sets[k].image;
      r.matched = false;
    }
  });
  const int n = static_cast<int>(total);
  KdTreeNode* root = kdtree_build(n > 0 ? &records[0] : nullptr, n);
  if (!root) return true;

  std::vector<int> count(static_cast<std::size_t>(images) * images, 0);
  auto pairCount = [&](int a, int b) -> int& {
    return count[static_cast<std::size_t>(a) * images + b];
  };
  std::vector<std::pair<KdFeature*, KdFeature*>> accepted;

  const int threads = omp_get_max_threads();
  std::vector<QueuePtr> queues(static_cast<std::size_t>(threads));
  std::vector<Found> ahead[2] = {std::vector<Found>(kBatch), std::vector<Found>(kBatch)};
  QueuePtr ownQueue;
  auto flagged = [](const KdFeature& r) { return __atomic_load_n(&r.matched, __ATOMIC_RELAXED); };
  auto flag = [](KdFeature& r) { __atomic_store_n(&r.matched, true, __ATOMIC_RELAXED); };

  // The decisions on one batch, on the calling thread in record order.
  auto decide = [&](int start, const std::vector<Found>& found) {
    const int end = std::min(n, start + kBatch);
    for (int i = start; i < end; ++i) {
      KdFeature& q = records[i];
      if (flagged(q)) continue;
      Found f = found[static_cast<std::size_t>(i - start)];
      if (f.count == kMatchNeighbours && (flagged(*f.nb[0]) || flagged(*f.nb[1])))
        Search(root, &q, ownQueue, f);
      if (f.count != kMatchNeighbours) continue;
      KdFeature& m = *f.nb[0];
      const double dm = f.dist[0], ds = f.dist[1];
      if (!(dm < kMatchRatio * ds)) continue;
      if (pairCount(m.image, q.image) + pairCount(q.image, m.image) >= kMaxMatchesPerPair)
        continue;
      if (!MatchInsideBorder(q, m, height, width)) continue;
      flag(m);
      flag(q);
      accepted.emplace_back(&q, &m);
      ++pairCount(q.image, m.image);
    }
  };
  // The search of one batch ahead, item by item as the threads take them.
  auto searchAhead = [&](int start, std::vector<Found>& found, std::atomic<int>& next) {
    const int end = std::min(n, start + kBatch);
    QueuePtr& queue = queues[static_cast<std::size_t>(omp_get_thread_num())];
    for (;;) {
      const int first = start + next.fetch_add(kSearchChunk);
      if (first >= end) return;
      for (int i = first; i < std::min(end, first + kSearchChunk); ++i) {
        Found& f = found[static_cast<std::size_t>(i - start)];
        f.count = 0;
        if (!flagged(records[i])) Search(root, &records[i], queue, f);
      }
    }
  };

  // Each batch's decisions run beside the next batch's search.
  {
    std::atomic<int> next{0};
#pragma omp parallel num_threads(threads)
    searchAhead(0, ahead[0], next);
  }
  for (int start = 0, b = 0; start < n; start += kBatch, b ^= 1) {
    std::atomic<int> next{0};
    const int following = start + kBatch;
#pragma omp parallel num_threads(threads)
    {
      if (omp_get_thread_num() == 0) decide(start, ahead[b]);
      if (following < n) searchAhead(following, ahead[b ^ 1], next);
    }
  }

  for (const auto& p : accepted) {
    const KdFeature& q = *p.first;
    const KdFeature& m = *p.second;
    ImageMatch im;
    if (q.image < m.image) {
      im.image1 = q.image; im.image2 = m.image;
      im.x1 = q.x; im.y1 = q.y; im.x2 = m.x; im.y2 = m.y;
    } else {
      im.image1 = m.image; im.image2 = q.image;
      im.x1 = m.x; im.y1 = m.y; im.x2 = q.x; im.y2 = q.y;
    }
    im.user_flag = false;
    im.weight = 1.0f;
    matches.push_back(im);
  }
  kdtree_free(root);
  return true;
}

}  // namespace VQ::KdTree
