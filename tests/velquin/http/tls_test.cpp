// The services over TLS against loopback TLS servers whose certificates the tests make: the
// share upload (with its key in the path) and the blocking paths on a server the client
// trusts; a server it does not trust refused before a byte of the request goes out, with a
// message that says why.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net_harness.h"
#include "support/gui.h"
#include "support/loopback_http.h"
#include "support/temp_dir.h"
#include "support/tls_identity.h"
#include "velquin/http/plazo_upload_protocol.h"
#include "velquin/http/tavelle_upload_protocol.h"

namespace {

using VQ::Test::HttpReply;
using VQ::Test::HttpRequest;
using VQ::Test::LoopbackHttpServer;
using VQ::Test::PumpUntil;
using VQ::Test::TlsIdentity;
using VQ::Test::Net::ExchangeSteps;
using VQ::Test::Net::RunExchange;
using VQ::Test::Net::ServiceSettings;
using VQ::Test::Net::TrustOnly;
using VQ::Test::Net::WritePatternFile;

// Unlike a bare success message, this reply also names a share address, which the blocking upload
// has to hand back.
constexpr char kDone[] = R"({"resultCode":12288,"resultMessage":"done","sharePanoUrl":"u"})";
// Compared in full for both services, so they must word the refusal alike.
constexpr char kUntrusted[] =
    "The server 127.0.0.1 could not be verified: its certificate is not trusted. Nothing was "
    "sent.";

// One TLS server plays both services, and by default the client trusts just its certificate.
class OverTls : public ::testing::Test {
 protected:
  // Both initialisers read identity_, which works because it is declared before server_ and
  // trust_.
  OverTls() : server_(identity_), trust_(identity_.certificate_file()) {
    // Bare host names: TLS is what the settings mean.
    settings_->ShareHost = "127.0.0.1";
    settings_->SharePort = server_.port();
    settings_->MakerShareHost = "127.0.0.1";
    settings_->MakerSharePort = server_.port();
    server_.Handle("POST", "/vq/upload/*", HttpReply::Json(kDone));
    VQ::Test::Services::ServeMaker(server_, {{"ina", {"pw", "Ina"}}}, R"({"State":1})");
  }

  std::shared_ptr<ShareHeader> Describe(VQUploadProtocol& protocol) {
    auto header = std::make_shared<ShareHeader>();
    header->UserName = "u1";
    header->Password = "secret-key";
    header->FilePath = wxString::FromUTF8(dir_.file("share.jpg"));
    // A TLS record holds at most 16384 bytes, so these 300000 need at least 19 and the upload
    // cannot go out in one.
    WritePatternFile(dir_.file("share.jpg"), 300000);
    // The header is shared with the protocol and gives it the user, the key and the file for the
    // request.
    protocol.SetShareHeader(header);
    return header;
  }

  // The share flow's connect on the protocol's connection: the events it brings.
  VQ::Test::Net::SocketLog& Connect(PlazoUploadProtocol& protocol) {
    Describe(protocol);
    // Attached before connecting, so that the first event cannot be missed.
    protocol.GetConnection().SetEventHandler(log_, 7);
    EXPECT_TRUE(protocol.Connect());
    // Waits for an event of any kind, success or loss, and leaves the judgement to the test.
    EXPECT_TRUE(PumpUntil([&] { return !log_.kinds.empty(); }, 20000));
    // Detached before returning, so the log keeps just what the connect attempt brought.
    protocol.GetConnection().ClearEventHandler();
    return log_;
  }

  ServiceSettings settings_;
  VQ::Test::TempDir dir_;
  TlsIdentity identity_;
  LoopbackHttpServer server_;
  TrustOnly trust_;
  VQ::Test::Net::SocketLog log_;
};

TEST_F(OverTls, TheShareUploadGoesOverTls) {
  PlazoUploadProtocol protocol;
  Describe(protocol);
  ExchangeSteps steps;
  // The steps follow the order of a share: connect, name the file once connected, then send.
  steps.connect = [&] { return protocol.Connect(); };
  steps.on_connected = [&] { protocol.SetUploadFile(protocol.GetShareHeader()->FilePath); };
  steps.send = [&](PostJob* sink) { return protocol.SendUploadRequest(sink); };
  const auto exchange = RunExchange(protocol.GetConnection(), steps);
  EXPECT_TRUE(exchange.sent);
  ASSERT_TRUE(exchange.complete);
  EXPECT_TRUE(protocol.GetConnection().IsTls());
  // The order matters: the headers are parsed first, and the body only if that succeeded.
  EXPECT_TRUE(protocol.GetConnection().ParseResponseHeaders() && protocol.ParseUploadResponse());
  EXPECT_EQ(protocol.GetMessage(), "done");
  protocol.Disconnect();
  ASSERT_EQ(server_.RequestCount(), 1u);
  const HttpRequest r = server_.Requests()[0];
  // The key is part of the path, so it would be readable on a plain connection.
  EXPECT_EQ(r.method + " " + r.target, "POST /vq/upload/u1/secret-key/");
  EXPECT_TRUE(r.whole);
  EXPECT_EQ(server_.FailedHandshakes(), 0u);
}

TEST_F(OverTls, TheBlockingUploadAndTheMakersLoginGoOverTls) {
  PlazoUploadProtocol partner;
  Describe(partner);
  wxString url;
  EXPECT_TRUE(partner.UploadFile(wxString::FromUTF8(dir_.file("share.jpg")), url));
  // The address comes from the reply's sharePanoUrl and is returned through the second argument.
  EXPECT_EQ(url, "u");

  TavelleUploadProtocol maker;
  wxString nickname;
  EXPECT_TRUE(maker.Login("ina", "pw", nickname));
  EXPECT_EQ(nickname, "Ina");
  ASSERT_EQ(server_.RequestCount(), 2u);
  // Index 1, because the partner's upload was the first request to this server.
  const HttpRequest login = server_.Requests()[1];
  EXPECT_EQ(login.method + " " + login.target, "POST /handler/upload.ashx");
  EXPECT_EQ(login.FormValue("password"), "pw");
  EXPECT_EQ(server_.FailedHandshakes(), 0u);
}

TEST_F(OverTls, AServerWhoseCertificateIsNotTrustedGetsNothing) {
  const TlsIdentity other;
  // Overrides the fixture's trust for this test. The server still shows its own identity, which
  // the client now has no reason to accept.
  TrustOnly only_other(other.certificate_file());

  PlazoUploadProtocol partner;
  const auto& events = Connect(partner);
  EXPECT_TRUE(events.Saw(wxSOCKET_LOST));
  // A failed verification is reported as a lost connection with no connected event before it, so a
  // caller that sends on connect does not start.
  EXPECT_FALSE(events.Saw(wxSOCKET_CONNECTION));
  EXPECT_EQ(partner.GetConnection().GetFailureText(), kUntrusted);

  TavelleUploadProtocol maker;
  wxString nickname;
  EXPECT_FALSE(maker.Login("ina", "pw", nickname));
  // The blocking path gives its reason through GetMessage, where the event-driven one keeps it on
  // the connection.
  EXPECT_EQ(maker.GetMessage(), kUntrusted);

  EXPECT_EQ(server_.RequestCount(), 0u);
  // One failed handshake for each service makes two. The server may count them a little later than
  // the client gives up, hence the wait.
  EXPECT_TRUE(PumpUntil([&] { return server_.FailedHandshakes() == 2; }, 10000));
}

}  // namespace
