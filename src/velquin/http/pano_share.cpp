/*
 * Runs one HTTP exchange at a time over a plain socket or a TLS link, with the same socket events
 * either way. The owner sets up the request, binds a handler and calls ConnectToServer; after the
 * connection event it calls SendRequest, then ReadResponse until that gives true, then
 * ParseResponseHeaders. Raw bytes collect in gathered_, and each read makes the reply text anew
 * from all of them. With TLS, a SecureLink's thread opens the link and watches it, while the
 * caller does the reading and writing; the armed flag passes the turn to the thread.
 */
#include "velquin/http/pano_share.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "velquin/http/file_read.h"
#include "velquin/http/socket_write.h"
#include "velquin/http/wire/reply_text.h"
#include "velquin/http/wire/tls_link.h"

namespace {

constexpr const char* kDefaultContentType = "text/html; charset=utf-8";
// Connecting and each wait of a blocking write give up after this long.
constexpr int kTimeoutSeconds = 13;

// A linear search, because the map orders names by case: find("content-type") would miss an entry
// stored as "Content-Type". Gives end() when no name matches.
std::map<wxString, wxString>::iterator FindHeader(std::map<wxString, wxString>& headers,
                                                  const wxString& name) {
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    if (it->first.CmpNoCase(name) == 0) return it;
  }
  return headers.end();
}

// Every write whole. A worker thread must block (the socket then sends no events); the GUI
// thread waits without blocking, so the socket's events go on.
wxSocketFlags SendingFlags() {
  return wxIsMainThread() ? wxSOCKET_WAITALL : wxSOCKET_BLOCK | wxSOCKET_WAITALL;
}

velquin::Deadline WriteDeadline() {
  return std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
}

}  // namespace

// The TLS side of a client: the link, and the thread that connects it and then tells the
// owner when there is something to read (armed by the owner once it has read all there was).
class PanoShare::SecureLink {
 public:
  SecureLink() : wake_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~SecureLink() {
    if (wake_fd >= 0) ::close(wake_fd);
  }

  // Ends the thread in either place where it may wait: the notification wakes the wait for Arm,
  // and the write to wake_fd ends the poll. After the join nothing of the thread runs any more.
  void Stop() {
    {
      // stop is atomic, yet it is set under the mutex: otherwise it could change between the
      // thread's test of the condition and its sleep, and the notification would be lost.
      std::lock_guard<std::mutex> hold(mutex);
      stop = true;
    }
    changed.notify_all();
    const std::uint64_t one = 1;
    // Nothing reads wake_fd, so it stays readable, and a poll that starts after this write returns
    // at once too.
    if (wake_fd >= 0) (void)!::write(wake_fd, &one, sizeof one);
    if (thread.joinable()) thread.join();
  }
  void Arm() {
    {
      std::lock_guard<std::mutex> hold(mutex);
      armed = true;
    }
    changed.notify_all();
  }

  velquin::TlsLink link;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  // Asks for one input event. The thread takes it back before it polls, so another event needs
  // another Arm.
  bool armed = false;
  // Atomic because RunSecureLink also reads it without holding the mutex.
  std::atomic<bool> stop{false};
  int wake_fd;
  bool closed = false;  // the server closed the link (owner's thread only)
};

wxString TlsFailureText(velquin::TlsLink::Failure failure, const wxString& host) {
  switch (failure) {
    case velquin::TlsLink::Failure::kUntrusted:
      return wxString::Format(_("The server %s could not be verified: its certificate is not "
                                "trusted. Nothing was sent."),
                              host);
    case velquin::TlsLink::Failure::kHandshake:
      return wxString::Format(_("No secure connection could be made to %s. Nothing was sent."),
                              host);
    default:
      return wxString();
  }
}

PanoShare::PanoShare() : PanoShare(wxString(), 80) {}

PanoShare::PanoShare(const wxString& host, int port) : wxSocketClient(wxSOCKET_NONE) {
  host_ = host;
  port_ = port;
  SetHeader("Host", host);
  SetHeader("Content-Type", kDefaultContentType);
}

// The thread uses this object's members, so it has to end before they are destroyed.
PanoShare::~PanoShare() { StopSecureLink(); }

void PanoShare::SetHost(const wxString& host, int port) {
  host_ = host;
  port_ = port;
  SetHeader("Host", host);
}

void PanoShare::SetRequestLine(const wxString& path, const wxString& method) {
  path_ = path;
  method_ = method;
}

void PanoShare::SetHeader(const wxString& name, const wxString& value) {
  // The reply's headers took the place of the request's, so "Host" and "Content-Type" from the
  // constructor are gone too and must be set again for another request.
  if (headers_from_reply_) {
    headers_.clear();
    headers_from_reply_ = false;
  }
  const auto it = FindHeader(headers_, name);
  if (it != headers_.end()) {
    // Only the value changes; the name keeps the spelling it was first stored with.
    it->second = value;
  } else {
    headers_[name] = value;
  }
}

