/*
 * Percent-encodes text byte by byte for use in URLs; the whole-URL and path-segment forms share
 * one loop and differ in the bytes they keep, while query values go to the platform's encoder.
 */
#include "velquin/http/url_encoding.h"

#include <cstring>

#include "platform/launcher.h"

namespace velquin {

namespace {

bool IsAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void AppendEscaped(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  // The unsigned byte keeps both indexes within 0 to 15: 0xE9 gives "%E9".
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 15]);
}

// Every byte that is neither a letter, a digit nor one of `kept` is escaped.
std::string EncodeExcept(const std::string& text, const char* kept) {
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    // strchr also matches the zero that ends `kept`, so without the first test a zero byte would
    // pass unescaped.
    if (IsAlnum(c) || (c != '\0' && std::strchr(kept, c) != nullptr)) {
      out.push_back(static_cast<char>(c));
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

}  // namespace

std::string UrlEncode(const std::string& text) {
  return EncodeExcept(text, "-_.!~*'();/?:@&=+$,#");
}

std::string QueryValueEncode(const std::string& value) {
  return VQ::Platform::PercentEncode(value);
}

bool PathSegmentEncode(const std::string& value, std::string& segment) {
  segment.clear();
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  segment = EncodeExcept(value, "-._~!$&'()*+,;=:@");
  return true;
}

}  // namespace velquin
