#include "util/des.h"

namespace VQ::Util {
namespace DesDetail {

const unsigned char kIp[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

const unsigned char kE[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

const unsigned char kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                              2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

const unsigned char kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

const unsigned char kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                                23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                                41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                                44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

const unsigned char kRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

const unsigned char kSbox[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

namespace {

// Output bit k (1-based, most significant first) is input bit table[k-1] of an inBits word.
std::uint64_t Permute(std::uint64_t in, int inBits, const unsigned char* table, int outBits) {
  std::uint64_t out = 0;
  for (int k = 0; k < outBits; ++k) out = (out << 1) | ((in >> (inBits - table[k])) & 1u);
  return out;
}

std::uint32_t Reverse4(std::uint32_t v) {
  return ((v & 1u) << 3) | ((v & 2u) << 1) | ((v & 4u) >> 1) | ((v & 8u) >> 3);
}

Engine Build(bool reversedNibbles) {
  Engine eng{};
  unsigned char fpTable[64];
  for (int k = 0; k < 64; ++k) fpTable[kIp[k] - 1] = static_cast<unsigned char>(k + 1);
  for (int b = 0; b < 8; ++b) {
    for (int v = 0; v < 256; ++v) {
      const std::uint64_t in = static_cast<std::uint64_t>(v) << (56 - 8 * b);
      eng.ip[b][v] = Permute(in, 64, kIp, 64);
      eng.fp[b][v] = Permute(in, 64, fpTable, 64);
    }
  }
  for (int b = 0; b < 4; ++b) {
    for (int v = 0; v < 256; ++v) {
      eng.e[b][v] = Permute(static_cast<std::uint64_t>(v) << (24 - 8 * b), 32, kE, 48);
    }
  }
  for (int box = 0; box < 8; ++box) {
    for (int x = 0; x < 64; ++x) {
      const int row = ((x >> 4) & 2) | (x & 1);
      const int col = (x >> 1) & 15;
      std::uint32_t s = kSbox[box][row][col];
      if (reversedNibbles) s = Reverse4(s);
      const std::uint64_t placed = static_cast<std::uint64_t>(s) << (28 - 4 * box);
      eng.sp[box][x] = static_cast<std::uint32_t>(Permute(placed, 32, kP, 32));
    }
  }
  return eng;
}

std::uint64_t Apply(const std::uint64_t (&table)[8][256], std::uint64_t v) {
  std::uint64_t out = 0;
  for (int b = 0; b < 8; ++b) out |= table[b][(v >> (56 - 8 * b)) & 0xFF];
  return out;
}

std::uint32_t Feistel(const Engine& eng, std::uint32_t r, std::uint64_t key) {
  const std::uint64_t x = (eng.e[0][r >> 24] | eng.e[1][(r >> 16) & 0xFF] |
                           eng.e[2][(r >> 8) & 0xFF] | eng.e[3][r & 0xFF]) ^
                          key;
  std::uint32_t out = 0;
  for (int box = 0; box < 8; ++box) out |= eng.sp[box][(x >> (42 - 6 * box)) & 63];
  return out;
}

std::uint32_t Rotate28(std::uint32_t v, int n) {
  return ((v << n) | (v >> (28 - n))) & 0x0FFFFFFFu;
}

}  // namespace

const Engine& StandardEngine() {
  static const Engine* eng = new Engine(Build(false));
  return *eng;
}

const Engine& ReversedNibbleEngine() {
  static const Engine* eng = new Engine(Build(true));
  return *eng;
}

std::uint64_t Crypt(const Engine& eng, const std::uint64_t* keys, std::uint64_t block) {
  const std::uint64_t in = Apply(eng.ip, block);
  std::uint32_t l = static_cast<std::uint32_t>(in >> 32);
  std::uint32_t r = static_cast<std::uint32_t>(in);
  for (int round = 0; round < 16; ++round) {
    const std::uint32_t next = l ^ Feistel(eng, r, keys[round]);
    l = r;
    r = next;
  }
  return Apply(eng.fp, (static_cast<std::uint64_t>(r) << 32) | l);
}

void RoundKeysFromHalves(std::uint32_t c, std::uint32_t d, std::uint64_t keys[16]) {
  c &= 0x0FFFFFFFu;
  d &= 0x0FFFFFFFu;
  for (int round = 0; round < 16; ++round) {
    c = Rotate28(c, kRotations[round]);
    d = Rotate28(d, kRotations[round]);
    keys[round] = Permute((static_cast<std::uint64_t>(c) << 28) | d, 56, kPc2, 48);
  }
}

}  // namespace DesDetail

void DesKeySchedule(DesContext& ctx, const unsigned char key[8], int mode) {
  std::uint64_t k = 0;
  for (int i = 0; i < 8; ++i) k = (k << 8) | key[i];
  const std::uint64_t cd = DesDetail::Permute(k, 64, DesDetail::kPc1, 56);
  std::uint64_t keys[16];
  DesDetail::RoundKeysFromHalves(static_cast<std::uint32_t>(cd >> 28),
                                 static_cast<std::uint32_t>(cd & 0x0FFFFFFFu), keys);
  for (int i = 0; i < 16; ++i) ctx.roundKeys[i] = keys[mode == kDesDecipher ? 15 - i : i];
}

void DesBlock(const DesContext& ctx, unsigned char block[8]) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | block[i];
  v = DesDetail::Crypt(DesDetail::StandardEngine(), ctx.roundKeys.data(), v);
  for (int i = 7; i >= 0; --i) {
    block[i] = static_cast<unsigned char>(v);
    v >>= 8;
  }
}

}  // namespace VQ::Util
