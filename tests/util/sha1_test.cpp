// SHA-1 against the FIPS 180-1 examples and the WebSocket handshake example.
#include <gtest/gtest.h>
#include <wx/base64.h>

#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "util/sha1.h"

namespace {

std::string Hex(const unsigned char* d, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s.push_back(digits[d[i] >> 4]);
    s.push_back(digits[d[i] & 15]);
  }
  return s;
}

// The piece sizes are used in rotation, and the last piece is cut to what is left. A size of 0
// makes an empty Update and moves on to the next size, so at least one size must be positive or
// the loop never ends. An empty message makes no Update call at all.
std::string Digest(const std::string& msg, const std::vector<int>& pieces = {}) {
  VQ::Util::Sha1Context ctx;
  ctx.Init();
  size_t off = 0;
  for (size_t i = 0; off < msg.size(); ++i) {
    const int n = pieces.empty() ? static_cast<int>(msg.size())
                                 : std::min<int>(pieces[i % pieces.size()],
                                                 static_cast<int>(msg.size() - off));
    ctx.Update(msg.data() + off, n);
    off += static_cast<size_t>(n);
  }
  unsigned char out[20];
  ctx.Final(out);
  return Hex(out, 20);
}

struct Sha1Case {
  const char* name;
  std::string message;
  const char* digest;
};
void PrintTo(const Sha1Case& c, std::ostream* os) { *os << c.name; }

const Sha1Case kCases[] = {
    {"Abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"Empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"Fips448Bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"Fips896Bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
     "opqrsmnopqrstnopqrstu",
     "a49b2446a02c645bf419f995b67091253a04a259"},
    {"MillionA", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
};

class Sha1 : public ::testing::TestWithParam<Sha1Case> {};

TEST_P(Sha1, MatchesTheStandardDigestInAnyPieces) {
  const Sha1Case& c = GetParam();
  EXPECT_EQ(Digest(c.message), c.digest);
  // SHA-1 works on 64-byte blocks, so these sizes fill a block byte by byte, just miss it, match
  // it and overrun it by one.
  for (int piece : {1, 63, 64, 65}) {
    EXPECT_EQ(Digest(c.message, {piece}), c.digest) << "pieces of " << piece;
  }
  std::mt19937 rng(7);
  std::vector<int> random;
  // Sizes run from 0 to 199, so one Update may span several blocks or none.
  for (int i = 0; i < 50; ++i) random.push_back(static_cast<int>(rng() % 200));
  EXPECT_EQ(Digest(c.message, random), c.digest) << "random pieces, zeros included";
}

INSTANTIATE_TEST_SUITE_P(Fips, Sha1, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Sha1Update, NonPositiveLengthsDoNothing) {
  VQ::Util::Sha1Context ctx;
  ctx.Init();
  ctx.Update("xyz", 0);
  ctx.Update("xyz", -5);
  // The digest must be that of "abc" alone, which shows that the two calls before left the context
  // untouched and usable.
  ctx.Update("abc", 3);
  unsigned char out[20];
  ctx.Final(out);
  EXPECT_EQ(Hex(out, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Sha1Update, ByteCountCarriesIntoTheHighWord) {
  VQ::Util::Sha1Context ctx;
  ctx.Init();
  ctx.count = 0xFFFFFFC0u;  // a multiple of 64, so the buffer is empty
  // 0xFFFFFFC0 + 128 is 0x100000040: the low word wraps to 0x40 and the carry makes the high word
  // 1.
  ctx.Update(std::string(128, 'q').data(), 128);
  EXPECT_EQ(ctx.countHigh, 1u);
  EXPECT_EQ(ctx.count, 0x40u);
}

TEST(Sha1, WebSocketAcceptKey) {
  const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
  const std::string guid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  VQ::Util::Sha1Context ctx;
  ctx.Init();
  // The handshake hashes the key as the text it arrives as, not Base64-decoded, followed directly
  // by the fixed GUID.
  ctx.Update(key.data(), static_cast<int>(key.size()));
  ctx.Update(guid.data(), static_cast<int>(guid.size()));
  unsigned char out[20];
  ctx.Final(out);
  EXPECT_EQ(Hex(out, 20), "b37a4f2cc0624f1690f64606cf385945b2bec4ea");
  EXPECT_EQ(wxBase64Encode(out, 20), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

}  // namespace
