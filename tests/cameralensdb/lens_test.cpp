/*
 * Checks how a lens type, field of view and distortion are derived from a photo's Exif data, a
 * camera database in XML and the pixels of the image. Most cases write a small JPEG with chosen
 * Exif entries, put a database beside it in a temporary directory, and run either the whole
 * estimate or one of its steps on them. The estimate gets its image separately from the photo's
 * path, so image size and brightness vary independently of the JPEG. Console output is captured
 * around these calls, because several failures are told apart by their message. Further cases
 * cover the sharing and rereading of parsed databases, and damaged or unusual input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <vigra/impex.hxx>
#include <vigra/stdimage.hxx>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <tinyxml.h>

#include "cameralensdb/lens_estimate.h"
#include "support/temp_dir.h"

namespace {

using namespace VQ::LensDb;
using RGB8 = vigra::RGBValue<vigra::UInt8>;
using Cached8 = vigra::CachedFileImage<RGB8>;

struct ClassCase {
  // Becomes the suffix of the test name, so it must be unique within the list and hold just
  // letters, digits and underscores.
  const char* name;
  double f35;
  int type;
};
class Classify : public ::testing::TestWithParam<ClassCase> {};
TEST_P(Classify, ByThe35mmFocalLength) {
  EXPECT_EQ(ClassifyLens(GetParam().f35, 1.0), GetParam().type);
  // The same equivalent focal length split into half the focal length and twice the crop factor.
  // Halving and doubling are exact in binary, so the cases right at a limit, such as 8.0, are not
  // shifted by rounding.
  EXPECT_EQ(ClassifyLens(GetParam().f35 / 2.0, 2.0), GetParam().type);
}
INSTANTIATE_TEST_SUITE_P(All, Classify,
                         ::testing::Values(ClassCase{"Circular8", 8.0, 0}, ClassCase{"Drum801", 8.01, 1},
                                           ClassCase{"FullFrame15", 15.0, 2},
                                           ClassCase{"FullFrame1605", 16.05, 2},
                                           ClassCase{"Normal161", 16.1, 3}),
                         [](const auto& i) { return std::string(i.param.name); });

struct FovCase {
  const char* name;
  int w, h;
  double f, crop;
  int type;
  double hfov, vfov;
};
class FieldOfView : public ::testing::TestWithParam<FovCase> {};
TEST_P(FieldOfView, FromSensorAndFocal) {
  const FovCase& c = GetParam();
  double h, v;
  ComputeFieldOfView(c.w, c.h, c.f, c.crop, c.type, h, v);
  EXPECT_NEAR(h, c.hfov, 0.01);  // table values rounded to 0.01 degree
  EXPECT_NEAR(v, c.vfov, 0.01);
}
// The first row is rectilinear: 24 mm on a 36 x 24 mm frame gives 2 atan(36 / 48) = 73.74 and 2
// atan(24 / 48) = 53.13. In the last row 36 / 32 exceeds 1, where asin has no value, so the width
// is capped at 360 while the height still follows 4 asin(24 / 32) = 194.36.
INSTANTIATE_TEST_SUITE_P(
    All, FieldOfView,
    ::testing::Values(FovCase{"FullFrame24mm", 6000, 4000, 24, 1, 3, 73.74, 53.13},
                      // equisolid: 4 asin(36 / 40) and 4 asin(24 / 40)
                      FovCase{"Fisheye10mm", 6000, 4000, 10, 1, 2, 256.63, 147.48},
                      FovCase{"FisheyeBeyond", 6000, 4000, 8, 1, 1, 360.0, 194.36}),
    [](const auto& i) { return std::string(i.param.name); });

// A JPEG with the given Exif entries, written through the metadata library.
struct ExifSpec {
  std::string make = "NIKON CORPORATION";
  std::string model = "NIKON D90";
  // 105 / 10 is 10.5 mm, which together with the default make and model matches the first
  // distortion entry of kDatabase. A test that changes just one field thus departs from a case
  // known to match.
  int focalNum = 105, focalDen = 10;
  int orientation = 1;
  int fnNum = 56, fnDen = 10;
  int focal35 = 0;  // "FocalLengthIn35mmFilm"; 0 writes none
  bool exif = true;
};

// Works in two steps: VIGRA writes the pixels, then the metadata library reopens that file and
// adds the entries. With s.exif false it returns after the first step, leaving a JPEG without
// these entries.
std::string WriteJpeg(const VQ::Test::TempDir& dir, const std::string& name, const ExifSpec& s,
                      int w = 64, int h = 48, RGB8 fill = RGB8(90, 120, 150)) {
  const std::string path = dir.file(name);
  vigra::BRGBImage img(w, h, fill);
  vigra::exportImage(vigra::srcImageRange(img), vigra::ImageExportInfo(path.c_str()).setCompression("JPEG QUALITY=90"));
  if (!s.exif) return path;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  Exiv2::ExifData exif;
  exif["Exif.Image.Make"] = s.make;
  exif["Exif.Image.Model"] = s.model;
  exif["Exif.Photo.FocalLength"] = Exiv2::URational(s.focalNum, s.focalDen);
  // The cast picks the Exif type: a 16-bit unsigned value is stored as a Short, the type the
  // standard gives this tag.
  exif["Exif.Image.Orientation"] = static_cast<uint16_t>(s.orientation);
  exif["Exif.Photo.FNumber"] = Exiv2::URational(s.fnNum, s.fnDen);
  exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
  exif["Exif.Photo.ISOSpeedRatings"] = static_cast<uint16_t>(200);
  if (s.focal35 > 0) exif["Exif.Photo.FocalLengthIn35mmFilm"] = static_cast<uint16_t>(s.focal35);
  image->setExifData(exif);
  // setExifData changes just the object in memory; this call puts the entries into the file.
  image->writeMetadata();
#pragma GCC diagnostic pop
  return path;
}

// The spread of entries is deliberate test data: one camera with two calibrated focal lengths, one
// whose focal length of 10.3 has no exact binary form, and one without a cropfactor attribute.
// Changing a number here changes the expected values below.
const char* kDatabase =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<lensdatabase><cameras>\n"
    " <camera cropfactor=\"1.5\"><exif make=\"NIKON CORPORATION\" model=\"NIKON D90\"/>\n"
    "  <calibration><distortion focal=\"10.5\" a=\"0.01\" b=\"-0.02\" c=\"0.03\"/>\n"
    "   <distortion focal=\"16\" a=\"0.1\" b=\"0.2\" c=\"0.3\"/></calibration></camera>\n"
    " <camera cropfactor=\"1.6\"><exif make=\"Canon\" model=\"EOS 7D\"/>\n"
    "  <calibration><distortion focal=\"10.3\" a=\"0.5\" b=\"0.6\" c=\"0.7\"/></calibration></camera>\n"
    " <camera><exif make=\"NoCrop\" model=\"X\"/></camera>\n"
    "</cameras></lensdatabase>\n";

// Tests may repoint db before calling Estimate, which reads it at each call. After the call, out
// holds what the estimate printed, replacing the text of the previous call.
class LensFile : public ::testing::Test {
 protected:
  void SetUp() override {
    db = dir.file("lens.xml");
    ASSERT_TRUE(VQ::Test::WriteFileText(db, kDatabase));
  }
  bool Estimate(const std::string& path, LensEstimate& e, RGB8 fill = RGB8(90, 120, 150),
                int w = 6000, int h = 4000) {
    // The image is a uniform fill of its own size, unrelated to the 64 x 48 JPEG at path. The
    // expected angles follow this size, and the dark-border test works through this fill.
    Cached8 img(w, h, fill);
    testing::internal::CaptureStdout();
    const bool ok = EstimateLensFromExif(img, path, db, e);
    out = testing::internal::GetCapturedStdout();
    return ok;
  }
  VQ::Test::TempDir dir;
  std::string db, out;
};

TEST_F(LensFile, CameraFoundWithCalibration) {
  const std::string p = WriteJpeg(dir, "a.jpg", ExifSpec{});
  LensEstimate e;
  ASSERT_TRUE(Estimate(p, e)) << out;
  EXPECT_DOUBLE_EQ(e.focal_length, static_cast<double>(10.5f));
  EXPECT_EQ(e.lens_type, 2);  // 15.75 mm: full-frame fisheye
  // These are the coefficients of the 10.5 mm entry; the 16 mm entry of the same camera would give
  // 0.1, 0.2 and 0.3.
  EXPECT_DOUBLE_EQ(e.a, 0.01);
  EXPECT_DOUBLE_EQ(e.b, -0.02);
  EXPECT_DOUBLE_EQ(e.c, 0.03);
  EXPECT_NEAR(e.f_number, 5.6f, 1e-6);
  EXPECT_NEAR(e.exposure_time, 0.004f, 1e-9);
  EXPECT_EQ(e.iso, 200);
  EXPECT_GT(e.hfov, 0);
}

// The photo stores 103 / 10 and the database the text "10.3". Once one side has passed through
// float the two differ near the seventh decimal, so an exact comparison of doubles would miss the
// entry.
TEST_F(LensFile, RationalFocalMatchesDecimalDatabaseValue) {
  ExifSpec s;
  s.make = "Canon";
  s.model = "EOS 7D";
  s.focalNum = 103;
  s.focalDen = 10;
  LensEstimate e;
  ASSERT_TRUE(Estimate(WriteJpeg(dir, "b.jpg", s), e)) << out;
  EXPECT_DOUBLE_EQ(e.a, 0.5);
  EXPECT_DOUBLE_EQ(e.c, 0.7);
}

// The crop factor is found despite the lower case and the spaces around the make, but the
// distortion lookup is stricter. The database does have a 16 mm entry with a = 0.1, yet a stays 0
// and the estimate still succeeds.
TEST_F(LensFile, CropFactorIsCaselessDistortionIsNot) {
  ExifSpec s;
  s.make = "  nikon corporation ";
  s.model = "nikon d90";
  s.focalNum = 16;
  s.focalDen = 1;
  LensEstimate e;
  ASSERT_TRUE(Estimate(WriteJpeg(dir, "c.jpg", s), e)) << out;
  EXPECT_EQ(e.lens_type, 3);  // 24 mm at crop 1.5
  EXPECT_EQ(e.a, 0.0);
  EXPECT_NE(out.find("Not find distortion parameters"), std::string::npos);
}

TEST_F(LensFile, UnknownCameraAndMissingDatabaseFail) {
  ExifSpec s;
  s.make = "Other";
  LensEstimate e;
  EXPECT_FALSE(Estimate(WriteJpeg(dir, "d.jpg", s), e));
  EXPECT_NE(out.find("No matching camera"), std::string::npos);
  // A failed estimate leaves the field of view at 0, so callers cannot take it for a result.
  EXPECT_EQ(e.hfov, 0.0);
  db = dir.file("absent.xml");
  EXPECT_FALSE(Estimate(WriteJpeg(dir, "e.jpg", ExifSpec{}), e));
}

// A camera the database does not know: a 35 mm equivalent in its Exif data gives the crop
// factor; without one the estimate fails and says why.
TEST_F(LensFile, AnUnknownCameraTakesItsCropFactorFromThe35mmEquivalent) {
  ExifSpec s;
  s.make = "Panasonic";
  s.model = "DMC-TZ41";
  s.focalNum = 43;
  s.focalDen = 10;
  // 25 / 4.3 gives a crop factor of about 5.81.
  s.focal35 = 25;
  LensEstimate e;
  ASSERT_TRUE(Estimate(WriteJpeg(dir, "tz.jpg", s), e, RGB8(90, 120, 150), 1280, 960)) << out;
  EXPECT_EQ(e.miss, LensMiss::kNone);
  EXPECT_EQ(e.lens_type, 3);
  // The frame's diagonal of 43.27 mm is kept and divided 4:3 into 34.61 x 25.96 mm. That gives 2
  // atan(34.61 / 50) = 69.39 and 2 atan(25.96 / 50) = 54.88.
  EXPECT_NEAR(e.hfov, 69.39, 0.01);  // 25 mm on a 35 mm frame, 4:3
  EXPECT_NEAR(e.vfov, 54.88, 0.01);
  // The database's own crop factor comes first.
  ExifSpec known;
  known.focalNum = 16;
  known.focalDen = 1;
  // Disagrees with the database on purpose: 100 / 16 would mean a crop factor of 6.25 and a far
  // narrower view than the one expected below.
  known.focal35 = 100;
  ASSERT_TRUE(Estimate(WriteJpeg(dir, "known.jpg", known), e)) << out;
  EXPECT_NEAR(e.hfov, 73.74, 0.01);  // crop 1.5: 24 mm on a 35 mm frame, 3:2
}

struct MissCase {
  const char* name;
  ExifSpec exif;
  bool database;
  LensMiss miss;
  const char* camera;
};
// The denominator stays at 10, so 105 means 10.5 mm and 0 means a focal length of zero.
ExifSpec Spec(const char* make, int focalNum, bool exif = true) {
  ExifSpec s;
  s.make = make;
  s.focalNum = focalNum;
  s.exif = exif;
  return s;
}
// Each row has one cause of failure. The expected camera text is make and model joined by a space,
// and is empty when there is no Exif data to name one. The unknown camera carries no 35 mm
// equivalent, which would otherwise supply a crop factor and let the estimate succeed.
const MissCase kMisses[] = {
    {"NoExif", Spec("NIKON CORPORATION", 105, false), true, LensMiss::kNoExif, ""},
    {"NoFocalLength", Spec("NIKON CORPORATION", 0), true, LensMiss::kNoFocalLength,
     "NIKON CORPORATION NIKON D90"},
    {"UnknownCamera", Spec("Other", 105), true, LensMiss::kUnknownCamera, "Other NIKON D90"},
    {"NoDatabase", Spec("NIKON CORPORATION", 105), false, LensMiss::kNoDatabase,
     "NIKON CORPORATION NIKON D90"},
};
// Inherits the fixture's helpers and adds the parameter through the interface class, since
// TestWithParam would bring in a second ::testing::Test base.
class LensMisses : public LensFile, public ::testing::WithParamInterface<MissCase> {};
TEST_P(LensMisses, TheFailureSaysWhy) {
  const MissCase& c = GetParam();
  if (!c.database) db = dir.file("absent.xml");
  LensEstimate e;
  EXPECT_FALSE(Estimate(WriteJpeg(dir, "m.jpg", c.exif), e)) << out;
  EXPECT_EQ(e.miss, c.miss) << out;
  EXPECT_EQ(e.camera, c.camera);
  EXPECT_EQ(e.hfov, 0.0);
}
INSTANTIATE_TEST_SUITE_P(All, LensMisses, ::testing::ValuesIn(kMisses),
                         [](const auto& i) { return std::string(i.param.name); });

// The database the build makes from the lensfun data and ships beside the program.
TEST(ShippedDatabase, KnowsCamerasWithTheirCropFactorsAndFixedLenses) {
  TiXmlDocument db;
  ASSERT_TRUE(db.LoadFile(VQ_SHIPPED_LENS_DATABASE)) << VQ_SHIPPED_LENS_DATABASE;
  testing::internal::CaptureStdout();
  double crop = 0;
  // A camera lensfun lists once per aspect ratio: the whole sensor's (4:3) crop factor.
  EXPECT_TRUE(LookupCameraCropFactor(&db, "Panasonic", "DMC-LX3", crop));
  EXPECT_DOUBLE_EQ(crop, 4.7);
  // Its fixed lens brings its distortion per focal length.
  LensCalibration cal;
  // The focal length must match a calibrated one, here 5.1 mm.
  EXPECT_TRUE(LookupLensDistortion(&db, "Panasonic", "DMC-LX3", 5.1, cal));
  EXPECT_DOUBLE_EQ(cal.c, -0.081302);
  // A camera of interchangeable lenses: the crop factor only.
  crop = 0;
  EXPECT_TRUE(LookupCameraCropFactor(&db, "NIKON CORPORATION", "NIKON D90", crop));
  EXPECT_DOUBLE_EQ(crop, 1.523);
  EXPECT_FALSE(LookupLensDistortion(&db, "Nikon Corporation", "Nikon D90", 18, cal));
  testing::internal::GetCapturedStdout();
}

// TinyXML parses nested elements by recursion, so each unclosed tag costs stack. With 40000 of
// them the load has to stop at a depth limit, and the outcome is the ordinary one for a camera
// that was not found.
TEST_F(LensFile, DatabaseNestedTooDeepIsRefusedNotOverflowed) {
  std::string deep = "<lensdatabase><cameras>";
  for (int i = 0; i < 40000; ++i) deep += "<camera>";
  ASSERT_TRUE(VQ::Test::WriteFileText(db, deep));
  LensEstimate e;
  EXPECT_FALSE(Estimate(WriteJpeg(dir, "deep.jpg", ExifSpec{}), e));
  EXPECT_NE(out.find("No matching camera"), std::string::npos) << out;
}

// An entry without a crop factor still counts as a known camera, so the estimate succeeds, with
// 180 degrees both ways, instead of failing like an unknown one.
TEST_F(LensFile, MissingCropFactorMeansCircular) {
  ExifSpec s;
  s.make = "NoCrop";
  s.model = "X";
  LensEstimate e;
  ASSERT_TRUE(Estimate(WriteJpeg(dir, "f.jpg", s), e)) << out;
  EXPECT_EQ(e.lens_type, 0);
  EXPECT_EQ(e.hfov, 180.0);
  EXPECT_EQ(e.vfov, 180.0);
}

// 50 mm at crop 1.5 is 75 mm, a normal lens by focal length alone. The dark fill overrides that
// and the bright one does not, while the JPEG's own colour is the same in both runs, so the
// decision rests on the image passed in.
TEST_F(LensFile, DarkBorderTurnsNormalIntoCircular) {
  ExifSpec s;
  s.focalNum = 50;
  s.focalDen = 1;
  LensEstimate e;
  ASSERT_TRUE(Estimate(WriteJpeg(dir, "g.jpg", s), e, RGB8(10, 10, 10), 600, 400)) << out;
  EXPECT_EQ(e.lens_type, 0);
  EXPECT_EQ(e.hfov, 180.0);
  ASSERT_TRUE(Estimate(WriteJpeg(dir, "h.jpg", s), e, RGB8(200, 200, 200), 600, 400)) << out;
  EXPECT_EQ(e.lens_type, 3);
}

// The parsed database is shared by the estimates of a run: each file, and each version of a
// file, still gives its own cameras.
class LensDatabaseFiles : public LensFile {
 protected:
  // Takes the factor as text so that a test controls the file's length: "1.75 " with its trailing
  // space still reads as 1.75 but is two bytes longer than "1.5".
  std::string DatabaseWithCrop(const std::string& crop) {
    return "<lensdatabase><cameras><camera cropfactor=\"" + crop +
           "\"><exif make=\"NIKON CORPORATION\" model=\"NIKON D90\"/></camera>"
           "</cameras></lensdatabase>\n";
  }
  // The crop factor the photo gets from database `path` (0 when none).
  double CropFrom(const std::string& photo, const std::string& path) {
    double focal = 0, crop = 0;
    int orientation = 1, iso = 0;
    float fNumber = 0, exposure = 0;
    LensCalibration cal;
    testing::internal::CaptureStdout();
    const bool ok =
        ReadLensInfo(photo, path, focal, crop, orientation, cal, fNumber, exposure, iso);
    out = testing::internal::GetCapturedStdout();
    return ok ? crop : 0.0;
  }
};

TEST_F(LensDatabaseFiles, EachPathGivesItsOwnCameras) {
  const std::string photo = WriteJpeg(dir, "p.jpg", ExifSpec{});
  const std::string a = dir.file("a.xml"), b = dir.file("b.xml");
  ASSERT_TRUE(VQ::Test::WriteFileText(a, DatabaseWithCrop("1.5")));
  ASSERT_TRUE(VQ::Test::WriteFileText(b, DatabaseWithCrop("2.25")));
  EXPECT_DOUBLE_EQ(CropFrom(photo, a), 1.5) << out;
  EXPECT_DOUBLE_EQ(CropFrom(photo, b), 2.25) << out;
  // Asking for the first path again shows that loading the second did not displace or overwrite
  // its cameras.
  EXPECT_DOUBLE_EQ(CropFrom(photo, a), 1.5) << out;
  // Compares pointers, not content: the same unchanged path yields the very same document, and
  // different paths yield different ones.
  EXPECT_EQ(LoadLensDatabase(a), LoadLensDatabase(a));
  EXPECT_NE(LoadLensDatabase(a), LoadLensDatabase(b));
}

TEST_F(LensDatabaseFiles, ARewrittenOrRemovedFileIsReadAgain) {
  const std::string photo = WriteJpeg(dir, "p.jpg", ExifSpec{});
  const std::string path = dir.file("lens-v.xml");
  ASSERT_TRUE(VQ::Test::WriteFileText(path, DatabaseWithCrop("1.5")));
  EXPECT_DOUBLE_EQ(CropFrom(photo, path), 1.5) << out;
  // The longer text changes the file's size, so the rewrite can be noticed even if both writes
  // carry the same modification time.
  ASSERT_TRUE(VQ::Test::WriteFileText(path, DatabaseWithCrop("1.75 ")));
  EXPECT_DOUBLE_EQ(CropFrom(photo, path), 1.75) << out;
  // Another file moved in under the same name, of the same size.
  const std::string other = dir.file("other.xml");
  ASSERT_TRUE(VQ::Test::WriteFileText(other, DatabaseWithCrop("1.25 ")));
  // The replacement has the size of the file it displaces, so size alone cannot reveal the change.
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  EXPECT_DOUBLE_EQ(CropFrom(photo, path), 1.25) << out;
  ASSERT_EQ(std::remove(path.c_str()), 0);
  // An earlier parse of this path must not outlive the file: once it is removed the camera is
  // unknown.
  EXPECT_EQ(CropFrom(photo, path), 0.0);
  EXPECT_NE(out.find("No matching camera"), std::string::npos) << out;
  ASSERT_TRUE(VQ::Test::WriteFileText(path, DatabaseWithCrop("3")));
  EXPECT_DOUBLE_EQ(CropFrom(photo, path), 3.0) << out;
}

// The vector has its full size before the threads start and each writes just its own slot, so no
// lock is needed here. The slots are read after the joins, which make the writes visible.
TEST_F(LensDatabaseFiles, EstimatesSideBySideShareOneParse) {
  const std::string path = dir.file("shared.xml");
  ASSERT_TRUE(VQ::Test::WriteFileText(path, DatabaseWithCrop("1.5")));
  std::vector<std::shared_ptr<const TiXmlDocument>> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < seen.size(); ++k)
    threads.emplace_back([&, k] { seen[k] = LoadLensDatabase(path); });
  for (std::thread& t : threads) t.join();
  for (const auto& doc : seen) {
    // Without this check eight failed loads would pass, since null pointers compare equal.
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc, seen[0]);
  }
  double crop = 0;
  testing::internal::CaptureStdout();
  // The lookup takes a non-const document while the shared one is const, hence the cast. The
  // loading threads have been joined, so nobody else uses the document meanwhile.
  EXPECT_TRUE(LookupCameraCropFactor(const_cast<TiXmlDocument*>(seen[0].get()),
                                     "NIKON CORPORATION", "NIKON D90", crop));
  testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(crop, 1.5);
}

struct OrientCase {
  const char* name;
  int exif, stored;
};
// Exif defines orientations 1 to 8. Values 0 and 9 lie just outside and are read as 1, while 6 is
// kept.
class Orientation : public ::testing::TestWithParam<OrientCase> {};
TEST_P(Orientation, OutOfRangeBecomesOne) {
  VQ::Test::TempDir dir;
  ExifSpec s;
  s.orientation = GetParam().exif;
  const std::string p = WriteJpeg(dir, "o.jpg", s);
  std::string make, model;
  double focal = 0;
  // Starts at -1, which no case expects, so a reader that left it untouched would fail.
  int orientation = -1, iso = 0;
  float fn = 0, et = 0;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(ReadExifInfo(p, make, model, focal, orientation, fn, et, iso));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(orientation, GetParam().stored);
}
INSTANTIATE_TEST_SUITE_P(All, Orientation,
                         ::testing::Values(OrientCase{"Zero", 0, 1}, OrientCase{"Nine", 9, 1},
                                           OrientCase{"Six", 6, 6}),
                         [](const auto& i) { return std::string(i.param.name); });

// Bad fractions do not fail the read as a whole: it returns true with zero for the f-number and
// focal length. The focal length starts at -1, so the 0 seen afterwards was really written.
TEST(ReadExif, ZeroDenominatorIsIgnored) {
  VQ::Test::TempDir dir;
  ExifSpec s;
  s.fnDen = 0;
  s.focalDen = 0;
  const std::string p = WriteJpeg(dir, "z.jpg", s);
  std::string make, model;
  double focal = -1;
  int orientation = 0, iso = 0;
  float fn = 0, et = 0;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(ReadExifInfo(p, make, model, focal, orientation, fn, et, iso));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(fn, 0.0f);
  EXPECT_EQ(focal, 0.0);
  EXPECT_TRUE(std::isfinite(et));
}

TEST(ReadExif, NoExifAndCorruptExifReadAsNone) {
  VQ::Test::TempDir dir;
  ExifSpec none;
  none.exif = false;
  const std::string plain = WriteJpeg(dir, "n.jpg", none);
  std::string make, model;
  double focal = 0;
  int orientation = 0, iso = 0;
  float fn = 0, et = 0;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ReadExifInfo(plain, make, model, focal, orientation, fn, et, iso));
  // Damage the TIFF header inside the APP1 block of an Exif JPEG.
  const std::string bad = WriteJpeg(dir, "bad.jpg", ExifSpec{});
  std::string bytes = VQ::Test::ReadFileText(bad);
  const auto at = bytes.find("Exif");
  ASSERT_NE(at, std::string::npos);
  // Skips the six bytes of the "Exif" marker and its two zero bytes, then overwrites up to 34
  // bytes from the byte-order mark on. The marker and the file's length stay as they were, so the
  // block is still recognised as Exif but its content cannot be parsed.
  for (std::size_t i = at + 6; i < at + 40 && i < bytes.size(); ++i) bytes[i] = '\xFF';
  ASSERT_TRUE(VQ::Test::WriteFileText(bad, bytes));
  EXPECT_FALSE(ReadExifInfo(bad, make, model, focal, orientation, fn, et, iso));
  EXPECT_FALSE(ReadExifInfo(dir.file("missing.jpg"), make, model, focal, orientation, fn, et, iso));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("No exif data found"), std::string::npos);
}

// The file name's extension decides whether the metadata is read at all. The first read proves the
// bytes are good, so the refusals that follow can come just from the name.
TEST(ReadExif, OnlyPhotosReachTheMetadataLibrary) {
  VQ::Test::TempDir dir;
  const std::string photo = WriteJpeg(dir, "x.jpg", ExifSpec{});
  const std::string bytes = VQ::Test::ReadFileText(photo);
  std::string make, model;
  double focal = 0;
  int orientation = 0, iso = 0;
  float fn = 0, et = 0;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(ReadExifInfo(photo, make, model, focal, orientation, fn, et, iso));
  // The same bytes under a name that says another format, or none the import reads.
  for (const char* name : {"x.tif", "x.pnm", "x"}) {
    ASSERT_TRUE(VQ::Test::WriteFileText(dir.file(name), bytes));
    EXPECT_FALSE(ReadExifInfo(dir.file(name), make, model, focal, orientation, fn, et, iso))
        << name;
  }
  testing::internal::GetCapturedStdout();
}

TEST(FocalLength, ComparedAtFloatPrecision) {
  EXPECT_TRUE(SameFocalLength(static_cast<double>(10.3f), 10.3));
  // These two round to neighbouring floats, about 4.6999998 and 4.7000003, yet must count as
  // equal. Casting both sides to float and testing with == would therefore break this case; their
  // gap of 1e-7 is below the float step of about 4.8e-7 at this size.
  EXPECT_TRUE(SameFocalLength(4.7, 4.7000001));
  EXPECT_FALSE(SameFocalLength(10.3, 10.4));
}

}  // namespace
