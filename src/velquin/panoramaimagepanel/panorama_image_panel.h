#pragma once
// PanoramaImagePanel: the main preview of a finished panorama in both document views (the
// stitched result in a stitch project, kind 0; the imported panorama in a panorama project,
// kind 1). It shows the panorama flat (workspace 2, the zoomable flat container) or immersive
// (workspace 3, the interactive OpenGL viewer with its navigation pad), and carries the tool
// bar that opens the non-destructive editing tools (yaw/pitch/roll, exposure and contrast,
// defog, and in a stitch project the seam adjustment) one at a time, and the commands for the
// tripod removal (7279) and, in a panorama project, the panorama settings (7280), posted to
// the main frame.
//
// The panel owns the preview images and the edit state (model/pano_edit_state.h); it never
// holds the document: it asks for the panorama's properties with vqGetPanoImageEvent and
// vqGetCeilFloorEvent sent to itself, and the views call its update operations after every
// change (RefreshAll after opening, stitching and every change of the panorama, its type or
// its ceiling and floor patches). The documents read its edited preview and take its edit
// list (GetEditOperations, a snapshot the jobs carry) for every full-size output, and save and
// read its ".pe" file.
//
// Posted (queued) to itself, climbing to the view and the document: vqDoSeamAdjustEvent, the
// modified notification (vqEVT_DOCUMENT_MODIFIED), vqUpdateImageStatusBarEvent; sent
// synchronously: the two queries and vqWorkSpaceChangeEvent.
//
// GUI thread only.
#include <wx/panel.h>
#include <wx/weakref.h>

#include <array>
#include <memory>
#include <vector>

#include "velquin/app/language_subject.h"
#include "velquin/panoramaimagepanel/model/pano_edit_state.h"
#include "velquin/panoramaimagepanel/panorama_image_ids.h"

class wxBitmapButton;
class wxBitmapToggleButton;
class wxBoxSizer;
class wxComboBox;
class wxContextMenuEvent;
class wxMenu;
class ToolPanelBase;
class YPRToolPanel;
class SeamToolPanel;
class ContrastToolPanel;
class DefogToolPanel;

namespace bn_panostitch::common_gui {
class PanoContainer;
}
namespace vq {
class DragPanoRotate4VQ;
}
namespace VQ::PanoGLView {
class panoInteractiveCanvas;
}
namespace VQ::Widgets {
class PlayCtrl;
class vqPlayCtrlCustomButtonEvent;
}

class PanoramaImagePanel : public wxPanel, public Observer {
 public:
  using GLTextureImage = bn_panostitch::common_gui::GLTextureImage;

  // A panorama project's panel; Create makes the window.
  PanoramaImagePanel();
  // Kind 0: a stitch project's panel (seam tool, no panorama-settings button); 1: a panorama
  // project's (the settings button, no seam tool).
  PanoramaImagePanel(wxWindow* parent, int kind);
  ~PanoramaImagePanel() override;
  bool Create(wxWindow* parent);

  int GetKind() const { return kind_; }

  // ---- Called by the views ----
  // Takes the record's buffer (the record is left empty) as the new preview: edits but the
  // seam adjustment start from their defaults and the tools show them so; a stitch project's
  // seam range is applied to the new preview again (a fresh deformation of its layers); shown
  // in the flat workspace; the status bar is asked for.
  void SetOrigImage(GLTextureImage& image);
  // Copies the rectangle `source` of `image` into the unedited preview at `position` (clipped
  // to it), and the same area into the edited one when it has its own buffer.
  void UpdateOrigImage(const wxImage& image, const wxPoint& position, const wxRect& source);
  // 2 flat or 3 immersive; anything else throws std::runtime_error("workspace error").
  void SwitchWorkspace(int workspace, bool refresh);
  // 2 or 3 from the buttons; neither pressed throws std::runtime_error("workspace error 4").
  int GetWorkspace() const;
  void UpdateLayout();
  void LoadPanorama();
  void RefreshFlatView();
  void UpdateCeilFloorPatches();
  void UpdateStatusBar();
  void RefreshAll();
  void CloseActiveTool();
  // Releases toggle button `id` (8..11) and emits its toggle event with 0, processed at once
  // when `synchronous`, queued otherwise.
  void ToggleToolButton(int id, bool synchronous);
  void UpdateToolButtons();

  // ---- The edit list and the edit file ----
  VeroDediSnapshot GetEditOperations() const { return edits_.GetEditOperations(); }
  // Writes the ".pe" file; false when it could not be written.
  bool SaveVeroDediFile(const wxString& path) const;
  // Reads a ".pe" file; false (and nothing changed) when it cannot be loaded or is no edit
  // file.
  bool LoadVeroDediFile(const wxString& path);
  void RunEditSteps(int first, int end, const GLTextureImage& source, GLTextureImage& destination) {
    edits_.RunEditSteps(first, end, source, destination);
  }
  void ResetEdits();
  void CommitRotation();
  void ResetRotation();
  // The completion of a seam adjustment with `range`: its result becomes the preview; with
  // `edit` (the user's Apply) the project is told it changed.
  void OnSeamAdjustDone(int range, GLTextureImage& result, bool edit = true);
  void NotifyModified();

