/*
 * Reads a client's opening handshake and its one text frame from a socket and builds the handshake
 * reply. Both reading functions go through a PeerReader, which applies the time limits and the
 * wake-up, so a failed read surfaces as an empty result and needs no handling of its own.
 * ReadOpeningHandshake yields the key that HandshakeReply turns into the answer;
 * ReadWebSocketFrame expects the reader to stand at the first byte after the handshake. The line
 * parsers work on views and touch no socket.
 */
#include "publishdialogs/maplink/websocket.h"

#include <poll.h>
#include <sys/socket.h>

#include <wx/base64.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "util/sha1.h"

namespace VQ::MapLink {

namespace {

// RFC 6455 fixes this value. The browser does the same calculation and drops the connection if the
// results differ, so not one character may change.
constexpr char kGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr std::string_view kKeyHeader = "Sec-WebSocket-Key:";
constexpr int kTextOpcode = 1;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the casts.
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::string WebSocketAccept(std::string_view key) {
  VQ::Util::Sha1Context sha;
  sha.Init();
  // The key is hashed as the text the client sent, without Base64 decoding it first.
  sha.Update(key.data(), static_cast<int>(key.size()));
  sha.Update(kGuid, static_cast<int>(std::strlen(kGuid)));
  unsigned char digest[20];
  sha.Final(digest);
  // The raw 20 digest bytes are encoded, not their hexadecimal form, which gives 28 characters.
  return wxBase64Encode(digest, sizeof digest).ToStdString();
}

std::string HandshakeReply(std::string_view key) {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Accept: " +
         WebSocketAccept(key) + "\r\n\r\n";
}

std::optional<std::string> HandshakeKeyOf(std::string_view line) {
  if (line.substr(0, kKeyHeader.size()) != kKeyHeader) return std::nullopt;
  line.remove_prefix(kKeyHeader.size());
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
    line.remove_suffix(1);
  }
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  // The copy is needed because line is a view into the buffer that ReadOpeningHandshake overwrites
  // with the next header line.
  return std::string(line);
}

std::optional<std::string> OriginOf(std::string_view line) {
  constexpr std::string_view kOrigin = "Origin:";
  if (!StartsWithNoCase(line, kOrigin)) return std::nullopt;
  return std::string(TrimBlanks(line.substr(kOrigin.size())));
}

bool IsLocalPageOrigin(std::string_view origin) {
  return origin == "null" || origin.substr(0, 7) == "file://";
}

bool RequestCarriesToken(std::string_view request_line, std::string_view token) {
  if (token.empty()) return false;
  // "GET <target> HTTP/1.1": the target is the text between the first two blanks.
  const std::size_t first = request_line.find(' ');
  if (first == std::string_view::npos) return false;
  std::string_view target = request_line.substr(first + 1);
  // Where no second blank or '#' is found, find returns npos and substr keeps the whole rest, so
  // neither cut needs a test of its own.
  target = target.substr(0, target.find(' '));
  target = target.substr(0, target.find('#'));
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return false;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // The 6 is the length of "token=". Comparing the sizes first demands a whole match: for the
    // token "ab" the pair must have 8 characters, so "token=abc" with 9 fails. The text is
    // compared as sent, without percent-decoding.
    if (pair.size() == 6 + token.size() && pair.substr(0, 6) == "token=" &&
        pair.substr(6) == token) {
      return true;
    }
    if (amp == std::string_view::npos) break;
    // Steps over the pair and its '&': "a=1&token=ab" has the '&' at 3, so the next round sees
    // "token=ab".
    query.remove_prefix(amp + 1);
  }
  return false;
}

// The budget starts running here, at construction, not at the first read.
PeerReader::PeerReader(int fd, int wake_fd, std::chrono::milliseconds read_timeout,
                       std::chrono::milliseconds budget)
    : fd_(fd),
      wake_fd_(wake_fd),
      read_timeout_(read_timeout),
      deadline_(std::chrono::steady_clock::now() + budget) {}

