// The crop view's mask-file rules without windows: the export's name rule, and the import's
// checks on files the test writes (PNG with and without alpha, other sizes, other formats
// under a ".png" name, damaged and missing files).
#include "velquin/photoedit/model/mask_rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>
#include <vigra/rgbvalue.hxx>

#include "support/temp_dir.h"

namespace {

using velquin::MaskFileVerdict;

// Covers mask files from two sides: rules that read only the path text, and CheckMaskFile, which
// looks into a file and compares it with the shown size. The fixture writes small pictures with
// vigra into a temporary folder, and each test passes their paths to the check. A file has to be a
// readable PNG, then have the right size, then carry alpha, and the verdict names the failing
// condition.
struct NameCase {
  const char* name;
  const char* path;
  bool png;
  const char* without;
};
// Only the last dot after the last slash counts: "my.folder/mask" has no extension, and
// "mask.png.jpg" loses just ".jpg". Case is ignored when matching but kept in the remaining name.
// A file called ".png" passes and leaves "/m/", whereas std::filesystem would see a name without
// an extension.
const NameCase kNames[] = {
    {"Lower", "/m/mask.png", true, "/m/mask"},
    {"Capitals", "/m/MASK.PNG", true, "/m/MASK"},
    {"Mixed", "/m/mask.PnG", true, "/m/mask"},
    {"Jpeg", "/m/mask.JPG", false, "/m/mask"},
    {"NoExtension", "/m/mask", false, "/m/mask"},
    {"DotInFolderOnly", "/m/my.folder/mask", false, "/m/my.folder/mask"},
    {"TwoDots", "/m/mask.png.jpg", false, "/m/mask.png"},
    {"PngThenMore", "/m/mask.pngx", false, "/m/mask"},
    {"HiddenPng", "/m/.png", true, "/m/"},
    {"TrailingDot", "/m/mask.", false, "/m/mask"},
};
class MaskName : public ::testing::TestWithParam<NameCase> {};
TEST_P(MaskName, OnlyAPngExtensionPasses) {
  const NameCase& c = GetParam();
  EXPECT_EQ(velquin::HasPngExtension(c.path), c.png);
  EXPECT_EQ(velquin::WithoutExtension(c.path), c.without);
}
INSTANTIATE_TEST_SUITE_P(All, MaskName, ::testing::ValuesIn(kNames),
                         [](const auto& i) { return std::string(i.param.name); });

using Rgb8 = vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>;
using Grey8 = vigra::BasicImage<vigra::UInt8>;

// GoogleTest builds a new fixture for each test, so every test gets its own folder object and
// names such as "a.png" can be used again.
class MaskFile : public ::testing::Test {
 protected:
  // The type sets the sample format in the file, not in memory: "UINT16" writes 16-bit samples
  // from these 8-bit arrays.
  std::string Rgba(const char* name, int w, int h, const char* type = "UINT8") {
    const std::string path = dir.file(name);
    Rgb8 rgb(w, h, vigra::RGBValue<vigra::UInt8>(255, 255, 255));
    Grey8 alpha(w, h, vigra::UInt8(126));
    vigra::exportImageAlpha(vigra::srcImageRange(rgb), vigra::srcImage(alpha),
                            vigra::ImageExportInfo(path.c_str()).setPixelType(type));
    return path;
  }
  std::string Rgb(const char* name, int w, int h) {
    const std::string path = dir.file(name);
    // vigra picks the file format from the extension, so the same helper writes a PNG or a JPEG.
    // The temporary image lives until the export call has returned.
    vigra::exportImage(vigra::srcImageRange(Rgb8(w, h)), vigra::ImageExportInfo(path.c_str()));
    return path;
  }
  VQ::Test::TempDir dir;
};

TEST_F(MaskFile, APngWithAlphaOfTheShownSizeFits) {
  const velquin::MaskFileCheck check = velquin::CheckMaskFile(Rgba("a.png", 30, 40), 30, 40);
  EXPECT_EQ(check.verdict, MaskFileVerdict::kFits);
  EXPECT_EQ(check.width, 30);
  EXPECT_EQ(check.height, 40);
  EXPECT_EQ(velquin::CheckMaskFile(Rgba("b.png", 30, 40, "UINT16"), 30, 40).verdict,
            MaskFileVerdict::kFits)
      << "16-bit samples";
  // Grey with alpha has two channels, not four, so the check cannot simply ask for RGBA.
  const std::string grey_alpha = dir.file("g.png");
  vigra::exportImageAlpha(vigra::srcImageRange(Grey8(30, 40)), vigra::srcImage(Grey8(30, 40)),
                          vigra::ImageExportInfo(grey_alpha.c_str()));
  EXPECT_EQ(velquin::CheckMaskFile(grey_alpha, 30, 40).verdict, MaskFileVerdict::kFits)
      << "grey with alpha";
}

TEST_F(MaskFile, TheSizeMustBeTheShownOne) {
  // The photo's sides swapped: a mask of the same area but turned by a quarter is refused, not
  // rotated to fit.
  const std::string path = Rgba("a.png", 40, 30);
  EXPECT_EQ(velquin::CheckMaskFile(path, 30, 40).verdict, MaskFileVerdict::kWrongSize);
  EXPECT_EQ(velquin::CheckMaskFile(path, 40, 30).verdict, MaskFileVerdict::kFits);
  // One column off is enough to refuse; there is no tolerance and no scaling.
  EXPECT_EQ(velquin::CheckMaskFile(path, 41, 30).verdict, MaskFileVerdict::kWrongSize);
  // The size is told first: a picture without alpha of another size is refused for its size.
  EXPECT_EQ(velquin::CheckMaskFile(Rgb("rgb.png", 40, 30), 30, 40).verdict,
            MaskFileVerdict::kWrongSize);
}

TEST_F(MaskFile, APngWithoutAlphaIsRefused) {
  EXPECT_EQ(velquin::CheckMaskFile(Rgb("rgb.png", 30, 40), 30, 40).verdict,
            MaskFileVerdict::kNoAlpha);
  // A plain grey picture could be mistaken for a mask, but its grey values do not stand in for
  // alpha.
  const std::string grey = dir.file("grey.png");
  vigra::exportImage(vigra::srcImageRange(Grey8(30, 40)), vigra::ImageExportInfo(grey.c_str()));
  EXPECT_EQ(velquin::CheckMaskFile(grey, 30, 40).verdict, MaskFileVerdict::kNoAlpha);
}

TEST_F(MaskFile, WhatIsNotAReadablePngIsUnreadable) {
  // A JPEG under a ".png" name.
  const std::string jpeg = Rgb("photo.jpg", 30, 40);
  // The export has to run under ".jpg" to get JPEG content; the rename then changes the name
  // alone. The verdict must therefore come from the bytes, not from the extension.
  const std::string renamed = dir.file("photo.png");
  std::filesystem::rename(jpeg, renamed);
  // A PNG cut off inside its header, a TIFF named ".png", no file, a folder.
  const std::string cut = Rgba("cut.png", 30, 40);
  // 20 bytes hold the 8-byte signature, 8 bytes of chunk length and type, and the 4-byte width, so
  // the file ends before its height.
  std::filesystem::resize_file(cut, 20);
  const std::string tiff = dir.file("t.tif");
  vigra::exportImage(vigra::srcImageRange(Rgb8(30, 40)), vigra::ImageExportInfo(tiff.c_str()));
  const std::string tiff_png = dir.file("t.png");
  std::filesystem::rename(tiff, tiff_png);
  // A folder covers a path that exists and has the right extension but is not a file.
  std::filesystem::create_directory(dir.file("folder.png"));
  // The JPEG and the TIFF are 30 x 40 like the shown size, so a size mismatch cannot be what
  // refuses them.
  for (const std::string& path :
       {renamed, cut, tiff_png, dir.file("missing.png"), dir.file("folder.png")}) {
    const velquin::MaskFileCheck check = velquin::CheckMaskFile(path, 30, 40);
    EXPECT_EQ(check.verdict, MaskFileVerdict::kUnreadable) << path;
    // An unreadable file must come with some text; the wording is left open.
    EXPECT_FALSE(check.reason.empty()) << path;
  }
}

}  // namespace
