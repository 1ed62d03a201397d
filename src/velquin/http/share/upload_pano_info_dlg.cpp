/*
 * Collects the details of a panorama in a modal form. The constructor already builds the window
 * and its controls, so the setters can be used straight after it. Share runs wxDialog's own
 * handling, which calls Validate, then TransferDataFromWindow, and ends with wxID_OK only if both
 * succeed; GetValues holds the input from then on. Logout ends with wxID_APPLY, and Cancel or a
 * cancel request seen by OnIdle with wxID_CANCEL.
 */
#include "velquin/http/share/upload_pano_info_dlg.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/http/share/share_dialog.h"
#include "velquin/http/upload_protocol.h"

// serviceKind must be set before Create, as CreateControls reads it to decide which rows to hide.
// values starts as five empty strings, so its indexes are valid even after a cancel.
UploadPanoInfoDlg::UploadPanoInfoDlg(int kind, wxWindow* parent, wxWindowID id,
                                     const wxString& caption, const wxPoint& pos,
                                     const wxSize& size)
    : values(5, wxString()), serviceKind(kind) {
  Create(parent, id, caption, pos, size, kStyle);
}

bool UploadPanoInfoDlg::Create(wxWindow*, wxWindowID, const wxString& caption, const wxPoint&,
                               const wxSize& size, long) {
  return velquin::CreateShareDialog(*this, kWindowId, caption, size, kStyle,
                                    [this] { CreateControls(); });
}

void UploadPanoInfoDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* column = new wxBoxSizer(wxVERTICAL);
  top->Add(column, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 30);

  welcome = new wxStaticText(this, wxID_STATIC, _("Welcome"));
  column->Add(welcome, 0, wxALL, 5);
  logoutLink = new wxHyperlinkCtrl(this, kLogoutId, _("Logout"), "#");
  column->Add(logoutLink, 0, wxALL, 5);

  infoBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Panorama Information"));
  column->Add(infoBox, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  wxWindow* box = infoBox->GetStaticBox();
  // Builds one label and field, stores them in the members passed by reference, and returns the
  // row so that the caller can append to it. Both are children of the static box, as they lie
  // inside it.
  const auto row = [&](wxStaticText*& label, const wxString& text, wxTextCtrl*& field, int id,
                       long style, int height, int labelAlign) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    label = new wxStaticText(box, wxID_STATIC, text, wxDefaultPosition, wxSize(70, -1));
    sizer->Add(label, 0, labelAlign | wxALL, 5);
    field = new wxTextCtrl(box, id, wxString(), wxDefaultPosition, wxSize(200, height), style);
    sizer->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    infoBox->Add(sizer, 0, wxALL, 5);
    return sizer;
  };
  wxBoxSizer* nameRow =
      row(nameLabel, _("Panorama name:"), nameField, kNameId, 0, -1, wxALIGN_CENTER_VERTICAL);
  auto* star = new wxStaticText(box, wxID_STATIC, "*", wxDefaultPosition, wxSize(30, -1));
  star->SetForegroundColour(*wxRED);
  nameRow->Add(star, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The spacer takes about the room that the star has in the name row, so the rows end alike.
  row(descriptionLabel, _("Description:"), descriptionField, kDescriptionId, wxTE_MULTILINE, 100,
      wxALIGN_TOP)
      ->AddSpacer(30);
  wxBoxSizer* markRow =
      row(markLabel, _("Mark:"), markField, kMarkId, 0, -1, wxALIGN_CENTER_VERTICAL);
  markRow->AddSpacer(30);
  auto* noteRow = new wxBoxSizer(wxHORIZONTAL);
  // 70 is the label width used by the rows, which puts the note under the fields.
  noteRow->AddSpacer(70);
  marksNote = new wxStaticText(box, wxID_STATIC, _("(Separate the marks with spaces)"),
                               wxDefaultPosition, wxSize(200, -1));
  noteRow->Add(marksNote, 0, wxALL, 5);
  noteRow->AddSpacer(30);
  infoBox->Add(noteRow, 0, wxALL, 5);
  wxBoxSizer* telephoneRow = row(telephoneLabel, _("Telephone:"), telephoneField, kTelephoneId, 0,
                                 -1, wxALIGN_CENTER_VERTICAL);
  telephoneRow->AddSpacer(30);
  // Filtered on every change (typed or pasted), so the form never has to refuse it later.
  telephoneField->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
    const wxString text = telephoneField->GetValue();
    wxString kept;
    for (const wxUniChar c : text) {
      if ((c >= '0' && c <= '9') || c == '-') kept += c;
    }
    // "+49 30-12" becomes "4930-12". ChangeValue raises no wxEVT_TEXT, whereas SetValue would
    // enter this handler again. The caret is limited to the new length: after an "x" typed behind
    // "12" it goes from 3 to 2.
    if (kept != text) {
      const long caret = telephoneField->GetInsertionPoint();
      telephoneField->ChangeValue(kept);
      telephoneField->SetInsertionPoint(std::min<long>(caret, kept.length()));
    }
    event.Skip();
  });
  wxBoxSizer* addressRow =
      row(addressLabel, _("Address:"), addressField, kAddressId, 0, -1, wxALIGN_CENTER_VERTICAL);
  addressRow->AddSpacer(30);

  auto* buttons = new wxStdDialogButtonSizer();
  shareButton = new wxButton(this, wxID_OK, _("&Share"));
  cancelButton = new wxButton(this, wxID_CANCEL, _("&Cancel"));
  buttons->AddButton(shareButton);
  buttons->AddButton(cancelButton);
  // Realize places the buttons in the platform's order and so must follow both AddButton calls.
  buttons->Realize();
  column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(top);

  // The hidden fields still exist and yield empty strings in GetValues. Hiding happens before
  // CreateShareDialog fits the window, so the rows leave no gap.
  if (serviceKind == 1) {
    for (wxSizer* hidden : {static_cast<wxSizer*>(markRow), static_cast<wxSizer*>(noteRow),
                            static_cast<wxSizer*>(telephoneRow),
                            static_cast<wxSizer*>(addressRow)}) {
      infoBox->Hide(hidden, true);
    }
  }

  logoutLink->Bind(wxEVT_HYPERLINK, &UploadPanoInfoDlg::OnLogout, this);
  cancelButton->Bind(wxEVT_BUTTON, &UploadPanoInfoDlg::OnCancel, this);
  Bind(wxEVT_IDLE, &UploadPanoInfoDlg::OnIdle, this);
}

