// Region copies between cached and in-memory images (also with the rows shared among threads),
// clears, block pastes and mask pastes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/pixels/region_copy.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VQ::Test::RenderCpu;
using Rgb16 = vigra::RGBValue<vigra::UInt16>;

Rgb16 Pattern16(int x, int y) {
  return Rgb16(vigra::UInt16(x * 31 + y), vigra::UInt16(y * 17 + 3), vigra::UInt16((x ^ y) & 0xffff));
}

// Which side a bad rectangle is reported on; "" for a copy that succeeds.
struct RectCase {
  const char* name;
  IntRect src, dst;
  const char* message;
};
const char* const kSrc = "srcImageRange(): ROI rectangle outside image.";
const char* const kDst = "destImageRange(): ROI rectangle outside image.";
// Source images are 40 x 30, destinations 20 x 10.
const RectCase kRects[] = {
    {"LastColumnInside", {20, 5, 39, 14}, {0, 0, 19, 9}, ""},
    {"OnePixel", {7, 8, 7, 8}, {3, 4, 3, 4}, ""},
    {"SourcePastRightEdge", {21, 5, 40, 14}, {0, 0, 19, 9}, kSrc},
    {"SourceNegativeX", {-1, 5, 18, 14}, {0, 0, 19, 9}, kSrc},
    {"SourceNegativeY", {0, -1, 19, 8}, {0, 0, 19, 9}, kSrc},
    {"DestPastRightEdge", {0, 0, 20, 9}, {0, 0, 20, 9}, kDst},
    {"DestNegativeY", {0, 0, 19, 9}, {0, -1, 19, 8}, kDst},
    {"DestLargerThanSourceReadsOutside", {30, 25, 34, 29}, {0, 0, 9, 9}, kSrc},
};

enum class Direction {
  CachedToMemory,
  MemoryToCached,
  MemoryToMemory,
  CachedToMemoryShared,
  MemoryToCachedShared
};

template <class Fn>
std::string MessageOf(Fn&& fn) {
  try {
    fn();
  } catch (const vigra::PreconditionViolation& e) {
    return e.what();
  }
  return "";
}

void CheckRectCopy(const RectCase& c, Direction d) {
  vigra::BasicImage<Rgb16> srcMem(40, 30), dstMem(20, 10, Rgb16(1, 1, 1));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) srcMem(x, y) = Pattern16(x, y);
  auto srcCached = ToCached(srcMem);
  auto dstCached = ToCached(dstMem);
  const std::string msg = MessageOf([&] {
    switch (d) {
      case Direction::CachedToMemory: CopyCachedRectToImage(srcCached, dstMem, c.src, c.dst); break;
      case Direction::MemoryToCached: CopyImageRectToCached(srcMem, dstCached, c.src, c.dst); break;
      case Direction::MemoryToMemory: CopyImageRect(srcMem, dstMem, c.src, c.dst); break;
      // Every tile is in memory and any size will do: the rows go to the threads.
      case Direction::CachedToMemoryShared:
        CopyCachedRectToImageShared(srcCached, dstMem, c.src, c.dst, 0);
        break;
      case Direction::MemoryToCachedShared:
        CopyImageRectToCachedShared(srcMem, dstCached, c.src, c.dst, 0);
        break;
    }
  });
  const bool toCached = d == Direction::MemoryToCached || d == Direction::MemoryToCachedShared;
  const auto out = toCached ? ToMemory(dstCached) : dstMem;
  if (*c.message) {
    EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    EXPECT_EQ(CountValue(out, Rgb16(1, 1, 1)), 200L) << "nothing written";
    return;
  }
  ASSERT_EQ(msg, "");
  long copied = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= c.dst.x0 && x <= c.dst.x1 && y >= c.dst.y0 && y <= c.dst.y1;
      const Rgb16 want = inside ? Pattern16(c.src.x0 + x - c.dst.x0, c.src.y0 + y - c.dst.y0)
                                : Rgb16(1, 1, 1);
      ASSERT_EQ(out(x, y), want) << x << "," << y;
      copied += inside;
    }
  EXPECT_EQ(copied, long(c.dst.x1 - c.dst.x0 + 1) * (c.dst.y1 - c.dst.y0 + 1));
}

