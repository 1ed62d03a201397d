/*
 * Shares a limited number of equal-sized memory blocks among cached images and picks which image
 * must give one up when the limit is reached. An image asks AllocBlock, which takes a warm block,
 * the reserve or a fresh pool block while under the limit, and otherwise takes a block straight
 * from a victim in the LRU list. Blocks come back through FreeBlock and its variants, which lower
 * the count and wake threads waiting for one. One recursive mutex guards the lists and counts, so
 * the manager's methods can call each other while holding it. Each registered thread publishes the
 * tile it is using in a hazard slot, and TileInUseElsewhere searches those slots under the same
 * mutex. The pool can be rebuilt or given a new budget while no image is registered.
 */
#include "cached_file_image/cfimage_manager.h"

#include <linux/membarrier.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <boost/pool/pool.hpp>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace vigra {
namespace cf_detail {

std::atomic<bool> g_hitPathFence{false};

namespace {
bool g_membarrierReady = false;

// Registers the process for expedited private barriers; without them, hits pay for a fence.
void SetUpBarrier() {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer builds skip membarrier and use fences.
  g_hitPathFence.store(true);
#else
  const long cmds = ::syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
  // A failed query returns -1, which has all bits set, so the sign is tested before the mask. The
  // kernel accepts the expedited command only from a process that has registered for it.
  if (cmds >= 0 && (cmds & MEMBARRIER_CMD_PRIVATE_EXPEDITED) &&
      ::syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0) {
    g_membarrierReady = true;
  } else {
    g_hitPathFence.store(true);
  }
#endif
}
}  // namespace

// membarrier makes the process's other running threads pass a full barrier, so they need no fence
// of their own. The fallback fence orders just the calling thread and counts on the others fencing
// themselves, which g_hitPathFence asks for.
void ProcessWideBarrier() {
  if (g_membarrierReady &&
      ::syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
    return;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

void Diagnostic(const char* text) { std::fprintf(stderr, "%s\n", text); }

// Gives the offsets of the pages that may be dropped without touching the block's start, where
// boost's pool keeps its free-list link while the block is free.
BlockPages WholePagesOf(const char* block) {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  // Adding a full page before rounding down skips the first page even when the block is aligned.
  // With 4096-byte pages, a block 16 bytes past a boundary gives begin 4080, and one on a boundary
  // gives 4096.
  const std::uintptr_t begin = ((at + page) & ~(page - 1)) - at;
  const std::uintptr_t end =
      ((at + static_cast<std::uintptr_t>(CFImageManager::kBlockSize)) & ~(page - 1)) - at;
  return BlockPages{begin, std::max(begin, end)};
}

}  // namespace cf_detail

// Relaxed loads are enough for the owner test: a thread stores its own id only while holding
// mutex_ and clears it before letting go, so it can't mistake another's hold for its own. depth_
// is touched just by the holder.
void CFManagerMutex::lock() {
  const std::thread::id self = std::this_thread::get_id();
  if (owner_.load(std::memory_order_relaxed) == self) {
    ++depth_;
    return;
  }
  mutex_.lock();
  owner_.store(self, std::memory_order_relaxed);
  depth_ = 1;
}

bool CFManagerMutex::try_lock() {
  const std::thread::id self = std::this_thread::get_id();
  if (owner_.load(std::memory_order_relaxed) == self) {
    ++depth_;
    return true;
  }
  if (!mutex_.try_lock()) return false;
  owner_.store(self, std::memory_order_relaxed);
  depth_ = 1;
  return true;
}

void CFManagerMutex::unlock() {
  if (--depth_ > 0) return;
  // The owner is cleared before the mutex is released; afterwards, the store could wipe out the id
  // of the next holder.
  owner_.store(std::thread::id(), std::memory_order_relaxed);
  mutex_.unlock();
}

// The caller must hold the lock. However deep the recursion, mutex_ itself is locked once, so the
// wait frees it fully: a caller at depth 3 lets others in and is back at depth 3 on return.
void CFManagerMutex::WaitUntil(std::condition_variable& cv,
                               std::chrono::steady_clock::time_point until) {
  const int depth = depth_;
  depth_ = 0;
  owner_.store(std::thread::id(), std::memory_order_relaxed);
  // adopt_lock takes over the hold the caller already has, and release() below hands it back still
  // locked, instead of unlocking it at scope end.
  std::unique_lock<std::mutex> lock(mutex_, std::adopt_lock);
  cv.wait_until(lock, until);
  lock.release();
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  depth_ = depth;
}

// Gives up a held lock for the length of a scope, whatever its depth. The depth is saved before it
// is zeroed, and the destructor locks again and restores it.
CFManagerMutex::SetAside::SetAside(CFManagerMutex& m) : m_(m), depth_(m.depth_) {
  m_.depth_ = 0;
  m_.owner_.store(std::thread::id(), std::memory_order_relaxed);
  m_.mutex_.unlock();
}

CFManagerMutex::SetAside::~SetAside() {
  m_.mutex_.lock();
  m_.owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  m_.depth_ = depth_;
}

// Unregisters a thread's slot when the thread ends.
class ThreadSlotOwner {
 public:
  ThreadSlotOwner() : slot_(new cf_detail::HazardSlot) {
    CFImageManager& m = CFImageManager::Instance();
    std::lock_guard<CFManagerMutex> lock(m.mutex_);
    m.hazardSlots_.push_back(slot_);
  }
  ~ThreadSlotOwner() {
    CFImageManager& m = CFImageManager::Instance();
    {
      std::lock_guard<CFManagerMutex> lock(m.mutex_);
      // The slot leaves the list under the mutex before it is deleted, so a scan in
      // TileInUseElsewhere can't read freed memory.
      m.hazardSlots_.erase(std::remove(m.hazardSlots_.begin(), m.hazardSlots_.end(), slot_),
                           m.hazardSlots_.end());
    }
    cf_detail::t_hazardSlot = nullptr;
    delete slot_;
  }
  ThreadSlotOwner(const ThreadSlotOwner&) = delete;
  ThreadSlotOwner& operator=(const ThreadSlotOwner&) = delete;
  cf_detail::HazardSlot* slot() const { return slot_; }

 private:
  cf_detail::HazardSlot* slot_;
};

cf_detail::HazardSlot* cf_detail::RegisterThisThread() {
  // Built on a thread's first call and destroyed when that thread ends, so later calls find the
  // same slot.
  static thread_local ThreadSlotOwner owner;
  t_hazardSlot = owner.slot();
  return t_hazardSlot;
}

void cf_detail::LeaveLastTile() {
  HazardSlot* slot = t_hazardSlot;
  if (!slot) return;
  // The store is cleared before the tile, so a scan running between the two steps sees a null
  // store and no match.
  slot->store.store(nullptr, std::memory_order_seq_cst);
  slot->tile.store(-1, std::memory_order_seq_cst);
  CFImageManager::Instance().TilesMayBeFree();
}

// The caller's own slot is skipped, so a thread's last tile doesn't keep that same thread from
// evicting it. A thread without a slot has a null self, which matches no entry.
bool CFImageManager::TileInUseElsewhere(const void* store, std::int64_t tile) const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  const cf_detail::HazardSlot* self = cf_detail::t_hazardSlot;
  for (const cf_detail::HazardSlot* s : hazardSlots_) {
    if (s == self) continue;
    if (s->store.load(std::memory_order_seq_cst) == store &&
        s->tile.load(std::memory_order_seq_cst) == tile)
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------

CFOpaqueBase::~CFOpaqueBase() = default;

void CFOpaqueBase::EndLock() {
  std::lock_guard<CFManagerMutex> lock(CFImageManager::Instance().Mutex());
  UnlockRegion();
  lockedTiles_ = 0;
  lockRect_ = Rect2D(0, 0, 0, 0);
  unlockAsRecent_ = false;
}

CFRegionLock CFOpaqueBase::LockScoped(const Rect2D& rect) {
  const bool locked = LockRegion(rect);
  // The guard keeps the store even if locking failed, so EndLock runs in both cases when it goes
  // out of scope.
  return CFRegionLock(this, locked);
}

CFRegionLock CFOpaqueBase::LockScopedAsRecent(const Rect2D& rect) {
  // Held across both steps, so the flag is set in the same hold of the mutex as the lock, and
  // EndLock can't come in between from another thread.
  std::lock_guard<CFManagerMutex> lock(CFImageManager::Instance().Mutex());
  const bool locked = LockRegion(rect);
  if (locked) unlockAsRecent_ = true;
  return CFRegionLock(this, locked);
}

CFRegionLock::~CFRegionLock() {
  if (store_) store_->EndLock();
  store_ = nullptr;
}

CFRegionLock::CFRegionLock(CFRegionLock&& other) noexcept
    : store_(other.store_), locked_(other.locked_) {
  // Emptying the source leaves one guard responsible for the region, so EndLock runs once for it.
  other.store_ = nullptr;
  other.locked_ = false;
}

CFRegionLock& CFRegionLock::operator=(CFRegionLock&& other) noexcept {
  if (this != &other) {
    if (store_) store_->EndLock();
    store_ = other.store_;
    locked_ = other.locked_;
    other.store_ = nullptr;
    other.locked_ = false;
  }
  return *this;
}

// ---------------------------------------------------------------------------------------------

namespace {
constexpr const char* kSwapName = ".graph_tmp00XXXXXX";

// The block's whole pages go back to the system; true when they did (they then read as zero
// until written).
bool ReturnPages(char* block) {
  const cf_detail::BlockPages p = cf_detail::WholePagesOf(block);
  // An empty range counts as success, since there is no whole page to give back.
  return p.end <= p.begin || madvise(block + p.begin, p.end - p.begin, MADV_DONTNEED) == 0;
}

// Rounds up, so kBlockSize + 1 bytes need 2 blocks. Zero or negative sizes give 0, and huge ones
// stop at INT32_MAX.
std::int32_t BlocksFor(std::int64_t bytes) {
  if (bytes <= 0) return 0;
  const std::int64_t n = (bytes + CFImageManager::kBlockSize - 1) / CFImageManager::kBlockSize;
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX));
}
}  // namespace

CFImageManager& CFImageManager::Instance() {
  static CFImageManager manager;
  return manager;
}

CFImageManager::CFImageManager() : swapTemplate_(kSwapName) {
  cf_detail::SetUpBarrier();
  NewPool();
}

CFImageManager::~CFImageManager() {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  // The reserve and warm pointers belong to the pool, which frees its memory in one go, so they
  // are dropped and not freed singly.
  reserveBlock_ = nullptr;
  warm_.clear();
  blockPool_.reset();
  images_.clear();
  lruImages_.clear();
}

// Frees every block at once, so no image may still hold one; Reset and ReleasePool check that
// first.
void CFImageManager::NewPool() {
  const auto growth = static_cast<std::size_t>(std::max(poolGrowth_, 1));
  reserveBlock_ = nullptr;
  warm_.clear();
  // Room for all warm blocks is set aside here, so adding one later doesn't allocate.
  warm_.reserve(kWarmBlocks);
  // Both sets are keyed by address, and a new pool can get old addresses back with other contents,
  // so what was known about them must go.
  zeroPaged_.clear();
  issued_.clear();
  blockPool_.reset();
  blockPool_ = std::make_unique<boost::pool<boost::default_user_allocator_new_delete>>(
      static_cast<std::size_t>(kBlockSize), growth, growth);
  // Taken while memory is still to be had. It isn't counted in blocksInUse_, and once handed out
  // it is replaced only by the next NewPool.
  reserveBlock_ = static_cast<char*>(blockPool_->malloc());
}

// True means the range given by WholePagesOf reads as zero; the bytes before and after it may hold
// anything. A block reissued without its pages having been returned gives false. The zeroPaged_
// entry is used up here, because the new holder will write to the block.
bool CFImageManager::HandOut(char* block) {
  // What a pool chunk held before its blocks were first handed out is not known, so their
  // pages go back then.
  return zeroPaged_.erase(block) > 0 || (issued_.insert(block).second && ReturnPages(block));
}

char* CFImageManager::TakePoolBlock(bool* zeroPages) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  if (zeroPages) *zeroPages = false;
  char* b = nullptr;
  if (!warm_.empty()) {
    b = warm_.back();
    warm_.pop_back();
  } else if (reserveBlock_ && blockLimit_ == blocksInUse_ + 1) {
    b = reserveBlock_;
    reserveBlock_ = nullptr;
  } else {
    b = static_cast<char*>(blockPool_->malloc());
  }
  if (b) {
    const bool zero = HandOut(b);
    if (zeroPages) *zeroPages = zero;
  }
  return b;
}

