/*
 * Lets the user place six components on a canvas the size of the viewer and edit the properties of
 * each. One number from 0 to 5 ties everything together: it is the toggle's window id, the
 * picture's index on the canvas and the index into every component array. The canvas works in
 * positions and the property panels in offsets from an anchor, so canvas events are converted into
 * offsets and panel events into positions. SetControlButtons and SetViewerSize supply the data
 * that TransferDataToWindow shows, and TransferDataFromWindow stores which components exist.
 */
#include "publishdialogs/controlbuttondlg/flash_control_button_settings_dlg.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/cursor.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

#include "publishdialogs/controlbuttondlg/set_bitmap_window.h"
#include "publishdialogs/controlbuttons/control_button_events.h"
#include "publishdialogs/model/anchor_geometry.h"
#include "publishdialogs/propertypanels/email_property_panel.h"
#include "publishdialogs/propertypanels/help_property_panel.h"
#include "publishdialogs/propertypanels/map_property_panel.h"
#include "publishdialogs/propertypanels/play_property_pnl.h"
#include "publishdialogs/propertypanels/print_property_panel.h"
#include "publishdialogs/propertypanels/sound_property_panel.h"
#include "publishdialogs/propertypanels/toolbar_property_panel.h"
#include "velquin/app/paths.h"
#include "vqwidgets/controls/toggle_ctrl.h"
#include "vqwidgets/foldbar/old_fold_panel_bar.h"
#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"

namespace PD = VQ::PublishDialogs;
namespace W = VQ::Widgets;

wxIMPLEMENT_DYNAMIC_CLASS(FlashControlButtonSettingsDlg, wxDialog);

// The toggle ids 0 to 5 must match the ids given out in CreateControls. Position and anchor events
// share one handler, which tells them apart by event type.
wxBEGIN_EVENT_TABLE(FlashControlButtonSettingsDlg, wxDialog)
  EVT_VQ_CUS_TOGGLE(0, FlashControlButtonSettingsDlg::OnComponentToggle)
  EVT_VQ_CUS_TOGGLE(1, FlashControlButtonSettingsDlg::OnComponentToggle)
  EVT_VQ_CUS_TOGGLE(2, FlashControlButtonSettingsDlg::OnComponentToggle)
  EVT_VQ_CUS_TOGGLE(3, FlashControlButtonSettingsDlg::OnComponentToggle)
  EVT_VQ_CUS_TOGGLE(4, FlashControlButtonSettingsDlg::OnComponentToggle)
  EVT_VQ_CUS_TOGGLE(5, FlashControlButtonSettingsDlg::OnComponentToggle)
  EVT_VQ_SETBITMAP_ADDED(FlashControlButtonSettingsDlg::kCanvasId,
                         FlashControlButtonSettingsDlg::OnBitmapAdded)
  EVT_VQ_SETBITMAP_DELETED(FlashControlButtonSettingsDlg::kCanvasId,
                           FlashControlButtonSettingsDlg::OnBitmapDeleted)
  EVT_VQ_SETBITMAP_SELECTED(FlashControlButtonSettingsDlg::kCanvasId,
                            FlashControlButtonSettingsDlg::OnBitmapSelected)
  EVT_VQ_SETBITMAP_MOVED(FlashControlButtonSettingsDlg::kCanvasId,
                         FlashControlButtonSettingsDlg::OnBitmapMoved)
  EVT_VQ_CONTROLBUTTON_POS(wxID_ANY, FlashControlButtonSettingsDlg::OnButtonPosChanged)
  EVT_VQ_CONTROLBUTTON_ANCHOR(wxID_ANY, FlashControlButtonSettingsDlg::OnButtonPosChanged)
  EVT_VQ_CONTROLBUTTON_IMAGE(wxID_ANY, FlashControlButtonSettingsDlg::OnButtonImageChanged)
wxEND_EVENT_TABLE()

namespace {

// Every index that arrives from an event or a caller passes through this test before it is used on
// an array; -1, which stands for no component, fails it.
bool IsComponent(int i) { return i >= 0 && i < FlashControlButtonSettingsDlg::kComponents; }

// A picture file of any supported type; quietly, a missing one is no error here.
wxBitmap LoadPicture(const wxString& path) {
  if (path.empty()) return wxNullBitmap;
  wxLogNull quiet;
  wxImage image;
  if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk()) return wxNullBitmap;
  return wxBitmap(image);
}

