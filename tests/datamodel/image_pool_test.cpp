// The image pool: registration, the memory budget with least-recently-used swapping, swap and
// mask files, thumbnails, and paths that collide.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include <vigra/impex.hxx>

#include "datamodel/image_pool.h"
#include "support/log_capture.h"
#include "support/synthetic_scene.h"
#include "support/temp_dir.h"
#include "tests/datamodel/pool_fixtures.h"

namespace {

using PoolTest::Image8;
using VQ::Test::TempDir;

bool Exists(const std::string& path) {
  struct stat st {};
  // An item without a swap or mask file may give an empty path, which counts as not existing.
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

long long FileSize(const std::string& path) {
  struct stat st {};
  // -1 for a missing file keeps it apart from an empty one, which gives 0.
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PoolTestBase : public ::testing::Test {
 protected:
  // The folder is set before a photo is registered, because an item takes its swap folder from the
  // pool.
  void SetUp() override { pool.SetSwapFolder(swap.path()); }
  // Members are destroyed in reverse order, so the pool goes first and both folders still exist
  // while it does.
  TempDir photos;
  TempDir swap;
  ImagePool pool;
};

using Registration = PoolTestBase;

TEST_F(Registration, ReadsHeaderAndExifButNoPixels) {
  const std::string path = photos.file("a.png");
  PoolTest::Write(PoolTest::Pattern(40, 30), path);
  pool.LoadImage(path);
  ASSERT_EQ(pool.GetCount(), 1u);
  const ImagePoolItem* item = pool.GetItem(0);
  EXPECT_EQ(item->GetWidth(), 40);
  EXPECT_EQ(item->GetHeight(), 30);
  EXPECT_EQ(item->GetBitDepth(), 8);
  // Registration reads no pixels: nothing is in memory, and a last use of 0 means the photo has
  // not been asked for yet.
  EXPECT_FALSE(item->InMemory());
  EXPECT_EQ(item->GetLastUse(), 0);
  EXPECT_TRUE(item->GetExif().empty());
  EXPECT_EQ(item->GetSwapFolder(), swap.path());
  pool.LoadImage(path);
  EXPECT_EQ(pool.GetCount(), 1u) << "a known path is not registered twice";
}

TEST_F(Registration, BitDepthFromTheSampleType) {
  Image8 p = PoolTest::Pattern(8, 6);
  VQ::Test::SavePhoto16(p, photos.file("w.tif"));
  // The pixels stay zero; only the sample type in the file header matters here.
  vigra::BasicImage<vigra::RGBValue<vigra::UInt32>> deep(8, 6);
  vigra::ImageExportInfo deep_info(photos.file("d.tif").c_str());
  deep_info.setPixelType("UINT32");
  vigra::exportImage(vigra::srcImageRange(deep), deep_info);
  // The comma operator registers the photo first and then yields its depth; before registration
  // the answer would be -1.
  EXPECT_EQ((pool.LoadImage(photos.file("w.tif")), pool.GetBitDepth(photos.file("w.tif"))), 16);
  EXPECT_EQ((pool.LoadImage(photos.file("d.tif")), pool.GetBitDepth(photos.file("d.tif"))), 32);
}

// The text names the file and why it was refused.
TEST_F(Registration, FailuresRaiseOneTextAndLeaveThePoolAlone) {
  vigra::BasicImage<vigra::RGBValue<float>> floats(8, 6);
  vigra::ImageExportInfo info(photos.file("f.tif").c_str());
  info.setPixelType("FLOAT");
  vigra::exportImage(vigra::srcImageRange(floats), info);
  // The extension promises a JPEG but the content is plain text, so it is the content that must be
  // checked.
  ASSERT_TRUE(VQ::Test::WriteFileText(photos.file("broken.jpg"), "not a photo at all"));
  const std::pair<std::string, std::string> cases[] = {
      {photos.file("f.tif"), "sample format"},
      {photos.file("broken.jpg"), "the content is not JPEG as the extension says"},
      {photos.file("missing.png"), "cannot open: "}};
  for (const auto& [path, reason] : cases) {
    try {
      pool.LoadImage(path);
      // Unlike FAIL, this does not leave the test, so the remaining files are still tried.
      ADD_FAILURE() << path << " registered";
    } catch (const std::runtime_error& e) {
      const std::string text = e.what();
      // Searching backwards from position 0 can only match at the start, so this tests for the
      // prefix.
      EXPECT_EQ(text.rfind("ImagePool LoadImage error: " + path + ": ", 0), 0u) << text;
      EXPECT_NE(text.find(reason), std::string::npos) << text;
      // The first and the last occurrence are the same, so the path occurs exactly once.
      EXPECT_EQ(text.find(path), text.rfind(path)) << "the file named once: " << text;
    }
  }
  EXPECT_EQ(pool.GetCount(), 0u);
}

TEST_F(Registration, UnknownPathsGiveEmptyAnswersAndRegisterNothing) {
  const std::string path = photos.file("never.png");
  EXPECT_FALSE(pool.GetImage(path).IsOk());
  EXPECT_FALSE(pool.GetSubImage(path, ImageRect{0, 0, 1, 1}).IsOk());
  EXPECT_FALSE(pool.GetThumbnail(path, 0, 0).IsOk());
  EXPECT_EQ(pool.GetWidth(path), -1);
  EXPECT_EQ(pool.GetHeight(path), -1);
  EXPECT_EQ(pool.GetBitDepth(path), -1);
  EXPECT_TRUE(pool.GetExif(path).empty());
  EXPECT_FALSE(pool.HasMask(path));
  // The calls that change something must pass over an unknown path without an exception and
  // without creating an item for it.
  pool.SetMaskRect(path, wxImage(1, 1), 0, 0);
  pool.RemoveMask(path);
  pool.RemoveImage(path);
  EXPECT_EQ(pool.GetCount(), 0u);
}

TEST_F(Registration, LetterCaseFindsTheSameItem) {
  const std::string path = photos.file("Case.png");
  PoolTest::Write(PoolTest::Pattern(4, 4), path);
  pool.LoadImage(path);
  std::string other = path;
  // Changes the case of the whole path, folders included. The cast is needed because toupper is
  // undefined for negative char values.
  for (char& c : other) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(pool.FindImage(other), 0);
  EXPECT_TRUE(pool.Contains(other));
}

// Four 4000 x 3000 photos take 144,000,000 bytes; the default budget is 157,286,400.
class Budget : public PoolTestBase {
 protected:
  // A photo takes 4000 x 3000 x 3 = 36,000,000 bytes in memory. Loading only registers it, so the
  // tests start with five items and no pixels. The grey value 40 * i tells the photos apart.
  void SetUp() override {
    PoolTestBase::SetUp();
    for (int i = 0; i < 5; ++i) {
      paths.push_back(photos.file("big" + std::to_string(i) + ".jpg"));
      PoolTest::WriteFlat(paths.back(), 4000, 3000, static_cast<unsigned char>(40 * i));
      pool.LoadImage(paths.back());
    }
  }
  // Looks up by path, because an item's position in the pool changes with its use.
  const ImagePoolItem* Item(const std::string& path) { return pool.FindItem(path); }
  std::vector<std::string> paths;
};

TEST_F(Budget, AFifthPhotoSwapsTheLeastRecentlyUsed) {
  EXPECT_EQ(pool.GetBudget(), 157286400);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(pool.GetImage(paths[i]).IsOk());
  EXPECT_EQ(pool.GetMemorySize(), 144000000);
  // The order of use is now 1, 2, 3, 0. A fifth photo would make 180,000,000 bytes, and swapping
  // out photo 1 alone brings that back to 144,000,000, within the budget.
  pool.GetImage(paths[0]);  // photo 1 is now the oldest use
  const wxImage fifth = pool.GetImage(paths[4]);
  EXPECT_EQ(fifth.GetWidth(), 4000);
  EXPECT_FALSE(Item(paths[1])->InMemory());
  EXPECT_TRUE(Exists(Item(paths[1])->GetSwapFile()));
  // Three bytes per pixel and nothing else: the swap file has no header.
  EXPECT_EQ(FileSize(Item(paths[1])->GetSwapFile()), 36000000);
  for (int i : {0, 2, 3, 4}) EXPECT_TRUE(Item(paths[i])->InMemory()) << i;
  EXPECT_EQ(pool.GetItem(0), Item(paths[1])) << "items are kept oldest use first";
}

TEST_F(Budget, ExactlyTheBudgetFlushesNothing) {
  // The four photos fill this budget to the byte, and a full budget is not yet exceeded.
  pool.SetBudget(144000000);
  for (int i = 0; i < 4; ++i) pool.GetImage(paths[i]);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Item(paths[i])->InMemory()) << i;
  // One byte less is enough to push out photo 0, the oldest use. The other three take 108,000,000
  // bytes and stay.
  pool.SetBudget(144000000 - 1);
  pool.SortAndFlush();
  EXPECT_FALSE(Item(paths[0])->InMemory());
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(Item(paths[i])->InMemory()) << i;
}

TEST_F(Budget, ASwappedPhotoComesBackFromItsSwapFile) {
  // Room for exactly one photo, so asking for photo 3 swaps out photo 2.
  pool.SetBudget(36000000);
  pool.GetImage(paths[2]);
  pool.GetImage(paths[3]);
  const std::string swap_file = Item(paths[2])->GetSwapFile();
  ASSERT_TRUE(Exists(swap_file));
  // The photo file is gone: only the swap file can give the pixels now.
  ASSERT_EQ(std::remove(paths[2].c_str()), 0);
  const wxImage back = pool.GetImage(paths[2]);
  ASSERT_TRUE(back.IsOk());
  // Photo 2 was filled with 40 * 2 = 80.
  EXPECT_EQ(back.GetRed(1234, 567), 80);
  EXPECT_EQ(Item(paths[2])->GetSwapFile(), swap_file) << "swap files are written once";
}

TEST(PoolBudget, APhotoLargerThanTheBudgetIsSwappedAtTheEndOfTheCall) {
  TempDir photos, swap;
  ImagePool pool;
  pool.SetSwapFolder(swap.path());
  const std::string path = photos.file("huge.jpg");
  // 8000 x 7000 x 3 = 168,000,000 bytes, more than the default budget of 157,286,400.
  PoolTest::WriteFlat(path, 8000, 7000, 90);
  pool.LoadImage(path);
  // The caller gets a complete picture although the pool gives up its own pixels before the call
  // returns.
  const wxImage first = pool.GetImage(path);
  ASSERT_TRUE(first.IsOk());
  EXPECT_EQ(first.GetWidth(), 8000);
  const ImagePoolItem* item = pool.FindItem(path);
  EXPECT_FALSE(item->InMemory()) << "168,000,000 bytes never stay";
  EXPECT_EQ(FileSize(item->GetSwapFile()), 168000000);
  struct stat before {};
  ::stat(item->GetSwapFile().c_str(), &before);

  // Ends at (7256, 6256), inside the photo, so the region is valid.
  const wxImage region = pool.GetSubImage(path, ImageRect{7000, 6000, 256, 256});
  EXPECT_EQ(region.GetWidth(), 256);
  EXPECT_EQ(region.GetGreen(255, 255), 90);
  EXPECT_FALSE(item->InMemory()) << "a region of a swapped photo is read by rows";

  const wxImage second = pool.GetImage(path);
  ASSERT_TRUE(second.IsOk());
  EXPECT_EQ(second.GetBlue(7999, 6999), 90);
  struct stat after {};
  ::stat(item->GetSwapFile().c_str(), &after);
  // A replaced file would show in the inode number, one overwritten in place in the modification
  // time; both have to stay the same.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec) << "the swap file is not written again";
}

TEST(PoolBudget, SwapFilesArePrivate) {
  TempDir photos, swap;
  ImagePool pool;
  pool.SetSwapFolder(swap.path());
  // With no budget at all, GetImage writes a swap file even for a tiny photo.
  pool.SetBudget(0);
  const std::string path = photos.file("a.png");
  PoolTest::Write(PoolTest::Pattern(20, 10), path);
  pool.LoadImage(path);
  pool.GetImage(path);
  struct stat st {};
  ASSERT_EQ(::stat(pool.FindItem(path)->GetSwapFile().c_str(), &st), 0);
  // Only the nine permission bits are compared: read and write for the owner, nothing for the
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(PoolBudget, RowsOfASwappedPhotoAreTheStoredPixels) {
  TempDir photos, swap;
  ImagePool pool;
  pool.SetSwapFolder(swap.path());
  pool.SetBudget(0);
  // The odd sizes give rows of 37 x 3 = 111 bytes, so rows padded to a multiple of four would not
  // match.
  const Image8 pattern = PoolTest::Pattern(37, 23);
  const std::string path = photos.file("p.png");
  PoolTest::Write(pattern, path);
  pool.LoadImage(path);
  EXPECT_TRUE(PoolTest::SamePixels(pool.GetImage(path), pattern));
  ASSERT_FALSE(pool.FindItem(path)->InMemory());
  // Smaller than the photo on every side, so reading has to skip pixels before and after each row.
  const ImageRect r{5, 7, 11, 9};
  EXPECT_TRUE(PoolTest::SamePixels(pool.GetSubImage(path, r), PoolTest::Crop(pattern, r)));
  // 30 + 8 = 38 exceeds the width of 37. The request is refused, not cut to fit.
  EXPECT_FALSE(pool.GetSubImage(path, ImageRect{30, 0, 8, 1}).IsOk()) << "outside the photo";
}

struct ThumbCase {
  const char* name;
  int w, h, ask_w, ask_h, want_w, want_h;
};
// Unless both asked sides are positive, the longer side becomes 150 and the other follows: 300 *
// 150 / 400 = 112.5, rounded up to 113. The row asking for 0 x 5 shows that one missing side is
// enough, and that small photos are enlarged. Two positive sides are taken as they are, even if 64
// x 64 distorts the photo.
const ThumbCase kThumbs[] = {
    {"Landscape", 400, 300, 0, 0, 150, 113},    {"Portrait", 300, 400, -1, 0, 113, 150},
    {"SmallEnlarged", 100, 50, 0, 5, 150, 75},  {"Asked", 400, 300, 64, 64, 64, 64},
    {"AskedItsOwnSize", 400, 300, 150, 113, 150, 113},
};
class Thumbnails : public ::testing::TestWithParam<ThumbCase> {};
TEST_P(Thumbnails, FittedInto150OrAsAsked) {
  const ThumbCase& c = GetParam();
  TempDir photos, swap;
  ImagePool pool;
  pool.SetSwapFolder(swap.path());
  const std::string path = photos.file("t.png");
  PoolTest::Write(PoolTest::Pattern(c.w, c.h), path);
  pool.LoadImage(path);
  const wxImage t = pool.GetThumbnail(path, c.ask_w, c.ask_h);
  EXPECT_EQ(t.GetWidth(), c.want_w);
  EXPECT_EQ(t.GetHeight(), c.want_h);
}
INSTANTIATE_TEST_SUITE_P(All, Thumbnails, ::testing::ValuesIn(kThumbs),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PoolMasks, MaskFileLayoutAndUnwrittenParts) {
  TempDir photos, swap;
  ImagePool pool;
  pool.SetSwapFolder(swap.path());
  const std::string path = photos.file("m.png");
  PoolTest::Write(PoolTest::Pattern(30, 20), path);
  pool.LoadImage(path);
  EXPECT_FALSE(pool.GetImageWithMask(path).IsOk()) << "no mask file yet";

  wxImage patch = PoolTest::ToWx(PoolTest::Pattern(4, 3));
  // Creates the alpha channel, which must exist before single alpha values can be set.
  patch.SetAlpha();
  // Gives each pixel its own mask value, from 10 at (0, 0) to 21 at (3, 2), so a shifted read
  // would show.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) patch.SetAlpha(x, y, static_cast<unsigned char>(10 + x + 4 * y));
  pool.SetMaskRect(path, patch, 5, 6);
  ASSERT_TRUE(pool.HasMask(path));
  const std::string file = pool.FindItem(path)->GetMaskFile();
  // The first patch already creates a file for the whole photo: three colour bytes and one mask
  // byte per pixel, 2400 in all.
  EXPECT_EQ(FileSize(file), 30 * 20 * 4);
  const std::string bytes = ReadBytes(file);
  // Pixel (6, 7) is the patch's (1, 1): colour at (y W + x) 3, mask at W H 3 + y W + x.
  EXPECT_EQ(static_cast<unsigned char>(bytes[(7 * 30 + 6) * 3]), patch.GetRed(1, 1));
  // The mask part starts at 30 * 20 * 3 = 1800 and this pixel lies 216 bytes further on. Its value
  // is 10 + 1 + 4 = 15.
  EXPECT_EQ(static_cast<unsigned char>(bytes[30 * 20 * 3 + 7 * 30 + 6]), 15);

  const wxImage back = pool.GetSubImageWithMask(path, ImageRect{5, 6, 4, 3});
  ASSERT_TRUE(back.HasAlpha());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(back.GetGreen(x, y), patch.GetGreen(x, y));
      EXPECT_EQ(back.GetAlpha(x, y), patch.GetAlpha(x, y));
    }
  const wxImage whole = pool.GetImageWithMask(path);
  EXPECT_EQ(whole.GetWidth(), 30);
  EXPECT_EQ(whole.GetRed(0, 0), 0);
  EXPECT_EQ(whole.GetAlpha(29, 19), 0) << "never written: black, mask 0";
  // Photo pixel (8, 8) is the patch's (3, 2), so the mask is 10 + 3 + 8 = 21.
  EXPECT_EQ(whole.GetAlpha(8, 8), 21);

  wxImage opaque = PoolTest::ToWx(PoolTest::Pattern(2, 2));  // no alpha
  pool.SetMaskRect(path, opaque, 0, 0);
  // A patch without alpha counts as fully covered.
  EXPECT_EQ(pool.GetImageWithMask(path).GetAlpha(1, 1), 255);

  pool.RemoveMask(path);
  EXPECT_FALSE(Exists(file));
  EXPECT_FALSE(pool.HasMask(path));
}

TEST(PoolFiles, ClearAndRemoveDeleteTheFiles) {
  TempDir photos, swap;
  ImagePool pool;
  pool.SetSwapFolder(swap.path());
  // Makes GetImage write a swap file for these small photos, so both kinds of file exist.
  pool.SetBudget(0);
  std::vector<std::string> files;
  for (const char* n : {"a.png", "b.png"}) {
    const std::string path = photos.file(n);
    PoolTest::Write(PoolTest::Pattern(10, 10), path);
    pool.LoadImage(path);
    pool.GetImage(path);
    wxImage m(2, 2);
    m.SetAlpha();
    pool.SetMaskRect(path, m, 0, 0);
    // The names are noted now because the items that know them disappear below. The order is swap
    // and mask of a, then swap and mask of b.
    files.push_back(pool.FindItem(path)->GetSwapFile());
    files.push_back(pool.FindItem(path)->GetMaskFile());
  }
  for (const std::string& f : files) ASSERT_TRUE(Exists(f)) << f;
  pool.RemoveImage(photos.file("a.png"));
  EXPECT_FALSE(Exists(files[0]));
  EXPECT_FALSE(Exists(files[1]));
  EXPECT_TRUE(Exists(files[2]));
  pool.Clear();
  EXPECT_EQ(pool.GetCount(), 0u);
  for (const std::string& f : files) EXPECT_FALSE(Exists(f)) << f;
}

TEST(PoolFiles, StemFollowsThePathAndNamesNeverCollide) {
  // Slashes and the dot become underscores, but the slash right before the file name is dropped.
  // So /d/ab/c.jpg and /d/a/bc.jpg share the stem _d_abc_jpg, and the stem alone cannot name a
  // file.
  EXPECT_EQ(ImagePoolItem::FileStem("/home/u/a.jpg"), "_home_ua_jpg");
  EXPECT_EQ(ImagePoolItem::FileStem("/a.jpg"), "_a_jpg");
  EXPECT_EQ(ImagePoolItem::FileStem("/d/ab/c.jpg"), ImagePoolItem::FileStem("/d/a/bc.jpg"));

  TempDir photos, swap;
  ImagePool pool;
  pool.SetSwapFolder(swap.path());
  pool.SetBudget(0);
  ASSERT_EQ(::mkdir(photos.file("ab").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(photos.file("a").c_str(), 0700), 0);
  // Two real photos whose stems are the same.
  const std::string one = photos.file("ab/c.png"), two = photos.file("a/bc.png");
  PoolTest::Write(PoolTest::Pattern(12, 8), one);
  // Same size but another picture, so a swap file used for the wrong photo would show in the
  // pixels, not in its length.
  PoolTest::Write(PoolTest::ScenePhoto(12, 8), two);
  for (const std::string& p : {one, two}) {
    pool.LoadImage(p);
    pool.GetImage(p);
    wxImage m(1, 1);
    m.SetAlpha();
    pool.SetMaskRect(p, m, 0, 0);
  }
  EXPECT_NE(pool.FindItem(one)->GetSwapFile(), pool.FindItem(two)->GetSwapFile());
  EXPECT_NE(pool.FindItem(one)->GetMaskFile(), pool.FindItem(two)->GetMaskFile());
  // With a budget of 0 both photos were swapped out in the loop, so these reads depend on the
  // right swap file being found.
  EXPECT_TRUE(PoolTest::SamePixels(pool.GetImage(one), PoolTest::Pattern(12, 8)));
  EXPECT_TRUE(PoolTest::SamePixels(pool.GetImage(two), PoolTest::ScenePhoto(12, 8)));
}

TEST(PoolFiles, TwoFilesThatDifferOnlyInCaseWarnOnce) {
  TempDir photos, swap;
  ImagePool pool;
  pool.SetSwapFolder(swap.path());
  // Needs a file system that tells upper and lower case apart; otherwise the second write would
  // replace the first file.
  const std::string lower = photos.file("x.png"), upper = photos.file("X.png");
  PoolTest::Write(PoolTest::Pattern(4, 4), lower);
  PoolTest::Write(PoolTest::ScenePhoto(4, 4), upper);
  // Must exist before the loads, since it is meant to catch the warnings they raise.
  VQ::Test::LogCapture log;
  pool.LoadImage(lower);
  pool.LoadImage(upper);
  // Another use of the second spelling, which must not add a second warning.
  pool.GetImage(upper);
  EXPECT_EQ(pool.GetCount(), 1u) << "one photo by the naming rule";
  int warnings = 0;
  for (const auto& r : log.records())
    if (r.level == wxLOG_Warning && r.text.find("letter case") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
}

TEST(PoolFiles, SixteenBitPhotosKeepTheirHighByte) {
  TempDir photos, swap;
  ImagePool pool;
  pool.SetSwapFolder(swap.path());
  const Image8 pattern = PoolTest::Pattern(9, 7);
  const std::string path = photos.file("w.tif");
  // A value v is saved as 257 * v = 256 * v + v, so its high byte is v again: 80 becomes 20560,
  // and 20560 / 256 gives 80. Keeping the high byte therefore restores the pattern exactly.
  ASSERT_TRUE(VQ::Test::SavePhoto16(pattern, path));  // values x 257
  pool.LoadImage(path);
  EXPECT_TRUE(PoolTest::SamePixels(pool.GetImage(path), pattern));
}

TEST(PoolFiles, APhotoThatCannotBeReadAgainGivesAnEmptyPicture) {
  TempDir photos, swap;
  ImagePool pool;
  pool.SetSwapFolder(swap.path());
  const std::string path = photos.file("gone.png");
  PoolTest::Write(PoolTest::Pattern(6, 6), path);
  pool.LoadImage(path);
  // Removed after registration but before the first read, so the pool knows the photo and has
  // neither pixels nor a swap file for it.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  VQ::Test::LogCapture log;
  // A lost file is reported by an empty picture and an error in the log, not by an exception.
  EXPECT_FALSE(pool.GetImage(path).IsOk());
  EXPECT_GT(pool.FindItem(path)->GetLastUse(), 0) << "the use is stamped all the same";
  EXPECT_TRUE(log.Contains("gone.png", wxLOG_Error));
}

}  // namespace
