/*
 * Runs one HTTP exchange at a time over a plain socket or a TLS link, all of it against a single
 * deadline. Connect only stores the address; GetInputStream opens the connection, sends the
 * request, reads the reply's head and returns a stream that pulls the body through the same
 * client. Head and body share one read-ahead buffer, so body bytes that arrived with the headers
 * are not lost. The first cause of trouble is kept in failure_, which also tells a plain close by
 * the server from an error. The client must outlive its stream, whose destructor closes the
 * connection.
 */
#include "velquin/http/http_for_share.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <memory>

#include "velquin/http/pano_share.h"
#include "velquin/http/upload_protocol.h"

namespace {

constexpr std::size_t kReadSize = 16384;

// The socket's flags and notification as they were, whatever way the request ends.
class SocketStateGuard {
 public:
  explicit SocketStateGuard(wxSocketBase& socket) : socket_(socket) { socket_.SaveState(); }
  ~SocketStateGuard() { socket_.RestoreState(); }
  SocketStateGuard(const SocketStateGuard&) = delete;
  SocketStateGuard& operator=(const SocketStateGuard&) = delete;

 private:
  wxSocketBase& socket_;
};

// Waiting may dispatch the GUI's events only on its thread while its loop runs.
wxSocketFlags WaitingFlags() {
  return wxIsMainThread() && wxAppConsole::IsMainLoopRunning() ? wxSOCKET_NONE : wxSOCKET_BLOCK;
}

HTTPForShare::Failure FailureOf(velquin::TlsLink::Failure failure) {
  switch (failure) {
    case velquin::TlsLink::Failure::kUntrusted:
      return HTTPForShare::Failure::kUntrusted;
    case velquin::TlsLink::Failure::kHandshake:
      return HTTPForShare::Failure::kNoTls;
    case velquin::TlsLink::Failure::kTimedOut:
      return HTTPForShare::Failure::kTimedOut;
    default:
      return HTTPForShare::Failure::kConnect;
  }
}

}  // namespace

HTTPForShare::HTTPForShare() = default;

HTTPForShare::~HTTPForShare() = default;

bool HTTPForShare::Connect(const wxString& host, unsigned short port) {
  host_ = host;
  port_ = port;
  return wxHTTP::Connect(host, port);
}

void HTTPForShare::SetPostBuffer(const void* data, std::size_t length) {
  body_ = static_cast<const char*>(data);
  body_length_ = data ? length : 0;
}

void HTTPForShare::SetProgressSink(VQUploadProtocol* protocol) { sink_ = protocol; }

// Starts a request afresh: deadline, failure, read-ahead and head count. Only whole MiB of the
// body add time: with the default limits a body of 5.5 MiB gets 60 s + 5 * 16 s = 140 s.
void HTTPForShare::StartClock() {
  const auto body_time = limits_.per_body_mib * static_cast<long long>(body_length_ >> 20);
  deadline_ = std::chrono::steady_clock::now() + limits_.deadline + body_time;
  failure_ = Failure::kNone;
  ahead_.clear();
  ahead_at_ = 0;
  head_bytes_ = 0;
}

// Clamped at 0, so callers can treat 0 as a passed deadline and never hand a negative wait to the
// socket.
long HTTPForShare::MillisecondsLeft() const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline_ - std::chrono::steady_clock::now());
  return static_cast<long>(std::max<long long>(0, left.count()));
}

wxInputStream* HTTPForShare::GetInputStream(const wxString& path) {
  StartClock();
  // Set ahead of the connection attempts, so the early returns below report a connection error
  // without setting it themselves.
  m_lastError = wxPROTO_CONNERR;
  if (tls_) {
    if (!link_.Open(host_.utf8_string(), port_, deadline_)) {
      failure_ = FailureOf(link_.failure());
      wxLogMessage("No secure connection to %s: %s", host_, link_.detail());
      return nullptr;
    }
  } else {
    if (!m_addr) return nullptr;
    // A socket closed after an earlier request takes no flags until it connects again.
    if (!IsOk()) SetFlags(WaitingFlags());
    // The socket's timeout is in whole seconds; the minimum of 1 keeps a remainder under 1000 ms
    // from becoming 0.
    wxSocketBase::SetTimeout(std::max(1L, MillisecondsLeft() / 1000));
    if (!wxProtocol::Connect(*m_addr)) {
      failure_ = Failure::kConnect;
      return nullptr;
    }
  }
  if (!SendAndReadHead(path, body_length_ != 0 ? "POST" : "GET")) return nullptr;

  // Chunked framing wins over an announced length, which is then ignored. A missing or unreadable
  // "Content-Length" leaves the length unknown, and the body runs until the close.
  const bool chunked = GetHeader("Transfer-Encoding").Lower().Contains("chunked");
  std::uint64_t expected = vqHTTPStream::kUnknownLength;
  const wxString length = GetHeader("Content-Length");
  unsigned long long value = 0;
  if (!chunked && !length.empty() && length.ToULongLong(&value)) expected = value;
  if (expected != vqHTTPStream::kUnknownLength && expected > limits_.body_bytes) {
    // Refused before a byte of it is read.
    failure_ = Failure::kBodyTooLarge;
    m_lastError = wxPROTO_PROTERR;
    Close();
    return nullptr;
  }
  auto* stream = new vqHTTPStream(*this, expected, chunked);
  // The guard in SendAndReadHead has put the old socket state back by now, but the stream reads
  // the body later; this sets the state for those reads, with no socket notifications and no GUI
  // events dispatched while waiting.
  if (!tls_) {
    Notify(false);
    SetFlags(wxSOCKET_BLOCK);
  }
  return stream;
}

