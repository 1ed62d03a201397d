// The cube outputs of the render entry: six face files in path order, each the matching
// columns of the rendered strip; the multi-resolution tile folder of a sphere, cylinder and
// cube strip with its progress windows and logos; and the requests refused before any render.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <vigra/impex.hxx>

#include "support/temp_dir.h"
#include "tests/velquin/production/production_fixtures.h"
#include "velquin/production/export/project_pano.h"

namespace {

using ProductionTest::RecordingControl;
using ProductionTest::Rgb8;
using ProductionTest::RunTool;
using ProductionTest::ScenePhotos;
using ProductionTest::Spec;
using velquin::PanoOutputSpec;
using velquin::ProjectPano;

const char* const kFaceNames[] = {"front", "right", "back", "left", "top", "bottom"};

int FileCount(const std::string& folder) {
  if (!std::filesystem::is_directory(folder)) return 0;
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                        std::filesystem::directory_iterator()));
}

vigra::BasicImage<Rgb8> ReadRgb(const std::string& path) {
  const vigra::ImageImportInfo info(path.c_str());
  vigra::BasicImage<Rgb8> image(info.width(), info.height());
  vigra::importImage(info, vigra::destImage(image));
  return image;
}

wxImage RedLogo() {
  wxImage logo(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) logo.SetRGB(x, y, 250, 10, 10);
  return logo;
}

