// A test program's run folder goes when its tests end, also after a failed test, and the run
// folder a killed test program left goes when the next one starts (tests/support/run_folder.h).
// The program runs itself as the child, in a temporary folder of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/tempdir.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

int Entries(const std::string& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    (void)e;
    ++n;
  }
  return n;
}

std::string Self() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
}

// The child side: makes its run folder with a file in it, then fails ("fail") or waits to be
// killed ("wait").
TEST(RunFolderChild, MakesItsRunFolder) {
  const char* mode = std::getenv("VQ_RUN_FOLDER_CHILD");
  if (!mode) GTEST_SKIP() << "run by the run-folder test as its child";
  const std::string run = VQ::Platform::ProgramTempDir();
  ASSERT_FALSE(run.empty());
  ASSERT_TRUE(VQ::Test::WriteFileText(run + "/swap.bin", "pixels"));
  if (std::string(mode) == "wait") {
    ASSERT_TRUE(VQ::Test::WriteFileText(run + "/../ready", ""));
    for (;;) ::pause();
  }
  ADD_FAILURE() << "failing on purpose";
}

TEST(TestProgramRunFolder, GoesWithAFailedProgramAndAKilledOnesAtTheNextStart) {
  const std::string self = Self();
  ASSERT_FALSE(self.empty());
  VQ::Test::TempDir tmp;
  const std::string filter = "--gtest_filter=RunFolderChild.MakesItsRunFolder";

  // Killed: its run folder stays behind, its owner gone.
  {
    VQ::Test::ChildProcess child({self, filter},
                                 {{"VQ_RUN_FOLDER_CHILD", "wait"}, {"TMPDIR", tmp.path()}});
    ASSERT_TRUE(child.Start());
    const std::string ready = tmp.file("ready");
    ASSERT_TRUE(VQ::Test::WaitFor(
        [&] { return std::filesystem::exists(ready) || !child.Running(); }, 60000));
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the child never made its run folder";
    ::kill(child.pid(), SIGKILL);
    child.Wait(30000);
    std::filesystem::remove(ready);
  }
  ASSERT_EQ(Entries(tmp.path()), 1) << "the killed child's run folder";

  // Failed: the next program sweeps the killed one's folder and removes its own.
  const VQ::Test::ChildResult failed = VQ::Test::RunChild(
      {self, filter}, {{"VQ_RUN_FOLDER_CHILD", "fail"}, {"TMPDIR", tmp.path()}}, 60000);
  EXPECT_TRUE(failed.exited);
  EXPECT_EQ(failed.code, 1) << failed.out;
  EXPECT_NE(failed.out.find("failing on purpose"), std::string::npos) << failed.out;
  EXPECT_EQ(Entries(tmp.path()), 0);
}

}  // namespace
