// Region locks and whole-image copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cached_file_image/cachedfileimage.h"
#include "cf_test_util.h"
#include "support/temp_dir.h"

namespace {
using cf_test::BudgetScope;
using cf_test::kMiB;
using cf_test::PatternByte;
using cf_test::SwapDirScope;
using Rgb8 = vigra::RGBValue<unsigned char>;
using Rgb8Image = vigra::CachedFileImage<Rgb8>;
using ByteImage = vigra::CachedFileImage<unsigned char>;
using Queue = std::vector<std::int32_t>;

// A lock loads the tiles its pixel rectangle touches and keeps them out of the eviction queue
// until it ends. 1000 x 600 pixels in tiles of 512 x 512 make a 2 x 2 grid numbered row by row, so
// tiles 0 to 3 are pinned. The inner braces end the lock before the last checks.
TEST(CFRegionLock, PinsTheTilesOfTheRectangleAndRequeuesThemInReverse) {
  BudgetScope budget(CFImageManager::kDefaultBudget);
  auto& m = CFImageManager::Instance();
  Rgb8Image img(1000, 600);
  auto* s = img.GetStore();
  {
    vigra::CFRegionLock lock = img.LockScoped(vigra::Rect2D(0, 0, 1000, 600));
    ASSERT_TRUE(lock.Locked());
    // LockRect counts in tiles, with right and bottom excluded: 1000 / 512 and 600 / 512 both
    // round up to 2.
    EXPECT_EQ(s->LockRect(), vigra::Rect2D(0, 0, 2, 2));
    EXPECT_EQ(s->LockedTiles(), 4);
    EXPECT_EQ(s->ResidentTileCount(), 0) << "pinned tiles are not queued";
    for (int n = 0; n < 4; ++n) {
      EXPECT_TRUE(s->TileInMemory(n));
      EXPECT_TRUE(s->TileClean(n)) << "loading alone does not modify";
    }
    EXPECT_EQ(m.LruImageCount(), 0);
    img.PixelRef(999, 599) = Rgb8(1, 2, 3);
  }
  EXPECT_EQ(s->LockedTiles(), 0);
  EXPECT_EQ(s->LockRect(), vigra::Rect2D(0, 0, 0, 0));
  // The tiles go back at the front one by one, 0 first and 3 last, so tile 3 ends up foremost,
  // where this image's next victim is taken.
  EXPECT_EQ(s->TileQueue(), Queue({3, 2, 1, 0}));
  EXPECT_EQ(m.LruImageCount(), 1);
  EXPECT_EQ(img.PixelRef(999, 599), Rgb8(1, 2, 3));
}

TEST(CFRegionLock, AsRecentRequeuesTheTilesAtTheBackInOrder) {
  Rgb8Image img(2048, 512);  // 4 x 1 tiles of 512 x 512
  auto* s = img.GetStore();
  for (int x = 0; x < 2048; x += 512) img.PixelRef(x, 0) = Rgb8(1, 1, 1);
  ASSERT_EQ(s->TileQueue(), Queue({0, 1, 2, 3}));
  {
    vigra::CFRegionLock lock = img.LockScopedAsRecent(vigra::Rect2D(0, 0, 1024, 10));
    ASSERT_TRUE(lock.Locked());
    EXPECT_EQ(s->TileQueue(), Queue({2, 3}));
  }
  EXPECT_EQ(s->TileQueue(), Queue({2, 3, 0, 1})) << "the latest used, in row order";
  // The next lock is a plain one again.
  { vigra::CFRegionLock lock = img.LockScoped(vigra::Rect2D(1024, 0, 2048, 10)); }
  // Tiles 2 and 3 are put at the front in that order, which gives 3, 2 ahead of the untouched 0,
  // 1.
  EXPECT_EQ(s->TileQueue(), Queue({3, 2, 0, 1}));
}

TEST(CFRegionLock, FreshStoreStartsWithNoRegion) {
  ByteImage img(10, 10, 0);
  EXPECT_EQ(img.GetStore()->LockedTiles(), 0);
}

struct RefusedCase {
  const char* name;
  vigra::Rect2D rect;
};

class CFRegionLockRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CFRegionLockRefused, PinsNothing) {
  Rgb8Image img(1000, 600);
  auto* s = img.GetStore();
  // Loading tile 0 gives the queue a known content, so the last check shows that a refused lock
  // neither pins nor queues anything.
  img.PixelRef(0, 0);
  vigra::CFRegionLock lock = img.LockScoped(GetParam().rect);
  EXPECT_FALSE(lock.Locked());
  EXPECT_EQ(s->LockedTiles(), 0);
  EXPECT_EQ(s->TileQueue(), Queue({0}));
}

