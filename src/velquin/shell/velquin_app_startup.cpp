// The application object's life: start-up in its fixed steps, shut-down in reverse (also on
// SIGTERM and SIGHUP), the clean-up of a failed start, exceptions and crashes.
#include <dlfcn.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/cmdline.h>
#include <wx/debugrpt.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/splash.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "datamodel/image_pool.h"
#include "platform/instance_lock.h"
#include "platform/tempdir.h"
#include "publishdialogs/publishdlg/publish_panorama_dlg.h"
#include "threadpool/threadpool.h"
#include "util/log.h"
#include "velquin/app/configuration.h"
#include "velquin/app/paths.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/shell/app_server.h"
#include "velquin/shell/shell_images.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/shell/velquin_frame.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kUnknownError[] =
    "Unknown Error! Please report this bug to Tavelle, thank you! (Don't forget the log file at "
    "root folder of application.)";

bool EnvIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

// Step lines written before the log file exists wait here for it.
std::vector<wxString>& PendingStepLines() {
  static std::vector<wxString> lines;
  return lines;
}
bool g_log_open = false;
bool g_handed_over = false;

constexpr int kSplashMs = 2000;

void ShowStartFailure(const wxString& text) {
  velquin::UiPrompts::Get().ShowMessage(nullptr, text, VelquinApp::GetAppTitle(),
                                        wxOK | wxCENTRE);
}

// Log targets the library makes on its own write to standard error too: a log record never
// becomes a message box (those go through the prompts).
class AppTraits : public wxGUIAppTraits {
 public:
  wxLog* CreateLogTarget() override {
    auto* target = new wxLogStderr;
    delete target->SetFormatter(new VQ::Util::VqLogFormatter);
    return target;
  }
};

// The modal dialogs open right now, innermost last, as the GUI library announces them.
class OpenModalDialogs : public wxModalDialogHook {
 public:
  const std::vector<wxDialog*>& dialogs() const { return open_; }
  // Called once a dialog's loop has ended.
  std::function<void(wxDialog*)> on_exit;

 protected:
  int Enter(wxDialog* dialog) override {
    open_.push_back(dialog);
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    const auto at = std::find(open_.rbegin(), open_.rend(), dialog);
    if (at != open_.rend()) open_.erase(std::next(at).base());
    if (on_exit) on_exit(dialog);
  }

 private:
  std::vector<wxDialog*> open_;
};

OpenModalDialogs& ModalDialogs() {
  static OpenModalDialogs hook;
  return hook;
}

// Asks the dialog to end as its close box would: its own cancel runs and its modal loop ends.
// The toolkit's own message boxes run a loop of the toolkit, which only the toolkit can end.
void CancelDialog(wxDialog* dialog) {
  if (dialog->IsModal()) {
    dialog->Close();
    return;
  }
#ifdef __WXGTK__
  using Respond = void (*)(void* dialog, int response);
  static const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
  constexpr int kDeleteEvent = -4;  // the toolkit's answer of a closed box
  if (respond && dialog->GetHandle()) {
    respond(dialog->GetHandle(), kDeleteEvent);
    return;
  }
#endif
  wxLogMessage("the dialog \"%s\" cannot be ended: waiting for its answer", dialog->GetTitle());
}

// A termination signal ends the modal dialogs first, innermost first, each once its inner ones
// have returned; then the frame is closed as the Exit command closes it. Closing the frame
// under a running modal loop would free the dialogs that live on its callers' stacks.
bool g_closing_on_signal = false;
// Asked once per signal: a dialog that stays open (its close asked the user, who kept it) is
// waited for, not asked again.
std::vector<wxDialog*> g_asked;

void ContinueClosingOnSignal() {
  if (!g_closing_on_signal || !wxTheApp) return;
  const std::vector<wxDialog*>& open = ModalDialogs().dialogs();
  if (!open.empty()) {
    wxDialog* innermost = open.back();
    // Its end brings us back here.
    if (std::find(g_asked.begin(), g_asked.end(), innermost) != g_asked.end()) return;
    g_asked.push_back(innermost);
    wxLogMessage("ending the dialog \"%s\" before closing", innermost->GetTitle());
    CancelDialog(innermost);
    return;
  }
  g_closing_on_signal = false;
  g_asked.clear();
  if (wxWindow* top = wxTheApp->GetTopWindow()) {
    top->Close();
  } else {
    wxTheApp->ExitMainLoop();
  }
  // The closed frame is deleted, and the loop left, at idle time; nothing else may come to
  // wake the loop up for it.
  wxWakeUpIdle();
}

