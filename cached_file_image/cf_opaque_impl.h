#pragma once
// Member bodies of the tile store and the cached image. Included only by the per-type
// instantiation files; everyone else sees the extern declarations of cf_opaque.h.
#include <vigra/error.hxx>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "cached_file_image/cf_opaque.h"
#include "cached_file_image/pixel_runs.h"
#include "platform/tempdir.h"

namespace vigra {

namespace cf_detail {
using Lock = std::lock_guard<CFManagerMutex>;
inline CFManagerMutex& ManagerMutex() { return CFImageManager::Instance().Mutex(); }
constexpr const char* kSwapSource = "cached_file_image/cf_opaque";
constexpr const char* kUnusable = "cached image content lost after a swap-file error";
}  // namespace cf_detail

// ---------------------------------------------------------------------------------------------
// CFOpaqueInterface

template <class T, class Alloc>
CFOpaqueInterface<T, Alloc>::CFOpaqueInterface(Image* owner) : owner_(owner) {
  if (!owner) {
    cf_detail::Diagnostic("cfimage");
    throw std::runtime_error("cfimage");
  }
  owner_->width_ = 0;
  owner_->height_ = 0;
  CFImageManager::Instance().AddImage(this);
}

template <class T, class Alloc>
CFOpaqueInterface<T, Alloc>::~CFOpaqueInterface() {
  Clear();
  CFImageManager::Instance().RemoveImage(this);
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::SetOwner(Image* owner) {
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  owner_ = owner;
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::AllocateArrays(std::int64_t n) {
  tiles_.reset(new std::atomic<char*>[static_cast<std::size_t>(n)]);
  clean_.reset(new std::atomic<std::uint8_t>[static_cast<std::size_t>(n)]);
  for (std::int64_t i = 0; i < n; ++i) {
    tiles_[i].store(nullptr, std::memory_order_relaxed);
    clean_[i].store(1, std::memory_order_relaxed);
  }
  stored_.assign(static_cast<std::size_t>(n), 0);
  tileQueue_.clear();
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::Resize(int width, int height, const T& fill) {
  if (width <= 0 || height <= 0) {
    cf_detail::Diagnostic("width > 0 && height > 0");
    throw std::runtime_error("width > 0 && height > 0");
  }
  CFImageManager& manager = CFImageManager::Instance();
  cf_detail::Lock lock(manager.Mutex());
  const CFTileGeometry g = CFTileGeometryFor(manager.BlockSize(), sizeof(T));
  const std::int64_t across = (std::int64_t(width) - 1 + (std::int64_t(1) << g.shiftX)) >> g.shiftX;
  const std::int64_t down = (std::int64_t(height) - 1 + (std::int64_t(1) << g.shiftY)) >> g.shiftY;
  if (across * down > INT32_MAX) throw std::runtime_error("cached image too large");
  Clear();
  shiftX_ = g.shiftX;
  shiftY_ = g.shiftY;
  maskX_ = (1 << shiftX_) - 1;
  maskY_ = (1 << shiftY_) - 1;
  tilesAcross_ = static_cast<std::int32_t>(across);
  tilesDown_ = static_cast<std::int32_t>(down);
  owner_->width_ = width;
  owner_->height_ = height;
  fill_ = fill;
  blockPixels_ = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t(width) * height, g.pixelsPerBlock));
  AllocateArrays(across * down);
}

template <class T, class Alloc>
bool CFOpaqueInterface<T, Alloc>::InLockRect(std::int64_t n) const {
  if (lockedTiles_ == 0) return false;
  const std::int64_t tx = n % tilesAcross_, ty = n / tilesAcross_;
  return tx >= lockRect_.left() && tx < lockRect_.right() && ty >= lockRect_.top() &&
         ty < lockRect_.bottom();
}

template <class T, class Alloc>
char* CFOpaqueInterface<T, Alloc>::MissPath(std::int64_t n, bool& loaded) {
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  CheckUsable();
  // Another thread may have put the block back after finding it in use here.
  if (char* block = tiles_[n].load(std::memory_order_relaxed)) return block;
  // A tile of the locked region that is not in memory yet joins the pinned ones.
  char* block = FetchTile(static_cast<std::int32_t>(n), InLockRect(n));
  loaded = true;
  return block;
}

template <class T, class Alloc>
char* CFOpaqueInterface<T, Alloc>::FetchTile(std::int32_t n, bool pinned) {
  CFImageManager& manager = CFImageManager::Instance();
  cf_detail::Lock lock(manager.Mutex());
  CheckUsable();
  bool zeroPages = false;
  char* block = manager.AllocBlock(this, &zeroPages);
  try {
    // Filling or reading a block takes a good part of a millisecond; other threads' misses
    // go on meanwhile. Nothing else reaches tile n: it is neither published nor queued, and
    // only this thread uses this image.
    {
      CFManagerMutex::SetAside aside(manager.Mutex());
      LoadTile(n, block, zeroPages && !filledOnFetch_);
    }
    CheckUsable();
  } catch (...) {
    manager.FreeBlock(block);
    throw;
  }
  tiles_[n].store(block, std::memory_order_relaxed);
  clean_[n].store(1, std::memory_order_relaxed);
  if (!pinned) {
    if (tileQueue_.empty()) manager.AddToLru(this);
    tileQueue_.push_back(n);
  }
  manager.TilesMayBeFree();
  return block;
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::LoadTile(std::int32_t n, char* block, bool zeroPages) const {
  const std::int64_t pixels = std::int64_t(1) << (shiftX_ + shiftY_);
  if (stored_[static_cast<std::size_t>(n)]) {
    if (!swapFile_.IsOpen())
      ThrowSwapError(EBADF, "Unable to seek within temporary file.\n", __LINE__);
    if (!swapFile_.ReadAt(static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(TileBytes()),
                          block, static_cast<std::size_t>(TileBytes())))
      ThrowSwapError(errno, "ruvudiv: error reading from image swap file.\n", __LINE__);
    return;
  }
  T* const first = reinterpret_cast<T*>(block);
  if constexpr (cf_detail::PlainPixel<T>::value) {
    // Only the pixels inside the image are ever read: the rest of an edge tile is not filled,
    // so its pages take no memory. A zero fill leaves the zero pages of the block as they are
    // and writes only the pixels that share a page with whatever lies around the block.
    if (zeroPages && cf_detail::ZeroBytes(fill_)) {
      const cf_detail::BlockPages p = cf_detail::WholePagesOf(block);
      const auto size = static_cast<std::int64_t>(sizeof(T));
      const std::int64_t a =
          std::min(pixels, (static_cast<std::int64_t>(p.begin) + size - 1) / size);
      const std::int64_t b =
          std::max(a, std::min(pixels, static_cast<std::int64_t>(p.end) / size));
      cf_detail::FillPixels(first, a, fill_);
      cf_detail::FillPixels(first + b, pixels - b, fill_);
      return;
    }
    const std::int64_t tw = std::int64_t(1) << shiftX_, th = std::int64_t(1) << shiftY_;
    const std::int64_t cols = std::min(tw, owner_->width_ - (n % tilesAcross_) * tw);
    const std::int64_t rows = std::min(th, owner_->height_ - (n / tilesAcross_) * th);
    if (cols == tw) {
      cf_detail::FillPixels(first, rows * tw, fill_);
    } else {
      for (std::int64_t r = 0; r < rows; ++r) cf_detail::FillPixels(first + r * tw, cols, fill_);
    }
  } else {
    std::uninitialized_fill_n(first, pixels, fill_);
  }
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::ThrowSwapError(int err, const char* message, int line) const {
  std::fprintf(stderr, "\n%s\n", std::strerror(err));
  throw_runtime_error(message, cf_detail::kSwapSource, line);
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::WriteOut(std::int32_t n, char* block) {
  if (clean_[n].load(std::memory_order_relaxed)) return;
  if (!swapFile_.IsOpen()) CreateSwapFile();
  if (!swapFile_.IsOpen())
    ThrowSwapError(errno ? errno : EBADF, "Unable to seek within temporary file.\n", __LINE__);
  if (!swapFile_.WriteAt(static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(TileBytes()),
                         block, static_cast<std::size_t>(TileBytes())))
    ThrowSwapError(errno, "ruvudiv: error writing to image swap file.\n", __LINE__);
  // Only a complete copy counts as stored; a failed write leaves the tile in memory.
  stored_[static_cast<std::size_t>(n)] = 1;
}

template <class T, class Alloc>
char* CFOpaqueInterface<T, Alloc>::SwapOutTile(std::int32_t n) {
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  char* block = tiles_[n].load(std::memory_order_relaxed);
  if (!block) return nullptr;
  WriteOut(n, block);
  tiles_[n].store(nullptr, std::memory_order_relaxed);
  return block;
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::CreateSwapFile() {
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  std::string pattern = CFImageManager::Instance().SwapTemplate();
  bool ok = true;
  if (pattern.find('/') == std::string::npos) {
    // No folder configured: the program's private temporary folder.
    const std::string dir = VQ::Platform::ProgramTempDir();
    if (dir.empty()) {
      errno = ENOENT;
      ok = false;
    }
    pattern = dir + "/" + pattern;
  }
  if (ok) ok = swapFile_.Create(pattern);
  if (!ok) {
    const int err = errno;
    cf_detail::Diagnostic("m_hFile != INVALID_HANDLE_VALUE");
    errno = err;
    return;
  }
  swapFileName_ = swapFile_.Name();
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::Clear() {
  CFImageManager& manager = CFImageManager::Instance();
  cf_detail::Lock lock(manager.Mutex());
  UnlockRegion();
  lockedTiles_ = 0;
  lockRect_ = Rect2D(0, 0, 0, 0);
  if (tiles_) {
    // The blocks go back with their pages, but for the few the manager keeps warm: memory an
    // image held is free for the rest of the program (the pool never shrinks), not only for
    // other cached images.
    const std::int64_t n = std::int64_t(tilesAcross_) * tilesDown_;
    for (std::int64_t i = 0; i < n; ++i)
      if (char* b = tiles_[i].load(std::memory_order_relaxed)) manager.RetireBlock(b);
  }
  tiles_.reset();
  clean_.reset();
  stored_.clear();
  stored_.shrink_to_fit();
  tileQueue_.clear();
  swapFileName_.clear();
  manager.RemoveFromLru(this);
  swapFile_.Close();
  unusable_ = false;
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::SwapOutAll() {
  CFImageManager& manager = CFImageManager::Instance();
  cf_detail::Lock lock(manager.Mutex());
  CheckUsable();
  // The swap file is made here, under the mutex, before any write without it.
  if (!swapFile_.IsOpen() &&
      std::any_of(tileQueue_.begin(), tileQueue_.end(), [this](std::int32_t n) {
        return !clean_[n].load(std::memory_order_relaxed);
      })) {
    CreateSwapFile();
    if (!swapFile_.IsOpen())
      ThrowSwapError(errno ? errno : EBADF, "Unable to seek within temporary file.\n", __LINE__);
  }
  // No other thread uses the image: its tiles go without the in-use test of an eviction. Each
  // tile leaves the queue first, so that no eviction takes it, and is written and has its pages
  // returned without the mutex: other images' swap-outs and misses go on meanwhile.
  while (!tileQueue_.empty()) {
    const std::int32_t n = tileQueue_.front();
    char* block = tiles_[n].load(std::memory_order_relaxed);
    tileQueue_.pop_front();
    try {
      CFManagerMutex::SetAside aside(manager.Mutex());
      WriteOut(n, block);
    } catch (...) {
      tileQueue_.push_front(n);  // a tile that was not stored keeps its block
      throw;
    }
    tiles_[n].store(nullptr, std::memory_order_relaxed);
    if (manager.KeepWarm(block)) continue;
    bool returned = false;
    {
      CFManagerMutex::SetAside aside(manager.Mutex());
      returned = CFImageManager::ReturnBlockPages(block);
    }
    manager.ReleaseReturnedBlock(block, returned);
  }
  manager.RemoveFromLru(this);
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::MarkUnusable() {
  CFImageManager& manager = CFImageManager::Instance();
  cf_detail::Lock lock(manager.Mutex());
  if (tiles_) {
    const std::int64_t n = std::int64_t(tilesAcross_) * tilesDown_;
    for (std::int64_t i = 0; i < n; ++i)
      if (char* b = tiles_[i].exchange(nullptr, std::memory_order_relaxed)) manager.FreeBlock(b);
  }
  tileQueue_.clear();
  lockedTiles_ = 0;
  lockRect_ = Rect2D(0, 0, 0, 0);
  manager.RemoveFromLru(this);
  unusable_ = true;
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::CheckUsable() const {
  if (unusable_) throw std::runtime_error(cf_detail::kUnusable);
}

template <class T, class Alloc>
char* CFOpaqueInterface<T, Alloc>::ReleaseLruBlock() {
  CFImageManager& manager = CFImageManager::Instance();
  cf_detail::Lock lock(manager.Mutex());
  for (std::size_t i = 0; i < tileQueue_.size(); ++i) {
    const std::int32_t n = tileQueue_[i];
    char* block = tiles_[n].load(std::memory_order_relaxed);
    // Hide the tile first, then look at what the other threads are using: after the barrier
    // either their access is visible here or they will find the tile gone and take the mutex.
    tiles_[n].store(nullptr, std::memory_order_seq_cst);
    cf_detail::ProcessWideBarrier();
    if (manager.TileInUseElsewhere(this, n)) {
      tiles_[n].store(block, std::memory_order_relaxed);
      continue;
    }
    try {
      WriteOut(n, block);
    } catch (...) {
      tiles_[n].store(block, std::memory_order_relaxed);
      throw;
    }
    tileQueue_.erase(tileQueue_.begin() + static_cast<std::ptrdiff_t>(i));
    return block;
  }
  return nullptr;
}

template <class T, class Alloc>
std::int32_t CFOpaqueInterface<T, Alloc>::ResidentTileCount() const {
  return static_cast<std::int32_t>(tileQueue_.size());
}

template <class T, class Alloc>
std::int64_t CFOpaqueInterface<T, Alloc>::PixelsPerResidentTile() const {
  if (!tiles_ || tileQueue_.empty()) return INT32_MAX;
  return std::int64_t(owner_->width_) * owner_->height_ /
         static_cast<std::int64_t>(tileQueue_.size());
}

template <class T, class Alloc>
bool CFOpaqueInterface<T, Alloc>::LockRegion(const Rect2D& rect) {
  CFImageManager& manager = CFImageManager::Instance();
  cf_detail::Lock lock(manager.Mutex());
  UnlockRegion();
  lockedTiles_ = 0;
  lockRect_ = Rect2D(0, 0, 0, 0);
  unlockAsRecent_ = false;
  CheckUsable();
  const int w = owner_->width_, h = owner_->height_;
  const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
  if (!tiles_ || !(l < r && t < b && l >= 0 && t >= 0 && l < w && t < h && r - 1 < w && b - 1 < h))
    return false;
  const Rect2D tileRect(l >> shiftX_, t >> shiftY_, ((r - 1) >> shiftX_) + 1,
                        ((b - 1) >> shiftY_) + 1);
  const std::int64_t count = std::int64_t(tileRect.width()) * tileRect.height();
  const std::int32_t limit = static_cast<std::int32_t>(manager.BlockLimit());
  if (count > std::int64_t(limit) - 10) return false;
  lockRect_ = tileRect;
  lockedTiles_ = static_cast<std::int32_t>(count);
  tileQueue_.erase(std::remove_if(tileQueue_.begin(), tileQueue_.end(),
                                  [this](std::int32_t n) { return InLockRect(n); }),
                   tileQueue_.end());
  if (tileQueue_.empty()) manager.RemoveFromLru(this);
  try {
    for (int ty = tileRect.top(); ty < tileRect.bottom(); ++ty) {
      for (int tx = tileRect.left(); tx < tileRect.right(); ++tx) {
        const std::int32_t n = ty * tilesAcross_ + tx;
        if (tiles_[n].load(std::memory_order_relaxed)) continue;
        bool zeroPages = false;
        char* block = manager.AllocBlock(this, &zeroPages);
        try {
          LoadTile(n, block, zeroPages && !filledOnFetch_);
        } catch (...) {
          manager.FreeBlock(block);
          throw;
        }
        tiles_[n].store(block, std::memory_order_relaxed);
        clean_[n].store(1, std::memory_order_relaxed);
        const std::int64_t now = static_cast<std::int32_t>(manager.BlockLimit());
        if (now != limit && count > now - 10) {
          // The pool could not grow: the region no longer fits, so nothing stays pinned and
          // the caller learns that it has no lock.
          const bool wasEmpty = tileQueue_.empty();
          for (int y = tileRect.top(); y < tileRect.bottom(); ++y)
            for (int x = tileRect.left(); x < tileRect.right(); ++x)
              if (tiles_[y * tilesAcross_ + x].load(std::memory_order_relaxed))
                tileQueue_.push_back(y * tilesAcross_ + x);
          if (wasEmpty && !tileQueue_.empty()) manager.AddToLru(this);
          lockedTiles_ = 0;
          lockRect_ = Rect2D(0, 0, 0, 0);
          return false;
        }
      }
    }
  } catch (...) {
    UnlockRegion();
    lockedTiles_ = 0;
    lockRect_ = Rect2D(0, 0, 0, 0);
    throw;
  }
  return true;
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::UnlockRegion() {
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  if (lockedTiles_ == 0 || !tiles_) return;
  const bool wasEmpty = tileQueue_.empty();
  for (int ty = lockRect_.top(); ty < lockRect_.bottom(); ++ty)
    for (int tx = lockRect_.left(); tx < lockRect_.right(); ++tx) {
      const std::int32_t n = ty * tilesAcross_ + tx;
      // Only tiles in memory are pinned; a lock cut short by an error may have left gaps.
      if (!tiles_[n].load(std::memory_order_relaxed)) continue;
      if (unlockAsRecent_) tileQueue_.push_back(n);
      else tileQueue_.push_front(n);
    }
  if (wasEmpty && !tileQueue_.empty()) CFImageManager::Instance().AddToLru(this);
  CFImageManager::Instance().TilesMayBeFree();
}

template <class T, class Alloc>
void CFOpaqueInterface<T, Alloc>::CopyFrom(const CFOpaqueInterface& sourceRef) {
  if (&sourceRef == this) return;
  // The copy moves the source's clock for the time of its first block: bookkeeping only.
  CFOpaqueInterface& source = const_cast<CFOpaqueInterface&>(sourceRef);
  CFImageManager& manager = CFImageManager::Instance();
  cf_detail::Lock lock(manager.Mutex());
  source.CheckUsable();
  Clear();
  tilesAcross_ = source.tilesAcross_;
  tilesDown_ = source.tilesDown_;
  shiftX_ = source.shiftX_;
  shiftY_ = source.shiftY_;
  maskX_ = source.maskX_;
  maskY_ = source.maskY_;
  owner_->width_ = source.owner_->width_;
  owner_->height_ = source.owner_->height_;
  if (!source.tiles_) return;  // a cleared source gives a cleared copy
  const std::int64_t n = std::int64_t(tilesAcross_) * tilesDown_;
  AllocateArrays(n);
  char* first = nullptr;
  try {
    // While the first block is taken, the source and the copy are the newest images, so the
    // manager takes it from somewhere else.
    const std::uint64_t a = manager.MaxClock() + manager.LruImageCount() + 1;
    const std::uint64_t sourceClock = source.Clock();
    source.SetClock(a);
    SetClock(a + 2);
    try {
      first = manager.AllocBlock(this);
    } catch (...) {
      source.SetClock(sourceClock);
      throw;
    }
    source.SetClock(sourceClock);

    const std::deque<std::int32_t> order = source.tileQueue_;
    std::vector<std::uint8_t> pending(static_cast<std::size_t>(n), 1);
    auto take = [&](std::int32_t k) {
      char* block = first ? first : manager.AllocBlock(this);
      first = nullptr;
      tiles_[k].store(block, std::memory_order_relaxed);
      if (tileQueue_.empty()) manager.AddToLru(this);
      tileQueue_.push_back(k);
      return block;
    };
    auto copyTile = [&](std::int32_t k) {
      if (!pending[static_cast<std::size_t>(k)]) return;
      char* block = take(k);
      // The manager may have taken the source tile away while this copy asked for blocks.
      if (const char* from = source.tiles_[k].load(std::memory_order_relaxed))
        std::memcpy(block, from, static_cast<std::size_t>(manager.BlockSize()));
      else
        source.LoadTile(k, block);
      clean_[k].store(0, std::memory_order_relaxed);
      pending[static_cast<std::size_t>(k)] = 0;
    };
    for (std::int32_t k : order) copyTile(k);
    if (source.lockedTiles_ != 0)
      for (int ty = source.lockRect_.top(); ty < source.lockRect_.bottom(); ++ty)
        for (int tx = source.lockRect_.left(); tx < source.lockRect_.right(); ++tx)
          copyTile(ty * tilesAcross_ + tx);
    for (std::int64_t j = 0; j < n; ++j) {
      if (!pending[static_cast<std::size_t>(j)]) continue;
      char* block = take(static_cast<std::int32_t>(j));
      source.LoadTile(static_cast<std::int32_t>(j), block);
      clean_[j].store(0, std::memory_order_relaxed);
    }
    if (first) {
      manager.FreeBlock(first);
      if (tileQueue_.empty()) manager.RemoveFromLru(this);
    }
  } catch (...) {
    // A half-made copy must not pass for the source's content.
    if (first) manager.FreeBlock(first);
    MarkUnusable();
    throw;
  }
}

template <class T, class Alloc>
bool CFOpaqueInterface<T, Alloc>::TileInMemory(std::int32_t n) const {
  return tiles_ && tiles_[n].load(std::memory_order_relaxed) != nullptr;
}

template <class T, class Alloc>
bool CFOpaqueInterface<T, Alloc>::TileClean(std::int32_t n) const {
  return tiles_ && clean_[n].load(std::memory_order_relaxed) != 0;
}

template <class T, class Alloc>
bool CFOpaqueInterface<T, Alloc>::TileStored(std::int32_t n) const {
  return tiles_ && stored_[static_cast<std::size_t>(n)] != 0;
}

template <class T, class Alloc>
bool CFOpaqueInterface<T, Alloc>::TileReadsAsFill(std::int32_t n) const {
  if (!tiles_ || tiles_[n].load(std::memory_order_relaxed) != nullptr) return false;
  // An eviction on another thread marks the tile stored before it leaves memory, both under
  // the mutex: seen under it, the two agree.
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  CheckUsable();
  return tiles_[n].load(std::memory_order_relaxed) == nullptr &&
         stored_[static_cast<std::size_t>(n)] == 0;
}

template <class T, class Alloc>
std::vector<std::int32_t> CFOpaqueInterface<T, Alloc>::TileQueue() const {
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  return std::vector<std::int32_t>(tileQueue_.begin(), tileQueue_.end());
}

template <class T, class Alloc>
bool CFOpaqueInterface<T, Alloc>::HasSwapFile() const {
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  return swapFile_.IsOpen();
}

template <class T, class Alloc>
std::string CFOpaqueInterface<T, Alloc>::SwapFileName() const {
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  return swapFileName_;
}

template <class T, class Alloc>
int CFOpaqueInterface<T, Alloc>::SwapFileDescriptor() const {
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  return swapFile_.Descriptor();
}

// ---------------------------------------------------------------------------------------------
// CachedFileImage

template <class T, class Alloc>
CachedFileImage<T, Alloc>::CachedFileImage() : CachedFileImage(1, 1, T()) {}

template <class T, class Alloc>
CachedFileImage<T, Alloc>::CachedFileImage(int width, int height, const T& fill)
    : store_(new Store(this)) {
  try {
    store_->Resize(width, height, fill);
  } catch (...) {
    delete store_;
    store_ = nullptr;
    throw;
  }
}

template <class T, class Alloc>
CachedFileImage<T, Alloc>::CachedFileImage(const CachedFileImage& other) : store_(new Store(this)) {
  try {
    if (other.store_) store_->CopyFrom(*other.store_);
  } catch (...) {
    delete store_;
    store_ = nullptr;
    throw;
  }
}

template <class T, class Alloc>
CachedFileImage<T, Alloc>::CachedFileImage(CachedFileImage&& other) noexcept {
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  store_ = other.store_;
  width_ = other.width_;
  height_ = other.height_;
  if (store_) store_->SetOwner(this);
  other.store_ = nullptr;
  other.width_ = 0;
  other.height_ = 0;
}

template <class T, class Alloc>
CachedFileImage<T, Alloc>& CachedFileImage<T, Alloc>::operator=(const CachedFileImage& other) {
  if (this == &other) return *this;
  if (!store_) store_ = new Store(this);
  if (other.store_) {
    store_->CopyFrom(*other.store_);
  } else {
    store_->Clear();
    width_ = 0;
    height_ = 0;
  }
  return *this;
}

template <class T, class Alloc>
CachedFileImage<T, Alloc>& CachedFileImage<T, Alloc>::operator=(CachedFileImage&& other) noexcept {
  if (this == &other) return *this;
  cf_detail::Lock lock(cf_detail::ManagerMutex());
  if (store_) {
    store_->Clear();
    delete store_;
  }
  store_ = other.store_;
  if (store_) store_->SetOwner(this);
  width_ = other.width_;
  height_ = other.height_;
  other.store_ = nullptr;
  other.width_ = 0;
  other.height_ = 0;
  return *this;
}

template <class T, class Alloc>
CachedFileImage<T, Alloc>::~CachedFileImage() {
  delete store_;
  store_ = nullptr;
}

template <class T, class Alloc>
void CachedFileImage<T, Alloc>::Resize(int width, int height, const T& fill) {
  store_->Resize(width, height, fill);
}

}  // namespace vigra
