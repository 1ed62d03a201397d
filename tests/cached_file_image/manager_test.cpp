// The block manager: budget and pool figures, refusals while images live, the victim rule.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <climits>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "cached_file_image/cachedfileimage.h"
#include "cached_file_image/cfimage_manager.h"
#include "cf_test_util.h"
#include "platform/tempdir.h"

namespace {
using cf_test::BudgetScope;
using cf_test::kMiB;
using vigra::CFOpaqueBase;

// A store whose queue, size and clock the test sets directly.
class FakeStore : public CFOpaqueBase {
 public:
  explicit FakeStore(std::int64_t pixels) : pixels_(pixels) {
    CFImageManager::Instance().AddImage(this);
  }
  ~FakeStore() override {
    for (char* b : blocks_) CFImageManager::Instance().FreeBlock(b);
    CFImageManager::Instance().RemoveImage(this);
  }
  // Takes `n` blocks from the manager and queues them.
  void Hold(int n) {
    for (int i = 0; i < n; ++i) {
      char* b = CFImageManager::Instance().AllocBlock(this);
      if (blocks_.empty()) CFImageManager::Instance().AddToLru(this);
      blocks_.push_back(b);
    }
  }
  // Gives every block back without leaving the LRU list, as a lazily dropped store does.
  void DropAllSilently() {
    for (char* b : blocks_) CFImageManager::Instance().FreeBlock(b);
    blocks_.clear();
  }
  char* ReleaseLruBlock() override {
    if (blocks_.empty()) return nullptr;
    ++released;
    char* b = blocks_.front();
    blocks_.pop_front();
    return b;
  }
  std::int32_t ResidentTileCount() const override {
    return static_cast<std::int32_t>(blocks_.size());
  }
  std::int64_t PixelsPerResidentTile() const override {
    return blocks_.empty() ? INT32_MAX : pixels_ / static_cast<std::int64_t>(blocks_.size());
  }
  bool LockRegion(const vigra::Rect2D&) override { return false; }
  void UnlockRegion() override {}
  void SetBlockPixels(std::int32_t v) { blockPixels_ = v; }
  const std::deque<char*>& Blocks() const { return blocks_; }

  int released = 0;

