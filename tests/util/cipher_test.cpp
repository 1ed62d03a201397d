// DES block function and the enciphered project-file format.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "locked_file.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "util/computeexpressions.h"
#include "util/des.h"
#include "util/keys.h"

namespace {

std::vector<unsigned char> FromHex(const char* hex) {
  std::vector<unsigned char> out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    out.push_back(static_cast<unsigned char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
  }
  return out;
}

struct DesVector {
  const char* name;
  const char* key;
  const char* plain;
  const char* cipher;
};
void PrintTo(const DesVector& c, std::ostream* os) { *os << c.name; }

// FIPS examples, then the substitution-table known-answer set, which drives every S-box
// through many of its entries.
const DesVector kVectors[] = {
    {"Textbook", "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"NowIsThe", "0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"Sbox01", "7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"Sbox02", "0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    {"Sbox03", "07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A"},
    {"Sbox04", "3849674C2602319E", "51454B582DDF440A", "7178876E01F19B2A"},
    {"Sbox05", "04B915BA43FEB5B6", "42FD443059577FA2", "AF37FB421F8C4095"},
    {"Sbox06", "0113B970FD34F2CE", "059B5E0851CF143A", "86A560F10EC6D85B"},
    {"Sbox07", "0170F175468FB5E6", "0756D8E0774761D2", "0CD3DA020021DC09"},
    {"Sbox08", "43297FAD38E373FE", "762514B829BF486A", "EA676B2CB7DB2B7A"},
    {"Sbox09", "07A7137045DA2A16", "3BDD119049372802", "DFD64A815CAF1A0F"},
    {"Sbox10", "04689104C2FD3B2F", "26955F6835AF609A", "5C513C9C4886C088"},
    {"Sbox11", "37D06BB516CB7546", "164D5E404F275232", "0A2AEEAE3FF4AB77"},
    {"Sbox12", "1F08260D1AC2465E", "6B056E18759F5CCA", "EF1BF03E5DFA575A"},
    {"Sbox13", "584023641ABA6176", "004BD6EF09176062", "88BF0DB6D70DEE56"},
    {"Sbox14", "025816164629B007", "480D39006EE762F2", "A1F9915541020B56"},
    {"Sbox15", "49793EBC79B3258F", "437540C8698F3CFA", "6FBF1CAFCFFD0556"},
    {"Sbox16", "4FB05E1515AB73A7", "072D43A077075292", "2F22E49BAB7CA1AC"},
    {"Sbox17", "49E95D6D4CA229BF", "02FE55778117F12A", "5A6B612CC26CCE4A"},
    {"Sbox18", "018310DC409B26D6", "1D9D5C5018F728C2", "5F4C038ED12B2E41"},
    {"Sbox19", "1C587F1C13924FEF", "305532286D6F295A", "63FAC0D034D9F793"},
};

class Des : public ::testing::TestWithParam<DesVector> {};

TEST_P(Des, MeetsKnownAnswerBothWays) {
  const DesVector& v = GetParam();
  const auto key = FromHex(v.key);
  auto block = FromHex(v.plain);
  VQ::Util::DesContext enc;
  VQ::Util::DesContext dec;
  VQ::Util::DesKeySchedule(enc, key.data(), VQ::Util::kDesEncipher);
  VQ::Util::DesKeySchedule(dec, key.data(), VQ::Util::kDesDecipher);
  VQ::Util::DesBlock(enc, block.data());
  EXPECT_EQ(block, FromHex(v.cipher));
  VQ::Util::DesBlock(dec, block.data());
  EXPECT_EQ(block, FromHex(v.plain));
}

INSTANTIATE_TEST_SUITE_P(Vectors, Des, ::testing::ValuesIn(kVectors),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DesKey, ParityBitsTakeNoPart) {
  auto key = FromHex("133457799BBCDFF1");
  auto flipped = key;
  for (auto& b : flipped) b ^= 1;
  VQ::Util::DesContext a;
  VQ::Util::DesContext b;
  VQ::Util::DesKeySchedule(a, key.data(), VQ::Util::kDesEncipher);
  VQ::Util::DesKeySchedule(b, flipped.data(), VQ::Util::kDesEncipher);
  EXPECT_EQ(a.roundKeys, b.roundKeys);
}

// ---- files ----

std::string Plain(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

// The expected file: the plain bytes padded with spaces, block by block under the default key.
std::string ExpectedCipherText(std::string plain) {
  plain.append((8 - plain.size() % 8) % 8, ' ');
  unsigned char key[8] = {};
  std::memcpy(key, VQ::Util::Keys::kProjectCipherKey, std::strlen(VQ::Util::Keys::kProjectCipherKey));
  VQ::Util::DesContext ctx;
  VQ::Util::DesKeySchedule(ctx, key, VQ::Util::kDesEncipher);
  for (size_t off = 0; off < plain.size(); off += 8) {
    VQ::Util::DesBlock(ctx, reinterpret_cast<unsigned char*>(&plain[off]));
  }
  return plain;
}

wxString Wx(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        names.emplace_back(e->d_name);
      }
    }
    ::closedir(d);
  }
  return names;
}

