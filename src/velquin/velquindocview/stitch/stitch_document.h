#pragma once
// The document of a stitch project: its data model (photos, match points, camera parameters),
// the panorama settings, the result of the last stitch, the ceiling and floor patches and the
// location. The document manager makes it with the stitch view; commands and every panel's
// queries and changes reach it through its event table before the view sees them.
//
// Jobs it queues (alignment, render, opening, saving the panorama) run on the pool and answer
// with events to the first view, which offers them to the document first. The alignment works
// on a copy of the data model that the document keeps alive and takes over when the job ends,
// so panels painting meanwhile never read a model being written. Closing the project cancels
// the document's jobs, resumes any that wait for the GUI, and waits for the running ones before
// the image pool is emptied.
//
// GUI thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <wx/docview.h>
#include <wx/image.h>
#include <wx/process.h>

#include "datamodel/data_model.h"
#include "datamodel/records.h"
#include "velquin/events/vq_events.h"

struct OptimizerParams;
struct PanoOutputSpec;
struct SavePanoParams;
struct VeroDediOperation;
class wxMenuEvent;

namespace VQ::ThreadPool {
class Job;
}

// The running external blender of a smart blend: remembers the waiting stitch job and posts
// vqSmartBlendOverEvent (success: exit status 0) to its handler when the program ends. The
// handler of that event deletes it. Detached (its handler gone), it deletes itself at the end.
class SmartBlenderProcess : public wxProcess {
 public:
  SmartBlenderProcess(VQ::ThreadPool::Job* job, wxEvtHandler* handler);
  void OnTerminate(int pid, int status) override;
  VQ::ThreadPool::Job* GetJob() const { return job_; }
  void DetachHandler() { handler_ = nullptr; }

 private:
  VQ::ThreadPool::Job* job_;
  wxEvtHandler* handler_;
};

namespace velquin {

class DocumentJobs;
struct CeilFloorPatches;
struct PanoOutputSpec;
class PanoCreatorStitchImp;
class SeamAdjustData;
class StitchPreviewSource;

class StitchDocument : public wxDocument {
 public:
  struct ClipRectInfo {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
  };
  struct PanoInfoRecord {
    ClipRectInfo ClipRect;
    double HFov = 360.0;
    int32_t Type = 0;
    int32_t CustomHeight = 0;
  };
  struct CurrentStitchParamRecord {
    std::vector<SourceImage> ImageList;
    std::vector<ImageParam> ParamList;
    std::vector<ShiftParam> ShiftParamList;
    ::CommParam CommParam;
  };
  struct CeilFloorInfoRecord {
    int32_t CeilDegree = 0, FloorDegree = 0;
  };
  struct GPSInfoRecord {
    double Longitude = 0, Latitude = 0, NorthPan = 0;
    bool Skew = false;
  };

  StitchDocument();
  ~StitchDocument() override;

  // The library's new-document step, the import command (7276) queued to the first view and
  // a fresh tour name in the publish settings.
  bool OnNewDocument() override;
  bool OnSaveModified() override;
  // Ends the document's jobs while the views, their events' receivers, still exist.
  bool OnCloseDocument() override;
  wxCommandProcessor* OnCreateCommandProcessor() override;
  // Crash-safe: the previous project stays as it was unless the new one is complete.
  bool DoSaveDocument(const wxString& file) override;
  // Posts the opening to the first view; the project is read in the background.
  bool DoOpenDocument(const wxString& file) override;
  // The base's Save As with the save-file chooser of the prompts in force.
  bool SaveAs() override;
  using wxDocument::OnOpenDocument;

  // Sizes (width, height) in pixels.
  wxSize GetPanoSize() const;
  wxSize GetBestSizeEnabled() const;
  wxSize GetBestSizeCurrent() const;
  wxSize GetMaxPanoSize() const;

  // The output metadata of the current panorama.
  Exiv2::ExifData BuildOutputExif() const;
  Exiv2::XmpData BuildGPanoXmp() const;

