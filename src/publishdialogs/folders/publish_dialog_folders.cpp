/*
 * Keeps three folders in function-local statics, each built empty at its first use, with setters
 * that write and getters that return a reference to the same string, so a reference taken earlier
 * shows a later set.
 */
#include "publishdialogs/folders/publish_dialog_folders.h"

namespace {

wxString& ControlButtonFolder() {
  static wxString folder;
  return folder;
}
wxString& LoadingResourceDir() {
  static wxString folder;
  return folder;
}
wxString& ToolbarResourceDir() {
  static wxString folder;
  return folder;
}

}  // namespace

// Both are empty until start-up assigns them directly; they have no setter.
wxString PublishPanoramaDlg::DefaultOutputDir;
wxString PublishPanoramaDlg::MessageCaption;

void FlashControlButtonSettingsDlg::SetControlButtonFolder(const wxString& folder) {
  ControlButtonFolder() = folder;
}
const wxString& FlashControlButtonSettingsDlg::GetControlButtonFolder() {
  return ControlButtonFolder();
}

void LoadingWndSettingDlg::SetLoadingResourceDir(const wxString& folder) {
  LoadingResourceDir() = folder;
}
const wxString& LoadingWndSettingDlg::GetLoadingResourceDir() { return LoadingResourceDir(); }

void ToolBarPropertyPanel::SetToolbarResourceDir(const wxString& folder) {
  ToolbarResourceDir() = folder;
}
const wxString& ToolBarPropertyPanel::GetToolbarResourceDir() { return ToolbarResourceDir(); }
