/*
 * Receives the stitch project's menu commands and the events sent by jobs, panels and the
 * document, and turns them into calls on parts_, which stands for the view's windows. A long task
 * follows one path: a show-progress event opens the dialog and disables the frame, progress events
 * or a timer move the gauge, and the closing event of the task reaches EndJob, which removes the
 * dialog and enables the frame. parts_ is filled in OnCreate and reset in OnClose, and it can stay
 * null, so handlers test it before use.
 */
#include "velquin/velquindocview/stitch/stitch_view.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <wx/app.h>
#include <wx/cmdproc.h>
#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "threadpool/progressevent.h"
#include "threadpool/threadpool.h"
#include "util/imagescramble.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/decoderaw/decode_raw.h"
#include "velquin/decoderaw/decode_raw_job.h"
#include "velquin/optimizejob/optimize_job.h"
#include "velquin/stitchproject/project_file.h"
#include "velquin/events/shared_constants.h"
#include "velquin/events/vq_events.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "velquin/velquindocview/common/doc_helpers.h"
#include "velquin/velquindocview/common/load_image_job.h"
#include "velquin/velquindocview/common/document_steps.h"
#include "velquin/velquindocview/common/pending_panorama.h"
#include "velquin/velquindocview/common/view_windows.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_view_ids.h"
#include "velquin/velquindocview/stitch/stitch_view_windows.h"