  // State, for the views and tests.
  const ::DataModel& GetDataModel() const { return data_model_; }
  ::DataModel& GetDataModel() { return data_model_; }
  bool IsPanoReady() const { return pano_ready_; }
  bool IsStitchedHere() const { return stitched_here_; }
  wxSize GetPreviewSize() const { return {preview_width_, preview_height_}; }
  const PanoInfoRecord& GetPanoInfo() const { return pano_info_; }
  const CurrentStitchParamRecord& GetCurrentStitchParam() const { return current_; }
  const CeilFloorInfoRecord& GetCeilFloorInfo() const { return ceil_floor_; }
  const GPSInfoRecord& GetGPSInfo() const { return gps_; }
  const wxImage& GetCeilingImage() const { return ceiling_image_; }
  const wxImage& GetFloorImage() const { return floor_image_; }

  // Where the document's jobs go: the process-wide pool, or, set by tests, a function that
  // takes them over (none again: the pool).
  using JobSink = std::function<void(std::unique_ptr<VQ::ThreadPool::Job>)>;
  static void SetJobSink(JobSink sink);
  // The output dialog of the save command: edits the record, true for "Save". Tests script it;
  // none: the real dialog.
  using OutputDialog = std::function<bool(wxWindow* parent, const wxString& caption,
                                          SavePanoParams& params)>;
  static void SetOutputDialog(OutputDialog dialog);
  // The preset name dialog of 6262 (edits the proposed path, true for "Save") and the preset
  // manager of 6264 (edits the import and export folders). Tests script them; none: the real
  // dialogs.
  using PresetNameDialog =
      std::function<bool(wxWindow* parent, const wxString& caption, wxString& path)>;
  static void SetPresetNameDialog(PresetNameDialog dialog);
  using PresetManager =
      std::function<void(wxWindow* parent, const wxString& caption, const wxString& folder,
                         wxString& import_folder, wxString& export_folder)>;
  static void SetPresetManager(PresetManager manager);

  // Stitching-parameter presets. Writing: the last stitch's parameters and the model's common
  // parameters, enciphered; true when written. Matching: the preset's lens type and photo
  // count are the enabled photos'. Applying stitches with the preset's parameters and reports
  // every failure itself.
  bool WritePresetFile(const wxString& path) const;
  bool IsPresetForProject(const wxString& path) const;
  void ApplyPresetFile(const wxString& path);
  // The file names of the presets in the preset folder that fit, in the folder's order: the
  // items of the "Stitch with Saved Parameters" submenu, ids from kFirstPresetItem.
  std::vector<wxString> FittingPresets() const;
  static constexpr int kFirstPresetItem = 6267;
  static constexpr int kLastPresetItem = 7267;

  // Seam adjustment. The render data lives from the request until the view has handled the
  // job's end (EndSeamAdjust, GUI thread); requests that come meanwhile wait their turn. The
  // view's close cancels and awaits a running adjustment (CancelSeamAdjust).
  void EndSeamAdjust();
  void CancelSeamAdjust();
  bool IsSeamAdjusting() const { return seam_adjust_render_data_ != nullptr; }
  const SeamAdjustData* GetSeamAdjustRenderData() const { return seam_adjust_render_data_.get(); }

