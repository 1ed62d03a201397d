#pragma once
// One instance per user, and the hand-over of a project from a later start: the running
// instance serves the GUI library's socket IPC on a Unix socket "Velquin7" in the user's
// private runtime folder (beside the instance lock); a later start given a project connects
// with the topic "only-one" and sends the path as an execute request, and the running
// instance brings its frame to the front and opens it.
//
// The server answers only its own user (the peer's credentials), reads at most kMaxRequest
// bytes of a request, takes only an absolute path, and refuses every connection while a modal
// dialog is shown (the open could not proceed then).
// GUI thread only.
#include <wx/ipc.h>
#include <wx/string.h>

#include <cstddef>
#include <memory>

#include "velquin/shell/hand_over_request.h"

class wxModalDialogHook;

namespace velquin {

namespace HandOver {

// Whether a modal dialog is shown now: one of the program's own (a top-level dialog running
// modally) or one of the library's native ones.
bool ModalDialogShown();
// Brings the application's top window to the front (restored when minimised) and, from the
// event loop, has its document manager open `path` silently. False when there is no frame.
bool OpenInRunningInstance(const wxString& path);

}  // namespace HandOver

// Both ends of a hand-over. Its buffer is fixed, so a request longer than kMaxRequest is not
// read.
class CAppConnection : public wxConnection {
 public:
  CAppConnection();
  bool OnExecute(const wxString& topic, const void* data, size_t size,
                 wxIPCFormat format) override;

 private:
  char buffer_[HandOver::kMaxRequest];
};

class CAppServer : public wxServer {
 public:
  CAppServer();
  ~CAppServer() override;
  // Listens on `socket_path`, replacing a socket file a killed instance left; false when that
  // cannot be done.
  bool Listen(const wxString& socket_path);
  wxConnectionBase* OnAcceptConnection(const wxString& topic) override;

 private:
  std::unique_ptr<wxModalDialogHook> modal_count_;
};

class CAppClient : public wxClient {
 public:
  wxConnectionBase* OnMakeConnection() override;
};

// The later start's side: connects to the server at `socket_path` and sends `path`. False,
// having logged "MakeConnection failed!", when no connection was made.
bool HandOverProject(const wxString& socket_path, const wxString& path);

}  // namespace velquin