PD::IntSize Int(const wxSize& s) { return {s.x, s.y}; }
PD::IntPoint Int(const wxPoint& p) { return {p.x, p.y}; }
wxPoint Wx(const PD::IntPoint& p) { return {p.x, p.y}; }

// The component's built-in placing cursor, or the cross.
wxCursor PlacingCursor(const char* picture) {
  wxImage image = W::NamedImage(picture);
  if (image.IsOk()) {
    // The hot spot is read from the image's options when the cursor is built, so both must be set
    // before that. It lies 4 pixels in from the left and top edges.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 4);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 4);
    wxCursor cursor(image);
    if (cursor.IsOk()) return cursor;
  }
  return wxCursor(wxCURSOR_CROSS);
}

}  // namespace

// Both ways of making the dialog run this constructor, so the cursor names are in place before any
// toggle can be pressed. After using it directly, call Create to get a window.
FlashControlButtonSettingsDlg::FlashControlButtonSettingsDlg() {
  for (int i = 0; i < kComponents; ++i) placingCursorImages[i] = W::kImageComponentCursors[i];
}

FlashControlButtonSettingsDlg::FlashControlButtonSettingsDlg(wxWindow* parent,
                                                             const wxString& title,
                                                             const wxSize& size)
    : FlashControlButtonSettingsDlg() {
  Create(parent, title, size);
}

FlashControlButtonSettingsDlg::~FlashControlButtonSettingsDlg() = default;

bool FlashControlButtonSettingsDlg::Create(wxWindow* parent, const wxString& title,
                                           const wxSize& size) {
  // Before the children exist: they inherit it, so the transfers reach every panel.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  // When the window cannot be made, the controls are not built either, and the dialog must not be
  // used further.
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, size,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL, "dialog")) {
    return false;
  }
  CreateControls();
  return true;
}

