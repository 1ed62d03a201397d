// The stitch project's outputs in the real main frame, with its documents, views, panels and
// jobs on the real pool: a small project of rendered photos stitched for real, then the
// preview's tripod button (the cubic quick-save read back by ImageMagick and exiftool), the
// menu's share against the loopback stand-in of the partner service, and the menu of saved
// stitching parameters as the menu bar opens it.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/choice.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/image_pool.h"
#include "platform/secret_store.h"
#include "support/env_restore.h"
#include "support/gui.h"
#include "support/log_capture.h"
#include "support/loopback_http.h"
#include "support/memory_secret_store.h"
#include "support/stdout_capture.h"
#include "support/synthetic_scene.h"
#include "support/temp_dir.h"
#include "threadpool/threadpool.h"
#include "util/computeexpressions.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/vq_events.h"
#include "velquin/http/share/http_progress_dlg.h"
#include "velquin/http/vq_http_uploader.h"
#include "velquin/littleplanet/little_planet_dlgs.h"
#include "velquin/panoramaimagepanel/panorama_image_ids.h"
#include "velquin/panoramaimagepanel/model/vero_dedi_file.h"
#include "velquin/panoramaimagepanel/panorama_image_panel.h"
#include "velquin/shell/frame_ids.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/shell/velquin_frame.h"
#include "velquin/sidepanels/ceiling_floor_panel.h"
#include "velquin/tripod/remove_tripod_ex_dlg.h"
#include "velquin/velquindocview/pano/pano_document.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_view.h"
#include "velquin/velquindocview/stitch/stitch_view_ids.h"
#include "vqwidgets/progress/progress_dialog.h"

namespace {

namespace Ids = velquin::StitchViewIds;
using velquin::StitchDocument;
using velquin::VelquinFrame;
using VQ::Test::PumpUntil;

// Answers every question from a script (none left: No), records every message.
class Scripted : public velquin::UiPrompts {
 public:
  // Answers at once, so no modal dialog can hold up the test; the 3 is also what StitchedProject
  // puts into each photo's Info.Type.
  bool ChooseImageType(wxWindow*, int& type) override {
    type = 3;
    return true;
  }
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long style) override {
    messages.push_back(text.utf8_string());
    // Only questions draw on the script. A plain notice gets wxOK and leaves the answers in place,
    // so a test need not count notices when it fills them.
    if (!(style & wxYES_NO)) return wxOK;
    if (answers.empty()) return wxNO;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  wxString SelectFile(wxWindow*, const wxString&, const wxString&, const wxString&,
                      int& index) override {
    index = 0;
    return wxString();
  }
  wxArrayString SelectFiles(wxWindow*, const wxString&, const wxString&, const wxString&,
                            int& index) override {
    index = 0;
    // StitchedProject waits on this count. The empty list that follows means no photo is chosen,
    // so the test can append its own.
    ++files_asked;
    return wxArrayString();
  }
  // Nothing clears this during a test, so checks either expect it to be empty or count from a size
  // noted earlier.
  std::vector<std::string> messages;
  std::deque<int> answers;
  int files_asked = 0;
};

// Depth first, with the root itself included; the first match wins and null means none. W needs
// the GUI library's class information, because wxDynamicCast relies on it, and the root must not
// be null.
template <class W>
W* FindOf(wxWindow* root) {
  if (auto* w = wxDynamicCast(root, W)) return w;
  for (wxWindow* child : root->GetChildren()) {
    if (W* found = FindOf<W>(child)) return found;
  }
  return nullptr;
}

// The same by the language's own type information, for classes the GUI library does not know.
template <class W>
W* Derived(wxWindow* root) {
  if (auto* w = dynamic_cast<W*>(root)) return w;
  for (wxWindow* child : root->GetChildren()) {
    if (W* found = Derived<W>(child)) return found;
  }
  return nullptr;
}

// Looks at visible windows only: a progress dialog that is hidden but still in the top-level list
// counts as finished.
bool ProgressShown() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (wxDynamicCast(w, VQ::Widgets::vqProgressDialog) && w->IsShown()) return true;
  }
  return false;
}

