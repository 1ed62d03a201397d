// The source images panel's photo commands (sort, enable or disable, shift, remove, rotate,
// add, auto match), the refresh operations the stitch view calls after their changes, and the
// rules of the Enable/Disable and Shift buttons.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include <algorithm>
#include <stdexcept>

#include "datamodel/records.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/vq_events.h"
#include "velquin/photoedit/crop_panel.h"
#include "velquin/sourceimages/match_points_panel.h"
#include "velquin/sourceimages/model/command_rules.h"
#include "velquin/sourceimages/source_images_ids.h"
#include "velquin/sourceimages/source_images_panel.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/images/named_images.h"
#include "vqwidgets/thumbnails/thumbnail_ctrl.h"

namespace Ids = velquin::SourceImagesIds;
namespace W = VQ::Widgets;

namespace {

// The caller passes both bitmaps and the tooltip together, so a button cannot keep the grey
// picture of its former look. The layout runs last, when both bitmaps are in place.
void SetLook(W::wxCustomButton* button, const wxBitmap& normal, const wxBitmap& grey,
             const wxString& tooltip) {
  button->SetBitmapLabel(normal);
  button->SetBitmapDisabled(grey);
  button->SetToolTip(tooltip);
  button->LayoutContents();
}

// Returns a copy in the integer type the events carry, so an event's list stays as it was even if
// the selection changes while the event is handled.
std::vector<int32_t> AsIndices(const std::vector<int>& selection) {
  return std::vector<int32_t>(selection.begin(), selection.end());
}

}  // namespace

// ---- Commands ----

void SourceImagesPanel::OnSort(wxCommandEvent& event) {
  if (!From(event, sort_button_)) return event.Skip();
  const velquin::SortMenuChecks checks = velquin::SortMenuChecksFor(thumbnails_->GetSortOrder());
  wxMenu menu;
  menu.AppendRadioItem(Ids::kSortByName, _("By Name"));
  menu.AppendRadioItem(Ids::kSortByDate, _("By Date"));
  // Neighbouring radio items form one group in a wxMenu. The separator splits them into two
  // groups, so that a key and a direction can be checked at the same time.
  menu.AppendSeparator();
  menu.AppendRadioItem(Ids::kSortAscending, _("Ascending"));
  menu.AppendRadioItem(Ids::kSortDescending, _("Descending"));
  menu.Check(checks.by_name ? Ids::kSortByName : Ids::kSortByDate, true);
  menu.Check(checks.ascending ? Ids::kSortAscending : Ids::kSortDescending, true);
  // PopupMenu returns after the menu has closed, so the menu can live on the stack. The choice
  // arrives as a menu event in OnSortMenu.
  PopupMenu(&menu);
}

// A menu item settles just the key or the direction, so the present order goes in with the picked
// id to give the full mode.
void SourceImagesPanel::OnSortMenu(wxCommandEvent& event) {
  thumbnails_->SortItems(velquin::SortModeAfter(thumbnails_->GetSortOrder(), event.GetId()));
}

// Runs once the control holds its new order. Records are looked up by path, because positions need
// not match the records' order until the sort event has passed it on. The enabled positions are
// rebuilt from nothing: if the new order is c, a, b and a is disabled, positions 0 and 2 are set.
void SourceImagesPanel::OnThumbnailsSorted(wxNotifyEvent&) {
  enabled_.Clear();
  vqSortImageEvent sort;
  for (int i = 0; i < thumbnails_->GetCount(); ++i) {
    const wxString path = thumbnails_->GetItem(i)->GetPath();
    sort.FileNames.push_back(path);
    if (ImageWithPath(path).Enable) enabled_.SetEnabled(i, true);
  }
  SendToSelf(sort);
}

void SourceImagesPanel::OnEnable(wxCommandEvent& event) {
  // Command events climb from child panels and ids repeat between them: 5 is kEnable here and
  // kRightStrip in the match-point panel. A foreign event is skipped so that its search for a
  // handler goes on.
  if (!From(event, enable_button_)) return event.Skip();
  const std::vector<int>& selection = thumbnails_->GetSelections();
  vqEnableImageEvent enable;
  enable.Indices = AsIndices(selection);
  // One value is worked out for the whole selection, so a mixed selection ends up uniform. The
  // predicate answers true for a disabled photo, the reverse of the control's own query.
  enable.Enable = velquin::EnableCommandValue(
      selection, [this](int i) { return !thumbnails_->IsItemEnabled(i); });
  SendToSelf(enable);
}

