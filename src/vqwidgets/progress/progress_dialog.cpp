/*
 * Builds the progress window and carries out what its presenter decides. Update and Pulse go
 * straight to the presenter, which acts on the window through the private ProgressView methods:
 * gauge, texts, buttons, event handling, hiding. Button and close events travel the other way,
 * from the handlers to the presenter, whose answer settles whether the default handling runs.
 * Optional controls stay null when the style leaves them out, so their setters test for that.
 * Windows disabled by the constructor are enabled again on hiding and on destruction.
 */
#include "vqwidgets/progress/progress_dialog.h"

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

#include "vqwidgets/guard.h"
#include "vqwidgets/widget_ids.h"

namespace VQ::Widgets {

wxBEGIN_EVENT_TABLE(vqProgressDialog, wxDialog)
  EVT_BUTTON(wxID_CANCEL, vqProgressDialog::OnCancel)
  EVT_BUTTON(kProgressSkipId, vqProgressDialog::OnSkip)
  EVT_CLOSE(vqProgressDialog::OnClose)
  EVT_CHAR_HOOK(vqProgressDialog::OnCharHook)
wxEND_EVENT_TABLE()

vqProgressDialog::vqProgressDialog(const wxString& title, const wxString& message, int maximum,
                                   wxWindow* parent, int style, const VQ::Platform::Clock* clock)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               kProgressDialogName) {
  // The progress bits join the window style, as callers read them back from there.
  m_windowStyle |= style;
  // A transient window is not picked as the implicit parent of dialogs created without one, which
  // could otherwise outlive this short-lived dialog.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
  ProgressView& view = *this;
  // Made before the controls, because the gauge takes its range from the presenter's scale and
  // RestoreDisabledWindows reads the style from it.
  presenter_ = std::make_unique<ProgressPresenter>(view, maximum, style, clock);
  if (!(style & kProgressCanAbort)) EnableCloseButton(false);

  parent_top_ = parent ? wxGetTopLevelParent(parent) : nullptr;
  const int message_width = GetTextExtent(message).x;

  auto* box = new wxBoxSizer(wxVERTICAL);
  message_ = new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize, 0,
                              kProgressMessageName);
  box->Add(message_, 0, wxLEFT | wxTOP, 16);
  int height = message_->GetSize().y + 16;

  // A maximum below 1 gives no gauge; gauge_ stays null and SetGaugeValue and PulseGauge do
  // nothing.
  if (maximum >= 1) {
    const long gauge_style = wxGA_HORIZONTAL | ((style & kProgressSmooth) ? wxGA_SMOOTH : 0);
    gauge_ = new wxGauge(this, wxID_ANY, presenter_->scale().range, wxDefaultPosition,
                         wxDefaultSize, gauge_style, wxDefaultValidator, kProgressGaugeName);
    box->Add(gauge_, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 16);
    gauge_->SetValue(0);
    height += gauge_->GetSize().y + 16;
  }
  if (style & kProgressPercentage) {
    percent_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                0, kProgressPercentName);
    box->Add(percent_, 0, wxLEFT | wxTOP, 16);
    height += percent_->GetSize().y + 16;
  }

  int rows = 0, row_height = 0;
  if (style & kProgressElapsedTime) {
    elapsed_ = AddTimeRow(box, _("Elapsed time : "), kProgressElapsedName, row_height);
    ++rows;
  }
  if (style & kProgressEstimatedTime) {
    estimated_ = AddTimeRow(box, _("Estimated time : "), kProgressEstimatedName, row_height);
    ++rows;
  }
  if (style & kProgressRemainingTime) {
    remaining_ = AddTimeRow(box, _("Remaining time : "), kProgressRemainingName, row_height);
    ++rows;
  }
  // Rows count as equally high, each with the 8 pixel gap above it: three rows of 16 pixels add
  // (16 + 8) * 3 = 72.
  height += (row_height + 8) * rows;

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  if (style & kProgressCanSkip) {
    skip_ = new wxButton(this, kProgressSkipId, _("Skip"));
    buttons->Add(skip_, 0, wxALL, 8);
  }
  if (style & kProgressCanAbort) {
    cancel_ = new wxButton(this, wxID_CANCEL);
    buttons->Add(cancel_, 0, wxALL, 8);
  }
  if (skip_ || cancel_) height += wxButton::GetDefaultSize(this).y + 16;
  box->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);

  SetSizerAndFit(box);
  // Screens of the PDA class or smaller keep the size the sizer worked out; larger ones get the
  // size computed from the summed height and the message width.
  if (wxSystemSettings::GetScreenType() > wxSYS_SCREEN_PDA) {
    const ProgressClientSize size = ProgressDialogClientSize(height, message_width);
    SetClientSize(size.width, size.height);
  }
  Centre(wxBOTH);

  // Application-modal disables the other top-level windows, sparing this one; otherwise just the
  // parent's top-level window is disabled, and without a parent nothing is.
  if (style & kProgressAppModal) {
    disabler_ = std::make_unique<wxWindowDisabler>(this);
  } else if (parent_top_) {
    parent_top_->Disable();
  }

  Show();
  Enable();
  // Started after the controls exist, since the presenter reaches them through the view and
  // message_ is used without a null check.
  presenter_->Start();
  Repaint();
}

// The body runs before the members are destroyed, so presenter_ can still be asked for the style.
// After an earlier hide this is a repeat without effect on windows already enabled.
vqProgressDialog::~vqProgressDialog() { RestoreDisabledWindows(); }

