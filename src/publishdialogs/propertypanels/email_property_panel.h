#pragma once
// EmailToPropertyPanel: the page of the control-button dialog for the viewer's e-mail button
// (component 2): what every button has (the base does the work) plus the address the button
// writes to, stored as typed. The dialog binds the record of its working copy with
// SetControlButton before the transfers run; without it the transfers only log.
// GUI thread only.
#include "publishdialogs/propertypanels/ctrl_btn_property_panel_base.h"

class ControlBtnEmail;

class EmailToPropertyPanel : public CtrlBtnPropertyPanelBase {
 public:
  // With a parent the panel creates its window and controls; without, Create and
  // CreateControls follow.
  explicit EmailToPropertyPanel(wxWindow* parent = nullptr);
  ~EmailToPropertyPanel() override;

  void SetControlButton(ControlBtnEmail* record) { controlButton = record; }
  void CreateControls() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  ControlBtnEmail* controlButton = nullptr;  // not owned

 private:
  wxTextCtrl* addressText = nullptr;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(EmailToPropertyPanel);
  wxDECLARE_EVENT_TABLE();
};
