#include "velquin/toolpanels/contrast_tool_panel.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "velquin/toolpanels/tool_panel_events.h"
#include "velquin/toolpanels/tool_panel_ids.h"

namespace Ids = velquin::ContrastToolIds;

namespace {

// A label with its number box in a row, the slider under them and a gap: one mode's block.
wxBoxSizer* MakeBlock(wxStaticText* label, wxTextCtrl* box, wxSlider* slider) {
  auto* block = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  block->Add(row, 0, wxEXPAND);
  row->Add(label, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 10);
  row->AddStretchSpacer(1);
  row->Add(box, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 10);
  slider->SetPageSize(1);
  block->Add(slider, 0, wxALL, 0);
  block->AddSpacer(10);
  return block;
}

}  // namespace

wxBEGIN_EVENT_TABLE(ContrastToolPanel, ToolPanelBase)
  EVT_SLIDER(Ids::kExposureSlider, ContrastToolPanel::OnExposureSlider)
  EVT_SLIDER(Ids::kContrastSlider, ContrastToolPanel::OnContrastSlider)
  EVT_TEXT(Ids::kExposureBox, ContrastToolPanel::OnExposureText)
  EVT_TEXT(Ids::kContrastBox, ContrastToolPanel::OnContrastText)
  EVT_RADIOBUTTON(Ids::kExposureRadio, ContrastToolPanel::OnModeRadio)
  EVT_RADIOBUTTON(Ids::kContrastRadio, ContrastToolPanel::OnModeRadio)
wxEND_EVENT_TABLE()

ContrastToolPanel::ContrastToolPanel(wxWindow* owner) {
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

  auto* exposure_label = new wxStaticText(content, wxID_STATIC, _("Exposure") + ":");
  wxFloatingPointValidator<float> decimals(2, &exposure_);
  decimals.SetRange(-2, 2);
  exposure_box_ = new wxTextCtrl(content, Ids::kExposureBox, "0", wxDefaultPosition,
                                 wxSize(40, -1), 0, decimals);
  velquin::FitNumberBox(exposure_box_, "-2.00");
  exposure_slider_ = new wxSlider(content, Ids::kExposureSlider, 0, -40, 40, wxDefaultPosition,
                                  wxSize(200, -1), wxSL_HORIZONTAL);
  exposure_block_ = MakeBlock(exposure_label, exposure_box_, exposure_slider_);
  top->Add(exposure_block_);

  auto* contrast_label = new wxStaticText(content, wxID_STATIC, _("Contrast") + ":");
  wxIntegerValidator<int> digits(&contrast_);
  digits.SetRange(0, 100);
  contrast_box_ = new wxTextCtrl(content, Ids::kContrastBox, "0", wxDefaultPosition,
                                 wxSize(40, -1), 0, digits);
  velquin::FitNumberBox(contrast_box_, "100");
  contrast_slider_ = new wxSlider(content, Ids::kContrastSlider, 0, 0, 100, wxDefaultPosition,
                                  wxSize(200, -1), wxSL_HORIZONTAL);
  contrast_block_ = MakeBlock(contrast_label, contrast_box_, contrast_slider_);
  top->Add(contrast_block_);
  // The panel opens in exposure mode: the contrast block never shows before it is chosen.
  top->Show(contrast_block_, false);
  top->SetSizeHints(content);

  exposure_controls_.Attach(exposure_box_, exposure_slider_);
  contrast_controls_.Attach(contrast_box_, contrast_slider_);
  exposure_box_->Bind(wxEVT_KILL_FOCUS, &ContrastToolPanel::OnTextKillFocus, this);
  contrast_box_->Bind(wxEVT_KILL_FOCUS, &ContrastToolPanel::OnTextKillFocus, this);
}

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

void ContrastToolPanel::OnTextKillFocus(wxFocusEvent& event) {
  if (event.GetEventObject() == exposure_box_) exposure_value_.FocusLost();
  if (event.GetEventObject() == contrast_box_) contrast_value_.FocusLost();
  event.Skip();
}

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

void ContrastToolPanel::SendExposure(long hundredths) {
  wxCommandEvent changed(vqEVT_EXPOSURE_CONTRAST_CHANGED, 0);
  changed.SetInt(0);
  changed.SetExtraLong(hundredths);
  PostToParentWindow(changed);
}

void ContrastToolPanel::SendContrast(long contrast) {
  wxCommandEvent changed(vqEVT_EXPOSURE_CONTRAST_CHANGED, 0);
  changed.SetInt(1);
  changed.SetExtraLong(contrast);
  PostToParentWindow(changed);
}
