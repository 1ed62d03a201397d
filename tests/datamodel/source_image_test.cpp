// Photo records: built from a path through the image pool, pixels handed out in shown
// orientation for all eight codes (against a reference made from plain turns and mirrors and
// against the cached-image import), masks, and the project's mask files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <exiv2/exiv2.hpp>

#include "datamodel/data_model.h"
#include "datamodel/image_mutex.h"
#include "datamodel/image_pool.h"
#include "datamodel/orientation.h"
#include "datamodel/photo_file.h"
#include "support/temp_dir.h"
#include "tests/datamodel/pool_fixtures.h"

namespace {

using PoolTest::Image8;
using VQ::Test::TempDir;

// Points the one shared ImagePool at a temporary swap folder for each test. The TempDir members
// are destroyed after TearDown, so the pool is emptied while both folders still exist.
class SourceImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetSwapFolder returns the folder it replaces, kept here so that TearDown can put it back.
    previous_ = ImagePool::Instance()->SetSwapFolder(swap.path());
    // wxImage takes ownership of the handler, so it is not deleted here.
    wxImage::AddHandler(new wxPNGHandler);
  }
  void TearDown() override {
    // Cleared before the folder changes back, so no photo of this test is left in the pool when
    // the earlier folder returns.
    ImagePool::Instance()->Clear();
    ImagePool::Instance()->SetSwapFolder(previous_);
  }
  // A photo of the pattern, `code` as its orientation.
  SourceImage Record(const std::string& name, const Image8& pixels, int code) {
    const std::string path = photos.file(name);
    PoolTest::Write(pixels, path);
    SourceImage s(path);
    // The constructor leaves Orientation at 1, so the code is set afterwards, on the record only.
    // The file keeps its pixels in stored order.
    s.Orientation = code;
    return s;
  }
  TempDir photos;
  TempDir swap;

 private:
  std::string previous_;
};

TEST_F(SourceImageTest, BuiltFromAPath) {
  const std::string path = photos.file("a.jpg");
  PoolTest::Write(PoolTest::ScenePhoto(64, 48), path);
  {
    // The inner scope closes the Exiv2 image before the record opens the same file. The uint16_t
    // cast makes the tag a SHORT value.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->exifData()["Exif.Image.Make"] = "Maker";
    image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
    image->writeMetadata();
  }
  const SourceImage s(path);
  EXPECT_EQ(s.FileName, path);
  EXPECT_EQ(s.BitDepth, 8);
  // The tag says 6 yet the record starts at 1: building a record keeps the tag as text in Exif but
  // does not turn the photo, so Rect below stays 64 x 48.
  EXPECT_EQ(s.Orientation, 1);
  EXPECT_TRUE(s.Enable);
  EXPECT_FALSE(s.Shift);
  EXPECT_EQ(s.Rect.width, 64);
  EXPECT_EQ(s.Rect.height, 48);
  EXPECT_EQ(s.Exif.Text("Exif.Image.Make"), "Maker");
  EXPECT_EQ(s.Exif.Text("Exif.Image.Orientation"), "6");
  EXPECT_EQ(s.Info.Type, 0);
  EXPECT_TRUE(ImagePool::Instance()->Contains(path));
  EXPECT_EQ(LockImageMutexChecked(), 0) << "the first record made the image mutex";
  // Pairs with the lock above; a mutex left locked here would hold up later tests that use the
  // pool.
  EXPECT_EQ(UnlockImageMutexChecked(), 0);
}

TEST_F(SourceImageTest, UnreadableOrEmptyPathsGiveTheEmptyRecord) {
  // ASSERT, because without this file the second path would merely repeat the missing-file case.
  // The three paths stand for no name, a file that is not an image, and no file.
  ASSERT_TRUE(VQ::Test::WriteFileText(photos.file("x.jpg"), "no image"));
  for (const std::string& path : {std::string(), photos.file("x.jpg"), photos.file("none.png")}) {
    const SourceImage s(path);
    EXPECT_TRUE(s.FileName.empty()) << path;
    EXPECT_EQ(s.Orientation, 0);
    EXPECT_FALSE(s.Enable);
    EXPECT_FALSE(s.GetImage().IsOk());
    EXPECT_FALSE(s.HasMask());
  }
}

