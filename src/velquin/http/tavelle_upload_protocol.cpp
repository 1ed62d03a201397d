/*
 * Speaks the request and reply format of one hosting service in two ways: blocking, through Login
 * and UploadFile with an HTTPForShare of their own, and event-driven, through the base class's
 * connection_ with BuildUploadRequest and the two Parse methods. Both ways turn the reply's
 * "State" into status_code_ and let UpdateStatusMessage derive message_ from it. Login leaves the
 * encoded account for one UploadFile call, while the event-driven upload takes its account from
 * the ShareHeader.
 */
#include "velquin/http/tavelle_upload_protocol.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <memory>
#include <string>

#include "velquin/app/configuration.h"
#include "velquin/http/http_for_share.h"
#include "velquin/http/url_encoding.h"

// Goes through UTF-8, so characters outside ASCII are encoded byte by byte. Apply it once per
// value: a second pass would turn "%26" into "%2526".
wxString EncodeQueryValue(const wxString& text) {
  return wxString::FromUTF8(velquin::QueryValueEncode(text.utf8_string()));
}

// Status 7 has no case in UpdateStatusMessage and so stands for "Unknown error."; the message
// itself stays empty until a status is set.
TavelleUploadProtocol::TavelleUploadProtocol() : VQUploadProtocol(7, wxString()) {}

TavelleUploadProtocol::~TavelleUploadProtocol() = default;

// Codes come from the service's "State" and from this program: UploadFile uses 5 for a file over
// the limit and 6 for a failed connect. The texts fit uploads, so a login that succeeds with state
// 1, 3 or 4 has its message replaced afterwards.
void TavelleUploadProtocol::UpdateStatusMessage() {
  switch (status_code_) {
    case 0:
      message_ = _("Server exception");
      break;
    case 1:
      message_ = _("Upload has finished.");
      break;
    case 3:
      message_ = _("Incorrect parameter");
      break;
    case 4:
    case 5:
      message_ = _("This file is too large");
      break;
    case 6:
      message_ = _("Connect network timeout");
      break;
    case 201:
      message_ = _("Incorrect user name");
      break;
    case 202:
      message_ = _("Incorrect password");
      break;
    default:
      message_ = _("Unknown error.");
  }
}

bool TavelleUploadProtocol::Login(const wxString& user, const wxString& password,
                                  wxString& nickname) {
  // Resets what an earlier call left, so a return before a state is read reports "Unknown error."
  // and not an old result.
  status_code_ = 7;
  UpdateStatusMessage();
  const wxString account = EncodeQueryValue(user);
  const wxString secret = EncodeQueryValue(password);
  HTTPForShare http;
  http.SetHeader("Content-type", "application/x-www-form-urlencoded");
  if (!ConnectToService(http, GetHost(), GetPort(), UsesTls())) {
    wxLogMessage("Login connect host failed.");
    status_code_ = 6;
    UpdateStatusMessage();
    return false;
  }
  // The password in the body, where no log of addresses keeps it.
  const std::string form = LoginForm(account, secret).utf8_string();
  // Passed as pointer and size; form is a local that lives until the request is over.
  http.SetPostBuffer(form.data(), form.size());
  wxString text;
  int error = 0;
  if (!FetchReplyText(http, kScriptPath, text, error)) {
    wxLogMessage("Login Error:%d", error);
    // A specific reason from the connection replaces the general message, but only when there is
    // one.
    if (!http.GetFailureText().empty()) message_ = http.GetFailureText();
    return false;
  }
  wxString state;
  if (!ReadResponseField(text, "State", state)) return false;
  // A state that does not start with a number leaves the 7 set above, which IsLoginSuccess
  // refuses.
  ReadLeadingDecimal(state, status_code_);
  UpdateStatusMessage();
  ReadResponseField(text, "Nickname", nickname);
  if (!IsLoginSuccess(status_code_)) return false;
  message_ = _("Login success");
  // Stored in encoded form, because UploadTarget inserts them as they are.
  account_ = account;
  password_ = secret;
  return true;
}

bool TavelleUploadProtocol::Connect() { return ConnectToHost(); }

void TavelleUploadProtocol::SetUploadFile(const wxString& path) {
  std::size_t length = 0;
  std::unique_ptr<char[]> data = ReadFileData(path, length);
  // Ownership of the bytes moves to the connection.
  if (data) connection_.SetBody(std::move(data), length);
}

