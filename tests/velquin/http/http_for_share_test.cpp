// The blocking HTTP/1.0 client against the loopback server: its request and chunks, the
// protocol's cancel, the status lines it accepts, reply bodies bounded by their length, and
// hostile servers (huge bodies, endless headers, silence, chunked and broken bodies), each
// ending within the client's limits.
#include <gtest/gtest.h>

#include <wx/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/loopback_http.h"
#include "support/process_memory.h"
#include "velquin/http/http_for_share.h"
#include "velquin/http/plazo_upload_protocol.h"

namespace {

using VQ::Test::HttpReply;
using VQ::Test::HttpRequest;
using VQ::Test::LoopbackHttpServer;

// A real protocol as the progress sink, its reports kept.
class Sink : public PlazoUploadProtocol {
 public:
  // Only records the percentage, so a test can compare the whole sequence of reports and not just
  // the last one.
  void OnProgress(int percent) override { progress.push_back(percent); }
  std::vector<int> progress;
};

class Blocking : public ::testing::Test {
 protected:
  // The checks here are EXPECT and not ASSERT, because GoogleTest's fatal assertions return from
  // the function and cannot be used in a constructor.
  Blocking() {
    http_.SetProgressSink(&sink_);
    EXPECT_TRUE(ConnectToService(http_, "127.0.0.1", server_.port()));
  }

  // The request's reply body, or the failure as "(none)".
  std::string Fetch(const std::string& path) {
    // The caller owns the returned stream. A null pointer means that the request failed before a
    // body could be read.
    std::unique_ptr<wxInputStream> in(http_.GetInputStream(path));
    if (!in) return "(none)";
    const std::string body = ReadWholeStream(*in);
    // Copied out because the stream is destroyed on return. Without a stream the member keeps its
    // earlier value, so it says something only after a body was read.
    last_error_ = in->GetLastError();
    return body;
  }

  // Waits until the server has seen the request before reading its list. If none arrived, it
  // returns an empty request, since front() on an empty vector is undefined.
  HttpRequest OnlyRequest() {
    EXPECT_TRUE(server_.WaitForRequests(1));
    const std::vector<HttpRequest> requests = server_.Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? HttpRequest() : requests.front();
  }

  // Members are destroyed in reverse order, so the client goes before the sink it points to and
  // before the server it talks to.
  LoopbackHttpServer server_;
  Sink sink_;
  HTTPForShare http_;
  wxStreamError last_error_ = wxSTREAM_NO_ERROR;
};

struct ChunkCase {
  const char* name;
  std::size_t size;
  std::vector<int> progress;
};

// The sizes sit around the chunk size of 131072 bytes. There is one report fewer than there are
// chunks: 131072 bytes go out in one write with no report, one byte more makes two chunks and one
// report, and 393217 bytes make four chunks and three reports.
const ChunkCase kChunks[] = {
    {"OneChunkIsOneWrite", 131072, {}},
    {"OneByteMore", 131073, {5}},
    {"ThreeChunksAndOneByte", 3 * 131072 + 1, {5, 34, 64}},
};

class BlockingChunks : public Blocking, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(BlockingChunks, PostInChunksWithProgress) {
  const ChunkCase& c = GetParam();
  std::string body(c.size, '\0');
  // Neighbouring bytes differ, so a dropped or shifted byte shows up in the comparison.
  for (std::size_t i = 0; i < c.size; ++i) body[i] = static_cast<char>(i * 13 + 1);
  server_.Handle("POST", "/up", HttpReply::Json("{\"State\":1}"));
  http_.SetPostBuffer(body.data(), body.size());
  EXPECT_EQ(Fetch("/up"), "{\"State\":1}");
  EXPECT_EQ(sink_.progress, c.progress);
  const HttpRequest r = OnlyRequest();
  EXPECT_EQ(r.method + " " + r.target + " " + r.version, "POST /up HTTP/1.0");
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(c.size));
  EXPECT_EQ(r.Header("User-Agent"), "wxWidgets 2.x");
  // Compared as a bool so that a failure does not print several hundred thousand bytes.
  EXPECT_TRUE(r.body == body);
}

INSTANTIATE_TEST_SUITE_P(All, BlockingChunks, ::testing::ValuesIn(kChunks),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Blocking, WithoutABodyItIsAGet) {
  server_.Handle("GET", "/g", HttpReply::Json("{}"));
  // Nothing but the missing post buffer makes this a GET. The handler is registered by path alone,
  // while the query still has to arrive in the request line.
  EXPECT_EQ(Fetch("/g?a=1"), "{}");
  const HttpRequest r = OnlyRequest();
  EXPECT_EQ(r.method + " " + r.target, "GET /g?a=1");
  EXPECT_FALSE(r.HasHeader("Content-Length"));
}