// Rectangles exclude right and bottom, so the 1000 x 600 image ends at exactly (1000, 600). One
// that sticks out is refused whole, not cut down to the image.
const RefusedCase kRefused[] = {
    {"OneColumnTooWide", vigra::Rect2D(0, 0, 1001, 600)},
    {"OneRowTooHigh", vigra::Rect2D(0, 0, 1000, 601)},
    {"EmptyWidth", vigra::Rect2D(5, 5, 5, 10)},
    {"EmptyHeight", vigra::Rect2D(5, 5, 10, 5)},
    {"Inverted", vigra::Rect2D(10, 10, 5, 20)},
    {"NegativeLeft", vigra::Rect2D(-1, 0, 10, 10)},
    {"NegativeTop", vigra::Rect2D(0, -1, 10, 10)},
    {"StartsOutside", vigra::Rect2D(1000, 0, 1001, 10)},
};
INSTANTIATE_TEST_SUITE_P(All, CFRegionLockRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& i) { return std::string(i.param.name); });

// A region may pin at most the budget's blocks less ten. A byte tile of 1024 x 1024 fills a 1 MiB
// block, so at 20 MiB 10 tiles pass and 11 do not; at the default budget the boundary lies between
// 246 and 247. Each lock is a temporary that ends with its statement, so one attempt does not
// count against the next.
TEST(CFRegionLock, LeavesTenBlocksOfTheLimitToEveryoneElse) {
  {
    BudgetScope budget(20 * kMiB);
    ByteImage img(11 * 1024, 1, 0);
    EXPECT_TRUE(img.LockScoped(vigra::Rect2D(0, 0, 10 * 1024, 1)).Locked());
    EXPECT_FALSE(img.LockScoped(vigra::Rect2D(0, 0, 11 * 1024, 1)).Locked());
  }
  {
    BudgetScope budget(CFImageManager::kDefaultBudget);
    ByteImage img(247 * 1024, 1, 0);
    EXPECT_FALSE(img.LockScoped(vigra::Rect2D(0, 0, 247 * 1024, 1)).Locked());
    EXPECT_TRUE(img.LockScoped(vigra::Rect2D(0, 0, 246 * 1024, 1)).Locked());
  }
}

TEST(CFRegionLock, LockingASecondRegionReleasesTheFirst) {
  Rgb8Image img(1000, 600);
  auto* s = img.GetStore();
  ASSERT_TRUE(s->LockRegion(vigra::Rect2D(0, 0, 10, 10)));
  EXPECT_EQ(s->LockRect(), vigra::Rect2D(0, 0, 1, 1));
  // A store holds one region at a time. Pixels 600 to 699 lie in tile 1, so tile 0 loses its pin
  // and returns to the queue without an EndLock.
  ASSERT_TRUE(s->LockRegion(vigra::Rect2D(600, 0, 700, 10)));
  EXPECT_EQ(s->LockRect(), vigra::Rect2D(1, 0, 2, 1));
  EXPECT_EQ(s->TileQueue(), Queue({0}));
  s->EndLock();
  EXPECT_EQ(s->TileQueue(), Queue({1, 0}));
}

TEST(CFRegionLock, PinnedTilesStayWhileOtherImagesFillTheBudget) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  // Twelve blocks less the reserve of ten allow exactly the two tiles locked below, which leaves
  // ten blocks for the forty tiles of the other image.
  BudgetScope budget(12 * kMiB);
  ByteImage pinned(4 * 1024, 1, 0), other(40 * 1024, 1, 0);
  pinned.PixelRef(10, 0) = 5;
  vigra::CFRegionLock lock = pinned.LockScoped(vigra::Rect2D(0, 0, 2048, 1));
  ASSERT_TRUE(lock.Locked());
  for (int t = 0; t < 40; ++t) other.PixelRef(t * 1024, 0) = static_cast<unsigned char>(t);
  EXPECT_TRUE(pinned.GetStore()->TileInMemory(0));
  EXPECT_TRUE(pinned.GetStore()->TileInMemory(1));
  // Tile 0 was modified, so evicting it would have created a swap file; having none shows that it
  // never left memory.
  EXPECT_FALSE(pinned.GetStore()->HasSwapFile());
  // A tile of the region that was never loaded joins the pinned ones when touched.
  EXPECT_EQ(pinned.PixelRef(10, 0), 5);
  EXPECT_EQ(pinned.GetStore()->ResidentTileCount(), 0);
  for (int t = 0; t < 40; ++t) EXPECT_EQ(other.PixelRef(t * 1024, 0), t);
}

TEST(CFRegionLock, ResizeAndClearEndTheLock) {
  ByteImage img(3000, 10, 0);
  auto* s = img.GetStore();
  ASSERT_TRUE(s->LockRegion(vigra::Rect2D(0, 0, 3000, 10)));
  // Resize drops the three pinned tiles along with the old size, so no EndLock follows and the
  // next access fills a new tile with 1.
  img.Resize(100, 100, 1);
  EXPECT_EQ(s->LockedTiles(), 0);
  EXPECT_EQ(s->ResidentTileCount(), 0);
  EXPECT_EQ(img.PixelRef(99, 99), 1);
}

// ---------------------------------------------------------------------------------------------

