// The lens of an added photo: the lens-type answer turned into fields of view, the correction
// of implausible fisheye fields of view, the estimate from Exif and the camera database, and
// the unit's small helpers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <vigra/impex.hxx>

#include "datamodel/image_pool.h"
#include "cached_file_image/photo_file.h"
#include "support/synthetic_scene.h"
#include "support/temp_dir.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/velquindocview/common/doc_helpers.h"
#include "velquin/velquindocview/common/image_info.h"

namespace {

using VQ::Test::TempDir;

// Answers the lens-type dialog as told and counts the questions.
class ScriptedPrompts : public velquin::UiPrompts {
 public:
  // Installs itself for as long as the object lives, so a test must create it before the call that
  // may ask. The destructor puts back whatever was installed before.
  ScriptedPrompts(bool ok, int type) : ok_(ok), type_(type) { previous_ = Install(this); }
  ~ScriptedPrompts() override { Install(previous_); }
  bool ChooseImageType(wxWindow*, int& type) override {
    ++asked;
    // A closed dialog leaves the caller's type as it was, so a test can tell an answer from a
    // cancel.
    if (ok_) type = type_;
    return ok_;
  }
  bool ChooseImageTypeFor(wxWindow* parent, const wxString& note, int& type) override {
    // The note is kept before the plain question is reused, so asked counts both kinds of question
    // while notes holds only those that came with a reason.
    notes.push_back(note.utf8_string());
    return ChooseImageType(parent, type);
  }
  int ShowMessage(wxWindow*, const wxString&, const wxString&, long) override { return wxOK; }
  int asked = 0;
  std::vector<std::string> notes;

 private:
  bool ok_;
  int type_;
  UiPrompts* previous_;
};

// One answer to the lens question for a photo of w by h pixels. choice is what the dialog returns;
// type, hfov and vfov are what must end up in the ImageInfo.
struct AskCase {
  const char* name;
  int w, h;
  bool ok;
  int choice;
  int type;
  double hfov, vfov;
};
// Full frame puts 88 degrees on the short side and scales the long one: 88 * 6000 / 4000 = 132.
// Drum is 180 by 110 and does not follow the sides, which would give 120. Circular is 180 both
// ways, and portrait photos swap the two values. Closed offers choice 0 but expects type 3 with no
// field of view, so the unconfirmed choice must not leak through.
const AskCase kAsks[] = {
    {"Normal", 6000, 4000, true, 3, 3, 75, 50},
    {"FullFrame", 6000, 4000, true, 2, 2, 132, 88},
    {"Drum", 6000, 4000, true, 1, 1, 180, 110},
    {"Circular", 6000, 4000, true, 0, 0, 180, 180},
    {"NormalPortrait", 4000, 6000, true, 3, 3, 50, 75},
    {"DrumPortrait", 4000, 6000, true, 1, 1, 110, 180},
    {"Closed", 6000, 4000, false, 0, 3, 0, 0},
};
class AskImageType : public ::testing::TestWithParam<AskCase> {};
TEST_P(AskImageType, TheAnswerGivesTypeAndFieldsOfView) {
  const AskCase& c = GetParam();
  ScriptedPrompts prompts(c.ok, c.choice);
  ImageInfo info;
  velquin::AskImageType(nullptr, c.w, c.h, info);
  EXPECT_EQ(prompts.asked, 1);
  EXPECT_EQ(info.Type, c.type);
  EXPECT_DOUBLE_EQ(info.HFov, c.hfov);
  EXPECT_DOUBLE_EQ(info.VFov, c.vfov);
}
INSTANTIATE_TEST_SUITE_P(All, AskImageType, ::testing::ValuesIn(kAsks),
                         [](const auto& i) { return std::string(i.param.name); });

struct FovCase {
  const char* name;
  double hfov, vfov;
  int radius;
  double want_h, want_v;
};
// These are checked on a 6000 x 4000 photo. With 240 x 160 the smaller value is used for both.
// With 240 x 150 the horizontal one is recomputed from the circle's diameter and the photo's
// height: 2 * 1500 * 150 / 4000 = 112.5. In the vertical case the width divides instead, giving
// 75. A radius of 0 makes the recomputed value 0, and 200 x 180 passes unchanged.
const FovCase kFovs[] = {
    {"SmallerNotBelow160", 240, 160, 1500, 160, 160},
    {"SmallerBelow160", 240, 150, 1500, 112.5, 150},
    {"VerticalTooLarge", 150, 240, 1500, 150, 2 * 1500 * 150.0 / 6000},
    {"Plausible", 200, 180, 1500, 200, 180},
    {"NoCircle", 240, 150, 0, 0, 150},
};
class FieldOfView : public ::testing::TestWithParam<FovCase> {};
TEST_P(FieldOfView, ImplausibleValuesCorrected) {
  const FovCase& c = GetParam();
  ImageInfo info;
  info.HFov = c.hfov;
  info.VFov = c.vfov;
  info.Radius = c.radius;
  velquin::CorrectFieldOfView(6000, 4000, info);
  EXPECT_NEAR(info.HFov, c.want_h, 1e-4);
  EXPECT_NEAR(info.VFov, c.want_v, 1e-4);
}
INSTANTIATE_TEST_SUITE_P(All, FieldOfView, ::testing::ValuesIn(kFovs),
                         [](const auto& i) { return std::string(i.param.name); });

class EstimateImageInfo : public ::testing::Test {
 protected:
  // The image pool is a single instance shared by the whole process, so it is emptied lest photos
  // of one test be found by the next.
  void TearDown() override { ImagePool::Instance()->Clear(); }
  // Saves a photo of one even colour and returns its path. A failed save is recorded without
  // stopping, so the path comes back in either case.
  std::string Flat(const std::string& name, int w, int h, unsigned char v = 200) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(VQ::Test::SavePhoto(
        VQ::Test::SceneImage8(w, h, vigra::RGBValue<vigra::UInt8>(v, v, v)), path));
    return path;
  }
  ImageInfo Estimate(const std::string& path, int orientation = 1) {
    return velquin::EstimateImageInfo(wxString::FromUTF8(path.c_str()),
                                      wxString::FromUTF8(database.c_str()), nullptr, orientation);
  }
  TempDir dir;
  // Only a path: the file exists just in tests that write it. It must be declared after dir, whose
  // file() is called to initialise it.
  std::string database = dir.file("lens.xml");
};

