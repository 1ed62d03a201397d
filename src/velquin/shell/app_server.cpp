#include "velquin/shell/app_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/socket.h>
#include <wx/weakref.h>

#include "platform/peer_credentials.h"

namespace velquin {
namespace {

int g_modal_dialogs = 0;  // native and own modal dialogs shown now, while a server counts them

class ModalCount : public wxModalDialogHook {
 protected:
  int Enter(wxDialog*) override {
    ++g_modal_dialogs;
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {
    if (g_modal_dialogs > 0) --g_modal_dialogs;
  }
};

// The library reports a request longer than the connection's buffer through an assertion;
// while a server runs that one becomes a log line instead of a question to the user.
wxAssertHandler_t g_previous_assert = nullptr;
int g_assert_filters = 0;

void FilterIpcAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
  if (file.EndsWith("sckipc.cpp")) {
    wxLogWarning("hand-over: a request was refused (%s)", msg);
    return;
  }
  if (g_previous_assert) g_previous_assert(file, line, func, cond, msg);
}

}  // namespace

namespace HandOver {

bool ModalDialogShown() {
  if (g_modal_dialogs > 0) return true;
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* dialog = wxDynamicCast(w, wxDialog); dialog && dialog->IsModal()) return true;
  }
  return false;
}

bool OpenInRunningInstance(const wxString& path) {
  auto* frame = wxDynamicCast(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxFrame);
  if (!frame) return false;
  if (frame->IsIconized()) frame->Iconize(false);
  frame->SetFocus();
  frame->Raise();
  frame->Show(true);
  // The open may ask questions (saving the open project): it runs from the event loop, not
  // inside the IPC callback.
  wxWeakRef<wxFrame> alive(frame);
  wxTheApp->CallAfter([alive, path] {
    auto* parent = wxDynamicCast(alive.get(), wxDocParentFrame);
    if (parent && parent->GetDocumentManager()) {
      parent->GetDocumentManager()->CreateDocument(path, wxDOC_SILENT);
    }
  });
  return true;
}

}  // namespace HandOver

CAppConnection::CAppConnection() : wxConnection(buffer_, sizeof buffer_) {}

bool CAppConnection::OnExecute(const wxString&, const void* data, size_t size,
                               wxIPCFormat format) {
  const int fd = m_sock ? static_cast<int>(m_sock->GetSocket()) : -1;
  if (!VQ::Platform::PeerIsOwnUser(fd)) {
    wxLogWarning("hand-over: refused a request of another user");
    return false;
  }
  const wxString path = HandOver::RequestedPath(data, size, format);
  if (path.empty()) {
    wxLogWarning("hand-over: refused a request that is no absolute path");
    return false;
  }
  wxLogMessage("hand-over: %s", path);
  HandOver::OpenInRunningInstance(path);
  return true;
}

CAppServer::CAppServer() = default;

CAppServer::~CAppServer() {
  modal_count_.reset();
  if (g_assert_filters > 0 && --g_assert_filters == 0) {
    wxSetAssertHandler(g_previous_assert);
    g_previous_assert = nullptr;
  }
}

bool CAppServer::Listen(const wxString& socket_path) {
  // Only called when the instance lock shows no other instance: a socket file there is a
  // killed instance's.
  struct stat st {};
  const wxScopedCharBuffer file = socket_path.fn_str();
  if (::lstat(file.data(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(file.data());
  if (!Create(socket_path)) return false;
  if (!modal_count_) {
    modal_count_ = std::make_unique<ModalCount>();
    modal_count_->Register();
    if (g_assert_filters++ == 0) g_previous_assert = wxSetAssertHandler(FilterIpcAssert);
  }
  return true;
}

wxConnectionBase* CAppServer::OnAcceptConnection(const wxString& topic) {
  if (!HandOver::AcceptsTopic(topic)) {
    wxLogMessage("hand-over: refused the topic %s", topic);
    return nullptr;
  }
  if (HandOver::ModalDialogShown()) {
    wxLogMessage("hand-over: refused while a modal dialog is shown");
    return nullptr;
  }
  return new CAppConnection;
}

wxConnectionBase* CAppClient::OnMakeConnection() { return new CAppConnection; }

bool HandOverProject(const wxString& socket_path, const wxString& path) {
  const wxScopedCharBuffer utf8 = path.utf8_str();
  if (utf8.length() + 1 > HandOver::kMaxRequest) {
    wxLogMessage("MakeConnection failed!");
    return false;
  }
  CAppClient client;
  std::unique_ptr<wxConnectionBase> connection(
      client.MakeConnection(HandOver::kHost, socket_path, HandOver::kTopic));
  if (!connection) {
    wxLogMessage("MakeConnection failed!");
    return false;
  }
  connection->Execute(utf8.data(), utf8.length() + 1, wxIPC_UTF8TEXT);
  connection->Disconnect();
  return true;
}

}  // namespace velquin