// Builds the canvas above the property area on the left, and the toggles above the OK and Cancel
// buttons on the right. It needs the dialog's window to exist already, and works from the inside
// out: the panels are made first, then measured, and the fold bar, the left column and finally the
// dialog take their sizes from them.
void FlashControlButtonSettingsDlg::CreateControls() {
  auto* main = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(main);

  auto* left = new wxBoxSizer(wxVERTICAL);
  main->Add(left, wxSizerFlags(0).Expand().Border(wxALL, 0));
  canvas = new SetBitmapWindow(this, wxSize(625, 300));
  left->Add(canvas, wxSizerFlags(0).Expand().Border(wxALL, 0));
  foldBar = new wxFoldPanelBar;
  foldBar->Create(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                  0);
  left->Add(foldBar, wxSizerFlags(0).Expand().Border(wxALL, 0));

  W::CaptionBarStyle style;
  style.SetFirstColour(wxColour(186, 208, 220));
  style.SetSecondColour(wxColour(149, 187, 207));
  style.SetThirdColour(wxColour(126, 172, 198));
  style.SetFourthColour(wxColour(201, 220, 230));
  style.SetCaptionStyle(33);  // a caption that a click does not fold
  const wxFoldPanel fold = foldBar->AddFoldPanel(_("Properties"), style);

  auto* properties = new wxPanel(fold.Item(), wxID_ANY, wxDefaultPosition, wxSize(615, 156),
                                 wxTAB_TRAVERSAL | wxNO_BORDER, "panel");

  // This panel belongs to no component. It is the one left visible at the start and whenever
  // nothing is selected.
  viewerSizePanel = new playPropertyPnl(viewerWidth, viewerHeight, properties);

  // The tool-bar panel takes its parent in the constructor. The others are made in steps, by
  // default construction, Create and CreateControls, which is what build is for.
  toolbarPanel = new ToolBarPropertyPanel(properties);
  propertyPanels[0] = toolbarPanel;
  auto build = [properties](CtrlBtnPropertyPanelBase* panel) {
    panel->Create(properties, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                  "panel");
    panel->CreateControls();
    return panel;
  };
  // The casts hold because build returns the very pointer it was given.
  printPanel = static_cast<PrintPropertyPanel*>(build(new PrintPropertyPanel));
  emailPanel = static_cast<EmailToPropertyPanel*>(build(new EmailToPropertyPanel));
  helpPanel = static_cast<ShowHelpPropertyPanel*>(build(new ShowHelpPropertyPanel));
  soundPanel = static_cast<PlaySoundPropertyPanel*>(build(new PlaySoundPropertyPanel));
  // These indices must keep the order of the labels, the toggle pictures and the button tables in
  // the two transfer methods; a swap would show one component's properties for another.
  propertyPanels[1] = printPanel;
  propertyPanels[2] = emailPanel;
  propertyPanels[3] = helpPanel;
  propertyPanels[4] = soundPanel;
  mapPanel = static_cast<GoogleMapPropertyPanel*>(build(new GoogleMapPropertyPanel));
  propertyPanels[5] = mapPanel;

  // One panel at a time in the properties area, all at its origin; it takes the largest.
  wxSize largest = properties->GetSize();
  // IncTo grows width and height separately, so the result can be as wide as one panel and as high
  // as another.
  largest.IncTo(viewerSizePanel->GetSize());
  for (CtrlBtnPropertyPanelBase* panel : propertyPanels) {
    if (!panel) continue;
    panel->Hide();
    largest.IncTo(panel->GetSize());
  }
  properties->SetSize(largest);
  wxSize bar = foldBar->GetSize();
  // Leaves 10 pixels beside the widest panel: a width of 615 needs a bar of at least 625, the
  // width asked for the canvas above.
  bar.x = std::max(bar.x, largest.x + 10);
  // The height changes only when the panels plus 10 pixels do not fit, and then the fold item's
  // own height is added. With panels 156 high, a bar lower than 166 becomes 166 plus the item's
  // height.
  if (largest.y + 10 > bar.y) bar.y = fold.Item()->GetSize().y + 10 + largest.y;
  foldBar->SetSize(bar);
  foldBar->SetMinSize(bar);
  foldBar->AddFoldPanelWindow(fold, properties);
  // The wider of bar and canvas sets the column's minimum width; -1 leaves the height
  // unrestricted.
  left->SetMinSize(wxSize(std::max(bar.x, canvas->GetSize().x), -1));

  const wxWindow* parent = GetParent();
  int line_height = parent ? parent->GetClientSize().y : 0;
  // Without a parent, or with one whose client area has no height, the line spans the canvas and
  // the bar instead.
  if (line_height <= 0) line_height = canvas->GetSize().y + bar.y;
  auto* line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(2, line_height),
                                wxLI_VERTICAL, "staticLine");
  main->Add(line, wxSizerFlags(0).Centre().Border(wxTOP | wxBOTTOM, 5));

  auto* right = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(7, 2, 0, 0);
  right->Add(grid, wxSizerFlags(0).Align(wxALIGN_CENTER_HORIZONTAL).Border(wxLEFT, 5));
  const wxString labels[kComponents] = {_("ToolBar"),   _("Print"),      _("Email To"),
                                        _("Show Help"), _("Play Sound"), _("Google Map")};
  for (int i = 0; i < kComponents; ++i) {
    const wxBitmap picture = W::NamedBitmap(W::kImageComponentToggles[i]);
    // The loop index becomes the window id, and OnComponentToggle reads it back as the component
    // number.
    auto* toggle = new wxCustomToggleCtrl(this, i, picture,
                                          W::NamedBitmap(W::kImageComponentTogglesDisabled[i]),
                                          wxDefaultPosition, wxDefaultSize, "customToggle");
    toggle->SetHoverBitmap(picture);
    componentToggles[i] = toggle;
    grid->Add(toggle, wxSizerFlags(0).CentreVertical().Border(wxALL, 5));
    grid->Add(new wxStaticText(this, wxID_STATIC, labels[i]),
              wxSizerFlags(0).CentreVertical().Border(wxALL, 5));
  }
  right->AddStretchSpacer(1);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  right->Add(buttons, wxSizerFlags(0).Expand().Border(wxTOP | wxBOTTOM | wxRIGHT, 10));
  buttons->Add(new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"),
               wxSizerFlags(0).Centre().Border(wxALL, 5));
  buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"),
               wxSizerFlags(0).Centre().Border(wxALL, 5));
  main->Add(right, wxSizerFlags(0).Expand().Border(wxALL, 5));

  // The right column has not been laid out yet and has no size, so its width comes from CalcMin.
  // The height follows the canvas and the bar alone; the right column has no say in it.
  SetClientSize(line->GetSize().x + right->CalcMin().x + left->GetMinSize().x + 20,
                canvas->GetSize().y + bar.y);
  Layout();
}

