/*
 * Moves one exchange forward by events: connected, sent, data arrived, lost or timed out. While
 * worker_ is set the socket belongs to the worker, and the handlers here only note what happens.
 * ReadReply and Fail are the two ways to finish, and both test and set answered_, so the owner
 * gets at most one event.
 */
#include "velquin/update/http_callback_relay.h"

#include <wx/windowid.h>
#include <wx/log.h>

#include "velquin/events/panel_events.h"
#include "velquin/http/pano_share.h"

namespace {

// The relay's socket events and its worker's end, by identifiers of the library's counter.
int SocketId() {
  static const int id = wxIdManager::ReserveId();
  return id;
}
// The constructor calls this first, on the GUI thread, so the worker's later call only reads an id
// already reserved.
int SendDoneId() {
  static const int id = wxIdManager::ReserveId();
  return id;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(vqHttpCallbackRelay, wxEvtHandler);

wxBEGIN_EVENT_TABLE(vqHttpCallbackRelay, wxEvtHandler)
wxEND_EVENT_TABLE()

vqHttpCallbackRelay::vqHttpCallbackRelay(wxEvtHandler* owner) : owner_(owner), deadline_(this) {
  Bind(wxEVT_SOCKET, &vqHttpCallbackRelay::OnSocket, this, SocketId());
  Bind(wxEVT_THREAD, &vqHttpCallbackRelay::OnSendDone, this, SendDoneId());
  Bind(wxEVT_TIMER, &vqHttpCallbackRelay::OnTimeout, this, deadline_.GetId());
}

// The worker holds references to the relay and the client, so it is joined before either goes,
// which can take as long as the send. Destroy defers the deletion; clearing the handler keeps late
// socket events from reaching a dead relay.
vqHttpCallbackRelay::~vqHttpCallbackRelay() {
  deadline_.Stop();
  owner_ = nullptr;
  if (worker_) worker_->Wait();
  worker_.reset();
  if (client_) {
    client_->ClearEventHandler();
    client_->Destroy();
    client_ = nullptr;
  }
}

void vqHttpCallbackRelay::Start() {
  if (client_) return;
  client_ = new PanoShare(Host, Port);
  client_->SetEventHandler(*this, SocketId());
  // Started before connecting, so the limit covers that too; zero or a negative value becomes 1
  // ms.
  deadline_.StartOnce(TimeoutMs > 0 ? TimeoutMs : 1);
  client_->ConnectToServer();
}

void vqHttpCallbackRelay::OnSocket(wxSocketEvent& event) {
  if (!client_) return;
  switch (event.GetSocketEvent()) {
    case wxSOCKET_CONNECTION: {
      // A repeated connection event must not send the request twice.
      if (requested_ || worker_) return;
      client_->SetHeader("User-Agent", "Velquin");
      client_->SetHeader("Content-type", "application/x-www-form-urlencoded");
      client_->SetRequestLine(Path, Method);
      client_->SetBodyText(Body);
      worker_ = std::make_unique<vqHttpPostThread>(*this, *client_);
      if (worker_->Run() != wxTHREAD_NO_ERROR) {
        worker_.reset();
        SendOnThisThread();
      }
      return;
    }
    case wxSOCKET_INPUT:
      // During the send the reply waits; it is read once the worker is joined.
      if (!worker_) ReadReply(false);
      return;
    case wxSOCKET_LOST:
      if (worker_) {
        lost_while_sending_ = true;
      } else {
        ReadReply(true);
      }
      return;
    default:
      return;
  }
}

void vqHttpCallbackRelay::SendOnThisThread() {
  requested_ = true;
  if (!client_->SendRequest()) {
    Fail("could not be sent");
    return;
  }
  ReadReply(false);
}

// The worker is joined before its result is read and cleared before Fail, which resets the
// connection only when no send holds it. Input that arrived during the send was passed over in
// OnSocket, so it is read here.
void vqHttpCallbackRelay::OnSendDone(wxThreadEvent&) {
  if (!worker_) return;
  worker_->Wait();
  const bool sent = worker_->Sent();
  worker_.reset();
  requested_ = true;
  if (!sent) {
    Fail("could not be sent");
    return;
  }
  ReadReply(lost_while_sending_);
}

void vqHttpCallbackRelay::OnTimeout(wxTimerEvent&) {
  // A send still under way is joined by the destructor; its end changes nothing then.
  Fail("got no answer in time");
}

void vqHttpCallbackRelay::Fail(const char* why) {
  if (answered_ || !client_) return;
  answered_ = true;
  deadline_.Stop();
  wxLogMessage("The request to %s %s", Host, why);
  // The socket stays with a send still under way; the destructor joins it first.
  if (!worker_) client_->Reset();
  vqHttpProtoResponseEvent failure(vqEVT_HTTP_PROTO_RESPONSE, 0);
  failure.Code = kNoReply;
  // AddPendingEvent queues a copy, so the owner's handler runs later and may destroy the relay.
  if (owner_) owner_->AddPendingEvent(failure);
}

void vqHttpCallbackRelay::ReadReply(bool lost) {
  if (answered_ || !client_) return;
  if (!requested_) {
    // Lost before the request went out: nothing will come.
    if (lost) Fail("could not be reached");
    return;
  }
  // ReadResponse stands first so that bytes still waiting are read even after a loss; then
  // whatever has arrived counts as the whole reply.
  const bool whole = client_->ReadResponse() || lost;
  if (!whole) return;
  if (client_->GetResponseText().empty()) {
    Fail("ended without an answer");
    return;
  }
  answered_ = true;
  deadline_.Stop();
  client_->ParseResponseHeaders();
  vqHttpProtoResponseEvent reply(vqEVT_HTTP_PROTO_RESPONSE, 0);
  reply.Code = 0;
  reply.Text = client_->GetJsonBody();
  if (client_->IsConnected()) client_->Close();
  if (owner_) owner_->AddPendingEvent(reply);
}

vqHttpPostThread::vqHttpPostThread(vqHttpCallbackRelay& relay, PanoShare& client)
    : wxThread(wxTHREAD_JOINABLE), relay_(relay), client_(client) {}

wxThread::ExitCode vqHttpPostThread::Entry() {
  try {
    sent_ = client_.SendRequest();
  } catch (const std::exception&) {
    sent_ = false;
  }
  // Queued last, after sent_ is final; wxQueueEvent may be called from any thread and takes the
  // event over.
  wxQueueEvent(&relay_, new wxThreadEvent(wxEVT_THREAD, SendDoneId()));
  return nullptr;
}
