#pragma once
// ContrastToolPanel: the exposure/contrast tool's panel. Two radio buttons choose between the
// exposure slider (-2.00 to 2.00 in steps of 0.05, a box with two decimals) and the contrast
// slider (0 to 100, a whole-number box); every slider move, and every accepted keystroke while
// the panel is open, queues vqEVT_EXPOSURE_CONTRAST_CHANGED to the owner's parent, and every
// switch queues vqEVT_EXPOSURE_CONTRAST_MODE. The owner writes both values before showing the
// panel; opening puts them into the controls, sends no value and comes up in exposure mode,
// announced by one mode event. The labels are not relabelled on a language change.
// GUI thread only.
#include "velquin/toolpanels/tool_panel_base.h"
#include "velquin/toolpanels/value_box_controls.h"

class wxBoxSizer;
class wxFocusEvent;
class wxRadioButton;

class ContrastToolPanel : public ToolPanelBase {
 public:
  // Titled "Exposure Contrast" (translated), under `owner`.
  explicit ContrastToolPanel(wxWindow* owner);

  void SetExposure(float exposure) { exposure_ = exposure; }
  float GetExposure() const { return exposure_; }
  void SetContrast(int contrast) { contrast_ = contrast; }
  int GetContrast() const { return contrast_; }
  // 0 while the exposure slider shows, 1 while the contrast slider does.
  int GetMode() const { return mode_; }

  void CreateControls(wxPanel* content) override;
  // The bound values into the boxes, then exposure mode, announced by a queued radio event.
  bool TransferDataToWindow() override;

 private:
  void OnExposureSlider(wxCommandEvent& event);
  void OnContrastSlider(wxCommandEvent& event);
  void OnExposureText(wxCommandEvent& event);
  void OnContrastText(wxCommandEvent& event);
  void OnTextKillFocus(wxFocusEvent& event);
  void OnModeRadio(wxCommandEvent& event);
  void SendExposure(long hundredths);
  void SendContrast(long contrast);

  float exposure_ = 0;
  int contrast_ = 0;
  int mode_ = 0;
  velquin::ValueBoxControls exposure_controls_{*this, [this](long v) { SendExposure(v); }};
  velquin::ValueBox exposure_value_{exposure_controls_, velquin::ExposureScale(), true,
                                    velquin::NumberSeparator()};
  velquin::ValueBoxControls contrast_controls_{*this, [this](long v) { SendContrast(v); }};
  velquin::ValueBox contrast_value_{contrast_controls_, velquin::WholePercentScale(), true};
  wxPanel* content_panel_ = nullptr;
  wxBoxSizer* exposure_block_ = nullptr;
  wxBoxSizer* contrast_block_ = nullptr;
  wxRadioButton* exposure_radio_ = nullptr;
  wxRadioButton* contrast_radio_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
