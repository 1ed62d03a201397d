// Named swap files: made exclusively and privately, kept after closing, never through a link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/swapfile.h"
#include "support/temp_dir.h"

namespace {

using VQ::Platform::SwapFile;

TEST(NamedSwapFile, StaysAfterCloseAndReopens) {
  VQ::Test::TempDir dir;
  const std::string name = dir.file("item_1");
  {
    // The inner scope closes the file, so what follows sees what is left on disk.
    SwapFile f;
    ASSERT_TRUE(f.CreateNamed(name));
    // Three bytes written at offset 10 make the file 13 bytes long.
    ASSERT_TRUE(f.WriteAt(10, "abc", 3));
  }
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 13);
  SwapFile again;
  ASSERT_TRUE(again.OpenExisting(name));
  char buf[3] = {};
  ASSERT_TRUE(again.ReadAt(10, buf, 3));
  EXPECT_EQ(std::string(buf, 3), "abc");
  // Only one byte is left at offset 12, so a read of three must fail.
  EXPECT_FALSE(again.ReadAt(12, buf, 3)) << "a short read fails";
}

TEST(NamedSwapFile, NeverTakesAnExistingNameOrALink) {
  VQ::Test::TempDir dir;
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("planted"), "keep"));
  SwapFile f;
  EXPECT_FALSE(f.CreateNamed(dir.file("planted")));
  // Check errno right after the failed call, before another call can change it.
  EXPECT_EQ(errno, EEXIST);
  ASSERT_EQ(::symlink(dir.file("planted").c_str(), dir.file("link").c_str()), 0);
  EXPECT_FALSE(f.CreateNamed(dir.file("link")));
  // The link leads to an ordinary file, yet opening through it must fail as well.
  EXPECT_FALSE(f.OpenExisting(dir.file("link")));
  EXPECT_FALSE(f.OpenExisting(dir.path())) << "a folder is no swap file";
  // None of the refused calls may have emptied or changed the file.
  EXPECT_EQ(VQ::Test::ReadFileText(dir.file("planted")), "keep");
}

}  // namespace