 private:
  // Commands.
  void OnStitch(wxCommandEvent& event);
  void OnSavePano(wxCommandEvent& event);
  void OnQuickSaveCubic(wxCommandEvent& event);
  void OnPublishPano(wxCommandEvent& event);
  void OnSharePano(wxCommandEvent& event);
  // The external smart blend of a layered stitch, and the end of the blender.
  void OnSmartBlend(vqSmartBlendEvent& event);
  void OnSmartBlendOver(vqSmartBlendOverEvent& event);
  void DetachBlenders();
  void OnDoSeamAdjust(vqDoSeamAdjustEvent& event);
  // The job's end, on its executer: queues vqSeamAdjustOverEvent to `view`.
  void SeamAdjustFinishedCallback(int result, const wxString& message,
                                  bn_panostitch::common_gui::GLTextureImage& image,
                                  const vqDoSeamAdjustEvent::CompletionFunction& completion,
                                  wxEvtHandler* view);
  void OnPreview(wxCommandEvent& event);
  void OnUpdateSaveCommands(wxUpdateUIEvent& event);
  void OnUpdatePublishCommands(wxUpdateUIEvent& event);
  // Stitching-parameter presets.
  void OnSavePreset(wxCommandEvent& event);
  void OnPresetMenuOpen(wxMenuEvent& event);
  void OnApplyPresetMenu(wxCommandEvent& event);
  void OnManagePresets(wxCommandEvent& event);
  void OnDumpOptimizerParams(wxCommandEvent& event);
  // Lifecycle and results.
  void OnImageLoaded(vqImageLoadedEvent& event);
  void OnAddImageOver(vqAddImageOverEvent& event);
  void OnOpenDocument(vqOpenDocumentEvent& event);
  void OnOpenDocumentOver(vqOpenDocumentOverEvent& event);
  void OnOptimizeOver(vqOptimizeOverEvent& event);
  void OnStitchOver(vqStitchOverEvent& event);
  void OnPanoRemove(vqPanoRemoveEvent& event);
  // Queries.
  void OnGetCount(vqGetCountEvent& event);
  void OnGetImage(vqGetImageEvent& event);
  void OnGetEnableCount(vqGetEnableCountEvent& event);
  void OnGetEnableImage(vqGetEnableImageEvent& event);
  void OnGetImageInfo(vqGetImageInfoEvent& event);
  void OnGetMatchPoint(vqGetMatchPointEvent& event);
  void OnGetConnectInfo(vqGetConnectInfoEvent& event);
  void OnGetAdjacency(vqGetAdjacencyEvent& event);
  void OnGetGPSInfo(vqGetGPSInfoEvent& event);
  void OnGetPanoImage(vqGetPanoImageEvent& event);
  void OnGetCeilFloor(vqGetCeilFloorEvent& event);
  CeilFloorPatches Patches() const;
  // The little planets of the ceiling/floor panel, rendered from the stitched photos.
  void OnGetLTImage(vqGetLTImageEvent& event);
  void OnGetPanoInfo(vqGetPanoInfoEvent& event);
  void OnIsCubicPano(vqIsCubicPanoEvent& event);
  void OnEstimatePoint(vqEstimatePointEvent& event);
  void OnUpdateImageStatusBar(vqUpdateImageStatusBarEvent& event);
  // Changes.
  void OnSetPanoRect(vqSetPanoRectEvent& event);
  void OnSetGPSInfo(vqSetGPSInfoEvent& event);
  void OnDelMatchPoint(vqDelMatchPointEvent& event);
  void OnAddMatchPoint(vqAddMatchPointEvent& event);
  void OnModMatchPoint(vqModMatchPointEvent& event);
  void OnMaskChanged(vqMaskChangedEvent& event);
  void OnDocumentModified(wxCommandEvent& event);
  void OnSetCeilFloor(vqSetCeilFloorEvent& event);
  void OnSetCeilFloorDegree(vqSetCeilFloorDegreeEvent& event);
  void OnModCenterRadius(vqModCenterRadiusEvent& event);
  void OnSortImage(vqSortImageEvent& event);
  void OnEnableImage(vqEnableImageEvent& event);
  void OnSetShiftImage(vqSetShiftImageEvent& event);
  void OnDelImage(vqDelImageEvent& event);
  void OnCCWImage(vqCCWImageEvent& event);
  void OnCWImage(vqCWImageEvent& event);
  void OnSetImageHFov(vqSetImageHFovEvent& event);
  void OnSetImageVFov(vqSetImageVFovEvent& event);
  void OnCalImageInfo(vqCalImageInfoEvent& event);
  void OnSetImageInfo(vqSetImageInfoEvent& event);
  void OnSetPanoType(vqSetPanoTypeEvent& event);
  void OnCustomPanoHeight(vqCustomPanoHeightEvent& event);

