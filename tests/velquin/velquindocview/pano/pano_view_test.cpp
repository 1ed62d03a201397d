// The panorama view in the real main frame: its splitter, notebook, folds, menu and tools, the
// side panels after the preview's workspace, and the import of a cube a stitch project handed
// over, which goes on to the tripod removal without a file dialog.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include <vigra/impex.hxx>
#include <vigra/stdimage.hxx>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/env_restore.h"
#include "support/gui.h"
#include "support/locales.h"
#include "support/temp_dir.h"
#include "threadpool/threadpool.h"
#include "velquin/app/configuration.h"
#include "velquin/app/language_subject.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/doc_events.h"
#include "velquin/events/job_events.h"
#include "velquin/panoramaimagepanel/panorama_image_panel.h"
#include "velquin/shell/frame_ids.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/shell/velquin_frame.h"
#include "velquin/sidepanels/ceiling_floor_panel.h"
#include "velquin/tripod/remove_tripod_ex_dlg.h"
#include "velquin/velquindocview/common/pending_panorama.h"
#include "velquin/velquindocview/pano/pano_document.h"
#include "velquin/velquindocview/pano/pano_view.h"
#include "velquin/velquindocview/pano/pano_view_windows.h"
#include "velquin/velquindocview/stitch/stitch_view.h"
#include "vqwidgets/foldbar/fold_panel_bar.h"

namespace {

namespace Id = velquin::FrameIds;
using velquin::PanoDocument;
using velquin::PanoView;
using velquin::PanoViewWindows;
using velquin::PendingPanorama;

class Prompts : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int&) override { return false; }
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long) override {
    messages.push_back(text.utf8_string());
    if (answers.empty()) return wxOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  wxString SelectFile(wxWindow*, const wxString& title, const wxString&, const wxString&,
                      int&) override {
    file_asked.push_back(title.utf8_string());
    return answer;
  }
  wxArrayString SelectFiles(wxWindow*, const wxString& title, const wxString&, const wxString&,
                            int&) override {
    files_asked.push_back(title.utf8_string());
    return wxArrayString();
  }
  std::vector<std::string> messages;
  std::vector<std::string> file_asked;
  std::vector<std::string> files_asked;
  std::deque<int> answers;  // to messages; wxOK when none is left
  wxString answer;
};

// Notes a tripod-removal command reaching any handler.
class TripodCommands : public wxEventFilter {
 public:
  TripodCommands() { wxEvtHandler::AddFilter(this); }
  ~TripodCommands() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_MENU && event.GetId() == 7279) seen = true;
    return Event_Skip;
  }
  bool seen = false;
};

using FaceImage = vigra::CachedFileImage<vigra::RGBValue<unsigned char>>;
using TripodDialog = velquin::RemoveTripodExDlg<FaceImage>;

TripodDialog* ShownTripodDialog() {
  for (wxWindow* w : wxTopLevelWindows) {
    auto* d = dynamic_cast<TripodDialog*>(w);
    if (d && d->IsModal()) return d;
  }
  return nullptr;
}

class PanoViewWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
    ::setenv("HOME", dir_.path().c_str(), 1);
    VelquinApp::SetAppDir(VQ_APP_DIR);
    VelquinApp::OnInitResourcePaths();
    Configuration::Instance()->Language = VelquinApp::GetEnglishDescription();
    previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
    manager_ = std::make_unique<velquin::VelquinDocManager>();
    velquin::RegisterProjectTemplates(*manager_);
    manager_->SetMaxDocsOpen(1);
    previous_title_ = VelquinApp::GetAppTitle();
    VelquinApp::SetAppTitle("Tavelle Velquin");
    frame_ = new velquin::VelquinFrame(manager_.get(), nullptr, wxID_ANY,
                                       VelquinApp::GetAppTitle());
    wxTheApp->SetTopWindow(frame_);
    ASSERT_TRUE(VQ::Test::ShowAndWait(frame_));
    ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
  }
  void TearDown() override {
    {
      VQ::Test::SnapshotOnFailure shot(
          frame_, ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    manager_->Clear(true);
    VQ::ThreadPool::ThreadPool::DestroyInstance();
    frame_->Destroy();
    VQ::Test::PumpPending();
    wxTheApp->SetTopWindow(nullptr);
    manager_.reset();
    PendingPanorama::Path.clear();
    VelquinApp::ReleaseLanguage();
    Configuration::DestroyInstance();
    velquin::UiPrompts::Install(previous_prompts_);
    VelquinApp::SetAppTitle(previous_title_);
  }
  void Command(int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(e);
    VQ::Test::PumpPending();
  }
  PanoDocument* Pano() const {
    if (manager_->GetDocuments().IsEmpty()) return nullptr;
    return dynamic_cast<PanoDocument*>(manager_->GetDocuments()[0]);
  }
  PanoView* View() const {
    PanoDocument* doc = Pano();
    return doc ? dynamic_cast<PanoView*>(doc->GetFirstView()) : nullptr;
  }
  // Until the project's import has ended (the progress is gone).
  bool WaitForImport() {
    return VQ::Test::PumpUntil(
        [&] { return Pano() && frame_->IsEnabled() && (Pano()->PanoReady || !prompts_.messages.empty()); },
        60000);
  }
  // A w x h picture, red across, green down.
  std::string Picture(const std::string& name, int w, int h) {
    wxImage picture(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) picture.SetRGB(x, y, x * 255 / w, y * 255 / h, 100);
    const std::string path = dir_.file(name);
    EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_TIFF));
    return path;
  }
  // An imported 64 x 32 sphere through the file dialog.
  void ImportSphere() {
    prompts_.answer = wxString::FromUTF8(Picture("sphere.tif", 64, 32));
    Command(Id::kImportPanoramicImage);
    ASSERT_TRUE(WaitForImport());
    ASSERT_TRUE(Pano()->PanoReady) << prompts_.messages[0];
  }

  VQ::Test::TempDir dir_;
  // HOME and XDG_DATA_HOME point into dir_ during the test; back before dir_ goes.
  VQ::Test::EnvRestore env_{"HOME", "XDG_DATA_HOME"};
  Prompts prompts_;
  std::unique_ptr<velquin::VelquinDocManager> manager_;
  velquin::VelquinFrame* frame_ = nullptr;

 private:
  velquin::UiPrompts* previous_prompts_ = nullptr;
  wxString previous_title_;
};