wxString TavelleUploadProtocol::GetHost() const {
  return ParseServiceHost(Configuration::Instance()->BuiltIn.MakerShareHost).host;
}

bool TavelleUploadProtocol::UsesTls() const {
  return ParseServiceHost(Configuration::Instance()->BuiltIn.MakerShareHost).tls;
}

wxString TavelleUploadProtocol::GetScriptPath() const { return kScriptPath; }

int TavelleUploadProtocol::GetPort() const {
  return Configuration::Instance()->BuiltIn.MakerSharePort;
}

// Event-driven counterpart of Login. It does not store the account, so UploadFile cannot rely on a
// login made this way.
bool TavelleUploadProtocol::ParseLoginResponse() {
  wxString state;
  if (!ReadResponseField(connection_.GetJsonBody(), "State", state)) return false;
  ReadLeadingDecimal(state, status_code_);
  UpdateStatusMessage();
  if (!IsLoginSuccess(status_code_)) return false;
  message_ = _("Login success");
  return true;
}

wxString TavelleUploadProtocol::UploadTarget(const wxString& account, const wxString& password,
                                             const wxString& filename, const wxString& source,
                                             const wxArrayString& values) {
  // Only the form values are encoded here; the other four arguments must arrive encoded. An index
  // past the end gives an empty value, so with an empty list the query still carries "&lng=&lat="
  // and the rest. Entries 2 and 3 are used in swapped order, so match them by index and not by
  // position in the query.
  const auto value = [&values](std::size_t i) { return EncodeQueryValue(FormValue(values, i)); };
  return wxString(kScriptPath) + "?type=image&account=" + account + "&password=" + password +
         "&filename=" + filename + "&source=" + source + "&lng=" + value(0) + "&lat=" + value(1) +
         "&lnglattype=" + value(3) + "&north=" + value(2) + "&title=" + value(4) +
         "&desc=" + value(5);
}

void TavelleUploadProtocol::BuildUploadRequest() {
  // Without a share header the request line stays as it was.
  if (!header_) return;
  const ShareHeader& h = *header_;
  connection_.SetRequestLine(
      UploadTarget(EncodeQueryValue(h.UserName), EncodeQueryValue(h.Password),
                   EncodeQueryValue(wxFileName(h.FilePath).GetFullName()),
                   EncodeQueryValue(h.ProductName + h.ProductVersion), h.FormValues),
      "POST");
}

bool TavelleUploadProtocol::ParseUploadResponse() {
  const wxString body = connection_.GetJsonBody();
  wxString state;
  if (!ReadResponseField(body, "State", state)) return false;
  ReadLeadingDecimal(state, status_code_);
  UpdateStatusMessage();
  wxString url;
  ReadResponseField(body, "ShareUrl", url);
  // Replaced for refused uploads too, with an empty address when the reply has no "ShareUrl"; a
  // result alone therefore does not mean success.
  result_ = std::make_shared<MsgResult>(url);
  return status_code_ == 1;
}

bool TavelleUploadProtocol::UploadFile(const wxString& path, wxString& share_url) {
  status_code_ = 7;
  UpdateStatusMessage();
  // The limit is 20 * 1024 * 1024 = 20971520 bytes; a file of exactly that size passes. Checked
  // before any connection is made.
  if (RefuseLargeFile(path, kMaxFileSize, 5)) return false;
  const wxString target =
      UploadTarget(account_, password_, EncodeQueryValue(wxFileName(path).GetFullName()),
                   EncodeQueryValue(source_tag_ + source_suffix_), form_values_);
  // The target already contains both, so they are dropped before sending. Another upload needs a
  // new Login, or it goes out with an empty account.
  account_.clear();
  password_.clear();
  wxString text;
  if (!PostFile(path, target, "Content-type", 6, text)) return false;
  wxString state;
  if (!ReadResponseField(text, "State", state)) {
    // -1 reports a failed upload to the progress hook.
    OnProgress(-1);
    return false;
  }
  ReadLeadingDecimal(state, status_code_);
  UpdateStatusMessage();
  if (status_code_ == 1) ReadResponseField(text, "ShareUrl", share_url);
  // The exchange is over once a state was read, so 100 is reported for a refusal as well; the
  // return value tells the two apart.
  OnProgress(100);
  return status_code_ == 1;
}