namespace velquin {
namespace {

namespace Ids = StitchViewIds;
using Parts = StitchViewParts;

// The progress dialog: percentage line, smooth gauge, modal; Cancel added on request.
constexpr int kProgressStyle = 0x122;
constexpr int kProgressCancel = 0x001;
constexpr int kPulseMs = 10;
// The main frame's "Import Panoramic Image".
constexpr int kCmdImportPanoramicImage = 6001;

// The cast gives null when the running application object is not a GUI one, so callers must accept
// a null window.
wxWindow* TopWindow() {
  auto* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
  return app ? app->GetTopWindow() : nullptr;
}

// Nothing in the handlers below catches this, so the exception leaves the event handler that
// raised it.
[[noreturn]] void Fail(const char* text) { throw std::runtime_error(text); }

// The cast is unchecked. The table binds the photo-list events as plain wxCommandEvent, so this
// may be used only in handlers whose event type is really sent as a vqImageIndicesEvent.
const std::vector<int32_t>& IndicesOf(wxEvent& event) {
  return static_cast<vqImageIndicesEvent&>(event).Indices;
}

// The side-panel table: per situation, per fold (expand, enable, refresh).
struct FoldState {
  bool expand, enable, refresh;
};
constexpr FoldState kExpandOnRefresh{true, true, true};
constexpr FoldState kCollapseOn{false, true, false};
constexpr FoldState kCollapseOff{false, false, false};
// The row is the situation number that UpdateSidePanels works out, and the column is the
// Parts::Fold value. Reordering that enumeration, or the rows, without the other side sends a
// state to the wrong fold.
constexpr FoldState kSidePanels[5][Parts::kFoldCount] = {
    // page 0, thumbnails
    {kExpandOnRefresh, kCollapseOff, kExpandOnRefresh, kCollapseOn, kCollapseOn},
    // page 0, editable image
    {kCollapseOn, kExpandOnRefresh, kCollapseOn, kCollapseOn, kCollapseOn},
    // page 0, match points
    {kCollapseOn, kCollapseOff, kCollapseOn, kCollapseOn, kCollapseOn},
    // page 1, immersive view
    {kCollapseOn, kCollapseOff, kCollapseOn, kExpandOnRefresh, kCollapseOff},
    // page 1, flat view
    {kCollapseOn, kCollapseOff, kExpandOnRefresh, kExpandOnRefresh, kExpandOnRefresh},
};

// The photo dialog's filters, description and pattern, in the dialog's order.
struct Filter {
  const char* label;
  const char* pattern;
};
// OnOpenImages uses positions in this array as the dialog's filter index and falls back to
// position 1, the JPEG entry. Inserting an entry ahead of it changes that default.
constexpr Filter kImageFilters[] = {
    {ImageFileFilters::FilterLabelRaw, ImageFileFilters::FilterPatternRaw},
    {ImageFileFilters::FilterLabelJpeg, ImageFileFilters::FilterPatternJpeg},
    {ImageFileFilters::FilterLabelPng, ImageFileFilters::FilterPatternPng},
    {ImageFileFilters::FilterLabelTga, ImageFileFilters::FilterPatternTga},
    {ImageFileFilters::FilterLabelTiff, ImageFileFilters::FilterPatternTiff},
    {ImageFileFilters::FilterLabelBmp, ImageFileFilters::FilterPatternBmp},
    {ImageFileFilters::FilterLabelAll, ImageFileFilters::FilterPatternAll},
};
constexpr int kFilterCount = static_cast<int>(sizeof(kImageFilters) / sizeof(kImageFilters[0]));

}  // namespace

// Returns true only when the subfolder exists for use. If the user cancels, folder keeps the value
// the caller gave it; if the subfolder cannot be made, folder is emptied, but only after the
// message has shown its name.
bool ChooseRawIntermediateFolder(const wxString& first_raw_path, wxString& folder) {
  const wxString start = wxFileName(first_raw_path).GetPath();
  const wxString chosen = UiPrompts::Get().ChooseRawFolder(start);
  if (chosen.empty()) return false;
  folder = chosen;
  if (MakeRawSubfolder(folder, kRawSubfolderPrefix)) return true;
  UiPrompts::Get().ShowMessage(
      nullptr, wxString::Format(_("The folder %s cannot be created."), folder),
      VelquinApp::GetAppTitle(), wxOK | wxICON_ERROR);
  folder.clear();
  return false;
}

// Shared by all stitch views and read in OnCreate, so it must be set before a view is created.
// When empty, the real windows are built.
StitchView::PartsFactory StitchView::factory_;
// Photos dropped while no stitch view was current. There is one slot: a later drop replaces an
// earlier one that was not yet imported.
wxArrayString StitchView::pending_import_;

// True means nothing is left to do, which includes an empty list. False means the paths are parked
// and wait until a stitch view receives the open-images command. A null manager is treated like a
// missing stitch view.
bool ImportDroppedPhotos(wxDocManager* manager, const wxArrayString& paths) {
  if (paths.empty()) return true;
  if (auto* view = dynamic_cast<StitchView*>(manager ? manager->GetCurrentView() : nullptr)) {
    view->ImportFiles(paths);
    return true;
  }
  StitchView::SetPendingImport(paths);
  return false;
}

void StitchView::SetPendingImport(const wxArrayString& paths) { pending_import_ = paths; }

wxIMPLEMENT_DYNAMIC_CLASS(StitchView, wxView);

// The timer entry accepts any id because OnShowProgress creates its timer without choosing one.
wxBEGIN_EVENT_TABLE(StitchView, wxView)
  EVT_MENU(kCmdOpenImages, StitchView::OnOpenImages)
  EVT_MENU(wxID_ZOOM_IN, StitchView::OnZoom)
  EVT_MENU(wxID_ZOOM_OUT, StitchView::OnZoom)
  EVT_MENU(wxID_ZOOM_FIT, StitchView::OnZoom)
  EVT_MENU(Ids::kPreview, StitchView::OnPreview)
  EVT_MENU(Ids::kRotateCW, StitchView::OnRotateCW)
  EVT_MENU(Ids::kRotateCCW, StitchView::OnRotateCCW)
  EVT_TIMER(wxID_ANY, StitchView::OnProgressTimer)
  EVT_VQ_EVENT(vqEVT_CROP_PANEL_DRAG_MODE, vqCropPanelDragModeEvent,
               StitchView::OnCropPanelDragMode)
  EVT_VQ_EVENT(vqEVT_CROP_PANEL_BRUSH_TYPE, vqCropPanelBrushTypeEvent,
               StitchView::OnCropPanelBrushType)
  EVT_VQ_EVENT(vqEVT_CROP_PANEL_MASK, vqCropPanelMaskEvent, StitchView::OnCropPanelMask)
  EVT_VQ_EVENT(vqEVT_CURRENT_CENTER_RADIUS, vqCurrentCenterRadiusEvent,
               StitchView::OnCurrentCenterRadius)
  EVT_VQ_PROGRESS(wxID_ANY, StitchView::OnJobProgress)
  EVT_VQ_EVENT(vqEVT_IMAGE_LOADED, vqImageLoadedEvent, StitchView::OnImageLoaded)
  EVT_VQ_EVENT(vqEVT_SHOW_PROGRESS, vqShowProgressEvent, StitchView::OnShowProgress)
  EVT_VQ_EVENT(vqEVT_ADD_IMAGE_OVER, vqAddImageOverEvent, StitchView::OnAddImageOver)
  EVT_VQ_OPTIMIZE_OVER(wxID_ANY, StitchView::OnOptimizeOver)
  EVT_VQ_EVENT(vqEVT_STITCH_OVER, vqStitchOverEvent, StitchView::OnStitchOver)
  EVT_VQ_EVENT(vqEVT_MOD_CENTER_RADIUS, vqModCenterRadiusEvent, StitchView::OnModCenterRadius)
  EVT_VQ_EVENT(vqEVT_WORK_SPACE_CHANGE, vqWorkSpaceChangeEvent, StitchView::OnWorkSpaceChange)
  EVT_VQ_EVENT(vqEVT_REFRESH_PREVIEW, wxCommandEvent, StitchView::OnRefreshPreview)
  EVT_VQ_EVENT(vqEVT_GET_CENTER_APPLY, vqGetCenterApplyEvent, StitchView::OnGetCenterApply)
  EVT_VQ_EVENT(vqEVT_GET_CROP_PANEL_SELECT, vqGetCropPanelSelectEvent,
               StitchView::OnGetCropPanelSelect)
  EVT_VQ_EVENT(vqEVT_SORT_IMAGE, wxCommandEvent, StitchView::OnSortImage)
  EVT_VQ_EVENT(vqEVT_ENABLE_IMAGE, wxCommandEvent, StitchView::OnEnableImage)
  EVT_VQ_EVENT(vqEVT_SET_SHIFT_IMAGE, wxCommandEvent, StitchView::OnSetShiftImage)
  EVT_VQ_EVENT(vqEVT_DEL_IMAGE, wxCommandEvent, StitchView::OnDelImage)
  EVT_VQ_EVENT(vqEVT_CCW_IMAGE, wxCommandEvent, StitchView::OnCCWImage)
  EVT_VQ_EVENT(vqEVT_CW_IMAGE, wxCommandEvent, StitchView::OnCWImage)
  EVT_VQ_EVENT(vqEVT_SET_IMAGE_H_FOV, vqSetImageHFovEvent, StitchView::OnSetImageHFov)
  EVT_VQ_EVENT(vqEVT_SET_IMAGE_V_FOV, wxCommandEvent, StitchView::OnSetImageVFov)
  EVT_VQ_EVENT(vqEVT_CAL_IMAGE_INFO, wxCommandEvent, StitchView::OnImageInfoChanged)
  EVT_VQ_EVENT(vqEVT_SET_IMAGE_INFO, wxCommandEvent, StitchView::OnImageInfoChanged)
  EVT_VQ_EVENT(vqEVT_SET_PANO_TYPE, wxCommandEvent, StitchView::OnSetPanoType)
  EVT_VQ_EVENT(vqEVT_CUSTOM_PANO_HEIGHT, wxCommandEvent, StitchView::OnCustomPanoHeight)
  EVT_VQ_EVENT(vqEVT_PANO_REMOVE, vqPanoRemoveEvent, StitchView::OnPanoRemove)
  EVT_VQ_EVENT(vqEVT_SINGLE_RAW_DECODED, vqSingleRawDecodedEvent, StitchView::OnSingleRawDecoded)
  EVT_VQ_EVENT(vqEVT_RAW_DECODED_OVER, vqRawDecodedOverEvent, StitchView::OnRawDecodedOver)
  EVT_VQ_EVENT(vqEVT_OPEN_DOCUMENT_OVER, vqOpenDocumentOverEvent, StitchView::OnOpenDocumentOver)
  EVT_VQ_EVENT(vqEVT_SAVE_STITCH_PANO_OVER, vqSaveStitchPanoOverEvent,
               StitchView::OnSaveStitchPanoOver)
  EVT_VQ_EVENT(vqEVT_SEAM_ADJUST_OVER, vqSeamAdjustOverEvent, StitchView::OnSeamAdjustOver)
  EVT_VQ_EVENT(vqEVT_PUBLISH_STITCH_PANO_OVER, vqPublishStitchPanoOverEvent,
               StitchView::OnPublishStitchPanoOver)
  EVT_VQ_EVENT(vqEVT_SET_CEIL_FLOOR, wxCommandEvent, StitchView::OnCeilFloorChanged)
  EVT_VQ_EVENT(vqEVT_SET_CEIL_FLOOR_DEGREE, wxCommandEvent, StitchView::OnCeilFloorChanged)
  EVT_VQ_EVENT(vqEVT_UPDATE_IMAGE_STATUS_BAR, vqUpdateImageStatusBarEvent,
               StitchView::OnUpdateImageStatusBar)
  EVT_UPDATE_UI(Ids::kUpdatePanoramaCommand, StitchView::OnUpdatePanoramaCommand)
  EVT_AUINOTEBOOK_PAGE_CHANGED(Ids::kNotebook, StitchView::OnNotebookPageChanged)
  EVT_UPDATE_UI(Ids::kUpdateThumbnailCommand, StitchView::OnUpdateThumbnailCommand)
wxEND_EVENT_TABLE()

StitchView::StitchView() { LanguageSubject::Instance()->Attach(this); }

// The timer names this view as its owner, so it must go first. The language subject is asked for
// only if it still exists, because a view may be destroyed late during exit.
StitchView::~StitchView() {
  CloseProgress();
  if (LanguageSubject::Exists()) LanguageSubject::Instance()->Detach(this);
}

void StitchView::SetPartsFactory(PartsFactory factory) { factory_ = std::move(factory); }

// Succeeds even when there is neither a factory nor a main frame; parts_ then stays null and the
// view runs without windows. The menus are installed after the windows exist and before the view
// is activated.
bool StitchView::OnCreate(wxDocument* doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  auto* frame = dynamic_cast<wxFrame*>(TopWindow());
  if (factory_) {
    parts_ = factory_(*this, frame);
  } else if (frame) {
    parts_ = MakeStitchViewWindows(*this, frame);
  }
  SetFrame(frame);
  if (parts_) parts_->InstallMenuAndTool();
  Activate(true);
  // Adding windows does not change the size of the frame, so a size event is sent to make it lay
  // them out.
  if (frame) frame->SendSizeEvent();
  if (wxCommandProcessor* history = doc->GetCommandProcessor()) history->Initialize();
  return true;
}

void StitchView::OnDraw(wxDC*) {}

void StitchView::OnUpdate(wxView*, wxObject*) {
  if (!parts_) return;
  parts_->RefreshWorkspace();
  parts_->RefreshPreview();
  UpdateSidePanels();
}

void StitchView::OnChangeFilename() {
  if (GetDocument()) ShowViewTitle(*this);
}

// The order matters: the progress timer stops first, the seam adjustment is cancelled while the
// preview panel still exists, and only then are menus and windows removed. Resetting parts_ turns
// events that arrive later into no-ops in the handlers that test it. The frame is the
// application's main window, so the view only lets go of it.
bool StitchView::OnClose(bool) {
  CloseProgress();
  // A running seam adjustment works on the preview panel's deformation state.
  if (auto* doc = dynamic_cast<StitchDocument*>(GetDocument())) doc->CancelSeamAdjust();
  if (parts_) {
    parts_->RemoveMenuAndTool();
    parts_->DestroyWindows();
    parts_.reset();
  }
  // The document's name left the frame's title with the project.
  if (wxWindow* frame = GetFrame()) frame->SetLabel(VelquinApp::GetAppTitle());
  SetFrame(nullptr);
  return true;
}

void StitchView::DynamicLang() {
  if (parts_) parts_->Relabel();
}

wxImage StitchView::GetUneditedPanorama() const {
  return parts_ ? parts_->UneditedPanorama() : wxImage();
}

wxImage StitchView::GetDisplayedPanorama() const {
  return parts_ ? parts_->DisplayedPanorama() : wxImage();
}

bool StitchView::SaveVeroDediFile(const wxString& path) {
  return parts_ && parts_->SaveEdits(path);
}

VeroDediSnapshot StitchView::GetEditOperations() const {
  return parts_ ? parts_->EditOperations() : VeroDediSnapshot();
}

// May be called at any time, also when no dialog is open. The timer goes before the dialog so that
// no further pulse is started for a closed one. The frame is not enabled here, which lets one task
// stage follow another without the user getting in between.
void StitchView::CloseProgress() {
  if (timer_) {
    timer_->Stop();
    delete timer_;
    timer_ = nullptr;
  }
  if (parts_) parts_->CloseProgress();
}

// The only place that enables the frame again after OnShowProgress disabled it, so each way a task
// can end has to pass through here.
void StitchView::EndJob() {
  CloseProgress();
  if (parts_) parts_->EnableFrame(true);
}

// The event is processed before this returns, so callers have the dialog up before they add their
// job. Asking for can_cancel without follows_progress makes OnShowProgress throw.
void StitchView::SendShowProgress(const wxString& message, bool can_cancel,
                                  bool follows_progress) {
  vqShowProgressEvent show(_("Please wait a moment..."), message, can_cancel, follows_progress);
  show.SetEventObject(this);
  ProcessEvent(show);
}

// ---- Photo import ----

void StitchView::OnOpenImages(wxCommandEvent&) {
  // Parked photos replace the file dialog for this one command. The list is emptied before the
  // import starts, so the next command opens the dialog again.
  if (!pending_import_.empty()) {
    const wxArrayString dropped = std::exchange(pending_import_, wxArrayString());
    ImportFiles(dropped);
    return;
  }
  Configuration* config = Configuration::Instance();
  wxString wildcard;
  // Used when the saved type matches no label. The setting stores the label and not the position,
  // so it survives a reordering of the filters.
  int filter = 1;
  for (int i = 0; i < kFilterCount; ++i) {
    if (i) wildcard += "|";
    wildcard += wxString(kImageFilters[i].label) + "|" + kImageFilters[i].pattern;
    if (config->Last.ImageType == kImageFilters[i].label) filter = i;
  }
  const wxArrayString paths = UiPrompts::Get().SelectFiles(
      GetFrame(), _("Open Images"), config->Last.ImagePath, wildcard, filter);
  if (paths.empty()) return;
  config->Last.ImagePath = wxFileName(paths[0]).GetPath();
  // The index is checked because it selects an array entry; outside 0 to 6 the saved type is left
  // as it was.
  if (filter >= 0 && filter < kFilterCount) config->Last.ImageType = kImageFilters[filter].label;
  ImportFiles(paths);
}

// Takes the list by value because it sorts it. Case is ignored, and names that compare equal keep
// their given order.
void StitchView::ImportFiles(wxArrayString paths) {
  if (paths.empty()) return;
  std::stable_sort(paths.begin(), paths.end(), [](const wxString& a, const wxString& b) {
    return CompareFileNamesNoCase(a, b) < 0;
  });
  const bool several = paths.size() > 1;
  auto* pool = VQ::ThreadPool::ThreadPool::Instance();
  // The first name after sorting decides for the whole batch: if it is a raw file, all paths go to
  // the decoder, otherwise all go to the loader. Cancelling the folder choice returns before a
  // dialog or a job exists.
  if (IsRawFile(paths[0])) {
    wxString folder;
    if (!ChooseRawIntermediateFolder(paths[0], folder)) return;
    SendShowProgress(_("Decoding image"), several, true);
    pool->AddJob(new DecodeRawJob(paths, folder, this));
    return;
  }
  // Three photos give a dialog with Cancel that follows the job's percentage. A single photo gives
  // false for both, so the gauge only pulses and there is no Cancel.
  SendShowProgress(_("Loading image"), several, several);
  pool->AddJob(new LoadImageJob(paths, this));
}

void StitchView::OnImageLoaded(vqImageLoadedEvent& event) {
  // The job waits for this release whatever happens below.
  if (event.Job) event.Job->Unblock();
  if (!parts_) return;
  // Refreshed only when loading this photo estimated the lens, since the panel would otherwise
  // still show the earlier values.
  if (event.LensEstimated) parts_->RefreshLensPanel();
  parts_->AddImage(event.Path);
}

void StitchView::OnAddImageOver(vqAddImageOverEvent& event) {
  EndJob();
  if (!parts_) return;
  if (event.Result != 0) {
    parts_->ShowMessage(event.Message);
  } else {
    // Queued, so it runs after this handler has returned; OnPanoRemove then brings the thumbnails
    // back to the front.
    QueueEvent(new vqPanoRemoveEvent);
  }
  parts_->RefreshCropCirclePanel();
}

// A photo that fails to decode is only logged here. The job is released either way, and what
// happens to the batch is decided in OnRawDecodedOver.
void StitchView::OnSingleRawDecoded(vqSingleRawDecodedEvent& event) {
  if (event.Job) event.Job->Unblock();
  if (event.Result != 0) wxLogMessage("Decode Image Failed!");
}

void StitchView::OnRawDecodedOver(vqRawDecodedOverEvent& event) {
  // Result 0 goes straight on to loading the decoded files: the new dialog replaces the old one
  // and the frame stays disabled in between. Result 1 ends without a message, -1 shows the job's
  // text, and other values throw, but only after EndJob so that the frame does not stay disabled.
  switch (event.Result) {
    case 0: {
      const bool several = event.Outputs.size() > 1;
      SendShowProgress(_("Loading image"), several, several);
      VQ::ThreadPool::ThreadPool::Instance()->AddJob(new LoadImageJob(event.Outputs, this));
      return;
    }
    case 1:
    case -1:
      EndJob();
      if (event.Result == -1 && parts_) parts_->ShowMessage(wxGetTranslation(event.Message));
      return;
    default:
      EndJob();
      Fail("Decoding raw images failed");
  }
}

// ---- Progress ----

void StitchView::OnShowProgress(vqShowProgressEvent& event) {
  // Cancel is noticed only through the return value of UpdateProgress, which is called just for
  // dialogs that follow progress. A button on a pulsing dialog could not be honoured, so the
  // combination is refused before the current dialog is touched.
  if (event.CanCancel && !event.FollowsProgress) Fail("can not create this kind progress");
  // One dialog at a time: an earlier stage may have left its dialog and timer, and creating a
  // second timer over timer_ would lose the first.
  CloseProgress();
  if (!parts_) return;
  parts_->ShowProgress(event.Title, event.Message,
                       kProgressStyle | (event.CanCancel ? kProgressCancel : 0));
  follows_progress_ = event.FollowsProgress;
  parts_->EnableFrame(false);
  // Without percentages from the job, the timer keeps the gauge moving, one pulse every 10 ms.
  if (!follows_progress_) {
    timer_ = new wxTimer(this);
    timer_->Start(kPulseMs);
  }
}

void StitchView::OnProgressTimer(wxTimerEvent&) {
  // A timer event that was already waiting can arrive after the dialog has closed, hence the
  // second test.
  if (!parts_ || !parts_->HasProgress()) return;
  if (!parts_->PulseProgress()) Fail("progress pulse error");
}

// Events that come late, or while a pulsing dialog is up, are dropped. When the dialog answers
// false the job is told to cancel, but the dialog stays until EndJob closes it.
void StitchView::OnJobProgress(vqProgressEvent& event) {
  if (!parts_ || !parts_->HasProgress() || !follows_progress_) return;
  if (!parts_->UpdateProgress(event.GetPercent(), event.GetMessage())) event.CancelJob();
}

// ---- Alignment and stitch ----

void StitchView::BackToThumbnails() {
  parts_->SwitchPreview(2, false);
  if (parts_->GetPage() == 1) {
    parts_->ShowThumbnails(false);
    parts_->SelectPage(0);
  } else {
    parts_->ShowThumbnails(true);
  }
  parts_->RefreshPreview();
  parts_->RefreshWorkspace();
}

// The work folder is emptied and the dialog closed for every result, cancellation included. Any
// result but cancellation marks the document as modified, the failures too.
void StitchView::OnOptimizeOver(vqOptimizeOverEvent& event) {
  EmptyFolder(VelquinApp::GetOptDir());
  EndJob();
  // Cancelled: nothing changed, nothing follows.
  if (event.GetResult() == OptimizeJob::kCancelled) return;
  if (wxDocument* doc = GetDocument()) doc->Modify(true);
  switch (event.GetResult()) {
    case 0:
      // Runs the stitch command again once this handler is done. Its check for camera parameters
      // is repeated then, and leads on to the render if each enabled photo now has them.
      QueueEvent(new wxCommandEvent(wxEVT_MENU, Ids::kStitch));
      return;
    case 1:
    case 2:
      if (!parts_) return;
      BackToThumbnails();
      parts_->ShowMessage(_("Calculation of stitching parameters fails!..."));
      return;
    default:
      if (parts_) parts_->ShowMessage(wxGetTranslation(event.GetMessage()));
  }
}

void StitchView::OnStitchOver(vqStitchOverEvent& event) {
  EndJob();
  if (!parts_) return;
  if (event.Result != 0) {
    parts_->ShowMessage(wxGetTranslation(event.Message));
    return;
  }
  wxImage image;
  {
    // Keeps wxWidgets from reporting a failed load to the user. The braces end the silence
    // directly after the load, so later messages are shown again.
    wxLogNull quiet;  // a result that does not load gives an empty preview
    if (image.LoadFile(event.OutputPath, wxBITMAP_TYPE_ANY)) VQ::Util::ScrambleImageRows(image, false);
  }
  parts_->SetPanorama(image);
  parts_->ShowThumbnails(false);
  // With the panorama page already in front, only the preview is switched, with true as the flag.
  // From page 0 the page is selected first and the flag is false.
  if (parts_->GetPage() == 1) {
    parts_->SwitchPreview(2, true);
  } else {
    parts_->SelectPage(1);
    parts_->SwitchPreview(2, false);
  }
  parts_->RefreshWorkspace();
  parts_->RefreshPreview();
}

// ---- Opened project and saved panorama ----

void StitchView::OnOpenDocumentOver(vqOpenDocumentOverEvent& event) {
  EndJob();
  if (!parts_) return;
  if (event.Result != 0) {
    parts_->ShowMessage(wxGetTranslation(event.Message));
    return;
  }
  parts_->SetPanorama(event.Project.Preview);
  // The project path helpers work on UTF-8 strings, so the path is converted on the way in and
  // back again; a default conversion could damage names outside ASCII.
  const std::string project = event.Path.utf8_string();
  const wxString edits = wxString::FromUTF8(ProjectDataFolder(project) + "/" +
                                            ProjectBaseName(project) + ".pe");
  // A project without edits has no edit file; the preview shows all the same.
  if (!parts_->LoadEdits(edits)) wxLogMessage("load verodedi param error!");
  parts_->RefreshPreview();
  UpdateSidePanels();
}

// Tag 0 means the saved file is to be opened as a new panorama project; with other tags the output
// folder is opened, if the event names one.
void StitchView::OnSaveStitchPanoOver(vqSaveStitchPanoOverEvent& event) {
  EndJob();
  if (!parts_) return;
  if (event.Result != 0) {
    parts_->ShowMessage(wxGetTranslation(event.Message));
    return;
  }
  if (event.SaveTag == 0) {
    // A cube saved for the tripod removal goes on in a panorama project, which replaces this
    // one: its changes are saved or dropped first, as at any close; Cancel keeps it open.
    if (wxDocument* doc = GetDocument()) {
      if (!AskToSaveModified(*doc, GetFrame())) return;
      // The user has already answered for these changes. Clearing the mark keeps the closing of
      // this project from asking a second time.
      doc->Modify(false);
    }
    // Set only after the question, so Cancel leaves no path behind, and before the import command
    // is queued, because that command runs later and needs it.
    PendingPanorama::Path = event.OutputPath;
    if (wxWindow* frame = GetFrame()) {
      wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, kCmdImportPanoramicImage));
    }
    return;
  }
  if (!event.OutputFolder.empty()) VelquinApp::OpenFolder(event.OutputFolder);
}

