// The application's answers: folders, texts, GPU devices.
#include "velquin/app/velquin_app.h"

#include <cstdlib>
#include <mutex>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include "platform/files.h"
#include "platform/launcher.h"
#include "platform/tempdir.h"
#include "velquin/app/paths.h"
#include "velquin/app/ui_prompts.h"

namespace {

// The answers shared by all threads. The mutex guards every other field, so they are reached
// through Copy, Assign or a function that takes the lock itself.
struct AppState {
  std::mutex mutex;
  // Empty means not worked out yet; GetAppDir fills it on first use.
  wxString app_dir;
  wxString launch_dir;
  wxString product = "Velquin";
  wxString version = "10.03";
  wxString build = "5436";
  wxString title = "Message";
  std::vector<GpuDeviceInfo> gpu_devices;
};

// A function-local static is built on the first call, and C++ makes that thread-safe, so the
// accessors also work during static initialisation.
AppState& State() {
  static AppState state;
  return state;
}

// The member pointer picks the field. Clone makes a deep copy while the lock is still held, so the
// returned string shares no buffer with the state.
wxString Copy(wxString AppState::*member) {
  AppState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return (s.*member).Clone();
}

void Assign(wxString AppState::*member, const wxString& value) {
  AppState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.*member = value.Clone();
}

}  // namespace

namespace velquin {

// "/opt/vq" and "/opt/vq/" both give "/opt/vq/help" for the name "help".
wxString JoinPath(const wxString& folder, const wxString& name) {
  if (folder.empty()) return name;
  return folder.EndsWith("/") ? folder + name : folder + "/" + name;
}

wxString WithSlash(const wxString& folder) {
  return folder.EndsWith("/") ? folder : folder + "/";
}

void SetLaunchDir(const wxString& folder) { Assign(&AppState::launch_dir, folder); }

void SetGpuDevices(std::vector<GpuDeviceInfo> devices) {
  AppState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.gpu_devices = std::move(devices);
}

}  // namespace velquin

using velquin::JoinPath;

// Tests and fills the field under one lock, so two first callers cannot both resolve it. The mutex
// is not recursive: nothing called in here may use Copy, Assign or another accessor of the state.
wxString VelquinApp::GetAppDir() {
  AppState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.app_dir.empty()) {
    // Only an absolute path is accepted from the environment; a relative or empty value falls back
    // to the executable's folder. Trailing slashes are then cut, "/opt/vq//" to "/opt/vq", but a
    // lone "/" stays.
    if (const char* env = std::getenv("VELQUIN_APPDIR"); env && *env == '/') {
      s.app_dir = wxString::FromUTF8(env);
    } else {
      s.app_dir = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    }
    while (s.app_dir.size() > 1 && s.app_dir.EndsWith("/")) s.app_dir.RemoveLast();
  }
  return s.app_dir.Clone();
}

// The value is stored without trimming slashes. An empty one makes the next GetAppDir resolve the
// folder again.
void VelquinApp::SetAppDir(const wxString& folder) { Assign(&AppState::app_dir, folder); }

wxString VelquinApp::GetUserDataDir() {
  return JoinPath(wxString::FromUTF8(VQ::Platform::UserDataDir("Zedadudazev Skeinmark").c_str()),
                  "Professional");
}

wxString VelquinApp::GetOptDir() { return JoinPath(GetUserDataDir(), "opt"); }

wxString VelquinApp::GetTempDir() {
  return wxString::FromUTF8(VQ::Platform::ProgramTempDir().c_str());
}

wxString VelquinApp::GetStitchParamDir() { return JoinPath(GetUserDataDir(), "stitchparam"); }

wxString VelquinApp::GetGpuDir() { return JoinPath(GetAppDir(), "gpu"); }

wxString VelquinApp::GetLaunchDir() { return Copy(&AppState::launch_dir); }

// Follows the product name at the time of the call: with home "/home/u" and the default name it is
// "/home/u/Velquin/output", and SetVersion can change it.
wxString VelquinApp::GetDefaultOutputDir() {
  const wxString home = wxString::FromUTF8(VQ::Platform::HomeDir().c_str());
  return JoinPath(JoinPath(home, GetProductName()), "output");
}

wxString VelquinApp::GetSamplesDir() { return JoinPath(GetAppDir(), "samples"); }
wxString VelquinApp::GetCeilFloorDir() { return JoinPath(GetAppDir(), "c&f"); }
wxString VelquinApp::GetHelpDir() { return JoinPath(GetAppDir(), "help"); }
wxString VelquinApp::GetResourceDir() { return JoinPath(GetAppDir(), "resource"); }
wxString VelquinApp::GetLibrariesDir() { return JoinPath(GetAppDir(), "Libraries"); }
wxString VelquinApp::GetHotspotImageDir() {
  return JoinPath(JoinPath(GetLibrariesDir(), "Image"), "Hotspot");
}
wxString VelquinApp::GetControlButtonImageDir() {
  return JoinPath(JoinPath(GetLibrariesDir(), "Image"), "Control Button");
}

wxString VelquinApp::GetProductName() { return Copy(&AppState::product); }
wxString VelquinApp::GetVersionNum() { return Copy(&AppState::version); }
wxString VelquinApp::GetBuildNum() { return Copy(&AppState::build); }

// Sets the three texts under one lock rather than by three calls of Assign. The getters lock
// separately, so a reader fetching all three during a change can still mix old and new.
void VelquinApp::SetVersion(const wxString& product, const wxString& version,
                            const wxString& build) {
  AppState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.product = product.Clone();
  s.version = version.Clone();
  s.build = build.Clone();
}

wxString VelquinApp::GetAppTitle() { return Copy(&AppState::title); }
// Stores text that is already translated. SelectLanguage does not touch it, so the title stays in
// its language until this is called again.
void VelquinApp::SetAppTitle(const wxString& title) { Assign(&AppState::title, title); }

// Returns a copy made under the lock, so a caller can walk the list while SetGpuDevices replaces
// it.
std::vector<GpuDeviceInfo> VelquinApp::GetGpuDevices() {
  AppState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.gpu_devices;
}

// Logs before opening, so the log shows the attempt whatever comes of it.
void VelquinApp::OpenFolder(const wxString& folder) {
  wxLogMessage("xdg-open \"%s\"", folder);
  VQ::Platform::OpenWithDesktop(folder.utf8_string());
}

