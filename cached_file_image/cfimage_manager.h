#pragma once
// The process-wide block manager of all cached images: one memory budget, 1 MiB blocks from a
// pool, and the choice of which image gives up a tile when the budget is used up. Also the
// abstract tile store it talks to (CFOpaqueBase) and the scope guard of region locks.
//
// Threads: every manager operation is thread-safe. One recursive mutex guards the lists,
// counters and pool; stores take it for every operation except the pixel-access hit path, so
// a hit never locks. A block request that finds every candidate tile in use waits for one
// without holding the mutex. Each image is still used by one thread at a time.
#include <boost/pool/poolfwd.hpp>
#include <vigra/diff2d.hxx>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace vigra {

class CFRegionLock;

namespace cf_detail {

// What one thread accesses right now: the store and tile of its latest pixel access. Another
// thread's miss never takes away that tile, whose address the thread may still be using.
struct HazardSlot {
  std::atomic<const void*> store{nullptr};
  std::atomic<std::int64_t> tile{-1};
};

inline thread_local HazardSlot* t_hazardSlot = nullptr;

// Creates and registers the calling thread's slot (once per thread).
HazardSlot* RegisterThisThread();

inline HazardSlot* ThisThreadSlot() {
  HazardSlot* s = t_hazardSlot;
  return s ? s : RegisterThisThread();
}

// The calling thread is done with cached pixels for now: its latest tile may be taken away
// again. A thread that read an image and goes on with other work calls it, so that its last
// tile does not stay pinned while other threads need blocks.
void LeaveLastTile();

// Makes every store of every thread of the process that precedes this call visible to the
// caller, and the caller's earlier stores visible to every thread. The pixel-access hit path
// then only needs compiler ordering, see CFOpaqueInterface::PixelRef.
void ProcessWideBarrier();

// True when ProcessWideBarrier is not available and hits must order themselves with a fence.
extern std::atomic<bool> g_hitPathFence;

// Diagnostics of the cached-image code; they do not stop the program.
void Diagnostic(const char* text);

// The bytes [begin, end) of a block, counted from its start, that its whole pages hold: the
// pages that go back to the system when the block is released. The page the block starts in
// keeps the pool's link, and the last one may hold the next block's first bytes.
struct BlockPages {
  std::size_t begin, end;
};
BlockPages WholePagesOf(const char* block);

}  // namespace cf_detail

// The manager's lock: recursive, as store operations call one another, and able to let go of
// every level at once for the length of a wait, however deep the waiting thread holds it.
class CFManagerMutex {
 public:
  void lock();
  bool try_lock();
  void unlock();

  // Waits on `cv` until notified or `until`, the caller's hold on the lock set aside for the
  // wait and restored after it. The caller holds the lock.
  void WaitUntil(std::condition_variable& cv, std::chrono::steady_clock::time_point until);

  // The caller's whole hold set aside for the scope and restored after it, for work on a
  // tile that no other thread can reach yet. The caller holds the lock.
  class SetAside {
   public:
    explicit SetAside(CFManagerMutex& m);
    ~SetAside();
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

   private:
    CFManagerMutex& m_;
    int depth_;
  };

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // levels held by the owner; touched only by the owner
};

// The part of a tile store that the manager reads and changes.
class CFOpaqueBase {
 public:
  CFOpaqueBase() = default;
  virtual ~CFOpaqueBase();
  CFOpaqueBase(const CFOpaqueBase&) = delete;
  CFOpaqueBase& operator=(const CFOpaqueBase&) = delete;

  // Swaps out the tile at the front of the tile queue and returns its block; null when the
  // queue is empty (or, for another thread's image, holds only the tile in use right now).
  virtual char* ReleaseLruBlock() = 0;
  // Tiles in the tile queue; pinned tiles are not counted.
  virtual std::int32_t ResidentTileCount() const = 0;
  // Image pixels per queued tile; 2,147,483,647 without a queue.
  virtual std::int64_t PixelsPerResidentTile() const = 0;
  // Pins the tiles covering a pixel rectangle (right and bottom exclusive); false if refused.
  virtual bool LockRegion(const Rect2D& rect) = 0;
  // Returns the pinned tiles to the front of the queue (to its back, as the latest used, under
  // LockScopedAsRecent); the lock state is reset by the caller.
  virtual void UnlockRegion() = 0;

