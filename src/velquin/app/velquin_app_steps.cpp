// The start-up steps that set up the process-wide services, and closing the log.
#include <cstdio>
#include <stdexcept>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "cached_file_image/cfimage_manager.h"
#include "datamodel/image_pool.h"
#include "oclgpubaseitem/gpu_startup.h"
#include "platform/files.h"
#include "platform/tempdir.h"
#include "publishdatamodel/publish_param.h"
#include "publishdialogs/controlbuttondlg/flash_control_button_settings_dlg.h"
#include "publishdialogs/loading/loading_wnd_setting_dlg.h"
#include "publishdialogs/mapsettings/google_map_param_set_dlg.h"
#include "publishdialogs/propertypanels/toolbar_property_panel.h"
#include "publishdialogs/publishdlg/publish_panorama_dlg.h"
#include "util/log.h"
#include "velquin/app/build_stamp.h"
#include "velquin/app/configuration.h"
#include "velquin/app/paths.h"
#include "velquin/app/velquin_app.h"
#include "velquin/optimize/optimizer_params.h"
#include "xml/xmlnode.h"

using velquin::JoinPath;

namespace {

// The platform, log and GPU helpers called here take std::string paths, so each wxString path goes
// to them as UTF-8 bytes.
std::string Narrow(const wxString& text) { return text.utf8_string(); }

}  // namespace

// The per-user data folder is made first because later steps work in it: OnInitLog opens its logs
// there, OnInitConfig reads its file from there, and OnInitGPUDevices passes the folder on. This
// step therefore has to run before those three.
void VelquinApp::OnInitFolders(const wxString& program_path) {
  const wxString data = GetUserDataDir();
  if (!wxFileName::DirExists(data)) VQ::Platform::EnsurePrivateDir(Narrow(data));
  // GetPath drops the file name, so a program path /opt/app/bin/tool gives the launch folder
  // /opt/app/bin.
  velquin::SetLaunchDir(wxFileName(program_path).GetPath());
  const wxString opt = GetOptDir();
  if (!wxFileName::DirExists(opt)) VQ::Platform::EnsurePrivateDir(Narrow(opt));
  // The optimiser asks for the per-user data folder through its own hook.
  SetUserDataDirProvider([] { return Narrow(VelquinApp::GetUserDataDir()); });
}

// A runtime log that cannot be opened ends this step with an exception, while a failed redirection
// of standard output is only logged and start-up goes on.
void VelquinApp::OnInitLog() {
  const wxString data = GetUserDataDir();
  if (!VQ::Util::OpenRuntimeLog(Narrow(JoinPath(data, "main_runtime.log")))) {
    throw std::runtime_error(wxTRANSLATE("init log error"));
  }
  // The image algorithms print their diagnostics on standard output.
  std::fflush(stdout);
  if (!std::freopen(Narrow(JoinPath(data, "out.log")).c_str(), "w", stdout)) {
    wxLogMessage("Standard output stays where it was: out.log cannot be written");
  }
}

// The built-in name and numbers serve only when ver.xml is absent or does not load as an element.
// With them the log line reads "Version : Velquin Professional 10.03.5436".
void VelquinApp::OnInitVersionNum() {
  wxString product = "Velquin", version = "10.03", build = "5436";
  const wxString path = JoinPath(GetHelpDir(), "ver.xml");
  if (wxFileName::FileExists(path)) {
    VQ::Xml::XmlNodePtr node = VQ::Xml::NewElement();
    node->SetFilePath(path);
    if (node->Load() && node->IsElement()) {
      // Gives the text of a named element found from the root, or an empty string when there is
      // none. Once the file has loaded, all three values come from it, so a missing BUILDNUM gives
      // an empty build, not 5436.
      auto element_text = [&](const char* name) {
        VQ::Xml::XmlNodePtr found;
        if (VQ::Xml::FindNode(node, name, found) && found->IsElement()) return found->GetValue();
        return wxString();
      };
      product = element_text("PRODUCTNAME");
      version = element_text("VERSION_NUM");
      build = element_text("BUILDNUM");
    }
  }
  SetVersion(product, version, build);
  wxLogMessage("Version : %s Professional %s.%s", product, version, build);
  wxLogMessage("build : %s, %s", velquin::BuildDate(), velquin::BuildTime());
}

