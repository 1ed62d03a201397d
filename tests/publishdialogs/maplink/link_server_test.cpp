// The link server over real loopback sockets, driven by a raw client: the handshake of the
// protocol's sample, the frame forms, one message per connection, who is let in, silent and
// oversized peers, and the port search.
#include "publishdialogs/maplink/link_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "publishdialogs/maplink/page_messages.h"
#include "support/wait.h"
#include "support/websocket_client.h"

namespace {

namespace ML = VQ::MapLink;
using namespace std::chrono_literals;

using VQ::Test::RawClient;
using VQ::Test::kWebSocketSampleAccept;
using VQ::Test::kWebSocketSampleKey;

// Builds the opening request for a token. Each header argument carries its own line ending, so a
// case can leave a header out with an empty string or slip several lines in through origin_line.
std::string Request(const std::string& token, const std::string& key_line,
                    const std::string& origin_line = "Origin: null\r\n") {
  return VQ::Test::WebSocketRequest(token, key_line, origin_line);
}
std::string KeyLine() { return VQ::Test::WebSocketKeyLine(); }
// Builds one frame. The defaults are what a browser sends for text: masked, opcode 1. Opcode 2 is
// binary and 8 is close.
std::string Frame(const std::string& payload, bool masked = true, int opcode = 1) {
  return VQ::Test::WebSocketFrame(payload, masked, opcode);
}

// A server on its thread, applying the messages as the map dialog does and keeping the events.
class Running {
 public:
  // The zoom is set before the thread starts, as the handler shares state_ from then on. Serve
  // runs until Stop, and its handler works on the server's thread, so the handler and the getters
  // take the same mutex. A message is kept even if it yields no event.
  explicit Running(const ML::MapLinkServer::Options& options = {}) : server_(options) {
    state_.zoomLevel = 5;
    thread_ = std::thread([this] {
      server_.Serve([this](const std::string& message) {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(message);
        if (auto event = ML::ApplyPageMessage(state_, message)) events_.push_back(std::move(event));
      });
      // Set once Serve has returned; it is atomic because the test reads it from another thread
      // without the mutex.
      ended_ = true;
    });
  }
  // The thread must be joined before the members it uses are destroyed, and destroying a joinable
  // std::thread would end the program.
  ~Running() { Stop(); }
  // Returns only when the serving thread has finished. It may be called again, as the destructor
  // does after a test has stopped the server; the joinable check skips the second join.
  void Stop() {
    server_.Stop();
    if (thread_.joinable()) thread_.join();
  }
  ML::MapLinkServer& server() { return server_; }
  bool ended() const { return ended_; }
  std::vector<std::string> messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  std::size_t event_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
  }
  // The state and the events, once the server has dealt with `connections` connections.
  bool WaitServed(std::size_t connections) {
    return VQ::Test::WaitFor([&] { return served_by(connections); }, 15000);
  }
  ML::MapPageState state() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
  }
  // The reference outlives the lock, which holds because events are only ever added and each one
  // sits behind its own pointer: growth of the vector does not move it. An index past the end
  // throws.
  const vqMapPageEvent& event(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return *events_.at(i);
  }

 private:
  bool served_by(std::size_t connections) {
    // A connection is done when the next accept wait has begun: a probe connection is
    // accepted only then.
    return server_.accepted() >= connections;
  }
  ML::MapLinkServer server_;
  std::mutex mutex_;
  ML::MapPageState state_;
  std::vector<std::string> messages_;
  std::vector<std::unique_ptr<vqMapPageEvent>> events_;
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

// Runs one client conversation and returns what the server answered; the server has closed
// the connection by then.
std::string Converse(Running& run, const std::string& bytes, bool* closed) {
  RawClient client(run.server().port());
  // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(client.connected());
  EXPECT_TRUE(client.Send(bytes));
  return client.ReadUntilClosed(closed);
}