// Starts its own clock because the socket is already connected. GetInputStream calls
// SendAndReadHead directly instead, so that its time spent connecting counts towards the same
// deadline.
bool HTTPForShare::BuildRequest(const wxString& path, const wxString& method) {
  StartClock();
  return SendAndReadHead(path, method);
}

bool HTTPForShare::SendAndReadHead(const wxString& path, const wxString& method) {
  // A length the caller has set as a header is kept; otherwise the size of the post buffer is
  // sent, "0" for a POST without a body.
  if (method == "POST" && GetHeader("Content-Length").empty()) {
    SetHeader("Content-Length", wxString::Format("%lu", static_cast<unsigned long>(body_length_)));
  }
  // Cleared first, so a request that fails before its status line does not show the status of an
  // earlier one.
  m_http_response = 0;
  if (GetHeader("User-Agent").empty()) SetHeader("User-Agent", "wxWidgets 2.x");
  if (!m_username.empty() || !m_password.empty()) {
    SetHeader("Authorization", GenerateAuthString(m_username, m_password));
  }

  SocketStateGuard state(*this);
  Notify(false);
  // Waits happen in SendBytes and ReceiveMore, each to the deadline; the reads and writes
  // after them take what the socket has then.
  SetFlags(WaitingFlags());
  m_lastError = wxPROTO_NETERR;
  if (!SendText(method + " " + path + " HTTP/1.0\r\n")) return false;
  for (const auto& header : m_headers) {
    if (!SendText(header.first + ": " + header.second + "\r\n")) return false;
  }
  if (!SendBytes("\r\n", 2)) return false;

  if (method == "POST" && body_ && body_length_ > 0) {
    // A body of up to one chunk goes out in a single call, without progress reports or a check for
    // a cancel.
    if (body_length_ <= kChunk) {
      if (!SendBytes(body_, body_length_)) return false;
    } else {
      const std::size_t chunks = body_length_ / kChunk;
      for (std::size_t i = 0; i < chunks; ++i) {
        // Cancel is looked at only between chunks, so one already being written is finished first.
        // The request is cleared here so that it does not also stop the next upload.
        if (sink_ && sink_->IsCancelRequested()) {
          sink_->ClearCancelRequest();
          failure_ = Failure::kCancelled;
          m_lastError = wxPROTO_ABRT;
          return false;
        }
        // Sending fills the range from 5 to 95 percent: for a 1 MiB body (8 chunks), i = 4 reports
        // 0.5 * 90 + 5 = 50, and the last chunk, i = 7, reports 83.
        if (sink_) {
          sink_->OnProgress(static_cast<int>(
              static_cast<float>(i * kChunk) / static_cast<float>(body_length_) * 90.0f + 5.0f));
        }
        if (!SendBytes(body_ + i * kChunk, kChunk)) return false;
      }
      // The remainder after the whole chunks: a body of 300000 bytes goes out as two chunks
      // (262144 bytes) and then 37856 bytes.
      if (!SendBytes(body_ + chunks * kChunk, body_length_ - chunks * kChunk)) return false;
    }
  }

  wxString line;
  m_lastError = ReadReplyLine(line);
  if (m_lastError != wxPROTO_NOERR) return false;
  if (line.Find("HTTP/") == wxNOT_FOUND) {
    // A reply without a status line and headers.
    m_headers["Content-Length"] = "-1";
    m_headers["Content-Type"] = "none/none";
    return true;
  }
  const wxArrayString words = wxStringTokenize(line, " ");
  const wxString code = words.size() > 1 ? words[1] : wxString();
  long number = 0;
  m_http_response = code.ToLong(&number) ? static_cast<int>(number) : 0;
  // Only the first digit decides. For "HTTP/1.1 404 Not Found" the response number is stored as
  // 404, but the reply's headers and body stay unread and m_headers still holds the request's.
  if (code.StartsWith("1") || code.StartsWith("2") || code.StartsWith("3")) {
    return ReadReplyHeaders();
  }
  failure_ = Failure::kStatus;
  m_lastError = wxPROTO_NOFILE;
  return false;
}

