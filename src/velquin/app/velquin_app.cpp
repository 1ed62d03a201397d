#include "velquin/app/velquin_app.h"

#include <mutex>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "platform/files.h"
#include "platform/tempdir.h"

namespace {

struct AppTexts {
  std::mutex mutex;
  wxString app_dir;
  wxString product = "Velquin";
  wxString version = "10.03";
  wxString build = "5436";
  wxString title = "Message";
};

AppTexts& Texts() {
  static AppTexts texts;
  return texts;
}

wxString Join(const wxString& folder, const wxString& name) {
  return folder.EndsWith("/") ? folder + name : folder + "/" + name;
}

}  // namespace

wxString VelquinApp::GetAppDir() {
  AppTexts& t = Texts();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (t.app_dir.empty())
    t.app_dir = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
  return t.app_dir.Clone();
}

void VelquinApp::SetAppDir(const wxString& folder) {
  AppTexts& t = Texts();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.app_dir = folder.Clone();
}

wxString VelquinApp::GetUserDataDir() {
  return Join(wxString::FromUTF8(VQ::Platform::UserDataDir("Zedadudazev Skeinmark").c_str()),
              "Professional");
}

wxString VelquinApp::GetOptDir() { return Join(GetUserDataDir(), "opt"); }

wxString VelquinApp::GetTempDir() {
  return wxString::FromUTF8(VQ::Platform::ProgramTempDir().c_str());
}

wxString VelquinApp::GetStitchParamDir() { return Join(GetUserDataDir(), "stitchparam"); }

wxString VelquinApp::GetGpuDir() { return Join(GetAppDir(), "gpu"); }

wxString VelquinApp::GetDefaultOutputDir() {
  const wxString home = wxString::FromUTF8(VQ::Platform::HomeDir().c_str());
  return Join(Join(home, GetProductName()), "output");
}

wxString VelquinApp::GetProductName() {
  std::lock_guard<std::mutex> lock(Texts().mutex);
  return Texts().product.Clone();
}

wxString VelquinApp::GetVersionNum() {
  std::lock_guard<std::mutex> lock(Texts().mutex);
  return Texts().version.Clone();
}

wxString VelquinApp::GetBuildNum() {
  std::lock_guard<std::mutex> lock(Texts().mutex);
  return Texts().build.Clone();
}

void VelquinApp::SetVersion(const wxString& product, const wxString& version,
                            const wxString& build) {
  AppTexts& t = Texts();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.product = product.Clone();
  t.version = version.Clone();
  t.build = build.Clone();
}

wxString VelquinApp::GetAppTitle() {
  std::lock_guard<std::mutex> lock(Texts().mutex);
  return Texts().title.Clone();
}

void VelquinApp::SetAppTitle(const wxString& title) {
  std::lock_guard<std::mutex> lock(Texts().mutex);
  Texts().title = title.Clone();
}
