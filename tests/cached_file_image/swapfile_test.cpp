// The swap-file service under the tile store: exclusive private creation, naming retries,
// whole-buffer transfers at 64-bit offsets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "cf_test_util.h"
#include "platform/swapfile.h"
#include "support/temp_dir.h"

namespace {
using VQ::Platform::SetSwapNameTakenCheck;
using VQ::Platform::SwapFile;

// Installs a check that decides which swap names count as taken, and removes it on destruction.
// The check is shared by the whole process, so one left behind after a failed assertion would
// affect files created in later tests.
class TakenCheck {
 public:
  explicit TakenCheck(VQ::Platform::SwapNameTakenFn f) { SetSwapNameTakenCheck(std::move(f)); }
  ~TakenCheck() { SetSwapNameTakenCheck({}); }
};

// A name ends in two digits and six random characters, so the digits start 8 from the end: "01" in
// ".graph_tmp01AbCdEf". The name must have at least 8 characters.
std::string Digits(const std::string& name) { return name.substr(name.size() - 8, 2); }

TEST(CFSwapFile, IsPrivateUnlinkedAndNamedFromThePattern) {
  VQ::Test::TempDir dir;
  const mode_t old = umask(0);  // a permissive umask must not widen the mode
  SwapFile f;
  const bool ok = f.Create(dir.file(".graph_tmp00XXXXXX"));
  // Restored before the assertion, which may leave the test and would otherwise keep the open
  // umask for the whole process.
  umask(old);
  ASSERT_TRUE(ok) << std::strerror(errno);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(cf_test::ModeOfDescriptor(f.Descriptor()), 0600u);
  EXPECT_EQ(f.Name().size(), dir.file(".graph_tmp00XXXXXX").size());
  EXPECT_EQ(Digits(f.Name()), "00");
  EXPECT_EQ(f.Name().find("XXXXXX"), std::string::npos);
  struct stat st {};
  EXPECT_NE(lstat(f.Name().c_str(), &st), 0) << "deleted at once, kept by the descriptor";
  EXPECT_TRUE(cf_test::FolderEntries(dir.path()).empty());
  f.Close();
  EXPECT_FALSE(f.IsOpen());
}

struct NamingCase {
  const char* name;
  int takenBelow;  // digits 00 .. takenBelow-1 are taken
  bool created;
  const char* digits;
};

class CFSwapFileNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(CFSwapFileNaming, CountsTheDigitsUpWhenNamesAreTaken) {
  const NamingCase& c = GetParam();
  VQ::Test::TempDir dir;
  // The digits' offset is taken from the full path, so digits in the folder's name are not
  // mistaken for them. With takenBelow at 10, "09" is refused and "10" accepted.
  const std::size_t at = dir.file(".graph_tmp00XXXXXX").size() - 8;
  TakenCheck check([&](const std::string& p) {
    return std::stoi(p.substr(at, 2)) < c.takenBelow;
  });
  SwapFile f;
  EXPECT_EQ(f.Create(dir.file(".graph_tmp00XXXXXX")), c.created);
  if (c.created) {
    EXPECT_EQ(Digits(f.Name()), c.digits);
  }
}

const NamingCase kNaming[] = {
    {"FirstFree", 0, true, "00"},
    {"CollisionOn00", 1, true, "01"},
    {"TenTaken", 10, true, "10"},
    {"OnlyLastFree", 99, true, "99"},
    {"AllTaken", 100, false, ""},
};
INSTANTIATE_TEST_SUITE_P(All, CFSwapFileNaming, ::testing::ValuesIn(kNaming),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CFSwapFile, RefusesPatternsWithoutDigitsAndX) {
  VQ::Test::TempDir dir;
  SwapFile f;
  EXPECT_FALSE(f.Create(dir.file("plain")));
  // errno is read right after the call it belongs to, before another call can overwrite it.
  EXPECT_EQ(errno, EINVAL);
  EXPECT_FALSE(f.Create(dir.file(".graph_tmpabXXXXXX")));
  EXPECT_FALSE(f.Create(dir.path() + "/missing/.graph_tmp00XXXXXX"));
  EXPECT_EQ(errno, ENOENT);
}

TEST(CFSwapFile, TransfersWholeBuffersBeyondFourGiB) {
  VQ::Test::TempDir dir;
  SwapFile f;
  ASSERT_TRUE(f.Create(dir.file(".graph_tmp00XXXXXX")));
  std::vector<char> out(786432), in(786432);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(i * 31 + 7);
  const std::uint64_t far = 5ull << 30;  // past 32-bit offsets; the file stays sparse
  ASSERT_TRUE(f.WriteAt(far, out.data(), out.size()));
  ASSERT_TRUE(f.ReadAt(far, in.data(), in.size()));
  EXPECT_EQ(in, out);
  // The size check catches a truncated offset. 5 GiB cut to 32 bits is 1 GiB, and a write and read
  // cut alike would still agree, but the file would end 4 GiB too early.
  EXPECT_EQ(cf_test::SizeOfDescriptor(f.Descriptor()), static_cast<std::int64_t>(far + out.size()));
}

TEST(CFSwapFile, ReadPastTheEndIsAFailure) {
  VQ::Test::TempDir dir;
  SwapFile f;
  ASSERT_TRUE(f.Create(dir.file(".graph_tmp00XXXXXX")));
  std::vector<char> buf(4096, 'a');
  ASSERT_TRUE(f.WriteAt(0, buf.data(), 1000));
  EXPECT_FALSE(f.ReadAt(0, buf.data(), buf.size())) << "1000 of 4096 bytes is not a read";
  // Reaching the end of a file sets no errno in the system call, so ReadAt has to report the short
  // read as EIO itself.
  EXPECT_EQ(errno, EIO);
  SwapFile closed;
  EXPECT_FALSE(closed.WriteAt(0, buf.data(), 1));
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
