/*
 * Checks how a work folder and a file name are joined into a path, and how a file in that folder
 * is opened. The joins run from a table. The open tests work in a fresh temporary folder, write
 * through the returned handle, close it and read the text back. A refused open must give null and
 * one log record naming what was not written.
 */
#include "render/director/work_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/tempdir.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using VQ::Render::OpenWorkFolderFile;
using VQ::Render::WorkFolderPath;
using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;

struct JoinCase {
  const char* name;
  const char* folder;
  const char* path;  // null: in the run's work folder
};
const JoinCase kJoins[] = {
    {"WithSeparator", "/tmp/job/", "/tmp/job/blend_info.txt"},
    {"WithoutSeparator", "/tmp/job", "/tmp/job/blend_info.txt"},
    {"CurrentFolder", "./", "./blend_info.txt"},
    {"EmptyFolderIsTheRunFolder", "", nullptr},
};
class WorkFolderJoin : public ::testing::TestWithParam<JoinCase> {};
TEST_P(WorkFolderJoin, PutsOneSeparatorBetween) {
  const char* want = GetParam().path;
  // The run's folder is known only at run time, so the table holds null and the expected path is
  // built here.
  EXPECT_EQ(WorkFolderPath(GetParam().folder, "blend_info.txt"),
            want ? std::string(want) : VQ::Platform::ProgramTempDir() + "/blend_info.txt");
}
INSTANTIATE_TEST_SUITE_P(All, WorkFolderJoin, ::testing::ValuesIn(kJoins),
                         [](const auto& i) { return std::string(i.param.name); });

// On a null handle the assertion leaves this helper before fputs, but the calling test goes on.
// Closing flushes the text for the read that follows.
void Write(FILE* f, const char* text) {
  ASSERT_NE(f, nullptr);
  std::fputs(text, f);
  std::fclose(f);
}

TEST(WorkFolderFile, TruncatesOrAppends) {
  TempDir dir;
  Write(OpenWorkFolderFile(dir.path(), "a.txt", true, "Test"), "one\n");
  Write(OpenWorkFolderFile(dir.path(), "a.txt", true, "Test"), "two\n");
  EXPECT_EQ(ReadFileText(dir.file("a.txt")), "one\ntwo\n");
  Write(OpenWorkFolderFile(dir.path() + "/", "a.txt", false, "Test"), "three\n");
  EXPECT_EQ(ReadFileText(dir.file("a.txt")), "three\n");
}

TEST(WorkFolderFile, NeverFollowsALinkInItsPlace) {
  TempDir dir;
  ASSERT_TRUE(WriteFileText(dir.file("victim"), "keep\n"));
  // The link's target exists, so an open that followed it would succeed and change the victim's
  // text.
  ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("a.txt").c_str()), 0);
  for (bool append : {true, false}) {
    VQ::Test::LogCapture log;
    EXPECT_EQ(OpenWorkFolderFile(dir.path(), "a.txt", append, "Seam information"), nullptr);
    EXPECT_TRUE(log.Contains("Seam information not written to " + dir.file("a.txt")));
    EXPECT_EQ(log.records().size(), 1u);
  }
  EXPECT_EQ(ReadFileText(dir.file("victim")), "keep\n");
}

TEST(WorkFolderFile, AMissingFolderCostsOneWarning) {
  TempDir dir;
  VQ::Test::LogCapture log;
  EXPECT_EQ(OpenWorkFolderFile(dir.file("gone"), "a.txt", true, "Memory plan"), nullptr);
  EXPECT_TRUE(log.Contains("Memory plan not written to", wxLOG_Warning));
  EXPECT_EQ(log.records().size(), 1u);
}

}  // namespace
