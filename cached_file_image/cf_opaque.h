#pragma once
// Out-of-core images. A CachedFileImage keeps its pixels in power-of-two tiles; a tile comes
// into memory (one block of the process-wide CFImageManager) on first touch and goes to the
// image's own swap file when the manager needs its block elsewhere. Tiles never written read
// as the fill pixel given to Resize.
//
// Also the VIGRA-style traverser (CachedImageView), its row and column iterators and the
// accessor, so that VIGRA algorithms run on cached images directly.
//
// Threads: an image (with its views) is used by one thread at a time; different images may be
// used by different threads at once. Pixel access never locks while the tile is in memory;
// every other operation takes the manager's mutex. An address returned by PixelRef is only good
// until the next access to any cached image on the same thread.
#include <vigra/accessor.hxx>
#include <vigra/diff2d.hxx>
#include <vigra/iteratortags.hxx>
#include <vigra/iteratortraits.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/tinyvector.hxx>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "cached_file_image/cfimage_manager.h"
#include "platform/swapfile.h"

namespace vigra {

template <class T, class Alloc = std::allocator<T>>
class CachedFileImage;
template <class T, class Alloc = std::allocator<T>>
class CFOpaqueInterface;
template <class T, class Alloc = std::allocator<T>>
class CachedImageView;
template <class T, class Alloc, bool Vertical>
class CachedLineIterator;
template <class T>
class CachedImageAccessor;
template <class T>
class CachedElementAccessor;

// Every pixel type of which cached images exist; one explicit instantiation each.
using CFPixelTypes =
    std::tuple<unsigned char, signed char, short, unsigned short, int, unsigned int, float,
               double, RGBValue<unsigned char>, RGBValue<signed char>, RGBValue<short>,
               RGBValue<unsigned short>, RGBValue<int>, RGBValue<unsigned int>, RGBValue<float>,
               RGBValue<double>, TinyVector<float, 4>>;

// Tile shape of a pixel type: 2^shiftX x 2^shiftY pixels, the largest power of two that fits
// a block, twice as wide as high or square.
struct CFTileGeometry {
  int shiftX;
  int shiftY;
  std::int64_t pixelsPerBlock;
};

constexpr CFTileGeometry CFTileGeometryFor(std::int64_t blockBytes, std::int64_t pixelBytes) {
  const std::int64_t p = blockBytes / pixelBytes;
  int b = 0;
  while ((std::int64_t(1) << (b + 1)) <= p) ++b;
  const int sx = (b + 1) / 2;
  return CFTileGeometry{sx, b - sx, p};
}

// The tile store of one image.
template <class T, class Alloc>
class CFOpaqueInterface : public CFOpaqueBase {
 public:
  typedef CachedFileImage<T, Alloc> Image;

  explicit CFOpaqueInterface(Image* owner);
  ~CFOpaqueInterface() override;

  // Drops all content and sizes the store; every pixel then reads as `fill`.
  void Resize(int width, int height, const T& fill);
  // Address of pixel (x, y); no bounds test. Counts an access and marks the tile modified.
  T* PixelRef(int x, int y);
  // PixelRef for reading only: the tile stays as clean as it was, so a copy already in the
  // swap file is not written again.
  const T* ReadRef(int x, int y);
  // Brings tile n into memory in a new block; a pinned tile is not queued.
  char* FetchTile(std::int32_t n, bool pinned);
  // For an image whose pixels are mostly read before they are written (sums that each photo
  // adds to): its tiles are filled over the image's part when they come in, even in blocks of
  // zero pages, since a zero page read first faults a second time when it is written.
  void SetFilledOnFetch(bool on) { filledOnFetch_ = on; }
  // Fills `block` with tile n: its swap-file copy, or the fill.
  void LoadTile(std::int32_t n, char* block, bool zeroPages = false) const;
  // Takes tile n out of memory, writing it first when modified; returns its block.
  char* SwapOutTile(std::int32_t n);
  void CreateSwapFile();
  // Frees every tile, the queue and the swap file; geometry and size stay.
  void Clear();
  // Writes every queued tile to the swap file (a clean one is not written again) and gives its
  // block back, with its pages but for the few the manager keeps warm; pinned tiles stay. Only
  // while no other thread uses the image.
  void SwapOutAll();
  // Makes this store a tile-by-tile copy of `source` (same pixel type).
  void CopyFrom(const CFOpaqueInterface& source);

  char* ReleaseLruBlock() override;
  std::int32_t ResidentTileCount() const override;
  std::int64_t PixelsPerResidentTile() const override;
  bool LockRegion(const Rect2D& rect) override;
  void UnlockRegion() override;

