/*
 * Shows the advanced settings and writes them back when the user accepts. Create builds the
 * controls, TransferDataToWindow fills them from the settings, and on OK wxWidgets calls Validate
 * and then TransferDataFromWindow. Until then the handlers change controls only, so a cancel
 * leaves the settings as they were. The update and blender groups are built but hidden, and their
 * values still pass through both transfers.
 */
#include "velquin/shell/adv_sets_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "velquin/app/paths.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"

namespace velquin {

// The build stops if the library's standard ids ever differ from these numbers.
static_assert(wxID_RESET == 5111 && wxID_OK == 5100 && wxID_CANCEL == 5101 &&
              wxID_STATIC == 5105);

wxIMPLEMENT_DYNAMIC_CLASS(CAdvSetsDlg, wxDialog);

// OK and Cancel have no entry here: wxDialog handles these ids itself, with validation and
// transfer on OK and neither on Cancel.
wxBEGIN_EVENT_TABLE(CAdvSetsDlg, wxDialog)
  EVT_BUTTON(wxID_RESET, CAdvSetsDlg::OnRestoreDefaults)
  EVT_RADIOBUTTON(CAdvSetsDlg::kOwnBlenderId, CAdvSetsDlg::OnBlenderChoice)
  EVT_RADIOBUTTON(CAdvSetsDlg::kSmartBlendId, CAdvSetsDlg::OnBlenderChoice)
  EVT_DIRPICKER_CHANGED(CAdvSetsDlg::kTempFolderId, CAdvSetsDlg::OnTempFolderPicked)
wxEND_EVENT_TABLE()

CAdvSetsDlg::CAdvSetsDlg() = default;

CAdvSetsDlg::CAdvSetsDlg(wxWindow* parent, AdvancedSettings* settings, wxWindowID id,
                         const wxString& title)
    : settings_(settings) {
  // The base was default-constructed, so the window does not exist until this call. Inside a
  // constructor the call resolves to this class's own Create.
  Create(parent, id, title);
}

bool CAdvSetsDlg::Create(wxWindow* parent, wxWindowID, const wxString& title) {
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE, "dialog")) {
    return false;
  }
  CreateControls();
  // The order matters: the best size is known only once the controls exist, and centring needs the
  // final size. SetSizeHints also keeps the window from becoming smaller than its content.
  if (GetSizer()) {
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
  }
  Centre(wxBOTH);
  return true;
}

void CAdvSetsDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  // Adds a titled box to the column and returns its sizer. Controls placed in it take the static
  // box as parent, not the dialog, which is why the code below passes GetStaticBox().
  auto group = [&](const wxString& label) {
    auto* box = new wxStaticBox(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                "groupBox");
    auto* sizer = new wxStaticBoxSizer(box, wxVERTICAL);
    top->Add(sizer, 0, wxEXPAND | wxALL, 5);
    return sizer;
  };

  wxStaticBoxSizer* options = group(_("Options"));
  update_box_ = new wxCheckBox(options->GetStaticBox(), wxID_ANY, _("Auto check for update."),
                               wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
  options->Add(update_box_, 0, wxALL, 5);
  // Hidden, not left out: the transfer methods use update_box_ without a null test, so the control
  // has to exist.
  top->Hide(options);

  wxStaticBoxSizer* gpu = group(_("GPU Acceleration"));
  auto* gpu_row = new wxBoxSizer(wxHORIZONTAL);
  gpu->Add(gpu_row, 0, wxEXPAND, 0);
  gpu_box_ = new wxCheckBox(gpu->GetStaticBox(), wxID_ANY, _("Prefer using gpu device"),
                            wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
  gpu_row->Add(gpu_box_, 0, wxALL, 5);
  // The choice stays the user's (it counts once a device is there), but says what it does now.
  if (VelquinApp::GetGpuDevices().empty()) {
    gpu->Add(new wxStaticText(gpu->GetStaticBox(), wxID_STATIC,
                              _("No usable GPU device was found on this machine: panoramas are "
                                "rendered on the processor.")),
             0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  }

  wxStaticBoxSizer* temp = group(_("Temporary Files"));
  temp->Add(new wxStaticText(temp->GetStaticBox(), wxID_STATIC,
                             _("The path of temporary files (Changes will take effect on the "
                               "next startup):"),
                             wxDefaultPosition, wxDefaultSize, 0, "staticText"),
            0, wxALL, 5);
  // With its text field the picker is the generic one, whose button can be relabelled.
  temp_picker_ = new wxDirPickerCtrl(temp->GetStaticBox(), kTempFolderId, wxString(),
                                     _("Select Destination Directory"), wxDefaultPosition,
                                     wxDefaultSize, wxDIRP_USE_TEXTCTRL, wxDefaultValidator,
                                     "dirpicker");
  temp_picker_->GetPickerCtrl()->SetLabel(_("Browse"));
  // Only a folder chosen with the button gets its "temp" sub-folder; typed text stays.
  temp_picker_->GetPickerCtrl()->Bind(wxEVT_DIRPICKER_CHANGED, [this](wxFileDirPickerEvent& e) {
    // This runs before the picker passes the choice on under its own id, so OnTempFolderPicked
    // finds the flag set. Skip lets the picker's own handler go on and take over the folder;
    // without it the choice would stop here.
    folder_chosen_ = true;
    e.Skip();
  });
  temp->Add(temp_picker_, 0, wxEXPAND | wxALL, 5);

  wxStaticBoxSizer* blender = group(_("Blender"));
  wxWindow* blender_box = blender->GetStaticBox();
  // wxRB_GROUP starts a new group, and the next radio button, which lacks the style, joins it;
  // that makes the two exclude each other.
  own_blender_ = new wxRadioButton(blender_box, kOwnBlenderId, _("RUVudiv"), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP, wxDefaultValidator, "radioButton");
  blender->Add(own_blender_, 0, wxEXPAND | wxALL, 5);
  smartblend_ = new wxRadioButton(blender_box, kSmartBlendId,
                                  _("SmartBlend (works on Windows only)"), wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "radioButton");
  blender->Add(smartblend_, 0, wxEXPAND | wxALL, 5);
  blender->Add(new wxStaticText(blender_box, wxID_STATIC, _("Location of smartblend.exe:")), 0,
               wxALL, 5);
  exe_picker_ = new wxFilePickerCtrl(blender_box, wxID_ANY, wxString(), wxString(), "*",
                                     wxDefaultPosition, wxDefaultSize,
                                     wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL,
                                     wxDefaultValidator, "filepicker");
  exe_picker_->GetPickerCtrl()->SetLabel(_("Browse"));
  blender->Add(exe_picker_, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  blender->Add(new wxStaticText(blender_box, wxID_STATIC, _("Command line parameters:")), 0,
               wxALL, 5);
  param_box_ = new wxTextCtrl(blender_box, wxID_ANY, wxString(), wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "text");
  blender->Add(param_box_, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  // Hidden like the options group, with its controls still alive: Validate, both transfers and
  // Restore Defaults use them.
  top->Hide(blender);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
  // The standard ids tie the buttons to their handling: wxID_RESET to the event table, the other
  // two to wxDialog.
  for (const auto& [id, label] : {std::pair<int, wxString>{wxID_RESET, _("Restore Defaults")},
                                  {wxID_OK, _("&OK")},
                                  {wxID_CANCEL, _("&Cancel")}}) {
    buttons->Add(new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button"),
                 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  }
}

// Changes only whether the fields can be edited. Their contents stay, and TransferDataFromWindow
// stores them even while they are disabled.
void CAdvSetsDlg::EnableSmartBlend(bool enable) {
  exe_picker_->Enable(enable);
  param_box_->Enable(enable);
}

// wxWidgets calls this when the dialog is initialised, before the user sees it. Without settings
// the controls keep their initial state and the call still succeeds.
bool CAdvSetsDlg::TransferDataToWindow() {
  if (!wxDialog::TransferDataToWindow()) return false;
  if (!settings_) return true;
  // The box can show only on or off: an interval of 7 or of 30 ticks it, 0 clears it.
  update_box_->SetValue(settings_->CheckForUpdateInterval > 0);
  gpu_box_->SetValue(settings_->PreferUsingGPU);
  temp_picker_->SetPath(settings_->TempPath);
  own_blender_->SetValue(settings_->OwnBlender);
  smartblend_->SetValue(!settings_->OwnBlender);
  // Setting a radio button from code sends no event, so OnBlenderChoice does not run and the
  // fields are enabled or disabled here.
  EnableSmartBlend(!settings_->OwnBlender);
  exe_picker_->SetPath(settings_->SmartBlendPath);
  param_box_->ChangeValue(settings_->SmartBlendParam);
  return true;
}

// Called on OK after Validate has accepted the values. This is the one place in the dialog's code
// that writes to the settings, so a new control needs a line both here and in
// TransferDataToWindow.
bool CAdvSetsDlg::TransferDataFromWindow() {
  if (!wxDialog::TransferDataFromWindow()) return false;
  if (!settings_) return true;
  settings_->CheckForUpdateInterval = IntervalFromCheckBox(update_box_->GetValue());
  settings_->TempPath = temp_picker_->GetPath();
  settings_->PreferUsingGPU = gpu_box_->GetValue();
  settings_->OwnBlender = own_blender_->GetValue();
  settings_->SmartBlendPath = exe_picker_->GetPath();
  settings_->SmartBlendParam = param_box_->GetValue();
  return true;
}

bool CAdvSetsDlg::Validate() {
  if (!wxDialog::Validate()) return false;
  // Checks what the controls hold now, as the settings still have the old values at this point.
  // Returning false keeps the dialog open for a correction.
  if (AdvancedValuesValid(smartblend_->GetValue(), exe_picker_->GetPath(),
                          temp_picker_->GetPath())) {
    return true;
  }
  UiPrompts::Get().ShowMessage(nullptr, _("#0002001 Invalid file name or path."),
                               VelquinApp::GetAppTitle(), wxOK | wxICON_ERROR);
  return false;
}

// Resets the controls alone; the settings follow only if the user then presses OK. The update and
// GPU boxes keep their state.
void CAdvSetsDlg::OnRestoreDefaults(wxCommandEvent&) {
  temp_picker_->SetPath(JoinPath(VelquinApp::GetUserDataDir(), "temp"));
  own_blender_->SetValue(true);
  exe_picker_->SetPath(wxString());
  param_box_->ChangeValue(kDefaultSmartBlendParam);
  // Needed because selecting the radio button above from code does not trigger OnBlenderChoice.
  EnableSmartBlend(false);
}

void CAdvSetsDlg::OnBlenderChoice(wxCommandEvent& event) {
  // Both radio buttons arrive here, so the id tells which one was chosen: kOwnBlenderId disables
  // the SmartBlend fields, the other enables them.
  EnableSmartBlend(event.GetId() != kOwnBlenderId);
}

void CAdvSetsDlg::OnTempFolderPicked(wxFileDirPickerEvent& event) {
  // The picker sends this event for typed text too; the flag, set by the button's handler, tells
  // the two apart.
  if (!folder_chosen_) return;
  // The flag covers one choice: cleared here, it lets a later edit of the text pass through
  // unchanged.
  folder_chosen_ = false;
  temp_picker_->SetPath(TempSubFolder(event.GetPath()));
}

}  // namespace velquin
