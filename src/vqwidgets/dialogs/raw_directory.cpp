/*
 * Builds a folder dialog whose OK button and state label follow one test, IsWritableFolder. The
 * folder must be set before CreateControls, which reads it for the first display. Afterwards a
 * click on Select goes through OnSelect to SelectFolder, which stores an accepted choice in
 * folder_ and lets ShowState bring the controls up to date.
 */
#include "vqwidgets/dialogs/raw_directory.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "vqwidgets/guard.h"
#include "vqwidgets/model/controls/raw_folder_state.h"

namespace VQ::Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(RawDirectory, wxDialog);

wxBEGIN_EVENT_TABLE(RawDirectory, wxDialog)
  EVT_BUTTON(kRawDirectorySelectId, RawDirectory::OnSelect)
wxEND_EVENT_TABLE()

RawDirectory::RawDirectory(const wxString& folder, const wxString& title, const wxSize& size) {
  folder_ = folder;
  // If the window can't be created, the control pointers stay null.
  if (!Create(nullptr, kRawDirectoryDialogId, title, wxDefaultPosition, size)) return;
  CreateControls();
}

RawDirectory::RawDirectory(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& position, const wxSize& size, long style,
                           const wxString& name) {
  Create(parent, id, title, position, size, style, name);
}

bool RawDirectory::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& position, const wxSize& size, long style,
                          const wxString& name) {
  // Keeps command events of the dialog's controls from climbing past it to the parent window.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
  return wxDialog::Create(parent, id, title, position, size, style, name);
}

void RawDirectory::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* body = new wxBoxSizer(wxVERTICAL);
  // Proportion 1 gives the body all spare height, while the button row added later with 0 keeps
  // its own.
  top->Add(body, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  auto* explanation_row = new wxBoxSizer(wxHORIZONTAL);
  body->Add(explanation_row, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  // Shares its id with the folder field below, so a lookup by id can't tell the two apart; use the
  // stored pointers.
  explanation_ = new wxTextCtrl(this, kRawDirectoryTextId,
                                wxGetTranslation(kRawDirectoryExplanation),
                                wxDefaultPosition, wxSize(380, 80),
                                wxTE_MULTILINE | wxTE_READONLY | wxBORDER_SUNKEN);
  explanation_->SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                               false, "Calibri"));
  explanation_row->Add(explanation_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  body->Add(5, 5, 0, 0, 0);
  body->Add(5, 5, 0, 0, 0);

  auto* folder_row = new wxBoxSizer(wxHORIZONTAL);
  body->Add(folder_row, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  state_ = new wxStaticText(this, kRawDirectoryStateId,
                            wxGetTranslation(RawFolderStateText(folder_)),
                            wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
  folder_row->Add(state_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  folder_row->Add(5, 5, 0, 0, 0);
  folder_text_ = new wxTextCtrl(this, kRawDirectoryTextId, folder_, wxDefaultPosition,
                                wxSize(200, -1), wxTE_READONLY | wxBORDER_SUNKEN);
  folder_row->Add(folder_text_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  folder_row->Add(5, 5, 0, 0, 0);
  select_ = new wxButton(this, kRawDirectorySelectId, _("Select"));
  folder_row->Add(select_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 3);
  ok_ = new wxButton(this, wxID_OK, _("Ok"));
  buttons->Add(ok_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
  buttons->Add(cancel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // Done before SetSizeHints, because a sizer leaves hidden items out of the size it computes.
  ok_->Show(IsWritableFolder(folder_));

  SetSizer(top);
  top->SetSizeHints(this);
  Centre(wxBOTH);
}

void RawDirectory::ShowState() {
  // ChangeValue sets the text without sending a text event, unlike SetValue. The null checks here
  // let SelectFolder run before CreateControls.
  if (folder_text_) folder_text_->ChangeValue(folder_);
  // Tested once for both the label and the button, so the two can't disagree.
  const bool permitted = IsWritableFolder(folder_);
  if (state_) {
    state_->SetLabel(wxGetTranslation(permitted ? kRawFolderPermitted : kRawFolderForbidden));
  }
  if (ok_) ok_->Show(permitted);
  // The new label may differ in width and OK may have appeared or gone, so the sizers must place
  // everything again.
  Layout();
}

// Both ways of choosing end in the same two results, accepted and chosen. Cancelling changes
// nothing. An accepted folder that isn't writable is still stored and shown, but OK disappears
// until a writable one is picked.
void RawDirectory::SelectFolder() {
  wxString chosen;
  bool accepted = false;
  if (chooser_) {
    accepted = chooser_(folder_, &chosen);
  } else {
    wxDirDialog dialog(nullptr, _("choose writable directory"), folder_, wxDD_DEFAULT_STYLE,
                       wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    accepted = dialog.ShowModal() == wxID_OK;
    if (accepted) chosen = dialog.GetPath();
  }
  if (!accepted) return;
  folder_ = chosen;
  ShowState();
}

void RawDirectory::OnSelect(wxCommandEvent&) {
  Guarded("RawDirectory::OnSelect", [&] { SelectFolder(); });
}

}  // namespace VQ::Widgets
