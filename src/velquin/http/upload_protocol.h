#pragma once
// The hosting-service protocol interface through which the share flow talks to a service,
// the records that pass between them, and the owner type of the sharing dialogs. A protocol
// owns the service's connection (PanoShare), builds the service's requests into it and turns
// its answers into a status code, a message and, where the service returns one, a result.
// It also offers blocking login and upload paths over HTTPForShare, for which it is the
// progress and cancel sink.
//
// Threads: GUI thread, except that the upload thread runs BuildUploadRequest and the
// connection's send while the GUI thread waits for the socket's events. The cancel flag is
// the only datum written from more than one place and is guarded by the protocol's lock.
#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <mutex>

#include "velquin/http/pano_share.h"

// What to upload and for whom.
class ShareHeader {
 public:
  virtual ~ShareHeader();

  wxString UserName;  // for the partner service its user id
  wxString Password;  // for the partner service its access key
  wxString FilePath;  // the image to upload, once it is ready
  // Nine entries for the maker's service, empty otherwise: [0] longitude "%f", [1] latitude
  // "%f", [2] north "%d", [3] coordinate type "%d", [4] name, [5] description, [6] marks,
  // [7] telephone, [8] address.
  wxArrayString FormValues;
  wxString ProductName;
  wxString ProductVersion;  // version "." build
};

// What a finished upload returned: the share address.
class MsgResult {
 public:
  explicit MsgResult(const wxString& text = wxString()) : Text(text) {}
  virtual ~MsgResult();

  wxString Text;
};

// The owner the sharing dialogs reach (the uploader): asked whether a cancel was requested.
class ClsProcessData : public wxEvtHandler {
 public:
  virtual bool IsCancelRequested() = 0;
};

class VQUploadProtocol {
 public:
  virtual ~VQUploadProtocol();
  VQUploadProtocol(const VQUploadProtocol&) = delete;
  VQUploadProtocol& operator=(const VQUploadProtocol&) = delete;

  // Blocking login; the nickname the service knows the user by.
  virtual bool Login(const wxString& user, const wxString& password, wxString& nickname) = 0;
  // Prepares the first request line and starts connecting; false when it cannot start.
  virtual bool Connect() = 0;
  // The request body from the file.
  virtual void SetUploadFile(const wxString& path) = 0;
  // Shuts down the sending side of the connection and closes it; nothing without a socket.
  virtual void Disconnect();
  // The service's host, without the scheme its setting may carry.
  virtual wxString GetHost() const = 0;
  // Whether the service is spoken to over TLS: unless its host setting says "http://".
  virtual bool UsesTls() const = 0;
  virtual wxString GetScriptPath() const = 0;
  virtual int GetPort() const = 0;
  // Reads the connection's parsed reply to a login.
  virtual bool ParseLoginResponse() = 0;
  // Sets the upload's request line on the connection (upload thread).
  virtual void BuildUploadRequest() = 0;
  // Reads the connection's parsed reply to an upload into status, message and result.
  virtual bool ParseUploadResponse() = 0;
  // Blocking upload; the share address the service returned.
  virtual bool UploadFile(const wxString& path, wxString& share_url) = 0;
  virtual wxArrayString GetFormValues() const;
  virtual void OnProgress(int percent);

  // A POST to the script with the form LoginForm(user, password) as its body; the caller
  // encodes both.
  void SetLoginRequest(const wxString& user, const wxString& password);
  // "account=<user>&password=<password>".
  static wxString LoginForm(const wxString& user, const wxString& password);
  // Gives the connection host, port and TLS and starts connecting.
  bool ConnectToHost();

  // One field of a JSON-like text: after "key": a quoted text (escapes kept as written, up to
  // the next quote without a backslash before it), an object (between its braces, nested
  // braces counted) or a bare value (up to the next comma or the end). False, with `value`
  // empty, when "key": does not occur.
  static bool ReadResponseField(const wxString& text, const wxString& key, wxString& value);
  // The whole file; null with `length` 0 when it cannot be opened, null with `length` its
  // size when it cannot be read whole.
  static std::unique_ptr<char[]> ReadFileData(const wxString& path, std::size_t& length);

  // The blocking request stops before its next body chunk once this is set, and clears it.
  void RequestCancel();
  void ClearCancelRequest();
  bool IsCancelRequested() const;

  // Binds the connection's socket events to `handler` with `id`.
  void SetConnectionHandler(wxEvtHandler& handler, int id);
  // Reads the reply gathered so far; true once it is whole, parsed and accepted by
  // ParseLoginResponse (ReadUploadResponse: ParseUploadResponse). While the reply is not
  // whole, false with GetConnection().IsResponseComplete() false.
  bool ReadLoginResponse();
  bool ReadUploadResponse();
  bool SendRequest();
  bool SendUploadRequest(PostJob* sink);
  // ReadResponseField on the reply's JSON body.
  bool GetBodyField(const wxString& key, wxString& value) const;

  std::shared_ptr<MsgResult> GetResult() const { return result_; }
  wxString GetMessage() const { return message_; }
  int GetStatusCode() const { return status_code_; }
  void SetShareHeader(std::shared_ptr<ShareHeader> header) { header_ = std::move(header); }
  std::shared_ptr<ShareHeader> GetShareHeader() const { return header_; }
  PanoShare& GetConnection() { return connection_; }

 protected:
  VQUploadProtocol(int status_code, const wxString& message);

  // The message of the current status code.
  virtual void UpdateStatusMessage() = 0;
  // The steps the blocking uploads share. A file larger than `max_size`: status `code`,
  // OnProgress(-1), true.
  bool RefuseLargeFile(const wxString& path, unsigned long long max_size, int code);
  // The file's bytes POSTed to `target` over HTTPForShare with this protocol as the sink and
  // the header `type_header` "text/html; charset=utf-8"; the reply body as text. False when
  // that fails: status `no_connection` when the host is not found; OnProgress(-1) unless the
  // file could not be read.
  bool PostFile(const wxString& path, const wxString& target, const wxString& type_header,
                int no_connection, wxString& reply);

  int status_code_;
  wxString message_;
  bool cancel_requested_ = false;
  wxString source_tag_ = "vq";
  wxString source_suffix_;
  wxArrayString form_values_;
  mutable std::mutex lock_;
  PanoShare connection_;
  std::shared_ptr<ShareHeader> header_;
  std::shared_ptr<MsgResult> result_;
};

// A service's host setting: "host" or "https://host" (spoken to over TLS), "http://host"
// (plain HTTP, only when so written); surrounding blanks and trailing slashes dropped.
struct ServiceHost {
  wxString host;
  bool tls = true;
};
ServiceHost ParseServiceHost(const wxString& setting);

// Entry `index` of a list of form values; "" past its end.
wxString FormValue(const wxArrayString& values, std::size_t index);
// The decimal number at the start of `text` into `value`; false, and `value` unchanged, when
// the text does not start with one.
bool ReadLeadingDecimal(const wxString& text, int& value);
