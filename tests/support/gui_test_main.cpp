// Entry of the GUI test programs: one wxApp per program; the tests run inside its event loop,
// so modal dialogs, timers and queued events behave as in the application. Without a display
// the program exits with 77 (a CTest skip), or fails when VQ_REQUIRE_DISPLAY=1. OpenMP threads
// wait passively, as in the programs. The program's run folder goes when the tests end, passed
// or failed (run_folder.h), and with it the desktop's user data folder of the program (recent
// files, web view storage), which GLib keeps from its first use for the life of the process.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/uiaction.h>

#include <glib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/tempdir.h"
#include "platform/threads.h"
#include "support/run_folder.h"

namespace {

// The windows a test leaves for deletion at the next idle time go before the next test starts,
// and no test starts with the pointer button held.
class DeleteLeftWindows : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo& info) override {
    // A test that failed while holding the button would fail every pointer test after it.
    if (wxGetMouseState().LeftIsDown()) {
      std::fprintf(stderr, "the pointer button was still held after %s.%s: released\n",
                   info.test_suite_name(), info.name());
      wxUIActionSimulator().MouseUp();
    }
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
      for (int i = 0; i < 1000 && loop->Pending(); ++i) loop->Dispatch();
    }
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
};

class GuiTestApp : public wxApp {
 public:
  bool OnInit() override {
    // wxApp::OnInit would parse the command line, which GoogleTest has already taken.
    wxInitAllImageHandlers();
    // Log records go to stderr: a message box would block the tests.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    SetExitOnFrameDelete(false);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeleteLeftWindows);
    CallAfter([this] {
      result_ = RUN_ALL_TESTS();
      ExitMainLoop();
    });
    return true;
  }

  int OnRun() override {
    wxApp::OnRun();
    return result_;
  }

  // A failed assertion of the GUI library fails the running test instead of opening a dialog.
  void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                       const wxChar* msg) override {
    ADD_FAILURE_AT(wxString(file).utf8_string().c_str(), line)
        << "wx assertion " << wxString(cond) << " failed in " << wxString(func) << ": "
        << wxString(msg);
  }

 private:
  int result_ = 1;
};

// GLib reads XDG_DATA_HOME once, at its first use, and the toolkit's recent files and the web
// view's storage go there for the rest of the process, also after the test that had pointed
// the variable into its own folder removed that folder. Let that first use see a folder in the
// run folder, which goes last; the variable is then put back for the program's own files.
void PinDesktopDataFolder() {
  const std::string run = VQ::Platform::ProgramTempDir();
  if (run.empty()) return;
  const std::string data = run + "/desktop-data";
  if (::mkdir(data.c_str(), 0700) != 0) return;
  const char* now = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> before =
      now ? std::optional<std::string>(now) : std::nullopt;
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  (void)g_get_user_data_dir();
  if (before)
    ::setenv("XDG_DATA_HOME", before->c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

}  // namespace

int main(int argc, char** argv) {
  VQ::Platform::ChoosePassiveWaiting(argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (!HasDisplay()) {
    const char* require = std::getenv("VQ_REQUIRE_DISPLAY");
    if (require && std::strcmp(require, "1") == 0) {
      std::fprintf(stderr, "no X display, and VQ_REQUIRE_DISPLAY=1\n");
      return 1;
    }
    std::fprintf(stderr, "skipped: no X display (run under xvfb-run)\n");
    return 77;
  }
  const VQ::Test::RunFolderScope run_folder;
  PinDesktopDataFolder();
  wxApp::SetInstance(new GuiTestApp);
  return wxEntry(argc, argv);
}