  int TilesAcross() const { return tilesAcross_; }
  int TilesDown() const { return tilesDown_; }
  int ShiftX() const { return shiftX_; }
  int ShiftY() const { return shiftY_; }
  const T& Fill() const { return fill_; }
  std::int64_t TileBytes() const { return std::int64_t(sizeof(T)) << (shiftX_ + shiftY_); }
  // False after Clear until the next Resize or CopyFrom.
  bool HasTiles() const { return tiles_ != nullptr; }
  bool TileInMemory(std::int32_t n) const;
  bool TileClean(std::int32_t n) const;
  bool TileStored(std::int32_t n) const;
  // Tile n is neither in memory nor in the swap file: it reads as the fill. A reader that
  // finds so may use the fill without bringing the tile in, which would take a block.
  bool TileReadsAsFill(std::int32_t n) const;
  std::vector<std::int32_t> TileQueue() const;
  bool HasSwapFile() const;
  std::string SwapFileName() const;
  int SwapFileDescriptor() const;
  Image* Owner() const { return owner_; }
  void SetOwner(Image* owner);

 private:
  // The hit path of PixelRef and ReadRef; `loaded` tells whether this access brought the tile
  // in (it is then as its copy or the fill is).
  T* Locate(int x, int y, std::int64_t n, bool& loaded);
  // Tile n under the mutex: the block another thread put back, or a new one (`loaded`).
  char* MissPath(std::int64_t n, bool& loaded);
  bool InLockRect(std::int64_t n) const;
  void AllocateArrays(std::int64_t n);
  void WriteOut(std::int32_t n, char* block);
  void MarkUnusable();
  void CheckUsable() const;
  void ThrowSwapError(int err, const char* message, int line) const;

  std::int32_t tilesAcross_ = 0;
  std::int32_t tilesDown_ = 0;
  std::int32_t shiftX_ = 0;
  std::int32_t shiftY_ = 0;
  std::int32_t maskX_ = 0;
  std::int32_t maskY_ = 0;
  T fill_{};
  std::unique_ptr<std::atomic<char*>[]> tiles_;
  std::unique_ptr<std::atomic<std::uint8_t>[]> clean_;
  std::vector<std::uint8_t> stored_;
  std::deque<std::int32_t> tileQueue_;
  std::string swapFileName_;
  VQ::Platform::SwapFile swapFile_;
  Image* owner_ = nullptr;
  // Content lost to a failed copy: every tile is out of memory and every access throws.
  bool unusable_ = false;
  bool filledOnFetch_ = false;  // see SetFilledOnFetch
};

template <class T, class Alloc>
class CachedFileImage {
 public:
  typedef T value_type;
  typedef T PixelType;
  typedef T& reference;
  typedef const T& const_reference;
  typedef T* pointer;
  typedef CFOpaqueInterface<T, Alloc> Store;
  typedef CachedImageView<T, Alloc> traverser;
  typedef CachedImageView<T, Alloc> const_traverser;
  typedef CachedImageAccessor<T> Accessor;
  typedef CachedImageAccessor<T> ConstAccessor;
  typedef Diff2D difference_type;
  typedef Size2D size_type;

  // A 1 x 1 image of zero pixels.
  CachedFileImage();
  CachedFileImage(int width, int height, const T& fill = T());
  CachedFileImage(const CachedFileImage& other);
  CachedFileImage(CachedFileImage&& other) noexcept;
  CachedFileImage& operator=(const CachedFileImage& other);
  CachedFileImage& operator=(CachedFileImage&& other) noexcept;
  ~CachedFileImage();

  int width() const { return width_; }
  int height() const { return height_; }
  Size2D size() const { return Size2D(width_, height_); }

  void Resize(int width, int height, const T& fill);
  // Moves the pixels held in memory to the swap file and gives their memory back (to the block
  // pool and, but for the few blocks the manager keeps warm, its pages to the system); a later
  // access reads them back. For an image that is not read for a while: the memory serves
  // others meanwhile. Only while no other thread uses the image.
  void SwapOut() {
    if (store_) store_->SwapOutAll();
  }
  // The pixel at (x, y), 0 <= x < width, 0 <= y < height (not checked).
  T& PixelRef(int x, int y) { return *store_->PixelRef(x, y); }
  const T& PixelRef(int x, int y) const { return *store_->PixelRef(x, y); }
  // Pins the tiles of a pixel rectangle until the guard goes; see CFRegionLock::Locked.
  CFRegionLock LockScoped(const Rect2D& rect) { return store_->LockScoped(rect); }
  CFRegionLock LockScopedAsRecent(const Rect2D& rect) { return store_->LockScopedAsRecent(rect); }

