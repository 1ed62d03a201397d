// The publish dialog in a real window: pages shown and hidden with the outputs, the Publish
// rule, Validate against the three folder states and refused tour names, Save, and the
// controls of the pages (filters, focus-leave checks, limits, slider, defaults, choosers).
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "publish_dialog_fixture.h"
#include "support/log_capture.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/controls/spin_ctrl.h"

namespace {

using namespace PublishDlgIds;
using VQ::Test::Click;
using VQ::Test::LeaveBox;
using VQ::Test::SelectRadio;
using VQ::Test::SetCheck;
using VQ::Test::Type;

// Reaches the nine limit fields and their toggles by one index from 0 to 8, the index ViewParams
// uses as well: pan is 0 to 2, tilt 3 to 5 and field of view 6 to 8, each row in the order Min,
// Ini, Max. Limit(7) is therefore the initial field of view.
class PublishDialog : public VQ::Test::PublishDialogTest {
 protected:
  // Relies on the fields' ids being consecutive. Get only records a failure and still returns null
  // for a missing control, so a wrong index fails the expectation first and then crashes where the
  // result is used.
  wxTextCtrl* Limit(int index) const { return Get<wxTextCtrl>(kFirstLimitField + index); }
  wxToggleButton* Toggle(int index) const {
    return Get<wxToggleButton>(kFirstLimitToggle + index);
  }
  wxSlider* Slider() const { return Get<wxSlider>(kLimitSlider); }
  // SetValue on a toggle button raises no event, so the state is flipped first and the event is
  // sent by hand afterwards. The handler must find the new state both in the button and in the
  // event's int, as after a real click.
  void ClickToggle(int index) {
    wxToggleButton* toggle = Toggle(index);
    toggle->SetValue(!toggle->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, toggle->GetId());
    event.SetEventObject(toggle);
    event.SetInt(toggle->GetValue());
    toggle->GetEventHandler()->ProcessEvent(event);
  }
  // Sends the clicked event to the button's own handler. It is a command event, so it also climbs
  // to the parent windows when the button leaves it unhandled.
  void ClickCustom(int id) {
    wxCommandEvent event(vqEVT_CUSTOMBUTTON_CLICKED, id);
    wxWindow* button = Get<wxWindow>(id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }
  // Replaces the field's text as typing it whole would, one text event.
  static void Retype(wxTextCtrl* field, const wxString& text) {
    // SetValue raises a text event, which ChangeValue would not, so the field's text handlers run.
    // No key events arise, so a filter that works on key presses sees nothing.
    field->SetValue(text);
    field->SetInsertionPointEnd();
  }
  static wxString PathOf(const PublishParam& p) { return p.Format.FilePath; }
};

TEST_F(PublishDialog, PagesFollowTheOutputsAndAReturningPageComesLast) {
  Open(Sphere());
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"Format", "General", "Flash_Swf", "Html5"}));
  EXPECT_FALSE(Get<wxCheckBox>(kCombinedPage)->IsShown());

  SetCheck(Get<wxCheckBox>(kFlashVr), false);
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"Format", "General", "Html5"}));
  // The panel is fetched after its page has left the notebook. The pointer is kept to show below
  // that the same window comes back, with its controls, and not a newly built one.
  wxPanel* flash = dialog().GetPagePanel(PublishPanoramaDlg::kFlashPage);
  EXPECT_FALSE(flash->IsShown()) << "a removed page is hidden";
  EXPECT_NE(flash->FindWindow(kRestoreFlash), nullptr) << "and kept";

  // Either Flash output is enough to call for the Flash page. It is appended at index 3, behind
  // Html5, and not put back at its old index 2.
  SetCheck(Get<wxCheckBox>(kSwf), true);
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"Format", "General", "Html5", "Flash_Swf"}));
  EXPECT_EQ(dialog().GetNotebook()->GetPage(3), flash);

  SetCheck(Get<wxCheckBox>(kHtml5), false);
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"Format", "General", "Flash_Swf"}));
  SetCheck(Get<wxCheckBox>(kHtml5), true);
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"Format", "General", "Flash_Swf", "Html5"}));

  // The combined page alone needs both.
  PublishParam combined = Sphere();
  // With both single outputs off, the two pages below can only come from CombinedPage. Its box is
  // hidden in the first dialog but still carries the setting.
  combined.Format.FlashVr = combined.Format.html5 = false;
  combined.Format.CombinedPage = true;
  Open(combined);
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"Format", "General", "Flash_Swf", "Html5"}));
  EXPECT_TRUE(Get<wxCheckBox>(kCombinedPage)->GetValue());
  PublishParam none = Sphere();
  none.Format.FlashVr = none.Format.html5 = false;
  Open(none);
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"Format", "General"}));
}

