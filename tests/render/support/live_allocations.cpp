// Counts the operator-new allocations of this test binary that are still alive, so a test can
// show that an object freed everything it allocated. Address-sanitizer builds keep the
// sanitizer's own operators (and its new/delete mismatch checks); their leak checker does the
// counting there.
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/render/support/live_allocations.h"

#if defined(__SANITIZE_ADDRESS__)

long VQ::Test::LiveAllocations() { return -1; }

#else

namespace {
std::atomic<long> g_live{0};

void* Allocate(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  g_live.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void Free(void* p) noexcept {
  if (!p) return;
  g_live.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

long VQ::Test::LiveAllocations() { return g_live.load(); }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }

#endif
