// The share client's reading of a hosting service's reply: the raw bytes gathered in two
// pieces (split where the first byte says) and then whole, as they arrive; whether the reply
// is whole, its text (a chunked body decoded, never more than was read, never ending inside a
// character), its status line and headers, the text between its braces and the fields both
// services answer with. A chunked body decoded in one piece and byte by byte must agree.
#include <wx/string.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "velquin/http/pano_share.h"
#include "velquin/http/wire/chunked_body.h"
#include "velquin/http/wire/reply_text.h"

namespace {

constexpr std::size_t kMaxInput = 16384;
const char* const kFields[] = {"resultCode", "resultMessage", "sharePanoUrl",
                               "State",      "Nickname",      "ShareUrl"};

std::string Reply(const std::string& head_lines, const std::string& body) {
  return "HTTP/1.1 200 OK\r\n" + head_lines + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

void CheckChunkedAgrees(const std::string& body) {
  velquin::ChunkedDecoder whole, bytewise;
  std::string a, b;
  whole.Feed(body.data(), body.size(), a);
  for (char c : body) {
    if (bytewise.state() != velquin::ChunkedDecoder::State::kMore) break;
    bytewise.Feed(&c, 1, b);
  }
  if (a != b || whole.state() != bytewise.state()) __builtin_trap();
  if (a.size() > body.size()) __builtin_trap();
}

}  // namespace

void VqFuzzSetUp() {}

std::vector<FuzzSeed> VqFuzzSeeds() {
  return {
      {"partner-done.txt",
       "\x40" + Reply("Content-Type: application/json\r\n",
                      R"({"resultCode":12288,"resultMessage":"done","sharePanoUrl":"http:\/\/h\/p"})")},
      {"maker.txt", "\x10" + Reply("", R"({"State":1,"Nickname":"Ina","ShareUrl":"u"})")},
      {"refused.txt", "\x20HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"},
      {"chunked.txt",
       "\x30HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
       "a;ext=1\r\n{\"State\":1\r\n1\r\n}\r\n0\r\nTrailer: x\r\n\r\n"},
      {"bare-lf.txt", "\x08HTTP/1.1 200 OK\nX-A: 1\n\n{\"resultCode\":7}"},
      {"no-colon.txt", "\x08HTTP/1.1 200 OK\r\nOdd\r\n\r\n{}"},
      {"cut-character.txt",
       "\x60" + Reply("", R"({"resultCode":12288,"resultMessage":")" + std::string(1960, 'm') +
                              "\xC3\xA9\xE2\x82\xAC\"}")},
      {"nested.txt", "\x01" + Reply("", R"({"a":{"b":{"c":1}},"resultCode":{"x":"y\"}"})")},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = std::min<std::size_t>(bytes.size(), data[0] * 16u);

  const velquin::GatheredReply first =
      velquin::ReadGatheredReply(std::string_view(bytes).substr(0, split), PanoShare::kMaxReply,
                                 false);
  if (first.text.size() > split) __builtin_trap();
  for (const bool closed : {false, true}) {
    const std::string_view gathered =
        std::string_view(bytes).substr(0, std::min(bytes.size(), PanoShare::kMaxReply));
    const velquin::GatheredReply reply =
        velquin::ReadGatheredReply(gathered, PanoShare::kMaxReply, closed);
    if (closed && !reply.whole) __builtin_trap();
    if (reply.text.size() > gathered.size()) __builtin_trap();
    if (velquin::WholeCharacterPrefix(reply.text) != reply.text.size()) __builtin_trap();

    const wxString text = wxString::FromUTF8(reply.text.data(), reply.text.size());
    std::map<wxString, wxString> headers;
    velquin::ParseReplyHead(text, headers);
    for (int i = 0; i < 4; ++i) velquin::ReplyLine(text, i);
    const wxString json = velquin::ReplyJsonBody(text);
    for (const char* key : kFields) {
      wxString value;
      if (!velquin::ReadReplyField(json, key, value) && !value.empty()) __builtin_trap();
    }
  }
  const std::size_t body = velquin::ReplyBodyStart(bytes);
  CheckChunkedAgrees(body == std::string::npos ? bytes : bytes.substr(body));
  return 0;
}
