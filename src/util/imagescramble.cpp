/*
 * Enciphers or restores chosen stretches of a byte run with a DES variant. ScrambleKeySchedule
 * prepares the round keys, ScrambleStridedRun gathers spaced samples into a dense buffer, and
 * ScrambleChannelRun feeds the chosen parts to ScrambleBlock. Count and size class alone decide
 * which bytes are changed, so unscrambling needs the same values as scrambling did.
 */
#include "util/imagescramble.h"

#include <vector>

#include "util/des.h"

namespace VQ::Util {
namespace {

unsigned char ReverseBits(unsigned char b) {
  b = static_cast<unsigned char>(((b & 0xF0) >> 4) | ((b & 0x0F) << 4));
  b = static_cast<unsigned char>(((b & 0xCC) >> 2) | ((b & 0x33) << 2));
  b = static_cast<unsigned char>(((b & 0xAA) >> 1) | ((b & 0x55) << 1));
  return b;
}

// Classes 1 to 8 give 1, 1, 2, 2, 3, 3, 4, 4.
int Factor(int sizeClass) { return (sizeClass + 1) / 2; }

}  // namespace

int ScrambleSizeClass(std::uint64_t pixels) {
  for (std::uint64_t k = 1; k <= 7; ++k) {
    // For 1920 x 1080, 2073600 is not below 524288 but is below 2097152, so the class is 2.
    if (pixels < 524288u * k * k) return static_cast<int>(k);
  }
  return 8;
}

void ScrambleKeySchedule(const ScrambleKey& key, ScrambleRoundKeys& out) {
  DesDetail::RoundKeysFromHalves(key.c, key.d, out.keys);
}

void ScrambleBlock(const unsigned char in[8], unsigned char out[8], const ScrambleRoundKeys& keys,
                   int mode) {
  // The block's bits are taken least significant first in each byte: bit 0 of byte 0 is the
  // first bit, which the engine holds as its most significant.
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | ReverseBits(in[i]);
  std::uint64_t ordered[16];
  for (int i = 0; i < 16; ++i) ordered[i] = keys.keys[mode == kScramble ? i : 15 - i];
  v = DesDetail::Crypt(DesDetail::ReversedNibbleEngine(), ordered, v);
  // The last byte sits lowest in v, hence the backward loop. The input has been read completely by
  // now, so in and out may be the same block.
  for (int i = 7; i >= 0; --i) {
    out[i] = ReverseBits(static_cast<unsigned char>(v));
    v >>= 8;
  }
}

int ScrambleChannelRun(const unsigned char* in, int count, unsigned char* out, int outLength,
                       const ScrambleRoundKeys& keys, int mode, int sizeClass) {
  if (count < 0 || outLength != count || sizeClass < 1 || sizeClass > 8) return -1;
  if (count > 0 && (!in || !out)) return -1;
  const int f = Factor(sizeClass);
  const int stretch = 32 * f;
  const int period = 32 * f * f;
  int i = 0;
  while (i < count) {
    // Class 3 gives f = 2: bytes 0 to 63 are enciphered, 64 to 127 copied, and 128 starts the next
    // period. The period is a multiple of the stretch, so i never jumps over a period start.
    if (i % period == 0 && i + stretch <= count) {
      for (int b = 0; b < stretch; b += 8) ScrambleBlock(in + i + b, out + i + b, keys, mode);
      i += stretch;
    } else {
      out[i] = in[i];
      ++i;
    }
  }
  return count;
}

int ScrambleStridedRun(unsigned char* samples, int count, int stride,
                       const ScrambleRoundKeys& keys, int mode, int sizeClass) {
  if (count < 0 || stride < 1) return -1;
  if (count > 0 && !samples) return -1;
  std::vector<unsigned char> gathered(static_cast<std::size_t>(count));
  std::vector<unsigned char> result(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) gathered[i] = samples[static_cast<std::size_t>(i) * stride];
  const int r = ScrambleChannelRun(gathered.data(), count, result.data(), count, keys, mode,
                                   sizeClass);
  // The samples are written only after success, so a refused run leaves them unchanged.
  if (r < 0) return r;
  for (int i = 0; i < count; ++i) samples[static_cast<std::size_t>(i) * stride] = result[i];
  return r;
}

}  // namespace VQ::Util
