// The documents' status-bar texts: photos of a stitch project with their turned size, bits per
// pixel and exposure; the stitched panorama; an imported panorama; the requests the stitch
// document leaves unfilled.
#include "velquin/velquindocview/common/status_texts.h"

#include <gtest/gtest.h>

#include <string>

#include <exiv2/exiv2.hpp>
#include <vigra/impex.hxx>
#include <vigra/stdimage.hxx>

#include "datamodel/data_model.h"
#include "support/temp_dir.h"
#include "velquin/events/job_events.h"

namespace {

using velquin::ExposureData;

std::string Utf8(const wxString& s) { return s.utf8_string(); }

// Exif data with the exposure entries given as rationals ("" leaves an entry out).
ExifList Exposure(const char* time, const char* aperture, const char* bias) {
  // Each entry is made in two steps. Assigning an empty value fixes its type, and setValue then
  // parses the text as that type, so "1/125" is stored as a rational and not as a string.
  Exiv2::ExifData data;
  if (*time) data["Exif.Photo.ExposureTime"] = Exiv2::URationalValue();
  if (*time) data["Exif.Photo.ExposureTime"].setValue(time);
  if (*aperture) data["Exif.Photo.FNumber"] = Exiv2::URationalValue();
  if (*aperture) data["Exif.Photo.FNumber"].setValue(aperture);
  // The bias is a signed rational, unlike the other two, since it can be negative.
  if (*bias) data["Exif.Photo.ExposureBiasValue"] = Exiv2::RationalValue();
  if (*bias) data["Exif.Photo.ExposureBiasValue"].setValue(bias);
  // Keeps the data from being empty when all three entries are left out, so such a case is about
  // missing exposure entries and not about missing Exif data.
  data["Exif.Image.Make"] = "Test";
  return ExifList(data);
}

// A landscape photo of 4000 x 3000 before any turn. The path need not exist, because the record is
// filled by hand.
SourceImage Photo(const std::string& path, int orientation, const ExifList& exif) {
  SourceImage photo;
  photo.FileName = path;
  photo.BitDepth = 8;
  photo.Enable = true;
  photo.Orientation = orientation;
  photo.Rect = ImageRect{0, 0, 4000, 3000};
  photo.Exif = exif;
  return photo;
}

// Written as UTF-8 bytes, so the expected texts do not depend on the encoding the compiler assumes
// for this source.
const char kTimes[] = "\xc3\x97";  // U+00D7

TEST(StatusTexts, APhotoShowsItsTurnedSizeAndItsExposure) {
  vqSetStatusBarTextEvent status;
  // Orientation 6 stands for a quarter turn in Exif, so 4000 x 3000 is shown as 3000 x 4000. Three
  // bands of 8 bits make 24b.
  velquin::FillPhotoStatus(Photo("/photos/IMG_0042.JPG", 6, Exposure("1/125", "8/1", "0/1")), 3,
                           status);
  EXPECT_EQ(status.Texts[0], "") << "field 0 is never written";
  EXPECT_EQ(Utf8(status.Texts[1]), "IMG_0042.JPG");
  EXPECT_EQ(Utf8(status.Texts[2]), std::string("3000 ") + kTimes + " 4000 " + kTimes + " 24b");
  EXPECT_EQ(Utf8(status.Texts[3]), "1/125s,f/8.0,0");
  // Field 4 is marked as kept, so filling a photo's status leaves that part of the status bar as
  // it is.
  EXPECT_TRUE(status.Keeps(4));

  vqSetStatusBarTextEvent upright;
  // Orientation 1 means upright, so the size stays in its order, and one band of 16 bits makes
  // 16b.
  SourceImage grey16 = Photo("/photos/g.tif", 1, ExifList());
  grey16.BitDepth = 16;
  velquin::FillPhotoStatus(grey16, 1, upright);
  EXPECT_EQ(Utf8(upright.Texts[2]), std::string("4000 ") + kTimes + " 3000 " + kTimes + " 16b");
  EXPECT_EQ(upright.Texts[3], "") << "no Exif data, no exposure";
}

// One set of Exif entries with the two texts expected from it. An empty time, aperture or bias
// means the entry is missing.
struct ExposureCase {
  const char* name;
  const char* time;
  const char* aperture;
  const char* bias;
  const char* photo;     // field 3 of a photo of a stitch project
  const char* panorama;  // field 3 of a panorama project
};
// A photo shows the aperture with one decimal and writes missing values as f/0.0 and 0. A panorama
// rounds it, so 56/10 gives f/6 and 28/10 gives f/3, and leaves missing values out. Times below a
// second are reduced to 1/n, as 10/2000 to 1/200. The bias loses its fraction, so -2/3 becomes 0.
// Without a time above zero both texts are empty.
const ExposureCase kExposures[] = {
    {"All", "1/125", "8/1", "0/1", "1/125s,f/8.0,0", "1/125s,f/8,0"},
    {"FractionalApertureNegativeBias", "10/2000", "56/10", "-1/1", "1/200s,f/5.6,-1",
     "1/200s,f/6,-1"},
    {"BiasReadAsWholeNumber", "1/60", "28/10", "-2/3", "1/60s,f/2.8,0", "1/60s,f/3,0"},
    {"NoApertureNorBias", "1/30", "", "", "1/30s,f/0.0,0", "1/30s,"},
    {"NoTime", "", "8/1", "0/1", "", ""},
    {"ZeroTime", "0/1", "8/1", "0/1", "", ""},
    {"HalfASecond", "1/2", "16/1", "0/1", "1/2s,f/16.0,0", "1/2s,f/16,0"},
    {"LongExposureInSeconds", "2/1", "11/1", "0/1", "2s,f/11.0,0", "2s,f/11,0"},
    {"ThirtySeconds", "30/1", "22/1", "1/1", "30s,f/22.0,1", "30s,f/22,1"},
};
class ExposureText : public ::testing::TestWithParam<ExposureCase> {};
TEST_P(ExposureText, PhotoAndPanorama) {
  const ExposureCase& c = GetParam();
  // Both texts come from the same values read once, so a difference between them is due to the
  // formatting alone.
  const ExposureData exposure = velquin::ReadExposureData(Exposure(c.time, c.aperture, c.bias));
  EXPECT_EQ(Utf8(velquin::PhotoExposureStatus(exposure)), c.photo);
  EXPECT_EQ(Utf8(velquin::PanoramaExposureStatus(exposure)), c.panorama);
}
INSTANTIATE_TEST_SUITE_P(All, ExposureText, ::testing::ValuesIn(kExposures),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(StatusTexts, TheStitchedPanoramaIsUnnamedWith24Bits) {
  vqSetStatusBarTextEvent status;
  // With no project name passed, the panorama goes by "unnamed1".
  velquin::FillStitchPanoramaStatus(8000, 4000, status);
  EXPECT_EQ(status.Texts[1], "unnamed1");
  EXPECT_EQ(Utf8(status.Texts[2]), std::string("8000 ") + kTimes + " 4000 " + kTimes + " 24b");
  EXPECT_EQ(status.Texts[3], "");
  EXPECT_TRUE(status.Keeps(4));

  // A saved or opened project goes by its file's name.
  vqSetStatusBarTextEvent named;
  velquin::FillStitchPanoramaStatus(8000, 4000, named, wxString::FromUTF8("Saumarkt été.vq"));
  EXPECT_EQ(Utf8(named.Texts[1]), "Saumarkt \xc3\xa9t\xc3\xa9.vq");
  // The name changes field 1 and nothing else.
  EXPECT_EQ(named.Texts[2], status.Texts[2]);
}

TEST(StatusTexts, AnImportedPanoramaNamesItsFileAndCountsItsBands) {
  velquin::PanoramaFileStatus pano;
  pano.path = wxString::FromUTF8("/panos/Plage d'été.tif");
  pano.width = 10000;
  pano.height = 5000;
  pano.bits_per_sample = 16;
  pano.bands = 4;
  // The bias is missing on purpose: the comma after the aperture stays, which gives the trailing
  // comma in "1/250s,f/11,". Four bands of 16 bits make the 64b.
  pano.exif = Exposure("1/250", "11/1", "");
  vqSetStatusBarTextEvent status;
  velquin::FillPanoramaProjectStatus(pano, status);
  EXPECT_EQ(Utf8(status.Texts[1]), "Plage d'\xc3\xa9t\xc3\xa9.tif");
  EXPECT_EQ(Utf8(status.Texts[2]), std::string("10000 ") + kTimes + " 5000 " + kTimes + " 64b");
  EXPECT_EQ(Utf8(status.Texts[3]), "1/250s,f/11,");
  EXPECT_TRUE(status.Keeps(4));
}

TEST(StatusTexts, TheStitchDocumentsAnswer) {
  VQ::Test::TempDir dir;
  // A grey PNG: 1 band of 8 bits.
  const std::string grey = dir.file("grey.png");
  vigra::BImage pixels(40, 30);
  pixels.init(128);
  vigra::exportImage(srcImageRange(pixels), vigra::ImageExportInfo(grey.c_str()));
  ASSERT_EQ(velquin::PhotoFileBands(grey), 1);
  // A file that cannot be read counts as three bands, which is where the 24b of the missing photo
  // in the table below comes from.
  EXPECT_EQ(velquin::PhotoFileBands(dir.file("missing.jpg")), 3) << "as the pool's pictures";

  DataModel model;
  // Becomes index 0 and the grey photo index 1, which the table's index column relies on.
  model.AppendImage(Photo(dir.file("missing.jpg"), 1, ExifList()));
  SourceImage small = Photo(grey, 1, ExifList());
  // The size shown comes from the record and not from the file, as the missing photo's 4000 x 3000
  // shows, so it is set to the real 40 x 30 here.
  small.Rect = ImageRect{0, 0, 40, 30};
  model.AppendImage(small);

  struct Case {
    const char* name;
    int sender, index;
    bool has_pano;
    const char* field1;
    const char* size;  // field 2 without the multiplication signs
  };
  // Sender 0 asks for the photo at the index and sender 1 for the panorama. With two photos in the
  // model, -1 and 2 lie just outside the list. The panorama flag is set in those rows to show that
  // it does not stand in for a missing photo.
  const Case cases[] = {
      {"Photo", 0, 1, false, "grey.png", "40 30 8b"},
      {"UnreadablePhotoFile", 0, 0, false, "missing.jpg", "4000 3000 24b"},
      {"NoPhoto", 0, -1, true, "", ""},
      {"PastTheList", 0, 2, true, "", ""},
      {"Panorama", 1, -1, true, "unnamed1", "8000 4000 24b"},
      {"NoPanorama", 1, -1, false, "", ""},
      {"OtherSender", 5, 0, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vqUpdateImageStatusBarEvent event(c.sender);
    event.Index = c.index;
    velquin::FillStitchDocumentStatus(event, model, c.has_pano, 8000, 4000);
    EXPECT_EQ(Utf8(event.Status.Texts[1]), c.field1);
    wxString size = event.Status.Texts[2];
    // Takes out each sign with the space after it, so "40 × 30 × 8b" becomes "40 30 8b".
    size.Replace(wxString(wxUniChar(0x00D7)) + " ", "");
    EXPECT_EQ(Utf8(size), c.size);
    // An empty expected name marks a request that stays unanswered. Field 4 must then be cleared
    // too, not kept as in a filled status.
    const bool filled = *c.field1 != 0;
    EXPECT_EQ(event.Status.Keeps(4), filled);
    if (!filled) {
      for (const wxString& text : event.Status.Texts) EXPECT_EQ(text, "") << "every field clears";
    }
  }
}

}  // namespace
