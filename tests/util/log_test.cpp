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

}  // namespace