 private:
  std::int64_t pixels_;
  std::deque<char*> blocks_;
};

TEST(CFManager, FreshManagerGives256PoolBlocksThenEvicts) {
  BudgetScope budget(CFImageManager::kDefaultBudget);
  auto& m = CFImageManager::Instance();
  EXPECT_EQ(m.BlockLimit(), 256u);
  EXPECT_EQ(m.PoolGrowth(), 64);
  EXPECT_EQ(m.BlockSize(), 1048576);
  EXPECT_EQ(m.SwapTemplate().substr(m.SwapTemplate().size() - 18), ".graph_tmp00XXXXXX");
  FakeStore s(1 << 30);
  s.Hold(255);
  EXPECT_TRUE(m.HoldsReserveBlock()) << "the reserve is the last block within the limit";
  s.Hold(1);
  EXPECT_FALSE(m.HoldsReserveBlock());
  EXPECT_EQ(m.BlocksInUse(), 256u);
  EXPECT_EQ(s.released, 0);
  char* front = s.Blocks().front();
  char* b = m.AllocBlock(&s);
  EXPECT_EQ(s.released, 1) << "the 257th request evicts";
  EXPECT_EQ(b, front) << "the tile at the front of the queue gives up its block";
  EXPECT_EQ(m.BlocksInUse(), 256u) << "a block passed on is not counted again";
  m.FreeBlock(b);
  EXPECT_EQ(m.BlocksInUse(), 255u);
}

struct BudgetCase {
  const char* name;
  std::int64_t bytes;
  std::uint64_t limit;
  std::int32_t growth;
};

class CFBudgetFigures : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(CFBudgetFigures, LimitIsCeilAndGrowthOnlyShrinks) {
  const BudgetCase& c = GetParam();
  BudgetScope fresh(CFImageManager::kDefaultBudget);
  auto& m = CFImageManager::Instance();
  ASSERT_TRUE(m.SetMemoryBudget(c.bytes));
  EXPECT_EQ(m.MemoryBudget(), c.bytes);
  EXPECT_EQ(m.BlockLimit(), c.limit);
  EXPECT_EQ(m.PoolGrowth(), c.growth);
  EXPECT_EQ(m.BlocksInUse(), 0u);
  ASSERT_TRUE(m.Reset());
  EXPECT_EQ(m.BlockLimit(), c.limit);
  EXPECT_EQ(m.PoolGrowth(), static_cast<std::int32_t>(std::min<std::uint64_t>(c.limit, 64)));
  EXPECT_TRUE(m.HoldsReserveBlock());
}

const BudgetCase kBudgets[] = {
    {"OneByte", 1, 1, 1},
    {"OneBlock", kMiB, 1, 1},
    {"OneBlockAndAByte", kMiB + 1, 2, 2},
    {"Hundred", 100 * kMiB, 100, 64},
    {"Default", 256 * kMiB, 256, 64},
    {"TwoGiB", 2048 * kMiB, 2048, 64},
};
INSTANTIATE_TEST_SUITE_P(All, CFBudgetFigures, ::testing::ValuesIn(kBudgets),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CFManager, OneBlockBudgetHandsOutTheReserveThenEvicts) {
  BudgetScope budget(CFImageManager::kDefaultBudget);
  auto& m = CFImageManager::Instance();
  ASSERT_TRUE(m.SetMemoryBudget(1));  // growth drops to 1 without a new pool
  FakeStore s(100);
  s.Hold(1);
  EXPECT_FALSE(m.HoldsReserveBlock());
  s.Hold(1);
  EXPECT_EQ(s.released, 1);
  EXPECT_EQ(m.BlocksInUse(), 1u);
}

TEST(CFManager, RefusesBudgetChangesWhileAnImageLives) {
  BudgetScope budget(8 * kMiB);
  auto& m = CFImageManager::Instance();
  vigra::CachedFileImage<unsigned char> img(100, 100, 0);
  img.PixelRef(5, 5) = 1;
  const auto before = std::make_tuple(m.MemoryBudget(), m.BlockLimit(), m.BlocksInUse(),
                                      m.PoolGrowth());
  EXPECT_FALSE(m.SetMemoryBudget(64 * kMiB));
  EXPECT_FALSE(m.Reset());
  EXPECT_FALSE(m.ReleasePool());
  EXPECT_EQ(before, std::make_tuple(m.MemoryBudget(), m.BlockLimit(), m.BlocksInUse(),
                                    m.PoolGrowth()));
  EXPECT_EQ(img.PixelRef(5, 5), 1) << "the image kept its tile";
}

TEST(CFManager, ReleasePoolKeepsFigures) {
  BudgetScope budget(12 * kMiB);
  auto& m = CFImageManager::Instance();
  ASSERT_TRUE(m.ReleasePool());
  EXPECT_EQ(m.MemoryBudget(), 12 * kMiB);
  EXPECT_EQ(m.BlockLimit(), 12u);
  EXPECT_EQ(m.PoolGrowth(), 12);
  EXPECT_TRUE(m.HoldsReserveBlock());
}

TEST(CFManager, NoBlockAtAllThrowsInsteadOfReturningNull) {
  BudgetScope budget(2 * kMiB);
  auto& m = CFImageManager::Instance();
  FakeStore pinned(100);
  // Two blocks in use, none of them queued anywhere.
  char* a = m.AllocBlock(&pinned);
  char* b = m.AllocBlock(&pinned);
  FakeStore asker(100);
  EXPECT_THROW(m.AllocBlock(&asker), std::runtime_error);
  m.FreeBlock(a);
  m.FreeBlock(b);
}

TEST(CFManager, SwapDirectoryWithOrWithoutSlashGivesOneTemplate) {
  auto& m = CFImageManager::Instance();
  const std::string old = m.SwapTemplate();
  ASSERT_TRUE(m.SetSwapDirectory("/var/tmp/x"));
  const std::string a = m.SwapTemplate();
  ASSERT_TRUE(m.SetSwapDirectory("/var/tmp/x/"));
  EXPECT_EQ(a, m.SwapTemplate());
  EXPECT_EQ(a, "/var/tmp/x/.graph_tmp00XXXXXX");
  EXPECT_FALSE(m.SetSwapDirectory(""));
  EXPECT_FALSE(m.SetSwapDirectory(nullptr));
  EXPECT_EQ(a, m.SwapTemplate()) << "a refused directory keeps the old template";
  m.SetSwapDirectory(VQ::Platform::ProgramTempDir().c_str());
}

// Blocks of dropped images: up to kWarmBlocks keep their pages and go out first, the latest
// first; the ones retired beyond, and the warm ones once given back, start again from zero
// pages. Setting a budget or a new pool leaves none warm.
TEST(CFManager, RetiredBlocksStayWarmUpToTheLimitAndGoOutFirst) {
  constexpr std::size_t kWarm = CFImageManager::kWarmBlocks;
  constexpr std::size_t kExtra = 3;
  constexpr int kProbe = CFImageManager::kBlockSize / 2;  // on a page wholly inside the block
  {
    BudgetScope budget(64 * kMiB);
    auto& m = CFImageManager::Instance();
    FakeStore store(100);
    std::vector<char*> blocks;
    for (std::size_t i = 0; i < kWarm + kExtra; ++i) {
      blocks.push_back(m.AllocBlock(&store));
      blocks.back()[kProbe] = static_cast<char>(i + 1);
    }
    for (char* b : blocks) m.RetireBlock(b);
    EXPECT_EQ(m.BlocksInUse(), 0u);
    EXPECT_EQ(m.WarmBlockCount(), kWarm);

    std::vector<char*> again;
    for (std::size_t i = 0; i < kWarm; ++i) {
      again.push_back(m.AllocBlock(&store));
      const std::size_t was = kWarm - 1 - i;
      ASSERT_EQ(again.back(), blocks[was]) << "warm block " << i;
      EXPECT_EQ(again.back()[kProbe], static_cast<char>(was + 1)) << "its pages were kept";
    }
    EXPECT_EQ(m.WarmBlockCount(), 0u);
    for (std::size_t i = 0; i < kExtra; ++i) {
      again.push_back(m.AllocBlock(&store));
      EXPECT_NE(std::find(blocks.begin() + kWarm, blocks.end(), again.back()), blocks.end())
          << "a block retired beyond the warm ones comes back from the pool";
      EXPECT_EQ(again.back()[kProbe], 0) << "its pages went back";
    }

    for (char* b : again) m.RetireBlock(b);
    EXPECT_EQ(m.WarmBlockCount(), kWarm);
    m.ReturnWarmPages();
    EXPECT_EQ(m.WarmBlockCount(), 0u);
    EXPECT_EQ(m.BlocksInUse(), 0u);
    for (std::size_t i = 0; i < again.size(); ++i) {
      char* b = m.AllocBlock(&store);
      EXPECT_EQ(b[kProbe], 0) << "block " << i;
      m.RetireBlock(b);
    }
    EXPECT_GT(m.WarmBlockCount(), 0u);
  }
  EXPECT_EQ(CFImageManager::Instance().WarmBlockCount(), 0u) << "the new budget's pool";
}

// A dropped image's warm blocks serve the next image, which reads its own fill in them, never
// the pixels of the image before.
TEST(CFManager, TheNextImageReadsItsFillInWarmBlocks) {
  BudgetScope budget(64 * kMiB);
  auto& m = CFImageManager::Instance();
  const int w = 700, h = 500;
  std::uint64_t held = 0;
  {
    vigra::CachedFileImage<unsigned char> first(w, h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) first.PixelRef(x, y) = 200;
    held = m.BlocksInUse();
  }
  ASSERT_GT(held, 0u);
  ASSERT_LE(held, CFImageManager::kWarmBlocks);
  EXPECT_EQ(m.WarmBlockCount(), held);
  vigra::CachedFileImage<unsigned char> next(w, h, 9);
  long wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) wrong += next.PixelRef(x, y) != 9;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(m.BlocksInUse(), held);
  EXPECT_EQ(m.WarmBlockCount(), 0u) << "the blocks of the image before were taken first";
}

