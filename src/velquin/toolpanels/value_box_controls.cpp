#include "velquin/toolpanels/value_box_controls.h"

#include <wx/numformatter.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "velquin/toolpanels/tool_panel_base.h"

namespace velquin {

wxString ValueBoxControls::BoxText() const { return box_->GetValue(); }

void ValueBoxControls::SetBoxText(const wxString& text) {
  box_->ChangeValue(text);
  box_->SetInsertionPointEnd();
}

int ValueBoxControls::SliderPosition() const { return slider_->GetValue(); }

void ValueBoxControls::SetSliderPosition(int position) { slider_->SetValue(position); }

bool ValueBoxControls::PanelOpen() const { return panel_.IsOpen(); }

void ValueBoxControls::SendValue(long value) {
  if (send_) send_(value);
}

wxUniChar NumberSeparator() { return wxNumberFormatter::GetDecimalSeparator(); }

void FitNumberBox(wxTextCtrl* box, const wxString& widest) {
  const wxSize fitting = box->GetSizeFromTextSize(box->GetTextExtent(widest).GetWidth());
  box->SetInitialSize(wxSize(std::max(40, fitting.GetWidth()), -1));
}

}  // namespace velquin