bool HTTPForShare::SendText(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return SendBytes(bytes.data(), bytes.length());
}

// Sends the whole block or fails with failure_ set; m_lastError is left to the caller, which has
// set wxPROTO_NETERR beforehand.
bool HTTPForShare::SendBytes(const void* data, std::size_t length) {
  if (tls_) {
    if (link_.SendAll(data, length, deadline_)) return true;
    failure_ = link_.failure() == velquin::TlsLink::Failure::kTimedOut ? Failure::kTimedOut
                                                                       : Failure::kSend;
    return false;
  }
  const auto* bytes = static_cast<const char*>(data);
  // Every byte: a short write would leave the server waiting for the rest.
  while (length > 0) {
    const long left = MillisecondsLeft();
    // The wait takes seconds and milliseconds apart: 1500 ms left becomes 1 and 500.
    if (left <= 0 || !WaitForWrite(left / 1000, left % 1000)) {
      failure_ = Failure::kTimedOut;
      return false;
    }
    Write(bytes, static_cast<wxUint32>(std::min<std::size_t>(length, kChunk)));
    const std::size_t written = LastWriteCount();
    if (written == 0 && LastError() != wxSOCKET_WOULDBLOCK) {
      failure_ = Failure::kSend;
      return false;
    }
    bytes += written;
    length -= written;
  }
  return true;
}

// Callers come here only when the read-ahead is used up, so dropping the taken bytes first keeps
// the buffer from growing over a long body. A close returns false with failure_ untouched; that is
// how callers tell it from a timeout or a read error.
bool HTTPForShare::ReceiveMore() {
  if (ahead_at_ > 0) {
    ahead_.erase(0, ahead_at_);
    ahead_at_ = 0;
  }
  char buffer[kReadSize];
  if (tls_) {
    while (true) {
      std::size_t got = 0;
      switch (link_.Receive(buffer, sizeof buffer, got)) {
        case velquin::TlsLink::Read::kData:
          ahead_.append(buffer, got);
          return true;
        case velquin::TlsLink::Read::kNothingYet:
          // No data yet is not an end: the link waits until it is readable or the deadline passes,
          // then the loop tries again.
          if (!link_.WaitReadable(deadline_)) {
            failure_ = Failure::kTimedOut;
            return false;
          }
          continue;
        case velquin::TlsLink::Read::kClosed:
          return false;
        case velquin::TlsLink::Read::kFailed:
          failure_ = Failure::kRead;
          return false;
      }
    }
  }
  while (true) {
    const long left = MillisecondsLeft();
    if (left <= 0 || !WaitForRead(left / 1000, left % 1000)) {
      failure_ = Failure::kTimedOut;
      return false;
    }
    Read(buffer, sizeof buffer);
    const std::size_t count = LastCount();
    if (count > 0) {
      ahead_.append(buffer, count);
      return true;
    }
    // Readable with nothing to read: the server has closed.
    if (LastError() != wxSOCKET_WOULDBLOCK) return false;
  }
}

// Hands out what is already buffered before touching the connection, so it may return fewer bytes
// than asked for; only 0 means the close or a failure.
std::size_t HTTPForShare::ReadReplyBytes(void* buffer, std::size_t size, bool& failed) {
  failed = false;
  if (size == 0) return 0;
  if (ahead_at_ == ahead_.size() && !ReceiveMore()) {
    failed = failure_ != Failure::kNone;
    return 0;
  }
  const std::size_t n = std::min(size, ahead_.size() - ahead_at_);
  std::copy_n(ahead_.data() + ahead_at_, n, static_cast<char*>(buffer));
  ahead_at_ += n;
  return n;
}

