#include "support/loopback_http.h"

#include <openssl/ssl.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/tls_identity.h"

namespace VQ::Test {

namespace {

// ASCII only, so header names compare the same under whatever locale a test has set.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// One accepted connection, plain or over TLS.
struct Peer {
  int fd = -1;
  SSL* ssl = nullptr;

  ssize_t Recv(char* data, std::size_t size) const {
    if (!ssl) return ::recv(fd, data, size, 0);
    // SSL_read takes an int, so a larger size is cut to 1 GiB before the cast.
    const int n = SSL_read(ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
    // A closed TLS connection and a TLS error both give -1; callers stop at anything not above 0.
    return n > 0 ? n : -1;
  }
  bool Send(const char* data, std::size_t size) const {
    // A send may take only part of the data, so the rest is tried again until it is gone or the
    // connection fails. MSG_NOSIGNAL keeps a departed client from ending the process with SIGPIPE.
    while (size > 0) {
      const ssize_t n = ssl ? SSL_write(ssl, data, static_cast<int>(std::min<std::size_t>(
                                                       size, 1 << 30)))
                            : ::send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
};

void Pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Parses the request line and headers of `head`.
HttpRequest ParseHead(const std::string& head) {
  HttpRequest r;
  r.head = head;
  std::size_t start = 0;
  bool first = true;
  while (start < head.size()) {
    std::size_t end = head.find('\n', start);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    // The blank line ends the headers.
    if (line.empty()) break;
    if (first) {
      first = false;
      const std::size_t a = line.find(' ');
      // For "GET /a?b=1 HTTP/1.1" a is 3 and b is 10, so the target is the 6 characters from 4 on.
      // A missing space leaves npos, and the parts after it stay as they were.
      const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
      r.method = line.substr(0, a);
      if (a != std::string::npos)
        r.target = line.substr(a + 1, b == std::string::npos ? b : b - a - 1);
      if (b != std::string::npos) r.version = line.substr(b + 1);
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      // A line without a colon is kept as a name with an empty value, so a test can still find it.
      r.headers.emplace_back(line, "");
    } else {
      r.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
  }
  return r;
}

}  // namespace

// Passing an earlier result as hash continues it, so a body hashed piece by piece gives the same
// value as in one go. With size 0 the data may be null and hash comes back unchanged.
std::uint64_t Fnv1a(const char* data, std::size_t size, std::uint64_t hash) {
  for (std::size_t i = 0; i < size; ++i) {
    // Through unsigned char, as a negative char would otherwise flip the upper bits too.
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The first header of that name wins, in any letter case. An absent header and an empty one both
// give an empty string; HasHeader tells them apart.
std::string HttpRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (Lower(key) == Lower(name)) return value;
  }
  return std::string();
}

bool HttpRequest::HasHeader(const std::string& name) const {
  for (const auto& header : headers) {
    if (Lower(header.first) == Lower(name)) return true;
  }
  return false;
}

std::string HttpRequest::Path() const { return target.substr(0, target.find('?')); }

namespace {

// Splits what follows the first '?', without percent-decoding: "/p?a=1&b" gives (a, 1) and (b,
// empty).
std::vector<std::pair<std::string, std::string>> QueryPairs(const std::string& target) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::size_t q = target.find('?');
  if (q == std::string::npos) return pairs;
  std::size_t start = q + 1;
  // The <= lets an empty last item through: "/p?" gives one pair of empty strings, and so does the
  // end of "a=1&".
  while (start <= target.size()) {
    std::size_t end = target.find('&', start);
    if (end == std::string::npos) end = target.size();
    const std::string item = target.substr(start, end - start);
    const std::size_t eq = item.find('=');
    pairs.emplace_back(item.substr(0, eq), eq == std::string::npos ? "" : item.substr(eq + 1));
    start = end + 1;
  }
  return pairs;
}

}  // namespace

std::string HttpRequest::Query(const std::string& key) const {
  for (const auto& [k, v] : QueryPairs(target)) {
    if (k == key) return v;
  }
  return std::string();
}

std::string HttpRequest::FormValue(const std::string& key) const {
  // The '?' makes the body look like a query to QueryPairs. It finds nothing unless the reply had
  // keep_body set, since Serve drops the body otherwise.
  for (const auto& [k, v] : QueryPairs("?" + body)) {
    if (k == key) return v;
  }
  return std::string();
}

std::vector<std::string> HttpRequest::QueryKeys() const {
  std::vector<std::string> keys;
  for (const auto& pair : QueryPairs(target)) keys.push_back(pair.first);
  return keys;
}

// "a%40b" becomes "a@b". A '%' without two hex digits after it stays as it is, and '+' is not
// turned into a space.
std::string PercentDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16)));
      // Passes the two digits; the loop's own step passes the '%'.
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

HttpReply HttpReply::With(int status, const std::string& reason, const std::string& body,
                          const std::string& content_type,
                          const std::vector<std::string>& extra_headers) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  text += "Content-Type: " + content_type + "\r\n";
  // Extra headers come without a line end; it is added here.
  for (const std::string& header : extra_headers) text += header + "\r\n";
  text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return Raw(text);
}