  // The tile store; null only after the content was moved away.
  Store* GetStore() const { return store_; }

  traverser upperLeft() const { return traverser(*this, 0, 0); }
  traverser lowerRight() const { return traverser(*this, width_, height_); }
  Accessor accessor() const { return Accessor(); }

 private:
  friend class CFOpaqueInterface<T, Alloc>;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  Store* store_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Pixel access: the hit path.

template <class T, class Alloc>
inline const T* CFOpaqueInterface<T, Alloc>::ReadRef(int x, int y) {
  const std::int64_t n = std::int64_t(y >> shiftY_) * tilesAcross_ + (x >> shiftX_);
  // A tile brought in by this access is as its copy (or the fill) is; one in memory already
  // keeps its state. Marking a tile modified is always safe, clean only when it is unchanged.
  // Whether it was in memory is what the access itself met: a look beforehand can catch
  // another thread's eviction hiding the tile for a moment and then putting it back.
  const std::uint8_t clean = clean_[n].load(std::memory_order_relaxed);
  bool loaded = false;
  const T* p = Locate(x, y, n, loaded);
  clean_[n].store(loaded ? 1 : clean, std::memory_order_relaxed);
  return p;
}

template <class T, class Alloc>
inline T* CFOpaqueInterface<T, Alloc>::PixelRef(int x, int y) {
  const std::int64_t n = std::int64_t(y >> shiftY_) * tilesAcross_ + (x >> shiftX_);
  bool loaded = false;
  T* p = Locate(x, y, n, loaded);
  // Every access counts as a write, so a tile that was only read is written back too.
  clean_[n].store(0, std::memory_order_relaxed);
  return p;
}

template <class T, class Alloc>
inline T* CFOpaqueInterface<T, Alloc>::Locate(int x, int y, std::int64_t n, bool& loaded) {
  cf_detail::HazardSlot* const slot = cf_detail::ThisThreadSlot();
#if defined(__SANITIZE_THREAD__)
  slot->store.store(this);
  slot->tile.store(n);
  char* block = tiles_[n].load();
#else
  // Publishing the tile before looking at it lets another thread's eviction see which block
  // is in use; the eviction side makes this ordering global with a process-wide barrier.
  slot->store.store(this, std::memory_order_relaxed);
  slot->tile.store(n, std::memory_order_relaxed);
  if (cf_detail::g_hitPathFence.load(std::memory_order_relaxed))
    std::atomic_thread_fence(std::memory_order_seq_cst);
  else
    std::atomic_signal_fence(std::memory_order_seq_cst);
  char* block = tiles_[n].load(std::memory_order_relaxed);
#endif
  if (!block) block = MissPath(n, loaded);
  clock_.store(clock_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  return reinterpret_cast<T*>(block) +
         ((x & maskX_) + (static_cast<std::ptrdiff_t>(y & maskY_) << shiftX_));
}

// ---------------------------------------------------------------------------------------------
// VIGRA-style traversal.

// One row (Vertical = false) or one column of a cached image.
template <class T, class Alloc, bool Vertical>
class CachedLineIterator {
 public:
  typedef CachedFileImage<T, Alloc> Image;
  typedef T value_type;
  typedef T& reference;
  typedef T& index_reference;
  typedef T* pointer;
  typedef std::ptrdiff_t difference_type;
  typedef std::random_access_iterator_tag iterator_category;

  CachedLineIterator() = default;
  CachedLineIterator(Image* image, int x, int y) : image(image), x(x), y(y) {}

  reference operator*() const { return image->PixelRef(x, y); }
  pointer operator->() const { return &image->PixelRef(x, y); }
  reference operator[](difference_type d) const {
    return Vertical ? image->PixelRef(x, y + int(d)) : image->PixelRef(x + int(d), y);
  }

  CachedLineIterator& operator++() { ++Pos(); return *this; }
  CachedLineIterator operator++(int) { CachedLineIterator r(*this); ++Pos(); return r; }
  CachedLineIterator& operator--() { --Pos(); return *this; }
  CachedLineIterator operator--(int) { CachedLineIterator r(*this); --Pos(); return r; }
  CachedLineIterator& operator+=(difference_type d) { Pos() += int(d); return *this; }
  CachedLineIterator& operator-=(difference_type d) { Pos() -= int(d); return *this; }
  CachedLineIterator operator+(difference_type d) const { CachedLineIterator r(*this); return r += d; }
  CachedLineIterator operator-(difference_type d) const { CachedLineIterator r(*this); return r -= d; }
  difference_type operator-(const CachedLineIterator& o) const { return Pos() - o.Pos(); }

  bool operator==(const CachedLineIterator& o) const { return Pos() == o.Pos(); }
  bool operator!=(const CachedLineIterator& o) const { return Pos() != o.Pos(); }
  bool operator<(const CachedLineIterator& o) const { return Pos() < o.Pos(); }
  bool operator<=(const CachedLineIterator& o) const { return Pos() <= o.Pos(); }
  bool operator>(const CachedLineIterator& o) const { return Pos() > o.Pos(); }
  bool operator>=(const CachedLineIterator& o) const { return Pos() >= o.Pos(); }

  Image* image = nullptr;
  int x = 0;
  int y = 0;

 private:
  int& Pos() { return Vertical ? y : x; }
  int Pos() const { return Vertical ? y : x; }
};

template <class T, class Alloc, bool Vertical>
inline CachedLineIterator<T, Alloc, Vertical> operator+(
    std::ptrdiff_t d, const CachedLineIterator<T, Alloc, Vertical>& i) {
  return i + d;
}

// A position in a cached image: the image, x and y. The pixel at offset (dx, dy) is the
// image's pixel (x + dx, y + dy). Moving by rows changes y only.
template <class T, class Alloc>
class CachedImageView {
 public:
  typedef CachedFileImage<T, Alloc> Image;
  typedef T value_type;
  typedef T PixelType;
  typedef T& reference;
  typedef T& index_reference;
  typedef T* pointer;
  typedef Diff2D difference_type;
  typedef image_traverser_tag iterator_category;
  typedef CachedLineIterator<T, Alloc, false> row_iterator;
  typedef CachedLineIterator<T, Alloc, true> column_iterator;
  typedef int MoveX;
  typedef int MoveY;

  CachedImageView() = default;
  CachedImageView(Image* image, int x, int y) : image(image), x(x), y(y) {}
  // Reading through a view changes only the image's bookkeeping, so const images have views.
  CachedImageView(const Image& image, int x, int y)
      : image(const_cast<Image*>(&image)), x(x), y(y) {}

  CachedImageView& operator+=(const Diff2D& d) { x += d.x; y += d.y; return *this; }
  CachedImageView& operator-=(const Diff2D& d) { x -= d.x; y -= d.y; return *this; }
  CachedImageView operator+(const Diff2D& d) const { CachedImageView r(*this); return r += d; }
  CachedImageView operator-(const Diff2D& d) const { CachedImageView r(*this); return r -= d; }
  Diff2D operator-(const CachedImageView& o) const { return Diff2D(x - o.x, y - o.y); }
  bool operator==(const CachedImageView& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CachedImageView& o) const { return !(*this == o); }

  reference operator*() const { return image->PixelRef(x, y); }
  pointer operator->() const { return &image->PixelRef(x, y); }
  reference operator()(int dx, int dy) const { return image->PixelRef(x + dx, y + dy); }
  reference operator[](const Diff2D& d) const { return image->PixelRef(x + d.x, y + d.y); }

  row_iterator rowIterator() const { return row_iterator(image, x, y); }
  column_iterator columnIterator() const { return column_iterator(image, x, y); }

  Image* image = nullptr;
  int x = 0;
  int y = 0;
};

namespace cf_detail {
template <class T, class = void>
struct ComponentOf {
  typedef T type;
};
template <class T>
struct ComponentOf<T, std::void_t<typename T::value_type>> {
  typedef typename T::value_type type;
};
}  // namespace cf_detail

// The default accessor of cached images. Reads return values, not references, and writes
// convert the value before touching the destination, so a read pixel is never lost when the
// write brings in another tile.
template <class T>
class CachedImageAccessor {
 public:
  typedef T value_type;
  typedef typename cf_detail::ComponentOf<T>::type component_type;
  typedef CachedElementAccessor<T> ElementAccessor;

  template <class I>
  T operator()(const I& i) const { return *i; }
  template <class I, class D>
  T operator()(const I& i, const D& d) const { return i[d]; }
  template <class V, class I>
  void set(const V& v, const I& i) const {
    const T t(detail::RequiresExplicitCast<T>::cast(v));
    *i = t;
  }
  template <class V, class I, class D>
  void set(const V& v, const I& i, const D& d) const {
    const T t(detail::RequiresExplicitCast<T>::cast(v));
    i[d] = t;
  }

  // Vector pixels (RGB and the like), as VIGRA's vector accessors offer them.
  template <class I>
  unsigned int size(const I&) const { return T::static_size; }
  template <class I>
  component_type getComponent(const I& i, int idx) const { return (*i)[idx]; }
  template <class I, class D>
  component_type getComponent(const I& i, const D& d, int idx) const { return i[d][idx]; }
  template <class V, class I>
  void setComponent(const V& v, const I& i, int idx) const {
    const component_type c(detail::RequiresExplicitCast<component_type>::cast(v));
    (*i)[idx] = c;
  }
  template <class V, class I, class D>
  void setComponent(const V& v, const I& i, const D& d, int idx) const {
    const component_type c(detail::RequiresExplicitCast<component_type>::cast(v));
    i[d][idx] = c;
  }
};

// One component of vector pixels, by value like CachedImageAccessor.
template <class T>
class CachedElementAccessor {
 public:
  typedef typename cf_detail::ComponentOf<T>::type value_type;

  explicit CachedElementAccessor(int index, CachedImageAccessor<T> = CachedImageAccessor<T>())
      : index_(index) {}

  template <class I>
  value_type operator()(const I& i) const { return (*i)[index_]; }
  template <class I, class D>
  value_type operator()(const I& i, const D& d) const { return i[d][index_]; }
  template <class V, class I>
  void set(const V& v, const I& i) const {
    const value_type c(detail::RequiresExplicitCast<value_type>::cast(v));
    (*i)[index_] = c;
  }
  template <class V, class I, class D>
  void set(const V& v, const I& i, const D& d) const {
    const value_type c(detail::RequiresExplicitCast<value_type>::cast(v));
    i[d][index_] = c;
  }

 private:
  int index_;
};

template <class T, class Alloc>
struct IteratorTraits<CachedImageView<T, Alloc>> {
  typedef CachedImageView<T, Alloc> Iterator;
  typedef Iterator iterator;
  typedef typename Iterator::iterator_category iterator_category;
  typedef typename Iterator::value_type value_type;
  typedef typename Iterator::reference reference;
  typedef typename Iterator::index_reference index_reference;
  typedef typename Iterator::pointer pointer;
  typedef typename Iterator::difference_type difference_type;
  typedef typename Iterator::row_iterator row_iterator;
  typedef typename Iterator::column_iterator column_iterator;
  typedef CachedImageAccessor<T> DefaultAccessor;
  typedef DefaultAccessor default_accessor;
  typedef VigraFalseType hasConstantStrides;
};

template <class T, class Alloc, bool Vertical>
struct IteratorTraits<CachedLineIterator<T, Alloc, Vertical>> {
  typedef CachedLineIterator<T, Alloc, Vertical> Iterator;
  typedef Iterator iterator;
  typedef typename Iterator::iterator_category iterator_category;
  typedef typename Iterator::value_type value_type;
  typedef typename Iterator::reference reference;
  typedef typename Iterator::index_reference index_reference;
  typedef typename Iterator::pointer pointer;
  typedef typename Iterator::difference_type difference_type;
  typedef CachedImageAccessor<T> DefaultAccessor;
  typedef DefaultAccessor default_accessor;
  typedef VigraFalseType hasConstantStrides;
};

// ---------------------------------------------------------------------------------------------
// The member bodies live in cf_opaque_impl.h, compiled once per pixel type.

#define VQ_CF_EXTERN(i)                                                         \
  extern template class CFOpaqueInterface<std::tuple_element_t<i, CFPixelTypes>>; \
  extern template class CachedFileImage<std::tuple_element_t<i, CFPixelTypes>>;
VQ_CF_EXTERN(0)
VQ_CF_EXTERN(1)
VQ_CF_EXTERN(2)
VQ_CF_EXTERN(3)
VQ_CF_EXTERN(4)
VQ_CF_EXTERN(5)
VQ_CF_EXTERN(6)
VQ_CF_EXTERN(7)
VQ_CF_EXTERN(8)
VQ_CF_EXTERN(9)
VQ_CF_EXTERN(10)
VQ_CF_EXTERN(11)
VQ_CF_EXTERN(12)
VQ_CF_EXTERN(13)
VQ_CF_EXTERN(14)
VQ_CF_EXTERN(15)
VQ_CF_EXTERN(16)
#undef VQ_CF_EXTERN
static_assert(std::tuple_size_v<CFPixelTypes> == 17, "one explicit instantiation per type");

}  // namespace vigra
