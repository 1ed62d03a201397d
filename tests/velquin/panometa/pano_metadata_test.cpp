// The output panorama's metadata: position and heading texts, the photo-sphere keys per type,
// the keys taken out, the reverse reading, and what exiftool reads from a file carrying them.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <wx/image.h>

#include <clocale>
#include <string>

#include "support/child_process.h"
#include "support/locales.h"
#include "support/temp_dir.h"
#include "velquin/panometa/pano_metadata.h"

namespace {

using velquin::BuildPanoramaExif;
using velquin::BuildPanoramaXmp;

// An absent key gives a marker rather than an empty string, so it can't be confused with a key
// whose value is empty. The lookup uses findKey because operator[] would insert the missing key,
// and the data is const.
std::string Text(const Exiv2::ExifData& exif, const char* key) {
  auto it = exif.findKey(Exiv2::ExifKey(key));
  return it == exif.end() ? std::string("<none>") : it->toString();
}
std::string Text(const Exiv2::XmpData& xmp, const char* key) {
  auto it = xmp.findKey(Exiv2::XmpKey(key));
  return it == xmp.end() ? std::string("<none>") : it->toString();
}

// The sign is dropped here and is carried by the reference keys instead. For -122.42 the fraction
// 0.42 gives 25.2 minutes, and 0.2 of a minute gives 12 seconds. For 10.99999 the minutes are
// 59.9994 and the seconds 59.964, which round to 60 and stay 60 instead of turning the result into
// 11 degrees.
TEST(PanoMetadata, DegreesMinutesSecondsAreNotCarried) {
  struct Case {
    double angle;
    const char* text;
  };
  for (const Case& c : {Case{-122.42, "122/1 25/1 12/1"}, Case{37.75, "37/1 45/1 0/1"},
                        Case{10.99999, "10/1 59/1 60/1"}, Case{0, "0/1 0/1 0/1"}}) {
    EXPECT_EQ(velquin::DmsRationalText(c.angle), c.text) << c.angle;
  }
}

// The fraction is cut toward zero before the angle is wrapped: -90.7 becomes -90 and then 270.
// Wrapping first would give 269.3 and so 269. Likewise 725 loses two full turns and leaves 5, and
// -360 comes out as 0 rather than 360.
TEST(PanoMetadata, HeadingIsWholeDegreesFromZeroTo359) {
  struct Case {
    double north_pan;
    int heading;
  };
  for (const Case& c : {Case{-90.7, 270}, Case{725, 5}, Case{359.9, 359}, Case{-360, 0},
                        Case{0.5, 0}}) {
    EXPECT_EQ(velquin::HeadingDegrees(c.north_pan), c.heading) << c.north_pan;
  }
}

TEST(PanoMetadata, ExifIsThePhotosWithThePanoramasKeys) {
  Exiv2::ExifData photo;
  photo["Exif.Image.Make"] = std::string("Maker");
  photo["Exif.Image.Orientation"] = uint16_t(6);
  photo["Exif.Image.DateTime"] = std::string("2020:01:01 10:00:00");
  photo["Exif.Photo.DateTimeOriginal"] = std::string("2020:01:01 10:00:00");
  photo["Exif.Photo.FocalPlaneXResolution"] = Exiv2::URational(1, 1);
  photo["Exif.Thumbnail.Compression"] = uint16_t(6);
  photo["Exif.Thumbnail.XResolution"] = Exiv2::URational(72, 1);
  // The braces hold longitude, latitude and north pan in that order. The pan is reduced to a
  // heading as in the test above, so -90.7 is expected as 270/1.
  const Exiv2::ExifData exif =
      BuildPanoramaExif(ExifList(photo), "Velquin10.03", {-122.42, 37.75, -90.7});
  EXPECT_EQ(Text(exif, "Exif.Image.Make"), "Maker");
  EXPECT_EQ(Text(exif, "Exif.Image.Orientation"), "1");
  EXPECT_EQ(Text(exif, "Exif.Image.Software"), "Velquin10.03");
  // The photo has no resolution unit of its own, so this value must be added by the builder.
  EXPECT_EQ(Text(exif, "Exif.Image.ResolutionUnit"), "2") << "inches";
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLongitudeRef"), "W");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLongitude"), "122/1 25/1 12/1");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLatitudeRef"), "N");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLatitude"), "37/1 45/1 0/1");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSImgDirectionRef"), "T");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSImgDirection"), "270/1");
  for (const char* gone : {"Exif.Image.DateTime", "Exif.Photo.DateTimeOriginal",
                           "Exif.Photo.FocalPlaneXResolution", "Exif.Thumbnail.Compression",
                           "Exif.Thumbnail.XResolution"}) {
    EXPECT_EQ(Text(exif, gone), "<none>") << gone;
  }
  // Without a position the four position keys stay out; the direction stays.
  const Exiv2::ExifData nowhere = BuildPanoramaExif(ExifList(photo), "V", {0, 0, 725});
  // Longitude and latitude both 0 count as no position, while the pan of 725 still yields a
  // direction of 5.
  EXPECT_EQ(Text(nowhere, "Exif.GPSInfo.GPSLongitude"), "<none>");
  EXPECT_EQ(Text(nowhere, "Exif.GPSInfo.GPSLatitudeRef"), "<none>");
  EXPECT_EQ(Text(nowhere, "Exif.GPSInfo.GPSImgDirection"), "5/1");
}