TEST_F(PublishDialog, PublishNeedsANameAndAnOutputWhileSaveStaysAvailable) {
  Open(Sphere());
  wxButton* publish = dialog().GetPublishButton();
  wxButton* save = Get<wxButton>(kSave);
  wxTextCtrl* name = Get<wxTextCtrl>(kFileName);
  EXPECT_TRUE(publish->IsEnabled());
  // Clear raises a text event just as SetValue with an empty string does, so the button's state is
  // worked out again at once.
  name->Clear();
  EXPECT_FALSE(publish->IsEnabled());
  Type(name, "   ");
  EXPECT_FALSE(publish->IsEnabled()) << "blanks only";
  Type(name, "t");
  EXPECT_TRUE(publish->IsEnabled());
  // The name is still "t" here, so the button can only go grey for want of an output. One output,
  // Swf below, is enough to bring it back.
  SetCheck(Get<wxCheckBox>(kFlashVr), false);
  SetCheck(Get<wxCheckBox>(kHtml5), false);
  EXPECT_FALSE(publish->IsEnabled()) << "no output";
  EXPECT_TRUE(save->IsEnabled());
  SetCheck(Get<wxCheckBox>(kSwf), true);
  EXPECT_TRUE(publish->IsEnabled());

  PublishParam blank = Sphere();
  // This name comes from the settings and not from typing, so the button must also be set when the
  // dialog is filled, not only on later edits.
  blank.Format.FileName = " ";
  Open(blank);
  EXPECT_FALSE(dialog().GetPublishButton()->IsEnabled()) << "filled from the settings";
}

TEST_F(PublishDialog, TheNameFieldRefusesTypedFileNameCharacters) {
  Open(Sphere());
  wxTextCtrl* name = Get<wxTextCtrl>(kFileName);
  name->Clear();
  // Ten letters alternate with nine characters that file names must not hold, and only the letters
  // stay. The filter acts on typed keys; pasted text gets past it and is checked when Publish is
  // clicked.
  Type(name, "a*b?c/d\\e:f\"g<h>i|j");
  EXPECT_EQ(name->GetValue(), "abcdefghij");
}

TEST_F(PublishDialog, PublishMakesAMissingOutputFolderAndTheTourFolder) {
  PublishParam p = Sphere();
  // Both levels below out() are missing, so Publish has to make new, then deeper, then pano1
  // inside it.
  const wxString folder = out() + "/new/deeper";
  int code = RunModal(p, [&](PublishPanoramaDlg& d) {
    // A chosen folder that does not exist yet.
    prompts().folder_answers.push_back(folder);
    // The answer has to be queued before this click, because the folder prompt is asked and
    // answered while the click is being handled.
    ClickCustom(kBrowseOutput);
    EXPECT_EQ(Get<wxTextCtrl>(kFileName)->GetValue(), "pano1");
    Click(d.GetPublishButton());
  });
  EXPECT_EQ(code, wxID_OK);
  EXPECT_TRUE(IsDir(folder + "/pano1"));
  // A missing output folder is made without a question; only a tour folder that already exists
  // leads to one.
  EXPECT_TRUE(prompts().Of("message").empty());
  const PublishParam got = dialog().GetPublishParam();
  EXPECT_EQ(got.Format.FilePath, folder);
  EXPECT_EQ(got.Format.FileName, "pano1");
}

TEST_F(PublishDialog, AnExistingTourFolderIsReplacedOnlyAfterYes) {
  // The folder is left empty, and that is enough to bring up the question: what counts is that the
  // folder exists, not that it holds files.
  ASSERT_EQ(::mkdir((out() + "/pano1").utf8_str(), 0755), 0);
  const std::vector<std::string> before = Listing(out() + "/pano1");
  bool open_after_no = false;
  int code = RunModal(Sphere(), [&](PublishPanoramaDlg& d) {
    prompts().message_answers.push_back(wxNO);
    Click(d.GetPublishButton());
    // Read inside the loop, because once RunModal has returned the dialog is no longer modal
    // whatever the answer did. After No the loop still runs, so Cancel has to end it.
    open_after_no = d.IsModal();
    Click(d.FindWindow(wxID_CANCEL));
  });
  EXPECT_TRUE(open_after_no) << "No keeps the dialog open";
  EXPECT_EQ(code, wxID_CANCEL);
  const auto asked = prompts().Of("message");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "#0202002 Some files already exist in " + out() +
                               "/pano1,\nwould you like to replace them? ");
  EXPECT_EQ(asked[0].caption, "Velquin test");
  EXPECT_EQ(asked[0].parent, nullptr);
  // The mask keeps only the bits of interest, so further style flags would not fail the test.
  EXPECT_EQ(asked[0].style & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
  EXPECT_EQ(Listing(out()), (std::vector<std::string>{"pano1"})) << "nothing made";

  prompts().message_answers.push_back(wxYES);
  code = RunModal(Sphere(), [&](PublishPanoramaDlg& d) { Click(d.GetPublishButton()); });
  EXPECT_EQ(code, wxID_OK);
  // The dialog only gives consent to replace: after Yes the folder lists the same as before, so
  // nothing has been written into it or removed from it yet.
  EXPECT_EQ(Listing(out() + "/pano1"), before);
}

