#pragma once
// GoogleMapPropertyPanel: the page of the control-button dialog for the viewer's map button
// (component 5): what every button has (the base does the work), the map service's key, the
// size and anchor cell of the window in which the viewer shows the map, and the map's centre,
// zoom level and type, which only the map settings dialog (wxGoogleMapParamSetDlg, opened by
// the panel's "Map Settings" button) changes. Those four and the show-tool-bar flag live in a
// working copy between the transfers; the record stores the map type inverted (1 road map,
// 0 satellite) against the dialog's (0 road map, 1 satellite), and reading the panel back names
// the map "baidu", the provider the panel always asks the dialog for.
// The dialog binds the record of its working copy with SetControlButton before the transfers
// run; without it the transfers only log.
// GUI thread only.
#include "publishdialogs/propertypanels/ctrl_btn_property_panel_base.h"

class ControlBtnMap;

class GoogleMapPropertyPanel : public CtrlBtnPropertyPanelBase {
 public:
  // With a parent the panel creates its window and controls; without, Create and
  // CreateControls follow.
  explicit GoogleMapPropertyPanel(wxWindow* parent = nullptr);
  ~GoogleMapPropertyPanel() override;

  void SetControlButton(ControlBtnMap* record) { controlButton = record; }
  void CreateControls() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  // Opens the map settings dialog on the working copy; OK takes its results. A dialog whose
  // link server cannot be opened is reported in a message box, and nothing changes.
  void OnMapSettings(wxCommandEvent& event);

  ControlBtnMap* controlButton = nullptr;  // not owned

  // The working copy of the map settings.
  double longitude = 0;
  double latitude = 0;
  int zoomLevel = 0;
  int mapType = 0;  // the dialog's: 0 road map, 1 satellite
  bool showToolbar = false;

 private:
  wxBitmapButton* mapSettingsButton = nullptr;
  wxTextCtrl* apiKeyText = nullptr;
  wxTextCtrl* windowWidthText = nullptr;
  wxTextCtrl* windowHeightText = nullptr;
  wxTicTacToeMIDletCtrl* windowLocationSelector = nullptr;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(GoogleMapPropertyPanel);
  wxDECLARE_EVENT_TABLE();
};
