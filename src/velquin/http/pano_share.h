#pragma once
// PanoShare: the small HTTP/1.1 client of sharing and of the update check, on a non-blocking
// client socket. It keeps request headers, a request line, a text body and a binary body (a
// whole image wrapped as a multipart form); it connects without waiting and reports
// connection, input and loss as socket events to the handler its owner binds; it sends the
// request (large bodies in 4096-byte chunks with progress and cancel) and gathers and checks a
// short reply.
//
// With SetTls the same exchange runs over TLS (TlsLink: the server's certificate verified):
// a thread of the client's own connects and then watches the connection, and the events come
// as they would from the socket (connection or loss, then input). A failed secure connect
// leaves its reason for the user in GetFailureText.
//
// Threads: the object belongs to one event handler on the GUI thread. SendRequest (and
// SendBody) may run on one worker thread while the GUI thread waits; nothing else touches the
// object meanwhile. A send on a worker thread makes the socket blocking, and it sends no
// events until ReadResponse runs on the GUI thread: call it once the send has ended (then on
// each input event). After a send on the GUI thread the events go on.
#include <wx/event.h>
#include <wx/socket.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// A worker thread that sends a request and is the send's progress sink: polled for a cancel
// between chunks and told the percent sent.
class PostJob : public wxThread {
 public:
  PostJob() : wxThread(wxTHREAD_JOINABLE) {}
  virtual bool IsCancelled() = 0;
  virtual void SetProgress(int percent) = 0;
};

// Thrown by PanoShare::SendBody when the sink reports a cancel; bytes written stay written and
// the connection stays open.
class PostCancelException : public std::exception {
 public:
  const char* what() const noexcept override { return "upload cancelled"; }
};

#include "velquin/http/wire/tls_link.h"

// Why a secure connect to `host` failed, in the user's words: for an untrusted certificate and
// for a failed handshake; "" for the other failures (the callers' network texts cover them).
wxString TlsFailureText(velquin::TlsLink::Failure failure, const wxString& host);

class PanoShare : public wxSocketClient {
 public:
  static constexpr const char* kBoundary = "----VelquineBoundaryfHUUZ1G12JL0vIXn";
  static constexpr std::size_t kChunk = 4096;
  static constexpr std::size_t kMaxReply = 2048;

  // Empty host, port 80.
  PanoShare();
  // Also the default headers "Host" (the host) and "Content-Type" ("text/html; charset=utf-8").
  PanoShare(const wxString& host, int port);
  ~PanoShare() override;
  PanoShare(const PanoShare&) = delete;
  PanoShare& operator=(const PanoShare&) = delete;

  // Host, port and the "Host" header.
  void SetHost(const wxString& host, int port);
  // The next connections go over TLS (or, false, over the plain socket).
  void SetTls(bool tls) { tls_ = tls; }
  bool IsTls() const { return tls_; }
  const wxString& GetHost() const { return host_; }
  int GetPort() const { return port_; }
  void SetRequestLine(const wxString& path, const wxString& method);
  const wxString& GetRequestPath() const { return path_; }
  const wxString& GetRequestMethod() const { return method_; }

  // Replaces the value of the header of that name in any case, or adds it. After a reply was
  // parsed the map holds its headers; the next SetHeader empties it first.
  void SetHeader(const wxString& name, const wxString& value);
  // The value of the header of that name in any case; "" when there is none.
  wxString GetHeader(const wxString& name) const;
  // The headers in wire order (the map's order).
  const std::map<wxString, wxString>& GetHeaders() const { return headers_; }

  // Takes the body (null: none) and sets "Content-Length".
  void SetBody(std::unique_ptr<char[]> data, std::size_t length);
  // The text in ISO-8859-1 becomes the text body, sent before the binary body, with its
  // "Content-Length"; a text that gives no bytes (empty, or not expressible) changes nothing.
  void SetBodyText(const wxString& text);
  // One form part named "file" holding the whole file, with its media type by extension
  // (jpg, jpeg, png, tif, tiff in any case), as the body, with the multipart headers. False,
  // and the client unchanged, for another extension or a file that cannot be read whole.
  bool SetMultipartFile(const wxString& path);
  // Bytes in the binary body; -1 once it has been sent in chunks (and freed).
  long long GetBodyLength() const { return body_length_; }

