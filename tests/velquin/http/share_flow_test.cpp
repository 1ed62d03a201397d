// One share from the image to the final message, against the loopback stand-in of the
// partner service with a recording creator: what the service receives, the progress the
// dialog shows, how cancel, a broken or refused connection and a non-sphere end, the sign-in
// dialog when the stored login has no key, and that the share image never stays behind.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net_harness.h"
#include "support/gui.h"
#include "support/loopback_http.h"
#include "support/memory_secret_store.h"
#include "support/share_creator.h"
#include "support/temp_dir.h"
#include "support/tls_identity.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/vq_events.h"
#include "velquin/http/share/http_progress_dlg.h"
#include "velquin/http/share/share_pano_render_params.h"
#include "velquin/http/vq_http_uploader.h"
#include "velquin/shell/frame_ids.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/shell/velquin_frame.h"

namespace {

namespace fs = std::filesystem;
using VQ::Test::DoWhen;
using VQ::Test::HttpReply;
using VQ::Test::LoopbackHttpServer;
using VQ::Test::PumpUntil;
using VQ::Test::Net::ServiceSettings;

// Collects the message boxes of a share in order and answers them at once. The tests compare the
// whole list, so an unexpected extra message fails them too.
class MessagePrompts : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int&) override { return false; }
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long) override {
    messages.push_back(text.utf8_string());
    return wxOK;
  }
  std::vector<std::string> messages;
};

// 12288 is the result code of a successful upload. The reply carries no share address, so only its
// message is shown.
constexpr char kDone[] = "{\"resultCode\":12288,\"resultMessage\":\"done\"}";

class ShareFlow : public ::testing::Test {
 protected:
  ShareFlow()
      : previous_prompts_(velquin::UiPrompts::Install(&prompts_)),
        previous_store_(VQ::Platform::InstallSecretStore(&store_)) {
    ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    // The data folder moves into a temporary directory, which keeps the share away from the user's
    // own files.
    fs::create_directories(data_.path() + "/Zedadudazev Skeinmark/Professional");
    settings_->ShareHost = "http://127.0.0.1";
    settings_->SharePort = server_.port();
    // The creator writes the picture at its full size here, which the first test measures in the
    // bytes the service received.
    creator_.small_image = false;
    Output(4096, 2048);
    params_.SetPanoCreator(&creator_);
    params_.SetTempFolder(wxString::FromUTF8(temp_.path()));
  }
  ~ShareFlow() override {
    // The members are destroyed only after this body, so nothing global points at prompts_ or
    // store_ by then.
    velquin::UiPrompts::Install(previous_prompts_);
    VQ::Platform::InstallSecretStore(previous_store_);
    ::unsetenv("XDG_DATA_HOME");
  }

  // Replaces the spec for the next share. Leaving out the type gives a sphere, the one type that
  // gets uploaded.
  void Output(int width, int height, ShareOutputType type = ShareOutputType::kSpherical) {
    velquin::PanoOutputSpec spec;
    spec.type = static_cast<int32_t>(type);
    spec.width = width;
    spec.height = height;
    params_.SetPanoInfo(spec);
  }

