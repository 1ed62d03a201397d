#pragma once
// PlaySoundPropertyPanel: the page of the control-button dialog for the viewer's sound button
// (component 4), a two-state toggle in the viewer. The left half edits the initial state
// through the base (images, hint text and style, with the anchor cell and offset); the right
// half edits the clicked state, the record's switched fields: its own three image fields with
// their browse buttons (the normal one completing the other two as the base does), its hint
// text and its own hint style. Only the initial normal image is measured and announced.
// The dialog binds the record of its working copy before the transfers run; without it the
// transfers only log. GUI thread only.
#include "publishdialogs/propertypanels/ctrl_btn_property_panel_base.h"

class ControlBtnSound;

class PlaySoundPropertyPanel : public CtrlBtnPropertyPanelBase {
 public:
  // With a parent the panel creates its window and controls; without, Create and
  // CreateControls follow.
  explicit PlaySoundPropertyPanel(wxWindow* parent = nullptr);
  ~PlaySoundPropertyPanel() override;

  void SetControlButton(ControlBtnSound* record) { controlButton = record; }
  void CreateControls() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  void OnBrowseClickedNormalImage(wxCommandEvent& event);
  void OnBrowseClickedOverImage(wxCommandEvent& event);
  void OnBrowseClickedDownImage(wxCommandEvent& event);
  void OnClickedHintStyle(wxCommandEvent& event);

  ControlBtnSound* controlButton = nullptr;  // not owned

 private:
  wxTextCtrl* clickedNormalImageText = nullptr;
  wxTextCtrl* clickedOverImageText = nullptr;
  wxTextCtrl* clickedDownImageText = nullptr;
  wxBitmapButton* browseClickedNormalButton = nullptr;
  wxBitmapButton* browseClickedOverButton = nullptr;
  wxBitmapButton* browseClickedDownButton = nullptr;
  wxBitmapButton* clickedHintStyleButton = nullptr;
  wxTextCtrl* clickedHintText = nullptr;
  wxFont clickedHintFont;
  wxColour clickedHintTextColour;
  wxColour clickedHintBorderColour;
  wxColour clickedHintBackgroundColour;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(PlaySoundPropertyPanel);
  wxDECLARE_EVENT_TABLE();
};
