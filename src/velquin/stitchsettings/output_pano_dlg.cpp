/*
 * Puts SavePanoPanel into a modal dialog and carries the record in and out. The panel gets a copy
 * when the controls are built, and the dialog's own copy changes again only when the panel accepts
 * "Save". News about an empty file name comes back from the panel as a queued event and switches
 * the "Save" button.
 */
#include "velquin/stitchsettings/output_pano_dlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "velquin/events/event_base.h"
#include "velquin/events/panel_events.h"
#include "velquin/stitchsettings/save_pano_panel.h"
#include "velquin/stitchsettings/stitch_settings_ids.h"

wxBEGIN_EVENT_TABLE(OutputPanoDlg, wxDialog)
  EVT_BUTTON(wxID_OK, OutputPanoDlg::OnSave)
  EVT_BUTTON(velquin::SavePanoIds::kReset, OutputPanoDlg::OnReset)
  EVT_BUTTON(wxID_CANCEL, OutputPanoDlg::OnCancel)
  EVT_VQ_EVENT(vqEVT_NULL_FILENAME, vqNullFilenameEvent, OutputPanoDlg::OnNullFilename)
wxEND_EVENT_TABLE()

OutputPanoDlg::OutputPanoDlg() = default;

OutputPanoDlg::OutputPanoDlg(wxWindow* parent, const SavePanoParams& params,
                             const wxString& caption)
    : params_(params) {
  Create(parent, caption);
}

bool OutputPanoDlg::Create(wxWindow* parent, const wxString& caption) {
  // Command events of the children stop at this dialog instead of climbing on to the parent
  // window's handlers.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog");
  CreateControls();
  CentreOnParent(wxBOTH);
  return true;
}

void OutputPanoDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  // The panel's presenter copies the record here, so a SetParams after creation does not reach the
  // controls.
  panel_ = new SavePanoPanel(this, params_);
  top->Add(panel_, 0, wxALL, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(75, 5);
  save_ = new wxButton(this, wxID_OK, _("Save"));
  buttons->Add(save_, 0, wxALL, 5);
  reset_ = new wxButton(this, velquin::SavePanoIds::kReset, _("Reset"));
  buttons->Add(reset_, 0, wxALL, 5);
  cancel_ = new wxButton(this, wxID_CANCEL, _("Cancel"));
  buttons->Add(cancel_, 0, wxALL, 5);
  top->Add(buttons, 0, wxALL, 5);
  SetSizerAndFit(top);
}

void OutputPanoDlg::OnSave(wxCommandEvent&) {
  // A refused name or overwrite returns without EndModal, so the dialog stays open with the
  // entries intact.
  if (!panel_->TransferToParams()) return;
  params_ = panel_->GetParams();
  EndModal(wxID_OK);
}

void OutputPanoDlg::OnReset(wxCommandEvent&) { panel_->ResetControls(); }

// Skipping leaves the closing to wxDialog's own handling of wxID_CANCEL; params_ is not touched.
void OutputPanoDlg::OnCancel(wxCommandEvent& event) { event.Skip(); }

void OutputPanoDlg::OnNullFilename(vqNullFilenameEvent& event) {
  // The panel posts its first news while it is still being built, before this button exists.
  if (save_) save_->Enable(!event.Empty);
}
