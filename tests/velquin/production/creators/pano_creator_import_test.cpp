// The import creator on raw panorama caches written by the test: the check table, crops and
// faces outside the picture, where the edit list applies, the depth conversion, the one-layer
// PSD, the faces' progress, tiles of a cylinder, and clones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <vigra/error.hxx>
#include <vigra/impex.hxx>
#include <wx/image.h>

#include "scubicsphere/raw_cache.h"
#include "support/temp_dir.h"
#include "tests/psd_encoder/psd_reader.h"
#include "tests/velquin/production/production_fixtures.h"
#include "velquin/production/creators/pano_creator_import.h"

namespace {

using ProductionTest::FileExists;
using ProductionTest::RecordingControl;
using ProductionTest::Spec;

template <class T>
using Image = vigra::CachedFileImage<vigra::RGBValue<T>>;

// A raw cache of w x h pixels of one value per channel (the red channel's rises along x).
template <class T>
std::string WriteCache(const std::string& folder, const std::string& name, int w, int h, T value) {
  Image<T> image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.PixelRef(x, y) = vigra::RGBValue<T>(value, value, value);
  const std::string path = folder + "/" + name;
  WriteRawImageFile(image, wxString::FromUTF8(path));
  return path;
}

vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> Read8(const std::string& path) {
  vigra::ImageImportInfo info(path.c_str());
  vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> image(info.width(), info.height());
  vigra::importImage(info, vigra::destImage(image));
  return image;
}

class ImportCreatorTest : public ::testing::Test {
 protected:
  std::string Message(const std::function<void()>& call) {
    try {
      call();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  VQ::Test::TempDir files;
  VQ::Test::OutputDir out{"import_creator"};
};

// (S, D, T, t) through the four operations: each check text, in the order of the checks.
TEST_F(ImportCreatorTest, CheckTable) {
  struct Case {
    const char* operation;
    int S, D, T, t;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"pano", 12, 8, 0, 0, "src pano bit error"},
      {"faces", 8, 10, 0, 1, "dest pano bit error"},
      {"pano", 8, 16, 0, 0, "dest pano bit should no more than src pano bit"},
      {"pano", 8, 8, 2, 0, "operation is not support"},
      {"layers", 8, 8, 0, 2, "operation is not support"},
      {"faces", 8, 8, 2, 1, "operation is not support"},
      {"faces", 8, 8, 3, 1, "operation is not support"},
      {"tiles", 8, 8, 3, 1, "pano type error"},
      {"faces", 32, 32, 0, 1, "not support"},
      {"pano", 32, 8, 0, 0, "not support"},
      {"layers", 32, 8, 1, 1, "not support"},
      {"tiles", 16, 32, 0, 1, "dest pano bit should no more than src pano bit"},
  };
  for (const Case& c : cases) {
    velquin::PanoCreatorImportImp creator(wxString::FromUTF8(files.path() + "/none.raw"), c.S,
                                          600, 100, c.T, 360, {});
    const velquin::PanoOutputSpec spec = Spec(c.t, 600, 100);
    const wxString path = wxString::FromUTF8(out.file("never.tif"));
    wxArrayString faces;
    for (int i = 0; i < 6; ++i) faces.Add(path);
    int32_t edges[2] = {0, 0};
    const std::string op = c.operation;
    const std::string got = Message([&] {
      if (op == "pano")
        creator.CreatePano(path, "NONE", spec, edges, c.D, 72, wxNullImage, wxNullImage, 0, 0);
      else if (op == "layers")
        creator.CreateLayers(path, spec, edges, c.D, wxNullImage, wxNullImage, 0, 0);
      else if (op == "faces")
        creator.CreateCubeFaces(faces, "NONE", spec, c.D, 72, wxNullImage, wxNullImage, 0, 0);
      else
        creator.CreateMultiResolution(wxString::FromUTF8(out.file("tiles")), "JPEG QUALITY=80",
                                      spec, c.D, wxNullImage, wxNullImage, 0, 0);
    });
    EXPECT_EQ(got, c.message) << op << " S" << c.S << " D" << c.D << " T" << c.T << " t" << c.t;
    EXPECT_FALSE(FileExists(out.file("never.tif")));
  }
}

// The edit list (here twice the exposure) goes with a sphere source, and with a cube strip only
// once it has become a sphere; a cube written as a cube keeps its pixels.
TEST_F(ImportCreatorTest, EditsFollowTheSphere) {
  const std::vector<VeroDediOperation> edits = {MakeExposureOperation(2.0)};
  const std::string cube = WriteCache<vigra::UInt8>(files.path(), "cube.raw", 360, 60, 60);
  const std::string sphere = WriteCache<vigra::UInt8>(files.path(), "sphere.raw", 200, 100, 60);
  struct Case {
    std::string source;
    int w, h, T, t, outW, outH;
    int value;
  };
  const std::vector<Case> cases = {{cube, 360, 60, 1, 1, 360, 60, 60},
                                   {cube, 360, 60, 1, 0, 200, 100, 120},
                                   {sphere, 200, 100, 0, 0, 200, 100, 120},
                                   {sphere, 200, 100, 0, 0, 100, 50, 120},
                                   {sphere, 200, 100, 0, 1, 240, 40, 120}};
  for (const Case& c : cases) {
    velquin::PanoCreatorImportImp creator(wxString::FromUTF8(c.source), 8, c.w, c.h, c.T, 360,
                                          edits);
    const std::string path = out.file("edited.tif");
    int32_t edges[2] = {0, 0};
    creator.CreatePano(wxString::FromUTF8(path), "NONE", Spec(c.t, c.outW, c.outH), edges, 8, 72,
                       wxNullImage, wxNullImage, 0, 0);
    const auto image = Read8(path);
    ASSERT_EQ(image.width(), c.outW);
    ASSERT_EQ(image.height(), c.outH);
    const auto centre = image(c.outW / 2, c.outH / 2);
    EXPECT_NEAR(centre.red(), c.value, 1) << "T" << c.T << " -> t" << c.t;
  }
}

// A crop rectangle one pixel beyond the picture is the range error and writes nothing; the
// whole picture is exported whole.
TEST_F(ImportCreatorTest, CropOutsideThePicture) {
  const std::string source = WriteCache<vigra::UInt8>(files.path(), "s.raw", 200, 100, 90);
  velquin::PanoCreatorImportImp creator(wxString::FromUTF8(source), 8, 200, 100, 0, 360, {});
  velquin::PanoOutputSpec spec = Spec(0, 200, 100);
  spec.cropX = 1;
  int32_t edges[2] = {0, 0};
  const std::string path = out.file("crop.tif");
  const std::string message = Message([&] {
    creator.CreatePano(wxString::FromUTF8(path), "NONE", spec, edges, 8, 72, wxNullImage,
                       wxNullImage, 0, 0);
  });
  EXPECT_NE(message.find("srcImageRange(): ROI rectangle outside image."), std::string::npos)
      << message;
  EXPECT_FALSE(FileExists(path));
  spec.cropX = 0;
  creator.CreatePano(wxString::FromUTF8(path), "NONE", spec, edges, 8, 72, wxNullImage,
                     wxNullImage, 0, 0);
  EXPECT_EQ(Read8(path).width(), 200);
}

// A 16-bit cache written at 8 bits goes through the depth conversion (the high byte), not a
// stretch of its narrow range over 0..255.
TEST_F(ImportCreatorTest, SixteenBitsBecomeEightByConversion) {
  const std::string source =
      WriteCache<vigra::UInt16>(files.path(), "wide.raw", 200, 100, 100 * 256);
  velquin::PanoCreatorImportImp creator(wxString::FromUTF8(source), 16, 200, 100, 0, 360, {});
  const std::string path = out.file("narrow.png");
  int32_t edges[2] = {0, 0};
  creator.CreatePano(wxString::FromUTF8(path), "", Spec(0, 200, 100), edges, 8, 72, wxNullImage,
                     wxNullImage, 0, 0);
  const auto image = Read8(path);
  EXPECT_EQ(image(10, 10).red(), 100);
  EXPECT_EQ(image(199, 99).green(), 100);
}

// The faces of a sphere: six files of F x F in the order given, progress 5, 35, 45, then nine
// more per face up to 99.
TEST_F(ImportCreatorTest, CubeFacesAndTheirProgress) {
  const std::string source = WriteCache<vigra::UInt8>(files.path(), "s.raw", 200, 100, 70);
  velquin::PanoCreatorImportImp creator(wxString::FromUTF8(source), 8, 200, 100, 0, 360, {});
  RecordingControl progress;
  creator.progress = &progress;
  wxArrayString paths;
  for (const char* face : {"front", "right", "back", "left", "top", "bottom"})
    paths.Add(wxString::FromUTF8(out.file(std::string("f_") + face + ".tif")));
  creator.CreateCubeFaces(paths, "NONE", Spec(1, 240, 40), 8, 72, wxNullImage, wxNullImage, 0,
                          0);
  EXPECT_EQ(progress.percents, (std::vector<int>{5, 35, 45, 54, 63, 72, 81, 90, 99}));
  for (const wxString& p : paths) {
    const auto face = Read8(p.utf8_string());
    EXPECT_EQ(face.width(), 40);
    EXPECT_EQ(face.height(), 40);
    EXPECT_NEAR(face(20, 20).red(), 70, 1);
  }
  progress.cancel = true;
  progress.percents.clear();
  EXPECT_EQ(Message([&] {
              creator.CreateCubeFaces(paths, "NONE", Spec(1, 240, 40), 8, 72, wxNullImage,
                                      wxNullImage, 0, 0);
            }),
            "Canceled");
  EXPECT_EQ(progress.percents, std::vector<int>{5});
}

// The PSD holds one fully opaque layer "layer1" of the converted picture, its pixels those of
// the source; a clone writes it after its original is gone.
TEST_F(ImportCreatorTest, OneLayerPsdFromAClone) {
  const std::string source = WriteCache<vigra::UInt8>(files.path(), "c.raw", 360, 60, 33);
  auto original = std::make_unique<velquin::PanoCreatorImportImp>(wxString::FromUTF8(source), 8,
                                                                  360, 60, 1, 360,
                                                                  std::vector<VeroDediOperation>{});
  std::unique_ptr<velquin::PanoCreator> clone(original->Clone());
  original.reset();
  RecordingControl progress;
  clone->progress = &progress;
  const std::string path = out.file("one.psd");
  int32_t edges[2] = {0, 0};
  clone->CreateLayers(wxString::FromUTF8(path), Spec(1, 360, 60), edges, 8, wxNullImage,
                      wxNullImage, 0, 0);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const PsdTest::File f = PsdTest::Reader(bytes).Read();
  EXPECT_EQ(f.width, 360);
  EXPECT_EQ(f.height, 60);
  ASSERT_EQ(f.layers.size(), 1u);
  EXPECT_EQ(f.layers[0].name, "layer1");
  ASSERT_EQ(f.layers[0].channels.size(), 4u);
  EXPECT_EQ(f.layers[0].channels[0].pixels, std::vector<unsigned char>(360 * 60, 33));
  EXPECT_EQ(f.layers[0].channels[3].id, -1);
  EXPECT_EQ(f.layers[0].channels[3].pixels, std::vector<unsigned char>(360 * 60, 255));
  EXPECT_EQ(progress.percents, (std::vector<int>{85, 100}));
}

// A cylinder becomes tiles (its sphere output is refused by CreatePano): the folder holds the
// preview.
TEST_F(ImportCreatorTest, CylinderTiles) {
  const std::string source = WriteCache<vigra::UInt8>(files.path(), "cyl.raw", 400, 100, 50);
  velquin::PanoCreatorImportImp creator(wxString::FromUTF8(source), 8, 400, 100, 2, 360, {});
  const std::string folder = out.file("tiles");
  std::filesystem::create_directories(folder);
  RecordingControl progress;
  creator.progress = &progress;
  creator.CreateMultiResolution(wxString::FromUTF8(folder), "JPEG QUALITY=80", Spec(2, 400, 100),
                                8, wxNullImage, wxNullImage, 0, 0);
  EXPECT_TRUE(FileExists(folder + "/preview.jpg"));
  ASSERT_FALSE(progress.percents.empty());
  EXPECT_EQ(progress.percents.front(), 10);
  int32_t edges[2] = {0, 0};
  EXPECT_EQ(Message([&] {
              creator.CreatePano(wxString::FromUTF8(out.file("cyl.tif")), "NONE",
                                 Spec(0, 400, 200), edges, 8, 72, wxNullImage, wxNullImage, 0, 0);
            }),
            "operation is not support");
}

}  // namespace