TEST_F(PublishDialog, ATourFolderThatCannotBeMadeKeepsTheDialogOpen) {
  // A file stands where the output folder would go.
  const std::string blocker = Path("out/blocker");
  // A regular file as a parent makes creating blocker/sub/pano1 fail for every user, whereas a
  // folder without write permission would not stop root.
  ASSERT_TRUE(VQ::Test::WriteFileText(blocker, "x"));
  PublishParam p = Sphere();
  bool still_open = false;
  // Must exist before RunModal, since the failure is logged while the modal loop is running.
  VQ::Test::LogCapture log;
  const int code = RunModal(p, [&](PublishPanoramaDlg& d) {
    prompts().folder_answers.push_back(W(blocker) + "/sub");
    ClickCustom(kBrowseOutput);
    Click(d.GetPublishButton());
    still_open = d.IsModal();
    Click(d.FindWindow(wxID_CANCEL));
  });
  EXPECT_TRUE(still_open);
  EXPECT_EQ(code, wxID_CANCEL);
  const auto asked = prompts().Of("message");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "#0002004 Failed to create folder.");
  EXPECT_EQ(asked[0].caption, "Message");
  EXPECT_EQ(asked[0].style & wxOK, wxOK);
  EXPECT_TRUE(log.Contains("Publish, failed to create folder:" + blocker + "/sub/pano1",
                           wxLOG_Message))
      << log.AllText();
}

TEST_F(PublishDialog, TourNamesThatLeaveOrHideTheFolderAreRefusedEvenWhenPasted) {
  // The first name shows the danger: joined to the output folder it gives out/up/../../x, which is
  // x beside out and no longer inside it. The others are a bare parent reference, a name starting
  // with a dot, both kinds of slash, and two control characters.
  const char* names[] = {"up/../../x", "..", ".hidden", "a/b", "back\\slash", "tab\tname",
                         "line\nbreak"};
  for (const char* bad : names) {
    SCOPED_TRACE(bad);
    // The record of prompts lasts for the whole test, so without this the second name would count
    // two messages where one is expected.
    prompts().asked.clear();
    bool still_open = false;
    const int code = RunModal(Sphere(), [&](PublishPanoramaDlg& d) {
      wxTextCtrl* name = Get<wxTextCtrl>(kFileName);
      name->Clear();
      // What a paste does: the text arrives without key presses.
      name->WriteText(wxString::FromUTF8(bad));
      // Shows that the field really took the text, so the refusal below comes from Publish and not
      // from a filter. A failure here returns from the lambda only, leaving the dialog to the
      // watchdog.
      ASSERT_EQ(name->GetValue(), wxString::FromUTF8(bad));
      Click(d.GetPublishButton());
      still_open = d.IsModal();
      Click(d.FindWindow(wxID_CANCEL));
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(code, wxID_CANCEL);
    const auto asked = prompts().Of("message");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Velquin test");
    EXPECT_NE(asked[0].text.Find("\"..\""), wxNOT_FOUND) << asked[0].text;
    EXPECT_TRUE(Listing(out()).empty()) << "nothing made";
  }
}

TEST_F(PublishDialog, SaveStoresTheEditsAndEndsWith8051WithoutTouchingTheDisk) {
  PublishParam p = Sphere();
  const int code = RunModal(p, [&](PublishPanoramaDlg& d) {
    wxTextCtrl* name = Get<wxTextCtrl>(kFileName);
    name->Clear();
    Type(name, "saved");
    Retype(Limit(2), "170");
    SetCheck(Get<wxCheckBox>(kSwf), true);
    Click(d.FindWindow(kSave));
  });
  // Save ends the loop with its own button id and not with wxID_OK, so a caller can tell storing
  // from publishing.
  EXPECT_EQ(code, kSave);
  EXPECT_TRUE(Listing(out()).empty());
  EXPECT_TRUE(prompts().asked.empty());
  const PublishParam got = dialog().GetPublishParam();
  EXPECT_EQ(got.Format.FileName, "saved");
  EXPECT_EQ(got.Format.FilePath, out());
  EXPECT_TRUE(got.Format.Swf);
  EXPECT_EQ(got.General.ViewParams[2], 170);

  // Cancel stores nothing.
  const int cancelled = RunModal(p, [&](PublishPanoramaDlg& d) {
    Retype(Limit(2), "90");
    Click(d.FindWindow(wxID_CANCEL));
  });
  EXPECT_EQ(cancelled, wxID_CANCEL);
  // The second run opened on p, which the first run left unchanged, so 180 is the starting value.
  // Had Cancel stored the edit, this would be 90; had the first run leaked through, 170.
  EXPECT_EQ(dialog().GetPublishParam().General.ViewParams[2], 180);
}

TEST_F(PublishDialog, AStoredOutputFolderThatIsGoneShowsTheMadeDefault) {
  PublishParam p = Sphere();
  // A stored folder that is missing is swapped for the default on opening. A missing folder picked
  // with Browse is kept instead and made by Publish.
  p.Format.FilePath = out() + "/gone";
  Open(p);
  EXPECT_EQ(dialog().FindWindow(kBrowseOutput)->GetParent(),
            Get<wxTextCtrl>(kFileName)->GetParent());
  // The path field is found as the text control beside the name field that has another id. The
  // last match wins, so a further text field on that panel could be taken for it.
  wxTextCtrl* path = nullptr;
  for (wxWindow* child : Get<wxTextCtrl>(kFileName)->GetParent()->GetChildren()) {
    auto* text = dynamic_cast<wxTextCtrl*>(child);
    if (text && text->GetId() != kFileName) path = text;
  }
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->GetValue(), DefaultOutput());
  EXPECT_FALSE(path->IsEditable());
  // The default folder is made as soon as the dialog opens, before any button is pressed.
  EXPECT_TRUE(IsDir(DefaultOutput()));
  EXPECT_FALSE(IsDir(out() + "/gone"));
}

TEST_F(PublishDialog, FormatDefaultsComeBackWithRestore) {
  PublishParam p = Sphere();
  // These three settings differ from their defaults, so Restore has to change each of them. The
  // name returns to "pano1" although the dialog was opened on "other".
  p.Format.FlashVr = false;
  p.Format.Swf = true;
  p.Format.FileName = "other";
  Open(p);
  Click(dialog().FindWindow(kRestoreFormat));
  EXPECT_TRUE(Get<wxCheckBox>(kFlashVr)->GetValue());
  EXPECT_TRUE(Get<wxCheckBox>(kHtml5)->GetValue());
  EXPECT_FALSE(Get<wxCheckBox>(kSwf)->GetValue());
  EXPECT_EQ(Get<wxTextCtrl>(kFileName)->GetValue(), "pano1");
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"Format", "General", "Flash_Swf", "Html5"}));
}

