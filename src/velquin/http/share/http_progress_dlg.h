#pragma once
// The modal progress dialog of an upload: a message line, a gauge and Cancel. It has no close
// box; the share flow ends it (UpdateProgress with 100 or -1, or a cancel, a lost connection,
// the reply). Cancel is passed on once to the owner as a queued vqEVT_UPLOAD_CANCEL.
// GUI thread only.
#include <wx/dialog.h>

class wxButton;
class wxGauge;
class wxStaticText;
class ClsProcessData;

class wxHttpProgressDlg : public wxDialog {
 public:
  static constexpr int kWindowId = 10013;
  static constexpr int kMessageId = 10016;
  static constexpr int kGaugeId = 10017;
  static constexpr int kCancelId = 10014;
  static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

  wxHttpProgressDlg();
  // The arguments but the caption and size are not used.
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
              const wxSize& size, long style);
  void CreateControls();

  // Clears the failed flag, then runs the modal loop.
  int ShowModal() override;
  // -1 marks the dialog failed. While modal: the message line shows `message`; -1 or 100 end
  // the dialog with wxID_OK, any other percent moves the gauge.
  void UpdateProgress(int percent, const wxString& message);
  void SetUploader(ClsProcessData* owner) { uploader = owner; }
  bool IsFailed() const { return failed; }

  wxGauge* GetGauge() const { return gauge; }
  wxButton* GetCancelButton() const { return cancelButton; }
  wxStaticText* GetMessageText() const { return messageText; }

 private:
  void OnCancel(wxCommandEvent& event);

  wxGauge* gauge = nullptr;
  wxButton* cancelButton = nullptr;
  ClsProcessData* uploader = nullptr;
  wxStaticText* messageText = nullptr;
  bool failed = false;
};
