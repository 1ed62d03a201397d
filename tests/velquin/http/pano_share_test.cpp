// The HTTP/1.1 client against the loopback server: the bytes it puts on the wire, its chunks,
// progress and cancel, failed writes, and the replies it gathers and parses (split, early,
// cut short, without a blank line).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net_harness.h"
#include "support/gui.h"
#include "support/loopback_http.h"
#include "support/temp_dir.h"
#include "velquin/http/pano_share.h"
#include "velquin/http/upload_protocol.h"

namespace {

using VQ::Test::HttpReply;
using VQ::Test::HttpRequest;
using VQ::Test::LoopbackHttpServer;
using VQ::Test::PumpUntil;
using VQ::Test::Net::ExchangeSteps;
using VQ::Test::Net::RunExchange;

// The expected bodies are built with this literal, so it must match the one the client writes. It
// already starts with four dashes, so a delimiter line on the wire, which puts two more in front,
// starts with six.
constexpr const char* kBoundary = "----VelquineBoundaryfHUUZ1G12JL0vIXn";

// Members are built in the order they are declared, so the server must stay above the client: the
// constructor reads server_.port() to build share_. Destruction runs the other way, and the client
// goes before the server it talks to.
class Client : public ::testing::Test {
 protected:
  Client() : share_("127.0.0.1", server_.port()) {}

  // The only request the server saw.
  HttpRequest OnlyRequest() {
    // The ASSERT macros need a function that returns void, so the checks here are EXPECTs. After a
    // failed wait the function still returns, with an empty request, and the caller's own checks
    // then fail instead of reading past the end of an empty vector.
    EXPECT_TRUE(server_.WaitForRequests(1));
    const std::vector<HttpRequest> requests = server_.Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? HttpRequest() : requests.front();
  }

