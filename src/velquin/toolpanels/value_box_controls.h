#pragma once
// The number box and slider of a tool panel as a ValueBoxView: the box's text set without a
// text event, the slider moved without a slider event, the panel's openness and its change
// event. GUI thread only.
#include <functional>

#include "velquin/toolpanels/model/value_box.h"

class ToolPanelBase;
class wxPanel;
class wxSizer;
class wxSlider;
class wxTextCtrl;
class wxValidator;

namespace velquin {

// One value's controls.
struct ValueControlsDesc {
  wxString label;       // translated, with its colon
  int box_id = 0;
  wxString box_text;    // the box's text at creation
  wxString widest;      // the widest text the box must show
  int slider_id = 0;
  int minimum = 0, maximum = 100, position = 0;
};

class ValueBoxControls : public ValueBoxView {
 public:
  using Sender = std::function<void(long value)>;

  ValueBoxControls(const ToolPanelBase& panel, Sender send) : panel_(panel), send_(std::move(send)) {}
  // Builds the controls on `content` into `sizer`: a row (expanded) of the label, 10 pixels
  // from the left, a stretch and the box, 10 pixels from the right, both centred vertically;
  // then the 200-pixel horizontal slider with page size 1. The box is bound to `validator`.
  void Build(wxPanel* content, wxSizer* sizer, const ValueControlsDesc& desc,
             const wxValidator& validator);
  wxTextCtrl* box() const { return box_; }
  wxSlider* slider() const { return slider_; }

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


}  // namespace velquin