// Every byte of `v` set to `byte`.
template <class T>
T Bytes(unsigned char byte) {
  T v;
  std::memset(static_cast<void*>(&v), byte, sizeof(T));
  return v;
}

// Pixels of an image whose bytes are not those of `want`.
template <class T>
long long NotEqual(vigra::CachedFileImage<T>& img, const T& want) {
  long long bad = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      bad += std::memcmp(img.GetStore()->ReadRef(x, y), &want, sizeof(T)) != 0;
  return bad;
}

// A swapped-out image's blocks wait with their pages, up to kWarmBlocks, for the next image
// read; the others go back to the system. The image reads its pixels back from its swap file
// whichever kind its blocks were, and an image made in between finds its own fill in the warm
// blocks, never the pixels they held.
TEST(CFManager, SwappedOutBlocksStayWarmUpToTheLimit) {
  BudgetScope budget(64 * kMiB);
  auto& m = CFImageManager::Instance();
  const vigra::CFTileGeometry g = vigra::CFTileGeometryFor(CFImageManager::kBlockSize, 1);
  const int tw = 1 << g.shiftX, th = 1 << g.shiftY;
  const int kWarm = static_cast<int>(CFImageManager::kWarmBlocks);
  for (const int tiles : {3, kWarm + 5}) {
    m.ReturnWarmPages();
    vigra::CachedFileImage<unsigned char> image(tiles * tw, th, 0);
    auto pattern = [](int x, int y) { return static_cast<unsigned char>(x * 7 + y * 13 + 1); };
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tiles * tw; ++x) image.PixelRef(x, y) = pattern(x, y);
    ASSERT_EQ(m.BlocksInUse(), static_cast<std::uint64_t>(tiles));
    image.SwapOut();
    EXPECT_EQ(m.BlocksInUse(), 0u) << tiles << " tiles";
    EXPECT_EQ(m.WarmBlockCount(), static_cast<std::size_t>(std::min(tiles, kWarm)));
    {
      vigra::CachedFileImage<unsigned char> between(tw, th, 3);
      EXPECT_EQ(NotEqual(between, static_cast<unsigned char>(3)), 0) << tiles << " tiles";
    }
    long long wrong = 0;
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tiles * tw; ++x) wrong += image.PixelRef(x, y) != pattern(x, y);
    EXPECT_EQ(wrong, 0) << tiles << " tiles";
  }
  m.ReturnWarmPages();
}

