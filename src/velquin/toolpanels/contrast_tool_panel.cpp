/*
 * Runs two value editors, exposure and contrast, in one panel that shows one of them at a time. A
 * slider or text event goes to the matching ValueBox, and its result is then copied into exposure_
 * or contrast_. The callbacks held by the ValueBoxControls lead to SendExposure and SendContrast,
 * which post the change to the parent window. The validators point at the same two fields, which
 * is how values set beforehand reach the boxes on opening. Switching modes changes the visible
 * block and mode_, never the values.
 */
#include "velquin/toolpanels/contrast_tool_panel.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "velquin/toolpanels/tool_panel_events.h"
#include "velquin/toolpanels/tool_panel_ids.h"

namespace Ids = velquin::ContrastToolIds;

wxBEGIN_EVENT_TABLE(ContrastToolPanel, ToolPanelBase)
  EVT_SLIDER(Ids::kExposureSlider, ContrastToolPanel::OnExposureSlider)
  EVT_SLIDER(Ids::kContrastSlider, ContrastToolPanel::OnContrastSlider)
  EVT_TEXT(Ids::kExposureBox, ContrastToolPanel::OnExposureText)
  EVT_TEXT(Ids::kContrastBox, ContrastToolPanel::OnContrastText)
  EVT_RADIOBUTTON(Ids::kExposureRadio, ContrastToolPanel::OnModeRadio)
  EVT_RADIOBUTTON(Ids::kContrastRadio, ContrastToolPanel::OnModeRadio)
wxEND_EVENT_TABLE()

ContrastToolPanel::ContrastToolPanel(wxWindow* owner) {
  // The boxes sit on the content panel, not directly on this window, so validators are reached
  // only with the recursive flag. The OR keeps the extra styles already set.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  Create(owner, _("Exposure Contrast"));
}

void ContrastToolPanel::CreateControls(wxPanel* content) {
  content_panel_ = content;
  auto* top = new wxBoxSizer(wxVERTICAL);
  content->SetSizer(top);
  top->AddSpacer(10);

  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  top->Add(radios, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  exposure_radio_ = new wxRadioButton(content, Ids::kExposureRadio, _("Exposure"),
                                      wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  radios->Add(exposure_radio_);
  radios->AddStretchSpacer(1);
  contrast_radio_ = new wxRadioButton(content, Ids::kContrastRadio, _("Contrast"));
  radios->Add(contrast_radio_);
  top->AddSpacer(10);

  // One block per mode: the value's row and slider, then a gap.
  exposure_block_ = new wxBoxSizer(wxVERTICAL);
  // The validator keeps a pointer to exposure_ and writes two decimals: 0.5 appears as 0.50.
  wxFloatingPointValidator<float> decimals(2, &exposure_);
  decimals.SetRange(-2, 2);
  // The slider counts steps of 0.05: position 40 is 2.00 and position -10 is -0.50.
  exposure_controls_.Build(content, exposure_block_,
                           {_("Exposure") + ":", Ids::kExposureBox, "0", "-2.00",
                            Ids::kExposureSlider, -40, 40, 0},
                           decimals);
  exposure_block_->AddSpacer(10);
  top->Add(exposure_block_);

  contrast_block_ = new wxBoxSizer(wxVERTICAL);
  wxIntegerValidator<int> digits(&contrast_);
  digits.SetRange(0, 100);
  contrast_controls_.Build(content, contrast_block_,
                           {_("Contrast") + ":", Ids::kContrastBox, "0", "100",
                            Ids::kContrastSlider, 0, 100, 0},
                           digits);
  contrast_block_->AddSpacer(10);
  top->Add(contrast_block_);
  // The panel opens in exposure mode: the contrast block never shows before it is chosen.
  top->Show(contrast_block_, false);
  top->SetSizeHints(content);

  exposure_controls_.box()->Bind(wxEVT_KILL_FOCUS, &ContrastToolPanel::OnTextKillFocus, this);
  contrast_controls_.box()->Bind(wxEVT_KILL_FOCUS, &ContrastToolPanel::OnTextKillFocus, this);
}

// SetValue raises no event on a radio button, so the switch to exposure mode is queued by hand and
// runs through OnModeRadio like a click. Until that event is handled, mode_ and the visible block
// stay as the last use left them.
bool ContrastToolPanel::TransferDataToWindow() {
  ToolPanelBase::TransferDataToWindow();
  exposure_radio_->SetValue(true);
  contrast_radio_->SetValue(false);
  wxCommandEvent exposure_mode(wxEVT_RADIOBUTTON, Ids::kExposureRadio);
  exposure_mode.SetEventObject(exposure_radio_);
  exposure_mode.SetInt(1);
  GetEventHandler()->AddPendingEvent(exposure_mode);
  return true;
}

void ContrastToolPanel::OnExposureSlider(wxCommandEvent&) {
  exposure_value_.SliderMoved();
  exposure_ = static_cast<float>(exposure_value_.value());
}

void ContrastToolPanel::OnContrastSlider(wxCommandEvent&) {
  contrast_value_.SliderMoved();
  // Read after SliderMoved, so that the field holds the new position and not the previous one.
  contrast_ = static_cast<int>(contrast_value_.EventValue());
}

void ContrastToolPanel::OnExposureText(wxCommandEvent& event) {
  exposure_value_.TextEdited();
  exposure_ = static_cast<float>(exposure_value_.value());
  event.Skip();
}

void ContrastToolPanel::OnContrastText(wxCommandEvent& event) {
  contrast_value_.TextEdited();
  contrast_ = static_cast<int>(contrast_value_.EventValue());
  event.Skip();
}

// One handler serves both boxes, and the event object tells which value has ended its edit. Skip
// is required because the native text control needs the focus event too.
void ContrastToolPanel::OnTextKillFocus(wxFocusEvent& event) {
  if (event.GetEventObject() == exposure_controls_.box()) exposure_value_.FocusLost();
  if (event.GetEventObject() == contrast_controls_.box()) contrast_value_.FocusLost();
  event.Skip();
}

// Resizing goes from the inside out: the content panel is fitted to the block now visible, then
// this window is fitted around it. In the opposite order the window would be measured with the old
// content size. The mode is posted last, when mode_ and the layout already agree.
void ContrastToolPanel::OnModeRadio(wxCommandEvent& event) {
  const bool exposure = event.GetId() == Ids::kExposureRadio;
  mode_ = exposure ? 0 : 1;
  wxSizer* top = content_panel_->GetSizer();
  top->Show(exposure_block_, exposure);
  top->Show(contrast_block_, !exposure);
  top->SetSizeHints(content_panel_);
  Layout();
  GetSizer()->SetSizeHints(this);
  Update();
  wxCommandEvent mode(vqEVT_EXPOSURE_CONTRAST_MODE, 0);
  mode.SetInt(mode_);
  PostToParentWindow(mode);
}

// Both values share one event type; the int tells them apart with the same numbers as mode_, and
// the extra long carries the value. Exposure travels as whole hundredths, so -0.50 is sent as -50.
void ContrastToolPanel::SendExposure(long hundredths) {
  wxCommandEvent changed(vqEVT_EXPOSURE_CONTRAST_CHANGED, 0);
  changed.SetInt(0);
  changed.SetExtraLong(hundredths);
  PostToParentWindow(changed);
}

void ContrastToolPanel::SendContrast(long contrast) {
  wxCommandEvent changed(vqEVT_EXPOSURE_CONTRAST_CHANGED, 0);
  // A contrast of 35 arrives as int 1 with extra long 35.
  changed.SetInt(1);
  changed.SetExtraLong(contrast);
  PostToParentWindow(changed);
}
