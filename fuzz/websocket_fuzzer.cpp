// The map page link's reading of a peer: the bytes a peer wrote on its connection before it
// closed, read as the server reads them, the opening handshake (request line with the token,
// key and Origin lines) and then the one frame; with the tail flag set, the frame alone. A
// key let in must give the reply with its own accept value, and no frame may hand on more than
// the payload limit.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "publishdialogs/maplink/websocket.h"

namespace {

namespace ML = VQ::MapLink;

// Small enough for the connection's buffer to hold it whole.
constexpr std::size_t kMaxInput = 32768;
constexpr char kToken[] = "0123456789abcdef0123456789abcdef";

std::string Frame(const std::string& payload, int opcode = 1, bool masked = true) {
  std::string frame(1, static_cast<char>(0x80 | opcode));
  const unsigned char mask[4] = {0x11, 0x22, 0x33, 0x44};
  const char mask_bit = masked ? static_cast<char>(0x80) : 0;
  if (payload.size() < 126) {
    frame += static_cast<char>(mask_bit | static_cast<char>(payload.size()));
  } else {
    frame += static_cast<char>(mask_bit | 126);
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xFF);
  }
  if (masked) frame.append(reinterpret_cast<const char*>(mask), 4);
  for (std::size_t i = 0; i < payload.size(); ++i) {
    frame += static_cast<char>(payload[i] ^ (masked ? mask[i % 4] : 0));
  }
  return frame;
}

std::string Handshake(const std::string& origin) {
  return std::string("GET /?token=") + kToken +
         " HTTP/1.1\r\nHost: 127.0.0.1:4567\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
         "Origin: " + origin + "\r\n\r\n";
}

}  // namespace

void VqFuzzSetUp() {}

std::vector<FuzzSeed> VqFuzzSeeds() {
  return {
      {"page.bin", Handshake("null") + Frame("zoom:2") + std::string(1, '\0')},
      {"file-origin.bin", Handshake("file://" + std::filesystem::temp_directory_path().string() +
                                    "/map.html") +
                              Frame("pos:lat=1,lng=2") + '\0'},
      {"foreign-origin.bin", Handshake("https://example.org") + Frame("zoom:1") + '\0'},
      {"no-token.bin", "GET / HTTP/1.1\r\n\r\n" + std::string(1, '\0')},
      {"long-frame.bin", Handshake("null") + Frame(std::string(300, 'z')) + '\0'},
      {"unmasked.bin", Frame("zoom:3", 1, false) + '\x01'},
      {"binary.bin", Frame("zoom:3", 2) + '\x01'},
      {"huge-length.bin", std::string("\x81\xFF\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10) + '\x01'},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  const bool frame_only = (data[size - 1] & 1) != 0;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  const int buffer = static_cast<int>(2 * kMaxInput);
  ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  std::size_t written = 0;
  while (written < size - 1) {
    const ssize_t n = ::send(ends[1], data + written, size - 1 - written, MSG_NOSIGNAL);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(ends[1]);  // the peer is gone: every read ends at once

  using std::chrono::milliseconds;
  ML::PeerReader reader(ends[0], -1, milliseconds(1000), milliseconds(1000));
  bool read_frame = frame_only;
  if (!frame_only) {
    const auto key = ML::ReadOpeningHandshake(reader, kToken,
                                              std::chrono::steady_clock::now() + milliseconds(1000));
    if (key) {
      const std::string reply = ML::HandshakeReply(*key);
      if (reply.find("Sec-WebSocket-Accept: " + ML::WebSocketAccept(*key) + "\r\n") ==
          std::string::npos) {
        __builtin_trap();
      }
      read_frame = true;
    }
  }
  if (read_frame) {
    const auto message = ML::ReadWebSocketFrame(reader);
    if (message && message->size() > ML::kMaxPayload) __builtin_trap();
  }
  ::close(ends[0]);
  return 0;
}
