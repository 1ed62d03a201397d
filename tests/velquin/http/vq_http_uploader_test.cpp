// The uploader's stored login: the file holds the name and the flag, the secret store the
// password, and nothing else anywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>

#include "platform/secret_store.h"
#include "support/memory_secret_store.h"
#include "support/temp_dir.h"
#include "velquin/app/configuration.h"
#include "velquin/app/velquin_app.h"
#include "velquin/http/vq_http_uploader.h"

namespace {

using VQ::Test::ReadFileText;

using MemoryStore = VQ::Test::MemorySecretStore;

// Tests in this fixture pass a login from one uploader to the next solely through the file under
// dir_ and the entries in store_. An uploader loads its login when it is constructed, so a test
// writes the file, or lets an earlier uploader save, before it creates the one it examines.
class StoredLogin : public ::testing::Test {
 protected:
  // Members are initialised in the order dir_, store_, previous_, so store_ is complete before its
  // address is installed. Declaring previous_ ahead of store_ would install a store that is not
  // yet built.
  StoredLogin() : previous_(VQ::Platform::InstallSecretStore(&store_)) {
    ::setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    // The path holds a space, so the single quotes keep the shell from making two directories of
    // it.
    std::system(("mkdir -p '" + data() + "'").c_str());
  }
  ~StoredLogin() override {
    // The destructor body runs before store_ is destroyed, so the installed pointer stops
    // referring to this store while the store still exists.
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
    // The name carries a line feed and then text that looks like a flag line, while the real flag
    // is false. Written out unchanged, it would put a second, contradicting flag into the file.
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
  // st_mode also holds the file type, so the mask keeps just the permission bits. 0600 means that
  // the owner may read and write, and group and others may do nothing.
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
    // Name and password were filled in by the constructor, so the save writes them back unchanged
    // and only the flag differs.
    up.AutoLogin = false;
    up.SaveCredentials();
  }
  const VQHttpUploader after;
  EXPECT_EQ(after.UserName, "ina");
  EXPECT_EQ(after.Password, "key");
  EXPECT_FALSE(after.AutoLogin);
}

TEST_F(StoredLogin, WithoutASecretStoreThePasswordIsNotKept) {
  // With the store unavailable the save must drop the password and not fall back to the file; the
  // name and the flag are still written.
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
  // The labels are those of the earlier form, but the text has neither been through ScrambleLegacy
  // nor begins with the line "VelquinUpload 1", so it fits neither form.
  ASSERT_TRUE(VQ::Test::WriteFileText(file(), "UserName:inaPassword:keyIsAutoLogin:1"));
  const VQHttpUploader up;
  EXPECT_TRUE(up.UserName.empty());
  EXPECT_FALSE(up.AutoLogin);
}

// The earlier form: labels and values run together, every byte combined with the key.
std::string LegacyFile(const std::string& text) {
  return VQHttpUploader::ScrambleLegacy(text,
                                        Configuration::Instance()->BuiltIn.UploadLegacyKey);
}

TEST_F(StoredLogin, EarlierFormFlagAndLabelCases) {
  struct Case {
    std::string text;
    // True when name and password are expected to come out as "ina" and "k3y"; otherwise both must
    // be empty, even though parts of them stand in the text.
    bool loads;
    // The row with the flag "x" expects true, so a value other than 0 also switches automatic
    // login on.
    bool auto_login;
  };
  const Case cases[] = {
      {"UserName:inaPassword:k3yIsAutoLogin:0", true, false},
      {"UserName:inaPassword:k3yIsAutoLogin:1", true, true},
      {"UserName:inaPassword:k3yIsAutoLogin:x", true, true},
      {"UserName:inak3yIsAutoLogin:1", false, false},  // no "Password:"
      {"Password:k3yIsAutoLogin:1", false, false},     // no "UserName:"
  };
  for (const Case& c : cases) {
    // Each case overwrites the file before a new uploader reads it, so the cases do not depend on
    // their order.
    ASSERT_TRUE(VQ::Test::WriteFileText(file(), LegacyFile(c.text)));
    const VQHttpUploader up;
    EXPECT_EQ(up.UserName, c.loads ? "ina" : "") << c.text;
    EXPECT_EQ(up.Password, c.loads ? "k3y" : "") << c.text;
    EXPECT_EQ(up.AutoLogin, c.auto_login) << c.text;
  }
}

TEST_F(StoredLogin, AnEarlierFormFileMovesToTheStoredFormAtTheNextSave) {
  ASSERT_TRUE(
      VQ::Test::WriteFileText(file(), LegacyFile("UserName:Ina MüllerPassword:k3yIsAutoLogin:1")));
  {
    VQHttpUploader up;
    EXPECT_EQ(up.UserName, wxString::FromUTF8("Ina Müller"));
    // Loading and saving with no change in between is enough to convert the file and move the
    // password into the store.
    up.SaveCredentials();
  }
  const std::string text = ReadFileText(file());
  // Searching backwards from position 0 can match only at the very start, so this checks the first
  // line as a prefix.
  EXPECT_EQ(text.rfind("VelquinUpload 1\n", 0), 0u) << text;
  EXPECT_EQ(text.find("k3y"), std::string::npos);
  // The entry's key is "vqupload|" and the user name in UTF-8. at() throws if the entry is absent,
  // which fails the test.
  EXPECT_EQ(store_.kept.at("vqupload|Ina Müller"), "k3y");
  const VQHttpUploader back;
  EXPECT_EQ(back.UserName, wxString::FromUTF8("Ina Müller"));
  EXPECT_EQ(back.Password, "k3y");
  EXPECT_TRUE(back.AutoLogin);
}

TEST_F(StoredLogin, AnotherStoreOrAnotherUserGivesAnEmptyPassword) {
  {
    VQHttpUploader up;
    up.UserName = "ina";
    up.Password = "key";
    up.SetAutoLoginAndSave(true);
  }
  {
    MemoryStore other;  // another account's or machine's store
    VQ::Platform::SecretStore* mine = VQ::Platform::InstallSecretStore(&other);
    const VQHttpUploader elsewhere;
    // The store is swapped back before "other" goes out of scope. The password was looked up
    // during construction, so the checks below still show what the other store gave.
    VQ::Platform::InstallSecretStore(mine);
    EXPECT_EQ(elsewhere.UserName, "ina");
    EXPECT_TRUE(elsewhere.Password.empty());
  }
  // The file names another user: that user's password is not this one.
  ASSERT_TRUE(VQ::Test::WriteFileText(file(), "VelquinUpload 1\nUserName:bo\nIsAutoLogin:1\n"));
  // The store still holds the password under "vqupload|ina", but the file now names "bo", whose
  // entry was never written.
  const VQHttpUploader other_user;
  EXPECT_EQ(other_user.UserName, "bo");
  EXPECT_TRUE(other_user.Password.empty());
}

}  // namespace
