// One instance per user and name: the lock, its release with the process, its folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/instance_lock.h"
#include "support/temp_dir.h"

namespace {

using VQ::Platform::InstanceLock;
using VQ::Test::TempDir;

TEST(InstanceLock, TheSecondHolderSeesTheFirstUntilItEnds) {
  TempDir t;
  // Held by pointer so that reset() can end the first holder in the middle of the test.
  auto first = std::make_unique<InstanceLock>("Velquin7-ina", t.path());
  EXPECT_FALSE(first->IsAnotherRunning());
  InstanceLock second("Velquin7-ina", t.path());
  EXPECT_TRUE(second.IsAnotherRunning());
  InstanceLock other_user("Velquin7-bo", t.path());
  EXPECT_FALSE(other_user.IsAnotherRunning()) << "another name is another instance";
  first.reset();
  // "second" still exists here. An object that found the lock taken must not block later ones
  // itself.
  InstanceLock third("Velquin7-ina", t.path());
  EXPECT_FALSE(third.IsAnotherRunning()) << "the lock went with its holder";
}

TEST(InstanceLock, AKilledHolderLeavesNoStaleLock) {
  TempDir t;
  // The child reports on this pipe once it has tried the lock, so the parent never looks too
  // early; 'y' means that it got it.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    InstanceLock held("Velquin7-ina", t.path());
    const char c = held.IsAnotherRunning() ? 'n' : 'y';
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  {
    InstanceLock mine("Velquin7-ina", t.path());
    EXPECT_TRUE(mine.IsAnotherRunning());
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // waitpid has returned, so the holder is gone. A killed process runs no destructor, which leaves
  // the release to the system.
  InstanceLock after("Velquin7-ina", t.path());
  EXPECT_FALSE(after.IsAnotherRunning());
  EXPECT_NE(after.Path().find("/Velquin7-ina.lock"), std::string::npos);
}

TEST(InstanceLock, NamesBecomePlainFileNames) {
  TempDir t;
  InstanceLock lock("../Velquin7-a b", t.path());
  // The slash and the blank each become an underscore, and one more is put in front because the
  // name would begin with a dot.
  EXPECT_EQ(lock.Path(), t.path() + "/_.._Velquin7-a_b.lock") << "no folder step, no hidden file";
}

TEST(RuntimeDir, IsPrivateAndFollowsTheRuntimeFolder) {
  TempDir t;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", t.path().c_str(), 1);
  const std::string dir = VQ::Platform::RuntimeDir("velquin");
  EXPECT_EQ(dir, t.path() + "/velquin");
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::setenv("XDG_RUNTIME_DIR", "relative/run", 1);
  ::setenv("XDG_DATA_HOME", (t.path() + "/data").c_str(), 1);
  // A relative runtime folder is ignored. The fallback is a "run" folder under the program's data
  // folder, which is why XDG_DATA_HOME is set as well.
  EXPECT_EQ(VQ::Platform::RuntimeDir("velquin"), t.path() + "/data/velquin/run");
  if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
