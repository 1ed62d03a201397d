#pragma once
// The hand-over's names and what the running instance takes from a later start's request,
// apart from the IPC and the windows (app_server.h uses them; so does the fuzz target).
// Any thread.
#include <wx/ipc.h>
#include <wx/string.h>

#include <cstddef>

namespace velquin {

namespace HandOver {

inline constexpr char kService[] = "Velquin7";
inline constexpr char kTopic[] = "only-one";
inline constexpr char kHost[] = "localhost";
// A path of the longest the system allows, with its terminating zero.
inline constexpr std::size_t kMaxRequest = 4096;

// The server's socket: `runtime_dir` + "/" + kService.
wxString SocketPath(const wxString& runtime_dir);
// The topic in any letter case.
bool AcceptsTopic(const wxString& topic);
// The path an execute request carries: UTF-8 text (or plain text) of at most kMaxRequest bytes
// ending with its zero byte, an absolute path without further zero bytes; "" for anything else.
wxString RequestedPath(const void* data, std::size_t size, wxIPCFormat format);

}  // namespace HandOver

}  // namespace velquin
