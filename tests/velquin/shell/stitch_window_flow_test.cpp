// The whole stitch flow in the real main frame with the program's documents, views, panels and
// jobs, the dialogs answered by script: three overlapping photos imported, stitched, previewed,
// the panorama saved as JPEG, the project saved, closed and opened again; and published as an
// HTML5 tour that a real browser shows. Skipped when the
// sample photos are absent. With VQ_KEEP_OUTPUT set the project and the JPEG stay there; a
// picture of the frame is saved after each step.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/image_pool.h"
#include "publishdialogs/publishdlg/publish_panorama_dlg.h"
#include "support/env_restore.h"
#include "support/gui.h"
#include "support/headless_browser.h"
#include "support/html5_tour.h"
#include "support/sample_data.h"
#include "support/synthetic_scene.h"
#include "support/temp_dir.h"
#include "threadpool/job.h"
#include "threadpool/threadpool.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/vq_events.h"
#include "velquin/optimizejob/optimize_job.h"
#include "velquin/panoramaimagepanel/panorama_image_panel.h"
#include "velquin/shell/frame_ids.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/shell/velquin_frame.h"
#include "velquin/shell/window_manager_close.h"
#include "velquin/stitchsettings/model/save_pano_params.h"
#include "velquin/stitchsettings/pano_type_panel.h"
#include "velquin/stitchsettings/stitch_settings_ids.h"
#include "velquin/toolpanels/tool_panel_events.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_view.h"
#include "velquin/velquindocview/stitch/stitch_view_ids.h"
#include "vqwidgets/progress/progress_dialog.h"
#include "vqwidgets/thumbnails/thumbnail_ctrl.h"

namespace {


using velquin::VelquinFrame;

const char* const kPhotos[] = {"skimage-arches/JDW_9518.jpg", "skimage-arches/JDW_9519.jpg",
                               "skimage-arches/JDW_9520.jpg"};

class Scripted : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int& type) override {
    type = 3;
    return true;
  }
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long style) override {
    messages.push_back(text.utf8_string());
    std::fprintf(stderr, "[message] %s\n", text.utf8_string().c_str());
    return (style & wxYES_NO) ? yes_no : wxOK;
  }
  wxString SelectFile(wxWindow*, const wxString&, const wxString&, const wxString&,
                      int& index) override {
    index = 0;
    return Next(files);
  }
  wxArrayString SelectFiles(wxWindow*, const wxString&, const wxString&, const wxString&,
                            int& index) override {
    index = 0;
    wxArrayString answer;
    if (!photos.empty()) {
      answer = photos.front();
      photos.pop_front();
    }
    return answer;
  }
  wxString SelectSaveFile(wxWindow*, const wxString&, const wxString&, const wxString&) override {
    return Next(saves);
  }

  std::deque<wxArrayString> photos;
  std::deque<wxString> files, saves;
  std::vector<std::string> messages;
  int yes_no = wxNO;  // the answer to every yes/no question

 private:
  static wxString Next(std::deque<wxString>& answers) {
    if (answers.empty()) return wxString();
    wxString a = answers.front();
    answers.pop_front();
    return a;
  }
};

template <class W>
W* FindOf(wxWindow* root) {
  if (auto* w = wxDynamicCast(root, W)) return w;
  for (wxWindow* child : root->GetChildren()) {
    if (W* found = FindOf<W>(child)) return found;
  }
  return nullptr;
}

template <class W>
W* FindShown() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* found = wxDynamicCast(w, W); found && found->IsShown()) return found;
  }
  return nullptr;
}