  // A signed-in uploader, set up as the share commands do; `during` runs inside the
  // progress dialog's modal loop once `when` holds.
  void Share(const std::function<bool(VQHttpUploader&)>& when = nullptr,
             const std::function<void(VQHttpUploader&)>& during = nullptr,
             bool auto_login = true, const wxString& key = "key") {
    // Each call makes a new uploader, so a test that shares twice carries nothing over in it. The
    // fixture's settings, messages and progress do carry over.
    VQHttpUploader up;
    up.UserName = "id";
    up.Password = key;
    up.AutoLogin = auto_login;
    up.SetRenderParams(&params_);
    up.SetUploadNames("Velquin", "10.03", "5436");
    up.CreateProtocol();
    up.Bind(vqEVT_POST_PROGRESS, [&](vqPostProgressEvent& event) {
      progress_.push_back(event.Percent);
      // Stays false once any progress event finds the dialog closed or missing.
      open_at_progress_ &= up.GetProgressDialog() && up.GetProgressDialog()->IsModal();
      // Skip passes the event on to the other handlers. Without it this recorder would swallow the
      // progress meant for them.
      event.Skip();
    });
    std::unique_ptr<DoWhen> step;
    if (during) {
      // The step must exist before Share blocks and stay alive until it returns. A caller that
      // passes `during` has to pass `when` too, since calling an empty std::function throws.
      step = std::make_unique<DoWhen>([&] { return when(up); }, [&] { during(up); });
    }
    // Whatever goes wrong, the modal loop ends and the test fails instead of hanging.
    DoWhen watchdog(
        [&] {
          // The checks run left to right, so the dialog is not touched before it exists and the
          // time counts only while it is modal. The limit is 60000 ms, one minute.
          return up.GetProgressDialog() && up.GetProgressDialog()->IsModal() &&
                 wxGetLocalTimeMillis() - started_ > 60000;
        },
        [&] {
          ADD_FAILURE() << "the progress dialog stayed open";
          up.GetProgressDialog()->EndModal(wxID_CANCEL);
        },
        100);
    // Set again for each share, so a second one in the same test gets its full minute.
    started_ = wxGetLocalTimeMillis();
    up.Share();
    // Copied out because the uploader is gone when this function returns.
    auto_login_after_ = up.AutoLogin;
  }

  // The dialog must already exist, as it is used without a check. Callers make sure of that
  // through their `when` condition.
  static void PressCancel(VQHttpUploader& up) {
    wxButton* cancel = up.GetProgressDialog()->GetCancelButton();
    wxCommandEvent press(wxEVT_BUTTON, wxHttpProgressDlg::kCancelId);
    press.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(press);
  }

  std::size_t ImagesLeft() const {
    std::size_t n = 0;
    // Looks only in temp_, the folder for share images. The copy that Identify writes lies in
    // data_ and is not counted.
    for (const auto& entry : fs::directory_iterator(temp_.path())) n += entry.is_regular_file();
    return n;
  }

  // The bytes of the request's one "file" part.
  static std::string FilePart(const VQ::Test::HttpRequest& request) {
    // The empty line after the part's header is included in the marker, so the data begins right
    // behind it.
    const std::string marker = "Content-Type: image/jpeg\r\n\r\n";
    const std::size_t start = request.body.find(marker);
    // Searched from the end, because the image bytes may happen to contain the same four
    // characters. The last match opens the closing boundary.
    const std::size_t end = request.body.rfind("\r\n--");
    // Returns nothing for a body without a complete part, which Identify then reads as no image.
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    return request.body.substr(start + marker.size(), end - start - marker.size());
  }

  // ImageMagick's reading of a JPEG: "<width>x<height>", or "" when it reads none.
  std::string Identify(const std::string& bytes) const {
    const std::string path = data_.path() + "/received.jpg";
    // The unnamed stream is destroyed at the end of this statement. That flushes and closes the
    // file before identify opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    FILE* pipe = ::popen(("identify -format '%m %wx%h' '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return {};
    char line[128] = {};
    // The format has no line break, so the line compares equal to text such as "JPEG 4096x2048".
    // When identify prints nothing the read fails and the result is empty.
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    return read ? line : "";
  }

  MessagePrompts prompts_;
  velquin::UiPrompts* previous_prompts_;
  VQ::Test::MemorySecretStore store_;
  VQ::Platform::SecretStore* previous_store_;
  VQ::Test::TempDir data_;
  VQ::Test::TempDir temp_;
  ServiceSettings settings_;
  LoopbackHttpServer server_;
  VQ::Test::RecordingPanoCreator creator_;
  // Declared after the folder and the creator it points to, so it is destroyed before them.
  SharePanoRenderParams params_;
  std::vector<int> progress_;
  // Starts as true because each progress event is combined into it with and.
  bool open_at_progress_ = true;
  bool auto_login_after_ = false;
  wxLongLong started_;
};

