// The share image: the sizes it is rendered at, the file-size limits around their exact
// thresholds, the PNG's JPEG replacement, and that every image has a fresh private name and
// nothing is left behind when a limit refuses it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/image.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/share_creator.h"
#include "support/temp_dir.h"
#include "velquin/http/share/share_pano_render_params.h"

namespace {

namespace fs = std::filesystem;
using VQ::Test::RecordingPanoCreator;

// Joins the render parameters to a recording creator and a private folder, so a test sees both the
// render request and the files that remain.
class ShareImage : public ::testing::Test {
 protected:
  ShareImage() {
    params_.SetPanoCreator(&creator_);
    params_.SetTempFolder(wxString::FromUTF8(dir_.path()));
  }
  void Output(int width, int height) {
    velquin::PanoOutputSpec spec;
    // The output type travels as a plain 32-bit integer in the spec, hence the cast.
    spec.type = static_cast<int32_t>(ShareOutputType::kSpherical);
    spec.width = width;
    spec.height = height;
    params_.SetPanoInfo(spec);
  }
  std::size_t FilesLeft() const {
    std::size_t n = 0;
    // Each comparison adds 1 for a regular file and 0 for anything else, so subfolders do not
    // count.
    for (const auto& entry : fs::directory_iterator(dir_.path())) n += entry.is_regular_file();
    return n;
  }

  VQ::Test::TempDir dir_;
  RecordingPanoCreator creator_;
  // Holds a pointer to the creator and works in the folder, so it is declared after both and
  // destroyed before them.
  SharePanoRenderParams params_;
};

TEST_F(ShareImage, RenderSizesOfBothServices) {
  // One input with the result of each service. jw and jh mean nothing when jpeg_ok is false.
  // 8192x4096 passes unchanged, while 10000x5000 becomes 8192x4096 as a JPEG and 8246x4123 as a
  // PNG. 6000x2999 is not 2:1 (2 x 2999 = 5998), which only the JPEG size refuses.
  struct Case {
    int w, h;
    bool jpeg_ok;
    int jw, jh;
    int pw, ph;
  };
  const Case cases[] = {
      {4096, 2048, true, 4096, 2048, 4096, 2048},
      {8192, 4096, true, 8192, 4096, 8192, 4096},
      {10000, 5000, true, 8192, 4096, 8246, 4123},
      {12000, 6000, true, 8192, 4096, 8246, 4123},
      {6000, 2999, false, 0, 0, 6000, 2999},
      {0, 0, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(SharePanoRenderParams::JpegRenderSize(c.w, c.h, w, h), c.jpeg_ok) << c.w;
    if (c.jpeg_ok) {
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.jw, c.jh)) << c.w;
    }
    const bool png_ok = SharePanoRenderParams::PngRenderSize(c.w, c.h, w, h);
    // Only the empty 0x0 row is refused here, as the PNG size does not insist on 2:1.
    EXPECT_EQ(png_ok, c.w > 0) << c.w;
    if (png_ok) {
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.pw, c.ph)) << c.w;
    }
  }
}

TEST_F(ShareImage, ALargeSphereIsRenderedAtTheCapIntoAPrivateFile) {
  creator_.small_image = true;
  Output(10000, 5000);
  const wxString path = params_.WriteShareJpeg();
  ASSERT_FALSE(path.empty());
  const auto calls = creator_.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].width, 8192);
  EXPECT_EQ(calls[0].height, 4096);
  EXPECT_EQ(calls[0].compression, "100");
  EXPECT_EQ(calls[0].bitDepth, 8);
  EXPECT_EQ(calls[0].path, path.utf8_string());
  const std::string name = fs::u8path(calls[0].path).filename().string();
  // rfind with position 0 can match only at the start, so this checks that the name begins with
  // kImageName.
  EXPECT_EQ(name.rfind(SharePanoRenderParams::kImageName, 0), 0u) << name;
  EXPECT_TRUE(path.EndsWith(".jpg"));
  struct stat st {};
  ASSERT_EQ(::stat(calls[0].path.c_str(), &st), 0);
  // The mask 0077 picks the permission bits of group and others. Mode 0600 gives 0, while 0644
  // would give 044.
  EXPECT_EQ(st.st_mode & 0077, 0u) << "readable by others";
  // A second share never reuses the name.
  EXPECT_NE(params_.WriteShareJpeg(), path);
}