// Joins a line from as many receives as it takes. If "HTTP/1.1 200 OK\r\nContent-" is buffered,
// the line takes the first 17 bytes with its line end, and "Content-" stays for the next call.
wxProtocolError HTTPForShare::ReadReplyLine(wxString& line) {
  std::string bytes;
  bool ended = false;
  while (!ended) {
    if (ahead_at_ == ahead_.size() && !ReceiveMore()) {
      if (failure_ != Failure::kNone) return wxPROTO_NETERR;
      break;  // the close ends the line
    }
    const std::size_t lf = ahead_.find('\n', ahead_at_);
    const std::size_t end = lf == std::string::npos ? ahead_.size() : lf;
    bytes.append(ahead_, ahead_at_, end - ahead_at_);
    ahead_at_ = lf == std::string::npos ? end : end + 1;
    ended = lf != std::string::npos;
    // Checked after each piece, so a line that never ends is given up soon after the limit instead
    // of being collected until the deadline.
    if (bytes.size() > limits_.line_bytes) {
      failure_ = Failure::kHeadTooLarge;
      return wxPROTO_PROTERR;
    }
  }
  head_bytes_ += bytes.size() + 1;
  if (head_bytes_ > limits_.head_bytes) {
    failure_ = Failure::kHeadTooLarge;
    return wxPROTO_PROTERR;
  }
  // A close with nothing before it is an error here, whereas a blank line comes back as an empty
  // line without one; ReadReplyHeaders takes either as the end of the headers.
  if (!ended && bytes.empty()) return wxPROTO_NETERR;
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  line = wxString::FromUTF8(bytes.data(), bytes.size());
  // FromUTF8 gives an empty string for bytes that are not valid UTF-8; without this second
  // conversion such a header would look like the blank line that ends the head.
  if (line.empty() && !bytes.empty()) line = wxString::From8BitData(bytes.data(), bytes.size());
  return wxPROTO_NOERR;
}

bool HTTPForShare::ReadReplyHeaders() {
  // The request's headers go, so GetHeader now answers from the reply. m_read makes wxHTTP drop
  // these in turn at the next SetHeader.
  ClearHeaders();
  m_read = true;
  wxString line;
  for (std::size_t lines = 0;; ++lines) {
    const wxProtocolError read = ReadReplyLine(line);
    if (read == wxPROTO_PROTERR || (read != wxPROTO_NOERR && failure_ != Failure::kNone)) {
      m_lastError = read;
      return false;
    }
    if (read != wxPROTO_NOERR || line.empty()) break;
    // Tested after the blank line, so with a limit of 100 exactly 100 headers pass and a 101st
    // fails.
    if (lines >= limits_.header_lines) {
      failure_ = Failure::kHeadTooLarge;
      m_lastError = wxPROTO_PROTERR;
      return false;
    }
    // Split at the first colon only, so a value may hold more of them; a repeated name keeps its
    // last value.
    const int colon = line.Find(':');
    m_headers[colon == wxNOT_FOUND ? line : line.Left(colon)] =
        colon == wxNOT_FOUND ? wxString() : line.Mid(colon + 1).Strip(wxString::both);
  }
  m_lastError = wxPROTO_NOERR;
  return true;
}

bool HTTPForShare::Close() {
  link_.Close();
  return wxHTTP::Close();
}

wxString HTTPForShare::GetFailureText() const {
  switch (failure_) {
    case Failure::kUntrusted:
    case Failure::kNoTls:
      return TlsFailureText(failure_ == Failure::kUntrusted ? velquin::TlsLink::Failure::kUntrusted
                                                           : velquin::TlsLink::Failure::kHandshake,
                            host_);
    case Failure::kTimedOut:
      return wxString::Format(_("The server %s did not answer in time."), host_);
    case Failure::kHeadTooLarge:
    case Failure::kBodyTooLarge:
    case Failure::kBadBody:
      return wxString::Format(_("The server %s sent a reply that is too long or malformed."),
                              host_);
    default:
      return wxString();
  }
}

vqHTTPStream::vqHTTPStream(HTTPForShare& http, std::uint64_t expected, bool chunked)
    : http_(http), expected_(expected), chunked_(chunked) {}

vqHTTPStream::~vqHTTPStream() { http_.Close(); }

wxFileOffset vqHTTPStream::GetLength() const {
  return expected_ == kUnknownLength ? wxInvalidOffset : static_cast<wxFileOffset>(expected_);
}

