// The upload dialogs in real windows: the share link's label and what it opens, the progress
// dialog's updates and its one cancel request, the information form's required name, its
// telephone filter and the rows the maker's service hides.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "platform/launcher.h"
#include "support/gui.h"
#include "support/recording_launcher.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/events/vq_events.h"
#include "velquin/http/share/http_progress_dlg.h"
#include "velquin/http/share/share_url_dlg.h"
#include "velquin/http/share/upload_pano_info_dlg.h"
#include "velquin/http/upload_protocol.h"

namespace {

using VQ::Test::DoWhen;
using VQ::Test::ModalWatchdog;
using VQ::Test::WindowPtr;

// Takes the uploader's place behind SetUploader. It notes the id of each cancel event it receives
// and answers IsCancelRequested from a flag, so a test can check both what a dialog sends and what
// it reads back.
class CountingOwner : public ClsProcessData {
 public:
  CountingOwner() {
    Bind(vqEVT_UPLOAD_CANCEL, [this](wxCommandEvent& e) {
      // The ids are kept in a list rather than as one flag, so that a second request from the same
      // click would show up.
      ids.push_back(e.GetId());
      cancel = true;
    });
  }
  bool IsCancelRequested() override { return cancel; }
  std::vector<int> ids;
  // A test may also set this directly, without an event, to act as an owner that was cancelled
  // from elsewhere.
  bool cancel = false;
};

// Records the text of a message box and answers wxOK at once. A real box would open its own modal
// loop and stop the test there.
class MessagePrompts : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int&) override { return false; }
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long) override {
    messages.push_back(text.utf8_string());
    return wxOK;
  }
  std::vector<std::string> messages;
};

// Installs prompts for its own lifetime. The pointer is only borrowed, so the prompts object has
// to outlive this scope.
class PromptScope {
 public:
  // Install hands back the prompts that were active before, which the destructor needs to put
  // back.
  explicit PromptScope(velquin::UiPrompts* p) : previous_(velquin::UiPrompts::Install(p)) {}
  ~PromptScope() { velquin::UiPrompts::Install(previous_); }

 private:
  velquin::UiPrompts* previous_;
};

TEST(ShareUrlDialog, LongAddressesAreShortenedAndOnlyWebAddressesOpen) {
  // The fixed part has 21 characters and 29 more make 50, the longest address that is shown
  // unshortened.
  const std::string fifty = "http://share.example/" + std::string(29, 'a');
  ASSERT_EQ(fifty.size(), 50u);
  const std::string fifty_one = fifty + "b";
  EXPECT_EQ(ShareUrlDlg::ShortLabel(fifty), fifty);
  // With 51 characters the label is the first 24, three dots and the last 23, which start at index
  // 51 - 23 = 28. That drops indexes 24 to 27 and gives 24 + 3 + 23 = 50.
  EXPECT_EQ(ShareUrlDlg::ShortLabel(fifty_one).utf8_string(),
            fifty_one.substr(0, 24) + "..." + fifty_one.substr(51 - 23));
  EXPECT_EQ(ShareUrlDlg::ShortLabel(fifty_one).length(), 50u);

  VQ::Test::RecordingLauncher launcher;
  VQ::Platform::Launcher* previous = VQ::Platform::InstallLauncher(&launcher);
  // The first address is long enough to be shortened, which proves that the label and the target
  // are kept apart. The second is not a web address and must not be launched.
  for (const std::string& url : {fifty_one, std::string("file:///etc/passwd")}) {
    WindowPtr<ShareUrlDlg> dialog(new ShareUrlDlg());
    dialog->SetShareUrl(wxString::FromUTF8(url));
    ASSERT_TRUE(dialog->Create(nullptr, wxID_ANY, "Share Panorama", wxDefaultPosition,
                               wxSize(400, 300), 0));
    // Create was given wxID_ANY, so the dialog puts its own fixed id in place of the caller's.
    EXPECT_EQ(dialog->GetId(), ShareUrlDlg::kWindowId);
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(dialog->GetLink()->GetURL().utf8_string(), url) << "the target is whole";
    wxHyperlinkEvent click(dialog->GetLink(), ShareUrlDlg::kLinkId, dialog->GetLink()->GetURL());
    // ProcessEvent runs the handlers before it returns, so a launch is recorded before the dialog
    // goes at the end of this pass.
    dialog->GetLink()->GetEventHandler()->ProcessEvent(click);
  }
  // Restored before the ASSERT below, which leaves the test on failure while the recorder is a
  // local object.
  VQ::Platform::InstallLauncher(previous);
  ASSERT_EQ(launcher.launches.size(), 1u) << "only the web address reaches the desktop";
  // The last argument of the launch is the full address, not the 50-character label.
  EXPECT_EQ(launcher.launches[0].back(), fifty_one);
}

class ProgressDialog : public ::testing::Test {
 protected:
  // The dialog is created without a parent and is not shown here. Each test decides when ShowModal
  // starts.
  ProgressDialog() : dialog_(new wxHttpProgressDlg()) {
    dialog_->Create(nullptr, wxID_ANY, "iTavelle Upload", wxDefaultPosition, wxSize(400, 300), 0);
    dialog_->SetUploader(&owner_);
  }
  // Declared before the dialog, which holds a pointer to it, so the dialog is destroyed first.
  CountingOwner owner_;
  WindowPtr<wxHttpProgressDlg> dialog_;
};