wxStaticText* vqProgressDialog::AddTimeRow(wxSizer* sizer, const wxString& caption,
                                          const char* name, int& row_height) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* label = new wxStaticText(this, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_RIGHT);
  auto* value = new wxStaticText(this, wxID_ANY, _("unknown"), wxDefaultPosition,
                                 wxDefaultSize, 0, name);
  row->Add(label, 1, 0);
  row->Add(value, 1, wxLEFT, 8);
  sizer->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 8);
  // Overwritten, not summed: the constructor multiplies the last row's height by the number of
  // rows.
  row_height = std::max(label->GetSize().y, value->GetSize().y);
  return value;
}

bool vqProgressDialog::Update(int value, const wxString& message, bool* skip) {
  return presenter_->Update(value, message, skip);
}

bool vqProgressDialog::Pulse(const wxString& message, bool* skip) {
  return presenter_->Pulse(message, skip);
}

bool vqProgressDialog::Show(bool show) {
  // Enabled before this window disappears; if they were still disabled then, the platform could
  // activate another application's window instead. Hide() comes through here as well.
  if (!show) RestoreDisabledWindows();
  return wxDialog::Show(show);
}

void vqProgressDialog::RestoreDisabledWindows() {
  if (presenter_->style() & kProgressAppModal) {
    disabler_.reset();
  } else if (parent_top_) {
    parent_top_->Enable();
  }
}

void vqProgressDialog::OnCancel(wxCommandEvent& event) {
  Guarded("vqProgressDialog::OnCancel", [&] {
    // Skipping passes the click on to wxDialog's own Cancel handling; otherwise the presenter has
    // dealt with it and the dialog stays.
    if (presenter_->OnCancel()) event.Skip();
  });
}

void vqProgressDialog::OnSkip(wxCommandEvent&) {
  Guarded("vqProgressDialog::OnSkip", [&] { presenter_->OnSkip(); });
}

void vqProgressDialog::OnClose(wxCloseEvent& event) {
  Guarded("vqProgressDialog::OnClose", [&] {
    switch (presenter_->OnClose()) {
      case ProgressPresenter::CloseAction::kVeto:
        // A close that cannot be refused, such as a forced one, must not be vetoed, so it goes on
        // to the default handling.
        if (event.CanVeto()) {
          event.Veto();
        } else {
          event.Skip();
        }
        break;
      case ProgressPresenter::CloseAction::kDefault:
        event.Skip();
        break;
      // Neither vetoed nor skipped: the event counts as handled, so wxDialog's default close does
      // not run.
      case ProgressPresenter::CloseAction::kCancelled:
        break;
    }
  });
}

void vqProgressDialog::OnCharHook(wxKeyEvent& event) {
  // The modifiers must be exactly Control, so Ctrl+Shift+Q passes through as an ordinary key.
  const bool exit = event.GetModifiers() == wxMOD_CONTROL &&
                    (event.GetKeyCode() == 'Q' || event.GetKeyCode() == 'q');
  if (!exit || !parent_top_) {
    event.Skip();
    return;
  }
  // The queue takes ownership of the event and delivers it after this handler has returned. Going
  // to the event handler directly works although the window is disabled for input.
  parent_top_->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
}

void vqProgressDialog::SetGaugeValue(int value) {
  if (gauge_) gauge_->SetValue(value);
}

void vqProgressDialog::PulseGauge() {
  if (gauge_) gauge_->Pulse();
}

wxString vqProgressDialog::GetMessageText() const { return message_->GetLabel(); }

void vqProgressDialog::SetMessageText(const wxString& text) { message_->SetLabel(text); }

void vqProgressDialog::SetPercentText(const wxString& text) {
  // Setting an unchanged label would still repaint it and flicker, so equal text is left alone.
  if (percent_ && percent_->GetLabel() != text) percent_->SetLabel(text);
}

// Picks the label for the row; a row the style did not ask for has a null label and the text is
// dropped.
void vqProgressDialog::SetTimeText(TimeRow row, const wxString& text) {
  wxStaticText* label = row == TimeRow::kElapsed     ? elapsed_
                        : row == TimeRow::kEstimated ? estimated_
                                                     : remaining_;
  if (label && label->GetLabel() != text) label->SetLabel(text);
}

void vqProgressDialog::EnableCancel(bool enable) {
  if (cancel_) cancel_->Enable(enable);
}

void vqProgressDialog::SetCancelLabel(const wxString& label) {
  if (cancel_) cancel_->SetLabel(label);
}

void vqProgressDialog::EnableSkip(bool enable) {
  if (skip_) skip_->Enable(enable);
}

void vqProgressDialog::EnableCloseBox(bool enable) { EnableCloseButton(enable); }

void vqProgressDialog::ProcessPendingEvents() {
  // Input and paint events only: the caller's own queued work must not run inside Update.
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  // There may be no active loop, and wxWidgets does not allow a yield inside a yield, so both
  // cases process nothing.
  if (loop && !loop->IsYielding()) loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
}

// The base class's repaint, named in full to set it apart from the Update that advances the
// progress.
void vqProgressDialog::Repaint() { wxDialog::Update(); }

void vqProgressDialog::HideDialog() { Hide(); }

void vqProgressDialog::RunModal() { ShowModal(); }

}  // namespace VQ::Widgets
