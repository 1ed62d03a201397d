#pragma once
// A real HTTP server on 127.0.0.1 at a port the system picks, standing in for the hosting
// services and the update server in tests and benchmarks. Routes answer by method and path;
// each answer can also script the faults clients must survive: a reply split over two
// writes, a reply before the body has been read, a close in the middle of the body, a slow
// reader. Every request is recorded as it arrived. Connections are served on threads of
// their own; the recording is thread-safe.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace VQ::Test {

struct HttpRequest {
  std::string method;
  std::string target;                                        // as on the request line
  std::string version;                                       // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
  std::string head;             // the request line and headers as received, blank line included
  std::string body;             // the body bytes that were read (unless the route dropped them)
  std::size_t body_size = 0;    // how many body bytes were read
  std::uint64_t body_hash = 0;  // FNV-1a of those bytes, also when dropped (if hashed)
  bool whole = false;           // the body reached its Content-Length

  // The value of the header of that name in any case; "" when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
  // The target before "?".
  std::string Path() const;
  // The raw (still encoded) value of a query key; "" when absent.
  std::string Query(const std::string& key) const;
  // The raw value of a key of a form body ("a=1&b=2"); "" when absent.
  std::string FormValue(const std::string& key) const;
  // The query's keys in their order.
  std::vector<std::string> QueryKeys() const;
};

// Percent-decoding of a query value ("+" stays "+").
std::string PercentDecode(const std::string& text);
// FNV-1a of bytes, continuing from `hash` (the same as HttpRequest::body_hash).
std::uint64_t Fnv1a(const char* data, std::size_t size,
                    std::uint64_t hash = 14695981039346656037ull);

// What the server does with one request. Decided when the request's head has arrived.
struct HttpReply {
  std::string text;  // the bytes written back, status line included
  // Write the first `split_at` bytes, pause `split_pause_ms`, then the rest.
  std::size_t split_at = 0;
  int split_pause_ms = 50;
  // Answer as soon as the head has arrived, then read (and record) the body.
  bool before_body = false;
  // Close the connection, without an answer, once this many body bytes have been read.
  std::size_t close_after_body_bytes = static_cast<std::size_t>(-1);
  // Read the body `read_size` bytes at a time, pausing `read_pause_ms` before each read.
  std::size_t read_size = 65536;
  int read_pause_ms = 0;
  // Keep the connection for further requests after the answer (otherwise it is closed).
  bool keep_alive = false;
  // Keep the body bytes in the record (large uploads only count and hash them).
  bool keep_body = true;
  // Hash the body (off: only count it, so that the server costs next to nothing).
  bool hash_body = true;
  // Answer only once the body has been read, with what this makes of the whole request.
  std::function<HttpReply(const HttpRequest& request)> from_body;
  // Read the request and answer nothing: the connection stays open until the client closes
  // it or the server stops.
  bool silent = false;
  // After `text`, write `repeat` this many times (made on the fly), or until the client
  // closes: a huge body, header lines without end.
  std::string repeat;
  std::uint64_t repeat_count = 0;
  static constexpr std::uint64_t kForever = UINT64_MAX;

  // "HTTP/1.1 <status> <reason>" with Content-Type, Content-Length and `body`.
  static HttpReply With(int status, const std::string& reason, const std::string& body,
                        const std::string& content_type = "text/html; charset=utf-8",
                        const std::vector<std::string>& extra_headers = {});
  static HttpReply Json(const std::string& body) {
    return With(200, "OK", body, "application/json; charset=utf-8");
  }
  static HttpReply Html(const std::string& body) { return With(200, "OK", body); }
  // Exactly these bytes.
  static HttpReply Raw(const std::string& text);
  // "HTTP/1.1 200 OK" with "Transfer-Encoding: chunked" and `body` in chunks of `chunk_size`
  // bytes (hexadecimal sizes), the last chunk and no trailer.
  static HttpReply Chunked(const std::string& body, std::size_t chunk_size,
                           const std::string& content_type = "application/json; charset=utf-8");
  // A status line and headers announcing `length` body bytes of "x", all sent.
  static HttpReply Huge(std::uint64_t length);
  // A status line and then header lines without end.
  static HttpReply EndlessHeaders();
};

