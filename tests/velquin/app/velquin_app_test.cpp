// The application's folders and texts before start-up has set them, and the prompts in force.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/tempdir.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"

namespace {

// Checks the application's folders, texts and prompts without running start-up. ScopedEnv changes
// one environment variable for a test and puts the old state back when it goes out of scope, so
// the folder getters can be pointed at made-up paths. The application folder and the installed
// prompts are process-wide, so tests set or restore them themselves.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (had_) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* name_;
  bool had_;
  std::string old_;
};

TEST(VelquinApp, FoldersFollowThePerUserDataFolderAndTheApplicationFolder) {
  ScopedEnv xdg("XDG_DATA_HOME", "/data/u");
  EXPECT_EQ(VelquinApp::GetUserDataDir(), "/data/u/Zedadudazev Skeinmark/Professional");
  EXPECT_EQ(VelquinApp::GetOptDir(), "/data/u/Zedadudazev Skeinmark/Professional/opt");
  EXPECT_EQ(VelquinApp::GetStitchParamDir(),
            "/data/u/Zedadudazev Skeinmark/Professional/stitchparam");
  VelquinApp::SetAppDir("/opt/velquin");
  EXPECT_EQ(VelquinApp::GetGpuDir(), "/opt/velquin/gpu");
  EXPECT_EQ(VelquinApp::GetSamplesDir(), "/opt/velquin/samples");
  EXPECT_EQ(VelquinApp::GetCeilFloorDir(), "/opt/velquin/c&f");
  EXPECT_EQ(VelquinApp::GetHelpDir(), "/opt/velquin/help");
  EXPECT_EQ(VelquinApp::GetHotspotImageDir(), "/opt/velquin/Libraries/Image/Hotspot");
  EXPECT_EQ(VelquinApp::GetControlButtonImageDir(),
            "/opt/velquin/Libraries/Image/Control Button");
  EXPECT_FALSE(VelquinApp::GetTempDir().empty());
  // Asking for the temporary folder can create it, so it is removed again.
  VQ::Platform::RemoveProgramTempDir();
}

TEST(VelquinApp, TheApplicationFolderIsTheProgramsUnlessTheEnvironmentNamesOne) {
  VelquinApp::SetAppDir("");
  EXPECT_EQ(VelquinApp::GetAppDir().utf8_string(), VQ::Platform::ExecutableDir());
  ScopedEnv env("VELQUIN_APPDIR", "/srv/velquin/");
  // Repeated after the variable is set, so that the folder is worked out anew. The slash at the
  // end of the variable's value is dropped.
  VelquinApp::SetAppDir("");
  EXPECT_EQ(VelquinApp::GetAppDir(), "/srv/velquin");
}

TEST(VelquinApp, TextsHaveTheirDefaultsUntilStartUpSetsThem) {
  EXPECT_EQ(VelquinApp::GetProductName(), "Velquin");
  EXPECT_EQ(VelquinApp::GetVersionNum(), "10.03");
  EXPECT_EQ(VelquinApp::GetBuildNum(), "5436");
  EXPECT_EQ(VelquinApp::GetAppTitle(), "Message");
  ScopedEnv home("HOME", "/home/u");
  EXPECT_EQ(VelquinApp::GetDefaultOutputDir(), "/home/u/Velquin/output");
}

class Recording : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int& type) override {
    type = 1;
    return true;
  }
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long) override {
    last = text;
    return wxYES;
  }
  wxString last;
};

TEST(UiPrompts, InstalledPromptsAnswerUntilRemoved) {
  Recording scripted;
  velquin::UiPrompts* before = velquin::UiPrompts::Install(&scripted);
  EXPECT_EQ(&velquin::UiPrompts::Get(), &scripted);
  EXPECT_EQ(velquin::UiPrompts::Get().ShowMessage(nullptr, "question", "t", wxYES_NO), wxYES);
  EXPECT_EQ(scripted.last, "question");
  // Install returns what it replaces. The local object has to be uninstalled before it goes out of
  // scope, or the shared pointer would dangle.
  EXPECT_EQ(velquin::UiPrompts::Install(before), &scripted);
  EXPECT_NE(dynamic_cast<velquin::DialogPrompts*>(&velquin::UiPrompts::Get()), nullptr)
      << "without stand-in the real dialogs answer";
}

}  // namespace
