/*
 * Computes a SHA-1 digest of data that may arrive in pieces. Init comes first, then the Update
 * calls, then Final, which pads through Update and so alters the context; another message needs
 * Init again. Between calls, buffer holds the bytes of an unfinished block, and count modulo 64
 * tells how many there are.
 */
#include "util/sha1.h"

#include <cstring>

namespace VQ::Util {
namespace {

// n must lie in 1 to 31, since a shift by 32 bits is undefined.
std::uint32_t Rol(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void Transform(std::uint32_t state[5], const unsigned char block[64]) {
  std::uint32_t w[80];
  for (int t = 0; t < 16; ++t) {
    w[t] = (std::uint32_t(block[4 * t]) << 24) | (std::uint32_t(block[4 * t + 1]) << 16) |
           (std::uint32_t(block[4 * t + 2]) << 8) | std::uint32_t(block[4 * t + 3]);
  }
  for (int t = 16; t < 80; ++t) w[t] = Rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  // The round function f is computed from b, c and d at the call, before the step shifts the five
  // words along.
  const auto step = [&](std::uint32_t f, std::uint32_t k, std::uint32_t wt) {
    const std::uint32_t temp = Rol(a, 5) + f + e + k + wt;
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = temp;
  };
  for (int t = 0; t < 20; ++t) step((b & c) | (~b & d), 0x5A827999, w[t]);
  for (int t = 20; t < 40; ++t) step(b ^ c ^ d, 0x6ED9EBA1, w[t]);
  for (int t = 40; t < 60; ++t) step((b & c) | (b & d) | (c & d), 0x8F1BBCDC, w[t]);
  for (int t = 60; t < 80; ++t) step(b ^ c ^ d, 0xCA62C1D6, w[t]);
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

void Sha1Context::Init() {
  count = 0;
  countHigh = 0;
  state[0] = 0x67452301;
  state[1] = 0xEFCDAB89;
  state[2] = 0x98BADCFE;
  state[3] = 0x10325476;
  state[4] = 0xC3D2E1F0;
}

void Sha1Context::Update(const void* data, int length) {
  if (length <= 0 || !data) return;
  const auto* in = static_cast<const unsigned char*>(data);
  std::uint32_t n = static_cast<std::uint32_t>(length);
  std::uint32_t used = count & 63;
  const std::uint32_t before = count;
  count += n;
  // A sum smaller than the old count means the low word wrapped, so one is carried.
  if (count < before) ++countHigh;
  if (used > 0) {
    const std::uint32_t fill = 64 - used;
    // With 60 bytes held and 10 arriving, 4 complete the block and the other 6 start the next one.
    if (n < fill) {
      std::memcpy(buffer + used, in, n);
      return;
    }
    std::memcpy(buffer + used, in, fill);
    Transform(state, buffer);
    in += fill;
    n -= fill;
    used = 0;
  }
  while (n >= 64) {
    Transform(state, in);
    in += 64;
    n -= 64;
  }
  if (n > 0) std::memcpy(buffer, in, n);
}

void Sha1Context::Final(unsigned char digest[20]) {
  // The length is taken before padding, because the Update calls below advance count too.
  const std::uint64_t bits = ((std::uint64_t(countHigh) << 32) | count) << 3;
  unsigned char pad[72] = {0x80};
  const std::uint32_t used = count & 63;
  // Padding stops 8 bytes short of a block end: 3 bytes held need 53, while 56 held need 64 and
  // spill into another block. The length field then completes the block, so the last Transform has
  // run when state is read.
  const std::uint32_t padLen = used < 56 ? 56 - used : 120 - used;
  unsigned char length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  Update(pad, static_cast<int>(padLen));
  Update(length, 8);
  for (int i = 0; i < 5; ++i) {
    digest[4 * i] = static_cast<unsigned char>(state[i] >> 24);
    digest[4 * i + 1] = static_cast<unsigned char>(state[i] >> 16);
    digest[4 * i + 2] = static_cast<unsigned char>(state[i] >> 8);
    digest[4 * i + 3] = static_cast<unsigned char>(state[i]);
  }
}

}  // namespace VQ::Util
