#pragma once
// HTTPForShare: the blocking HTTP/1.0 client of the hosting-service protocols' synchronous
// paths. It keeps the GUI library's HTTP client for the server address, headers, reply line
// and reply headers, and sends its own request: the body is a caller's byte block, written in
// 128 KiB chunks with progress and cancel through the calling protocol. Its reply stream,
// vqHTTPStream, ends at the length the reply announced.
//
// Threads: one request runs wholly on the calling thread; the protocol's cancel flag is the
// only shared datum.
#include <wx/protocol/http.h>
#include <wx/sckstrm.h>

#include <cstddef>
#include <cstdint>
#include <string>

class VQUploadProtocol;
class vqHTTPStream;

class HTTPForShare : public wxHTTP {
 public:
  static constexpr std::size_t kChunk = 131072;

  HTTPForShare();
  ~HTTPForShare() override;

  // The request body (not owned; kept alive by the caller until the request is sent). With a
  // body the request is a POST, without one a GET.
  void SetPostBuffer(const void* data, std::size_t length);
  // Receives OnProgress and is asked for a cancel between chunks (not owned; may be null).
  void SetProgressSink(VQUploadProtocol* protocol);

  // Connects (waiting), sends the request and reads the reply's status line and headers; the
  // stream of the reply body (the caller deletes it), or null with GetError() set.
  wxInputStream* GetInputStream(const wxString& path) override;
  // Sends the request on the connected socket and reads the reply's status line and headers.
  // False on a failed or short write, a cancel, a failed read or a status other than 1xx,
  // 2xx and 3xx. The socket's flags and notification are as before on every return.
  bool BuildRequest(const wxString& path, const wxString& method);

 private:
  // One reply line without its CR and LF (a close ends the last one). The library's own
  // reader spins without end on a connection closed before a CR LF.
  wxProtocolError ReadReplyLine(wxString& line);
  // The reply's headers up to the blank line or the close.
  bool ReadReplyHeaders();

  const char* body_ = nullptr;
  std::size_t body_length_ = 0;
  VQUploadProtocol* sink_ = nullptr;
};

class vqHTTPStream : public wxSocketInputStream {
 public:
  // Stands for a reply without "Content-Length": the body runs to the close.
  static constexpr std::uint64_t kUnknownLength = UINT64_MAX;

  vqHTTPStream(HTTPForShare& http, std::uint64_t expected);
  // Closes the client's connection.
  ~vqHTTPStream() override;

  // The announced length; wxInvalidOffset when there was none.
  wxFileOffset GetLength() const override;
  std::uint64_t GetExpectedLength() const { return expected_; }

 protected:
  size_t OnSysRead(void* buffer, size_t size) override;

 private:
  HTTPForShare& http_;
  std::uint64_t expected_;
  std::uint64_t read_ = 0;
};

// Every byte the stream gives until its end or an error.
std::string ReadWholeStream(wxInputStream& in);
// Sets the server address (the name looked up, nothing connected yet); false for a port
// outside 1..65535 or a host that cannot be resolved.
bool ConnectToService(HTTPForShare& http, const wxString& host, int port);
// Makes the request, reads the whole reply body as UTF-8 and closes the connection. False,
// with the client's error number in `error`, when the request could not be made.
bool FetchReplyText(HTTPForShare& http, const wxString& target, wxString& text, int& error);