  VQ::Test::TempDir dir_;
  LoopbackHttpServer server_;
  PanoShare share_;
};

// Gives the opening delimiter, the two part headers and the blank line. The file's bytes must
// follow directly, because the final "\r\n\r\n" is already included.
std::string PartHead(const std::string& name, const std::string& type) {
  return std::string("--") + kBoundary +
         "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
         "\"\r\nContent-Type: " + type + "\r\n\r\n";
}

TEST_F(Client, MultipartUploadIsExactOnTheWire) {
  // The space and the capital extension are part of the test: the name must reach the form
  // unchanged, and ".JPG" must still be recognised as image/jpeg.
  const std::string path = dir_.file("Pano Share.JPG");
  const std::string bytes = VQ::Test::Net::WritePatternFile(path, 10000);
  server_.Handle("POST", "/vq/upload/*", HttpReply::Json("{\"resultCode\":12288}"));
  ASSERT_TRUE(share_.SetMultipartFile(wxString::FromUTF8(path)));
  share_.SetRequestLine("/vq/upload/u1/k1/", "POST");

  const auto exchange = RunExchange(share_);
  EXPECT_TRUE(exchange.sent);
  EXPECT_TRUE(exchange.complete);

  const std::string body =
      PartHead("Pano Share.JPG", "image/jpeg") + bytes + "\r\n--" + kBoundary + "--\r\n";
  // Counts the form by hand, so that a slip in PartHead cannot hide: 80 fixed bytes in the head,
  // the 36-byte boundary twice, 14 for the file name, 10 for the type, 10000 of data and 8 around
  // the closing boundary. That makes 10184, which is also the Content-Length expected below.
  EXPECT_EQ(body.size(), 80 + 2 * std::string(kBoundary).size() + 14 + 10 + 10000 + 8);
  const HttpRequest r = OnlyRequest();
  // Compares the whole head as one string, so the order of the headers counts too: they go out
  // sorted by name. Host carries the address without the port.
  EXPECT_EQ(r.head,
            "POST /vq/upload/u1/k1/ HTTP/1.1\r\n"
            "Connection: Keep-Alive\r\n"
            "Content-Length: " +
                std::to_string(body.size()) +
                "\r\n"
                "Content-Type: multipart/form-data;boundary=" +
                std::string(kBoundary) +
                "\r\n"
                "Host: 127.0.0.1\r\n"
                "User-Agent: wxWidgets 3.x\r\n\r\n");
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bodies, some ten thousand bytes
  // each, when they differ.
  EXPECT_TRUE(r.body == body) << "the body differs from the multipart form";
  EXPECT_EQ(share_.GetBodyLength(), -1) << "a chunked body is detached once sent";
}

// Covers two ways to fail: a file that exists but has an extension the client does not take, and
// an accepted extension with no file behind it. Both must leave the headers and the zero body
// length as they were, so a caller can go on using the client after a false.
TEST_F(Client, AnImageTypeItCannotSendLeavesTheClientUnchanged) {
  const std::string path = dir_.file("pano.bmp");
  VQ::Test::Net::WritePatternFile(path, 100);
  const auto before = share_.GetHeaders();
  EXPECT_FALSE(share_.SetMultipartFile(wxString::FromUTF8(path)));
  EXPECT_EQ(share_.GetHeaders(), before);
  EXPECT_EQ(share_.GetBodyLength(), 0);
  EXPECT_FALSE(share_.SetMultipartFile(wxString::FromUTF8(dir_.file("missing.jpg"))));
  EXPECT_EQ(share_.GetHeaders(), before);
  EXPECT_EQ(share_.GetBodyLength(), 0);
}

TEST_F(Client, HeadersMatchInAnyCaseAndAReplyReplacesThem) {
  share_.SetHeader("content-length", "12");
  EXPECT_EQ(share_.GetHeader("Content-Length"), "12");
  // SetBody writes the length header itself, so the 12 set by hand becomes 3. GetHeader ignores
  // case, but the map from GetHeaders is searched by exact spelling, which is how the next lines
  // see that the first spelling was kept and no second entry was added.
  share_.SetBody(std::unique_ptr<char[]>(new char[3]{'a', 'b', 'c'}), 3);
  EXPECT_EQ(share_.GetHeader("CONTENT-LENGTH"), "3");
  EXPECT_EQ(share_.GetHeaders().count("content-length"), 1u) << "replaced under its first name";
  EXPECT_EQ(share_.GetHeaders().count("Content-Length"), 0u);
  share_.SetHeader("Content-type", "text/plain");
  EXPECT_EQ(share_.GetHeader("Content-Type"), "text/plain");
}

// Request and reply share one set of headers. Parsing swaps the request's headers for the reply's,
// and the next SetHeader starts an empty set again, so whatever is wanted from a reply must be
// read before the next request is prepared.
TEST_F(Client, AParsedReplyReplacesTheRequestHeaders) {
  server_.Handle("GET", "/r",
                 HttpReply::Raw("HTTP/1.1 200 OK\r\nSet-Cookie: a=b\r\nX-Reply: 1\r\n"
                                "Content-Length: 2\r\n\r\n{}"));
  share_.SetRequestLine("/r", "GET");
  ASSERT_TRUE(RunExchange(share_).complete);
  ASSERT_TRUE(share_.ParseResponseHeaders());
  EXPECT_EQ(share_.GetHeader("set-cookie"), "a=b");
  EXPECT_EQ(share_.GetHeader("X-Reply"), "1");
  EXPECT_EQ(share_.GetHeader("Host"), "") << "the request headers are gone";
  share_.SetHeader("X-Next", "n");
  EXPECT_EQ(share_.GetHeaders().size(), 1u) << "setting a header drops the reply's";
}

TEST_F(Client, TextBodyIsLatin1) {
  server_.Handle("POST", "/form", HttpReply::Html("ok"));
  share_.SetRequestLine("/form", "POST");
  // The é takes two bytes in UTF-8 but one, E9, in Latin-1, so the body has 6 bytes and not 7. The
  // two calls after it, one with a character outside Latin-1 and one with empty text, must both
  // leave this body in place.
  share_.SetBodyText(wxString::FromUTF8("v=caf\xC3\xA9"));
  share_.SetBodyText(wxString::FromUTF8("\xE5\xB1\xB1"));  // not expressible: kept as it was
  share_.SetBodyText("");
  ASSERT_TRUE(RunExchange(share_).sent);
  const HttpRequest r = OnlyRequest();
  EXPECT_EQ(r.body, "v=caf\xE9");
  EXPECT_EQ(r.Header("Content-Length"), "6");
}

// The method is compared with its case, so "post" goes out as written and does not count as a POST
// with a body. Content-Length still announces 3 bytes that do not follow, which is why the
// exchange closes after the send and does not wait for a reply.
TEST_F(Client, LowerCasePostSendsNoBody) {
  server_.Handle("post", "/x", HttpReply::Html("ok"));
  share_.SetRequestLine("/x", "post");
  share_.SetBodyText("abc");
  ExchangeSteps steps;
  steps.close_after_send = true;
  EXPECT_TRUE(RunExchange(share_, steps).sent);
  const HttpRequest r = OnlyRequest();
  EXPECT_EQ(r.method, "post");
  EXPECT_EQ(r.Header("Content-Length"), "3");
  EXPECT_EQ(r.body_size, 0u);
}

// One body size with the progress reports it must cause. The name becomes the end of the test's
// name, so it may hold only letters and digits and must be unique in the table.
struct ChunkCase {
  const char* name;
  std::size_t size;
  std::vector<int> progress;
  long long length_after;  // GetBodyLength after the send
};

// Bodies of up to 4096 bytes go out in one write, without reports, and stay attached. Above that,
// the expected values follow 5 + 90 * sent / size, rounded down, with 95 for the last: for 12289
// bytes, 4096 sent gives 34 and 8192 gives 64. An exact multiple has one report more than it has
// chunks: 8192 bytes give 5, 50 and 95.
const ChunkCase kChunks[] = {
    {"OneChunkIsOneWrite", 4096, {}, 4096},
    {"OneByteMore", 4097, {5, 95}, -1},
    {"ThreeChunksAndOneByte", 3 * 4096 + 1, {5, 34, 64, 95}, -1},
    {"ExactlyTwoChunks", 2 * 4096, {5, 50, 95}, -1},
    {"Small", 10, {}, 10},
};

// Client already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base and make the fixture
// ambiguous.
class Chunks : public Client, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(Chunks, ProgressAndBytes) {
  const ChunkCase& c = GetParam();
  std::unique_ptr<char[]> data(new char[c.size]);
  for (std::size_t i = 0; i < c.size; ++i) data[i] = static_cast<char>(i * 7 + 3);
  // The copy has to be taken before SetBody, which takes over the buffer. Neighbouring bytes of
  // the pattern differ, so a body shifted by one byte does not compare equal.
  const std::string bytes(data.get(), c.size);
  server_.Handle("POST", "/b", HttpReply::Json("{}"));
  share_.SetRequestLine("/b", "POST");
  share_.SetBody(std::move(data), c.size);
  const auto exchange = RunExchange(share_);
  EXPECT_TRUE(exchange.sent);
  EXPECT_EQ(exchange.progress, c.progress);
  EXPECT_EQ(share_.GetBodyLength(), c.length_after);
  const HttpRequest r = OnlyRequest();
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(c.size));
  EXPECT_TRUE(r.body == bytes);
}