// Records made side by side read their files outside the image mutex: each photo is still
// registered once, with its own size, and the pool keeps them all.
TEST_F(SourceImageTest, RecordsMadeSideBySideRegisterEachPhotoOnce) {
  // 24 threads for 6 photos, so each path is requested by four threads.
  constexpr int kPhotos = 6, kRepeats = 4;
  std::vector<std::string> paths;
  for (int i = 0; i < kPhotos; ++i) {
    paths.push_back(photos.file("p" + std::to_string(i) + ".png"));
    // Each photo has its own size, so a record that received another photo's data shows up: photo
    // 3 is 23 x 16.
    PoolTest::Write(PoolTest::ScenePhoto(20 + i, 10 + 2 * i), paths.back());
  }
  // Sized before the threads start: each thread assigns only its own slot and the vector never
  // reallocates. `k` is captured by value because the loop goes on changing it.
  std::vector<SourceImage> made(kPhotos * kRepeats);
  std::vector<std::thread> threads;
  for (int k = 0; k < kPhotos * kRepeats; ++k)
    threads.emplace_back([&, k] { made[static_cast<std::size_t>(k)] = SourceImage(paths[k % kPhotos]); });
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < kPhotos * kRepeats; ++k) {
    const SourceImage& s = made[static_cast<std::size_t>(k)];
    EXPECT_EQ(s.FileName, paths[k % kPhotos]);
    EXPECT_EQ(s.Rect.width, 20 + k % kPhotos);
    EXPECT_EQ(s.Rect.height, 10 + 2 * (k % kPhotos));
  }
  ScopedImageLock lock;
  EXPECT_EQ(ImagePool::Instance()->GetCount(), static_cast<std::size_t>(kPhotos));
}

