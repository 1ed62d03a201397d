/*
 * Checks which addresses the desktop opener accepts and how it hands an accepted one to another
 * program. A table of cases drives the address check. The opener tests put a script in front of
 * PATH, call Open and look at what the script recorded; the record has to be polled for, since the
 * script runs in a process of its own. The remaining tests cover the choice between an injected
 * and the system opener, and a program that can't be started.
 */
#include "platform/desktop_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;

struct AddressCase {
  const char* name;
  const char* address;
  bool openable;
};

// Blanks and bytes above 0x7F pass. An empty address, a leading dash and control characters, 0x7F
// among them, do not.
const AddressCase kAddresses[] = {
    {"WebAddress", "https://example.org/help?page=1&lang=en", true},
    {"FolderWithBlanks", "/home/someone/My Panoramas", true},
    {"Utf8Name", "/tmp/Pan\xC3\xB6rama.vq", true},
    {"Empty", "", false},
    {"ShortOption", "-h", false},
    {"LongOption", "--manual", false},
    {"LineBreak", "https://example.org/\nrm", false},
    {"Tab", "a\tb", false},
    {"Delete", "a\x7F", false},
};

class OpenableAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(OpenableAddress, Classifies) {
  EXPECT_EQ(VQ::Platform::IsOpenableAddress(GetParam().address), GetParam().openable);
}

INSTANTIATE_TEST_SUITE_P(All, OpenableAddress, ::testing::ValuesIn(kAddresses),
                         [](const auto& i) { return std::string(i.param.name); });

// Puts a stand-in "xdg-open" first in PATH for the test's lifetime; it writes the number of
// its arguments and each argument in brackets to `record`.
class FakeXdgOpen {
 public:
  explicit FakeXdgOpen(const TempDir& dir) : record_(dir.file("record.txt")) {
    const std::string script = dir.file("xdg-open");
    // The script writes to a ".part" file and renames it at the end, so a reader finds either no
    // record or a complete one.
    WriteFileText(script,
                  "#!/bin/sh\n"
                  "out='" + record_ + "'\n"
                  "printf '%s\\n' \"$#\" > \"$out.part\"\n"
                  "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out.part\"; done\n"
                  "mv \"$out.part\" \"$out\"\n");
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    // The old PATH stays behind the folder because the script still has to find mv there.
    setenv("PATH", (dir.path() + ":" + old_path_).c_str(), 1);
  }
  ~FakeXdgOpen() { setenv("PATH", old_path_.c_str(), 1); }

  // What the stand-in was given, once it has run.
  std::string Wait() const {
    std::string got;
    // Empty text can only mean "not yet": a finished record holds at least the line with the
    // count.
    VQ::Test::WaitFor([&] {
      got = ReadFileText(record_);
      return !got.empty();
    });
    return got;
  }

 private:
  std::string record_;
  std::string old_path_;
};

TEST(DesktopOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
  TempDir dir;
  FakeXdgOpen fake(dir);
  // A shell would split this at the blank or run the touch, which would create "injected".
  const std::string address =
      "https://example.org/a b?x=1&y=$(touch " + dir.file("injected") + ")';\"|`id`";
  std::string error;
  ASSERT_TRUE(VQ::Platform::SystemDesktopOpener().Open(address, &error)) << error;
  EXPECT_EQ(fake.Wait(), "1\n[" + address + "]\n");
  struct stat st {};
  EXPECT_NE(stat(dir.file("injected").c_str(), &st), 0) << "a shell ran the address";
}

TEST(DesktopOpener, RefusesAnOptionLikeAddressWithoutStartingAnything) {
  TempDir dir;
  FakeXdgOpen fake(dir);
  std::string error;
  EXPECT_FALSE(VQ::Platform::SystemDesktopOpener().Open("--help", &error));
  EXPECT_NE(error.find("--help"), std::string::npos) << error;
  EXPECT_TRUE(ReadFileText(dir.file("record.txt")).empty());
}

TEST(DesktopOpener, OpenerOrSystemPrefersTheInjectedOne) {
  struct Recorder : VQ::Platform::DesktopOpener {
    mutable std::string last;
    bool Open(const std::string& address, std::string*) const override {
      last = address;
      return true;
    }
  } recorder;
  EXPECT_TRUE(VQ::Platform::OpenerOrSystem(&recorder).Open("https://example.org"));
  EXPECT_EQ(recorder.last, "https://example.org");
  // Compares object addresses, so the system opener must be one lasting object, not a new one per
  // call.
  EXPECT_EQ(&VQ::Platform::OpenerOrSystem(nullptr), &VQ::Platform::SystemDesktopOpener());
}

TEST(SpawnDetached, AMissingProgramFailsWithItsName) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(VQ::Platform::SpawnDetached({dir.file("no-such-program"), "x"}, &error));
  EXPECT_NE(error.find("no-such-program"), std::string::npos) << error;
  // An empty argument list names no program and must fail as well.
  EXPECT_FALSE(VQ::Platform::SpawnDetached({}, &error));
}

}  // namespace
