#pragma once
// Reading the short replies of the hosting services and the update server, apart from any
// socket: when a reply gathered so far is whole, its text (a chunked body decoded, a cut
// character left out), its status line and headers, the text between its braces and one
// field of that text. Any thread.
#include <wx/string.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace velquin {

// The length of the longest start of `bytes` that does not end inside a UTF-8 character: a
// lead byte near the end followed by fewer continuation bytes than it announces is left out
// with them (again, should the rest end so too). Other bytes that are no UTF-8 are kept (the
// decoder refuses them).
std::size_t WholeCharacterPrefix(std::string_view bytes);

// Where the body of a raw reply starts: after the first "\r\n\r\n", else after the first
// "\n\n"; npos while neither has arrived.
std::size_t ReplyBodyStart(std::string_view bytes);
// The value of header `name` (in any case) in a raw reply head whose first line is the status
// line, without surrounding blanks; false when it has none.
bool ReplyHeadValue(std::string_view head, std::string_view name, std::string_view& value);

struct GatheredReply {
  // Closed, `cap` bytes reached, the Content-Length of body arrived, or a chunked body ended
  // (or broke).
  bool whole = false;
  // The head and the body (a chunked body decoded), up to the last whole character.
  std::string text;
};
// What the raw bytes of a reply gathered so far amount to.
GatheredReply ReadGatheredReply(std::string_view gathered, std::size_t cap, bool closed);

// Line `index` of `reply` (lines end with LF), without its CR and LF; "" for a line that does
// not exist.
wxString ReplyLine(const wxString& reply, int index);
// The text between the first "{" and the first "}" of `reply` (from the start without an
// opening brace, to the end without a closing one after it).
wxString ReplyJsonBody(const wxString& reply);
// Checks the status line (a code starting with 1 or 2) and fills `headers` with the header
// lines up to the first empty line or the end (a line without colon is a name with no
// value). False, with `headers` empty, for another status.
bool ParseReplyHead(const wxString& reply, std::map<wxString, wxString>& headers);
// One field of a JSON-like text: after "key": a quoted text (escapes kept as written, up to
// the next quote without a backslash before it), an object (between its braces, nested
// braces counted) or a bare value (up to the next comma or the end). False, with `value`
// empty, when "key": does not occur.
bool ReadReplyField(const wxString& text, const wxString& key, wxString& value);

}  // namespace velquin