// A block taken from a victim keeps its old contents and zeroPages stays false. blocksInUse_
// doesn't change then, as the block just moves to another image.
char* CFImageManager::AllocBlock(CFOpaqueBase* requester, bool* zeroPages) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  using Clock = std::chrono::steady_clock;
  Clock::time_point giveUp{};
  if (zeroPages) *zeroPages = false;
  for (;;) {
    if (blocksInUse_ < blockLimit_) {
      if (char* b = TakePoolBlock(zeroPages)) {
        ++blocksInUse_;
        return b;
      }
      cf_detail::Diagnostic("alloc pool block error!");
      // The limit drops to what memory really allows. If the pool fails with 40 blocks in use, the
      // limit becomes 41, the reserve fills it, and later requests evict. Without a reserve, one
      // place stays open and the pool is tried again next time.
      blockLimit_ = blocksInUse_ + 1;
      if (reserveBlock_) {
        char* b = reserveBlock_;
        reserveBlock_ = nullptr;
        ++blocksInUse_;
        const bool zero = HandOut(b);
        if (zeroPages) *zeroPages = zero;
        return b;
      }
    }
    // Images used by other threads may refuse to give up the one tile they are using now; the
    // choice is then made again among the others.
    std::vector<CFOpaqueBase*> refused;
    for (;;) {
      CFOpaqueBase* victim = ChooseVictim(requester, refused);
      if (!victim) break;
      char* block = victim->ReleaseLruBlock();
      if (victim->ResidentTileCount() == 0) RemoveFromLruLocked(victim);
      if (block) return block;
      refused.push_back(victim);
    }
    // Nobody refused, so no listed image has a tile at all and waiting would bring nothing.
    if (refused.empty()) throw std::runtime_error("cached image: no memory block available");
    // Only tiles in use are left. Their threads move on at their next miss or hit elsewhere;
    // wait for that without the mutex, so their misses (and everyone else's) go on meanwhile.
    // A hit on another tile tells nobody, hence the short slices.
    const Clock::time_point now = Clock::now();
    // Set on the first wait only, so kBlockWait bounds the whole wait and not each slice.
    if (giveUp == Clock::time_point{}) giveUp = now + kBlockWait;
    if (now >= giveUp) throw std::runtime_error("cached image: no memory block available");
    ++blockWaiters_;
    mutex_.WaitUntil(blockFreed_, std::min(giveUp, now + std::chrono::milliseconds(2)));
    --blockWaiters_;
  }
}

