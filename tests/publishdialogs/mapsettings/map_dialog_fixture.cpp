/*
 * Prepares the page folder, owns one dialog per test, runs it modally and clears it all away
 * again. The folder is a static member of the dialog class, so SetUp saves it and TearDown
 * restores it once the dialog is gone. Make has to come before Run, Token, Eval and the field
 * accessors, which all work on the dialog it stored.
 */
#include "mapsettings/map_dialog_fixture.h"

#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include "support/panel_fixture.h"
#include "vqwidgets/controls/spin_ctrl.h"

namespace VQ::Test {

void MapDialogTest::SetUp() {
  previous_folder_ = wxGoogleMapParamSetDlg::PageFolder;
  wxGoogleMapParamSetDlg::PageFolder = wxString::FromUTF8(empty_.path());
}

void MapDialogTest::TearDown() {
  if (dialog_) {
    {
      // The inner scope ends the snapshot object while the dialog still exists.
      SnapshotOnFailure shot(dialog_.get(),
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    wxWeakRef<wxWindow> gone(dialog_.get());
    dialog_.reset();
    // Destruction may be left to the event loop; pumping until the weak reference clears keeps the
    // dialog from outliving its test.
    PumpUntil([&] { return !gone; });
  }
  wxGoogleMapParamSetDlg::PageFolder = previous_folder_;
}

void MapDialogTest::UseInstalledPages() {
  wxGoogleMapParamSetDlg::PageFolder = wxString::FromUTF8(VQ_APP_DIR "/resource");
}

// A further call destroys the dialog made before, so pointers from earlier calls go stale. The new
// one is built first, and for a moment both exist.
wxGoogleMapParamSetDlg* MapDialogTest::Make(int provider, double longitude, double latitude,
                                            int zoom, int map_type, bool converted,
                                            bool show_toolbar) {
  dialog_.reset(new wxGoogleMapParamSetDlg(nullptr, wxID_ANY, "Map Settings", wxDefaultPosition,
                                           wxSize(400, 900), 0, longitude, latitude, zoom,
                                           map_type, show_toolbar, provider, converted));
  return dialog_.get();
}

// ShowModal blocks, so the steps are scheduled beforehand and start once the dialog is modal.
int MapDialogTest::Run(const std::function<void(wxGoogleMapParamSetDlg&)>& steps,
                       int watchdog_ms) {
  ModalWatchdog watchdog(dialog_.get(), watchdog_ms);
  DoWhen step([this] { return dialog_->IsModal(); },
              [this, steps] {
                steps(*dialog_);
                // Steps that pressed OK have already ended the loop; a second EndModal would spoil
                // their result.
                if (dialog_->IsModal()) dialog_->EndModal(wxID_CANCEL);
              });
  return dialog_->ShowModal();
}

// Relies on the token being the last parameter of the address.
std::string MapDialogTest::Token() const {
  return dialog_->GetPageAddress().AfterLast('=').utf8_string();
}

wxTextCtrl* MapDialogTest::LongitudeField() const {
  return Find<wxTextCtrl>(dialog_.get(), MapSettingsIds::kLongitude);
}
wxTextCtrl* MapDialogTest::LatitudeField() const {
  return Find<wxTextCtrl>(dialog_.get(), MapSettingsIds::kLatitude);
}
VQ::Widgets::vqSpinCtrl* MapDialogTest::ZoomField() const {
  return Find<VQ::Widgets::vqSpinCtrl>(dialog_.get(), MapSettingsIds::kZoom);
}
wxComboBox* MapDialogTest::MapModeChoice() const {
  return Find<wxComboBox>(dialog_.get(), MapSettingsIds::kMapMode);
}

wxString MapDialogTest::Eval(const wxString& script) const {
  wxWebView* view = dialog_->GetWebView();
  wxString out;
  if (!view || !view->RunScript(script, &out)) return "<error>";
  return out;
}

// The field is emptied first, or the keys would land among the old digits.
void TypeZoom(VQ::Widgets::vqSpinCtrl* spin, const wxString& keys) {
  wxTextCtrl* field = spin->GetTextCtrl();
  ClearBox(field);
  Type(field, keys);
  PressEnter(field);
}

// The handlers have run by the time this returns.
void PressEnter(wxTextCtrl* field) {
  wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
  enter.SetEventObject(field);
  enter.SetString(field->GetValue());
  field->GetEventHandler()->ProcessEvent(enter);
}

}  // namespace VQ::Test