// An image's tiles come in blocks that the image before wrote in full: kWarmBlocks of them
// kept their pages, the others went back to the system. A zero fill skips the zero pages of
// the latter; a nonzero fill is written over the image's part of each tile. Both must read as
// the new fill everywhere, the pool's links and the pages the block shares with its
// neighbours included. The new image is smaller than its tiles, so its edge tiles are partly
// outside it.
template <class T>
void ExpectNextImageReadsItsFill(const T& fill) {
  BudgetScope budget(64 * kMiB);
  const vigra::CFTileGeometry g = vigra::CFTileGeometryFor(CFImageManager::kBlockSize, sizeof(T));
  const int tw = 1 << g.shiftX, th = 1 << g.shiftY;
  const int across = 6, down = 4;  // more tiles than kWarmBlocks
  static_assert(across * down > static_cast<int>(CFImageManager::kWarmBlocks));
  {
    vigra::CachedFileImage<T> before(across * tw, down * th, Bytes<T>(0xA5));
    for (int ty = 0; ty < down; ++ty)
      for (int tx = 0; tx < across; ++tx) before.PixelRef(tx * tw, ty * th) = Bytes<T>(0x5A);
  }
  ASSERT_EQ(CFImageManager::Instance().WarmBlockCount(), CFImageManager::kWarmBlocks);
  vigra::CachedFileImage<T> next(across * tw - tw / 3, down * th - th / 5, fill);
  for (int ty = 0; ty < down; ++ty)
    for (int tx = 0; tx < across; ++tx) next.PixelRef(tx * tw + tw / 2, ty * th + th / 2) = fill;
  EXPECT_EQ(NotEqual(next, fill), 0) << sizeof(T) << "-byte pixels";
  EXPECT_EQ(CFImageManager::Instance().WarmBlockCount(), 0u) << "the warm blocks were used";
}

