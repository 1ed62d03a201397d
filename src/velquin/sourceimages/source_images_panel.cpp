// The source images panel: its controls, the three workspaces, the thumbnails, the zoom box,
// the thumbnail size and the current photo shared by the crop view and the match-point panel.
// The photo commands and the refresh operations are in source_image_commands.cpp.
#include "velquin/sourceimages/source_images_panel.h"

#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statline.h>

#include <stdexcept>

#include "datamodel/records.h"
#include "velquin/events/status_routing.h"
#include "velquin/events/vq_events.h"
#include "velquin/photoedit/crop_panel.h"
#include "velquin/sourceimages/match_points_panel.h"
#include "velquin/sourceimages/model/command_rules.h"
#include "velquin/sourceimages/model/zoom_box.h"
#include "velquin/sourceimages/source_images_ids.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/imageview/image_ctrl.h"
#include "vqwidgets/images/named_images.h"
#include "vqwidgets/thumbnails/thumbnail_ctrl.h"

namespace Ids = velquin::SourceImagesIds;
namespace W = VQ::Widgets;

namespace {

const wxColour kThumbnailGrey(218, 218, 218);
// The label-position bit of the two later workspace buttons; without a label it does nothing.
constexpr long kLabelBelow = 0x8;

// Makes a button with its normal and grey pictures. The layout is repeated after the grey picture
// is set, because the constructor knew just the normal one. The parent window owns the button and
// destroys it.
W::wxCustomButton* ToolButton(wxWindow* parent, int id, const char* picture,
                              const char* grey_picture, long style, const wxString& tooltip) {
  auto* button = new W::wxCustomButton(parent, id, W::NamedBitmap(picture), wxDefaultPosition,
                                       wxDefaultSize, style, tooltip);
  button->SetBitmapDisabled(W::NamedBitmap(grey_picture));
  button->LayoutContents();
  return button;
}

}  // namespace

// Prefers the time the picture was taken to the general date tag, which other programs may rewrite
// on saving. The result is empty when neither tag has text.
wxString SourceImagesPanel::CaptureDate(const SourceImage& image) {
  std::string date = image.Exif.Text("Exif.Photo.DateTimeOriginal");
  if (date.empty()) date = image.Exif.Text("Exif.Image.DateTime");
  return wxString::FromUTF8(date);
}

// The record gives the circle in the photo's measure, so the shown width and the thumbnail's width
// both go in to relate the two. The width of an invalid wxImage must not be asked for, hence the
// 0.
void SourceImagesPanel::SetThumbnailCircle(W::vqThumbnailItem& item, const SourceImage& record,
                                           const wxImage& picture, bool any_type) {
  // The item draws the pool's thumbnail, so the circle goes into its pixels.
  const velquin::ThumbnailCircle circle = velquin::ThumbnailCircleFor(
      record.Info.Type, record.Info.Center_X, record.Info.Center_Y, record.Info.Radius,
      record.ShownWidth(), picture.IsOk() ? picture.GetWidth() : 0, any_type);
  item.SetCircle(circle.x, circle.y, circle.radius);
}

// Creation by class name needs a default constructor. That is why construction has two steps: Init
// gives the members their start values, and Create builds the windows.
wxIMPLEMENT_DYNAMIC_CLASS(SourceImagesPanel, wxPanel);

