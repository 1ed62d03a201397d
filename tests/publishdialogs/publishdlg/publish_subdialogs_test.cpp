// The publish dialog's sub-dialogs in real windows: the loading-window and control-button
// links edit the dialog's copy only through OK and get the viewer size of the General page;
// the preview button opens and closes the initial-view window, whose size follows the size
// fields (640 x 480 standing in for a size that is not a number).
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "dialog_ground.h"
#include "publish_dialog_fixture.h"
#include "publishdialogs/controlbuttondlg/flash_control_button_settings_dlg.h"
#include "publishdialogs/initialview/initial_parameters_dlg.h"
#include "publishdialogs/loading/loading_wnd_setting_dlg.h"
#include "vqwidgets/controls/hyperlink_ctrl.h"

namespace {

using namespace PublishDlgIds;
using VQ::Test::Click;
using VQ::Test::PressButton;
using VQ::Test::PumpUntil;
using VQ::Test::WhenModal;

class PublishSubDialogs : public VQ::Test::PublishDialogTest {
 protected:
  // A click on the link with this id; `steps` run inside the sub-dialog it opens, which the
  // button `end` then ends.
  template <class D>
  void FollowLink(int link, const std::function<void(D&)>& steps, int end) {
    WhenModal<D> when([&](D& d) {
      VQ::Test::PumpPending();
      steps(d);
      PressButton(&d, end);
    });
    wxWindow* control = Get<wxWindow>(link);
    ASSERT_NE(control, nullptr);
    VQ::Widgets::vqHyperlinkEvent event(control, link);
    control->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(when.done()) << "no sub-dialog opened for " << link;
  }
  // The preview button pressed as a click would.
  void PressPreview() { Click(Get<wxButton>(kPreview)); }
  wxString PreviewLabel() const { return Get<wxButton>(kPreview)->GetLabel(); }