INSTANTIATE_TEST_SUITE_P(All, Chunks, ::testing::ValuesIn(kChunks),
                         [](const auto& i) { return std::string(i.param.name); });

struct CancelCase {
  const char* name;
  int check;           // the sink's check that reports the cancel (0: before the request line,
                       // 1: before the body)
  std::size_t chunks;  // chunks written before it
};

// From check 2 on, check n comes just before chunk n - 2, counted from 0. Check 5 therefore stops
// before chunk 3 with three chunks written, and check 11 before chunk 9, the last full one, with
// nine written.
const CancelCase kCancels[] = {
    {"BeforeTheBody", 1, 0}, {"BeforeChunk0", 2, 0},        {"BeforeChunk1", 3, 1},
    {"BeforeChunk3", 5, 3},  {"BeforeTheLastChunk", 11, 10 - 1},
};

class CancelBeforeChunk : public Client, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelBeforeChunk, StopsAfterAtMostThatManyChunks) {
  const CancelCase& c = GetParam();
  // Ten full chunks and a rest of 5 bytes, 40965 in all, so even the latest cancel in the table
  // comes before the end of the body.
  const std::size_t size = 10 * 4096 + 5;
  share_.SetBody(std::unique_ptr<char[]>(new char[size]()), size);
  server_.Handle("POST", "/c", HttpReply::Json("{}"));
  share_.SetRequestLine("/c", "POST");
  ExchangeSteps steps;
  steps.cancel_at_check = c.check;
  steps.close_after_send = true;
  const auto exchange = RunExchange(share_, steps);
  EXPECT_TRUE(exchange.cancelled);
  EXPECT_FALSE(exchange.sent);
  const HttpRequest r = OnlyRequest();
  EXPECT_EQ(r.body_size, c.chunks * 4096);
  // The cancel is checked before the progress report, so the chunk that is given up leaves no
  // report and the number of reports equals the number of chunks written.
  EXPECT_EQ(exchange.progress.size(), c.chunks);
  EXPECT_FALSE(r.whole);
  EXPECT_EQ(share_.GetBodyLength(), static_cast<long long>(size)) << "a cancelled body stays";
}