TEST_F(EstimateImageInfo, WithoutExifTheUserIsAskedOnTheTurnedPicture) {
  const std::string path = Flat("plain.jpg", 120, 80);
  ScriptedPrompts prompts(true, 3);
  const ImageInfo landscape = Estimate(path);
  EXPECT_EQ(landscape.Type, 3);
  EXPECT_DOUBLE_EQ(landscape.HFov, 75);
  EXPECT_DOUBLE_EQ(landscape.VFov, 50);
  EXPECT_EQ(landscape.Radius, 0);
  // Orientation 6 is a quarter turn in Exif, so the 120 x 80 file counts as 80 x 120 and the two
  // angles change places. The same path is asked about again, hence two questions.
  const ImageInfo turned = Estimate(path, 6);
  EXPECT_DOUBLE_EQ(turned.HFov, 50);
  EXPECT_DOUBLE_EQ(turned.VFov, 75);
  EXPECT_EQ(prompts.asked, 2);
}

TEST_F(EstimateImageInfo, ExifAndTheCameraDatabaseAnswerWithoutAsking) {
  const std::string path = Flat("exif.jpg", 120, 80);
  {
    // The inner block releases the Exiv2 image before Estimate opens the same file.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "Maker";
    exif["Exif.Image.Model"] = "Camera One";
    exif["Exif.Photo.FocalLength"] = Exiv2::Rational(24, 1);
    image->writeMetadata();
  }
  ASSERT_TRUE(VQ::Test::WriteFileText(
      database,
      "<lensdatabase><cameras><camera cropfactor=\"1.0\"><exif make=\"Maker\" "
      "model=\"Camera One\"/></camera></cameras></lensdatabase>"));
  // The scripted answer is 0 while the estimate must give 3, so an answer taken from the dialog
  // would show in the type as well as in the count.
  ScriptedPrompts prompts(true, 0);
  const ImageInfo info = Estimate(path);
  EXPECT_EQ(prompts.asked, 0);
  EXPECT_EQ(info.Type, 3);
  // 2 * atan(18 / 24) = 73.74 degrees across. The photo's 3:2 shape makes the height 24 mm, and 2
  // * atan(12 / 24) = 53.13.
  EXPECT_NEAR(info.HFov, 73.74, 0.01);  // 36 mm across at 24 mm
  EXPECT_NEAR(info.VFov, 53.13, 0.01);
}

