// The main frame in a real window: status texts, menus and the language switch, the login
// badge, and what its commands start.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/aui/auibook.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/launcher.h"
#include "platform/secret_store.h"
#include "velquin/stitchproject/project_file.h"
#include "support/env_restore.h"
#include "support/gui.h"
#include "support/locales.h"
#include "support/memory_secret_store.h"
#include "support/panel_fixture.h"
#include "support/sample_data.h"
#include "support/temp_dir.h"
#include "threadpool/threadpool.h"
#include "velquin/stitchsettings/panorama_settings_dlg.h"
#include "velquin/tripod/remove_tripod_ex_dlg.h"
#include "velquin/stitchsettings/stitch_settings_ids.h"
#include "velquin/velquindocview/common/output_commands.h"
#include "velquin/velquindocview/common/publish_commands.h"
#include "velquin/velquindocview/pano/pano_document.h"
#include "velquin/velquindocview/pano/pano_view.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_view.h"
#include "velquin/velquindocview/stitch/stitch_view_ids.h"
#include "velquin/panoramaimagepanel/panorama_image_panel.h"
#include "vqwidgets/foldbar/fold_panel_bar.h"
#include "vqwidgets/progress/progress_dialog.h"
#include "velquin/app/configuration.h"
#include "velquin/app/language_subject.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/job_events.h"
#include "velquin/events/panel_events.h"
#include "velquin/events/status_routing.h"
#include "velquin/http/vq_http_uploader.h"
#include "velquin/shell/frame_ids.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/shell/velquin_frame.h"
#include "velquin/standardization/standardization_dlg.h"

namespace {

namespace Id = velquin::FrameIds;
using velquin::VelquinFrame;

// Takes the place of the real process launcher while a test runs: calls are kept in order and no
// program starts. A test reads launches by position, so launches[2][1] is the second argument word
// of the third call.
class Recorder : public VQ::Platform::Launcher {
 public:
  // The call is recorded before the result is returned, so a refused start leaves its trace too.
  // With starts set to false, the missing-opener cases still expect one launch.
  bool Launch(const std::vector<std::string>& argv) override {
    launches.push_back(argv);
    return starts;
  }
  std::vector<std::vector<std::string>> launches;
  bool starts = true;  // false: as if the program were not installed
};

// Answers the application's questions at once, without a window, and keeps what was asked. An
// import asks its question some time after the command that caused it, so tests pump events until
// one of these vectors is no longer empty. The image type and multi-file questions are declined;
// the single-file one returns answer.
class Scripted : public velquin::UiPrompts {
 public:
  // Declines the question and leaves the int unchanged. The counter is what lets the camera import
  // test show that the question did not come up.
  bool ChooseImageType(wxWindow*, int&) override {
    ++image_type_asked;
    return false;
  }
  // Answers OK whatever buttons the style asked for, and keeps the text alone; caption and style
  // are dropped. Tests that expect silence check that messages is empty.
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long) override {
    messages.push_back(text.utf8_string());
    return wxOK;
  }
  wxString SelectFile(wxWindow*, const wxString& title, const wxString&, const wxString& filter,
                      int& index) override {
    file_asked.push_back(title.utf8_string());
    // The index goes both ways: on entry it is the filter the selector opens on, on return the one
    // chosen. It must be stored before it is overwritten; the panorama import records 5 here and
    // gets back 0.
    file_filter_index.push_back(index);
    file_filter = filter;
    index = 0;
    return answer;
  }
  wxArrayString SelectFiles(wxWindow*, const wxString& title, const wxString& folder,
                            const wxString&, int& index) override {
    // Title and folder are joined into one string, such as "Open Images at /some/folder", so a
    // single comparison covers both. The empty array returned below stands for a cancelled
    // selector.
    files_asked.push_back((title + " at " + folder).utf8_string());
    index = 0;
    return wxArrayString();
  }
  int image_type_asked = 0;
  std::vector<std::string> messages;
  std::vector<std::string> files_asked;
  std::vector<std::string> file_asked;  // the titles of single-file selectors
  std::vector<int> file_filter_index;   // the filter each opened on
  wxString file_filter;
  // Empty by default, which the callers take as a cancelled selector. A path set here is handed
  // out for each later single-file question until the test changes it.
  wxString answer;
};

// Gives each test a fresh frame and document manager over a temporary home folder, with the
// launcher, prompts and secret store replaced by the members below. Those replacements, the
// configuration and the application title are process-wide, so TearDown has to put them back
// before the next test starts.
class MainFrame : public ::testing::Test {
 protected:
  // The environment comes first, so that paths later derived from HOME or XDG_DATA_HOME fall
  // inside dir_. The frame comes last because it takes the manager and shows the language and
  // title set before it. If the final ASSERT fails, GoogleTest skips the test body but still runs
  // TearDown.
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
    ::setenv("HOME", dir_.path().c_str(), 1);
    // The folder name contains a space; without the single quotes the shell would split the path
    // into two arguments.
    std::system(("mkdir -p '" + dir_.file("data/Zedadudazev Skeinmark/Professional") + "'").c_str());
    VelquinApp::SetAppDir(VQ_APP_DIR);
    VelquinApp::OnInitResourcePaths();
    // Fixes the language by hand, as the labels expected in the tests are English and this setting
    // decides which language item is checked when the frame is built.
    Configuration::Instance()->Language = VelquinApp::GetEnglishDescription();
    // Install returns what was in place before, which is kept for TearDown. The three replacements
    // go in before the manager and the frame exist, so nothing those do while being built reaches
    // the desktop.
    previous_launcher_ = VQ::Platform::InstallLauncher(&launcher_);
    previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
    previous_store_ = VQ::Platform::InstallSecretStore(&store_);
    manager_ = std::make_unique<velquin::VelquinDocManager>();
    velquin::RegisterProjectTemplates(*manager_);
    // With a limit of one, wxDocManager closes the open document before it creates another. The
    // import tests rely on this when a panorama project replaces a stitch project.
    manager_->SetMaxDocsOpen(1);
    // The title start-up gives the application and its frame.
    previous_title_ = VelquinApp::GetAppTitle();
    VelquinApp::SetAppTitle("Tavelle Velquin");
    frame_ = new VelquinFrame(manager_.get(), nullptr, wxID_ANY, VelquinApp::GetAppTitle());
    wxTheApp->SetTopWindow(frame_);
    ASSERT_TRUE(VQ::Test::ShowAndWait(frame_));
  }
  // Order matters: documents close while their frame still exists, the frame goes next, and the
  // manager it points to goes last. The replaced services are put back at the end, so closing
  // documents and windows still meets the test's own ones.
  void TearDown() override {
    // A test that closed the frame itself has set frame_ to null; there is then no window to
    // picture or destroy. The inner scope ends shot before the frame is destroyed.
    if (frame_) {
      VQ::Test::SnapshotOnFailure shot(frame_, ::testing::UnitTest::GetInstance()
                                                   ->current_test_info()
                                                   ->name());
    }
    manager_->Clear(true);
    if (frame_) frame_->Destroy();
    // Destroy on a top-level window only marks it for deletion. Pumping carries the deletion out
    // now, before the manager the frame refers to is reset.
    VQ::Test::PumpPending();
    wxTheApp->SetTopWindow(nullptr);
    manager_.reset();
    VelquinApp::ReleaseLanguage();
    Configuration::DestroyInstance();
    // The installed pointers refer to members of this fixture, which die right after TearDown.
    // Left in place, they would dangle into the next test.
    VQ::Platform::InstallSecretStore(previous_store_);
    velquin::UiPrompts::Install(previous_prompts_);
    VQ::Platform::InstallLauncher(previous_launcher_);
    VelquinApp::SetAppTitle(previous_title_);
  }
  // Sends the menu event straight to the frame, so it works for ids that have a handler but no
  // menu item. The handler runs inside this call: if it opens a modal dialog, Command does not
  // return until that dialog ends, so whatever closes it must be set up beforehand. The pump then
  // delivers events the handler posted.
  void Command(int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(e);
    VQ::Test::PumpPending();
  }
  // Returns the raw label with its ampersand and key, such as "&Open Project...\tCtrl+O". The item
  // must exist, as the result of FindItem is used unchecked.
  wxString Label(int id) const { return frame_->GetMenuBar()->FindItem(id)->GetItemLabel(); }
  // Looks a language up by its plain label and returns its menu id, or 0 when there is none. The
  // ids run without gaps from kFirstLanguage, so the first id without an item ends the search.
  int LanguageItem(const wxString& description) const {
    for (int id = Id::kFirstLanguage; id <= Id::kLastLanguage; ++id) {
      wxMenuItem* item = frame_->GetMenuBar()->FindItem(id);
      if (!item) break;
      if (item->GetItemLabelText() == description) return id;
    }
    return 0;
  }
  // Collects the checked ids in a list instead of returning the first, so that a comparison with a
  // one-element vector also fails when a second language is checked or none is.
  std::vector<int> CheckedLanguages() const {
    std::vector<int> checked;
    for (int id = Id::kFirstLanguage; id <= Id::kLastLanguage; ++id) {
      wxMenuItem* item = frame_->GetMenuBar()->FindItem(id);
      if (!item) break;
      if (item->IsChecked()) checked.push_back(id);
    }
    return checked;
  }
  // AddPendingEvent queues a copy, so what a handler writes into the event does not reach the
  // caller's e. Tests that read results back from an event call ProcessEvent instead.
  void Post(const wxEvent& e) {
    frame_->GetEventHandler()->AddPendingEvent(e);
    VQ::Test::PumpPending();
  }

  VQ::Test::TempDir dir_;
  // HOME and XDG_DATA_HOME point into dir_ during the test; back before dir_ goes.
  VQ::Test::EnvRestore env_{"HOME", "XDG_DATA_HOME"};
  Recorder launcher_;
  Scripted prompts_;
  VQ::Test::MemorySecretStore store_;
  VQ::Platform::Launcher* previous_launcher_ = nullptr;
  velquin::UiPrompts* previous_prompts_ = nullptr;
  VQ::Platform::SecretStore* previous_store_ = nullptr;
  std::unique_ptr<velquin::VelquinDocManager> manager_;
  // A plain pointer, because wxWidgets deletes a top-level window itself after Destroy or Close. A
  // test that closes the frame must set this to null, or TearDown would use a deleted window.
  VelquinFrame* frame_ = nullptr;
  wxString previous_title_;
};

