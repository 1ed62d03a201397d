// The loading-window dialog in a real window: its number filters as the user types, the style
// groups, the preview of the standard and the custom bar, the background picture, and what OK
// and Cancel give back.
#include "publishdialogs/loading/loading_wnd_setting_dlg.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>

#include "dialog_ground.h"
#include "panel_host.h"
#include "support/gui.h"
#include "support/panel_fixture.h"

namespace {

using Dialog = LoadingWndSettingDlg;
using VQ::Test::PixelAt;
using VQ::Test::PumpPending;

// Opens the loading-window dialog on a set of settings that each test may alter first, then drives
// its controls with hand-made events and looks at the preview as an image. The settings reach the
// dialog in Make, so a change to settings_ after the dialog is open has no effect on it.
class LoadingDialog : public VQ::Test::DialogTest<Dialog> {
 protected:
  LoadingDialog() : DialogTest(wxSize(300, 200)) {}
  void SetUp() override {
    DialogTest::SetUp();
    settings_.Reset();  // the built loading folder's default bar
  }
  Dialog* Make(wxWindow* owner) override {
    auto* dialog = new Dialog;
    EXPECT_TRUE(dialog->Create(owner, wxID_ANY, "Set Loading Window"));
    dialog->SetLoadingWndSettings(settings_);
    return dialog;
  }
  wxTextCtrl* Field(int id) const { return dynamic_cast<wxTextCtrl*>(dialog_->FindWindow(id)); }
  // Picks a style as a user would. SetSelection on a wxChoice sends no event, so the choice event
  // is built here with the style as its int; ProcessEvent runs the handlers at once, and the
  // result can be checked on return.
  void ChooseStyle(int style) {
    auto* choice = dynamic_cast<wxChoice*>(dialog_->FindWindow(Dialog::kStyleId));
    choice->SetSelection(style);
    wxCommandEvent chosen(wxEVT_CHOICE, Dialog::kStyleId);
    chosen.SetInt(style);
    chosen.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(chosen);
  }
  // Draws the preview through RenderPreview into an image of the preview's client size instead of
  // capturing the screen, so pixel positions in the tests are the preview's own coordinates.
  wxImage Preview() {
    const wxSize size = dialog_->GetPreview()->GetClientSize();
    return VQ::Test::PaintToImage(size, [&](wxDC& dc) { dialog_->RenderPreview(dc, size); });
  }