// The lens-type question says what the estimate missed.
TEST_F(EstimateImageInfo, TheQuestionSaysWhatTheExifDataLacks) {
  ASSERT_TRUE(VQ::Test::WriteFileText(
      database,
      "<lensdatabase><cameras><camera cropfactor=\"1.0\"><exif make=\"Maker\" "
      "model=\"Camera One\"/></camera></cameras></lensdatabase>"));
  // Writes a photo whose make is in the database; the model and focal length are the caller's. A
  // focal of 0 leaves the tag out altogether instead of storing a zero.
  auto with_exif = [&](const std::string& name, const char* model, int focal) {
    const std::string path = Flat(name, 120, 80);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "Maker";
    exif["Exif.Image.Model"] = model;
    if (focal > 0) exif["Exif.Photo.FocalLength"] = Exiv2::Rational(focal, 1);
    image->writeMetadata();
    return path;
  };
  ScriptedPrompts prompts(true, 3);
  Estimate(Flat("plain.jpg", 120, 80));
  Estimate(with_exif("nofocal.jpg", "Camera One", 0));
  Estimate(with_exif("other.jpg", "Camera Two", 24));
  // Estimate reads this member on each call, so only the last photo meets a database that was
  // never written.
  database = dir.file("absent.xml");
  Estimate(with_exif("nodb.jpg", "Camera One", 24));
  // One note per photo, in the order of the calls above. The list is built after database was
  // changed, because the last text quotes the new path.
  const std::vector<std::string> want = {
      "EXIF data was not found in the image(s).",
      "The EXIF data of the image(s) gives no focal length.",
      "The camera \"Maker Camera Two\" is not in the camera database, and the EXIF data gives "
      "no 35 mm equivalent focal length.",
      "The camera database " + database +
          " cannot be read, and the EXIF data gives no 35 mm equivalent focal length."};
  EXPECT_EQ(prompts.notes, want);
}