TEST_F(MainFrame, StatusTextsFollowTheKeepMarker) {
  wxStatusBar* bar = frame_->GetStatusBar();
  ASSERT_EQ(bar->GetFieldsCount(), 5);
  EXPECT_EQ(bar->GetStatusText(0), "Welcome to use Tavelle Velquin.");
  struct Step {
    const char* name;
    std::vector<const char*> texts;  // nullptr: the keep marker
    std::vector<const char*> shown;
  };
  // The steps share one status bar and build on each other. "Published." is written by the first
  // step alone; the other two pass the keep marker for field 1 and must still find it there.
  const Step steps[] = {
      {"OnlyFieldOneEmptiesTheOthers", {"", "Published.", "", "", ""}, {"", "Published.", "", "", ""}},
      {"MarkersKeepTheirFields", {nullptr, nullptr, nullptr, nullptr, "HFOV:360 deg. VFOV:180 deg."},
       {"", "Published.", "", "", "HFOV:360 deg. VFOV:180 deg."}},
      {"AllMarkersChangeNoText", {nullptr, nullptr, nullptr, nullptr, nullptr},
       {"", "Published.", "", "", "HFOV:360 deg. VFOV:180 deg."}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    vqSetStatusBarTextEvent e;
    // Keeping and clearing are different requests: nullptr in the table becomes the event's own
    // KeepMarker, while "" is sent as it is and empties the field.
    for (int f = 0; f < 5; ++f) e.Texts[f] = s.texts[f] ? wxString(s.texts[f]) : e.KeepMarker;
    Post(e);
    for (int f = 0; f < 5; ++f) EXPECT_EQ(bar->GetStatusText(f), s.shown[f]) << "field " << f;
    // Field 0 keeps its 300 pixels even when empty, as it is in these steps. Fields 1 to 4 are
    // measured again from the text they show after the event, whether that text is new or kept.
    EXPECT_EQ(bar->GetStatusWidth(0), 300);
    for (int f = 1; f < 5; ++f) {
      EXPECT_EQ(bar->GetStatusWidth(f), frame_->StatusFieldWidth(bar->GetStatusText(f)))
          << "field " << f;
    }
    // Field 2 is empty and field 1 reads "Published." after each of the three steps, so these two
    // checks hold for every pass of the loop.
    EXPECT_EQ(bar->GetStatusWidth(2), 0) << "an empty field has no width";
    EXPECT_GT(bar->GetStatusWidth(1), 10);
  }
}

// A panel in the frame asks for the texts of the image it shows; the request climbs through
// the frame and the document manager to the active view, whose document fills it, and the
// view sends the texts back to the frame's fields.
TEST_F(MainFrame, AStatusRequestOfAPanelComesBackFilledToTheFields) {
  // The template registers itself with the manager, which deletes it when it is cleared, so the
  // test does not delete it.
  auto* fake = new wxDocTemplate(manager_.get(), "Fake stitch project", "*.fake", "", "fake",
                                 "Fake", "FakeView", CLASSINFO(VQ::Test::FakeStitchDocument),
                                 CLASSINFO(VQ::Test::FakeStitchView));
  auto* doc = dynamic_cast<VQ::Test::FakeStitchDocument*>(
      fake->CreateDocument(wxEmptyString, wxDOC_NEW));
  ASSERT_NE(doc, nullptr);
  // The template was called directly, so the view is given its frame by hand. Activating it makes
  // it the manager's current view, which is where the panel's request has to arrive.
  doc->GetFirstView()->SetFrame(frame_);
  doc->GetFirstView()->Activate(true);
  SourceImage photo;
  photo.FileName = "/photos/IMG_0042.JPG";
  photo.BitDepth = 8;
  photo.Enable = true;
  // Orientation 6 means a quarter turn in Exif, so the 4000 x 3000 rectangle is expected as 3000 x
  // 4000 in field 2. The "24b" there is BitDepth 8 times three colour channels.
  photo.Orientation = 6;
  photo.Rect = ImageRect{0, 0, 4000, 3000};
  doc->model.AppendImage(photo);
  auto* panel = new wxPanel(frame_);

  wxStatusBar* bar = frame_->GetStatusBar();
  vqSetStatusBarTextEvent old;
  // Known texts in all five fields make a cleared field distinguishable from an untouched one:
  // after the photo request, fields 0 and 3 are empty while field 4 still reads "old 4".
  for (int f = 0; f < 5; ++f) old.Texts[f] = wxString::Format("old %d", f);
  Post(old);
  const wxString times(wxUniChar(0x00D7));
  auto shown = [&] {
    std::vector<wxString> texts;
    for (int f = 0; f < 5; ++f) texts.push_back(bar->GetStatusText(f));
    return texts;
  };

  velquin::PostImageStatusRequest(panel, vqUpdateImageStatusBarEvent::kSourceImage, 0);
  // The request and its answer travel as posted events, so the test waits for the file name. The
  // answer sets its fields in one event, and the others can be compared as soon as field 1 has
  // changed.
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return bar->GetStatusText(1) == "IMG_0042.JPG"; }));
  EXPECT_EQ(shown(), (std::vector<wxString>{"", "IMG_0042.JPG",
                                            "3000 " + times + " 4000 " + times + " 24b", "",
                                            "old 4"}))
      << "the photo turned by its orientation; field 4 kept";
  EXPECT_EQ(bar->GetStatusWidth(0), 300);
  EXPECT_EQ(bar->GetStatusWidth(2), frame_->StatusFieldWidth(bar->GetStatusText(2)));
  EXPECT_EQ(bar->GetStatusWidth(3), 0);
  EXPECT_EQ(bar->GetStatusWidth(4), frame_->StatusFieldWidth("old 4"));

  // An index of -1 stands for no image. Unlike the request for a photo, which kept field 4, this
  // one empties that field as well.
  velquin::PostImageStatusRequest(panel, vqUpdateImageStatusBarEvent::kSourceImage, -1);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return bar->GetStatusText(1).empty(); }));
  EXPECT_EQ(shown(), std::vector<wxString>(5, "")) << "no image clears all five fields";

  doc->pano.ready = true;
  doc->pano.stitched_width = 8000;
  doc->pano.stitched_height = 4000;
  velquin::PostImageStatusRequest(panel, vqUpdateImageStatusBarEvent::kPanorama);
  // The document has no file yet and shows wxWidgets' default title. The count starts at 1 because
  // each test has its own manager.
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return bar->GetStatusText(1) == "unnamed1"; }));
  EXPECT_EQ(bar->GetStatusText(2), "8000 " + times + " 4000 " + times + " 24b");
  // wxWidgets asks about a modified document when it is closed, even by a forced close. Clearing
  // the flag keeps such a question out of TearDown.
  doc->Modify(false);
}

