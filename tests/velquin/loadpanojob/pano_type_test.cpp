// The type of an imported panorama: the photo-sphere projection text, exact and
// case-sensitive, before the preview's shape; and the XMP of files with and without it.
#include <gtest/gtest.h>

#include <string>

#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>

#include <exiv2/image.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include "support/temp_dir.h"
#include "velquin/loadpanojob/pano_type.h"

namespace {

// One row of the table. A null projection leaves the XMP without the key, so the width and height
// alone decide the expected type.
struct TypeCase {
  const char* name;
  const char* projection;  // null: no key
  int w, h;
  int type;
};
// Shape counts only without the text: 7092 / 1182 is exactly 6 and gives 1, yet 6000 x 1000 with
// "Cubic" gives 2, because any unrecognised text ends in 2.
const TypeCase kTypes[] = {
    {"TwoToOneIsSpherical", nullptr, 4096, 2048, 0},
    {"SixToOneIsCube", nullptr, 7092, 1182, 1},
    {"ThreeToOneIsCylindrical", nullptr, 3000, 1000, 2},
    {"CapitalCubicIsNotCube", "Cubic", 6000, 1000, 2},
    {"LittlePlanetTextWinsOverShape", "littleplanet", 4000, 2000, 3},
    {"EquirectangularText", "equirectangular", 3000, 1000, 0},
    {"CubicText", "cubic", 4000, 2000, 1},
    {"OtherText", "cylindrical", 4000, 2000, 2},
    {"EmptyPreview", nullptr, 0, 0, 2},
};
class PanoType : public ::testing::TestWithParam<TypeCase> {};
TEST_P(PanoType, Table) {
  const TypeCase& c = GetParam();
  Exiv2::XmpParser::initialize();
  Exiv2::XmpData xmp;
  // Indexing XmpData inserts the key, so a null projection must skip the whole statement for the
  // key to stay absent.
  if (c.projection) xmp["Xmp.GPano.ProjectionType"] = c.projection;
  EXPECT_EQ(velquin::ImportedPanoType(xmp, c.w, c.h), c.type);
}
INSTANTIATE_TEST_SUITE_P(All, PanoType, ::testing::ValuesIn(kTypes),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ReadFileXmp, GivesTheFilesXmpAndNothingForOthers) {
  VQ::Test::TempDir dir;
  const std::string file = dir.file("p.jpg");
  // 8 x 4 is a 2:1 shape, which would give type 0 on its own; the 3 expected below can therefore
  // come only from the text read back from the file.
  vigra::BasicImage<vigra::RGBValue<unsigned char>> img(8, 4);
  vigra::exportImage(vigra::srcImageRange(img), vigra::ImageExportInfo(file.c_str()));
  EXPECT_TRUE(velquin::ReadFileXmp(wxString::FromUTF8(file)).empty());
  {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file);
    Exiv2::XmpData xmp;
    xmp["Xmp.GPano.ProjectionType"] = "littleplanet";
    image->setXmpData(xmp);
    image->writeMetadata();
  }
  const Exiv2::XmpData xmp = velquin::ReadFileXmp(wxString::FromUTF8(file));
  EXPECT_EQ(velquin::ImportedPanoType(xmp, 8, 4), 3);
  // A path that can't be opened, or an empty one, yields empty XMP instead of an exception.
  EXPECT_TRUE(velquin::ReadFileXmp(wxString::FromUTF8(dir.file("missing.jpg"))).empty());
  EXPECT_TRUE(velquin::ReadFileXmp("").empty());
}

}  // namespace