TEST_F(PublishDialog, LimitFieldsKeepOnlyWhatTheirPatternsAllow) {
  Open(Sphere());
  wxTextCtrl* pan = Limit(0);
  pan->Clear();
  // After a lone 0 no further digit is accepted, so the 5 is dropped.
  Type(pan, "05");
  EXPECT_EQ(pan->GetValue(), "0");
  pan->Clear();
  Type(pan, "-");
  EXPECT_EQ(pan->GetValue(), "-");
  // The field already holds the minus sign. 1, 0 and 0 fit behind it, and the last 0 would make a
  // fourth digit and is refused.
  Type(pan, "1000");
  EXPECT_EQ(pan->GetValue(), "-100");
  wxTextCtrl* fov = Limit(8);
  fov->Clear();
  // The field of view is stricter than pan: it takes neither a leading zero nor a sign, so both
  // keys are dropped and the field stays empty.
  Type(fov, "0-");
  EXPECT_EQ(fov->GetValue(), "");
  Type(fov, "150");
  EXPECT_EQ(fov->GetValue(), "150");
  // A letter typed at the start of "12" goes again, and the caret stays at the start.
  wxTextCtrl* tilt = Limit(3);
  tilt->SetValue("12");
  tilt->SetInsertionPoint(0);
  tilt->WriteText("a");
  EXPECT_EQ(tilt->GetValue(), "12");
  // The text is right at once, but the caret is only compared after pending events have run.
  VQ::Test::PumpPending();
  EXPECT_EQ(tilt->GetInsertionPoint(), 0);
}

TEST_F(PublishDialog, ViewerSizeFieldsFallBackOnLeavingAndScaleToWindowShows100Percent) {
  PublishParam p = Sphere();
  p.General.ViewerSizeUseSpecify = true;
  p.General.ViewerSizeWidth = 800;
  p.General.ViewerSizeHeight = 600;
  Open(p);
  wxTextCtrl* width = Get<wxTextCtrl>(kViewerWidth);
  wxTextCtrl* height = Get<wxTextCtrl>(kViewerHeight);
  ASSERT_EQ(width->GetValue(), "800");
  EXPECT_TRUE(width->IsEnabled());
  // Zero, an empty field and an exponent without its digits do not count as sizes. Signed numbers
  // do, as the next loop shows, even negative ones.
  for (const char* bad : {"0", "", "12e"}) {
    Retype(width, bad);
    LeaveBox(width);
    EXPECT_EQ(width->GetValue(), "800") << '"' << bad << '"';
  }
  for (const char* good : {"-5", "+7"}) {
    Retype(width, good);
    LeaveBox(width);
    EXPECT_EQ(width->GetValue(), good);
  }
  // Leaving the width checks the height too; leaving the height checks only the height.
  Retype(width, "0");
  Retype(height, "e");
  // The width returns to 800 although "+7" was the last text accepted. The fallback is the size
  // the dialog was opened with, not the last good entry.
  LeaveBox(width);
  EXPECT_EQ(width->GetValue(), "800");
  EXPECT_EQ(height->GetValue(), "600");
  Retype(width, "0");
  Retype(height, "0");
  LeaveBox(height);
  EXPECT_EQ(width->GetValue(), "0");
  EXPECT_EQ(height->GetValue(), "600");
  // Typing keeps to digits, signs, points and exponents, four at most.
  width->Clear();
  // The letters a, b and x are refused while the comma passes. That makes four characters with
  // "123,", so the 4 and the 5 no longer fit.
  Type(width, "1a2b3,4x5");
  EXPECT_EQ(width->GetValue(), "123,");

  Retype(width, "1024");
  Retype(height, "768");
  // "100%" is only for show. The typed 1024 and 768 are remembered and come back with the other
  // radio button, in place of the 800 and 600 of the settings.
  SelectRadio(Get<wxRadioButton>(kScaleToWindow));
  EXPECT_EQ(width->GetValue(), "100%");
  EXPECT_EQ(height->GetValue(), "100%");
  EXPECT_FALSE(width->IsEnabled());
  EXPECT_FALSE(height->IsEnabled());
  SelectRadio(Get<wxRadioButton>(kSpecifiedSize));
  EXPECT_EQ(width->GetValue(), "1024");
  EXPECT_EQ(height->GetValue(), "768");
  EXPECT_TRUE(height->IsEnabled());
}