// One client conversation and its expected outcome. The request is a plain function pointer, so
// the lambdas in the table cannot capture; the token comes as an argument because it is known only
// once the server exists. The name becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores.
struct ProtocolCase {
  const char* name;
  std::string (*request)(const std::string& token);
  bool accepted;             // the 101 reply with the sample's accept value came
  const char* message;       // the one message handed on; null: none
};

// The accept value is derived from the client's key alone, so with the sample key the whole reply
// is fixed and can be compared byte for byte.
const std::string kReply = std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                       "Connection: Upgrade\r\nSec-WebSocket-Accept: ") +
                           kWebSocketSampleAccept + "\r\n\r\n";

// A position message of exactly 200 bytes. Payloads above 125 bytes need the 16-bit length form,
// and the text is long enough for the four-byte mask key to repeat. The filler stands after a
// comma, apart from the two coordinates, which must still be read.
std::string Padded200() {
  std::string p = "pos:lng=12.345678,lat=-45.5,";
  p.resize(200, 'x');
  return p;
}

const ProtocolCase kProtocol[] = {
    {"SampleHandshakeAndMaskedZoom",
     [](const std::string& t) { return Request(t, KeyLine()) + Frame("zoom:12"); }, true,
     "zoom:12"},
    {"KeyWithTrailingBlanks",
     [](const std::string& t) {
       // The blanks must be dropped before the accept value is computed, or the reply would differ
       // from the sample's.
       return Request(t, "Sec-WebSocket-Key: " + std::string(kWebSocketSampleKey) + "   \r\n") +
              Frame("zoom:3");
     },
     true, "zoom:3"},
    {"KeyWithoutBlankAfterTheColon",
     [](const std::string& t) {
       return Request(t, "Sec-WebSocket-Key:" + std::string(kWebSocketSampleKey) + "\r\n") +
              Frame("zoom:4");
     },
     true, "zoom:4"},
    {"KeyAfterTheOrigin",
     [](const std::string& t) {
       return "GET /?token=" + t + " HTTP/1.1\r\nOrigin: file://\r\n" + KeyLine() + "\r\n" +
              Frame("maptype:roadmap");
     },
     true, "maptype:roadmap"},
    {"LowerCaseKeyHeaderIsNoKey",
     [](const std::string& t) {
       return Request(t, "sec-websocket-key: " + std::string(kWebSocketSampleKey) + "\r\n") +
              Frame("zoom:12");
     },
     false, nullptr},
    {"UnmaskedFrameIsNoMessage",
     [](const std::string& t) { return Request(t, KeyLine()) + Frame("zoom:12", false); }, true,
     nullptr},
    {"SixteenBitLengthAndRepeatingKey",
     [](const std::string& t) { return Request(t, KeyLine()) + Frame(Padded200()); }, true,
     "<padded 200>"},
    {"BinaryFrameIsIgnored",
     [](const std::string& t) { return Request(t, KeyLine()) + Frame("zoom:12", true, 2); },
     true, nullptr},
    {"CloseFrameIsIgnored",
     [](const std::string& t) { return Request(t, KeyLine()) + Frame("zoom:12", true, 8); },
     true, nullptr},
    {"OversizedFrameRefused",
     [](const std::string& t) { return Request(t, KeyLine()) + Frame(std::string(5000, 'z')); },
     true, nullptr},
    {"LargestFrameTaken",
     [](const std::string& t) {
       // "zoom:8" is 6 characters, so the blanks bring the payload to exactly 4096 bytes, the
       // largest size taken. They must not spoil the number: the zoom still reads as 8.
       return Request(t, KeyLine()) + Frame("zoom:8" + std::string(4096 - 6, ' '));
     },
     true, "<4096>"},
    {"HugeDeclaredLengthRefusedBeforeItComes",
     [](const std::string& t) {
       // 2^40 bytes announced, none sent: the server must not wait for or allocate them.
       std::string f = "\x81\xFF";
       // 0x81 is a final text frame, and 0xFF is the mask bit with 127, which announces an
       // eight-byte length. That length is big-endian, so the 1 in the third byte stands for 256^5
       // = 2^40.
       const char length[8] = {0, 0, 1, 0, 0, 0, 0, 0};
       // The size is given explicitly because the length begins with zero bytes, at which a C
       // string would end. The last four bytes are the mask key.
       return Request(t, KeyLine()) + f + std::string(length, 8) + "\x01\x02\x03\x04";
     },
     true, nullptr},
    {"TwoMessagesOnOneConnectionOnlyTheFirst",
     [](const std::string& t) {
       // Both frames are valid and arrive together, so the second is dropped only because a
       // connection carries one message.
       return Request(t, KeyLine()) + Frame("zoom:6") + Frame("zoom:9");
     },
     true, "zoom:6"},
    {"WrongToken",
     [](const std::string& t) { return Request(t + "0", KeyLine()) + Frame("zoom:12"); }, false,
     nullptr},
    {"NoToken",
     [](const std::string&) {
       return std::string("GET / HTTP/1.1\r\n") + KeyLine() + "Origin: null\r\n\r\n" +
              Frame("zoom:12");
     },
     false, nullptr},
    {"ForeignOrigin",
     [](const std::string& t) {
       return Request(t, KeyLine(), "Origin: http://tracker.example\r\n") + Frame("zoom:12");
     },
     false, nullptr},
    {"ForeignOriginBesideALocalOne",
     [](const std::string& t) {
       // The first origin alone would be let in. The second must refuse the connection although
       // its header name is in lower case, so every origin line counts and not just the first.
       return Request(t, KeyLine(), "Origin: null\r\norigin: http://tracker.example\r\n") +
              Frame("zoom:12");
     },
     false, nullptr},
    {"NoOrigin",
     [](const std::string& t) { return Request(t, KeyLine(), "") + Frame("zoom:12"); }, false,
     nullptr},
    {"TooManyHeaderLines",
     [](const std::string& t) {
       std::string many;
       // The filler lines are well formed and the rest of the request is valid, so their number
       // alone causes the refusal.
       for (int i = 0; i < 80; ++i) many += "X-Filler: " + std::to_string(i) + "\r\n";
       return Request(t, KeyLine(), "Origin: null\r\n" + many) + Frame("zoom:12");
     },
     false, nullptr},
    {"HeaderLineTooLong",
     [](const std::string& t) {
       return Request(t, KeyLine(), "Origin: null\r\nX-Long: " + std::string(1100, 'a') + "\r\n") +
              Frame("zoom:12");
     },
     false, nullptr},
    {"NotANumberIsNoCentre",
     [](const std::string& t) { return Request(t, KeyLine()) + Frame("pos:lng=nan,lat=95"); },
     true, "pos:lng=nan,lat=95"},
};

