/*
 * Keeps the entry with the smallest key at index 0 of a plain array in which the children of entry
 * i sit at 2i + 1 and 2i + 2. A push writes behind the last entry and sifts up; a pop takes the
 * root, moves the last entry into its place and sifts that down.
 */
#include "kdtreematch/minpq.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "kdtreematch/utils.h"

namespace VQ::KdTree {

namespace {
constexpr int kInitialCapacity = 512;
constexpr const char* kFile = "src/kdtreematch/minpq";

inline int Parent(int i) { return (i - 1) / 2; }

void DecreaseKey(MinPqEntry* e, int i, int key) {
  e[i].key = key;
  // The comparison is strict, so an entry stops below a parent of equal key, and equal keys come
  // out in no promised order.
  while (i > 0 && e[Parent(i)].key > e[i].key) {
    const MinPqEntry t = e[Parent(i)];
    e[Parent(i)] = e[i];
    e[i] = t;
    i = Parent(i);
  }
}

void Restore(MinPqEntry* e, int n, int i) {
  for (;;) {
    const int l = 2 * i + 1, r = 2 * i + 2;
    int choice = i;
    if (l < n && e[l].key < e[choice].key) choice = l;
    if (r < n && e[r].key < e[choice].key) choice = r;
    if (choice == i) return;
    const MinPqEntry t = e[i];
    e[i] = e[choice];
    e[choice] = t;
    i = choice;
  }
}
}  // namespace

MinPriorityQueue* minpq_create() {
  auto* q = static_cast<MinPriorityQueue*>(std::calloc(1, sizeof(MinPriorityQueue)));
  if (!q) return nullptr;
  q->entries = static_cast<MinPqEntry*>(std::calloc(kInitialCapacity, sizeof(MinPqEntry)));
  if (!q->entries) {
    std::free(q);
    return nullptr;
  }
  q->capacity = kInitialCapacity;
  q->count = 0;
  return q;
}

int minpq_push(MinPriorityQueue* q, void* item, int key) {
  // Growing comes before the write, so slot n exists: the 513th push first doubles 512 entries to
  // 1024.
  if (q->count >= q->capacity) {
    void* a = q->entries;
    q->capacity = array_double(&a, q->capacity, sizeof(MinPqEntry));
    q->entries = static_cast<MinPqEntry*>(a);
    if (q->capacity == 0) return 1;
  }
  const int n = q->count;
  q->entries[n].item = item;
  q->entries[n].key = INT_MAX;
  DecreaseKey(q->entries, n, key);
  ++q->count;
  return 0;
}

void* minpq_pop_min(MinPriorityQueue* q) {
  if (q->count < 1) {
    std::fprintf(stderr, "Warning: PQ empty, %s line, %d\n", kFile, __LINE__);
    return nullptr;
  }
  void* item = q->entries[0].item;
  // Popping the only entry copies it onto itself; Restore then gets n = 0 and returns at once.
  q->entries[0] = q->entries[q->count - 1];
  --q->count;
  Restore(q->entries, q->count, 0);
  return item;
}

void minpq_destroy(MinPriorityQueue** q) {
  if (!q || !*q) {
    std::fprintf(stderr, "Warning: NULL pointer error, %s line, %d\n", kFile, __LINE__);
    return;
  }
  std::free((*q)->entries);
  std::free(*q);
  *q = nullptr;
}

}  // namespace VQ::KdTree
