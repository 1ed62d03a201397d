/*
 * Exercises the runtime log through real files: a test opens a log in a temporary folder, sends
 * wxWidgets log calls to it, closes it and reads the text back. Opening and closing switch the
 * process-wide active wxLog target, so a successful open is paired with a close before the file or
 * the active target is checked.
 */
#include <gtest/gtest.h>

#include <regex>

#include "support/temp_dir.h"
#include "util/log.h"

namespace {

TEST(RuntimeLog, FormatCarriesLevelPlaceAndThread) {
  VQ::Test::TempDir t;
  const auto path = t.file("main_runtime.log");
  ASSERT_TRUE(VQ::Test::WriteFileText(path, "old content\n"));
  ASSERT_TRUE(VQ::Util::OpenRuntimeLog(path));
  wxLogError("disk %s", "full");
  wxLogMessage("hello");
  wxLog::FlushActive();
  VQ::Util::CloseRuntimeLog();
  const auto text = VQ::Test::ReadFileText(path);
  EXPECT_EQ(text.find("old content"), std::string::npos) << "the log is truncated at start";
  const std::regex line(
      R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d \[Error\] \[\d+\] log_test\.cpp:\d+ .*TestBody.*: disk full)");
  EXPECT_TRUE(std::regex_search(text, line)) << text;
  EXPECT_NE(text.find("[Message]"), std::string::npos) << text;
}

TEST(RuntimeLog, ClosingRestoresTheTargetActiveBefore) {
  VQ::Test::TempDir t;
  wxLogBuffer* before = new wxLogBuffer;
  wxLog* outer = wxLog::SetActiveTarget(before);
  ASSERT_TRUE(VQ::Util::OpenRuntimeLog(t.file("main_runtime.log")));
  wxLogMessage("into the file");
  VQ::Util::CloseRuntimeLog();
  EXPECT_EQ(wxLog::GetActiveTarget(), before) << "the earlier target is active again";
  wxLogMessage("after closing");
  EXPECT_NE(before->GetBuffer().Find("after closing"), wxNOT_FOUND);
  EXPECT_EQ(before->GetBuffer().Find("into the file"), wxNOT_FOUND);
  EXPECT_NE(VQ::Test::ReadFileText(t.file("main_runtime.log")).find("into the file"),
            std::string::npos);
  // SetActiveTarget returns the target it replaces, here `before`, so this puts the outer one back
  // and frees the buffer.
  delete wxLog::SetActiveTarget(outer);
}

TEST(RuntimeLog, AFileThatCannotBeOpenedChangesNothing) {
  VQ::Test::TempDir t;
  ASSERT_TRUE(VQ::Test::WriteFileText(t.file("plain"), "x"));
  wxLog* active = wxLog::GetActiveTarget();
  // A path below a plain file cannot be opened even by the superuser, whom permission bits would
  // not stop.
  EXPECT_FALSE(VQ::Util::OpenRuntimeLog(t.file("plain") + "/main_runtime.log"));
  EXPECT_EQ(wxLog::GetActiveTarget(), active);
}

}  // namespace