// Several folders are handed over twice, once to a dialog or panel class and once to
// PublishFolders. The two copies have to name the same folder, so a changed path must be changed
// in both calls.
void VelquinApp::OnInitResourcePaths() {
  const wxString resource = GetResourceDir();
  const wxString flash = JoinPath(resource, "flash");
  const wxString buttons = GetControlButtonImageDir();
  const wxString output = GetDefaultOutputDir();
  wxGoogleMapParamSetDlg::PageFolder = resource;
  PublishFolders::SetViewerResourceDir(resource);
  FlashControlButtonSettingsDlg::SetControlButtonFolder(buttons);
  PublishFolders::SetButtonImageDir(buttons);
  LoadingWndSettingDlg::SetLoadingResourceDir(JoinPath(flash, "loading"));
  ToolBarPropertyPanel::SetToolbarResourceDir(JoinPath(flash, "toolbar"));
  PublishFolders::SetToolbarDir(JoinPath(flash, "toolbar"));
  PublishPanoramaDlg::DefaultOutputDir = output;
  PublishFolders::SetDefaultOutputDir(output);
}

// This registers the TIFF handler among others. ScramblePreview in the conversion steps looks that
// handler up and fails the conversion when it is not registered.
void VelquinApp::OnInitwxImageHandlers() {
  wxInitAllImageHandlers();
  wxLogMessage("Init all ihs over");
}

// Must run before OnInitTempFolder, which reads TempPath from the same Configuration instance.
void VelquinApp::OnInitConfig() {
  Configuration* config = Configuration::Instance();
  if (!config->Initalize(JoinPath(GetUserDataDir(), Configuration::kFileName))) {
    throw std::runtime_error(wxTRANSLATE("init config failed"));
  }
  if (!wxFileName::DirExists(config->TempPath)) {
    // wxPATH_MKDIR_FULL also creates missing parent folders, so a configured path several levels
    // deep works on the first start.
    wxFileName::Mkdir(config->TempPath, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  }
  wxLogMessage("Configure over");
}

void VelquinApp::OnInitGPUDevices() {
  wxLogMessage("Try to get gpu devices info");
  std::vector<GpuDeviceInfo> devices;
  VQ::Ocl::InitGpuDeviceList(devices, Narrow(GetUserDataDir()), Narrow(GetAppDir()));
  // The list is moved out, so devices must not be read after this call.
  velquin::SetGpuDevices(std::move(devices));
}

// Clears what ended runs left behind, then makes this run's own folder and points both image
// caches at it. It needs the configuration to be loaded.
void VelquinApp::OnInitTempFolder() {
  const wxString configured = Configuration::Instance()->TempPath;
  // Runs that were killed left their run folders, swap files and all; a live run keeps its own.
  if (const int stale = VQ::Platform::RemoveStaleRunDirs(Narrow(configured)); stale > 0)
    wxLogMessage("Removed %d run folders of earlier runs that ended without removing them", stale);
  std::string run = VQ::Platform::InitProgramTempDir(Narrow(configured));
  // An empty result means that no private folder could be made. Start-up goes on with the folder
  // ProgramTempDir names, and the error line tells where the swap files went.
  if (run.empty()) {
    run = VQ::Platform::ProgramTempDir();
    wxLogError("No private folder can be made in the temporary folder %s; swap files go to %s",
               configured, wxString::FromUTF8(run.c_str()));
  }
  ImagePool::Instance()->SetSwapFolder(run);
  CFImageManager::Instance().SetSwapDirectory(run.c_str());
}

void VelquinApp::OnLogQuickTimeInstallMsg() {
  wxLogMessage("%s", wxGetOsDescription());
  // Linux has no system registry to read the installed version from.
  wxLogMessage("Quicktime may not be installed.");
}

void VelquinApp::CloseLog() { VQ::Util::CloseRuntimeLog(); }