TEST_F(MainFrame, MenusToolsAndTheLanguageItems) {
  wxMenuBar* bar = frame_->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 3u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  EXPECT_EQ(Label(Id::kStandardization), "&Standardization...");
  EXPECT_EQ(Label(wxID_OPEN), "&Open Project...\tCtrl+O");
  EXPECT_EQ(Label(Id::kWebSite), "&https://www.zedadudazev.example/");
  EXPECT_EQ(bar->FindItem(Id::kSystemLanguage)->GetItemLabelText(), "System Default");
  for (int id : {Id::kImportSamples, Id::kBatchTool, Id::kHdrTool, Id::kCheckForUpdate,
                 Id::kBugReport, Id::kDownloadPage, Id::kTourProductPage}) {
    EXPECT_EQ(bar->FindItem(id), nullptr) << id << " has a handler but no item";
  }
  const int english = LanguageItem(VelquinApp::GetEnglishDescription());
  const int french = LanguageItem("French (France)");
  ASSERT_NE(english, 0);
  ASSERT_NE(french, 0);
  // SetUp chose English, so its id must be the single one checked, whatever other languages the
  // menu lists.
  EXPECT_EQ(CheckedLanguages(), std::vector<int>{english});
  wxToolBar* tools = frame_->GetToolBar();
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->GetId(), Id::kToolBar);
  EXPECT_EQ(tools->GetToolsCount(), 2u);
  EXPECT_EQ(tools->GetToolShortHelp(Id::kImportSourceImages), "Import Source Images");
  EXPECT_GE(frame_->GetMinSize().GetWidth(), 800);
}

// The keys the toolkit binds to a menu item (what it shows beside the label), counted through
// the toolkit itself: the GUI library has no word for keys it did not make.
int ToolkitKeys(wxMenuItem* item) {
  using List = void* (*)(void*);
  using Length = unsigned (*)(void*);
  using Free = void (*)(void*);
  // The functions are looked up in the libraries already loaded, so the test needs no GTK headers.
  // The statics make the lookup happen on the first call only.
  static const auto list =
      reinterpret_cast<List>(dlsym(RTLD_DEFAULT, "gtk_widget_list_accel_closures"));
  static const auto length = reinterpret_cast<Length>(dlsym(RTLD_DEFAULT, "g_list_length"));
  static const auto free = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_list_free"));
  // -1 equals neither of the two counts a caller expects, 0 and 1. A missing function or an item
  // without a native widget therefore fails the test instead of passing for an item without keys.
  if (!list || !length || !free || !item->GetMenuItem()) return -1;
  void* closures = list(item->GetMenuItem());
  const int n = static_cast<int>(length(closures));
  // Only the list itself belongs to the caller; the closures in it stay with GTK. An item without
  // keys gives a null list, which GLib counts as length 0 and accepts here.
  free(closures);
  return n;
}

// Every item has the keys its label names and no other: Close Project gets no stock Ctrl+W
// (the stitch project's "Save Stitching Parameters" has that key), before and after a relabel.
TEST_F(MainFrame, MenuItemsHaveOnlyTheKeysTheirLabelsName) {
  // Goes through the direct items of each menu and compares the keys GTK holds with those the
  // label names. It fetches the menu bar anew on each call and is run three times, since adding a
  // project's menu or relabelling could each bring a stock key back.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    wxMenuBar* bar = frame_->GetMenuBar();
    for (std::size_t m = 0; m < bar->GetMenuCount(); ++m) {
      for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
        if (item->IsSeparator() || item->IsSubMenu()) continue;
        // A tab in the label separates the text from its key: "&Open Project...\tCtrl+O" expects
        // one key, "&Close Project" expects none.
        const int named = item->GetItemLabel().Contains("\t") ? 1 : 0;
        EXPECT_EQ(ToolkitKeys(item), named) << item->GetItemLabel() << " (" << item->GetId() << ")";
      }
    }
    EXPECT_EQ(Label(wxID_CLOSE), "&Close Project");
  };
  check("built");
  Command(Id::kImportSourceImages);
  // Once the photo selector has been asked, the new project's menu is in place. Declining the
  // selector leaves the project open, so its items can be checked too.
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !prompts_.files_asked.empty(); }));
  ASSERT_NE(manager_->GetCurrentDocument(), nullptr);
  ASSERT_NE(frame_->GetMenuBar()->FindItem(velquin::StitchViewIds::kSaveStitchParams), nullptr);
  check("with a stitch project");
  frame_->DynamicLang();
  check("relabelled");
  wxMenuItem* close = frame_->GetMenuBar()->FindItem(wxID_CLOSE);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->GetId(), wxID_CLOSE);
  Command(wxID_CLOSE);
  EXPECT_EQ(manager_->GetCurrentDocument(), nullptr) << "the item still closes the project";
}

TEST_F(MainFrame, ASettingNoInstalledLanguageHasChecksNoItem) {
  // The language items are checked while a frame is being built, so the setting is changed first
  // and a second frame is then created to read it. The first frame is pumped away before that.
  Configuration::Instance()->Language = "Chinese (Simplified)";
  frame_->Destroy();
  VQ::Test::PumpPending();
  frame_ = new VelquinFrame(manager_.get(), nullptr, wxID_ANY, "Tavelle Velquin");
  wxTheApp->SetTopWindow(frame_);
  EXPECT_TRUE(CheckedLanguages().empty());
}

TEST_F(MainFrame, ALanguageSwitchRelabelsEveryWindowAndChecksItsItem) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8", "en_US.UTF-8"});
  // The switch needs real system locales for both languages. A machine that cannot provide them
  // skips the test and reports the reason.
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  struct Other : Observer {
    int relabels = 0;
    void DynamicLang() override { ++relabels; }
  } panel;
  // The subject keeps a pointer to a local object, so Detach at the end must be reached. For that
  // reason the checks in between are EXPECTs: a failing ASSERT would return early with the pointer
  // still registered.
  LanguageSubject::Instance()->Attach(&panel);
  const int french = LanguageItem("French (France)");
  Command(french);
  EXPECT_EQ(Configuration::Instance()->Language, "French (France)");
  EXPECT_EQ(CheckedLanguages(), std::vector<int>{french});
  // One switch must notify each observer once; a second notification would show here as 2.
  EXPECT_EQ(panel.relabels, 1);
  wxMenuBar* bar = frame_->GetMenuBar();
  EXPECT_EQ(bar->GetMenuLabel(0), "&Fichier");
  EXPECT_EQ(bar->GetMenuLabel(1), "&Outils");
  EXPECT_EQ(bar->GetMenuLabel(2), "&Aide");
  EXPECT_EQ(Label(Id::kStandardization), "Normalisation...") << "the one item without mnemonic";
  EXPECT_EQ(Label(Id::kAdvancedSettings), "Paramètres &avancés...");
  EXPECT_EQ(Label(Id::kWebSite), "&https://www.tavelle.example/fr/");
  EXPECT_EQ(frame_->GetToolBar()->GetToolShortHelp(Id::kImportSourceImages),
            "Importer des images sources");
  EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(0), "Welcome to use Tavelle Velquin.")
      << "status texts stay";

  const int english = LanguageItem(VelquinApp::GetEnglishDescription());
  Command(english);
  EXPECT_EQ(Configuration::Instance()->Language, VelquinApp::GetEnglishDescription());
  EXPECT_EQ(CheckedLanguages(), std::vector<int>{english});
  // Once relabelled, the item reads without the ampersand it was built with, in English as in
  // French. A frame that has not changed language still shows "&Standardization...".
  EXPECT_EQ(Label(Id::kStandardization), "Standardization...");
  LanguageSubject::Instance()->Detach(&panel);
}

