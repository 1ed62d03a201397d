// Tiles through the swap file: round trips under a tiny budget, write-back rules, the swap
// file's life, name, mode and failures, moves, Resize and Clear.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string>

#include "cached_file_image/cachedfileimage.h"
#include "cf_test_util.h"
#include "platform/swapfile.h"
#include "support/temp_dir.h"

namespace {
using cf_test::BudgetScope;
using cf_test::kMiB;
using cf_test::OpenSwapFiles;
using cf_test::PatternByte;
using cf_test::SwapDirScope;
using Rgb8 = vigra::RGBValue<unsigned char>;
using Rgb8Image = vigra::CachedFileImage<Rgb8>;
using ByteImage = vigra::CachedFileImage<unsigned char>;

Rgb8 PatternPixel(int x, int y, int seed) {
  return Rgb8(PatternByte(x, y, 0, seed), PatternByte(x, y, 1, seed), PatternByte(x, y, 2, seed));
}

// Visits the image band of 512 rows by band, so that a tiny budget does not thrash.
template <class F>
void ForEachInBands(Rgb8Image& img, F f) {
  for (int y0 = 0; y0 < img.height(); y0 += 512)
    for (int x0 = 0; x0 < img.width(); x0 += 512)
      for (int y = y0; y < std::min(y0 + 512, img.height()); ++y)
        for (int x = x0; x < std::min(x0 + 512, img.width()); ++x) f(x, y);
}

void WritePattern(Rgb8Image& img, int seed) {
  ForEachInBands(img, [&](int x, int y) { img.PixelRef(x, y) = PatternPixel(x, y, seed); });
}

// Number of pixels that differ from the pattern; row by row when `rowOrder`, which under a
// tiny budget brings every tile in and out many times.
long long PatternErrors(Rgb8Image& img, int seed, bool rowOrder = false) {
  long long bad = 0;
  auto check = [&](int x, int y) { bad += img.PixelRef(x, y) != PatternPixel(x, y, seed); };
  if (rowOrder) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) check(x, y);
  } else {
    ForEachInBands(img, check);
  }
  return bad;
}

// f() must throw std::runtime_error whose text holds `text`; `failure` says what should fail.
template <class F>
void ExpectRuntimeError(F&& f, const std::string& text, const char* failure) {
  try {
    f();
    ADD_FAILURE() << failure;
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
  }
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

TEST(CFStore, RoundTripThroughTheSwapFileUnderAFourMiBBudget) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(4 * kMiB);
  auto& m = CFImageManager::Instance();
  ASSERT_TRUE(OpenSwapFiles().empty());
  {
    Rgb8Image img(3000, 3000);  // 36 tiles of 768 KiB for 4 blocks
    auto* s = img.GetStore();
    EXPECT_FALSE(s->HasSwapFile()) << "no file before the first eviction of a modified tile";
    WritePattern(img, 1);
    EXPECT_LE(m.BlocksInUse(), 4u);
    ASSERT_TRUE(s->HasSwapFile());
    EXPECT_EQ(PatternErrors(img, 1), 0) << "bit-exact after a trip through the file";
    EXPECT_EQ(PatternErrors(img, 1, true), 0) << "and after many trips";
    EXPECT_LE(m.BlocksInUse(), 4u);

    const auto open = OpenSwapFiles();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_TRUE(StartsWith(open[0], dir.path() + "/.graph_tmp00")) << open[0];
    EXPECT_NE(open[0].find("(deleted)"), std::string::npos) << "unlinked at once: " << open[0];
    EXPECT_TRUE(cf_test::FolderEntries(dir.path()).empty()) << "nothing visible in the folder";
    EXPECT_EQ(cf_test::ModeOfDescriptor(s->SwapFileDescriptor()), 0600u);
    EXPECT_LE(cf_test::SizeOfDescriptor(s->SwapFileDescriptor()), 36 * s->TileBytes());
    const std::string name = s->SwapFileName();
    EXPECT_EQ(name.size(), dir.path().size() + 1 + 18);
    EXPECT_EQ(name.substr(0, name.size() - 6), dir.path() + "/.graph_tmp00");

    img.Resize(100, 100, Rgb8(1, 2, 3));
    EXPECT_TRUE(OpenSwapFiles().empty()) << "Resize deletes the file of the old size";
    EXPECT_FALSE(s->HasSwapFile());
    EXPECT_EQ(img.PixelRef(99, 99), Rgb8(1, 2, 3));
    img.Resize(3000, 3000, Rgb8(0, 0, 0));
    WritePattern(img, 2);
    EXPECT_EQ(OpenSwapFiles().size(), 1u) << "the next eviction makes a new file";
    EXPECT_EQ(PatternErrors(img, 2), 0);
  }
  EXPECT_TRUE(OpenSwapFiles().empty()) << "destruction deletes the file";
  EXPECT_EQ(m.BlocksInUse(), 0u);
}

