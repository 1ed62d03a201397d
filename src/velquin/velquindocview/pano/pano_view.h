#pragma once
// The panorama project's view in the main frame: the preview panel (mode 1) on a one-page
// notebook, the "Ceiling/ Floor" and "Pano EXIF" side panels, the project's "&Panorama" menu and
// its two conversion tools. It imports the project's panorama (command 7277: the panorama a
// stitch project handed over, else a file dialog, then the import job under a pulsing progress
// dialog), shows the import's, the conversions' and an opened project's preview, pastes the
// retouched floor face, and writes and reads the preview's edit file for the document. GUI
// thread only.
#include <memory>

#include <wx/docview.h>
#include <wx/image.h>

#include "threadpool/progressevent.h"
#include "velquin/app/language_subject.h"
#include "velquin/events/job_events.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"

class PanoramaImagePanel;
class wxTimer;
class wxTimerEvent;

namespace VQ::Widgets {
class vqProgressDialog;
}

namespace velquin {

class PanoViewWindows;

class PanoView : public wxView, public Observer {
 public:
  PanoView();
  ~PanoView() override;

  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC* dc) override;
  void OnUpdate(wxView* sender, wxObject* hint) override;
  void OnChangeFilename() override;
  bool OnClose(bool delete_window) override;
  void DynamicLang() override;

  // The unedited preview with plain rows; invalid without one.
  wxImage GetOrigPreview() const;
  // The preview after the panel's edit list.
  wxImage GetDisplayedPreview() const;
  bool SaveEditFile(const wxString& path) const;
  // A copy of the panel's edit list, for the conversion jobs.
  VeroDediSnapshot GetEditOperations() const;
  PanoramaImagePanel* GetPreviewPanel() const { return preview_; }
  PanoViewWindows* GetWindows() const { return windows_.get(); }
  bool HasProgressTimer() const { return timer_ != nullptr; }
  void UpdateSidePanels();

 private:
  void OnImportPanorama(wxCommandEvent& event);
  void OnLoadPanoOver(vqLoadPanoOverEvent& event);
  void OnOpenDocumentOver(vqOpenDocumentOverEvent& event);
  void OnConvSCOver(vqConvSCOverEvent& event);
  void OnConvSLOver(vqConvSLOverEvent& event);
  void OnConversionOver(vqConversionOverEvent& event, bool little_planet);
  void OnJobProgress(vqProgressEvent& event);
  void OnRefreshPreview(wxCommandEvent& event);
  void OnPanoramaSettingsApplied(wxCommandEvent& event);
  void OnTripodRemoved(wxCommandEvent& event);
  void OnShowProgress(vqShowProgressEvent& event);
  void OnProgressTimer(wxTimerEvent& event);
  void OnZoom(wxCommandEvent& event);
  void OnPreview(wxCommandEvent& event);
  void OnWorkSpaceChange(vqWorkSpaceChangeEvent& event);
  void OnCeilFloorChanged(wxCommandEvent& event);
  void OnSaveStitchPanoOver(vqSaveStitchPanoOverEvent& event);
  void OnPublishStitchPanoOver(vqPublishStitchPanoOverEvent& event);

  void StartImport(const wxString& path, int user_value);
  void ShowPreview(const wxImage& plain);
  void RefreshPreviewPanel();
  void CloseProgress();

  std::unique_ptr<PanoViewWindows> windows_;
  PanoramaImagePanel* preview_ = nullptr;
  VQ::Widgets::vqProgressDialog* progress_ = nullptr;
  wxTimer* timer_ = nullptr;
  bool follows_progress_ = true;

  wxDECLARE_DYNAMIC_CLASS(PanoView);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace velquin