INSTANTIATE_TEST_SUITE_P(All, CancelBeforeChunk, ::testing::ValuesIn(kCancels),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Client, ACancelBeforeTheSendWritesNothing) {
  share_.SetBody(std::unique_ptr<char[]>(new char[5]()), 5);
  server_.Handle("POST", "/vq/upload/*", HttpReply::Json("{}"));
  share_.SetRequestLine("/vq/upload/id/secret-key/", "POST");
  ExchangeSteps steps;
  steps.cancel_at_check = 0;
  steps.close_after_send = true;
  const auto exchange = RunExchange(share_, steps);
  EXPECT_TRUE(exchange.cancelled);
  // OnlyRequest would wait for a request that must not come. Waiting for the end of the connection
  // instead makes the zero count below mean something: by then nothing more can arrive.
  ASSERT_TRUE(PumpUntil([&] { return server_.ConnectionsEnded() == 1; }, 10000));
  EXPECT_EQ(server_.RequestCount(), 0u) << "a request line went out";
}

TEST_F(Client, ACancelDuringTheSendStopsWithinOneChunk) {
  // A slow reader keeps the sender writing long enough to be cancelled half way.
  const std::size_t size = 48u << 20;
  share_.SetBody(std::unique_ptr<char[]>(new char[size]()), size);
  HttpReply slow = HttpReply::Json("{}");
  slow.read_pause_ms = 2;
  // The server drops the 48 MiB instead of storing them. It still counts them, and the checks on
  // body_size rely on that.
  slow.keep_body = false;
  server_.Handle("POST", "/slow", slow);
  share_.SetRequestLine("/slow", "POST");
  std::size_t reports_at_cancel = 0;
  ExchangeSteps steps;
  steps.close_after_send = true;
  steps.while_sending = [&](VQ::Test::Net::SendJob& job) {
    // The ASSERT leaves only this lambda, not the test. If 40 percent is not reached in time,
    // cancel stays unset and the send runs on. The empty check has to come first, because back()
    // on an empty vector is undefined.
    ASSERT_TRUE(PumpUntil(
        [&] {
          const auto p = job.Progress();
          return !p.empty() && p.back() >= 40;
        },
        60000));
    reports_at_cancel = job.Progress().size();
    job.cancel = true;
  };
  const auto exchange = RunExchange(share_, steps);
  EXPECT_TRUE(exchange.cancelled);
  // The sender may have passed its check for one chunk just as the flag is set, so one further
  // report is allowed.
  EXPECT_LE(exchange.progress.size(), reports_at_cancel + 1)
      << "more than one chunk after the cancel";
  EXPECT_LT(exchange.progress.back(), 95);
  const HttpRequest r = OnlyRequest();
  EXPECT_EQ(r.body_size, exchange.progress.size() * 4096) << "each report is followed by one chunk";
}

// The server closes after 65536 bytes, which is 16 chunks of the 4096 in the body. The body is
// that large because a small one could vanish into the socket buffers, and its writes would
// succeed before the close is noticed. The failure must be told apart from a cancel.
TEST_F(Client, AConnectionClosedMidBodyFailsTheSend) {
  const std::size_t size = 16u << 20;
  share_.SetBody(std::unique_ptr<char[]>(new char[size]()), size);
  HttpReply cut = HttpReply::Json("{}");
  cut.close_after_body_bytes = 65536;
  server_.Handle("POST", "/cut", cut);
  share_.SetRequestLine("/cut", "POST");
  ExchangeSteps steps;
  steps.close_after_send = true;
  const auto exchange = RunExchange(share_, steps);
  EXPECT_FALSE(exchange.sent);
  EXPECT_FALSE(exchange.cancelled);
  ASSERT_FALSE(exchange.progress.empty());
  EXPECT_LT(exchange.progress.back(), 95) << "the send went on after the failed write";
}