TEST_F(ShareFlow, AFinishedSphereIsUploadedAndTheServicesMessageEndsIt) {
  server_.Handle("POST", "/vq/upload/*", HttpReply::Json(kDone));
  Share();
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"done"}) << "no share-address dialog";
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const VQ::Test::HttpRequest& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  // The user name and the key are path segments of the request.
  EXPECT_EQ(r.target, "/vq/upload/id/key/");
  EXPECT_TRUE(r.whole);
  EXPECT_NE(r.Header("Content-Type").find("multipart/form-data"), std::string::npos);
  EXPECT_NE(r.body.find("name=\"file\""), std::string::npos);
  std::size_t parts = 0;
  for (std::size_t at = r.body.find("Content-Disposition"); at != std::string::npos;
       at = r.body.find("Content-Disposition", at + 1)) {
    ++parts;
  }
  EXPECT_EQ(parts, 1u);
  // Reads the image back from the request, so a cut or altered body would fail here.
  EXPECT_EQ(Identify(FilePart(r)), "JPEG 4096x2048");

  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.front(), 5);
  EXPECT_EQ(progress_.back(), 95);
  // Equal neighbours are allowed: progress may repeat a value but not fall back.
  EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
  EXPECT_TRUE(open_at_progress_) << "the dialog closed before the reply";
  EXPECT_EQ(ImagesLeft(), 0u) << "the share image stayed behind";
}

TEST_F(ShareFlow, AnAnswerCutInsideACharacterStillEndsWithTheServicesMessage) {
  // The service's answer goes past the client's 2,048 bytes, the cut falling inside "é".
  const std::string start = "{\"resultCode\":12288,\"resultMessage\":\"done\",\"note\":\"";
  HttpReply reply;
  // Each extra "n" moves the first é by one byte until its first byte sits at index 2047, the last
  // of the first 2,048. Its second byte then lies beyond the cut. A fresh reply holds no such
  // byte, so the loop runs at least once.
  for (std::size_t fill = 1900; reply.text.find('\xC3') != 2047; ++fill) {
    reply = HttpReply::Json(start + std::string(fill, 'n') + "\xC3\xA9\xC3\xA9\"}");
  }
  server_.Handle("POST", "/vq/upload/*", reply);
  Share();
  // The message comes before the cut, so it has to be found although the JSON is incomplete.
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"done"});
  EXPECT_EQ(ImagesLeft(), 0u);
}

TEST_F(ShareFlow, ARefusalOfTheServiceShowsItsCodeAndMessage) {
  server_.Handle("POST", "/vq/upload/*",
                 HttpReply::Json("{\"resultCode\":12545,\"resultMessage\":\"x\"}"));
  Share();
  // The code is shown in hexadecimal: 12545 is 0x3101. The service's own message follows on the
  // next line.
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Code: 0x3101\nMessage: x"});
  EXPECT_EQ(ImagesLeft(), 0u);
}

TEST_F(ShareFlow, CancelDuringASlowUploadStopsIt) {
  HttpReply slow = HttpReply::Json(kDone);
  // Reading 4096 bytes and then pausing 20 ms gives at most about 200 KB a second, slow enough for
  // the cancel to land inside the upload.
  slow.read_size = 4096;
  slow.read_pause_ms = 20;
  slow.keep_body = false;
  server_.Handle("POST", "/vq/upload/*", slow);
  // Waits for a first progress event, so the upload is under way when the button is pressed.
  Share([&](VQHttpUploader&) { return !progress_.empty(); },
        [&](VQHttpUploader& up) { PressCancel(up); });
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Operation Cancelled!"});
  EXPECT_EQ(ImagesLeft(), 0u);
}

TEST_F(ShareFlow, CancelWhileTheImageRendersEndsBeforeAnythingIsConnected) {
  server_.Handle("POST", "/vq/upload/*", HttpReply::Json(kDone));
  // Keeps the creator inside its render, which gives the cancel a definite moment to arrive in.
  creator_.hold = true;
  // Both parts are needed: the render has begun, and the dialog that PressCancel uses exists.
  Share([&](VQHttpUploader& up) { return creator_.entered && up.GetProgressDialog(); },
        [&](VQHttpUploader& up) {
          PressCancel(up);
          EXPECT_TRUE(up.GetProgressDialog()->IsModal()) << "the render is waited for";
          // Releases the render. Until then the dialog stays open, and without this line only the
          // watchdog would end the test.
          creator_.hold = false;
        });
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Operation Cancelled!"});
  // Counts bare connections too, so even one opened without a request would be noticed.
  EXPECT_EQ(server_.Connections(), 0u) << "connected after the cancel";
  EXPECT_EQ(server_.RequestCount(), 0u);
  EXPECT_EQ(ImagesLeft(), 0u);
}