TEST_F(Blocking, TheCallersContentLengthIsKept) {
  const std::string body = "abcde";
  server_.Handle("POST", "/k", HttpReply::Json("{}"));
  // Lower case on purpose: the client must recognize the caller's header whatever its case, or it
  // would add a second one.
  http_.SetHeader("content-length", "5");
  http_.SetPostBuffer(body.data(), body.size());
  EXPECT_EQ(Fetch("/k"), "{}");
  const HttpRequest r = OnlyRequest();
  int lengths = 0;
  // Counts over all header lines, because looking up a single name would not reveal a duplicate.
  for (const auto& header : r.headers)
    lengths += wxString(header.first).CmpNoCase("Content-Length") == 0;
  EXPECT_EQ(lengths, 1);
  EXPECT_EQ(r.body, body);
}

TEST_F(Blocking, ACancelStopsBeforeTheNextChunkAndIsCleared) {
  const std::string body(3 * 131072 + 7, 'x');
  server_.Handle("POST", "/c", HttpReply::Json("{}"));
  http_.SetPostBuffer(body.data(), body.size());
  // Requested before the transfer starts, so not even the first chunk may go out.
  sink_.RequestCancel();
  EXPECT_EQ(Fetch("/c"), "(none)");
  // A flag left set would cancel the next request made with the same protocol object.
  EXPECT_FALSE(sink_.IsCancelRequested()) << "the flag is cleared";
  EXPECT_TRUE(sink_.progress.empty());
  // The announced body never comes; closing the connection lets the server stop waiting for it and
  // record the request.
  http_.Close();
  EXPECT_EQ(OnlyRequest().body_size, 0u);
}

TEST_F(Blocking, TheSocketsStateIsPutBackOnEveryReturn) {
  const std::string body(2 * 131072 + 1, 'y');
  server_.Handle("POST", "/s", HttpReply::Json("{}"));
  HttpReply kept = HttpReply::Json("{}");
  kept.keep_alive = true;
  server_.Handle("POST", "/k", kept);
  wxIPV4address address;
  address.Hostname("127.0.0.1");
  address.Service(static_cast<unsigned short>(server_.port()));
  // BuildRequest is called directly below, without GetInputStream, so the test makes the
  // connection itself through the socket base class.
  ASSERT_TRUE(http_.wxSocketClient::Connect(address, true));
  http_.SetPostBuffer(body.data(), body.size());
  // A value other than the default, so that flags merely reset to the default would be noticed.
  http_.SetFlags(wxSOCKET_NOWAIT_READ);

  sink_.RequestCancel();
  EXPECT_FALSE(http_.BuildRequest("/s", "POST"));
  EXPECT_EQ(http_.GetFlags(), wxSOCKET_NOWAIT_READ) << "after a cancel";
  EXPECT_TRUE(http_.BuildRequest("/k", "POST"));
  EXPECT_EQ(http_.GetFlags(), wxSOCKET_NOWAIT_READ) << "after a reply";
}

struct StatusCase {
  const char* name;
  std::string reply;
  bool stream;
  int status;
  wxProtocolError error;
  std::string body;
};