// There is no early return, since EndSeamAdjust has to run after failure as well as success, and
// also without windows. It comes after Completion, which may still need the render data.
void StitchView::OnSeamAdjustOver(vqSeamAdjustOverEvent& event) {
  EndJob();
  if (event.Result != 0) {
    if (parts_) parts_->ShowMessage(event.Message);
  } else if (event.Completion) {
    event.Completion();
  }
  // The render data goes here, on the GUI thread; a waiting request may start now.
  if (auto* doc = dynamic_cast<StitchDocument*>(GetDocument())) doc->EndSeamAdjust();
}

void StitchView::OnPublishStitchPanoOver(vqPublishStitchPanoOverEvent& event) {
  EndJob();
  if (!parts_) return;
  if (event.Result != 0) {
    parts_->ShowMessage(wxGetTranslation(event.Message));
    return;
  }
  if (!event.OpenPath.empty()) VelquinApp::OpenFolder(event.OpenPath);
  if (wxWindow* frame = GetFrame()) {
    // Allocated with new because wxQueueEvent takes ownership and deletes the event after it has
    // been handled.
    auto* status = new vqSetStatusBarTextEvent();
    status->Texts[1] = _("Published.");
    wxQueueEvent(frame, status);
  }
}

// ---- Preview, zoom and status ----