class RectCopy : public ::testing::TestWithParam<RectCase> {};
TEST_P(RectCopy, CachedToMemory) { CheckRectCopy(GetParam(), Direction::CachedToMemory); }
TEST_P(RectCopy, MemoryToCached) { CheckRectCopy(GetParam(), Direction::MemoryToCached); }
TEST_P(RectCopy, MemoryToMemory) { CheckRectCopy(GetParam(), Direction::MemoryToMemory); }
TEST_P(RectCopy, CachedToMemoryShared) {
  CheckRectCopy(GetParam(), Direction::CachedToMemoryShared);
}
TEST_P(RectCopy, MemoryToCachedShared) {
  CheckRectCopy(GetParam(), Direction::MemoryToCachedShared);
}
INSTANTIATE_TEST_SUITE_P(All, RectCopy, ::testing::ValuesIn(kRects),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RegionCopy, EmptyInMemoryImageIsReported) {
  vigra::BasicImage<vigra::UInt8> empty;
  const vigra::CachedFileImage<vigra::UInt8> src(4, 4, vigra::UInt8(3));
  const std::string msg =
      MessageOf([&] { CopyCachedRectToImage(src, empty, IntRect{0, 0, -1, -1}, IntRect{0, 0, -1, -1}); });
  EXPECT_NE(msg.find("BasicImage::upperLeft(): image must have non-zero size."), std::string::npos)
      << msg;
}

TEST(RegionCopy, BandsRoundTripThroughACachedImageOverEvictedTiles) {
  // A 2000 x 1000 RGB 16-bit image (12 MB) under a 4 MiB budget: bands go out and come back
  // while most tiles live in the swap file.
  BudgetScope budget(4 * kMiB);
  const int w = 2000, h = 1000, band = 64;
  vigra::CachedFileImage<Rgb16> cached(w, h, Rgb16(0, 0, 0));
  vigra::CachedFileImage<vigra::Int32> weights(w, h, 0);
  vigra::BasicImage<Rgb16> buf(w, band);
  vigra::BasicImage<vigra::Int32> wbuf(w, band);
  for (int y0 = 0; y0 < h; y0 += band) {
    const int rows = std::min(band, h - y0);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < w; ++x) {
        buf(x, y) = Pattern16(x, y0 + y);
        wbuf(x, y) = x * 1000 + y0 + y;
      }
    CopyImageRectToCached(buf, cached, IntRect{0, 0, w - 1, rows - 1}, IntRect{0, y0, w - 1, y0 + rows - 1});
    CopyImageRectToCached(wbuf, weights, IntRect{0, 0, w - 1, rows - 1},
                          IntRect{0, y0, w - 1, y0 + rows - 1});
  }
  EXPECT_TRUE(SomeTileEvicted(cached));
  EXPECT_TRUE(cached.GetStore()->HasSwapFile());
  // Read back in bands of another height and at a column offset.
  vigra::BasicImage<Rgb16> back(w - 100, 37);
  vigra::BasicImage<vigra::Int32> wback(w - 100, 37);
  for (int y0 = 0; y0 < h; y0 += 37) {
    const int rows = std::min(37, h - y0);
    const IntRect src{100, y0, w - 1, y0 + rows - 1}, dst{0, 0, w - 101, rows - 1};
    CopyCachedRectToImage(cached, back, src, dst);
    CopyCachedRectToImage(weights, wback, src, dst);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < w - 100; ++x) {
        ASSERT_EQ(back(x, y), Pattern16(x + 100, y0 + y)) << x << "," << y0 + y;
        ASSERT_EQ(wback(x, y), (x + 100) * 1000 + y0 + y);
      }
  }
}

