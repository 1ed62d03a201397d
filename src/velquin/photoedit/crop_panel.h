#pragma once
// CropPanel: the source images panel's view of one source photo for editing (workspace 1): a
// zoomable image view that draws the photo through a vqImageDescriptImp, with the fisheye
// circle of circular and drum fisheyes to drag and resize and a brush that paints the photo's
// mask, over a navigator strip of every enabled photo. It carries out the crop circle panel's
// mask commands: clearing the mask, exporting it to a PNG file and importing one.
//
// Photos are named by their index among the enabled photos. It holds no document: it reads
// with the enabled-photo queries and reports with events sent to itself (vqModCenterRadiusEvent
// while the circle is dragged, vqCurrentCenterRadiusEvent and a posted vqEVT_CROP_IMAGE_SELECTED
// when another photo is chosen, vqMaskChangedEvent when the mask changed, vqCropPanelZoomEvent);
// the stitch view and the source images panel call its operations. GUI thread only.
#include <wx/panel.h>

class wxContextMenuEvent;
class wxKeyEvent;
struct SourceImage;

namespace VQ::Widgets {
class vqImageCtrl;
class vqNavigatorCtrl;
class vqCircleChangeEvent;
class vqICMaskChangedEvent;
class vqZoomEvent;
}  // namespace VQ::Widgets

// The photo chosen in the crop view; the command's integer is its index among the enabled
// photos. Posted to the view itself, for the source images panel.
wxDECLARE_EVENT(vqEVT_CROP_IMAGE_SELECTED, wxCommandEvent);

class CropPanel : public wxPanel {
 public:
  CropPanel();
  explicit CropPanel(wxWindow* parent);

  bool Create(wxWindow* parent);

  // Empties the strip; with `reload` fills it with every enabled photo and shows the photo of
  // the current index, zoomed to fit; without, the view goes back to fit mode and keeps its
  // photo.
  void RefreshImageList(bool reload);
  // Sets or hides the circle of the navigator's photo anew from the document.
  void RefreshCircle();
  // The navigator's selection (-1 when the strip is empty).
  int GetCurrentIndex() const;
  // Without notification.
  void SetCurrentIndex(int index) { current_index_ = index; }
  // Sets the current index and posts vqEVT_CROP_IMAGE_SELECTED with it.
  void SelectImage(int index);
  void SetCircle(const wxPoint& centre, int radius);
  // The image view's edit mode: 0 none, 1 circle editing, 2 mask painting.
  void SetDragMode(int mode);
  void SetBrush(int size, int type);
  void ZoomToFit();
  void ZoomIn();
  void ZoomOut();
  void SetZoomPercent(int percent);
  // True in fit mode (`percent` untouched); else the zoom in whole percent and false.
  bool GetZoomPercent(int& percent) const;

  // The mask commands. Unmask deletes the photo's mask file; the export asks for a ".png" name
  // and writes the mask with its alpha; the import asks for a PNG with alpha of the photo's
  // shown size and makes it the mask. A refused name or file asks again; nothing is written
  // then. A changed mask is reported with vqMaskChangedEvent.
  void Unmask();
  void ExportMask();
  void ImportMask();

  VQ::Widgets::vqImageCtrl* GetImageCtrl() const { return image_; }
  VQ::Widgets::vqNavigatorCtrl* GetNavigator() const { return navigator_; }

  // Leave the checks of the import and the export; caught there.
  class MaskImageSizeException {};
  class MaskImageTypeException {};

 private:
  void Init();
  void CreateControls();
  void SendToSelf(wxEvent& event);
  // The enabled photo with that index; the empty record for -1 or none.
  SourceImage EnabledImage(int index);
  // The circle of a circular or drum fisheye shown; any other lens type's hidden.
  void ShowCircleOf(const SourceImage& image);
  void ShowImage(const SourceImage& image, bool fit);
  void SendMaskChanged();

  void OnNavigatorSelect(wxCommandEvent& event);
  void OnImageZoom(VQ::Widgets::vqZoomEvent& event);
  void OnCircleChanged(VQ::Widgets::vqCircleChangeEvent& event);
  void OnMaskPainted(VQ::Widgets::vqICMaskChangedEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnPreviousImage(wxCommandEvent& event);
  void OnNextImage(wxCommandEvent& event);
  void StepImage(bool next);

  VQ::Widgets::vqImageCtrl* image_;
  VQ::Widgets::vqNavigatorCtrl* navigator_;
  int current_index_;

  wxDECLARE_DYNAMIC_CLASS(CropPanel);
  wxDECLARE_EVENT_TABLE();
};
