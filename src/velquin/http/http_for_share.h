#pragma once
// HTTPForShare: the blocking HTTP/1.0 client of the hosting-service protocols' synchronous
// paths. It keeps the GUI library's HTTP client for the server address, headers, reply line
// and reply headers, and sends its own request: the body is a caller's byte block, written in
// 128 KiB chunks with progress and cancel through the calling protocol. Its reply stream,
// vqHTTPStream, ends at the length the reply announced (or the end of a chunked body).
//
// A server is trusted neither for size nor for time: the reply's head and body have limits
// (a longer announced body is refused unread) and the whole exchange has a deadline; going
// past one ends the request with an error (GetFailure). With SetTls the request goes over
// TLS (TlsLink: the server's certificate verified) instead of the plain socket.
//
// Threads: one request runs wholly on the calling thread; the protocol's cancel flag is the
// only shared datum.
#include <wx/protocol/http.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "velquin/http/wire/chunked_body.h"
#include "velquin/http/wire/tls_link.h"

class VQUploadProtocol;
class vqHTTPStream;

class HTTPForShare : public wxHTTP {
 public:
  static constexpr std::size_t kChunk = 131072;

  // What one exchange may take.
  struct Limits {
    std::size_t header_lines = 100;        // header lines after the status line
    std::size_t line_bytes = 8192;         // one line of the head
    std::size_t head_bytes = 65536;        // the status line and the headers together
    std::uint64_t body_bytes = 1u << 20;   // the reply body
    // From the connect to the body's last byte, and this much more for each MiB of the
    // request's body (an upload needs its time).
    std::chrono::milliseconds deadline{60000};
    std::chrono::milliseconds per_body_mib{16000};
  };
  enum class Failure {
    kNone,
    kConnect,       // no connection
    kUntrusted,     // the server's certificate did not verify
    kNoTls,         // no TLS session could be made
    kSend,          // the request could not be written
    kCancelled,     // the protocol asked for a cancel
    kTimedOut,      // the deadline passed
    kHeadTooLarge,  // too many or too long head lines
    kBodyTooLarge,  // a longer body than the limit
    kBadBody,       // a broken chunked body, or a body cut short
    kStatus,        // a status other than 1xx, 2xx, 3xx
    kRead,          // the reply could not be read
  };

  HTTPForShare();
  ~HTTPForShare() override;

  using wxHTTP::Connect;
  // Also keeps host and port for a TLS request.
  bool Connect(const wxString& host, unsigned short port) override;

  // The request body (not owned; kept alive by the caller until the request is sent). With a
  // body the request is a POST, without one a GET.
  void SetPostBuffer(const void* data, std::size_t length);
  // Receives OnProgress and is asked for a cancel between chunks (not owned; may be null).
  void SetProgressSink(VQUploadProtocol* protocol);
  void SetLimits(const Limits& limits) { limits_ = limits; }
  const Limits& GetLimits() const { return limits_; }
  // The next requests go over TLS (or, false, over the plain socket).
  void SetTls(bool tls) { tls_ = tls; }
  bool IsTls() const { return tls_; }

  // Connects (waiting), sends the request and reads the reply's status line and headers; the
  // stream of the reply body (the caller deletes it), or null with GetError() and
  // GetFailure() set.
  wxInputStream* GetInputStream(const wxString& path) override;
  // Sends the request on the connected socket and reads the reply's status line and headers,
  // the deadline counted from here. False on a failed or short write, a cancel, a failed read,
  // a head beyond the limits, the deadline or a status other than 1xx, 2xx and 3xx. The
  // socket's flags and notification are as before on every return.
  bool BuildRequest(const wxString& path, const wxString& method);
  // Ends the connection (and a TLS link).
  bool Close() override;

  Failure GetFailure() const { return failure_; }
  void SetFailure(Failure failure) { failure_ = failure; }
  // The failure in the user's words; "" for one the caller words itself (no connection, a
  // refused status, a cancel) and for none.
  wxString GetFailureText() const;

  // Up to `size` bytes of the reply after its head, waiting until the deadline. 0 at the
  // close, and with `failed` set on the deadline or an error.
  std::size_t ReadReplyBytes(void* buffer, std::size_t size, bool& failed);

 private:
  void StartClock();
  bool SendAndReadHead(const wxString& path, const wxString& method);
  bool SendBytes(const void* data, std::size_t length);
  bool SendText(const wxString& text);
  // Reads what comes next into the read-ahead; false at the close, on the deadline or an
  // error (failure_ set for the last two).
  bool ReceiveMore();
  // One reply line without its CR and LF (a close ends the last one).
  wxProtocolError ReadReplyLine(wxString& line);
  // The reply's headers up to the blank line or the close.
  bool ReadReplyHeaders();
  long MillisecondsLeft() const;

  const char* body_ = nullptr;
  std::size_t body_length_ = 0;
  VQUploadProtocol* sink_ = nullptr;
  Limits limits_;
  bool tls_ = false;
  wxString host_;
  unsigned short port_ = 0;
  velquin::TlsLink link_;
  velquin::Deadline deadline_{};
  Failure failure_ = Failure::kNone;
  std::string ahead_;  // reply bytes read but not yet taken
  std::size_t ahead_at_ = 0;
  std::size_t head_bytes_ = 0;
};

class vqHTTPStream : public wxInputStream {
 public:
  // Stands for a reply without "Content-Length": the body runs to the close.
  static constexpr std::uint64_t kUnknownLength = UINT64_MAX;

  vqHTTPStream(HTTPForShare& http, std::uint64_t expected, bool chunked = false);
  // Closes the client's connection.
  ~vqHTTPStream() override;

  // The announced length; wxInvalidOffset when there was none.
  wxFileOffset GetLength() const override;
  std::uint64_t GetExpectedLength() const { return expected_; }

 protected:
  size_t OnSysRead(void* buffer, size_t size) override;

 private:
  size_t ReadChunked(void* buffer, size_t size);

  HTTPForShare& http_;
  std::uint64_t expected_;
  bool chunked_;
  std::uint64_t read_ = 0;
  velquin::ChunkedDecoder decoder_;
  std::string decoded_;
  std::size_t decoded_at_ = 0;
};

// Every byte the stream gives until its end or an error.
std::string ReadWholeStream(wxInputStream& in);
// Sets the server address (the name looked up, nothing connected yet) and whether it is
// spoken to over TLS; false for a port outside 1..65535 or a host that cannot be resolved.
bool ConnectToService(HTTPForShare& http, const wxString& host, int port, bool tls = false);
// Makes the request, reads the whole reply body as UTF-8 and closes the connection. False,
// with the client's error number in `error`, when the request could not be made or its body
// not read whole.
bool FetchReplyText(HTTPForShare& http, const wxString& target, wxString& text, int& error);