TEST_F(MainFrame, ARefusedLanguageChangesNothingAndSaysWhatIsMissing) {
  // French without its system locale: the system refuses it.
  ::setenv("LOCPATH", dir_.file("no-locales").c_str(), 1);
  const int english = LanguageItem(VelquinApp::GetEnglishDescription());
  const int french = LanguageItem("French (France)");
  // The C library reads LOCPATH when a locale is set, so the variable only has to be in place
  // during this command. It is unset straight afterwards, because the other tests in this process
  // need the usual locales.
  Command(french);
  ::unsetenv("LOCPATH");
  EXPECT_EQ(Configuration::Instance()->Language, VelquinApp::GetEnglishDescription());
  EXPECT_EQ(CheckedLanguages(), std::vector<int>{english}) << "the clicked item is unchecked again";
  EXPECT_EQ(Label(Id::kStandardization), "&Standardization...");
  ASSERT_EQ(prompts_.messages.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // message, with the command to type, is left open.
  EXPECT_EQ(prompts_.messages[0].rfind("French (France) cannot be selected: the system has no "
                                       "fr_FR.UTF-8 locale. Add it (on Debian with",
                                       0),
            0u)
      << prompts_.messages[0];
}

// Commands that cannot do their work tell the user what is missing, and start nothing.
struct MissingCase {
  // Also used as the suffix of the generated test's name, so it must be unique and consist of
  // letters, digits or underscores.
  const char* name;
  int command;
  bool help_file;        // an application folder of the test's own, with the help file
  bool opener_starts;    // the desktop's opener can be started
  const char* message;   // "%s": the help file's path
};
// The cases differ in how far the command gets. Without the help file it stops before the opener,
// so nothing is launched although the opener would start; in the other two the opener is tried
// once and refuses.
const MissingCase kMissing[] = {
    {"HelpWithoutItsFile", Id::kHelpTopics, false, true, "The help file %s is not installed."},
    {"HelpWithoutTheOpener", Id::kHelpTopics, true, false,
     "%s cannot be opened: the desktop's opener (xdg-open, from the package xdg-utils) did not "
     "start."},
    {"WebSiteWithoutTheOpener", Id::kWebSite, false, false,
     "https://www.zedadudazev.example/ cannot be opened: the desktop's opener (xdg-open, from "
     "the package xdg-utils) did not start."},
};

// GoogleTest finds this function by its argument type and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MainFrameMissing : public MainFrame, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MainFrameMissing, SaysWhatIsMissing) {
  const MissingCase& c = GetParam();
  VQ::Test::TempDir app;
  // By default the message must name the help file in the program's own folder, which is expected
  // to be absent there. Cases with help_file create one in a folder of their own and expect that
  // path.
  std::string help = std::string(VQ_APP_DIR) + "/help/skeinmark.chm";
  if (c.help_file) {
    std::system(("mkdir -p '" + app.file("help") + "'").c_str());
    help = app.file("help/skeinmark.chm");
    ASSERT_TRUE(VQ::Test::WriteFileText(help, "help"));
    VelquinApp::SetAppDir(wxString::FromUTF8(app.path().c_str()));
  }
  launcher_.starts = c.opener_starts;
  Command(c.command);
  // Restored before the first check on the result, as a failing ASSERT returns at once and would
  // leave the application pointing to a folder that is about to be deleted.
  VelquinApp::SetAppDir(VQ_APP_DIR);
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(prompts_.messages[0], wxString::Format(c.message, help).utf8_string());
  EXPECT_EQ(launcher_.launches.size(), c.opener_starts ? 0u : 1u) << "only the opener was tried";
}

INSTANTIATE_TEST_SUITE_P(All, MainFrameMissing, ::testing::ValuesIn(kMissing),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MainFrame, TheLoginBadgeAppearsOnceAndLogoutRemovesIt) {
  wxToolBar* tools = frame_->GetToolBar();
  // Kind is set to 1 here and left at its default in the later logins. This one must neither show
  // a badge nor turn automatic login on.
  vqEventLoginDone other;
  other.Kind = 1;
  other.Nickname = "maker";
  Post(other);
  EXPECT_EQ(tools->FindWindow(Id::kLoginBadge), nullptr) << "only the partner service";
  EXPECT_FALSE(Configuration::Instance()->UserAutoLogin);

  {
    VQHttpUploader up;
    up.UserName = "ina";
    up.Password = "access-key";
    // Stores an account with automatic login on, so that the checks after the logout can tell
    // switching that off from forgetting the account. The uploader goes out of scope here; a new
    // one reads the stored values back at the end.
    up.SetAutoLoginAndSave(true);
  }
  // Two logins in a row must leave one badge, that of the second. The names start with a narrow
  // and a wide letter, so the width compared below can show whose badge remained.
  for (const char* nick : {"i", "Wanda"}) {
    vqEventLoginDone login;
    login.Nickname = nick;
    Post(login);
  }
  auto* badge = wxDynamicCast(tools->FindWindow(Id::kLoginBadge), wxStaticBitmap);
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->GetName(), "staticBitmap");
  EXPECT_EQ(badge->GetBitmap().GetWidth(), VelquinFrame::DrawLoginBadge("Wanda").GetWidth());
  // The control is 10 pixels wider than its picture.
  EXPECT_EQ(badge->GetSize().GetWidth(), badge->GetBitmap().GetWidth() + 10);
  auto* link = wxDynamicCast(tools->FindWindow(Id::kLogoutLink), wxHyperlinkCtrl);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetLabel(), "Logout");
  EXPECT_EQ(tools->GetToolsCount(), 5u) << "two tools, one space, badge and link: once";
  EXPECT_TRUE(Configuration::Instance()->UserAutoLogin);
  VQ::Test::SaveWindowPng(tools, "frame-login-badge");

  wxHyperlinkEvent click(link, Id::kLogoutLink, wxString());
  link->GetEventHandler()->ProcessEvent(click);
  // The link is still handling its own click when the logout runs, so badge and link may be
  // removed by a later event. The test pumps until the badge is gone before it checks the rest.
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return tools->FindWindow(Id::kLoginBadge) == nullptr; }));
  EXPECT_EQ(tools->FindWindow(Id::kLogoutLink), nullptr);
  EXPECT_EQ(tools->GetToolsCount(), 2u);
  EXPECT_FALSE(Configuration::Instance()->UserAutoLogin);
  const VQHttpUploader after;
  EXPECT_EQ(after.UserName, "ina") << "logout keeps the name";
  EXPECT_EQ(after.Password, "access-key") << "and the password";
  EXPECT_FALSE(after.AutoLogin);
  EXPECT_TRUE(launcher_.launches.empty()) << "the link opens no browser";
}

TEST_F(MainFrame, ClosingAfterALoginEndsAutomaticLogin) {
  vqEventLoginDone login;
  login.Nickname = "ina";
  Post(login);
  // An ASSERT, because the final check for false would prove nothing if the login had not set the
  // flag.
  ASSERT_TRUE(Configuration::Instance()->UserAutoLogin);
  // Close(true) cannot be refused by the frame and leads to its deletion, which the pump carries
  // out. Setting frame_ to null afterwards tells TearDown that the window is gone.
  frame_->Close(true);
  VQ::Test::PumpPending();
  frame_ = nullptr;
  EXPECT_FALSE(Configuration::Instance()->UserAutoLogin);
}

// Needs no fixture, as the badge is drawn by a static function. An empty name and a narrow letter
// both fall back to the least width of 25.
TEST(LoginBadge, IsAtLeastTwentyFivePixelsWideAndFramed) {
  const wxBitmap empty = VelquinFrame::DrawLoginBadge("");
  EXPECT_EQ(empty.GetWidth(), 25);
  EXPECT_EQ(empty.GetHeight(), 25);
  EXPECT_EQ(VelquinFrame::DrawLoginBadge("i").GetWidth(), 25) << "a narrow first letter";
  const wxImage picture = VelquinFrame::DrawLoginBadge("M").ConvertToImage();
  // The picture is 25 pixels high, so row 12 is its middle. Column 0 must hit the outline and
  // column 2 the filling just inside it; the limits 120 and 220 leave room for blended edge
  // colours.
  const wxColour edge = VQ::Test::PixelAt(picture, 0, 12);
  EXPECT_LT(edge.Red(), 120) << VQ::Test::ColourText(edge) << ": the dark outline";
  const wxColour middle = VQ::Test::PixelAt(picture, 2, 12);
  EXPECT_GT(middle.Red(), 220) << VQ::Test::ColourText(middle) << ": white at half height";
}

