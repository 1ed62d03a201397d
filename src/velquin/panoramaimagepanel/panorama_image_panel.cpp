// The panel's window: construction, layout, workspaces, the flat and immersive views, the zoom
// box and its menu, the navigation pad, the status request and the language.
#include "velquin/panoramaimagepanel/panorama_image_panel.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <stdexcept>

#include "panoglview/panointeractivecanvas.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/vq_events.h"
#include "velquin/panoramaimagepanel/model/panel_rules.h"
#include "velquin/toolpanels/contrast_tool_panel.h"
#include "velquin/toolpanels/defog_tool_panel.h"
#include "velquin/toolpanels/seam_tool_panel.h"
#include "velquin/toolpanels/tool_panel_events.h"
#include "velquin/toolpanels/ypr_tool_panel.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "velquin/ypr/drag_pano_rotate4vq.h"
#include "velquin/ypr/pano_container.h"
#include "vqwidgets/controls/play_ctrl.h"
#include "vqwidgets/images/named_images.h"

namespace Ids = velquin::PanoramaImageIds;
using bn_panostitch::common_gui::PanoContainer;
using VQ::PanoGLView::PanoGLType;

namespace {

// These limits bound what the user may type: the zoom box's tooltip quotes them and OnZoomEnter
// hands them to ZoomEntryText.
constexpr int kZoomLow = 3, kZoomHigh = 150;
constexpr int kButtonFlags = wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT;

// Sends a query to the panel itself: it climbs to the document, which fills it.
void Ask(wxWindow* panel, wxEvent& query) {
  // ProcessEvent runs the handlers before it returns, so a query on the caller's stack can be read
  // on the next line. QueueEvent would not do here, because the answer is needed at once.
  query.SetEventObject(panel);
  panel->GetEventHandler()->ProcessEvent(query);
}

}  // namespace

// Dynamic creation goes through the default constructor, which leaves kind_ at 1 and makes no
// window; Create must follow before any method that touches the controls.
wxIMPLEMENT_DYNAMIC_CLASS(PanoramaImagePanel, wxPanel);

// The tool toggles arrive here both from a click and from ToggleToolButton, so a tool closed by
// code takes the same path as one closed by hand. The range for collapsed panels needs the tool
// ids to stay contiguous, with kYprTool the lowest and kDefogTool the highest.
wxBEGIN_EVENT_TABLE(PanoramaImagePanel, wxPanel)
  EVT_TOGGLEBUTTON(Ids::kFlat, PanoramaImagePanel::OnWorkspaceButton)
  EVT_TOGGLEBUTTON(Ids::kImmersive, PanoramaImagePanel::OnWorkspaceButton)
  EVT_COMBOBOX(Ids::kZoomBox, PanoramaImagePanel::OnZoomSelected)
  EVT_TEXT_ENTER(Ids::kZoomBox, PanoramaImagePanel::OnZoomEnter)
  EVT_VQ_PLAYCTRL_BUTTON(Ids::kPlayCtrl, PanoramaImagePanel::OnPlayCtrlButton)
  EVT_COMMAND(wxID_ANY, vqEVT_PANOCONTAINER_ZOOM, PanoramaImagePanel::OnContainerZoom)
  EVT_CONTEXT_MENU(PanoramaImagePanel::OnContextMenu)
  EVT_BUTTON(Ids::kPanoramaSettings, PanoramaImagePanel::OnPanoramaSettings)
  EVT_BUTTON(Ids::kRemoveTripod, PanoramaImagePanel::OnRemoveTripod)
  EVT_TOGGLEBUTTON(Ids::kYprTool, PanoramaImagePanel::OnYprTool)
  EVT_TOGGLEBUTTON(Ids::kExposureContrastTool, PanoramaImagePanel::OnExposureContrastTool)
  EVT_TOGGLEBUTTON(Ids::kDefogTool, PanoramaImagePanel::OnDefogTool)
  EVT_TOGGLEBUTTON(Ids::kSeamTool, PanoramaImagePanel::OnSeamTool)
  EVT_COMMAND(wxID_ANY, vqEVT_EXPOSURE_CONTRAST_MODE, PanoramaImagePanel::OnExposureContrastMode)
  EVT_COMMAND_RANGE(Ids::kYprTool, Ids::kDefogTool, vqEVT_TOOLPANEL_COLLAPSED,
                    PanoramaImagePanel::OnToolPanelCollapsed)
  EVT_COMMAND(wxID_ANY, vqEVT_SEAM_ADJUST_APPLY, PanoramaImagePanel::OnSeamAdjustApply)
  EVT_COMMAND(wxID_ANY, vqEVT_EXPOSURE_CONTRAST_CHANGED,
              PanoramaImagePanel::OnExposureContrastChanged)
  EVT_COMMAND(wxID_ANY, vqEVT_DEFOG_CHANGED, PanoramaImagePanel::OnDefogChanged)
