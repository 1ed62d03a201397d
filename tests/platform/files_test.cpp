/*
 * Runs the file and folder helpers on real files in temporary folders and checks content,
 * permission bits and what exists afterwards, not just return values. The cleaning tests lay out
 * entries that differ in one respect each, run the cleaner, then compare its count and the
 * survivors. Ownership of a temporary ends with its process, so two tests fork a child and use a
 * pipe or waitpid to look only once the child has reached the wanted state. Tests that change the
 * umask, the environment or the program's temporary folder undo that at their end.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/owned_temp.h"
#include "platform/tempdir.h"
#include "support/temp_dir.h"

namespace {
using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;

// Permission bits of the entry itself: lstat doesn't follow a link. The struct starts zeroed, so a
// missing path gives 0, which matches none of the modes expected here.
mode_t ModeOf(const std::string& p) {
  struct stat st {};
  lstat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// Counts a link as existing even when its target is gone. The OwnedTemps test needs this, as
// ".x.tmplink" outlives the folder it points to.
bool Exists(const std::string& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0;
}

TEST(PrivateDir, IsOwnerOnly) {
  TempDir t;
  // With a umask of 0 nothing is masked from the requested mode, so the 0700 has to come from the
  // helper itself.
  const mode_t old = umask(0);
  const auto d = VQ::Platform::MakePrivateDir(t.path(), "x-");
  umask(old);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(ModeOf(d), 0700u);
  // Parents are not created: a missing one gives an empty path.
  EXPECT_TRUE(VQ::Platform::MakePrivateDir(t.file("missing/deeper"), "x-").empty());
}

TEST(CopyRegularFile, CopiesAndRefusesLinks) {
  TempDir t;
  ASSERT_TRUE(WriteFileText(t.file("a"), "hello"));
  EXPECT_TRUE(VQ::Platform::CopyRegularFile(t.file("a"), t.file("b"), false));
  EXPECT_EQ(ReadFileText(t.file("b")), "hello");
  ASSERT_TRUE(WriteFileText(t.file("a"), "again"));
  // The last argument permits replacing. With false an existing target makes the copy fail and
  // keeps its "hello"; with true it becomes "again".
  EXPECT_FALSE(VQ::Platform::CopyRegularFile(t.file("a"), t.file("b"), false));
  EXPECT_EQ(ReadFileText(t.file("b")), "hello");
  EXPECT_TRUE(VQ::Platform::CopyRegularFile(t.file("a"), t.file("b"), true));
  EXPECT_EQ(ReadFileText(t.file("b")), "again");

  // A symlinked source is not followed, nor is a symlinked target overwritten through.
  ASSERT_TRUE(WriteFileText(t.file("secret"), "private"));
  ASSERT_EQ(symlink(t.file("secret").c_str(), t.file("link").c_str()), 0);
  EXPECT_FALSE(VQ::Platform::CopyRegularFile(t.file("link"), t.file("c"), true));
  EXPECT_FALSE(Exists(t.file("c")));
  EXPECT_FALSE(VQ::Platform::CopyRegularFile(t.file("a"), t.file("link"), true));
  EXPECT_EQ(ReadFileText(t.file("secret")), "private");
  EXPECT_FALSE(VQ::Platform::CopyRegularFile(t.file("nothing"), t.file("d"), true));
}

// Larger than any one kernel copy step or buffer, of a length that is no multiple of a page;
// every byte different from its neighbours' so a shifted or repeated block shows.
std::string LargeContent() {
  // 48 MiB plus 4099 bytes is 50335747; with pages of 4096 bytes the last page holds just 3 bytes.
  std::string data(48 * 1024 * 1024 + 4099, '\0');
  // The product is shifted by 13 bits and cut to its low byte. Indexes 0, 1 and 2 give the byte
  // values 0, 187 and 119.
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>((i * 2654435761u) >> 13);
  return data;
}

TEST(CopyRegularFile, CopiesALargeFileByteForByte) {
  TempDir t;
  const std::string data = LargeContent();
  ASSERT_TRUE(WriteFileText(t.file("big"), data));
  // A mode that new files don't usually get, so finding it on the copy shows that it came from the
  // source and not from the older target.
  ASSERT_EQ(chmod(t.file("big").c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileText(t.file("copy"), "older and shorter"));
  EXPECT_TRUE(VQ::Platform::CopyRegularFile(t.file("big"), t.file("copy"), true));
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings of 48 MiB on a
  // mismatch.
  EXPECT_TRUE(ReadFileText(t.file("copy")) == data);
  EXPECT_EQ(ModeOf(t.file("copy")), 0640u);
  // No temporary file is left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.path()),
                          std::filesystem::directory_iterator()),
            2);
  // A file the kernel gives no size for is still copied by reading it.
  EXPECT_TRUE(VQ::Platform::CopyRegularFile("/proc/self/status", t.file("status"), false));
  EXPECT_NE(ReadFileText(t.file("status")).find("VmRSS"), std::string::npos);
}

TEST(CopyRegularFileInto, AppendsToTheOpenFileAndRefusesLinks) {
  TempDir t;
  const std::string data = LargeContent();
  ASSERT_TRUE(WriteFileText(t.file("big"), data));
  const int fd = open(t.file("into").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // Moves the file offset to 4. The copy must go on from there; starting at offset 0 would
  // overwrite "head".
  ASSERT_EQ(write(fd, "head", 4), 4);
  EXPECT_TRUE(VQ::Platform::CopyRegularFileInto(t.file("big"), fd));
  ASSERT_TRUE(WriteFileText(t.file("secret"), "private"));
  ASSERT_EQ(symlink(t.file("secret").c_str(), t.file("link").c_str()), 0);
  EXPECT_FALSE(VQ::Platform::CopyRegularFileInto(t.file("link"), fd));
  // A folder can be opened for reading but is no regular file, so it is refused like the link and
  // the missing name.
  EXPECT_FALSE(VQ::Platform::CopyRegularFileInto(t.path(), fd));
  EXPECT_FALSE(VQ::Platform::CopyRegularFileInto(t.file("nothing"), fd));
  ASSERT_EQ(close(fd), 0);
  // Also shows that the three refused sources added nothing to the descriptor's file.
  EXPECT_TRUE(ReadFileText(t.file("into")) == "head" + data);
}

TEST(RemoveTree, RemovesWithoutFollowingLinks) {
  TempDir t;
  TempDir outside;
  ASSERT_TRUE(WriteFileText(outside.file("keep"), "x"));
  const std::string root = t.file("tree");
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((root + "/sub").c_str(), 0700), 0);
  ASSERT_TRUE(WriteFileText(root + "/sub/f", "y"));
  ASSERT_TRUE(WriteFileText(root + "/.hidden", "z"));
  // The tree holds a link to a folder outside it. Removal must delete the link alone; descending
  // through it would delete "keep".
  ASSERT_EQ(symlink(outside.path().c_str(), (root + "/out").c_str()), 0);
  EXPECT_TRUE(VQ::Platform::RemoveTree(root));
  EXPECT_FALSE(Exists(root));
  EXPECT_TRUE(Exists(outside.file("keep")));
  EXPECT_TRUE(VQ::Platform::RemoveTree(root));  // already gone
}

TEST(RemoveTree, RefusesRootHomeAndAncestors) {
  EXPECT_TRUE(VQ::Platform::IsProtectedDir("/"));
  EXPECT_TRUE(VQ::Platform::IsProtectedDir("//"));
  EXPECT_FALSE(VQ::Platform::RemoveTree("/"));
  const auto home = VQ::Platform::HomeDir();
  ASSERT_FALSE(home.empty());
  EXPECT_TRUE(VQ::Platform::IsProtectedDir(home));
  EXPECT_TRUE(VQ::Platform::IsProtectedDir(home + "/"));
  // This spelling names the parent of the home folder. Removing an ancestor would take the home
  // folder along, so the check has to see through ".." and a trailing slash.
  EXPECT_TRUE(VQ::Platform::IsProtectedDir(home + "/.."));
  TempDir t;
  EXPECT_FALSE(VQ::Platform::IsProtectedDir(t.path()));
}

TEST(ProgramTempDir, PrivateAndRemovedWhole) {
  TempDir configured;
  // The program's folder is shared by the whole process. One left from an earlier test is dropped
  // first, so that the next call has to make its folder under this base.
  ASSERT_TRUE(VQ::Platform::RemoveProgramTempDir());
  const auto d = VQ::Platform::InitProgramTempDir(configured.path());
  ASSERT_FALSE(d.empty());
  // rfind with position 0 can only match at the start, which makes it a prefix test. The slash
  // rules out a sibling whose name merely begins like the base folder.
  EXPECT_EQ(d.rfind(configured.path() + "/", 0), 0u);
  EXPECT_EQ(ModeOf(d), 0700u);
  EXPECT_EQ(VQ::Platform::ProgramTempDir(), d);
  ASSERT_TRUE(WriteFileText(d + "/swap", "s"));
  ASSERT_TRUE(WriteFileText(configured.file("user-file"), "u"));
  EXPECT_TRUE(VQ::Platform::RemoveProgramTempDir());
  EXPECT_FALSE(Exists(d));
  // The configured folder and what the user kept there stay.
  EXPECT_TRUE(Exists(configured.file("user-file")));
}

// Run folders in one temporary folder: only one whose owner file nobody holds goes; this
// process's own, one without owner file, a link and other files stay.
TEST(ProgramTempDir, OnlyRunFoldersWhoseOwnerIsGoneAreRemoved) {
  TempDir base;
  ASSERT_TRUE(VQ::Platform::RemoveProgramTempDir());
  const std::string own = VQ::Platform::InitProgramTempDir(base.path());
  ASSERT_FALSE(own.empty());
  EXPECT_TRUE(Exists(own + "/owner.lock"));
  const std::string stale = base.file("velquin-Stale1");
  ASSERT_EQ(mkdir(stale.c_str(), 0700), 0);
  ASSERT_TRUE(WriteFileText(stale + "/owner.lock", "12345\n"));  // held by no process
  ASSERT_TRUE(WriteFileText(stale + "/_photo_jpg_1", "swap"));
  // Without an owner file nothing shows that the owner is gone, so the folder has to stay.
  const std::string unowned = base.file("velquin-NoLock");
  ASSERT_EQ(mkdir(unowned.c_str(), 0700), 0);
  // A link to a stale run folder elsewhere: neither is the temporary folder's to remove.
  TempDir elsewhere;
  const std::string away = elsewhere.file("velquin-Away00");
  ASSERT_EQ(mkdir(away.c_str(), 0700), 0);
  ASSERT_TRUE(WriteFileText(away + "/owner.lock", "1\n"));
  ASSERT_EQ(symlink(away.c_str(), base.file("velquin-Link00").c_str()), 0);
  ASSERT_TRUE(WriteFileText(base.file("velquin-notes"), "the user's"));

  // Just "velquin-Stale1" meets all the conditions: a real folder, with an owner file, that no
  // process holds.
  EXPECT_EQ(VQ::Platform::RemoveStaleRunDirs(base.path()), 1);
  EXPECT_FALSE(Exists(stale));
  EXPECT_TRUE(Exists(own)) << "this process holds its own";
  EXPECT_TRUE(Exists(unowned));
  EXPECT_TRUE(Exists(away));
  EXPECT_TRUE(Exists(base.file("velquin-Link00")));
  EXPECT_TRUE(Exists(base.file("velquin-notes")));
  EXPECT_TRUE(VQ::Platform::RemoveProgramTempDir());
}

// Temporaries beside a target: those nobody holds go (one released, one never held, one whose
// holder died); one a live process holds, a link and other names stay.
TEST(OwnedTemps, OnlyThoseWhoseOwnerIsGoneAreRemoved) {
  TempDir base;
  VQ::Platform::TempOwnership mine, released;
  const std::string held = VQ::Platform::MakeOwnedDir(base.path(), ".x.tmp", 0755, mine);
  ASSERT_FALSE(held.empty());
  // Twelve characters are added to the prefix, so ".x.tmp" with its 6 gives a name of 18.
  EXPECT_EQ(held.size(), base.file(".x.tmp").size() + 12);
  EXPECT_TRUE(mine.Held());
  const std::string dropped = VQ::Platform::MakeOwnedDir(base.path(), ".x.tmp", 0755, released);
  ASSERT_NE(dropped, held);
  ASSERT_TRUE(WriteFileText(dropped + "/inside", "left by a save"));
  // Gives up the hold but leaves the folder on disk, where the cleaner below finds it.
  released.Release();
  ASSERT_TRUE(WriteFileText(base.file(".x.tmpfile"), "never held"));
  ASSERT_EQ(symlink(dropped.c_str(), base.file(".x.tmplink").c_str()), 0);
  ASSERT_TRUE(WriteFileText(base.file(".y.tmpother"), "another target's"));
  // A name equal to the prefix has nothing added to it and so is not one of the temporaries.
  ASSERT_TRUE(WriteFileText(base.file(".x.tmp"), "the prefix alone"));

  // A process that holds one and is then killed.
  const std::string orphan = base.file(".x.tmporphan");
  ASSERT_EQ(mkdir(orphan.c_str(), 0755), 0);
  // The child reports through this pipe after taking its hold. The parent blocks in read until
  // then; cleaning earlier could remove the orphan before anyone held it.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    VQ::Platform::TempOwnership its;
    const char ok = its.Take(orphan) ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    // The child must never leave this loop: it would go on to run the parent's test code, and the
    // destructor of its hold would run, which is not the case of a killed owner.
    for (;;) pause();
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  // The two are the released folder and ".x.tmpfile", which was never held. "held" and the orphan
  // still have live owners, and the rest are a link, another prefix and the bare prefix.
  EXPECT_EQ(VQ::Platform::RemoveAbandonedTemps(base.path(), {".x.tmp"}), 2);
  EXPECT_FALSE(Exists(dropped));
  EXPECT_FALSE(Exists(base.file(".x.tmpfile")));
  EXPECT_TRUE(Exists(orphan)) << "its owner lives";
  kill(child, SIGKILL);
  // Waiting makes sure that the child has ended and its hold is gone before the next cleaning;
  // kill alone only sends the signal.
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(VQ::Platform::RemoveAbandonedTemps(base.path(), {".x.tmp"}), 1);
  EXPECT_FALSE(Exists(orphan));
  for (const char* kept : {".x.tmplink", ".y.tmpother", ".x.tmp"}) {
    EXPECT_TRUE(Exists(base.file(kept))) << kept;
  }
  EXPECT_TRUE(Exists(held));
  mine.Release();
  // The hold decides, not the process: once released, the folder goes although this process is
  // still alive.
  EXPECT_EQ(VQ::Platform::RemoveAbandonedTemps(base.path(), {".x.tmp"}), 1);
  EXPECT_FALSE(Exists(held));
}

TEST(UserDataDir, FollowsXdg) {
  const char* old = getenv("XDG_DATA_HOME");
  // Copied because the pointer from getenv may no longer be valid after the setenv calls below.
  const std::string saved = old ? old : "";
  // The slash at the end must not be doubled in the result.
  setenv("XDG_DATA_HOME", "/data/x/", 1);
  EXPECT_EQ(VQ::Platform::UserDataDir("Velquin"), "/data/x/Velquin");
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(VQ::Platform::UserDataDir("Velquin"),
            VQ::Platform::HomeDir() + "/.local/share/Velquin");
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(EnsurePrivateDir, CreatesParentsAndTightensButRefusesLinks) {
  TempDir t;
  const std::string d = t.file("a/b/kernel");
  ASSERT_TRUE(VQ::Platform::EnsurePrivateDir(d + "/"));
  EXPECT_EQ(ModeOf(d), 0700u);
  // Only the last folder is private. Parents made on the way there get 0755.
  EXPECT_EQ(ModeOf(t.file("a")), 0755u);
  // An existing folder that is too open is not refused but brought back to 0700.
  ASSERT_EQ(chmod(d.c_str(), 0777), 0);
  ASSERT_TRUE(VQ::Platform::EnsurePrivateDir(d));
  EXPECT_EQ(ModeOf(d), 0700u);
  ASSERT_EQ(symlink(d.c_str(), t.file("link").c_str()), 0);
  EXPECT_FALSE(VQ::Platform::EnsurePrivateDir(t.file("link")));
  ASSERT_TRUE(WriteFileText(t.file("plain"), "x"));
  EXPECT_FALSE(VQ::Platform::EnsurePrivateDir(t.file("plain")));
}

TEST(WritePrivateFile, ReplacesWholeAndLeavesNoTemporary) {
  TempDir t;
  const std::string f = t.file("cache.bin");
  ASSERT_TRUE(WriteFileText(t.file("victim"), "keep"));
  // The target starts out as a link to "victim", so writing through it would change the wrong
  // file.
  ASSERT_EQ(symlink(t.file("victim").c_str(), f.c_str()), 0);
  ASSERT_TRUE(VQ::Platform::WritePrivateFile(f, "new", 3));
  EXPECT_EQ(ReadFileText(f), "new");
  EXPECT_EQ(ReadFileText(t.file("victim")), "keep") << "the link must be replaced, not followed";
  EXPECT_EQ(ModeOf(f), 0600u);
  // Zero bytes are valid content: the file is replaced by an empty one, not kept and not removed.
  ASSERT_TRUE(VQ::Platform::WritePrivateFile(f, "", 0));
  EXPECT_EQ(ReadFileText(f), "");
  EXPECT_FALSE(VQ::Platform::WritePrivateFile(t.file("missing/x"), "y", 1));
  const auto entries = std::distance(std::filesystem::directory_iterator(t.path()),
                                     std::filesystem::directory_iterator());
  EXPECT_EQ(entries, 2) << "only the file and the link target, no temporary";
}

// Content written piece by piece and given up before Commit: the old file is untouched and the
// temporary file is gone; committed, the new content replaces it whole with the usual mode.
TEST(ReplacingFile, GivenUpKeepsTheOldFileCommittedReplacesIt) {
  TempDir t;
  const std::string f = t.file("pano.raw");
  ASSERT_TRUE(WriteFileText(f, "old content"));
  {
    // The inner block ends without Commit, so the destructor is what gives the write up and
    // removes the temporary file.
    VQ::Platform::ReplacingFile file(f);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write("new ", 4));
    EXPECT_EQ(ReadFileText(f), "old content") << "nothing reaches the file before Commit";
  }
  EXPECT_EQ(ReadFileText(f), "old content");
  auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(t.path()),
                         std::filesystem::directory_iterator());
  };
  EXPECT_EQ(entries(), 1) << "the temporary file of a given-up write is removed";
  // Fixes the umask so that the expected mode doesn't depend on the caller's: 0666 without the
  // bits of 022 is 0644.
  const mode_t mask = ::umask(022);
  {
    VQ::Platform::ReplacingFile file(f);
    ASSERT_TRUE(file.Write("new ", 4));
    ASSERT_TRUE(file.Write("content", 7));
    ASSERT_TRUE(file.Commit());
  }
  ::umask(mask);
  EXPECT_EQ(ReadFileText(f), "new content");
  EXPECT_EQ(ModeOf(f), 0644u) << "the mode new files get, not a private one";
  EXPECT_EQ(entries(), 1);
  // A failed open carries through the object: Write and Commit return false too, so a caller that
  // checks only Commit still learns of it.
  VQ::Platform::ReplacingFile nowhere(t.file("missing/x"));
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_FALSE(nowhere.Write("y", 1));
  EXPECT_FALSE(nowhere.Commit());
}

// A library that writes by name gets a temporary file beside the target that keeps its
// extension (libraries pick the format by it); Commit puts the whole file in place, giving up
// leaves the old one. Hidden files and folders with dots keep their names whole.
TEST(ReplacingFile, TemporaryNameKeepsTheExtensionForWritersByName) {
  TempDir t;
  const std::string f = t.file("pano.tif");
  ASSERT_TRUE(WriteFileText(f, "old"));
  using Naming = VQ::Platform::ReplacingFile::TempName;
  {
    VQ::Platform::ReplacingFile file(f, 0666, Naming::kKeepExtension);
    ASSERT_TRUE(file.IsOpen());
    const std::string temp = file.TempPath();
    // The marker goes between stem and extension: "pano.tif" gives "pano.tmp", added characters,
    // then ".tif". The temporary stays in the target's folder.
    EXPECT_EQ(temp.rfind(t.file("pano.tmp"), 0), 0u) << temp;
    EXPECT_EQ(temp.substr(temp.size() - 4), ".tif") << temp;
    ASSERT_TRUE(WriteFileText(temp, "written by name"));
  }
  EXPECT_EQ(ReadFileText(f), "old") << "given up";
  {
    VQ::Platform::ReplacingFile file(f, 0666, Naming::kKeepExtension);
    ASSERT_TRUE(WriteFileText(file.TempPath(), "written by name"));
    ASSERT_TRUE(file.Commit());
    // After Commit there is no temporary file any more, and the path is empty. Writers need to be
    // done with the name by then.
    EXPECT_EQ(file.TempPath(), "");
  }
  EXPECT_EQ(ReadFileText(f), "written by name");
  ASSERT_TRUE(std::filesystem::create_directory(t.file("a.b")));
  struct Case {
    const char* name;
    const char* ending;
  };
  // The dot in "a.b/plain" belongs to the folder and the one in ".hidden" starts the name, so
  // neither has an extension. Of "x.tar.gz" only ".gz" counts.
  for (const Case& c : {Case{"a.b/plain", ""}, Case{".hidden", ""}, Case{"x.tar.gz", ".gz"}}) {
    VQ::Platform::ReplacingFile file(t.file(c.name), 0666, Naming::kKeepExtension);
    ASSERT_TRUE(file.IsOpen()) << c.name;
    const std::string temp = file.TempPath();
    const std::string ending = c.ending;
    // Cuts the extension off the full path, so for "x.tar.gz" the temporary must start with the
    // path up to "x.tar". With an empty ending the whole path has to be the start.
    EXPECT_EQ(temp.rfind(t.file(c.name).substr(0, t.file(c.name).size() - ending.size()), 0), 0u)
        << temp;
    EXPECT_EQ(temp.substr(temp.size() - ending.size()), ending) << temp;
  }
}

// Temporaries of writes whose process ended before Commit go at the next cleaning; those of a
// live write (here, of this process), other names, links and folders stay. While its object
// lives a temporary file is known as pending.
TEST(ReplacingFile, AbandonedTemporariesGoLiveOnesStay) {
  TempDir t;
  const std::string f = t.file("pano.jpg");
  ASSERT_TRUE(WriteFileText(f, "old"));
  using Naming = VQ::Platform::ReplacingFile::TempName;
  // A writer killed in the middle: its temporary files stay where they were.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Neither object is deleted, and _exit runs no destructors, so both temporaries stay behind.
    // They cover both ways of naming: marker before the extension and marker after the whole name.
    auto* kept = new VQ::Platform::ReplacingFile(f, 0666, Naming::kKeepExtension);
    auto* appended = new VQ::Platform::ReplacingFile(f);
    ::_exit(kept->IsOpen() && appended->IsOpen() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Exit code 0 means that both files were opened; without that the count of 2 below would say
  // nothing.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  VQ::Platform::ReplacingFile live(f, 0666, Naming::kKeepExtension);
  ASSERT_TRUE(live.IsOpen());
  EXPECT_TRUE(VQ::Platform::ReplacingFile::IsPendingTemporary(live.TempPath()));
  EXPECT_FALSE(VQ::Platform::ReplacingFile::IsPendingTemporary(f));
  // Near misses, each wrong in one respect: another extension, another stem, five added characters
  // in place of six, something after the appended form, and a dash among the six.
  const std::vector<std::string> others = {"pano.tmpAbc123.png", "photo.tmpAbc123.jpg",
                                           "pano.tmpAbc12.jpg", "pano.jpg.tmpAbc123.jpg",
                                           "pano.tmpAb-123.jpg"};
  for (const std::string& name : others) ASSERT_TRUE(WriteFileText(t.file(name), "x"));
  // The link and the folder below have fully matching names, so only their file type can keep
  // them.
  ASSERT_EQ(::symlink(f.c_str(), t.file("pano.tmpLink00.jpg").c_str()), 0);
  ASSERT_TRUE(std::filesystem::create_directory(t.file("pano.tmpDir000.jpg")));
  auto temporaries = [&] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(t.path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("pano.tmp", 0) == 0 || name.rfind("pano.jpg.tmp", 0) == 0) out.push_back(name);
    }
    return out.size();
  };
  // Nine at this point: two abandoned, one live, four of the near misses ("photo" has another
  // start), the link and the folder. Seven remain after cleaning.
  const std::size_t before = temporaries();
  EXPECT_EQ(VQ::Platform::RemoveAbandonedTemporaries(f), 2);
  EXPECT_EQ(temporaries(), before - 2);
  EXPECT_TRUE(Exists(live.TempPath())) << "a live write keeps its file";
  for (const std::string& name : others) EXPECT_TRUE(Exists(t.file(name))) << name;
  EXPECT_TRUE(Exists(t.file("pano.tmpLink00.jpg")));
  EXPECT_TRUE(Exists(t.file("pano.tmpDir000.jpg")));
  EXPECT_EQ(ReadFileText(f), "old");
  EXPECT_EQ(VQ::Platform::RemoveAbandonedTemporaries(f), 0);
  // Taken before Commit, which empties TempPath, so that the old name can still be asked about
  // afterwards.
  const std::string temp = live.TempPath();
  ASSERT_TRUE(WriteFileText(temp, "new"));
  ASSERT_TRUE(live.Commit());
  EXPECT_FALSE(VQ::Platform::ReplacingFile::IsPendingTemporary(temp));
  EXPECT_EQ(ReadFileText(f), "new");
}

// A writer by name that puts a file of its own under the temporary name: that file is what
// replaces the target.
TEST(ReplacingFile, CommitPutsInPlaceWhatIsUnderTheTemporaryName) {
  TempDir t;
  const std::string f = t.file("pano.png");
  VQ::Platform::ReplacingFile file(f, 0666, VQ::Platform::ReplacingFile::TempName::kKeepExtension);
  ASSERT_TRUE(WriteFileText(t.file("other"), "replaced by a rename"));
  // The name now leads to another file than the one the object opened. Commit must therefore go by
  // the name; using its own open file would lose what the writer made.
  ASSERT_EQ(::rename(t.file("other").c_str(), file.TempPath().c_str()), 0);
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileText(f), "replaced by a rename");
}

TEST(ExecutableDir, HoldsThisProgram) {
  const std::string d = VQ::Platform::ExecutableDir();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.front(), '/');
  // Tied to the name of the test binary: if that is renamed, this line has to follow.
  EXPECT_TRUE(Exists(d + "/test_platform"));
}

}  // namespace