// The layout of a new project: one notebook page, two folds, the menu at position 1,
// a separator and the two conversion tools at positions 2 to 4; a language change relabels them
// in place; closing takes them all away and leaves the frame's own.
TEST_F(PanoViewWindow, TheProjectBringsItsWindowsMenuAndToolsAndTakesThemAway) {
  wxMenuBar* bar = frame_->GetMenuBar();
  wxToolBar* tools = frame_->GetToolBar();
  ASSERT_EQ(tools->GetToolsCount(), 2u);
  Command(Id::kImportPanoramicImage);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !prompts_.file_asked.empty(); }));
  ASSERT_NE(View(), nullptr);

  auto* splitter =
      wxDynamicCast(wxWindow::FindWindowByName("sashsplitter", frame_), wxSplitterWindow);
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(splitter->GetMinimumPaneSize(), 240);
  EXPECT_EQ(splitter->GetSashGravity(), 1.0);
  auto* notebook = wxDynamicCast(splitter->GetWindow1(), wxAuiNotebook);
  ASSERT_NE(notebook, nullptr);
  EXPECT_EQ(notebook->GetId(), 7283);
  ASSERT_EQ(notebook->GetPageCount(), 1u);
  EXPECT_EQ(notebook->GetPageText(0), "Panoramic Image");
  EXPECT_EQ(notebook->GetPage(0), View()->GetPreviewPanel());
  EXPECT_EQ(View()->GetPreviewPanel()->GetKind(), 1);
  auto* folds = wxDynamicCast(splitter->GetWindow2(), VQ::Widgets::vqFoldPanelBar);
  ASSERT_NE(folds, nullptr);
  ASSERT_EQ(folds->GetCount(), 2u);
  EXPECT_EQ(folds->GetItem(0)->GetCaptionBar()->GetCaptionText(), "Ceiling/ Floor");
  EXPECT_EQ(folds->GetItem(1)->GetCaptionBar()->GetCaptionText(), "Pano EXIF");
  // Made collapsed; the new project's first update shows the flat view, which opens both.
  EXPECT_FALSE(folds->GetItem(0)->IsCollapsed());
  EXPECT_FALSE(folds->GetItem(1)->IsCollapsed());

  ASSERT_EQ(bar->GetMenuCount(), 4u);
  EXPECT_EQ(bar->GetMenuLabel(1), "&Panorama");
  wxMenu* menu = bar->GetMenu(1);
  ASSERT_EQ(menu->GetMenuItemCount(), 7u);
  EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), 6260);
  EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabel(), "Spherical/ Cubic &Conversion\tCtrl+F9");
  EXPECT_EQ(menu->FindItemByPosition(0)->GetHelp(), "Spherical to Cubic");
  EXPECT_EQ(menu->FindItemByPosition(1)->GetId(), 6261);
  EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabel(),
            "Convert between Spherical and Little Planet");
  EXPECT_TRUE(menu->FindItemByPosition(2)->IsSeparator());
  EXPECT_EQ(menu->FindItemByPosition(3)->GetId(), 6257);
  EXPECT_EQ(menu->FindItemByPosition(3)->GetItemLabel(), "P&review\tCtrl+R");
  // The outputs, reached from the menu as in a stitch project.
  const struct {
    int id;
    const char* label;
    const char* help;
  } outputs[] = {{6258, "Save Panoramic &Image...", "Save panoramic image"},
                 {6259, "P&ublish Panorama...", "Publish panorama"},
                 {6003, "S&hare Panorama...", "Share panorama"}};
  for (size_t i = 0; i < 3; ++i) {
    const wxMenuItem* item = menu->FindItemByPosition(4 + i);
    EXPECT_EQ(item->GetId(), outputs[i].id);
    EXPECT_EQ(item->GetItemLabel(), outputs[i].label);
    EXPECT_EQ(item->GetHelp(), outputs[i].help);
  }

  ASSERT_EQ(tools->GetToolsCount(), 5u);
  EXPECT_TRUE(tools->GetToolByPos(2)->IsSeparator());
  EXPECT_EQ(tools->GetToolByPos(3)->GetId(), 6260);
  EXPECT_EQ(tools->GetToolByPos(4)->GetId(), 6261);
  for (int id : {6260, 6261}) {
    const wxToolBarToolBase* tool = tools->FindById(id);
    EXPECT_TRUE(tool->GetLabel().empty()) << id;
    EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << id;
    EXPECT_TRUE(tool->GetDisabledBitmap().IsOk()) << id;
  }
  EXPECT_EQ(tools->GetToolShortHelp(6260), "Spherical to Cubic");
  EXPECT_EQ(tools->GetToolLongHelp(6261), "Convert between Spherical and Little Planet");

  // The document's name goes into the frame's title.
  View()->OnChangeFilename();
  EXPECT_EQ(frame_->GetTitle(), "Tavelle Velquin - " + Pano()->GetUserReadableName());

  bar->SetMenuLabel(1, "x");
  bar->FindItem(6261)->SetItemLabel("y");
  bar->FindItem(6257)->SetHelp("z");
  tools->SetToolShortHelp(6260, "w");
  tools->SetToolLongHelp(6261, "v");
  LanguageSubject::Instance()->Notify();
  EXPECT_EQ(bar->GetMenuLabel(1), "&Panorama");
  EXPECT_EQ(bar->FindItem(6261)->GetItemLabel(), "Convert between Spherical and Little Planet");
  EXPECT_EQ(bar->FindItem(6257)->GetHelp(), "Preview");
  EXPECT_EQ(tools->GetToolShortHelp(6260), "Spherical to Cubic");
  EXPECT_EQ(tools->GetToolLongHelp(6261), "Convert between Spherical and Little Planet");
  EXPECT_EQ(bar->GetMenuCount(), 4u) << "not rebuilt";
  EXPECT_EQ(tools->GetToolsCount(), 5u) << "not rebuilt";

  ASSERT_TRUE(manager_->CloseDocuments(false));
  VQ::Test::PumpPending();
  EXPECT_EQ(bar->GetMenuCount(), 3u);
  EXPECT_EQ(bar->FindItem(6260), nullptr);
  ASSERT_EQ(tools->GetToolsCount(), 2u);
  EXPECT_EQ(tools->GetToolByPos(1)->GetId(), Id::kImportPanoramicImage);
  EXPECT_EQ(tools->FindById(6261), nullptr);
  EXPECT_EQ(wxWindow::FindWindowByName("sashsplitter", frame_), nullptr);
  EXPECT_EQ(frame_->GetTitle(), "Tavelle Velquin");
}