HttpReply HttpReply::Raw(const std::string& text) {
  HttpReply reply;
  reply.text = text;
  return reply;
}

// A body of 10 bytes with chunk_size 4 goes out as chunks of 4, 4 and 2, then the closing chunk of
// size 0. chunk_size must be above 0, or the loop would not advance.
HttpReply HttpReply::Chunked(const std::string& body, std::size_t chunk_size,
                             const std::string& content_type) {
  std::string text = "HTTP/1.1 200 OK\r\nContent-Type: " + content_type +
                     "\r\nTransfer-Encoding: chunked\r\n\r\n";
  char size[32];
  for (std::size_t at = 0; at < body.size(); at += chunk_size) {
    const std::size_t n = std::min(chunk_size, body.size() - at);
    // Chunk sizes are hexadecimal on the wire: 16 bytes are announced as "10".
    std::snprintf(size, sizeof size, "%zx\r\n", n);
    text += size + body.substr(at, n) + "\r\n";
  }
  return Raw(text + "0\r\n\r\n");
}

// Announces and sends length bytes while holding little in memory. For 70000 the text carries the
// remainder, 70000 - 65536 = 4464 bytes, and the 64 KiB block is sent once after it.
HttpReply HttpReply::Huge(std::uint64_t length) {
  constexpr std::size_t kBlock = 65536;
  HttpReply reply = Raw("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                        std::to_string(length) + "\r\n\r\n" + std::string(length % kBlock, 'x'));
  reply.repeat.assign(kBlock, 'x');
  reply.repeat_count = length / kBlock;
  return reply;
}

// The blank line that would end the headers is not sent, so the client has to give up by itself.
// Sending ends when the client closes or the server stops.
HttpReply HttpReply::EndlessHeaders() {
  HttpReply reply = Raw("HTTP/1.1 200 OK\r\n");
  reply.repeat = "X-Filler: " + std::string(60, 'h') + "\r\n";
  reply.repeat_count = kForever;
  return reply;
}

LoopbackHttpServer::LoopbackHttpServer(const TlsIdentity& identity) : LoopbackHttpServer() {
  tls_context_ = identity.server_context();
}

LoopbackHttpServer::LoopbackHttpServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error("loopback server: no socket");
  const int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free one; getsockname below reads it back into address.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  // The pipe is made last, so on a failure the listening socket is all there is to close.
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    ::close(listen_fd_);
    throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because AcceptLoop uses the listening socket and the wake pipe at once.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The order matters. The flag and the byte in the pipe end AcceptLoop, and once it is joined no
// new worker can appear. Shutting the sockets down then wakes workers blocked in a read.
LoopbackHttpServer::~LoopbackHttpServer() {
  stopping_ = true;
  const char byte = 0;
  [[maybe_unused]] const ssize_t woken = ::write(wake_[1], &byte, 1);
  acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    // Taken out under the lock but joined without it, since each Serve needs the mutex once more
    // before it ends.
    workers.swap(workers_);
  }
  for (std::thread& worker : workers) worker.join();
  ::close(listen_fd_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return (tls_context_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) +
         path;
}

void LoopbackHttpServer::Handle(const std::string& method, const std::string& path, Route route) {
  std::lock_guard<std::mutex> hold(mutex_);
  routes_.push_back({method, path, std::move(route)});
}

void LoopbackHttpServer::Handle(const std::string& method, const std::string& path,
                                const HttpReply& reply) {
  Handle(method, path, [reply](const HttpRequest&) { return reply; });
}

std::vector<HttpRequest> LoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return requests_;
}

std::size_t LoopbackHttpServer::RequestCount() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return requests_.size();
}