TEST(CFStore, TileThatWasOnlyReadIsWrittenBack) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(2 * kMiB);
  ByteImage img(3 * 1024, 1, 7);
  auto* s = img.GetStore();
  EXPECT_EQ(img.PixelRef(0, 0), 7);     // tile 0, read only
  EXPECT_EQ(img.PixelRef(1024, 0), 7);  // tile 1
  EXPECT_FALSE(s->TileStored(0));
  EXPECT_EQ(img.PixelRef(2048, 0), 7);  // tile 2 takes tile 0's block
  EXPECT_FALSE(s->TileInMemory(0));
  EXPECT_TRUE(s->TileStored(0)) << "a read marks the tile modified";
  EXPECT_TRUE(s->HasSwapFile());
  EXPECT_EQ(img.PixelRef(5, 0), 7) << "read back from slot 0";
}

TEST(CFStore, TileNeverTouchedIsNotWrittenAndReadsAsFill) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(2 * kMiB);
  ByteImage img(3 * 1024, 1, 9);
  auto* s = img.GetStore();
  s->FetchTile(0, false);  // brought in, never accessed
  EXPECT_TRUE(s->TileClean(0));
  img.PixelRef(1024, 0) = 1;
  img.PixelRef(2048, 0) = 2;  // evicts tile 0
  EXPECT_FALSE(s->TileInMemory(0));
  EXPECT_FALSE(s->TileStored(0));
  EXPECT_FALSE(s->HasSwapFile()) << "an unmodified tile is never written";
  EXPECT_EQ(img.PixelRef(100, 0), 9) << "never stored: the fill";
  EXPECT_EQ(img.PixelRef(1024, 0), 1) << "tile 1 went to the file and came back";
  EXPECT_TRUE(s->TileStored(1));
}

TEST(CFStore, StoredTileBroughtInCleanKeepsItsSavedCopy) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(2 * kMiB);
  ByteImage img(3 * 1024, 1, 0);
  auto* s = img.GetStore();
  img.PixelRef(3, 0) = 42;
  img.PixelRef(1024, 0) = 1;
  img.PixelRef(2048, 0) = 2;  // tile 0 written
  ASSERT_TRUE(s->TileStored(0));
  s->FetchTile(0, false);     // loaded from its slot, clean; tile 1 goes out
  EXPECT_TRUE(s->TileClean(0));
  EXPECT_EQ(s->TileQueue(), std::vector<std::int32_t>({2, 0}));
  img.PixelRef(1024, 0) = 4;  // tile 2 goes out
  img.PixelRef(2048, 0) = 5;  // tile 0 goes out unwritten
  EXPECT_FALSE(s->TileInMemory(0));
  EXPECT_EQ(img.PixelRef(3, 0), 42);
}

