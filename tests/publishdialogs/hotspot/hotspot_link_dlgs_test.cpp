// The hotspot link dialogs in real windows: what the pop-up image dialog shows for a link and
// gives back, its size mode, its chooser with the remembered folder; the URL dialog's named
// frame field and OK rule. OK follows the fields at idle time.
#include "publishdialogs/hotspot/hotspot_link_dlgs.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#include <fstream>

#include "support/gui.h"
#include "support/panel_fixture.h"
#include "support/temp_dir.h"
#include "velquin/app/configuration.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/imageview/popup_img_wnd.h"

namespace {

using namespace HotspotLinkIds;
using VQ::Test::PumpUntil;
using VQ::Test::SelectItem;
using VQ::Test::Type;

// Holds what both link dialogs share: an owner frame, scripted prompts in place of real choosers,
// and a saved copy of the remembered folders.
class HotspotLinkDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, so that no chooser opened later can wait for a user.
    previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
    // Configuration is one object for the whole process and browsing writes to it, so the group is
    // copied here and put back in TearDown.
    remembered_ = Configuration::Instance()->Hotspot;
    // Pictures are saved and loaded as PNG. The handler list is global, hence the check before
    // adding a second one; wxImage then owns the handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    frame_ = VQ::Test::MakeTestFrame("Hotspot", wxSize(300, 200));
    ASSERT_TRUE(VQ::Test::ShowAndWait(frame_));
  }
  void TearDown() override {
    // The dialog is a child of the frame, so it goes before its owner. It is null if the test
    // never called Show.
    if (dialog_) VQ::Test::DestroyTestWindow(dialog_);
    VQ::Test::DestroyTestWindow(frame_);
    VQ::Test::PumpPending();
    Configuration::Instance()->Hotspot = remembered_;
    velquin::UiPrompts::Install(previous_prompts_);
  }
  template <class D>
  D* Show() {
    auto* dialog = new D(frame_, "Hotspot link");
    dialog_ = dialog;
    EXPECT_TRUE(VQ::Test::ShowAndWait(dialog));
    return dialog;
  }
  // OK comes to `enabled` at idle time.
  bool OkBecomes(wxButton* ok, bool enabled) {
    // Pumps events until the state matches, because the button is updated at idle time; reading it
    // once right after a change could see the old state.
    return PumpUntil([&] { return ok->IsEnabled() == enabled; });
  }
  // These buttons send their own event type, so an ordinary wxEVT_BUTTON would not do. The id must
  // belong to a window in the dialog, as the result of FindWindow is used unchecked.
  static void PressCustom(wxWindow* dialog, int id) {
    wxCommandEvent click(vqEVT_CUSTOMBUTTON_CLICKED, id);
    wxWindow* button = dialog->FindWindow(id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }
  // A 640 x 480 picture in the test's folder.
  wxString Picture() {
    const wxString path = wxString::FromUTF8(world_.file("pics/pic.png").c_str());
    // Saving does not create folders, so the pics folder has to exist first.
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(wxImage(640, 480).SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
  }

  // A new folder for each test, so files of one test cannot be found by another.
  VQ::Test::TempDir world_;
  VQ::Test::ScriptedPrompts prompts_;
  wxFrame* frame_ = nullptr;
  wxDialog* dialog_ = nullptr;

 private:
  velquin::UiPrompts* previous_prompts_ = nullptr;
  Configuration::HotspotGroup remembered_;
};

TEST_F(HotspotLinkDialog, NoImageShowsAnEmptyPathAndOneByOneUntilAPathIsTyped) {
  auto* d = Show<vqkLinkToPopImgDlg>();
  // The path "Settings" stands for no image and is shown as empty. In mode 0 the given 300 x 200
  // is ignored too, and the locked fields show 1 x 1.
  d->SetPopupImage("Settings", 0, 300, 200);
  EXPECT_EQ(d->GetPathField()->GetValue(), "");
  EXPECT_EQ(d->GetWidthField()->GetValue(), "1");
  EXPECT_EQ(d->GetHeightField()->GetValue(), "1");
  EXPECT_FALSE(d->GetWidthField()->IsEnabled());
  EXPECT_FALSE(d->GetHeightField()->IsEnabled());
  EXPECT_TRUE(OkBecomes(d->GetOkButton(), false));
  Type(d->GetPathField(), "x.png");
  EXPECT_TRUE(OkBecomes(d->GetOkButton(), true));

  wxString path;
  int mode = -1;
  // Starts at 9 so that the 0 expected below must really have been written.
  unsigned width = 9, height = 9;
  d->GetPopupImage(path, mode, width, height);
  EXPECT_EQ(path, "x.png");
  EXPECT_EQ(mode, 0);
  // The fields read "1", but what is given back is 0 x 0: a typed path alone loads no image.
  EXPECT_EQ(width, 0u) << "no image, no size";
  EXPECT_EQ(height, 0u);
}

TEST_F(HotspotLinkDialog, TheSizeModeSwitchesBetweenTheGivenAndTheImagesSize) {
  const wxString picture = Picture();
  auto* d = Show<vqkLinkToPopImgDlg>();
  d->SetPopupImage(picture, 1, 300, 200);
  // The preview keeps the picture's own width of 640, even though mode 1 shows the given 300 in
  // the field.
  EXPECT_EQ(d->GetPreview()->GetBitmap().GetWidth(), 640);
  EXPECT_TRUE(d->GetWidthField()->IsEnabled());
  EXPECT_EQ(d->GetWidthField()->GetValue(), "300");
  EXPECT_EQ(d->GetHeightField()->GetValue(), "200");
  // ChangeValue sends no text event, so the 250 given back below must be read from the field
  // itself.
  d->GetHeightField()->ChangeValue("250");

  wxString path;
  int mode = -1;
  unsigned width = 0, height = 0;
  d->GetPopupImage(path, mode, width, height);
  EXPECT_EQ(path, picture);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(width, 300u);
  EXPECT_EQ(height, 250u);

  // Mode 0 locks the fields and replaces 300 x 250 with the picture's 640 x 480, both on show and
  // in the values given back.
  SelectItem(d->GetSizeModeChoice(), 0);
  EXPECT_FALSE(d->GetWidthField()->IsEnabled());
  EXPECT_EQ(d->GetWidthField()->GetValue(), "640");
  EXPECT_EQ(d->GetHeightField()->GetValue(), "480");
  d->GetPopupImage(path, mode, width, height);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 480u);

  SelectItem(d->GetSizeModeChoice(), 1);
  EXPECT_TRUE(d->GetHeightField()->IsEnabled());
}