TEST_F(MainFrame, CommandsStartTheirProgramsAndPages) {
  // No installed language has this name, so the command lines must carry the English description
  // instead. It is set directly in the configuration, without a language switch.
  Configuration::Instance()->Language = "Klingon";
  Command(Id::kBatchTool);
  Command(Id::kHdrTool);
  Command(Id::kWebSite);
  Command(Id::kDownloadPage);
  Command(Id::kTourProductPage);
  Command(Id::kHelpTopics);  // no help file: it says so, and nothing starts
  Command(Id::kBugReport);
  const std::string app = VQ_APP_DIR;
  const std::string english = VelquinApp::GetEnglishDescription().utf8_string();
  // Seven commands give six launches, in the order of the commands. Help adds none, so the bug
  // report, sent last, is at index 5.
  ASSERT_EQ(launcher_.launches.size(), 6u);
  EXPECT_EQ(launcher_.launches[0], (std::vector<std::string>{app + "/SkeinmarkBatch", "-L", english}))
      << "a language the program does not know never reaches the command line";
  EXPECT_EQ(launcher_.launches[1], (std::vector<std::string>{app + "/SkeinmarkHDR", "-L", english}));
  EXPECT_EQ(launcher_.launches[2],
            (std::vector<std::string>{"xdg-open", "https://www.zedadudazev.example/"}));
  EXPECT_EQ(launcher_.launches[3][1], "https://www.zedadudazev.example/download/");
  EXPECT_EQ(launcher_.launches[4][1], "https://www.zedadudazev.example/tour/");
  // The report address is checked in pieces, since the system's name and the log's full path
  // depend on the machine. The log path is percent-encoded: "a=%2F" is the leading slash of an
  // absolute path. No blank may be left in the address.
  const std::string report = launcher_.launches[5][1];
  EXPECT_EQ(report.rfind("https://www.zedadudazev.example/support/?t=B&os=", 0), 0u) << report;
  EXPECT_NE(report.find("&pd=Velquin&pv=10.03&a=%2F"), std::string::npos) << report;
  EXPECT_NE(report.find("%2FProfessional%2Fmain_runtime.log"), std::string::npos) << report;
  EXPECT_EQ(report.find(' '), std::string::npos);

  Configuration::Instance()->Language = "French (France)";
  Configuration::Instance()->BuiltIn.CompanyWebSite = "file:///etc/passwd";
  Command(Id::kBatchTool);
  Command(Id::kWebSite);
  // The batch tool makes the seventh launch and the web site command adds none, as its address is
  // now a file URL. Index 6 is therefore the batch tool, with the language as its third word.
  ASSERT_EQ(launcher_.launches.size(), 7u) << "no address other than a web page is opened";
  EXPECT_EQ(launcher_.launches[6][2], "French (France)");
}

TEST_F(MainFrame, TheHelpFileOpensWhenItIsThere) {
  VQ::Test::TempDir app;
  std::system(("mkdir -p '" + app.file("help") + "'").c_str());
  ASSERT_TRUE(VQ::Test::WriteFileText(app.file("help/skeinmark.chm"), "help"));
  VelquinApp::SetAppDir(wxString::FromUTF8(app.path().c_str()));
  Command(Id::kHelpTopics);
  VelquinApp::SetAppDir(VQ_APP_DIR);
  // Counterpart of the missing cases: with the file present and an opener that starts, one launch
  // is made and the path is passed as a single argument.
  ASSERT_EQ(launcher_.launches.size(), 1u);
  EXPECT_EQ(launcher_.launches[0],
            (std::vector<std::string>{"xdg-open", app.file("help/skeinmark.chm")}));
}

TEST_F(MainFrame, NewProjectsStartTheirImport) {
  // A folder that differs from the samples folder, so that the next check shows the command itself
  // changed the setting.
  Configuration::Instance()->Last.ImagePath = "/elsewhere";
  Command(Id::kImportSamples);
  EXPECT_EQ(Configuration::Instance()->Last.ImagePath, std::string(VQ_APP_DIR) + "/samples");
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !prompts_.files_asked.empty(); }));
  EXPECT_EQ(prompts_.files_asked[0], "Open Images at " + std::string(VQ_APP_DIR) + "/samples");
  EXPECT_EQ(manager_->GetDocuments().GetCount(), 1u) << "a declined choice keeps the project";
  // One project at a time: the panorama project replaces the stitch project and asks for its
  // panorama on the "All Image Format" filter, which lists the RAW extensions too.
  Command(Id::kImportPanoramicImage);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !prompts_.file_asked.empty(); }));
  EXPECT_EQ(prompts_.file_asked[0], "Import Panoramic Image");
  EXPECT_EQ(prompts_.file_filter_index[0], 5);
  EXPECT_NE(prompts_.file_filter.Find("All Image Format|"), wxNOT_FOUND);
  EXPECT_NE(prompts_.file_filter.Find("*.NEF"), wxNOT_FOUND);
  // An ASSERT, because the next line takes element 0 of the list.
  ASSERT_EQ(manager_->GetDocuments().GetCount(), 1u) << "a declined choice keeps the project";
  auto* pano = dynamic_cast<velquin::PanoDocument*>(manager_->GetDocuments()[0]);
  ASSERT_NE(pano, nullptr);
  EXPECT_FALSE(pano->PanoReady);
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_EQ(frame_->GetMenuBar()->GetMenuCount(), 4u);
  EXPECT_EQ(frame_->GetMenuBar()->GetMenuLabel(1), "&Panorama");
  // Closing the project also takes its menu away, leaving the frame's own three, and gives the
  // title back its plain application name.
  manager_->CloseDocuments(true);
  EXPECT_EQ(frame_->GetMenuBar()->GetMenuCount(), 3u);
  EXPECT_EQ(frame_->GetTitle().utf8_string(), "Tavelle Velquin");
}

