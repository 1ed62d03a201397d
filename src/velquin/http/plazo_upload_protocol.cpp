/*
 * Uploads one image to the hosting service with the user id and access key in the address itself,
 * so no login precedes it. There are two ways through: Connect, SetUploadFile, BuildUploadRequest
 * and ParseUploadResponse work on the shared connection_, while UploadFile posts in a single
 * blocking call. Both take their address from UploadPath and judge the reply by the number in
 * "resultCode", kept in status_code_, from which UpdateStatusMessage picks a text.
 */
#include "velquin/http/plazo_upload_protocol.h"

#include <wx/intl.h>

#include <string>

#include "velquin/app/configuration.h"
#include "velquin/http/url_encoding.h"

PlazoUploadProtocol::PlazoUploadProtocol() : VQUploadProtocol(3, _("Upload : unknown error")) {}

PlazoUploadProtocol::~PlazoUploadProtocol() = default;

bool PlazoUploadProtocol::Login(const wxString&, const wxString&, wxString&) { return true; }

// Both values must encode, or `path` is emptied so that a caller cannot go on with an old address.
// Encoding each value by itself keeps a slash inside it from starting another path segment.
bool PlazoUploadProtocol::UploadPath(const wxString& user, const wxString& key, wxString& path) {
  std::string user_segment, key_segment;
  if (!velquin::PathSegmentEncode(user.utf8_string(), user_segment) ||
      !velquin::PathSegmentEncode(key.utf8_string(), key_segment)) {
    path.clear();
    return false;
  }
  path = wxString::FromUTF8("/vq/upload/" + user_segment + "/" + key_segment + "/");
  return true;
}

bool PlazoUploadProtocol::Connect() {
  wxString path;
  if (!header_ || !UploadPath(header_->UserName, header_->Password, path)) {
    message_ = _("The sign-in data of the hosting service is not valid. Please sign in again.");
    return false;
  }
  connection_.SetRequestLine(path, "GET");
  return ConnectToHost();
}

void PlazoUploadProtocol::SetUploadFile(const wxString& path) {
  connection_.SetMultipartFile(path);
}

// Host and TLS flag come from the same setting, parsed anew at each call; the port is read from
// SharePort alone.
wxString PlazoUploadProtocol::GetHost() const {
  return ParseServiceHost(Configuration::Instance()->BuiltIn.ShareHost).host;
}

bool PlazoUploadProtocol::UsesTls() const {
  return ParseServiceHost(Configuration::Instance()->BuiltIn.ShareHost).tls;
}

wxString PlazoUploadProtocol::GetScriptPath() const { return wxString(); }

int PlazoUploadProtocol::GetPort() const { return Configuration::Instance()->BuiltIn.SharePort; }

// Login sends nothing, so there is no reply to accept.
bool PlazoUploadProtocol::ParseLoginResponse() { return false; }

void PlazoUploadProtocol::BuildUploadRequest() {
  wxString path;
  if (header_ && UploadPath(header_->UserName, header_->Password, path)) {
    connection_.SetRequestLine(path, "POST");
  }
}

bool PlazoUploadProtocol::ParseUploadResponse() {
  const wxString body = connection_.GetJsonBody();
  wxString code;
  if (!ReadResponseField(body, "resultCode", code)) return false;
  // The code arrives as decimal text: "12288" is 0x3000, success, while "12289" gives a message
  // starting "Code: 0x3001".
  ReadLeadingDecimal(code, status_code_);
  UpdateStatusMessage();
  wxString text;
  ReadResponseField(body, "resultMessage", text);
  if (status_code_ == kDone) {
    message_ = text;
  } else {
    message_ = wxString::Format("Code: %#x\nMessage: %s", status_code_, text);
  }
  return status_code_ == kDone;
}

bool PlazoUploadProtocol::UploadFile(const wxString& path, wxString& share_url) {
  status_code_ = kStarted;
  UpdateStatusMessage();
  if (RefuseLargeFile(path, kMaxFileSize, kTooLarge)) return false;
  wxString target;
  if (!header_ || !UploadPath(header_->UserName, header_->Password, target)) {
    OnProgress(-1);
    return false;
  }
  wxString text;
  if (!PostFile(path, target, "Content-Type", kNoConnection, text)) return false;
  wxString code;
  if (!ReadResponseField(text, "resultCode", code)) {
    OnProgress(-1);
    return false;
  }
  ReadLeadingDecimal(code, status_code_);
  UpdateStatusMessage();
  // The address is read whatever the code was, so `share_url` counts only when the result is true.
  ReadResponseField(text, "sharePanoUrl", share_url);
  share_url.Replace("\\/", "/");
  return status_code_ == kDone;
}

void PlazoUploadProtocol::UpdateStatusMessage() {
  switch (status_code_) {
    case kTooLarge:
      message_ =
          _("The file size is too big , please choose a little one , which is less than 20M");
      break;
    case kNoConnection:
      message_ = _("Connect network timeout");
      break;
    default:
      message_ = _("Upload : unknown error");
  }
}