wxString PanoShare::GetHeader(const wxString& name) const {
  for (const auto& [key, value] : headers_) {
    if (key.CmpNoCase(name) == 0) return value;
  }
  return wxString();
}

void PanoShare::SetBody(std::unique_ptr<char[]> data, std::size_t length) {
  // The length has to be taken before the move, which leaves data null.
  body_length_ = data ? static_cast<long long>(length) : 0;
  body_ = std::move(data);
  SetHeader("Content-Length", wxString::Format("%lld", body_length_));
}

void PanoShare::SetBodyText(const wxString& text) {
  const wxScopedCharBuffer bytes = text.mb_str(wxConvISO8859_1);
  if (bytes.length() == 0) return;
  // The length counts ISO-8859-1 bytes, not UTF-8 ones: "café" gives 4, where UTF-8 would give 5.
  text_body_.assign(bytes.data(), bytes.length());
  SetHeader("Content-Length", wxString::Format("%zu", text_body_.size()));
}

wxString PanoShare::MediaTypeOf(const wxString& path) {
  const wxString ext = wxFileName(path).GetExt().Lower();
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "png") return "image/png";
  if (ext == "tif" || ext == "tiff") return "image/tiff";
  return wxString();
}

bool PanoShare::SetMultipartFile(const wxString& path) {
  const wxString type = MediaTypeOf(path);
  if (type.empty()) return false;
  const std::string head = "--" + std::string(kBoundary) +
                           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                           wxFileName(path).GetFullName().utf8_string() +
                           "\"\r\nContent-Type: " + type.utf8_string() + "\r\n\r\n";
  const std::string tail = "\r\n--" + std::string(kBoundary) + "--\r\n";

  // One buffer, so the file is read once and sent without another copy.
  std::size_t size = 0;
  velquin::FileReadResult result;
  // The file's bytes land behind room for the head and before room for the tail. With a head of
  // 160 bytes and a file of 1000, the 44-byte tail starts at 1160 and the total is 1204.
  std::unique_ptr<char[]> body =
      velquin::ReadWholeFile(path, head.size(), tail.size(), size, result);
  if (!body) return false;
  const std::size_t total = head.size() + size + tail.size();
  std::copy(head.begin(), head.end(), body.get());
  std::copy(tail.begin(), tail.end(), body.get() + head.size() + size);

  SetBody(std::move(body), total);
  SetHeader("Content-Type", wxString("multipart/form-data;boundary=") + kBoundary);
  SetHeader("Connection", "Keep-Alive");
  return true;
}

// The binding is kept twice: the base class uses its own for the plain socket's events, and
// PostSocketEvent uses the copy here, which the mutex guards against the secure thread.
void PanoShare::SetEventHandler(wxEvtHandler& handler, int id) {
  {
    std::lock_guard<std::mutex> hold(handler_mutex_);
    handler_ = &handler;
    handler_id_ = id;
  }
  wxSocketClient::SetEventHandler(handler, id);
}

// Both bindings are replaced. nowhere_ has no handlers bound, so events sent to it are dropped.
void PanoShare::ClearEventHandler() {
  {
    std::lock_guard<std::mutex> hold(handler_mutex_);
    handler_ = nullptr;
    handler_id_ = wxID_ANY;
  }
  wxSocketClient::SetEventHandler(nowhere_, wxID_ANY);
}

// The lock is held until the event is queued, so once ClearEventHandler has returned, no event
// posted here can still go to the old handler. AddPendingEvent queues a copy, which is why a local
// event will do.
void PanoShare::PostSocketEvent(wxSocketNotify kind) {
  std::lock_guard<std::mutex> hold(handler_mutex_);
  wxSocketEvent event(handler_id_);
  event.m_event = kind;
  event.m_clientData = GetClientData();
  event.SetEventObject(this);
  (handler_ ? handler_ : &nowhere_)->AddPendingEvent(event);
}