// Orientation and ResolutionUnit are SHORT and the resolutions RATIONAL, whatever type the
// photo had them in, and the unit is inch.
TEST(PanoMetadata, ExifKeysHaveTheStandardsTypes) {
  Exiv2::ExifData photo;
  // These two start as signed 32-bit values, so a builder that put new numbers into the existing
  // entries without changing their type would fail below. The unit also starts at 3, centimetres,
  // and must end as 2.
  photo["Exif.Image.Orientation"] = int32_t(6);
  photo["Exif.Image.ResolutionUnit"] = int32_t(3);
  // The loop takes each result by value because the resolution is then written into it. Both
  // builders have to meet the same type rules.
  for (Exiv2::ExifData exif : {BuildPanoramaExif(ExifList(photo), "V", {1, 2, 3}),
                               velquin::BuildImportedPanoramaExif(photo, "V", {1, 2, 3})}) {
    // The fraction is cut, not rounded: 300.9 is expected as 300/1.
    velquin::SetExifResolution(exif, 300.9);
    // The capture is by reference to a non-const object because operator[] can insert a key.
    auto type = [&exif](const char* key) { return exif[key].typeId(); };
    EXPECT_EQ(type("Exif.Image.Orientation"), Exiv2::unsignedShort);
    EXPECT_EQ(type("Exif.Image.ResolutionUnit"), Exiv2::unsignedShort);
    EXPECT_EQ(type("Exif.Image.XResolution"), Exiv2::unsignedRational);
    EXPECT_EQ(type("Exif.Image.YResolution"), Exiv2::unsignedRational);
    EXPECT_EQ(Text(exif, "Exif.Image.ResolutionUnit"), "2");
    EXPECT_EQ(Text(exif, "Exif.Image.XResolution"), "300/1");
  }
}

TEST(PanoMetadata, PhotoSphereKeysPerType) {
  // Types 0, 1 and 2 are known; a number on either side of that range gives no keys at all.
  EXPECT_TRUE(BuildPanoramaXmp(3, 5, 0, 1000, 1000, "App").empty());
  EXPECT_TRUE(BuildPanoramaXmp(-1, 5, 0, 1000, 1000, "App").empty());
  const Exiv2::XmpData cube = BuildPanoramaXmp(1, 3, 270, 6000, 1000, "App");
  // The exact count catches an extra key that the separate lookups would miss. A cube gets four
  // keys and no full panorama size, whereas the sphere below gets eleven.
  EXPECT_EQ(cube.count(), 4);
  EXPECT_EQ(Text(cube, "Xmp.GPano.ProjectionType"), "cubic");
  EXPECT_EQ(Text(cube, "Xmp.GPano.FullPanoWidthPixels"), "<none>");
  // After the type come the photo count, heading, width, height and software name, as the lookups
  // below confirm.
  const Exiv2::XmpData sphere = BuildPanoramaXmp(0, 3, 270, 2000, 1000, "Zedadudazev Skeinmark");
  EXPECT_EQ(sphere.count(), 11);
  EXPECT_EQ(Text(sphere, "Xmp.GPano.StitchingSoftware"), "Zedadudazev Skeinmark");
  EXPECT_EQ(Text(sphere, "Xmp.GPano.ProjectionType"), "equirectangular");
  EXPECT_EQ(Text(sphere, "Xmp.GPano.SourcePhotosCount"), "3");
  EXPECT_EQ(Text(sphere, "Xmp.GPano.PoseHeadingDegrees"), "270");
  EXPECT_EQ(Text(sphere, "Xmp.GPano.FullPanoWidthPixels"), "2000");
  EXPECT_EQ(Text(sphere, "Xmp.GPano.CroppedAreaImageHeightPixels"), "1000");
  EXPECT_EQ(Text(sphere, "Xmp.GPano.UsePanoramaViewer"), "True");
  EXPECT_EQ(Text(BuildPanoramaXmp(2, 1, 0, 4500, 1000, "A"), "Xmp.GPano.ProjectionType"),
            "cylindrical");
}

