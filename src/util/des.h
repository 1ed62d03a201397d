#pragma once
// DES (FIPS 46) block cipher, used in ECB mode by the project-file cipher. This is file-format
// compatibility, not protection (see util/keys.h). Pure functions; any thread.
#include <array>
#include <cstdint>

namespace VQ::Util {

enum DesMode { kDesEncipher = 0, kDesDecipher = 1 };

// Round keys of one call, in the order the rounds use them.
struct DesContext {
  std::array<std::uint64_t, 16> roundKeys{};  // 48 bits each
};

// The FIPS 46 key schedule for an 8-byte key (the low bit of each byte takes no part).
void DesKeySchedule(DesContext& ctx, const unsigned char key[8], int mode);
// Enciphers or deciphers (as the context was made) one 8-byte block in place; the first byte
// holds the most significant bits.
void DesBlock(const DesContext& ctx, unsigned char block[8]);

namespace DesDetail {

// The FIPS 46 tables: 1-based bit positions, bit 1 the most significant.
extern const unsigned char kIp[64];
extern const unsigned char kE[48];
extern const unsigned char kP[32];
extern const unsigned char kPc1[56];
extern const unsigned char kPc2[48];
extern const unsigned char kRotations[16];
extern const unsigned char kSbox[8][4][16];  // [box][row][column]

// Precomputed forms of the tables for one S-box output order.
struct Engine {
  std::uint64_t ip[8][256];
  std::uint64_t fp[8][256];
  std::uint64_t e[4][256];
  std::uint32_t sp[8][64];
};

// Standard DES; and the variant whose S-box results enter P lowest bit first.
const Engine& StandardEngine();
const Engine& ReversedNibbleEngine();

// 16 rounds with the keys in the given order (48-bit keys, bit 1 the most significant).
std::uint64_t Crypt(const Engine& engine, const std::uint64_t* keys, std::uint64_t block);

// Round keys from the two 28-bit key halves (rotations, then permuted choice 2).
void RoundKeysFromHalves(std::uint32_t c, std::uint32_t d, std::uint64_t keys[16]);

}  // namespace DesDetail
}  // namespace VQ::Util
