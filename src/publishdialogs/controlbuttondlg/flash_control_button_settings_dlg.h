#pragma once
// FlashControlButtonSettingsDlg: the modal dialog in which the user lays out the control
// components of the published viewer: its tool bar (component 0) and the print, e-mail, help,
// sound and map buttons (1 to 5). On the left a canvas of the viewer area at full scale
// (SetBitmapWindow) shows each created component as its picture, above a fold panel bar whose
// "Properties" panel shows the selected component's property panel, or the viewer-size panel
// when nothing is selected. On the right one toggle per component: pressing it arms the canvas,
// and the next click on the canvas places the component there.
//
// A component sits at an anchor cell of a 3 x 3 grid over the viewer and an offset from it;
// the tool bar has no offset and snaps to its anchor. The canvas and the property panels reach
// the dialog only by queued events; the dialog converts between canvas positions and anchor +
// offset (VQ::PublishDialogs::OffsetToPosition, PositionToOffset) and keeps both in step.
//
// The caller loads it with SetViewerSize and SetControlButtons, shows it modally and takes
// GetControlButtons only after OK: the panels edit the dialog's own copy, which changes only
// when OK runs TransferDataFromWindow.
//
// The control-button folder (the pictures below "Libraries/Image/Control Button") is the one
// class-wide value; it lives in an inline member, so that start-up sets it with this header
// alone, without linking the dialogs (which sit above the application's services).
// GUI thread only.
#include <wx/colour.h>
#include <wx/dialog.h>

#include <array>

#include "publishdatamodel/control_buttons.h"

class CtrlBtnPropertyPanelBase;
class EmailToPropertyPanel;
class GoogleMapPropertyPanel;
class PlaySoundPropertyPanel;
class PrintPropertyPanel;
class SetBitmapWindow;
class ShowHelpPropertyPanel;
class ToolBarPropertyPanel;
class playPropertyPnl;
class vqCusToggleEvent;
class vqControlButtonPosEvent;
class vqSetBitmapWindowEvent;
class wxCustomToggleCtrl;
class wxFoldPanelBar;

class FlashControlButtonSettingsDlg : public wxDialog {
 public:
  static constexpr int kComponents = 6;
  static constexpr int kCanvasId = 6908;
  static constexpr int kViewerSizePanelId = 6906;

  FlashControlButtonSettingsDlg();
  FlashControlButtonSettingsDlg(wxWindow* parent, const wxString& title,
                                const wxSize& size = wxSize(770, 550));
  ~FlashControlButtonSettingsDlg() override;
  // Creates the window (any id, position or style the library passes is not used) and its
  // controls; child windows transfer and validate recursively.
  bool Create(wxWindow* parent, const wxString& title, const wxSize& size = wxSize(770, 550));

  static void SetControlButtonFolder(const wxString& folder) {
    if (&folder != &controlButtonFolder) controlButtonFolder = folder;
  }
  static const wxString& GetControlButtonFolder() { return controlButtonFolder; }

  // The viewer's size in pixels: the canvas, the created pictures' places, the size panel.
  void SetViewerSize(const wxSize& size);
  wxSize GetViewerSize() const { return {viewerWidth, viewerHeight}; }
  // Copies the set in and binds each property panel to its record in the copy.
  void SetControlButtons(const ControlButtonSet& buttons);
  ControlButtonSet GetControlButtons() const { return controlButtons; }

  // The panels fill their controls, then the canvas shows the created components.
  bool TransferDataToWindow() override;
  // The panels write their records, then each component's "IsCreate".
  bool TransferDataFromWindow() override;

  // ---- Parts, for the owner's and the tests' eyes ----
  SetBitmapWindow* GetCanvas() const { return canvas; }
  playPropertyPnl* GetViewerSizePanel() const { return viewerSizePanel; }
  CtrlBtnPropertyPanelBase* GetPropertyPanel(int component) const;
  wxCustomToggleCtrl* GetComponentToggle(int component) const;
  bool IsComponentCreated(int component) const;
  wxString GetComponentImagePath(int component) const;

  // Shows the viewer-size panel for -1, else only the component's property panel.
  void ShowPropertyPanel(int component);
  // The size of the component's picture file; false (and `size` untouched) when it does not
  // load.
  bool GetComponentImageSize(int component, wxSize& size) const;
  // Anchor + offset to the picture's place on the canvas, and back.
  wxPoint OffsetToPosition(int anchor, const wxPoint& offset, const wxSize& picture) const;
  wxPoint PositionToOffset(int anchor, const wxPoint& position, const wxSize& picture) const;

 private:
  void CreateControls();
  // The picture size of a component, 0 x 0 when its picture does not load.
  wxSize PictureSize(int component) const;
  // The place the component's panel gives it (the tool bar: its anchor alone).
  wxPoint PanelPosition(int component, const wxSize& picture) const;
  void OnComponentToggle(vqCusToggleEvent& event);
  void OnBitmapAdded(vqSetBitmapWindowEvent& event);
  void OnBitmapDeleted(vqSetBitmapWindowEvent& event);
  void OnBitmapSelected(vqSetBitmapWindowEvent& event);
  void OnBitmapMoved(vqSetBitmapWindowEvent& event);
  void OnButtonPosChanged(vqControlButtonPosEvent& event);
  void OnButtonImageChanged(wxCommandEvent& event);

  SetBitmapWindow* canvas = nullptr;
  playPropertyPnl* viewerSizePanel = nullptr;
  ToolBarPropertyPanel* toolbarPanel = nullptr;
  PrintPropertyPanel* printPanel = nullptr;
  EmailToPropertyPanel* emailPanel = nullptr;
  ShowHelpPropertyPanel* helpPanel = nullptr;
  PlaySoundPropertyPanel* soundPanel = nullptr;
  GoogleMapPropertyPanel* mapPanel = nullptr;
  std::array<wxCustomToggleCtrl*, kComponents> componentToggles{};
  std::array<const char*, kComponents> placingCursorImages{};
  std::array<wxString, kComponents> componentImagePaths;
  std::array<CtrlBtnPropertyPanelBase*, kComponents> propertyPanels{};
  std::array<bool, kComponents> componentCreated{};
  ControlButtonSet controlButtons;
  int viewerWidth = 625;
  int viewerHeight = 300;
  wxColour canvasColour{213, 223, 233};

  wxFoldPanelBar* foldBar = nullptr;

  inline static wxString controlButtonFolder;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(FlashControlButtonSettingsDlg);
  wxDECLARE_EVENT_TABLE();
};