bool PanoShare::ConnectToServer() {
  gathered_.clear();
  reply_.clear();
  closed_ = complete_ = false;
  failure_text_.clear();
  if (tls_) {
    // The old thread must be joined first: replacing secure_ while its thread is still joinable
    // would end the program.
    StopSecureLink();
    if (IsOk()) wxSocketClient::Close();
    secure_ = std::make_unique<SecureLink>();
    SecureLink& link = *secure_;
    link.thread = std::thread([this, &link] { RunSecureLink(link); });
    return true;
  }
  SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
  Notify(true);
  SetFlags(wxSOCKET_NOWAIT);
  // Blocking writes give up after this long without progress.
  SetTimeout(kTimeoutSeconds);
  wxIPV4address address;
  // The range is tested before the cast, which would wrap: port 65616 would become 80. A bad host
  // or port is reported as a lost event, like a failed connect.
  if (host_.empty() || !address.Hostname(host_) || port_ <= 0 || port_ > 65535 ||
      !address.Service(static_cast<unsigned short>(port_))) {
    PostSocketEvent(wxSOCKET_LOST);
    return true;
  }
  // The socket reports the outcome of a connect that is under way; one that ended at once
  // is reported here in the same way.
  if (Connect(address, false)) {
    PostSocketEvent(wxSOCKET_CONNECTION);
  } else if (LastError() != wxSOCKET_WOULDBLOCK) {
    PostSocketEvent(wxSOCKET_LOST);
  }
  return true;
}

// Body of the secure thread. It opens the link, reports the outcome, and from then on only waits
// and polls; it reads no reply bytes itself. Each Arm leads to at most one input event.
void PanoShare::RunSecureLink(SecureLink& link) {
  const velquin::Deadline deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
  if (!link.link.Open(host_.utf8_string(), port_, deadline, &link.stop)) {
    // A stop is no failure: the owner asked for it and is waiting in the join, so no event is
    // sent.
    if (link.stop) return;
    wxLogMessage("No secure connection to %s: %s", host_, link.link.detail());
    // Read by the owner after the event, which the queue hands over.
    failure_text_ = TlsFailureText(link.link.failure(), host_);
    PostSocketEvent(wxSOCKET_LOST);
    return;
  }
  PostSocketEvent(wxSOCKET_CONNECTION);
  const int fd = link.link.Socket();
  while (true) {
    {
      std::unique_lock<std::mutex> hold(link.mutex);
      // Without this wait the poll would report the same unread bytes over and over until the
      // owner had read them.
      link.changed.wait(hold, [&] { return link.armed || link.stop; });
      if (link.stop) return;
      link.armed = false;
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {link.wake_fd, POLLIN, 0}};
    int ready = -1;
    do {
      ready = ::poll(fds, 2, -1);
    } while (ready < 0 && errno == EINTR && !link.stop);
    if (link.stop || ready < 0) return;
    // A hang-up reads as input too: the owner's read finds the close.
    PostSocketEvent(wxSOCKET_INPUT);
  }
}

// The order matters: the thread still uses the link and its socket, so it is joined before the
// link is closed and freed. Don't call this with handler_mutex_ held, since the thread may be
// waiting for that mutex in PostSocketEvent and the join would never end.
void PanoShare::StopSecureLink() {
  if (!secure_) return;
  secure_->Stop();
  secure_->link.Close();
  secure_.reset();
}

bool PanoShare::IsConnected() const {
  // A link that still exists decides the answer even after SetTls(false), because SetTls affects
  // only the next connection.
  if (tls_ || secure_) return secure_ && secure_->link.IsOpen() && !secure_->closed;
  return wxSocketClient::IsConnected();
}

bool PanoShare::Close() {
  StopSecureLink();
  return wxSocketClient::Close();
}

void PanoShare::Disconnect() {
  if (secure_) {
    StopSecureLink();
    return;
  }
  if (!IsOk()) return;
  if (wxSocketClient::IsConnected()) ShutdownOutput();
  wxSocketClient::Close();
}

bool PanoShare::WriteWhole(const void* data, std::size_t length) {
  // The deadline is new for each call, so a large body gets 13 seconds per chunk and not for the
  // whole upload.
  if (secure_) return secure_->link.SendAll(data, length, WriteDeadline());
  return velquin::WriteWhole(*this, data, length);
}

bool PanoShare::WriteWholeText(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return WriteWhole(bytes.data(), bytes.length());
}

bool PanoShare::SendRequest(PostJob* sink) {
  // A cancel that came before the send keeps even the request line (and its secrets) home.
  if (sink && sink->IsCancelled()) throw PostCancelException();
  if (GetHeader("User-Agent").empty()) SetHeader("User-Agent", "wxWidgets 3.x");
  gathered_.clear();
  reply_.clear();
  closed_ = complete_ = false;
  if (!secure_) SetFlags(SendingFlags());
  if (!WriteWholeText(method_ + " " + path_ + " HTTP/1.1\r\n")) return false;
  for (const auto& [name, value] : headers_) {
    if (!WriteWholeText(name + ": " + value + "\r\n")) return false;
  }
  if (!WriteWhole("\r\n", 2)) return false;
  // For other methods SendBody is not called, and a body that was set stays with the client.
  const bool sent = method_ != "POST" || SendBody(sink);
  // The reply is watched for from now on.
  if (sent && secure_) secure_->Arm();
  return sent;
}