TEST_F(HotspotLinkDialog, TheImageChooserStartsInTheRememberedFolderAndRemembersTheNewOne) {
  const wxString picture = Picture();
  const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
  // This folder is never created, which forces the chooser to fall back.
  Configuration::Instance()->Hotspot.PopupImagePath =
      wxString::FromUTF8(world_.file("gone").c_str());
  auto* d = Show<vqkLinkToPopImgDlg>();
  d->SetPopupImage("", 0, 0, 0);

  // Answers are queued before the click, since the chooser runs while the click is being handled.
  prompts_.file_answers.push_back(picture);
  PressCustom(d, kImageBrowse);
  auto asked = prompts_.Of("file");
  ASSERT_EQ(asked.size(), 1u);
  // For a file prompt the recorded caption holds the folder the chooser starts in.
  EXPECT_EQ(asked[0].caption, documents) << "a folder that is gone gives the documents";
  EXPECT_EQ(asked[0].filter, "Image Files(*.gif;*.jpeg;*.jpg;*.png)|*.gif;*.jpeg;*.jpg;*.png");
  EXPECT_EQ(d->GetPathField()->GetValue(), picture);
  EXPECT_EQ(d->GetWidthField()->GetValue(), "640");
  EXPECT_EQ(d->GetPreview()->GetBitmap().GetHeight(), 480);
  const wxString folder = wxFileName(picture).GetPath();
  // The folder of the chosen file is stored at once, before the dialog is closed with OK.
  EXPECT_EQ(Configuration::Instance()->Hotspot.PopupImagePath, folder);

  // A file that is no picture is taken as the link; the preview keeps the last picture.
  const std::string broken = world_.file("pics/broken.png");
  // The extension passes the filter but the content cannot be decoded. The temporary stream closes
  // at the end of this statement, so the text is on disk before the file is chosen.
  std::ofstream(broken) << "not a picture";
  prompts_.file_answers.push_back(wxString::FromUTF8(broken.c_str()));
  PressCustom(d, kImageBrowse);
  asked = prompts_.Of("file");
  ASSERT_EQ(asked.size(), 2u);
  // The second chooser starts where the first file was found, not in the documents folder again.
  EXPECT_EQ(asked[1].caption, folder);
  EXPECT_EQ(d->GetPathField()->GetValue(), wxString::FromUTF8(broken.c_str()));
  EXPECT_EQ(d->GetPreview()->GetBitmap().GetWidth(), 640);

  // Cancelled: nothing changes.
  PressCustom(d, kImageBrowse);
  // No answer was queued for this third click, which the scripted prompts treat as a cancel.
  EXPECT_EQ(d->GetPathField()->GetValue(), wxString::FromUTF8(broken.c_str()));
}

