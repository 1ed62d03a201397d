// The update check's reading of its server's answer: the raw bytes as the client gathers them
// (up to its cap, a chunked body decoded, a cut character dropped), the text between the
// braces, the reply grammar on it, and the address the "Learn more" button would open, which
// must be a web address or nothing.
#include <wx/string.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "velquin/http/pano_share.h"
#include "velquin/http/wire/reply_text.h"
#include "velquin/update/update_reply.h"

namespace {

constexpr std::size_t kMaxInput = 16384;
constexpr char kSite[] = "https://www.example.org/";

std::string Reply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool IsWebAddress(const wxString& address) {
  const wxString lower = address.Lower();
  return lower.StartsWith("http://") || lower.StartsWith("https://");
}

}  // namespace

void VqFuzzSetUp() {}

std::vector<FuzzSeed> VqFuzzSeeds() {
  return {
      {"newer.txt", Reply("{SUCCESS=0\nRURL=downloads/7.2\nRInfo=Fixes\nRVer=7.2}")},
      {"latest.txt", Reply("xx{SUCCESS=1}yy")},
      {"error.txt", Reply("{SUCCESS=2\nErrMsg=Down for repair\n}")},
      {"absolute-link.txt", Reply("{SUCCESS=0 RURL=https://h.example/x RVer=8 RInfo=i}")},
      {"script-link.txt", Reply("{SUCCESS=0\nRURL=javascript:alert(1)\nRVer=9}")},
      {"chunked.txt",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{SUCC\r\n6\r\nESS=1}\r\n0\r\n\r\n"},
      {"no-head.txt", "{SUCCESS=1"},
      {"cut-character.txt", Reply("{SUCCESS=2\nErrMsg=" + std::string(1990, 'e') + "\xC3\xA9}")},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const velquin::GatheredReply gathered =
      velquin::ReadGatheredReply(bytes, PanoShare::kMaxReply, /*closed=*/true);
  if (!gathered.whole) __builtin_trap();
  const wxString text = wxString::FromUTF8(gathered.text.data(), gathered.text.size());
  for (const wxString& reply_text : {velquin::ReplyJsonBody(text), text}) {
    const velquin::UpdateReply reply =
        velquin::ParseUpdateReply(reply_text, "7.2", kSite, wxString());
    if (reply.code < -1 || reply.code > 2) __builtin_trap();
    const wxString address = velquin::UpdateLinkAddress(reply.link, kSite);
    if (!address.empty() && !IsWebAddress(address)) __builtin_trap();
  }
  return 0;
}
