#pragma once
// The application object. Start-up runs its steps in a fixed order on the GUI thread (OnInit);
// shut-down releases everything in the reverse order (OnExit). Every other part of the system
// asks it for the program's folders, version, title and GPU devices; those answers are static,
// so that jobs, tools and tests reach them without an application object (they give the
// defaults named below until start-up sets them).
//
// The steps that set up process-wide services live here (library vq_app); the steps that
// create the documents and the main frame, and the object's overrides of the GUI library, are
// defined above the document layer (library vq_shell, velquin/shell/velquin_app_startup.cpp).
//
// Threads: the accessors from any thread; everything else on the GUI thread.
#include <wx/app.h>
#include <wx/string.h>

#include <chrono>
#include <memory>
#include <vector>

#include "oclgpubaseitem/gpu_device_info.h"

class wxCmdLineParser;
class wxTimer;

namespace VQ::Platform {
class InstanceLock;
}
namespace velquin {
class CAppServer;
class VelquinDocManager;
}

class VelquinApp : public wxApp {
 public:
  VelquinApp();
  ~VelquinApp() override;
  // The factory the GUI library's application initialiser calls.
  static wxAppConsole* Create();

  bool OnInit() override;
  int OnExit() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;
  void OnFatalException() override;
  wxAppTraits* CreateTraits() override;
  // An exception that reached the event loop: logged and shown; the program goes on.
  bool OnExceptionInMainLoop() override;

  // ---- Folders. "/" joins; no folder ends with "/". ----
  // The folder of the executable, or $VELQUIN_APPDIR when that is set (tests, tools).
  static wxString GetAppDir();
  static void SetAppDir(const wxString& folder);
  // The per-user data folder: the platform's data folder for "Zedadudazev Skeinmark", then
  // "Professional".
  static wxString GetUserDataDir();
  // The optimiser's work folder: the per-user data folder, then "opt".
  static wxString GetOptDir();
  // The run folder: a private folder of this run inside the setting TempPath, holding swap
  // and work files; exit removes it (and nothing above it).
  static wxString GetTempDir();
  static wxString GetStitchParamDir();
  // The folder of the enciphered GPU kernel sources: the application folder, then "gpu".
  static wxString GetGpuDir();
  // The folder of the program path as it was started (argument 0).
  static wxString GetLaunchDir();
  // The home folder, then the product name, then "output" (it may not exist yet).
  static wxString GetDefaultOutputDir();
  static wxString GetSamplesDir();
  static wxString GetCeilFloorDir();
  static wxString GetHelpDir();
  static wxString GetResourceDir();
  static wxString GetLibrariesDir();
  static wxString GetHotspotImageDir();
  static wxString GetControlButtonImageDir();

  // ---- Texts. ----
  // "PRODUCTNAME", "VERSION_NUM" and "BUILDNUM" of the version file; "Velquin", "10.03" and
  // "5436" until start-up has read it.
  static wxString GetProductName();
  static wxString GetVersionNum();
  static wxString GetBuildNum();
  static void SetVersion(const wxString& product, const wxString& version, const wxString& build);
  // The caption of every message box: "Message" until the language is chosen, then the
  // translated title.
  static wxString GetAppTitle();
  static void SetAppTitle(const wxString& title);

  // ---- GPU devices (filled by start-up step 11). ----
  static std::vector<GpuDeviceInfo> GetGpuDevices();

  // True once this start has handed its project to the running instance (it then ends
  // without a frame, and its exit status is 0).
  static bool HandedOver();

  // Opens the folder in the desktop's file manager; the result is not checked.
  static void OpenFolder(const wxString& folder);
  // The manual update check (command 6249): the update dialog, shown modally. Defined with the
  // dialog, in velquin/update.
  static void CheckForUpdate();

  // ---- Interface languages (the current locale is one per process). ----
  // Identifiers of the GUI library's languages whose catalogue is installed, ascending, one per
  // canonical name: <app>/Languages/<name>/<name>.mo.
  static std::vector<int> GetInstalledLanguages();
  // The first installed language whose description equals `description` exactly, or
  // wxLANGUAGE_UNKNOWN.
  static int GetLanguageIdByName(const wxString& description);
  // The GUI library's description of a language ("" for an unknown identifier).
  static wxString GetLanguageDescription(int language);
  // The description the program's own texts are written in (English, United States).
  static wxString GetEnglishDescription();
  // Makes the language current: its locale and catalogue. False (and the current locale
  // unchanged, or gone when only the catalogue failed) when that cannot be done, with what is
  // missing in words for the user in `problem` when given. Numbers keep the "C" form whatever
  // the language.
  static bool SelectLanguage(int language, wxString* problem = nullptr);
  // Deletes the current locale and the language subject.
  static void ReleaseLanguage();

  // ---- Start-up steps that set up process-wide services (in start-up order). ----
  // 3: the per-user data folder and its "opt" folder; the launch and GPU folders; the
  // optimiser's folder provider.
  static void OnInitFolders(const wxString& program_path);
  // 4: "main_runtime.log" and "out.log" in the per-user data folder; throws "init log error".
  static void OnInitLog();
  // 5: the version file <app>/help/ver.xml.
  static void OnInitVersionNum();
  // 6: the folders the publishing engine and dialogs read.
  static void OnInitResourcePaths();
  // 7.
  static void OnInitwxImageHandlers();
  // 8: the settings object; throws "init config failed".
  static void OnInitConfig();
  // 9: the setting Language, the language subject and the title.
  static void OnInitLanguage();
  // 11.
  static void OnInitGPUDevices();
  // 12: run folders in TempPath left by runs that are gone are removed; this run's folder
  // inside TempPath becomes the swap folder of the image pool and of the cached images.
  static void OnInitTempFolder();
  // 15.
  static void OnLogQuickTimeInstallMsg();
  // Shut-down step 6: the log file closed, the earlier log target active again.
  static void CloseLog();

 private:
  // 10: one instance per user. The first start serves the hand-over and shows the splash; a
  // later one hands its project over (and start-up ends quietly) or throws.
  void OnInitApplicationServer();
  void ShowSplash();
  // 16: the document manager with its two templates, and the main frame.
  void OnInitDocManager();
  void ReleaseInstanceServer();
  // Whether another instance runs (decided once, before the log files are touched).
  bool AnotherInstanceRuns();
  // Start-up's clean-up after a failed step.
  void CleanUpFailedStart();
  void LogStep(int step, const char* name, std::chrono::steady_clock::time_point since);

  std::chrono::steady_clock::time_point created_;
  velquin::VelquinDocManager* doc_manager_ = nullptr;
  std::unique_ptr<VQ::Platform::InstanceLock> instance_checker_;
  std::unique_ptr<velquin::CAppServer> app_server_;
  bool has_project_arg_ = false;
  wxString project_path_;  // the command-line argument, made absolute when parsed
  std::unique_ptr<wxTimer> quit_timer_;

  wxDECLARE_EVENT_TABLE();
};