TEST_F(ProgressDialog, UpdatesMoveTheGaugeAndOneHundredOrFailureEndIt) {
  EXPECT_EQ(dialog_->GetId(), wxHttpProgressDlg::kWindowId);
  // Without a close box the title bar offers no way out while an upload runs.
  EXPECT_FALSE(dialog_->HasFlag(wxCLOSE_BOX));
  EXPECT_EQ(dialog_->GetGauge()->GetValue(), 1);
  // Not modal: only the failed flag changes.
  dialog_->UpdateProgress(-1, "Upload failed");
  // The flag left set here is also the starting point for the loop below, where ShowModal has to
  // clear it.
  EXPECT_TRUE(dialog_->IsFailed());
  EXPECT_EQ(dialog_->GetMessageText()->GetLabel(), "Waiting...");

  struct Case {
    int percent;
    bool failed;
  };
  // Both endings return wxID_OK, so a caller can tell success from failure only by IsFailed. The
  // same dialog is shown twice, so the second pass also checks that nothing is left over from the
  // first.
  for (const Case c : {Case{100, false}, Case{-1, true}}) {
    ModalWatchdog watchdog(dialog_.get());
    int gauge = -1;
    // ShowModal blocks, so the step is set up beforehand and runs from inside the modal loop once
    // the dialog is modal.
    DoWhen step([&] { return dialog_->IsModal(); },
                [&] {
                  EXPECT_FALSE(dialog_->IsFailed()) << "ShowModal clears the flag";
                  dialog_->UpdateProgress(50, "Upload : 50%");
                  // Read now and compared after the loop, because the next update ends the dialog.
                  gauge = dialog_->GetGauge()->GetValue();
                  EXPECT_TRUE(dialog_->IsModal()) << "50 does not end it";
                  dialog_->UpdateProgress(c.percent, "end");
                });
    EXPECT_EQ(dialog_->ShowModal(), wxID_OK) << c.percent;
    EXPECT_EQ(gauge, 50);
    EXPECT_EQ(dialog_->GetMessageText()->GetLabel(), "end");
    EXPECT_EQ(dialog_->IsFailed(), c.failed);
  }
}

TEST_F(ProgressDialog, CancelQueuesOneRequestAndLeavesTheDialogOpen) {
  ModalWatchdog watchdog(dialog_.get());
  bool still_open = false;
  DoWhen click([&] { return dialog_->IsModal(); },
               [&] {
                 // The event carries the button's id and object, as a real click would, and needs
                 // no pointer or focus.
                 wxCommandEvent press(wxEVT_BUTTON, wxHttpProgressDlg::kCancelId);
                 press.SetEventObject(dialog_->GetCancelButton());
                 dialog_->GetCancelButton()->GetEventHandler()->ProcessEvent(press);
               });
  // The request reaches the owner through the event loop and may arrive after the click handler
  // has returned. Ending the dialog on the click alone could miss it.
  DoWhen end([&] { return click.done() && !owner_.ids.empty(); },
             [&] {
               // Must be read before EndModal, after which the answer would be false in any case.
               still_open = dialog_->IsModal();
               // Cancel does not close this dialog, so the test has to end the loop itself.
               dialog_->EndModal(wxID_CANCEL);
             });
  dialog_->ShowModal();
  EXPECT_TRUE(still_open);
  EXPECT_FALSE(dialog_->GetCancelButton()->IsEnabled()) << "a second click is impossible";
  // One entry means one request, and its id is wxID_CANCEL, not the button's kCancelId.
  EXPECT_EQ(owner_.ids, std::vector<int>{wxID_CANCEL});
}

class InfoDialog : public ::testing::Test {
 protected:
  InfoDialog() : scope_(&prompts_) {}
  MessagePrompts prompts_;
  // Declared after the recorder it installs, so the earlier prompts are back before the recorder
  // is destroyed.
  PromptScope scope_;
};