class CubeOutputTest : public ProductionTest::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    scene.AddSphere(files.path(), 300, 225);
  }
  std::string Faces(const PanoOutputSpec& spec, const wxArrayString& paths, int bits,
                    RecordingControl* control = nullptr, const wxImage& zenith = wxNullImage) {
    CommParam comm;
    try {
      ProjectPano::MakeCubeFaces(scene.images, scene.params, scene.shifts, {}, {}, comm, spec,
                                 scene.Optimizer(), paths, "NONE", bits, 300.0f, zenith,
                                 wxNullImage, 20, 0, control);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  std::string Tiles(const PanoOutputSpec& spec, const std::string& folder, int bits,
                    RecordingControl* control = nullptr, const wxImage& zenith = wxNullImage,
                    const wxImage& nadir = wxNullImage) {
    CommParam comm;
    try {
      ProjectPano::MakeMultiResolution(scene.images, scene.params, scene.shifts, {}, {}, comm,
                                       spec, scene.Optimizer(), wxString::FromUTF8(folder), "JPEG QUALITY=90",
                                       bits, zenith, nadir, 20, 20, control);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  wxArrayString FacePaths(const std::string& prefix) const {
    wxArrayString paths;
    for (const char* name : kFaceNames)
      paths.Add(wxString::FromUTF8(out.file(prefix + "_" + name + ".tif")));
    return paths;
  }
  VQ::Test::OutputDir out{"cube_output"};
  ScenePhotos scene;
};

// The type is checked before the size and both before the render: nothing is reported and no
// file is written.
TEST_F(CubeOutputTest, RefusedRequestsRenderNothing) {
  RecordingControl control;
  EXPECT_EQ(Faces(Spec(0, 1024, 512), FacePaths("sphere"), 8, &control), "pano type error");
  EXPECT_EQ(Faces(Spec(1, 114, 19), FacePaths("small"), 8, &control),
            "each side of the panorama must be greater than (or equal to) 20");
  EXPECT_EQ(Faces(Spec(1, 120, 20), FacePaths("deep"), 32, &control),
            "32 bit is not support now");
  EXPECT_EQ(Faces(Spec(1, 120, 20), FacePaths("odd"), 12, &control), "bit error");
  EXPECT_EQ(Tiles(Spec(0, 19, 400), out.file("small_tiles"), 8, &control),
            "each side of the panorama must be greater than (or equal to) 20");
  EXPECT_EQ(Tiles(Spec(0, 400, 200), out.file("deep_tiles"), 32, &control),
            "32 bit is not support now");
  EXPECT_TRUE(control.percents.empty());
  EXPECT_EQ(FileCount(out.path()), 0);
}

// Six 1024 x 1024 faces, face k in path k: the columns k F .. (k + 1) F - 1 of the strip the
// same render writes as one file; the zenith logo sits in the middle of the top face.
TEST_F(CubeOutputTest, SixFacesInPathOrder) {
  const PanoOutputSpec spec = Spec(1, 6144, 1024);
  CommParam comm;
  double hfov = 0;
  ProjectPano::MakePano(scene.images, scene.params, scene.shifts, {}, {}, comm, spec,
                        scene.Optimizer(), wxString::FromUTF8(out.file("strip.tif")), "NONE", 8,
                        300.0f, &hfov, nullptr, wxNullImage, wxNullImage, 0, 0, nullptr);
  const vigra::BasicImage<Rgb8> strip = ReadRgb(out.file("strip.tif"));
  ASSERT_EQ(strip.size(), vigra::Size2D(6144, 1024));
  ASSERT_EQ(Faces(spec, FacePaths("cube"), 8), "");
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(kFaceNames[k]);
    const std::string path = out.file(std::string("cube_") + kFaceNames[k] + ".tif");
    EXPECT_EQ(RunTool({"identify", "-format", "%w %h %z", path}), "1024 1024 8");
    const vigra::BasicImage<Rgb8> face = ReadRgb(path);
    ASSERT_EQ(face.size(), vigra::Size2D(1024, 1024));
    long differing = 0;
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024; ++x) differing += face(x, y) != strip(k * 1024 + x, y);
    EXPECT_EQ(differing, 0);
  }
  ASSERT_EQ(Faces(spec, FacePaths("logo"), 16, nullptr, RedLogo()), "");
  EXPECT_EQ(RunTool({"identify", "-format", "%w %h %z", out.file("logo_top.tif")}),
            "1024 1024 16");
  const vigra::BasicImage<Rgb8> top = ReadRgb(out.file("logo_top.tif"));
  EXPECT_GT(top(512, 512)[0], 240);
  EXPECT_LT(top(512, 512)[1], 20);
}

// Every tile file of a one-level pyramid and the preview, read back by identify.
void ExpectOneLevelFolder(const std::string& folder) {
  EXPECT_EQ(FileCount(folder), 7);
  for (int k = 0; k < 6; ++k) {
    const std::string tile = folder + "/0_" + std::to_string(k) + "_0_0.jpg";
    EXPECT_EQ(RunTool({"identify", "-format", "%m %w %h %z", tile}), "JPEG 512 512 8") << tile;
  }
  EXPECT_EQ(RunTool({"identify", "-format", "%m %w %h", folder + "/preview.jpg"}),
            "JPEG 1536 256");
}

// A sphere with two logos and a window of (0, 100): the render within (0, 35), the conversion
// (35, 45), the logos 47 and 49, the tiles (49, 100), and the window given back.
TEST_F(CubeOutputTest, SphereTilesWithProgressWindowsAndLogos) {
  RecordingControl control;
  const std::string folder = out.file("sphere_tiles");
  ASSERT_EQ(Tiles(Spec(0, 1200, 600), folder, 8, &control, RedLogo(), RedLogo()), "");
  ExpectOneLevelFolder(folder);
  const auto& r = control.ranges;
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.front(), std::make_pair(0, 35));
  EXPECT_EQ(r.back(), std::make_pair(0, 100));
  const auto conversion = std::find(r.begin(), r.end(), std::make_pair(35, 45));
  const auto tiles = std::find(r.begin(), r.end(), std::make_pair(49, 100));
  ASSERT_NE(conversion, r.end());
  ASSERT_NE(tiles, r.end());
  EXPECT_LT(conversion, tiles);
  for (auto it = r.begin(); it != conversion; ++it) {
    if (*it == std::make_pair(0, 100)) continue;  // the window given back after the render
    EXPECT_GE(it->first, 0);
    EXPECT_LE(it->second, 35) << "a render window outside the render's share";
  }
  const auto& p = control.percents;
  const int logos[] = {47, 49};  // after the conversion's own reports
  EXPECT_NE(std::search(p.begin(), p.end(), std::begin(logos), std::end(logos)), p.end());
  EXPECT_EQ(p.back(), 99) << "the tiler reports faces up to 99";
  const vigra::BasicImage<Rgb8> top = ReadRgb(folder + "/0_4_0_0.jpg");
  EXPECT_GT(top(256, 256)[0], 200);
  EXPECT_LT(top(256, 256)[1], 60);
  const vigra::BasicImage<Rgb8> bottom = ReadRgb(folder + "/0_5_0_0.jpg");
  EXPECT_GT(bottom(256, 256)[0], 200);
}