TEST_F(EstimateImageInfo, AFisheyeGetsItsImageCircle) {
  // A white disc of radius 90 around (150, 100) on black.
  VQ::Test::SceneImage8 disc(300, 200, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
  // Radius 90 in a height of 200 leaves ten black rows above and below, so the whole circle lies
  // inside the picture.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      if ((x - 150) * (x - 150) + (y - 100) * (y - 100) <= 90 * 90)
        disc(x, y) = vigra::RGBValue<vigra::UInt8>(230, 230, 230);
  const std::string path = dir.file("disc.png");
  ASSERT_TRUE(VQ::Test::SavePhoto(disc, path));
  // Answer 0 is the circular fisheye, the type for which this test expects a centre and a radius;
  // the plain photo above kept a radius of 0.
  ScriptedPrompts prompts(true, 0);
  const ImageInfo info = Estimate(path);
  EXPECT_EQ(info.Type, 0);
  EXPECT_NEAR(info.Center_X, 150, 5);
  EXPECT_NEAR(info.Center_Y, 100, 5);
  EXPECT_NEAR(info.Radius, 90, 8);
}

TEST_F(EstimateImageInfo, SampleDepths) {
  const VQ::Test::SceneImage8 grey(40, 20, vigra::RGBValue<vigra::UInt8>(100, 100, 100));
  ASSERT_TRUE(VQ::Test::SavePhoto16(grey, dir.file("w.tif")));
  vigra::BasicImage<vigra::RGBValue<vigra::UInt32>> deep(40, 20);
  vigra::ImageExportInfo deep_info(dir.file("d.tif").c_str());
  // The sample type is named explicitly so that the file really holds 32-bit integers, and
  // likewise floats below.
  deep_info.setPixelType("UINT32");
  vigra::exportImage(vigra::srcImageRange(deep), deep_info);
  vigra::BasicImage<vigra::RGBValue<float>> floats(40, 20);
  vigra::ImageExportInfo float_info(dir.file("f.tif").c_str());
  float_info.setPixelType("FLOAT");
  vigra::exportImage(vigra::srcImageRange(floats), float_info);

  ScriptedPrompts prompts(true, 2);
  const ImageInfo wide = Estimate(dir.file("w.tif"));
  EXPECT_EQ(wide.Type, 2);
  EXPECT_DOUBLE_EQ(wide.VFov, 88);
  // At 40 x 20 the short side gets 88 and the long one 88 * 40 / 20 = 176, twice as much and not
  // the 132 of a 3:2 photo.
  EXPECT_DOUBLE_EQ(wide.HFov, 176);
  // Orientation 6 is passed, yet the width keeps 176; a turned 20 x 40 picture would have 88
  // there.
  const ImageInfo deep_info_out = Estimate(dir.file("d.tif"), 6);
  EXPECT_EQ(prompts.asked, 2) << "a 32-bit photo is always asked about";
  ASSERT_EQ(prompts.notes.size(), 2u);
  EXPECT_EQ(prompts.notes[1], "The lens of a 32-bit image is not estimated from its EXIF data.");
  EXPECT_DOUBLE_EQ(deep_info_out.HFov, 176) << "on the file's own size";
  // Float samples are refused by the photo import's header check, naming the file.
  try {
    Estimate(dir.file("f.tif"));
    // Reached only when nothing was thrown, so a float photo that is accepted fails the test.
    FAIL();
  } catch (const PhotoImportError& e) {
    EXPECT_EQ(e.file(), dir.file("f.tif"));
    EXPECT_NE(std::string(e.what()).find("sample format"), std::string::npos) << e.what();
  }
}

TEST(CompareFileNamesNoCase, NamesWithoutFoldersIgnoringCase) {
  EXPECT_EQ(velquin::CompareFileNamesNoCase("/z/IMG_1.jpg", "/a/img_1.JPG"), 0);
  // Folders and letter case both pull the other way here: "/z" sorts after "/a", and a capital B
  // comes before a small a in ASCII. Only names compared without case put a.jpg first.
  EXPECT_LT(velquin::CompareFileNamesNoCase("/z/a.jpg", "/a/B.jpg"), 0);
  EXPECT_GT(velquin::CompareFileNamesNoCase("/a/c.jpg", "/z/b.jpg"), 0);
}

TEST(EmptyFolder, EverythingGoesButTheFolderAndLinkTargets) {
  TempDir dir, outside;
  const std::string target = outside.file("keep.txt");
  ASSERT_TRUE(VQ::Test::WriteFileText(target, "keep"));
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("a.txt"), "a"));
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file(".hidden"), "h"));
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("sub/b.txt"), "b"));
  // One link points to a file and one to a folder, both outside. The links have to go without
  // being followed, or keep.txt would be lost.
  ASSERT_EQ(::symlink(target.c_str(), dir.file("link").c_str()), 0);
  ASSERT_EQ(::symlink(outside.path().c_str(), dir.file("dirlink").c_str()), 0);

  EXPECT_TRUE(velquin::EmptyFolder(wxString::FromUTF8(dir.path().c_str())));
  struct stat st {};
  EXPECT_EQ(::stat(dir.path().c_str(), &st), 0);
  // lstat looks at the entry itself. stat would follow a link and could report one as gone merely
  // because its target is missing.
  for (const char* n : {"a.txt", ".hidden", "sub", "link", "dirlink"})
    EXPECT_NE(::lstat(dir.file(n).c_str(), &st), 0) << n;
  EXPECT_EQ(VQ::Test::ReadFileText(target), "keep");
  // A folder that does not exist gives false, unlike one that was emptied.
  EXPECT_FALSE(velquin::EmptyFolder(wxString::FromUTF8(dir.file("missing").c_str())));
}

}  // namespace
