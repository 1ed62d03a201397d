#include "velquin/http/pano_share.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "velquin/http/file_read.h"
#include "velquin/http/socket_write.h"

namespace {

constexpr const char* kDefaultContentType = "text/html; charset=utf-8";

std::map<wxString, wxString>::iterator FindHeader(std::map<wxString, wxString>& headers,
                                                  const wxString& name) {
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    if (it->first.CmpNoCase(name) == 0) return it;
  }
  return headers.end();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// The value of header `name` in a raw reply head; false when it has none.
bool HeadValue(std::string_view head, std::string_view name, std::string_view& value) {
  std::size_t start = head.find('\n');  // after the status line
  while (start != std::string_view::npos && start + 1 < head.size()) {
    ++start;
    const std::size_t end = head.find('\n', start);
    const std::string_view line =
        head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualsNoCase(Trim(line.substr(0, colon)), name)) {
      value = Trim(line.substr(colon + 1));
      return true;
    }
    start = end;
  }
  return false;
}

// Every write whole. A worker thread must block (the socket then sends no events); the GUI
// thread waits without blocking, so the socket's events go on.
wxSocketFlags SendingFlags() {
  return wxIsMainThread() ? wxSOCKET_WAITALL : wxSOCKET_BLOCK | wxSOCKET_WAITALL;
}

}  // namespace

PanoShare::PanoShare() : PanoShare(wxString(), 80) {}

PanoShare::PanoShare(const wxString& host, int port) : wxSocketClient(wxSOCKET_NONE) {
  host_ = host;
  port_ = port;
  SetHeader("Host", host);
  SetHeader("Content-Type", kDefaultContentType);
}

PanoShare::~PanoShare() = default;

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
  if (headers_from_reply_) {
    headers_.clear();
    headers_from_reply_ = false;
  }
  const auto it = FindHeader(headers_, name);
  if (it != headers_.end()) {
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
  body_length_ = data ? static_cast<long long>(length) : 0;
  body_ = std::move(data);
  SetHeader("Content-Length", wxString::Format("%lld", body_length_));
}