// A cube strip needs no conversion: without logos the tiles take (35, 100). A 16-bit strip
// gives 8-bit tiles.
TEST_F(CubeOutputTest, CubeStripAndCylinderTiles) {
  RecordingControl cube;
  const std::string cubeFolder = out.file("cube_tiles");
  ASSERT_EQ(Tiles(Spec(1, 2400, 400), cubeFolder, 16, &cube), "");
  ExpectOneLevelFolder(cubeFolder);
  EXPECT_NE(std::find(cube.ranges.begin(), cube.ranges.end(), std::make_pair(35, 100)),
            cube.ranges.end());
  EXPECT_EQ(std::find(cube.ranges.begin(), cube.ranges.end(), std::make_pair(35, 45)),
            cube.ranges.end());
  const vigra::BasicImage<Rgb8> front = ReadRgb(cubeFolder + "/0_0_0_0.jpg");
  EXPECT_GT(front(256, 256)[0] + front(256, 256)[1] + front(256, 256)[2], 30)
      << "16-bit samples reduced to 8 bits, not to black";

  RecordingControl cylinder;
  const std::string cylinderFolder = out.file("cylinder_tiles");
  ASSERT_EQ(Tiles(Spec(2, 1200, 600), cylinderFolder, 8, &cylinder), "");
  ExpectOneLevelFolder(cylinderFolder);
  EXPECT_NE(std::find(cylinder.ranges.begin(), cylinder.ranges.end(), std::make_pair(35, 45)),
            cylinder.ranges.end());
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A published scene from one render: the single image is the file MakePano writes and the
// tiles are the folder MakeMultiResolution writes, byte for byte, for a sphere with its logos
// and for a cube strip; the render runs once.
TEST_F(CubeOutputTest, ASceneFromOneRenderIsTheImageAndTheTilesOfTwo) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    const PanoOutputSpec spec = type == 0 ? Spec(0, 1200, 600) : Spec(1, 2400, 400);
    const std::string name = "scene" + std::to_string(type);
    const wxString quality = "JPEG QUALITY=90";
    CommParam comm;
    double hfov = 0;
    ProjectPano::MakePano(scene.images, scene.params, scene.shifts, {}, {}, comm, spec,
                          scene.Optimizer(), wxString::FromUTF8(out.file(name + "_alone.jpg")),
                          quality, 8, 300.0f, &hfov, nullptr, RedLogo(), RedLogo(), 20, 20,
                          nullptr);
    RecordingControl alone;
    ASSERT_EQ(Tiles(spec, out.file(name + "_alone"), 8, &alone, RedLogo(), RedLogo()), "");
    const auto renderWindow = std::make_pair(0, 35);
    const long oneRender = std::count(alone.ranges.begin(), alone.ranges.end(), renderWindow);

    RecordingControl control;
    const std::string tiles = out.file(name + "_tiles");
    ProjectPano::MakeScene(scene.images, scene.params, scene.shifts, {}, {}, comm, spec,
                           scene.Optimizer(), wxString::FromUTF8(out.file(name + ".jpg")),
                           wxString::FromUTF8(tiles), quality, 8, 300.0f, RedLogo(), RedLogo(),
                           20, 20, &control);
    EXPECT_EQ(std::count(control.ranges.begin(), control.ranges.end(), renderWindow), oneRender)
        << "one render";
    const std::string image = FileBytes(out.file(name + ".jpg"));
    EXPECT_FALSE(image.empty());
    EXPECT_TRUE(image == FileBytes(out.file(name + "_alone.jpg"))) << "the single image";
    ExpectOneLevelFolder(tiles);
    for (const auto& entry : std::filesystem::directory_iterator(out.file(name + "_alone"))) {
      const std::string file = entry.path().filename().string();
      EXPECT_TRUE(FileBytes(entry.path().string()) == FileBytes(tiles + "/" + file)) << file;
    }
  }
}

// A little planet is rendered first, then refused; no tile is written.
TEST_F(CubeOutputTest, LittlePlanetRendersThenThrows) {
  RecordingControl control;
  const std::string folder = out.file("planet_tiles");
  EXPECT_EQ(Tiles(Spec(3, 400, 400), folder, 8, &control), "pano type error");
  EXPECT_FALSE(control.percents.empty()) << "the render ran";
  EXPECT_EQ(FileCount(folder), 0);
  EXPECT_EQ(control.ranges.back(), std::make_pair(0, 100));
}

}  // namespace