void CFImageManager::WakeBlockWaiters() {
  if (blockWaiters_ > 0) blockFreed_.notify_all();
}

void CFImageManager::TilesMayBeFree() {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  WakeBlockWaiters();
}

// Normally picks the image with the lowest PixelsPerResidentTile, but the one with the oldest
// clock if the clocks lie too far apart. Returns null when all images with tiles have refused.
CFOpaqueBase* CFImageManager::ChooseVictim(CFOpaqueBase* requester,
                                           const std::vector<CFOpaqueBase*>& refused) {
  auto isRefused = [&](CFOpaqueBase* s) {
    return std::find(refused.begin(), refused.end(), s) != refused.end();
  };
  CFOpaqueBase* best = nullptr;
  CFOpaqueBase* oldest = nullptr;
  std::int64_t bestRatio = 0;
  std::uint64_t kMin = 0, kMax = 0;
  for (std::size_t i = 0; i < lruImages_.size();) {
    CFOpaqueBase* s = lruImages_[i];
    if (s->ResidentTileCount() == 0) {
      // The next entry moves into position i, so i isn't advanced.
      lruImages_.erase(lruImages_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
    if (isRefused(s)) continue;
    const std::int64_t p = s->PixelsPerResidentTile();
    const std::uint64_t k = s->Clock();
    // On a tie, another image replaces the requester, sparing its own tiles.
    if (!best || p < bestRatio || (p == bestRatio && best == requester)) {
      best = s;
      bestRatio = p;
    }
    if (!oldest || k < kMin) {
      oldest = s;
      kMin = k;
    }
    kMax = std::max(kMax, k);
  }
  if (!best) return nullptr;
  std::int32_t tolerance = 1;
  if (requester) {
    if (kMax > requester->Clock()) requester->SetClock(kMax);
    tolerance = requester->BlockPixels();
  }
  // With a tolerance of 4096, clocks of 100 and 5000 differ by 4900, so the older image loses a
  // tile; with 2000 and 5000, the ratio decides. A negative tolerance is raised to 0, as the cast
  // would make it huge.
  if (kMax - kMin > static_cast<std::uint64_t>(std::max(tolerance, 0))) return oldest;
  // Rather than take an image's last tile, take one from the image holding the most, provided that
  // one has at least two.
  if (best->ResidentTileCount() == 1) {
    CFOpaqueBase* most = nullptr;
    std::int32_t mostTiles = 0;
    for (CFOpaqueBase* s : lruImages_) {
      if (isRefused(s)) continue;
      const std::int32_t n = s->ResidentTileCount();
      if (n > mostTiles) {
        most = s;
        mostTiles = n;
      }
    }
    if (mostTiles > 1) return most;
  }
  return best;
}

// A null block still lowers the count, which gives back a place without any memory.
void CFImageManager::FreeBlock(char* block) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  if (block) blockPool_->free(block);
  if (blocksInUse_ > 0) --blocksInUse_;
  WakeBlockWaiters();
}

void CFImageManager::ReleaseBlock(char* block) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  if (block && ReturnPages(block)) zeroPaged_.insert(block);
  FreeBlock(block);
}

