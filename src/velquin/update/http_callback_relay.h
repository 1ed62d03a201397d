#pragma once
// One HTTP form POST without blocking the GUI, its reply handed back as an event: the relay
// owns the socket client (PanoShare), connects without waiting, sends the request on a
// short-lived worker thread once connected, gathers the reply until its Content-Length (or
// the close) and queues one vqHttpProtoResponseEvent (identifier 0, code 0, the text between
// the reply's first "{" and its first "}") to its owner. An exchange that ends without a
// reply (refused, lost, not sent, or no whole reply within TimeoutMs of the start) queues one
// event with the code kNoReply and no text instead. A reply whose owner has gone is dropped.
//
// Threads: everything on the GUI thread but the send. The worker is joined before the relay
// reads the reply, and before the relay is destroyed (the destruction is safe at any point).
#include <wx/event.h>
#include <wx/socket.h>
#include <wx/string.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <memory>

class PanoShare;
class vqHttpPostThread;

class vqHttpCallbackRelay : public wxEvtHandler {
 public:
  // The event code of an exchange that ended without a reply.
  static constexpr int kNoReply = -1;

  // `owner` (not owned) receives the reply; none drops it.
  explicit vqHttpCallbackRelay(wxEvtHandler* owner = nullptr);
  // Joins a send still under way and has the socket destroyed.
  ~vqHttpCallbackRelay() override;

  // From now on the reply goes to `owner` (none: nowhere).
  void SetOwner(wxEvtHandler* owner) { owner_ = owner; }
  wxEvtHandler* GetOwner() const { return owner_; }

  // The request; filled before Start.
  wxString Host;
  int Port = 80;
  wxString Body;  // form-encoded text
  wxString Path;
  wxString Method = "POST";
  // How long the whole exchange may take, from Start to the whole reply.
  int TimeoutMs = 15000;

  // Creates the client for host and port and starts connecting; the rest follows on the
  // socket's events. Once only.
  void Start();

  PanoShare* GetClient() const { return client_; }
  bool IsSending() const { return static_cast<bool>(worker_); }
  // The request has gone out (or its send has failed).
  bool IsRequested() const { return requested_; }
  // The reply, or the failure, has been queued to the owner (or dropped for want of one).
  bool IsAnswered() const { return answered_; }

 private:
  void OnSocket(wxSocketEvent& event);
  void OnSendDone(wxThreadEvent& event);
  void OnTimeout(wxTimerEvent& event);
  void SendOnThisThread();
  // Reads what has arrived; a whole reply is handed on once.
  void ReadReply(bool lost);
  // Ends the exchange without a reply: the connection closed, the owner told once.
  void Fail(const char* why);

  PanoShare* client_ = nullptr;  // destroyed through the socket's deferred deletion
  wxEvtHandler* owner_ = nullptr;
  std::unique_ptr<vqHttpPostThread> worker_;
  wxTimer deadline_;
  bool requested_ = false;  // the request went out (or its send failed)
  bool lost_while_sending_ = false;
  bool answered_ = false;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(vqHttpCallbackRelay);
  wxDECLARE_EVENT_TABLE();
};

// The worker of one send: PanoShare::SendRequest on the relay's client, then it tells the
// relay (a thread event), which joins it.
class vqHttpPostThread : public wxThread {
 public:
  vqHttpPostThread(vqHttpCallbackRelay& relay, PanoShare& client);
  bool Sent() const { return sent_; }

 protected:
  ExitCode Entry() override;

 private:
  vqHttpCallbackRelay& relay_;
  PanoShare& client_;
  bool sent_ = false;
};