// This getter and the three below accept any number. Outside 0 to 5 they answer null, false or an
// empty string instead of reading past an array.
CtrlBtnPropertyPanelBase* FlashControlButtonSettingsDlg::GetPropertyPanel(int component) const {
  return IsComponent(component) ? propertyPanels[component] : nullptr;
}

wxCustomToggleCtrl* FlashControlButtonSettingsDlg::GetComponentToggle(int component) const {
  return IsComponent(component) ? componentToggles[component] : nullptr;
}

bool FlashControlButtonSettingsDlg::IsComponentCreated(int component) const {
  return IsComponent(component) && componentCreated[component];
}

wxString FlashControlButtonSettingsDlg::GetComponentImagePath(int component) const {
  return IsComponent(component) ? componentImagePaths[component] : wxString();
}

// The panels receive pointers into controlButtons, not into the argument, so the caller's set may
// go away afterwards. A later call assigns in place and leaves those pointers valid. A panel that
// does not exist yet is skipped and gets its pointer only from another call after Create.
void FlashControlButtonSettingsDlg::SetControlButtons(const ControlButtonSet& buttons) {
  controlButtons = buttons;
  if (toolbarPanel) toolbarPanel->SetToolbarSettings(&controlButtons.Toolbar);
  if (printPanel) printPanel->printButton = &controlButtons.PrintBtn;
  if (emailPanel) emailPanel->SetControlButton(&controlButtons.EmailBtn);
  if (helpPanel) helpPanel->SetControlButton(&controlButtons.HelpBtn);
  if (soundPanel) soundPanel->SetControlButton(&controlButtons.SoundBtn);
  if (mapPanel) mapPanel->SetControlButton(&controlButtons.MapBtn);
}

// Shows exactly one panel: -1 brings up the viewer size, 0 to 5 that component. Any other number
// hides them all. Freezing keeps the steps in between from being painted.
void FlashControlButtonSettingsDlg::ShowPropertyPanel(int component) {
  Freeze();
  if (viewerSizePanel) viewerSizePanel->Show(component == -1);
  for (int i = 0; i < kComponents; ++i) {
    if (propertyPanels[i]) propertyPanels[i]->Show(i == component);
  }
  Thaw();
}

// Loads the whole picture from disk on each call, as no size is kept. On failure `size` is left
// untouched.
bool FlashControlButtonSettingsDlg::GetComponentImageSize(int component, wxSize& size) const {
  if (!IsComponent(component) || componentImagePaths[component].empty()) return false;
  wxLogNull quiet;
  wxImage image;
  if (!image.LoadFile(componentImagePaths[component], wxBITMAP_TYPE_ANY) || !image.IsOk()) {
    return false;
  }
  size = image.GetSize();
  return true;
}

// Relies on GetComponentImageSize leaving its argument alone on failure: a missing or unreadable
// picture counts as 0 x 0.
wxSize FlashControlButtonSettingsDlg::PictureSize(int component) const {
  wxSize size(0, 0);
  GetComponentImageSize(component, size);
  return size;
}

// Both conversions use the current viewer size, so a position worked out earlier no longer fits
// once that size changes. The picture's size counts too, which is why callers look it up first.
wxPoint FlashControlButtonSettingsDlg::OffsetToPosition(int anchor, const wxPoint& offset,
                                                        const wxSize& picture) const {
  return Wx(PD::OffsetToPosition({viewerWidth, viewerHeight}, Int(picture), anchor, Int(offset)));
}

wxPoint FlashControlButtonSettingsDlg::PositionToOffset(int anchor, const wxPoint& position,
                                                        const wxSize& picture) const {
  return Wx(
      PD::PositionToOffset({viewerWidth, viewerHeight}, Int(picture), anchor, Int(position)));
}

// The caller must have checked that the component is in range and has a panel. The values come
// from the panel and not from controlButtons, so the panels must be filled first.
wxPoint FlashControlButtonSettingsDlg::PanelPosition(int component, const wxSize& picture) const {
  const CtrlBtnPropertyPanelBase* panel = propertyPanels[component];
  // The tool-bar panel has no offset fields: its offset reads (0, 0).
  return OffsetToPosition(panel->GetAnchorIndex(), panel->GetButtonPos(), picture);
}