bool ProgressShown() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (wxDynamicCast(w, VQ::Widgets::vqProgressDialog)) return true;
  }
  return false;
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class StitchWindowFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
    ::setenv("HOME", dir_.path().c_str(), 1);
    wxFileName::Mkdir(dir_.file("data/Zedadudazev Skeinmark/Professional"), wxS_DIR_DEFAULT,
                      wxPATH_MKDIR_FULL);
    VelquinApp::SetAppDir(VQ_APP_DIR);
    VelquinApp::OnInitResourcePaths();
    Configuration::Instance()->Language = VelquinApp::GetEnglishDescription();
    Configuration::Instance()->Acceleration.PreferUsingGPU = false;
    previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
    previous_swap_ = ImagePool::Instance()->SetSwapFolder(dir_.path());
    ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
    manager_ = std::make_unique<velquin::VelquinDocManager>();
    velquin::RegisterProjectTemplates(*manager_);
    manager_->SetMaxDocsOpen(1);
    frame_ = new VelquinFrame(manager_.get(), nullptr, wxID_ANY, VelquinApp::GetAppTitle(),
                              wxDefaultPosition, wxSize(1280, 900));
    frame_->SetSize(wxSize(1280, 900));
    wxTheApp->SetTopWindow(frame_);
    ASSERT_TRUE(VQ::Test::ShowAndWait(frame_));
  }
  void TearDown() override {
    velquin::StitchDocument::SetOutputDialog(nullptr);
    if (manager_) manager_->CloseDocuments(true);
    VQ::ThreadPool::ThreadPool::DestroyInstance();
    if (frame_) frame_->Destroy();
    VQ::Test::PumpPending();
    wxTheApp->SetTopWindow(nullptr);
    manager_.reset();
    ImagePool::Instance()->Clear();
    ImagePool::Instance()->SetSwapFolder(previous_swap_);
    Configuration::DestroyInstance();
    velquin::UiPrompts::Install(previous_prompts_);
  }
  void Command(int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(e);
  }
  void Snap(const std::string& step) {
    const std::string path = VQ::Test::SaveWindowPng(frame_, "StitchWindowFlow-" + step);
    std::fprintf(stderr, "[picture] %s: %s (shown %d)\n", step.c_str(),
                 path.empty() ? "not saved" : path.c_str(), frame_->IsShownOnScreen());
  }
  int Thumbnails() const {
    auto* strip = FindOf<VQ::Widgets::vqThumbnailCtrl>(frame_);
    return strip ? strip->GetCount() : -1;
  }
  wxAuiNotebook* Notebook() const { return FindOf<wxAuiNotebook>(frame_); }
  PanoramaImagePanel* Preview() const { return FindOf<PanoramaImagePanel>(frame_); }
  wxDocument* Document() const { return manager_->GetCurrentDocument(); }
  bool SaveEnabled() const {
    wxUpdateUIEvent ui(6258);
    Document()->ProcessEvent(ui);
    return ui.GetSetEnabled() && ui.GetEnabled();
  }
  // Waits until no job shows its progress and `done` holds.
  bool Idle(const std::function<bool()>& done, int ms) {
    return VQ::Test::PumpUntil([&] { return !ProgressShown() && done(); }, ms);
  }

  // Import Source Images: three thumbnails; Stitch: alignment, then the render; page 1 shows
  // the flat preview.
  void ImportAndStitch() {
    wxArrayString photos;
    for (const char* photo : kPhotos) photos.Add(wxString::FromUTF8(VQ::Test::SamplePath(photo)));
    prompts_.photos.push_back(photos);
    Command(velquin::FrameIds::kImportSourceImages);
    ASSERT_TRUE(Idle([&] { return Thumbnails() == 3; }, 120000)) << Thumbnails();
    Snap("1-imported");
    Command(velquin::StitchViewIds::kStitch);
    ASSERT_TRUE(Idle([&] { return Notebook()->GetSelection() == 1 && SaveEnabled(); }, 900000))
        << LastMessage();
    EXPECT_TRUE(prompts_.messages.empty());
  }
  static constexpr double yaws[] = {0, 40, 80};
  // Three scene photos imported, without cameras.
  void ImportScene() {
    wxArrayString photos;
    for (int i = 0; i < 3; ++i) {
      VQ::Test::SceneCamera camera;
      camera.width = 320;
      camera.height = 240;
      camera.yaw = yaws[i];
      const std::string path = dir_.file("scene" + std::to_string(i) + ".jpg");
      ASSERT_TRUE(VQ::Test::SavePhoto(VQ::Test::RenderPhoto(VQ::Test::DefaultWorld(), camera), path));
      photos.Add(wxString::FromUTF8(path));
    }
    prompts_.photos.push_back(photos);
    Command(velquin::FrameIds::kImportSourceImages);
    ASSERT_TRUE(Idle([&] { return Thumbnails() == 3; }, 120000)) << Thumbnails();
  }
  // The scene photos with the cameras the alignment would have found: the stitch goes
  // straight to the render; page 1 shows the flat preview.
  void StitchScene() {
    ASSERT_NO_FATAL_FAILURE(ImportScene());
    auto* doc = dynamic_cast<velquin::StitchDocument*>(Document());
    ASSERT_NE(doc, nullptr);
    DataModel& model = doc->GetDataModel();
    OptimizerParams optimizer;
    optimizer.image_count = 3;
    optimizer.image_type = 3;
    for (std::size_t i = 0; i < 3; ++i) {
      ImageParam p;
      p.Src_Type = 3;  // the optimiser's image type, as a saved project keeps it
      p.Hfov = 60;
      p.Yaw = yaws[i];
      p.Width = model.GetImageAt(i).Rect.width;
      p.Height = model.GetImageAt(i).Rect.height;
      model.SetImageParam(model.GetImageAt(i).FileName, p);
      for (auto* list : {&optimizer.res_a, &optimizer.res_b, &optimizer.res_c, &optimizer.res_pitch,
                         &optimizer.res_roll, &optimizer.res_d, &optimizer.res_e}) {
        list->push_back(0);
      }
      optimizer.res_yaw.push_back(static_cast<float>(yaws[i]));
      optimizer.res_hfov.push_back(60);
    }
    model.SetOptimizerParams(optimizer);
    Command(velquin::StitchViewIds::kStitch);
    ASSERT_TRUE(Idle([&] { return Notebook()->GetSelection() == 1 && SaveEnabled(); }, 600000))
        << LastMessage();
  }
  // The seam tool's Apply with `range`, as the tool sends it to the panel; waits for its end.
  void ApplySeam(int range) {
    auto* doc = dynamic_cast<velquin::StitchDocument*>(Document());
    wxCommandEvent event(vqEVT_SEAM_ADJUST_APPLY, 0);
    event.SetInt(range);
    Preview()->GetEventHandler()->ProcessEvent(event);
    ASSERT_TRUE(Idle([&] {
      return !doc->IsSeamAdjusting() && Preview()->edits().seamRange() == range;
    }, 600000)) << LastMessage();
  }
  // The text of the panorama type panel's control `id`.
  wxTextCtrl* SizeField(int id) const {
    std::function<PanoTypePanel*(wxWindow*)> find = [&](wxWindow* w) -> PanoTypePanel* {
      if (auto* panel = dynamic_cast<PanoTypePanel*>(w)) return panel;
      for (wxWindow* child : w->GetChildren())
        if (PanoTypePanel* found = find(child)) return found;
      return nullptr;
    };
    PanoTypePanel* panel = find(frame_);
    return panel ? dynamic_cast<wxTextCtrl*>(panel->FindWindow(id)) : nullptr;
  }
  std::string LastMessage() const {
    return prompts_.messages.empty() ? "" : prompts_.messages.back();
  }

  VQ::Test::TempDir dir_;
  // HOME and XDG_DATA_HOME point into dir_ during the test; back before dir_ goes.
  VQ::Test::EnvRestore env_{"HOME", "XDG_DATA_HOME"};
  Scripted prompts_;
  std::unique_ptr<velquin::VelquinDocManager> manager_;
  VelquinFrame* frame_ = nullptr;

 private:
  velquin::UiPrompts* previous_prompts_ = nullptr;
  std::string previous_swap_;
};

