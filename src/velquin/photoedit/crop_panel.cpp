/*
 * Shows one enabled photo for editing above a strip of thumbnails, and turns dragging, painting,
 * zooming and stepping into events. The strip's selection names the photo that the circle and mask
 * operations work on, while current_index_ decides which photo the next reload shows. Photo
 * records are not kept here: an operation that needs one fetches it by a query sent to the panel
 * itself, which is answered before the send returns. Create has to run before anything that
 * touches the view or the strip, because both pointers are null until then.
 */
#include "velquin/photoedit/crop_panel.h"

#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include <climits>
#include <cmath>

#include "datamodel/image_mutex.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/events/vq_events.h"
#include "velquin/photoedit/image_descript_imp.h"
#include "velquin/photoedit/model/mask_rules.h"
#include "velquin/photoedit/panel_messages.h"
#include "velquin/photoedit/photo_edit_ids.h"
#include "vqwidgets/imageview/image_ctrl.h"
#include "vqwidgets/navigator/navigator_ctrl.h"

wxDEFINE_EVENT(vqEVT_CROP_IMAGE_SELECTED, wxCommandEvent);

namespace Ids = velquin::CropViewIds;
namespace W = VQ::Widgets;

namespace {

// Towards zero, kept inside the int range.
int Truncate(double value) {
  // Converting a double outside the int range is undefined, so both ends are clamped before the
  // cast: 3e9 gives INT_MAX and -2.7 gives -2. The test is negated because every comparison with
  // NaN is false, which brings NaN into this branch and on to 0.
  if (!(value > INT_MIN)) return value < 0 ? INT_MIN : 0;  // also NaN
  if (value >= INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

// The file name is tested first, so the empty record that stands for "no photo" has no circle
// whatever its Type holds.
bool HasCircle(const SourceImage& image) {
  return !image.FileName.empty() && (image.Info.Type == 0 || image.Info.Type == 1);
}

// PNG files can be neither loaded nor saved by wxImage without this handler. The lookup keeps
// repeated imports and exports from adding another one; wxImage owns the handler once it is added.
void EnsurePngHandler() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

// A thumbnail that could not be made still takes its place in the strip, so that the strip's
// positions stay the photos' indices.
wxImage StripPicture(const SourceImage& image) {
  wxImage thumbnail = image.GetThumbnail(0, 0);
  if (thumbnail.IsOk()) return thumbnail;
  wxImage blank(40, 40);
  blank.SetRGB(wxRect(0, 0, 40, 40), 128, 128, 128);
  return blank;
}

}  // namespace

// Dynamic creation goes through the default constructor, which makes no windows; Create must
// follow.
wxIMPLEMENT_DYNAMIC_CLASS(CropPanel, wxPanel);

wxBEGIN_EVENT_TABLE(CropPanel, wxPanel)
  EVT_COMMAND(Ids::kNavigator, vqEVT_NAVIGATOR_SELECTED, CropPanel::OnNavigatorSelect)
  EVT_COMMAND(Ids::kNavigator, vqEVT_NAVIGATOR_SCROLLED, CropPanel::OnNavigatorSelect)
  EVT_VQ_IMAGECTRL_ZOOM(Ids::kImage, CropPanel::OnImageZoom)
  EVT_VQ_IMAGECTRL_CIRCLE_CHANGED(Ids::kImage, CropPanel::OnCircleChanged)
  EVT_VQ_IMAGECTRL_MASK_CHANGED(Ids::kImage, CropPanel::OnMaskPainted)
  EVT_CONTEXT_MENU(CropPanel::OnContextMenu)
  EVT_KEY_DOWN(CropPanel::OnKeyDown)
  EVT_MENU(Ids::kPreviousImage, CropPanel::OnPreviousImage)
  EVT_MENU(Ids::kNextImage, CropPanel::OnNextImage)
wxEND_EVENT_TABLE()

CropPanel::CropPanel() { Init(); }

CropPanel::CropPanel(wxWindow* parent) {
  Init();
  Create(parent);
}

void CropPanel::Init() {
  image_ = nullptr;
  navigator_ = nullptr;
  current_index_ = 0;
}

bool CropPanel::Create(wxWindow* parent) {
  wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                  wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  CreateControls();
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

void CropPanel::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  image_ = new W::vqImageCtrl(this, Ids::kImage);
  top->Add(image_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
  navigator_ = new W::vqNavigatorCtrl(this, wxID_ANY, "vqNavigatorCtrl", "vqNavigatorCtrl");
  top->Add(navigator_, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  // Keys go to the focused child and do not climb; Page Up and Down work over the whole view.
  image_->Bind(wxEVT_KEY_DOWN, &CropPanel::OnKeyDown, this);
  navigator_->Bind(wxEVT_KEY_DOWN, &CropPanel::OnKeyDown, this);
}

// The handlers have run when this returns, so a query on the caller's stack can be read at once. A
// query that nobody answers keeps the values it was constructed with.
void CropPanel::SendToSelf(wxEvent& event) {
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

// Callers pass the strip's selection straight in. On an empty strip that is -1, which sends no
// query and gives the empty record, so they test FileName before they use the photo.
SourceImage CropPanel::EnabledImage(int index) {
  if (index < 0) return SourceImage();
  vqGetEnableImageEvent query(index);
  SendToSelf(query);
  return query.Image;
}

int CropPanel::GetCurrentIndex() const { return navigator_->GetSelection(); }

void CropPanel::ShowCircleOf(const SourceImage& image) {
  if (HasCircle(image)) {
    image_->SetCircle(image.Info.Center_X, image.Info.Center_Y, image.Info.Radius);
    image_->ShowCircle(true);
  } else {
    image_->ShowCircle(false);
  }
}

// The agent is a local object that dies on return, so the view must not keep this pointer beyond
// the call; Clone gives an agent that can be owned.
void CropPanel::ShowImage(const SourceImage& image, bool fit) {
  const velquin::vqImageDescriptImp agent(image);
  image_->SetImageAgent(&agent, fit);
  ShowCircleOf(image);
  image_->Refresh();
}

// For a reload current_index_ must already name the wanted photo and lie below the enabled count,
// since only the pass that reaches it selects and shows a photo. With index 2 and five photos, the
// third pass does so and the other passes just add thumbnails.
void CropPanel::RefreshImageList(bool reload) {
  navigator_->Clear();
  navigator_->Refresh();
  if (!reload) {
    // Fit mode; the view keeps its photo for the next visit.
    image_->ZoomToFit();
    return;
  }
  vqGetEnableCountEvent count;
  SendToSelf(count);
  for (int i = 0; i < count.Count; ++i) {
    const SourceImage image = EnabledImage(i);
    navigator_->AddImage(StripPicture(image));
    if (i != current_index_) continue;
    // Checked after the thumbnail was added, so that SetSelection is not given a position the
    // strip does not hold.
    if (navigator_->GetSelection() != i &&
        i < static_cast<int>(navigator_->GetImages().size())) {
      navigator_->SetSelection(i);
    }
    navigator_->Refresh();
    ShowImage(image, true);
  }
}

// Follows the strip's selection, not current_index_. On an empty strip the record is empty and the
// circle is hidden.
void CropPanel::RefreshCircle() {
  ShowCircleOf(EnabledImage(navigator_->GetSelection()));
  image_->Refresh();
}

// Posted, not processed, so receivers run from the event loop after the current handler has
// returned. The index is passed on unchecked and can be -1 when StepImage runs on an empty strip.
void CropPanel::SelectImage(int index) {
  current_index_ = index;
  wxCommandEvent selected(vqEVT_CROP_IMAGE_SELECTED, GetId());
  selected.SetEventObject(this);
  selected.SetInt(index);
  wxPostEvent(GetEventHandler(), selected);
}

void CropPanel::SetCircle(const wxPoint& centre, int radius) {
  image_->SetCircle(centre.x, centre.y, radius);
}

void CropPanel::SetDragMode(int mode) {
  image_->SetEditMode(mode);
  image_->Refresh();
}

void CropPanel::SetBrush(int size, int type) { image_->SetBrush(size, type); }

void CropPanel::ZoomToFit() { image_->ZoomToFit(); }
void CropPanel::ZoomIn() { image_->ZoomIn(); }
void CropPanel::ZoomOut() { image_->ZoomOut(); }
void CropPanel::SetZoomPercent(int percent) { image_->SetZoomPercent(percent); }
bool CropPanel::GetZoomPercent(int& percent) const { return image_->GetZoomPercent(percent); }

// The new photo is put in the view before vqCurrentCenterRadiusEvent goes out, because that event
// is handled synchronously and GetCurrentIndex already gives the new selection by then.
// current_index_ follows only in SelectImage.
void CropPanel::OnNavigatorSelect(wxCommandEvent&) {
  const int selection = navigator_->GetSelection();
  if (selection == -1) return;
  ShowImage(EnabledImage(selection), false);
  vqCurrentCenterRadiusEvent current;
  SendToSelf(current);
  SelectImage(selection);
}

void CropPanel::OnImageZoom(W::vqZoomEvent& event) {
  vqCropPanelZoomEvent zoom;
  zoom.Zoom = Truncate(event.GetZoom());
  SendToSelf(zoom);
}

// The record is not written here; the circle travels in the event, truncated towards zero, so a
// centre at -0.6 is sent as 0. The apply choice belongs to another panel and is asked anew for
// each report.
void CropPanel::OnCircleChanged(W::vqCircleChangeEvent& event) {
  vqGetCenterApplyEvent apply;
  SendToSelf(apply);
  vqModCenterRadiusEvent circle;
  circle.ApplyToAll = apply.Apply;
  circle.EnabledIndex = navigator_->GetSelection();
  circle.Center_X = Truncate(event.GetCenterX());
  circle.Center_Y = Truncate(event.GetCenterY());
  circle.Radius = Truncate(event.GetRadius());
  circle.Changed = event.GetExtraLong() == 0;
  SendToSelf(circle);
}

void CropPanel::OnMaskPainted(W::vqICMaskChangedEvent&) { SendMaskChanged(); }

void CropPanel::SendMaskChanged() {
  vqMaskChangedEvent changed;
  SendToSelf(changed);
}

// Handled without Skip, so the event ends here and does not climb to the parent windows.
void CropPanel::OnContextMenu(wxContextMenuEvent&) {}

void CropPanel::OnKeyDown(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_PAGEUP) {
    StepImage(false);
  } else if (event.GetKeyCode() == WXK_PAGEDOWN) {
    StepImage(true);
  }
  // Skipped for the page keys too, so the focused child still gets its own handling. The panel's
  // table entry does not see a child's key, so one press steps once.
  event.Skip();
}

void CropPanel::OnPreviousImage(wxCommandEvent&) { StepImage(false); }
void CropPanel::OnNextImage(wxCommandEvent&) { StepImage(true); }

void CropPanel::StepImage(bool next) {
  if (next) {
    navigator_->ScrollNext(1);
  } else {
    navigator_->ScrollPrevious(1);
  }
  // The strip moves its selection when its slide ends and reports it then.
  SelectImage(navigator_->GetSelection());
}

void CropPanel::Unmask() {
  const SourceImage image = EnabledImage(navigator_->GetSelection());
  bool removed = false;
  if (!image.FileName.empty()) {
    // One lock spans the test and the removal, so no other holder of the image mutex can change
    // the mask in between. It is released before SendMaskChanged, whose handlers run
    // synchronously.
    ScopedImageLock lock;
    removed = image.HasMask();
    if (removed) image.ClearMask();
  }
  // The view's copy of the mask is dropped before the change is reported, so handlers that redraw
  // do not meet the old one.
  image_->ReleaseMaskCopy();
  if (removed) SendMaskChanged();
}

void CropPanel::ExportMask() {
  const SourceImage image = EnabledImage(navigator_->GetSelection());
  const wxImage mask = image.FileName.empty() ? wxImage() : image.GetMaskedImage();
  if (!mask.IsOk()) {
    velquin::ShowPanelMessage(_("There is no valid mask image"));
    return;
  }
  EnsurePngHandler();
  wxString name = "mask.png";
  for (;;) {
    const wxString path = velquin::UiPrompts::Get().SelectSaveFile(
        this, _("Export mask image"), name, _("mask file (*.png)|*.png"));
    if (path.empty()) return;
    // The type exception is caught inside the loop, so the prompt returns with the name taken from
    // the refused path. Any other exception ends the export.
    try {
      if (!velquin::HasPngExtension(path)) {
        name = velquin::WithoutExtension(path);
        throw MaskImageTypeException();
      }
      bool saved = false;
      {
        // Lives only around SaveFile, so logging is back on before the message is shown.
        wxLogNull quiet;  // the failure is told below
        saved = mask.SaveFile(path, wxBITMAP_TYPE_PNG);
      }
      if (saved) return;
      velquin::ShowPanelMessage(
          wxString::Format(_("The mask image cannot be saved as %s!"), path), wxICON_ERROR);
      name = path;
    } catch (const MaskImageTypeException&) {
      velquin::ShowPanelMessage(_("PNG image type only!"));
    } catch (...) {
      velquin::ShowPanelMessage(_("Unknown Error!Operation failure!"));
      return;
    }
  }
}

void CropPanel::ImportMask() {
  const SourceImage image = EnabledImage(navigator_->GetSelection());
  if (image.FileName.empty()) return;
  // Sizes are taken after orientation: a 6000 x 4000 photo turned by 90 degrees needs a 4000 x
  // 6000 mask.
  const int width = image.ShownWidth(), height = image.ShownHeight();
  EnsurePngHandler();
  for (;;) {
    int filter = 0;
    const wxString path = velquin::UiPrompts::Get().SelectFile(
        this, _("Import Mask Image"), wxEmptyString, _("mask image (*.png)|*.png"), filter);
    if (path.empty()) return;
    try {
      const velquin::MaskFileCheck check = velquin::CheckMaskFile(path.utf8_string(), width, height);
      if (check.verdict == velquin::MaskFileVerdict::kWrongSize) throw MaskImageSizeException();
      if (check.verdict == velquin::MaskFileVerdict::kUnreadable) {
        velquin::ShowPanelMessage(_("The mask image cannot be read:") + "\n" +
                                      wxString::FromUTF8(check.reason),
                                  wxICON_ERROR);
        continue;
      }
      wxImage picture;
      bool loaded = false;
      // Only a fitting file is decoded. A file without alpha arrives at the next branch with
      // `loaded` still false and gets its own message there. Comparing the size again catches a
      // file replaced between the check and the load.
      if (check.verdict == velquin::MaskFileVerdict::kFits) {
        wxLogNull quiet;  // the failure is told below
        loaded = picture.LoadFile(path, wxBITMAP_TYPE_PNG) && picture.GetWidth() == width &&
                 picture.GetHeight() == height;
      }
      if (!loaded) {
        velquin::ShowPanelMessage(check.verdict == velquin::MaskFileVerdict::kNoAlpha
                                      ? _("The mask image has no alpha channel!")
                                      : _("The mask image cannot be read!"),
                                  wxICON_ERROR);
        continue;
      }
      if (!picture.HasAlpha()) {
        velquin::ShowPanelMessage(_("The mask image has no alpha channel!"), wxICON_ERROR);
        continue;
      }
      // The picture has exactly the shown size, so pasting it at 0, 0 replaces the whole mask. As
      // in Unmask, the view's copy goes before the event.
      image.SetMask(picture, 0, 0);
      image_->ReleaseMaskCopy();
      SendMaskChanged();
      return;
    } catch (const MaskImageSizeException&) {
      velquin::ShowPanelMessage(_("The Size Of Mask Image Doesnt Fit!"));
    } catch (...) {
      velquin::ShowPanelMessage(_("Unknown Error!Operation failure!"));
      return;
    }
  }
}
