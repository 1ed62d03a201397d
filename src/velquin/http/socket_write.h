#pragma once
// Whole writes to a socket in its current mode: every byte, or false for an error or a write
// cut short (so a send never waits for an answer to a request that did not go out).
#include <wx/socket.h>
#include <wx/string.h>

#include <cstddef>

namespace velquin {

inline bool WriteWhole(wxSocketBase& socket, const void* data, std::size_t length) {
  if (length == 0) return true;
  socket.Write(data, static_cast<wxUint32>(length));
  return !socket.Error() && socket.LastWriteCount() == length;
}

// The text as UTF-8.
inline bool WriteWholeText(wxSocketBase& socket, const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return WriteWhole(socket, bytes.data(), bytes.length());
}

}  // namespace velquin
