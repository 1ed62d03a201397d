// Both hosting-service protocols against the loopback stand-ins of their services: the
// requests they build (paths, queries in key order, bodies), the codes and messages they read
// from the replies, the blocking login and upload paths, and that no secret reaches the log.
#include <gtest/gtest.h>
#include <wx/log.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net_harness.h"
#include "support/log_capture.h"
#include "support/loopback_http.h"
#include "support/temp_dir.h"
#include "velquin/http/plazo_upload_protocol.h"
#include "velquin/http/tavelle_upload_protocol.h"

namespace {

using VQ::Test::HttpReply;
using VQ::Test::HttpRequest;
using VQ::Test::LoopbackHttpServer;
using VQ::Test::Net::ExchangeSteps;
using VQ::Test::Net::RunExchange;
using VQ::Test::Net::ServiceSettings;
using VQ::Test::Net::WritePatternFile;

// Puts a recorder over the protocol under test: the percentages that the blocking uploads report
// through OnProgress are kept in order, with -1 standing for a failed upload. The asynchronous
// path hands its progress to the sink passed to SendUploadRequest.
template <class Protocol>
class Recorded : public Protocol {
 public:
  void OnProgress(int percent) override { progress.push_back(percent); }
  std::vector<int> progress;
};

// What the service stand-in saw and the protocol made of it.
template <class Protocol>
class Service : public ::testing::Test {
 protected:
  // The share flow's asynchronous upload of the protocol's share description; true when the
  // reply arrived whole and ParseUploadResponse accepted it.
  bool UploadAsync() {
    // Replaces the steps of RunExchange with the protocol's own: connect, load the file once
    // connected, then send. Describe must have been called before, because the file path is read
    // through the share header without a null check.
    ExchangeSteps steps;
    steps.connect = [this] { return protocol_.Connect(); };
    steps.on_connected = [this] { protocol_.SetUploadFile(protocol_.GetShareHeader()->FilePath); };
    steps.send = [this](PostJob* sink) { return protocol_.SendUploadRequest(sink); };
    const auto exchange = RunExchange(protocol_.GetConnection(), steps);
    EXPECT_TRUE(exchange.sent);
    EXPECT_TRUE(exchange.complete);
    PanoShare& connection = protocol_.GetConnection();
    // The body is parsed only if the status line was accepted. The verdict is taken before
    // Disconnect, and the disconnect lets a test run several uploads on the same protocol.
    const bool ok = connection.ParseResponseHeaders() && protocol_.ParseUploadResponse();
    protocol_.Disconnect();
    return ok;
  }

  HttpRequest LastRequest() {
    const std::vector<HttpRequest> requests = server_.Requests();
    EXPECT_FALSE(requests.empty());
    return requests.empty() ? HttpRequest() : requests.back();
  }

  // The protocol and the caller share the returned header, so a test can go on filling in fields
  // after this call and still find them in the request.
  std::shared_ptr<ShareHeader> Describe(const std::string& user, const std::string& key,
                                        const std::string& file) {
    auto header = std::make_shared<ShareHeader>();
    header->UserName = wxString::FromUTF8(user);
    header->Password = wxString::FromUTF8(key);
    header->FilePath = wxString::FromUTF8(file);
    protocol_.SetShareHeader(header);
    return header;
  }