  LoadingWndSettings settings_;
};

TEST_F(LoadingDialog, TheNumberFieldsKeepOnlyWhatTheyTake) {
  OpenShown();
  EXPECT_EQ(dialog_->GetName(), "dialog");
  EXPECT_EQ(dialog_->GetPreview()->GetClientSize(), wxSize(600, 400));
  struct Typed {
    int id;
    const char* text;
    const char* kept;
  };
  // A field is cut at the first character it does not take, not stripped of it: "99x9" gives "99",
  // not "999". Positions accept a leading minus, sizes do not. At most four digits stay and the
  // minus is not counted, so "-12345" becomes "-1234".
  const Typed cases[] = {{Dialog::kWidthId, "12a", "12"},     {Dialog::kWidthId, "-", ""},
                         {Dialog::kPosXId, "-5", "-5"},       {Dialog::kPosYId, "-", "-"},
                         {Dialog::kWidthId, "12345", "1234"}, {Dialog::kHeightId, "99x9", "99"},
                         {Dialog::kPosYId, "-12345", "-1234"}};
  for (const Typed& c : cases) {
    Field(c.id)->SetValue(c.text);
    EXPECT_EQ(Field(c.id)->GetValue(), c.kept) << c.text;
    // Replacing the text can move the caret to the front, and the next digit typed would then land
    // before the others.
    EXPECT_EQ(Field(c.id)->GetInsertionPoint(), Field(c.id)->GetLastPosition()) << c.text;
  }
}

TEST_F(LoadingDialog, AnEmptyNumberFieldThatLosesTheFocusTakesZero) {
  OpenShown();
  // A field may stand empty while it is edited; the zero comes with the loss of focus, which is
  // simulated by an event sent to the field itself.
  for (int id : {Dialog::kPosXId, Dialog::kPosYId, Dialog::kWidthId, Dialog::kHeightId}) {
    Field(id)->SetValue("");
    wxFocusEvent lost(wxEVT_KILL_FOCUS, id);
    lost.SetEventObject(Field(id));
    Field(id)->GetEventHandler()->ProcessEvent(lost);
    EXPECT_EQ(Field(id)->GetValue(), "0") << id;
  }
  // Only an empty field changes.
  Field(Dialog::kWidthId)->SetValue("77");
  wxFocusEvent lost(wxEVT_KILL_FOCUS, Dialog::kWidthId);
  lost.SetEventObject(Field(Dialog::kWidthId));
  Field(Dialog::kWidthId)->GetEventHandler()->ProcessEvent(lost);
  EXPECT_EQ(Field(Dialog::kWidthId)->GetValue(), "77");
  // The loop left the height at 0, and the width of 77 alone is not enough for a picture.
  EXPECT_FALSE(dialog_->GetProgressPicture().IsOk()) << "a height of 0 draws no bar";
}

TEST_F(LoadingDialog, TheStandardBarIsDrawnOffsetFromThePreviewsCentre) {
  settings_.StandardProBarPosX = 20;
  settings_.StandardProBarPosY = -10;
  // Container, bar and background get clearly different colours, so that one pixel tells which
  // part was drawn there.
  settings_.ProgressBarContainerColor = wxColour(0, 0, 255);
  settings_.ProgressBarForeColor = wxColour(255, 255, 0);
  settings_.BackgroundColor = wxColour(255, 255, 255);
  OpenShown();
  ASSERT_TRUE(dialog_->IsStandardGroupShown());
  EXPECT_FALSE(dialog_->IsCustomGroupShown());
  const wxBitmap& bar = dialog_->GetProgressPicture();
  ASSERT_TRUE(bar.IsOk());
  // The picture stays centred on the preview, 178 + 244 / 2 = 300 and 184 + 32 / 2 = 200, and
  // grows to hold the shifted bar: the width is the bar's 200 plus 2 x 20 for the offset and 4
  // more.
  EXPECT_EQ(bar.GetSize(), wxSize(244, 32));
  EXPECT_EQ(dialog_->GetProgressPicturePos(), wxPoint(178, 184));
  const wxImage shot = Preview();
  VQ::Test::SavePng(shot, "publishdialogs-loading-standard");
  // The bar's centre is (320, 190): the done half lies left of it, the rest right.
  EXPECT_EQ(PixelAt(shot, 270, 190), wxColour(255, 255, 0));
  EXPECT_EQ(PixelAt(shot, 370, 190), wxColour(0, 0, 255));
  EXPECT_EQ(PixelAt(shot, 100, 100), wxColour(255, 255, 255));
  // The red marker from the centre (300, 200) to the bar's centre.
  bool red = false;
  // The marker rises from (300, 200) to (320, 190), so only its start is sure to touch row 200;
  // one red pixel is enough. The thresholds allow for softened edges yet rule out the white
  // background, the yellow bar and the blue container.
  for (int x = 300; x < 320; ++x) {
    const wxColour c = PixelAt(shot, x, 200);
    red = red || (c.Red() > 200 && c.Green() < 80 && c.Blue() < 80);
  }
  EXPECT_TRUE(red);
  // One pixel left of the bar's left edge, which is 320 - 200 / 2 = 220.
  EXPECT_EQ(dialog_->GetProgressTextPos().x, 219);
}

TEST_F(LoadingDialog, TheProgressTextShowsOnlyForTheStandardBarWithItsBoxChecked) {
  settings_.BackgroundColor = wxColour(255, 255, 255);
  settings_.StandardProBarPosY = 60;  // room above the bar for the text
  OpenShown();
  // Counts the pixels that are not white in a 60 x 12 box at the text position. This works only
  // with the white background set above and with nothing but the text in that box.
  auto inked_above_bar = [&] {
    const wxImage shot = Preview();
    const wxPoint at = dialog_->GetProgressTextPos();
    int inked = 0;
    for (int y = at.y; y < at.y + 12; ++y)
      for (int x = at.x; x < at.x + 60; ++x) inked += PixelAt(shot, x, y) != *wxWHITE ? 1 : 0;
    return inked;
  };
  EXPECT_GT(inked_above_bar(), 10);
  auto* check = dynamic_cast<wxCheckBox*>(dialog_->FindWindow(Dialog::kDisplayProgressId));
  // SetValue on a wxCheckBox sends no event, so the click that makes the dialog react is sent by
  // hand.
  check->SetValue(false);
  wxCommandEvent clicked(wxEVT_CHECKBOX, Dialog::kDisplayProgressId);
  clicked.SetEventObject(check);
  check->GetEventHandler()->ProcessEvent(clicked);
  EXPECT_EQ(inked_above_bar(), 0);
}

TEST_F(LoadingDialog, FourDigitValuesNeverMakeAPictureLargerThanThePreview) {
  OpenShown();
  // 9999 is the largest number the four-digit filter lets through. Sized like the standard bar
  // above, the picture would be 9999 + 2 x 9999 + 4 = 30001 pixels wide, so the size has to be
  // capped at the preview's 600 x 400.
  for (int id : {Dialog::kWidthId, Dialog::kHeightId, Dialog::kPosXId, Dialog::kPosYId}) {
    Field(id)->SetValue("9999");
  }
  const wxBitmap& bar = dialog_->GetProgressPicture();
  ASSERT_TRUE(bar.IsOk());
  EXPECT_LE(bar.GetWidth(), 600);
  EXPECT_LE(bar.GetHeight(), 400);
  Field(Dialog::kPosXId)->SetValue("-9999");
  EXPECT_LE(dialog_->GetProgressPicture().GetWidth(), 600);
}

TEST_F(LoadingDialog, StylesShowOneGroupAndTheDialogFitsIt) {
  OpenShown();
  // Read before the style changes: style 0 hides both groups, and the dialog must then become
  // lower than it was with the standard group.
  const int standard_height = dialog_->GetSize().y;
  ChooseStyle(0);
  EXPECT_FALSE(dialog_->IsStandardGroupShown());
  EXPECT_FALSE(dialog_->IsCustomGroupShown());
  EXPECT_FALSE(dialog_->GetProgressPicture().IsOk());
  EXPECT_LT(dialog_->GetSize().y, standard_height);
  ChooseStyle(2);
  EXPECT_FALSE(dialog_->IsStandardGroupShown());
  EXPECT_TRUE(dialog_->IsCustomGroupShown());
  // The styles are 0 to 2, and a number beyond them is reported as false.
  EXPECT_FALSE(dialog_->UpdatePreview(3));
}

TEST_F(LoadingDialog, ACustomBarShowsThePngBesideItOrFlashPng) {
  settings_.ProgressBarType = 2;
  OpenShown();
  // The default custom bar has no picture of its own.
  EXPECT_EQ(dialog_->GetCustomPreviewPath(), VQ::Test::BuiltLoadingFolder() + "/flash.png");
  ASSERT_TRUE(dialog_->GetProgressPicture().IsOk());
  EXPECT_EQ(dialog_->GetProgressPicture().GetSize(), wxSize(200, 20));
  // Centred in the 600 x 400 preview: (600 - 200) / 2 = 200 and (400 - 20) / 2 = 190. The 60 x 10
  // picture below lands at (270, 195) in the same way.
  EXPECT_EQ(dialog_->GetProgressPicturePos(), wxPoint(200, 190));

  VQ::Test::TempDir dir;
  // Three bytes are enough for the bar file, because the preview takes its picture from the .png
  // of the same base name and not from the .swf.
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("bar.swf"), "FWS"));
  ASSERT_TRUE(VQ::Test::WritePng(dir.file("bar.png"), 60, 10));
  // The answer must be queued before the button is pressed, since the file prompt is answered
  // during the press.
  prompts_.file_answers.push_back(wxString::FromUTF8(dir.file("bar.swf")));
  VQ::Test::PressButton(dialog_, Dialog::kBrowseCustomBarId);
  ASSERT_EQ(prompts_.Of("file").size(), 1u);
  EXPECT_EQ(prompts_.Of("file")[0].filter, "swf files(*.swf)|*.swf");
  EXPECT_EQ(Field(Dialog::kCustomBarId)->GetValue(), wxString::FromUTF8(dir.file("bar.swf")));
  EXPECT_EQ(dialog_->GetCustomPreviewPath(), wxString::FromUTF8(dir.file("bar.png")));
  EXPECT_EQ(dialog_->GetProgressPicture().GetSize(), wxSize(60, 10));
  EXPECT_EQ(dialog_->GetProgressPicturePos(), wxPoint(270, 195));
}

