// Entry of the GUI test programs: one wxApp per program; the tests run inside its event loop,
// so modal dialogs, timers and queued events behave as in the application. Without a display
// the program exits with 77 (a CTest skip), or fails when VQ_REQUIRE_DISPLAY=1. OpenMP threads
// wait passively, as in the programs. The program's run folder goes when the tests end, passed
// or failed (run_folder.h).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  wxApp::SetInstance(new GuiTestApp);
  return wxEntry(argc, argv);
}