  // The stitch command's two phases.
  void QueueAlignment(const std::vector<SourceImage>& enabled);
  void QueueRender();
  void AddJob(std::unique_ptr<VQ::ThreadPool::Job> job);
  // The first view's frame (dialog parent), the first view as event target and as preview.
  wxWindow* ViewFrame() const;
  wxEvtHandler* FirstView() const;
  StitchPreviewSource* Preview() const;
  // The command's message box with the application title.
  void ShowError(const wxString& text) const;
  // Tells the user which photos an opened project lacks and that a save drops them.
  void ReportLeftOutPhotos(const wxString& project, const std::vector<std::string>& photos) const;
  // The save commands' Exif data with the resolution truncated to a whole number, and their
  // job (progress event, creator from the last stitch, ceiling and floor patches).
  Exiv2::ExifData OutputExifAt(double resolution) const;
  void QueueSaveJob(const PanoOutputSpec& spec, const Exiv2::ExifData& exif,
                    const Exiv2::XmpData& xmp, const wxString& path, const wxString& compression,
                    float resolution, int bit_depth, int after_save, bool convert_to_cube,
                    bool open_folder);
  // GetPanoSize's width rule for a height.
  int PanoWidthFor(int height) const;
  // The whole output of the document's type at `size`: the little-planet setting, the crop
  // all of it, no fitting.
  PanoOutputSpec WholeOutput(const wxSize& size) const;
  // Runs an output command: a standard exception's translated text or the unknown-error text
  // in the message box, nothing else done.
  void RunOutputCommand(const std::function<void()>& body) const;
  // What the output commands render: the whole output at GetPanoSize, or for a cylinder
  // with `scale_clip` the ClipRect scaled from the preview to the output.
  PanoOutputSpec OutputSpec(bool scale_clip) const;
  // The output commands' creator: the last stitch's photos and parameters, the GPU devices
  // when preferred, the preview's edit list.
  PanoCreatorStitchImp MakeCreator() const;

  ::DataModel data_model_;
  bool pano_ready_ = false;
  int32_t preview_width_ = 0, preview_height_ = 0;
  bool stitched_here_ = false;
  PanoInfoRecord pano_info_;
  CurrentStitchParamRecord current_;
  wxImage ceiling_image_, floor_image_;
  CeilFloorInfoRecord ceil_floor_;
  GPSInfoRecord gps_;
  // The copy the running alignment works on; the model takes it over when the job ends.
  std::unique_ptr<::DataModel> aligning_;
  // Earlier copies, kept until the document goes: their jobs may still be returning.
  std::vector<std::unique_ptr<::DataModel>> retired_;
  std::shared_ptr<DocumentJobs> jobs_;
  // Blenders still running; detached when the document closes, so that a late end reaches no
  // deleted document.
  std::vector<SmartBlenderProcess*> blenders_;
  std::unique_ptr<SeamAdjustData> seam_adjust_render_data_;
  std::shared_ptr<DocumentJobs> seam_jobs_;
  std::vector<std::unique_ptr<vqDoSeamAdjustEvent>> waiting_seam_requests_;

  wxDECLARE_DYNAMIC_CLASS(StitchDocument);
  wxDECLARE_EVENT_TABLE();
};

// The bit depth a panorama of these photos is made with: their smallest depth when it is 8, 16
// or 32, else 8.
int PanoBitDepth(const std::vector<SourceImage>& images);


// Status text 4 of a crop: "HFOV:%d deg. VFOV:%d deg.", the rectangle's angles on a
// cylinder whose circumference spans `hfov` over `preview_width` (0 for a width of 0).
wxString CropAngleStatus(int clip_width, int clip_height, int preview_width, double hfov);

// The optimiser parameter dump "simple_opt_param.txt" of a parameter set and the preview's
// edits (their rotation matrices); "" when a per-photo list of the set is empty.
wxString OptimizerDumpText(const OptimizerParams& params,
                           const std::vector<VeroDediOperation>& edits);

// The blender's argument vector: the program, "-o", the output, each layer, then the parameter
// setting split by shell rules (no shell runs it).
std::vector<wxString> SmartBlenderArguments(const wxString& program, const wxString& output,
                                            const wxArrayString& layers,
                                            const wxString& parameters);
// Lets the job waiting for the blend go on, cancelled first when `failed`.
void ReleaseBlendJob(VQ::ThreadPool::Job* job, bool failed);

}  // namespace velquin