wxEND_EVENT_TABLE()

PanoramaImagePanel::PanoramaImagePanel() { Init(); }

// kind_ is set before Create runs, because CreateControls reads it to choose between the seam
// button and the settings button.
PanoramaImagePanel::PanoramaImagePanel(wxWindow* parent, int kind) : kind_(kind) {
  Init();
  Create(parent);
}

// The function itself is handed over, not a list of devices.
void PanoramaImagePanel::Init() { edits_.SetDeviceList(&VelquinApp::GetGpuDevices); }

bool PanoramaImagePanel::Create(wxWindow* parent) {
  // The window must exist before the controls, which take it as their parent. If it fails, the
  // control pointers stay null and the panel is not attached to the language subject.
  if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "panel"))
    return false;
  CreateControls();
  // Attached after CreateControls, because DynamicLang uses the buttons and the zoom box without
  // checking them for null.
  LanguageSubject::Instance()->Attach(this);
  topSizer_->SetSizeHints(this);
  return true;
}

PanoramaImagePanel::~PanoramaImagePanel() {
  // A popup menu belongs to no window, so the panel deletes it; the pointer is null when the menu
  // was never opened.
  delete contextMenu_;
  if (LanguageSubject::Exists()) LanguageSubject::Instance()->Detach(this);
  // The views forget the buffers and the rotator before they go.
  if (container_) {
    // Child windows are destroyed by the base class, after this class's members are gone. The
    // container would therefore outlive edits_ and dragRotator_, whose buffer and rotator it
    // shows, so it lets go of both here. It is null when Create was never called.
    container_->SetView(0, nullptr);
    container_->ClearImage();
  }
  dragRotator_.reset();
}

// A 25 x 25 borderless bitmap button (plain or toggle) with its picture's three faces and a
// grey disabled one.
template <class Button>
Button* PanoramaImagePanel::AddPictureButton(wxBoxSizer* sizer, int id, const char* picture,
                                             const wxString& tooltip, int flags) {
  // The faces are found by suffix: picture "plat" needs images named plat_normal, plat_hover and
  // plat_pressed. The disabled face is computed from the normal one and needs no image of its own.
  const wxString name(picture);
  auto* button = new Button(this, id, VQ::Widgets::NamedBitmap(name + "_normal"), wxDefaultPosition,
                            wxSize(25, 25), wxBORDER_NONE);
  button->SetBitmapCurrent(VQ::Widgets::NamedBitmap(name + "_hover"));
  button->SetBitmapPressed(VQ::Widgets::NamedBitmap(name + "_pressed"));
  button->SetBitmapDisabled(wxBitmap(VQ::Widgets::NamedImage(name + "_normal").ConvertToDisabled()));
  button->SetToolTip(tooltip);
  sizer->Add(button, 0, flags, 5);
  return button;
}

wxBitmapToggleButton* PanoramaImagePanel::AddToggle(wxBoxSizer* sizer, int id, const char* picture,
                                                    const wxString& tooltip, int flags) {
  return AddPictureButton<wxBitmapToggleButton>(sizer, id, picture, tooltip, flags);
}

wxBitmapButton* PanoramaImagePanel::AddButton(wxBoxSizer* sizer, int id, const char* picture,
                                              const wxString& tooltip, int flags) {
  return AddPictureButton<wxBitmapButton>(sizer, id, picture, tooltip, flags);
}

