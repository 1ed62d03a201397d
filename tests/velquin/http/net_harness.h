#pragma once
// Driving the real clients against the loopback server from inside the test program's event
// loop: socket events recorded, sends on a worker thread (as the share flow's upload thread
// does), replies gathered on the input events after the send has ended.
#include <wx/event.h>
#include <wx/socket.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "velquin/app/configuration.h"
#include "velquin/http/pano_share.h"
#include "velquin/http/wire/tls_link.h"

namespace VQ::Test::Net {

// Records the kinds of socket events it receives; `on_event` runs after each.
class SocketLog : public wxEvtHandler {
 public:
  SocketLog();
  bool Saw(wxSocketNotify kind) const;
  std::vector<wxSocketNotify> kinds;
  std::function<void(wxSocketNotify)> on_event;
};

// A send on a worker thread with this job as its progress sink.
class SendJob : public PostJob {
 public:
  explicit SendJob(std::function<bool(PostJob*)> send) : send_(std::move(send)) {}

  bool IsCancelled() override;
  void SetProgress(int percent) override;

  std::vector<int> Progress() const;
  // IsCancelled answers true from its `cancel_at_check`-th call on (0 is the check before the
  // body); -1: only when `cancel` is set.
  int cancel_at_check = -1;
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};
  bool result = false;
  bool cancelled = false;  // PostCancelException came out
  std::string error;       // another exception's text

 protected:
  ExitCode Entry() override;

 private:
  std::function<bool(PostJob*)> send_;
  mutable std::mutex mutex_;
  std::vector<int> progress_;
  int checks_ = 0;
};

struct Exchange {
  bool connected = false;
  bool sent = false;       // the send returned true
  bool cancelled = false;  // the send was cancelled
  bool complete = false;   // the whole reply arrived
  std::vector<int> progress;
};

struct ExchangeSteps {
  // Starts connecting; by default the client's ConnectToServer (a protocol's Connect).
  std::function<bool()> connect;
  // Runs when the connection is established, before the send (the share flow's SetUploadFile).
  std::function<void()> on_connected;
  // The send; by default the client's SendRequest with the job as sink.
  std::function<bool(PostJob*)> send;
  // Runs on the GUI thread while the send is under way, with the job (to cancel it).
  std::function<void(SendJob&)> while_sending;
  int cancel_at_check = -1;
  // Close the connection after the send instead of reading a reply.
  bool close_after_send = false;
};

// Connect, send, gather the reply. Failures to get there fail the running test.
Exchange RunExchange(PanoShare& share, const ExchangeSteps& steps = {});

// Writes `size` bytes of a fixed pattern (seeded by `seed`) to `path`; the bytes.
std::string WritePatternFile(const std::string& path, std::size_t size, unsigned seed = 1);

// TLS servers are checked against `pem_file` alone while the object lives.
class TrustOnly {
 public:
  explicit TrustOnly(const std::string& pem_file) : saved_(velquin::TrustedCertificates()) {
    velquin::SetTrustedCertificates(pem_file);
  }
  ~TrustOnly() { velquin::SetTrustedCertificates(saved_); }

 private:
  std::string saved_;
};

// The settings the services take their endpoints from, put back afterwards.
class ServiceSettings {
 public:
  ServiceSettings() : saved_(Configuration::Instance()->BuiltIn) {}
  ~ServiceSettings() { Configuration::Instance()->BuiltIn = saved_; }
  BuiltInSettings& operator*() { return Configuration::Instance()->BuiltIn; }
  BuiltInSettings* operator->() { return &Configuration::Instance()->BuiltIn; }

 private:
  BuiltInSettings saved_;
};

}  // namespace VQ::Test::Net