  // protocol_ comes last, so it is built after the settings and the server and destroyed before
  // them. The derived fixtures fill in host and port after that, and some tests change the port
  // later still, so these tests rely on the protocol reading its settings when it connects.
  ServiceSettings settings_;
  LoopbackHttpServer server_;
  VQ::Test::TempDir dir_;
  Recorded<Protocol> protocol_;
};

class Partner : public Service<PlazoUploadProtocol> {
 protected:
  Partner() {
    settings_->ShareHost = "http://127.0.0.1";
    settings_->SharePort = server_.port();
  }
};

TEST_F(Partner, UploadIsAMultipartPostToTheUsersPath) {
  const std::string file = dir_.file("share.jpg");
  const std::string bytes = WritePatternFile(file, 50000);
  Describe("u1", "k1", file);
  server_.Handle("POST", "/vq/upload/*",
                 HttpReply::Json("{\"resultCode\":12288,\"resultMessage\":\"done\"}"));
  EXPECT_TRUE(UploadAsync());
  // 0x3000 is the 12288 of the reply: the service writes its codes in decimal, while the messages
  // show them in hexadecimal.
  EXPECT_EQ(protocol_.GetStatusCode(), 0x3000);
  EXPECT_EQ(protocol_.GetMessage(), "done");
  EXPECT_FALSE(protocol_.GetResult()) << "the partner's reply gives no share result";
  const HttpRequest r = LastRequest();
  EXPECT_EQ(r.method + " " + r.target + " " + r.version, "POST /vq/upload/u1/k1/ HTTP/1.1");
  EXPECT_EQ(r.Header("Host"), "127.0.0.1");
  EXPECT_EQ(r.Header("Connection"), "Keep-Alive");
  EXPECT_EQ(r.Header("Content-Type"),
            "multipart/form-data;boundary=----VelquineBoundaryfHUUZ1G12JL0vIXn");
  // Searches for the part from its name to the line end after the data, so the 50000 bytes must
  // stand unbroken right behind the part's blank line.
  EXPECT_NE(
      r.body.find("name=\"file\"; filename=\"share.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                  bytes + "\r\n"),
      std::string::npos);
}

struct PartnerReplyCase {
  const char* name;
  std::string reply;
  bool ok;
  int code;
  const char* message;
};

// The done code gives the service's message alone. Another code is put in front of it in
// hexadecimal: 12545 becomes 0x3101. Without a code the status is 3 with the general message; a
// code without digits also ends at 3, but its message is rebuilt in the "Code:" form.
const PartnerReplyCase kPartnerReplies[] = {
    {"Done", R"({"resultCode":12288,"resultMessage":"done"})", true, 0x3000, "done"},
    {"OtherCode", R"({"resultCode":12545,"resultMessage":"x"})", false, 0x3101,
     "Code: 0x3101\nMessage: x"},
    {"NoMessage", R"({"resultCode":7})", false, 7, "Code: 0x7\nMessage: "},
    {"NoCodeChangesNothing", R"({"resultMessage":"x"})", false, 3, "Upload : unknown error"},
    {"CodeWithoutDigits", R"({"resultCode":"abc"})", false, 3, "Code: 0x3\nMessage: "},
};

class PartnerReplies : public Partner, public ::testing::WithParamInterface<PartnerReplyCase> {};

TEST_P(PartnerReplies, CodeAndMessage) {
  const PartnerReplyCase& c = GetParam();
  const std::string file = dir_.file("share.jpg");
  WritePatternFile(file, 100);
  Describe("u", "k", file);
  server_.Handle("POST", "/vq/upload/*", HttpReply::Json(c.reply));
  EXPECT_EQ(UploadAsync(), c.ok);
  EXPECT_EQ(protocol_.GetStatusCode(), c.code);
  EXPECT_EQ(protocol_.GetMessage().utf8_string(), c.message);
}

INSTANTIATE_TEST_SUITE_P(All, PartnerReplies, ::testing::ValuesIn(kPartnerReplies),
                         [](const auto& i) { return std::string(i.param.name); });

// Id and key are encoded as single path segments. Left as they are, the slash would add a segment,
// and the question mark or hash would end the path early.
TEST_F(Partner, IdAndKeyArePathSegmentsAndControlCharactersAreRefused) {
  const std::string file = dir_.file("share.png");
  WritePatternFile(file, 100);
  Describe("a b/c", "k?#%", file);
  server_.Handle("POST", "/vq/upload/*", HttpReply::Json(R"({"resultCode":12288})"));
  EXPECT_TRUE(UploadAsync());
  EXPECT_EQ(LastRequest().target, "/vq/upload/a%20b%2Fc/k%3F%23%25/");

  // A line break in the key would end the request line and start a header of its own. Connect
  // therefore returns false before it opens a connection, as it does below when there is no share
  // header.
  Describe("u", "k\r\nX-Injected: 1", file);
  EXPECT_FALSE(protocol_.Connect());
  EXPECT_FALSE(protocol_.GetConnection().IsConnected());
  protocol_.SetShareHeader(nullptr);
  EXPECT_FALSE(protocol_.Connect());
}

// This service has no login, so Login reports success without a connection and leaves the nickname
// as it was. Callers can treat both protocols alike, but must not expect a name from this one.
TEST_F(Partner, ThereIsNoLoginExchange) {
  wxString nickname = "kept";
  EXPECT_TRUE(protocol_.Login("u", "k", nickname));
  EXPECT_EQ(nickname, "kept");
  EXPECT_FALSE(protocol_.ParseLoginResponse());
  EXPECT_EQ(protocol_.GetScriptPath(), "");
  EXPECT_EQ(protocol_.GetPort(), server_.port());
  EXPECT_EQ(server_.Connections(), 0u);
}

TEST_F(Partner, BlockingUploadAcceptsUpTo20MiB) {
  const std::string big = dir_.file("big.jpg");
  // One byte more than 20 MiB, which is 20971520. The size is checked before connecting, so the
  // server sees no connection and the one progress report is -1.
  WritePatternFile(big, 20971521);
  Describe("u", "k", big);
  wxString url;
  EXPECT_FALSE(protocol_.UploadFile(wxString::FromUTF8(big), url));
  EXPECT_EQ(protocol_.GetStatusCode(), 0x3100);
  EXPECT_EQ(protocol_.GetMessage(),
            "The file size is too big , please choose a little one , which is less than 20M");
  EXPECT_EQ(protocol_.progress, std::vector<int>{-1});
  EXPECT_EQ(server_.Connections(), 0u);

  const std::string limit = dir_.file("limit.jpg");
  const std::string bytes = WritePatternFile(limit, 20971520);
  // The slashes are escaped in the JSON, and the blocking upload must give the address back
  // without the backslashes.
  HttpReply reply = HttpReply::Json(R"({"resultCode":12288,"sharePanoUrl":"http:\/\/h\/p?a=1"})");
  // The server does not store the 20 MiB, so the body is compared below by its size and hash.
  reply.keep_body = false;
  server_.Handle("POST", "/vq/upload/*", reply);
  // Drops the -1 of the refused upload, which would otherwise be the first entry in the checks
  // below.
  protocol_.progress.clear();
  // The share header still names the big file. The one that is sent is the argument, as the hash
  // shows, while id and key come from the header.
  EXPECT_TRUE(protocol_.UploadFile(wxString::FromUTF8(limit), url));
  EXPECT_EQ(url, "http://h/p?a=1");
  const HttpRequest r = LastRequest();
  EXPECT_EQ(r.method + " " + r.target + " " + r.version, "POST /vq/upload/u/k/ HTTP/1.0");
  EXPECT_EQ(r.body_size, bytes.size());
  EXPECT_EQ(r.body_hash, VQ::Test::Fnv1a(bytes.data(), bytes.size()));
  ASSERT_FALSE(protocol_.progress.empty());
  EXPECT_EQ(protocol_.progress.front(), 5);
  // 20971520 / 131072 is exactly 160. The blocking path has its own chunk size, larger than the
  // 4096 bytes of the asynchronous one.
  EXPECT_EQ(protocol_.progress.size(), 160u) << "one report per 128 KiB chunk";
}

// An address in the reply does not make the upload a success; the code decides. Unlike the
// asynchronous path, this one keeps the general message for an unknown code and sets 0x3102 when
// the reply has none.
TEST_F(Partner, BlockingUploadIsTrueOnlyForTheDoneCode) {
  const std::string file = dir_.file("share.jpg");
  WritePatternFile(file, 1000);
  Describe("u", "k", file);
  wxString url;
  server_.Handle("POST", "/vq/upload/*",
                 HttpReply::Json(R"({"resultCode":4660,"sharePanoUrl":"http:\/\/h"})"));
  EXPECT_FALSE(protocol_.UploadFile(wxString::FromUTF8(file), url));
  EXPECT_EQ(protocol_.GetStatusCode(), 4660);
  EXPECT_EQ(protocol_.GetMessage(), "Upload : unknown error");

  // Handling the same path again replaces the earlier reply, so the second upload sees this one.
  server_.Handle("POST", "/vq/upload/*", HttpReply::Json(R"({"resultMessage":"no code"})"));
  EXPECT_FALSE(protocol_.UploadFile(wxString::FromUTF8(file), url));
  EXPECT_EQ(protocol_.GetStatusCode(), 0x3102);
}

// The key is part of the request path, so a log line that quoted the path or the whole address
// would reveal it. The refused port forces the error branch, where something does get logged.
TEST_F(Partner, AFailedBlockingUploadLogsNoSecret) {
  const std::string file = dir_.file("share.jpg");
  WritePatternFile(file, 1000);
  Describe("user-7", "secret-key-7", file);
  VQ::Test::RefusedPort refused;
  settings_->SharePort = refused.port();
  VQ::Test::LogCapture log;
  wxString url;
  EXPECT_FALSE(protocol_.UploadFile(wxString::FromUTF8(file), url));
  // wxLog can hold messages back, so they are flushed before the captured text is searched.
  // Without this, the search for the key could pass simply because its line had not arrived yet.
  wxLog::FlushActive();
  EXPECT_TRUE(log.Contains("Upload File Error:3"));
  EXPECT_EQ(log.AllText().find("secret-key-7"), std::string::npos);
  EXPECT_EQ(protocol_.progress, std::vector<int>{-1});
}

// The same fixture for the other service, which has its own pair of host and port settings.
class Maker : public Service<TavelleUploadProtocol> {
 protected:
  Maker() {
    settings_->MakerShareHost = "http://127.0.0.1";
    settings_->MakerSharePort = server_.port();
  }
};

struct LoginCase {
  const char* name;
  const char* state;  // the "State" field as written, nullptr: none
  bool ok;
  int code;
  const char* message;
};

// The code is the State as sent. 1, 3 and 4 pass as a login, while 2 does not. Without a State the
// code is 7, and the message is the same as for an unknown number.
const LoginCase kLogins[] = {
    {"Finished", "1", true, 1, "Login success"},
    {"TwoIsNoSuccess", "2", false, 2, "Unknown error."},
    {"ParameterCountsAsSuccess", "3", true, 3, "Login success"},
    {"TooLargeCountsAsSuccess", "4", true, 4, "Login success"},
    {"ServerException", "0", false, 0, "Server exception"},
    {"WrongName", "201", false, 201, "Incorrect user name"},
    {"WrongPassword", "202", false, 202, "Incorrect password"},
    {"Unknown", "999", false, 999, "Unknown error."},
    {"NoState", nullptr, false, 7, "Unknown error."},
};

class MakerLogins : public Maker, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(MakerLogins, StateToCodeAndMessage) {
  const LoginCase& c = GetParam();
  const std::string reply = c.state
                                ? std::string("{\"State\":") + c.state + ",\"Nickname\":\"Ina\"}"
                                : std::string("{\"Nickname\":\"Ina\"}");
  server_.Handle("POST", "/handler/upload.ashx", HttpReply::Json(reply));
  wxString nickname = "stale";
  EXPECT_EQ(protocol_.Login("ina", "pw", nickname), c.ok);
  EXPECT_EQ(protocol_.GetStatusCode(), c.code);
  EXPECT_EQ(protocol_.GetMessage().utf8_string(), c.message);
  // The name is taken even from a refused login, as long as the reply has a State. Without one it
  // is not read, though the reply carries it, and the caller's old value stays.
  EXPECT_EQ(nickname, c.state ? "Ina" : "stale") << "read whatever the state";
  const HttpRequest r = LastRequest();
  EXPECT_EQ(r.method + " " + r.target + " " + r.version, "POST /handler/upload.ashx HTTP/1.0");
  // The whole body is compared and the target above has no query, so the password cannot appear in
  // the address as well.
  EXPECT_EQ(r.body, "account=ina&password=pw") << "the password goes in the body only";
  EXPECT_EQ(r.Header("Content-type"), "application/x-www-form-urlencoded");
}

INSTANTIATE_TEST_SUITE_P(All, MakerLogins, ::testing::ValuesIn(kLogins),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Maker, LoginValuesAreEncodedAndTheServiceDecodesThemBack) {
  VQ::Test::Services::ServeMaker(server_, {{"a&b \xC3\xA9", {"p+w#d=1", "Ina"}}}, "{}");
  VQ::Test::LogCapture log;
  wxString nickname;
  EXPECT_TRUE(protocol_.Login(wxString::FromUTF8("a&b \xC3\xA9"), "p+w#d=1", nickname));
  EXPECT_EQ(nickname, "Ina");
  EXPECT_EQ(LastRequest().target, "/handler/upload.ashx");
  EXPECT_EQ(LastRequest().body, "account=a%26b%20%C3%A9&password=p%2Bw%23d%3D1");
  EXPECT_FALSE(protocol_.Login("a&b", "p+w#d=1", nickname));
  EXPECT_EQ(protocol_.GetMessage(), "Incorrect user name");
  EXPECT_FALSE(protocol_.Login(wxString::FromUTF8("a&b \xC3\xA9"), "p+w#d", nickname));
  EXPECT_EQ(protocol_.GetMessage(), "Incorrect password");
  wxLog::FlushActive();
  // "p+w#d" is the start of both passwords used here, so one search covers them. The next line
  // looks for the encoded form, which a logged request body would show.
  EXPECT_EQ(log.AllText().find("p+w#d"), std::string::npos);
  EXPECT_EQ(log.AllText().find("p%2Bw"), std::string::npos);
}

// Two ways not to reach the service are told apart: a refused port ends with code 7, a host that
// does not resolve with code 6 and a message about the timeout. The password must stay out of the
// log in both.
TEST_F(Maker, LoginWithoutTheServiceFails) {
  VQ::Test::RefusedPort refused;
  settings_->MakerSharePort = refused.port();
  VQ::Test::LogCapture log;
  wxString nickname;
  EXPECT_FALSE(protocol_.Login("ina", "secret-pw", nickname));
  wxLog::FlushActive();
  EXPECT_TRUE(log.Contains("Login Error:3"));
  EXPECT_EQ(protocol_.GetStatusCode(), 7);
  settings_->MakerShareHost = "no-such-host.invalid";
  EXPECT_FALSE(protocol_.Login("ina", "secret-pw", nickname));
  EXPECT_EQ(protocol_.GetStatusCode(), 6);
  EXPECT_EQ(protocol_.GetMessage(), "Connect network timeout");
  wxLog::FlushActive();
  EXPECT_TRUE(log.Contains("Login connect host failed."));
  EXPECT_EQ(log.AllText().find("secret-pw"), std::string::npos);
}

TEST_F(Maker, UploadSendsTheRawImageWithTheDescriptionInKeyOrder) {
  const std::string file = dir_.file("My Pano.jpg");
  const std::string bytes = WritePatternFile(file, 30000);
  auto header = Describe("ina&x", "p w", file);
  header->ProductName = "Velquin Pro";
  header->ProductVersion = "4.2.1";
  // The values are used by position: longitude, latitude, north, lnglattype, title and desc. The
  // query names lnglattype before north, so 2 and 270 change places there. The last three values
  // must not appear in the request.
  for (const char* v :
       {"12.500000", "-3.250000", "270", "2", "Hall & tower", "a=b", "marks", "0123", "street"}) {
    header->FormValues.Add(wxString::FromUTF8(v));
  }
  server_.Handle("POST", "/handler/upload.ashx",
                 HttpReply::Json(R"({"State":1,"ShareUrl":"http:\/\/s\/1"})"));
  EXPECT_TRUE(UploadAsync());
  ASSERT_TRUE(protocol_.GetResult());
  // The backslashes stay in this result, so the asynchronous path does not undo the JSON escapes
  // in the address.
  EXPECT_EQ(protocol_.GetResult()->Text, "http:\\/\\/s\\/1") << "the address is used as written";
  const HttpRequest r = LastRequest();
  EXPECT_EQ(r.method, "POST");
  // Product name and version are joined without a separator, which gives "Velquin Pro4.2.1".
  // Comparing the whole target also pins the order of the fields.
  EXPECT_EQ(r.target,
            "/handler/upload.ashx?type=image&account=ina%26x&password=p%20w&filename=My%20Pano.jpg"
            "&source=Velquin%20Pro4.2.1&lng=12.500000&lat=-3.250000&lnglattype=2&north=270"
            "&title=Hall%20%26%20tower&desc=a%3Db");
  EXPECT_TRUE(r.body == bytes);
  EXPECT_EQ(r.Header("Content-Length"), "30000");
}

TEST_F(Maker, EveryReplyWithAStateGivesANewResult) {
  const std::string file = dir_.file("p.jpg");
  WritePatternFile(file, 100);
  Describe("ina", "pw", file);
  server_.Handle("POST", "/handler/upload.ashx", HttpReply::Json(R"({"State":4,"ShareUrl":"u4"})"));
  // A State is enough for a new result, even when the upload was refused: the call returns false,
  // yet the address "u4" is there. A caller must therefore go by the return value and not by the
  // presence of a result.
  EXPECT_FALSE(UploadAsync());
  EXPECT_EQ(protocol_.GetMessage(), "This file is too large");
  const auto first = protocol_.GetResult();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Text, "u4");

  server_.Handle("POST", "/handler/upload.ashx", HttpReply::Json(R"({"ShareUrl":"u5"})"));
  // Without a State nothing is updated, so result and message still belong to the upload before.
  // Only the false return speaks for this one.
  EXPECT_FALSE(UploadAsync());
  EXPECT_EQ(protocol_.GetResult(), first) << "a reply without State keeps the result";
  EXPECT_EQ(protocol_.GetMessage(), "This file is too large");

  server_.Handle("POST", "/handler/upload.ashx", HttpReply::Json(R"({"State":1})"));
  EXPECT_TRUE(UploadAsync());
  ASSERT_TRUE(protocol_.GetResult());
  EXPECT_NE(protocol_.GetResult(), first);
  // The reply has a State but no address. The new result holds an empty text and not the "u4" of
  // the earlier one.
  EXPECT_EQ(protocol_.GetResult()->Text, "");
  EXPECT_EQ(protocol_.GetMessage(), "Upload has finished.");
}

// No share header is set here: account and password come from the login just before, and the file
// from the argument. The source is then the fixed "vq" instead of the product's name and version.
TEST_F(Maker, BlockingUploadUsesTheLoginOnce) {
  VQ::Test::Services::ServeMaker(server_, {{"ina", {"pw", "Ina"}}},
                                 R"({"State":1,"ShareUrl":"http://s/2"})");
  const std::string file = dir_.file("p.jpg");
  const std::string bytes = WritePatternFile(file, 1000);
  wxString nickname, url;
  ASSERT_TRUE(protocol_.Login("ina", "pw", nickname));
  EXPECT_TRUE(protocol_.UploadFile(wxString::FromUTF8(file), url));
  EXPECT_EQ(url, "http://s/2");
  EXPECT_EQ(protocol_.progress, std::vector<int>{100});
  HttpRequest r = LastRequest();
  EXPECT_EQ(r.Query("account"), "ina");
  EXPECT_EQ(r.Query("password"), "pw");
  EXPECT_EQ(r.Query("source"), "vq");
  EXPECT_EQ(r.Query("filename"), "p.jpg");
  EXPECT_TRUE(r.body == bytes);

  url.clear();
  EXPECT_TRUE(protocol_.UploadFile(wxString::FromUTF8(file), url));
  r = LastRequest();
  EXPECT_EQ(r.Query("account"), "") << "the login is used once";
  EXPECT_EQ(r.Query("password"), "");
}

// The limit is the same as for the other service and is also checked before connecting. The code
// here is 5, while a State of 4 in a reply leads to the same message.
TEST_F(Maker, BlockingUploadRefusesMoreThan20MiB) {
  const std::string big = dir_.file("big.jpg");
  WritePatternFile(big, 20971521);
  wxString url;
  EXPECT_FALSE(protocol_.UploadFile(wxString::FromUTF8(big), url));
  EXPECT_EQ(protocol_.GetStatusCode(), 5);
  EXPECT_EQ(protocol_.GetMessage(), "This file is too large");
  EXPECT_EQ(protocol_.progress, std::vector<int>{-1});
  EXPECT_EQ(server_.Connections(), 0u);
}

// A file that cannot be read must not leave the connection half changed: the two bytes set before
// and their Content-Length have to stay together, or the next request would announce a wrong
// length.
TEST_F(Maker, AFileThatCannotBeReadLeavesTheBody) {
  protocol_.GetConnection().SetBody(std::unique_ptr<char[]>(new char[2]{'o', 'k'}), 2);
  protocol_.SetUploadFile(wxString::FromUTF8(dir_.file("missing.jpg")));
  EXPECT_EQ(protocol_.GetConnection().GetBodyLength(), 2);
  EXPECT_EQ(protocol_.GetConnection().GetHeader("Content-Length"), "2");
}

}  // namespace