struct PadCase {
  const char* name;
  size_t plain;
  size_t stored;
};
void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

const PadCase kPads[] = {{"Empty", 0, 0},      {"One", 1, 8},        {"Seven", 7, 8},
                         {"Eight", 8, 8},      {"Thirteen", 13, 16}, {"Sixteen", 16, 16},
                         {"Seventeen", 17, 24}, {"ChunkPlusOne", 65537, 65544}};

class FileCipher : public ::testing::TestWithParam<PadCase> {};

TEST_P(FileCipher, PadsWithSpacesAndDeciphersBack) {
  const PadCase& c = GetParam();
  VQ::Test::TempDir dir;
  const std::string path = dir.file("project.vqp");
  const std::string plain = Plain(c.plain);
  ASSERT_TRUE(VQ::Test::WriteFileText(path, plain));
  ASSERT_TRUE(VQ::Util::Encrypt(Wx(path)));
  const std::string stored = VQ::Test::ReadFileText(path);
  EXPECT_EQ(stored.size(), c.stored);
  EXPECT_TRUE(stored == ExpectedCipherText(plain)) << "bytes on disk are the block format";
  EXPECT_EQ(Entries(dir.path()).size(), 1u) << "no temporary file is left";

  const std::string padded = plain + std::string(c.stored - c.plain, ' ');
  wxString text = "pre:";
  ASSERT_TRUE(VQ::Util::DecryptFileToString(Wx(path), &text));
  EXPECT_EQ(text, "pre:" + Wx(padded));
  std::ostringstream bytes;
  ASSERT_TRUE(VQ::Util::DecryptFile(Wx(path), bytes));
  EXPECT_EQ(bytes.str(), padded);
  EXPECT_TRUE(VQ::Util::DecryptFileToString(Wx(path), nullptr));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileCipher, ::testing::ValuesIn(kPads),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(FileCipherErrors, BadLengthEmptyPathAndMissingFile) {
  VQ::Test::TempDir dir;
  const std::string path = dir.file("odd");
  ASSERT_TRUE(VQ::Test::WriteFileText(path, Plain(15)));
  wxString text = "keep";
  EXPECT_FALSE(VQ::Util::DecryptFileToString(Wx(path), &text));
  EXPECT_EQ(text, "keep");
  std::ostringstream out;
  EXPECT_FALSE(VQ::Util::DecryptFile(Wx(path), out));
  EXPECT_TRUE(out.str().empty());
  EXPECT_FALSE(VQ::Util::DecryptFileToString(L"", &text));
  EXPECT_EQ(text, "keep");
  EXPECT_FALSE(VQ::Util::Encrypt(L""));
  EXPECT_FALSE(VQ::Util::Encrypt(Wx(dir.file("none"))));
  EXPECT_FALSE(VQ::Util::DecryptFile(Wx(dir.file("none")), out));
  EXPECT_TRUE(Entries(dir.path()).size() == 1u) << "Encrypt never creates a file";
}

TEST(FileCipherErrors, InvalidKeyIsRefusedWithoutTouchingTheFile) {
  VQ::Test::TempDir dir;
  const std::string path = dir.file("p");
  ASSERT_TRUE(VQ::Test::WriteFileText(path, "plain text"));
  VQ::Test::LogCapture log;
  EXPECT_FALSE(VQ::Util::Encrypt(Wx(path), ""));
  EXPECT_FALSE(VQ::Util::Encrypt(Wx(path), "ninechars"));
  EXPECT_EQ(VQ::Test::ReadFileText(path), "plain text");
  EXPECT_TRUE(log.Contains("Invalid file cipher key", wxLOG_Error));
}

TEST(FileCipher, TwiceAndTwiceGivesThePlainBytesBack) {
  VQ::Test::TempDir dir;
  const std::string path = dir.file("p");
  const std::string plain = "<p>twice</p>";  // 12 bytes: one padding run of 4
  ASSERT_TRUE(VQ::Test::WriteFileText(path, plain));
  ASSERT_TRUE(VQ::Util::Encrypt(Wx(path)));
  ASSERT_TRUE(VQ::Util::Encrypt(Wx(path)));
  std::ostringstream once;
  ASSERT_TRUE(VQ::Util::DecryptFile(Wx(path), once));
  ASSERT_TRUE(VQ::Test::WriteFileText(path, once.str()));
  wxString text;
  ASSERT_TRUE(VQ::Util::DecryptFileToString(Wx(path), &text));
  EXPECT_EQ(text, Wx(plain + "    "));
}

TEST(FileCipher, OtherKeyGivesOtherBytes) {
  VQ::Test::TempDir dir;
  const std::string path = dir.file("p");
  ASSERT_TRUE(VQ::Test::WriteFileText(path, Plain(40)));
  ASSERT_TRUE(VQ::Util::Encrypt(Wx(path), "AbCdEf"));
  std::ostringstream wrong;
  ASSERT_TRUE(VQ::Util::DecryptFile(Wx(path), wrong));
  EXPECT_NE(wrong.str(), Plain(40));
  std::ostringstream right;
  ASSERT_TRUE(VQ::Util::DecryptFile(Wx(path), right, "AbCdEf"));
  EXPECT_EQ(right.str(), Plain(40));
}

TEST(FileCipher, CharactersSplitAcrossBlocksDecodeWhole) {
  VQ::Test::TempDir dir;
  const std::string path = dir.file("p");
  // Multi-byte characters straddle the block boundaries at 8 and 16.
  const std::string plain = "abcdef\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x93\xB7xyz\xE2\x80\x93";
  ASSERT_TRUE(VQ::Test::WriteFileText(path, plain));
  ASSERT_TRUE(VQ::Util::Encrypt(Wx(path)));
  wxString text;
  ASSERT_TRUE(VQ::Util::DecryptFileToString(Wx(path), &text));
  const std::string padded = plain + std::string((8 - plain.size() % 8) % 8, ' ');
  EXPECT_EQ(text, Wx(padded));
}

TEST(FileCipher, ModeAndSymlinkAreKept) {
  VQ::Test::TempDir dir;
  const std::string real = dir.file("real");
  const std::string link = dir.file("link");
  ASSERT_TRUE(VQ::Test::WriteFileText(real, Plain(20)));
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real", link.c_str()), 0);
  ASSERT_TRUE(VQ::Util::Encrypt(Wx(link)));
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is not replaced by a file";
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(VQ::Test::ReadFileText(real) == ExpectedCipherText(Plain(20)));
}

TEST(FileCipher, ReadOnlyFilesDecipher) {
  VQ::Test::TempDir dir;
  const std::string path = dir.file("p");
  ASSERT_TRUE(VQ::Test::WriteFileText(path, Plain(24)));
  ASSERT_TRUE(VQ::Util::Encrypt(Wx(path)));
  VQ::Test::LockedFile lock(path, VQ::Test::LockedFile::kReadOnly);
  if (!lock.ok()) GTEST_SKIP() << "cannot make a file read-only here";
  wxString text;
  EXPECT_TRUE(VQ::Util::DecryptFileToString(Wx(path), &text));
  EXPECT_EQ(text, Wx(Plain(24)));
  EXPECT_FALSE(VQ::Util::Encrypt(Wx(path))) << "enciphering needs a writable file";
}

// A write that fails half-way (file size limit) must leave the original as it was.
TEST(FileCipher, FailedEncipherLeavesTheOriginalIntact) {
  VQ::Test::TempDir dir;
  const std::string path = dir.file("big.vqp");
  std::string plain(300 * 1024, 'x');
  std::mt19937 rng(11);
  for (char& c : plain) c = static_cast<char>('a' + rng() % 26);
  ASSERT_TRUE(VQ::Test::WriteFileText(path, plain));

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{128 * 1024, 128 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(9);
    VQ::Test::LogCapture log;
    const bool ok = VQ::Util::Encrypt(Wx(path));
    if (ok) ::_exit(1);
    if (!log.Contains("Error writing file", wxLOG_Error)) ::_exit(2);
    if (log.AllText().find(VQ::Util::Keys::kProjectCipherKey) != std::string::npos) ::_exit(3);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 reported success, 2 no message, 3 key logged";
  EXPECT_TRUE(VQ::Test::ReadFileText(path) == plain) << "the original is unchanged";
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"big.vqp"}) << "temp file removed";
}

}  // namespace