class LinkProtocol : public ::testing::TestWithParam<ProtocolCase> {};

// Runs one table row against a server of its own and checks the reply, the closing and what was
// handed on. A refused handshake gets no bytes at all, not even an HTTP error; an accepted one
// gets its reply even if the frame after it is then ignored.
TEST_P(LinkProtocol, AnswersAndHandsOn) {
  const ProtocolCase& c = GetParam();
  Running run;
  bool closed = false;
  const std::string reply = Converse(run, c.request(run.server().token()), &closed);
  EXPECT_TRUE(closed) << "the server closes every connection";
  if (c.accepted) {
    EXPECT_EQ(reply, kReply) << "nothing but the handshake reply is ever sent";
  } else {
    EXPECT_EQ(reply, "") << "refused without an answer";
  }
  // Handled by the time the connection was closed.
  const std::vector<std::string> messages = run.messages();
  if (!c.message) {
    // front() is evaluated only when the expectation fails, that is, when there is a message to
    // show.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(run.event_count(), 0u);
    return;
  }
  ASSERT_EQ(messages.size(), 1u);
  const std::string want = c.message;
  // The texts in angle brackets are marks for payloads too long for the table; they select the
  // checks made here and are never sent.
  if (want == "<padded 200>") {
    EXPECT_EQ(messages[0], Padded200());
    EXPECT_DOUBLE_EQ(run.state().longitude, 12.345678);
    EXPECT_DOUBLE_EQ(run.state().latitude, -45.5);
  } else if (want == "<4096>") {
    EXPECT_EQ(messages[0].size(), 4096u);
    EXPECT_EQ(run.state().zoomLevel, 8);
  } else {
    EXPECT_EQ(messages[0], want);
  }
  // Each message handed on gives one event, even the position whose values are no usable centre.
  ASSERT_EQ(run.event_count(), 1u);
  EXPECT_EQ(run.event(0).GetEventType(), vqEVT_MAP_STATE_CHANGED);
}