// A redirect is handed over like a success and is not followed, while 404 gives no stream but
// still leaves its status readable. A length of 0 is treated like a missing one, so the body is
// read until the server closes. Without a status line the first line is used up as if it were one,
// the status is 0, and the body begins at the second line.
const StatusCase kStatuses[] = {
    {"Ok", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", true, 200, wxPROTO_NOERR, "{}"},
    {"RedirectIsAccepted", "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 3\r\n\r\nabc",
     true, 302, wxPROTO_NOERR, "abc"},
    {"NotFoundIsRefused", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false, 404,
     wxPROTO_NOFILE, "(none)"},
    {"NoLengthReadsToTheClose", "HTTP/1.0 200 OK\r\n\r\nto the close", true, 200, wxPROTO_NOERR,
     "to the close"},
    {"LengthZeroReadsToTheClose", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nstill read", true,
     200, wxPROTO_NOERR, "still read"},
    {"NoStatusLine", "just text\r\nsecond line", true, 0, wxPROTO_NOERR, "second line"},
};

class BlockingStatuses : public Blocking, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(BlockingStatuses, ReplyLineAndBody) {
  const StatusCase& c = GetParam();
  server_.Handle("GET", "/s", HttpReply::Raw(c.reply));
  EXPECT_EQ(Fetch("/s"), c.body);
  EXPECT_EQ(http_.GetResponse(), c.status);
  EXPECT_EQ(http_.GetError(), c.error);
}

INSTANTIATE_TEST_SUITE_P(All, BlockingStatuses, ::testing::ValuesIn(kStatuses),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Blocking, RedirectHeadersAreRead) {
  server_.Handle("GET", "/r", HttpReply::Raw("HTTP/1.1 302 Found\r\nLocation: /there\r\n\r\n"));
  EXPECT_EQ(Fetch("/r"), "");
  // The name is found although its case differs from the reply's "Location".
  EXPECT_EQ(http_.GetHeader("location"), "/there");
}

TEST_F(Blocking, AReplyWithoutStatusLineHasNoLengthAndNoType) {
  server_.Handle("GET", "/t", HttpReply::Raw("plain words\nrest"));
  EXPECT_EQ(Fetch("/t"), "rest");
  // The client itself puts these values in place of headers that the reply never had, so callers
  // find text and not an empty string.
  EXPECT_EQ(http_.GetHeader("Content-Length"), "-1");
  EXPECT_EQ(http_.GetHeader("Content-Type"), "none/none");
}

TEST_F(Blocking, TheAnnouncedLengthEndsTheBodyOnAKeptConnection) {
  HttpReply reply = HttpReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  reply.keep_alive = true;  // the server waits for another request
  server_.Handle("GET", "/kept", reply);
  std::unique_ptr<wxInputStream> in(http_.GetInputStream("/kept"));
  ASSERT_TRUE(in);
  // The stream knows its length from the header, before anything of the body is read.
  EXPECT_EQ(in->GetLength(), 5);
  EXPECT_EQ(ReadWholeStream(*in), "hello");
  EXPECT_EQ(in->GetLastError(), wxSTREAM_EOF) << "the read went past the length and timed out";
}

TEST_F(Blocking, ARefusedPortGivesNoStream) {
  VQ::Test::RefusedPort refused;
  // Succeeds although nobody listens on that port: the connection is only attempted with the
  // request, so the failure appears in Fetch.
  ASSERT_TRUE(ConnectToService(http_, "127.0.0.1", refused.port()));
  EXPECT_EQ(Fetch("/x"), "(none)");
  EXPECT_EQ(http_.GetError(), wxPROTO_CONNERR);
  // 0 and 70000 lie outside the usable ports 1 to 65535 and are turned down at once.
  EXPECT_FALSE(ConnectToService(http_, "127.0.0.1", 0));
  EXPECT_FALSE(ConnectToService(http_, "127.0.0.1", 70000));
}

struct HostileCase {
  const char* name;
  HttpReply reply;
  bool stream;                   // a body stream is given
  std::string body;              // what it gives ("" when none)
  HTTPForShare::Failure failure;
};

// The deadline is the only limit that can end this case, as no bytes arrive that could be counted.
HttpReply Silent() {
  HttpReply reply = HttpReply::Json("{}");
  reply.silent = true;
  return reply;
}

// The body is 65536 bytes times blocks, so 64 blocks are 4 MiB. With a head that gives no length,
// only the close marks its end.
HttpReply ToTheClose(const std::string& head, std::uint64_t blocks) {
  HttpReply reply = HttpReply::Raw(head);
  reply.repeat.assign(65536, 'x');
  reply.repeat_count = blocks;
  return reply;
}

// The header line never reaches its line end, so a limit on the number of lines cannot stop it;
// the limit on the head's size must.
HttpReply OneEndlessLine() {
  HttpReply reply = HttpReply::Raw("HTTP/1.1 200 OK\r\nX-Long: ");
  reply.repeat.assign(4096, 'l');
  reply.repeat_count = HttpReply::kForever;
  return reply;
}

// A failure in the head gives no stream, while one in the body gives a stream with what arrived
// before it. "zz" is no hexadecimal chunk size, so reading ends after "abcd". In the next row the
// second chunk announces 4 bytes and brings 2, which leaves "abcdef", and in the last one 3 of 10
// announced bytes arrive.
const HostileCase kHostile[] = {
    {"HugeAnnouncedBodyIsRefusedUnread", HttpReply::Huge(600ull << 20), false, "",
     HTTPForShare::Failure::kBodyTooLarge},
    {"EndlessHeaderLines", HttpReply::EndlessHeaders(), false, "",
     HTTPForShare::Failure::kHeadTooLarge},
    {"OneEndlessHeaderLine", OneEndlessLine(), false, "", HTTPForShare::Failure::kHeadTooLarge},
    {"SilentServer", Silent(), false, "", HTTPForShare::Failure::kTimedOut},
    {"ChunkedBodyIsDecoded", HttpReply::Chunked("{\"State\":1,\"Nickname\":\"Ina\"}", 7), true,
     "{\"State\":1,\"Nickname\":\"Ina\"}", HTTPForShare::Failure::kNone},
    {"BrokenChunkSize",
     HttpReply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\nzz\r\n"),
     true, "abcd", HTTPForShare::Failure::kBadBody},
    {"ChunkedCutShort",
     HttpReply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n4\r\nef"),
     true, "abcdef", HTTPForShare::Failure::kBadBody},
    {"AnnouncedBodyCutShort", HttpReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"),
     true, "abc", HTTPForShare::Failure::kBadBody},
};

class BlockingHostile : public Blocking, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(BlockingHostile, EndsWithinTheLimits) {
  const HostileCase& c = GetParam();
  HTTPForShare::Limits limits;
  // Short enough to keep the silent case quick; the other limits stay at their defaults.
  limits.deadline = std::chrono::milliseconds(400);
  http_.SetLimits(limits);
  server_.Handle("GET", "/h", c.reply);
  EXPECT_EQ(Fetch("/h"), c.stream ? c.body : "(none)");
  EXPECT_EQ(http_.GetFailure(), c.failure);
  if (c.failure != HTTPForShare::Failure::kNone) {
    EXPECT_NE(http_.GetFailureText(), "") << "the user is told";
  }
  // The partial text reads like a complete body, so a caller has to look at the stream's error to
  // tell them apart.
  if (c.stream && c.failure != HTTPForShare::Failure::kNone) {
    EXPECT_EQ(last_error_, wxSTREAM_READ_ERROR) << "a broken body is an error, not its end";
  }
}

INSTANTIATE_TEST_SUITE_P(All, BlockingHostile, ::testing::ValuesIn(kHostile),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Blocking, ABodyWithoutLengthStopsAtTheLimitInBoundedMemory) {
  // 256 MiB to the close.
  server_.Handle("GET", "/big", ToTheClose("HTTP/1.0 200 OK\r\n\r\n", 4096));
  // The peak belongs to the whole process, so one left by an earlier test could hide the growth
  // measured here.
  VQ::Test::ResetPeakResident();
  const long before = VQ::Test::PeakResidentKiB();
  const std::string body = Fetch("/big");
  const long grown = VQ::Test::PeakResidentKiB() - before;
  // The body is cut at exactly the limit: what was read up to there is still delivered, and the
  // error follows.
  EXPECT_EQ(body.size(), http_.GetLimits().body_bytes);
  EXPECT_EQ(last_error_, wxSTREAM_READ_ERROR);
  EXPECT_EQ(http_.GetFailure(), HTTPForShare::Failure::kBodyTooLarge);
  // The limit's MiB and read buffers; the whole body would be 256 MiB.
  EXPECT_LT(grown, 32 * 1024) << "KiB";
}

TEST_F(Blocking, AReplyTooLongIsNoReplyText) {
  server_.Handle("GET", "/big", ToTheClose("HTTP/1.0 200 OK\r\n\r\n", 64));
  // The output must stay as it was on failure, so that a cut reply is never taken for a complete
  // one.
  wxString text = "kept";
  int error = 0;
  EXPECT_FALSE(FetchReplyText(http_, "/big", text, error));
  EXPECT_EQ(text, "kept");
  EXPECT_NE(error, static_cast<int>(wxPROTO_NOERR));
}

TEST_F(Blocking, TheDeadlineCoversTheWholeExchange) {
  // Header lines without end, each read answered at once and every size limit lifted: only
  // the deadline ends it.
  server_.Handle("GET", "/drip", HttpReply::EndlessHeaders());
  HTTPForShare::Limits limits;
  limits.deadline = std::chrono::milliseconds(150);
  // A million lines and 1 GiB of head are set so high that the 150 ms run out first.
  limits.header_lines = 1000000;
  limits.head_bytes = 1u << 30;
  http_.SetLimits(limits);
  EXPECT_EQ(Fetch("/drip"), "(none)");
  EXPECT_EQ(http_.GetFailure(), HTTPForShare::Failure::kTimedOut);
}

}  // namespace