TEST_F(PublishDialog, TheViewerSizeIsStoredOnlyWhenSpecified) {
  PublishParam p = Sphere();
  p.General.ViewerSizeUseSpecify = false;
  p.General.ViewerSizeWidth = 800;
  p.General.ViewerSizeHeight = 600;
  int code = RunModal(p, [&](PublishPanoramaDlg& d) {
    EXPECT_EQ(Get<wxTextCtrl>(kViewerWidth)->GetValue(), "100%");
    Click(d.FindWindow(kSave));
  });
  ASSERT_EQ(code, kSave);
  PublishParam got = dialog().GetPublishParam();
  EXPECT_FALSE(got.General.ViewerSizeUseSpecify);
  // The field showed "100%" when Save was clicked, so the stored width must stay as it was and not
  // be read from that text.
  EXPECT_EQ(got.General.ViewerSizeWidth, 800);
  code = RunModal(p, [&](PublishPanoramaDlg& d) {
    SelectRadio(Get<wxRadioButton>(kSpecifiedSize));
    EXPECT_EQ(Get<wxTextCtrl>(kViewerWidth)->GetValue(), "800");
    Retype(Get<wxTextCtrl>(kViewerWidth), "1280");
    Click(d.FindWindow(kSave));
  });
  ASSERT_EQ(code, kSave);
  got = dialog().GetPublishParam();
  EXPECT_TRUE(got.General.ViewerSizeUseSpecify);
  EXPECT_EQ(got.General.ViewerSizeWidth, 1280);
  EXPECT_EQ(got.General.ViewerSizeHeight, 600);
}

TEST_F(PublishDialog, GeneralDefaultsOfACylinderFollowItsHeight) {
  PublishParam p = Cylinder();
  p.General.LoadingWndSettings.BackgroundImgPath = "/pictures/back.png";
  p.General.ControlButtons.PrintBtn.IsCreate = true;
  p.General.SoundFilePath = "/music/a.mp3";
  int code = RunModal(p, [&](PublishPanoramaDlg& d) {
    Retype(Limit(0), "-10");
    Click(d.FindWindow(kRestoreGeneral));
    const char* fields[9] = {"-180", "0", "180", "-38", "0", "38", "30", "38", "150"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Limit(i)->GetValue(), fields[i]) << i;
    EXPECT_EQ(Get<wxTextCtrl>(kSoundFile)->GetValue(), "");
    Click(d.FindWindow(kSave));
  });
  ASSERT_EQ(code, kSave);
  const PublishParam got = dialog().GetPublishParam();
  // The cylinder's vertical reach: 4000 pixels around give a radius of 4000 / 2π, about 636.6, and
  // half the height is 500. 500 / 636.6 is π / 4, whose arc tangent is about 38.15 degrees, shown
  // as 38.
  const double t = std::atan(M_PI / 4) * 180 / M_PI;
  const double want[9] = {-180, 0, 180, -38, 0, 38, 30, 38, 150};
  // Storing reads the fields: the whole degrees they show.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(got.General.ViewParams[i], want[i]) << i;
  EXPECT_NEAR(t, 38.15, 0.01);
  EXPECT_EQ(got.General.LoadingWndSettings.BackgroundImgPath, "") << "the loading window reset";
  EXPECT_FALSE(got.General.ControlButtons.PrintBtn.IsCreate) << "the buttons reset";
}

TEST_F(PublishDialog, ACylindersStoredLimitsPastItsBoundsAreReplaced) {
  PublishParam p = Cylinder();
  // Tilt of 90 either way and an initial field of view of 75 exceed the 38 degrees this cylinder
  // reaches, so those three become -38, 38 and 38. Pan and the field of view's 30 and 150 stay as
  // stored.
  p.General.ViewParams = {-180, 0, 180, -90, 0, 90, 30, 75, 150};
  Open(p);
  const char* fields[9] = {"-180", "0", "180", "-38", "0", "38", "30", "38", "150"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Limit(i)->GetValue(), fields[i]) << i;
  // A sphere keeps them.
  Open(Sphere());
  EXPECT_EQ(Limit(3)->GetValue(), "-90");
  EXPECT_EQ(Limit(7)->GetValue(), "75");
}