INSTANTIATE_TEST_SUITE_P(All, LinkProtocol, ::testing::ValuesIn(kProtocol),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LinkServer, MaskedZoomSetsTheZoomAndPostsOneStateEvent) {
  Running run;
  bool closed = false;
  Converse(run, Request(run.server().token(), KeyLine()) + Frame("zoom:12"), &closed);
  ASSERT_EQ(run.event_count(), 1u);
  // -1 stands for a missing zoom, so an event without one fails the check instead of reading an
  // empty optional. The state began at 5, so 12 can only come from the message.
  EXPECT_EQ(run.event(0).zoomLevel.value_or(-1), 12);
  EXPECT_EQ(run.state().zoomLevel, 12);
  // A second page message needs a connection of its own.
  Converse(run, Request(run.server().token(), KeyLine()) + Frame("pos:lat=10"), &closed);
  ASSERT_EQ(run.event_count(), 2u);
  EXPECT_EQ(run.event(1).latitude.value_or(0), 10);
  // An event carries only what its message named: a latitude alone leaves the longitude empty
  // instead of 0.
  EXPECT_FALSE(run.event(1).longitude);
}

TEST(LinkServer, ASilentPeerIsDroppedAfterTheReadTimeout) {
  Running run;  // 2 s per read
  RawClient silent(run.server().port());
  ASSERT_TRUE(silent.connected());
  // The silent peer must be accepted before the page connects; otherwise the page could be served
  // first and the test would prove nothing.
  ASSERT_TRUE(run.WaitServed(1));
  // The page's next message waits behind the silent peer, then gets through.
  RawClient page(run.server().port());
  ASSERT_TRUE(page.Send(Request(run.server().token(), KeyLine()) + Frame("zoom:2")));
  bool closed = false;
  // The wait is much longer than the read timeout, since the page is answered only after the
  // silent peer is dropped.
  EXPECT_EQ(page.ReadUntilClosed(&closed, 15000), kReply);
  EXPECT_TRUE(closed);
  ASSERT_EQ(run.messages().size(), 1u);
  bool silent_closed = false;
  EXPECT_EQ(silent.ReadUntilClosed(&silent_closed, 1000), "");
  EXPECT_TRUE(silent_closed) << "the silent peer was dropped";
}

TEST(LinkServer, APeerWithoutItsRequestLineCannotHoldThePageBack) {
  // Reads may wait a minute; the request line has its own second.
  ML::MapLinkServer::Options options;
  // Both general limits are raised to a minute, so a page answered within the 10 seconds below can
  // only be due to the shorter limit on the request line.
  options.read_timeout = std::chrono::minutes(1);
  options.connection_budget = std::chrono::minutes(1);
  // One holder sends nothing and the other stops in the middle of the line: a few bytes must not
  // win it more time.
  for (const char* held : {"", "GET /?tok"}) {
    SCOPED_TRACE(std::string("holder sent \"") + held + "\"");
    Running run(options);
    RawClient holder(run.server().port());
    ASSERT_TRUE(holder.connected());
    ASSERT_TRUE(holder.Send(held));
    ASSERT_TRUE(run.WaitServed(1));
    RawClient page(run.server().port());
    ASSERT_TRUE(page.Send(Request(run.server().token(), KeyLine()) + Frame("zoom:2")));
    bool closed = false;
    EXPECT_EQ(page.ReadUntilClosed(&closed, 10000), kReply);
    EXPECT_TRUE(closed);
    EXPECT_EQ(run.messages(), std::vector<std::string>{"zoom:2"});
    bool holder_closed = false;
    EXPECT_EQ(holder.ReadUntilClosed(&holder_closed, 1000), "");
    EXPECT_TRUE(holder_closed) << "the holder was dropped";
  }
}