TEST(CFStore, NameTakenWithDigits00MovesOnTo01) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(2 * kMiB);
  VQ::Platform::SetSwapNameTakenCheck(
      [](const std::string& p) { return p.find(".graph_tmp00") != std::string::npos; });
  {
    ByteImage img(3 * 1024, 1, 0);
    img.PixelRef(0, 0) = 1;
    img.PixelRef(1024, 0) = 2;
    img.PixelRef(2048, 0) = 3;
    const std::string name = img.GetStore()->SwapFileName();
    EXPECT_EQ(name.substr(0, name.size() - 6), dir.path() + "/.graph_tmp01") << name;
    EXPECT_EQ(img.PixelRef(0, 0), 1);
  }
  VQ::Platform::SetSwapNameTakenCheck({});
}

TEST(CFStore, SwapFileThatCannotBeCreatedFailsTheSwapOutAndKeepsTheImage) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(2 * kMiB);
  VQ::Platform::SetSwapNameTakenCheck([](const std::string&) { return true; });
  ByteImage img(3 * 1024, 1, 0);
  img.PixelRef(0, 0) = 11;
  img.PixelRef(1024, 0) = 12;
  try {
    img.PixelRef(2048, 0) = 13;
    ADD_FAILURE() << "the swap-out must fail";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("\nUnable to seek within temporary file.\n\n(cached_file_image/cf_opaque:", 0), 0u)
        << what;
  }
  VQ::Platform::SetSwapNameTakenCheck({});
  EXPECT_TRUE(img.GetStore()->TileInMemory(0)) << "the tile kept its block";
  EXPECT_EQ(img.PixelRef(0, 0), 11);
  EXPECT_EQ(img.PixelRef(1024, 0), 12);
  img.PixelRef(2048, 0) = 13;  // now the file can be made
  EXPECT_EQ(img.PixelRef(2048, 0), 13);
  EXPECT_EQ(img.PixelRef(0, 0), 11);
  EXPECT_EQ(img.PixelRef(1024, 0), 12);
}

// Lets pwrite fail past `bytes` (EFBIG) instead of killing the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit r = old_;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

TEST(CFStore, ShortWriteIsAnErrorAndTheTileStaysInMemory) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(2 * kMiB);
  ByteImage img(4 * 1024, 1, 0);
  auto* s = img.GetStore();
  img.PixelRef(0, 0) = 1;
  img.PixelRef(1024, 0) = 2;
  img.PixelRef(2048, 0) = 3;  // tile 0 written to slot 0
  ASSERT_TRUE(s->TileStored(0));
  {
    // Tile 1 belongs at [1 MiB, 2 MiB): the write stops half way, which must not pass.
    FileSizeLimit limit(kMiB + kMiB / 2);
    ExpectRuntimeError([&] { img.PixelRef(3072, 0) = 4; },
                       "ruvudiv: error writing to image swap file.\n", "a short write must fail");
  }
  EXPECT_TRUE(s->TileInMemory(1));
  EXPECT_FALSE(s->TileStored(1)) << "a half-written slot is not a stored copy";
  img.PixelRef(3072, 0) = 4;  // works again once the disk takes it
  EXPECT_EQ(img.PixelRef(1024, 0), 2);
  EXPECT_EQ(img.PixelRef(0, 0), 1);
  EXPECT_EQ(img.PixelRef(2048, 0), 3);
  EXPECT_EQ(img.PixelRef(3072, 0), 4);
}

