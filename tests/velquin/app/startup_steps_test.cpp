// The start-up steps that set up the process-wide services, one by one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "cached_file_image/cfimage_manager.h"
#include "datamodel/image_pool.h"
#include "app_fixture.h"
#include "platform/tempdir.h"
#include "publishdatamodel/publish_param.h"
#include "publishdialogs/folders/publish_dialog_folders.h"
#include "publishdialogs/mapsettings/google_map_param_set_dlg.h"
#include "support/bounded_run.h"
#include "support/log_capture.h"
#include "velquin/app/configuration.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

using VQ::Test::LogCapture;
using VQ::Test::ReadFileText;
using VQ::Test::WriteFileText;

// Calls the start-up steps one at a time and checks what each leaves behind: folders and their
// access rights, log files, settings and the values handed to other parts of the program. The
// steps build on one another, so OnInitFolders comes before the log, settings, temporary folder
// and GPU steps in these tests. Failures are forced by putting a regular file where a folder is
// needed. The values set are process-wide, so the tests put back or destroy what a later one would
// otherwise inherit.
mode_t ModeOf(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}
// Gives false both for a missing path and for a regular file, so a blocked folder counts as not
// made.
bool IsDir(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class StartUpStep : public VQ::Test::AppWorld {
 protected:
  void TearDown() override {
    Configuration::DestroyInstance();
    // The provider is a process-wide hook; clearing it stops later tests from being sent to this
    // test's folder.
    SetUserDataDirProvider(nullptr);
  }
};

struct VersionCase {
  const char* name;
  const char* file;  // nullptr: no version file
  const char* line;
};
// A readable file replaces all three values together, so an element it lacks becomes empty: with
// only the product given, the number and the build vanish and just the point between them is left.
// A file that is absent or cannot be parsed changes nothing.
const VersionCase kVersionCases[] = {
    {"NoFile", nullptr, "Version : Velquin Professional 10.03.5436"},
    {"Complete",
     "<VERSION><PRODUCTNAME>Velquin</PRODUCTNAME><VERSION_NUM>10.04</VERSION_NUM>"
     "<BUILDNUM>6001</BUILDNUM></VERSION>",
     "Version : Velquin Professional 10.04.6001"},
    {"OnlyTheProductEmptiesTheOthers", "<VERSION><PRODUCTNAME>Skein</PRODUCTNAME></VERSION>",
     "Version : Skein Professional ."},
    {"AnAttributeIsNoElement",
     "<VERSION VERSION_NUM=\"9\"><PRODUCTNAME>Velquin</PRODUCTNAME><BUILDNUM>1</BUILDNUM></VERSION>",
     "Version : Velquin Professional .1"},
    {"NotReadableKeepsTheBuiltInValues", "<VERSION><PRODUCTNAME>",
     "Version : Velquin Professional 10.03.5436"},
};

class VersionFile : public StartUpStep, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionFile, GivesTheVersionLine) {
  const VersionCase& c = GetParam();
  if (c.file) {
    ASSERT_TRUE(WriteFileText(app() + "/help/ver.xml", c.file));
  }
  LogCapture log;
  VelquinApp::OnInitVersionNum();
  EXPECT_TRUE(log.Contains(c.line, wxLOG_Message)) << log.AllText();
  EXPECT_TRUE(log.Contains("build : ", wxLOG_Message));
  // Puts the built-in values back, since they outlive the test. Without this the case with the
  // unreadable file could find the values of an earlier case instead of 10.03 and 5436.
  VelquinApp::SetVersion("Velquin", "10.03", "5436");
}

