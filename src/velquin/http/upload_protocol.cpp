/*
 * Holds what the service protocols have in common: preparing and sending requests on connection_,
 * reading replies, the cancel flag, and the blocking upload steps RefuseLargeFile and PostFile.
 * Derived classes supply host, port, script path and the meaning of a reply through virtual
 * methods, which the shared steps call. On the connection, a request is prepared and the connect
 * started before SendRequest, and a reply goes through ReadResponse and ParseResponseHeaders
 * before a Parse method sees its body.
 */
#include "velquin/http/upload_protocol.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cstdlib>
#include <string>

#include "velquin/http/file_read.h"
#include "velquin/http/http_for_share.h"
#include "velquin/http/wire/reply_text.h"

ShareHeader::~ShareHeader() = default;

MsgResult::~MsgResult() = default;

VQUploadProtocol::VQUploadProtocol(int status_code, const wxString& message)
    : status_code_(status_code), message_(message) {}

VQUploadProtocol::~VQUploadProtocol() = default;

void VQUploadProtocol::Disconnect() { connection_.Disconnect(); }

wxArrayString VQUploadProtocol::GetFormValues() const { return form_values_; }

// Does nothing unless overridden. The shared upload steps call it with -1 for a failure, so an
// override must not assume a range of 0 to 100.
void VQUploadProtocol::OnProgress(int) {}

void VQUploadProtocol::SetLoginRequest(const wxString& user, const wxString& password) {
  // In the body, where no log of addresses keeps it.
  connection_.SetRequestLine(GetScriptPath(), "POST");
  connection_.SetHeader("Content-Type", "application/x-www-form-urlencoded");
  connection_.SetBodyText(LoginForm(user, password));
}

// Joins the pieces as given; an unencoded "&" in a value would split it into two fields.
wxString VQUploadProtocol::LoginForm(const wxString& user, const wxString& password) {
  return "account=" + user + "&password=" + password;
}

bool VQUploadProtocol::ConnectToHost() {
  // Host, port and TLS are asked of the derived class at each connect and must be set before
  // ConnectToServer uses them.
  connection_.SetHost(GetHost(), GetPort());
  connection_.SetTls(UsesTls());
  return connection_.ConnectToServer();
}

bool VQUploadProtocol::ReadResponseField(const wxString& text, const wxString& key,
                                         wxString& value) {
  return velquin::ReadReplyField(text, key, value);
}

ServiceHost ParseServiceHost(const wxString& setting) {
  ServiceHost service;
  wxString host = setting;
  host.Trim(true).Trim(false);
  if (host.Lower().StartsWith("https://")) {
    host.Remove(0, 8);
  } else if (host.Lower().StartsWith("http://")) {
    host.Remove(0, 7);
    service.tls = false;
  }
  while (host.EndsWith("/")) host.RemoveLast();
  service.host = host;
  return service;
}

std::unique_ptr<char[]> VQUploadProtocol::ReadFileData(const wxString& path, std::size_t& length) {
  velquin::FileReadResult result;
  // The detailed result is dropped; callers see a failure only as a null pointer.
  return velquin::ReadWholeFile(path, 0, 0, length, result);
}

void VQUploadProtocol::RequestCancel() {
  // The request may come from another thread than the one that is sending, so each access to the
  // flag takes the lock.
  std::lock_guard<std::mutex> hold(lock_);
  cancel_requested_ = true;
}

void VQUploadProtocol::ClearCancelRequest() {
  std::lock_guard<std::mutex> hold(lock_);
  cancel_requested_ = false;
}

bool VQUploadProtocol::IsCancelRequested() const {
  std::lock_guard<std::mutex> hold(lock_);
  return cancel_requested_;
}

void VQUploadProtocol::SetConnectionHandler(wxEvtHandler& handler, int id) {
  connection_.SetEventHandler(handler, id);
}

bool VQUploadProtocol::ReadLoginResponse() {
  // An incomplete reply stops here, before any parsing, so the call can be repeated when more data
  // has come.
  if (!connection_.ReadResponse()) return false;
  return connection_.ParseResponseHeaders() && ParseLoginResponse();
}

bool VQUploadProtocol::ReadUploadResponse() {
  if (!connection_.ReadResponse()) return false;
  return connection_.ParseResponseHeaders() && ParseUploadResponse();
}

bool VQUploadProtocol::SendRequest() { return connection_.SendRequest(nullptr); }

bool VQUploadProtocol::SendUploadRequest(PostJob* sink) {
  // Has to come first, as it sets the request line that SendRequest then sends.
  BuildUploadRequest();
  return connection_.SendRequest(sink);
}

bool VQUploadProtocol::GetBodyField(const wxString& key, wxString& value) const {
  return ReadResponseField(connection_.GetJsonBody(), key, value);
}

bool VQUploadProtocol::RefuseLargeFile(const wxString& path, unsigned long long max_size,
                                       int code) {
  const wxULongLong size = wxFileName::GetSize(path);
  // A file whose size cannot be read is not refused here; PostFile then fails when it tries to
  // read it.
  if (size == wxInvalidSize || size.GetValue() <= max_size) return false;
  status_code_ = code;
  UpdateStatusMessage();
  OnProgress(-1);
  return true;
}

// Connects first and reads the file afterwards, so an unreachable host costs no file read. If the
// file cannot be read, status and message stay as the caller set them.
bool VQUploadProtocol::PostFile(const wxString& path, const wxString& target,
                                const wxString& type_header, int no_connection, wxString& reply) {
  HTTPForShare http;
  http.SetProgressSink(this);
  http.SetHeader(type_header, "text/html; charset=utf-8");
  if (!ConnectToService(http, GetHost(), GetPort(), UsesTls())) {
    wxLogMessage("Upload file connect host failed.");
    status_code_ = no_connection;
    UpdateStatusMessage();
    http.Close();
    OnProgress(-1);
    return false;
  }
  std::size_t length = 0;
  // data owns the bytes given to SetPostBuffer and must live until FetchReplyText has returned.
  const std::unique_ptr<char[]> data = ReadFileData(path, length);
  if (!data) return false;
  http.SetPostBuffer(data.get(), length);
  int error = 0;
  if (!FetchReplyText(http, target, reply, error)) {
    wxLogMessage("Upload File Error:%d", error);
    if (!http.GetFailureText().empty()) message_ = http.GetFailureText();
    OnProgress(-1);
    return false;
  }
  return true;
}

wxString FormValue(const wxArrayString& values, std::size_t index) {
  return index < values.size() ? values[index] : wxString();
}

// Accepts what strtol does: leading blanks and a sign are allowed and text after the number is
// ignored, so "201 x" gives 201. With "" or "abc" end stays at the start, which is how a missing
// number is told from a real 0.
bool ReadLeadingDecimal(const wxString& text, int& value) {
  const std::string digits = text.utf8_string();
  char* end = nullptr;
  const long number = std::strtol(digits.c_str(), &end, 10);
  if (end == digits.c_str()) return false;
  value = static_cast<int>(number);
  return true;
}
