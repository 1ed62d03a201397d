#pragma once
// Minimum priority queue of the best-bin-first search: a binary min-heap of (item, int key)
// entries in a plain array that doubles when full. One thread per queue.

namespace VQ::KdTree {

struct MinPqEntry {
  void* item;
  int key;
};

struct MinPriorityQueue {
  MinPqEntry* entries = nullptr;
  int count = 0;
  int capacity = 0;
};

// A queue with room for 512 entries; null when out of memory.
MinPriorityQueue* minpq_create();
// 0 on success, 1 when the queue could not grow (it then has lost its array and is only fit
// to be destroyed).
int minpq_push(MinPriorityQueue* queue, void* item, int key);
// The item of the smallest key, removed; null when the queue is empty.
void* minpq_pop_min(MinPriorityQueue* queue);
// Frees the queue and its array and sets *queue to null.
void minpq_destroy(MinPriorityQueue** queue);
// Empties the queue, keeping its array for the next search.
inline void minpq_clear(MinPriorityQueue* queue) { queue->count = 0; }

}  // namespace VQ::KdTree