// A swap-out writes its tiles without the cache's mutex. One that cannot write a tile stops
// there with the error: the tiles it wrote are in the swap file, the rest keep their blocks,
// and a later swap-out finishes. One that cannot make its swap file writes nothing.
TEST(CFStore, FailedSwapOutKeepsTheTilesItDidNotWrite) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(8 * kMiB);
  auto& m = CFImageManager::Instance();
  auto check = [](ByteImage& img, const char* when) {
    for (int t = 0; t < 4; ++t)
      EXPECT_EQ(img.PixelRef(t * 1024, 0), t + 1) << when << ", tile " << t;
  };
  {
    ByteImage img(4 * 1024, 1, 0);
    auto* s = img.GetStore();
    for (int t = 0; t < 4; ++t) img.PixelRef(t * 1024, 0) = static_cast<unsigned char>(t + 1);
    VQ::Platform::SetSwapNameTakenCheck([](const std::string&) { return true; });
    ExpectRuntimeError([&] { img.SwapOut(); }, "Unable to seek within temporary file.\n",
                       "a swap-out without a swap file must fail");
    VQ::Platform::SetSwapNameTakenCheck({});
    for (int t = 0; t < 4; ++t) EXPECT_TRUE(s->TileInMemory(t)) << "tile " << t;
    EXPECT_EQ(m.BlocksInUse(), 4u);
    check(img, "after the missing file");
  }
  {
    ByteImage img(4 * 1024, 1, 0);
    auto* s = img.GetStore();
    for (int t = 0; t < 4; ++t) img.PixelRef(t * 1024, 0) = static_cast<unsigned char>(t + 1);
    {
      // Tile 0 fits in the file, tile 1 stops half way.
      FileSizeLimit limit(kMiB + kMiB / 2);
      ExpectRuntimeError([&] { img.SwapOut(); }, "ruvudiv: error writing to image swap file.\n",
                         "a short write must fail the swap-out");
    }
    EXPECT_FALSE(s->TileInMemory(0));
    EXPECT_TRUE(s->TileStored(0));
    for (int t = 1; t < 4; ++t) EXPECT_TRUE(s->TileInMemory(t)) << "tile " << t;
    EXPECT_FALSE(s->TileStored(1));
    EXPECT_EQ(m.BlocksInUse(), 3u);
    check(img, "after the short write");
    img.SwapOut();
    EXPECT_EQ(m.BlocksInUse(), 0u);
    EXPECT_EQ(m.LruImageCount(), 0);
    check(img, "after the second swap-out");
  }
  EXPECT_EQ(m.BlocksInUse(), 0u);
}

TEST(CFStore, ShortReadIsAnErrorEveryTime) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(kMiB);
  ByteImage img(2 * 1024, 1, 0);
  auto* s = img.GetStore();
  img.PixelRef(0, 0) = 1;
  s->FetchTile(1, false);  // clean, so no later write extends the file again
  ASSERT_TRUE(s->TileStored(0));
  ASSERT_EQ(ftruncate(s->SwapFileDescriptor(), 1000), 0);  // slot 0 is cut short
  for (int attempt = 0; attempt < 2; ++attempt) {
    ExpectRuntimeError([&] { img.PixelRef(0, 0); },
                       "ruvudiv: error reading from image swap file.\n", "a short read must fail");
    EXPECT_FALSE(s->TileInMemory(0));
    EXPECT_EQ(CFImageManager::Instance().BlocksInUse(), 0u) << "the failed load gave its block back";
  }
  EXPECT_EQ(img.PixelRef(1024, 0), 0);
}

TEST(CFStore, MovesHandOverTheStore) {
  BudgetScope budget(8 * kMiB);
  auto& m = CFImageManager::Instance();
  ByteImage a(2000, 10, 5);
  a.PixelRef(1500, 3) = 77;
  auto* store = a.GetStore();
  ByteImage b(std::move(a));
  EXPECT_EQ(a.width(), 0);
  EXPECT_EQ(a.height(), 0);
  EXPECT_EQ(a.GetStore(), nullptr);
  EXPECT_EQ(b.GetStore(), store);
  EXPECT_EQ(store->Owner(), &b);
  EXPECT_EQ(b.width(), 2000);
  EXPECT_EQ(b.PixelRef(1500, 3), 77);
  EXPECT_EQ(store->PixelsPerResidentTile(), 2000 * 10) << "the store reads its new owner's size";

  ByteImage c(5, 5, 0);
  const std::size_t images = m.ImageCount();
  c = std::move(b);
  EXPECT_EQ(m.ImageCount(), images - 1) << "the replaced store is gone";
  EXPECT_EQ(c.GetStore(), store);
  EXPECT_EQ(store->Owner(), &c);
  EXPECT_EQ(c.PixelRef(1500, 3), 77);
  EXPECT_EQ(b.GetStore(), nullptr);
  {
    ByteImage moved(std::move(c));
    EXPECT_EQ(m.ImageCount(), images - 1);
  }
  EXPECT_EQ(m.ImageCount(), images - 2);
  EXPECT_EQ(m.BlocksInUse(), 0u);
}