class EveryCode : public SourceImageTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryCode, PicturesAndRegionsInShownOrientation) {
  const int code = GetParam();
  const Image8 stored = PoolTest::ScenePhoto(40, 30);
  const SourceImage s = Record("s.png", stored, code);
  const Image8 shown = PoolTest::ReferenceShown(stored, code);
  EXPECT_EQ(s.GetRect().width, shown.width());
  EXPECT_TRUE(PoolTest::SamePixels(s.GetImage(), shown));
  // The last rectangle ends exactly at the bottom right corner, where an off-by-one in a mirrored
  // coordinate would show. For the 40 x 30 picture it is {34, 28, 6, 2}, and for a turned one {24,
  // 38, 6, 2}.
  for (const ImageRect r : {ImageRect{0, 0, 7, 11}, ImageRect{3, 5, 9, 4},
                            ImageRect{static_cast<int32_t>(shown.width()) - 6,
                                      static_cast<int32_t>(shown.height()) - 2, 6, 2}}) {
    EXPECT_TRUE(PoolTest::SamePixels(s.GetImageRegion(r), PoolTest::Crop(shown, r)))
        << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
  // Swapped out, the same regions are read by rows.
  ImagePool::Instance()->SetBudget(0);
  // A budget of 0 leaves no room for pixels in memory, so the flush pushes the photo out before
  // the next read.
  ImagePool::Instance()->SortAndFlush();
  const ImageRect r{2, 1, 5, 8};
  EXPECT_TRUE(PoolTest::SamePixels(s.GetImageRegion(r), PoolTest::Crop(shown, r)));
  // The pool outlives the test and TearDown does not reset the budget. The checks above are
  // EXPECTs, so a mismatch cannot skip this line.
  ImagePool::Instance()->SetBudget(ImagePool::kDefaultBudget);
}

// Checks that two routes to the shown picture agree: the record's GetImage through the pool, and
// ImportPhoto, which reads the file with the same code. The copy into an Image8 is there because
// SamePixels takes that type.
TEST_P(EveryCode, TheSameAsTheCachedImageImport) {
  const int code = GetParam();
  const SourceImage s = Record("i.png", PoolTest::Pattern(23, 17), code);
  vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>> imported;
  ImportPhoto<vigra::UInt8>(s.FileName, code, imported);
  Image8 expected(imported.width(), imported.height());
  for (int y = 0; y < imported.height(); ++y)
    for (int x = 0; x < imported.width(); ++x) expected(x, y) = imported.PixelRef(x, y);
  EXPECT_TRUE(PoolTest::SamePixels(s.GetImage(), expected));
}

TEST_P(EveryCode, MasksRoundTripInShownCoordinates) {
  const int code = GetParam();
  const SourceImage s = Record("m.png", PoolTest::Pattern(30, 20), code);
  const ImageRect r{3, 2, 9, 6};
  wxImage patch = PoolTest::ToWx(PoolTest::ScenePhoto(r.width, r.height));
  // Without arguments this creates the alpha channel, which the per-pixel SetAlpha below needs.
  patch.SetAlpha();
  // x * 20 + y differs at each place, as y stays below 20, and peaks at 8 * 20 + 5 = 165, so it
  // fits a byte. A mask that came back turned or mirrored would not match.
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) patch.SetAlpha(x, y, static_cast<unsigned char>(x * 20 + y));
  s.SetMask(patch, r.x, r.y);
  ASSERT_TRUE(s.HasMask());
  const wxImage back = s.GetMaskedImageRegion(r);
  ASSERT_TRUE(back.IsOk());
  ASSERT_TRUE(back.HasAlpha());
  ASSERT_EQ(back.GetWidth(), r.width);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      ASSERT_EQ(back.GetRed(x, y), patch.GetRed(x, y)) << x << "," << y;
      ASSERT_EQ(back.GetBlue(x, y), patch.GetBlue(x, y));
      ASSERT_EQ(back.GetAlpha(x, y), patch.GetAlpha(x, y));
    }
  // The whole picture holds the patch at its offset: patch pixel (4, 3), alpha 83, is found at (7,
  // 5). The bottom right corner lies outside the patch for every code, so it must be transparent
  // and its green must be 0.
  const wxImage whole = s.GetMaskedImage();
  EXPECT_EQ(whole.GetWidth(), s.ShownWidth());
  EXPECT_EQ(whole.GetAlpha(r.x + 4, r.y + 3), patch.GetAlpha(4, 3));
  EXPECT_EQ(whole.GetAlpha(s.ShownWidth() - 1, s.ShownHeight() - 1), 0);
  EXPECT_EQ(whole.GetGreen(s.ShownWidth() - 1, s.ShownHeight() - 1), 0);
}

// Range excludes its end, so this runs codes 1 to 8.
INSTANTIATE_TEST_SUITE_P(Codes, EveryCode, ::testing::Range(1, 9),
                         [](const auto& i) { return "Code" + std::to_string(i.param); });

// Sizes apply to the stored picture and the turn then swaps them. With no size given, 400 x 300 is
// scaled to 150 x 113 (112.5 rounded up) and shown as 113 x 150; a request for 150 x 100 comes
// back as 100 x 150.
TEST_F(SourceImageTest, ThumbnailsAreTurnedAfterScaling) {
  const SourceImage s = Record("t.png", PoolTest::Pattern(400, 300), 6);
  const wxImage fitted = s.GetThumbnail(0, 0);
  EXPECT_EQ(fitted.GetWidth(), 113);
  EXPECT_EQ(fitted.GetHeight(), 150);
  const wxImage asked = s.GetThumbnail(150, 100);
  EXPECT_EQ(asked.GetWidth(), 100);
  EXPECT_EQ(asked.GetHeight(), 150);
}