TEST_F(PublishDialog, LeavingAnIniBeyondItsRowMovesTheEnd) {
  Open(Sphere());
  // The Ini value wins over the limits of its row: 200 is past the Max of 180, so the Max moves up
  // to 200 and the Ini is not cut back.
  Retype(Limit(1), "200");
  LeaveBox(Limit(1));
  EXPECT_EQ(Limit(2)->GetValue(), "200");
  EXPECT_EQ(Limit(0)->GetValue(), "-180");
  Retype(Limit(1), "-200");
  LeaveBox(Limit(1));
  EXPECT_EQ(Limit(0)->GetValue(), "-200");
  Retype(Limit(7), "160");
  LeaveBox(Limit(7));
  EXPECT_EQ(Limit(8)->GetValue(), "160");
  // A Min or Max field leaving changes nothing.
  Retype(Limit(3), "50");
  // Tilt Min is now 50, above the Ini of 0, and both stay: the row is only adjusted when its Ini
  // field is left.
  LeaveBox(Limit(3));
  EXPECT_EQ(Limit(4)->GetValue(), "0");
}

TEST_F(PublishDialog, OneLimitToggleAtATimeDrivesTheSlider) {
  Open(Sphere());
  // Filling selects Pan Min: between the stored -180 and the Pan Ini field.
  EXPECT_EQ(dialog().GetSelectedLimit(), 0);
  EXPECT_TRUE(Toggle(0)->GetValue());
  EXPECT_TRUE(dialog().IsLimitSliderShown());
  EXPECT_EQ(Slider()->GetMin(), -180);
  EXPECT_EQ(Slider()->GetMax(), 0);
  EXPECT_EQ(Slider()->GetValue(), -180);

  ClickToggle(8);
  EXPECT_EQ(dialog().GetSelectedLimit(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(Toggle(i)->GetValue()) << i;
  // A Max runs from its row's Ini, here 75, up to the stored Max of 150, as a Min runs from the
  // stored Min up to the Ini.
  EXPECT_EQ(Slider()->GetMin(), 75);
  EXPECT_EQ(Slider()->GetMax(), 150);
  EXPECT_EQ(Slider()->GetValue(), 150);
  VQ::Test::DragSlider(Slider(), 120);
  EXPECT_EQ(Limit(8)->GetValue(), "120");

  // A Pan Ini typed below the stored Pan Min: the pair is put in order.
  Retype(Limit(1), "-200");
  // The Ini field was changed but not left, so Pan Min has not been moved. The ends are then the
  // stored -180 and the typed -200, which have to be swapped because a slider needs its lower end
  // first.
  ClickToggle(0);
  EXPECT_EQ(Slider()->GetMin(), -200);
  EXPECT_EQ(Slider()->GetMax(), -180);
  EXPECT_TRUE(Toggle(0)->GetValue());
  EXPECT_FALSE(Toggle(8)->GetValue());

  // Clicking the toggle that is already down releases it. No limit is then selected, which is -1,
  // and the slider is hidden.
  ClickToggle(0);
  EXPECT_EQ(dialog().GetSelectedLimit(), -1);
  EXPECT_FALSE(dialog().IsLimitSliderShown());
}

TEST_F(PublishDialog, TheFlashPageFollowsTheProjectionAndItsChecks) {
  PublishParam p = Cylinder();
  // Sets the little planet on a projection that does not offer it: the box is greyed and
  // unchecked, while the duration field still goes by this setting.
  p.Flash.InitLitPlanet = true;
  p.Flash.AutoResume = false;
  p.Flash.ResumePlayTime = 12;
  p.Flash.DragSpeed = 40;
  Open(p);
  wxCheckBox* planet = Get<wxCheckBox>(kLittlePlanet);
  EXPECT_FALSE(planet->IsEnabled());
  EXPECT_FALSE(planet->GetValue()) << "a cylinder's box is left unchecked";
  auto* duration = Get<VQ::Widgets::vqSpinCtrl>(kLittlePlanetDuration);
  EXPECT_TRUE(duration->IsEnabled()) << "follows the setting";
  wxCheckBox* resume = Get<wxCheckBox>(kAutoResume);
  EXPECT_FALSE(resume->GetValue());
  SetCheck(resume, true);
  SetCheck(resume, false);

  PublishParam sphere = Sphere();
  sphere.Flash.InitLitPlanet = true;
  Open(sphere);
  // Fetched again because the earlier pointer belongs to the cylinder's dialog, not to the one
  // just opened.
  planet = Get<wxCheckBox>(kLittlePlanet);
  EXPECT_TRUE(planet->IsEnabled());
  EXPECT_TRUE(planet->GetValue());
  SetCheck(planet, false);
  EXPECT_FALSE(Get<VQ::Widgets::vqSpinCtrl>(kLittlePlanetDuration)->IsEnabled());
  EXPECT_FALSE(Get<wxTextCtrl>(kWebLink)->IsShown()) << "the web link line is hidden";

  Click(dialog().FindWindow(kRestoreFlash));
  EXPECT_FALSE(Get<wxCheckBox>(kLittlePlanet)->GetValue());
  EXPECT_TRUE(Get<wxCheckBox>(kAutoResume)->GetValue());
  EXPECT_EQ(Get<wxTextCtrl>(kWebLink)->GetValue(), PublishParam::kDefaultWebLink);
}

// Each number field of the General and Flash_Swf pages shows its widest number whole at the
// dialog's default size: the field is as wide as the theme needs for that text in its font,
// and lies inside its page.
TEST_F(PublishDialog, NumberFieldsShowTheirWidestNumberWhole) {
  // The toolkit complains on the error stream of a button squeezed below its own padding. What
  // earlier tests left to the event loop goes first: its complaints are not this dialog's.
  VQ::Test::PumpPending();
  ::testing::internal::CaptureStderr();
  Open(Sphere());
  wxNotebook* book = dialog().GetNotebook();
  // Each page is brought to the front and its events are run while the error stream is still
  // captured, so complaints from laying out any page are caught.
  for (size_t i = 0; i < book->GetPageCount(); ++i) {
    book->SetSelection(i);
    VQ::Test::PumpPending();
  }
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(complaints.find("Negative content width"), std::string::npos) << complaints;

  // For a plain text field both pointers are the same window. For a vqSpinCtrl, field is the inner
  // text part, whose width decides whether the number fits, and control is the whole, whose right
  // edge must stay inside the page.
  struct Field {
    wxControl* field;  // the text part
    wxWindow* control;
    wxString widest;
  };
  std::vector<Field> fields;
  for (int i = 0; i < 9; ++i) fields.push_back({Limit(i), Limit(i), "-180"});
  for (int id : {kViewerWidth, kViewerHeight}) {
    fields.push_back({Get<wxTextCtrl>(id), Get<wxTextCtrl>(id), "8888"});
  }
  // Walks down the window tree and stops at each spin control, so its inner parts are not
  // collected as well. Plain text fields are passed over here, which is why the limits and the
  // viewer size are added by hand above.
  std::function<void(wxWindow*)> collect = [&](wxWindow* w) {
    if (auto* spin = dynamic_cast<VQ::Widgets::vqSpinCtrl*>(w)) {
      fields.push_back({spin->GetTextCtrl(), spin, wxString::Format("%g", spin->GetMax())});
      return;
    }
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(w)) {
      fields.push_back({spin, spin, wxString::Format("%d", spin->GetMax())});
      return;
    }
    for (wxWindow* child : w->GetChildren()) collect(child);
  };
  std::vector<wxWindow*> pages;
  // Pages are looked up by title because their positions in the notebook change as outputs are
  // switched.
  for (const char* title : {"General", "Flash_Swf"}) {
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
      if (book->GetPageText(i) == title) pages.push_back(book->GetPage(i));
    }
  }
  ASSERT_EQ(pages.size(), 2u);
  for (wxWindow* page : pages) collect(page);
  // Guards the loop below: had the walk missed the spin fields, the width checks would pass
  // without testing them.
  ASSERT_EQ(fields.size(), 11u + 5u) << "the limits, the viewer size and the five spin fields";
  for (const Field& f : fields) {
    SCOPED_TRACE(f.control->GetName().utf8_string() + " " + f.widest.utf8_string());
    // Adds the theme's borders and padding to the text's width, giving the full control width that
    // the number needs.
    const int needed = f.field->GetSizeFromTextSize(f.field->GetTextExtent(f.widest)).x;
    EXPECT_GE(f.field->GetSize().x, needed) << "the field cuts its number";
    wxWindow* page = f.control;
    while (page && std::find(pages.begin(), pages.end(), page) == pages.end()) {
      page = page->GetParent();
    }
    ASSERT_NE(page, nullptr);
    EXPECT_LE(f.control->GetScreenRect().GetRight(), page->GetScreenRect().GetRight())
        << "past its page's right edge";
  }
}