void FlashControlButtonSettingsDlg::SetViewerSize(const wxSize& size) {
  // The members must change before the loop below, since PanelPosition converts with them. The
  // offsets in the panels stay as they are and the pictures move to suit the new size. Before
  // Create there is no canvas, and the size is merely kept for TransferDataToWindow.
  viewerWidth = size.x;
  viewerHeight = size.y;
  if (canvas) {
    canvas->SetCanvasSize(size);
    for (int i = 0; i < kComponents; ++i) {
      if (!componentCreated[i] || !propertyPanels[i] || componentImagePaths[i].empty()) continue;
      canvas->SetBitmapPosition(i, PanelPosition(i, PictureSize(i)));
    }
  }
  if (viewerSizePanel) viewerSizePanel->SetViewerSize(size);
}

bool FlashControlButtonSettingsDlg::TransferDataToWindow() {
  // The base call fills the panels, and PanelPosition reads anchors and offsets from them further
  // down. Placing the pictures first would use old values.
  if (!wxDialog::TransferDataToWindow()) return false;
  canvas->SetCanvasSize(wxSize(viewerWidth, viewerHeight));
  canvas->SetCanvasColour(canvasColour);
  canvas->CentreView();

  componentCreated[0] = controlButtons.Toolbar.IsCreate;
  // The tool bar is no ControlButton, so slot 0 is null and the loops over this table must start
  // at 1.
  const ControlButton* buttons[kComponents] = {nullptr,
                                               &controlButtons.PrintBtn,
                                               &controlButtons.EmailBtn,
                                               &controlButtons.HelpBtn,
                                               &controlButtons.SoundBtn,
                                               &controlButtons.MapBtn};
  for (int i = 1; i < kComponents; ++i) componentCreated[i] = buttons[i]->IsCreate;
  // The tool bar's picture is a fixed file in the control button folder, while the other
  // components bring their own path in their settings.
  componentImagePaths[0] = velquin::JoinPath(
      velquin::JoinPath(GetControlButtonFolder(), "tool"), "tool_bar.png");
  for (int i = 1; i < kComponents; ++i) componentImagePaths[i] = buttons[i]->DefaultImagePath.Normal;

  for (int i = 0; i < kComponents; ++i) {
    if (!componentCreated[i] || !propertyPanels[i]) continue;
    const wxBitmap picture = LoadPicture(componentImagePaths[i]);
    // A created component whose picture does not load stays created, but is not shown.
    if (!picture.IsOk()) continue;
    const wxPoint at = PanelPosition(i, picture.GetSize());
    // The fourth argument is false for the tool bar alone, the same distinction that
    // OnComponentToggle passes to StartPlacing.
    canvas->AddBitmap(picture, at, i, i != 0, false);
  }
  return true;
}

bool FlashControlButtonSettingsDlg::TransferDataFromWindow() {
  // When a panel refuses its input this stops here, and the creation flags in controlButtons keep
  // their old values.
  if (!wxDialog::TransferDataFromWindow()) return false;
  controlButtons.Toolbar.IsCreate = componentCreated[0];
  ControlButton* buttons[kComponents] = {nullptr,
                                         &controlButtons.PrintBtn,
                                         &controlButtons.EmailBtn,
                                         &controlButtons.HelpBtn,
                                         &controlButtons.SoundBtn,
                                         &controlButtons.MapBtn};
  // The flags come from componentCreated, not from what the canvas shows, so a component whose
  // picture failed to load is still saved as created.
  for (int i = 1; i < kComponents; ++i) buttons[i]->IsCreate = componentCreated[i];
  return true;
}

// Makes the toggles act as a group with one pressed at a time, then puts the canvas into placing
// mode. The component does not count as created yet; that happens in OnBitmapAdded, once the
// canvas reports the picture.
void FlashControlButtonSettingsDlg::OnComponentToggle(vqCusToggleEvent& event) {
  W::Guarded("FlashControlButtonSettingsDlg::OnComponentToggle", [&] {
    const int component = event.GetId();
    if (!IsComponent(component)) return;
    for (int i = 0; i < kComponents; ++i) {
      if (componentToggles[i]) componentToggles[i]->SetValue(i == component);
    }
    const wxBitmap picture = LoadPicture(componentImagePaths[component]);
    canvas->StartPlacing(picture, component, PlacingCursor(placingCursorImages[component]),
                         component != 0);
  });
}