// A switch to French relabels the project's menu and tools from the catalogue.
TEST_F(PanoViewWindow, AFrenchSwitchRelabelsTheMenuAndTheTools) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8", "en_US.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  Command(Id::kImportPanoramicImage);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !prompts_.file_asked.empty(); }));
  auto language = [&](const wxString& description) {
    for (int id = Id::kFirstLanguage; id <= Id::kLastLanguage; ++id) {
      wxMenuItem* item = frame_->GetMenuBar()->FindItem(id);
      if (!item) break;
      if (item->GetItemLabelText() == description) return id;
    }
    return 0;
  };
  const int french = language("French (France)");
  ASSERT_NE(french, 0);
  Command(french);
  wxMenuBar* bar = frame_->GetMenuBar();
  wxToolBar* tools = frame_->GetToolBar();
  EXPECT_EQ(bar->FindItem(6260)->GetItemLabel(), "&Conversion sphérique/ cubique\tCtrl+F9");
  EXPECT_EQ(bar->FindItem(6260)->GetHelp(), "De sphérique à cubique");
  EXPECT_EQ(tools->GetToolShortHelp(6260), "De sphérique à cubique");
  EXPECT_EQ(tools->GetToolLongHelp(6261), "Convertir entre sphérique et petite planète");
  Command(language(VelquinApp::GetEnglishDescription()));
  EXPECT_EQ(tools->GetToolShortHelp(6260), "Spherical to Cubic");
  EXPECT_EQ(bar->GetMenuCount(), 4u);
}

// The folds follow the preview: an import opens both; Preview (the immersive view) closes and
// disables only "Pano EXIF" and leaves "Ceiling/ Floor" as it was; the flat view opens both.
TEST_F(PanoViewWindow, TheSidePanelsFollowThePreviewsWorkspace) {
  ImportSphere();
  PanoViewWindows* windows = View()->GetWindows();
  ASSERT_NE(windows, nullptr);
  PanoramaImagePanel* preview = View()->GetPreviewPanel();
  EXPECT_TRUE(windows->IsExpanded(PanoViewWindows::kFoldCeilFloor));
  EXPECT_TRUE(windows->IsExpanded(PanoViewWindows::kFoldExif));

  auto* folds = wxDynamicCast(
      wxDynamicCast(wxWindow::FindWindowByName("sashsplitter", frame_), wxSplitterWindow)
          ->GetWindow2(),
      VQ::Widgets::vqFoldPanelBar);
  ASSERT_NE(folds, nullptr);
  wxWindow* exif_panel = folds->GetItem(1)->GetChildren().back();
  struct Case {
    bool ceiling_open_before;
  };
  for (const Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.ceiling_open_before ? "ceiling open" : "ceiling closed");
    preview->SwitchWorkspace(2, true);
    VQ::Test::PumpPending();
    EXPECT_TRUE(exif_panel->IsEnabled());
    if (!c.ceiling_open_before) folds->Collapse(VQ::Widgets::vqFoldPanel(folds->GetItem(0)));
    Command(6257);
    EXPECT_EQ(preview->GetWorkspace(), 3);
    EXPECT_EQ(windows->IsExpanded(PanoViewWindows::kFoldCeilFloor), c.ceiling_open_before);
    EXPECT_FALSE(windows->IsExpanded(PanoViewWindows::kFoldExif));
    EXPECT_FALSE(exif_panel->IsEnabled());
    // Back to the flat view through the panel's own switch, which asks for the refresh.
    preview->SwitchWorkspace(2, true);
    VQ::Test::PumpPending();
    EXPECT_TRUE(windows->IsExpanded(PanoViewWindows::kFoldCeilFloor));
    EXPECT_TRUE(windows->IsExpanded(PanoViewWindows::kFoldExif));
    EXPECT_TRUE(exif_panel->IsEnabled());
  }

  // A patch change the document passed on is the ceiling/floor panel's, or an error.
  Pano()->FloorImage = wxImage(8, 8);
  vqSetCeilFloorDegreeEvent stranger;
  stranger.IsCeiling = false;
  stranger.Degree = 33;
  stranger.SetEventObject(View());
  EXPECT_THROW(View()->ProcessEvent(stranger), std::runtime_error);
  auto* ceil_floor = dynamic_cast<CeilingFloorPanel*>(folds->GetItem(0)->GetChildren().back());
  ASSERT_NE(ceil_floor, nullptr);
  vqSetCeilFloorDegreeEvent own;
  own.IsCeiling = false;
  own.Degree = 34;
  own.SetEventObject(ceil_floor);
  EXPECT_NO_THROW(View()->ProcessEvent(own));
  EXPECT_EQ(Pano()->FloorDegree, 34);

  // The progress kinds of the stitch view: Cancel needs percentages.
  vqShowProgressEvent refused("T", "M", true, false);
  EXPECT_THROW(View()->ProcessEvent(refused), std::runtime_error);
  EXPECT_TRUE(frame_->IsEnabled());
  EXPECT_FALSE(View()->HasProgressTimer());
}

