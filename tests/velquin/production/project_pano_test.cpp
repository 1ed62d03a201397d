// The render and export entry: checks before anything is set up, bands, depths and
// compressions of the written files (read back by tiffinfo and identify), files that appear
// whole or not at all, logos, and a stitched scene sphere against its scene.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "cached_file_image/cfimage_manager.h"
#include "platform/memory.h"
#include "platform/tempdir.h"
#include "production_fixtures.h"
#include "support/temp_dir.h"
#include "velquin/production/run/cache_file_init.h"
#include "velquin/production/export/project_pano.h"

namespace {

using ProductionTest::RunTool;
using ProductionTest::ScenePhotos;
using ProductionTest::Spec;
using ProductionTest::TiffField;
using velquin::PanoOutputSpec;
using velquin::ProjectPano;

int FileCount(const std::string& folder) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                        std::filesystem::directory_iterator()));
}

class ProjectPanoTest : public ProductionTest::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    scene.Add(files.path(), -40, 0, 100, 200, 150);
    scene.Add(files.path(), 40, 0, 100, 200, 150);
  }
  std::string Pano(const std::string& path, const PanoOutputSpec& spec, const char* compression,
                   int bits, const wxImage& zenith = wxNullImage, int angle = 0) {
    CommParam comm;
    double hfov = 0;
    int32_t crop[2] = {0, 0};
    try {
      ProjectPano::MakePano(scene.images, scene.params, scene.shifts, {}, {}, comm, spec,
                            scene.Optimizer(), wxString::FromUTF8(path), compression, bits, 300.0f,
                            &hfov, crop, zenith, wxNullImage, angle, 0, nullptr);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  std::string PanoWithAlpha(const std::string& path, const PanoOutputSpec& spec,
                            const char* compression, int bits) {
    CommParam comm;
    try {
      ProjectPano::MakePanoWithAlpha(scene.images, scene.params, scene.shifts, {}, {}, comm, spec,
                                     scene.Optimizer(), wxString::FromUTF8(path), compression,
                                     bits, 300.0f, nullptr);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  VQ::Test::OutputDir out{"project_pano"};
  ScenePhotos scene;
};

// A side below 20 and a depth other than 8 or 16 are refused before the cached-image pool is
// set up (the budget stays as it was) and before any file exists.
TEST_F(ProjectPanoTest, SizeAndDepthErrorsComeBeforeAnySetUp) {
  const VQ::Test::BudgetScope budget(CFImageManager::kDefaultBudget);
  const VQ::Test::MemoryFigures memory(8ull << 30, 8ull << 30);
  const std::int64_t before = CFImageManager::Instance().MemoryBudget();
  struct Case {
    int w, h, bits;
    const char* text;
  };
  const char* small = "each side of the panorama must be greater than (or equal to) 20";
  for (const Case& c : {Case{19, 400, 8, small}, Case{800, 19, 8, small},
                        Case{800, 400, 32, "32 bit is not support now"},
                        Case{800, 400, 12, "bit error"}}) {
    const std::string path = out.file("refused.tif");
    EXPECT_EQ(Pano(path, Spec(0, c.w, c.h), "NONE", c.bits), c.text);
    EXPECT_EQ(PanoWithAlpha(path, Spec(0, c.w, c.h), "NONE", c.bits), c.text);
    EXPECT_FALSE(ProductionTest::FileExists(path));
    EXPECT_EQ(CFImageManager::Instance().MemoryBudget(), before);
  }
  // 20 x 20 is accepted (a little planet is square).
  EXPECT_EQ(Pano(out.file("small.tif"), Spec(3, 20, 20), "NONE", 8), "");
  EXPECT_TRUE(ProductionTest::FileExists(out.file("small.tif")));
  EXPECT_EQ(CFImageManager::Instance().MemoryBudget(), std::int64_t(6) << 30);
}

struct TiffCase {
  const char* name;
  const char* compression;
  int bits;
  bool alpha;
  const char* scheme;  // as tiffinfo names it
};
// An unknown compression is refused by the TIFF writer and the file written uncompressed.
const TiffCase kTiffs[] = {
    {"None", "NONE", 8, false, "None"},        {"Lzw", "LZW", 8, false, "LZW"},
    {"Deflate", "DEFLATE", 8, true, "AdobeDeflate"}, {"PackBits", "PACKBITS", 16, true, "PackBits"},
    {"RefusedIsUncompressed", "JPEG", 8, true, "None"},
    {"SixteenNone", "NONE", 16, false, "None"},
};

class ProjectPanoTiff : public ProjectPanoTest, public ::testing::WithParamInterface<TiffCase> {};
// MakePano writes three bands, MakePanoWithAlpha four with the alpha unassociated; the depth,
// the compression and the resolution are the requested ones, and the pixels are the same
// whatever the compression.
TEST_P(ProjectPanoTiff, BandsDepthAndCompression) {
  const TiffCase& c = GetParam();
  const std::string path = out.file(std::string(c.name) + ".tif");
  const std::string error = c.alpha ? PanoWithAlpha(path, Spec(0, 800, 400), c.compression, c.bits)
                                    : Pano(path, Spec(0, 800, 400), c.compression, c.bits);
  ASSERT_EQ(error, "");
  const std::string report = RunTool({"tiffinfo", path});
  EXPECT_EQ(TiffField(report, "Compression Scheme"), c.scheme) << report;
  EXPECT_EQ(TiffField(report, "Samples/Pixel"), c.alpha ? "4" : "3") << report;
  EXPECT_EQ(TiffField(report, "Bits/Sample"), std::to_string(c.bits));
  EXPECT_EQ(TiffField(report, "Resolution"), "300, 300 pixels/inch");
  EXPECT_EQ(TiffField(report, "Extra Samples"), c.alpha ? "1<unassoc-alpha>" : "");
  EXPECT_EQ(RunTool({"identify", "-format", "%w %h %z", path}), "800 400 " + std::to_string(c.bits));

  const std::string plain = out.file(std::string(c.name) + "_plain.tif");
  ASSERT_EQ(c.alpha ? PanoWithAlpha(plain, Spec(0, 800, 400), "NONE", c.bits)
                    : Pano(plain, Spec(0, 800, 400), "NONE", c.bits),
            "");
  EXPECT_EQ(ProductionTest::DifferingPixels(path, plain), "0");
}
INSTANTIATE_TEST_SUITE_P(All, ProjectPanoTiff, ::testing::ValuesIn(kTiffs),
                         [](const auto& i) { return std::string(i.param.name); });

// Other formats follow the extension; four bands where the format has no alpha fail with the
// image library's text, and a failed write leaves the old file and no temporary one.
TEST_F(ProjectPanoTest, OtherFormatsAndFailedWrites) {
  EXPECT_EQ(Pano(out.file("p.png"), Spec(0, 800, 400), "NONE", 8), "");
  EXPECT_EQ(RunTool({"identify", "-format", "%m %w %h %z %A", out.file("p.png")}),
            "PNG 800 400 8 False");
  EXPECT_EQ(PanoWithAlpha(out.file("a.png"), Spec(0, 800, 400), "NONE", 16), "");
  EXPECT_EQ(RunTool({"identify", "-format", "%m %w %h %z %A", out.file("a.png")}),
            "PNG 800 400 16 True");
  EXPECT_EQ(Pano(out.file("p.jpg"), Spec(0, 800, 400), "90", 8), "");
  EXPECT_EQ(RunTool({"identify", "-format", "%m %w %h", out.file("p.jpg")}), "JPEG 800 400");
  EXPECT_EQ(Pano(out.file("p.bmp"), Spec(0, 800, 400), "NONE", 8), "");
  EXPECT_EQ(RunTool({"identify", "-format", "%m %w %h", out.file("p.bmp")}), "BMP3 800 400")
      << "a file size in the header that ImageMagick believes";

  ASSERT_TRUE(VQ::Test::WriteFileText(out.file("keep.jpg"), "old content"));
  const int files = FileCount(out.path());
  const std::string error = PanoWithAlpha(out.file("keep.jpg"), Spec(0, 800, 400), "90", 8);
  EXPECT_NE(error.find("does not support requested number of bands"), std::string::npos) << error;
  EXPECT_EQ(VQ::Test::ReadFileText(out.file("keep.jpg")), "old content");
  EXPECT_EQ(FileCount(out.path()), files) << "no temporary file left";
}

// A folder that cannot be made (a regular file in the path, which stops root too) gives the
// image library's text for a file it cannot open.
TEST_F(ProjectPanoTest, UnwritableTargetGivesTheOpenFailure) {
  ASSERT_TRUE(VQ::Test::WriteFileText(out.file("file"), "x"));
  const std::string error = Pano(out.file("file/pano.tif"), Spec(0, 800, 400), "NONE", 8);
  EXPECT_EQ(error.rfind("\nPrecondition violation!\nUnable to open file '", 0), 0u) << error;
}

// A render whose parameters name no work folder (as the optimiser's defaults do) writes its
// diagnostic files into the run's work folder, not into the process's current folder, from
// which the program may have been started among the user's photos.
TEST_F(ProjectPanoTest, DiagnosticsGoToTheRunFolderNotTheCurrentOne) {
  EXPECT_TRUE(scene.Optimizer().work_folder.empty());
  const std::string run = VQ::Platform::ProgramTempDir();
  ASSERT_FALSE(run.empty());
  const char* names[] = {"RuntimeMemStatus.txt", "blend_info.txt"};
  for (const char* name : names) std::filesystem::remove(run + "/" + name);
  VQ::Test::TempDir current;
  const std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(current.path().c_str()), 0);
  const std::string error = Pano(out.file("here.tif"), Spec(0, 800, 400), "NONE", 8);
  ASSERT_EQ(::chdir(before.c_str()), 0);
  ASSERT_EQ(error, "");
  EXPECT_EQ(FileCount(current.path()), 0);
  for (const char* name : names) {
    EXPECT_TRUE(ProductionTest::FileExists(run + "/" + name)) << name;
    std::filesystem::remove(run + "/" + name);
  }
}

// The scene stitched from six photos covering the sphere matches the scene; the logo covers the
// zenith of the sphere, and a little planet gets none.
TEST_F(ProjectPanoTest, StitchedSceneMatchesTheScene) {
  ScenePhotos sphere;
  const std::string folder = files.file("sphere");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  sphere.AddSphere(folder);
  scene = sphere;
  ASSERT_EQ(PanoWithAlpha(out.file("sphere.tif"), Spec(0, 1000, 500), "LZW", 8), "");
  ASSERT_EQ(Pano(out.file("sphere3.tif"), Spec(0, 1000, 500), "NONE", 8), "");
  const vigra::ImageImportInfo info(out.file("sphere.tif").c_str());
  ASSERT_EQ(info.numBands(), 4);
  vigra::BasicImage<ProductionTest::Rgb8> rgb(1000, 500), three(1000, 500);
  vigra::BasicImage<vigra::UInt8> alpha(1000, 500);
  vigra::importImageAlpha(info, vigra::destImage(rgb), vigra::destImage(alpha));
  vigra::importImage(vigra::ImageImportInfo(out.file("sphere3.tif").c_str()), vigra::destImage(three));
  EXPECT_TRUE(VQ::Test::SameImage(rgb, three)) << "the same render, without the alpha";
  RenderImage8 pano;
  pano.image = VQ::Test::ToCached(rgb);
  pano.alpha = VQ::Test::ToCached(alpha);
  long covered = 0;
  const double psnr = VQ::Test::Exec::ScenePsnr(pano, covered);
  EXPECT_GT(covered, 1000L * 500 * 99 / 100) << "the six photos cover the sphere";
  EXPECT_GE(psnr, 35.0);

  wxImage logo(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) logo.SetRGB(x, y, 250, 10, 10);
  ASSERT_EQ(Pano(out.file("logo.tif"), Spec(0, 1000, 500), "NONE", 8, logo, 20), "");
  vigra::BasicImage<ProductionTest::Rgb8> withLogo(1000, 500);
  vigra::importImage(vigra::ImageImportInfo(out.file("logo.tif").c_str()), vigra::destImage(withLogo));
  EXPECT_EQ(withLogo(500, 10), ProductionTest::Rgb8(250, 10, 10));
  EXPECT_EQ(withLogo(500, 60), three(500, 60)) << "below the band of 20 degrees (56 rows)";
  ASSERT_EQ(Pano(out.file("planet.tif"), Spec(3, 400, 400), "NONE", 8), "");
  ASSERT_EQ(Pano(out.file("planet_logo.tif"), Spec(3, 400, 400), "NONE", 8, logo, 20), "");
  EXPECT_EQ(ProductionTest::DifferingPixels(out.file("planet.tif"), out.file("planet_logo.tif")),
            "0");
}

}  // namespace