void PanoShare::SetBodyText(const wxString& text) {
  const wxScopedCharBuffer bytes = text.mb_str(wxConvISO8859_1);
  if (bytes.length() == 0) return;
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

void PanoShare::SetEventHandler(wxEvtHandler& handler, int id) {
  handler_ = &handler;
  handler_id_ = id;
  wxSocketClient::SetEventHandler(handler, id);
}

void PanoShare::ClearEventHandler() {
  handler_ = nullptr;
  handler_id_ = wxID_ANY;
  wxSocketClient::SetEventHandler(nowhere_, wxID_ANY);
}

void PanoShare::PostSocketEvent(wxSocketNotify kind) {
  wxSocketEvent event(handler_id_);
  event.m_event = kind;
  event.m_clientData = GetClientData();
  event.SetEventObject(this);
  (handler_ ? handler_ : &nowhere_)->AddPendingEvent(event);
}

bool PanoShare::ConnectToServer() {
  SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
  Notify(true);
  SetFlags(wxSOCKET_NOWAIT);
  // Blocking writes give up after this long without progress.
  SetTimeout(13);
  gathered_.clear();
  reply_.clear();
  closed_ = complete_ = false;
  wxIPV4address address;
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

bool PanoShare::SendRequest(PostJob* sink) {
  // A cancel that came before the send keeps even the request line (and its secrets) home.
  if (sink && sink->IsCancelled()) throw PostCancelException();
  if (GetHeader("User-Agent").empty()) SetHeader("User-Agent", "wxWidgets 3.x");
  gathered_.clear();
  reply_.clear();
  closed_ = complete_ = false;
  SetFlags(SendingFlags());
  if (!velquin::WriteWholeText(*this, method_ + " " + path_ + " HTTP/1.1\r\n")) return false;
  for (const auto& [name, value] : headers_) {
    if (!velquin::WriteWholeText(*this, name + ": " + value + "\r\n")) return false;
  }
  if (!velquin::WriteWhole(*this, "\r\n", 2)) return false;
  if (method_ == "POST") return SendBody(sink);
  return true;
}

bool PanoShare::SendBody(PostJob* sink) {
  if (sink && sink->IsCancelled()) throw PostCancelException();
  SetFlags(SendingFlags());
  if (!text_body_.empty()) {
    const bool written = velquin::WriteWhole(*this, text_body_.data(), text_body_.size());
    text_body_.clear();
    if (!written) return false;
  }
  if (!body_ || body_length_ <= 0) return true;
  const std::size_t length = static_cast<std::size_t>(body_length_);
  if (length <= kChunk) return velquin::WriteWhole(*this, body_.get(), length);

  const std::size_t chunks = length / kChunk;
  for (std::size_t i = 0; i < chunks; ++i) {
    if (sink && sink->IsCancelled()) throw PostCancelException();
    if (sink) {
      sink->SetProgress(static_cast<int>(
          static_cast<float>(i * kChunk) / static_cast<float>(length) * 90.0f + 5.0f));
    }
    if (!velquin::WriteWhole(*this, body_.get() + i * kChunk, kChunk)) return false;
  }
  if (!velquin::WriteWhole(*this, body_.get() + chunks * kChunk, length - chunks * kChunk))
    return false;
  body_.reset();
  if (sink) sink->SetProgress(95);
  body_length_ = -1;
  return true;
}

bool PanoShare::ReadResponse() {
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
  if (!IsConnected()) closed_ = true;
  reply_ = wxString::FromUTF8(gathered_.data(), gathered_.size());
  UpdateCompletion();
  return complete_;
}

void PanoShare::UpdateCompletion() {
  complete_ = closed_ || gathered_.size() >= kMaxReply;
  if (complete_) return;
  std::size_t body = gathered_.find("\r\n\r\n");
  if (body != std::string::npos) {
    body += 4;
  } else if ((body = gathered_.find("\n\n")) != std::string::npos) {
    body += 2;
  } else {
    return;
  }
  // Without a length the body runs to the close.
  const std::string_view head = std::string_view(gathered_).substr(0, body);
  std::string_view value;
  if (HeadValue(head, "Content-Length", value)) {
    const unsigned long long length = std::strtoull(std::string(value).c_str(), nullptr, 10);
    complete_ = gathered_.size() - body >= length;
  }
}

bool PanoShare::ParseResponseHeaders() {
  headers_.clear();
  headers_from_reply_ = true;
  const wxArrayString words = wxStringTokenize(ResponseLine(reply_, 0), " ");
  if (words.size() < 2 || (!words[1].StartsWith("1") && !words[1].StartsWith("2"))) {
    return false;
  }
  for (int i = 1;; ++i) {
    const wxString line = ResponseLine(reply_, i);
    if (line.empty()) break;
    const int colon = line.Find(':');
    if (colon == wxNOT_FOUND) {
      headers_[line] = wxString();
    } else {
      headers_[line.Left(colon)] = line.Mid(colon + 1).Strip(wxString::both);
    }
  }
  return true;
}

void PanoShare::Reset() {
  if (IsConnected()) Close();
  reply_.clear();
  gathered_.clear();
  closed_ = complete_ = false;
  headers_.clear();
  headers_from_reply_ = false;
}

wxString PanoShare::ResponseLine(const wxString& reply, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t lf = reply.find('\n', start);
    if (lf == wxString::npos) return wxString();
    start = lf + 1;
  }
  if (start >= reply.length()) return wxString();
  const std::size_t lf = reply.find('\n', start);
  wxString line = reply.substr(start, lf == wxString::npos ? wxString::npos : lf - start + 1);
  if (!line.empty() && line.Last() == '\n') line.RemoveLast();
  if (!line.empty() && line.Last() == '\r') line.RemoveLast();
  return line;
}

wxString PanoShare::JsonBody(const wxString& reply) {
  const std::size_t open = reply.find('{');
  const std::size_t close = reply.find('}');
  const std::size_t begin = open == wxString::npos ? 0 : open + 1;
  if (close == wxString::npos || (open != wxString::npos && close < open)) {
    return reply.substr(begin);
  }
  return reply.substr(begin, close - begin);
}
