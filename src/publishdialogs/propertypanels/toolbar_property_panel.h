#pragma once
// ToolBarPropertyPanel: the page of the control-button dialog for the viewer's tool bar
// (component 0). The published viewer shows its tool bar from an SWF file, the style; the page
// lists the styles, adds new SWF files, and places the tool bar in one of the three cells of
// the bottom row (the other cells are disabled). It has no offset, image or hint controls, so
// the base's offset reads (0, 0) and only its selector works.
//
// Styles are the SWF files of the installed tool-bar folder (set once at start-up; read-only)
// and of the user's own tool-bar folder (the per-user data folder, then "toolbar"), where the
// files the user adds are copied; each name is listed once, the user's file standing for it
// when both have one (VQ::PublishDialogs::MergeStyleNames, StyleFile).
//
// Edits the ToolbarSettings of the dialog's working copy (IsCreate aside); without a record
// the transfers only log. With no style selected, OK keeps the record's tool-bar file (or the
// default one when the record has none). GUI thread only.
#include <wx/string.h>

#include <vector>

#include "publishdialogs/propertypanels/ctrl_btn_property_panel_base.h"

class ToolbarSettings;
class wxComboBox;

class ToolBarPropertyPanel : public CtrlBtnPropertyPanelBase {
 public:
  static constexpr int kPictureId = 6609;
  static constexpr int kStyleId = 6607;
  static constexpr int kBrowseId = 6608;

  // Creates the panel window (any id) and its controls.
  explicit ToolBarPropertyPanel(wxWindow* parent);
  ~ToolBarPropertyPanel() override;

  // The installed tool-bar folder, shared by all panels; set by start-up. Assigning a string
  // to itself changes nothing.
  static void SetToolbarResourceDir(const wxString& folder) {
    if (&folder != &toolbarResourceDir) toolbarResourceDir = folder;
  }
  static const wxString& GetToolbarResourceDir() { return toolbarResourceDir; }
  // Where added tool-bar files go: the per-user data folder, then "toolbar".
  static wxString GetUserToolbarDir();

  // Appends the names of both folders' SWF files to the style list (the installed ones first).
  void LoadToolbarFileNames();
  void SetToolbarSettings(ToolbarSettings* settings) { toolbarSettings = settings; }
  const std::vector<wxString>& GetStyleNames() const { return styleNames; }

  void CreateControls() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  // Posts vqEVT_CONTROLBUTTON_ANCHOR (offset (0, 0), component 0) unless the centre cell is
  // selected.
  void OnAnchorSelected(wxCommandEvent& event) override;
  // Copies a chosen SWF file into the user's tool-bar folder and lists it.
  void OnBrowseToolbar(wxCommandEvent& event);

 private:
  std::vector<wxString> styleNames;
  wxComboBox* styleCombo = nullptr;
  wxBitmapButton* browseButton = nullptr;
  wxString defaultOpenDir;
  ToolbarSettings* toolbarSettings = nullptr;  // not owned

  inline static wxString toolbarResourceDir;

  wxDECLARE_EVENT_TABLE();
};
