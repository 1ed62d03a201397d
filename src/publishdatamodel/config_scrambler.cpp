#include "publishdatamodel/config_scrambler.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zstream.h>

#include <stdexcept>
#include <vector>

#include "publishdatamodel/config_scramble_tables.h"

namespace {

using ConfigScrambleTables::kBlockSize;

bool ReadWholeFile(const wxString& path, std::vector<unsigned char>& bytes) {
  wxLogNull quiet;  // the caller reports the failure
  if (!wxFileName::FileExists(path)) return false;  // a folder opens, but has no length
  wxFFile f(path, "rb");
  if (!f.IsOpened()) return false;
  const wxFileOffset size = f.Length();
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  return bytes.empty() || f.Read(bytes.data(), bytes.size()) == bytes.size();
}

bool WriteWholeFile(const wxString& path, const std::string& bytes) {
  wxLogNull quiet;
  wxFFile f(path, "wb");
  if (!f.IsOpened()) return false;
  const bool written = bytes.empty() || f.Write(bytes.data(), bytes.size()) == bytes.size();
  return f.Close() && written;
}

// UTF-8 to UTF-16 code units; a byte that starts no valid sequence gives U+FFFD.
std::u16string Utf8ToUtf16(const unsigned char* s, size_t n) {
  std::u16string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      ok = (s[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= least[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!ok) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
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

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendUnitEscape(std::string& out, char16_t u) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
}

// The permuted text as the body of a single-quoted JavaScript literal, in UTF-8.
std::string JavaScriptLiteralBody(const std::u16string& t) {
  std::string out;
  out.reserve(t.size() + t.size() / 8);
  for (size_t i = 0; i < t.size(); ++i) {
    const char16_t u = t[i];
    if (IsHigh(u) && i + 1 < t.size() && IsLow(t[i + 1])) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (t[i + 1] - 0xDC00));
      ++i;
    } else if (IsHigh(u) || IsLow(u) || u == 0x2028 || u == 0x2029) {
      AppendUnitEscape(out, u);
    } else if (u == u'\\') {
      out += "\\\\";
    } else if (u == u'\'') {
      out += "\\'";
    } else if (u == u'\r') {
      out += "\\r";
    } else if (u == u'\n') {
      out += "\\n";
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace

void MyCryptoop::ScrambleConfigBlocks(const unsigned char* input, unsigned char* output,
                                      std::int32_t length) const {
  if (length <= 0) return;
  std::int32_t i = 0;
  for (; i + kBlockSize < length; i += kBlockSize) {
    for (int k = 0; k < kBlockSize; ++k) {
      output[i + k] = input[i + ConfigScrambleTables::kBlockPermutation[k]];
    }
  }
  for (; i < length; ++i) output[i] = input[i];
  for (std::int32_t j = 0; j < length; ++j) {
    output[j] ^= ConfigScrambleTables::kXorMask[j % kBlockSize];
  }
}

void ScrambleFlashConfig(const wxString& path) {
  const char* const kError = "encrypt flash config file error";
  std::vector<unsigned char> in;
  if (!ReadWholeFile(path, in) || in.size() > 0x7FFFFFFFu) throw std::runtime_error(kError);
  std::vector<unsigned char> out(in.size());
  {
    const MyCryptoop op;
    op.ScrambleConfigBlocks(in.data(), out.data(), static_cast<std::int32_t>(in.size()));
  }
  wxLogNull quiet;
  wxFileOutputStream file(path);
  if (!file.IsOk()) throw std::runtime_error(kError);
  bool ok = true;
  {
    wxZlibOutputStream z(file, wxZ_DEFAULT_COMPRESSION, wxZLIB_ZLIB);
    if (!out.empty()) ok = z.WriteAll(out.data(), out.size());
    ok = z.Close() && ok;
  }
  ok = file.Close() && ok;
  if (!ok) throw std::runtime_error(kError);
}

std::string Html5ConfigStatement(const std::string& utf8_text) {
  std::u16string text = Utf8ToUtf16(reinterpret_cast<const unsigned char*>(utf8_text.data()),
                                    utf8_text.size());
  std::u16string kept;
  kept.reserve(text.size());
  for (char16_t u : text) {
    if (u != u'\n') kept += u;
  }
  std::u16string permuted = kept;
  size_t i = 0;
  for (; i + kBlockSize < kept.size(); i += kBlockSize) {
    for (int k = 0; k < kBlockSize; ++k) {
      permuted[i + k] = kept[i + ConfigScrambleTables::kTextPermutation[k]];
    }
  }
  return "var config = '" + JavaScriptLiteralBody(permuted) + "';";
}

void ScrambleHtml5Config(const wxString& path) {
  const char* const kError = "encrypt html5 config file error";
  std::vector<unsigned char> in;
  if (!ReadWholeFile(path, in)) throw std::runtime_error(kError);
  const std::string statement = Html5ConfigStatement(std::string(in.begin(), in.end()));
  if (!WriteWholeFile(path, statement)) throw std::runtime_error(kError);
}