TEST_F(StitchWindowFlow, ImportStitchPreviewSaveCloseAndOpenAgain) {
  for (const char* photo : kPhotos) VQ_REQUIRE_SAMPLE(photo);
  VQ::Test::OutputDir out("StitchWindowFlow");
  VQ::Test::SnapshotOnFailure shot(frame_, "StitchWindowFlow");

  ASSERT_NO_FATAL_FAILURE(ImportAndStitch());
  EXPECT_EQ(Preview()->GetWorkspace(), 2);
  EXPECT_TRUE(Preview()->GetUneditedImage().IsValid());
  Snap("2-stitched");
  // The first and the last photo do not overlap; the report of the stitched set still has no
  // weak pair and no orphan, so it says the calculation succeeded.
  vqGetConnectInfoEvent connect;
  Document()->ProcessEvent(connect);
  EXPECT_TRUE(connect.WeakPairs.empty()) << connect.WeakPairs.size() << " weak pairs";
  EXPECT_TRUE(connect.Orphans.empty());
  ASSERT_EQ(connect.Groups.size(), 1u);
  EXPECT_EQ(connect.Groups[0].size(), 3u);

  // Preview: the immersive view.
  Command(velquin::StitchViewIds::kPreview);
  VQ::Test::PumpPending();
  EXPECT_EQ(Preview()->GetWorkspace(), 3);
  Snap("3-preview");

  // Save Panoramic Image as JPEG: a 2:1 file with its photo-sphere projection.
  velquin::StitchDocument::SetOutputDialog([&](wxWindow*, const wxString&, SavePanoParams& p) {
    p.Format = velquin::kJpegFormat;
    p.JpegCompression = 90;
    p.BitDepth = 8;
    p.FileName = "flow";
    p.FilePath = wxString::FromUTF8(out.path());
    p.SamepathWithSrc = false;
    p.OpenOutfolder = false;
    p.ConvertToCube = false;
    return true;
  });
  Command(velquin::StitchViewIds::kSavePanorama);
  const std::string jpeg = out.file("flow.jpg");
  ASSERT_TRUE(Idle([&] { return wxFileExists(wxString::FromUTF8(jpeg)); }, 600000))
      << (prompts_.messages.empty() ? "" : prompts_.messages.back());
  const std::string size = Output("identify -format '%w %h' '" + jpeg + "'");
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &w, &h), 2) << size;
  EXPECT_EQ(w, 2 * h);
  EXPECT_EQ(Output("exiftool -s3 -XMP-GPano:ProjectionType '" + jpeg + "'"), "equirectangular");
  Snap("4-saved-panorama");

  // Save Project As: flow.vq with its data folder.
  const std::string project = out.file("flow.vq");
  prompts_.saves.push_back(wxString::FromUTF8(project));
  Command(wxID_SAVEAS);
  VQ::Test::PumpPending();
  EXPECT_TRUE(wxFileExists(wxString::FromUTF8(project)));
  EXPECT_TRUE(wxDirExists(wxString::FromUTF8(out.file("flow_vq"))));
  Snap("5-saved-project");

  // Close Project, then Open Project: the photos, the preview and the save command are back.
  Command(wxID_CLOSE);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return manager_->GetDocuments().IsEmpty(); }));
  EXPECT_EQ(frame_->GetMenuBar()->GetMenuCount(), 3u);
  Snap("6-closed");
  prompts_.files.push_back(wxString::FromUTF8(project));
  Command(wxID_OPEN);
  ASSERT_TRUE(Idle([&] {
    return Document() && Thumbnails() == 3 && Preview() && Preview()->GetUneditedImage().IsValid();
  }, 120000)) << (prompts_.messages.empty() ? "" : prompts_.messages.back());
  EXPECT_TRUE(SaveEnabled());
  Snap("7-reopened");
}