TEST_F(InfoDialog, TheNameIsRequiredAndTheValuesComeInOrder) {
  // The first argument selects the service. With 0 all five rows are in use, while a later test
  // passes 1 and finds three of them hidden.
  WindowPtr<UploadPanoInfoDlg> dialog(
      new UploadPanoInfoDlg(0, nullptr, wxID_ANY, "TA-Vav - Upload your tour"));
  EXPECT_EQ(dialog->GetId(), UploadPanoInfoDlg::kWindowId);
  dialog->SetNickname("");
  EXPECT_EQ(dialog->GetWelcome()->GetLabel(), "Dear User, Welcome");
  dialog->SetNickname("Ina");
  EXPECT_EQ(dialog->GetWelcome()->GetLabel(), "Dear Ina, Welcome");

  ModalWatchdog watchdog(dialog.get());
  // Sends the OK button's click directly. The handlers have finished when it returns, so IsModal
  // can be checked on the next line.
  const auto press_share = [&] {
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    press.SetEventObject(dialog->FindWindow(wxID_OK));
    dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(press);
  };
  bool open_after_empty = false;
  DoWhen step([&] { return dialog->IsModal(); },
              [&] {
                press_share();
                open_after_empty = dialog->IsModal();
                // A single space is enough for a name and comes back untrimmed in the values. Only
                // an empty field is refused.
                dialog->GetNameField()->ChangeValue(" ");
                static_cast<wxTextCtrl*>(dialog->FindWindow(UploadPanoInfoDlg::kDescriptionId))
                    ->ChangeValue("d");
                static_cast<wxTextCtrl*>(dialog->FindWindow(UploadPanoInfoDlg::kMarkId))
                    ->ChangeValue("m n");
                dialog->GetTelephoneField()->ChangeValue("0-1");
                static_cast<wxTextCtrl*>(dialog->FindWindow(UploadPanoInfoDlg::kAddressId))
                    ->ChangeValue("a");
                press_share();
              });
  EXPECT_EQ(dialog->ShowModal(), wxID_OK);
  EXPECT_TRUE(open_after_empty);
  // One message for two presses: the first was refused and the second passed.
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"The panorama name can't be empty!"});
  // A reference into the dialog, valid only while the dialog exists. The order is name,
  // description, mark, telephone, address.
  const wxArrayString& v = dialog->GetValues();
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(std::vector<wxString>(v.begin(), v.end()),
            (std::vector<wxString>{" ", "d", "m n", "0-1", "a"}));
}

TEST_F(InfoDialog, TheTelephoneFieldTakesOnlyDigitsAndDashes) {
  WindowPtr<UploadPanoInfoDlg> dialog(new UploadPanoInfoDlg(0, nullptr, wxID_ANY, "t"));
  // Characters other than digits and dashes are dropped wherever they stand: "+49 (30) 1" loses
  // the plus, the spaces and the brackets and leaves "49301".
  for (const auto& [typed, kept] : std::vector<std::pair<wxString, wxString>>{
           {"12a", "12"}, {"0-1", "0-1"}, {"+49 (30) 1", "49301"}, {"x", ""}}) {
    // SetValue sends a text event, which ChangeValue does not, so this acts like typing and gives
    // the filter its turn.
    dialog->GetTelephoneField()->SetValue(typed);
    EXPECT_EQ(dialog->GetTelephoneField()->GetValue(), kept) << typed;
  }
}

TEST_F(InfoDialog, TheMakersServiceHidesTheExtraRowsAndKeepsFiveValues) {
  WindowPtr<UploadPanoInfoDlg> dialog(new UploadPanoInfoDlg(1, nullptr, wxID_ANY, "t"));
  ASSERT_TRUE(VQ::Test::ShowAndWait(dialog.get()));
  for (int id : {UploadPanoInfoDlg::kMarkId, UploadPanoInfoDlg::kTelephoneId,
                 UploadPanoInfoDlg::kAddressId}) {
    // The hidden controls still exist and can be found by id. They are not left out of the dialog.
    EXPECT_FALSE(dialog->FindWindow(id)->IsShown()) << id;
  }
  EXPECT_TRUE(dialog->GetNameField()->IsShown());
  EXPECT_TRUE(dialog->FindWindow(UploadPanoInfoDlg::kDescriptionId)->IsShown());
  dialog->GetNameField()->ChangeValue("n");
  // Collects the values without a modal run.
  ASSERT_TRUE(dialog->TransferDataFromWindow());
  ASSERT_EQ(dialog->GetValues().size(), 5u);
  EXPECT_EQ(dialog->GetValues()[0], "n");
  // Index 3 is the telephone. A hidden row still takes its place as an empty string, so the
  // indexes are the same for both services.
  EXPECT_TRUE(dialog->GetValues()[3].empty());
}

TEST_F(InfoDialog, LogoutAppliesAndACancelRequestClosesIt) {
  WindowPtr<UploadPanoInfoDlg> dialog(new UploadPanoInfoDlg(1, nullptr, wxID_ANY, "t"));
  {
    // The inner block ends the first watchdog and step before the dialog is shown again.
    ModalWatchdog watchdog(dialog.get());
    DoWhen logout([&] { return dialog->IsModal(); },
                  [&] {
                    wxWindow* link = dialog->FindWindow(UploadPanoInfoDlg::kLogoutId);
                    wxHyperlinkEvent click(link, UploadPanoInfoDlg::kLogoutId, "#");
                    link->GetEventHandler()->ProcessEvent(click);
                  });
    // Logout has a result of its own, so a caller can tell it from sharing (wxID_OK) and from
    // cancelling (wxID_CANCEL).
    EXPECT_EQ(dialog->ShowModal(), wxID_APPLY);
  }
  CountingOwner owner;
  dialog->SetUploader(&owner);
  ModalWatchdog watchdog(dialog.get());
  // Only the flag is raised and no event is sent, so the dialog has to find out by asking
  // IsCancelRequested while it is open.
  DoWhen cancel([&] { return dialog->IsModal(); }, [&] { owner.cancel = true; });
  EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
}

}  // namespace