// The frame's import command through the panorama view to a ready document; a save and a
// reopen bring back the description, the preview and the pixels, from a cache file of the
// program's own.
TEST_F(MainFrame, AnImportedPanoramaIsSavedAndReopened) {
  ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
  struct PoolEnd {
    // The destructor stops the thread pool on every way out of the test, including the early
    // return of a failed ASSERT.
    ~PoolEnd() { VQ::ThreadPool::ThreadPool::DestroyInstance(); }
  } pool_end;
  const std::string source = dir_.file("pano.tif");
  // Red is x * 4 and green y * 8, so a pixel's colour tells its position and a swap of axes or
  // channels would show. Pixel (40, 5) has red 160 and green 40. TIFF keeps these values exactly,
  // which the comparisons below need.
  wxImage picture(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) picture.SetRGB(x, y, x * 4, y * 8, 100);
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(source), wxBITMAP_TYPE_TIFF));
  prompts_.answer = wxString::FromUTF8(source);
  Command(Id::kImportPanoramicImage);
  // Two conditions are needed: the document is ready, and the frame is enabled again, which shows
  // that the progress dialog has ended. The text after the check is printed only on failure and
  // gives the first message, if there was one.
  ASSERT_TRUE(VQ::Test::PumpUntil([&] {
    auto* d = manager_->GetDocuments().IsEmpty()
                  ? nullptr
                  : dynamic_cast<velquin::PanoDocument*>(manager_->GetDocuments()[0]);
    return d && d->PanoReady && frame_->IsEnabled();
  })) << (prompts_.messages.empty() ? std::string("no message") : prompts_.messages[0])
     << " docs " << manager_->GetDocuments().GetCount() << " enabled " << frame_->IsEnabled();
  auto* pano = dynamic_cast<velquin::PanoDocument*>(manager_->GetDocuments()[0]);
  EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages[0];
  EXPECT_EQ(Configuration::Instance()->Last.ImportPanoImagePath, wxString::FromUTF8(dir_.path()));
  EXPECT_EQ(pano->Source, wxString::FromUTF8(source));
  EXPECT_EQ(pano->Width, 64);
  EXPECT_EQ(pano->Height, 32);
  EXPECT_EQ(pano->Bit, 8);
  EXPECT_EQ(pano->Type, 0);
  EXPECT_EQ(pano->HFov, 360.0);
  EXPECT_EQ(pano->ClipRect, wxRect(0, 0, 64, 32));
  EXPECT_TRUE(pano->IsModified());
  EXPECT_EQ(wxFileName(pano->GetFilename()).GetPath(), wxString::FromUTF8(dir_.path()));
  auto* view = dynamic_cast<velquin::PanoView*>(pano->GetFirstView());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetPreviewPanel(), nullptr);
  EXPECT_TRUE(view->GetPreviewPanel()->GetUneditedImage().IsValid());
  const wxImage shown = view->GetOrigPreview();
  ASSERT_TRUE(shown.IsOk());
  EXPECT_EQ(shown.GetSize(), wxSize(64, 32));
  EXPECT_EQ(shown.GetRed(40, 5), 160);
  EXPECT_EQ(shown.GetGreen(40, 5), 40);
  const std::string cache = VQ::Test::ReadFileText(pano->Temp.utf8_string());
  // The cache holds bare rows of 8-bit RGB without a header: 64 * 32 * 3 = 6144 bytes. Pixel (40,
  // 5) starts at byte (5 * 64 + 40) * 3 = 1080, where its red value 160 must stand.
  ASSERT_EQ(cache.size(), 64u * 32 * 3);
  EXPECT_EQ(static_cast<unsigned char>(cache[(5 * 64 + 40) * 3]), 160);

  // The little-planet previews of the ceiling/floor panel come from the shown preview.
  vqGetLTImageEvent planets;
  planets.WantNorth = planets.WantSouth = true;
  planets.NorthSize = 48;
  planets.SouthSize = 40;
  // ProcessEvent runs the handler on this very object, so the finished images can be read from it.
  // Each side is returned as a square of the size asked for; the event below, which asks for
  // neither side, gets no image.
  view->ProcessEvent(planets);
  EXPECT_EQ(planets.NorthImage.GetSize(), wxSize(48, 48));
  EXPECT_EQ(planets.SouthImage.GetSize(), wxSize(40, 40));
  // The south planet has the nadir (the preview's bottom rows, green 248) at its centre.
  EXPECT_GT(planets.SouthImage.GetGreen(20, 20), planets.NorthImage.GetGreen(24, 24));
  vqGetLTImageEvent none;
  view->ProcessEvent(none);
  EXPECT_FALSE(none.NorthImage.IsOk());
  EXPECT_FALSE(none.SouthImage.IsOk());

  // The tripod removal needs a cube strip.
  Command(7279);
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(prompts_.messages[0],
            "Please switch panorama type to cubic panorama and click the button again.");
  // Cleared so that the later checks for an empty list concern only what the next commands say.
  prompts_.messages.clear();

  // Sphere to cube strip: the cache is rewritten in place, the view shows the strip.
  Command(6260);
  // Type tells the projection: 0 for the sphere, 1 for the cube strip, and 2 after the settings
  // dialog declares the panorama cylindrical. The conversion runs as a job, so the test waits for
  // both the new type and the enabled frame.
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return pano->Type == 1 && frame_->IsEnabled(); }))
      << (prompts_.messages.size() > 1 ? prompts_.messages[1] : std::string("no message"));
  // The sphere's size is remembered, so that converting back can return to 64 x 32 instead of a
  // size worked out from the cube.
  EXPECT_EQ(pano->LastWidth, 64);
  EXPECT_EQ(pano->LastHeight, 32);
  // The strip is six square faces side by side, so it is six times as wide as it is high.
  EXPECT_EQ(pano->Width, 6 * pano->Height);
  EXPECT_EQ(pano->ClipRect, wxRect(0, 0, pano->PreviewWidth, pano->PreviewHeight));
  EXPECT_EQ(VQ::Test::ReadFileText(pano->Temp.utf8_string()).size(),
            size_t(pano->Width) * pano->Height * 3);
  const wxImage strip = view->GetOrigPreview();
  EXPECT_EQ(strip.GetSize(), wxSize(pano->PreviewWidth, pano->PreviewHeight));
  // The tripod removal rewrites the floor face only: the dialog's work image (here white)
  // goes into the sixth square of the strip, every other byte stays.
  using FaceImage = vigra::CachedFileImage<vigra::RGBValue<unsigned char>>;
  using TripodDialog = velquin::RemoveTripodExDlg<FaceImage>;
  const std::string before_tripod = VQ::Test::ReadFileText(pano->Temp.utf8_string());
  auto tripod = []() -> TripodDialog* {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* d = dynamic_cast<TripodDialog*>(w);
      if (d && d->IsModal()) return d;
    }
    return nullptr;
  };
  // Must be prepared before the command is sent: the modal dialog runs its own event loop inside
  // Command and would otherwise wait for a user. done() afterwards proves that the dialog really
  // opened.
  VQ::Test::DoWhen retouch([&] { return tripod() != nullptr; }, [&] {
    TripodDialog* dialog = tripod();
    // A reference to the dialog's own image, so painting it white changes what the document takes
    // over once the dialog ends with OK.
    FaceImage& work = dialog->WorkImage();
    for (int y = 0; y < work.height(); ++y)
      for (int x = 0; x < work.width(); ++x) work.PixelRef(x, y) = vigra::RGBValue<unsigned char>(255, 255, 255);
    dialog->EndModal(wxID_OK);
  });
  // The import and the conversion have already changed the document. Clearing the flag makes the
  // later IsModified check speak for the tripod removal alone.
  pano->Modify(false);
  Command(7279);
  EXPECT_TRUE(retouch.done());
  EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages[0];
  EXPECT_TRUE(pano->IsModified());
  {
    const std::string after = VQ::Test::ReadFileText(pano->Temp.utf8_string());
    ASSERT_EQ(after.size(), before_tripod.size());
    const int f = pano->Height;
    size_t changed_outside = 0, white_inside = 0;
    for (int y = 0; y < f; ++y)
      for (int x = 0; x < 6 * f; ++x)
        for (int c = 0; c < 3; ++c) {
          // f is the side of a face and a row is 6 * f pixels long; the floor face begins at
          // column 5 * f. With f = 10, pixel (50, 1) is the first of the floor in its row and
          // starts at byte (1 * 60 + 50) * 3 = 330.
          const size_t at = (size_t(y) * 6 * f + x) * 3 + c;
          if (x < 5 * f) changed_outside += after[at] != before_tripod[at];
          else white_inside += static_cast<unsigned char>(after[at]) == 255;
        }
    EXPECT_EQ(changed_outside, 0u);
    EXPECT_EQ(white_inside, size_t(f) * f * 3);
  }
  EXPECT_TRUE(wxFileExists(pano->Temp + ".jpeg"));
  const wxImage retouched = view->GetOrigPreview();
  // Two pixels from the right edge at half height lies inside the sixth face, so white here shows
  // that the preview was renewed along with the cache file.
  EXPECT_EQ(retouched.GetRed(retouched.GetWidth() - 2, retouched.GetHeight() / 2), 255);
  ::unlink((pano->Temp + ".jpeg").utf8_str());

  // And back: the sphere returns at its former height.
  Command(6260);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return pano->Type == 0 && frame_->IsEnabled(); }));
  EXPECT_EQ(pano->Width, 64);
  EXPECT_EQ(pano->Height, 32);
  // Read after the way back and not before the conversion, because the round trip recomputes the
  // pixels. This is the content the reopened project has to reproduce.
  const std::string sphere_cache = VQ::Test::ReadFileText(pano->Temp.utf8_string());

  // The panorama itself saved as a TIFF: the job ends, its progress closes, the file is whole.
  const std::string out = dir_.file("out");
  velquin::SetSaveOutputDialog([&out](wxWindow*, const wxString&, SavePanoParams& p) {
    p.Format = velquin::kTiffFormat;
    p.FilePath = wxString::FromUTF8(out);
    p.SamepathWithSrc = p.OpenOutfolder = p.ConvertToCube = false;
    return true;
  });
  Command(6258);
  // The replacement is consulted while the command runs and is process-wide, so it is removed
  // before the first check that could end the test early.
  velquin::SetSaveOutputDialog(nullptr);
  const wxString written_path = wxString::FromUTF8(out + "/pano_.tif");
  // The file appears as soon as writing starts. Only together with the enabled frame does its
  // existence mean that the job has ended and the file can be loaded.
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return wxFileExists(written_path) && frame_->IsEnabled(); }));
  wxImage written;
  ASSERT_TRUE(written.LoadFile(written_path));
  EXPECT_EQ(written.GetSize(), wxSize(64, 32));
  // A publish whose tour has no name: the job refuses it, the view closes the progress and says so.
  velquin::SetPublishDialog([](wxWindow*, const wxString&, const wxImage& preview, const wxRect&,
                               PublishParam& p) {
    EXPECT_EQ(preview.GetSize(), wxSize(64, 32));
    p.Format.FileName.clear();
    return int(wxID_OK);
  });
  // Earlier steps may have left messages, so the wait looks for a count above the present one
  // instead of a list that is not empty.
  const std::size_t messages_before = prompts_.messages.size();
  Command(6259);
  velquin::SetPublishDialog(nullptr);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return prompts_.messages.size() > messages_before && frame_->IsEnabled(); }));
  EXPECT_EQ(prompts_.messages.back(), "The tour needs a name.");

  // wxImage shares its pixel data by reference count, so this copy stays valid after the view and
  // its document are closed.
  const wxImage saved_preview = view->GetOrigPreview();
  ASSERT_EQ(saved_preview.GetSize(), wxSize(64, 32));
  const std::string project = dir_.file("trip.vqp");
  ASSERT_TRUE(pano->OnSaveDocument(wxString::FromUTF8(project)));
  EXPECT_FALSE(pano->IsModified());
  const wxString old_cache = pano->Temp;
  manager_->CloseDocuments(true);
  VQ::Test::PumpPending();
  EXPECT_FALSE(wxFileExists(old_cache)) << "the closed project's cache file is gone";

  wxDocument* opened = manager_->CreateDocument(wxString::FromUTF8(project), wxDOC_SILENT);
  ASSERT_NE(opened, nullptr);
  auto* back = dynamic_cast<velquin::PanoDocument*>(opened);
  ASSERT_NE(back, nullptr);
  auto* back_view = dynamic_cast<velquin::PanoView*>(back->GetFirstView());
  ASSERT_NE(back_view, nullptr);
  // Creating the document does not mean its picture is there yet, so the test waits until the view
  // has a preview before it compares anything.
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return back_view->GetOrigPreview().IsOk(); }));
  EXPECT_TRUE(back->PanoReady);
  EXPECT_EQ(back->Width, 64);
  EXPECT_EQ(back->Type, 0);
  EXPECT_EQ(back->ClipRect, wxRect(0, 0, 64, 32));
  EXPECT_EQ(back->PreviewWidth, 64);
  const wxImage reshown = back_view->GetOrigPreview();
  EXPECT_EQ(reshown.GetSize(), wxSize(64, 32));
  EXPECT_TRUE(std::equal(reshown.GetData(), reshown.GetData() + 64 * 32 * 3, saved_preview.GetData()));
  EXPECT_NE(back->Temp, old_cache);
  // The reopened project has a new cache file, and the closed project's file is gone, so these
  // bytes can only come from the saved project.
  EXPECT_EQ(VQ::Test::ReadFileText(back->Temp.utf8_string()), sphere_cache);
  EXPECT_FALSE(back->IsModified());

  // The settings dialog declares the panorama cylindrical over 180 degrees; the change is the
  // project's, so the document is modified.
  auto settings = []() -> PanoramaSettingsDlg* {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* d = dynamic_cast<PanoramaSettingsDlg*>(w);
      if (d && d->IsModal()) return d;
    }
    return nullptr;
  };
  // As with the tripod dialog, this must be set up before the command. It chooses the last
  // panorama type, sets the angle and presses OK, all from inside the dialog's own event loop.
  VQ::Test::DoWhen settle([&] { return settings() != nullptr; }, [&] {
    PanoramaSettingsDlg* dialog = settings();
    auto* choice =
        dynamic_cast<wxChoice*>(dialog->FindWindow(velquin::PanoSettingsIds::kTypeChoice));
    if (choice) {
      choice->SetSelection(choice->GetCount() - 1);
      // SetSelection changes the control without sending an event, so the choice event is sent by
      // hand to let the dialog react as it would to a user.
      wxCommandEvent picked(wxEVT_CHOICE, choice->GetId());
      picked.SetInt(choice->GetSelection());
      choice->GetEventHandler()->ProcessEvent(picked);
    }
    for (wxWindow* child : dialog->GetChildren()) {
      // The dialog's spin controls are recognised by their class, not by id, and those that are
      // its direct children are all set to 180.
      if (auto* spin = dynamic_cast<wxSpinCtrl*>(child)) spin->SetValue(180);
    }
    if (wxWindow* button = dialog->FindWindow(wxID_OK)) {
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      ok.SetEventObject(button);
      button->GetEventHandler()->ProcessEvent(ok);
    }
    if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);  // the checks below then fail
  });
  Command(7280);
  EXPECT_TRUE(settle.done());
  EXPECT_EQ(back->Type, 2);
  EXPECT_EQ(back->HFov, 180.0);
  EXPECT_TRUE(back->IsModified());
}

