// The stored login with the desktop's own secret store (gnome-keyring on a private session
// bus, started by keyring_session.sh): the password is found there, by another reader too,
// and in no file of the per-user folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/secret_store.h"
#include "velquin/app/velquin_app.h"
#include "velquin/http/vq_http_uploader.h"

namespace {

namespace fs = std::filesystem;

TEST(DesktopKeyring, TheSavedPasswordIsInTheKeyringAndInNoFileOfTheUserFolder) {
  if (!std::getenv("VQ_KEYRING_SESSION")) {
    GTEST_SKIP() << "runs in its own keyring session (keyring_session.sh, under ctest)";
  }
  ASSERT_TRUE(VQ::Platform::DesktopSecretStore::Available());
  VQ::Platform::InstallSecretStore(nullptr);
  const fs::path folder = fs::u8path(VelquinApp::GetUserDataDir().utf8_string());
  fs::create_directories(folder);
  const std::string secret = "p4ss-Zq9-keyring";
  {
    VQHttpUploader up;
    up.UserName = "ina";
    up.Password = secret;
    up.SetAutoLoginAndSave(true);
  }
  VQ::Platform::DesktopSecretStore desktop;
  EXPECT_EQ(desktop.Lookup(VQHttpUploader::kSecretService, "ina").value_or(""), secret);
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder.parent_path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
  }
  EXPECT_GE(files, 1u) << "the login file was not written";
  const VQHttpUploader back;
  EXPECT_EQ(back.Password, secret);
  EXPECT_TRUE(back.AutoLogin);
  desktop.Clear(VQHttpUploader::kSecretService, "ina");
}

}  // namespace
