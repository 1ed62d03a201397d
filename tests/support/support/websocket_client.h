#pragma once
// A raw WebSocket client for the map page link's tests: a blocking loopback connection with
// bounded waits, the opening request a page sends, and client frames in every length form.
// Any thread; one client per thread.
#include <cstdint>
#include <string>

namespace VQ::Test {

// The key and accept value of the sample handshake of RFC 6455.
inline constexpr char kWebSocketSampleKey[] = "dGhlIHNhbXBsZSBub25jZQ==";
inline constexpr char kWebSocketSampleAccept[] = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

class RawClient {
 public:
  explicit RawClient(std::uint16_t port);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  bool Send(const std::string& bytes);
  // What the server sends until it closes the connection or `ms` pass; `closed` tells which.
  std::string ReadUntilClosed(bool* closed, int ms = 10000);
  void Close();

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// "Sec-WebSocket-Key: <key>\r\n".
std::string WebSocketKeyLine(const std::string& key = kWebSocketSampleKey);
// An opening request with the token in its address, the key line and the origin line as given
// ("" leaves either out).
std::string WebSocketRequest(const std::string& token,
                             const std::string& key_line = WebSocketKeyLine(),
                             const std::string& origin_line = "Origin: null\r\n");
// A final client frame of `opcode` (1 text), masked with a fixed key unless `masked` is false,
// with the 7-bit, 16-bit or 64-bit length the payload needs.
std::string WebSocketFrame(const std::string& payload, bool masked = true, int opcode = 1);
// One page message as the map page sends it: request and frame on a new connection; true when
// the server answered the handshake and then closed the connection.
bool SendPageMessage(std::uint16_t port, const std::string& token, const std::string& message);

}  // namespace VQ::Test