// Runs the command through the shell and returns what it prints, without line ends and spaces at
// the end; line breaks inside stay, as in "72\n72". Where a caller adds 2>&1, a tool's complaint
// lands in the compared text and so in the failure message.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Binary, so the bytes come back unchanged. A file that cannot be opened gives "", which is why
// the caller checks for a non-empty result before it searches for something absent.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The regular files of a folder by name ("" when it does not exist).
std::vector<std::string> FilesIn(const wxString& folder) {
  std::vector<std::string> names;
  // A missing folder gives an empty list, so "nothing was written" holds whether or not the folder
  // has been made yet. Where the folder itself matters, the caller has to check it separately.
  if (!wxDir::Exists(folder)) return names;
  wxDir dir(folder);
  wxString name;
  // wxDIR_FILES alone leaves out subfolders and hidden files, so neither counts as written output.
  for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more;
       more = dir.GetNext(&name)) {
    names.push_back(name.utf8_string());
  }
  return names;
}

// Each test gets its own frame and document manager, but the configuration, thread pool, image
// pool, prompts and secret store are shared by the whole process. SetUp replaces or starts them
// and TearDown puts them back or ends them, so that one test leaves nothing for the next.
class OutputsFrame : public ::testing::Test {
 protected:
  // The environment comes first: whatever the application derives from these two variables below
  // must already point into the temporary folder, not into the home of whoever runs the test.
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
    ::setenv("HOME", dir_.path().c_str(), 1);
    wxFileName::Mkdir(dir_.file("data/Zedadudazev Skeinmark/Professional"), wxS_DIR_DEFAULT,
                      wxPATH_MKDIR_FULL);
    VelquinApp::SetAppDir(VQ_APP_DIR);
    VelquinApp::OnInitResourcePaths();
    Configuration* config = Configuration::Instance();
    config->Language = VelquinApp::GetEnglishDescription();
    config->Acceleration.PreferUsingGPU = false;
    config->UserAutoLogin = false;
    // Install hands back the object that was in place, and TearDown reinstalls it. That has to
    // happen before prompts_ is destroyed, since only its address is handed over; the same goes
    // for store_ below.
    previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
    previous_store_ = VQ::Platform::InstallSecretStore(&store_);
    previous_swap_ = ImagePool::Instance()->SetSwapFolder(dir_.path());
    // A failed assertion ends SetUp here with manager_ and frame_ still null, and TearDown runs
    // all the same. That is why it tests both pointers.
    ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
    manager_ = std::make_unique<velquin::VelquinDocManager>();
    velquin::RegisterProjectTemplates(*manager_);
    // With a limit of one, wxDocManager closes the open document before it makes another, so the
    // current document and view are the only ones a test has to deal with.
    manager_->SetMaxDocsOpen(1);
    frame_ = new VelquinFrame(manager_.get(), nullptr, wxID_ANY, VelquinApp::GetAppTitle(),
                              wxDefaultPosition, wxSize(1100, 800));
    wxTheApp->SetTopWindow(frame_);
    ASSERT_TRUE(VQ::Test::ShowAndWait(frame_));
  }
  // The order matters: the snapshot needs the frame still standing, the documents close before the
  // pool and the frame go, and the manager outlives the frame that was built on it.
  void TearDown() override {
    if (frame_) {
      VQ::Test::SnapshotOnFailure shot(
          frame_, std::string("OutputsFrame-") +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The installed function may hold references to locals of the test body, which are gone by
    // now, so it is dropped before anything else can call it.
    StitchDocument::SetPresetNameDialog(nullptr);
    // Forced, so an answer to a save question cannot keep a document open.
    if (manager_) manager_->CloseDocuments(true);
    VQ::ThreadPool::ThreadPool::DestroyInstance();
    if (frame_) frame_->Destroy();
    // Destroy() only queues a top-level window for deletion. The events are pumped so that the
    // frame is really gone before the manager it points to is freed.
    VQ::Test::PumpPending();
    wxTheApp->SetTopWindow(nullptr);
    manager_.reset();
    // Emptied while the swap folder is still the test's own; only then does the pool get its
    // earlier folder back.
    ImagePool::Instance()->Clear();
    ImagePool::Instance()->SetSwapFolder(previous_swap_);
    Configuration::DestroyInstance();
    VQ::Platform::InstallSecretStore(previous_store_);
    velquin::UiPrompts::Install(previous_prompts_);
  }

  // Handled before it returns, modal loops included. Anything meant to act on a dialog the command
  // opens must therefore be armed before the call.
  void Command(int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(e);
  }
  // Whether the frame's update of the command's menu item enables it.
  bool Enabled(int id) {
    wxUpdateUIEvent ui(id);
    ui.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(ui);
    // GetSetEnabled is true only if a handler gave an answer, so a command that nobody updates
    // counts as disabled.
    return ui.GetSetEnabled() && ui.GetEnabled();
  }
  // Null when no document is open and also when the current one is of another kind, as after the
  // hand-over to a panorama project.
  StitchDocument* Document() const {
    return dynamic_cast<StitchDocument*>(manager_->GetCurrentDocument());
  }
  velquin::StitchView* View() const {
    return dynamic_cast<velquin::StitchView*>(manager_->GetCurrentView());
  }
  std::string LastMessage() const {
    return prompts_.messages.empty() ? std::string() : prompts_.messages.back();
  }

  // A new stitch project of three photos rendered from the test world (rectilinear, 100
  // degrees, 120 degrees apart), 16 bits per channel when `sixteen_bits`, with their camera
  // parameters, stitched by the real job as panorama `type`, then sized `height` pixels high.
  void StitchedProject(int type, int height, bool sixteen_bits = false) {
    // The command asks for photos and gets none from Scripted, which leaves an empty project to
    // fill by hand. The wait covers the question, the document and its view, since all three are
    // used next.
    Command(velquin::FrameIds::kImportSourceImages);
    ASSERT_TRUE(PumpUntil([&] { return prompts_.files_asked > 0 && Document() && View(); }));
    StitchDocument* doc = Document();
    const VQ::Test::SyntheticWorld world(512, 256, 7, 400);
    for (int i = 0; i < 3; ++i) {
      VQ::Test::SceneCamera camera;
      camera.width = 64;
      camera.height = 48;
      camera.hfov = 100;
      // The photos do not overlap: the first covers -50 to 50 degrees, the next 70 to 170. Their
      // places come from the parameters set below, not from matching their contents.
      camera.yaw = 120.0 * i;
      const std::string path = dir_.file("photo" + std::to_string(i) + ".png");
      const VQ::Test::SceneImage8 photo = VQ::Test::RenderPhoto(world, camera);
      ASSERT_TRUE(sixteen_bits ? VQ::Test::SavePhoto16(photo, path)
                               : VQ::Test::SavePhoto(photo, path));
      SourceImage source(path);
      // Camera parameters are stored by file name further down, so the name the source carries
      // must equal the path used there.
      ASSERT_EQ(source.FileName, path);
      ASSERT_EQ(source.BitDepth, sixteen_bits ? 16 : 8);
      source.Info.Type = 3;
      source.Info.HFov = camera.hfov;
      doc->GetDataModel().AppendImage(source);
      ImageParam param;
      param.Src_Type = camera.lens;
      param.Hfov = camera.hfov;
      param.Yaw = camera.yaw;
      param.Width = camera.width;
      param.Height = camera.height;
      doc->GetDataModel().SetImageParam(path, param);
    }
    // The type first, as the panel sets it: a new type takes the panorama away.
    vqSetPanoTypeEvent pano_type;
    pano_type.Type = type;
    View()->ProcessEvent(pano_type);
    VQ::Test::PumpPending();
    Command(Ids::kStitch);
    ASSERT_TRUE(PumpUntil([&] { return !ProgressShown() && doc->IsStitchedHere(); }, 300000))
        << LastMessage();
    // Any message at all fails the stitch, so this helper has to run before a step that leaves one
    // in prompts_.
    ASSERT_TRUE(prompts_.messages.empty()) << LastMessage();
    VQ::Test::PumpPending();
    ASSERT_TRUE(doc->IsPanoReady());
    vqCustomPanoHeightEvent custom;
    custom.Kind = 4;
    custom.Height = height;
    View()->ProcessEvent(custom);
    // Read without pumping in between: the new height has to be in force when ProcessEvent
    // returns.
    ASSERT_EQ(doc->GetPanoInfo().Type, type);
    ASSERT_EQ(doc->GetPanoSize().GetHeight(), height);
  }

  VQ::Test::TempDir dir_;
  // HOME and XDG_DATA_HOME point into dir_ during the test; back before dir_ goes.
  VQ::Test::EnvRestore env_{"HOME", "XDG_DATA_HOME"};
  Scripted prompts_;
  VQ::Test::MemorySecretStore store_;
  std::unique_ptr<velquin::VelquinDocManager> manager_;
  // Not a smart pointer, because wxWidgets deletes its windows itself; TearDown calls Destroy()
  // instead of delete.
  VelquinFrame* frame_ = nullptr;

 private:
  velquin::UiPrompts* previous_prompts_ = nullptr;
  VQ::Platform::SecretStore* previous_store_ = nullptr;
  std::string previous_swap_;
};

// ---- The preview's tripod button: the cubic quick-save ----

TEST_F(OutputsFrame, TheTripodButtonSavesTheCubeAsOneTiffInTheOutputFolder) {
  constexpr int kHeight = 32;
  Configuration* config = Configuration::Instance();
  // Values the quick-save must neither use nor change: the file has to land in the output folder,
  // not in "/kept". The fraction shows how the resolution is written, as 72.7 is expected to come
  // out as 72, cut and not rounded.
  config->SavePanoParams.Resolution = 72.7;
  config->SavePanoParams.FilePath = "/kept";
  config->SavePanoParams.ConvertToCube = true;
  config->SavePanoParams.SamepathWithSrc = false;
  // A copy, taken before the save; `after` at the end is a reference to the live settings, so
  // comparing the two shows any change.
  const auto before = config->SavePanoParams;
  StitchedProject(1, kHeight, /*sixteen_bits=*/true);
  auto* preview = FindOf<PanoramaImagePanel>(frame_);
  ASSERT_NE(preview, nullptr);
  auto* tripod = wxDynamicCast(preview->FindWindow(velquin::PanoramaImageIds::kRemoveTripod),
                               wxButton);
  ASSERT_NE(tripod, nullptr);
  auto press = [&] {
    wxCommandEvent click(wxEVT_BUTTON, tripod->GetId());
    click.SetEventObject(tripod);
    tripod->GetEventHandler()->ProcessEvent(click);
  };
  const wxString folder = VelquinApp::GetDefaultOutputDir();
  const std::size_t asked_before = prompts_.messages.size();

  // No: nothing is written, the project stays.
  press();
  ASSERT_TRUE(PumpUntil([&] { return prompts_.messages.size() == asked_before + 1; }));
  EXPECT_EQ(prompts_.messages.back(),
            "Save the cubic panorama and continue with the tripod removal in a panorama project?");
  VQ::Test::PumpPending();
  EXPECT_FALSE(ProgressShown());
  EXPECT_TRUE(FilesIn(folder).empty());

  // Yes: one TIFF named by the time, six faces side by side at the project's depth. The
  // panorama project it goes on in opens the tripod removal on the 16-bit floor face.
  using TripodDialog =
      velquin::RemoveTripodExDlg<vigra::CachedFileImage<vigra::RGBValue<unsigned short>>>;
  auto shown_tripod = [] {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<TripodDialog*>(w);
      // The dialog is created before its loop starts, and EndModal is valid only inside the loop,
      // so it counts as shown once it is modal.
      if (dialog && dialog->IsModal()) return dialog;
    }
    return static_cast<TripodDialog*>(nullptr);
  };
  int face_size = 0;
  // Armed before the button is pressed, because the modal dialog would otherwise wait for a user.
  // The face size is read first, while the dialog still exists.
  VQ::Test::DoWhen cancel_tripod([&] { return shown_tripod() != nullptr; }, [&] {
    TripodDialog* dialog = shown_tripod();
    face_size = dialog->WorkImage().width();
    dialog->EndModal(wxID_CANCEL);
  });
  // The name carries the time of saving, which must lie between this stamp and the one taken after
  // the wait. With the year first and a fixed width, comparing the digits as text is comparing the
  // times.
  const std::string earliest = wxDateTime::Now().Format("%y%m%d%H%M%S").utf8_string();
  // Just one Yes: the script is then empty, so the later save question gets No.
  prompts_.answers = {wxYES};
  press();
  // The file may appear while it is still being written, so the progress must be gone as well.
  ASSERT_TRUE(PumpUntil([&] { return !FilesIn(folder).empty() && !ProgressShown(); }, 300000))
      << LastMessage();
  const std::string latest = wxDateTime::Now().Format("%y%m%d%H%M%S").utf8_string();
  const std::vector<std::string> written = FilesIn(folder);
  ASSERT_EQ(written.size(), 1u);
  const std::string& name = written[0];
  ASSERT_TRUE(std::regex_match(name, std::regex("unnamed[0-9]{12}\\.tif"))) << name;
  // "unnamed" is seven characters long, so the twelve digits start at index 7.
  EXPECT_GE(name.substr(7, 12), earliest);
  EXPECT_LE(name.substr(7, 12), latest);
  // The tripod question and, once the cube is written, the save question of the stitch
  // project it hands over from.
  EXPECT_EQ(prompts_.messages.size(), asked_before + 3) << LastMessage();
  const std::string path = (folder + "/").utf8_string() + name;
  // Six square faces in a row, each as high as the panorama: 6 * 32 = 192 wide and 32 high.
  EXPECT_EQ(Output("identify -format '%m %w %h %z' '" + path + "' 2>&1"),
            "TIFF " + std::to_string(6 * kHeight) + " " + std::to_string(kHeight) + " 16");
  EXPECT_EQ(Output("exiftool -s3 -XResolution -YResolution '" + path + "'"), "72\n72");

  // The stitch project hands over to a panorama project after the save question (No by the
  // script), asked once.
  const StitchDocument* stitch = Document();
  // The pointer is only compared, never followed, so it does no harm if the document is already
  // deleted. If the hand-over came earlier still, Document() gave null, which is not in the list
  // either.
  EXPECT_TRUE(PumpUntil([&] {
    return manager_->GetDocuments().IndexOf(const_cast<StitchDocument*>(stitch)) == wxNOT_FOUND;
  }));
  // Three in all: the question answered No, the same question answered Yes, and the save question.
  ASSERT_EQ(prompts_.messages.size(), asked_before + 3) << LastMessage();
  EXPECT_NE(prompts_.messages.back().find("Do you want to save changes"), std::string::npos)
      << LastMessage();
  // A modal dialog disables the frame while it runs, so an enabled frame shows that the loop has
  // really ended and not just that the cancel was sent.
  ASSERT_TRUE(PumpUntil([&] { return cancel_tripod.done() && frame_->IsEnabled(); }, 300000))
      << LastMessage();
  auto* pano = dynamic_cast<velquin::PanoDocument*>(manager_->GetCurrentDocument());
  ASSERT_NE(pano, nullptr);
  EXPECT_EQ(pano->Source.utf8_string(), path);
  EXPECT_EQ(pano->Type, 1);
  EXPECT_EQ(face_size, kHeight);

  const auto& after = config->SavePanoParams;
  EXPECT_EQ(after.Resolution, before.Resolution);
  EXPECT_EQ(after.FilePath, before.FilePath);
  EXPECT_EQ(after.ConvertToCube, before.ConvertToCube);
  EXPECT_EQ(after.Format, before.Format);
  EXPECT_EQ(after.CompressType, before.CompressType);
  EXPECT_EQ(after.SamepathWithSrc, before.SamepathWithSrc);
}