INSTANTIATE_TEST_SUITE_P(All, VersionFile, ::testing::ValuesIn(kVersionCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(StartUpStep, FoldersAreMadeAndTheOptimiserWorksInTheShellsFolder) {
  // The argument stands for the program's own path; the launch folder is that path without its
  // last part.
  VelquinApp::OnInitFolders("/opt/velquin/bin/velquin");
  EXPECT_TRUE(IsDir(user_data()));
  // 0700 gives access to the owner alone.
  EXPECT_EQ(ModeOf(user_data() + "/opt"), 0700u);
  EXPECT_EQ(VelquinApp::GetLaunchDir(), "/opt/velquin/bin");
  EXPECT_EQ(GetUserDataDir(), VelquinApp::GetUserDataDir().utf8_string());
  // Empty inputs are enough, because only the work folder is checked. It is the application's opt
  // folder with a slash at the end.
  const OptimizerParams p = BuildOptimizeParams({}, CommParam{});
  EXPECT_EQ(p.work_folder, VelquinApp::GetOptDir().utf8_string() + "/");
}

TEST_F(StartUpStep, ALogThatCannotBeOpenedFailsTheStep) {
  // The data folder would lie below a regular file.
  ASSERT_TRUE(WriteFileText(dir().file("data/Zedadudazev Skeinmark"), "not a folder"));
  // The folder step does not throw although the data folder cannot be made; the error appears when
  // the log is opened.
  VelquinApp::OnInitFolders("velquin");
  try {
    VelquinApp::OnInitLog();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "init log error");
  }
}

// In a child: the step redirects standard output.
TEST_F(StartUpStep, TheLogStepOpensBothFilesEmptied) {
  VelquinApp::OnInitFolders("velquin");
  // An old line is planted so that the test can tell an emptied log from one that is appended to.
  ASSERT_TRUE(WriteFileText(user_data() + "/main_runtime.log", "last run\n"));
  const auto run = VQ::Test::RunBounded(
      [] {
        VelquinApp::OnInitLog();
        wxLogMessage("first line");
        std::printf("[console vq] printed\n");
        // Output sent to a file is buffered, so it is flushed before CloseLog to be sure that it
        // reaches out.log.
        std::fflush(stdout);
        VelquinApp::CloseLog();
        return std::string("ok");
      },
      512u << 20, 30);
  ASSERT_TRUE(run.finished) << VQ::Test::Describe(run);
  const std::string log = ReadFileText(user_data() + "/main_runtime.log");
  EXPECT_EQ(log.find("last run"), std::string::npos);
  EXPECT_NE(log.find("first line"), std::string::npos);
  // Compares the whole file, so wxWidgets log lines must not end up among the console output.
  EXPECT_EQ(ReadFileText(user_data() + "/out.log"), "[console vq] printed\n");
}

TEST_F(StartUpStep, ResourceFoldersReachThePublishingSide) {
  VelquinApp::OnInitResourcePaths();
  const wxString a = wxString::FromUTF8(app().c_str());
  const wxString output = wxString::FromUTF8((home() + "/Velquin/output").c_str());
  // Each check reads the value back from the class that uses it, not from VelquinApp, so a folder
  // that was computed but not passed on is noticed.
  EXPECT_EQ(wxGoogleMapParamSetDlg::PageFolder, a + "/resource");
  EXPECT_EQ(PublishFolders::GetViewerResourceDir(), a + "/resource");
  EXPECT_EQ(FlashControlButtonSettingsDlg::GetControlButtonFolder(),
            a + "/Libraries/Image/Control Button");
  EXPECT_EQ(PublishFolders::GetButtonImageDir(), a + "/Libraries/Image/Control Button");
  EXPECT_EQ(LoadingWndSettingDlg::GetLoadingResourceDir(), a + "/resource/flash/loading");
  EXPECT_EQ(ToolBarPropertyPanel::GetToolbarResourceDir(), a + "/resource/flash/toolbar");
  EXPECT_EQ(PublishFolders::GetToolbarDir(), a + "/resource/flash/toolbar");
  EXPECT_EQ(PublishPanoramaDlg::DefaultOutputDir, output);
  EXPECT_EQ(PublishFolders::GetDefaultOutputDir(), output);
}

TEST_F(StartUpStep, SettingsStepMakesTheTemporaryFolderOrFails) {
  VelquinApp::OnInitFolders("velquin");
  VelquinApp::OnInitConfig();
  EXPECT_TRUE(IsDir(user_data() + "/temp"));
  EXPECT_TRUE(IsDir(user_data()) && ReadFileText(user_data() + "/sk7Config.xml").size() > 100);
  // Drops the loaded settings, so that the second OnInitConfig has to start afresh.
  Configuration::DestroyInstance();

  ASSERT_EQ(std::remove((user_data() + "/sk7Config.xml").c_str()), 0);
  std::system(("rm -rf '" + dir().file("data") + "'").c_str());
  // With a regular file in place of the data folder, neither the settings file nor the temporary
  // folder can be created below it.
  ASSERT_TRUE(WriteFileText(dir().file("data"), "a file where the folder should be"));
  try {
    VelquinApp::OnInitConfig();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "init config failed");
  }
}

TEST_F(StartUpStep, TheRunFolderLiesInTempPathAndOnlyItIsRemoved) {
  // Removes a run folder left by an earlier test, so that the step makes one below this test's
  // TempPath.
  VQ::Platform::RemoveProgramTempDir();
  VelquinApp::OnInitFolders("velquin");
  VelquinApp::OnInitConfig();
  const std::string temp = Configuration::Instance()->TempPath.utf8_string();
  ASSERT_TRUE(WriteFileText(temp + "/keep.txt", "the user's own file"));
  VelquinApp::OnInitTempFolder();
  const std::string run = VelquinApp::GetTempDir().utf8_string();
  // rfind with position 0 matches only at the start, so this asks whether the run folder lies
  // below TempPath.
  EXPECT_EQ(run.rfind(temp + "/", 0), 0u) << run;
  EXPECT_EQ(ModeOf(run), 0700u);
  EXPECT_EQ(ImagePool::Instance()->GetSwapFolder(), run);
  // The six X are the part that mkstemp-style calls replace with a unique ending; the file written
  // next imitates such a name.
  EXPECT_EQ(CFImageManager::Instance().SwapTemplate(), run + "/.graph_tmp00XXXXXX");
  ASSERT_TRUE(WriteFileText(run + "/.graph_tmp00abcdef", "swap"));
  // The run folder is removed together with the swap file in it, while the file beside it in
  // TempPath has to survive.
  ASSERT_TRUE(VQ::Platform::RemoveProgramTempDir());
  EXPECT_FALSE(IsDir(run));
  EXPECT_EQ(ReadFileText(temp + "/keep.txt"), "the user's own file");
  ImagePool::DestroyInstance();
}

TEST_F(StartUpStep, GpuStepFillsTheListWithTheKernelFolders) {
  LogCapture log;
  VelquinApp::OnInitFolders("velquin");
  VelquinApp::OnInitGPUDevices();
  EXPECT_TRUE(log.Contains("Try to get gpu devices info", wxLOG_Message));
  EXPECT_TRUE(log.Contains("Number of gpu devices: ", wxLOG_Message));
  EXPECT_EQ(ModeOf(user_data() + "/kernel"), 0700u);
  // On a machine without a GPU the list may be empty and the loop checks nothing; the log and
  // folder checks above still hold.
  for (const GpuDeviceInfo& d : VelquinApp::GetGpuDevices()) {
    EXPECT_EQ(d.kernelCacheFolder, user_data() + "/kernel/");
    EXPECT_EQ(d.kernelSourceFolder, app() + "/gpu/");
  }
}

}  // namespace