// True at once if enough requests are already there, false if ms pass first. ClearRequests starts
// the count anew.
bool LoopbackHttpServer::WaitForRequests(std::size_t count, int ms) const {
  std::unique_lock<std::mutex> hold(mutex_);
  return changed_.wait_for(hold, std::chrono::milliseconds(ms),
                           [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::ClearRequests() {
  std::lock_guard<std::mutex> hold(mutex_);
  requests_.clear();
}

void LoopbackHttpServer::AcceptLoop() {
  while (!stopping_) {
    // poll waits without a time limit, so the wake pipe is what gets this thread out when the
    // server stops.
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // An interrupted poll comes back here and tests stopping_ again.
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) break;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    std::lock_guard<std::mutex> hold(mutex_);
    // The socket is listed before its worker starts, under the same lock, so Serve cannot try to
    // remove it before it is there. Finished workers stay in workers_ until the destructor joins
    // them.
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

// The route runs with mutex_ held, so it must not call Handle, Requests or another method here
// that locks. A from_body callback runs without the lock.
HttpReply LoopbackHttpServer::Answer(const HttpRequest& head) const {
  std::lock_guard<std::mutex> hold(mutex_);
  // Newest first, so a test can override a route by adding another for the same method and path.
  for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
    if (it->method != head.method) continue;
    const std::string path = head.Path();
    const bool prefix = !it->path.empty() && it->path.back() == '*';
    if (prefix ? path.compare(0, it->path.size() - 1, it->path, 0, it->path.size() - 1) == 0
               : path == it->path) {
      return it->route(head);
    }
  }
  return HttpReply::With(404, "Not Found", "not found");
}

void LoopbackHttpServer::Record(HttpRequest request) {
  std::lock_guard<std::mutex> hold(mutex_);
  requests_.push_back(std::move(request));
  changed_.notify_all();
}

// Serves one connection until the client closes, the reply asks for an end or the server stops.
// The worker owns fd and closes it.
void LoopbackHttpServer::Serve(int fd) {
  Peer peer{fd, nullptr};
  bool open = true;
  if (tls_context_) {
    peer.ssl = SSL_new(static_cast<SSL_CTX*>(tls_context_));
    SSL_set_fd(peer.ssl, fd);
    if (SSL_accept(peer.ssl) != 1) {
      ++failed_handshakes_;
      SSL_free(peer.ssl);
      peer.ssl = nullptr;
      open = false;  // nothing is served on it
    }
  }
  std::string pending;  // bytes read past the previous request
  std::vector<char> buffer(65536);
  while (open && !stopping_) {
    std::size_t head_end = std::string::npos;
    while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
      // A head that passes 1 MiB without a blank line ends the connection.
      if (pending.size() > (1u << 20)) break;
      const ssize_t n = peer.Recv(buffer.data(), buffer.size());
      if (n <= 0) break;
      pending.append(buffer.data(), static_cast<std::size_t>(n));
    }
    if (head_end == std::string::npos) break;
    HttpRequest request = ParseHead(pending.substr(0, head_end + 4));
    pending.erase(0, head_end + 4);
    // Chosen from the head alone, before the body is read, because the reply also says how to read
    // the body. A route therefore sees an empty body; one that needs it sets from_body.
    HttpReply reply = Answer(request);
    // Without a Content-Length this is 0 and the request counts as having no body.
    const std::size_t length = std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10);

    const auto write_reply = [&] {
      if (reply.split_at > 0 && reply.split_at < reply.text.size()) {
        peer.Send(reply.text.data(), reply.split_at);
        Pause(reply.split_pause_ms);
        peer.Send(reply.text.data() + reply.split_at, reply.text.size() - reply.split_at);
      } else {
        peer.Send(reply.text.data(), reply.text.size());
      }
      // stopping_ is tested in each round, so an endless reply does not hold up the destructor.
      for (std::uint64_t i = 0; i < reply.repeat_count && !stopping_; ++i) {
        if (!peer.Send(reply.repeat.data(), reply.repeat.size())) break;
      }
    };
    // Answers while the client is still sending its body; the body is read all the same.
    if (reply.before_body) write_reply();

    bool cut = false;
    // Hashing nothing yields the start value.
    request.body_hash = Fnv1a(nullptr, 0);
    const auto take = [&](const char* data, std::size_t size) {
      if (reply.keep_body) request.body.append(data, size);
      if (reply.hash_body) request.body_hash = Fnv1a(data, size, request.body_hash);
      // Counted even when the body is neither kept nor hashed, so a large upload can be measured
      // without storing it.
      request.body_size += size;
      body_bytes_ += size;
    };
    while (request.body_size < length) {
      // Tested before each read: with a length of 100, a read_size of 30 and a limit of 50, the
      // reads are at most 30 and 20 bytes, then the connection is cut. A limit equal to the length
      // does not cut, as the loop ends first.
      if (request.body_size >= reply.close_after_body_bytes) {
        cut = true;
        break;
      }
      std::size_t want = std::min(length - request.body_size, reply.read_size);
      want = std::min(want, reply.close_after_body_bytes - request.body_size);
      // Body bytes that came along with the head are used up before the socket is read again. What
      // is left afterwards belongs to the next request.
      if (!pending.empty()) {
        const std::size_t n = std::min(want, pending.size());
        take(pending.data(), n);
        pending.erase(0, n);
        continue;
      }
      Pause(reply.read_pause_ms);
      const ssize_t n = peer.Recv(buffer.data(), std::min(want, buffer.size()));
      // The client went away early: whole becomes false and no answer follows, but the request is
      // still recorded.
      if (n <= 0) break;
      take(buffer.data(), static_cast<std::size_t>(n));
    }
    request.whole = request.body_size >= length;
    // Replaces the complete reply, so silent and keep_alive below are those of the new one. It
    // also runs for a body that broke off.
    if (reply.from_body && !cut) reply = reply.from_body(request);
    // Worked out before Record, which moves the request away.
    const bool answer = !cut && request.whole && !reply.before_body && !reply.silent;
    // Recorded before the answer goes out, so a client holding the answer finds its request.
    Record(std::move(request));
    if (answer) write_reply();
    if (reply.silent && !cut) {
      // Until the client closes (or the server stops, which shuts the connection down).
      while (peer.Recv(buffer.data(), buffer.size()) > 0) {
      }
      break;
    }
    open = !cut && reply.keep_alive;
  }
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Taken off the list before the close below. The kernel may give the number to a new
    // connection right after it, and the destructor would shut down the wrong one.
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  }
  if (peer.ssl) {
    SSL_shutdown(peer.ssl);
    SSL_free(peer.ssl);
  }
  ::close(fd);
  ++connections_ended_;
}

