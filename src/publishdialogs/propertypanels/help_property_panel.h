#pragma once
// ShowHelpPropertyPanel: the page of the control-button dialog for the viewer's help button
// (component 3): what every button has (the base does the work) plus the source file, the
// picture the viewer's help window shows. The help window is always anchored at the centre:
// reading the panel back sets "SourceAnchor" to 4. The dialog binds the record of its
// working copy before the transfers run; without it the transfers only log.
// GUI thread only.
#include "publishdialogs/propertypanels/ctrl_btn_property_panel_base.h"

class ControlBtnHelp;

class ShowHelpPropertyPanel : public CtrlBtnPropertyPanelBase {
 public:
  // With a parent the panel creates its window and controls; without, Create and
  // CreateControls follow.
  explicit ShowHelpPropertyPanel(wxWindow* parent = nullptr);
  ~ShowHelpPropertyPanel() override;

  void SetControlButton(ControlBtnHelp* record) { controlButton = record; }
  void CreateControls() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  // Lets the user pick the source file; the chooser starts in the field's folder.
  void OnBrowseSourceFile(wxCommandEvent& event);

  ControlBtnHelp* controlButton = nullptr;  // not owned

 private:
  wxTextCtrl* sourceFileText = nullptr;
  wxBitmapButton* browseSourceButton = nullptr;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(ShowHelpPropertyPanel);
  wxDECLARE_EVENT_TABLE();
};