TEST_F(ShareImage, ANonSphereOrAnEmptyRenderGivesNoImage) {
  Output(6000, 2999);
  EXPECT_TRUE(params_.WriteShareJpeg().empty());
  EXPECT_TRUE(creator_.Calls().empty()) << "not 2:1 is refused before rendering";
  Output(4096, 2048);
  // The render is now reached but leaves no image. Both formats must answer with an empty path and
  // clear away what they created.
  creator_.write_nothing = true;
  EXPECT_TRUE(params_.WriteShareJpeg().empty());
  EXPECT_TRUE(params_.WriteSharePng().empty());
  EXPECT_EQ(FilesLeft(), 0u);
}

TEST_F(ShareImage, TheJpegLimitIsOneHundredMebibytes) {
  creator_.small_image = true;
  Output(4096, 2048);
  // A file of exactly the limit is still accepted. Only the next byte is too much.
  creator_.file_size = SharePanoRenderParams::kMaxJpegBytes;
  const wxString kept = params_.WriteShareJpeg();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(static_cast<long long>(fs::file_size(fs::u8path(kept.utf8_string()))),
            SharePanoRenderParams::kMaxJpegBytes);
  // Removed so that the final count of zero speaks for the refused image alone.
  fs::remove(fs::u8path(kept.utf8_string()));

  creator_.file_size = SharePanoRenderParams::kMaxJpegBytes + 1;
  // Caught by hand rather than with EXPECT_THROW, because the wording is checked as well.
  try {
    params_.WriteShareJpeg();
    ADD_FAILURE() << "one byte over the limit was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "The file size is too big , please choose a little one , which is less than 100M");
  }
  EXPECT_EQ(FilesLeft(), 0u) << "the refused image stays behind";
}

TEST_F(ShareImage, APngAboveTwentyMebibytesBecomesAJpeg) {
  creator_.small_image = true;
  Output(4096, 2048);
  creator_.file_size = SharePanoRenderParams::kMaxPngBytes;
  const wxString kept = params_.WriteSharePng();
  ASSERT_TRUE(kept.EndsWith(".png")) << kept;
  fs::remove(fs::u8path(kept.utf8_string()));

  // One byte over the PNG limit does not throw, unlike the JPEG limit. The caller gets a path
  // ending in .jpg instead and must go by the returned name.
  creator_.file_size = SharePanoRenderParams::kMaxPngBytes + 1;
  const wxString jpeg = params_.WriteSharePng();
  ASSERT_TRUE(jpeg.EndsWith(".jpg")) << jpeg;
  wxImage back;
  ASSERT_TRUE(back.LoadFile(jpeg, wxBITMAP_TYPE_JPEG));
  // The picture decodes at the creator's small 64x32, although 4096x2048 was asked for.
  EXPECT_EQ(back.GetSize(), wxSize(64, 32));
  // The accepted PNG was removed above, so the one file left is the JPEG.
  EXPECT_EQ(FilesLeft(), 1u) << "the PNG was not deleted";
}

TEST_F(ShareImage, TheCreatorsFailureComesThroughAndLeavesNoFile) {
  Output(4096, 2048);
  creator_.throw_text = "render failed";
  EXPECT_THROW(params_.WriteShareJpeg(), std::runtime_error);
  EXPECT_EQ(FilesLeft(), 0u);
}

TEST_F(ShareImage, LogosAreCopiedOnlyWhenValidAndPassedOnlyWithTheFlag) {
  creator_.small_image = true;
  Output(4096, 2048);
  // An 8x8 image is valid and a default wxImage is not. The second call therefore must not clear
  // the logo set by the first, and the third withholds it by the flag alone.
  params_.SetLogoImages(true, wxImage(8, 8), wxImage(), 30, 40);
  params_.SetLogoImages(true, wxImage(), wxImage(), 30, 40);  // keeps the ceiling
  params_.WriteShareJpeg();
  params_.SetLogoImages(false, wxImage(), wxImage(), 30, 40);
  params_.WriteShareJpeg();
  const auto calls = creator_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].zenithLogo);
  EXPECT_FALSE(calls[1].zenithLogo);
}

}  // namespace