  // ---- State, for the views and tests ----
  const velquin::PanoEditState& edits() const { return edits_; }
  const GLTextureImage& GetEditedImage() const { return edits_.edited(); }
  const GLTextureImage& GetUneditedImage() const { return edits_.unedited(); }
  int GetActiveTool() const { return activeTool_; }
  bn_panostitch::common_gui::PanoContainer* GetFlatContainer() const { return container_; }
  VQ::PanoGLView::panoInteractiveCanvas* GetImmersiveCanvas() const { return canvas_; }
  VQ::Widgets::PlayCtrl* GetPlayCtrl() const { return playCtrl_; }
  wxComboBox* GetZoomBox() const { return zoomBox_; }
  ToolPanelBase* GetToolPanel(int tool) const;
  const vq::DragPanoRotate4VQ* GetDragRotator() const { return dragRotator_.get(); }
  wxMenu* GetContextMenu() const { return contextMenu_; }
  // The context menu's zoom commands (wxID_ZOOM_FIT, wxID_ZOOM_IN, wxID_ZOOM_OUT).
  void DoZoom(int id);

  // Observer
  void DynamicLang() override;

 private:
  void Init();
  void CreateControls();
  template <class Button>
  Button* AddPictureButton(wxBoxSizer* sizer, int id, const char* picture, const wxString& tooltip,
                           int flags);
  wxBitmapToggleButton* AddToggle(wxBoxSizer* sizer, int id, const char* picture,
                                  const wxString& tooltip, int flags);
  wxBitmapButton* AddButton(wxBoxSizer* sizer, int id, const char* picture,
                            const wxString& tooltip, int flags);
  wxBitmapToggleButton* ToolButton(int id) const;
  void SetNavigationTooltips();
  // The flat container shows the edited preview (or nothing).
  void ShowEdited();
  void FreeImages();
  void PostStatusRequest();
  // Posts vqDoSeamAdjustEvent for `range` with a copy of the seam-adjust state; `edit` as for
  // OnSeamAdjustDone.
  void RequestSeamAdjust(int range, bool edit);

  // Tools.
  void OpenTool(int tool);
  void CloseTool(int tool);
  void CloseYprTool(bool commit);
  void HideTools();

  void OnWorkspaceButton(wxCommandEvent& event);
  void OnZoomSelected(wxCommandEvent& event);
  void OnZoomEnter(wxCommandEvent& event);
  void OnPlayCtrlButton(VQ::Widgets::vqPlayCtrlCustomButtonEvent& event);
  void OnContainerZoom(wxCommandEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnPanoramaSettings(wxCommandEvent& event);
  void OnRemoveTripod(wxCommandEvent& event);
  void OnYprTool(wxCommandEvent& event);
  void OnExposureContrastTool(wxCommandEvent& event);
  void OnDefogTool(wxCommandEvent& event);
  void OnSeamTool(wxCommandEvent& event);
  void OnExposureContrastMode(wxCommandEvent& event);
  void OnToolPanelCollapsed(wxCommandEvent& event);
  void OnSeamAdjustApply(wxCommandEvent& event);
  void OnExposureContrastChanged(wxCommandEvent& event);
  void OnDefogChanged(wxCommandEvent& event);
  void OnZoomMenu(wxCommandEvent& event);
  void OnResetRotation(wxCommandEvent& event);
  void PostToMainFrame(int command);

  int kind_ = 1;
  velquin::PanoEditState edits_;
  wxBitmapToggleButton* flatButton_ = nullptr;
  wxBitmapToggleButton* immersiveButton_ = nullptr;
  wxComboBox* zoomBox_ = nullptr;
  VQ::Widgets::PlayCtrl* playCtrl_ = nullptr;
  wxBitmapButton* tripodButton_ = nullptr;
  wxBitmapButton* settingsButton_ = nullptr;
  std::array<wxBitmapToggleButton*, 4> toolButtons_{};
  YPRToolPanel* yprPanel_ = nullptr;
  SeamToolPanel* seamPanel_ = nullptr;
  ContrastToolPanel* contrastPanel_ = nullptr;
  DefogToolPanel* defogPanel_ = nullptr;
  int activeTool_ = velquin::kNoTool;
  std::unique_ptr<vq::DragPanoRotate4VQ> dragRotator_;
  bn_panostitch::common_gui::PanoContainer* container_ = nullptr;
  VQ::PanoGLView::panoInteractiveCanvas* canvas_ = nullptr;
  wxMenu* contextMenu_ = nullptr;
  wxBoxSizer* topSizer_ = nullptr;
  wxBoxSizer* toolBarSizer_ = nullptr;
  wxBoxSizer* zoomSizer_ = nullptr;
  wxBoxSizer* flatSizer_ = nullptr;
  wxBoxSizer* immersiveSizer_ = nullptr;

  wxDECLARE_DYNAMIC_CLASS(PanoramaImagePanel);
  wxDECLARE_EVENT_TABLE();
};
