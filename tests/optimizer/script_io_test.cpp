/*
 * Checks the helpers that write and read the optimiser's text files: a write replaces the old
 * content, gives a new file owner-only permissions and refuses a symlink, a failed read or write
 * returns false and prints a message, and AppendFormat keeps long text whole. The file tests each
 * work in their own TempDir, and those that expect a message capture standard output around the
 * calls.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "optimizer/script_io.h"
#include "support/temp_dir.h"

namespace {

using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;

TEST(WorkFiles, WriteReadRoundTripReplacesTheOldText) {
  TempDir dir;
  const std::string path = dir.file("temp_script.txt");
  // The old text is longer than the new one, so a write that did not truncate would leave its tail
  // behind and fail the comparison.
  ASSERT_TRUE(WriteFileText(path, "a much longer earlier content\n"));
  ASSERT_TRUE(WriteWorkFile(path, "p w10 h5\n"));
  std::string text;
  ASSERT_TRUE(ReadScriptFile(path, text));
  EXPECT_EQ(text, "p w10 h5\n");
}

TEST(WorkFiles, NewFileIsPrivate) {
  TempDir dir;
  const std::string path = dir.file("cpts.txt");
  ASSERT_TRUE(WriteWorkFile(path, "c n0 N1 x1 y2 X3 Y4 t0\n"));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WorkFiles, SymlinkIsNotFollowed) {
  TempDir dir;
  const std::string victim = dir.file("victim.txt");
  const std::string link = dir.file("cpts.txt");
  ASSERT_TRUE(WriteFileText(victim, "keep me\n"));
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(WriteWorkFile(link, "planted\n"));
  std::string text;
  EXPECT_FALSE(ReadScriptFile(link, text));
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadFileText(victim), "keep me\n");
  EXPECT_TRUE(text.empty());
  EXPECT_NE(log.find("error in find file\n"), std::string::npos) << log;
}

TEST(WorkFiles, MissingFolderAndFileAreReported) {
  TempDir dir;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(WriteWorkFile(dir.file("no/such/folder/x.txt"), "x"));
  // Starts non-empty so that the check below shows a failed read clears the caller's string.
  std::string text = "stale";
  EXPECT_FALSE(ReadScriptFile(dir.file("absent.txt"), text));
  EXPECT_FALSE(ReadScriptFile(dir.path(), text));  // a folder is not a script
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(text.empty());
  EXPECT_NE(log.find("cannot write"), std::string::npos) << log;
  EXPECT_NE(log.find("error in find file\n"), std::string::npos) << log;
}

TEST(AppendFormatTest, LongTextsAreNotCut) {
  std::string s = "x";
  const std::string long_word(3000, 'w');
  AppendFormat(s, "%s-%d", long_word.c_str(), 7);
  EXPECT_EQ(s, "x" + long_word + "-7");
}

}  // namespace
