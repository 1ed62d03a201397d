#pragma once
// DefogToolPanel: the defog tool's panel: the degree from 0 to 100 in a box and on a slider.
// Every slider move, and every accepted keystroke while the panel is open, queues
// vqEVT_DEFOG_CHANGED with the degree to the owner's parent. The owner writes the degree with
// SetDegree before showing the panel; opening puts it into the controls and sends nothing.
// The labels are not relabelled on a language change. GUI thread only.
#include "velquin/toolpanels/tool_panel_base.h"
#include "velquin/toolpanels/value_box_controls.h"

class wxFocusEvent;

class DefogToolPanel : public ToolPanelBase {
 public:
  // Titled "Defog" (translated), under `owner`, with degree 0.
  explicit DefogToolPanel(wxWindow* owner);

  void SetDegree(int degree) { degree_ = degree; }
  int GetDegree() const { return degree_; }

  void CreateControls(wxPanel* content) override;

 private:
  void OnDegreeSlider(wxCommandEvent& event);
  void OnDegreeText(wxCommandEvent& event);
  void OnTextKillFocus(wxFocusEvent& event);
  void SendDegree(long degree);

  int degree_ = 0;
  velquin::ValueBoxControls controls_{*this, [this](long degree) { SendDegree(degree); }};
  velquin::ValueBox value_{controls_, velquin::WholePercentScale(), true};

  wxDECLARE_EVENT_TABLE();
};