TEST_F(PublishDialog, FlashSettingsAreStored) {
  PublishParam p = Sphere();
  const int code = RunModal(p, [&](PublishPanoramaDlg& d) {
    SetCheck(Get<wxCheckBox>(kLittlePlanet), true);
    SetCheck(Get<wxCheckBox>(kAutoResume), false);
    Get<VQ::Widgets::vqSpinCtrl>(kLittlePlanetDuration)->SetValue(7);
    // Html5's Restore Defaults restores nothing.
    Click(d.FindWindow(kRestoreHtml5));
    EXPECT_TRUE(Get<wxCheckBox>(kLittlePlanet)->GetValue());
    Click(d.FindWindow(kSave));
  });
  ASSERT_EQ(code, kSave);
  const PublishParam got = dialog().GetPublishParam();
  EXPECT_TRUE(got.Flash.InitLitPlanet);
  EXPECT_FALSE(got.Flash.AutoResume);
  EXPECT_EQ(got.Flash.LitPlanetDuration, 7);
}

TEST_F(PublishDialog, TheSoundFieldClearsOnDeleteAndTakesAChosenFile) {
  PublishParam p = Sphere();
  p.General.SoundFilePath = "/music/loop.mp3";
  Open(p);
  wxTextCtrl* sound = Get<wxTextCtrl>(kSoundFile);
  EXPECT_EQ(sound->GetValue(), "/music/loop.mp3");
  prompts().file_answers.push_back("/music/other.mp3");
  ClickCustom(kBrowseSound);
  const auto asked = prompts().Of("file");
  ASSERT_EQ(asked.size(), 1u);
  // For a file prompt the record's caption holds the folder the chooser starts in, here the folder
  // part of /music/loop.mp3.
  EXPECT_EQ(asked[0].caption, "/music") << "starts in the field's folder";
  EXPECT_EQ(asked[0].filter, "*.mp3");
  EXPECT_EQ(sound->GetValue(), "/music/other.mp3");

  for (int key : {WXK_BACK, WXK_DELETE}) {
    // ChangeValue raises no text event, so whatever happens next is due to the key alone.
    sound->ChangeValue("/music/x.mp3");
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = key;
    down.SetEventObject(sound);
    // True means the handler did not skip the event. A made-up key event edits no text by itself,
    // so the empty field comes from the handler, which clears the whole path on one press.
    EXPECT_TRUE(sound->GetEventHandler()->ProcessEvent(down)) << "the key goes no further";
    EXPECT_EQ(sound->GetValue(), "") << key;
  }
  wxKeyEvent letter(wxEVT_KEY_DOWN);
  letter.m_keyCode = 'A';
  letter.SetEventObject(sound);
  sound->ChangeValue("/music/x.mp3");
  sound->GetEventHandler()->ProcessEvent(letter);
  EXPECT_EQ(sound->GetValue(), "/music/x.mp3");
}