  // Binds the socket's events to `handler` with `id` (the socket's own binding, kept here so
  // that failures found before connecting reach the same handler).
  void SetEventHandler(wxEvtHandler& handler, int id = wxID_ANY);
  // Socket events go nowhere from now on.
  void ClearEventHandler();

  // Starts connecting to host and port without waiting; always true. The outcome arrives as
  // a connection or a lost event, also for a host that cannot be resolved.
  bool ConnectToServer();
  // Why the last secure connect failed, in the user's words; "" when it did not fail so.
  const wxString& GetFailureText() const { return failure_text_; }
  // Connected now (over TLS: the link is up and the server has not closed it). Hides the
  // socket's own, which knows nothing of a TLS link.
  bool IsConnected() const;
  // Ends the connection, the TLS link and its thread included.
  bool Close() override;
  // Shuts down the sending side and closes; nothing when there is no connection.
  void Disconnect();

  // Writes the request line, the headers (a default "User-Agent" when none is set), the blank
  // line and, for the method "POST" (exact case), the body. False when a write failed or was
  // cut short. Throws PostCancelException when `sink` reports a cancel: asked before the
  // request line (nothing is written then) and before each part of the body.
  bool SendRequest(PostJob* sink = nullptr);
  // The text body, then the binary body (see SendRequest).
  bool SendBody(PostJob* sink);

  // Reads what has arrived, without waiting, adding it to the reply gathered since the last
  // send (at most kMaxReply bytes in all), and makes it the reply text (UTF-8 up to the last
  // whole character, a chunked body decoded; invalid UTF-8 gives ""). True once the reply is
  // whole: its blank line and its Content-Length of body (or its last chunk) have arrived,
  // or kMaxReply bytes, or the connection is closed. Call it on each input event until it is
  // true (and on a lost event for what came before the close).
  bool ReadResponse();
  bool IsResponseComplete() const { return complete_; }
  const wxString& GetResponseText() const { return reply_; }
  // Checks the status line (code starting with 1 or 2) and replaces the header map by the
  // reply's headers, up to the first empty line or the end. False, with the map empty, for
  // another status.
  bool ParseResponseHeaders();
  wxString GetResponseLine(int index) const { return ResponseLine(reply_, index); }
  wxString GetJsonBody() const { return JsonBody(reply_); }

  // Closes a connected socket; empties the reply and the header map.
  void Reset();

  // Line `index` of `reply` (lines end with LF), without its CR and LF; "" for a line that
  // does not exist.
  static wxString ResponseLine(const wxString& reply, int index);
  // The text between the first "{" and the first "}" of `reply` (from the start without an
  // opening brace, to the end without a closing one after it).
  static wxString JsonBody(const wxString& reply);
  // The media type for the file's extension; "" when it is none the client sends.
  static wxString MediaTypeOf(const wxString& path);

 private:
  class SecureLink;

  // Queues a socket event of `kind` to the bound handler, as the socket would (any thread).
  void PostSocketEvent(wxSocketNotify kind);
  // The secure side's thread: connect, then input events while the owner waits for some.
  void RunSecureLink(SecureLink& link);
  void StopSecureLink();
  // Reads what the TLS link holds into the reply; false once the link is closed or broken.
  bool ReadSecure(std::size_t room);
  bool WriteWhole(const void* data, std::size_t length);
  bool WriteWholeText(const wxString& text);

  std::map<wxString, wxString> headers_;
  bool headers_from_reply_ = false;
  std::unique_ptr<char[]> body_;
  long long body_length_ = 0;
  std::string text_body_;
  wxString path_;
  wxString method_;
  wxString host_;
  int port_ = 80;
  wxString reply_;

  std::string gathered_;  // the raw reply bytes since the last send
  bool closed_ = false;
  bool complete_ = false;
  std::mutex handler_mutex_;  // the handler, read by the secure side's thread
  wxEvtHandler* handler_ = nullptr;
  int handler_id_ = wxID_ANY;
  wxEvtHandler nowhere_;

  bool tls_ = false;
  std::unique_ptr<SecureLink> secure_;
  wxString failure_text_;
};
