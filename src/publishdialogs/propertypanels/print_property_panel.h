#pragma once
// PrintPropertyPanel: the page of the control-button dialog for the viewer's print button
// (component 1): anchor cell and offset, the three state images, the hint text and style. It
// has nothing beyond what every button has; the base does the work. The dialog points
// `printButton` at the record in its working copy before the transfers run; without it the
// transfers only log. GUI thread only.
#include "publishdialogs/propertypanels/ctrl_btn_property_panel_base.h"

class ControlBtnPrint;

class PrintPropertyPanel : public CtrlBtnPropertyPanelBase {
 public:
  // With a parent the panel creates its window and controls; without, Create and
  // CreateControls follow.
  explicit PrintPropertyPanel(wxWindow* parent = nullptr);
  ~PrintPropertyPanel() override;

  void CreateControls() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  ControlBtnPrint* printButton = nullptr;  // not owned

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_COPY(PrintPropertyPanel);
  wxDECLARE_EVENT_TABLE();
};