// The shared copies against the plain ones on a 1200 x 600 RGB 16-bit image (3 x 3 tiles of
// 512 x 256), the rectangle 100..1099 x 100..499 (2.4 MB over tiles 0 to 5): the same pixels
// on either road, and the road shows in the tile queue, since the shared copy pins the tiles
// and they come back as the latest used, while a plain copy leaves tiles in memory where they
// were queued.
struct SharedCase {
  const char* name;
  long long minBytes;
  std::int64_t budget;  // 0: the default budget
  bool swapOut;         // the image's tiles are in the swap file before the copy
  bool locked;          // the image holds a lock on tile 8 during the copy
  bool shared;          // the rows go to the threads
};
const SharedCase kShared[] = {
    {"TilesInMemory", 1 << 20, 0, false, false, true},
    {"SmallerThanTheThreshold", 4 << 20, 0, false, false, false},
    {"TilesInTheSwapFile", 1 << 20, 0, true, false, false},
    {"PoolTooSmallForTheTiles", 1 << 20, 16 << 20, false, false, false},
    {"ImageHoldsALock", 1 << 20, 0, false, true, false},
};

class SharedRectCopy : public ::testing::TestWithParam<SharedCase> {
 protected:
  static constexpr int kW = 1200, kH = 600;
  const IntRect image_{100, 100, 1099, 499}, band_{0, 0, 999, 399};
  using Queue = std::vector<std::int32_t>;

  // Written row by row, so its tiles are queued 0 to 8; then swapped out when the case says.
  static void Fill(vigra::CachedFileImage<Rgb16>& img, bool swapOut) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) img.PixelRef(x, y) = Pattern16(x, y);
    if (swapOut) img.SwapOut();
  }
  // The image of a case under its budget, with the caller's lock when the case has one, and its
  // tile queue before the copy.
  struct Scene {
    explicit Scene(const SharedCase& c)
        : budget(c.budget ? c.budget : vigra::CFImageManager::kDefaultBudget),
          img(kW, kH, Rgb16(0, 0, 0)) {
      Fill(img, c.swapOut);
      if (c.locked) lock = img.LockScoped(vigra::Rect2D(1100, 520, 1101, 521));
      before = img.GetStore()->TileQueue();
    }
    BudgetScope budget;
    vigra::CachedFileImage<Rgb16> img;
    vigra::CFRegionLock lock;
    Queue before;
  };
  // What the queue holds after the copy.
  Queue Expected(const Queue& before, bool tilesComeBack) const {
    if (!tilesComeBack) return before;
    Queue q;
    for (std::int32_t n : before)
      if (n > 5) q.push_back(n);
    for (std::int32_t n = 0; n <= 5; ++n) q.push_back(n);
    return q;
  }
};

TEST_P(SharedRectCopy, Read) {
  const SharedCase& c = GetParam();
  Scene scene(c);
  auto& img = scene.img;
  auto* s = img.GetStore();
  ASSERT_EQ(c.locked, scene.lock.Locked());
  vigra::BasicImage<Rgb16> band(1000, 400, Rgb16(1, 1, 1));
  CopyCachedRectToImageShared(img, band, image_, band_, c.minBytes);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 1000; ++x)
      ASSERT_EQ(band(x, y), Pattern16(x + 100, y + 100)) << x << "," << y;
  if (!c.swapOut) {
    EXPECT_EQ(s->TileQueue(), Expected(scene.before, c.shared));
    for (std::int32_t n = 0; n <= 5; ++n) EXPECT_FALSE(s->TileClean(n)) << "written before";
  } else {
    for (std::int32_t n = 0; n <= 5; ++n) EXPECT_TRUE(s->TileClean(n)) << "only read since";
  }
  EXPECT_EQ(s->LockedTiles(), c.locked ? 1 : 0) << "a lock of the caller's stays";
}