// Both views are built once and stay in the same vertical sizer under the tool bar; changing
// workspace only shows one and hides the other. No layout update runs here, so the starting state
// is set by hand: flat button pressed, immersive part hidden.
void PanoramaImagePanel::CreateControls() {
  topSizer_ = new wxBoxSizer(wxVERTICAL);
  SetSizer(topSizer_);
  toolBarSizer_ = new wxBoxSizer(wxHORIZONTAL);
  topSizer_->Add(toolBarSizer_, 0, wxEXPAND | wxALL, 5);

  flatButton_ = AddToggle(toolBarSizer_, Ids::kFlat, "plat", _("Preview panorama in Flat view"),
                          wxALIGN_CENTER_VERTICAL | wxRIGHT);
  // One of the two workspace buttons must be down from the start, since GetWorkspace reads them
  // and throws when neither is.
  flatButton_->SetValue(true);
  immersiveButton_ = AddToggle(toolBarSizer_, Ids::kImmersive, "immersive",
                               _("Preview panorama in Immersive view"),
                               wxALIGN_CENTER_VERTICAL | wxRIGHT);
  toolBarSizer_->AddStretchSpacer(1);

  // The zoom box and the tool buttons share this inner sizer, so UpdateLayout can show or hide
  // them together.
  zoomSizer_ = new wxBoxSizer(wxHORIZONTAL);
  toolBarSizer_->Add(zoomSizer_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 0);
  wxArrayString choices;
  // Best Fit must stay the first row: OnZoomSelected treats row 0 as the fit command and row n as
  // preset n - 1.
  choices.Add(_("Best Fit"));
  // The container does not exist yet, so a temporary geometry supplies the steps. It has to use
  // the same standard presets as the container below, or a row would select the wrong zoom.
  bn_panostitch::common_gui::FlatViewGeometry presets;  // the flat view's zoom steps
  presets.UseStandardZoomPresets();
  for (const std::string& entry : velquin::ZoomEntries(presets.zoomPresets()))
    choices.Add(wxString::FromUTF8(entry));
  zoomBox_ = new wxComboBox(this, Ids::kZoomBox, _("Best Fit"), wxDefaultPosition, wxSize(120, -1),
                            choices, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
  zoomBox_->SetEditable(false);
  zoomBox_->SetSelection(0);
  zoomBox_->SetToolTip(wxString::Format(_("The available range is %d%%~%d%%."), kZoomLow, kZoomHigh));
  zoomSizer_->Add(zoomBox_, 0, kButtonFlags, 5);

  toolButtons_[velquin::kYprTool] =
      AddToggle(zoomSizer_, Ids::kYprTool, "ypr", _("YPR Mode"), kButtonFlags);
  // A stitch project gets the seam tool and a panorama project the settings button. The one left
  // out stays a null pointer, which the code that walks the buttons has to check.
  if (kind_ == 0) {
    toolButtons_[velquin::kSeamTool] =
        AddToggle(zoomSizer_, Ids::kSeamTool, "seams", _("Seam_Adjust_Tooltip"), kButtonFlags);
  }
  toolButtons_[velquin::kExposureContrastTool] = AddToggle(
      zoomSizer_, Ids::kExposureContrastTool, "contrast", _("Exposure,Contrast adjustment"), kButtonFlags);
  toolButtons_[velquin::kDefogTool] =
      AddToggle(zoomSizer_, Ids::kDefogTool, "fog", _("Anti-haze adjustment"), kButtonFlags);
  tripodButton_ = AddButton(zoomSizer_, Ids::kRemoveTripod, "tripod", _("Remove Tripod"), kButtonFlags);
  if (kind_ == 1) {
    settingsButton_ =
        AddButton(zoomSizer_, Ids::kPanoramaSettings, "type", _("Panorama Type"), kButtonFlags);
  }

  flatSizer_ = new wxBoxSizer(wxVERTICAL);
  topSizer_->Add(flatSizer_, 1, wxEXPAND | wxALL, 0);
  container_ = new PanoContainer(this, nullptr, wxColour(218, 218, 218));
  container_->UseStandardZoomPresets();
  container_->SetView(0, nullptr);
  flatSizer_->Add(container_, 1, wxEXPAND | wxALL, 0);

  immersiveSizer_ = new wxBoxSizer(wxVERTICAL);
  topSizer_->Add(immersiveSizer_, 1, wxEXPAND | wxALL, 0);
  // This message and the next bracket the creation of the OpenGL canvas, so a log that stops
  // between them points to that step.
  wxLogMessage("opengl Init");
  canvas_ = new VQ::PanoGLView::panoInteractiveCanvas(this, wxSize(100, 100));
  wxLogMessage("opengl Init ok");
  immersiveSizer_->Add(canvas_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  playCtrl_ = new VQ::Widgets::PlayCtrl(this, Ids::kPlayCtrl);
  // Room for one row of square buttons: the button count times the side in width, one side in
  // height.
  playCtrl_->SetMinSize(wxSize(VQ::Widgets::kPlayButtonSide * VQ::Widgets::kPlayButtonCount,
                               VQ::Widgets::kPlayButtonSide));
  immersiveSizer_->Add(playCtrl_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  // Hidden to match the flat button pressed above.
  topSizer_->Show(immersiveSizer_, false);
  SetNavigationTooltips();
}

// The texts are translated at the time of the call, so running it again after a language change is
// enough to renew them. Entries for which the pad has no button are skipped.
void PanoramaImagePanel::SetNavigationTooltips() {
  for (const VQ::Widgets::PlayButtonEntry& entry : VQ::Widgets::kPlayButtons) {
    if (auto* button = playCtrl_->GetButton(entry.id))
      button->SetToolTip(wxGetTranslation(entry.tooltip_key));
  }
}

void PanoramaImagePanel::DynamicLang() {
  flatButton_->SetToolTip(_("Preview panorama in Flat view"));
  immersiveButton_->SetToolTip(_("Preview panorama in Immersive view"));
  if (kind_ == 1 && settingsButton_) settingsButton_->SetToolTip(_("Panorama Settings"));
  // The selected row is read before row 0 gets its new text and is set again afterwards, so the
  // box also shows the new wording when Best Fit is the current choice. With nothing selected it
  // is left that way.
  const int selection = zoomBox_->GetSelection();
  zoomBox_->SetString(0, _("Best Fit"));
  if (selection != wxNOT_FOUND) zoomBox_->SetSelection(selection);
  SetNavigationTooltips();
}

// A pointer returned here does not mean that the tool is open. The yaw/pitch/roll panel exists
// only while its tool is in use, but the other three are created on first use and then merely
// hidden. GetActiveTool tells which one is open.
ToolPanelBase* PanoramaImagePanel::GetToolPanel(int tool) const {
  switch (tool) {
    case velquin::kYprTool: return yprPanel_;
    case velquin::kSeamTool: return seamPanel_;
    case velquin::kExposureContrastTool: return contrastPanel_;
    case velquin::kDefogTool: return defogPanel_;
    default: return nullptr;
  }
}

wxBitmapToggleButton* PanoramaImagePanel::ToolButton(int id) const {
  // The tool ids run in the same order as the slots: with ids 8 to 11, id 10 gives slot 2, while 7
  // or 12 falls outside and gives null. Null also comes back for a tool that this kind of panel
  // lacks.
  const int tool = id - Ids::kFirstTool;
  return tool >= 0 && tool < static_cast<int>(toolButtons_.size()) ? toolButtons_[tool] : nullptr;
}

// ---- Workspaces ----

void PanoramaImagePanel::SwitchWorkspace(int workspace, bool refresh) {
  // The buttons are set first because UpdateLayout reads the workspace back from them. This method
  // loads no picture into the new view; OnWorkspaceButton does that afterwards with LoadPanorama
  // and RefreshFlatView.
  if (workspace == velquin::kFlatWorkspace) {
    flatButton_->SetValue(true);
    immersiveButton_->SetValue(false);
    // Emptied while it is still shown: a hidden canvas cannot free its textures.
    canvas_->Clear();
  } else if (workspace == velquin::kImmersiveWorkspace) {
    flatButton_->SetValue(false);
    immersiveButton_->SetValue(true);
    // Processed at once, so an open rotation is committed to the edited preview before
    // LoadPanorama takes that preview for the viewer.
    CloseActiveTool();
  } else {
    // Thrown before any button or view has been touched, so a bad number leaves the panel as it
    // was.
    throw std::runtime_error("workspace error");
  }
  UpdateLayout();
  vqWorkSpaceChangeEvent change;
  change.Workspace = workspace;
  change.Panel = 1;
  change.Refresh = refresh;
  Ask(this, change);
}

int PanoramaImagePanel::GetWorkspace() const {
  // The pressed button is the panel's only record of the workspace; there is no separate field to
  // keep in step.
  if (flatButton_->GetValue()) return velquin::kFlatWorkspace;
  if (immersiveButton_->GetValue()) return velquin::kImmersiveWorkspace;
  throw std::runtime_error("workspace error 4");
}

void PanoramaImagePanel::OnWorkspaceButton(wxCommandEvent& event) {
  auto* button = event.GetId() == Ids::kFlat ? flatButton_ : immersiveButton_;
  if (event.GetInt() == 0) {
    button->SetValue(true);  // a workspace is left only by choosing the other one
    return;
  }
  // The button ids double as workspace numbers, so the id is passed on unchanged.
  SwitchWorkspace(event.GetId(), false);
  // Both loaders are called and each sorts out its own case. In the flat workspace the first
  // empties the viewer and the second fills the container; in the immersive one the first fills
  // the viewer and the second returns at once.
  LoadPanorama();
  RefreshFlatView();
  vqWorkSpaceChangeEvent change;
  change.Workspace = event.GetId();
  change.Panel = 1;
  // SwitchWorkspace has already announced the change without a refresh; this second notice follows
  // once the view has its picture.
  change.Refresh = true;
  Ask(this, change);
}

void PanoramaImagePanel::UpdateLayout() {
  const bool flat = GetWorkspace() == velquin::kFlatWorkspace;
  // Showing a sizer also shows everything inside it, including buttons that the tool rules had
  // hidden. UpdateToolButtons therefore has to come last, to hide them again.
  toolBarSizer_->Show(zoomSizer_, flat);
  topSizer_->Show(flatSizer_, flat);
  topSizer_->Show(immersiveSizer_, !flat);
  topSizer_->Layout();
  UpdateToolButtons();
}

void PanoramaImagePanel::UpdateToolButtons() {
  vqGetPanoImageEvent info(true);
  Ask(this, info);
  const bool hasImage = edits_.edited().IsValid();
  // The rules depend on activeTool_ and on the edited preview, so callers must change those before
  // they call this method.
  const velquin::ToolBarLook look = velquin::ToolBarRules(
      hasImage, info.Type, immersiveButton_->GetValue(), activeTool_ != velquin::kNoTool);
  Enable(look.panelEnabled);
  // A disabled panel disables its children too, so the individual buttons can keep their last
  // state until the panel is enabled again.
  if (!look.panelEnabled) return;
  immersiveButton_->Enable(look.immersiveEnabled);
  for (wxBitmapToggleButton* button : toolButtons_) {
    if (!button) continue;
    button->Enable(look.toolsEnabled);
    button->Show(look.toolsShown);
  }
  if (settingsButton_) {
    settingsButton_->Enable(look.settingsEnabled);
    settingsButton_->Show(look.settingsShown);
  }
  tripodButton_->Show(look.tripodShown);
  tripodButton_->Enable(look.tripodEnabled);
  toolBarSizer_->Layout();
}

// ---- The views ----

void PanoramaImagePanel::ShowEdited() {
  if (edits_.edited().IsValid())
    container_->SetImage(edits_.edited());
  else
    container_->ClearImage();
}

void PanoramaImagePanel::FreeImages() {
  // The container lets go of its picture before the edit state frees the buffers behind it.
  container_->ClearImage();
  edits_.FreeImages();
  UpdateToolButtons();  // nothing to edit
}

void PanoramaImagePanel::LoadPanorama() {
  // The viewer holds a picture only in the immersive workspace and only when there is a preview;
  // otherwise it is emptied and redrawn blank.
  if (GetWorkspace() == velquin::kFlatWorkspace || !edits_.edited().IsValid()) {
    canvas_->Clear();
    canvas_->Refresh();
    return;
  }
  vqGetPanoImageEvent info(true);
  Ask(this, info);
  if (!info.PanoReady) {
    FreeImages();
    canvas_->Clear();
    canvas_->Refresh();
    return;
  }
  // For the viewer, the ceiling and floor patches are blended into the picture itself. The flat
  // view gets them as separate overlays in UpdateCeilFloorPatches, which leaves the edited preview
  // free of them.
  wxImage image = edits_.edited().ToWxImage();
  vqGetCeilFloorEvent patches;
  patches.Projected = true;
  Ask(this, patches);
  for (const auto& [patch, at] : {std::pair<const wxImage&, wxPoint>(patches.CeilingImage, patches.CeilingPos),
                                  std::pair<const wxImage&, wxPoint>(patches.FloorImage, patches.FloorPos)}) {
    if (!patch.IsOk() || !image.IsOk()) continue;
    velquin::BlendPatchRGB(image.GetData(), image.GetWidth(), image.GetHeight(), patch.GetData(),
                           patch.HasAlpha() ? patch.GetAlpha() : nullptr, patch.GetWidth(),
                           patch.GetHeight(), at.x, at.y);
  }
  // Types 0, 1 and 2 have a shape in the viewer. Any other leaves None, and the canvas is cleared
  // instead of drawing the picture on a wrong surface.
  PanoGLType type = PanoGLType::None;
  switch (info.Type) {
    case 0: type = PanoGLType::Sphere; break;
    case 1: type = PanoGLType::CubeStrip; break;
    case 2: type = PanoGLType::Cylinder; break;
    default: break;
  }
  if (image.IsOk() && type != PanoGLType::None) {
    canvas_->SetPanorama(image, type, info.ClipRect, info.HFov);
    // Each load starts from the default view instead of keeping the angle and zoom of the previous
    // picture.
    canvas_->ResetView();
  } else {
    canvas_->Clear();
  }
  canvas_->Refresh();
}

void PanoramaImagePanel::RefreshFlatView() {
  if (GetWorkspace() != velquin::kFlatWorkspace) return;
  vqGetPanoImageEvent info(true);
  Ask(this, info);
  if (!info.PanoReady) {
    FreeImages();
    container_->SetView(0, nullptr);
    container_->Refresh();
    return;
  }
  if (edits_.edited().IsValid()) {
    container_->SetImage(edits_.edited());
    // The limits are drawn for type 2 alone, the one LoadPanorama shows as a cylinder.
    container_->SetShowLimits(info.Type == 2);
  }
}

void PanoramaImagePanel::UpdateCeilFloorPatches() {
  if (!edits_.edited().IsValid() || !container_) return;
  vqGetCeilFloorEvent patches;
  patches.Projected = true;
  Ask(this, patches);
  // Overlay key 1 is the ceiling and key 2 the floor. The entries refer to the images inside
  // `patches`, so that event must live as long as this array.
  const struct {
    int key;
    const wxImage& image;
    wxPoint at;
  } sides[] = {{1, patches.CeilingImage, patches.CeilingPos}, {2, patches.FloorImage, patches.FloorPos}};
  for (const auto& side : sides) {
    if (side.image.IsOk()) {
      GLTextureImage overlay;
      overlay.FromWxImage(side.image);
      container_->SetOverlay(side.key, overlay, side.at);
    } else {
      // A side without an image is removed explicitly; otherwise a patch deleted in the document
      // would stay on screen.
      container_->RemoveOverlay(side.key);
    }
  }
  container_->Refresh();
}

// The event queue takes ownership of the request, so it must be allocated on the heap and not
// touched after QueueEvent.
void PanoramaImagePanel::PostStatusRequest() {
  auto* request = new vqUpdateImageStatusBarEvent(vqUpdateImageStatusBarEvent::kPanorama);
  request->Index = -1;
  request->SetEventObject(this);
  GetEventHandler()->QueueEvent(request);
}

void PanoramaImagePanel::UpdateStatusBar() {
  vqGetPanoImageEvent info(true);
  Ask(this, info);
  if (info.PanoReady) PostStatusRequest();
}

// The order matters when the panorama is not ready: one of the two loaders then frees the preview,
// and UpdateCeilFloorPatches finds nothing valid and returns. The layout comes first so that the
// views are filled at their final visibility.
void PanoramaImagePanel::RefreshAll() {
  UpdateLayout();
  LoadPanorama();
  RefreshFlatView();
  UpdateCeilFloorPatches();
  UpdateStatusBar();
}

void PanoramaImagePanel::SetOrigImage(GLTextureImage& image) {
  // Closes the tools without committing, because a drag in progress belongs to the old preview and
  // must not turn the new one.
  HideTools();
  container_->ClearImage();
  edits_.SetOrigImage(image);
  // In the immersive workspace nothing is drawn here; the viewer gets the new preview through
  // LoadPanorama.
  if (GetWorkspace() == velquin::kFlatWorkspace) ShowEdited();
  // The seam range survives a new stitch and the seam tool shows it: the new preview gets it,
  // from a deformation of the new layers.
  if (kind_ == 0 && edits_.seamRange() > 0 && edits_.unedited().IsValid()) {
    edits_.ResetSeamState();
    RequestSeamAdjust(edits_.seamRange(), false);
  }
  PostStatusRequest();
}

void PanoramaImagePanel::UpdateOrigImage(const wxImage& image, const wxPoint& position,
                                         const wxRect& source) {
  if (!image.IsOk() || !edits_.unedited().IsValid()) return;
  const velquin::PixelBox written = edits_.UpdateOrigRegion(
      image.GetData(), image.HasAlpha() ? image.GetAlpha() : nullptr, image.GetWidth(),
      image.GetHeight(), {source.x, source.y, source.width, source.height}, position.x, position.y);
  // When the clipped area is empty no pixel has changed, so the picture is not handed to the
  // container again.
  if (written.Empty()) return;
  ShowEdited();
}

// ---- Zoom ----

void PanoramaImagePanel::OnZoomSelected(wxCommandEvent&) {
  // Row 3, for example, is preset 2, because Best Fit takes row 0. A selection of -1, meaning
  // none, matches neither branch.
  const int selection = zoomBox_->GetSelection();
  if (selection == 0) {
    DoZoom(wxID_ZOOM_FIT);
  } else if (selection > 0) {
    container_->ZoomToPreset(selection - 1);
  }
}

void PanoramaImagePanel::OnZoomEnter(wxCommandEvent&) {
  const std::optional<std::string> text =
      velquin::ZoomEntryText(zoomBox_->GetValue().utf8_string(), kZoomLow, kZoomHigh);
  // ChangeValue, unlike SetValue, sends no text event. Text that yields no entry is left as typed.
  if (text) zoomBox_->ChangeValue(wxString::FromUTF8(*text));
}

// Keeps the box in step with zooming done in the container itself. Setting the selection from code
// sends no event, so this does not come back through OnZoomSelected; a zoom with no matching row
// leaves the selection alone.
void PanoramaImagePanel::OnContainerZoom(wxCommandEvent& event) {
  std::vector<std::string> entries;
  for (unsigned i = 0; i < zoomBox_->GetCount(); ++i) entries.push_back(zoomBox_->GetString(i).utf8_string());
  if (const std::optional<int> selection = velquin::ZoomSelectionFor(event.GetInt(), entries))
    zoomBox_->SetSelection(*selection);
}

void PanoramaImagePanel::OnContextMenu(wxContextMenuEvent&) {
  // Built on first use and then kept. The handler is bound in the same branch, so it is connected
  // once however often the menu opens. The bound range works because wxWidgets numbers the fit, in
  // and out ids consecutively.
  if (!contextMenu_) {
    contextMenu_ = new wxMenu;
    contextMenu_->Append(wxID_ZOOM_IN, _("Zoom &In"));
    contextMenu_->Append(wxID_ZOOM_OUT, _("Zoom &Out"));
    contextMenu_->Append(wxID_ZOOM_FIT, _("Best Fit"));
    Bind(wxEVT_MENU, &PanoramaImagePanel::OnZoomMenu, this, wxID_ZOOM_FIT, wxID_ZOOM_OUT);
  }
  PopupMenu(contextMenu_);
}

void PanoramaImagePanel::OnZoomMenu(wxCommandEvent& event) { DoZoom(event.GetId()); }

void PanoramaImagePanel::DoZoom(int id) {
  const bn_panostitch::common_gui::FlatViewGeometry& g = container_->geometry();
  if (id == wxID_ZOOM_FIT) {
    if (!container_->IsFitMode()) {
      container_->ZoomToFit();
      container_->Refresh();
    }
    return;
  }
  // Zero means that there is no further step in that direction, or that the id is no zoom command;
  // both end at the check below.
  const int preset = id == wxID_ZOOM_IN ? g.PresetAbove() : id == wxID_ZOOM_OUT ? g.PresetBelow() : 0;
  if (preset <= 0) return;
  // The zoom is anchored at the middle of the part of the image that is on screen, not at the
  // middle of the window. A visible part starting at x 100 and 400 wide gives 100 + 200 = 300.
  const auto visible = bn_panostitch::common_gui::ClipToClient(g.imageRect(), g.clientWidth(), g.clientHeight());
  container_->SetZoom(preset, wxPoint(visible.x + visible.width / 2, visible.y + visible.height / 2));
}

// ---- Navigation pad ----

void PanoramaImagePanel::OnPlayCtrlButton(VQ::Widgets::vqPlayCtrlCustomButtonEvent& event) {
  // `held` refers to the canvas's own record, so these changes reach its timer directly. Clearing
  // it first means one pad button acts at a time. A zoom lasts while its button is down: the
  // release leaves nothing held, and the timer is stopped below.
  VQ::PanoGLView::HeldMovements& held = canvas_->Held();
  canvas_->SetDragging(false);
  held.Clear();
  const bool pressed = event.GetAction() == VQ::Widgets::kPlayButtonDown;
  switch (event.GetButtonId()) {
    case VQ::Widgets::kPlayLeftId: held.panLeft = true; break;
    case VQ::Widgets::kPlayRightId: held.panRight = true; break;
    case VQ::Widgets::kPlayUpId: held.tiltUp = true; break;
    case VQ::Widgets::kPlayDownId: held.tiltDown = true; break;
    case VQ::Widgets::kPlayZoomInId: held.zoomIn = pressed; break;
    case VQ::Widgets::kPlayZoomOutId: held.zoomOut = pressed; break;
    case VQ::Widgets::kPlayResetId:
      if (canvas_->GetType() == PanoGLType::None) {
        canvas_->ResetViewForType(PanoGLType::None);
        canvas_->SetViewLimits(0, 0, 90, -90, 179, 1);
      } else {
        canvas_->ResetView();
      }
      // A reset holds no movement, so the timer is about to be stopped and the redraw has to be
      // asked for here.
      canvas_->Refresh();
      break;
    default: break;
  }
  // The timer applies the held movements; with none it has nothing to do.
  if (!held.Any()) {
    canvas_->MoveTimer().Stop();
    return;
  }
  canvas_->SetFocus();
  canvas_->MoveTimer().Start(canvas_->MoveInterval());
}

// ---- Commands ----

void PanoramaImagePanel::PostToMainFrame(int command) {
  // Without an application object, or with a top window that is not a frame, the command is
  // quietly dropped.
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (!wxDynamicCast(top, wxFrame)) return;
  // Sent as a menu command, so the frame handles it as if chosen from its own menu, after the
  // button's handler has returned.
  auto* event = new wxCommandEvent(wxEVT_MENU, command);
  event->SetEventObject(top);
  top->GetEventHandler()->QueueEvent(event);
}

void PanoramaImagePanel::OnPanoramaSettings(wxCommandEvent&) {
  // The tool closes synchronously and the command is only queued, so a pending rotation is already
  // committed when the frame acts on it.
  CloseActiveTool();
  PostToMainFrame(velquin::kCmdPanoramaSettings);
}

void PanoramaImagePanel::OnRemoveTripod(wxCommandEvent&) {
  CloseActiveTool();
  PostToMainFrame(velquin::kCmdRemoveTripod);
}
