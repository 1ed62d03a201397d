#pragma once
// Large buffers handed from the code that frees them to the next that asks, with their pages:
// while a RecycleScope is open, a freed block of 1 MiB or more waits for a request it can
// serve, instead of going back to the system to be mapped and cleared again for the next one;
// when the scope's bytes are taken, the blocks that waited longest make room. For loops that
// take and free buffers of like sizes over and over (a photo's images, photo after photo).
// Outside a scope, and for small blocks, the blocks come from and go to the heap as usual.
// Thread-safe.
#include <cstddef>
#include <cstdint>

namespace VQ::Platform {

// Opens the process's one scope of waiting blocks, at most `bytes` of them; the blocks still
// waiting go back when it closes. A scope opened while another is open changes nothing.
class RecycleScope {
 public:
  explicit RecycleScope(std::uint64_t bytes);
  ~RecycleScope();
  RecycleScope(const RecycleScope&) = delete;
  RecycleScope& operator=(const RecycleScope&) = delete;

 private:
  bool owner_ = false;
};

// A block of at least `bytes`: a waiting one no more than half as large again, or a new one.
void* TakeRecycledBlock(std::size_t bytes);
// Frees a block TakeRecycledBlock gave for `bytes`: it waits while the scope has room.
void GiveRecycledBlock(void* block, std::size_t bytes);
// Blocks waiting now, and their bytes.
std::size_t WaitingRecycledBlocks();
std::uint64_t WaitingRecycledBytes();

// The allocator of containers whose buffers should wait for the next user (VIGRA images).
template <class T>
struct RecycledAllocator {
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using pointer = T*;
  using const_pointer = const T*;
  using reference = T&;
  using const_reference = const T&;
  template <class U>
  struct rebind {
    using other = RecycledAllocator<U>;
  };
  RecycledAllocator() = default;
  template <class U>
  RecycledAllocator(const RecycledAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(TakeRecycledBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { GiveRecycledBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const RecycledAllocator<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const RecycledAllocator<U>&) const {
    return false;
  }
};

}  // namespace VQ::Platform
