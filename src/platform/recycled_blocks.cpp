/*
 * Keeps freed large blocks in one process-wide list and serves later requests from it, all under a
 * single mutex. A block goes from TakeRecycledBlock to its user and back through
 * GiveRecycledBlock, which lets it wait or returns it to the heap. While a scope is open, held
 * equals the sum of the waiting capacities and stays within limit. Memory is given back only after
 * the mutex is released, so other threads need not wait for that.
 */
#include "platform/recycled_blocks.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace VQ::Platform {

namespace {

constexpr std::size_t kLargeBlock = std::size_t(1) << 20;

struct Waiting {
  void* block;
  std::size_t capacity;
};

struct Recycler {
  std::mutex lock;
  bool open = false;
  std::uint64_t limit = 0, held = 0;
  std::vector<Waiting> waiting;
  // Every large block handed out, with what it can hold: a waiting block may serve a smaller
  // request, whose release then names the smaller size.
  std::unordered_map<void*, std::size_t> capacity;
};

Recycler& Shared() {
  static Recycler* r = new Recycler;  // never destroyed: blocks may be freed during exit
  return *r;
}

void FreeAll(std::vector<Waiting>& blocks) {
  for (const Waiting& w : blocks) ::operator delete(w.block);
  blocks.clear();
}

}  // namespace

RecycleScope::RecycleScope(std::uint64_t bytes) {
  Recycler& r = Shared();
  std::lock_guard<std::mutex> guard(r.lock);
  if (r.open) return;
  r.open = true;
  r.limit = bytes;
  // Only the scope that opened the list closes it; a nested one leaves owner_ false and its
  // destructor does nothing.
  owner_ = true;
}

RecycleScope::~RecycleScope() {
  if (!owner_) return;
  Recycler& r = Shared();
  std::vector<Waiting> drop;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    r.open = false;
    r.limit = 0;
    r.held = 0;
    drop.swap(r.waiting);
    // Entries go before the blocks are freed: afterwards another thread may be given the same
    // address and record it anew.
    for (const Waiting& w : drop) r.capacity.erase(w.block);
  }
  FreeAll(drop);
}

void* TakeRecycledBlock(std::size_t bytes) {
  if (bytes < kLargeBlock) return ::operator new(bytes);
  Recycler& r = Shared();
  {
    std::lock_guard<std::mutex> guard(r.lock);
    // The smallest waiting block that holds the request without wasting half of it.
    std::size_t best = r.waiting.size();
    for (std::size_t k = 0; k < r.waiting.size(); ++k) {
      const std::size_t c = r.waiting[k].capacity;
      // For a 4 MiB request, blocks of 4 to 6 MiB qualify and one of 7 MiB does not. Testing c <
      // bytes first keeps the unsigned difference from wrapping.
      if (c < bytes || c - bytes > bytes / 2) continue;
      if (best == r.waiting.size() || c < r.waiting[best].capacity) best = k;
    }
    if (best < r.waiting.size()) {
      void* block = r.waiting[best].block;
      r.held -= r.waiting[best].capacity;
      r.waiting.erase(r.waiting.begin() + static_cast<std::ptrdiff_t>(best));
      return block;
    }
  }
  void* block = ::operator new(bytes);
  std::lock_guard<std::mutex> guard(r.lock);
  r.capacity[block] = bytes;
  return block;
}

void GiveRecycledBlock(void* block, std::size_t bytes) {
  if (!block) return;
  if (bytes < kLargeBlock) {
    ::operator delete(block);
    return;
  }
  Recycler& r = Shared();
  std::vector<Waiting> drop;
  bool kept = false;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.capacity.find(block);
    // A 6 MiB block that served a 4 MiB request comes back as 4 MiB but is counted as 6.
    const std::size_t capacity = it != r.capacity.end() ? it->second : bytes;
    if (r.open && capacity <= r.limit) {
      // The longest waiting make room: the sizes asked for drift as the photos go by.
      std::size_t gone = 0;
      // Ends at the latest with the list empty, since held is then 0 and capacity fits the limit.
      // With a limit of 10 MiB, 4 and 5 waiting and 3 coming in, the 4 goes and 8 are held.
      while (r.held + capacity > r.limit) {
        const Waiting& w = r.waiting[gone++];
        r.held -= w.capacity;
        r.capacity.erase(w.block);
        drop.push_back(w);
      }
      r.waiting.erase(r.waiting.begin(), r.waiting.begin() + static_cast<std::ptrdiff_t>(gone));
      r.waiting.push_back(Waiting{block, capacity});
      r.held += capacity;
      kept = true;
    } else if (it != r.capacity.end()) {
      r.capacity.erase(it);
    }
  }
  FreeAll(drop);
  if (!kept) ::operator delete(block);
}

std::size_t WaitingRecycledBlocks() {
  Recycler& r = Shared();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.waiting.size();
}

std::uint64_t WaitingRecycledBytes() {
  Recycler& r = Shared();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.held;
}

}  // namespace VQ::Platform