// Completes what OnComponentToggle began. The toggle is released and disabled, so each component
// can be placed only once until OnBitmapDeleted enables it again.
void FlashControlButtonSettingsDlg::OnBitmapAdded(vqSetBitmapWindowEvent& event) {
  W::Guarded("FlashControlButtonSettingsDlg::OnBitmapAdded", [&] {
    const int component = event.GetIndex();
    if (!IsComponent(component)) return;
    if (wxCustomToggleCtrl* toggle = componentToggles[component]) {
      toggle->SetValue(false);
      toggle->Disable();
    }
    componentCreated[component] = true;
    if (event.GetFlag()) ShowPropertyPanel(component);
    CtrlBtnPropertyPanelBase* panel = propertyPanels[component];
    if (!panel) return;
    const wxSize picture = PictureSize(component);
    if (component == 0) {
      // The place where the tool bar was dropped is ignored. It has no offset to remember, so it
      // goes straight to its anchor.
      canvas->SetBitmapPosition(0, OffsetToPosition(panel->GetAnchorIndex(), {0, 0}, picture));
    } else {
      // The other components stay where they were dropped, and the panel receives that place as an
      // offset from its current anchor.
      panel->SetButtonPos(PositionToOffset(panel->GetAnchorIndex(), event.GetPosition(), picture),
                          -1);
    }
  });
}

// Only the creation flag is cleared. The panel's settings and the picture path stay, so placing
// the component again starts from them. With the selection gone, the viewer size panel returns.
void FlashControlButtonSettingsDlg::OnBitmapDeleted(vqSetBitmapWindowEvent& event) {
  const int component = event.GetIndex();
  if (!IsComponent(component)) return;
  if (componentToggles[component]) componentToggles[component]->Enable();
  componentCreated[component] = false;
  ShowPropertyPanel(-1);
}

// A cleared flag means the selection was lost, which leads to -1 and the viewer size panel.
void FlashControlButtonSettingsDlg::OnBitmapSelected(vqSetBitmapWindowEvent& event) {
  ShowPropertyPanel(event.GetFlag() ? event.GetIndex() : -1);
}

// The picture is already in its new place on the canvas, so only the panel's offset has to follow;
// the anchor does not change.
void FlashControlButtonSettingsDlg::OnBitmapMoved(vqSetBitmapWindowEvent& event) {
  W::Guarded("FlashControlButtonSettingsDlg::OnBitmapMoved", [&] {
    const int component = event.GetIndex();
    if (!IsComponent(component) || !propertyPanels[component]) return;
    CtrlBtnPropertyPanelBase* panel = propertyPanels[component];
    panel->SetButtonPos(
        PositionToOffset(panel->GetAnchorIndex(), event.GetPosition(), PictureSize(component)),
        -1);
  });
}

// Handles edits made in a panel. A new offset moves the picture. A new anchor moves only the tool
// bar, while any other component keeps its place and has its offset recalculated.
void FlashControlButtonSettingsDlg::OnButtonPosChanged(vqControlButtonPosEvent& event) {
  W::Guarded("FlashControlButtonSettingsDlg::OnButtonPosChanged", [&] {
    const int component = event.GetComponentIndex();
    if (!IsComponent(component)) return;
    const wxSize picture = PictureSize(component);
    const int anchor = event.GetAnchorIndex();
    if (event.GetEventType() == vqEVT_CONTROLBUTTON_ANCHOR) {
      if (component == 0) {
        canvas->SetBitmapPosition(0, OffsetToPosition(anchor, {0, 0}, picture));
      } else if (CtrlBtnPropertyPanelBase* panel = propertyPanels[component]) {
        // The button stays where it is; its offset now counts from the new anchor.
        const wxPoint at = canvas->GetBitmapPosition(component);
        panel->SetButtonPos(PositionToOffset(anchor, at, picture), -1);
      }
    } else if (canvas->HasBitmap(component)) {
      // An offset may be edited while its picture is not on the canvas, for example when the file
      // did not load; there is nothing to move then.
      canvas->SetBitmapPosition(component, OffsetToPosition(anchor, event.GetOffset(), picture));
    }
  });
}

void FlashControlButtonSettingsDlg::OnButtonImageChanged(wxCommandEvent& event) {
  W::Guarded("FlashControlButtonSettingsDlg::OnButtonImageChanged", [&] {
    const int component = event.GetInt();
    if (!IsComponent(component)) return;
    // The path is stored even when the component is not on the canvas, so a later press of its
    // toggle places the new picture and size lookups use the new file.
    componentImagePaths[component] = event.GetString();
    const wxBitmap picture = LoadPicture(event.GetString());
    if (picture.IsOk() && canvas->HasBitmap(component)) {
      canvas->ReplaceBitmap(picture, component);
      canvas->Refresh();
    }
  });
}