void SourceImagesPanel::OnShift(wxCommandEvent& event) {
  if (!From(event, shift_button_)) return event.Skip();
  const std::vector<int> selection = thumbnails_->GetSelections();
  const bool shift = velquin::ShiftCommandValue(
      selection, [this](int i) { return thumbnails_->IsMarked(i); });
  // One disabled photo refuses the whole command: with 2, 3 and 5 selected and 3 disabled, no
  // event goes out and none of the three changes.
  if (std::any_of(selection.begin(), selection.end(),
                  [this](int i) { return !thumbnails_->IsItemEnabled(i); })) {
    velquin::UiPrompts::Get().ShowMessage(this, _("Disabled images existed in selected images"),
                                          VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
    return;
  }
  vqSetShiftImageEvent set;
  set.Indices = AsIndices(selection);
  set.Shift = shift;
  SendToSelf(set);
}

// Sends the request and leaves the thumbnails alone; they go when DeleteImages is called with the
// indices.
void SourceImagesPanel::OnRemove(wxCommandEvent& event) {
  if (!From(event, remove_button_)) return event.Skip();
  vqDelImageEvent remove;
  remove.Indices = AsIndices(thumbnails_->GetSelections());
  SendToSelf(remove);
}

void SourceImagesPanel::OnRotateCcw(wxCommandEvent& event) {
  if (!From(event, rotate_ccw_button_)) return event.Skip();
  RotateSelection(false);
}

void SourceImagesPanel::OnRotateCw(wxCommandEvent& event) {
  if (!From(event, rotate_cw_button_)) return event.Skip();
  RotateSelection(true);
}

void SourceImagesPanel::RotateSelection(bool clockwise) {
  // Taken once, because the list is needed again after the turn to see whether the first enabled
  // photo was among those turned.
  const std::vector<int32_t> indices = AsIndices(thumbnails_->GetSelections());
  if (clockwise) {
    vqCWImageEvent turn;
    turn.Indices = indices;
    SendToSelf(turn);
  } else {
    vqCCWImageEvent turn;
    turn.Indices = indices;
    SendToSelf(turn);
  }
  vqGetEnableImageEvent first(0);
  SendToSelf(first);
  // Index -1 means that no photo is enabled. The fields of view also stay when the first enabled
  // photo was not turned, as with indices 2 and 3 turned while photo 0 is enabled.
  if (first.Index == -1 ||
      std::find(indices.begin(), indices.end(), first.Index) == indices.end()) {
    return;
  }
  // The first enabled photo's lens stands for every photo: a quarter turn exchanges its fields
  // of view.
  vqSetImageHFovEvent hfov;
  hfov.Degrees = first.Image.Info.VFov;
  SendToSelf(hfov);
  vqSetImageVFovEvent vfov;
  // Both angles come from the one reply, so setting the first cannot disturb the second. A reply
  // with HFov 60 and VFov 40 sends 40 as the horizontal and 60 as the vertical angle.
  vfov.Degrees = first.Image.Info.HFov;
  SendToSelf(vfov);
}

void SourceImagesPanel::OnAdd(wxCommandEvent& event) {
  if (!From(event, add_button_)) return event.Skip();
  // The cast gives null both when there is no top window and when it is not a frame; the command
  // then does nothing.
  auto* frame = wxDynamicCast(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxFrame);
  if (!frame) return;
  // Posted: the file dialog opens after this handler has returned.
  wxCommandEvent open(wxEVT_MENU, velquin::kCmdOpenImages);
  open.SetEventObject(this);
  wxPostEvent(frame->GetEventHandler(), open);
}

void SourceImagesPanel::OnAutoMatch(wxCommandEvent& event) {
  if (!From(event, auto_match_button_)) return event.Skip();
  const bool on = event.GetInt() != 0;
  match_->SetAutoMatch(on);
  auto_match_button_->SetToolTip(on ? _("Disable auto match") : _("Auto match"));
}

// ---- Refresh operations ----

void SourceImagesPanel::RequireThumbnails(const char* message) const {
  // RefreshWorkspace empties the thumbnail control in workspaces 1 and 2, so the callers' indices
  // would have no items to meet there. Each refresh operation calls this before it touches
  // anything. The message is thrown untranslated, since wxTRANSLATE just marks text for the
  // catalogue.
  if (GetWorkspace() != 0) throw std::runtime_error(message);
}

void SourceImagesPanel::AddImage(const wxString& path) {
  RequireThumbnails(wxTRANSLATE("workspace is not thumbnail, add image error"));
  AddThumbnail(path);
}

void SourceImagesPanel::DeleteImages(const std::vector<int32_t>& indices) {
  RequireThumbnails(wxTRANSLATE("workspace is not thumnail, del image error"));
  RemoveThumbnails(indices);
}

void SourceImagesPanel::RotateImages(const std::vector<int32_t>& indices) {
  RequireThumbnails(wxTRANSLATE("workspace is not thumnail, rotate image error"));
  RefreshThumbnails(indices);
}

// The marks are read back from the records, so the records must have their new state before this
// call; the same holds for SetShiftImages.
void SourceImagesPanel::EnableImages(const std::vector<int32_t>& indices) {
  RequireThumbnails(wxTRANSLATE("workspace is not thumnail, enable/disable image error"));
  UpdateEnableMarks(indices);
}

void SourceImagesPanel::SetShiftImages(const std::vector<int32_t>& indices) {
  RequireThumbnails(wxTRANSLATE("workspace is not thumnail, set shifted image error"));
  UpdateShiftMarks(indices);
}

// The thumbnails have their new order by now. What is left is the shift flag, since another photo
// may have become the first enabled one.
void SourceImagesPanel::SortImages() {
  RequireThumbnails(wxTRANSLATE("workspace is not thumnail, sort image error"));
  SyncShiftImage();
}

void SourceImagesPanel::AddThumbnail(const wxString& path) {
  const SourceImage record = ImageWithPath(path);
  // An empty file name means that the path has no record, so no thumbnail is made for it.
  if (record.FileName.empty()) return;
  const wxImage picture = record.GetThumbnail(0, 0);
  auto* item = new W::vqImageThumbnailItem(wxString::FromUTF8(record.FileName), &picture);
  item->SetDateText(CaptureDate(record));
  SetThumbnailCircle(*item, record, picture, true);
  const int b = thumbnails_->Append(item);
  thumbnails_->EnableItem(b, record.Enable);
  InsertImageIndex(b, record.Enable);
  // The first photo to arrive is selected at once, which gives the views a current photo and the
  // buttons their state.
  if (thumbnails_->GetCount() == 1) {
    thumbnails_->SelectItem(0, true);
    // Also tells the status bar about photo 0.
    OnThumbnailSelected();
  }
}

void SourceImagesPanel::RemoveThumbnails(const std::vector<int32_t>& indices) {
  std::vector<int32_t> sorted = indices;
  std::sort(sorted.begin(), sorted.end());
  // Works from the highest index down so that the indices still to come stay valid. For 1 and 3
  // out of five, 3 goes first; going upwards, removing 1 would move the old photo 4 to place 3,
  // and the wrong one would go.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    thumbnails_->Delete(*it);
    enabled_.RemoveImageIndex(*it);
  }
  if (thumbnails_->GetCount() == 0) return;
  if (thumbnails_->GetSelection() < 0) thumbnails_->SelectItem(0, true);
  // The button looks, the current photo, the views' ordinal and the status bar follow the
  // first selected photo as after a selection.
  OnThumbnailSelected();
}

