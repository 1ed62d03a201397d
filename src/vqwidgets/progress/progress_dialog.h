#pragma once
// vqProgressDialog: the modal progress dialog of long operations: message, gauge, optional
// percentage line, elapsed / estimated / remaining rows, Skip and Cancel. The caller creates it,
// calls Update or Pulse as the work advances (false: the user cancelled) and deletes it.
// While it exists it disables every other top-level window (style 0x002) or its parent's
// top-level window, to which it passes Ctrl+Q (Exit). At the maximum it hides (0x004) or waits, modally, as "Done." until closed.
// GUI thread only.
#include <wx/dialog.h>

#include <memory>

#include "vqwidgets/model/progress_presenter.h"

class wxButton;
class wxGauge;
class wxSizer;
class wxStaticText;
class wxWindowDisabler;

namespace VQ::Widgets {

class vqProgressDialog : public wxDialog, private ProgressView {
 public:
  // `style`: the ProgressStyle bits. `clock` (tests) replaces the system clock.
  vqProgressDialog(const wxString& title, const wxString& message, int maximum,
                   wxWindow* parent, int style, const VQ::Platform::Clock* clock = nullptr);
  ~vqProgressDialog() override;

  virtual bool Update(int value, const wxString& message = wxEmptyString, bool* skip = nullptr);
  // Only for a dialog with a gauge (maximum of at least 1).
  virtual bool Pulse(const wxString& message = wxEmptyString, bool* skip = nullptr);
  using wxDialog::Update;  // repaint now

  // Hiding first re-enables the windows the dialog disabled.
  bool Show(bool show = true) override;

  // -1 not cancellable, 0 cancelled, 1 running, 2 finished.
  int GetState() const { return presenter_->state(); }
  // The message the dialog shows: what is running.
  wxString GetMessage() const { return GetMessageText(); }
  // What the Cancel button does (nothing without one); the next Update or Pulse answers false.
  void Cancel() { presenter_->OnCancel(); }
  const ProgressScale& GetScale() const { return presenter_->scale(); }

 private:
  void OnCancel(wxCommandEvent& event);
  void OnSkip(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  // Ctrl+Q, the main frame's Exit, goes to the window the dialog keeps disabled: its answer
  // to a close during the work is the frame's to give.
  void OnCharHook(wxKeyEvent& event);
  void RestoreDisabledWindows() override;
  wxStaticText* AddTimeRow(wxSizer* sizer, const wxString& caption, const char* name,
                           int& row_height);

  // ProgressView
  void SetGaugeValue(int value) override;
  void PulseGauge() override;
  wxString GetMessageText() const override;
  void SetMessageText(const wxString& text) override;
  void SetPercentText(const wxString& text) override;
  void SetTimeText(TimeRow row, const wxString& text) override;
  void EnableCancel(bool enable) override;
  void SetCancelLabel(const wxString& label) override;
  void EnableSkip(bool enable) override;
  void EnableCloseBox(bool enable) override;
  void ProcessPendingEvents() override;
  void Repaint() override;
  void HideDialog() override;
  void RunModal() override;

  wxGauge* gauge_ = nullptr;
  wxStaticText* message_ = nullptr;
  wxStaticText* percent_ = nullptr;
  wxStaticText* elapsed_ = nullptr;
  wxStaticText* estimated_ = nullptr;
  wxStaticText* remaining_ = nullptr;
  wxWindow* parent_top_ = nullptr;
  wxButton* cancel_ = nullptr;
  wxButton* skip_ = nullptr;
  std::unique_ptr<wxWindowDisabler> disabler_;
  std::unique_ptr<ProgressPresenter> presenter_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