// The seam adjustment in the real frame on scene photos with known cameras (no sample photos
// needed): the preview's request reaches the stitch document, the job re-renders along the
// seams and the panel takes the result; closing the project while an adjustment runs ends it
// first, and nothing arrives afterwards.
TEST_F(StitchWindowFlow, SeamAdjustmentComesBackAndACloseWaitsForIt) {
  VQ::Test::SnapshotOnFailure shot(frame_, "StitchWindowFlow-seam");
  ASSERT_NO_FATAL_FAILURE(StitchScene());
  auto* doc = dynamic_cast<velquin::StitchDocument*>(Document());
  ASSERT_NE(doc, nullptr);

  // The seam tool's Apply with the range 40, as the tool sends it to the panel.
  auto apply = [&](int range) {
    wxCommandEvent event(vqEVT_SEAM_ADJUST_APPLY, 0);
    event.SetInt(range);
    Preview()->GetEventHandler()->ProcessEvent(event);
  };
  apply(40);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return doc->IsSeamAdjusting(); }));
  ASSERT_TRUE(Idle([&] { return !doc->IsSeamAdjusting() && Preview()->edits().seamRange() == 40; },
                   600000))
      << (prompts_.messages.empty() ? "" : prompts_.messages.back());
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_TRUE(Preview()->GetUneditedImage().IsValid());
  EXPECT_TRUE(frame_->IsEnabled());

  // A close while the next adjustment runs: it ends first; no message comes after.
  apply(60);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return doc->IsSeamAdjusting() && ProgressShown(); }));
  Command(wxID_CLOSE);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return manager_->GetDocuments().IsEmpty(); }));
  VQ::Test::PumpPending();
  for (const std::string& m : prompts_.messages) {
    EXPECT_EQ(m.find("ancel"), std::string::npos) << m;
    EXPECT_EQ(m.find("Seam adjust"), std::string::npos) << m;
  }
  EXPECT_FALSE(ProgressShown());
}