TEST_F(SourceImageTest, ClearMaskDeletesTheMaskFile) {
  const SourceImage s = Record("c.png", PoolTest::Pattern(8, 8), 1);
  wxImage m(2, 2);
  m.SetAlpha();
  s.SetMask(m, 1, 1);
  // The path is taken while the mask exists, and the stat below proves the file was there.
  // Otherwise its absence after ClearMask would prove nothing.
  const std::string file = ImagePool::Instance()->FindItem(s.FileName)->GetMaskFile();
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  s.ClearMask();
  EXPECT_FALSE(s.HasMask());
  EXPECT_NE(::stat(file.c_str(), &st), 0);
  EXPECT_FALSE(s.GetMaskedImage().IsOk());
}

// A record holds no pixels of its own and finds them in the pool by path. Clearing the pool
// therefore empties `s`, and making another record for the same path revives it without touching
// `s`.
TEST_F(SourceImageTest, AClearedPoolLeavesOlderRecordsEmpty) {
  const SourceImage s = Record("p.png", PoolTest::Pattern(8, 8), 1);
  ASSERT_TRUE(s.GetImage().IsOk());
  ImagePool::Instance()->Clear();
  EXPECT_FALSE(s.GetImage().IsOk());
  EXPECT_FALSE(s.GetThumbnail(0, 0).IsOk());
  const SourceImage again(s.FileName);
  EXPECT_TRUE(s.GetImage().IsOk()) << "a record for the path registers it again";
}

TEST_F(SourceImageTest, AccessFromSeveralThreadsIsSerialised) {
  std::vector<SourceImage> records;
  for (int i = 0; i < 4; ++i)
    records.push_back(Record("r" + std::to_string(i) + ".png", PoolTest::Pattern(64, 48), 1 + i));
  ImagePool::Instance()->SetBudget(64 * 48 * 3);  // a photo at a time: every use swaps
  std::vector<std::thread> threads;
  // Workers only count failures; the single check comes after they have joined.
  std::atomic<int> bad{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < 50; ++k) {
        // Each thread starts at a different photo and steps through all four, so in any one round
        // the threads ask for different photos and compete for the small budget.
        const SourceImage& s = records[(t + k) % 4];
        const wxImage r = s.GetImageRegion(ImageRect{1, 1, 5, 5});
        if (!r.IsOk() || r.GetWidth() != 5) ++bad;
        if (!s.GetThumbnail(0, 0).IsOk()) ++bad;
      }
    });
  // Joined before the budget is restored and before `records`, which the threads use by reference,
  // is destroyed.
  for (auto& th : threads) th.join();
  ImagePool::Instance()->SetBudget(ImagePool::kDefaultBudget);
  EXPECT_EQ(bad.load(), 0);
}

// One row of the table: a rectangle in the shown picture and the same area in stored pixels.
struct StoredRectCase {
  int code;
  ImageRect shown, stored;
};
// A stored 4000 x 3000 photo: shown 4000 x 3000 (codes 1-4) or 3000 x 4000 (5-8).
const StoredRectCase kStoredRects[] = {
    {1, {10, 20, 30, 40}, {10, 20, 30, 40}},  {2, {10, 20, 30, 40}, {3960, 20, 30, 40}},
    {3, {10, 20, 30, 40}, {3960, 2940, 30, 40}}, {4, {10, 20, 30, 40}, {10, 2940, 30, 40}},
    {5, {10, 20, 30, 40}, {20, 10, 40, 30}},  {6, {10, 20, 30, 40}, {3940, 10, 40, 30}},
    {7, {10, 20, 30, 40}, {3940, 2960, 40, 30}}, {8, {0, 0, 10, 20}, {0, 2990, 20, 10}},
};
TEST(StoredRect, FromShownRectangles) {
  for (const StoredRectCase& c : kStoredRects) {
    const bool turned = c.code >= 5;
    // StoredRect takes the shown size, hence the swap for codes 5 to 8. Code 3 gives x = 4000 - 10
    // - 30 = 3960 and y = 3000 - 20 - 40 = 2940. Code 7 also swaps the axes: x = 4000 - 20 - 40 =
    // 3940, y = 3000 - 10 - 30 = 2960, and 30 x 40 becomes 40 x 30.
    const ImageRect r = StoredRect(c.shown, c.code, turned ? 3000 : 4000, turned ? 4000 : 3000);
    EXPECT_EQ(r.x, c.stored.x) << "code " << c.code;
    EXPECT_EQ(r.y, c.stored.y) << "code " << c.code;
    EXPECT_EQ(r.width, c.stored.width) << "code " << c.code;
    EXPECT_EQ(r.height, c.stored.height) << "code " << c.code;
  }
}

