/*
 * Puts real wx controls behind the view interface that ValueBox works on. Build has to run before
 * the other calls, since it creates the box and slider they use. Programmatic changes raise no
 * events, so a ValueBox updating one control does not trigger itself through the other.
 */
#include "velquin/toolpanels/value_box_controls.h"

#include <wx/numformatter.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "velquin/toolpanels/tool_panel_base.h"

namespace velquin {

namespace {

// 40 pixels, or wider where `widest` would not fit inside the toolkit's padding.
void FitNumberBox(wxTextCtrl* box, const wxString& widest) {
  const wxSize fitting = box->GetSizeFromTextSize(box->GetTextExtent(widest).GetWidth());
  // A fitting width of 34 gives 40, one of 52 stays 52; the height is left to the control.
  box->SetInitialSize(wxSize(std::max(40, fitting.GetWidth()), -1));
}

}  // namespace

void ValueBoxControls::Build(wxPanel* content, wxSizer* sizer, const ValueControlsDesc& desc,
                             const wxValidator& validator) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(row, 0, wxEXPAND);
  row->Add(new wxStaticText(content, wxID_STATIC, desc.label), 0,
           wxLEFT | wxALIGN_CENTER_VERTICAL, 10);
  row->AddStretchSpacer(1);
  box_ = new wxTextCtrl(content, desc.box_id, desc.box_text, wxDefaultPosition, wxSize(40, -1),
                        0, validator);
  FitNumberBox(box_, desc.widest);
  row->Add(box_, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 10);
  slider_ = new wxSlider(content, desc.slider_id, desc.position, desc.minimum, desc.maximum,
                         wxDefaultPosition, wxSize(200, -1), wxSL_HORIZONTAL);
  slider_->SetPageSize(1);
  sizer->Add(slider_, 0, wxALL, 0);
}

wxString ValueBoxControls::BoxText() const { return box_->GetValue(); }

void ValueBoxControls::SetBoxText(const wxString& text) {
  // SetValue would raise a text event and re-enter TextEdited. The cursor is then put at the end
  // so typing continues after the new text.
  box_->ChangeValue(text);
  box_->SetInsertionPointEnd();
}

int ValueBoxControls::SliderPosition() const { return slider_->GetValue(); }

void ValueBoxControls::SetSliderPosition(int position) { slider_->SetValue(position); }

bool ValueBoxControls::PanelOpen() const { return panel_.IsOpen(); }

void ValueBoxControls::SendValue(long value) {
  // The seam panel passes a null sender; calling an empty std::function would throw.
  if (send_) send_(value);
}

wxUniChar NumberSeparator() { return wxNumberFormatter::GetDecimalSeparator(); }

}  // namespace velquin
