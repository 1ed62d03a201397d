#pragma once
// The panorama project's view in the main frame: the preview panel (mode 1) and the project's
// "&Panorama" menu. It imports the project's panorama (command 7277: file dialog, then the
// import job under a pulsing progress dialog), shows the import's and an opened project's
// preview, and writes and reads the preview's edit file for the document. GUI thread only.
#include <wx/docview.h>
#include <wx/image.h>

#include "threadpool/progressevent.h"
#include "velquin/events/job_events.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"

class PanoramaImagePanel;
class wxMenu;
class wxTimer;
class wxTimerEvent;

namespace VQ::Widgets {
class vqProgressDialog;
}

namespace velquin {

class PanoView : public wxView {
 public:
  PanoView() = default;
  ~PanoView() override;

  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC* dc) override;
  void OnUpdate(wxView* sender, wxObject* hint) override;
  bool OnClose(bool delete_window) override;

  // The unedited preview with plain rows; invalid without one.
  wxImage GetOrigPreview() const;
  // The preview after the panel's edit list.
  wxImage GetDisplayedPreview() const;
  bool SaveEditFile(const wxString& path) const;
  // A copy of the panel's edit list, for the conversion jobs.
  VeroDediSnapshot GetEditOperations() const;
  PanoramaImagePanel* GetPreviewPanel() const { return preview_; }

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
  void OnSaveStitchPanoOver(vqSaveStitchPanoOverEvent& event);
  void OnPublishStitchPanoOver(vqPublishStitchPanoOverEvent& event);

  void StartImport(const wxString& path, int user_value);
  void ShowPreview(const wxImage& plain);
  void RefreshPreviewPanel();
  void CloseProgress();
  void InstallMenu();
  void RemoveMenu();

  PanoramaImagePanel* preview_ = nullptr;
  wxMenu* menu_ = nullptr;
  VQ::Widgets::vqProgressDialog* progress_ = nullptr;
  wxTimer* timer_ = nullptr;
  bool follows_progress_ = true;

  wxDECLARE_DYNAMIC_CLASS(PanoView);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace velquin
