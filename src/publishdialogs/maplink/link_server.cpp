/*
 * Accepts map page connections on the loopback interface and hands each one's single message to a
 * callback. The constructor acquires the listening socket, an eventfd and the token, or throws.
 * Serve polls both descriptors and runs ServeConnection for one peer at a time on the calling
 * thread. Stop clears the run flag and signals the eventfd, which the connection's reader also
 * receives; neither is reset, so a stopped server cannot serve again.
 */
#include "publishdialogs/maplink/link_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "publishdialogs/maplink/websocket.h"

namespace VQ::MapLink {

namespace {

constexpr char kLoopback[] = "127.0.0.1";
// How long the accept wait lasts before the run flag is tested again (Stop also wakes it).
constexpr int kAcceptWaitMs = 300;

// getrandom may deliver fewer bytes than asked, so the loop collects all 16. Each byte becomes two
// digits, high half first: 0xA7 gives "a7".
std::string RandomToken() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("no random source for the map page token");
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 0x0F];
  }
  return token;
}

// send may take only part of the text, so the rest is offered again. MSG_NOSIGNAL turns a closed
// peer into an error return instead of a SIGPIPE that could end the process.
bool SendAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// These errors let Serve go on to the next wait; any other accept error ends it.
bool TransientAcceptError(int error) {
  return error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == ECONNABORTED ||
         error == EPROTO || error == EPERM;
}

}  // namespace

MapLinkServer::MapLinkServer() : MapLinkServer(Options()) {}

MapLinkServer::MapLinkServer(const Options& options) : options_(options) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  if (::inet_pton(AF_INET, kLoopback, &address.sin_addr) != 1) {
    throw std::runtime_error("set host address failed!");
  }
  // The counter is wider than 16 bits so that it can pass 65535 and end the loop; a 16-bit one
  // would wrap to 0.
  for (unsigned port = options_.first_port; port <= 65535 && listen_fd_ < 0; ++port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Without a socket no port can be tried.
    if (fd < 0) throw std::runtime_error("set host address failed!");
    // A port is taken only while something listens on it: the connections this server
    // closed itself linger in TIME_WAIT and must not push the next dialog to another port.
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    wxLogMessage("server port : %u", port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd, 8) == 0) {
      listen_fd_ = fd;
      port_ = static_cast<std::uint16_t>(port);
    } else {
      ::close(fd);
    }
  }
  if (listen_fd_ < 0) throw std::runtime_error("no free port for the map page");
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The destructor does not run when a constructor throws, so this and the later failure path
  // close the descriptors by hand.
  if (wake_fd_ < 0) {
    ::close(listen_fd_);
    throw std::runtime_error("set host address failed!");
  }
  try {
    token_ = RandomToken();
  } catch (...) {
    ::close(listen_fd_);
    ::close(wake_fd_);
    throw;
  }
}

MapLinkServer::~MapLinkServer() {
  Stop();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void MapLinkServer::Stop() {
  running_ = false;
  // An eventfd takes 8-byte writes. The flag is cleared first, and the count is never read back,
  // so the descriptor stays readable and later waits end at once too.
  const std::uint64_t one = 1;
  if (wake_fd_ >= 0) (void)!::write(wake_fd_, &one, sizeof one);
}

void MapLinkServer::Serve(const std::function<void(const std::string&)>& on_message) {
  while (running_) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, kAcceptWaitMs);
    if (!running_ || fds[1].revents != 0) return;
    if (ready < 0 && errno != EINTR) {
      wxLogMessage("map page link: waiting failed: %s", std::strerror(errno));
      return;
    }
    if (ready <= 0 || (fds[0].revents & POLLIN) == 0) continue;
    // On Linux the accepted socket does not inherit the listener's non-blocking mode, so SendAll
    // waits for room instead of meeting EAGAIN.
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (TransientAcceptError(errno)) continue;
      wxLogMessage("map page link: accept failed: %s", std::strerror(errno));
      return;
    }
    ++accepted_;
    ServeConnection(fd, on_message);
    ::close(fd);
  }
}

void MapLinkServer::ServeConnection(int fd,
                                    const std::function<void(const std::string&)>& on_message) {
  const auto accepted_at = std::chrono::steady_clock::now();
  // The smaller limit wins: 1000 ms against a 10000 ms budget gives 1000, while a budget of 500
  // would give 500.
  PeerReader reader(fd, wake_fd_, options_.read_timeout,
                    std::min(options_.request_line_timeout, options_.connection_budget));
  const std::optional<std::string> key =
      ReadOpeningHandshake(reader, token_, accepted_at + options_.connection_budget);
  if (!key) return;
  if (!SendAll(fd, HandshakeReply(*key))) return;
  // One frame is read at most; without a message the handler is not called.
  if (const std::optional<std::string> message = ReadWebSocketFrame(reader)) on_message(*message);
}

}  // namespace VQ::MapLink