TEST_F(LoadingDialog, TheBackgroundPictureIsCentredAndDeleteOrBackspaceRemovesIt) {
  OpenShown();
  VQ::Test::TempDir dir;
  ASSERT_TRUE(VQ::Test::WritePng(dir.file("sky.png"), 100, 50));
  prompts_.file_answers.push_back(wxString::FromUTF8(dir.file("sky.png")));
  VQ::Test::PressButton(dialog_, Dialog::kBrowseBackgroundId);
  EXPECT_EQ(prompts_.Of("file")[0].filter,
            "Files(*.jpg,*.jpeg,*.png,*.gif)|*.jpg;*.jpeg;*.png;*.gif");
  ASSERT_TRUE(dialog_->GetBackgroundPicture().IsOk());
  // The 100 x 50 picture covers x from 250 and y from 175 when centred, so this point lies just
  // inside its top left corner.
  EXPECT_EQ(PixelAt(Preview(), 260, 180), wxColour(40, 120, 200));
  for (int key : {WXK_BACK, WXK_DELETE}) {
    // Set again for each key, because the key before it emptied the field. The field is read-only
    // for the user, so the text control would not delete the text itself; the dialog has to handle
    // the key.
    Field(Dialog::kBackgroundImageId)->SetValue(wxString::FromUTF8(dir.file("sky.png")));
    ASSERT_TRUE(dialog_->GetBackgroundPicture().IsOk());
    VQ::Test::PressKey(Field(Dialog::kBackgroundImageId), key);
    EXPECT_EQ(Field(Dialog::kBackgroundImageId)->GetValue(), "") << key;
    EXPECT_FALSE(dialog_->GetBackgroundPicture().IsOk()) << key;
  }
  EXPECT_FALSE(Field(Dialog::kBackgroundImageId)->IsEditable());
}