TEST(CFStore, ResizeRefusesEmptySizesAndKeepsTheImage) {
  ByteImage img(10, 10, 3);
  img.PixelRef(1, 1) = 4;
  EXPECT_THROW(img.Resize(0, 10, 0), std::runtime_error);
  EXPECT_THROW(img.Resize(10, -1, 0), std::runtime_error);
  EXPECT_EQ(img.width(), 10);
  EXPECT_EQ(img.PixelRef(1, 1), 4);
}

TEST(CFStore, DefaultImageIsOneZeroPixel) {
  vigra::CachedFileImage<Rgb8> img;
  EXPECT_EQ(img.width(), 1);
  EXPECT_EQ(img.height(), 1);
  EXPECT_EQ(img.PixelRef(0, 0), Rgb8(0, 0, 0));
}

TEST(CFStore, ClearGivesMemoryAndFileBack) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(2 * kMiB);
  auto& m = CFImageManager::Instance();
  ByteImage img(3 * 1024, 1, 0);
  img.PixelRef(0, 0) = 1;
  img.PixelRef(1024, 0) = 2;
  img.PixelRef(2048, 0) = 3;
  ASSERT_EQ(OpenSwapFiles().size(), 1u);
  img.GetStore()->Clear();
  EXPECT_EQ(m.BlocksInUse(), 0u);
  EXPECT_TRUE(OpenSwapFiles().empty());
  EXPECT_EQ(m.LruImageCount(), 0);
  EXPECT_FALSE(img.GetStore()->HasTiles());
  EXPECT_EQ(img.width(), 3072) << "the size stays";
  img.Resize(5, 5, 8);
  EXPECT_EQ(img.PixelRef(4, 4), 8);
}

}  // namespace

// An image not read for a while leaves memory: every tile it holds goes to the swap file, its
// blocks go back, and its pixels come back as they were. Tiles only read since they came back
// (ReadRef) stay clean, so a second swap-out writes nothing; a tile written again goes out
// with its new pixels.
TEST(CFStore, SwapOutGivesTheBlocksBackAndThePixelsComeBack) {
  VQ::Test::TempDir dir;
  SwapDirScope swapDir(dir.path());
  BudgetScope budget(64 * kMiB);
  auto& m = CFImageManager::Instance();
  {
    Rgb8Image img(1500, 1000);
    auto* s = img.GetStore();
    WritePattern(img, 3);
    ASSERT_GT(m.BlocksInUse(), 1u);
    img.SwapOut();
    EXPECT_EQ(m.BlocksInUse(), 0u);
    EXPECT_EQ(m.LruImageCount(), 0);
    EXPECT_TRUE(s->HasSwapFile());

    long long bad = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) bad += *s->ReadRef(x, y) != PatternPixel(x, y, 3);
    EXPECT_EQ(bad, 0);
    const int tiles = s->TilesAcross() * s->TilesDown();
    for (int n = 0; n < tiles; ++n) EXPECT_TRUE(s->TileClean(n)) << "tile " << n;
    EXPECT_EQ(m.LruImageCount(), 1);

    img.PixelRef(7, 5) = Rgb8(1, 2, 3);
    EXPECT_FALSE(s->TileClean(0));
    img.SwapOut();
    EXPECT_EQ(m.BlocksInUse(), 0u);
    EXPECT_EQ(img.PixelRef(7, 5), Rgb8(1, 2, 3));
    EXPECT_EQ(img.PixelRef(1499, 999), PatternPixel(1499, 999, 3));
  }
  EXPECT_EQ(m.BlocksInUse(), 0u);
  EXPECT_TRUE(OpenSwapFiles().empty());
}
