#include "velquin/http/wire/reply_text.h"

#include <wx/arrstr.h>
#include <wx/tokenzr.h>

#include <cstdlib>

#include "velquin/http/wire/chunked_body.h"

namespace velquin {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// "chunked" as the last coding of a Transfer-Encoding value.
bool IsChunked(std::string_view value) {
  const std::size_t comma = value.rfind(',');
  if (comma != std::string_view::npos) value.remove_prefix(comma + 1);
  return EqualsNoCase(Trim(value), "chunked");
}

}  // namespace

std::size_t WholeCharacterPrefix(std::string_view bytes) {
  std::size_t size = bytes.size();
  // Each round drops one unfinished character; what is left may end inside another one.
  while (true) {
    std::size_t cut = size;
    // A character has at most three bytes after its lead byte.
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
      const auto byte = static_cast<unsigned char>(bytes[size - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
      std::size_t length = 1;
      if ((byte & 0xE0) == 0xC0) {
        length = 2;
      } else if ((byte & 0xF0) == 0xE0) {
        length = 3;
      } else if ((byte & 0xF8) == 0xF0) {
        length = 4;
      }
      if (back < length) cut = size - back;
      break;
    }
    if (cut == size) return size;
    size = cut;
  }
}

std::size_t ReplyBodyStart(std::string_view bytes) {
  std::size_t at = bytes.find("\r\n\r\n");
  if (at != std::string_view::npos) return at + 4;
  at = bytes.find("\n\n");
  return at == std::string_view::npos ? std::string_view::npos : at + 2;
}

bool ReplyHeadValue(std::string_view head, std::string_view name, std::string_view& value) {
  std::size_t start = head.find('\n');  // after the status line
  while (start != std::string_view::npos && start + 1 < head.size()) {
    ++start;
    const std::size_t end = head.find('\n', start);
    const std::string_view line =
        head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualsNoCase(Trim(line.substr(0, colon)), name)) {
      value = Trim(line.substr(colon + 1));
      return true;
    }
    start = end;
  }
  return false;
}

GatheredReply ReadGatheredReply(std::string_view gathered, std::size_t cap, bool closed) {
  GatheredReply reply;
  reply.whole = closed || gathered.size() >= cap;
  const std::size_t body = ReplyBodyStart(gathered);
  std::string_view value;
  if (body != std::string_view::npos && ReplyHeadValue(gathered.substr(0, body),
                                                       "Transfer-Encoding", value) &&
      IsChunked(value)) {
    std::string decoded;
    ChunkedDecoder decoder;
    const ChunkedDecoder::State state =
        decoder.Feed(gathered.data() + body, gathered.size() - body, decoded);
    reply.whole = reply.whole || state != ChunkedDecoder::State::kMore;
    reply.text.assign(gathered.substr(0, body));
    reply.text += decoded;
  } else {
    reply.text.assign(gathered);
    // Without a length the body runs to the close.
    if (!reply.whole && body != std::string_view::npos &&
        ReplyHeadValue(gathered.substr(0, body), "Content-Length", value)) {
      const unsigned long long length = std::strtoull(std::string(value).c_str(), nullptr, 10);
      reply.whole = gathered.size() - body >= length;
    }
  }
  reply.text.resize(WholeCharacterPrefix(reply.text));
  return reply;
}

wxString ReplyLine(const wxString& reply, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t lf = reply.find('\n', start);
    if (lf == wxString::npos) return wxString();
    start = lf + 1;
  }
  if (start >= reply.length()) return wxString();
  const std::size_t lf = reply.find('\n', start);
  wxString line = reply.substr(start, lf == wxString::npos ? wxString::npos : lf - start + 1);
  if (!line.empty() && line.Last() == '\n') line.RemoveLast();
  if (!line.empty() && line.Last() == '\r') line.RemoveLast();
  return line;
}

wxString ReplyJsonBody(const wxString& reply) {
  const std::size_t open = reply.find('{');
  const std::size_t close = reply.find('}');
  const std::size_t begin = open == wxString::npos ? 0 : open + 1;
  if (close == wxString::npos || (open != wxString::npos && close < open)) {
    return reply.substr(begin);
  }
  return reply.substr(begin, close - begin);
}

bool ParseReplyHead(const wxString& reply, std::map<wxString, wxString>& headers) {
  headers.clear();
  const wxArrayString words = wxStringTokenize(ReplyLine(reply, 0), " ");
  if (words.size() < 2 || (!words[1].StartsWith("1") && !words[1].StartsWith("2"))) {
    return false;
  }
  for (int i = 1;; ++i) {
    const wxString line = ReplyLine(reply, i);
    if (line.empty()) break;
    const int colon = line.Find(':');
    if (colon == wxNOT_FOUND) {
      headers[line] = wxString();
    } else {
      headers[line.Left(colon)] = line.Mid(colon + 1).Strip(wxString::both);
    }
  }
  return true;
}

bool ReadReplyField(const wxString& text, const wxString& key, wxString& value) {
  value.clear();
  const wxString marker = "\"" + key + "\":";
  const std::size_t found = text.find(marker);
  if (found == wxString::npos) return false;
  const std::size_t start = found + marker.length();
  const std::size_t length = text.length();
  if (start >= length) return true;
  const wxUniChar first = text[start];
  std::size_t end = start + 1;
  if (first == '"') {
    while (end < length && !(text[end] == '"' && text[end - 1] != '\\')) ++end;
    value = text.substr(start + 1, end - start - 1);
  } else if (first == '{') {
    for (int depth = 1; end < length; ++end) {
      if (text[end] == '{') {
        ++depth;
      } else if (text[end] == '}' && --depth == 0) {
        break;
      }
    }
    value = text.substr(start + 1, end - start - 1);
  } else {
    const std::size_t comma = text.find(',', start);
    value = text.substr(start, comma == wxString::npos ? wxString::npos : comma - start);
  }
  return true;
}

}  // namespace velquin