// SIGTERM (log-out, system shut-down, kill) and SIGHUP (the terminal went): the shut-down steps
// run as after Exit, the save question included, and the run folder goes. Called from the
// event loop, not from the signal itself.
void CloseOnSignal(int signal) {
  wxLogMessage("signal %d: closing the main frame", signal);
  if (!wxTheApp) return;
  g_closing_on_signal = true;
  g_asked.clear();
  ContinueClosingOnSignal();
}

void WatchModalDialogs() {
  ModalDialogs().on_exit = [](wxDialog* ended) {
    g_asked.erase(std::remove(g_asked.begin(), g_asked.end(), ended), g_asked.end());
    // Once the ended dialog's caller has returned to the loop around it.
    if (g_closing_on_signal && wxTheApp) wxTheApp->CallAfter([] { ContinueClosingOnSignal(); });
  };
  ModalDialogs().Register();
}

// The splash never keeps the program running: closing the frame ends it, splash or not.
class StartSplash : public wxSplashScreen {
 public:
  using wxSplashScreen::wxSplashScreen;
  bool ShouldPreventAppExit() const override { return false; }
};

void StopThreadPool() {
  VQ::ThreadPool::ThreadPool::Instance()->Stop();
  VQ::ThreadPool::ThreadPool::DestroyInstance();
}

}  // namespace

wxBEGIN_EVENT_TABLE(VelquinApp, wxApp)
wxEND_EVENT_TABLE()

VelquinApp::VelquinApp() : created_(Clock::now()) {
  wxHandleFatalExceptions(true);
  // Runs without a user (tests, tools) answer every question on standard error.
  if (EnvIs("VELQUIN_PROMPTS", "stderr")) {
    static velquin::StderrPrompts prompts;
    velquin::UiPrompts::Install(&prompts);
  }
}

VelquinApp::~VelquinApp() = default;

wxAppConsole* VelquinApp::Create() { return new VelquinApp; }

bool VelquinApp::HandedOver() { return g_handed_over; }

wxAppTraits* VelquinApp::CreateTraits() { return new AppTraits; }

void VelquinApp::OnInitCmdLine(wxCmdLineParser& parser) {
  // Only a single argument is a project; anything else is a parse error with the usage text.
  if (argc == 2) {
    parser.AddParam("vq project", wxCMD_LINE_VAL_STRING, 0);
  }
}

bool VelquinApp::OnCmdLineParsed(wxCmdLineParser& parser) {
  if (argc == 2 && parser.GetParamCount() == 1) {
    // Absolute now: the path must mean the same after any change of folder.
    wxFileName path(parser.GetParam(0));
    path.MakeAbsolute();
    project_path_ = path.GetFullPath();
    has_project_arg_ = true;
  }
  return true;
}

void VelquinApp::LogStep(int step, const char* name, Clock::time_point since) {
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - since).count();
  const wxString line = wxString::Format("start-up step %d (%s): %.1f ms", step, name, ms);
  if (g_log_open) {
    wxLogMessage("%s", line);
  } else {
    PendingStepLines().push_back(line);
  }
}

bool VelquinApp::AnotherInstanceRuns() {
  if (!instance_checker_) {
    const std::string folder = VQ::Platform::RuntimeDir("velquin");
    if (folder.empty()) return false;
    const std::string name = ("Velquin7-" + wxGetUserId()).utf8_string();
    instance_checker_ = std::make_unique<VQ::Platform::InstanceLock>(name, folder);
  }
  return instance_checker_->IsAnotherRunning();
}

