// The whole stitch flow in the real main frame with the program's documents, views, panels and
// jobs, the dialogs answered by script: three overlapping photos imported, stitched, previewed,
// the panorama saved as JPEG, the project saved, closed and opened again. Skipped when the
// sample photos are absent. With VQ_KEEP_OUTPUT set the project and the JPEG stay there; a
// picture of the frame is saved after each step.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <cstdio>
#include <functional>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/image_pool.h"
#include "support/gui.h"
#include "support/sample_data.h"
#include "support/synthetic_scene.h"
#include "support/temp_dir.h"
#include "threadpool/threadpool.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/vq_events.h"
#include "velquin/panoramaimagepanel/panorama_image_panel.h"
#include "velquin/shell/frame_ids.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/shell/velquin_frame.h"
#include "velquin/stitchsettings/model/save_pano_params.h"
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
    return (style & wxYES_NO) ? wxNO : wxOK;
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

  VQ::Test::TempDir dir_;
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

  // Import Source Images: three thumbnails.
  wxArrayString photos;
  for (const char* photo : kPhotos) photos.Add(wxString::FromUTF8(VQ::Test::SamplePath(photo)));
  prompts_.photos.push_back(photos);
  Command(velquin::FrameIds::kImportSourceImages);
  ASSERT_TRUE(Idle([&] { return Thumbnails() == 3; }, 120000)) << Thumbnails();
  Snap("1-imported");

  // Stitch: alignment, then the render; page 1 shows the flat preview.
  Command(velquin::StitchViewIds::kStitch);
  ASSERT_TRUE(Idle([&] { return Notebook()->GetSelection() == 1 && SaveEnabled(); }, 900000))
      << (prompts_.messages.empty() ? "" : prompts_.messages.back());
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_EQ(Preview()->GetWorkspace(), 2);
  EXPECT_TRUE(Preview()->GetUneditedImage().IsValid());
  Snap("2-stitched");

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
  const double yaws[] = {0, 40, 80};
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

  // The cameras as the alignment would have found them: the stitch goes straight to the render.
  auto* doc = dynamic_cast<velquin::StitchDocument*>(Document());
  ASSERT_NE(doc, nullptr);
  DataModel& model = doc->GetDataModel();
  OptimizerParams optimizer;
  optimizer.image_count = 3;
  optimizer.image_type = 3;
  for (std::size_t i = 0; i < 3; ++i) {
    ImageParam p;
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
      << (prompts_.messages.empty() ? "" : prompts_.messages.back());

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

}  // namespace