void StitchView::OnPreview(wxCommandEvent&) {
  if (!parts_) return;
  parts_->SelectPage(1);
  parts_->SwitchPreview(3, false);
  parts_->RefreshPreview();
  vqWorkSpaceChangeEvent change;
  change.Workspace = 3;
  change.Panel = 1;
  change.Refresh = true;
  change.SetEventObject(this);
  ProcessEvent(change);
}

void StitchView::OnPanoRemove(vqPanoRemoveEvent&) {
  if (parts_) BackToThumbnails();
}

// Closes the open tool, numbered 0 to 3, and ignores other values; it does not repaint. The
// document sends this event with ProcessEvent before sharing or rendering and relies on the tool
// being closed when the call returns.
void StitchView::OnRefreshPreview(wxCommandEvent&) {
  if (!parts_) return;
  const int tool = parts_->ActiveTool();
  if (tool >= 0 && tool <= 3) parts_->CloseTool(tool);
}

// On page 0 the zoom applies to the single-photo workspaces; with the thumbnails shown (workspace
// 0) the command does nothing.
void StitchView::OnZoom(wxCommandEvent& event) {
  if (!parts_) return;
  if (parts_->GetPage() == 1) {
    parts_->ZoomPreview(event.GetId());
  } else if (parts_->SourceWorkspace() != 0) {
    parts_->ZoomSource(event.GetId());
  }
}