TEST_P(SharedRectCopy, Write) {
  const SharedCase& c = GetParam();
  Scene scene(c);
  auto& img = scene.img;
  auto* s = img.GetStore();
  vigra::BasicImage<Rgb16> band(1000, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 1000; ++x) band(x, y) = Rgb16(vigra::UInt16(x), vigra::UInt16(y), 7);
  CopyImageRectToCachedShared(band, img, band_, image_, c.minBytes);
  if (!c.swapOut) {
    EXPECT_EQ(s->TileQueue(), Expected(scene.before, c.shared));
  }
  EXPECT_EQ(s->LockedTiles(), c.locked ? 1 : 0);
  scene.lock = vigra::CFRegionLock();
  // Written tiles go to the swap file and come back as written.
  img.SwapOut();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= 100 && x <= 1099 && y >= 100 && y <= 499;
      const Rgb16 want = inside ? Rgb16(vigra::UInt16(x - 100), vigra::UInt16(y - 100), 7)
                                : Pattern16(x, y);
      ASSERT_EQ(img.PixelRef(x, y), want) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(All, SharedRectCopy, ::testing::ValuesIn(kShared),
                         [](const auto& i) { return std::string(i.param.name); });

// A cached image written in one corner only: reading all of it gives the fill elsewhere and
// brings no unwritten tile into memory, while the written tiles read back as written, also
// after they went to the swap file, and a tile that was only read (clean, never stored) reads
// as the fill after it left memory.
TEST(RegionCopy, UnwrittenTilesReadAsTheFillWithoutTakingBlocks) {
  BudgetScope budget(64 * kMiB);
  CFImageManager& manager = CFImageManager::Instance();
  const int w = 4000, h = 2000;
  const Rgb16 fill(5, 6, 7);
  vigra::CachedFileImage<Rgb16> cached(w, h, fill);
  vigra::BasicImage<Rgb16> corner(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) corner(x, y) = Pattern16(x, y);
  const IntRect cornerRect{0, 0, 299, 199};
  CopyImageRectToCached(corner, cached, cornerRect, IntRect{1500, 700, 1799, 899});
  auto* store = cached.GetStore();
  auto tilesInMemory = [&] {
    int n = 0;
    for (int t = 0; t < store->TilesAcross() * store->TilesDown(); ++t) n += store->TileInMemory(t);
    return n;
  };
  const int written = tilesInMemory();
  ASSERT_GT(written, 0);
  ASSERT_LT(written, store->TilesAcross() * store->TilesDown() / 4);
  const std::uint64_t blocks = manager.BlocksInUse();

  auto checkWhole = [&](const char* when) {
    vigra::BasicImage<Rgb16> whole(w, h);
    CopyCachedRectToImage(cached, whole, IntRect{0, 0, w - 1, h - 1}, IntRect{0, 0, w - 1, h - 1});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= 1500 && x < 1800 && y >= 700 && y < 900;
        ASSERT_EQ(whole(x, y), inside ? Pattern16(x - 1500, y - 700) : fill)
            << when << " " << x << "," << y;
      }
  };
  checkWhole("resident");
  EXPECT_EQ(tilesInMemory(), written);
  EXPECT_EQ(manager.BlocksInUse(), blocks);

  cached.SwapOut();
  EXPECT_EQ(tilesInMemory(), 0);
  checkWhole("swapped out");
  EXPECT_EQ(tilesInMemory(), written) << "only the stored tiles come back";

  // A tile brought in by a pixel read stays the fill; once it leaves memory unwritten it is
  // still read as the fill, without a block.
  vigra::CachedFileImage<Rgb16> untouched(w, h, fill);
  EXPECT_EQ(*untouched.GetStore()->ReadRef(10, 10), fill);
  ASSERT_TRUE(untouched.GetStore()->TileInMemory(0));
  untouched.SwapOut();
  vigra::BasicImage<Rgb16> band(w, 4);
  CopyCachedRectToImage(untouched, band, IntRect{0, 8, w - 1, 11}, IntRect{0, 0, w - 1, 3});
  EXPECT_EQ(CountValue(band, fill), long(w) * 4);
  EXPECT_FALSE(untouched.GetStore()->TileInMemory(0));
}

