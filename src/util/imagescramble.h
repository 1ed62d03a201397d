#pragma once
// Scrambling of images the application keeps for itself (project previews, some job outputs):
// a DES variant applied in place to stretches of some pixel rows. It keeps those files in the
// format every version reads; it protects nothing (util/keys.h). Any thread, one image per
// call.
#include <cstdint>

#include "util/keys.h"

class wxImage;

namespace VQ::Util {

// The 56-bit key as the two 28-bit halves that enter the key rotations.
struct ScrambleKey {
  std::uint32_t c = Keys::kScrambleKeyC;
  std::uint32_t d = Keys::kScrambleKeyD;
};

struct ScrambleRoundKeys {
  std::uint64_t keys[16];  // 48 bits each, in the order of rounds 1 to 16
};

enum ScrambleMode { kUnscramble = 0, kScramble = 1 };

// The size class 1..8 of an image of `pixels` pixels: the smallest k < 8 with
// pixels < 524288 k^2, else 8.
int ScrambleSizeClass(std::uint64_t pixels);

void ScrambleKeySchedule(const ScrambleKey& key, ScrambleRoundKeys& out);

// One 8-byte block: mode kScramble uses the round keys in order 1..16, kUnscramble 16..1.
void ScrambleBlock(const unsigned char in[8], unsigned char out[8], const ScrambleRoundKeys& keys,
                   int mode);

// Copies `count` bytes of `in` to `out`, running the first 32f bytes of every 32f^2 through
// the block cipher (f = size class / 2 rounded up); a tail shorter than 32f stays as it is.
// Returns `count`, or -1 when `outLength` differs from `count` (too short would overflow),
// the size class is outside 1..8 or a pointer is null.
int ScrambleChannelRun(const unsigned char* in, int count, unsigned char* out, int outLength,
                       const ScrambleRoundKeys& keys, int mode, int sizeClass);

// The same on `count` samples spaced `stride` bytes apart, in place; -1 for a negative count
// or a stride below 1.
int ScrambleStridedRun(unsigned char* samples, int count, int stride,
                       const ScrambleRoundKeys& keys, int mode, int sizeClass);

// Scrambles (true) or unscrambles (false) an RGB image, and its alpha plane when it has one,
// in place. False for an invalid image or when a run fails (rows done so far stay done).
// Defined in the vq_util_image library, which links the GUI library's image support.
bool ScrambleImageRows(wxImage& image, bool scramble, const ScrambleKey& key = ScrambleKey());

}  // namespace VQ::Util