bool PanoShare::SendBody(PostJob* sink) {
  if (sink && sink->IsCancelled()) throw PostCancelException();
  if (!secure_) SetFlags(SendingFlags());
  if (!text_body_.empty()) {
    const bool written = WriteWhole(text_body_.data(), text_body_.size());
    // Dropped even when the write failed, so sending again needs a new SetBodyText.
    text_body_.clear();
    if (!written) return false;
  }
  if (!body_ || body_length_ <= 0) return true;
  const std::size_t length = static_cast<std::size_t>(body_length_);
  // A body of up to 4096 bytes goes out in one write, without progress reports, and is kept
  // afterwards, unlike a longer one.
  if (length <= kChunk) return WriteWhole(body_.get(), length);

  const std::size_t chunks = length / kChunk;
  for (std::size_t i = 0; i < chunks; ++i) {
    if (sink && sink->IsCancelled()) throw PostCancelException();
    if (sink) {
      // Progress runs from 5 towards 95 by the bytes already written. For 10000 bytes there are
      // two full chunks, reported as 5 and 41 (4096 / 10000 * 90 + 5, cut to a whole number); the
      // last 1808 bytes follow the loop, and then comes 95.
      sink->SetProgress(static_cast<int>(
          static_cast<float>(i * kChunk) / static_cast<float>(length) * 90.0f + 5.0f));
    }
    if (!WriteWhole(body_.get() + i * kChunk, kChunk)) return false;
  }
  if (!WriteWhole(body_.get() + chunks * kChunk, length - chunks * kChunk)) return false;
  body_.reset();
  if (sink) sink->SetProgress(95);
  body_length_ = -1;
  return true;
}

// Reads until the link has nothing more or room is used up; both give true. Bytes received before
// a close stay in gathered_, so they still count for the reply.
bool PanoShare::ReadSecure(std::size_t room) {
  char buffer[kMaxReply];
  velquin::TlsLink& link = secure_->link;
  while (room > 0) {
    std::size_t got = 0;
    switch (link.Receive(buffer, std::min(room, sizeof buffer), got)) {
      case velquin::TlsLink::Read::kData:
        gathered_.append(buffer, got);
        room -= got;
        continue;
      case velquin::TlsLink::Read::kNothingYet:
        return true;
      case velquin::TlsLink::Read::kClosed:
      case velquin::TlsLink::Read::kFailed:
        secure_->closed = true;
        return false;
    }
  }
  return true;
}

bool PanoShare::ReadResponse() {
  if (secure_) {
    // std::min keeps the unsigned subtraction from wrapping. With 2000 bytes gathered, at most 48
    // more are read.
    if (!secure_->link.IsOpen() || secure_->closed ||
        !ReadSecure(kMaxReply - std::min(kMaxReply, gathered_.size()))) {
      closed_ = true;
    }
  } else {
    // Undoes the blocking flags that a send on a worker thread leaves behind; with them this read
    // could hold up the GUI thread.
    SetFlags(wxSOCKET_NOWAIT);
    char buffer[kMaxReply];
    while (gathered_.size() < kMaxReply) {
      Read(buffer, static_cast<wxUint32>(kMaxReply - gathered_.size()));
      const std::size_t count = LastCount();
      if (count == 0) {
        // Nothing waiting reads as no error (or would-block); a closed connection as an error.
        const wxSocketError error = LastError();
        if (error != wxSOCKET_NOERROR && error != wxSOCKET_WOULDBLOCK) closed_ = true;
        break;
      }
      gathered_.append(buffer, count);
    }
    // Asked after the loop, so that what came before the close has been gathered first.
    if (!wxSocketClient::IsConnected()) closed_ = true;
  }
  // The whole of gathered_ is examined each time, so a header or a character split between two
  // reads comes out right once the rest is there.
  const velquin::GatheredReply reply = velquin::ReadGatheredReply(gathered_, kMaxReply, closed_);
  reply_ = wxString::FromUTF8(reply.text.data(), reply.text.size());
  complete_ = reply.whole;
  // Watched again only when everything there was has been read.
  if (secure_ && !complete_) secure_->Arm();
  return complete_;
}

bool PanoShare::ParseResponseHeaders() {
  headers_from_reply_ = true;
  return velquin::ParseReplyHead(reply_, headers_);
}

void PanoShare::Reset() {
  if (IsConnected()) Close();
  // Also needed when IsConnected is false: a link that is still connecting, or that the server has
  // closed, has a thread to join.
  StopSecureLink();
  reply_.clear();
  gathered_.clear();
  closed_ = complete_ = false;
  headers_.clear();
  headers_from_reply_ = false;
}

wxString PanoShare::ResponseLine(const wxString& reply, int index) {
  return velquin::ReplyLine(reply, index);
}

wxString PanoShare::JsonBody(const wxString& reply) { return velquin::ReplyJsonBody(reply); }
