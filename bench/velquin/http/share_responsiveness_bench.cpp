// A whole share of a large image to the loopback server with the real progress dialog: how
// long the GUI thread ever waits between the ticks of a 10 ms timer while the image is sent
// (it should stay under 100 ms, the upload running on its own thread), and the upload's time.
// A share that does not end with the service's message is a run error (exit 1); the times are
// reported, not judged.
//
//   bench_share_responsiveness [--size-mib N]
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/secret_store.h"
#include "support/loopback_http.h"
#include "support/memory_secret_store.h"
#include "support/share_creator.h"
#include "support/temp_dir.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/http/share/share_pano_render_params.h"
#include "velquin/http/vq_http_uploader.h"

namespace {

using Clock = std::chrono::steady_clock;

class RecordedPrompts : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int&) override { return false; }
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long) override {
    messages.push_back(text.utf8_string());
    return wxOK;
  }
  std::vector<std::string> messages;
};

// The longest gap between two ticks while it runs.
class GapTimer : public wxTimer {
 public:
  void Notify() override {
    const auto now = Clock::now();
    if (ticks_++ > 0) {
      longest_ms = std::max(
          longest_ms, std::chrono::duration<double, std::milli>(now - last_).count());
    }
    last_ = now;
  }
  double longest_ms = 0.0;

 private:
  Clock::time_point last_;
  long ticks_ = 0;
};

int Run(long size_mib) {
  VQ::Test::TempDir data;
  VQ::Test::TempDir temp;
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  std::filesystem::create_directories(data.path() + "/Zedadudazev Skeinmark/Professional");
  VQ::Test::MemorySecretStore store;
  VQ::Platform::InstallSecretStore(&store);
  RecordedPrompts prompts;
  velquin::UiPrompts::Install(&prompts);

  VQ::Test::LoopbackHttpServer server;
  VQ::Test::HttpReply reply =
      VQ::Test::HttpReply::Json("{\"resultCode\":12288,\"resultMessage\":\"done\"}");
  reply.keep_body = false;
  reply.hash_body = false;
  server.Handle("POST", "/vq/upload/*", reply);
  Configuration::Instance()->BuiltIn.ShareHost = "http://127.0.0.1";
  Configuration::Instance()->BuiltIn.SharePort = server.port();

  VQ::Test::RecordingPanoCreator creator;
  creator.small_image = true;
  creator.file_size = size_mib * 1024 * 1024;
  SharePanoRenderParams params;
  params.SetPanoCreator(&creator);
  params.SetTempFolder(wxString::FromUTF8(temp.path()));
  velquin::PanoOutputSpec spec;
  spec.width = 4096;
  spec.height = 2048;
  params.SetPanoInfo(spec);

  VQHttpUploader up;
  up.UserName = "id";
  up.Password = "key";
  up.AutoLogin = true;
  up.SetRenderParams(&params);
  up.CreateProtocol();
  GapTimer timer;
  timer.Start(10);
  const auto start = Clock::now();
  up.Share();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  timer.Stop();

  velquin::UiPrompts::Install(nullptr);
  VQ::Platform::InstallSecretStore(nullptr);
  const bool done = prompts.messages == std::vector<std::string>{"done"};
  const std::size_t received = server.BodyBytesRead();
  std::printf("share of %ld MiB: %.2f s, %zu body bytes received\n", size_mib, seconds, received);
  std::printf("longest wait of the GUI thread: %.1f ms (%s 100 ms)\n", timer.longest_ms,
              timer.longest_ms <= 100.0 ? "within" : "OVER");
  if (!done) {
    std::fprintf(stderr, "the share did not end with the service's message: %s\n",
                 prompts.messages.empty() ? "(none)" : prompts.messages.front().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  long size_mib = 100;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size-mib" && i + 1 < argc) {
      size_mib = std::strtol(argv[++i], nullptr, 10);
      if (size_mib < 1 || size_mib > 100) {
        std::fprintf(stderr, "--size-mib takes 1 to 100 (the share limit)\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: bench_share_responsiveness [--size-mib N]\n");
      return 2;
    }
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr, "no X display: run under xvfb-run\n");
    return 77;
  }
  wxApp::SetInstance(new wxApp);
  int wx_argc = 1;  // the options are ours, not the GUI library's
  if (!wxEntryStart(wx_argc, argv) || !wxTheApp->CallOnInit()) return 1;
  wxInitAllImageHandlers();
  int status = 0;
  {
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    status = Run(size_mib);
  }
  wxEntryCleanup();
  return status;
}
