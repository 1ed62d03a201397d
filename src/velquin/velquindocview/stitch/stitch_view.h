#pragma once
// The stitch project's view. It owns the main frame's working area while the project is open
// (a splitter with the source photos and the panorama on a two-page notebook, five side panels
// in folds), adds the "&Panorama" menu at position 1 and the Stitch tool at position 3, starts
// the photo import and the RAW decoding, shows the one progress dialog of every job of the
// project and reacts to the jobs' completion events and to the panels' changes after the
// document has applied them. Consistency errors leave its handlers as std::runtime_error for
// the application's main-loop handler, never while a job still waits for the view.
// GUI thread only.
#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/docview.h>
#include <wx/timer.h>

#include "velquin/app/language_subject.h"
#include "velquin/velquindocview/stitch/stitch_preview_source.h"
#include "velquin/velquindocview/stitch/stitch_view_parts.h"

class vqAddImageOverEvent;
class vqCropPanelBrushTypeEvent;
class vqCropPanelDragModeEvent;
class vqCropPanelMaskEvent;
class vqCurrentCenterRadiusEvent;
class vqGetCenterApplyEvent;
class vqGetCropPanelSelectEvent;
class vqImageLoadedEvent;
class vqModCenterRadiusEvent;
class vqOpenDocumentOverEvent;
class vqOptimizeOverEvent;
class vqPanoRemoveEvent;
class vqProgressEvent;
class vqRawDecodedOverEvent;
class vqSaveStitchPanoOverEvent;
class vqSeamAdjustOverEvent;
class vqPublishStitchPanoOverEvent;
class vqSetImageHFovEvent;
class vqShowProgressEvent;
class vqSingleRawDecodedEvent;
class vqStitchOverEvent;
class vqUpdateImageStatusBarEvent;
class vqWorkSpaceChangeEvent;
class wxAuiNotebookEvent;
class wxFrame;
class wxUpdateUIEvent;

namespace velquin {

// Asks for the writable folder of a RAW selection's decoded files, starting at the folder of
// `first_raw_path`, and makes its new numbered sub-folder there: true with `folder` set to it.
// False when the user declined or the sub-folder cannot be made (told in a message box).
bool ChooseRawIntermediateFolder(const wxString& first_raw_path, wxString& folder);

// Photos dropped on the main frame or the thumbnails: imported by the active stitch view as
// a choice in the photo dialog would be (true), or kept for the next new stitch project's
// import (false: the caller creates the project).
bool ImportDroppedPhotos(wxDocManager* manager, const wxArrayString& paths);

class StitchView : public wxView, public Observer, public StitchPreviewSource {
 public:
  using PartsFactory = std::function<std::unique_ptr<StitchViewParts>(StitchView& view,
                                                                       wxFrame* frame)>;

  StitchView();
  ~StitchView() override;

  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC* dc) override;
  void OnUpdate(wxView* sender, wxObject* hint) override;
  void OnChangeFilename() override;
  bool OnClose(bool delete_window) override;
  void DynamicLang() override;

  // StitchPreviewSource.
  wxImage GetUneditedPanorama() const override;
  wxImage GetDisplayedPanorama() const override;
  bool SaveVeroDediFile(const wxString& path) override;
  VeroDediSnapshot GetEditOperations() const override;

  // The import of chosen or dropped photos: sorted by file name, routed by the first one
  // (RAW files are decoded first), with the progress dialog.
  void ImportFiles(wxArrayString paths);
  void CloseProgress();
  void UpdateSidePanels();

  StitchViewParts* GetParts() const { return parts_.get(); }
  bool HasProgressTimer() const { return timer_ != nullptr; }
  bool FollowsProgress() const { return follows_progress_; }

  // Photos for the next import command in place of the photo dialog (photos dropped on the
  // frame before a stitch project was open).
  static void SetPendingImport(const wxArrayString& paths);

