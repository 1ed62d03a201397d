#pragma once
// The small part of the WebSocket protocol (RFC 6455) that the map page link server speaks:
// the opening handshake of one client and the one masked text frame it then sends. The peer
// is the map page of the map settings dialog; only that page is let in: the request line
// must carry the dialog's token and the Origin must be a page loaded from a file.
//
// Reading is bounded everywhere: a header line holds at most kHeaderLineCapacity - 1 bytes,
// a request at most kMaxHeaderLines lines, a frame at most kMaxPayload bytes (a longer one is
// refused before anything is allocated for it); every read waits at most the reader's read
// timeout for the peer, a whole connection at most its budget, and a wake-up ends every wait.
// Any thread; one reader per connection.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VQ::MapLink {

inline constexpr std::size_t kHeaderLineCapacity = 1024;
inline constexpr int kMaxHeaderLines = 64;
inline constexpr std::size_t kMaxPayload = 4096;

// Sec-WebSocket-Accept for a key: Base64 (with padding) of the SHA-1 digest of the key
// followed by the protocol's GUID.
std::string WebSocketAccept(std::string_view key);
// The server's whole reply to an accepted handshake.
std::string HandshakeReply(std::string_view key);

// For a header line that begins with "Sec-WebSocket-Key:" (exactly so written), the key: the
// rest of the line without trailing CR, LF and blanks and without the blanks after the colon.
std::optional<std::string> HandshakeKeyOf(std::string_view line);
// For an Origin header line (the name in any case), its value without surrounding blanks.
std::optional<std::string> OriginOf(std::string_view line);
// The Origin of a page loaded from a file: "null" or a file:// address.
bool IsLocalPageOrigin(std::string_view origin);
// Whether the request line ("GET /?token=T HTTP/1.1") carries `token` as the value of its
// query key "token". An empty token is never carried.
bool RequestCarriesToken(std::string_view request_line, std::string_view token);

// Reads from one accepted connection. `wake_fd` (an eventfd or pipe; -1 for none) becoming
// readable ends every wait, as a timeout does.
class PeerReader {
 public:
  PeerReader(int fd, int wake_fd, std::chrono::milliseconds read_timeout,
             std::chrono::milliseconds budget);
  // Exactly `length` bytes; false on end of stream, error, timeout or wake-up.
  bool ReadExact(void* data, std::size_t length);
  // From now on the reads end at `deadline` instead of the budget's end.
  void SetDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

 private:
  int fd_;
  int wake_fd_;
  std::chrono::milliseconds read_timeout_;
  std::chrono::steady_clock::time_point deadline_;
};

// One header line into `buffer` (up to and including the first LF that directly follows a
// CR, an LF at position 0 does not end it), NUL-terminated; its length with CR LF, or -1 when
// the peer failed to send one or it does not fit the buffer.
int ReadHeaderLine(PeerReader& reader, char* buffer, std::size_t capacity);

// The opening handshake of one client: the request line, which must carry `token`, then
// header lines up to the blank line, at most kMaxHeaderLines lines in all; after the request
// line the reader's deadline becomes `rest_deadline`. The client's key when the request is
// let in: whole, with a key, a local page's Origin and no other Origin. Nothing otherwise
// (anyone without the token is dropped after the first line).
std::optional<std::string> ReadOpeningHandshake(PeerReader& reader, std::string_view token,
                                                std::chrono::steady_clock::time_point rest_deadline);

// One client frame: the unmasked payload of a masked text frame (cut at a NUL byte, as the
// page's messages are texts). Nothing for an unmasked frame, a frame of another opcode, one
// whose payload exceeds kMaxPayload, or a peer that fails to send the whole frame.
std::optional<std::string> ReadWebSocketFrame(PeerReader& reader);

// The 16-bit and 64-bit big-endian lengths of a frame header in host order.
std::uint16_t SwapByteOrder(const unsigned char (&bytes)[2]);
std::uint64_t SwapByteOrder(const unsigned char (&bytes)[8]);

}  // namespace VQ::MapLink
