// Launches as argument vectors, web addresses and form encoding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/launcher.h"
#include "support/temp_dir.h"

namespace {

using VQ::Platform::Launcher;

// Takes the place of the launcher that starts programs: it keeps each argument vector and reports
// success, so the test can check exactly what would be run while nothing is started.
class Recorder : public Launcher {
 public:
  bool Launch(const std::vector<std::string>& argv) override {
    launches.push_back(argv);
    return true;
  }
  std::vector<std::vector<std::string>> launches;
};

// InstallLauncher returns the launcher it replaces, and the destructor puts that one back, also
// when a failed ASSERT leaves the test early. Declare it after the Recorder: it is then destroyed
// first, and no pointer to a dead Recorder stays installed.
struct Installed {
  explicit Installed(Launcher* l) : previous(VQ::Platform::InstallLauncher(l)) {}
  ~Installed() { VQ::Platform::InstallLauncher(previous); }
  Launcher* previous;
};

TEST(OpenWithDesktop, PassesTheTargetAsOneArgumentMadeAbsolute) {
  Recorder r;
  const Installed scope(&r);
  ASSERT_TRUE(VQ::Platform::OpenWithDesktop("/home/u/My Panoramas; rm -rf ~"));
  ASSERT_TRUE(VQ::Platform::OpenWithDesktop("-x"));
  ASSERT_TRUE(VQ::Platform::OpenWithDesktop("https://www.example.org/a?b=c"));
  // The empty target must be refused before the launcher is reached, so four calls leave three
  // launches.
  EXPECT_FALSE(VQ::Platform::OpenWithDesktop(""));
  ASSERT_EQ(r.launches.size(), 3u);
  EXPECT_EQ(r.launches[0],
            (std::vector<std::string>{"xdg-open", "/home/u/My Panoramas; rm -rf ~"}));
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // The relative name gets the current folder in front, so the argument starts with a slash
  // instead of a dash.
  EXPECT_EQ(r.launches[1][1], std::string(cwd) + "/-x") << "never read as an option";
  EXPECT_EQ(r.launches[2][1], "https://www.example.org/a?b=c");
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
  struct Case {
    const char* url;
    bool web;
  };
  const Case cases[] = {{"https://www.example.org/", true}, {"http://example.org", true},
                        {"file:///etc/passwd", false},      {"https://", false},
                        {"https:///x", false},              {"javascript:alert(1)", false},
                        {"-https://x", false},              {"ftp://example.org", false}};
  for (const Case& c : cases) EXPECT_EQ(VQ::Platform::IsWebAddress(c.url), c.web) << c.url;
}

TEST(PercentEncode, KeepsUnreservedAndEncodesTheRest) {
  EXPECT_EQ(VQ::Platform::PercentEncode("Linux"), "Linux");
  EXPECT_EQ(VQ::Platform::PercentEncode("10.03"), "10.03");
  // Slashes are encoded too, and a space becomes %20, not a plus sign.
  EXPECT_EQ(VQ::Platform::PercentEncode("/home/a b/x&y=z"), "%2Fhome%2Fa%20b%2Fx%26y%3Dz");
  // Encoding goes byte by byte, so one two-byte UTF-8 character gives two escapes.
  EXPECT_EQ(VQ::Platform::PercentEncode("\xC3\xA9"), "%C3%A9");
}

TEST(SpawnLauncher, StartsAProgramAndReportsOneThatIsMissing) {
  VQ::Test::TempDir t;
  const std::string mark = t.file("ran");
  VQ::Platform::SpawnLauncher launcher;
  ASSERT_TRUE(launcher.Launch({"touch", mark}));
  bool seen = false;
  // A true result does not promise that touch has finished, so the test polls for its file, at
  // most 500 times 10 ms, about five seconds.
  for (int i = 0; i < 500 && !seen; ++i) {
    seen = ::access(mark.c_str(), F_OK) == 0;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(seen);
  EXPECT_FALSE(launcher.Launch({t.file("no-such-program")}));
  // An empty vector names no program to start.
  EXPECT_FALSE(launcher.Launch({}));
}

}  // namespace