TEST_F(Client, ARefusedPortIsReportedAsLost) {
  VQ::Test::RefusedPort refused;
  share_.SetHost("127.0.0.1", refused.port());
  VQ::Test::Net::SocketLog log;
  share_.SetEventHandler(log, 7);
  // The connect is asynchronous: true means only that it was started, even for a port that
  // refuses. The outcome arrives as a socket event, so the test has to pump events until it does.
  EXPECT_TRUE(share_.ConnectToServer());
  EXPECT_TRUE(PumpUntil([&] { return log.Saw(wxSOCKET_LOST); }, 10000));
  EXPECT_FALSE(log.Saw(wxSOCKET_CONNECTION));
  // The log is a local and dies before share_, so it has to be detached first. The checks above
  // are EXPECTs, so that this line is reached even when they fail.
  share_.ClearEventHandler();
}

TEST_F(Client, AHostThatCannotBeResolvedIsReportedAsLost) {
  // The .invalid domain is reserved and does not resolve. Looking up a name can take the resolver
  // a while, hence the longer wait than for the refused port.
  share_.SetHost("no-such-host.invalid", 80);
  VQ::Test::Net::SocketLog log;
  share_.SetEventHandler(log, 7);
  EXPECT_TRUE(share_.ConnectToServer());
  EXPECT_TRUE(PumpUntil([&] { return log.Saw(wxSOCKET_LOST); }, 20000));
  share_.ClearEventHandler();
}

TEST_F(Client, AReplySplitOverTwoWritesIsGatheredWhole) {
  HttpReply split = HttpReply::Json("{\"resultCode\":12288,\"resultMessage\":\"done\"}");
  // The last ten bytes come 150 ms after the rest, on a connection that stays open. Neither a
  // pause nor a close may therefore be taken for the end; the client has to find it from the reply
  // itself.
  split.split_at = split.text.size() - 10;
  split.split_pause_ms = 150;
  split.keep_alive = true;
  server_.Handle("GET", "/split", split);
  share_.SetRequestLine("/split", "GET");
  const auto exchange = RunExchange(share_);
  ASSERT_TRUE(exchange.complete);
  ASSERT_TRUE(share_.ParseResponseHeaders());
  // GetJsonBody gives what stands between the outer braces, without the braces themselves.
  EXPECT_EQ(share_.GetJsonBody(), "\"resultCode\":12288,\"resultMessage\":\"done\"");
}

TEST_F(Client, AReplyWithoutLengthEndsWithTheClose) {
  HttpReply reply = HttpReply::Raw("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n{\"a\":1}");
  // Byte 20 lies three letters into "Content-Type", after the 17 bytes of the status line, so the
  // first piece ends inside a header name.
  reply.split_at = 20;
  server_.Handle("GET", "/close", reply);
  share_.SetRequestLine("/close", "GET");
  ASSERT_TRUE(RunExchange(share_).complete);
  EXPECT_EQ(share_.GetJsonBody(), "\"a\":1");
}

// The server answers before it reads the body. The client must still send its 8 MiB to the end and
// only then take up the reply, without losing it or treating it as a failed send.
TEST_F(Client, AnEarlyReplyIsReadAfterTheWholeBodyWasSent) {
  const std::size_t size = 8u << 20;
  share_.SetBody(std::unique_ptr<char[]>(new char[size]()), size);
  HttpReply early = HttpReply::Json("{\"resultCode\":12545}");
  early.before_body = true;
  early.keep_body = false;
  server_.Handle("POST", "/early", early);
  share_.SetRequestLine("/early", "POST");
  const auto exchange = RunExchange(share_);
  EXPECT_TRUE(exchange.sent);
  ASSERT_TRUE(exchange.complete);
  EXPECT_TRUE(share_.ParseResponseHeaders());
  EXPECT_EQ(share_.GetJsonBody(), "\"resultCode\":12545");
  EXPECT_EQ(OnlyRequest().body_size, size);
}

TEST_F(Client, ALongReplyIsCutAt2048Bytes) {
  server_.Handle("GET", "/long", HttpReply::Json("{\"k\":\"" + std::string(5000, 'x') + "\"}"));
  share_.SetRequestLine("/long", "GET");
  ASSERT_TRUE(RunExchange(share_).complete);
  // The limit covers the head and the body together. A reply that passes it still counts as
  // complete; the rest is dropped.
  EXPECT_EQ(share_.GetResponseText().length(), 2048u);
}

