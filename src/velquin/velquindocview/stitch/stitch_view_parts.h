#pragma once
// What the stitch view works on: its windows in the main frame (the splitter with the
// two-page notebook and the five folds, the "&Panorama" menu and the Stitch tool), the one
// progress dialog and the frame itself. The view decides; the parts only carry out, so the
// view's reactions can be followed against a recording stand-in without a display. GUI thread
// only.
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "velquin/verodedi/vero_dedi_snapshot.h"

class wxFrame;
class wxObject;

namespace velquin {

class StitchViewParts {
 public:
  // The windows that send the events the view checks.
  enum Sender { kSourceImages, kLensPanel, kCropCircle, kCropView, kCeilFloor, kPreview };
  // The five folds, top to bottom.
  enum Fold { kFoldLens, kFoldCropCircle, kFoldPanoType, kFoldCeilFloor, kFoldExif };
  static constexpr int kFoldCount = 5;

  virtual ~StitchViewParts() = default;

  // ---- The frame ----
  virtual void InstallMenuAndTool() = 0;
  // Removes the menu, the separator and the tool again; the frame's own tools stay.
  virtual void RemoveMenuAndTool() = 0;
  // Menu and tool texts in the current language.
  virtual void Relabel() = 0;
  virtual void EnableFrame(bool enable) = 0;
  // A message box captioned with the application's title, OK, centred, without parent.
  virtual void ShowMessage(const wxString& text) = 0;
  // Destroys every window of the view in the frame.
  virtual void DestroyWindows() = 0;

  // ---- The progress dialog ----
  // `style`: the progress dialog's style bits.
  virtual void ShowProgress(const wxString& title, const wxString& message, int style) = 0;
  virtual bool HasProgress() const = 0;
  // False when the user cancelled.
  virtual bool UpdateProgress(int percent, const wxString& message) = 0;
  virtual bool PulseProgress() = 0;
  virtual void CloseProgress() = 0;

  // ---- The notebook: 0 the source photos, 1 the panorama ----
  virtual int GetPage() const = 0;
  virtual void SelectPage(int page) = 0;

  // ---- The source-images panel ----
  virtual int SourceWorkspace() const = 0;
  virtual void ShowThumbnails(bool refresh) = 0;
  virtual void RefreshWorkspace() = 0;
  virtual void RefreshCurrentView() = 0;
  virtual void UpdateImageStatus() = 0;
  virtual void ZoomSource(int command) = 0;
  // The refreshes after a change; each throws its error outside the thumbnails.
  virtual void AddImage(const wxString& path) = 0;
  virtual void DeleteImages(const std::vector<int32_t>& indices) = 0;
  virtual void RotateImages(const std::vector<int32_t>& indices) = 0;
  virtual void EnableImages(const std::vector<int32_t>& indices) = 0;
  virtual void SetShiftImages(const std::vector<int32_t>& indices) = 0;
  virtual void SortImages() = 0;
  // The quarter turn of the thumbnails' selection (commands 7270, 7271).
  virtual void RotateSelection(bool clockwise) = 0;

  // ---- The crop view inside the source-images panel ----
  virtual void SetCropDragMode(int mode) = 0;
  virtual void SetCropBrush(int size, int type) = 0;
  virtual void CropMaskAction(int action) = 0;
  virtual void SetCropCircle(int x, int y, int radius) = 0;
  virtual int CropSelection() const = 0;

  // ---- The preview panel ----
  virtual int PreviewWorkspace() const = 0;
  virtual void SwitchPreview(int workspace, bool refresh) = 0;
  // The preview's five refresh steps: layout, panorama, flat view, patches, status bar.
  virtual void RefreshPreview() = 0;
  virtual void UpdatePreviewStatus() = 0;
  virtual void ZoomPreview(int command) = 0;
  // The stitched panorama (an invalid image empties the preview).
  virtual void SetPanorama(const wxImage& image) = 0;
  virtual bool LoadEdits(const wxString& path) = 0;
  virtual bool SaveEdits(const wxString& path) = 0;
  virtual wxImage UneditedPanorama() const = 0;
  // The panorama as shown, its edit list applied.
  virtual wxImage DisplayedPanorama() const = 0;
  // The edit list with its own copies of what its records point to.
  virtual VeroDediSnapshot EditOperations() const = 0;
  // -1 no edit tool open, else its index.
  virtual int ActiveTool() const = 0;
  virtual void CloseTool(int index) = 0;

  // ---- The side panels ----
  virtual void RefreshLensPanel() = 0;
  virtual void RefreshCropCirclePanel() = 0;
  virtual void SetCropCirclePanel(int x, int y, int radius) = 0;
  virtual bool CropCircleAppliesToAll() const = 0;
  virtual void RefreshPanoTypePanel() = 0;
  virtual void SetFold(Fold fold, bool expand, bool enable, bool refresh) = 0;

  virtual bool IsSender(Sender sender, const wxObject* object) const = 0;
};

}  // namespace velquin