// The stitch project's menu at position 1 and its tool at position 3 come with the project,
// follow the language and go with it; the frame's own menus and tools stay.
TEST_F(MainFrame, AStitchProjectBringsItsMenuAndTool) {
  wxMenuBar* bar = frame_->GetMenuBar();
  wxToolBar* tools = frame_->GetToolBar();
  Command(Id::kImportSourceImages);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !prompts_.files_asked.empty(); }));
  ASSERT_EQ(bar->GetMenuCount(), 4u);
  EXPECT_EQ(bar->GetMenuLabel(1), "&Panorama");
  EXPECT_EQ(bar->GetMenuLabel(2), "&Tools");
  EXPECT_EQ(Label(6265), "S&titch\tRAWCTRL+F5");
  EXPECT_EQ(Label(6257), "P&review\tCtrl+R");
  EXPECT_EQ(Label(6258), "Save Panoramic &Image...");
  EXPECT_EQ(Label(6259), "P&ublish Panorama...");
  EXPECT_EQ(Label(6003), "S&hare Panorama...");
  EXPECT_EQ(bar->FindItem(6003)->GetHelp(), "Share panorama");
  EXPECT_EQ(bar->FindItem(6262)->GetHelp(), "Save stitching parameters");
  ASSERT_NE(bar->FindItem(6266), nullptr);
  EXPECT_NE(bar->FindItem(6266)->GetSubMenu(), nullptr);
  ASSERT_EQ(tools->GetToolsCount(), 4u);
  EXPECT_TRUE(tools->GetToolByPos(2)->IsSeparator());
  EXPECT_EQ(tools->GetToolByPos(3)->GetId(), 6265);
  EXPECT_EQ(tools->GetToolShortHelp(6265), "Stitch");
  EXPECT_TRUE(tools->GetToolByPos(3)->GetNormalBitmap().IsOk());
  EXPECT_NE(wxWindow::FindWindowByName("sashsplitter", frame_), nullptr);

  // Relabelled in place by a language change.
  bar->SetMenuLabel(1, "x");
  // The label, the item and the tool's hint are given wrong texts first. The current language has
  // not changed, so without this the checks could not tell a relabelling from no reaction at all.
  bar->FindItem(6257)->SetItemLabel("y");
  tools->SetToolShortHelp(6265, "z");
  LanguageSubject::Instance()->Notify();
  EXPECT_EQ(bar->GetMenuLabel(1), "&Panorama");
  EXPECT_EQ(Label(6257), "P&review\tCtrl+R");
  EXPECT_EQ(tools->GetToolShortHelp(6265), "Stitch");
  EXPECT_EQ(bar->GetMenuCount(), 4u) << "not rebuilt";

  // The close is not forced, so it returns true only if the project agrees to go.
  ASSERT_TRUE(manager_->CloseDocuments(false));
  VQ::Test::PumpPending();
  EXPECT_EQ(bar->GetMenuCount(), 3u);
  EXPECT_EQ(bar->GetMenuLabel(1), "&Tools");
  EXPECT_EQ(tools->GetToolsCount(), 2u);
  EXPECT_EQ(tools->GetToolByPos(1)->GetId(), Id::kImportPanoramicImage);
  // Menu, tool and splitter must all leave with the project; positions 1 in the menu bar and the
  // toolbar are again the frame's own entries.
  EXPECT_EQ(bar->FindItem(6265), nullptr);
  EXPECT_EQ(wxWindow::FindWindowByName("sashsplitter", frame_), nullptr);
}

// The progress dialog shown now, if any.
wxWindow* ShownProgress() {
  for (wxWindow* w : wxTopLevelWindows) {
    // A closed dialog can stay in wxWidgets' list of top-level windows until its delayed deletion,
    // so only one that is shown counts.
    if (wxDynamicCast(w, VQ::Widgets::vqProgressDialog) && w->IsShown()) return w;
  }
  return nullptr;
}

