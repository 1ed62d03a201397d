#include "support/config_descrambler.h"

#include <zlib.h>

#include <stdexcept>

#include "publishdatamodel/config_scramble_tables.h"

namespace VQ::Test {

namespace {

constexpr int kBlock = ConfigScrambleTables::kBlockSize;

void Fail(const std::string& what) { throw std::runtime_error(what); }

// Decodes one UTF-8 sequence at `i` of `s`.
char32_t NextCodePoint(const std::string& s, size_t& i) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) Fail("bad UTF-8 at byte " + std::to_string(i));
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) Fail("bad UTF-8 at byte " + std::to_string(i));
    cp = (cp << 6) | (c & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    Fail("bad UTF-8 at byte " + std::to_string(i));
  }
  i += len;
  return cp;
}

void AppendUnits(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  Fail(std::string("bad hexadecimal digit '") + c + "'");
  return 0;
}

}  // namespace

std::string InflateZlib(const std::string& stream) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) Fail("inflateInit failed");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) Fail("not one whole zlib stream (inflate " + std::to_string(rc) + ")");
  return out;
}

std::vector<unsigned char> UnscrambleConfigBlocks(const std::vector<unsigned char>& scrambled) {
  const size_t n = scrambled.size();
  std::vector<unsigned char> masked(n), plain(n);
  for (size_t j = 0; j < n; ++j) masked[j] = scrambled[j] ^ ConfigScrambleTables::kXorMask[j % kBlock];
  size_t i = 0;
  for (; i + kBlock < n; i += kBlock) {
    for (int k = 0; k < kBlock; ++k) plain[i + ConfigScrambleTables::kBlockPermutation[k]] = masked[i + k];
  }
  for (; i < n; ++i) plain[i] = masked[i];
  return plain;
}

std::string DescrambleFlashConfig(const std::string& file_bytes) {
  const std::string inflated = InflateZlib(file_bytes);
  const std::vector<unsigned char> plain =
      UnscrambleConfigBlocks(std::vector<unsigned char>(inflated.begin(), inflated.end()));
  return std::string(plain.begin(), plain.end());
}

std::u16string DecodeJavaScriptString(const std::string& body) {
  std::u16string out;
  for (size_t i = 0; i < body.size();) {
    const char32_t cp = NextCodePoint(body, i);
    if (cp == '\'' || cp == '\n' || cp == '\r') {
      Fail("unescaped character " + std::to_string(cp) + " before byte " + std::to_string(i));
    }
    if (cp != '\\') {
      AppendUnits(out, cp);
      continue;
    }
    if (i >= body.size()) Fail("the literal ends in a backslash");
    const char32_t e = NextCodePoint(body, i);
    switch (e) {
      case 'n': out += u'\n'; break;
      case 'r': out += u'\r'; break;
      case 't': out += u'\t'; break;
      case 'b': out += u'\b'; break;
      case 'f': out += u'\f'; break;
      case 'v': out += u'\v'; break;
      case '0': out += u'\0'; break;
      case 'x': {
        if (i + 2 > body.size()) Fail("short \\x escape");
        out += static_cast<char16_t>(HexValue(body[i]) * 16 + HexValue(body[i + 1]));
        i += 2;
        break;
      }
      case 'u': {
        if (i + 4 > body.size()) Fail("short \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) v = v * 16 + HexValue(body[i + k]);
        out += static_cast<char16_t>(v);
        i += 4;
        break;
      }
      case '\n': case 0x2028: case 0x2029: break;  // a line continuation
      default: AppendUnits(out, e);
    }
  }
  return out;
}

std::u16string UnpermuteConfigText(const std::u16string& permuted) {
  std::u16string plain = permuted;
  for (size_t i = 0; i + kBlock < permuted.size(); i += kBlock) {
    for (int k = 0; k < kBlock; ++k) {
      plain[i + ConfigScrambleTables::kTextPermutation[k]] = permuted[i + k];
    }
  }
  return plain;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      Fail("lone surrogate half at unit " + std::to_string(i));
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string DescrambleHtml5Config(const std::string& file_text) {
  const std::string head = "var config = '";
  const std::string tail = "';";
  if (file_text.size() < head.size() + tail.size() || file_text.compare(0, head.size(), head) != 0 ||
      file_text.compare(file_text.size() - tail.size(), tail.size(), tail) != 0) {
    Fail("not one statement var config = '...';");
  }
  const std::string body =
      file_text.substr(head.size(), file_text.size() - head.size() - tail.size());
  return Utf16ToUtf8(UnpermuteConfigText(DecodeJavaScriptString(body)));
}

}  // namespace VQ::Test
