#pragma once
// SHA-1 (FIPS 180-1), for the WebSocket opening handshake and for cache keys (telling a stale
// cached kernel binary from a current one). It proves nothing about a peer or a file's origin
// and must not be used for passwords or integrity. One context per thread.
#include <cstdint>

namespace VQ::Util {

struct Sha1Context {
  std::uint32_t count = 0;      // bytes hashed, low word
  std::uint32_t countHigh = 0;  // bytes hashed, high word
  std::uint32_t state[5] = {};
  unsigned char buffer[64] = {};

  void Init();
  // Hashes `length` bytes; a length of 0 or less does nothing.
  void Update(const void* data, int length);
  // Pads, and writes the 20-byte digest (the state words big-endian).
  void Final(unsigned char digest[20]);
};

}  // namespace VQ::Util
