#pragma once
// The panorama project's document: one imported finished panorama. Its pixels live in the raw
// cache file (Temp), its preview in the view's panel; the document keeps the description
// (source, size, type, depth, field of view, crop), the ceiling and floor patches, the GPS
// values and the source's Exif data, answers the panels' queries and changes, enables the
// project's commands and reads and writes the ".vqp" file.
//
// The cache file is held through a shared handle: it is deleted when the last holder (the
// document or a job that still reads it) lets go, and only files this process made are ever
// deleted. GUI thread only.
#include <memory>

#include <wx/docview.h>
#include <wx/image.h>

#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include "velquin/events/doc_events.h"
#include "velquin/velquindocview/common/doc_jobs.h"
#include "velquin/velquindocview/common/job_relay.h"
#include "velquin/events/job_events.h"
#include "velquin/production/core/pano_output_spec.h"

class wxUpdateUIEvent;

namespace velquin {

class PanoCreatorImportImp;

// A raw cache file this process made; the file goes with the object.
struct CeilFloorPatches;
class PanoCacheFile {
 public:
  explicit PanoCacheFile(const wxString& path) : path_(path) {}
  ~PanoCacheFile();
  PanoCacheFile(const PanoCacheFile&) = delete;
  PanoCacheFile& operator=(const PanoCacheFile&) = delete;
  const wxString& path() const { return path_; }

 private:
  wxString path_;
};

class PanoDocument : public wxDocument {
 public:
  PanoDocument();
  ~PanoDocument() override;

  // The library's new-document step, then the import command (7277) queued to the first view
  // and a fresh publish name.
  bool OnNewDocument() override;
  bool OnSaveModified() override;
  // Ends the project's jobs first: none may report to a view that is gone.
  bool OnCloseDocument() override;
  wxCommandProcessor* OnCreateCommandProcessor() override;
  bool DoSaveDocument(const wxString& file) override;
  bool DoOpenDocument(const wxString& file) override;
  // Save As through the application's file selector.
  bool SaveAs() override;

  // ---- The panorama's description (read by the view, the tests and the output commands) ----
  wxString Source;
  wxString Temp;
  int Width = 0, Height = 0, LastWidth = 0, LastHeight = 0;
  wxRect ClipRect;
  double HFov = 0.0;
  int Type = 0;  // 0 sphere, 1 cube strip, 2 cylindrical or other, 3 little planet
  int Bit = 0;
  Exiv2::ExifData SourceExif;
  wxImage CeilingImage, FloorImage;
  int CeilDegree = 0, FloorDegree = 0;
  bool PanoReady = false;
  int PreviewWidth = 0, PreviewHeight = 0;
  double Longitude = 0.0, Latitude = 0.0, NorthPan = 0.0;
  bool Skew = false;

  // The cache file's handle, for jobs that must keep it while they run.
  std::shared_ptr<PanoCacheFile> CacheHandle() const { return cache_; }
  // The jobs of this project (the import, the conversions), ended when it closes.
  DocumentJobs& Jobs() { return *jobs_; }

  // ---- Outputs ----
  // The output: type and size of the panorama; the crop is all of it, or for a
  // cylinder with `scale_crop` ClipRect scaled from the preview grid.
  PanoOutputSpec OutputSpec(bool scale_crop) const;
  // SourceExif corrected for the output (no viewing direction), and the source's XMP data with
  // the photo-sphere keys (empty for a little planet).
  Exiv2::ExifData BuildOutputExif() const;
  Exiv2::XmpData BuildGPanoXmp() const;
  void OnSavePano(wxCommandEvent& event);
  void OnPublishPano(wxCommandEvent& event);
  void OnSharePano(wxCommandEvent& event);

  void OnUpdateCommandUI(wxUpdateUIEvent& event);
  void OnGetPanoInfo(vqGetPanoInfoEvent& event);
  void OnLoadPanoOver(vqLoadPanoOverEvent& event);

 private:
  void OnDocumentModified(wxCommandEvent& event);
  void OnIsCubicPano(vqIsCubicPanoEvent& event);
  void OnGetPanoImage(vqGetPanoImageEvent& event);
  void OnGetLTImage(vqGetLTImageEvent& event);
  void OnUpdateImageStatusBar(vqUpdateImageStatusBarEvent& event);
  void OnSetPanoRect(vqSetPanoRectEvent& event);
  void OnGetCeilFloor(vqGetCeilFloorEvent& event);
  CeilFloorPatches Patches() const;
  void OnSetCeilFloor(vqSetCeilFloorEvent& event);
  void OnSetCeilFloorDegree(vqSetCeilFloorDegreeEvent& event);
  void OnGetGPSInfo(vqGetGPSInfoEvent& event);
  void OnSetGPSInfo(vqSetGPSInfoEvent& event);
  void OnConvertSphereCube(wxCommandEvent& event);
  void OnPanoramaSettings(wxCommandEvent& event);
  void OnRemoveTripod(wxCommandEvent& event);
  void OnConvertLittlePlanet(wxCommandEvent& event);
  void OnConvSCOver(vqConvSCOverEvent& event);
  void OnConvSLOver(vqConvSLOverEvent& event);
  // Takes a finished conversion's new preview and size.
  void TakeConversion(const vqConversionOverEvent& event, bool little_planet);
  // Sends the view the refresh that closes the preview's open edit tool.
  void RefreshPreview();
  void OnPreview(wxCommandEvent& event);

  void SetCache(const wxString& path);
  // The import creator of the current panorama; it and its clones hold the cache file.
  std::unique_ptr<PanoCreatorImportImp> MakeCreator() const;
  wxWindow* ViewFrame() const;

  std::shared_ptr<PanoCacheFile> cache_;
  std::shared_ptr<DocumentJobs> jobs_ = std::make_shared<DocumentJobs>();
  // The handler of the jobs that may outlive the project (saves); detached on close.
  std::shared_ptr<JobRelay> relay_ = JobRelay::Make();

  wxDECLARE_DYNAMIC_CLASS(PanoDocument);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace velquin