// Takes no mutex, so the system call can run without holding up others. The caller must own the
// block, and passes the result to ReleaseReturnedBlock.
bool CFImageManager::ReturnBlockPages(char* block) { return block && ReturnPages(block); }

void CFImageManager::ReleaseReturnedBlock(char* block, bool pagesReturned) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  if (block && pagesReturned) zeroPaged_.insert(block);
  FreeBlock(block);
}

// Warm blocks keep their pages for quick reuse but no longer count as in use. When the warm list
// is full, the block goes back to the pool.
void CFImageManager::RetireBlock(char* block) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  if (!block || warm_.size() >= kWarmBlocks) {
    ReleaseBlock(block);
    return;
  }
  warm_.push_back(block);
  if (blocksInUse_ > 0) --blocksInUse_;
  WakeBlockWaiters();
}

// On false nothing has changed, and the caller still has to release the block.
bool CFImageManager::KeepWarm(char* block) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  if (!block || warm_.size() >= kWarmBlocks) return false;
  warm_.push_back(block);
  if (blocksInUse_ > 0) --blocksInUse_;
  WakeBlockWaiters();
  return true;
}

void CFImageManager::ReturnWarmPages() {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  for (char* b : warm_) {
    if (ReturnPages(b)) zeroPaged_.insert(b);
    // Freed directly and not through FreeBlock, because the count was already lowered when the
    // block became warm.
    blockPool_->free(b);
  }
  warm_.clear();
}