void Fill(Rgb8Image& img, int seed) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      img.PixelRef(x, y) = Rgb8(PatternByte(x, y, 0, seed), PatternByte(x, y, 1, seed),
                                PatternByte(x, y, 2, seed));
}

long long Differences(Rgb8Image& a, Rgb8Image& b) {
  // A size mismatch gives -1, so a caller that expects 0 fails without reading outside the smaller
  // image.
  if (a.width() != b.width() || a.height() != b.height()) return -1;
  long long d = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      // Copied by value because the access to b can evict the tile of a that a reference would
      // point into.
      const Rgb8 pa = a.PixelRef(x, y);
      d += pa != b.PixelRef(x, y);
    }
  return d;
}

TEST(CFWholeImageCopy, ResidentSourceGivesTheSameQueueOrderAndAFileOnlyAfterEviction) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(CFImageManager::kDefaultBudget);
  Rgb8Image src(1000, 600, Rgb8(9, 9, 9));
  src.PixelRef(700, 550) = Rgb8(1, 1, 1);  // tile 3
  src.PixelRef(10, 10) = Rgb8(2, 2, 2);    // tile 0
  src.PixelRef(700, 10) = Rgb8(3, 3, 3);   // tile 1
  const Queue sourceQueue = src.GetStore()->TileQueue();
  ASSERT_EQ(sourceQueue, Queue({3, 0, 1}));
  Rgb8Image copy(src);
  auto* c = copy.GetStore();
  EXPECT_EQ(c->TileQueue(), Queue({3, 0, 1, 2})) << "queued tiles first, the rest after";
  for (int n = 0; n < 4; ++n) {
    EXPECT_TRUE(c->TileInMemory(n));
    EXPECT_FALSE(c->TileClean(n)) << "copied tiles count as modified";
    EXPECT_FALSE(c->TileStored(n));
  }
  EXPECT_FALSE(c->HasSwapFile());
  EXPECT_EQ(src.GetStore()->TileQueue(), sourceQueue) << "the source is unchanged";
  // This has to follow the queue and swap file checks, since its PixelRef calls touch every tile
  // of both images.
  EXPECT_EQ(Differences(src, copy), 0);
  EXPECT_EQ(copy.PixelRef(999, 599), Rgb8(9, 9, 9)) << "the fill of an untouched tile";
}

TEST(CFWholeImageCopy, EvictedSourceIsReadFromItsSwapFile) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(4 * kMiB);
  Rgb8Image src(1500, 1100);  // 9 tiles for 4 blocks
  Fill(src, 3);
  Rgb8Image copy(src);
  EXPECT_EQ(copy.width(), 1500);
  EXPECT_EQ(copy.height(), 1100);
  EXPECT_LE(CFImageManager::Instance().BlocksInUse(), 4u);
  // The reference comes from the pattern and not from the source, so damage shared by source and
  // copy would still show.
  Rgb8Image expected(1500, 1100);
  Fill(expected, 3);
  EXPECT_EQ(Differences(copy, expected), 0);
  EXPECT_EQ(Differences(src, expected), 0) << "the source keeps its content";
}

TEST(CFWholeImageCopy, CopyOfALockedSourceTakesThePinnedTilesToo) {
  Rgb8Image src(1000, 600);
  Fill(src, 4);
  vigra::CFRegionLock lock = src.LockScoped(vigra::Rect2D(0, 0, 600, 100));
  ASSERT_TRUE(lock.Locked());
  Rgb8Image copy(src);
  // The locked 600 x 100 pixels cover tiles 0 and 1, which leaves 2 and 3 in the source's queue.
  EXPECT_EQ(copy.GetStore()->TileQueue(), Queue({2, 3, 0, 1}))
      << "queued tiles, then the pinned region";
  EXPECT_EQ(copy.GetStore()->LockedTiles(), 0) << "the copy has no lock";
  EXPECT_EQ(Differences(copy, src), 0);
}

TEST(CFWholeImageCopy, AssignmentAdoptsTheSourceSizeAndSelfAssignmentChangesNothing) {
  Rgb8Image src(700, 300);
  Fill(src, 5);
  Rgb8Image dst(20, 20, Rgb8(1, 1, 1));
  dst = src;
  EXPECT_EQ(dst.width(), 700);
  EXPECT_EQ(Differences(dst, src), 0);

  auto* s = src.GetStore();
  // Queue and clock are read after Differences, whose accesses could change them, so that only the
  // self-assignment lies between these values and the checks.
  const Queue queue = s->TileQueue();
  const std::uint64_t clock = s->Clock();
  Rgb8Image& same = src;
  src = same;
  EXPECT_EQ(s->TileQueue(), queue);
  EXPECT_EQ(s->Clock(), clock);
  EXPECT_EQ(src.GetStore(), s);
}

TEST(CFWholeImageCopy, ClearedSourceGivesAClearedCopy) {
  ByteImage src(100, 100, 1);
  src.GetStore()->Clear();
  ByteImage copy(src);
  EXPECT_FALSE(copy.GetStore()->HasTiles());
  EXPECT_EQ(copy.width(), 100);
}

}  // namespace