TEST(RegionCopy, RangeCopiesAndClears) {
  using T = vigra::RGBValue<vigra::Int16>;
  vigra::BasicImage<T> mem(30, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) mem(x, y) = T(x, -y, x * y);
  vigra::CachedFileImage<T> cached(30, 20, T(5, 5, 5));
  // The in-memory rectangle (2, 3)-(11, 8) into the cached image at (10, 4).
  const auto range = vigra::destImageRange(cached, vigra::Rect2D(10, 4, 20, 10));
  CopyImageToCached<T>(mem.upperLeft() + vigra::Diff2D(2, 3), range.first, range.second);
  vigra::BasicImage<T> back(10, 6);
  CopyCachedToImage<T>(cached.upperLeft() + vigra::Diff2D(10, 4), back.upperLeft(), back.lowerRight());
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(back(x, y), mem(x + 2, y + 3));
  EXPECT_EQ(cached.PixelRef(9, 4), T(5, 5, 5)) << "left of the range";
  vigra::BasicImage<T> copy(10, 6);
  CopyImageToImage<T>(mem.upperLeft() + vigra::Diff2D(2, 3), copy.upperLeft(), copy.lowerRight());
  EXPECT_TRUE(SameImage(copy, back));

  ClearCachedRect<T>(cached.upperLeft() + vigra::Diff2D(12, 5), cached.upperLeft() + vigra::Diff2D(14, 7));
  EXPECT_EQ(cached.PixelRef(12, 5), T(0, 0, 0));
  EXPECT_EQ(cached.PixelRef(13, 6), T(0, 0, 0));
  EXPECT_EQ(cached.PixelRef(14, 6), mem(6, 5)) << "end corner exclusive";
  auto a = mem, b = mem;
  ClearImage<T>(a.upperLeft() + vigra::Diff2D(1, 1), a.upperLeft() + vigra::Diff2D(29, 19));
  {
    ThreadCountScope threads(8);
    ClearImageParallel<T>(b.upperLeft() + vigra::Diff2D(1, 1), b.upperLeft() + vigra::Diff2D(29, 19));
  }
  EXPECT_TRUE(SameImage(a, b));
  EXPECT_EQ(CountValue(a, T(0, 0, 0)), 28L * 18 + 1) << "the range, and (0, 0) which was 0";
}

TEST(RegionCopy, PasteBlockRowsClampsOntoTheEdgeRowsAndTheLaterRowWins) {
  using P = vigra::RGBValue<vigra::UInt8>;
  using M = vigra::UInt8;
  // A 4 x 6 block whose rows are numbered; the destination holds panorama rows 100 .. 103.
  vigra::BasicImage<P> block(4, 6);
  vigra::BasicImage<M> mask(4, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) {
      block(x, y) = P(M(y), M(x), 0);
      mask(x, y) = M(10 + y);
    }
  vigra::CachedFileImage<P> dst(8, 4, P(9, 9, 9));
  vigra::CachedFileImage<M> dstMask(8, 4, M(0));
  // Block rows are panorama rows 98 .. 103, pasted at column 2.
  PasteBlockRowsClamped<P, M>(block.upperLeft(), mask.upperLeft(), dst.upperLeft() + vigra::Diff2D(2, 0),
                              dstMask.upperLeft() + vigra::Diff2D(2, 0), IntRect{0, 98, 3, 103}, 4, 100);
  EXPECT_EQ(dst.PixelRef(2, 0), P(2, 0, 0)) << "rows 98 and 99 pile onto row 0, 100 last";
  EXPECT_EQ(dstMask.PixelRef(5, 0), 12);
  EXPECT_EQ(dst.PixelRef(3, 3), P(5, 1, 0)) << "block row 5 is panorama row 103";
  EXPECT_EQ(dst.PixelRef(1, 2), P(9, 9, 9)) << "left of the block's columns";
  // The second form on in-memory destinations: rows below the last pile onto it.
  vigra::BasicImage<P> mem(4, 3, P(9, 9, 9));
  vigra::BasicImage<M> memMask(4, 3, M(0));
  PasteBlockRowsClamped<P, M>(block.upperLeft(), mask.upperLeft(), mem.upperLeft(), memMask.upperLeft(),
                              1, 6, 4, 3);
  EXPECT_EQ(mem(0, 1), P(0, 0, 0));
  EXPECT_EQ(mem(3, 2), P(5, 3, 0)) << "block rows 1 .. 5 land on row 2, the last wins";
  EXPECT_EQ(memMask(0, 2), 15);
  EXPECT_EQ(mem(0, 0), P(9, 9, 9));
}