// Text from the page that is not in front is dropped, so it cannot overwrite the status of the
// visible one. The status is cloned because the queue needs an event of its own to delete.
void StitchView::OnUpdateImageStatusBar(vqUpdateImageStatusBarEvent& event) {
  if (!parts_) return;
  const int page = parts_->GetPage();
  if (event.Sender == vqUpdateImageStatusBarEvent::kSourceImage && page == 1) return;
  if (event.Sender == vqUpdateImageStatusBarEvent::kPanorama && page == 0) return;
  if (wxWindow* frame = GetFrame()) wxQueueEvent(frame, event.Status.Clone());
}

void StitchView::OnWorkSpaceChange(vqWorkSpaceChangeEvent& event) {
  if (event.Refresh) UpdateSidePanels();
}

void StitchView::OnNotebookPageChanged(wxAuiNotebookEvent&) {
  if (!parts_) return;
  if (parts_->GetPage() == 1) {
    parts_->UpdatePreviewStatus();
  } else {
    parts_->UpdateImageStatus();
  }
  UpdateSidePanels();
}

// On page 0 the command is available in any workspace but the thumbnails. On the panorama page the
// document is asked through an event that it fills in before ProcessEvent returns.
void StitchView::OnUpdatePanoramaCommand(wxUpdateUIEvent& event) {
  bool enable = false;
  if (parts_) {
    if (parts_->GetPage() == 0) {
      enable = parts_->SourceWorkspace() != 0;
    } else if (wxDocument* doc = GetDocument()) {
      vqGetPanoInfoEvent info;
      doc->ProcessEvent(info);
      enable = info.PanoReady;
    }
  }
  event.Enable(enable);
}

