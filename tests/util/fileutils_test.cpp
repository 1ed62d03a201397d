// Folder removal, copies, folder creation, path joining and the memory query.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "locked_file.h"
#include "platform/memory.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "util/wxfileutils.h"

namespace {

namespace FU = VQ::Util::FileUtilities;
using VQ::Test::ReadFileText;
using VQ::Test::WriteFileText;

wxString Wx(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

bool Exists(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

bool MakeDir(const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; }

// Runs with the working folder and $HOME moved into a test folder, so that a broken guard
// could only ever hit test files.
class Sandbox {
 public:
  Sandbox() {
    char buf[4096];
    oldCwd_ = ::getcwd(buf, sizeof buf) ? buf : "/";
    if (const char* h = std::getenv("HOME")) oldHome_ = h;
    home_ = dir_.file("users/me");
    MakeDir(dir_.file("users"));
    MakeDir(home_);
    WriteFileText(home_ + "/sentinel", "x");
    ::setenv("HOME", home_.c_str(), 1);
    if (::chdir(dir_.path().c_str()) != 0) std::abort();
  }
  ~Sandbox() {
    if (::chdir(oldCwd_.c_str()) != 0) std::abort();
    if (oldHome_.empty()) {
      ::unsetenv("HOME");
    } else {
      ::setenv("HOME", oldHome_.c_str(), 1);
    }
  }
  const VQ::Test::TempDir& dir() const { return dir_; }
  const std::string& home() const { return home_; }

 private:
  VQ::Test::TempDir dir_;
  std::string oldCwd_;
  std::string oldHome_;
  std::string home_;
};

const char kRootMessage[] =
    "You asked to delete a possible root directory.This is disabled by default.  If you really "
    "need to delete ";

using RemoveFn = bool (*)(const wxString&);

struct GuardCase {
  const char* name;
  std::function<std::string(const Sandbox&)> path;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

const GuardCase kGuards[] = {
    {"ShortRelativeThatExists", [](const Sandbox&) { return std::string("ab"); }},
    {"DriveLetter", [](const Sandbox&) { return std::string("C:\\"); }},
    {"HomeFolder", [](const Sandbox& s) { return s.home(); }},
    {"HomeWithTrailingSlash", [](const Sandbox& s) { return s.home() + "/"; }},
    {"AboveHome", [](const Sandbox& s) { return s.dir().file("users"); }},
    {"HomeThroughDotDot", [](const Sandbox& s) { return s.home() + "/../me"; }},
};

class RemovalGuard
    : public ::testing::TestWithParam<std::tuple<GuardCase, std::pair<const char*, RemoveFn>>> {};

TEST_P(RemovalGuard, RefusesAndDeletesNothing) {
  const GuardCase& c = std::get<0>(GetParam());
  const RemoveFn remove = std::get<1>(GetParam()).second;
  Sandbox box;
  ASSERT_TRUE(MakeDir("ab"));
  ASSERT_TRUE(WriteFileText("ab/keep", "k"));
  const std::string path = c.path(box);
  VQ::Test::LogCapture log;
  EXPECT_FALSE(remove(Wx(path)));
  EXPECT_TRUE(log.Contains(kRootMessage + path, wxLOG_Error)) << log.AllText();
  EXPECT_TRUE(Exists(box.home() + "/sentinel"));
  EXPECT_TRUE(Exists("ab/keep"));
}

INSTANTIATE_TEST_SUITE_P(
    All, RemovalGuard,
    ::testing::Combine(::testing::ValuesIn(kGuards),
                       ::testing::Values(std::make_pair("RemoveDirectory", &FU::RemoveDirectory),
                                         std::make_pair("RemoveDirRecursively",
                                                        &FU::RemoveDirRecursively))),
    [](const auto& i) {
      return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).first;
    });

TEST(RemovalGuard, MountPointsAreRefused) {
  struct stat proc {};
  struct stat root {};
  if (::stat("/proc", &proc) != 0 || ::stat("/", &root) != 0 || proc.st_dev == root.st_dev) {
    GTEST_SKIP() << "/proc is not a separate mount here";
  }
  VQ::Test::LogCapture log;
  EXPECT_FALSE(FU::RemoveDirectory(L"/proc"));
  EXPECT_TRUE(log.Contains(std::string(kRootMessage) + "/proc", wxLOG_Error));
}

// A tree with hidden entries and links that point outside it.
struct Tree {
  explicit Tree(const VQ::Test::TempDir& d) : root(d.file("t")), outside(d.file("outside")) {
    MakeDir(outside);
    WriteFileText(outside + "/keep", "outside");
    MakeDir(root);
    MakeDir(root + "/a");
    MakeDir(root + "/a/b");
    WriteFileText(root + "/a/b/file", "1");
    WriteFileText(root + "/top.txt", "2");
    WriteFileText(root + "/.hidden", "3");
    MakeDir(root + "/.hdir");
    WriteFileText(root + "/.hdir/x", "4");
    ::symlink(outside.c_str(), (root + "/linkdir").c_str());
    ::symlink((outside + "/keep").c_str(), (root + "/a/linkfile").c_str());
  }
  std::string root;
  std::string outside;
};

TEST(RemoveDirectory, RemovesEverythingButNeverFollowsLinks) {
  VQ::Test::TempDir d;
  Tree t(d);
  VQ::Test::LogCapture log;
  EXPECT_TRUE(FU::RemoveDirectory(Wx(t.root))) << log.AllText();
  EXPECT_FALSE(Exists(t.root));
  EXPECT_EQ(ReadFileText(t.outside + "/keep"), "outside");
  EXPECT_TRUE(log.records().empty()) << log.AllText();
}

TEST(RemoveDirectory, ALinkGivenAsTheFolderIsNotEntered) {
  VQ::Test::TempDir d;
  Tree t(d);
  VQ::Test::LogCapture log;
  EXPECT_FALSE(FU::RemoveDirectory(Wx(t.root + "/linkdir")));
  EXPECT_TRUE(log.Contains("Error opening directory " + t.root + "/linkdir for processing\n",
                           wxLOG_Error));
  EXPECT_TRUE(Exists(t.outside + "/keep"));
  EXPECT_FALSE(FU::RemoveDirectory(Wx(d.file("missing"))));
}

TEST(RemoveDirectory, GoesOnPastAFileThatCannotBeRemoved) {
  VQ::Test::TempDir d;
  const std::string root = d.file("t");
  ASSERT_TRUE(MakeDir(root));
  ASSERT_TRUE(MakeDir(root + "/sub"));
  ASSERT_TRUE(WriteFileText(root + "/sub/stuck", "s"));
  ASSERT_TRUE(WriteFileText(root + "/other", "o"));
  VQ::Test::LogCapture log;
  {
    VQ::Test::LockedFile lock(root + "/sub/stuck", VQ::Test::LockedFile::kUndeletable);
    if (!lock.ok()) GTEST_SKIP() << "cannot make an undeletable file here";
    EXPECT_FALSE(FU::RemoveDirectory(Wx(root)));
  }
  EXPECT_TRUE(log.Contains("Error removing file " + root + "/sub/stuck\n", wxLOG_Error))
      << log.AllText();
  EXPECT_TRUE(log.Contains("Error removing directory " + root + "/sub error ", wxLOG_Error));
  EXPECT_FALSE(Exists(root + "/other")) << "the walk went on";
  EXPECT_TRUE(Exists(root + "/sub/stuck"));
}

TEST(RemoveDirectory, OtherKindsOfEntryAreReported) {
  VQ::Test::TempDir d;
  const std::string root = d.file("t");
  ASSERT_TRUE(MakeDir(root));
  ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0600), 0);
  VQ::Test::LogCapture log;
  EXPECT_FALSE(FU::RemoveDirectory(Wx(root)));
  EXPECT_TRUE(log.Contains("Error, " + root + "/pipe returned is not file nor directory!\n",
                           wxLOG_Error));
}

TEST(RemoveDirRecursively, LeavesHiddenEntriesAndThenFails) {
  VQ::Test::TempDir d;
  Tree t(d);
  EXPECT_FALSE(FU::RemoveDirRecursively(Wx(t.root)));
  EXPECT_TRUE(Exists(t.root + "/.hidden"));
  EXPECT_TRUE(Exists(t.root + "/.hdir/x"));
  EXPECT_FALSE(Exists(t.root + "/a"));
  EXPECT_FALSE(Exists(t.root + "/top.txt"));
  EXPECT_FALSE(Exists(t.root + "/linkdir"));
  EXPECT_EQ(ReadFileText(t.outside + "/keep"), "outside");
}

TEST(RemoveDirRecursively, RemovesAVisibleTree) {
  VQ::Test::TempDir d;
  const std::string root = d.file("t");
  ASSERT_TRUE(MakeDir(root));
  ASSERT_TRUE(MakeDir(root + "/x"));
  ASSERT_TRUE(MakeDir(root + "/x/y"));
  ASSERT_TRUE(WriteFileText(root + "/x/y/f", "1"));
  ASSERT_TRUE(WriteFileText(root + "/g", "2"));
  EXPECT_TRUE(FU::RemoveDirRecursively(Wx(root + "/")));
  EXPECT_FALSE(Exists(root));
  EXPECT_FALSE(FU::RemoveDirRecursively(Wx(root)));
}

// ---- copies ----

struct CopyFixture {
  explicit CopyFixture(const VQ::Test::TempDir& d) : src(d.file("src")), dst(d.file("dst")) {
    MakeDir(src);
    WriteFileText(src + "/a.txt", "a");
    WriteFileText(src + "/b.js", "b");
    WriteFileText(src + "/.h.txt", "h");
    MakeDir(src + "/sub");
    WriteFileText(src + "/sub/c.txt", "c");
    MakeDir(src + "/sub/deeper");
    WriteFileText(src + "/sub/deeper/d.txt", "d");
    WriteFileText(d.file("private"), "secret");
    ::symlink(d.file("private").c_str(), (src + "/leak.txt").c_str());
    ::symlink(d.path().c_str(), (src + "/uplink").c_str());
  }
  std::string src;
  std::string dst;
};

TEST(CopyDirectory, FilesFlagCopiesTheTopLevelOnly) {
  VQ::Test::TempDir d;
  CopyFixture f(d);
  VQ::Test::LogCapture log;
  EXPECT_TRUE(FU::CopyDirectory(Wx(f.src), Wx(f.dst), L"*", FU::kFiles));
  EXPECT_TRUE(log.Contains("Not copying " + f.src + "/leak.txt: not a regular file",
                           wxLOG_Warning));
  EXPECT_EQ(ReadFileText(f.dst + "/a.txt"), "a");
  EXPECT_EQ(ReadFileText(f.dst + "/b.js"), "b");
  EXPECT_FALSE(Exists(f.dst + "/.h.txt")) << "hidden files need the hidden flag";
  EXPECT_FALSE(Exists(f.dst + "/sub"));
  EXPECT_FALSE(Exists(f.dst + "/leak.txt")) << "links are not copied";
}

TEST(CopyDirectory, DirsFlagReproducesTheTreeWithThePattern) {
  VQ::Test::TempDir d;
  CopyFixture f(d);
  VQ::Test::LogCapture log;
  EXPECT_TRUE(FU::CopyDirectory(Wx(f.src), Wx(f.dst), L"*.txt", FU::kFiles | FU::kDirs));
  EXPECT_EQ(ReadFileText(f.dst + "/a.txt"), "a");
  EXPECT_FALSE(Exists(f.dst + "/b.js"));
  EXPECT_EQ(ReadFileText(f.dst + "/sub/c.txt"), "c");
  EXPECT_EQ(ReadFileText(f.dst + "/sub/deeper/d.txt"), "d");
  EXPECT_FALSE(Exists(f.dst + "/leak.txt"));
  EXPECT_FALSE(Exists(f.dst + "/uplink"));
  EXPECT_FALSE(Exists(f.dst + "/.h.txt"));
}

TEST(CopyDirectory, HiddenFlagTakesHiddenFiles) {
  VQ::Test::TempDir d;
  CopyFixture f(d);
  VQ::Test::LogCapture log;
  EXPECT_TRUE(FU::CopyDirectory(Wx(f.src), Wx(f.dst), L"*.txt", FU::kFiles | FU::kHidden));
  EXPECT_EQ(ReadFileText(f.dst + "/.h.txt"), "h");
}

TEST(CopyDirectory, MissingSourceStillCreatesTheTarget) {
  VQ::Test::TempDir d;
  EXPECT_TRUE(FU::CopyDirectory(Wx(d.file("nothing")), Wx(d.file("made")), L"*", 3));
  struct stat st {};
  ASSERT_EQ(::stat(d.file("made").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(CopyDirectory, NeverWritesThroughLinksInTheTarget) {
  VQ::Test::TempDir d;
  CopyFixture f(d);
  const std::string victim = d.file("victim");
  ASSERT_TRUE(MakeDir(victim));
  ASSERT_TRUE(WriteFileText(victim + "/a.txt", "untouched"));
  ASSERT_TRUE(MakeDir(f.dst));
  ASSERT_EQ(::symlink((victim + "/a.txt").c_str(), (f.dst + "/a.txt").c_str()), 0);
  ASSERT_EQ(::symlink(victim.c_str(), (f.dst + "/sub").c_str()), 0);
  VQ::Test::LogCapture log;
  EXPECT_FALSE(FU::CopyDirectory(Wx(f.src), Wx(f.dst), L"*.txt", 3));
  EXPECT_EQ(ReadFileText(victim + "/a.txt"), "untouched");
  EXPECT_FALSE(Exists(victim + "/c.txt"));
  EXPECT_TRUE(log.Contains("Failed to copy the file '" + f.src + "/a.txt' to '" + f.dst +
                               "/a.txt'",
                           wxLOG_Error))
      << log.AllText();
}

TEST(CopyFile, ReplacesTheTargetAndReportsFailures) {
  VQ::Test::TempDir d;
  ASSERT_TRUE(WriteFileText(d.file("s"), "new"));
  ASSERT_TRUE(WriteFileText(d.file("t"), "old content"));
  EXPECT_TRUE(FU::CopyFile(Wx(d.file("s")), Wx(d.file("t"))));
  EXPECT_EQ(ReadFileText(d.file("t")), "new");
  VQ::Test::LogCapture log;
  EXPECT_FALSE(FU::CopyFile(Wx(d.file("none")), Wx(d.file("t"))));
  EXPECT_TRUE(log.Contains("Failed to copy the file '" + d.file("none") + "' to '" +
                               d.file("t") + "'",
                           wxLOG_Error));
  EXPECT_EQ(ReadFileText(d.file("t")), "new");
}

// ---- folders and paths ----

TEST(CreateDirectories, MakesEveryMissingLevel) {
  Sandbox box;
  const std::string deep = box.dir().file("x/y//z");
  EXPECT_TRUE(FU::CreateDirectories(Wx(deep)));
  struct stat st {};
  ASSERT_EQ(::stat(box.dir().file("x/y/z").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_TRUE(FU::CreateDirectories(Wx(deep))) << "an existing folder is fine";
  EXPECT_TRUE(FU::CreateDirectories(L"rel/one/")) << "relative paths start in the working folder";
  EXPECT_TRUE(Exists(box.dir().file("rel/one")));
  ASSERT_TRUE(WriteFileText(box.dir().file("plain"), "f"));
  VQ::Test::LogCapture log;
  EXPECT_FALSE(FU::CreateDirectories(Wx(box.dir().file("plain/below"))));
  EXPECT_FALSE(FU::CreateDirectories(L""));
}

struct JoinCase {
  const char* name;
  const wchar_t* dir;
  const wchar_t* file;
  wchar_t sep;
  const wchar_t* joined;
};
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }
const JoinCase kJoins[] = {
    {"Plain", L"d", L"n", L'/', L"d/n"},
    {"DirEndsWithSlash", L"d/", L"n", L'/', L"d/n"},
    {"DirEndsWithBackslash", L"d\\", L"n", L'/', L"d\\n"},
    {"NameStartsWithSlash", L"d", L"/n", L'/', L"d/n"},
    {"OtherSeparator", L"d", L"n", L'\\', L"d\\n"},
    {"EmptyName", L"d", L"", L'/', L"d/"},
};
class JoinPath : public ::testing::TestWithParam<JoinCase> {};
TEST_P(JoinPath, AddsOneSeparatorAtMost) {
  const JoinCase& c = GetParam();
  EXPECT_EQ(FU::JoinPath(c.dir, c.file, c.sep), c.joined);
}
INSTANTIATE_TEST_SUITE_P(All, JoinPath, ::testing::ValuesIn(kJoins),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PhysicalMemory, IsTheSystemTotalWithinTheProcessLimit) {
  const std::uint64_t total = VQ::Util::GetTotalPhysicalMemory();
  const VQ::Platform::MemorySources src = VQ::Platform::ReadMemorySources();
  const auto memTotal = VQ::Platform::ParseMeminfoField(src.meminfo, "MemTotal");
  ASSERT_TRUE(memTotal.has_value());
  std::uint64_t want = *memTotal;
  if (src.cgroupLimit && *src.cgroupLimit < want) want = *src.cgroupLimit;
  EXPECT_GT(total, 0u);
  // MemTotal is read once here and once inside; hot-plugged memory could move it a little.
  EXPECT_NEAR(static_cast<double>(total), static_cast<double>(want), want * 0.01);
}

}  // namespace