// A seam-adjusted project saved, closed and opened again comes back as it was saved: the
// adjusted preview, the output size in the panorama type panel, its own name in the status
// bar, and nothing to save.
TEST_F(StitchWindowFlow, ASeamAdjustedProjectReopensWithItsSizeNameAndCleanState) {
  VQ::Test::SnapshotOnFailure shot(frame_, "StitchWindowFlow-reopen");
  ASSERT_NO_FATAL_FAILURE(StitchScene());
  ASSERT_NO_FATAL_FAILURE(ApplySeam(40));
  ASSERT_NE(SizeField(velquin::PanoTypeIds::kWidth), nullptr);
  const wxString width = SizeField(velquin::PanoTypeIds::kWidth)->GetValue();
  const wxString height = SizeField(velquin::PanoTypeIds::kHeight)->GetValue();
  ASSERT_FALSE(height.empty());
  const std::vector<std::uint8_t> adjusted(
      Preview()->GetUneditedImage().data,
      Preview()->GetUneditedImage().data + Preview()->GetUneditedImage().BufferSize());

  const std::string project = dir_.file("seams.vq");
  prompts_.saves.push_back(wxString::FromUTF8(project));
  Command(wxID_SAVEAS);
  ASSERT_TRUE(Idle([&] { return wxFileExists(wxString::FromUTF8(project)); }, 120000));
  Command(wxID_CLOSE);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return manager_->GetDocuments().IsEmpty(); }));

  prompts_.files.push_back(wxString::FromUTF8(project));
  Command(wxID_OPEN);
  auto reopened = [&] {
    auto* doc = dynamic_cast<velquin::StitchDocument*>(Document());
    return doc && Preview() && Preview()->edits().seamRange() == 40 && !doc->IsSeamAdjusting();
  };
  ASSERT_TRUE(Idle(reopened, 120000)) << LastMessage();
  // The panorama's page, as a click on its tab shows it.
  Notebook()->SetSelection(1);
  EXPECT_TRUE(Idle([&] { return frame_->GetStatusBar()->GetStatusText(1) == "seams.vq"; }, 20000))
      << "the status bar names " << frame_->GetStatusBar()->GetStatusText(1);
  VQ::Test::PumpPending();
  const auto& preview = Preview()->GetUneditedImage();
  ASSERT_EQ(preview.BufferSize(), adjusted.size());
  EXPECT_TRUE(std::equal(adjusted.begin(), adjusted.end(), preview.data))
      << "the adjusted preview comes back";
  EXPECT_FALSE(Document()->IsModified()) << "nothing changed since the save";
  EXPECT_EQ(SizeField(velquin::PanoTypeIds::kWidth)->GetValue(), width);
  EXPECT_EQ(SizeField(velquin::PanoTypeIds::kHeight)->GetValue(), height);
  EXPECT_TRUE(SizeField(velquin::PanoTypeIds::kHeight)->IsEnabled());
  EXPECT_TRUE(prompts_.messages.empty()) << LastMessage();
}

