#include "velquin/http/http_for_share.h"

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <memory>

#include "velquin/http/socket_write.h"
#include "velquin/http/upload_protocol.h"

namespace {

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

}  // namespace

HTTPForShare::HTTPForShare() = default;

HTTPForShare::~HTTPForShare() = default;

void HTTPForShare::SetPostBuffer(const void* data, std::size_t length) {
  body_ = static_cast<const char*>(data);
  body_length_ = data ? length : 0;
}

void HTTPForShare::SetProgressSink(VQUploadProtocol* protocol) { sink_ = protocol; }

wxInputStream* HTTPForShare::GetInputStream(const wxString& path) {
  m_lastError = wxPROTO_CONNERR;
  if (!m_addr) return nullptr;
  // A socket closed after an earlier request takes no flags until it connects again.
  if (!IsOk()) SetFlags(WaitingFlags());
  if (!wxProtocol::Connect(*m_addr)) return nullptr;
  if (!BuildRequest(path, body_length_ != 0 ? "POST" : "GET")) return nullptr;

  std::uint64_t expected = vqHTTPStream::kUnknownLength;
  const wxString length = GetHeader("Content-Length");
  unsigned long long value = 0;
  if (!length.empty() && length.ToULongLong(&value)) expected = value;
  auto* stream = new vqHTTPStream(*this, expected);
  Notify(false);
  SetFlags(wxSOCKET_BLOCK | wxSOCKET_WAITALL);
  return stream;
}

bool HTTPForShare::BuildRequest(const wxString& path, const wxString& method) {
  if (method == "POST" && GetHeader("Content-Length").empty()) {
    SetHeader("Content-Length", wxString::Format("%lu", static_cast<unsigned long>(body_length_)));
  }
  m_http_response = 0;
  if (GetHeader("User-Agent").empty()) SetHeader("User-Agent", "wxWidgets 2.x");
  if (!m_username.empty() || !m_password.empty()) {
    SetHeader("Authorization", GenerateAuthString(m_username, m_password));
  }

  SocketStateGuard state(*this);
  const wxSocketFlags waiting = WaitingFlags();
  Notify(false);
  // Every write whole: a short write would leave the server waiting for the rest.
  SetFlags(waiting | wxSOCKET_WAITALL);
  if (!velquin::WriteWholeText(*this, method + " " + path + " HTTP/1.0\r\n")) return false;
  for (const auto& header : m_headers) {
    if (!velquin::WriteWholeText(*this, header.first + ": " + header.second + "\r\n")) return false;
  }
  if (!velquin::WriteWhole(*this, "\r\n", 2)) return false;

  if (method == "POST" && body_ && body_length_ > 0) {
    if (body_length_ <= kChunk) {
      if (!velquin::WriteWhole(*this, body_, body_length_)) return false;
    } else {
      const std::size_t chunks = body_length_ / kChunk;
      for (std::size_t i = 0; i < chunks; ++i) {
        if (sink_ && sink_->IsCancelRequested()) {
          sink_->ClearCancelRequest();
          return false;
        }
        if (sink_) {
          sink_->OnProgress(static_cast<int>(
              static_cast<float>(i * kChunk) / static_cast<float>(body_length_) * 90.0f + 5.0f));
        }
        if (!velquin::WriteWhole(*this, body_ + i * kChunk, kChunk)) return false;
      }
      if (!velquin::WriteWhole(*this, body_ + chunks * kChunk, body_length_ - chunks * kChunk))
        return false;
    }
  }

  SetFlags(waiting);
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
  if (code.StartsWith("1") || code.StartsWith("2") || code.StartsWith("3")) {
    return ReadReplyHeaders();
  }
  m_lastError = wxPROTO_NOFILE;
  return false;
}

wxProtocolError HTTPForShare::ReadReplyLine(wxString& line) {
  constexpr std::size_t kMaxLine = 16384;
  std::string bytes;
  char c = 0;
  bool ended = false;
  while (bytes.size() < kMaxLine) {
    Read(&c, 1);
    if (LastCount() != 1) break;
    if (c == '\n') {
      ended = true;
      break;
    }
    bytes.push_back(c);
  }
  if (!ended && bytes.empty()) return wxPROTO_NETERR;
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  line = wxString::FromUTF8(bytes.data(), bytes.size());
  if (line.empty() && !bytes.empty()) line = wxString::From8BitData(bytes.data(), bytes.size());
  return wxPROTO_NOERR;
}

bool HTTPForShare::ReadReplyHeaders() {
  ClearHeaders();
  m_read = true;
  wxString line;
  while (ReadReplyLine(line) == wxPROTO_NOERR && !line.empty()) {
    const int colon = line.Find(':');
    m_headers[colon == wxNOT_FOUND ? line : line.Left(colon)] =
        colon == wxNOT_FOUND ? wxString() : line.Mid(colon + 1).Strip(wxString::both);
  }
  m_lastError = wxPROTO_NOERR;
  return true;
}

vqHTTPStream::vqHTTPStream(HTTPForShare& http, std::uint64_t expected)
    : wxSocketInputStream(http), http_(http), expected_(expected) {}

vqHTTPStream::~vqHTTPStream() { http_.Close(); }

wxFileOffset vqHTTPStream::GetLength() const {
  return expected_ == kUnknownLength ? wxInvalidOffset : static_cast<wxFileOffset>(expected_);
}

size_t vqHTTPStream::OnSysRead(void* buffer, size_t size) {
  // A length of 0 does not stop the reading.
  const bool limited = expected_ != 0 && expected_ != kUnknownLength;
  if (expected_ != 0 && read_ >= expected_) {
    m_lasterror = wxSTREAM_EOF;
    return 0;
  }
  // Never past the announced length: a kept-alive connection would wait for more.
  const size_t wanted =
      limited ? static_cast<size_t>(std::min<std::uint64_t>(size, expected_ - read_)) : size;
  m_i_socket->Read(buffer, static_cast<wxUint32>(wanted));
  const size_t count = m_i_socket->LastCount();
  read_ += count;
  if (m_i_socket->Error()) {
    m_lasterror = expected_ == kUnknownLength ? wxSTREAM_EOF : wxSTREAM_READ_ERROR;
  } else if (count == 0) {
    m_lasterror = wxSTREAM_EOF;
  }
  return count;
}

std::string ReadWholeStream(wxInputStream& in) {
  std::string all;
  char buffer[16384];
  while (true) {
    in.Read(buffer, sizeof buffer);
    const size_t count = in.LastRead();
    all.append(buffer, count);
    if (count == 0 || !in.IsOk()) break;
  }
  return all;
}

bool ConnectToService(HTTPForShare& http, const wxString& host, int port) {
  return port > 0 && port <= 65535 && http.Connect(host, static_cast<unsigned short>(port));
}

bool FetchReplyText(HTTPForShare& http, const wxString& target, wxString& text, int& error) {
  std::unique_ptr<wxInputStream> reply(http.GetInputStream(target));
  error = static_cast<int>(http.GetError());
  if (!reply || http.GetError() != wxPROTO_NOERR) return false;
  text = wxString::FromUTF8(ReadWholeStream(*reply));
  reply.reset();
  http.Close();
  return true;
}