// The table above has no entry for the count event. wxView offers an event to its document first,
// which is how it can be answered from here; the command needs at least one photo and the
// thumbnails in front.
void StitchView::OnUpdateThumbnailCommand(wxUpdateUIEvent& event) {
  vqGetCountEvent count;
  ProcessEvent(count);
  event.Enable(parts_ && count.Count > 0 && parts_->GetPage() == 0 &&
               parts_->SourceWorkspace() == 0);
}

// Picks the row of kSidePanels. On page 0 the source workspace is the row, so the match points (2)
// give row 2, and the clamp keeps other values inside the table. On page 1 preview workspace 3
// gives row 3 and anything else gives row 4.
void StitchView::UpdateSidePanels() {
  if (!parts_) return;
  int situation = 0;
  if (parts_->GetPage() == 0) {
    situation = std::clamp(parts_->SourceWorkspace(), 0, 2);
  } else {
    situation = parts_->PreviewWorkspace() == 3 ? 3 : 4;
  }
  for (int fold = 0; fold < Parts::kFoldCount; ++fold) {
    const FoldState& s = kSidePanels[situation][fold];
    parts_->SetFold(static_cast<Parts::Fold>(fold), s.expand, s.enable, s.refresh);
  }
}

// ---- Photo list changes (the document has applied them) ----