TEST_F(PublishDialog, GeneralSettingsAreShownAndStored) {
  PublishParam p = Sphere();
  p.General.SoundLoop = true;
  p.General.AutoPlayDirection = 0;
  p.General.PlaySpeed = 9;
  p.General.DragRotateDirection = 0;
  p.General.JpegCompressionValue = 70;
  const int code = RunModal(p, [&](PublishPanoramaDlg& d) {
    EXPECT_TRUE(Get<wxCheckBox>(kSoundLoop)->GetValue());
    // The combo box's index is the stored DragRotateDirection itself: 0 selects the first entry,
    // and selecting the second stores 1.
    EXPECT_EQ(Get<wxComboBox>(kBrowseMode)->GetSelection(), 0);
    Get<wxComboBox>(kBrowseMode)->SetSelection(1);
    SetCheck(Get<wxCheckBox>(kSoundLoop), false);
    Click(d.FindWindow(kSave));
  });
  ASSERT_EQ(code, kSave);
  const PublishParam got = dialog().GetPublishParam();
  EXPECT_FALSE(got.General.SoundLoop);
  EXPECT_EQ(got.General.AutoPlayDirection, 0);
  EXPECT_EQ(got.General.PlaySpeed, 9);
  EXPECT_EQ(got.General.DragRotateDirection, 1);
  EXPECT_EQ(got.General.JpegCompressionValue, 70);
}

TEST(PublishDialogTexts, SettersKeepTheirOwnText) {
  // The folder belongs to the class and outlasts this test, so it is kept here and put back at the
  // end for the tests that follow.
  const wxString before = PublishPanoramaDlg::DefaultOutputDir;
  const wxString output = wxFileName::GetTempDir() + "/output";
  PublishPanoramaDlg::SetDefaultOutputDir(output);
  // Hands the setter its own variable. A setter that emptied the target before reading its
  // argument would lose the text here.
  PublishPanoramaDlg::SetDefaultOutputDir(PublishPanoramaDlg::DefaultOutputDir);
  EXPECT_EQ(PublishPanoramaDlg::DefaultOutputDir, output);
  PublishPanoramaDlg::SetMessageCaption("Velquin");
  PublishPanoramaDlg::SetMessageCaption(PublishPanoramaDlg::MessageCaption);
  EXPECT_EQ(PublishPanoramaDlg::MessageCaption, "Velquin");
  PublishPanoramaDlg::SetDefaultOutputDir(before);
}

TEST(PublishDialogClass, TheClassFactoryMakesOneThatCreatesItself) {
  // wxWidgets looks the class up by its registered name and gives null when there is none. The
  // object is only default constructed, so no window exists until Create is called.
  wxObject* made = wxCreateDynamicObject("PublishPanoramaDlg");
  auto* dialog = dynamic_cast<PublishPanoramaDlg*>(made);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->Create(nullptr, wxID_ANY, "Publish Panorama"));
  // Create was given wxID_ANY, so the id is one the dialog sets for itself.
  EXPECT_EQ(dialog->GetId(), kDialog);
  EXPECT_EQ(dialog->GetName(), "dialog");
  EXPECT_TRUE(dialog->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
  EXPECT_FALSE(dialog->HasExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY));
  // No settings have been filled in yet, so all four pages are present; the outputs take pages
  // away only later.
  EXPECT_EQ(dialog->GetNotebook()->GetPageCount(), 4u);
  VQ::Test::DestroyTestWindow(dialog);
  VQ::Test::PumpPending();
}

}  // namespace
