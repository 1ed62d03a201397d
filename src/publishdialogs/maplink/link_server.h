#pragma once
// MapLinkServer: the listening side of the map page link. It listens on the loopback
// interface only, on the first free port from 4567 upward, and serves one connection at a
// time: the opening handshake of the map page (its request line must carry the server's
// random token, its Origin must be a page loaded from a file), then exactly one text frame,
// whose message goes to the caller's handler; then the connection is closed. Nothing is ever
// sent after the handshake reply. A connection whose request line has not come whole within
// a second is dropped, so no local peer can hold the page's next message back for long.
//
// Construction opens the listening socket (and throws when it cannot: "set host address
// failed!" when no socket can be set up on the loopback address, "no free port for the map
// page" when every port from the first is taken); Serve is the body of the server thread;
// Stop, from any thread, makes Serve return at once, also while it waits on a silent peer.
// The owner joins its thread before destroying the server.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace VQ::MapLink {

class MapLinkServer {
 public:
  struct Options {
    std::uint16_t first_port = 4567;
    // How long one read waits for the peer.
    std::chrono::milliseconds read_timeout{2000};
    // How long the request line may take from the accept.
    std::chrono::milliseconds request_line_timeout{1000};
    // How long one connection may take from accept to its message.
    std::chrono::milliseconds connection_budget{10000};
  };

  MapLinkServer();
  explicit MapLinkServer(const Options& options);
  ~MapLinkServer();
  MapLinkServer(const MapLinkServer&) = delete;
  MapLinkServer& operator=(const MapLinkServer&) = delete;

  std::uint16_t port() const { return port_; }
  // 32 hex digits from the system's random source, new for every server.
  const std::string& token() const { return token_; }

  // Serves connections until Stop (or until accepting fails for good); each message is handed
  // to `on_message` on the calling thread.
  void Serve(const std::function<void(const std::string& message)>& on_message);
  void Stop();
  // Connections accepted so far.
  std::size_t accepted() const { return accepted_.load(); }

 private:
  void ServeConnection(int fd, const std::function<void(const std::string&)>& on_message);

  Options options_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  std::uint16_t port_ = 0;
  std::string token_;
  std::atomic<bool> running_{true};
  std::atomic<std::size_t> accepted_{0};
};

}  // namespace VQ::MapLink
