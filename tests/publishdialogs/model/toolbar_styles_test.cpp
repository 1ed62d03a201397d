// The tool-bar styles: listing SWF files, the installed and the user's lists merged, finding a
// stored file in any letter case, which folder a style's file lies in, and copying a file in.
#include "publishdialogs/model/toolbar_styles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using namespace VQ::PublishDialogs;
using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;

// Takes a copy and sorts it, so the listing test does not depend on the order in which the folder
// is read. The comparison is case-sensitive: "Dark.SWF" comes before "vqflashbar8-0.swf" because
// 'D' sorts before 'v'.
std::vector<wxString> Sorted(std::vector<wxString> v) {
  std::sort(v.begin(), v.end());
  return v;
}

wxString W(const std::string& s) { return wxString::FromUTF8(s); }

TEST(ToolbarStyles, ListsSwfFilesInAnyCaseButNotHiddenOnesOrFolders) {
  TempDir dir;
  for (const char* name : {"vqflashbar8-0.swf", "Dark.SWF", "notes.txt", ".hidden.swf"}) {
    ASSERT_TRUE(WriteFileText(dir.file(name), "FWS"));
  }
  // A folder with a matching extension, so a listing that looked at names alone would fail here.
  ASSERT_TRUE(wxFileName::Mkdir(W(dir.file("folder.swf"))));
  EXPECT_EQ(Sorted(ListToolbarFiles(W(dir.path()))),
            (std::vector<wxString>{"Dark.SWF", "vqflashbar8-0.swf"}));
  // A folder that is missing and an empty path both give an empty list, so a caller needs no check
  // of its own first.
  EXPECT_TRUE(ListToolbarFiles(W(dir.file("missing"))).empty());
  EXPECT_TRUE(ListToolbarFiles("").empty());
}

TEST(ToolbarStyles, MergedListShowsEachNameOnce) {
  // "B.SWF" repeats "b.swf" apart from its case and is dropped; the spelling of the first list
  // stays.
  EXPECT_EQ(MergeStyleNames({"a.swf", "b.swf"}, {"B.SWF", "c.swf"}),
            (std::vector<wxString>{"a.swf", "b.swf", "c.swf"}));
}

TEST(ToolbarStyles, FindsTheStoredFileInOtherLetterCase) {
  const std::vector<wxString> names{"dark.swf", "vqflashbar8-0.swf"};
  // The result is an index into names. Only the last part of the path is compared, ignoring case,
  // so the folder need not exist.
  EXPECT_EQ(FindStyle(names, "/somewhere/toolbar/VQFlashBar8-0.SWF"), 1);
  EXPECT_EQ(FindStyle(names, "dark.swf"), 0);
  EXPECT_EQ(FindStyle(names, "/toolbar/other.swf"), -1);
  EXPECT_EQ(FindStyle(names, ""), -1);
  EXPECT_EQ(FindStyle(names, "/toolbar/"), -1) << "a bare folder names no style";
}

TEST(ToolbarStyles, TheUsersFileOverlaysTheInstalledOne) {
  TempDir installed, user;
  ASSERT_TRUE(WriteFileText(installed.file("bar.swf"), "installed"));
  ASSERT_TRUE(WriteFileText(user.file("Mine.swf"), "mine"));
  EXPECT_EQ(StyleFile("bar.swf", W(installed.path()), W(user.path())), W(installed.file("bar.swf")));
  // Asked for "mine.swf", it answers with the spelling on disk, "Mine.swf". On a case-sensitive
  // file system the asked spelling would open nothing.
  EXPECT_EQ(StyleFile("mine.swf", W(installed.path()), W(user.path())), W(user.file("Mine.swf")));
  // The same call as the first one now gives another answer: with the name in both folders, the
  // user's file wins.
  ASSERT_TRUE(WriteFileText(user.file("bar.swf"), "user's"));
  EXPECT_EQ(StyleFile("bar.swf", W(installed.path()), W(user.path())), W(user.file("bar.swf")));
  // With no user folder the installed file is still found.
  EXPECT_EQ(StyleFile("bar.swf", W(installed.path()), ""), W(installed.file("bar.swf")));
}

TEST(ToolbarStyles, CopiesIntoTheFolderOverAnOldFile) {
  TempDir from, to;
  // Nothing has made this folder yet, so the first copy has to.
  const std::string target = to.path() + "/toolbar";
  ASSERT_TRUE(WriteFileText(from.file("new.swf"), "new bar"));
  EXPECT_TRUE(CopyIntoFolder(W(from.file("new.swf")), W(target))) << "the folder is made";
  EXPECT_EQ(ReadFileText(target + "/new.swf"), "new bar");
  ASSERT_TRUE(WriteFileText(from.file("new.swf"), "newer bar"));
  // The name is taken by now; the copy must replace the content and still report success.
  EXPECT_TRUE(CopyIntoFolder(W(from.file("new.swf")), W(target)));
  EXPECT_EQ(ReadFileText(target + "/new.swf"), "newer bar");
  EXPECT_FALSE(CopyIntoFolder(W(from.file("missing.swf")), W(target)));
}

TEST(ToolbarStyles, AFileAlreadyInTheFolderIsNotCopiedOntoItself) {
  TempDir dir;
  ASSERT_TRUE(WriteFileText(dir.file("bar.swf"), "keep me"));
  // Source and target are one file. Opening it for writing would empty it before it was read, so
  // the call has to notice this, leave the content alone and still return true.
  EXPECT_TRUE(CopyIntoFolder(W(dir.file("bar.swf")), W(dir.path())));
  EXPECT_EQ(ReadFileText(dir.file("bar.swf")), "keep me");
  // Reached by another spelling of the same folder.
  EXPECT_TRUE(CopyIntoFolder(W(dir.path() + "/./bar.swf"), W(dir.path())));
  EXPECT_EQ(ReadFileText(dir.file("bar.swf")), "keep me");
}

}  // namespace