// The chain of a tripod removal started in a stitch project: the view's save-over with action 0
// asks whether the changed stitch project is saved (No here), hands the saved cube over and asks
// the frame for a panorama project, which imports the cube without a dialog and opens the
// tripod removal on its floor face; the retouched face arrives in the preview, and the next
// import asks for a file again.
TEST_F(PanoViewWindow, ACubeHandedOverByAStitchProjectGoesOnToTheTripodRemoval) {
  const std::string cube = Picture("cube.tif", 192, 32);
  Command(Id::kImportSourceImages);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !prompts_.files_asked.empty(); }));
  auto* stitch = wxDynamicCast(manager_->GetCurrentView(), velquin::StitchView);
  ASSERT_NE(stitch, nullptr);
  wxDocument* stitch_doc = stitch->GetDocument();
  stitch_doc->Modify(true);

  int face_size = 0;
  VQ::Test::DoWhen retouch([] { return ShownTripodDialog() != nullptr; }, [&] {
    TripodDialog* dialog = ShownTripodDialog();
    FaceImage& work = dialog->WorkImage();
    face_size = work.width();
    for (int y = 0; y < work.height(); ++y)
      for (int x = 0; x < work.width(); ++x)
        work.PixelRef(x, y) = vigra::RGBValue<unsigned char>(255, 255, 255);
    dialog->EndModal(wxID_OK);
  });
  vqSaveStitchPanoOverEvent saved;
  saved.Result = 0;
  saved.SaveTag = 0;
  saved.OutputPath = wxString::FromUTF8(cube);
  prompts_.answers = {wxNO};
  stitch->ProcessEvent(saved);
  EXPECT_EQ(PendingPanorama::Path, wxString::FromUTF8(cube));
  EXPECT_FALSE(stitch_doc->IsModified()) << "its changes dropped by the answer";
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_NE(prompts_.messages[0].find("Do you want to save changes"), std::string::npos);

  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return retouch.done() && frame_->IsEnabled(); }, 60000))
      << prompts_.messages.back();
  EXPECT_TRUE(prompts_.file_asked.empty()) << "no file dialog";
  EXPECT_EQ(prompts_.messages.size(), 1u) << "asked once: " << prompts_.messages.back();
  EXPECT_TRUE(PendingPanorama::Path.empty());
  ASSERT_NE(Pano(), nullptr);
  EXPECT_EQ(Pano()->Source, wxString::FromUTF8(cube));
  EXPECT_EQ(Pano()->Type, 1);
  EXPECT_EQ(face_size, 32);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] {
    const wxImage shown = View()->GetOrigPreview();
    return shown.IsOk() && shown.GetRed(5 * 32 + 16, 16) == 255;
  })) << "the retouched face in the sixth square";
  const wxImage shown = View()->GetOrigPreview();
  EXPECT_EQ(shown.GetSize(), wxSize(192, 32));
  EXPECT_EQ(shown.GetGreen(5 * 32 + 16, 16), 255);
  EXPECT_EQ(shown.GetRed(16, 16), 16 * 255 / 192) << "the other squares stay";
  ::unlink((Pano()->Temp + ".jpeg").utf8_str());

  prompts_.answer.clear();
  Command(Id::kImportPanoramicImage);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !prompts_.file_asked.empty(); }));
  EXPECT_EQ(prompts_.file_asked[0], "Import Panoramic Image");
}