namespace {

// A socket bound to a free port on 127.0.0.1, listening when asked; throws without one.
int LoopbackSocket(bool listening, int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      (listening && ::listen(fd, 16) != 0) ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The destructor of the caller does not run when its constructor throws, so the socket is
    // closed here.
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("no free port on 127.0.0.1");
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

// Bound but not listening: connecting is refused, and holding the socket keeps others off the
// port.
RefusedPort::RefusedPort() { fd_ = LoopbackSocket(false, port_); }

RefusedPort::~RefusedPort() { ::close(fd_); }

// Listening but not accepting: the kernel completes the connection, and the client then waits for
// an answer that does not come.
SilentPort::SilentPort() { fd_ = LoopbackSocket(true, port_); }

SilentPort::~SilentPort() { ::close(fd_); }

namespace Services {

std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Three bytes make four characters of 6 bits each: "Man" gives "TWFu".
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
            kAlphabet[v & 63]};
  }
  // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==" and
  // "Ma" becomes "TWE=".
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

// The values go into the script unescaped, so a single quote in one would end its string early.
std::string PartnerCompletionPage(const std::string& user, const std::string& key,
                                  const std::string& nickname_base64, const std::string& photo) {
  return "<html><head><title>Signed in</title></head><body><p>Signed in.</p>\n<script>\n"
         "var loginData = {'bnUID':'" +
         user + "', 'bnKey':'" + key + "',\n  'nickName':'" + nickname_base64 + "', 'photo':'" +
         photo + "'};\n</script></body></html>";
}

// The sign-in page sends the browser on to the completion page at once, so a client that follows
// scripts gets there without input. Uploads to any path below the prefix get the same answer.
void ServePartner(LoopbackHttpServer& server, const std::string& completion_page,
                  const std::string& upload_reply) {
  server.Handle("GET", "/vtm/vtm.html",
                HttpReply::Html("<html><body><p>Sign in</p><script>"
                                "location.replace('/vtm/vtmend.htm');</script></body></html>"));
  server.Handle("GET", "/vtm/vtmend.htm", HttpReply::Html(completion_page));
  server.Handle("POST", "/vq/upload/*", HttpReply::Json(upload_reply));
}

void ServeMaker(LoopbackHttpServer& server, const std::map<std::string, MakerAccount>& accounts,
                const std::string& upload_reply) {
  // Copies the accounts, as the route may outlive the caller's map. State 201 answers an unknown
  // account, 202 a wrong password and 1 a good login.
  const auto login = [accounts](const HttpRequest& r) {
    const auto it = accounts.find(PercentDecode(r.FormValue("account")));
    if (it == accounts.end()) return HttpReply::Json("{\"State\":201,\"Nickname\":\"\"}");
    if (it->second.password != PercentDecode(r.FormValue("password"))) {
      return HttpReply::Json("{\"State\":202,\"Nickname\":\"\"}");
    }
    return HttpReply::Json("{\"State\":1,\"Nickname\":\"" + it->second.nickname + "\"}");
  };
  // One address serves both jobs: type=image in the query is an upload, anything else a login. The
  // login fields are in the body, which has not been read yet, so login is handed over as
  // from_body.
  server.Handle("POST", "/handler/upload.ashx", [login, upload_reply](const HttpRequest& head) {
    if (head.Query("type") == "image") return HttpReply::Json(upload_reply);
    HttpReply reply;
    reply.from_body = login;
    return reply;
  });
}

}  // namespace Services

}  // namespace VQ::Test