TEST_F(LoadingDialog, OkWritesTheFieldsAndCancelKeepsTheSettings) {
  settings_.ProgressBarType = 1;
  const int cancelled = RunModal(
      [&](Dialog&) {
        Field(Dialog::kWidthId)->SetValue("321");
        ChooseStyle(0);
      },
      wxID_CANCEL);
  EXPECT_EQ(cancelled, wxID_CANCEL);
  // Both edits were made in the controls, yet the getter still returns the width and style the
  // dialog was given.
  EXPECT_EQ(dialog_->GetLoadingWndSettings().StandardProBarWidth, 200);
  EXPECT_EQ(dialog_->GetLoadingWndSettings().ProgressBarType, 1);
  CloseDialog();

  const int ok = RunModal(
      [&](Dialog&) {
        Field(Dialog::kWidthId)->SetValue("321");
        Field(Dialog::kHeightId)->SetValue("12");
        // The position filter keeps a lone minus as the start of a number, so OK can meet one and
        // must turn it into a value.
        Field(Dialog::kPosXId)->SetValue("-");
        Field(Dialog::kPosYId)->SetValue("-45");
        auto* bar = dynamic_cast<wxColourPickerCtrl*>(dialog_->FindWindow(Dialog::kBarColourId));
        bar->SetColour(wxColour(10, 20, 30));
        ChooseStyle(2);
      },
      wxID_OK);
  ASSERT_EQ(ok, wxID_OK);
  const LoadingWndSettings out = dialog_->GetLoadingWndSettings();
  EXPECT_EQ(out.StandardProBarWidth, 321);
  EXPECT_EQ(out.StandardProBarHeight, 12);
  EXPECT_EQ(out.StandardProBarPosX, 0) << "a lone minus reads as 0";
  EXPECT_EQ(out.StandardProBarPosY, -45);
  EXPECT_EQ(wxColour(out.ProgressBarForeColor), wxColour(10, 20, 30));
  EXPECT_EQ(out.ProgressBarType, 2);
  // Choosing the custom style without browsing for a file leaves the stored path as it was.
  EXPECT_EQ(out.CustomProBarFilePath, settings_.CustomProBarFilePath);
  EXPECT_TRUE(out.IsDisplayProgress);
}

}  // namespace
