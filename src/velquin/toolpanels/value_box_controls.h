#pragma once
// The number box and slider of a tool panel as a ValueBoxView: the box's text set without a
// text event, the slider moved without a slider event, the panel's openness and its change
// event. GUI thread only.
#include <functional>

#include "velquin/toolpanels/model/value_box.h"

class ToolPanelBase;
class wxSlider;
class wxTextCtrl;

namespace velquin {

class ValueBoxControls : public ValueBoxView {
 public:
  using Sender = std::function<void(long value)>;

  ValueBoxControls(const ToolPanelBase& panel, Sender send) : panel_(panel), send_(std::move(send)) {}
  void Attach(wxTextCtrl* box, wxSlider* slider) {
    box_ = box;
    slider_ = slider;
  }

  wxString BoxText() const override;
  void SetBoxText(const wxString& text) override;
  int SliderPosition() const override;
  void SetSliderPosition(int position) override;
  bool PanelOpen() const override;
  void SendValue(long value) override;

 private:
  const ToolPanelBase& panel_;
  Sender send_;
  wxTextCtrl* box_ = nullptr;
  wxSlider* slider_ = nullptr;
};

// The separator the number validators use.
wxUniChar NumberSeparator();

// Widens the box (40 pixels at least) so that `widest` fits inside the toolkit's padding.
void FitNumberBox(wxTextCtrl* box, const wxString& widest);

}  // namespace velquin