void SourceImagesPanel::RefreshThumbnails(const std::vector<int32_t>& indices) {
  for (int32_t index : indices) {
    W::vqThumbnailItem* item = thumbnails_->GetItem(index);
    if (!item) continue;
    const SourceImage record = ImageAt(index);
    // The pool's thumbnail comes turned by the photo's new orientation.
    const wxImage picture = record.GetThumbnail(0, 0);
    thumbnails_->ReloadItem(index, &picture);
    SetThumbnailCircle(*item, record, picture, true);
  }
}

void SourceImagesPanel::UpdateEnableMarks(const std::vector<int32_t>& indices) {
  for (std::size_t k = 0; k < indices.size(); ++k) {
    const int index = indices[k];
    const SourceImage record = ImageAt(index);
    thumbnails_->EnableItem(index, record.Enable);
    enabled_.SetEnabled(index, record.Enable);
    // The views follow the first photo of the list. If it has just been disabled it has no
    // ordinal, and they go to 0.
    if (k == 0) SetViewOrdinals(enabled_.OrdinalOrZero(index));
  }
  const int first = thumbnails_->GetSelection();
  if (first >= 0 && thumbnails_->IsItemEnabled(first)) {
    ShowDisableLook();
  } else {
    ShowEnableLook();
  }
  // Enabling or disabling can change which photo is the first enabled one. Its shift flag is
  // cleared before the button is worked out, because the button's rule reads the flags from the
  // records.
  SyncShiftImage();
  UpdateShiftButton();
}