TEST_F(ShareFlow, AConnectionClosedMidBodyIsANetworkError) {
  HttpReply cut = HttpReply::Json(kDone);
  // The cut falls inside the upload only because the full-size image is longer than these 100000
  // bytes.
  cut.close_after_body_bytes = 100000;
  server_.Handle("POST", "/vq/upload/*", cut);
  Share();
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Network Error"});
  EXPECT_EQ(ImagesLeft(), 0u);
}

TEST_F(ShareFlow, OverTlsTheShareNeedsATrustedCertificate) {
  // The server shows the first identity. The second serves only as a certificate the client trusts
  // instead.
  const VQ::Test::TlsIdentity identity, other;
  LoopbackHttpServer secure(identity);
  secure.Handle("POST", "/vq/upload/*", HttpReply::Json(kDone));
  settings_->ShareHost = "127.0.0.1";  // TLS, as a bare host means
  settings_->SharePort = secure.port();
  {
    // The block ends this trust before the next one begins, so the two shares differ only in what
    // the client trusts.
    VQ::Test::Net::TrustOnly trust(identity.certificate_file());
    Share();
  }
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"done"});
  ASSERT_EQ(secure.RequestCount(), 1u);
  EXPECT_EQ(secure.Requests()[0].target, "/vq/upload/id/key/");

  // The list collects across shares, so it is emptied before the second result is compared.
  prompts_.messages.clear();
  {
    VQ::Test::Net::TrustOnly trust(other.certificate_file());
    Share();
  }
  EXPECT_EQ(prompts_.messages,
            std::vector<std::string>{"The server 127.0.0.1 could not be verified: its certificate "
                                     "is not trusted. Nothing was sent."});
  // Still the one request of the first share.
  EXPECT_EQ(secure.RequestCount(), 1u) << "the untrusted server got a request";
  EXPECT_EQ(ImagesLeft(), 0u);
}

TEST_F(ShareFlow, ARefusedConnectionIsANetworkError) {
  VQ::Test::RefusedPort refused;
  settings_->SharePort = refused.port();
  Share();
  // The same text as for a connection lost halfway. The user is not told which of the two
  // happened.
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Network Error"});
  EXPECT_EQ(ImagesLeft(), 0u);
}

TEST_F(ShareFlow, OnlyASphereIsSharedAndNothingIsConnectedOtherwise) {
  // The size stays a valid 2:1, so it is the type alone that gets refused.
  Output(4096, 2048, ShareOutputType::kCylindrical);
  Share();
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Please share a spherical panoramagram"});
  EXPECT_EQ(server_.Connections(), 0u);
  // The type is checked before rendering, so no time goes into an image that could not be sent.
  EXPECT_TRUE(creator_.Calls().empty());
}

TEST_F(ShareFlow, AnImageThatCannotBeMadeIsReportedAndNothingIsSent) {
  struct Case {
    bool write_nothing;
    std::string throw_text;
    std::string message;
  };
  // A render that leaves nothing gets a general message, while the text of an exception is shown
  // as it is.
  for (const Case& c : {Case{true, "", "Failed to create the share image"},
                        Case{false, "disk full", "disk full"}}) {
    prompts_.messages.clear();
    creator_.write_nothing = c.write_nothing;
    creator_.throw_text = c.throw_text;
    Share();
    EXPECT_EQ(prompts_.messages, std::vector<std::string>{c.message});
  }
  prompts_.messages.clear();
  // Both faults are switched off again, so that only the wrong proportions can stop the last
  // share.
  creator_.write_nothing = false;
  creator_.throw_text.clear();
  Output(6000, 2999);  // not 2:1: no image at all
  Share();
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"Failed to create the share image"});
  // Covers all three attempts, since the server counts from the start of the test.
  EXPECT_EQ(server_.Connections(), 0u);
  EXPECT_EQ(ImagesLeft(), 0u);
}