// Loops because one read may hold only framing and decode to nothing. Faults are only recorded in
// failure_; the next pass reports them at the top, once the decoded bytes have been handed out.
// Reaching the last chunk ends the body without waiting for a close.
size_t vqHTTPStream::ReadChunked(void* buffer, size_t size) {
  // What was decoded goes out before the end or the fault that followed it.
  while (decoded_at_ == decoded_.size()) {
    decoded_.clear();
    decoded_at_ = 0;
    if (http_.GetFailure() != HTTPForShare::Failure::kNone) {
      m_lasterror = wxSTREAM_READ_ERROR;
      return 0;
    }
    if (decoder_.state() == velquin::ChunkedDecoder::State::kDone) {
      m_lasterror = wxSTREAM_EOF;
      return 0;
    }
    char raw[kReadSize];
    bool failed = false;
    const std::size_t n = http_.ReadReplyBytes(raw, sizeof raw, failed);
    if (n == 0) {
      // A close before the last chunk cuts the body short.
      if (!failed) http_.SetFailure(HTTPForShare::Failure::kBadBody);
    } else if (decoder_.Feed(raw, n, decoded_) == velquin::ChunkedDecoder::State::kBad) {
      http_.SetFailure(HTTPForShare::Failure::kBadBody);
    } else if (decoder_.BodyBytes() > http_.GetLimits().body_bytes) {
      http_.SetFailure(HTTPForShare::Failure::kBodyTooLarge);
      // Unlike after a broken chunk, the bytes decoded in this step are dropped, so nothing from
      // the read that crossed the limit reaches the caller.
      decoded_.clear();
    }
  }
  const std::size_t n = std::min(size, decoded_.size() - decoded_at_);
  std::copy_n(decoded_.data() + decoded_at_, n, static_cast<char*>(buffer));
  decoded_at_ += n;
  return n;
}

size_t vqHTTPStream::OnSysRead(void* buffer, size_t size) {
  if (chunked_) return ReadChunked(buffer, size);
  // A length of 0 does not stop the reading.
  const bool limited = expected_ != 0 && expected_ != kUnknownLength;
  if (limited && read_ >= expected_) {
    m_lasterror = wxSTREAM_EOF;
    return 0;
  }
  const std::uint64_t cap = http_.GetLimits().body_bytes;
  // Never past the announced length (a kept-alive connection would wait for more), nor past
  // the limit; at the limit one more byte tells whether the body goes on.
  std::uint64_t wanted = limited ? expected_ - read_ : (read_ < cap ? cap - read_ : 1);
  wanted = std::min<std::uint64_t>(wanted, size);
  bool failed = false;
  const std::size_t count = http_.ReadReplyBytes(buffer, static_cast<std::size_t>(wanted), failed);
  if (!limited && read_ >= cap && count > 0) {
    http_.SetFailure(HTTPForShare::Failure::kBodyTooLarge);
    m_lasterror = wxSTREAM_READ_ERROR;
    return 0;
  }
  read_ += count;
  if (failed) {
    m_lasterror = wxSTREAM_READ_ERROR;
  } else if (count == 0) {
    // The close: the end of a body without length, a body cut short otherwise.
    if (limited) http_.SetFailure(HTTPForShare::Failure::kBadBody);
    m_lasterror = limited ? wxSTREAM_READ_ERROR : wxSTREAM_EOF;
  }
  return count;
}

std::string ReadWholeStream(wxInputStream& in) {
  std::string all;
  char buffer[16384];
  while (true) {
    in.Read(buffer, sizeof buffer);
    const size_t count = in.LastRead();
    // Appended before the state is tested, because the last block can arrive together with the
    // end-of-file state.
    all.append(buffer, count);
    if (count == 0 || !in.IsOk()) break;
  }
  return all;
}

bool ConnectToService(HTTPForShare& http, const wxString& host, int port, bool tls) {
  http.SetTls(tls);
  // The range is tested before the cast, which would otherwise turn 65537 into port 1.
  return port > 0 && port <= 65535 && http.Connect(host, static_cast<unsigned short>(port));
}

bool FetchReplyText(HTTPForShare& http, const wxString& target, wxString& text, int& error) {
  std::unique_ptr<wxInputStream> reply(http.GetInputStream(target));
  error = static_cast<int>(http.GetError());
  if (!reply || http.GetError() != wxPROTO_NOERR) return false;
  const std::string body = ReadWholeStream(*reply);
  // A fault in the body shows only in the stream's error, while the client's own stays at
  // wxPROTO_NOERR. It has to be taken before reset() deletes the stream, and `text` is left
  // unchanged when it is set.
  const bool whole = reply->GetLastError() != wxSTREAM_READ_ERROR;
  reply.reset();
  http.Close();
  if (!whole) {
    error = static_cast<int>(wxPROTO_NETERR);
    return false;
  }
  text = wxString::FromUTF8(body);
  return true;
}