void CFImageManager::AddImage(CFOpaqueBase* store) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  images_.push_back(store);
}

void CFImageManager::RemoveImage(CFOpaqueBase* store) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  images_.erase(std::remove(images_.begin(), images_.end(), store), images_.end());
  RemoveFromLruLocked(store);
}

void CFImageManager::AddToLru(CFOpaqueBase* store) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  lruImages_.push_back(store);
}

void CFImageManager::RemoveFromLru(CFOpaqueBase* store) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  RemoveFromLruLocked(store);
}

// The caller must hold the mutex. Removes every entry for the store, as AddToLru doesn't check for
// duplicates.
void CFImageManager::RemoveFromLruLocked(CFOpaqueBase* store) {
  lruImages_.erase(std::remove(lruImages_.begin(), lruImages_.end(), store), lruImages_.end());
}

bool CFImageManager::SetMemoryBudget(std::int64_t bytes) {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  if (!blockPool_ || !images_.empty()) return false;
  // Blocks kept warm under the old budget would stay resident past a smaller one.
  ReturnWarmPages();
  memoryBudget_ = bytes;
  const std::int32_t n = BlocksFor(bytes);
  // With no image registered, no blocks are held, so counting restarts at zero.
  blocksInUse_ = 0;
  blockLimit_ = static_cast<std::uint64_t>(n);
  // Growth is only lowered here: from 64, a budget of 10 blocks makes it 10. The pool gets at
  // least 1, since boost takes 0 to mean no limit.
  if (n < poolGrowth_) {
    poolGrowth_ = n;
    blockPool_->set_max_size(static_cast<std::size_t>(std::max(n, 1)));
  }
  return true;
}

