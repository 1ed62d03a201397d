/*
 * Builds the socket's path and screens the topic and bytes of a hand-over; a refused request
 * yields an empty string, not an error.
 */
#include "velquin/shell/hand_over_request.h"

#include <wx/filename.h>

#include <cstring>

namespace velquin {

namespace HandOver {

wxString SocketPath(const wxString& runtime_dir) { return runtime_dir + "/" + kService; }

// Only the incoming side is lowered, so kTopic itself must stay in lower case.
bool AcceptsTopic(const wxString& topic) { return topic.Lower() == kTopic; }

wxString RequestedPath(const void* data, std::size_t size, wxIPCFormat format) {
  if (!data || size < 2 || size > kMaxRequest) return wxString();
  if (format != wxIPC_UTF8TEXT && format != wxIPC_TEXT) return wxString();
  const char* bytes = static_cast<const char*>(data);
  if (bytes[size - 1] != '\0' || std::memchr(bytes, '\0', size - 1) != nullptr) return wxString();
  // Both accepted formats are decoded as UTF-8; malformed bytes give an empty string, which the
  // next check refuses.
  const wxString path = wxString::FromUTF8(bytes, size - 1);
  if (path.empty() || !path.StartsWith("/") || !wxFileName(path).IsAbsolute()) return wxString();
  return path;
}

}  // namespace HandOver

}  // namespace velquin