// A new stitch over a seam-adjusted one: the seam tool still shows its range, and the new
// preview has it applied (the same photos and cameras give the adjusted picture again).
TEST_F(StitchWindowFlow, AStitchAgainKeepsTheSeamRangeApplied) {
  VQ::Test::SnapshotOnFailure shot(frame_, "StitchWindowFlow-restitch");
  ASSERT_NO_FATAL_FAILURE(StitchScene());
  ASSERT_NO_FATAL_FAILURE(ApplySeam(40));
  const auto& first = Preview()->GetUneditedImage();
  const std::vector<std::uint8_t> adjusted(first.data, first.data + first.BufferSize());

  Command(velquin::StitchViewIds::kStitch);
  // The stitch's progress shows until its end; only then can the adjusted picture come back.
  ASSERT_TRUE(ProgressShown());
  auto* doc = dynamic_cast<velquin::StitchDocument*>(Document());
  auto showsAdjusted = [&] {
    const auto& shown = Preview()->GetUneditedImage();
    return !doc->IsSeamAdjusting() && shown.IsValid() && shown.BufferSize() == adjusted.size() &&
           std::equal(adjusted.begin(), adjusted.end(), shown.data);
  };
  EXPECT_TRUE(Idle(showsAdjusted, 120000))
      << "the new stitch is shown without the seam adjustment the tool shows";
  EXPECT_EQ(Preview()->edits().seamRange(), 40) << "what the seam tool shows";
  EXPECT_TRUE(prompts_.messages.empty()) << LastMessage();
}

// The progress dialog shown now, if any.
VQ::Widgets::vqProgressDialog* ShownProgress() {
  for (wxWindow* w : wxTopLevelWindows) {
    auto* dialog = wxDynamicCast(w, VQ::Widgets::vqProgressDialog);
    if (dialog && dialog->IsShown()) return dialog;
  }
  return nullptr;
}

void RunAlignment(VQ::ThreadPool::Job& job) {
  auto* alignment = dynamic_cast<velquin::OptimizeJob*>(&job);
  ASSERT_NE(alignment, nullptr);
  alignment->velquin::OptimizeJob::execute();
}

void PressKey(wxWindow* window, int key, int modifiers) {
  wxKeyEvent press(wxEVT_CHAR_HOOK);
  press.m_keyCode = key;
  press.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
  press.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(press);
}

// The stitch of photos without cameras starts with the alignment, whose progress has a Cancel
// that Escape presses; the cancelled alignment ends the stitch and leaves the project as it
// was: no cameras, no render, nothing to save.
TEST_F(StitchWindowFlow, TheAlignmentsCancelLeavesTheProjectAsItWas) {
  VQ::Test::SnapshotOnFailure shot(frame_, "StitchWindowFlow-cancel-alignment");
  ASSERT_NO_FATAL_FAILURE(ImportScene());
  auto* doc = dynamic_cast<velquin::StitchDocument*>(Document());
  ASSERT_NE(doc, nullptr);
  doc->Modify(false);
  std::vector<std::unique_ptr<VQ::ThreadPool::Job>> jobs;
  velquin::StitchDocument::SetJobSink(
      [&](std::unique_ptr<VQ::ThreadPool::Job> job) { jobs.push_back(std::move(job)); });
  Command(velquin::StitchViewIds::kStitch);
  ASSERT_EQ(jobs.size(), 1u);
  VQ::Widgets::vqProgressDialog* progress = ShownProgress();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->GetState(), 1) << "the alignment's progress has no Cancel";
  PressKey(progress, WXK_ESCAPE, 0);
  EXPECT_EQ(progress->GetState(), 0) << "Escape does not cancel";

  // The alignment itself, as it runs once the view has passed the cancel on (the document's
  // bookkeeping around it would skip a job cancelled before its start).
  jobs[0]->Cancel();
  RunAlignment(*jobs[0]);
  ASSERT_TRUE(Idle([&] { return frame_->IsEnabled(); }, 60000));
  velquin::StitchDocument::SetJobSink(nullptr);
  VQ::Test::PumpPending();
  EXPECT_EQ(jobs.size(), 1u) << "no render after a cancelled alignment";
  EXPECT_TRUE(prompts_.messages.empty()) << LastMessage();
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(Notebook()->GetSelection(), 0);
  for (std::size_t i = 0; i < doc->GetDataModel().GetImageCount(); ++i) {
    ImageParam param;
    EXPECT_NE(doc->GetDataModel().GetImageParam(doc->GetDataModel().GetImageAt(i).FileName, param), 1);
  }
}