// The slider's entry has no id and so receives scroll events from other controls too; its handler
// sorts them out. The menu range relies on the four sort ids being consecutive, 13 to 16.
wxBEGIN_EVENT_TABLE(SourceImagesPanel, wxPanel)
  EVT_VQ_CUSTOMBUTTON_PRESSED(Ids::kThumbnailView, SourceImagesPanel::OnWorkspacePressed)
  EVT_VQ_CUSTOMBUTTON_PRESSED(Ids::kOriginalView, SourceImagesPanel::OnWorkspacePressed)
  EVT_VQ_CUSTOMBUTTON_PRESSED(Ids::kMatchView, SourceImagesPanel::OnWorkspacePressed)
  EVT_UPDATE_UI(Ids::kOriginalView, SourceImagesPanel::OnUpdateWorkspaceButton)
  EVT_UPDATE_UI(Ids::kMatchView, SourceImagesPanel::OnUpdateWorkspaceButton)
  EVT_COMBOBOX(Ids::kZoomBox, SourceImagesPanel::OnZoomChoice)
  EVT_TEXT_ENTER(Ids::kZoomBox, SourceImagesPanel::OnZoomEnter)
  EVT_THUMBNAIL_SEL_CHANGED(Ids::kThumbnails, SourceImagesPanel::OnThumbnailSelection)
  EVT_THUMBNAIL_LEFT_DCLICK(Ids::kThumbnails, SourceImagesPanel::OnThumbnailDoubleClick)
  EVT_THUMBNAIL_SORTED(Ids::kThumbnails, SourceImagesPanel::OnThumbnailsSorted)
  EVT_SCROLL(SourceImagesPanel::OnSizeSlider)
  EVT_VQ_EVENT(vqEVT_CROP_PANEL_ZOOM, vqCropPanelZoomEvent, SourceImagesPanel::OnViewZoom)
  EVT_COMMAND(wxID_ANY, vqEVT_CROP_IMAGE_SELECTED, SourceImagesPanel::OnCropImageSelected)
  EVT_COMMAND(wxID_ANY, vqEVT_MATCH_PANEL_CURRENT_IMAGE, SourceImagesPanel::OnMatchImageSelected)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kSort, SourceImagesPanel::OnSort)
  EVT_MENU_RANGE(Ids::kSortByName, Ids::kSortDescending, SourceImagesPanel::OnSortMenu)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kEnable, SourceImagesPanel::OnEnable)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kShift, SourceImagesPanel::OnShift)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kRemove, SourceImagesPanel::OnRemove)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kRotateCcw, SourceImagesPanel::OnRotateCcw)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kRotateCw, SourceImagesPanel::OnRotateCw)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kAdd, SourceImagesPanel::OnAdd)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kAutoMatch, SourceImagesPanel::OnAutoMatch)
wxEND_EVENT_TABLE()

SourceImagesPanel::SourceImagesPanel() { Init(); }

SourceImagesPanel::SourceImagesPanel(wxWindow* parent) {
  Init();
  Create(parent);
}

SourceImagesPanel::~SourceImagesPanel() {
  // Detaching keeps the subject from calling DynamicLang on a destroyed panel. Exists is asked
  // first because the subject may be gone before the panel.
  if (LanguageSubject::Exists()) LanguageSubject::Instance()->Detach(this);
}

void SourceImagesPanel::Init() {
  thumbnail_view_button_ = original_view_button_ = match_view_button_ = nullptr;
  sort_button_ = enable_button_ = add_button_ = remove_button_ = nullptr;
  auto_match_button_ = rotate_ccw_button_ = rotate_cw_button_ = shift_button_ = nullptr;
  divider_ = nullptr;
  size_slider_ = nullptr;
  zoom_box_ = nullptr;
  thumbnails_ = nullptr;
  crop_ = nullptr;
  match_ = nullptr;
  workspace_row_ = tool_row_ = view_area_ = nullptr;
  current_image_ = 0;
  enabled_.Clear();
  // The four shift pictures are loaded once and kept, as the look can change with each selection.
  shift_normal_ = W::NamedBitmap(W::kImageShiftNormal);
  shift_disabled_ = W::NamedBitmap(W::kImageShiftDisabled);
  unshift_normal_ = W::NamedBitmap(W::kImageUnshiftNormal);
  unshift_disabled_ = W::NamedBitmap(W::kImageUnshiftDisabled);
}

bool SourceImagesPanel::Create(wxWindow* parent) {
  wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "panel");
  CreateControls();
  // Attached after the controls are made, because DynamicLang uses their pointers without a null
  // check.
  LanguageSubject::Instance()->Attach(this);
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

