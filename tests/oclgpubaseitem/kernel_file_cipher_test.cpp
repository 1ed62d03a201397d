// The enciphered kernel files: layout edge cases, capacity, failures, round trips through the
// build tool, and the shipped files against their plain sources.
#include "oclgpubaseitem/kernel_file_cipher.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ocl_test_support.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "support/temp_dir.h"
#include "util/keys.h"

// Handed to posix_spawn so that the build tool runs with the environment of the test.
extern char** environ;

namespace {

using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;
using VQ::Test::Ocl::CaptureStdout;

const unsigned char* Key() { return VQ::Util::Keys::kKernelFileKey; }

std::string Bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

// Enciphers in the test process, as a reference for the tool's output. The size is passed along,
// so zero bytes inside the text are kept.
std::string Encipher(const std::string& text) {
  return Bytes(
      EncipherKernelText(reinterpret_cast<const unsigned char*>(text.data()), text.size(), Key()));
}

// Enciphers `plain` blocks as they stand (the last byte of each part is its pad count).
std::string RawBlocks(const std::vector<unsigned char>& plain, const unsigned char* key, int bits) {
  // Each block is enciphered on its own, with no chaining, and no padding is added. The size of
  // `plain` must therefore be a multiple of 16, or the last copy would read past its end. Tests
  // use this to build layouts by hand, including ones that are not valid.
  KernelFileCipher c;
  c.SetKey(key, bits);
  std::string out;
  for (std::size_t off = 0; off < plain.size(); off += 16) {
    std::memcpy(c.block, plain.data() + off, 16);
    c.EncryptBlock();
    out.append(reinterpret_cast<const char*>(c.block), 16);
  }
  return out;
}

// `text` is filled only when `status` is 0, so a failure always comes with an empty text.
struct Deciphered {
  int status;
  std::string text;
};

Deciphered Decipher(const std::string& path, std::size_t capacity) {
  // The 16 extra bytes hold a known value and are checked afterwards, so each test that comes
  // through here also shows that nothing was written beyond the stated capacity.
  std::vector<unsigned char> out(capacity + 16, 0xEE);  // guard bytes after the capacity
  // Goes in as the room available and comes back as the length of the text.
  std::size_t length = capacity;
  const int status = DecipherKernelFile(out.data(), &length, path.c_str(), Key());
  for (std::size_t i = capacity; i < out.size(); ++i) {
    EXPECT_EQ(out[i], 0xEE) << "byte " << i << " beyond the capacity was written";
  }
  return {status, status == 0 ? std::string(out.begin(), out.begin() + length) : std::string()};
}

TEST(KernelFileLayout, SingleBlockWithFullPadIsEmpty) {
  TempDir t;
  // The last byte is the pad count, and here it covers the whole block: 16 - 16 leaves no text.
  std::vector<unsigned char> block(16, 16);
  ASSERT_TRUE(WriteFileText(t.file("k.cl"), RawBlocks(block, Key(), 128)));
  const Deciphered d = Decipher(t.file("k.cl"), 16);
  EXPECT_EQ(d.status, kKernelFileOk);
  EXPECT_EQ(d.text, "");
}

TEST(KernelFileLayout, ThirtyTwoBytesHoldOnlyTheTrailer) {
  TempDir t;
  std::vector<unsigned char> trailer(32);
  for (int i = 0; i < 20; ++i) trailer[i] = static_cast<unsigned char>('a' + i);
  // The pad count applies to both blocks of the trailer together: 32 - 12 = 20 bytes of text, the
  // letters a to t.
  for (int i = 20; i < 32; ++i) trailer[i] = 12;  // n = 20
  ASSERT_TRUE(WriteFileText(t.file("k.cl"), RawBlocks(trailer, Key(), 128)));
  const Deciphered d = Decipher(t.file("k.cl"), 32);
  EXPECT_EQ(d.status, kKernelFileOk);
  EXPECT_EQ(d.text, "abcdefghijklmnopqrst");
}

TEST(KernelFileLayout, FortyEightBytesAreTrailerThenBody) {
  // Trailer n = 18 bytes; body one block with p = 5, so 18 + 16 - 5 = 29 bytes.
  TempDir t;
  // A pad count of 14 leaves 32 - 14 = 18 bytes of text, which the 17 bytes of `head` and one
  // space fill exactly.
  std::vector<unsigned char> trailer(32, 14);
  const std::string head = "__kernel void k()";  // 17 bytes
  std::memcpy(trailer.data(), (head + " ").data(), 18);
  // The body has its own pad count: 16 - 5 leaves the 11 bytes of "{ return; }".
  std::vector<unsigned char> body(16, 5);
  std::memcpy(body.data(), "{ return; }", 11);
  // The body key is the first 16 bytes of the deciphered trailer followed by 8 fill bytes, 192
  // bits in all. The trailer must therefore be opened before the body can be.
  unsigned char bodyKey[24];
  std::memcpy(bodyKey, trailer.data(), 16);
  std::memset(bodyKey + 16, VQ::Util::Keys::kKernelBodyKeyFill, 8);
  // The body is stored first and the trailer last, although the text begins in the trailer.
  // Swapping the two would give a file that does not decipher.
  ASSERT_TRUE(WriteFileText(t.file("k.cl"),
                            RawBlocks(body, bodyKey, 192) + RawBlocks(trailer, Key(), 128)));
  const Deciphered d = Decipher(t.file("k.cl"), 48);
  EXPECT_EQ(d.status, kKernelFileOk);
  EXPECT_EQ(d.text, "__kernel void k() { return; }");
  EXPECT_EQ(d.text.size(), 18u + 16u - 5u);
}

TEST(KernelFileLayout, PadCountAboveSixteenIsRefused) {
  TempDir t;
  std::vector<unsigned char> block(16, 'x');
  // One more than the largest valid count. Taken at face value it would give a text length of 16 -
  // 17, below zero.
  block[15] = 17;
  ASSERT_TRUE(WriteFileText(t.file("k.cl"), RawBlocks(block, Key(), 128)));
  EXPECT_EQ(Decipher(t.file("k.cl"), 16).status, kKernelFileBadLength);
}

struct FailureCase {
  const char* name;
  std::string content;  // "" with exists = false: no file
  bool exists;
  std::size_t capacity;
  int status;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class KernelFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(KernelFileFailure, Reports) {
  const FailureCase& c = GetParam();
  TempDir t;
  const std::string path = t.file("enGPUTest.cl");
  if (c.exists) {
    ASSERT_TRUE(WriteFileText(path, c.content));
  }
  Deciphered d{};
  // The output is captured for each case, but its text is compared only for the missing file,
  // where the message must name the path.
  const std::string out = CaptureStdout([&] { d = Decipher(path, c.capacity); });
  EXPECT_EQ(d.status, c.status);
  if (!c.exists) {
    EXPECT_EQ(out, "open file " + path + " failed.\n");
  }
}

// The room cases stay just under the text length: 99 for 100 bytes, 19 for 20 and 2 for 3.
// CapacityBelowTrailer offers only 10, too little even for the text held in the trailer.
// FortyBytes fails on its size, as 40 is not a multiple of 16.
INSTANTIATE_TEST_SUITE_P(
    All, KernelFileFailure,
    ::testing::Values(
        FailureCase{"FortyBytes", std::string(40, 'z'), true, 64, kKernelFileBadLength},
        FailureCase{"Empty", "", true, 64, kKernelFileBadLength},
        FailureCase{"Missing", "", false, 64, kKernelFileCannotOpen},
        FailureCase{"ShortCapacityBody", Encipher(std::string(100, 'q')), true, 99,
                    kKernelFileNoRoom},
        FailureCase{"ShortCapacityTrailer", Encipher(std::string(20, 'q')), true, 19,
                    kKernelFileNoRoom},
        FailureCase{"CapacityBelowTrailer", Encipher(std::string(100, 'q')), true, 10,
                    kKernelFileNoRoom},
        FailureCase{"ShortCapacitySingleBlock", Encipher("abc"), true, 2, kKernelFileNoRoom}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(KernelFileLayout, NullArguments) {
  unsigned char out[16];
  std::size_t n = sizeof out;
  EXPECT_EQ(DecipherKernelFile(nullptr, &n, "x", Key()), kKernelFileNullArgument);
  EXPECT_EQ(DecipherKernelFile(out, nullptr, "x", Key()), kKernelFileNullArgument);
  EXPECT_EQ(DecipherKernelFile(out, &n, nullptr, Key()), kKernelFileNullArgument);
  KernelFileCipher c;
  // The key is set first, so that the two refusals below come from the arguments and not from a
  // cipher without a key.
  ASSERT_TRUE(c.SetKey(Key(), 128));
  EXPECT_EQ(c.DecryptBuffer(nullptr, 16, out, &n), kKernelFileNullArgument);
  // 15 bytes is not a whole number of blocks.
  EXPECT_EQ(c.DecryptBuffer(out, 15, out, &n), kKernelFileBadLength);
  // Only 128, 192 and 256 bits are AES key sizes, so 100 must be refused.
  EXPECT_FALSE(c.SetKey(Key(), 100));
}

TEST(KernelFileCipher, BlocksRoundTripForEveryKeySize) {
  std::mt19937 rng(11);
  // Long enough for the largest size, 256 bits. The fixed seed makes a failure repeat with the
  // same bytes.
  unsigned char key[32];
  for (auto& k : key) k = static_cast<unsigned char>(rng());
  for (int bits : {128, 192, 256}) {
    KernelFileCipher c;
    ASSERT_TRUE(c.SetKey(key, bits));
    unsigned char plain[16];
    for (auto& p : plain) p = static_cast<unsigned char>(rng());
    std::memcpy(c.block, plain, 16);
    c.EncryptBlock();
    // Without this check, a cipher that changed nothing would pass the round trip.
    EXPECT_NE(std::memcmp(c.block, plain, 16), 0) << bits;
    // The same object deciphers its own block, so one SetKey call must prepare both directions.
    c.DecryptBlock();
    EXPECT_EQ(std::memcmp(c.block, plain, 16), 0) << bits;
  }
}

TEST(KernelFileCipher, RandomTextsRoundTrip) {
  TempDir t;
  std::mt19937 rng(23);
  // The sizes sit on and beside the block limits, where the padding and the split into trailer and
  // body change. The random ones below range from 0 to 65536.
  std::vector<std::size_t> sizes = {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 65536};
  for (int i = 0; i < 40; ++i) sizes.push_back(rng() % 65537);
  for (std::size_t n : sizes) {
    std::string text(n, '\0');
    for (char& ch : text) ch = static_cast<char>(rng());
    const std::string file = Encipher(text);
    ASSERT_EQ(file.size() % 16, 0u) << n;
    // At least one pad byte is always present. A text of 16 bytes thus needs more than 16, and
    // with whole blocks that means 32 or more.
    ASSERT_GE(file.size(), n + 1) << n;
    ASSERT_TRUE(WriteFileText(t.file("r.cl"), file));
    const Deciphered d = Decipher(t.file("r.cl"), file.size());
    ASSERT_EQ(d.status, kKernelFileOk) << n;
    EXPECT_EQ(d.text, text) << n;
  }
}

// Returns the tool's exit code, or -1 if it could not be started or waited for, or did not exit
// normally.
int RunTool(const std::string& in, const std::string& out) {
  const std::string tool = VQ_ENCIPHER_TOOL;
  // posix_spawn expects pointers to non-const characters and a null pointer at the end of the
  // list. The strings stay owned by the caller and by `tool`.
  std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>(in.c_str()),
                             const_cast<char*>(out.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(KernelFileCipher, ToolOutputDeciphers) {
  TempDir t;
  std::mt19937 rng(5);
  for (std::size_t n : {std::size_t(0), std::size_t(7), std::size_t(16), std::size_t(31),
                        std::size_t(32), std::size_t(4099), std::size_t(65536)}) {
    std::string text(n, '\0');
    for (char& ch : text) ch = static_cast<char>(rng());
    ASSERT_TRUE(WriteFileText(t.file("plain.cl"), text));
    ASSERT_EQ(RunTool(t.file("plain.cl"), t.file("en.cl")), 0) << n;
    // Byte-for-byte equality holds only because enciphering is deterministic: the same text and
    // key give the same file.
    EXPECT_EQ(ReadFileText(t.file("en.cl")), Encipher(text)) << n;
    std::size_t length = 0;
    const auto loaded = LoadEncryptedKernelFile(t.file("en.cl"), &length);
    // An empty text is a valid result: the pointer is set and the length is 0. An empty file, by
    // contrast, yields null.
    if (n == 0) {
      ASSERT_TRUE(loaded) << "a 16-byte file of an empty text";
      EXPECT_EQ(length, 0u);
      continue;
    }
    ASSERT_TRUE(loaded) << n;
    EXPECT_EQ(std::string(loaded.get(), length), text) << n;
    // The buffer holds one byte more than the text, so it can also be used as a C string.
    EXPECT_EQ(loaded[length], '\0') << "terminated after the text";
  }
  EXPECT_NE(RunTool(t.file("missing.cl"), t.file("x.cl")), 0);
}

// Ties each shipped file to its plain source: after a kernel is edited, this fails until the file
// has been enciphered again.
TEST(KernelFileCipher, ShippedFilesDecipherToTheirSources) {
  for (const std::string& name : VQ::Test::Ocl::KernelFileNames()) {
    std::size_t length = 0;
    const auto text = LoadEncryptedKernelFile(VQ::Test::Ocl::GpuKernelDir() + name, &length);
    ASSERT_TRUE(text) << name;
    EXPECT_EQ(std::string(text.get(), length), ReadFileText(VQ::Test::Ocl::PlainKernelDir() + name))
        << name;
  }
}

TEST(LoadEncryptedKernelFile, NullForMissingEmptyOrBrokenFiles) {
  TempDir t;
  // An arbitrary marker. It must still be there at the end, since a failed load may not touch the
  // length.
  std::size_t length = 77;
  EXPECT_FALSE(LoadEncryptedKernelFile(t.file("missing.cl"), &length));
  ASSERT_TRUE(WriteFileText(t.file("empty.cl"), ""));
  EXPECT_FALSE(LoadEncryptedKernelFile(t.file("empty.cl"), &length));
  // Plain text put where an enciphered file belongs. Its 21 bytes are not whole blocks, so
  // deciphering fails, and the reason must be printed.
  ASSERT_TRUE(WriteFileText(t.file("plain.cl"), "__kernel void k() {}\n"));  // 21 bytes
  std::string out =
      CaptureStdout([&] { EXPECT_FALSE(LoadEncryptedKernelFile(t.file("plain.cl"), &length)); });
  EXPECT_NE(out.find("does not decipher"), std::string::npos) << out;
  EXPECT_EQ(length, 77u);
}

}  // namespace