// A 32-bit panorama is taken in, and the user hears at once, in a sentence naming the file, that
// it cannot leave as a panorama file, a tour or a share.
TEST_F(PanoViewWindow, A32BitImportSaysAtOnceThatItCannotBeSavedPublishedOrShared) {
  const std::string path = dir_.file("deep.tif");
  vigra::BasicImage<vigra::RGBValue<vigra::UInt32>> deep(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) deep(x, y) = vigra::RGBValue<vigra::UInt32>(x << 26, y << 27, 1u << 31);
  vigra::ImageExportInfo info(path.c_str());
  info.setPixelType("UINT32");
  vigra::exportImage(vigra::srcImageRange(deep), info);
  prompts_.answer = wxString::FromUTF8(path);
  Command(Id::kImportPanoramicImage);
  ASSERT_TRUE(WaitForImport());
  VQ::Test::PumpPending();
  ASSERT_TRUE(Pano()->PanoReady) << (prompts_.messages.empty() ? "" : prompts_.messages[0]);
  ASSERT_EQ(prompts_.messages.size(), 1u);
  const std::string& said = prompts_.messages[0];
  EXPECT_EQ(said.rfind(path, 0), 0u) << said;
  for (const char* part : {"32 bits per channel", "cannot be saved as a panorama file, published "
                                                  "or shared"})
    EXPECT_NE(said.find(part), std::string::npos) << said;
}

// Only a handed-over panorama that arrived goes on to the tripod removal: a hand-over that
// cannot be read ends with its message and is cleared, and a cube chosen in the dialog stays
// as it came.
struct ImportCase {
  const char* name;
  bool handed_over;
  bool readable;
  bool dialog_asked;
  bool ready;
};
class PanoViewImport : public PanoViewWindow, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(PanoViewImport, StartsTheTripodRemovalOnlyForAHandOverThatArrived) {
  const ImportCase& c = GetParam();
  const std::string cube = c.readable ? Picture("cube.tif", 192, 32) : dir_.file("missing.tif");
  if (c.handed_over) {
    PendingPanorama::Path = wxString::FromUTF8(cube);
  } else {
    prompts_.answer = wxString::FromUTF8(cube);
  }
  TripodCommands tripod;
  Command(Id::kImportPanoramicImage);
  ASSERT_TRUE(WaitForImport());
  VQ::Test::PumpPending();  // a removal queued by the import's end would run here
  EXPECT_EQ(prompts_.file_asked.empty(), !c.dialog_asked);
  EXPECT_EQ(Pano()->PanoReady, c.ready);
  EXPECT_EQ(prompts_.messages.empty(), c.ready);
  EXPECT_FALSE(tripod.seen);
  EXPECT_EQ(ShownTripodDialog(), nullptr);
  EXPECT_TRUE(PendingPanorama::Path.empty());
}

INSTANTIATE_TEST_SUITE_P(
    All, PanoViewImport,
    ::testing::Values(ImportCase{"UnreadableHandOver", true, false, false, false},
                      ImportCase{"CubeFromTheDialog", false, true, true, true}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