void StitchView::CheckListChange(const wxEvent& event, const char* sender_error) {
  if (!parts_->IsSender(Parts::kSourceImages, event.GetEventObject())) {
    Fail(sender_error);
  }
  parts_->RefreshLensPanel();
}

void StitchView::OnSortImage(wxCommandEvent&) {
  if (parts_) parts_->SortImages();
}

void StitchView::OnEnableImage(wxCommandEvent& event) {
  if (!parts_) return;
  CheckListChange(event, "can not enable/disable image");
  parts_->EnableImages(IndicesOf(event));
}

void StitchView::OnSetShiftImage(wxCommandEvent& event) {
  if (!parts_) return;
  CheckListChange(event, "operation failed");
  parts_->SetShiftImages(IndicesOf(event));
}

void StitchView::OnDelImage(wxCommandEvent& event) {
  if (!parts_) return;
  CheckListChange(event, "can not del image");
  parts_->DeleteImages(IndicesOf(event));
  // Queued so that the list has dropped its photos before the view returns to the thumbnails.
  QueueEvent(new vqPanoRemoveEvent);
}

// The document has already turned the photos, so the list is given only the indices and no
// direction. The clockwise handler makes the same call for that reason.
void StitchView::OnCCWImage(wxCommandEvent& event) {
  if (!parts_) return;
  CheckListChange(event, "can not ccw image");
  parts_->RotateImages(IndicesOf(event));
}

