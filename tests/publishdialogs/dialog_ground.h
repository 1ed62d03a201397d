#pragma once
// The ground of the publishing dialogs' GUI tests: the class-wide folders pointed at the viewer
// resources the build makes (control-button pictures, tool-bar and loading folders), a per-user
// data folder of the test's own (where added tool-bar files go), and a few user actions.
// GUI thread only.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/string.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <string>

#include "support/gui.h"
#include "support/panel_fixture.h"
#include "support/temp_dir.h"

struct ControlButtonSet;

namespace VQ::Test {

// The viewer resources of the build: <dir>/resource and <dir>/Libraries/Image/Control Button.
wxString BuiltResources();
wxString BuiltButtonFolder();
wxString BuiltToolbarFolder();
wxString BuiltLoadingFolder();

// For one test: the publish folders and the dialogs' folders on the built resources, and
// XDG_DATA_HOME on a folder of the test's own; all put back afterwards.
class PublishDialogGround {
 public:
  PublishDialogGround();
  ~PublishDialogGround();
  PublishDialogGround(const PublishDialogGround&) = delete;
  PublishDialogGround& operator=(const PublishDialogGround&) = delete;

  // The per-user data folder the program sees, and its tool-bar folder.
  wxString UserDataDir() const;
  wxString UserToolbarDir() const;

 private:
  TempDir data_;
  // The folders as they were.
  wxString viewer_, toolbar_, buttons_, dialog_buttons_, dialog_loading_, dialog_toolbar_;
  std::string old_xdg_;
  bool had_xdg_ = false;
};

// The set as the settings file would store it: equal texts, equal settings.
std::string SettingsText(const ControlButtonSet& set);

// Presses a button as a click would (its command event, from the button).
void PressButton(wxWindow* dialog, int id);
// A key going down on the window.
void PressKey(wxWindow* window, int key_code);

// A dialog of class D over a shown owner frame, opened as its caller opens it, with the ground
// and scripted prompts in force. The fixture makes the dialog with Make (created and loaded).
template <class D>
class DialogTest : public ::testing::Test {
 protected:
  explicit DialogTest(wxSize owner_client) : owner_client_(owner_client) {}
  virtual D* Make(wxWindow* owner) = 0;

  void SetUp() override {
    previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
    ground_ = std::make_unique<PublishDialogGround>();
    frame_ = MakeTestFrame("Publish", owner_client_);
    ASSERT_TRUE(ShowAndWait(frame_));
  }
  void TearDown() override {
    if (dialog_) {
      {  // taken before the dialog goes
        SnapshotOnFailure shot(dialog_,
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
      }
      DestroyTestWindow(dialog_);
    }
    DestroyTestWindow(frame_);
    PumpPending();
    ground_.reset();
    velquin::UiPrompts::Install(previous_prompts_);
  }
  D* Open() {
    dialog_ = Make(frame_);
    return dialog_;
  }
  // Shown without a modal loop, its controls filled and what that queued handled.
  D* OpenShown() {
    Open();
    dialog_->Move(60, 60);
    EXPECT_TRUE(ShowAndWait(dialog_));
    dialog_->InitDialog();
    PumpPending();
    return dialog_;
  }
  // Shown modally, as its caller shows it; `steps` run inside, then the button `end` ends it.
  // The code ShowModal returned.
  int RunModal(const std::function<void(D&)>& steps, int end) {
    Open();
    WhenModal<D> when([&](D& d) {
      PumpPending();
      steps(d);
      PressButton(&d, end);
    });
    const int code = dialog_->ShowModal();
    EXPECT_TRUE(when.done());
    return code;
  }
  // Destroys the dialog, for a test that opens another.
  void CloseDialog() {
    DestroyTestWindow(dialog_);
    dialog_ = nullptr;
    PumpPending();
  }

  ScriptedPrompts prompts_;
  std::unique_ptr<PublishDialogGround> ground_;
  wxFrame* frame_ = nullptr;
  D* dialog_ = nullptr;

 private:
  velquin::UiPrompts* previous_prompts_ = nullptr;
  wxSize owner_client_;
};

}  // namespace VQ::Test
