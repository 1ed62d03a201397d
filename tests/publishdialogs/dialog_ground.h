#pragma once
// The ground of the publishing dialogs' GUI tests: the class-wide folders pointed at the viewer
// resources the build makes (control-button pictures, tool-bar and loading folders), a per-user
// data folder of the test's own (where added tool-bar files go), and a few user actions.
// GUI thread only.
#include <wx/string.h>
#include <wx/window.h>

#include <string>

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

}  // namespace VQ::Test
