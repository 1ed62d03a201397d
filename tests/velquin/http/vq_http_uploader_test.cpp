// The uploader's stored login: the file holds the name and the flag, the secret store the
// password, and nothing else anywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>

#include "platform/secret_store.h"
#include "support/temp_dir.h"
#include "velquin/app/velquin_app.h"
#include "velquin/http/vq_http_uploader.h"

namespace {

using VQ::Test::ReadFileText;

class MemoryStore : public VQ::Platform::SecretStore {
 public:
  bool Store(const std::string& s, const std::string& a, const std::string& v) override {
    if (!available) return false;
    kept[s + "|" + a] = v;
    return true;
  }
  std::optional<std::string> Lookup(const std::string& s, const std::string& a) override {
    const auto it = kept.find(s + "|" + a);
    if (!available || it == kept.end()) return std::nullopt;
    return it->second;
  }
  bool Clear(const std::string& s, const std::string& a) override {
    return available && kept.erase(s + "|" + a) > 0;
  }
  std::map<std::string, std::string> kept;
  bool available = true;
};

class StoredLogin : public ::testing::Test {
 protected:
  StoredLogin() : previous_(VQ::Platform::InstallSecretStore(&store_)) {
    ::setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    std::system(("mkdir -p '" + data() + "'").c_str());
  }
  ~StoredLogin() override {
    VQ::Platform::InstallSecretStore(previous_);
    ::unsetenv("XDG_DATA_HOME");
  }
  std::string data() const { return dir_.path() + "/Zedadudazev Skeinmark/Professional"; }
  std::string file() const { return data() + "/vqupload"; }

  VQ::Test::TempDir dir_;
  MemoryStore store_;
  VQ::Platform::SecretStore* previous_;
};

TEST_F(StoredLogin, NoFileMeansNoLogin) {
  const VQHttpUploader up;
  EXPECT_TRUE(up.UserName.empty());
  EXPECT_TRUE(up.Password.empty());
  EXPECT_FALSE(up.AutoLogin);
}

TEST_F(StoredLogin, ThePasswordGoesToTheSecretStoreOnly) {
  {
    VQHttpUploader up;
    up.UserName = "ina\nIsAutoLogin:1";
    up.Password = "s3cr3t-key";
    up.AutoLogin = false;
    up.SaveCredentials();
  }
  const std::string text = ReadFileText(file());
  EXPECT_EQ(text.find("s3cr3t-key"), std::string::npos) << text;
  EXPECT_NE(text.find("IsAutoLogin:0"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const VQHttpUploader back;
  EXPECT_EQ(back.UserName, "ina\nIsAutoLogin:1") << "a name cannot forge the flag";
  EXPECT_EQ(back.Password, "s3cr3t-key");
  EXPECT_FALSE(back.AutoLogin);
}

TEST_F(StoredLogin, LogoutKeepsNameAndPasswordAndClearsAutomaticLogin) {
  {
    VQHttpUploader up;
    up.UserName = "ina";
    up.Password = "key";
    up.SetAutoLoginAndSave(true);
  }
  {
    VQHttpUploader up;  // what the frame's logout does
    EXPECT_TRUE(up.AutoLogin);
    up.AutoLogin = false;
    up.SaveCredentials();
  }
  const VQHttpUploader after;
  EXPECT_EQ(after.UserName, "ina");
  EXPECT_EQ(after.Password, "key");
  EXPECT_FALSE(after.AutoLogin);
}

TEST_F(StoredLogin, WithoutASecretStoreThePasswordIsNotKept) {
  store_.available = false;
  {
    VQHttpUploader up;
    up.UserName = "ina";
    up.Password = "key";
    up.SetAutoLoginAndSave(true);
  }
  EXPECT_EQ(ReadFileText(file()).find("key"), std::string::npos);
  const VQHttpUploader back;
  EXPECT_EQ(back.UserName, "ina");
  EXPECT_TRUE(back.Password.empty());
  EXPECT_TRUE(back.AutoLogin);
}

TEST_F(StoredLogin, AFileOfAnotherFormLoadsNothing) {
  ASSERT_TRUE(VQ::Test::WriteFileText(file(), "UserName:inaPassword:keyIsAutoLogin:1"));
  const VQHttpUploader up;
  EXPECT_TRUE(up.UserName.empty());
  EXPECT_FALSE(up.AutoLogin);
}

}  // namespace
