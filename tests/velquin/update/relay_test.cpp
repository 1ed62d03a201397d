// The asynchronous form POST on real sockets against the loopback server: the request as it
// arrives, one event per reply however it is written, one failure for every exchange that
// does not end in a reply, and nothing when the relay or its owner goes away first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/gui.h"
#include "support/loopback_http.h"
#include "velquin/events/panel_events.h"
#include "velquin/http/pano_share.h"
#include "velquin/update/http_callback_relay.h"

namespace {

using VQ::Test::HttpReply;
using VQ::Test::HttpRequest;
using VQ::Test::LoopbackHttpServer;
using VQ::Test::PumpUntil;

// Stores each response event as one entry in three parallel vectors, so their sizes count the
// events and a second event for one exchange shows up as an extra element.
class Owner : public wxEvtHandler {
 public:
  Owner() {
    Bind(vqEVT_HTTP_PROTO_RESPONSE, [this](vqHttpProtoResponseEvent& e) {
      texts.push_back(e.Text.utf8_string());
      codes.push_back(e.Code);
      ids.push_back(e.GetId());
    });
  }
  std::vector<std::string> texts;
  std::vector<int> codes, ids;
};

constexpr char kPath[] = "/ForSoftware/checkUpdate.aspx";
constexpr char kBody[] = "Version=10.03.5436&ProductName=Velquin&SystemInfo=windows";

class Relay : public ::testing::Test {
 protected:
  // Fills in the whole request before Start(), then hands the relay to the caller. Dropping the
  // returned pointer destroys the relay, which is how the tests below cut an exchange short.
  std::unique_ptr<vqHttpCallbackRelay> Start(int port, wxEvtHandler* owner,
                                             const char* path = kPath) {
    auto relay = std::make_unique<vqHttpCallbackRelay>(owner);
    relay->Host = "127.0.0.1";
    relay->Port = port;
    relay->Path = path;
    relay->Method = "POST";
    relay->Body = kBody;
    relay->Start();
    return relay;
  }
  // Lets queued events and socket notifications run for a while after an exchange ended, so
  // that a stray event would show.
  void Settle() {
    // The condition counts its own evaluations and turns true on the 21st, so the wait ends after
    // a bounded number of turns even when nothing happens.
    int spins = 0;
    PumpUntil([&] { return ++spins > 20; }, 300);
  }

  LoopbackHttpServer server_;
  Owner owner_;
};

TEST_F(Relay, TheRequestCarriesOneContentTypeTheAgentAndTheBody) {
  // The reply carries text on both sides of the braces, so the expected "SUCCESS=1" also proves
  // that whatever stands outside them is dropped.
  server_.Handle("POST", kPath, HttpReply::Html("xx{SUCCESS=1}yy"));
  auto relay = Start(server_.port(), &owner_);
  ASSERT_TRUE(PumpUntil([&] { return !owner_.texts.empty(); }, 15000));
  ASSERT_EQ(server_.RequestCount(), 1u);
  const HttpRequest r = server_.Requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, kPath);
  EXPECT_EQ(r.version, "HTTP/1.1");
  // Headers are counted by hand because a lookup by name yields one value and would not reveal a
  // second Content-Type. Case is ignored, as HTTP header names are case-insensitive.
  int content_types = 0;
  for (const auto& [name, value] : r.headers) {
    if (wxString(name).CmpNoCase("Content-Type") == 0) ++content_types;
  }
  EXPECT_EQ(content_types, 1) << r.head;
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.Header("User-Agent"), "Velquin");
  EXPECT_EQ(r.Header("Host"), "127.0.0.1");
  // The length is taken from a string, which leaves out the array's terminating zero: 57 bytes for
  // this body.
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(std::string(kBody).size()));
  EXPECT_EQ(r.body, kBody);
  EXPECT_TRUE(r.whole);

  EXPECT_EQ(owner_.texts, (std::vector<std::string>{"SUCCESS=1"})) << "without the braces";
  EXPECT_EQ(owner_.codes, (std::vector<int>{0}));
  EXPECT_EQ(owner_.ids, (std::vector<int>{0}));
  EXPECT_TRUE(relay->IsAnswered());
  Settle();
  EXPECT_EQ(owner_.texts.size(), 1u);
}