TEST(CFManager, TheNextImageReadsItsFillInWarmAndReturnedBlocks) {
  ExpectNextImageReadsItsFill<unsigned char>(0);
  ExpectNextImageReadsItsFill<unsigned char>(7);
  ExpectNextImageReadsItsFill<unsigned short>(0);
  ExpectNextImageReadsItsFill<float>(0.0f);
  ExpectNextImageReadsItsFill<float>(-0.0f);  // not all zero bytes
  ExpectNextImageReadsItsFill<vigra::RGBValue<unsigned char>>({0, 0, 0});
  ExpectNextImageReadsItsFill<vigra::RGBValue<short>>({0, 0, 0});
  ExpectNextImageReadsItsFill<vigra::RGBValue<short>>({0, 1, 0});
}

// Pages of the block behind pixel (0, 0) of a one-tile image that are in memory.
template <class T>
long ResidentPages(vigra::CachedFileImage<T>& img) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<std::uintptr_t>(img.GetStore()->ReadRef(0, 0));
  const std::uintptr_t first = at & ~(page - 1);
  const std::uintptr_t end = at + CFImageManager::kBlockSize;
  std::vector<unsigned char> in((end - first + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(first), end - first, in.data()) != 0) return -1;
  return static_cast<long>(std::count_if(in.begin(), in.end(), [](unsigned char c) {
    return (c & 1) != 0;
  }));
}

// A tile takes memory only where it is written: a zero fill in a block whose pages went back
// writes none of them but the ones it shares with its neighbours, unless the image is marked
// as sums (read before written), and a nonzero fill writes only the image's rows and columns.
// (Huge pages would bring in the whole block at once.)
TEST(CFManager, AFetchedTileTakesPagesOnlyWhereItsPixelsAreWritten) {
  ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
  const long page = sysconf(_SC_PAGESIZE);
  struct Case {
    int width, height;
    bool zero, sums;
    long least, most;  // pages
  };
  // 1-byte tiles are 1024 x 1024, 6-byte ones 512 x 256 (3072 bytes a row).
  for (const Case c : {Case{1024, 1024, true, false, 1, 3}, Case{1000, 1000, true, false, 1, 3},
                       Case{1024, 40, false, false, 40 * 1024 / page, 40 * 1024 / page + 2},
                       Case{1024, 40, true, true, 40 * 1024 / page, 40 * 1024 / page + 2},
                       Case{1024, 1024, true, true, 1024 * 1024 / page, 1024 * 1024 / page + 1}}) {
    BudgetScope budget(16 * kMiB);
    vigra::CachedFileImage<unsigned char> img(c.width, c.height, c.zero ? 0 : 3);
    img.GetStore()->SetFilledOnFetch(c.sums);
    EXPECT_EQ(img.PixelRef(0, 0), c.zero ? 0 : 3);
    const long pages = ResidentPages(img);
    EXPECT_GE(pages, c.least) << c.width << " x " << c.height << (c.sums ? ", sums" : "");
    EXPECT_LE(pages, c.most) << c.width << " x " << c.height << (c.sums ? ", sums" : "");
  }
  for (const Case c : {Case{512, 256, true, false, 1, 3},
                       Case{30, 20, false, false, 1, 20 * 3072 / page + 2}}) {
    BudgetScope budget(16 * kMiB);
    using Accum = vigra::RGBValue<short>;
    const Accum fill = c.zero ? Accum(0, 0, 0) : Accum(1, 2, 3);
    vigra::CachedFileImage<Accum> img(c.width, c.height, fill);
    img.PixelRef(0, 0) = fill;
    const long pages = ResidentPages(img);
    EXPECT_GE(pages, c.least) << c.width << " x " << c.height;
    EXPECT_LE(pages, c.most) << c.width << " x " << c.height;
    // Read after the count: a read maps the system's zero page, which the count would take
    // for one in memory.
    EXPECT_EQ(NotEqual(img, fill), 0);
  }
}

