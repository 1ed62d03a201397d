#pragma once
// SeamToolPanel: the seam-adjustment tool's panel. The user sets an affect range from 0 to 100
// in the box or with the slider and presses "Apply", which queues vqEVT_SEAM_ADJUST_APPLY
// with the slider's position to the owner's parent; editing the range sends nothing. The
// owner writes its current range with SetAffectRange before showing the panel; opening puts
// it into the box and the slider. GUI thread only.
#include "velquin/toolpanels/tool_panel_base.h"
#include "velquin/toolpanels/value_box_controls.h"

class wxFocusEvent;

class SeamToolPanel : public ToolPanelBase {
 public:
  // Titled "Seam Adjustment" (translated), under `owner`, with range 50.
  explicit SeamToolPanel(wxWindow* owner);

  void SetAffectRange(int range) { range_ = range; }
  int GetAffectRange() const { return range_; }

  void CreateControls(wxPanel* content) override;

 private:
  void OnRangeSlider(wxCommandEvent& event);
  void OnRangeText(wxCommandEvent& event);
  void OnRangeKillFocus(wxFocusEvent& event);
  void OnApply(wxCommandEvent& event);

  int range_ = 50;
  velquin::ValueBoxControls controls_{*this, nullptr};
  velquin::ValueBox value_{controls_, velquin::WholePercentScale(), false};

  wxDECLARE_EVENT_TABLE();
};
