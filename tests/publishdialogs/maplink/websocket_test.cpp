// The handshake's accept value, the key, Origin and token rules.
#include "publishdialogs/maplink/websocket.h"

#include <gtest/gtest.h>

#include <string>

#include "support/websocket_client.h"

namespace {

namespace ML = VQ::MapLink;

constexpr const char* kSampleKey = VQ::Test::kWebSocketSampleKey;
constexpr const char* kSampleAccept = VQ::Test::kWebSocketSampleAccept;

// The reply is compared as a whole, including the empty line at its end: without it a client would
// go on waiting for more header lines.
TEST(WebSocketAccept, MatchesTheProtocolsSample) {
  EXPECT_EQ(ML::WebSocketAccept(kSampleKey), kSampleAccept);
  EXPECT_EQ(ML::HandshakeReply(kSampleKey),
            std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                        "Connection: Upgrade\r\nSec-WebSocket-Accept: ") +
                kSampleAccept + "\r\n\r\n");
  // 20 digest bytes: always 28 characters with one padding sign.
  const std::string other = ML::WebSocketAccept("x3JJHMbDL1EzLkh9GBhXDw==");
  // A second key shows that the value is computed from the key. Of the 20 bytes, 18 make 24
  // characters; the last two make three more and the padding sign.
  EXPECT_EQ(other, "HSmrc0sMlYUkAGmm5OPpG2HaGWk=");
}

// A header that is there but empty is found with an empty key, while another header is not found
// at all; the flag keeps the two apart.
struct KeyCase {
  const char* name;
  const char* line;
  bool found;
  const char* key;
};
const KeyCase kKeys[] = {
    {"Plain", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n", true, kSampleKey},
    {"TrailingBlanks", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==   \r\n", true, kSampleKey},
    {"NoBlankAfterTheColon", "Sec-WebSocket-Key:dGhlIHNhbXBsZSBub25jZQ==\r\n", true, kSampleKey},
    {"SeveralBlanksAfterTheColon", "Sec-WebSocket-Key:    abc\r\n", true, "abc"},
    // Only CR, LF and blanks go from the end; a tab stays part of the key.
    {"TrailingTabStays", "Sec-WebSocket-Key: abc\t\r\n", true, "abc\t"},
    {"LowerCaseIsAnotherHeader", "sec-websocket-key: dGhlIHNhbXBsZSBub25jZQ==\r\n", false, ""},
    {"OtherHeader", "Sec-WebSocket-Version: 13\r\n", false, ""},
    {"EmptyKey", "Sec-WebSocket-Key:\r\n", true, ""},
};
class HandshakeKey : public ::testing::TestWithParam<KeyCase> {};
TEST_P(HandshakeKey, IsTakenFromItsLine) {
  const KeyCase& c = GetParam();
  const auto key = ML::HandshakeKeyOf(c.line);
  // Fatal on a mismatch, so that the key is not read from an empty optional.
  ASSERT_EQ(key.has_value(), c.found);
  if (c.found) {
    EXPECT_EQ(*key, c.key);
  }
}
INSTANTIATE_TEST_SUITE_P(All, HandshakeKey, ::testing::ValuesIn(kKeys),
                         [](const auto& i) { return std::string(i.param.name); });

// Two steps are tested: taking the value from the header line, whose name may be in any case, and
// judging that value. Null must match exactly, whereas a file address needs only its beginning to
// match.
TEST(Origin, OnlyAPageFromAFileIsLocal) {
  EXPECT_EQ(ML::OriginOf("Origin: null\r\n").value_or("?"), "null");
  EXPECT_EQ(ML::OriginOf("origin:file://\r\n").value_or("?"), "file://");
  EXPECT_EQ(ML::OriginOf("ORIGIN:   http://a.example  \r\n").value_or("?"), "http://a.example");
  EXPECT_FALSE(ML::OriginOf("Host: 127.0.0.1:4567\r\n"));
  EXPECT_TRUE(ML::IsLocalPageOrigin("null"));
  EXPECT_TRUE(ML::IsLocalPageOrigin("file://"));
  EXPECT_TRUE(ML::IsLocalPageOrigin("file:///opt/app/resource"));
  // Near misses: a loopback web page, an empty value, a shortened word, another case, a longer
  // scheme, and a file address that does not stand at the start.
  for (const char* foreign : {"http://127.0.0.1", "https://maps.example", "", "nul", "Null",
                              "filex://", "http://file://"}) {
    EXPECT_FALSE(ML::IsLocalPageOrigin(foreign)) << foreign;
  }
}

// The whole value must match, ending at a blank or an ampersand. One character more or less fails,
// and so does a key that merely ends in "token".
TEST(Token, MustBeTheValueOfTheTokenKey) {
  const std::string t = "0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(ML::RequestCarriesToken("GET /?token=" + t + " HTTP/1.1\r\n", t));
  EXPECT_TRUE(ML::RequestCarriesToken("GET /?a=1&token=" + t + "&b=2 HTTP/1.1\r\n", t));
  EXPECT_FALSE(ML::RequestCarriesToken("GET /?token=" + t + "0 HTTP/1.1\r\n", t));
  EXPECT_FALSE(ML::RequestCarriesToken("GET /?token=" + t.substr(1) + " HTTP/1.1\r\n", t));
  EXPECT_FALSE(ML::RequestCarriesToken("GET /?xtoken=" + t + " HTTP/1.1\r\n", t));
  EXPECT_FALSE(ML::RequestCarriesToken("GET /" + t + " HTTP/1.1\r\n", t));
  EXPECT_FALSE(ML::RequestCarriesToken("GET / HTTP/1.1\r\n", t));
  // Elsewhere on the line is not in the address.
  EXPECT_FALSE(ML::RequestCarriesToken("GET / HTTP/1.1?token=" + t + "\r\n", t));
  // What follows the # is a fragment and not part of the query, even when it looks like one.
  EXPECT_FALSE(ML::RequestCarriesToken("GET /#?token=" + t + " HTTP/1.1\r\n", t));
  // Two empty tokens are equal as text but still do not count as a match.
  EXPECT_FALSE(ML::RequestCarriesToken("GET /?token= HTTP/1.1\r\n", ""));
}

// The width comes from the array's type. The bytes 00 C8 give 200, where the opposite order would
// give 51200; in the eight-byte case the 01 in the third place weighs 2 to the 40th.
TEST(ByteOrder, LengthsAreBigEndian) {
  const unsigned char two[2] = {0x00, 0xC8};
  EXPECT_EQ(ML::SwapByteOrder(two), 200);
  const unsigned char eight[8] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02};
  EXPECT_EQ(ML::SwapByteOrder(eight), (std::uint64_t{1} << 40) + 2);
}

}  // namespace
