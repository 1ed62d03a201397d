// From the publish dialog to a tour in a real browser: the settings the dialog's Publish hands
// back run the real publishing engine (the colour-cube scene creator), and the HTML5 tour it
// writes shows the view the dialog's fields set.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include <string>

#include "publish_dialog_fixture.h"
#include "support/headless_browser.h"
#include "support/html5_tour.h"
#include "support/publish_run.h"

namespace {

using namespace PublishDlgIds;
using VQ::Test::kCubeFaceColours;
using VQ::Test::Near;

class PublishDialogTour : public VQ::Test::PublishDialogTest {
 protected:
  VQ::Test::PublishWorld world_;
};

TEST_F(PublishDialogTour, PublishingWhatTheDialogGivesBackWritesATourShowingItsView) {
  ASSERT_EQ(VQ::Test::BrowserMissing(), "");
  const PublishParam start = VQ::Test::ColourCubeSettings(world_, out().utf8_string(), "cube");
  const int code = RunModal(start, [&](PublishPanoramaDlg& d) {
    wxTextCtrl* name = Get<wxTextCtrl>(kFileName);
    name->Clear();
    VQ::Test::Type(name, "from-dialog");
    // The initial pan turns a quarter to the right: from the back face, which holds the
    // panorama's middle, to the left face.
    Get<wxTextCtrl>(kFirstLimitField + 1)->SetValue("90");
    VQ::Test::Click(d.GetPublishButton());
  });
  ASSERT_EQ(code, wxID_OK);
  PublishParam settings = dialog().GetPublishParam();
  EXPECT_EQ(settings.Format.FileName, "from-dialog");
  EXPECT_EQ(settings.General.ViewParams[1], 90);
  EXPECT_TRUE(IsDir(out() + "/from-dialog")) << "Validate made the tour folder";

  ASSERT_EQ(VQ::Test::PublishColourCube(settings), "");
  const std::string page = VQ::Test::Html5Page(settings);
  VQ::Test::BrowserOptions o;
  o.width = 400;
  o.height = 300;
  const VQ::Test::BrowserRun run = VQ::Test::Screenshot(page, Path("from-dialog.png"), o);
  ASSERT_TRUE(run.ok) << run.error;
  const VQ::Test::Picture shot = VQ::Test::Picture::Load(run.png);
  ASSERT_TRUE(shot.ok()) << run.png;
  const VQ::Test::Rgb centre = shot.at(200, 150);
  EXPECT_TRUE(Near(centre, kCubeFaceColours[3], 40)) << VQ::Test::Text(centre);
}

}  // namespace
