/*
 * Shows what PanoSettingsRules decides: which types the choice offers, and the spin control's
 * limit, value and enabled state. The rules are asked by position in the choice, not by type
 * number, so the entries must stay in the order the rules give them. Each pick updates the spin
 * control at once, but the result pair keeps the opening values until OK translates the position
 * back into a type.
 */
#include "velquin/stitchsettings/panorama_settings_dlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "velquin/stitchsettings/stitch_settings_ids.h"

namespace {

// Any type other than 1 and 2 reads as spherical, 0 and 3 alike.
wxString EntryLabel(int type) {
  switch (type) {
    case 1: return _("Cubic Panorama");
    case 2: return _("Cylindrical Panorama");
    default: return _("Spherical Panorama");
  }
}

}  // namespace

wxBEGIN_EVENT_TABLE(PanoramaSettingsDlg, wxDialog)
  EVT_CHOICE(velquin::PanoSettingsIds::kTypeChoice, PanoramaSettingsDlg::OnTypeChoice)
  EVT_BUTTON(wxID_OK, PanoramaSettingsDlg::OnOK)
wxEND_EVENT_TABLE()

PanoramaSettingsDlg::PanoramaSettingsDlg(wxWindow* parent,
                                         const std::pair<int, int>& type_and_pan_fov,
                                         const wxString& caption)
    : rules_(type_and_pan_fov.first, type_and_pan_fov.second),
      type_(type_and_pan_fov.first),
      pan_fov_(type_and_pan_fov.second) {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
  top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  grid->Add(new wxStaticText(this, wxID_STATIC, _("Panorama Type:")), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, 5);
  wxArrayString entries;
  // The loop value is a type number, while the place where it lands is the position later passed
  // to Picked and ResultType. Sorting or skipping entries here would break that link.
  for (const int type : rules_.entries()) entries.Add(EntryLabel(type));
  type_choice_ = new wxChoice(this, velquin::PanoSettingsIds::kTypeChoice, wxDefaultPosition,
                              wxDefaultSize, entries);
  // Selecting from code raises no choice event, so OnTypeChoice does not run; the spin control
  // gets its first state from the ShowSpin call below.
  type_choice_->SetSelection(0);
  grid->Add(type_choice_, 1, wxEXPAND | wxALL, 5);

  grid->Add(new wxStaticText(this, wxID_STATIC, _("Panfov:")), 0, wxALL, 5);
  auto* spin_box = new wxBoxSizer(wxVERTICAL);
  pan_ = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                        wxSP_ARROW_KEYS | wxALIGN_RIGHT);
  spin_box->Add(pan_, 0, wxALL, 5);
  grid->Add(spin_box, 1, wxEXPAND);
  ShowSpin(rules_.spin());

  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
  buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  SetSizerAndFit(top);
  CentreOnParent();
}

// The range is set before the value because the control holds values to its current range. Right
// after construction that is wxSpinCtrl's default of 0 to 100, so a value of 360 set first would
// be cut to 100.
void PanoramaSettingsDlg::ShowSpin(const velquin::PanSpinState& state) {
  pan_->SetRange(1, state.maximum);
  pan_->SetValue(state.value);
  pan_->Enable(state.enabled);
}

void PanoramaSettingsDlg::OnTypeChoice(wxCommandEvent&) {
  // The new state replaces whatever the user had typed in the spin control.
  ShowSpin(rules_.Picked(type_choice_->GetSelection()));
}

void PanoramaSettingsDlg::OnOK(wxCommandEvent& event) {
  type_ = rules_.ResultType(type_choice_->GetSelection());
  // Read even when the control is disabled; it then gives the value the rules put there.
  pan_fov_ = pan_->GetValue();
  // Lets wxDialog's own OK handling go on to close the dialog. The results are stored before that,
  // so the opener finds them once the dialog has ended.
  event.Skip();
}