// Closing the window, or Ctrl+Q in the progress window, while a job runs: the answer names the
// job and offers to cancel it; No lets it run, Yes cancels it; the program stays. A job
// without Cancel is only named.
TEST_F(StitchWindowFlow, ACloseDuringAJobNamesItAndOffersToCancelIt) {
  VQ::Test::SnapshotOnFailure shot(frame_, "StitchWindowFlow-close-during-job");
  ASSERT_NO_FATAL_FAILURE(ImportScene());
  std::vector<std::unique_ptr<VQ::ThreadPool::Job>> jobs;
  velquin::StitchDocument::SetJobSink(
      [&](std::unique_ptr<VQ::ThreadPool::Job> job) { jobs.push_back(std::move(job)); });
  Command(velquin::StitchViewIds::kStitch);
  VQ::Widgets::vqProgressDialog* progress = ShownProgress();
  ASSERT_NE(progress, nullptr);
  ASSERT_FALSE(frame_->IsEnabled()) << "the progress holds the frame";

  prompts_.yes_no = wxNO;
  ASSERT_TRUE(velquin::WindowManagerClose::SendWindowManagerClose(frame_));
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !prompts_.messages.empty(); }))
      << "the window manager's close goes unanswered";
  EXPECT_NE(LastMessage().find("Optimize Param"), std::string::npos) << LastMessage();
  EXPECT_NE(LastMessage().find("cancel"), std::string::npos) << LastMessage();
  EXPECT_EQ(progress->GetState(), 1) << "No lets it run";
  EXPECT_EQ(manager_->GetDocuments().GetCount(), 1u);

  prompts_.yes_no = wxYES;
  PressKey(progress, 'Q', wxMOD_CONTROL);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return prompts_.messages.size() == 2; }))
      << "Ctrl+Q goes unanswered";
  EXPECT_EQ(progress->GetState(), 0) << "Yes cancels the job";
  EXPECT_EQ(manager_->GetDocuments().GetCount(), 1u) << "the program stays";
  jobs[0]->Cancel();
  RunAlignment(*jobs[0]);
  ASSERT_TRUE(Idle([&] { return frame_->IsEnabled(); }, 60000));

  // A job without Cancel: the answer only names it.
  vqShowProgressEvent busy("Please wait a moment...", "Open document", false, true);
  manager_->GetCurrentView()->ProcessEvent(busy);
  ASSERT_NE(ShownProgress(), nullptr);
  ASSERT_TRUE(velquin::WindowManagerClose::SendWindowManagerClose(frame_));
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return prompts_.messages.size() == 3; }));
  EXPECT_NE(LastMessage().find("Open document"), std::string::npos) << LastMessage();
  EXPECT_EQ(LastMessage().find("cancel it"), std::string::npos) << LastMessage();
  velquin::StitchDocument::SetJobSink(nullptr);
  dynamic_cast<velquin::StitchView*>(manager_->GetCurrentView())->CloseProgress();
  frame_->Enable();
}