void UploadPanoInfoDlg::SetNickname(const wxString& name) {
  nickname = name;
  welcome->SetLabel(name.empty() ? _("Dear User, Welcome")
                                 : wxString::Format(_("Dear %s, Welcome"), name));
}

bool UploadPanoInfoDlg::TransferDataFromWindow() {
  if (!wxDialog::TransferDataFromWindow()) return false;
  values.assign(5, wxString());
  values[0] = nameField->GetValue();
  values[1] = descriptionField->GetValue();
  values[2] = markField->GetValue();
  values[3] = telephoneField->GetValue();
  values[4] = addressField->GetValue();
  return true;
}

// Returning false keeps the dialog open with the input in place.
bool UploadPanoInfoDlg::Validate() {
  if (!wxDialog::Validate()) return false;
  if (nameField->GetValue().empty()) {
    velquin::UiPrompts::Get().ShowMessage(this, _("The panorama name can't be empty!"),
                                          VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
    return false;
  }
  return true;
}

void UploadPanoInfoDlg::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

// The event is not skipped, so the link does not open its "#" address in a browser.
void UploadPanoInfoDlg::OnLogout(wxHyperlinkEvent&) { EndModal(wxID_APPLY); }

void UploadPanoInfoDlg::OnIdle(wxIdleEvent& event) {
  event.Skip();
  // A cancel request is noticed by polling whenever the event queue runs empty. The uploader is
  // null until SetUploader, and EndModal needs a running modal loop.
  if (uploader && uploader->IsCancelRequested() && IsModal()) EndModal(wxID_CANCEL);
}