// Collects the bytes over as many recv calls as it takes. On failure part of the data may already
// be written, so callers must discard it. A length of 0 succeeds without looking at the socket or
// the clock.
bool PeerReader::ReadExact(void* data, std::size_t length) {
  auto* out = static_cast<unsigned char*>(data);
  while (length > 0) {
    // Worked out anew in each round, so a peer that sends one byte at a time restarts the read
    // timeout but never moves the deadline. Less than a millisecond left rounds down to 0 and ends
    // the read.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    const auto wait = std::min(read_timeout_, left);
    if (wait.count() <= 0) return false;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    // The second entry is passed only when there is a wake descriptor.
    const int ready = ::poll(fds, wake_fd_ >= 0 ? 2 : 1, static_cast<int>(wait.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // Tested before recv, so a wake-up wins over waiting data. Nothing is read from the
    // descriptor, so it stays readable and ends later waits too.
    if (wake_fd_ >= 0 && fds[1].revents != 0) return false;
    const ssize_t got = ::recv(fd_, out, length, 0);
    // poll can report a socket ready that then has nothing to give; such a round is repeated
    // within the same deadline.
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    out += got;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

int ReadHeaderLine(PeerReader& reader, char* buffer, std::size_t capacity) {
  std::size_t n = 0;
  // Room for the NUL after the line.
  while (n + 1 < capacity) {
    // Reading single bytes leaves everything after the line in the socket. A larger read could
    // swallow the start of the frame, and there is no buffer to hand it on.
    if (!reader.ReadExact(buffer + n, 1)) return -1;
    ++n;
    if (n >= 2 && buffer[n - 1] == '\n' && buffer[n - 2] == '\r') {
      buffer[n] = '\0';
      return static_cast<int>(n);
    }
  }
  return -1;
}

std::optional<std::string> ReadOpeningHandshake(PeerReader& reader, std::string_view token,
                                                std::chrono::steady_clock::time_point rest_deadline) {
  char line[kHeaderLineCapacity];
  int length = ReadHeaderLine(reader, line, sizeof line);
  // Checked before another byte is read, so a client without the token gets no more time than the
  // reader's first deadline.
  if (length < 0 || !RequestCarriesToken(std::string_view(line, length), token)) return std::nullopt;
  reader.SetDeadline(rest_deadline);
  std::optional<std::string> key;
  bool local_origin = false;
  bool foreign_origin = false;
  bool complete = false;
  // Counting starts at 1 because the request line is already read: with a limit of 64, up to 63
  // more lines follow, the blank one included.
  for (int lines = 1; lines < kMaxHeaderLines && !complete; ++lines) {
    length = ReadHeaderLine(reader, line, sizeof line);
    if (length < 0) return std::nullopt;
    const std::string_view text(line, length);
    if (text == "\r\n") {
      complete = true;
    } else if (!key) {
      // The first key line wins; later ones are not parsed.
      key = HandshakeKeyOf(text);
    }
    // Stands outside the chain above so that lines after the key are examined too. Both flags are
    // kept because a request may repeat the header, and one foreign Origin refuses it even beside
    // a local one.
    if (const std::optional<std::string> origin = OriginOf(text)) {
      (IsLocalPageOrigin(*origin) ? local_origin : foreign_origin) = true;
    }
  }
  if (!complete || !key || !local_origin || foreign_origin) return std::nullopt;
  return key;
}

std::uint16_t SwapByteOrder(const unsigned char (&bytes)[2]) {
  // The first byte is the high one: 0x01, 0x2C gives 256 + 44 = 300.
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

std::uint64_t SwapByteOrder(const unsigned char (&bytes)[8]) {
  std::uint64_t value = 0;
  for (unsigned char byte : bytes) value = (value << 8) | byte;
  return value;
}

std::optional<std::string> ReadWebSocketFrame(PeerReader& reader) {
  unsigned char head[2];
  if (!reader.ReadExact(head, sizeof head)) return std::nullopt;
  const int opcode = head[0] & 0x0F;
  const bool masked = (head[1] & 0x80) != 0;
  // Clients must mask; the page only sends text.
  if (!masked || opcode != kTextOpcode) return std::nullopt;
  // Values up to 125 are the length itself; 126 and 127 announce a 16-bit or 64-bit length after
  // it. A payload of 300 bytes arrives as 126, 0x01, 0x2C.
  std::uint64_t length = head[1] & 0x7F;
  if (length == 126) {
    unsigned char ext[2];
    if (!reader.ReadExact(ext, sizeof ext)) return std::nullopt;
    length = SwapByteOrder(ext);
  } else if (length == 127) {
    unsigned char ext[8];
    if (!reader.ReadExact(ext, sizeof ext)) return std::nullopt;
    length = SwapByteOrder(ext);
  }
  // Compared while still 64 bits wide, before the cast to size_t and the allocation, so a huge
  // announced length costs no memory.
  if (length > kMaxPayload) return std::nullopt;
  unsigned char key[4];
  if (!reader.ReadExact(key, sizeof key)) return std::nullopt;
  std::string payload(static_cast<std::size_t>(length), '\0');
  if (length > 0 && !reader.ReadExact(payload.data(), payload.size())) return std::nullopt;
  // XOR undoes itself: 'z' (0x7A) under the key byte 0x11 arrives as 0x6B, and 0x6B ^ 0x11 is 0x7A
  // again. The four key bytes repeat along the payload.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] ^= static_cast<char>(key[i % 4]);
  // Must follow the unmasking, since a masked byte can be zero where the text has none. Without a
  // NUL in the text the length stays the same.
  payload.resize(std::strlen(payload.c_str()));
  return payload;
}

}  // namespace VQ::MapLink
