// Reading replies gathered so far: where the text stops so that no character is cut, when a
// reply is whole (length, chunked end, cap, close) and what its text holds.
#include "velquin/http/wire/reply_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// whole is a count of bytes, not of characters: the complete two-byte character after "a" gives 3.
struct PrefixCase {
  const char* name;
  std::string bytes;
  std::size_t whole;
};

// A lead byte without all its continuation bytes is cut off together with those that did arrive.
// In TwoLeadBytesAtTheEnd both E4 bytes announce three-byte characters that never follow, so both
// go and 2 remains. Continuation bytes with no lead byte are not a cut character and stay.
const PrefixCase kPrefixes[] = {
    {"Ascii", "abc", 3},
    {"WholeTwoByte", "a\xC3\xA9", 3},
    {"CutTwoByte", "a\xC3", 1},
    {"CutThreeByteAfterOne", "a\xE2\x82", 1},
    {"WholeFourByte", "\xF0\x9F\x98\x80", 4},
    {"CutFourByteAfterThree", "b\xF0\x9F\x98", 1},
    {"TwoLeadBytesAtTheEnd", "ok\xE4\xE4", 2},
    {"StrayContinuationsAreKept", "a\x80\x80\x80\x80", 5},
    {"Empty", "", 0},
};

class Prefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(Prefix, EndsOnAWholeCharacter) {
  const PrefixCase& c = GetParam();
  EXPECT_EQ(velquin::WholeCharacterPrefix(c.bytes), c.whole);
}

INSTANTIATE_TEST_SUITE_P(All, Prefix, ::testing::ValuesIn(kPrefixes),
                         [](const auto& i) { return std::string(i.param.name); });

// bytes is everything received so far, head included, and closed tells whether the connection has
// ended. whole means that reading can stop, which is also the case after a broken chunk or at the
// cap.
struct GatheredCase {
  const char* name;
  std::string bytes;
  std::size_t cap;
  bool closed;
  bool whole;
  std::string text;
};

// The two heads must stay above kGathered: objects in one source file are initialised in order of
// definition, and the table copies from these strings.
const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n";
const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// For chunked replies the expected text is the head and the decoded body, without size lines. In
// the cap case the first 17 bytes are the status line with its line end; "X: " makes 20 and the
// lone C3 makes 21, exactly the cap. The reply is whole, and the cut character is dropped from the
// text.
const GatheredCase kGathered[] = {
    {"LengthReached", kHead + "{ab}", 2048, false, true, kHead + "{ab}"},
    {"LengthNotYet", kHead + "{a", 2048, false, false, kHead + "{a"},
    {"NoLengthRunsToTheClose", "HTTP/1.1 200 OK\r\n\r\n{a}", 2048, false, false,
     "HTTP/1.1 200 OK\r\n\r\n{a}"},
    {"TheCloseEndsIt", "HTTP/1.1 200 OK\r\n\r\n{a}", 2048, true, true, "HTTP/1.1 200 OK\r\n\r\n{a}"},
    {"ChunkedIsDecoded", kChunkedHead + "2\r\n{a\r\n1\r\n}\r\n0\r\n\r\n", 2048, false, true,
     kChunkedHead + "{a}"},
    {"ChunkedNotYetEnded", kChunkedHead + "2\r\n{a\r\n", 2048, false, false, kChunkedHead + "{a"},
    {"BrokenChunkedEndsIt", kChunkedHead + "zz\r\n", 2048, false, true, kChunkedHead},
    {"TheCapEndsItAndTheCutCharacterGoes", kHead.substr(0, 17) + "X: \xC3", 21, false, true,
     kHead.substr(0, 17) + "X: "},
};

class Gathered : public ::testing::TestWithParam<GatheredCase> {};

TEST_P(Gathered, WholeAndText) {
  const GatheredCase& c = GetParam();
  const velquin::GatheredReply reply = velquin::ReadGatheredReply(c.bytes, c.cap, c.closed);
  EXPECT_EQ(reply.whole, c.whole);
  EXPECT_EQ(reply.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(All, Gathered, ::testing::ValuesIn(kGathered),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