// Works out the limit from the budget again, which also undoes a cut made by AllocBlock after a
// failed allocation. ReleasePool renews the pool but keeps the limit and growth.
bool CFImageManager::Reset() {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  if (!images_.empty()) return false;
  const std::int32_t n = BlocksFor(memoryBudget_);
  blocksInUse_ = 0;
  blockLimit_ = static_cast<std::uint64_t>(n);
  poolGrowth_ = std::min(n, 64);
  NewPool();
  return true;
}

bool CFImageManager::ReleasePool() {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  if (!images_.empty()) return false;
  NewPool();
  return true;
}

bool CFImageManager::SetSwapDirectory(const char* dir) {
  if (!dir || !*dir) return false;
  try {
    // The new name is built before the lock and swapped in whole, so running out of memory leaves
    // the old template in place. "/tmp" gives "/tmp/.graph_tmp00XXXXXX".
    std::string t(dir);
    if (t.back() != '/') t.push_back('/');
    t += kSwapName;
    std::lock_guard<CFManagerMutex> lock(mutex_);
    swapTemplate_.swap(t);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::int32_t CFImageManager::BlockSize() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  return static_cast<std::int32_t>(blockPool_->get_requested_size());
}

std::string CFImageManager::SwapTemplate() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  return swapTemplate_;
}

// Looks at all registered images, including those without resident tiles, and gives 0 when there
// are none.
std::uint64_t CFImageManager::MaxClock() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  std::uint64_t k = 0;
  for (const CFOpaqueBase* s : images_) k = std::max(k, s->Clock());
  return k;
}

// May include images that have lost all their tiles, until ChooseVictim next drops them.
std::int32_t CFImageManager::LruImageCount() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  return static_cast<std::int32_t>(lruImages_.size());
}

std::int64_t CFImageManager::MemoryBudget() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  return memoryBudget_;
}

std::uint64_t CFImageManager::BlocksInUse() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  return blocksInUse_;
}

std::uint64_t CFImageManager::BlockLimit() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  return blockLimit_;
}

std::int32_t CFImageManager::PoolGrowth() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  return poolGrowth_;
}

bool CFImageManager::HoldsReserveBlock() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  return reserveBlock_ != nullptr;
}

std::size_t CFImageManager::ImageCount() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  return images_.size();
}

std::size_t CFImageManager::WarmBlockCount() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  return warm_.size();
}

std::int32_t CFImageManager::BlockWaiters() const {
  std::lock_guard<CFManagerMutex> lock(mutex_);
  return blockWaiters_;
}

}  // namespace vigra