// The value is degrees plus minutes over 60 plus seconds over 3600: 12 + 0.5 + 0.01 = 12.51.
// Denominators other than 1 are divided out, so 1200/100 is 12 seconds. A missing part, a zero
// denominator in any position tried, an empty text or a doubled space is refused.
TEST(PanoMetadata, ParseDmsRational) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  for (const Case& c : {Case{"12/1 30/1 36/1", true, 12.51}, Case{"12/1 30/1", false, 0},
                        Case{"12/1 30/0 36/1", false, 0}, Case{"12/0 0/1 0/1", false, 0},
                        Case{"", false, 0}, Case{"12/1  30/1 36/1", false, 0},
                        Case{"122/1 25/1 1200/100", true, 122.42}}) {
    // No accepted case expects -1, so a parser that reported success without storing a value would
    // fail the comparison.
    double value = -1;
    EXPECT_EQ(velquin::ParseDmsRational(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(value, c.value, 1e-9) << c.text;
    }
  }
}

TEST(PanoMetadata, ReadingAPositionAndHeading) {
  Exiv2::ExifData exif;
  exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string("W");
  exif["Exif.GPSInfo.GPSLongitude"] = std::string("122/1 25/1 12/1");
  exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string("S");
  exif["Exif.GPSInfo.GPSLatitude"] = std::string("37/1 45/1 0/1");
  Exiv2::XmpData xmp;
  // The half degree must survive reading, although the heading written to a panorama is a whole
  // number.
  xmp["Xmp.GPano.PoseHeadingDegrees"] = std::string("270.5");
  double lon = 0, lat = 0, heading = 0;
  velquin::ReadGpsFromMetadata(exif, xmp, lon, lat, heading);
  EXPECT_NEAR(lon, -122.42, 1e-9);
  EXPECT_NEAR(lat, -37.75, 1e-9);
  EXPECT_EQ(heading, 270.5);
  exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string("w");  // only "W" negates
  // The variables still hold the previous results. With empty XMP data the heading must go from
  // 270.5 back to 0, so the reader has to reset its outputs instead of leaving them alone.
  velquin::ReadGpsFromMetadata(exif, Exiv2::XmpData(), lon, lat, heading);
  EXPECT_NEAR(lon, 122.42, 1e-9);
  EXPECT_EQ(heading, 0);
  exif["Exif.GPSInfo.GPSLatitude"] = std::string("37/0 45/1 0/1");  // zero denominator: stays 0
  velquin::ReadGpsFromMetadata(exif, xmp, lon, lat, heading);
  // The latitude was -37.75 after the earlier calls, so 0 shows that an unreadable position also
  // clears the old value.
  EXPECT_EQ(lat, 0);
}

// exiftool's value of one tag of a file ("" when absent), numbers as numbers.
std::string Tag(const std::string& path, const std::string& tag) {
  // With -n the values come unformatted, and -s3 prints them without the tag name, so the output
  // can be compared directly.
  const VQ::Test::ChildResult r = VQ::Test::RunChild({VQ::Test::FindProgram("exiftool"), "-n", "-s3", "-" + tag, path}, {}, 60000);
  std::string v = r.out;
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

// German writes a decimal comma, so building and saving under that locale shows whether number
// formatting depends on it.
TEST(PanoMetadata, ExiftoolReadsThemBackAlsoUnderAGermanLocale) {
  if (VQ::Test::FindProgram("exiftool").empty()) GTEST_SKIP() << "exiftool is not installed";
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"de_DE.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  VQ::Test::UseLocales use(locales);
  // The name is copied into a string because a later setlocale call may overwrite the storage
  // behind the returned pointer.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  // Saving a JPEG needs its handler registered; the lookup avoids registering the handlers again
  // if another test already did.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
  VQ::Test::TempDir dir;
  const std::string path = dir.file("pano.jpg");
  // The picture is only 64 by 32, so the width of 2000 read back later must come from the metadata
  // and not from the image.
  wxImage(64, 32).SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_JPEG);
  auto file = Exiv2::ImageFactory::open(path);
  file->readMetadata();
  file->setExifData(BuildPanoramaExif(ExifList(), "Velquin10.03", {-122.42, 37.75, -90.7}));
  file->setXmpData(BuildPanoramaXmp(0, 3, 270, 2000, 1000, "Zedadudazev Skeinmark"));
  // The two setters change only the object in memory; this call puts the keys into the file, so it
  // must precede the exiftool runs.
  file->writeMetadata();
  // The locale must be restored before the checks, because std::stod follows it: with a decimal
  // comma, "-122.42" would be read only up to the point, as -122.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(Tag(path, "GPSLongitudeRef"), "W");
  // If the tag were absent, the empty text would make std::stod throw and the test would fail.
  EXPECT_NEAR(std::stod(Tag(path, "GPSLongitude")), -122.42, 1e-3);  // signed by its reference
  EXPECT_NEAR(std::stod(Tag(path, "GPSLatitude")), 37.75, 1e-3);
  EXPECT_EQ(Tag(path, "GPSImgDirection"), "270");
  EXPECT_EQ(Tag(path, "ProjectionType"), "equirectangular");
  EXPECT_EQ(Tag(path, "FullPanoWidthPixels"), "2000");
  EXPECT_EQ(Tag(path, "PoseHeadingDegrees"), "270");
  EXPECT_EQ(Tag(path, "Software"), "Velquin10.03");
}

}  // namespace