void StitchView::OnCWImage(wxCommandEvent& event) {
  if (!parts_) return;
  CheckListChange(event, "can not cw image");
  parts_->RotateImages(IndicesOf(event));
}

// Unlike the two handlers above, this starts a rotation from the menu, so the direction is passed:
// true for clockwise.
void StitchView::OnRotateCW(wxCommandEvent&) {
  if (parts_) parts_->RotateSelection(true);
}

void StitchView::OnRotateCCW(wxCommandEvent&) {
  if (parts_) parts_->RotateSelection(false);
}

// The sender already shows what the user entered, so only a mismatch is repaired. A value from the
// lens panel that was refused is replaced by the stored one; a value from the photo list that was
// accepted is copied to the lens panel.
void StitchView::OnSetImageHFov(vqSetImageHFovEvent& event) {
  if (!parts_) return;
  const wxObject* sender = event.GetEventObject();
  if (parts_->IsSender(Parts::kLensPanel, sender)) {
    if (!event.Accepted) parts_->RefreshLensPanel();
  } else if (parts_->IsSender(Parts::kSourceImages, sender)) {
    if (event.Accepted) parts_->RefreshLensPanel();
  } else {
    Fail("SetHFov error");
  }
}

void StitchView::OnSetImageVFov(wxCommandEvent&) {}

void StitchView::OnImageInfoChanged(wxCommandEvent&) {
  if (!parts_) return;
  parts_->RefreshLensPanel();
  parts_->RefreshCurrentView();
}

void StitchView::OnSetPanoType(wxCommandEvent&) {
  if (!parts_) return;
  parts_->RefreshPanoTypePanel();
  // Both events are queued and run in this order: first an open preview tool is closed, then the
  // view goes back to the thumbnails.
  QueueEvent(new wxCommandEvent(vqEVT_REFRESH_PREVIEW));
  QueueEvent(new vqPanoRemoveEvent);
}

void StitchView::OnCustomPanoHeight(wxCommandEvent&) {
  if (parts_) parts_->RefreshPanoTypePanel();
}

void StitchView::OnCeilFloorChanged(wxCommandEvent& event) {
  if (!parts_) return;
  if (!parts_->IsSender(Parts::kCeilFloor, event.GetEventObject())) Fail("can not set ceil floor");
  parts_->RefreshPreview();
}

// ---- The crop view and the crop-circle panel ----

void StitchView::OnCropPanelDragMode(vqCropPanelDragModeEvent& event) {
  if (!parts_) return;
  // The panel and the crop view number their modes differently: 0 becomes 1, 1 becomes 2, and any
  // other value becomes 0.
  parts_->SetCropDragMode(event.Mode == 0 ? 1 : event.Mode == 1 ? 2 : 0);
}

void StitchView::OnCropPanelBrushType(vqCropPanelBrushTypeEvent& event) {
  if (parts_) parts_->SetCropBrush(event.Size, event.Type);
}

void StitchView::OnCropPanelMask(vqCropPanelMaskEvent& event) {
  // Commands outside 0 to 2 are ignored without an error.
  if (parts_ && event.Command >= 0 && event.Command <= 2) parts_->CropMaskAction(event.Command);
}

void StitchView::OnCurrentCenterRadius(vqCurrentCenterRadiusEvent& event) {
  if (!parts_) return;
  if (!parts_->IsSender(Parts::kCropView, event.GetEventObject())) {
    Fail("current center radius error");
  }
  parts_->RefreshCropCirclePanel();
}

// The circle can be edited in the panel or in the crop view. Once the change is stored (Changed),
// both are refreshed. Until then the new centre and radius go only to the side that did not send
// them, so the sender is not overwritten during the edit.
void StitchView::OnModCenterRadius(vqModCenterRadiusEvent& event) {
  if (!parts_) return;
  const wxObject* sender = event.GetEventObject();
  const bool from_panel = parts_->IsSender(Parts::kCropCircle, sender);
  const bool from_view = parts_->IsSender(Parts::kCropView, sender);
  if (!from_panel && !from_view) Fail("can not mod center radius");
  if (event.Changed) {
    parts_->RefreshCurrentView();
    parts_->RefreshCropCirclePanel();
  } else if (from_panel) {
    parts_->SetCropCircle(event.Center_X, event.Center_Y, event.Radius);
  } else {
    parts_->SetCropCirclePanel(event.Center_X, event.Center_Y, event.Radius);
  }
}

void StitchView::OnGetCenterApply(vqGetCenterApplyEvent& event) {
  event.Apply = parts_ && parts_->CropCircleAppliesToAll();
}

// Answers through the event; -1 tells the asker that there are no windows to select in.
void StitchView::OnGetCropPanelSelect(vqGetCropPanelSelectEvent& event) {
  event.Index = parts_ ? parts_->CropSelection() : -1;
}

}  // namespace velquin