  // UnlockRegion, then no region locked and lockRect (0, 0, 0, 0).
  void EndLock();
  // LockRegion with a guard that ends the lock; the guard tells whether the lock was taken.
  CFRegionLock LockScoped(const Rect2D& rect);
  // The same for a region that is being worked on: when the lock ends its tiles are the
  // image's latest used, not its first to go, as tiles met by pixel access would be.
  CFRegionLock LockScopedAsRecent(const Rect2D& rect);

  std::uint64_t Clock() const { return clock_.load(std::memory_order_relaxed); }
  void SetClock(std::uint64_t value) { clock_.store(value, std::memory_order_relaxed); }
  std::int32_t LockedTiles() const { return lockedTiles_; }
  const Rect2D& LockRect() const { return lockRect_; }
  std::int32_t BlockPixels() const { return blockPixels_; }

 protected:
  std::atomic<std::uint64_t> clock_{0};  // pixel accesses, raised by the manager and by copies
  std::int32_t lockedTiles_ = 0;         // tiles pinned by the region lock; 0 = none
  Rect2D lockRect_{-1, -1, -1, -1};      // pinned tile rectangle, right/bottom exclusive
  bool unlockAsRecent_ = false;          // the lock's tiles go to the back of the queue
  std::int32_t blockPixels_ = 1;         // clock spread tolerated when this store asks
};

// Ends a region lock when it goes out of scope.
class CFRegionLock {
 public:
  CFRegionLock() = default;
  CFRegionLock(CFOpaqueBase* store, bool locked) : store_(store), locked_(locked) {}
  ~CFRegionLock();
  CFRegionLock(const CFRegionLock&) = delete;
  CFRegionLock& operator=(const CFRegionLock&) = delete;
  CFRegionLock(CFRegionLock&& other) noexcept;
  CFRegionLock& operator=(CFRegionLock&& other) noexcept;

  // False when the store refused the region: nothing is pinned, so the caller must not
  // rely on the region staying in memory (work serially or in smaller bands).
  bool Locked() const { return locked_; }
  explicit operator bool() const { return locked_; }

 private:
  CFOpaqueBase* store_ = nullptr;
  bool locked_ = false;
};

class CFImageManager {
 public:
  static constexpr std::int64_t kDefaultBudget = 268435456;  // 256 MiB
  static constexpr std::int32_t kBlockSize = 1048576;
  static constexpr std::chrono::milliseconds kBlockWait{2000};
  static constexpr std::size_t kWarmBlocks = 16;

  // The manager, created on first use.
  static CFImageManager& Instance();

  // One block for the requester: from the pool while the limit allows, else taken from an
  // image. When every queued tile is in use on another thread right now, waits (without the
  // mutex) for a tile or a block to come free, at most kBlockWait. Throws std::runtime_error
  // when no block can be had at all, or none came free in that time.
  // With `zeroPages`, tells whether the block's whole pages read as zero (their memory went
  // back to the system and has not been written since): a zero fill may skip them.
  char* AllocBlock(CFOpaqueBase* requester, bool* zeroPages = nullptr);
  // The pool branch alone (a warm block, the reserve or the pool), without counting the
  // block; null on failure. `zeroPages` as for AllocBlock.
  char* TakePoolBlock(bool* zeroPages = nullptr);
  // Returns a block to the pool; the in-use count drops in every case.
  void FreeBlock(char* block);
  // FreeBlock, and the block's pages go back to the system: it takes no memory until it is
  // used again, then starts from zero pages.
  void ReleaseBlock(char* block);
  // ReleaseBlock in two steps, for a block no one else can reach: its pages go back without the
  // mutex (ReturnBlockPages, true when they did), then the block goes back to the pool.
  static bool ReturnBlockPages(char* block);
  void ReleaseReturnedBlock(char* block, bool pagesReturned);
  // The block of an image that is dropped. Up to kWarmBlocks such blocks wait with their
  // pages for the next requests, which take them first; beyond that, ReleaseBlock. An image
  // read and dropped after another (photos described one by one) thus reuses the memory of
  // the one before without page faults, while at most kWarmBlocks MiB of freed blocks stay
  // resident.
  void RetireBlock(char* block);
  // The block of a tile just written to its swap file, which its image no longer holds: kept
  // with its pages, as RetireBlock keeps one, while fewer than kWarmBlocks wait (true); else
  // nothing is done (false). The next image read after one swapped out then takes memory
  // already mapped.
  bool KeepWarm(char* block);
  // The waiting blocks' pages go back to the system; they stay free in the pool.
  void ReturnWarmPages();

