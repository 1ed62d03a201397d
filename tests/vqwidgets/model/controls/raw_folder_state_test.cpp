/*
 * Checks on real temporary folders which paths count as writable, and that the state text agrees
 * with that answer.
 */
#include "vqwidgets/model/controls/raw_folder_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::TempDir;

// Decodes explicitly as UTF-8, so the two bytes of the umlaut become one character whatever the
// locale is.
wxString Utf8(const std::string& s) { return wxString::FromUTF8(s); }

TEST(RawFolderState, OnlyAnExistingWritableFolderIsPermitted) {
  TempDir dir;
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("photo.CR2"), "raw"));
  ASSERT_EQ(mkdir(dir.file("Sub Folder \xC3\xA4").c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::string path;
    bool permitted;
  };
  const Case cases[] = {
      {"WritableFolder", dir.path(), true},
      {"FolderWithBlanksAndUmlaut", dir.file("Sub Folder \xC3\xA4"), true},
      {"MissingFolder", dir.file("gone"), false},
      {"FilePath", dir.file("photo.CR2"), false},
      {"Empty", "", false},
  };
  // The case name is attached to both expectations, since a loop would otherwise not tell which
  // path failed.
  for (const Case& c : cases) {
    EXPECT_EQ(W::IsWritableFolder(Utf8(c.path)), c.permitted) << c.name;
    EXPECT_EQ(W::RawFolderStateText(Utf8(c.path)),
              c.permitted ? W::kRawFolderPermitted : W::kRawFolderForbidden)
        << c.name;
  }
}

TEST(RawFolderState, ReadOnlyFolderIsForbidden) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, which passes every access check";
  TempDir dir;
  const std::string folder = dir.file("readonly");
  // Mode 0555 grants no write permission, even to the owner who creates the folder.
  ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
  EXPECT_FALSE(W::IsWritableFolder(Utf8(folder)));
  // Write permission is given back before the temporary folder object goes out of scope.
  chmod(folder.c_str(), 0755);
}

}  // namespace
