// The hotspot link dialogs' rules without their windows: what the pop-up image dialog shows and
// returns for each path, mode and image, when OK applies, and where the choosers start.
#include "publishdialogs/model/hotspot/hotspot_link_rules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace PD = VQ::PublishDialogs;

// Checks the decisions of the pop-up image and URL link dialogs as plain functions. A stored path,
// mode and size are turned into what the dialog shows, and field texts are turned back into a
// size. The remaining tests cover when OK applies and which folder a chooser opens in.
const std::optional<PD::IntSize> kNoImage;
const std::optional<PD::IntSize> kImage640x480 = PD::IntSize{640, 480};

struct SetCase {
  const char* name;
  const char* path;
  // Mode 1 takes the given width and height and enables the fields. The other modes in the table,
  // 0 and the unknown 7, use the image's own size and disable them.
  int mode;
  unsigned width, height;
  std::optional<PD::IntSize> image;
  // Shown:
  const char* shown_path;
  bool fields_enabled;
  // With the own size and no image the fields show 1 x 1, whatever size was stored.
  unsigned shown_width, shown_height;
  bool ok;
};
const SetCase kSets[] = {
    {"SettingsMeansNoImage", "Settings", 0, 300, 200, kNoImage, "", false, 1, 1, false},
    {"EmptyPathOwnSize", "", 0, 0, 0, kNoImage, "", false, 1, 1, false},
    {"ImageOwnSize", "/p/pic.png", 0, 300, 200, kImage640x480, "/p/pic.png", false, 640, 480,
     true},
    {"GivenSize", "/p/pic.png", 1, 300, 200, kImage640x480, "/p/pic.png", true, 300, 200, true},
    {"GivenSizeWithoutImage", "/p/gone.png", 1, 300, 200, kNoImage, "/p/gone.png", true, 300,
     200, true},
    {"UnknownModeCountsAsOwnSize", "/p/pic.png", 7, 300, 200, kImage640x480, "/p/pic.png", false,
     640, 480, true},
};
class PopupSet : public ::testing::TestWithParam<SetCase> {};
TEST_P(PopupSet, ShowsPathSizeAndOk) {
  const SetCase& c = GetParam();
  const wxString shown = PD::PopupPathShown(c.path);
  EXPECT_EQ(shown, c.shown_path);
  const PD::PopupSizeFields f = PD::PopupSizeShown(c.mode, c.width, c.height, c.image);
  EXPECT_EQ(f.enabled, c.fields_enabled);
  EXPECT_EQ(f.width, c.shown_width);
  EXPECT_EQ(f.height, c.shown_height);
  // OK is judged on the shown path, not the stored one: "Settings" is shown as empty and so is
  // incomplete. The image itself does not matter, as /p/gone.png without an image is still
  // complete.
  EXPECT_EQ(PD::PopupLinkComplete(shown), c.ok);
}
INSTANTIATE_TEST_SUITE_P(All, PopupSet, ::testing::ValuesIn(kSets),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PopupGet, GivenSizeReadsTheFieldsOwnSizeTheImage) {
  EXPECT_EQ(PD::PopupSizeRead(1, "300", "200", kImage640x480), (PD::IntSize{300, 200}));
  // Text that is not a number, an empty field and a negative number each count as 0, separately
  // for width and height.
  EXPECT_EQ(PD::PopupSizeRead(1, "abc", "", kImage640x480), (PD::IntSize{0, 0}));
  EXPECT_EQ(PD::PopupSizeRead(1, "-4", "12", kNoImage), (PD::IntSize{0, 12}));
  // Switching from the given size to the image's own: 640 x 480 whatever the fields hold.
  EXPECT_EQ(PD::PopupSizeRead(0, "300", "200", kImage640x480), (PD::IntSize{640, 480}));
  EXPECT_EQ(PD::PopupSizeShown(0, 300, 200, kImage640x480).width, 640u);
  // Reading differs from showing here: without an image the own size is read as 0 x 0, although
  // the fields display 1 x 1.
  EXPECT_EQ(PD::PopupSizeRead(0, "1", "1", kNoImage), (PD::IntSize{0, 0}));
}

// Target 4 is the one that needs a frame name. The URL is required in either case, so a frame name
// alone is not enough.
TEST(UrlLink, TheNamedFrameTargetNeedsItsName) {
  struct Case {
    const char* url;
    int target;
    const char* frame;
    bool ok;
  };
  const Case cases[] = {
      {"https://example.org", 0, "", true},  {"", 0, "", false},
      {"https://example.org", 4, "", false}, {"https://example.org", 4, "side", true},
      {"", 4, "side", false},                {"https://example.org", 3, "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PD::UrlLinkComplete(c.url, c.target, c.frame), c.ok)
        << c.url << " " << c.target << " " << c.frame;
  }
  EXPECT_TRUE(PD::UrlTargetNeedsName(4));
  EXPECT_FALSE(PD::UrlTargetNeedsName(0));
}

TEST(LinkBrowse, StartsInTheRememberedFolderWhileItExists) {
  VQ::Test::TempDir dir;
  const wxString remembered = wxString::FromUTF8(dir.file("pictures"));
  // The folder must really exist on disk, since the rule checks that before using the remembered
  // path.
  ASSERT_EQ(::mkdir(remembered.utf8_str(), 0755), 0);
  EXPECT_EQ(PD::BrowseStartFolder(remembered, "/docs"), remembered);
  // A vanished folder falls back to the second argument, not to the nearest parent that still
  // exists.
  EXPECT_EQ(PD::BrowseStartFolder(remembered + "/gone", "/docs"), "/docs");
  EXPECT_EQ(PD::BrowseStartFolder("", "/docs"), "/docs");
}

}  // namespace