// The stitch view in the real frame: its two pages and five folds, the progress dialog with and
// without Cancel, the immersive preview and the side panels it opens.
TEST_F(MainFrame, TheStitchViewsWindowsFollowItsPagesAndProgress) {
  Command(Id::kImportSourceImages);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !prompts_.files_asked.empty(); }));
  auto* view = wxDynamicCast(manager_->GetCurrentView(), velquin::StitchView);
  ASSERT_NE(view, nullptr);
  auto* notebook = wxDynamicCast(wxWindow::FindWindowById(7283, frame_), wxAuiNotebook);
  ASSERT_NE(notebook, nullptr);
  ASSERT_EQ(notebook->GetPageCount(), 2u);
  EXPECT_EQ(notebook->GetPageText(0), "Source Images");
  EXPECT_EQ(notebook->GetPageText(1), "Panoramic Image");
  auto* bar = wxDynamicCast(wxWindow::FindWindowByName("sashsplitter", frame_), wxSplitterWindow);
  ASSERT_NE(bar, nullptr);
  auto* folds = wxDynamicCast(bar->GetWindow2(), VQ::Widgets::vqFoldPanelBar);
  ASSERT_NE(folds, nullptr);
  // Lists the folds in their order from 0 to 4, with true for an open one, so that a whole
  // arrangement is compared at once.
  auto expanded = [&] {
    std::vector<bool> e;
    for (size_t i = 0; i < 5; ++i) e.push_back(!folds->GetItem(i)->IsCollapsed());
    return e;
  };
  // Called directly so that the folds are in their final state for the page at the moment they are
  // compared.
  view->UpdateSidePanels();
  EXPECT_EQ(expanded(), (std::vector<bool>{true, false, true, false, false}));

  vqShowProgressEvent several("Please wait a moment...", "Loading image", true, true);
  view->ProcessEvent(several);
  auto* dialog = wxDynamicCast(ShownProgress(), VQ::Widgets::vqProgressDialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetState(), 1) << "cancellable";
  EXPECT_FALSE(frame_->IsEnabled());
  EXPECT_FALSE(view->HasProgressTimer());
  vqShowProgressEvent one("Please wait a moment...", "Loading image", false, false);
  view->ProcessEvent(one);
  // The second request comes while the first dialog is still up and may replace it, so the dialog
  // is looked up again instead of using the old pointer.
  dialog = wxDynamicCast(ShownProgress(), VQ::Widgets::vqProgressDialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetState(), -1) << "no Cancel";
  EXPECT_TRUE(view->HasProgressTimer());
  view->CloseProgress();
  EXPECT_EQ(ShownProgress(), nullptr);

  // Without a stitched panorama the document keeps Preview from the view.
  wxCommandEvent preview(wxEVT_MENU, 6257);
  view->ProcessEvent(preview);
  VQ::Test::PumpPending();
  EXPECT_EQ(notebook->GetSelection(), 0);
  // The immersive page as Preview leaves it: only the ceiling/floor fold open.
  view->GetParts()->SelectPage(1);
  view->GetParts()->SwitchPreview(3, false);
  VQ::Test::PumpPending();
  view->UpdateSidePanels();
  EXPECT_EQ(notebook->GetSelection(), 1);
  EXPECT_EQ(expanded(), (std::vector<bool>{false, false, false, true, false}));
  EXPECT_FALSE(folds->GetItem(4)->GetChildren().back()->IsEnabled()) << "Pano EXIF off";
  ASSERT_TRUE(manager_->CloseDocuments(false));
}

// Photos dropped on the window without a project start a stitch project whose import takes them
// in place of the photo dialog.
TEST_F(MainFrame, PhotosDroppedWithoutAProjectStartAStitchProject) {
  ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
  auto* files = new wxString[2];  // the event owns them
  // Dropped in the order b, a, while the message expected below names a: the import takes the
  // photos by name, not in the order of the drop.
  files[0] = wxString::FromUTF8(dir_.file("missing-b.jpg"));
  files[1] = wxString::FromUTF8(dir_.file("missing-a.jpg"));
  wxDropFilesEvent drop(wxEVT_DROP_FILES, 2, files);
  frame_->GetEventHandler()->ProcessEvent(drop);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !prompts_.messages.empty(); }));
  EXPECT_TRUE(prompts_.files_asked.empty()) << "no photo dialog";
  EXPECT_EQ(prompts_.messages[0].rfind("ImagePool LoadImage error: " + dir_.file("missing-a.jpg"), 0),
            0u)
      << "the import's own message, naming the first file: " << prompts_.messages[0];
  EXPECT_EQ(manager_->GetDocuments().GetCount(), 1u);
  EXPECT_TRUE(frame_->IsEnabled()) << "the progress ended";
  VQ::ThreadPool::ThreadPool::DestroyInstance();
}

// Camera photos whose camera the shipped database does not know: the 35 mm equivalent focal
// length of their Exif data gives the lens, so nobody is asked about it.
TEST_F(MainFrame, CameraPhotosImportWithoutALensQuestion) {
  const char* const names[] = {"P1060369.JPG", "P1060370.JPG", "P1060371.JPG"};
  for (const char* name : names) VQ_REQUIRE_SAMPLE(std::string("durlach-saumarkt/") + name);
  ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
  auto* files = new wxString[3];  // the event owns them
  for (int i = 0; i < 3; ++i) {
    files[i] =
        wxString::FromUTF8(VQ::Test::SamplePath(std::string("durlach-saumarkt/") + names[i]));
  }
  wxDropFilesEvent drop(wxEVT_DROP_FILES, 3, files);
  frame_->GetEventHandler()->ProcessEvent(drop);
  velquin::StitchDocument* doc = nullptr;
  // Each condition covers a different stage: the project exists, its three photos are in the
  // model, no progress dialog is shown and the frame accepts input again. Decoding real photos
  // takes time, hence the longer limit. The lambda also leaves the document in doc for the checks
  // after it.
  ASSERT_TRUE(VQ::Test::PumpUntil(
      [&] {
        if (manager_->GetDocuments().GetCount() != 1) return false;
        doc = dynamic_cast<velquin::StitchDocument*>(
            static_cast<wxDocument*>(manager_->GetDocuments().GetFirst()->GetData()));
        return doc && doc->GetDataModel().GetImageCount() == 3 && !ShownProgress() &&
               frame_->IsEnabled();
      },
      60000));
  EXPECT_EQ(prompts_.image_type_asked, 0) << "no lens question";
  EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
  for (std::size_t i = 0; i < 3; ++i) {
    const ImageInfo info = doc->GetDataModel().GetImageAt(i).Info;
    EXPECT_EQ(info.Type, 3) << names[i];
    // 25 mm on a 35 mm frame: a crop factor of 25 / 4.3 across the 4:3 photo.
    EXPECT_NEAR(info.HFov, 69.4, 1.0) << names[i];
    // The 35 mm frame's diagonal is 43.27 mm; divided by the crop factor 25 / 4.3 = 5.81 it gives
    // 7.44 mm, which at 4:3 is a sensor of 5.95 x 4.47 mm. The angles follow as 2 * atan(5.95 /
    // 8.6) = 69.4 and 2 * atan(4.47 / 8.6) = 54.9 degrees.
    EXPECT_NEAR(info.VFov, 54.9, 1.0) << names[i];
  }
  ASSERT_TRUE(manager_->CloseDocuments(false));
  VQ::ThreadPool::ThreadPool::DestroyInstance();
}

TEST_F(MainFrame, OpeningAProjectReachesItsDocument) {
  std::string error;
  // Writes a default project without photos, so opening it has no pictures to load and the thread
  // pool is not needed here.
  ASSERT_TRUE(velquin::SaveStitchProject(StitchProjectData(), dir_.file("trip.vq"), "Velquin",
                                         "10.03", "5436", {}, error))
      << error;
  prompts_.answer = wxString::FromUTF8(dir_.file("trip.vq").c_str());
  Command(wxID_OPEN);
  EXPECT_TRUE(prompts_.messages.empty());
  ASSERT_EQ(manager_->GetDocuments().GetCount(), 1u);
  EXPECT_NE(frame_->GetTitle().utf8_string().find("trip"), std::string::npos)
      << frame_->GetTitle();
}

// The modal dialog shown now, if any.
wxDialog* ShownModal() {
  for (wxWindow* w : wxTopLevelWindows) {
    // Other top-level windows, the main frame among them, are passed over by the cast, and dialogs
    // that are not modal by the second condition.
    if (auto* d = wxDynamicCast(w, wxDialog); d && d->IsModal()) return d;
  }
  return nullptr;
}

TEST_F(MainFrame, LayoutConversionOpensItsDialogModally) {
  wxString title, folder;
  // Set up before the command, as the command returns only after the dialog has ended. Title and
  // folder are copied out inside the closing step, because the dialog may no longer exist
  // afterwards.
  VQ::Test::DoWhen closer([] { return ShownModal() != nullptr; },
                          [&] {
                            auto* dlg = dynamic_cast<velquin::CStandardizationDlg*>(ShownModal());
                            if (!dlg) return;
                            title = dlg->GetTitle();
                            folder = dlg->GetDestFolder();
                            dlg->EndModal(wxID_CLOSE);
                          });
  Command(Id::kStandardization);
  EXPECT_TRUE(closer.done());
  EXPECT_EQ(title, "Standardization");
  // The default folder lies under HOME, which SetUp pointed at the test's own folder.
  EXPECT_EQ(folder, wxString::FromUTF8((dir_.path() + "/Velquin/output/").c_str()));
}

}  // namespace