TEST_F(ShareFlow, AStoredLoginWithoutItsKeySignsInThroughTheServicesPage) {
  settings_->ShareLoginPage = server_.Url("/vtm/vtm.html");
  VQ::Test::Services::ServePartner(
      server_, VQ::Test::Services::PartnerCompletionPage("u7", "k7", "SW5h", ""), kDone);
  wxFrame* top = VQ::Test::MakeTestFrame("top", wxSize(200, 100));
  // The login event is sent to the application's top window, so this frame has to be in place
  // before the share starts.
  wxTheApp->SetTopWindow(top);
  std::vector<std::pair<std::string, int>> logins;
  top->Bind(vqEVT_LOGIN_DONE, [&](vqEventLoginDone& event) {
    logins.emplace_back(event.Nickname.utf8_string(), event.Kind);
  });
  // Automatic login is on, but the empty key makes the stored login useless, so the sign-in page
  // is opened.
  Share(nullptr, nullptr, /*auto_login=*/true, /*key=*/"");
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"done"});
  const auto requests = server_.Requests();
  ASSERT_FALSE(requests.empty());
  // The sign-in page is fetched from the same server first, so the upload is the last request, not
  // the only one.
  EXPECT_EQ(requests.back().target, "/vq/upload/u7/k7/") << "the page's login is used";
  EXPECT_TRUE(auto_login_after_);
  // The login event may still be waiting in the queue when the share returns.
  EXPECT_TRUE(PumpUntil([&] { return !logins.empty(); }));
  EXPECT_EQ(logins, (std::vector<std::pair<std::string, int>>{{"Ina", 0}}));
  // The store's entry name joins "vqupload" and the user name with a bar.
  EXPECT_EQ(store_.kept["vqupload|u7"], "k7") << "the new login is kept";
  // Not the window that was top before: that may be one that is deleted meanwhile.
  wxTheApp->SetTopWindow(nullptr);
  VQ::Test::DestroyTestWindow(top);
}

TEST_F(ShareFlow, ASignInThroughThePageBadgesTheMainFrame) {
  settings_->ShareLoginPage = server_.Url("/vtm/vtm.html");
  VQ::Test::Services::ServePartner(
      server_, VQ::Test::Services::PartnerCompletionPage("u8", "k8", "V2FuZGE=", ""), kDone);
  VelquinApp::SetAppDir(VQ_APP_DIR);
  VelquinApp::OnInitResourcePaths();
  // The frame is given a plain pointer to the manager, so the manager has to outlive it.
  auto manager = std::make_unique<velquin::VelquinDocManager>();
  velquin::RegisterProjectTemplates(*manager);
  auto* frame = new velquin::VelquinFrame(manager.get(), nullptr, wxID_ANY, "Velquin");
  wxTheApp->SetTopWindow(frame);
  ASSERT_TRUE(VQ::Test::ShowAndWait(frame));
  // The key is present this time. With automatic login off, the page is used all the same.
  Share(nullptr, nullptr, /*auto_login=*/false);
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"done"});
  wxToolBar* tools = frame->GetToolBar();
  // The badge appears when the login event is handled, which may be after the share has returned,
  // so the loop is pumped until it exists.
  EXPECT_TRUE(PumpUntil([&] { return tools->FindWindow(velquin::FrameIds::kLoginBadge) != nullptr; }));
  EXPECT_NE(tools->FindWindow(velquin::FrameIds::kLogoutLink), nullptr);
  EXPECT_TRUE(Configuration::Instance()->UserAutoLogin);
  manager->Clear(true);
  frame->Destroy();
  // Destroy only schedules the deletion of a frame. Pumping here lets it happen while the manager
  // still exists.
  VQ::Test::PumpPending();
  wxTheApp->SetTopWindow(nullptr);
  // The configuration is one shared instance, so the login made here is undone for the tests that
  // follow.
  Configuration::Instance()->UserAutoLogin = false;
}

}  // namespace
