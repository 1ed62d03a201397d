#pragma once
// The format constants of the scrambled viewer configuration: the block permutation and XOR
// mask of the Flash configuration (and of scene file heads) and the text permutation of the
// HTML5 configuration. They are part of the file format the published viewers read, not
// secrets. This header is their only source: the build generates the viewer's JavaScript
// constants from it, so the two sides never differ.
namespace ConfigScrambleTables {

inline constexpr int kBlockSize = 26;

// Output byte i + k of a block is input byte i + kBlockPermutation[k].
inline constexpr unsigned char kBlockPermutation[kBlockSize] = {
    15, 10, 9, 8, 14, 16, 20, 24, 1, 7, 4, 12, 17, 19, 6, 3, 2, 18, 13, 21, 11, 0, 25, 22, 5, 23};

// Byte j is XORed with kXorMask[j mod 26].
inline constexpr unsigned char kXorMask[kBlockSize] = {
    148, 137, 191, 83, 237, 201, 98, 253, 171, 34, 1, 1, 128,
    52, 98, 27, 154, 20, 164, 159, 82, 229, 66, 218, 131, 182};

// Output code unit i + k of a block is input unit i + kTextPermutation[k].
inline constexpr unsigned char kTextPermutation[kBlockSize] = {
    17, 4, 7, 19, 10, 18, 0, 5, 12, 14, 20, 16, 25, 3, 24, 23, 11, 2, 6, 21, 1, 8, 9, 15, 13, 22};

constexpr bool IsPermutation(const unsigned char (&p)[kBlockSize]) {
  bool seen[kBlockSize] = {};
  for (unsigned char v : p) {
    if (v >= kBlockSize || seen[v]) return false;
    seen[v] = true;
  }
  return true;
}
static_assert(IsPermutation(kBlockPermutation), "the block permutation must permute 0..25");
static_assert(IsPermutation(kTextPermutation), "the text permutation must permute 0..25");

}  // namespace ConfigScrambleTables