// ---- The menu's share ----

constexpr char kDone[] = "{\"resultCode\":12288,\"resultMessage\":\"done\"}";

// The bytes of the request's one "file" part.
std::string FilePart(const VQ::Test::HttpRequest& request) {
  const std::string marker = "Content-Type: image/jpeg\r\n\r\n";
  const std::size_t start = request.body.find(marker);
  // Searched from the end, since the image bytes may themselves contain this sequence; it works
  // while the file is the last part. With the 28-byte marker at 100 and the closing boundary at
  // 1128, the image is the 1000 bytes from 128 on.
  const std::size_t end = request.body.rfind("\r\n--");
  if (start == std::string::npos || end == std::string::npos || end < start) return {};
  return request.body.substr(start + marker.size(), end - start - marker.size());
}

TEST_F(OutputsFrame, ShareUploadsTheSphereWithTheSavedLoginAndLogsNoneOfIt) {
  constexpr int kHeight = 64;
  const std::string user = "vq-tester";
  const std::string key = "Pw7f3Kq9zX";
  VQ::Test::LoopbackHttpServer server;
  server.Handle("POST", "/vq/upload/*", VQ::Test::HttpReply::Json(kDone));
  Configuration* config = Configuration::Instance();
  config->BuiltIn.ShareHost = "http://127.0.0.1";
  config->BuiltIn.SharePort = server.port();
  config->UserAutoLogin = true;
  {
    // This uploader is gone before the share starts, so the share has to find the login where it
    // was saved.
    VQHttpUploader login;
    login.UserName = wxString::FromUTF8(user);
    login.Password = wxString::FromUTF8(key);
    login.AutoLogin = true;
    login.SaveCredentials();
  }
  ASSERT_EQ(store_.kept["vqupload|" + user], key);
  StitchedProject(0, kHeight);
  EXPECT_TRUE(Enabled(Ids::kSharePanorama));

  // Whatever goes wrong, the progress dialog's modal loop ends and the test fails.
  std::unique_ptr<VQ::Test::ModalWatchdog> watchdog;
  // The share command does not return until its progress dialog closes, so the watchdog can only
  // be set from inside that loop. It is declared before this object because the action assigns to
  // it.
  VQ::Test::DoWhen arm(
      [] {
        for (wxWindow* w : wxTopLevelWindows) {
          if (auto* d = wxDynamicCast(w, wxHttpProgressDlg); d && d->IsModal()) return true;
        }
        return false;
      },
      [&] {
        for (wxWindow* w : wxTopLevelWindows) {
          if (auto* d = wxDynamicCast(w, wxHttpProgressDlg); d && d->IsModal()) {
            watchdog = std::make_unique<VQ::Test::ModalWatchdog>(d, 120000);
          }
        }
      });
  // Capturing starts after the stitch, so the text searched below is that of the share.
  VQ::Test::LogCapture log;
  const std::string printed = VQ::Test::CaptureStdout([&] { Command(Ids::kSharePanorama); });
  EXPECT_TRUE(arm.done()) << "no progress dialog";
  watchdog.reset();

  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"done"});
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const VQ::Test::HttpRequest& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  // The login travels in the request's path, so logging the address would be enough to reveal it;
  // hence the search of the log and the printed text below.
  EXPECT_EQ(r.target, "/vq/upload/" + user + "/" + key + "/") << "the saved login";
  EXPECT_TRUE(r.whole);
  EXPECT_NE(r.Header("Content-Type").find("multipart/form-data"), std::string::npos);
  EXPECT_NE(r.body.find("name=\"file\""), std::string::npos);
  const std::string image = FilePart(r);
  const std::string received = dir_.file("received.jpg");
  std::ofstream(received, std::ios::binary) << image;
  EXPECT_EQ(Output("identify -format '%m %w %h' '" + received + "' 2>&1"),
            "JPEG " + std::to_string(2 * kHeight) + " " + std::to_string(kHeight));
  // Checked first, because FilesIn gives an empty list for a missing folder and the loop would
  // then pass without looking at anything.
  EXPECT_TRUE(wxDir::Exists(VelquinApp::GetTempDir())) << "the share image's folder";
  for (const std::string& name : FilesIn(VelquinApp::GetTempDir())) {
    EXPECT_EQ(name.find(".jpg"), std::string::npos) << name << " stayed behind";
  }

  // wxLog holds back messages from other threads until a flush, so without this a line logged by a
  // worker could be missed.
  wxLog::FlushActive();
  for (const std::string& secret : {user, key}) {
    EXPECT_EQ(log.AllText().find(secret), std::string::npos) << secret << " logged";
    EXPECT_EQ(printed.find(secret), std::string::npos) << secret << " printed";
  }
  const std::string stored = ReadAll(VQHttpUploader::CredentialsPath().utf8_string());
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find(key), std::string::npos) << "the password on disk";
  EXPECT_EQ(store_.kept["vqupload|" + user], key) << "the login is kept";
  EXPECT_TRUE(config->UserAutoLogin);
}