bool VelquinApp::OnInit() {
  Clock::time_point t = Clock::now();
  // Until the log file is open, records go to standard error, never to message boxes.
  delete wxLog::SetActiveTarget(GetTraits()->CreateLogTarget());
  // 1. The library's initialisation parses the command line; a parse error has shown the
  // usage text.
  if (!wxApp::OnInit()) return false;
  LogStep(1, "command line", t);
  // Steps 2 to 16, in their order; each relies on those before it.
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"application name", [this] { SetAppName("Zedadudazev Skeinmark"); }},
      {"folders", [this] { OnInitFolders(argc > 0 ? wxString(argv[0]) : wxString()); }},
      {"log",
       [this] {
         // A second instance leaves the running one's log files alone; it ends at step 10.
         if (AnotherInstanceRuns()) return;
         OnInitLog();
         g_log_open = true;
         for (const wxString& line : PendingStepLines()) wxLogMessage("%s", line);
         PendingStepLines().clear();
       }},
      {"version", [] { OnInitVersionNum(); }},
      {"resource folders", [] { OnInitResourcePaths(); }},
      {"image handlers", [] { OnInitwxImageHandlers(); }},
      {"settings", [] { OnInitConfig(); }},
      {"language", [] { OnInitLanguage(); }},
      {"single instance", [this] { OnInitApplicationServer(); }},
      {"gpu devices", [] { OnInitGPUDevices(); }},
      {"temporary folder", [] { OnInitTempFolder(); }},
      {"title", [] { PublishPanoramaDlg::MessageCaption = GetAppTitle(); }},
      {"thread pool", [] { VQ::ThreadPool::ThreadPool::Instance()->Start(); }},
      {"environment", [] { OnLogQuickTimeInstallMsg(); }},
      {"documents and main frame", [this] { OnInitDocManager(); }},
  };
  try {
    int number = 2;
    for (const Step& step : steps) {
      t = Clock::now();
      step.run();
      LogStep(number++, step.name, t);
      if (g_handed_over) {
        // The running instance has the project now: this start ends without a word.
        CleanUpFailedStart();
        return false;
      }
    }
  } catch (const std::exception& e) {
    wxLogError("start-up failed: %s", e.what());
    ShowStartFailure(wxGetTranslation(wxString(e.what(), wxConvLocal)));
    CleanUpFailedStart();
    return false;
  } catch (...) {
    wxLogError("start-up failed: unknown exception");
    ShowStartFailure(wxGetTranslation(kUnknownError));
    CleanUpFailedStart();
    return false;
  }

  WatchModalDialogs();
  for (int signal : {SIGTERM, SIGHUP}) {
    if (!SetSignalHandler(signal, CloseOnSignal)) wxLogError("signal %d is not handled", signal);
  }

  const Clock::time_point created = created_;
  // Runs once the event loop has shown the frame.
  CallAfter([this, created] {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - created).count();
    wxLogMessage("start-up done: frame shown after %.1f ms", ms);
    // Runs without a user (tests, benchmarks) end on their own: VELQUIN_QUIT_AFTER_START=N
    // closes the frame N milliseconds after it was shown.
    if (const char* quit = std::getenv("VELQUIN_QUIT_AFTER_START"); quit && *quit) {
      const long after = std::max(1L, std::strtol(quit, nullptr, 10));
      quit_timer_ = std::make_unique<wxTimer>();
      quit_timer_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (GetTopWindow()) GetTopWindow()->Close();
      });
      quit_timer_->StartOnce(static_cast<int>(after));
    }
  });
  return true;
}

void VelquinApp::OnInitApplicationServer() {
  const std::string runtime = VQ::Platform::RuntimeDir("velquin");
  const wxString socket = velquin::HandOver::SocketPath(wxString::FromUTF8(runtime.c_str()));
  if (AnotherInstanceRuns()) {
    if (!has_project_arg_ || !velquin::HandOverProject(socket, project_path_)) {
      throw std::runtime_error("You have already run this application on your computer.");
    }
    instance_checker_.reset();
    g_handed_over = true;
    return;
  }
  if (runtime.empty()) {
    wxLogMessage("No private runtime folder: later starts cannot hand their projects over");
  } else {
    auto server = std::make_unique<velquin::CAppServer>();
    if (!server->Listen(socket)) throw std::runtime_error("Failed to create an IPC service.");
    app_server_ = std::move(server);
  }
  wxSetWorkingDirectory(GetLaunchDir());
  ShowSplash();
}