void SourceImagesPanel::UpdateShiftMarks(const std::vector<int32_t>& indices) {
  for (int32_t index : indices) thumbnails_->MarkItem(index, ImageAt(index).Shift);
  const int first = thumbnails_->GetSelection();
  if (first >= 0 && thumbnails_->IsMarked(first)) {
    ShowUnshiftLook();
  } else {
    ShowShiftLook();
  }
}

// Keeps the first enabled photo unshifted. If photo 0 is disabled and the shifted photo 1 becomes
// first, a clearing event goes out for photo 1. With no photo enabled the index is negative and
// nothing is sent.
void SourceImagesPanel::SyncShiftImage() {
  vqGetEnableImageEvent first(0);
  SendToSelf(first);
  if (first.Index < 0 || !first.Image.Shift) return;
  vqSetShiftImageEvent clear;
  clear.Indices = {first.Index};
  clear.Shift = false;
  SendToSelf(clear);
}

// ---- Button looks ----

void SourceImagesPanel::ShowDisableLook() {
  // Used when the photo is enabled: the button shows what a press would do, not the photo's
  // present state.
  SetLook(enable_button_, W::NamedBitmap(W::kImageDisableImage),
          W::NamedBitmap(W::kImageDisableImageDisabled), _("Disable image"));
}

void SourceImagesPanel::ShowEnableLook() {
  SetLook(enable_button_, W::NamedBitmap(W::kImageEnableImage),
          W::NamedBitmap(W::kImageEnableImageDisabled), _("Enable image"));
}

void SourceImagesPanel::ShowShiftLook() {
  // The untranslated text is kept so that DynamicLang can translate it again into the new
  // language, whichever look is on.
  shift_tip_ = wxTRANSLATE("Shift image");
  SetLook(shift_button_, shift_normal_, shift_disabled_, wxGetTranslation(shift_tip_));
}

void SourceImagesPanel::ShowUnshiftLook() {
  shift_tip_ = wxTRANSLATE("UnShift image");
  SetLook(shift_button_, unshift_normal_, unshift_disabled_, wxGetTranslation(shift_tip_));
}

void SourceImagesPanel::UpdateShiftButton() {
  // The rule gets its data through callbacks that send query events, so it holds no reference to
  // the panel or the records. The lambdas capture this and are used within this call.
  velquin::ShiftQueries queries;
  queries.photo = [this](int index, bool& enabled, bool& shifted) {
    const SourceImage record = ImageAt(index);
    enabled = record.Enable;
    shifted = record.Shift;
  };
  queries.enabled_count = [this] {
    vqGetEnableCountEvent count;
    SendToSelf(count);
    return static_cast<int>(count.Count);
  };
  queries.enabled_photo = [this](int ordinal, int& index, bool& shifted) {
    vqGetEnableImageEvent query(ordinal);
    SendToSelf(query);
    index = query.Index;
    shifted = query.Image.Shift;
  };
  const velquin::ShiftButtonState state =
      velquin::ShiftButtonRule(thumbnails_->GetSelections(), queries);
  shift_button_->Enable(state.enabled);
  // A look that is neither of the two leaves the picture and tooltip as they are; the enabled
  // state is applied in each case.
  if (state.look == velquin::ShiftButtonState::kShiftLook) ShowShiftLook();
  if (state.look == velquin::ShiftButtonState::kUnshiftLook) ShowUnshiftLook();
}