  // Replaces how OnCreate makes the view's parts (tests); null restores the real windows.
  static void SetPartsFactory(PartsFactory factory);

 private:
  void OnOpenImages(wxCommandEvent& event);
  void OnZoom(wxCommandEvent& event);
  void OnPreview(wxCommandEvent& event);
  void OnRotateCW(wxCommandEvent& event);
  void OnRotateCCW(wxCommandEvent& event);
  void OnProgressTimer(wxTimerEvent& event);
  void OnCropPanelDragMode(vqCropPanelDragModeEvent& event);
  void OnCropPanelBrushType(vqCropPanelBrushTypeEvent& event);
  void OnCropPanelMask(vqCropPanelMaskEvent& event);
  void OnCurrentCenterRadius(vqCurrentCenterRadiusEvent& event);
  void OnJobProgress(vqProgressEvent& event);
  void OnImageLoaded(vqImageLoadedEvent& event);
  void OnShowProgress(vqShowProgressEvent& event);
  void OnAddImageOver(vqAddImageOverEvent& event);
  void OnOptimizeOver(vqOptimizeOverEvent& event);
  void OnStitchOver(vqStitchOverEvent& event);
  void OnModCenterRadius(vqModCenterRadiusEvent& event);
  void OnWorkSpaceChange(vqWorkSpaceChangeEvent& event);
  void OnRefreshPreview(wxCommandEvent& event);
  void OnGetCenterApply(vqGetCenterApplyEvent& event);
  void OnGetCropPanelSelect(vqGetCropPanelSelectEvent& event);
  void OnSortImage(wxCommandEvent& event);
  void OnEnableImage(wxCommandEvent& event);
  void OnSetShiftImage(wxCommandEvent& event);
  void OnDelImage(wxCommandEvent& event);
  void OnCCWImage(wxCommandEvent& event);
  void OnCWImage(wxCommandEvent& event);
  void OnSetImageHFov(vqSetImageHFovEvent& event);
  void OnSetImageVFov(wxCommandEvent& event);
  void OnImageInfoChanged(wxCommandEvent& event);
  void OnSetPanoType(wxCommandEvent& event);
  void OnCustomPanoHeight(wxCommandEvent& event);
  void OnPanoRemove(vqPanoRemoveEvent& event);
  void OnSingleRawDecoded(vqSingleRawDecodedEvent& event);
  void OnRawDecodedOver(vqRawDecodedOverEvent& event);
  void OnCeilFloorChanged(wxCommandEvent& event);
  void OnOpenDocumentOver(vqOpenDocumentOverEvent& event);
  void OnSaveStitchPanoOver(vqSaveStitchPanoOverEvent& event);
  void OnSeamAdjustOver(vqSeamAdjustOverEvent& event);
  void OnPublishStitchPanoOver(vqPublishStitchPanoOverEvent& event);
  void OnUpdateImageStatusBar(vqUpdateImageStatusBarEvent& event);
  void OnUpdatePanoramaCommand(wxUpdateUIEvent& event);
  void OnNotebookPageChanged(wxAuiNotebookEvent& event);
  void OnUpdateThumbnailCommand(wxUpdateUIEvent& event);

  // Shows the progress dialog through the view's own event, as every job's starter does.
  void SendShowProgress(const wxString& message, bool can_cancel, bool follows_progress);
  // The thumbnails again after a failed alignment or a dropped panorama.
  void BackToThumbnails();
  // The common head of the image-list changes: the sender check, then the lens refresh
  // (before the panel checks its workspace).
  void CheckListChange(const wxEvent& event, const char* sender_error);
  void EndJob();

  std::unique_ptr<StitchViewParts> parts_;
  wxTimer* timer_ = nullptr;
  bool follows_progress_ = true;
  static PartsFactory factory_;
  static wxArrayString pending_import_;

  wxDECLARE_DYNAMIC_CLASS(StitchView);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace velquin
