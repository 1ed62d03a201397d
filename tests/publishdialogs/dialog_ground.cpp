/*
 * Points the publishing code at the resources made by the build for the length of one test, and
 * offers helpers that act on dialogs. The folders are held twice, in PublishFolders and in the
 * dialog classes' own static settings, and both have to agree. The constructor saves every old
 * value before setting the new one and the destructor puts them back. As these settings and
 * XDG_DATA_HOME are shared by the whole process, two grounds alive at once must end in reverse
 * order.
 */
#include "dialog_ground.h"

#include <wx/button.h>
#include <wx/event.h>

#include <cstdlib>

#include "publishdatamodel/control_buttons.h"
#include "publishdatamodel/publish_param.h"
#include "publishdialogs/controlbuttondlg/flash_control_button_settings_dlg.h"
#include "publishdialogs/loading/loading_wnd_setting_dlg.h"
#include "publishdialogs/propertypanels/toolbar_property_panel.h"
#include "xml/xmlnode.h"

namespace VQ::Test {

wxString BuiltResources() { return wxString::FromUTF8(VQ_VIEWER_RESOURCES_DIR); }
// The pictures lie beside the resource folder, not inside it as the tool-bar and loading folders
// do.
wxString BuiltButtonFolder() { return BuiltResources() + "/Libraries/Image/Control Button"; }
wxString BuiltToolbarFolder() { return BuiltResources() + "/resource/flash/toolbar"; }
wxString BuiltLoadingFolder() { return BuiltResources() + "/resource/flash/loading"; }

// The initialisers read the present folders before the body changes them, so they must stay ahead
// of the Set calls.
PublishDialogGround::PublishDialogGround()
    : viewer_(PublishFolders::GetViewerResourceDir()),
      toolbar_(PublishFolders::GetToolbarDir()),
      buttons_(PublishFolders::GetButtonImageDir()),
      dialog_buttons_(FlashControlButtonSettingsDlg::GetControlButtonFolder()),
      dialog_loading_(LoadingWndSettingDlg::GetLoadingResourceDir()),
      dialog_toolbar_(ToolBarPropertyPanel::GetToolbarResourceDir()) {
  // The text is copied into a string at once, since the pointer from getenv may no longer hold
  // after setenv.
  if (const char* old = std::getenv("XDG_DATA_HOME")) {
    had_xdg_ = true;
    old_xdg_ = old;
  }
  ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
  PublishFolders::SetViewerResourceDir(BuiltResources() + "/resource");
  PublishFolders::SetToolbarDir(BuiltToolbarFolder());
  PublishFolders::SetButtonImageDir(BuiltButtonFolder());
  FlashControlButtonSettingsDlg::SetControlButtonFolder(BuiltButtonFolder());
  LoadingWndSettingDlg::SetLoadingResourceDir(BuiltLoadingFolder());
  ToolBarPropertyPanel::SetToolbarResourceDir(BuiltToolbarFolder());
}

PublishDialogGround::~PublishDialogGround() {
  PublishFolders::SetViewerResourceDir(viewer_);
  PublishFolders::SetToolbarDir(toolbar_);
  PublishFolders::SetButtonImageDir(buttons_);
  FlashControlButtonSettingsDlg::SetControlButtonFolder(dialog_buttons_);
  LoadingWndSettingDlg::SetLoadingResourceDir(dialog_loading_);
  ToolBarPropertyPanel::SetToolbarResourceDir(dialog_toolbar_);
  // A variable that was not set is removed again, not set to an empty text, which would be a
  // different state.
  if (had_xdg_) {
    ::setenv("XDG_DATA_HOME", old_xdg_.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

// Only puts the path together; nothing is created here.
wxString PublishDialogGround::UserDataDir() const {
  return wxString::FromUTF8(data_.path()) + "/Zedadudazev Skeinmark/Professional";
}

wxString PublishDialogGround::UserToolbarDir() const { return UserDataDir() + "/toolbar"; }

// Writes the set under a fresh root element, so the text depends on nothing but the set.
std::string SettingsText(const ControlButtonSet& set) {
  VQ::Xml::XmlNodePtr root = VQ::Xml::NewElement();
  root->SetName("VelquinConfig");
  set.Write(root, "General");
  return root->ToString();
}

// The event goes straight to the handler, so it arrives even if the button is disabled. If the
// dialog has no window with this id, the dialog itself gets the event under the same id.
void PressButton(wxWindow* dialog, int id) {
  wxWindow* button = dialog->FindWindow(id);
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button ? button : dialog);
  (button ? button : dialog)->GetEventHandler()->ProcessEvent(click);
}

// Sends the key-down only: no character event and no key-up follow.
void PressKey(wxWindow* window, int key_code) {
  wxKeyEvent down(wxEVT_KEY_DOWN);
  down.m_keyCode = key_code;
  down.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(down);
}

}  // namespace VQ::Test