struct ShiftCase {
  const char* name;
  int xOffset, yOffset, shift;
  bool wrap;
  // Expected source column (or -1 for the middle value) of destination columns 0..7, row 1.
  int source[8];
};
// Small mask 6 x 3 (columns numbered), destination 8 x 4.
const ShiftCase kShifts[] = {
    {"NoShiftAtOrigin", 0, 0, 0, false, {0, 1, 2, 3, 4, 5, -1, -1}},
    {"ShiftOneClampsToColumnZero", 0, 0, 1, false, {0, 0, 1, 2, 3, 4, 5, -1}},
    {"OffsetTwo", 2, 0, 0, false, {-1, -1, 0, 1, 2, 3, 4, 5}},
    {"ShiftLeftClampsAtTheRight", 0, 0, -3, false, {3, 4, 5, -1, -1, -1, -1, -1}},
    {"WrapMovesColumnsAround", 0, 0, 3, true, {5, -1, -1, 0, 1, 2, 3, 4}},
    {"WrapOfManyTurns", 0, 0, 3 + 8 * 5, true, {5, -1, -1, 0, 1, 2, 3, 4}},
    {"WrapNegative", 0, 0, -2 - 8 * 3, true, {2, 3, 4, 5, -1, -1, 0, 1}},
};

template <class T>
void CheckShift(const ShiftCase& c) {
  vigra::BasicImage<T> small(6, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) small(x, y) = T(x + 1);
  vigra::BasicImage<T> dst(8, 4, T(0));
  PasteMaskWithShift<T>(small.upperLeft(), dst.upperLeft(), c.xOffset, c.yOffset, 6, 3, c.shift,
                        8, 4, c.wrap);
  const T middle = T(VQ::Render::FullValue<T>() / 2);
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(dst(x, 1), c.source[x] < 0 ? middle : T(c.source[x] + 1)) << "column " << x;
  for (int x = 0; x < 8; ++x) EXPECT_EQ(dst(x, 3), middle) << "row outside the small mask";
}

class MaskShift : public ::testing::TestWithParam<ShiftCase> {};
TEST_P(MaskShift, Mask8) { CheckShift<vigra::UInt8>(GetParam()); }
TEST_P(MaskShift, Mask16) { CheckShift<vigra::UInt16>(GetParam()); }
INSTANTIATE_TEST_SUITE_P(All, MaskShift, ::testing::ValuesIn(kShifts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RegionCopy, CountMaskExtremes) {
  vigra::BasicImage<vigra::UInt8> m(7, 5, vigra::UInt8(128));
  int32_t zeros = -1, fulls = -1;
  CountMaskExtremes<vigra::UInt8>(m.upperLeft(), 7, 5, zeros, fulls);
  EXPECT_EQ(zeros, 0);
  EXPECT_EQ(fulls, 0);
  m = vigra::UInt8(255);
  CountMaskExtremes<vigra::UInt8>(m.upperLeft(), 7, 5, zeros, fulls);
  EXPECT_EQ(fulls, 35);
  vigra::BasicImage<vigra::UInt16> m16(4, 4, vigra::UInt16(65535));
  m16(0, 0) = 0;
  m16(1, 0) = 255;
  CountMaskExtremes<vigra::UInt16>(m16.upperLeft(), 4, 4, zeros, fulls);
  EXPECT_EQ(zeros, 1);
  EXPECT_EQ(fulls, 14);
}

}  // namespace