void VelquinApp::ShowSplash() {
  const wxBitmap picture = velquin::ShellBitmap("start_splash");
  if (!picture.IsOk()) return;
  // It deletes itself when its time is up.
  new StartSplash(picture, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, kSplashMs, nullptr,
                  wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  Yield(true);
}

void VelquinApp::OnInitDocManager() {
  doc_manager_ = new velquin::VelquinDocManager(0, true);
  velquin::RegisterProjectTemplates(*doc_manager_);
  doc_manager_->SetMaxDocsOpen(1);
  doc_manager_->SetLastDirectory(Configuration::Instance()->Last.ProjectPath);
  const wxSize screen = wxGetDisplaySize();
  auto* frame = new velquin::VelquinFrame(doc_manager_, nullptr, wxID_ANY, wxString(),
                                          wxDefaultPosition,
                                          wxSize(screen.GetWidth(), screen.GetHeight() - 100),
                                          wxDEFAULT_FRAME_STYLE, "Main Frame");
  frame->SetTitle(GetAppTitle());
  frame->Centre();
  frame->Show(true);
  SetTopWindow(frame);
  if (has_project_arg_) doc_manager_->CreateDocument(project_path_, wxDOC_SILENT);
}

void VelquinApp::ReleaseInstanceServer() {
  instance_checker_.reset();
  app_server_.reset();
}

void VelquinApp::CleanUpFailedStart() {
  delete doc_manager_;
  doc_manager_ = nullptr;
  StopThreadPool();
  ReleaseLanguage();
  ImagePool::DestroyInstance();
  CloseLog();
  g_log_open = false;
  ReleaseInstanceServer();
}

int VelquinApp::OnExit() {
  Clock::time_point t = Clock::now();
  auto step = [&t](int n, const char* name) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    wxLogMessage("shut-down step %d (%s): %.1f ms", n, name, ms);
    t = Clock::now();
  };
  ModalDialogs().Unregister();
  delete doc_manager_;
  doc_manager_ = nullptr;
  step(1, "documents");
  StopThreadPool();
  step(2, "thread pool");
  ReleaseLanguage();
  step(3, "language");
  ImagePool::DestroyInstance();
  step(4, "image pool");
  Configuration::DestroyInstance();
  step(5, "settings");
  CloseLog();
  g_log_open = false;
  step(6, "log");
  ReleaseInstanceServer();
  quit_timer_.reset();
  step(7, "single instance");
  VQ::Platform::RemoveProgramTempDir();
  step(8, "temporary folder");
  wxApp::OnExit();
  return 0;
}

bool VelquinApp::OnExceptionInMainLoop() {
  wxString text;
  try {
    throw;
  } catch (const std::exception& e) {
    wxLogError("unhandled exception: %s", e.what());
    text = wxGetTranslation(wxString(e.what(), wxConvLocal));
  } catch (...) {
    wxLogError("unhandled exception of unknown kind");
    text = wxGetTranslation(kUnknownError);
  }
  velquin::UiPrompts::Get().ShowMessage(GetTopWindow(), text, GetAppTitle(), wxOK | wxCENTRE);
  return true;
}

void VelquinApp::OnFatalException() {
  const wxString log = velquin::JoinPath(GetUserDataDir(), "main_runtime.log");
  {
    wxDebugReportCompress report;
    report.AddAll(wxDebugReport::Context_Exception);
    CloseLog();
    g_log_open = false;
    if (wxFileName::FileExists(log)) report.AddFile(log, _("log file"));
    wxDebugReportPreviewStd preview;
    if (preview.Show(report) && report.Process()) {
      velquin::UiPrompts::Get().ShowMessage(
          nullptr, wxString::Format(_("Report generated in \"%s\"."), report.GetCompressedFileName()),
          "Message", wxOK | wxCENTRE);
      report.Reset();
    }
  }
  // The settings of the crashed run are kept.
  Configuration::DestroyInstance();
}
