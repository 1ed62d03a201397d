// The stitch project's document: members and lifetime, the framework's operations, the event
// table, and the handlers of imported photos, opened projects and stitched results.
#include "velquin/velquindocview/stitch/stitch_document.h"

#include <wx/app.h>
#include <wx/cmdproc.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <exception>
#include <stdexcept>

#include "datamodel/image_mutex.h"
#include "datamodel/image_pool.h"
#include "threadpool/threadpool.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/optimize/optimizer_params.h"
#include "velquin/optimizejob/optimize_job.h"
#include "velquin/panometa/pano_metadata.h"
#include "velquin/production/cube/pano_sizes.h"
#include "velquin/seamadjust/seam_adjust_data.h"
#include "velquin/stitchproject/open_document_job.h"
#include "velquin/stitchproject/project_file.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "velquin/velquindocview/common/document_steps.h"
#include "velquin/velquindocview/common/doc_helpers.h"
#include "velquin/velquindocview/common/doc_jobs.h"
#include "velquin/velquindocview/common/image_info.h"
#include "velquin/velquindocview/common/load_image_job.h"
#include "velquin/velquindocview/stitch/stitch_preview_source.h"

namespace velquin {
namespace {

// These ids all lie below kFirstPresetItem (6267), so the EVT_MENU_RANGE entry of the event table,
// which covers 6267 to 7267, cannot take one of these commands for a preset item. A new id has to
// stay out of that range too.
constexpr int kCmdStitch = 6265;
constexpr int kCmdSavePano = 6258;
constexpr int kCmdPublishPano = 6259;
constexpr int kCmdSharePano = 6003;
constexpr int kCmdSavePreset = 6262;
constexpr int kCmdManagePresets = 6264;
constexpr int kCmdDumpOptimizerParams = 6263;
constexpr int kCmdPreview = 6257;

// One sink for the whole process, made on the first call. The reference lets SetJobSink replace it
// and AddJob test it; an empty function means that jobs go to the pool.
StitchDocument::JobSink& Sink() {
  static StitchDocument::JobSink sink;
  return sink;
}

// Returns an invalid image for an empty path, a missing file or a file that cannot be read, so
// callers test IsOk() instead of expecting an error.
wxImage LoadPatch(const wxString& path) {
  wxImage image;
  if (path.empty() || !wxFileName::FileExists(path)) return image;
  wxLogNull quiet;  // an unreadable patch is simply left out
  image.LoadFile(path, wxBITMAP_TYPE_ANY);
  return image;
}

// Exif orientation as the system codes it: 6 and 8 turn the other way.
int SystemOrientation(const SourceImage& photo) {
  // A record of "6" gives 8, "8" gives 6 and "3" stays 3. No Exif data, no such tag, text that is
  // not a number and values outside 1 to 8 all end as 1.
  if (photo.Exif.empty()) return 1;
  const ExifList exif = photo.Exif;  // a copy: the lookup adds nothing to the record
  const std::string text = exif.Text("Exif.Image.Orientation");
  long value = -1;
  if (!text.empty()) {
    try {
      // std::stol throws both for text without a number and for one too large for a long; the
      // common base catches both, and -1 then falls through to the default of 1.
      value = std::stol(text);
    } catch (const std::exception&) {
      value = -1;
    }
  }
  if (value == 6) return 8;
  if (value == 8) return 6;
  if ((value >= 1 && value <= 5) || value == 7) return static_cast<int>(value);
  return 1;
}

}  // namespace

// Lets the document manager make the document from its class information, which is why the class
// needs a constructor without arguments.
wxIMPLEMENT_DYNAMIC_CLASS(StitchDocument, wxDocument);

// The first view offers its events to this table before its own. A handler that calls Skip() lets
// the event go on to the view; one that does not ends it here. Whether a handler skips is
// therefore part of its contract with the view.
wxBEGIN_EVENT_TABLE(StitchDocument, wxDocument)
  EVT_MENU(kCmdStitch, StitchDocument::OnStitch)
  EVT_MENU(kCmdSavePano, StitchDocument::OnSavePano)
  EVT_MENU(kCmdRemoveTripod, StitchDocument::OnQuickSaveCubic)
  EVT_MENU(kCmdPublishPano, StitchDocument::OnPublishPano)
  EVT_MENU(kCmdSharePano, StitchDocument::OnSharePano)
  EVT_VQ_EVENT(vqEVT_SMART_BLEND, vqSmartBlendEvent, StitchDocument::OnSmartBlend)
  EVT_VQ_EVENT(vqEVT_SMART_BLEND_OVER, vqSmartBlendOverEvent, StitchDocument::OnSmartBlendOver)
  EVT_VQ_EVENT(vqEVT_DO_SEAM_ADJUST, vqDoSeamAdjustEvent, StitchDocument::OnDoSeamAdjust)
  EVT_MENU(kCmdPreview, StitchDocument::OnPreview)
  EVT_VQ_EVENT(vqEVT_IMAGE_LOADED, vqImageLoadedEvent, StitchDocument::OnImageLoaded)
  EVT_VQ_EVENT(vqEVT_GET_IMAGE_INFO, vqGetImageInfoEvent, StitchDocument::OnGetImageInfo)
  EVT_VQ_EVENT(vqEVT_ADD_IMAGE_OVER, vqAddImageOverEvent, StitchDocument::OnAddImageOver)
  EVT_VQ_EVENT(vqEVT_GET_PANO_IMAGE, vqGetPanoImageEvent, StitchDocument::OnGetPanoImage)
  EVT_VQ_EVENT(vqEVT_SET_PANO_RECT, vqSetPanoRectEvent, StitchDocument::OnSetPanoRect)
  EVT_VQ_EVENT(vqEVT_GET_CEIL_FLOOR, vqGetCeilFloorEvent, StitchDocument::OnGetCeilFloor)
  EVT_VQ_EVENT(vqEVT_SET_CEIL_FLOOR, vqSetCeilFloorEvent, StitchDocument::OnSetCeilFloor)
  EVT_VQ_EVENT(vqEVT_SET_CEIL_FLOOR_DEGREE, vqSetCeilFloorDegreeEvent,
               StitchDocument::OnSetCeilFloorDegree)
  EVT_VQ_EVENT(vqEVT_GET_LT_IMAGE, vqGetLTImageEvent, StitchDocument::OnGetLTImage)
  EVT_VQ_EVENT(vqEVT_GET_GPS_INFO, vqGetGPSInfoEvent, StitchDocument::OnGetGPSInfo)
  EVT_VQ_EVENT(vqEVT_SET_GPS_INFO, vqSetGPSInfoEvent, StitchDocument::OnSetGPSInfo)
  EVT_VQ_EVENT(vqEVT_GET_COUNT, vqGetCountEvent, StitchDocument::OnGetCount)
  EVT_VQ_EVENT(vqEVT_GET_IMAGE, vqGetImageEvent, StitchDocument::OnGetImage)
  EVT_VQ_EVENT(vqEVT_GET_ENABLE_COUNT, vqGetEnableCountEvent, StitchDocument::OnGetEnableCount)
  EVT_VQ_EVENT(vqEVT_GET_ENABLE_IMAGE, vqGetEnableImageEvent, StitchDocument::OnGetEnableImage)
  EVT_VQ_EVENT(vqEVT_GET_MATCH_POINT, vqGetMatchPointEvent, StitchDocument::OnGetMatchPoint)
  EVT_VQ_EVENT(vqEVT_GET_CONNECT_INFO, vqGetConnectInfoEvent, StitchDocument::OnGetConnectInfo)
  EVT_VQ_EVENT(vqEVT_GET_ADJACENCY, vqGetAdjacencyEvent, StitchDocument::OnGetAdjacency)
  EVT_VQ_EVENT(vqEVT_DEL_MATCH_POINT, vqDelMatchPointEvent, StitchDocument::OnDelMatchPoint)
  EVT_VQ_EVENT(vqEVT_ESTIMATE_POINT, vqEstimatePointEvent, StitchDocument::OnEstimatePoint)
  EVT_VQ_EVENT(vqEVT_ADD_MATCH_POINT, vqAddMatchPointEvent, StitchDocument::OnAddMatchPoint)
  EVT_VQ_EVENT(vqEVT_MOD_MATCH_POINT, vqModMatchPointEvent, StitchDocument::OnModMatchPoint)
  EVT_VQ_EVENT(vqEVT_MOD_CENTER_RADIUS, vqModCenterRadiusEvent, StitchDocument::OnModCenterRadius)
  EVT_VQ_EVENT(vqEVT_MASK_CHANGED, vqMaskChangedEvent, StitchDocument::OnMaskChanged)
  EVT_VQ_EVENT(vqEVT_SORT_IMAGE, vqSortImageEvent, StitchDocument::OnSortImage)
  EVT_VQ_EVENT(vqEVT_ENABLE_IMAGE, vqEnableImageEvent, StitchDocument::OnEnableImage)
  EVT_VQ_EVENT(vqEVT_SET_SHIFT_IMAGE, vqSetShiftImageEvent, StitchDocument::OnSetShiftImage)
  EVT_VQ_EVENT(vqEVT_DOCUMENT_MODIFIED, wxCommandEvent, StitchDocument::OnDocumentModified)
  EVT_VQ_EVENT(vqEVT_DEL_IMAGE, vqDelImageEvent, StitchDocument::OnDelImage)
  EVT_VQ_EVENT(vqEVT_CCW_IMAGE, vqCCWImageEvent, StitchDocument::OnCCWImage)
  EVT_VQ_EVENT(vqEVT_CW_IMAGE, vqCWImageEvent, StitchDocument::OnCWImage)
  EVT_VQ_EVENT(vqEVT_SET_IMAGE_H_FOV, vqSetImageHFovEvent, StitchDocument::OnSetImageHFov)
  EVT_VQ_EVENT(vqEVT_SET_IMAGE_V_FOV, vqSetImageVFovEvent, StitchDocument::OnSetImageVFov)
  EVT_VQ_EVENT(vqEVT_CAL_IMAGE_INFO, vqCalImageInfoEvent, StitchDocument::OnCalImageInfo)
  EVT_VQ_EVENT(vqEVT_SET_IMAGE_INFO, vqSetImageInfoEvent, StitchDocument::OnSetImageInfo)
  EVT_VQ_EVENT(vqEVT_SET_PANO_TYPE, vqSetPanoTypeEvent, StitchDocument::OnSetPanoType)
  EVT_VQ_EVENT(vqEVT_OPEN_DOCUMENT, vqOpenDocumentEvent, StitchDocument::OnOpenDocument)
  EVT_VQ_EVENT(vqEVT_OPEN_DOCUMENT_OVER, vqOpenDocumentOverEvent,
               StitchDocument::OnOpenDocumentOver)
  EVT_VQ_EVENT(vqEVT_CUSTOM_PANO_HEIGHT, vqCustomPanoHeightEvent,
               StitchDocument::OnCustomPanoHeight)
  EVT_VQ_EVENT(vqEVT_GET_PANO_INFO, vqGetPanoInfoEvent, StitchDocument::OnGetPanoInfo)
  EVT_VQ_EVENT(vqEVT_IS_CUBIC_PANO, vqIsCubicPanoEvent, StitchDocument::OnIsCubicPano)
  EVT_VQ_EVENT(vqEVT_STITCH_OVER, vqStitchOverEvent, StitchDocument::OnStitchOver)
  EVT_VQ_EVENT(vqEVT_PANO_REMOVE, vqPanoRemoveEvent, StitchDocument::OnPanoRemove)
  EVT_VQ_EVENT(vqEVT_UPDATE_IMAGE_STATUS_BAR, vqUpdateImageStatusBarEvent,
               StitchDocument::OnUpdateImageStatusBar)
  EVT_VQ_OPTIMIZE_OVER(wxID_ANY, StitchDocument::OnOptimizeOver)
  EVT_MENU(kCmdSavePreset, StitchDocument::OnSavePreset)
  EVT_MENU(kCmdManagePresets, StitchDocument::OnManagePresets)
  EVT_MENU(kCmdDumpOptimizerParams, StitchDocument::OnDumpOptimizerParams)
  EVT_MENU_RANGE(kFirstPresetItem, kLastPresetItem, StitchDocument::OnApplyPresetMenu)
  EVT_MENU_OPEN(StitchDocument::OnPresetMenuOpen)
  EVT_UPDATE_UI(kCmdSavePreset, StitchDocument::OnUpdateSaveCommands)
  EVT_UPDATE_UI(kCmdPublishPano, StitchDocument::OnUpdatePublishCommands)
  EVT_UPDATE_UI(kCmdSharePano, StitchDocument::OnUpdatePublishCommands)
  EVT_UPDATE_UI(kCmdSavePano, StitchDocument::OnUpdateSaveCommands)
wxEND_EVENT_TABLE()

StitchDocument::StitchDocument()
    : jobs_(std::make_shared<DocumentJobs>()), seam_jobs_(std::make_shared<DocumentJobs>()) {
  data_model_.SetWorkFolder((VelquinApp::GetTempDir() + "/").utf8_string());
  Configuration* config = Configuration::Instance();
  // The settings start as the previous document left them, since the destructor writes the type,
  // the height and both degrees back. A patch whose file has gone leaves an invalid image, while
  // its degree is still taken over.
  pano_info_.Type = config->PanoType;
  pano_info_.CustomHeight = config->CustomPanoHeight;
  ceiling_image_ = LoadPatch(config->LastCeilingFloor.Ceiling.Path);
  floor_image_ = LoadPatch(config->LastCeilingFloor.Floor.Path);
  ceil_floor_.CeilDegree = config->LastCeilingFloor.Ceiling.Degree;
  ceil_floor_.FloorDegree = config->LastCeilingFloor.Floor.Degree;
}

StitchDocument::~StitchDocument() {
  // No job may still use the pool's photos or a model of this document (closing has ended
  // them already; a document deleted without closing has not).
  DetachBlenders();
  seam_jobs_->Close();
  jobs_->Close();
  // What is written is the state at the end, whatever set it: after opening a project of type 1,
  // the next new document starts with type 1 as well.
  Configuration* config = Configuration::Instance();
  config->PanoType = pano_info_.Type;
  config->CustomPanoHeight = pano_info_.CustomHeight;
  config->LastCeilingFloor.Ceiling.Degree = ceil_floor_.CeilDegree;
  config->LastCeilingFloor.Floor.Degree = ceil_floor_.FloorDegree;
  // The pool is shared by the process, so it is emptied last, after both Close() calls have ended
  // the jobs that may read its photos.
  ImagePool::Instance()->Clear();
}

void StitchDocument::SetJobSink(JobSink sink) { Sink() = std::move(sink); }

// Takes the job over in either case: a sink receives the owning pointer, the pool a released one.
// The document must not touch the job afterwards.
void StitchDocument::AddJob(std::unique_ptr<VQ::ThreadPool::Job> job) {
  if (Sink()) {
    Sink()(std::move(job));
  } else {
    VQ::ThreadPool::ThreadPool::Instance()->AddJob(job.release());
  }
}

wxEvtHandler* StitchDocument::FirstView() const { return GetFirstView(); }

// Null when there is no view yet or no longer; the message boxes then get no parent window.
wxWindow* StitchDocument::ViewFrame() const {
  wxView* view = GetFirstView();
  return view ? view->GetFrame() : nullptr;
}

// Can be null even with a view present, so each use has to test it.
StitchPreviewSource* StitchDocument::Preview() const { return AsPreviewSource(GetFirstView()); }

void StitchDocument::ReportLeftOutPhotos(const wxString& project,
                                         const std::vector<std::string>& photos) const {
  if (photos.empty()) return;
  wxString names;
  // Every name brings its own line break in front, which is why the message has no space or break
  // before the second %s. Two photos give two lines below the sentence.
  for (const std::string& photo : photos) names += "\n" + wxString::FromUTF8(photo);
  UiPrompts::Get().ShowMessage(
      ViewFrame(),
      wxString::Format(_("These photos of the project %s were not found and were left out:%s\n\n"
                         "Saving the project now drops them from it for good. To keep them, "
                         "put them back and open the project again without saving."),
                       project, names),
      VelquinApp::GetAppTitle(), wxOK | wxICON_WARNING | wxCENTRE);
}

// Shows the text as it is; callers translate it first, as OnOpenDocumentOver does with the job's
// message.
void StitchDocument::ShowError(const wxString& text) const {
  UiPrompts::Get().ShowMessage(ViewFrame(), text, VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
}

bool StitchDocument::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  StartNewProject(*this, kCmdOpenImages);
  return true;
}

bool StitchDocument::OnSaveModified() { return AskToSaveModified(*this, ViewFrame()); }

bool StitchDocument::OnCloseDocument() {
  // The order matters: first the blenders lose their handler, so that a program ending late
  // reaches nobody, then the seam adjustment and the other jobs end, and only then does the
  // library close the document. The destructor calls jobs_->Close() once more, so Close() has to
  // bear a second call.
  DetachBlenders();
  CancelSeamAdjust();
  jobs_->Close();
  return wxDocument::OnCloseDocument();
}

wxCommandProcessor* StitchDocument::OnCreateCommandProcessor() {
  // Keeps at most five commands for undo; storing a sixth drops the oldest. The document owns the
  // processor and deletes it.
  return new wxCommandProcessor(5);
}

bool StitchDocument::SaveAs() { return SaveDocumentAs(*this, ViewFrame()); }

// True means only that the opening was requested. OnOpenDocument queues the reading job when the
// event arrives, and the members are filled in OnOpenDocumentOver, so until then the document
// still holds its former contents. A failure to read is reported there, not through this result.
bool StitchDocument::DoOpenDocument(const wxString& file) {
  if (wxView* view = GetFirstView()) view->QueueEvent(new vqOpenDocumentEvent(file));
  return true;
}

bool StitchDocument::DoSaveDocument(const wxString& file) {
  // ProcessEvent, unlike QueueEvent, returns after the handlers have run, so the preview has had
  // its refresh before its panorama is fetched below.
  wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
  refresh.SetEventObject(this);
  if (wxView* view = GetFirstView()) view->ProcessEvent(refresh);

  StitchProjectData data;
  // What is stored here is taken back field by field in OnOpenDocumentOver; a new project setting
  // needs a line in both places. There the preview image only supplies its size.
  data.Model = data_model_;
  data.HFov = pano_info_.HFov;
  data.Type = pano_info_.Type;
  data.CustomHeight = pano_info_.CustomHeight;
  data.ClipX = pano_info_.ClipRect.X;
  data.ClipY = pano_info_.ClipRect.Y;
  data.ClipWidth = pano_info_.ClipRect.Width;
  data.ClipHeight = pano_info_.ClipRect.Height;
  // The last stitch is saved beside the model because the two can differ: photos added or changed
  // since then are in the model, but not in the panorama that these lists describe.
  data.CurrentImages = current_.ImageList;
  data.CurrentParams = current_.ParamList;
  data.CurrentShifts = current_.ShiftParamList;
  data.CurrentComm = current_.CommParam;
  data.CeilDegree = ceil_floor_.CeilDegree;
  data.FloorDegree = ceil_floor_.FloorDegree;
  data.Longitude = gps_.Longitude;
  data.Latitude = gps_.Latitude;
  data.NorthPan = gps_.NorthPan;
  data.Skew = gps_.Skew;
  data.Ceiling = ceiling_image_;
  data.Floor = floor_image_;
  SaveHooks hooks;
  if (StitchPreviewSource* preview = Preview()) {
    data.Preview = preview->GetUneditedPanorama();
    // The hook holds a bare pointer into the first view, and the one below holds this document, so
    // neither may be kept beyond this save.
    hooks.write_edit_file = [preview](const wxString& path) {
      return preview->SaveVeroDediFile(path);
    };
  }
  hooks.confirm_replace = [this](const std::string& folder) {
    const wxString text = wxString::Format(
        _("The folder \"%s\" is in the way of the project's data folder. Replace it?"),
        wxString::FromUTF8(folder.c_str()));
    // Only an explicit Yes allows the replacement; No or a closed box counts as a refusal.
    return UiPrompts::Get().ShowMessage(ViewFrame(), text, VelquinApp::GetAppTitle(),
                                        wxYES_NO | wxICON_QUESTION) == wxYES;
  };
  std::string error;
  if (!SaveStitchProject(data, file.utf8_string(), VelquinApp::GetProductName(),
                         VelquinApp::GetVersionNum(), VelquinApp::GetBuildNum(), hooks, error)) {
    // With false returned, the library does not clear the modified flag, so the user is still
    // asked to save on closing.
    ShowSaveFailure(ViewFrame(), file, error);
    return false;
  }
  return true;
}

// ---- Sizes ----

wxSize StitchDocument::GetBestSizeEnabled() const {
  // Works from the photos enabled now, while GetBestSizeCurrent uses those of the last stitch.
  // Every failure, also an exception from the model or the calculation, ends as {0, 0}, which
  // callers take as "no recommendation".
  std::vector<SourceImage> images;
  try {
    data_model_.GetEnabledImages(images);
  } catch (const std::exception&) {
    return {0, 0};
  }
  if (images.empty()) return {0, 0};
  std::vector<ImageParam> params;
  for (const SourceImage& image : images) {
    ImageParam p;
    // The parameters are collected in the order of the photos, one for each. A photo without
    // parameters therefore ends the calculation instead of being passed over, which would shift
    // the rest of the list.
    if (data_model_.GetImageParam(image.FileName, p) != 1) return {0, 0};
    params.push_back(p);
  }
  int w = 0, h = 0;
  try {
    GetBestSize(images, params, data_model_.GetOptimizerParams(), pano_info_.Type, w, h);
  } catch (const std::exception&) {
    return {0, 0};
  }
  return {w, h};
}

wxSize StitchDocument::GetBestSizeCurrent() const {
  // The photos and their parameters come from the last stitch, but the type and the optimiser
  // parameters are the present ones, so a change of type changes the result without a new stitch.
  if (current_.ImageList.empty()) return {0, 0};
  int w = 0, h = 0;
  try {
    GetBestSize(current_.ImageList, current_.ParamList, data_model_.GetOptimizerParams(),
                pano_info_.Type, w, h);
  } catch (const std::exception&) {
    return {0, 0};
  }
  return {w, h};
}

// For a height of 1000, type 0 gives 2000, type 1 gives 6000 and type 3 gives 1000. Type 2 keeps
// the proportions of the recommended size: 3000 x 1200 gives 2500, with any fraction cut off. An
// unknown type gives -1, which GetPanoSize turns into {0, 0}.
int StitchDocument::PanoWidthFor(int height) const {
  switch (pano_info_.Type) {
    case 0: return 2 * height;
    case 1: return 6 * height;
    case 2: {
      const wxSize best = GetBestSizeCurrent();
      if (best.x <= 0 || best.y <= 0) return 0;  // no recommended size: no width
      // The cast to double comes before the division; in whole numbers 3000 / 1200 would be 2 and
      // the width 2000 instead of 2500.
      return static_cast<int>(static_cast<double>(best.x) / best.y * height);
    }
    case 3: return height;
    default: return -1;
  }
}

wxSize StitchDocument::GetPanoSize() const {
  if (!pano_ready_) return {0, 0};
  const int width = PanoWidthFor(pano_info_.CustomHeight);
  if (width < 0) return {0, 0};
  return {width, pano_info_.CustomHeight};
}

PanoOutputSpec StitchDocument::WholeOutput(const wxSize& size) const {
  PanoOutputSpec spec;
  spec.type = pano_info_.Type;
  // This flag comes from the application's configuration, not from the project, so the same
  // project can render differently after the setting has changed.
  spec.littlePlanetFlag = Configuration::Instance()->LittlePlanet.IsMinus90 ? 1 : 0;
  spec.width = size.x;
  spec.height = size.y;
  spec.cropWidth = size.x;
  spec.cropHeight = size.y;
  spec.fit = false;
  return spec;
}

// Unlike GetPanoSize, this does not ask for a finished panorama; it needs only enabled photos that
// have parameters.
wxSize StitchDocument::GetMaxPanoSize() const {
  const wxSize best = GetBestSizeEnabled();
  if (best.x <= 0 || best.y <= 0) return {0, 0};
  int w = 0, h = 0;
  GetDefaultPanoSize(pano_info_.Type, best.x, best.y, w, h);
  return {w, h};
}

// ---- Commands ----

void StitchDocument::OnPreview(wxCommandEvent& event) {
  // Skipping hands the command to the view. Without a panorama the event ends here and nothing
  // happens.
  if (pano_ready_) event.Skip();
}

void StitchDocument::OnUpdateSaveCommands(wxUpdateUIEvent& event) { event.Enable(pano_ready_); }

void StitchDocument::OnUpdatePublishCommands(wxUpdateUIEvent& event) {
  // Type 3 can be saved but neither published nor shared, hence a condition of its own beside the
  // one for saving.
  event.Enable(pano_ready_ && pano_info_.Type != 3);
}

// ---- Photos, opening, results ----

void StitchDocument::OnImageLoaded(vqImageLoadedEvent& event) {
  // 0 is a failure, while -1 and 1 take the same path below.
  const int result = event.Result;
  if (result != -1 && result != 0 && result != 1) throw std::runtime_error("Load Image result error");
  if (result == 0) {
    // The loading job may be waiting for the GUI. This return and the one for a duplicate end the
    // event without Skip(), so no later handler could release the job and it has to be done here.
    // On the full path the event goes on with its job still blocked.
    if (event.Job) event.Job->Unblock();
    wxLogMessage("Load Image Failed!");
    return;
  }
  const std::string path = event.Path.utf8_string();
  // The model answers an unknown path with a record whose file name is empty. A filled name means
  // the photo is already in the project, and loading it again changes nothing.
  if (!data_model_.GetImage(path).FileName.empty()) {
    if (event.Job) event.Job->Unblock();
    return;
  }
  SourceImage photo(path);
  // Set before the lens is estimated, because EstimateImageInfo takes the orientation as an
  // argument.
  photo.Orientation = SystemOrientation(photo);
  bool estimated = false;
  // Counts enabled photos, not all of them: when every photo of the project is disabled, the next
  // one loaded is estimated afresh and its location data is read into gps_ again.
  if (data_model_.GetEnabledCount() < 1) {
    photo.Info = EstimateImageInfo(event.Path, VelquinApp::GetAppDir() + "/lens.xml", ViewFrame(),
                                   photo.Orientation);
    // Starts at 0 for each such photo, so a photo from which no heading is read sets NorthPan to 0
    // instead of keeping an earlier value.
    double heading = 0;
    ReadGpsFromMetadata(photo.Exif.Data(), Exiv2::XmpData(), gps_.Longitude, gps_.Latitude,
                        heading);
    gps_.NorthPan = heading;
    estimated = true;
  } else {
    // Later photos are assumed to share the lens of the first enabled one. The values are copied
    // and then limited to this photo's own shown size, so the first photo's record stays as it is.
    ImageInfo info = data_model_.GetEnabledImage(0).Info;
    info.Clamp(photo.ShownWidth(), photo.ShownHeight());
    photo.Info = info;
  }
  data_model_.AppendImage(photo);
  Modify(true);
  // Has to be set before Skip(), as the handlers that come next read it from the same event.
  event.LensEstimated = estimated;
  event.Skip();
}

void StitchDocument::OnAddImageOver(vqAddImageOverEvent& event) {
  if (event.Result == 0 && !event.FirstPath.empty()) {
    const wxString folder = wxFileName(event.FirstPath).GetPath();
    // Gives the project a path beside its first photo: /p/a.jpg and the title "x" make /p/x. The
    // false keeps the views from being told, and the document does not count as saved by this, so
    // the first Save still goes through SaveAs.
    SetFilename(folder + "/" + GetTitle(), false);
  }
  event.Skip();
}

void StitchDocument::OnOpenDocument(vqOpenDocumentEvent& event) {
  vqShowProgressEvent progress(_("Please wait a moment..."), _("Open document"), false, true);
  // Processed at once instead of queued, so the progress request has been handled before the job
  // can start and send its answer.
  if (wxView* view = GetFirstView()) view->ProcessEvent(progress);
  AddJob(jobs_->Make<OpenDocumentJob>(FirstView(), event.FileName, VelquinApp::GetProductName(),
                                      VelquinApp::GetVersionNum()));
}

void StitchDocument::OnOpenDocumentOver(vqOpenDocumentOverEvent& event) {
  // Any result but 0 leaves the members untouched; the views are updated and the event goes on in
  // both cases.
  if (event.Result == 0) {
    const StitchProjectData& p = event.Project;
    ReportLeftOutPhotos(event.Path, p.Model.LeftOutPhotos());
    pano_info_.HFov = p.HFov;
    pano_info_.Type = p.Type;
    pano_info_.CustomHeight = p.CustomHeight;
    pano_info_.ClipRect = {p.ClipX, p.ClipY, p.ClipWidth, p.ClipHeight};
    ceil_floor_ = {p.CeilDegree, p.FloorDegree};
    gps_ = {p.Longitude, p.Latitude, p.NorthPan, p.Skew};
    ceiling_image_ = p.Ceiling;
    floor_image_ = p.Floor;
    // Fetched before the assignment below, which replaces the whole model together with its
    // folder.
    const std::string work_folder = data_model_.GetWorkFolder();
    data_model_ = p.Model;
    data_model_.SetWorkFolder(work_folder);  // the reader's model has none
    current_.ImageList = p.CurrentImages;
    current_.ParamList = p.CurrentParams;
    current_.ShiftParamList = p.CurrentShifts;
    current_.CommParam = p.CurrentComm;
    // Built from the lists just taken over, so it has to follow them, and it has to follow the
    // model's assignment, which would overwrite it.
    data_model_.SetOptimizerParams(BuildOptimizeParams(current_.ParamList, current_.CommParam));
    // A project saved without a preview does not become ready here. stitched_here_ is not set in
    // either case, so IsStitchedHere() tells a panorama made in this session from one that was
    // only opened.
    if (p.Preview.IsOk()) {
      pano_ready_ = true;
      preview_width_ = p.Preview.GetWidth();
      preview_height_ = p.Preview.GetHeight();
    }
    const wxString folder = wxFileName(event.Path).GetPath();
    Configuration::Instance()->Last.ProjectPath = folder;
    if (GetDocumentManager()) GetDocumentManager()->SetLastDirectory(folder);
    wxLogMessage("Opened the project %s", event.Path);
  } else {
    wxLogMessage("Opening %s failed: %s", event.Path, event.Message);
    // The stitch view reports it; a view without a preview panel (the shell's least view)
    // cannot, so the document does.
    if (!Preview()) ShowError(wxGetTranslation(event.Message));
  }
  UpdateAllViews();
  event.Skip();
}

void StitchDocument::OnOptimizeOver(vqOptimizeOverEvent& event) {
  // The alignment's copy is the model now, whatever the result (its parameters, or none); a
  // cancelled alignment leaves the project as it was.
  if (aligning_ && event.GetResult() != OptimizeJob::kCancelled) data_model_ = *aligning_;
  event.Skip();
}

void StitchDocument::OnStitchOver(vqStitchOverEvent& event) {
  // After a failed stitch the previous panorama, its parameters and its crop all stay valid; only
  // the event goes on.
  if (event.Result == 0) {
    current_.ParamList = event.Params;
    current_.ImageList = event.Images;
    current_.ShiftParamList = event.Shifts;
    current_.CommParam = event.Comm;
    pano_info_.HFov = event.Hfov;
    data_model_.SetOptimizerParams(event.Optimizer);
    // The output is loaded just for its size. If that fails, the sizes are 0 and the crop is
    // empty, but the stitch still counts as ready. The inner block ends the log silence right
    // after loading.
    wxImage result;
    {
      wxLogNull quiet;
      result.LoadFile(event.OutputPath, wxBITMAP_TYPE_ANY);
    }
    pano_ready_ = true;
    stitched_here_ = true;
    preview_width_ = result.IsOk() ? result.GetWidth() : 0;
    preview_height_ = result.IsOk() ? result.GetHeight() : 0;
    // The crop is kept in preview pixels, so one from an earlier stitch would not fit the new
    // image. A result of 4000 x 2000 gives {0, 0, 4000, 2000}.
    pano_info_.ClipRect = {0, 0, preview_width_, preview_height_};
    Modify(true);
  }
  event.Skip();
}

void StitchDocument::OnPanoRemove(vqPanoRemoveEvent& event) {
  // Without a panorama there is nothing to drop, and the project is not marked as modified. The
  // photos and match points in data_model_ stay, so the project can be stitched again.
  if (pano_ready_) {
    pano_ready_ = false;
    pano_info_.ClipRect = {};
    pano_info_.HFov = 0;
    current_.ImageList.clear();
    current_.ParamList.clear();
    current_.ShiftParamList.clear();
    Modify(true);
  }
  event.Skip();
}

}  // namespace velquin
