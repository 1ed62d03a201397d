/*
 * Shows an upload's progress in a modal loop that is driven by reports from outside.
 * UpdateProgress moves the gauge or ends the loop, while Cancel only queues an event to the
 * uploader and leaves it to the owner to close the dialog. SetUploader must have been called for a
 * cancel to reach anyone.
 */
#include "velquin/http/share/http_progress_dlg.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "velquin/events/vq_events.h"
#include "velquin/http/share/share_dialog.h"
#include "velquin/http/upload_protocol.h"

wxHttpProgressDlg::wxHttpProgressDlg() = default;

bool wxHttpProgressDlg::Create(wxWindow*, wxWindowID, const wxString& caption, const wxPoint&,
                               const wxSize& size, long) {
  return velquin::CreateShareDialog(*this, kWindowId, caption, size, kStyle,
                                    [this] { CreateControls(); });
}

void wxHttpProgressDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* inner = new wxBoxSizer(wxVERTICAL);
  top->Add(inner, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  messageText = new wxStaticText(this, kMessageId, _("Waiting..."));
  messageText->SetForegroundColour(wxColour(0, 0, 255));
  inner->Add(messageText, 0, wxALL, 20);
  gauge = new wxGauge(this, kGaugeId, 100, wxDefaultPosition, wxSize(300, -1));
  gauge->SetValue(1);
  inner->Add(gauge, 0, wxALL, 20);
  cancelButton = new wxButton(this, kCancelId, _("Cancel"));
  inner->Add(cancelButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  SetSizer(top);
  cancelButton->Bind(wxEVT_BUTTON, &wxHttpProgressDlg::OnCancel, this);
}

int wxHttpProgressDlg::ShowModal() {
  failed = false;
  return wxDialog::ShowModal();
}

void wxHttpProgressDlg::UpdateProgress(int percent, const wxString& message) {
  // Recorded before the modal check, so a failure reported after the loop has ended still counts.
  // Both endings return wxID_OK; only IsFailed tells them apart.
  if (percent == -1) failed = true;
  if (!IsModal()) return;
  messageText->SetLabel(message);
  messageText->Refresh();
  Layout();
  if (percent == -1 || percent == 100) {
    EndModal(wxID_OK);
  } else {
    gauge->SetValue(percent);
  }
}

void wxHttpProgressDlg::OnCancel(wxCommandEvent& event) {
  // Disabling the button first limits it to a single request. QueueEvent takes ownership of the
  // new event.
  cancelButton->Disable();
  if (uploader) uploader->QueueEvent(new wxCommandEvent(vqEVT_UPLOAD_CANCEL, wxID_CANCEL));
  event.Skip();
}
