// The panorama project's view: the import (from the hand-over or a file dialog), the progress,
// the previews of an import, a conversion and an opened project, and the side panels' refresh.
#include "velquin/velquindocview/pano/pano_view.h"

#include <wx/app.h>
#include <wx/cmdproc.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <stdexcept>

#include "threadpool/threadpool.h"
#include "util/imagescramble.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/doc_events.h"
#include "velquin/events/shared_constants.h"
#include "velquin/loadpanojob/load_pano_job.h"
#include "velquin/panoproject/pano_project_file.h"
#include "velquin/panoramaimagepanel/panorama_image_panel.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "velquin/velquindocview/common/pending_panorama.h"
#include "velquin/velquindocview/common/view_windows.h"
#include "velquin/velquindocview/pano/pano_document.h"
#include "velquin/velquindocview/pano/pano_view_windows.h"
#include "velquin/yprrotator/gl_texture_image.h"
#include "vqwidgets/progress/progress_dialog.h"

namespace velquin {
namespace {

namespace Cmd = PanoCommands;

// This is the base style; OnShowProgress adds one more bit for a job that can be cancelled.
constexpr int kProgressStyle = 0x122;
constexpr int kPulseMs = 10;

// Null when there is no wxApp or its top window is not a wxFrame. OnCreate then builds no windows,
// and the view's methods find preview_ and windows_ null and do nothing.
wxFrame* MainFrame() {
  auto* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
  return app ? dynamic_cast<wxFrame*>(app->GetTopWindow()) : nullptr;
}

// An empty path, a missing file and a failed load all come back as an invalid image, so callers
// test IsOk instead of catching an error.
wxImage LoadQuietly(const wxString& path) {
  wxImage image;
  if (path.empty() || !wxFileExists(path)) return image;
  wxLogNull quiet;  // a preview that does not load leaves the panel empty
  image.LoadFile(path, wxBITMAP_TYPE_ANY);
  return image;
}

// The text is translated here at run time, so callers pass the untranslated message. A text
// without a catalogue entry is shown as it is.
void ShowError(const wxString& text) {
  UiPrompts::Get().ShowMessage(nullptr, wxGetTranslation(text), VelquinApp::GetAppTitle(),
                               wxOK | wxCENTRE);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(PanoView, wxView);

// wxView offers an event to its document before it looks in this table. For an id that both
// handle, the view's method runs only if the document's handler skips the event.
wxBEGIN_EVENT_TABLE(PanoView, wxView)
  EVT_MENU(kCmdImportPanorama, PanoView::OnImportPanorama)
  EVT_MENU(kCmdPanoramaSettings, PanoView::OnPanoramaSettingsApplied)
  EVT_MENU(kCmdRemoveTripod, PanoView::OnTripodRemoved)
  EVT_MENU(5136, PanoView::OnZoom)
  EVT_MENU(5137, PanoView::OnZoom)
  EVT_MENU(5138, PanoView::OnZoom)
  EVT_MENU(Cmd::kPreview, PanoView::OnPreview)
  EVT_VQ_EVENT(vqEVT_SHOW_PROGRESS, vqShowProgressEvent, PanoView::OnShowProgress)
  EVT_TIMER(wxID_ANY, PanoView::OnProgressTimer)
  EVT_VQ_EVENT(vqEVT_OPEN_DOCUMENT_OVER, vqOpenDocumentOverEvent, PanoView::OnOpenDocumentOver)
  EVT_VQ_EVENT(vqEVT_LOAD_PANO_OVER, vqLoadPanoOverEvent, PanoView::OnLoadPanoOver)
  EVT_VQ_EVENT(vqEVT_CONV_SC_OVER, vqConvSCOverEvent, PanoView::OnConvSCOver)
  EVT_VQ_EVENT(vqEVT_CONV_SL_OVER, vqConvSLOverEvent, PanoView::OnConvSLOver)
  EVT_VQ_PROGRESS(wxID_ANY, PanoView::OnJobProgress)
  EVT_VQ_EVENT(vqEVT_REFRESH_PREVIEW, wxCommandEvent, PanoView::OnRefreshPreview)
  EVT_VQ_EVENT(vqEVT_WORK_SPACE_CHANGE, vqWorkSpaceChangeEvent, PanoView::OnWorkSpaceChange)
  EVT_VQ_EVENT(vqEVT_SET_CEIL_FLOOR, wxCommandEvent, PanoView::OnCeilFloorChanged)
  EVT_VQ_EVENT(vqEVT_SET_CEIL_FLOOR_DEGREE, wxCommandEvent, PanoView::OnCeilFloorChanged)
  EVT_VQ_EVENT(vqEVT_SAVE_STITCH_PANO_OVER, vqSaveStitchPanoOverEvent,
               PanoView::OnSaveStitchPanoOver)
  EVT_VQ_EVENT(vqEVT_PUBLISH_STITCH_PANO_OVER, vqPublishStitchPanoOverEvent,
               PanoView::OnPublishStitchPanoOver)
wxEND_EVENT_TABLE()

PanoView::PanoView() { LanguageSubject::Instance()->Attach(this); }

// The dialog and the timer are raw pointers, and the timer sends its events to this view, so both
// must go before the view does. Exists() keeps the detach from touching a language subject that is
// already gone.
PanoView::~PanoView() {
  CloseProgress();
  if (LanguageSubject::Exists()) LanguageSubject::Instance()->Detach(this);
}

bool PanoView::OnCreate(wxDocument* doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  wxFrame* frame = MainFrame();
  if (frame) {
    windows_ = std::make_unique<PanoViewWindows>(frame);
    // Borrowed: the panel is a child window in the work area, so OnClose must null this pointer
    // once the windows are destroyed.
    preview_ = windows_->Preview();
  }
  SetFrame(frame);
  if (windows_) windows_->InstallMenuAndTools();
  Activate(true);
  // The work area was added to a frame that already has its size; the size event makes the frame
  // lay it out.
  if (frame) frame->SendSizeEvent();
  if (doc->GetCommandProcessor()) doc->GetCommandProcessor()->Initialize();
  return true;
}

// wxView declares this pure virtual, so it must exist; the panels are windows that paint
// themselves.
void PanoView::OnDraw(wxDC*) {}

// Sender and hint are ignored: any update notice refreshes the preview and the side panels in
// full.
void PanoView::OnUpdate(wxView*, wxObject*) {
  RefreshPreviewPanel();
  UpdateSidePanels();
}

void PanoView::OnChangeFilename() {
  if (GetDocument()) ShowViewTitle(*this);
}

// The document is not asked to close here: the manager closes it, and it deletes itself with
// its last view.
bool PanoView::OnClose(bool) {
  if (windows_) {
    windows_->DestroyWindows();
    windows_->RemoveMenuAndTools();
    windows_.reset();
  }
  // The panel was destroyed with the windows above. Handlers that still run before the view is
  // deleted test this pointer, so it must not dangle.
  preview_ = nullptr;
  if (wxWindow* frame = GetFrame()) frame->SetLabel(VelquinApp::GetAppTitle());
  SetFrame(nullptr);
  return true;
}

void PanoView::DynamicLang() {
  if (windows_) windows_->Relabel();
}

void PanoView::UpdateSidePanels() {
  if (windows_) windows_->UpdateSidePanels();
}

wxImage PanoView::GetDisplayedPreview() const {
  return preview_ ? preview_->GetEditedImage().ToWxImage() : wxImage();
}

wxImage PanoView::GetOrigPreview() const {
  return preview_ ? preview_->GetUneditedImage().ToWxImage() : wxImage();
}

VeroDediSnapshot PanoView::GetEditOperations() const {
  return preview_ ? preview_->GetEditOperations() : VeroDediSnapshot();
}

bool PanoView::SaveEditFile(const wxString& path) const {
  return preview_ && preview_->SaveVeroDediFile(path);
}

// An invalid image still reaches the panel, as an empty texture, and so replaces the picture shown
// before. Callers that want to keep the old picture must return before this call. The rows must
// already be plain.
void PanoView::ShowPreview(const wxImage& plain) {
  if (!preview_) return;
  bn_panostitch::common_gui::GLTextureImage texture;
  if (plain.IsOk()) texture.FromWxImage(plain);
  preview_->SetOrigImage(texture);
  texture.Release();
}

void PanoView::RefreshPreviewPanel() {
  if (!preview_) return;
  preview_->UpdateLayout();
  preview_->LoadPanorama();
  preview_->RefreshFlatView();
  preview_->UpdateCeilFloorPatches();
  preview_->UpdateStatusBar();
}

// ---- Import ----

void PanoView::OnImportPanorama(wxCommandEvent&) {
  // The user value tells OnLoadPanoOver where the panorama came from: 0 for the hand-over, -1 for
  // the file dialog. The path stays set until the job ends and is cleared there.
  if (!PendingPanorama::Path.empty()) {
    // A cube the stitch project saved for the tripod removal: no dialog.
    StartImport(PendingPanorama::Path, 0);
    return;
  }
  using namespace ImageFileFilters;
  const wxString wildcard = wxString(FilterLabelJpeg) + "|" + FilterPatternJpeg + "|" +
                            FilterLabelPng + "|" + FilterPatternPng + "|" + FilterLabelTga + "|" +
                            FilterPatternTga + "|" + FilterLabelTiff + "|" + FilterPatternTiff +
                            "|" + FilterLabelBmp + "|" + FilterPatternBmp + "|" + FilterLabelAll +
                            "|" + FilterPatternAll;
  Configuration* config = Configuration::Instance();
  // The filter index counts label and pattern pairs from 0: JPEG 0, PNG 1, TGA 2, TIFF 3, BMP 4,
  // so 5 preselects the last pair, all files. A pair inserted into the wildcard shifts this
  // number.
  int filter = 5;
  const wxString path = UiPrompts::Get().SelectFile(GetFrame(), _("Import Panoramic Image"),
                                                    config->Last.ImportPanoImagePath, wildcard,
                                                    filter);
  if (path.empty()) return;
  // Just the folder is remembered, and a cancelled dialog has returned before this, leaving the
  // old one in place.
  config->Last.ImportPanoImagePath = wxFileName(path).GetPath();
  StartImport(path, -1);
}

// Opens the progress dialog and then queues the load job, whose end arrives in OnLoadPanoOver. The
// two false flags ask for a dialog that cannot be cancelled and that pulses by timer instead of
// following the job's percentage.
void PanoView::StartImport(const wxString& path, int user_value) {
  vqShowProgressEvent show(_("Please wait a moment..."), _("Loading image"), false, false);
  show.SetEventObject(this);
  ProcessEvent(show);
  const wxString temp = VelquinApp::GetTempDir();
  const wxString preview = wxFileName(temp, "pano.tif").GetFullPath();
  auto* doc = dynamic_cast<PanoDocument*>(GetDocument());
  // A job made through the document's Jobs() is ended when the project closes, so it does not
  // report to a deleted view. The plain job is the fallback for a view whose document is not a
  // PanoDocument.
  std::unique_ptr<VQ::ThreadPool::Job> job =
      doc ? doc->Jobs().Make<LoadPanoJob>(path, temp, preview, this, wxString(), user_value)
          : std::make_unique<LoadPanoJob>(path, temp, preview, this, wxString(), user_value);
  // release() hands the job to the pool; the view keeps no pointer to it.
  VQ::ThreadPool::ThreadPool::Instance()->AddJob(job.release());
}

void PanoView::OnLoadPanoOver(vqLoadPanoOverEvent& event) {
  // This comes first because it enables the frame again before a message box opens.
  CloseProgress();
  // A failure does not return here: the preview path is still tried, and a hand-over still has to
  // be used up below.
  if (event.Result != 0) ShowError(event.Message);
  ShowPreview(LoadQuietly(event.PreviewPath));
  RefreshPreviewPanel();
  UpdateSidePanels();
  // Said now, not after the user has prepared a save, a publish or a share that will refuse it.
  if (event.Result == 0 && event.BitDepth == 32) {
    UiPrompts::Get().ShowMessage(
        nullptr,
        wxString::Format(_("%s has 32 bits per channel. It can be converted and retouched here, "
                           "but it cannot be saved as a panorama file, published or shared: "
                           "those take 8 or 16 bits per channel."),
                         event.SourcePath),
        VelquinApp::GetAppTitle(), wxOK | wxICON_INFORMATION | wxCENTRE);
  }
  if (event.UserValue != 0) return;
  // The hand-over is used up either way; only a panorama that arrived goes on to the tripod
  // removal (a failed import has nothing to retouch).
  PendingPanorama::Path.clear();
  // Queued, not processed at once, so the tripod removal starts after this handler has returned
  // and the new preview is in place.
  if (event.Result == 0) QueueEvent(new wxCommandEvent(wxEVT_MENU, kCmdRemoveTripod));
}

void PanoView::OnOpenDocumentOver(vqOpenDocumentOverEvent& event) {
  if (event.Result != 0) {
    ShowError(event.Message);
    return;
  }
  wxImage image = event.Project.Preview;
  // A project without a preview leaves the panel's picture alone; the side panels still take the
  // document's values.
  if (!image.IsOk()) {
    UpdateSidePanels();
    return;
  }
  // Copies of a wxImage share their pixels. The row change below works in place, so without a copy
  // of its own it could alter the preview held in the event's project.
  image = image.Copy();
  VQ::Util::ScrambleImageRows(image, false);
  ShowPreview(image);
  // The folder function works on UTF-8 strings, hence the explicit conversions both ways, which
  // keep non-ASCII paths intact. For a project "tour.vqp" the edit file is "tour.pe" in the
  // project's data folder.
  const std::string project = event.Path.utf8_string();
  const wxString edits = wxFileName(wxString::FromUTF8(PanoProjectDataFolder(project)),
                                    wxFileName(event.Path).GetName() + ".pe")
                             .GetFullPath();
  // A project saved without edits has no edit file; its side panels follow all the same.
  if (preview_ && wxFileExists(edits) && !preview_->LoadVeroDediFile(edits)) {
    wxLogMessage("load verodedi param error!");
    RefreshPreviewPanel();
    return;
  }
  RefreshPreviewPanel();
  UpdateSidePanels();
}

void PanoView::OnConvSCOver(vqConvSCOverEvent& event) { OnConversionOver(event, false); }
void PanoView::OnConvSLOver(vqConvSLOverEvent& event) { OnConversionOver(event, true); }

// Shared end of both conversions. The result is checked before anything is loaded, so a failed
// conversion changes neither the preview nor the workspace.
void PanoView::OnConversionOver(vqConversionOverEvent& event, bool little_planet) {
  CloseProgress();
  if (event.result != 0) {
    ShowError(event.message);  // the preview keeps what it shows
    return;
  }
  wxImage image = LoadQuietly(event.previewPath);
  // Unlike the import's preview, a conversion's file needs its rows put back before ShowPreview.
  // The image was just loaded here and is shared with nobody, so no copy is needed. An invalid
  // image has no rows to work on.
  if (image.IsOk()) VQ::Util::ScrambleImageRows(image, false);
  ShowPreview(image);
  if (little_planet && preview_ && preview_->GetWorkspace() != 2) preview_->SwitchWorkspace(2, true);
  RefreshPreviewPanel();
  UpdateSidePanels();
}

// The document asks for this before MakeCreator copies the edit list for a save, a publish or a
// share.
void PanoView::OnRefreshPreview(wxCommandEvent&) {
  if (preview_) preview_->CloseActiveTool();
}

void PanoView::OnPanoramaSettingsApplied(wxCommandEvent&) {
  // Queued, so the open tool is closed after this handler, and thus after the refresh below.
  QueueEvent(new wxCommandEvent(vqEVT_REFRESH_PREVIEW));
  RefreshPreviewPanel();
}

// The event's string is the path of the retouched face. If it does not load, the preview stays as
// it is.
void PanoView::OnTripodRemoved(wxCommandEvent& event) {
  const wxImage face = LoadQuietly(event.GetString());
  if (!face.IsOk() || !preview_) return;
  // The target is the sixth square of the strip, measured in the face's own width: a 512-pixel
  // face goes to x = 5 * 512 = 2560. The face file must therefore have the same face size as the
  // preview.
  preview_->UpdateOrigImage(face, wxPoint(5 * face.GetWidth(), 0),
                            wxRect(0, 0, face.GetWidth(), face.GetHeight()));
}

void PanoView::OnZoom(wxCommandEvent& event) {
  if (preview_) preview_->DoZoom(event.GetId());
}

// The document let the command through: it holds a panorama.
void PanoView::OnPreview(wxCommandEvent&) {
  if (!preview_) return;
  // The workspace must change before the event is sent: OnWorkSpaceChange calls UpdateSidePanels,
  // which reads the panel's current workspace to choose the folds.
  preview_->SwitchWorkspace(3, false);
  RefreshPreviewPanel();
  vqWorkSpaceChangeEvent change;
  change.Workspace = 3;
  change.Panel = 1;
  change.Refresh = true;
  change.SetEventObject(this);
  ProcessEvent(change);
}

void PanoView::OnWorkSpaceChange(vqWorkSpaceChangeEvent& event) {
  if (event.Refresh) UpdateSidePanels();
}

void PanoView::OnCeilFloorChanged(wxCommandEvent& event) {
  if (!windows_) return;
  // Changes are accepted from this view's own ceiling and floor panel; another sender, or none, is
  // treated as a programming error.
  if (!windows_->IsCeilFloorPanel(event.GetEventObject()))
    throw std::runtime_error("can not set ceil floor");
  RefreshPreviewPanel();
}

// ---- Progress ----

void PanoView::OnShowProgress(vqShowProgressEvent& event) {
  // A cancel is noticed through the return value of Update in OnJobProgress, which runs just for
  // dialogs that follow the job. A pulsing dialog with a cancel button would have nobody to act on
  // it.
  if (event.CanCancel && !event.FollowsProgress)
    throw std::runtime_error("can not create this kind progress");
  // One dialog at a time: an earlier one still open would be lost when progress_ is overwritten.
  CloseProgress();
  wxWindow* frame = GetFrame();
  if (!frame) return;
  progress_ = new VQ::Widgets::vqProgressDialog(event.Title, event.Message, 100, frame,
                                                kProgressStyle | (event.CanCancel ? 0x001 : 0));
  progress_->Centre(wxBOTH);
  // Disabling the frame makes the dialog act as modal while the event loop goes on delivering the
  // job's events. CloseProgress enables it again.
  frame->Enable(false);
  follows_progress_ = event.FollowsProgress;
  if (!event.FollowsProgress) {
    timer_ = new wxTimer(this);
    timer_->Start(kPulseMs);
  }
}

void PanoView::OnJobProgress(vqProgressEvent& event) {
  // Percentages are dropped while the dialog pulses, so that timer and job do not both drive it.
  if (!progress_ || !follows_progress_) return;
  // Update returns false once the user has cancelled; the request travels back to the job through
  // its own event.
  if (!progress_->Update(event.GetPercent(), event.GetMessage())) event.CancelJob();
}

void PanoView::OnProgressTimer(wxTimerEvent&) {
  if (progress_ && !progress_->Pulse(wxString())) throw std::runtime_error("progress pulse error");
}

void PanoView::CloseProgress() {
  // The timer goes first, so no pulse can reach a deleted dialog. Both pointers are nulled, which
  // makes a second call harmless; the job ends call this whether or not a dialog is open.
  if (timer_) {
    timer_->Stop();
    delete timer_;
    timer_ = nullptr;
  }
  if (progress_) {
    delete progress_;
    progress_ = nullptr;
    if (wxWindow* frame = GetFrame()) frame->Enable(true);
  }
}

}  // namespace velquin