TEST_F(SourceImageTest, ProjectMaskFilesRoundTripAndNeverCollide) {
  // Two folders let two photos share the file name a.png, which would give both the same mask name
  // in the project folder. They must exist before Record writes into them.
  ASSERT_EQ(::mkdir(photos.file("one").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(photos.file("two").c_str(), 0700), 0);
  DataModel model;
  SourceImage a = Record("one/a.png", PoolTest::Pattern(10, 8), 1);
  SourceImage b = Record("two/a.png", PoolTest::Pattern(10, 8), 6);
  SourceImage c = Record("c.png", PoolTest::Pattern(10, 8), 1);
  model.AppendImage(a);
  model.AppendImage(b);
  model.AppendImage(c);
  wxImage ma(3, 3), mb(2, 2);
  ma.SetRGB(wxRect(0, 0, 3, 3), 200, 10, 10);
  ma.SetAlpha();
  // One alpha byte per pixel: 3 * 3 = 9 here, 2 * 2 = 4 for `mb`.
  memset(ma.GetAlpha(), 77, 9);
  mb.SetRGB(wxRect(0, 0, 2, 2), 10, 200, 10);
  mb.SetAlpha();
  memset(mb.GetAlpha(), 99, 4);
  // Set after the records were appended, yet SaveMasks still finds the masks, because they are
  // kept under the photo's path and not in the record.
  a.SetMask(ma, 1, 1);
  b.SetMask(mb, 2, 3);

  TempDir project;
  model.SaveMasks(project.path());
  struct stat st {};
  EXPECT_EQ(::stat(project.file("a_mask.png").c_str(), &st), 0);
  EXPECT_EQ(::stat(project.file("a_1_mask.png").c_str(), &st), 0) << "the second a.png";
  EXPECT_NE(::stat(project.file("c_mask.png").c_str(), &st), 0) << "no mask, no file";

  ImagePool::Instance()->Clear();
  std::vector<SourceImage> again{SourceImage(a.FileName), SourceImage(b.FileName),
                                 SourceImage(c.FileName)};
  // A fresh record starts at code 1, so 6 is set again before the mask is loaded and read in shown
  // coordinates.
  again[1].Orientation = 6;
  LoadImageMasks(again, project.path());
  EXPECT_EQ(again[0].GetMaskedImage().GetAlpha(2, 2), 77);
  EXPECT_EQ(again[0].GetMaskedImage().GetRed(2, 2), 200);
  // `mb` was placed at (2, 3) and covers x 2 to 3 and y 3 to 4, so (3, 4) is its last pixel and
  // (1, 1) lies outside it.
  EXPECT_EQ(again[1].GetMaskedImage().GetAlpha(3, 4), 99);
  EXPECT_EQ(again[1].GetMaskedImage().GetGreen(3, 4), 200);
  EXPECT_EQ(again[1].GetMaskedImage().GetAlpha(1, 1), 0);
  EXPECT_FALSE(again[2].HasMask());
}

// Two photos of one name in two folders, masked in every combination, saved, then loaded by
// fresh records: each photo gets back the mask it had at the last save, and only that one.
struct MaskFileCase {
  const char* name;
  std::vector<bool> first_save;   // which of the two photos have a mask at the first save
  std::vector<bool> second_save;  // and at a second save into the same folder (empty: none)
};
// The rows with a second save check that a mask file left by the first save does not come back on
// a photo that has since lost its mask.
const MaskFileCase kMaskFiles[] = {
    {"OnlyTheFirstMasked", {true, false}, {}},
    {"OnlyTheSecondMasked", {false, true}, {}},
    {"BothMasked", {true, true}, {}},
    {"FirstUnmaskedAndSavedAgain", {true, true}, {false, true}},
    {"SecondUnmaskedAndSavedAgain", {true, true}, {true, false}},
    {"SecondMaskedInstead", {true, false}, {false, true}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MaskFileCase. Failures then show the case name.
void PrintTo(const MaskFileCase& c, std::ostream* os) { *os << c.name; }

class ProjectMaskFiles : public SourceImageTest,
                         public ::testing::WithParamInterface<MaskFileCase> {};

TEST_P(ProjectMaskFiles, ComeBackOnTheirOwnPhoto) {
  const MaskFileCase& c = GetParam();
  ASSERT_EQ(::mkdir(photos.file("one").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(photos.file("two").c_str(), 0700), 0);
  DataModel model;
  // The records are handles: the masks live in the pool, under the photo's path.
  const std::vector<SourceImage> records{Record("one/a.png", PoolTest::Pattern(10, 8), 1),
                                         Record("two/a.png", PoolTest::Pattern(10, 8), 1)};
  for (const SourceImage& r : records) model.AppendImage(r);
  // Each photo's own mask: a colour and an alpha no other photo has.
  const unsigned char alpha[2] = {77, 99};
  // Sets the full mask state of both photos: each is cleared first, so nothing from an earlier
  // call survives for a photo whose flag is false.
  auto apply = [&](const std::vector<bool>& masked) {
    for (size_t i = 0; i < 2; ++i) {
      records[i].ClearMask();
      if (!masked[i]) continue;
      wxImage m(3, 3);
      m.SetRGB(wxRect(0, 0, 3, 3), i == 0 ? 200 : 10, i == 0 ? 10 : 200, 10);
      m.SetAlpha();
      memset(m.GetAlpha(), alpha[i], 9);
      records[i].SetMask(m, 1, 1);
    }
  };
  TempDir project;
  apply(c.first_save);
  model.SaveMasks(project.path());
  // `last` holds the state of the latest save, which is what loading has to reproduce.
  std::vector<bool> last = c.first_save;
  if (!c.second_save.empty()) {
    apply(c.second_save);
    model.SaveMasks(project.path());
    last = c.second_save;
  }

  // Empties the pool, so masks found from here on must come from the project folder.
  ImagePool::Instance()->Clear();
  std::vector<SourceImage> again{SourceImage(records[0].FileName),
                                 SourceImage(records[1].FileName)};
  LoadImageMasks(again, project.path());
  for (size_t i = 0; i < 2; ++i) {
    // ASSERT, so that the pixels below are not read from a picture that does not exist.
    ASSERT_EQ(again[i].HasMask(), last[i]) << "photo " << i;
    if (!last[i]) continue;
    const wxImage m = again[i].GetMaskedImage();
    EXPECT_EQ(m.GetAlpha(2, 2), alpha[i]) << "photo " << i << " got another photo's mask";
    EXPECT_EQ(m.GetRed(2, 2), i == 0 ? 200 : 10) << "photo " << i;
  }
}

// Test names may hold only letters, digits and underscores and must be unique, which also binds
// the names in kMaskFiles.
INSTANTIATE_TEST_SUITE_P(All, ProjectMaskFiles, ::testing::ValuesIn(kMaskFiles),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