TEST(CFManager, MaxClockAndLruCount) {
  BudgetScope budget(8 * kMiB);
  auto& m = CFImageManager::Instance();
  EXPECT_EQ(m.MaxClock(), 0u);
  FakeStore a(10), b(10);
  a.SetClock(7);
  b.SetClock(42);
  EXPECT_EQ(m.MaxClock(), 42u);
  EXPECT_EQ(m.LruImageCount(), 0);
  a.Hold(1);
  b.Hold(2);
  EXPECT_EQ(m.LruImageCount(), 2);
  m.RemoveFromLru(&a);
  EXPECT_EQ(m.LruImageCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Victim rule. Every store holds the given queued tiles; the budget is exactly their sum, so
// the next request evicts.

struct FakeSpec {
  int tiles;
  std::int64_t pixels;
  std::uint64_t clock;
  bool listedButEmpty = false;  // in the LRU list with an empty queue
};

struct VictimCase {
  const char* name;
  std::vector<FakeSpec> stores;
  int requester;  // index into stores, or -1 for a separate store holding nothing
  std::int32_t requesterBlockPixels;
  int victim;  // index of the store expected to give up a tile
  int lruAfter;
};

class CFVictimRule : public ::testing::TestWithParam<VictimCase> {};

TEST_P(CFVictimRule, PicksTheStatedImage) {
  const VictimCase& c = GetParam();
  int total = 0;
  for (const FakeSpec& s : c.stores) total += s.tiles;
  BudgetScope budget(total * kMiB);
  auto& m = CFImageManager::Instance();
  std::vector<std::unique_ptr<FakeStore>> stores;
  for (const FakeSpec& s : c.stores) {
    stores.push_back(std::make_unique<FakeStore>(s.pixels));
    if (s.listedButEmpty) {
      stores.back()->Hold(1);
      stores.back()->DropAllSilently();
    }
    stores.back()->Hold(s.tiles);
  }
  FakeStore extra(1000);
  for (std::size_t i = 0; i < stores.size(); ++i) stores[i]->SetClock(c.stores[i].clock);
  FakeStore* requester = c.requester < 0 ? &extra : stores[static_cast<std::size_t>(c.requester)].get();
  requester->SetBlockPixels(c.requesterBlockPixels);
  std::uint64_t kMax = 0;
  for (const FakeSpec& s : c.stores)
    if (s.tiles > 0) kMax = std::max(kMax, s.clock);
  const std::uint64_t expectedClock = std::max(kMax, requester->Clock());

  char* block = m.AllocBlock(requester);
  ASSERT_NE(block, nullptr);
  for (std::size_t i = 0; i < stores.size(); ++i)
    EXPECT_EQ(stores[i]->released, static_cast<int>(i) == c.victim ? 1 : 0) << "store " << i;
  EXPECT_EQ(m.LruImageCount(), c.lruAfter);
  EXPECT_EQ(requester->Clock(), expectedClock) << "the requester catches up with the newest";
  m.FreeBlock(block);
}

const VictimCase kVictims[] = {
    // Clocks 4900 apart, tolerance 100: the image that fell behind is drained first, although
    // the other holds more tiles for its size.
    {"SpreadTakesTheOldest", {{5, 500, 5000}, {1, 1000000, 100}}, -1, 100, 1, 1},
    {"SpreadWithinToleranceTakesTheSmallestRatio", {{4, 4000, 50}, {2, 4000, 0}}, -1, 100, 0, 2},
    {"SpreadBeyondToleranceTakesTheOldest", {{4, 4000, 50}, {2, 4000, 0}}, -1, 10, 1, 2},
    {"EqualRatiosTakeTheEarlier", {{2, 2000, 10}, {2, 2000, 10}}, -1, 100, 0, 2},
    {"EqualRatiosSpareTheRequester", {{2, 2000, 10}, {2, 2000, 10}}, 0, 100, 1, 2},
    {"SingleTileBestYieldsToFive", {{1, 100, 10}, {5, 100000, 10}}, -1, 100, 1, 2},
    {"AllSingleGiveTheSmallestRatio", {{1, 5000, 1}, {1, 1000, 1}, {1, 3000, 1}}, -1, 100, 1, 2},
    // The empty store would be the oldest; it is dropped from the list and never chosen.
    {"EmptyQueueIsDropped", {{0, 10, 0, true}, {2, 1000, 1000}}, -1, 10, 1, 1},
    {"RequesterMayBeTheVictim", {{3, 300, 10}, {1, 100000, 10}}, 0, 100, 0, 2},
};
INSTANTIATE_TEST_SUITE_P(All, CFVictimRule, ::testing::ValuesIn(kVictims),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