TEST_F(Client, AReplyCutInsideACharacterKeepsWhatCameBeforeIt) {
  // "é" is two bytes; the cap falls between them.
  const std::string start = "{\"resultCode\":12288,\"resultMessage\":\"done\",\"pad\":\"";
  HttpReply reply;
  // The first reply is empty, so find gives npos and the loop runs at least once; each further
  // pass moves the é on by one byte. 1950 bytes of the body stand before it at the start, which
  // leaves 97 for the head. With a longer head it would start beyond 2047 and the condition could
  // not be met.
  for (std::size_t fill = 1900; reply.text.find('\xC3') != 2047; ++fill) {
    reply = HttpReply::Json(start + std::string(fill, 'p') + "\xC3\xA9\xC3\xA9\"}");
  }
  server_.Handle("GET", "/cut", reply);
  share_.SetRequestLine("/cut", "GET");
  ASSERT_TRUE(RunExchange(share_).complete);
  // Of the 2048 bytes kept, the last is the first half of the é. It is no valid UTF-8 alone, so
  // 2047 characters remain. The JSON has lost its closing brace too, yet a field ahead of the cut
  // must still be readable.
  EXPECT_EQ(share_.GetResponseText().length(), 2047u) << "all but the cut character";
  ASSERT_TRUE(share_.ParseResponseHeaders());
  wxString code;
  EXPECT_TRUE(VQUploadProtocol::ReadResponseField(share_.GetJsonBody(), "resultCode", code));
  EXPECT_EQ(code, "12288");
}

TEST_F(Client, AChunkedReplyIsDecodedAndEndsWithItsLastChunk) {
  HttpReply chunked = HttpReply::Chunked("{\"resultCode\":12288,\"resultMessage\":\"done\"}", 5);
  chunked.keep_alive = true;  // only the last chunk ends it
  server_.Handle("GET", "/chunked", chunked);
  share_.SetRequestLine("/chunked", "GET");
  ASSERT_TRUE(RunExchange(share_).complete);
  ASSERT_TRUE(share_.ParseResponseHeaders());
  EXPECT_EQ(share_.GetJsonBody(), "\"resultCode\":12288,\"resultMessage\":\"done\"");
}

struct ParseCase {
  const char* name;
  std::string reply;
  bool ok;
  std::vector<std::pair<const char*, const char*>> headers;
};

// Codes 100, 200 and 201 are accepted, 302 and 500 are not. Spaces around a value are trimmed, and
// the last header needs no line end. In NoColon, an empty value is also what GetHeader gives for
// an absent header, so that row mainly shows that the odd line does not fail the parse.
const ParseCase kParses[] = {
    {"Ok", "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 0\r\n\r\n", true, {{"X-A", "1"}}},
    {"Created", "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n", true, {}},
    {"Informational", "HTTP/1.1 100 Continue\r\nContent-Length: 0\r\n\r\n", true, {}},
    {"RedirectFails", "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n", false, {}},
    {"ServerErrorFails", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", false, {}},
    {"NoStatusCodeFails", "HTTP/1.1\r\n\r\n", false, {}},
    {"NoBlankLine", "HTTP/1.1 200 OK\r\nX-A:  1 \r\nX-B:two", true, {{"X-A", "1"}, {"X-B", "two"}}},
    {"BareLineFeeds", "HTTP/1.1 200 OK\nX-A: 1\nX-B: 2\n\n{}", true, {{"X-A", "1"}, {"X-B", "2"}}},
    {"NoColon", "HTTP/1.1 200 OK\r\nOdd\r\n\r\n", true, {{"Odd", ""}}},
};

class Parses : public Client, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(Parses, StatusLineAndHeaders) {
  const ParseCase& c = GetParam();
  server_.Handle("GET", "/p", HttpReply::Raw(c.reply));
  share_.SetRequestLine("/p", "GET");
  ASSERT_TRUE(RunExchange(share_).complete);
  ASSERT_EQ(share_.ParseResponseHeaders(), c.ok);
  if (!c.ok) {
    // A refused reply leaves no headers at all: neither its own, such as Location in the redirect,
    // nor those of the request.
    EXPECT_TRUE(share_.GetHeaders().empty());
    return;
  }
  for (const auto& [name, value] : c.headers) EXPECT_EQ(share_.GetHeader(name), value) << name;
}

INSTANTIATE_TEST_SUITE_P(All, Parses, ::testing::ValuesIn(kParses),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