class TlsIdentity;

class LoopbackHttpServer {
 public:
  using Route = std::function<HttpReply(const HttpRequest& head)>;

  // Listens at once; port() is the port.
  LoopbackHttpServer();
  // The same over TLS, presenting `identity` (which outlives the server).
  explicit LoopbackHttpServer(const TlsIdentity& identity);
  // Closes every connection and joins every thread.
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (https for a TLS server) followed by `path`.
  std::string Url(const std::string& path) const;

  // Answers `method` requests of `path` (a path ending in "*" matches every path with that
  // start). Later routes win. Requests that match none get 404.
  void Handle(const std::string& method, const std::string& path, Route route);
  void Handle(const std::string& method, const std::string& path, const HttpReply& reply);

  // Finished requests (about to be answered, or their connection closed), in that order.
  std::vector<HttpRequest> Requests() const;
  std::size_t RequestCount() const;
  // Body bytes read so far on every connection (also of requests still running).
  std::size_t BodyBytesRead() const { return body_bytes_.load(); }
  // Connections accepted so far, and those of them the server has closed.
  std::size_t Connections() const { return connections_.load(); }
  std::size_t ConnectionsEnded() const { return connections_ended_.load(); }
  // TLS connections whose handshake failed (the client refused the certificate, or spoke no
  // TLS).
  std::size_t FailedHandshakes() const { return failed_handshakes_.load(); }
  // Waits on the calling thread (no event loop) until `count` requests are finished.
  bool WaitForRequests(std::size_t count, int ms = 10000) const;
  void ClearRequests();

 private:
  struct RouteEntry {
    std::string method;
    std::string path;
    Route route;
  };

  void AcceptLoop();
  void Serve(int fd);
  HttpReply Answer(const HttpRequest& head) const;
  void Record(HttpRequest request);

  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<RouteEntry> routes_;
  std::vector<HttpRequest> requests_;
  std::vector<std::thread> workers_;
  std::vector<int> open_fds_;
  std::atomic<std::size_t> body_bytes_{0};
  std::atomic<std::size_t> connections_{0};
  std::atomic<std::size_t> connections_ended_{0};
  std::atomic<std::size_t> failed_handshakes_{0};
  void* tls_context_ = nullptr;  // SSL_CTX* of the identity; none for plain HTTP
  std::atomic<bool> stopping_{false};
};

// A port on 127.0.0.1 that refuses connections while the object lives (bound, not listening).
class RefusedPort {
 public:
  RefusedPort();
  ~RefusedPort();
  RefusedPort(const RefusedPort&) = delete;
  RefusedPort& operator=(const RefusedPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 that takes connections (the system completes them) but never reads or
// answers while the object lives: a server that is reached and stays silent.
class SilentPort {
 public:
  SilentPort();
  ~SilentPort();
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The hosting services as the clients know them.
namespace Services {

// The partner's completion page with its "var loginData = {...};" script; the nickname is
// given as Base64 text.
std::string PartnerCompletionPage(const std::string& user, const std::string& key,
                                  const std::string& nickname_base64, const std::string& photo);
// Standard Base64 of bytes.
std::string Base64(const std::string& bytes);

// The partner service: GET /vtm/vtm.html (a page that goes on to the completion page),
// GET /vtm/vtmend.htm (`completion_page`), POST /vq/upload/* (`upload_reply` as JSON).
void ServePartner(LoopbackHttpServer& server, const std::string& completion_page,
                  const std::string& upload_reply);

// The maker's service: a login POSTs to /handler/upload.ashx a form body whose account and
// password (decoded) are checked against `accounts` (name -> {password, nickname}): State 1
// and the nickname, 201 for an unknown name, 202 for a wrong password; an upload (the query's
// type "image") answers `upload_reply`.
struct MakerAccount {
  std::string password;
  std::string nickname;
};
void ServeMaker(LoopbackHttpServer& server, const std::map<std::string, MakerAccount>& accounts,
                const std::string& upload_reply);

}  // namespace Services

}  // namespace VQ::Test