  VQ::Test::PublishDialogGround ground_;
  wxImage picture_{400, 200};
};

TEST_F(PublishSubDialogs, TheLoadingWindowDialogWritesTheCopyOnlyOnOk) {
  Open(Sphere());
  const auto width_field = [](LoadingWndSettingDlg& d) {
    return dynamic_cast<wxTextCtrl*>(d.FindWindow(LoadingWndSettingDlg::kWidthId));
  };
  FollowLink<LoadingWndSettingDlg>(
      kLoadingWindowLink, [&](LoadingWndSettingDlg& d) { width_field(d)->SetValue("321"); },
      wxID_CANCEL);
  EXPECT_EQ(dialog().GetPublishParam().General.LoadingWndSettings.StandardProBarWidth, 200);

  FollowLink<LoadingWndSettingDlg>(
      kLoadingWindowLink,
      [&](LoadingWndSettingDlg& d) {
        EXPECT_EQ(width_field(d)->GetValue(), "200") << "the dialog starts from the copy";
        width_field(d)->SetValue("321");
      },
      wxID_OK);
  EXPECT_EQ(dialog().GetPublishParam().General.LoadingWndSettings.StandardProBarWidth, 321);
}

TEST_F(PublishSubDialogs, TheControlButtonDialogGetsTheViewerSizeAndWritesOnlyOnOk) {
  PublishParam p = Sphere();
  p.General.ControlButtons.Reset();
  p.General.ControlButtons.EmailBtn.IsCreate = true;
  p.General.ControlButtons.EmailBtn.ButtonWidth = 7;  // OK makes the panel write the picture's
  p.General.ViewerSizeUseSpecify = true;
  p.General.ViewerSizeWidth = 800;
  p.General.ViewerSizeHeight = 600;
  const std::string before = VQ::Test::SettingsText(p.General.ControlButtons);
  Open(p);

  using Dialog = FlashControlButtonSettingsDlg;
  FollowLink<Dialog>(
      kControlButtonLink,
      [&](Dialog& d) {
        EXPECT_EQ(d.GetViewerSize(), wxSize(800, 600));
        EXPECT_TRUE(d.IsComponentCreated(2));
      },
      wxID_CANCEL);
  EXPECT_EQ(VQ::Test::SettingsText(dialog().GetPublishParam().General.ControlButtons), before);

  // Scaling to the window: the sub-dialog lays out for 640 x 480.
  VQ::Test::SelectRadio(Get<wxRadioButton>(kScaleToWindow));
  FollowLink<Dialog>(
      kControlButtonLink, [&](Dialog& d) { EXPECT_EQ(d.GetViewerSize(), wxSize(640, 480)); },
      wxID_OK);
  const ControlButtonSet after = dialog().GetPublishParam().General.ControlButtons;
  EXPECT_TRUE(after.EmailBtn.IsCreate);
  EXPECT_EQ(after.EmailBtn.ButtonWidth, 32) << "OK brought the dialog's records back";
}

TEST_F(PublishSubDialogs, PreviewWithoutAPictureDoesNothing) {
  Open(Sphere());
  PressPreview();
  EXPECT_EQ(dialog().GetPreviewWindow(), nullptr);
  EXPECT_EQ(PreviewLabel(), "Preview");
}

TEST_F(PublishSubDialogs, ThePreviewButtonOpensAndClosesThePreviewWindow) {
  PublishParam p = Sphere();
  p.General.ViewerSizeUseSpecify = true;
  p.General.ViewerSizeWidth = 800;
  p.General.ViewerSizeHeight = 400;
  PublishPanoramaDlg& d = Open(p);
  d.SetPreviewImage(&picture_, wxRect(0, 0, 400, 200));

  PressPreview();
  InitialParametersDlg* preview = d.GetPreviewWindow();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetViewerSize(), wxSize(320, 160)) << "800 x 400 scaled into 320 x 240";
  EXPECT_EQ(PreviewLabel(), "Close");
  EXPECT_TRUE(preview->IsShown());
  EXPECT_EQ(preview->GetPanoType(), 2);
  // Beside the dialog, not over it.
  const wxRect own = d.GetRect(), beside = preview->GetRect();
  EXPECT_TRUE(beside.x >= own.GetRight() || beside.GetRight() <= own.x)
      << beside.x << " against " << own.x << ".." << own.GetRight();

  // A second press asks the window to close; its notice (8041 with -1) tears it down.
  wxWeakRef<wxWindow> gone(preview);
  PressPreview();
  ASSERT_TRUE(PumpUntil([&] { return d.GetPreviewWindow() == nullptr; }));
  EXPECT_EQ(PreviewLabel(), "Preview");
  ASSERT_TRUE(PumpUntil([&] { return !gone; }));

  // Its own close box does the same; then a press opens a new one.
  PressPreview();
  ASSERT_NE(d.GetPreviewWindow(), nullptr);
  d.GetPreviewWindow()->Close();
  ASSERT_TRUE(PumpUntil([&] { return d.GetPreviewWindow() == nullptr; }));
  EXPECT_EQ(PreviewLabel(), "Preview");
  PressPreview();
  EXPECT_NE(d.GetPreviewWindow(), nullptr);
  EXPECT_EQ(PreviewLabel(), "Close");
}

TEST_F(PublishSubDialogs, AViewerSizeThatIsNoNumberGivesThe640x480Preview) {
  PublishPanoramaDlg& d = Open(Sphere());
  d.SetPreviewImage(&picture_, wxRect(0, 0, 400, 200));
  VQ::Test::SelectRadio(Get<wxRadioButton>(kSpecifiedSize));
  Get<wxTextCtrl>(kViewerWidth)->ChangeValue("0");
  Get<wxTextCtrl>(kViewerHeight)->ChangeValue("400");
  PressPreview();
  ASSERT_NE(d.GetPreviewWindow(), nullptr);
  EXPECT_EQ(d.GetPreviewWindow()->GetViewerSize(), wxSize(320, 240));
}

}  // namespace
