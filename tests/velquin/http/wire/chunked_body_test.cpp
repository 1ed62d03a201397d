// Chunked bodies as they arrive: whole, byte by byte and in two pieces alike; extensions and
// trailers skipped; the bytes after the end left; and every malformed or oversized form bad.
#include "velquin/http/wire/chunked_body.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velquin::ChunkedDecoder;

// state and body describe the decoder after the whole wire text, or after the point where it
// stopped. A bad case can therefore still have a body: the bytes delivered before the error.
struct ChunkCase {
  const char* name;
  std::string wire;
  ChunkedDecoder::State state;
  std::string body;
};

// In ChunkLongerThanItsSize the size 2 takes "ab", and "c" then stands where the line end belongs.
// SizeBeyond64Bits is 16 to the power 16, one more than 64 bits hold. The two endless cases never
// reach a line end and must be refused, not waited for.
const ChunkCase kChunks[] = {
    {"TwoChunks", "4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n", ChunkedDecoder::State::kDone, "Wikipedia"},
    {"HexSizesAnyCase", "A\r\n0123456789\r\na\r\nabcdefghij\r\n0\r\n\r\n",
     ChunkedDecoder::State::kDone, "0123456789abcdefghij"},
    {"ExtensionsAndTrailer", "3;x=y\r\nabc\r\n0;z\r\nT: 1\r\nU: 2\r\n\r\n",
     ChunkedDecoder::State::kDone, "abc"},
    {"BareLineFeeds", "2\nab\n0\n\n", ChunkedDecoder::State::kDone, "ab"},
    {"NotYetEnded", "4\r\nabcd\r\n0\r\n", ChunkedDecoder::State::kMore, "abcd"},
    {"NoSize", "\r\nabcd\r\n", ChunkedDecoder::State::kBad, ""},
    {"NotHex", "zz\r\n", ChunkedDecoder::State::kBad, ""},
    {"ChunkLongerThanItsSize", "2\r\nabc\r\n0\r\n\r\n", ChunkedDecoder::State::kBad, "ab"},
    {"SizeBeyond64Bits", "10000000000000000\r\n", ChunkedDecoder::State::kBad, ""},
    {"EndlessSizeLine", std::string(2000, '0'), ChunkedDecoder::State::kBad, ""},
    {"EndlessTrailer", "0\r\n" + std::string(2000, 't'), ChunkedDecoder::State::kBad, ""},
};

class Chunked : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(Chunked, DecodesTheSameInAnyPieces) {
  const ChunkCase& c = GetParam();
  // The half size plus one gives two pieces: "zz\r\n" has 4 bytes and arrives as 3 and 1. Single
  // bytes put a cut inside size lines and between carriage return and line feed, so the decoder
  // has to keep its place between calls.
  for (std::size_t piece : {c.wire.size(), std::size_t{1}, c.wire.size() / 2 + 1}) {
    ChunkedDecoder decoder;
    std::string body;
    // Feeding ends as soon as the state leaves kMore, so nothing is fed after the end or after an
    // error.
    for (std::size_t at = 0; at < c.wire.size() && decoder.state() == ChunkedDecoder::State::kMore;
         at += piece) {
      decoder.Feed(c.wire.data() + at, std::min(piece, c.wire.size() - at), body);
    }
    EXPECT_EQ(decoder.state(), c.state) << "pieces of " << piece;
    EXPECT_EQ(body, c.body) << "pieces of " << piece;
    // The count runs over all calls to Feed, not just the last piece.
    EXPECT_EQ(decoder.BodyBytes(), c.body.size());
  }
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(All, Chunked, ::testing::ValuesIn(kChunks),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ChunkedEnd, TheBytesAfterTheBodyAreNotTaken) {
  const std::string wire = "1\r\nx\r\n0\r\n\r\nHTTP/1.1 200 OK";
  ChunkedDecoder decoder;
  std::string body;
  std::size_t taken = 0;
  EXPECT_EQ(decoder.Feed(wire.data(), wire.size(), body, &taken), ChunkedDecoder::State::kDone);
  EXPECT_EQ(body, "x");
  // taken counts wire bytes, including the size lines and the closing blank line: 11 here, while
  // the body has one byte. What follows belongs to the next reply.
  EXPECT_EQ(wire.substr(taken), "HTTP/1.1 200 OK");
}

}  // namespace