TEST(LinkServer, StopDoesNotWaitForASilentPeer) {
  ML::MapLinkServer::Options options;
  // With ten minutes allowed per read and per connection, no timeout can end the wait, so only
  // Stop itself can interrupt the read.
  options.read_timeout = std::chrono::minutes(10);
  options.connection_budget = std::chrono::minutes(10);
  Running run(options);
  RawClient silent(run.server().port());
  ASSERT_TRUE(silent.connected());
  ASSERT_TRUE(silent.Send("GET /?tok"));
  ASSERT_TRUE(run.WaitServed(1));
  std::atomic<bool> stopped{false};
  // Stop runs on a thread of its own so that a hang shows as a failed check after 5 seconds
  // instead of blocking the test. The flag is set only after the serving thread has been joined.
  std::thread stopper([&] {
    run.Stop();
    stopped = true;
  });
  const bool in_time = VQ::Test::WaitFor([&] { return stopped.load(); }, 5000);
  // Should Stop be waiting after all, the peer going away lets it finish.
  if (!in_time) silent.Close();
  // The thread refers to run and stopped, so it must end before they go out of scope.
  stopper.join();
  EXPECT_TRUE(in_time) << "Stop waited for the silent peer";
  EXPECT_TRUE(run.ended());
}

TEST(LinkServer, ATokenIsNewForEveryServer) {
  // Both servers are alive at once, so the second finds the first one's port taken and must move
  // on. The port is checked with "at least" 4567 because that one may itself be busy.
  ML::MapLinkServer a, b;
  EXPECT_EQ(a.token().size(), 32u);
  EXPECT_EQ(a.token().find_first_not_of("0123456789abcdef"), std::string::npos) << a.token();
  EXPECT_NE(a.token(), b.token());
  EXPECT_NE(a.port(), b.port()) << "the second listens on another port";
  EXPECT_GE(a.port(), 4567);
}

TEST(LinkServer, ABusyPortIsSkipped) {
  // A port the kernel chose is busy; the server starting there listens on a later one.
  const int blocker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(blocker, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  // The port in the zeroed address is 0, which lets the kernel pick a free one; getsockname below
  // reads back which it was.
  ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(blocker, 1), 0);
  socklen_t length = sizeof a;
  ASSERT_EQ(::getsockname(blocker, reinterpret_cast<sockaddr*>(&a), &length), 0);
  const std::uint16_t busy = ntohs(a.sin_port);
  // There is no port after 65535 for the search to move on to.
  if (busy == 65535) {
    ::close(blocker);
    GTEST_SKIP() << "the kernel chose the last port";
  }
  ML::MapLinkServer::Options options;
  options.first_port = busy;
  {
    ML::MapLinkServer server(options);
    EXPECT_GT(server.port(), busy);
    // Normally the very next one; another program may hold that too.
    EXPECT_LE(server.port(), busy + 16);
  }
  ::close(blocker);
}

TEST(LinkServer, ListensOnTheLoopbackOnly) {
  ML::MapLinkServer server;
  // The kernel's table of TCP sockets: "local_address rem_address st", addresses in hex.
  std::ifstream table("/proc/net/tcp");
  ASSERT_TRUE(table) << "no /proc/net/tcp";
  // Room for the four upper-case hex digits the kernel's table uses for a port, and the closing
  // zero.
  char port_hex[8];
  std::snprintf(port_hex, sizeof port_hex, "%04X", server.port());
  std::string line, listener;
  // Skips the table's heading line.
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    // State 0A is a listening socket, and the last four characters of the local address are its
    // port. Connections on the same port have other states and are passed over.
    if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == port_hex) {
      listener = local;
    }
  }
  EXPECT_EQ(listener, std::string("0100007F:") + port_hex);
}

}  // namespace