void SourceImagesPanel::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  // The workspace buttons first among the children: their radio group ends at the Sort
  // button, a push button.
  workspace_row_ = new wxBoxSizer(wxHORIZONTAL);
  top->Add(workspace_row_, 0, wxEXPAND | wxALL, 0);
  thumbnail_view_button_ =
      ToolButton(this, Ids::kThumbnailView, W::kImageThumbnailView, W::kImageThumbnailViewDisabled,
                 W::vqCB_GROUP, _("Thumbnail View"));
  original_view_button_ =
      ToolButton(this, Ids::kOriginalView, W::kImageOriginalView, W::kImageOriginalViewDisabled,
                 kLabelBelow, _("Editable Original Image View"));
  match_view_button_ = ToolButton(this, Ids::kMatchView, W::kImageMatchView,
                                  W::kImageMatchViewDisabled, kLabelBelow,
                                  _("Matching Points Editing View"));
  for (W::wxCustomButton* b : {thumbnail_view_button_, original_view_button_, match_view_button_}) {
    workspace_row_->Add(b, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  }
  // The pressed button is the panel's record of its workspace, so it must be down before anything
  // calls GetWorkspace.
  thumbnail_view_button_->SetValue(true);
  auto* tool_column = new wxBoxSizer(wxVERTICAL);
  // The column takes the width left in the row and holds the tools against its right edge, so the
  // workspace buttons stay on the left when the panel is resized.
  workspace_row_->Add(tool_column, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 0);
  tool_row_ = new wxBoxSizer(wxHORIZONTAL);
  tool_column->Add(tool_row_, 0, wxALIGN_RIGHT | wxALL, 5);

  const long push = W::vqCB_PUSH;
  const long push_divided = W::vqCB_PUSH | W::vqCB_SEPARATOR;
  sort_button_ = ToolButton(this, Ids::kSort, W::kImageSortImages, W::kImageSortImagesDisabled,
                            push_divided, _("Sort"));
  tool_row_->Add(sort_button_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
  enable_button_ = ToolButton(this, Ids::kEnable, W::kImageDisableImage,
                              W::kImageDisableImageDisabled, push, _("Disable image"));
  tool_row_->Add(enable_button_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  add_button_ = ToolButton(this, Ids::kAdd, W::kImageAddImages, W::kImageAddImagesDisabled, push,
                           _("Add one or more images"));
  tool_row_->Add(add_button_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
  remove_button_ = ToolButton(this, Ids::kRemove, W::kImageRemoveImages,
                              W::kImageRemoveImagesDisabled, push_divided,
                              _("Remove the selected images"));
  tool_row_->Add(remove_button_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
  rotate_ccw_button_ = ToolButton(this, Ids::kRotateCcw, W::kImageRotateCcw,
                                  W::kImageRotateCcwDisabled, push, _("Rotate 90CCW"));
  tool_row_->Add(rotate_ccw_button_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  rotate_cw_button_ = ToolButton(this, Ids::kRotateCw, W::kImageRotateCw,
                                 W::kImageRotateCwDisabled, push_divided, _("Rotate 90CW"));
  tool_row_->Add(rotate_cw_button_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
  shift_button_ = ToolButton(this, Ids::kShift, W::kImageShiftNormal, W::kImageShiftDisabled,
                             push, _("Shift image"));
  tool_row_->Add(shift_button_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto_match_button_ = ToolButton(this, Ids::kAutoMatch, W::kImageAutoMatch,
                                  W::kImageAutoMatchDisabled, W::vqCB_TOGGLE, _("Auto match"));
  tool_row_->Add(auto_match_button_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  // The line takes its height from the auto match button, which must therefore exist already.
  divider_ = new wxStaticLine(this, wxID_ANY, wxDefaultPosition,
                              wxSize(-1, auto_match_button_->GetBestSize().y), wxLI_VERTICAL);
  tool_row_->Add(divider_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  wxArrayString zooms;
  // Best Fit must stay item 0: SetWorkspace selects it by that number and DynamicLang rewrites it
  // there. The percentages follow in the order of kZoomBoxPercents, on which the conversions
  // between item and percent rest.
  zooms.Add(_("Best Fit"));
  for (int percent : velquin::kZoomBoxPercents) zooms.Add(velquin::ZoomPercentText(percent));
  // Without wxTE_PROCESS_ENTER the box would send no text-enter event, and a typed zoom would not
  // reach OnZoomEnter.
  zoom_box_ = new wxComboBox(this, Ids::kZoomBox, zooms[0], wxDefaultPosition, wxSize(180, -1),
                             zooms, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
  zoom_box_->SetSelection(0);
  zoom_box_->SetToolTip(_("The available range is 3%~800%."));
  tool_row_->Add(zoom_box_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 0);
  // The value is the side of a thumbnail in pixels, from 75 to 250, starting at 120.
  size_slider_ = new wxSlider(this, Ids::kSizeSlider, 120, 75, 250, wxDefaultPosition,
                              wxDefaultSize, wxSL_HORIZONTAL);
  size_slider_->SetToolTip(_("Adjust size of thumbnails"));
  tool_row_->Add(size_slider_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);

  view_area_ = new wxBoxSizer(wxHORIZONTAL);
  top->Add(view_area_, 1, wxEXPAND | wxALL, 0);
  thumbnails_ = new W::vqThumbnailCtrl(this);
  thumbnails_->SetBackgroundColour(kThumbnailGrey);
  // Selected items get the same grey as the background, so a selection does not show as a block of
  // colour.
  thumbnails_->SetSelectionColours(kThumbnailGrey, kThumbnailGrey);
  thumbnails_->SetItemBackgroundColour(kThumbnailGrey);
  thumbnails_->SetToolTip(_("Double click to edit image"));
  view_area_->Add(thumbnails_, 1, wxEXPAND);
  crop_ = new CropPanel(this);
  view_area_->Add(crop_, 1, wxEXPAND);
  // The three views share one sizer, and a hidden window takes no room in it, so the one shown
  // fills the area.
  crop_->Hide();
  match_ = new MatchPointsPanel(this);
  view_area_->Add(match_, 1, wxEXPAND);
  match_->Hide();
  match_->SetAutoMatch(auto_match_button_->GetValue());
  // Comes last because it shows or hides nearly every control made above and would meet null
  // pointers if called earlier.
  SetWorkspace(0);
}

void SourceImagesPanel::DynamicLang() {
  thumbnail_view_button_->SetToolTip(_("Thumbnail View"));
  original_view_button_->SetToolTip(_("Editable Original Image View"));
  match_view_button_->SetToolTip(_("Matching Points Editing View"));
  sort_button_->SetToolTip(_("Sort"));
  enable_button_->SetToolTip(_("Disable image"));
  shift_button_->SetToolTip(wxGetTranslation(shift_tip_));
  add_button_->SetToolTip(_("Add one or more images"));
  remove_button_->SetToolTip(_("Remove the selected images"));
  rotate_ccw_button_->SetToolTip(_("Rotate 90CCW"));
  rotate_cw_button_->SetToolTip(_("Rotate 90CW"));
  auto_match_button_->SetToolTip(_("Auto match"));
  zoom_box_->SetToolTip(_("The available range is 3%~800%."));
  size_slider_->SetToolTip(_("Adjust size of thumbnails"));
  thumbnails_->SetToolTip(_("Double click to edit image"));
  // Rewriting item 0 can disturb what the box shows, so its state is saved first. A chosen item is
  // restored by number, which also shows Best Fit in the new language. A typed zoom has no item
  // and is put back as text; ChangeValue does so without a text event.
  const int selection = zoom_box_->GetSelection();
  const wxString text = zoom_box_->GetValue();
  zoom_box_->SetString(0, _("Best Fit"));
  if (selection != wxNOT_FOUND) {
    zoom_box_->SetSelection(selection);
  } else {
    zoom_box_->ChangeValue(text);
  }
}

bool SourceImagesPanel::From(const wxEvent& event, const wxWindow* control) {
  return event.GetEventObject() == control;
}

// The event is handled before this returns, on the caller's own object. Query events depend on
// that: the handler writes its answer into the fields, and the caller reads them next. Posting
// would queue a copy and lose the answer. If nothing handles a query, its fields keep the values
// from its constructor.
void SourceImagesPanel::SendToSelf(wxEvent& event) {
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

// The index counts all photos, disabled ones included, unlike the ordinals of the two views. The
// record is returned by value, so changes to the model go through events.
SourceImage SourceImagesPanel::ImageAt(int index) {
  vqGetImageEvent query(index);
  SendToSelf(query);
  return query.Image;
}

// A path still finds the right record while the thumbnails and the records are in different
// orders, as during a sort.
SourceImage SourceImagesPanel::ImageWithPath(const wxString& path) {
  vqGetImageInfoEvent query(path);
  SendToSelf(query);
  return query.Image;
}

// ---- Workspaces ----

int SourceImagesPanel::GetWorkspace() const {
  // The workspace has no field of its own; the radio buttons hold it. Code that switches workspace
  // must therefore set the button too, or this keeps giving the old number.
  if (thumbnail_view_button_->GetValue()) return 0;
  if (original_view_button_->GetValue()) return 1;
  if (match_view_button_->GetValue()) return 2;
  throw std::runtime_error(wxTRANSLATE("workspace error 1"));
}

// Changes what is visible, but neither presses a workspace button nor reloads a view; the callers
// see to that.
void SourceImagesPanel::SetWorkspace(int workspace) {
  // Checked before Freeze, so a bad number cannot leave the panel frozen.
  if (workspace < 0 || workspace > 2) throw std::runtime_error(wxTRANSLATE("workspace error 3"));
  Freeze();
  const bool thumbnails = workspace == 0, matching = workspace == 2;
  for (wxWindow* w : std::initializer_list<wxWindow*>{sort_button_, enable_button_, add_button_,
                                                      remove_button_, rotate_ccw_button_,
                                                      rotate_cw_button_, shift_button_,
                                                      size_slider_, thumbnails_}) {
    w->Show(thumbnails);
  }
  auto_match_button_->Show(matching);
  divider_->Show(matching);
  zoom_box_->Show(!thumbnails);
  crop_->Show(workspace == 1);
  match_->Show(matching);
  if (!thumbnails) {
    int percent = 0;
    // Each view keeps its own zoom, so the shared box is set again on every switch. True means the
    // view is fitted, and percent is then not used. Neither way of setting the box sends an event,
    // so the view is not zoomed again.
    const bool fit = workspace == 1 ? crop_->GetZoomPercent(percent) : match_->GetZoom(percent);
    if (fit) {
      zoom_box_->SetSelection(0);
    } else {
      zoom_box_->ChangeValue(velquin::ZoomPercentText(percent));
    }
  }
  // Showing and hiding does not move the neighbours by itself, so the sizers are laid out again,
  // from the tool row outwards, before Thaw repaints the panel.
  tool_row_->Layout();
  workspace_row_->Layout();
  view_area_->Layout();
  Layout();
  Thaw();
}

// The button goes down first so that GetWorkspace agrees with what SetWorkspace shows. The change
// event is handled before this returns, and the caller decides whether it asks for a refresh.
void SourceImagesPanel::ShowThumbnails(bool refresh) {
  thumbnail_view_button_->SetValue(true);
  SetWorkspace(0);
  vqWorkSpaceChangeEvent change;
  change.Workspace = 0;
  change.Panel = 0;
  change.Refresh = refresh;
  SendToSelf(change);
}

void SourceImagesPanel::OnWorkspacePressed(wxCommandEvent& event) {
  int workspace = -1;
  if (From(event, thumbnail_view_button_)) workspace = 0;
  if (From(event, original_view_button_)) workspace = 1;
  if (From(event, match_view_button_)) workspace = 2;
  if (workspace < 0) return event.Skip();
  SetWorkspace(workspace);
  // RefreshWorkspace reads the workspace from the buttons, so it relies on the pressed button
  // being down by the time this event arrives.
  RefreshWorkspace();
  vqWorkSpaceChangeEvent change;
  change.Workspace = workspace;
  change.Panel = 0;
  change.Refresh = true;
  change.SetEventObject(this);
  // Queued as a copy, so the listeners run after the button has finished with its press.
  wxPostEvent(GetEventHandler(), change);
}

void SourceImagesPanel::OnUpdateWorkspaceButton(wxUpdateUIEvent& event) {
  const bool original = From(event, original_view_button_);
  if (!original && !From(event, match_view_button_)) return event.Skip();
  vqGetEnableCountEvent count;
  SendToSelf(count);
  // One photo is enough for the original view, but matching needs a pair: with one photo enabled,
  // the first button is on and the second off. The count is asked for at each UI update, so no
  // other code has to keep these two buttons current.
  event.Enable(count.Count >= (original ? 1 : 2));
}

void SourceImagesPanel::RefreshWorkspace() {
  const int workspace = GetWorkspace();
  // All three views are told, and just the visible one is asked to load; false tells the other two
  // that they are not in use.
  LoadThumbnails(workspace == 0);
  crop_->RefreshImageList(workspace == 1);
  match_->RefreshImageList(workspace == 2);
  // Outside workspace 0 the thumbnail control has just been emptied and has no selection, so the
  // status bar goes by the current photo.
  if (workspace != 0) {
    PostImageStatus(current_image_);
  } else {
    PostImageStatus(thumbnails_->GetSelection());
  }
}

// Redraws just the circles or tables of the visible view, for changes that leave the list of
// photos as it was. GetWorkspace returns 0, 1 or 2 or throws, so the default case is workspace 2.
void SourceImagesPanel::RefreshCurrentView() {
  switch (GetWorkspace()) {
    case 0:
      RefreshThumbnailCircles();
      break;
    case 1:
      crop_->RefreshCircle();
      break;
    default:
      match_->RefreshPointTable();
      match_->RefreshReport();
      break;
  }
}

void SourceImagesPanel::UpdateImageStatus() {
  const int workspace = GetWorkspace();
  PostImageStatus(workspace == 0 ? thumbnails_->GetSelection() : current_image_);
}

void SourceImagesPanel::PostImageStatus(int index) {
  velquin::PostImageStatusRequest(this, vqUpdateImageStatusBarEvent::kSourceImage, index);
}

// The ordinal counts enabled photos: with 0, 2 and 3 enabled, photo 3 has ordinal 2. Both views
// get the same number so that they open on the same photo.
void SourceImagesPanel::SetViewOrdinals(int ordinal) {
  crop_->SetCurrentIndex(ordinal);
  match_->SetLeftOrdinal(ordinal);
}

// ---- Thumbnails ----

void SourceImagesPanel::LoadThumbnails(bool reload) {
  thumbnails_->Clear();
  // Leaves before enabled_ is cleared: in workspaces 1 and 2 the views' ordinals are still turned
  // into photo indices through it.
  if (!reload) return;
  enabled_.Clear();
  vqGetCountEvent count;
  SendToSelf(count);
  // The control is told that many items are coming, so that it need not update itself after each
  // one. Each BeginBatch needs its EndBatch.
  thumbnails_->BeginBatch();
  for (int i = 0; i < count.Count; ++i) {
    const SourceImage record = ImageAt(i);
    const wxImage picture = record.GetThumbnail(0, 0);
    auto* item = new W::vqImageThumbnailItem(wxString::FromUTF8(record.FileName), &picture);
    item->SetDateText(CaptureDate(record));
    SetThumbnailCircle(*item, record, picture, false);
    const int b = thumbnails_->Append(item);
    thumbnails_->EnableItem(b, record.Enable);
    thumbnails_->MarkItem(b, record.Shift);
    InsertImageIndex(i, record.Enable);
  }
  thumbnails_->EndBatch();
  if (count.Count > 0) {
    // Selects the photo last current in any workspace, so one chosen in the crop view is selected
    // again on return. The ordinal can be looked up now because the loop has filled enabled_.
    thumbnails_->SelectItem(current_image_, true);
    SetViewOrdinals(enabled_.OrdinalOrZero(current_image_));
  }
  // Must follow the selection, since the button's rule starts from the selected photos.
  UpdateShiftButton();
}

// Keeps the pictures and replaces the circles, with a single repaint at the end rather than one
// for each photo.
void SourceImagesPanel::RefreshThumbnailCircles() {
  for (int i = 0; i < thumbnails_->GetCount(); ++i) {
    W::vqThumbnailItem* item = thumbnails_->GetItem(i);
    const SourceImage record = ImageWithPath(item->GetPath());
    SetThumbnailCircle(*item, record, record.GetThumbnail(0, 0), false);
  }
  thumbnails_->Refresh();
}

void SourceImagesPanel::OnThumbnailSelection(W::vqThumbnailEvent&) { OnThumbnailSelected(); }

// Brings the buttons, both views and the status bar into line with the first selected photo. With
// 0, 2 and 3 enabled, selecting 3 gives current photo 3 and ordinal 2. Selecting the disabled
// photo 1 gives current photo 0 and ordinal 0, as the views hold enabled photos, while the status
// bar still tells of photo 1. With no selection, nothing changes.
void SourceImagesPanel::OnThumbnailSelected() {
  const int i = thumbnails_->GetSelection();
  if (i < 0) return;
  const SourceImage record = ImageWithPath(thumbnails_->GetItem(i)->GetPath());
  int ordinal = 0;
  if (record.Enable) {
    ShowDisableLook();
    current_image_ = i;
    ordinal = enabled_.OrdinalOrZero(i);
  } else {
    ShowEnableLook();
    current_image_ = 0;
  }
  SetViewOrdinals(ordinal);
  PostImageStatus(i);
  UpdateShiftButton();
}

void SourceImagesPanel::OnThumbnailDoubleClick(W::vqThumbnailEvent& event) {
  const int a = event.GetIndex();
  current_image_ = a;
  // A disabled photo has no ordinal, so it is not opened and the panel stays on the thumbnails.
  // The test must come before OrdinalOf.
  if (!enabled_.Contains(a)) {
    SetViewOrdinals(0);
    return;
  }
  SetViewOrdinals(enabled_.OrdinalOf(a));
  // The button takes it as a press: the panel switches to workspace 1 on its own road.
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  // The handlers tell buttons apart by the event's object, so the made-up press carries the button
  // itself as well as its id.
  press.SetEventObject(original_view_button_);
  press.SetId(original_view_button_->GetId());
  wxPostEvent(original_view_button_->GetEventHandler(), press);
}

void SourceImagesPanel::OnSizeSlider(wxScrollEvent& event) {
  if (!From(event, size_slider_)) return event.Skip();
  const int side = size_slider_->GetValue();
  thumbnails_->SetThumbnailImageSize(wxSize(side, side));
  thumbnails_->RecalcTextHeight();
  // During a batch the control is still being filled, so scrollbars and repaint are left alone.
  if (thumbnails_->GetCount() > 0 && !thumbnails_->IsBatched()) {
    thumbnails_->UpdateScrollbars();
    thumbnails_->Refresh();
  }
  for (int i = 0; i < thumbnails_->GetCount(); ++i) {
    const SourceImage record = ImageWithPath(thumbnails_->GetItem(i)->GetPath());
    const wxImage picture = record.GetThumbnail(0, 0);
    // Each picture is fetched again for the new size. If a record yields no valid picture, the
    // item keeps the one it has.
    if (picture.IsOk()) thumbnails_->ReloadItem(i, &picture);
  }
}

// ---- Zoom ----

void SourceImagesPanel::ApplyZoom(int percent) {
  // Zero stands for fitting the photo to the view; other values are percentages. In workspace 0
  // there is nothing to zoom and the call has no effect.
  const int workspace = GetWorkspace();
  if (workspace == 1) {
    if (percent == 0) {
      crop_->ZoomToFit();
    } else {
      crop_->SetZoomPercent(percent);
    }
  } else if (workspace == 2) {
    if (percent == 0) {
      match_->ResetZoom();
    } else {
      match_->SetZoomPercent(percent);
    }
  }
}

void SourceImagesPanel::OnZoomChoice(wxCommandEvent& event) {
  if (!From(event, zoom_box_)) return event.Skip();
  const int percent = velquin::ZoomItemPercent(zoom_box_->GetSelection());
  // A negative result means that no item is chosen. Zero must pass, because it is Best Fit.
  if (percent >= 0) ApplyZoom(percent);
}

void SourceImagesPanel::OnZoomEnter(wxCommandEvent& event) {
  if (!From(event, zoom_box_)) return event.Skip();
  const std::optional<int> percent = velquin::ReadTypedZoom(zoom_box_->GetValue());
  // Text that cannot be read as a zoom changes nothing: the view keeps its scale and the box keeps
  // the text for correction.
  if (!percent) return;
  ApplyZoom(*percent);
  // Replaces the typed text with the box's own way of writing a percentage. ChangeValue sends no
  // text event.
  zoom_box_->ChangeValue(velquin::ZoomPercentText(*percent));
}

// Carries out the standard zoom commands on the visible view; other command ids are ignored. The
// zoom box is not touched here: it follows when a view reports its zoom to OnViewZoom.
void SourceImagesPanel::Zoom(int command) {
  const int workspace = GetWorkspace();
  if (workspace == 0) return;
  const bool crop = workspace == 1;
  switch (command) {
    case wxID_ZOOM_FIT:
      if (crop) {
        crop_->ZoomToFit();
      } else {
        match_->ResetZoom();
      }
      break;
    case wxID_ZOOM_IN:
      if (crop) {
        crop_->ZoomIn();
      } else {
        match_->ZoomIn();
      }
      break;
    case wxID_ZOOM_OUT:
      if (crop) {
        crop_->ZoomOut();
      } else {
        match_->ZoomOut();
      }
      break;
    default:
      break;
  }
}

void SourceImagesPanel::OnViewZoom(vqCropPanelZoomEvent& event) {
  const int item = velquin::ZoomItemForPercent(event.Zoom);
  // A zoom that matches no item leaves the box as it is. Setting the selection from code sends no
  // combo box event, so the zoom does not come back to the view through OnZoomChoice.
  if (item >= 0) zoom_box_->SetSelection(item);
}

// ---- The current photo of the two views ----

void SourceImagesPanel::OnMatchImageSelected(wxCommandEvent& event) {
  // The event carries an ordinal among the enabled photos. With 0, 2 and 3 enabled, ordinal 1
  // gives photo 2. An ordinal outside the list gives a negative index and changes nothing.
  const int index = enabled_.IndexAt(event.GetInt());
  if (index < 0) return;
  current_image_ = index;
  // Just the other view is told, with the ordinal unchanged, since the sender already shows the
  // photo.
  crop_->SetCurrentIndex(event.GetInt());
  PostImageStatus(current_image_);
}

// The counterpart for the crop view: the match-point panel's left photo follows it. The index kept
// in current_image_ is what LoadThumbnails selects when the user returns to the thumbnails.
void SourceImagesPanel::OnCropImageSelected(wxCommandEvent& event) {
  const int index = enabled_.IndexAt(event.GetInt());
  if (index < 0) return;
  current_image_ = index;
  match_->SetLeftOrdinal(event.GetInt());
  PostImageStatus(current_image_);
}