// Publish Panorama through the menu, the real dialog answered by script: the HTML5 tour's
// viewer puts up its first view with every tile in view loaded in a real browser, and shows
// the front face of the published scene in the middle; ImageMagick reads the scene's tiles.
TEST_F(StitchWindowFlow, PublishWritesAnHtml5TourTheBrowserShows) {
  for (const char* photo : kPhotos) VQ_REQUIRE_SAMPLE(photo);
  ASSERT_EQ(VQ::Test::BrowserMissing(), "");
  VQ::Test::OutputDir out("StitchPublishFlow");
  VQ::Test::SnapshotOnFailure shot(frame_, "StitchPublishFlow");
  ASSERT_NO_FATAL_FAILURE(ImportAndStitch());

  PublishParam& last = Configuration::Instance()->LastPublishParam;
  last.Format.FilePath = wxString::FromUTF8(out.path());
  last.Format.FileName = "flowtour";
  last.Format.html5 = true;
  last.Format.FlashVr = false;
  last.Format.Swf = false;
  last.Format.OpenFileAfterPub = false;
  // The photos lie around the panorama's middle column, which the cube puts in the middle of
  // its back face: the first view looks there (pan 0), a little up into the rocks.
  std::vector<double>& view = Configuration::Instance()->SphereViewParams;
  view[1] = 0;
  view[4] = 10;
  std::unique_ptr<VQ::Test::ModalWatchdog> watchdog;
  VQ::Test::DoWhen publish(
      [] {
        auto* dialog = FindShown<PublishPanoramaDlg>();
        return dialog && dialog->IsModal();
      },
      [&] {
        auto* dialog = FindShown<PublishPanoramaDlg>();
        watchdog = std::make_unique<VQ::Test::ModalWatchdog>(dialog, 60000);
        wxButton* button = dialog->GetPublishButton();
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
      });
  Command(velquin::StitchViewIds::kPublishPanorama);
  ASSERT_TRUE(publish.done());
  ASSERT_TRUE(Idle([&] {
    return frame_->GetStatusBar()->GetStatusText(1) == "Published." || !prompts_.messages.empty();
  }, 600000)) << LastMessage();
  ASSERT_TRUE(prompts_.messages.empty()) << LastMessage();
  Snap("publish-done");

  const std::string tour = out.file("flowtour/_html5");
  const std::string tiles = tour + "/scene/flowtour";
  ASSERT_TRUE(wxFileExists(wxString::FromUTF8(tiles + "/0_0_0_0.jpg")));
  EXPECT_EQ(Output("identify -format '%m %w %h' '" + tiles + "/0_0_0_0.jpg'"), "JPEG 512 512");
  const std::string preview = Output("identify -format '%m' '" + tiles + "/preview.jpg'");
  EXPECT_EQ(preview, "JPEG");

  const std::string page = tour + "/flowtour.html";
  VQ::Test::BrowserOptions o;
  o.width = 400;
  o.height = 300;
  o.virtualTimeBudgetMs = 5000;
  const VQ::Test::BrowserRun dom = VQ::Test::DumpDom(page, o);
  ASSERT_TRUE(dom.ok) << dom.error;
  EXPECT_EQ(VQ::Test::ElementAttribute(dom.dom, "vq_viewer", "data-vq-state"), "ready");
  EXPECT_NE(VQ::Test::ElementAttribute(dom.dom, "vq_viewer", "data-vq-finest-level-ms"), "");
  // The tour turns on its own (the dialog allows no speed 0): the picture is taken of a copy
  // that stops the rotation at the first view.
  const std::string still = VQ::Test::WriteHookedPage(
      page, "still.html",
      "var VQViewerHooks = {ready: function (v) { v.setAutoRotation(false); "
      "v.setView(0, 10); }};");
  const VQ::Test::BrowserRun run = VQ::Test::Screenshot(still, out.file("tour.png"), o);
  ASSERT_TRUE(run.ok) << run.error;
  const VQ::Test::Picture picture = VQ::Test::Picture::Load(run.png);
  ASSERT_TRUE(picture.ok()) << run.png;
  // The view's centre against the same direction in the back face's level-1 tile (512 pixels
  // for 90 degrees), each as a 5 x 5 mean.
  wxImage back(wxString::FromUTF8(tiles + "/0_2_0_0.jpg"));
  ASSERT_TRUE(back.IsOk());
  const int ty = static_cast<int>(256 - 256 * std::tan(10 * M_PI / 180));
  int shown[3] = {0, 0, 0}, tile[3] = {0, 0, 0};
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const VQ::Test::Rgb c = picture.at(200 + dx, 150 + dy);
      shown[0] += c.r, shown[1] += c.g, shown[2] += c.b;
      tile[0] += back.GetRed(256 + dx, ty + dy);
      tile[1] += back.GetGreen(256 + dx, ty + dy);
      tile[2] += back.GetBlue(256 + dx, ty + dy);
    }
  }
  const VQ::Test::Rgb got{shown[0] / 25, shown[1] / 25, shown[2] / 25};
  const VQ::Test::Rgb expected{tile[0] / 25, tile[1] / 25, tile[2] / 25};
  EXPECT_GT(expected.r + expected.g + expected.b, 60) << "the direction holds the photos";
  EXPECT_TRUE(VQ::Test::Near(got, expected, 40))
      << VQ::Test::Text(got) << " against " << VQ::Test::Text(expected);
}

}  // namespace