// ---- The menu of saved stitching parameters ----

TEST_F(OutputsFrame, ThePresetMenuListsTheFittingPresetsAndOneOfThemStitches) {
  StitchedProject(0, 64);
  StitchDocument* doc = Document();
  wxMenuBar* bar = frame_->GetMenuBar();
  wxMenu* panorama = bar->GetMenu(Ids::kMenuPosition);
  // The menu is fetched by its position, so the label confirms that it is the right one.
  ASSERT_EQ(bar->GetMenuLabel(Ids::kMenuPosition), "&Panorama");
  wxMenuItem* presets = bar->FindItem(Ids::kStitchWithPreset);
  ASSERT_NE(presets, nullptr);
  wxMenu* sub = presets->GetSubMenu();
  ASSERT_NE(sub, nullptr);
  // The menu opens as the menu bar opens it.
  auto open = [&] {
    wxMenuEvent opened(wxEVT_MENU_OPEN, 0, panorama);
    wxMenuBase::ProcessMenuEvent(panorama, opened, frame_);
  };
  auto labels = [&] {
    std::vector<std::string> shown;
    // GetItemLabelText drops the mnemonic marks and turns "&&" back into "&", so a file name with
    // "&" compares as it stands on disk. The sorting below keeps the order of the menu out of the
    // check.
    for (wxMenuItem* item : sub->GetMenuItems()) shown.push_back(item->GetItemLabelText().utf8_string());
    std::sort(shown.begin(), shown.end());
    return shown;
  };
  open();
  EXPECT_TRUE(labels().empty());
  EXPECT_FALSE(presets->IsEnabled()) << "nothing to choose";

  // Saved twice: under the proposed name, and under a name of the user's with "&" in it.
  std::vector<wxString> proposed;
  wxString renamed = VelquinApp::GetStitchParamDir() + "/Trip & Co.spf";
  StitchDocument::SetPresetNameDialog([&](wxWindow*, const wxString&, wxString& path) {
    // The path comes in as the proposal and goes out as the choice: the first call accepts it, the
    // second replaces it. Returning true stands for OK.
    proposed.push_back(path);
    if (proposed.size() == 2) path = renamed;
    return true;
  });
  EXPECT_TRUE(Enabled(Ids::kSaveStitchParams));
  Command(Ids::kSaveStitchParams);
  Command(Ids::kSaveStitchParams);
  ASSERT_TRUE(prompts_.messages.empty()) << LastMessage();
  ASSERT_EQ(proposed.size(), 2u);
  const std::string first = wxFileName(proposed[0]).GetFullName().utf8_string();
  ASSERT_TRUE(wxFileName::FileExists(proposed[0])) << first;
  ASSERT_TRUE(wxFileName::FileExists(renamed));
  // One that does not fit: four photos.
  const wxString other = VelquinApp::GetStitchParamDir() + "/four.spf";
  {
    wxFile f;
    ASSERT_TRUE(f.Create(other, true));
    ASSERT_TRUE(f.Write("<StitchingParameter version=\"7.00\"><Type>3</Type><PropertyGroup>"
                        "<a/><b/><c/><d/></PropertyGroup></StitchingParameter>"));
  }
  // The block above has closed the file by now, so all of its text is on disk before it is
  // encrypted in place.
  ASSERT_TRUE(VQ::Util::Encrypt(other));

  // Opened again: the list is made anew, each preset once.
  open();
  open();
  EXPECT_EQ(labels(), (std::vector<std::string>{first, "Trip & Co.spf"}));
  EXPECT_TRUE(presets->IsEnabled());
  wxMenuItem* item = nullptr;
  for (wxMenuItem* candidate : sub->GetMenuItems()) {
    EXPECT_GE(candidate->GetId(), StitchDocument::kFirstPresetItem);
    EXPECT_LE(candidate->GetId(), StitchDocument::kFirstPresetItem + 1);
    if (candidate->GetItemLabelText() == "Trip & Co.spf") item = candidate;
  }
  ASSERT_NE(item, nullptr);

  // The photos turned since the preset was saved: the preset's cameras are the ones stitched.
  DataModel& model = doc->GetDataModel();
  // The yaws become 15, 135 and 255 while the saved preset still holds 0, 120 and 240. The check
  // at the end expects the latter, so a stitch with the project's present cameras would fail it.
  for (std::size_t i = 0; i < model.GetImageCount(); ++i) {
    ImageParam param;
    model.GetImageParam(model.GetImageAt(i).FileName, param);
    param.Yaw += 15;
    model.SetImageParam(model.GetImageAt(i).FileName, param);
  }

  // Chosen: the stitch is queued with its progress, and runs to its end.
  std::size_t stitches = 0;
  std::vector<double> yaws;
  auto counted = [&](vqStitchOverEvent& event) {
    // Only a result of 0 counts as a finished stitch. Skip() passes the event on, so that the
    // view's own handling still takes place.
    if (event.Result == 0) ++stitches;
    for (const ImageParam& param : event.Params) yaws.push_back(param.Yaw);
    event.Skip();
  };
  velquin::StitchView* view = View();
  view->Bind(vqEVT_STITCH_OVER, counted);
  sub->SendEvent(item->GetId());
  // No events are pumped since the choice, so the progress must already be up when SendEvent
  // returns.
  EXPECT_TRUE(ProgressShown()) << "no progress of the stitch";
  EXPECT_TRUE(PumpUntil([&] { return stitches == 1 && !ProgressShown(); }, 300000))
      << LastMessage();
  // Unbind finds the handler by the same function object, which is why it has a name. It must go
  // before the test body ends, since it refers to locals and the view lives on until TearDown.
  view->Unbind(vqEVT_STITCH_OVER, counted);
  EXPECT_TRUE(prompts_.messages.empty()) << LastMessage();
  EXPECT_TRUE(doc->IsPanoReady());
  // One stitch of three photos; a second event with its cameras would make it six.
  ASSERT_EQ(yaws.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(yaws[i], 120.0 * i, 1e-6) << i;
}

// ---- The ceiling/floor panel's little planets ----

double Brightness(const wxImage& image) {
  const std::size_t n = 3u * image.GetWidth() * image.GetHeight();
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += image.GetData()[i];
  // Zero for an image without pixels, instead of a division by zero.
  return n ? sum / n : 0;
}

// Two missing images are not the same, so a failed rendering cannot pass as a match. The sizes are
// compared first because std::equal reads as many bytes from b as a has.
bool SamePixels(const wxImage& a, const wxImage& b) {
  return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
         std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

// The stitch project answers the little-planet query from its photos, with the preview's edits
// but not its turn, and the panel's "Apply Little Planet Effect" makes a patch of it.
TEST_F(OutputsFrame, LittlePlanetsAreRenderedFromTheStitchedPhotos) {
  StitchedProject(0, 64);
  StitchDocument* doc = Document();
  auto* preview = FindOf<PanoramaImagePanel>(frame_);
  ASSERT_NE(preview, nullptr);
  auto planets = [&] {
    vqGetLTImageEvent asked;
    asked.WantNorth = asked.WantSouth = true;
    // Two different sizes, so that a mix-up of north and south would show.
    asked.NorthSize = 48;
    asked.SouthSize = 40;
    View()->ProcessEvent(asked);
    return asked;
  };
  auto edit = [&](const std::string& name, bool turn) {
    velquin::VeroDediFileEdits edits;
    edits.exposureActive = true;
    edits.exposure = 1.6;
    edits.rotate = turn;
    // A quarter turn about the second axis. It is filled in both times, but `rotate` says whether
    // it applies.
    edits.matrix = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    const std::string path = dir_.file(name);
    return velquin::WriteVeroDediFile(path, edits) &&
           preview->LoadVeroDediFile(wxString::FromUTF8(path));
  };
  const vqGetLTImageEvent plain = planets();
  ASSERT_EQ(plain.NorthImage.GetSize(), wxSize(48, 48));
  ASSERT_EQ(plain.SouthImage.GetSize(), wxSize(40, 40));
  ASSERT_TRUE(edit("brighter.pe", false));
  const vqGetLTImageEvent brighter = planets();
  // The exposure is set to 1.6, but the check asks only for more than 1.2 times the brightness, as
  // pixel values stop at 255 and bright areas cannot grow in full.
  EXPECT_GT(Brightness(brighter.SouthImage), 1.2 * Brightness(plain.SouthImage));
  EXPECT_GT(Brightness(brighter.NorthImage), 1.2 * Brightness(plain.NorthImage));
  ASSERT_TRUE(edit("turned.pe", true));
  ASSERT_EQ(preview->GetEditOperations().size(), 2u);
  const vqGetLTImageEvent turned = planets();
  EXPECT_TRUE(SamePixels(turned.SouthImage, brighter.SouthImage)) << "the turn is the preview's";
  EXPECT_TRUE(SamePixels(turned.NorthImage, brighter.NorthImage));
  // Asks for neither side, so neither image may be filled.
  vqGetLTImageEvent none;
  View()->ProcessEvent(none);
  EXPECT_FALSE(none.NorthImage.IsOk() || none.SouthImage.IsOk());

  auto* panel = Derived<CeilingFloorPanel>(frame_);
  ASSERT_NE(panel, nullptr);
  // The side is chosen before the command is sent; the last checks expect a patch on the floor and
  // none on the ceiling.
  panel->GetSideChoice()->SetSelection(CeilingFloorPanel::kFloor);
  auto shown = [] {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<LittlePlanetCFSetDlg*>(w);
      if (dialog && dialog->IsModal()) return dialog;
    }
    return static_cast<LittlePlanetCFSetDlg*>(nullptr);
  };
  // Armed first, as the command below returns only after the dialog closes. The click goes through
  // the dialog's own OK handling, unlike a bare EndModal.
  VQ::Test::DoWhen accept([&] { return shown() != nullptr; }, [&] {
    wxWindow* ok = shown()->FindWindow(wxID_OK);
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
  });
  wxCommandEvent chosen(wxEVT_MENU, CeilingFloorPanel::kFromLittlePlanetId);
  chosen.SetEventObject(panel);
  panel->GetEventHandler()->ProcessEvent(chosen);
  EXPECT_TRUE(accept.done());
  EXPECT_TRUE(prompts_.messages.empty()) << LastMessage();
  ASSERT_TRUE(doc->GetFloorImage().IsOk()) << "no patch";
  EXPECT_TRUE(doc->GetFloorImage().HasAlpha()) << "the cut disc";
  EXPECT_FALSE(doc->GetCeilingImage().IsOk());
}

}  // namespace
