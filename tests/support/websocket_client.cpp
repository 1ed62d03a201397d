/*
 * A small WebSocket client on a plain socket, which lets tests send exact bytes, including wrong
 * ones, to a server on 127.0.0.1. The free functions build the handshake and the frames as
 * strings, and RawClient carries them. SendPageMessage joins both into one complete exchange.
 */
#include "support/websocket_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace VQ::Test {

// A failure does not throw; it shows in `connected()`.
RawClient::RawClient(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

RawClient::~RawClient() { Close(); }

void RawClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting the descriptor makes a second Close, such as the destructor's, do nothing.
  fd_ = -1;
}

bool RawClient::Send(const std::string& bytes) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error result instead of a signal
  // that ends the test program. A partial send counts as failure.
  return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                         static_cast<ssize_t>(bytes.size());
}

// Collects bytes until the peer closes or `ms` have passed. On a timeout `closed` stays false and
// the bytes so far are returned.
std::string RawClient::ReadUntilClosed(bool* closed, int ms) {
  std::string got;
  *closed = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (fd_ >= 0 && std::chrono::steady_clock::now() < end) {
    pollfd p{fd_, POLLIN, 0};
    // Waits in short slices so that the deadline is checked again even when nothing arrives.
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // Zero is an orderly close and a negative result an error such as a reset; both count as
    // closed.
    if (n <= 0) {
      *closed = true;
      break;
    }
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

std::string WebSocketKeyLine(const std::string& key) { return "Sec-WebSocket-Key: " + key + "\r\n"; }

// `key_line` and `origin_line` are whole header lines with their line end, or empty to leave the
// header out.
std::string WebSocketRequest(const std::string& token, const std::string& key_line,
                             const std::string& origin_line) {
  return "GET /?token=" + token +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
         key_line + origin_line + "Sec-WebSocket-Version: 13\r\n\r\n";
}

std::string WebSocketFrame(const std::string& payload, bool masked, int opcode) {
  const unsigned char key[4] = {0x37, 0xFA, 0x21, 0x3D};
  std::string f;
  // The top bit marks a final frame, so each message is a single frame.
  f += static_cast<char>(0x80 | opcode);
  const unsigned char mask_bit = masked ? 0x80 : 0x00;
  const std::size_t n = payload.size();
  // The length takes one of three forms: 125 fits in the second byte, 300 is sent as 126, 0x01,
  // 0x2C, and 70000 as 127 with eight bytes, highest first.
  if (n < 126) {
    f += static_cast<char>(mask_bit | n);
  } else if (n < 65536) {
    f += static_cast<char>(mask_bit | 126);
    f += static_cast<char>(n >> 8);
    f += static_cast<char>(n & 0xFF);
  } else {
    f += static_cast<char>(mask_bit | 127);
    for (int shift = 56; shift >= 0; shift -= 8) f += static_cast<char>((n >> shift) & 0xFF);
  }
  if (!masked) return f + payload;
  f.append(reinterpret_cast<const char*>(key), 4);
  for (std::size_t i = 0; i < n; ++i) f += static_cast<char>(payload[i] ^ key[i % 4]);
  return f;
}

// Sends the frame right behind the request without waiting for the answer. True needs both an
// accepted handshake and the server closing the connection before the read times out.
bool SendPageMessage(std::uint16_t port, const std::string& token, const std::string& message) {
  RawClient client(port);
  if (!client.connected() || !client.Send(WebSocketRequest(token) + WebSocketFrame(message))) {
    return false;
  }
  bool closed = false;
  const std::string reply = client.ReadUntilClosed(&closed);
  return closed && reply.rfind("HTTP/1.1 101 ", 0) == 0;
}

}  // namespace VQ::Test