TEST_F(Relay, AReplyInPiecesGivesOneEventWithTheWhole) {
  struct Case {
    const char* name;
    HttpReply reply;
  };
  HttpReply in_body = HttpReply::Html("{SUCCESS=0\nRURL=a\nRInfo=b\nRVer=7.2}");
  // The second piece starts twelve characters before the end, at "=b", so the closing brace is
  // still missing when the first piece is read.
  in_body.split_at = in_body.text.size() - 12;
  in_body.split_pause_ms = 150;
  HttpReply in_head = HttpReply::Html("{SUCCESS=0\nRURL=a\nRInfo=b\nRVer=7.2}");
  in_head.split_at = 20;
  in_head.split_pause_ms = 150;
  // Without a length the reply runs to the close.
  HttpReply to_close = HttpReply::Raw("HTTP/1.1 200 OK\r\n\r\n{SUCCESS=0\nRURL=a\nRInfo=b\nRVer=7.2}");
  // The status line and the blank line take 19 bytes, so the first piece ends after "{SUCCESS=0"
  // and its newline, in the middle of the braces.
  to_close.split_at = 30;
  const Case cases[] = {{"split in the body", in_body},
                        {"split in the head", in_head},
                        {"no length, split", to_close}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh owner for each case keeps the event count at one. It is declared before the relay
    // and therefore outlives it.
    Owner owner;
    server_.Handle("POST", kPath, c.reply);
    auto relay = Start(server_.port(), &owner);
    ASSERT_TRUE(PumpUntil([&] { return !owner.texts.empty(); }, 15000));
    Settle();
    EXPECT_EQ(owner.texts, (std::vector<std::string>{"SUCCESS=0\nRURL=a\nRInfo=b\nRVer=7.2"}));
  }
}

TEST_F(Relay, NoReplyEndsInOneFailureWithinTheDeadline) {
  struct Case {
    const char* name;
    int port;
    const char* path;
  };
  VQ::Test::RefusedPort refused;
  HttpReply drop = HttpReply::Html("{SUCCESS=1}");
  drop.close_after_body_bytes = 0;
  server_.Handle("POST", "/drop", drop);
  HttpReply silent = HttpReply::Html("{SUCCESS=1}");
  silent.silent = true;
  server_.Handle("POST", "/silent", silent);
  VQ::Test::SilentPort unread;
  const Case cases[] = {{"refused", refused.port(), kPath},
                        {"closed without an answer", server_.port(), "/drop"},
                        {"request read, never answered", server_.port(), "/silent"},
                        {"connected, never read", unread.port(), kPath}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owner owner;
    // Set up by hand instead of through the fixture's Start(), because TimeoutMs has to be in
    // place before the relay starts.
    auto relay = std::make_unique<vqHttpCallbackRelay>(&owner);
    relay->Host = "127.0.0.1";
    relay->Port = c.port;
    relay->Path = c.path;
    relay->Body = kBody;
    // Short against the 15000 given to the wait below, so the two cases in which the peer stays
    // silent end through the relay's own timeout.
    relay->TimeoutMs = 400;
    relay->Start();
    ASSERT_TRUE(PumpUntil([&] { return !owner.codes.empty(); }, 15000));
    Settle();
    // Comparing whole vectors checks the count together with the value: exactly one kNoReply, with
    // an empty text.
    EXPECT_EQ(owner.codes, (std::vector<int>{vqHttpCallbackRelay::kNoReply}));
    EXPECT_EQ(owner.texts, (std::vector<std::string>{""}));
    EXPECT_TRUE(relay->IsAnswered());
  }
}

TEST_F(Relay, GoneOrDetachedBeforeTheReplyNothingArrives) {
  server_.Handle("POST", kPath, HttpReply::Html("{SUCCESS=1}"));
  // Destroyed before the connection completes.
  Start(server_.port(), &owner_).reset();
  // Destroyed right after the connection, while the send may still run.
  auto sending = Start(server_.port(), &owner_);
  // Either state will do, because a short send may be finished between two looks and IsSending()
  // alone could be missed.
  ASSERT_TRUE(PumpUntil([&] { return sending->IsSending() || sending->IsRequested(); }, 15000));
  sending.reset();
  // Detached before the reply, then destroyed after it came.
  HttpReply slow = HttpReply::Html("{SUCCESS=1}");
  // Five bytes are just "HTTP/", so the relay has no complete status line until the rest follows
  // after the pause.
  slow.split_at = 5;
  slow.split_pause_ms = 300;
  server_.Handle("POST", "/late", slow);
  auto late = Start(server_.port(), &owner_, "/late");
  late->SetOwner(nullptr);
  // Without an owner the exchange still runs to its end; IsAnswered() is the only sign of it, as
  // no event is sent.
  ASSERT_TRUE(PumpUntil([&] { return late->IsAnswered(); }, 15000));
  late.reset();
  // Gone while the server keeps silent.
  HttpReply silent = HttpReply::Html("{SUCCESS=1}");
  silent.silent = true;
  server_.Handle("POST", "/silent", silent);
  auto quiet = Start(server_.port(), &owner_, "/silent");
  ASSERT_TRUE(PumpUntil([&] { return quiet->IsRequested(); }, 15000));
  quiet.reset();
  // All four relays were given owner_, so one check after the last is gone covers them together.
  Settle();
  EXPECT_TRUE(owner_.texts.empty());
}

}  // namespace