  void AddImage(CFOpaqueBase* store);
  void RemoveImage(CFOpaqueBase* store);
  void AddToLru(CFOpaqueBase* store);
  void RemoveFromLru(CFOpaqueBase* store);

  // These three refuse (false) and change nothing while any cached image exists.
  bool SetMemoryBudget(std::int64_t bytes);
  bool Reset();
  bool ReleasePool();
  // Swap files created later go to `dir`; false for an empty or unusable directory.
  bool SetSwapDirectory(const char* dir);

  std::int32_t BlockSize() const;
  std::string SwapTemplate() const;
  std::uint64_t MaxClock() const;
  std::int32_t LruImageCount() const;

  std::int64_t MemoryBudget() const;
  std::uint64_t BlocksInUse() const;
  std::uint64_t BlockLimit() const;
  std::int32_t PoolGrowth() const;
  bool HoldsReserveBlock() const;
  std::size_t ImageCount() const;
  // Threads waiting in AllocBlock for a tile in use elsewhere to come free.
  std::int32_t BlockWaiters() const;
  // Retired blocks that still hold their pages (at most kWarmBlocks).
  std::size_t WarmBlockCount() const;

  // Taken by the stores around everything but the hit path.
  CFManagerMutex& Mutex() const { return mutex_; }
  // Wakes block requests waiting for a tile in use: a miss has moved its thread on from the
  // tile it used before, or a region lock has put its tiles back in the queue.
  void TilesMayBeFree();

  // True when a thread other than the caller is using this tile of this store right now.
  // Call with the mutex held, after hiding the tile and ProcessWideBarrier.
  bool TileInUseElsewhere(const void* store, std::int64_t tile) const;

 private:
  CFImageManager();
  ~CFImageManager();
  CFImageManager(const CFImageManager&) = delete;
  CFImageManager& operator=(const CFImageManager&) = delete;

  void NewPool();
  // Books `block` as handed out; true when its whole pages read as zero.
  bool HandOut(char* block);
  CFOpaqueBase* ChooseVictim(CFOpaqueBase* requester, const std::vector<CFOpaqueBase*>& refused);
  void RemoveFromLruLocked(CFOpaqueBase* store);

  void WakeBlockWaiters();

  mutable CFManagerMutex mutex_;
  std::condition_variable blockFreed_;  // waits on mutex_ (see CFManagerMutex::WaitUntil)
  std::int32_t blockWaiters_ = 0;
  std::int64_t memoryBudget_ = kDefaultBudget;
  std::uint64_t blocksInUse_ = 0;
  std::uint64_t blockLimit_ = 256;
  std::int32_t poolGrowth_ = 64;
  std::unique_ptr<boost::pool<boost::default_user_allocator_new_delete>> blockPool_;
  char* reserveBlock_ = nullptr;
  std::vector<char*> warm_;  // retired blocks with their pages, the latest last; of blockPool_
  // Free blocks whose whole pages went back to the system since they were last handed out,
  // and every block ever handed out (one never handed out has its pages returned first).
  std::unordered_set<const char*> zeroPaged_;
  std::unordered_set<const char*> issued_;
  std::vector<CFOpaqueBase*> images_;
  std::vector<CFOpaqueBase*> lruImages_;
  std::string swapTemplate_;
  std::vector<cf_detail::HazardSlot*> hazardSlots_;

  friend class ThreadSlotOwner;
};

}  // namespace vigra

// The rest of the system names the manager without the namespace.
using vigra::CFImageManager;