TEST_F(HotspotLinkDialog, ANamedFrameTargetNeedsItsNameForOk) {
  auto* d = Show<vqkLinkToUrlDlg>();
  // Entry 4 is selected below, so the list needs at least five entries.
  ASSERT_GE(d->GetTargetChoice()->GetCount(), 5u);
  EXPECT_FALSE(d->GetFrameNameField()->IsShown());
  EXPECT_TRUE(OkBecomes(d->GetOkButton(), false)) << "no address yet";
  Type(d->GetUrlField(), "http://example.org/");
  EXPECT_TRUE(OkBecomes(d->GetOkButton(), true));

  // Entry 4 is the named frame. The address is still filled in, but OK now needs a name as well.
  SelectItem(d->GetTargetChoice(), 4);
  EXPECT_TRUE(d->GetFrameNameField()->IsShown());
  EXPECT_TRUE(OkBecomes(d->GetOkButton(), false));
  Type(d->GetFrameNameField(), "side");
  EXPECT_TRUE(OkBecomes(d->GetOkButton(), true));
  d->GetFrameNameField()->Clear();
  EXPECT_TRUE(OkBecomes(d->GetOkButton(), false));

  // With another target the frame name is hidden and no longer asked for, so OK returns although
  // the field was just cleared.
  SelectItem(d->GetTargetChoice(), 1);
  EXPECT_FALSE(d->GetFrameNameField()->IsShown());
  EXPECT_TRUE(OkBecomes(d->GetOkButton(), true));
}

TEST_F(HotspotLinkDialog, ThePageChooserFillsTheAddressAndRemembersItsFolder) {
  const std::string page = world_.file("site/index.html");
  // The folder must exist before the page is written, and also for the chooser to accept it as its
  // start.
  wxFileName::Mkdir(wxString::FromUTF8(world_.file("site").c_str()), wxS_DIR_DEFAULT,
                    wxPATH_MKDIR_FULL);
  std::ofstream(page) << "<html></html>";
  const wxString site = wxString::FromUTF8(world_.file("site").c_str());
  Configuration::Instance()->Hotspot.LinkURLPath = site;
  auto* d = Show<vqkLinkToUrlDlg>();
  prompts_.file_answers.push_back(wxString::FromUTF8(page.c_str()));
  PressCustom(d, kUrlBrowse);
  const auto asked = prompts_.Of("file");
  ASSERT_EQ(asked.size(), 1u);
  // The counterpart of the missing folder in the image test: no fallback takes place here.
  EXPECT_EQ(asked[0].caption, site) << "the remembered folder still exists";
  EXPECT_EQ(asked[0].filter, "WebPage Files (*.html;*.htm;*.mht)|*.html;*.htm;*.mht");
  // The full file path becomes the address as it is, without a scheme in front.
  EXPECT_EQ(d->GetUrlField()->GetValue(), wxString::FromUTF8(page.c_str()));
  // The page lies in the folder that was already remembered, so the stored value stays the same.
  EXPECT_EQ(Configuration::Instance()->Hotspot.LinkURLPath, site);
}

}  // namespace
