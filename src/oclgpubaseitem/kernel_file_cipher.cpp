/*
 * Turns kernel text into enciphered files and back with an AES-like block cipher that works on one
 * 16-byte member, block. SetKey must run first: it fills the round keys and the round count that
 * EncryptBlock and DecryptBlock read. The buffer methods feed blocks through that member one at a
 * time and handle the padding. The two free functions set the file layout: they use the file key
 * for the last part and, for longer texts, switch the same cipher object to a key made from the
 * start of the text.
 */
#include "oclgpubaseitem/kernel_file_cipher.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "util/keys.h"

namespace {

// State byte (row r, column c) is block[4 r + c]. Round-key word 4 k + c carries column c of
// round key k, its byte r (bits 8 r) meeting row r. Enciphering turns row r right by r places.

std::uint8_t Xtime(std::uint8_t a) {
  // Multiplies by x in GF(2^8). A set top bit would overflow the byte, so it is folded back with
  // 0x1B: 0x57 gives 0xAE, and 0xAE gives 0x47.
  return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
}

// Shift-and-add product in GF(2^8), with XOR as the addition. For 0x57 times 0x13 the set bits 0,
// 1 and 4 select 0x57, 0xAE and 0x07, whose XOR is 0xFE.
std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t p = 0;
  while (b) {
    if (b & 1) p ^= a;
    a = Xtime(a);
    b >>= 1;
  }
  return p;
}

struct SBoxes {
  std::uint8_t forward[256];
  std::uint8_t inverse[256];
  SBoxes() {
    for (int x = 0; x < 256; ++x) {
      std::uint8_t inv = 0;
      // Searches for the multiplicative inverse by trial. Zero has none, so the x test skips the
      // loop and leaves inv at 0, which makes forward[0] equal 0x63.
      for (int y = 1; y < 256 && x; ++y) {
        if (Mul(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) == 1) {
          inv = static_cast<std::uint8_t>(y);
          break;
        }
      }
      std::uint8_t s = inv;
      // XORs in the inverse rotated left by 1 to 4 bits. For x = 1 the inverse is 1, the XOR gives
      // 0x1F, and the constant below turns it into 0x7C.
      for (int k = 1; k <= 4; ++k) s ^= static_cast<std::uint8_t>((inv << k) | (inv >> (8 - k)));
      s ^= 0x63;
      forward[x] = s;
      inverse[s] = static_cast<std::uint8_t>(x);
    }
  }
};

const SBoxes& Boxes() {
  // Built on the first call and shared afterwards; C++ makes this initialisation happen once even
  // when several threads arrive together.
  static const SBoxes boxes;
  return boxes;
}

std::uint32_t SubWord(std::uint32_t w) {
  const auto& s = Boxes().forward;
  return std::uint32_t(s[w & 0xFF]) | std::uint32_t(s[(w >> 8) & 0xFF]) << 8 |
         std::uint32_t(s[(w >> 16) & 0xFF]) << 16 | std::uint32_t(s[w >> 24]) << 24;
}

void ShiftRows(unsigned char* s, bool right) {
  for (int r = 1; r < 4; ++r) {
    unsigned char row[4];
    // Adding 4 keeps the index non-negative before the mask. Turning row 1 right, column 0 takes c
    // - r + 4 = 3, the old last column. The row is gathered in a copy because writing in place
    // would overwrite bytes still to be read.
    for (int c = 0; c < 4; ++c) row[c] = s[4 * r + ((right ? c - r + 4 : c + r) & 3)];
    std::memcpy(s + 4 * r, row, 4);
  }
}

// Multiplies each column by a matrix whose first row is m and whose further rows are m turned
// right by one more place. With kMix, row 1 is therefore 1, 2, 3, 1.
void MixColumns(unsigned char* s, const std::uint8_t (&m)[4]) {
  for (int c = 0; c < 4; ++c) {
    const std::uint8_t col[4] = {s[c], s[4 + c], s[8 + c], s[12 + c]};
    for (int r = 0; r < 4; ++r) {
      std::uint8_t v = 0;
      for (int k = 0; k < 4; ++k) v ^= Mul(col[k], m[(k - r + 4) & 3]);
      s[4 * r + c] = v;
    }
  }
}

constexpr std::uint8_t kMix[4] = {2, 3, 1, 1};
// First row of the inverse of the kMix matrix, so the two must change together. The top left entry
// of their product is 14*2 ^ 11 ^ 13 ^ 9*3 = 28 ^ 11 ^ 13 ^ 27 = 1.
constexpr std::uint8_t kInvMix[4] = {14, 11, 13, 9};

}  // namespace

bool KernelFileCipher::SetKey(const unsigned char* key, int keyBits) {
  // A refused size returns before anything is written, so an earlier key stays in force.
  if (keyBits != 128 && keyBits != 192 && keyBits != 256) return false;
  const int nk = keyBits / 32;
  keyBits_ = keyBits;
  rounds_ = nk + 6;
  // One four-word round key per round plus one for the start: 44, 52 or 60 words for 4, 6 or 8 key
  // words. The largest case exactly fills words_.
  const int total = 4 * (rounds_ + 1);
  for (int i = 0; i < nk; ++i) {
    words_[i] = std::uint32_t(key[4 * i]) | std::uint32_t(key[4 * i + 1]) << 8 |
                std::uint32_t(key[4 * i + 2]) << 16 | std::uint32_t(key[4 * i + 3]) << 24;
  }
  std::uint8_t rcon = 1;
  for (int i = nk; i < total; ++i) {
    std::uint32_t t = words_[i - 1];
    if (i % nk == 0) {
      // Words hold their first byte in the low bits, so this rotation moves byte 0 to the end and
      // the round constant meets the first byte.
      t = SubWord((t >> 8) | (t << 24)) ^ rcon;
      rcon = Xtime(rcon);
    } else if (nk == 8 && i % nk == 4) {
      t = SubWord(t);
    }
    words_[i] = words_[i - nk] ^ t;
  }
  return true;
}

void KernelFileCipher::AddRoundKey(int round) {
  for (int c = 0; c < 4; ++c) {
    const std::uint32_t w = words_[4 * round + c];
    for (int r = 0; r < 4; ++r) block[4 * r + c] ^= static_cast<unsigned char>(w >> (8 * r));
  }
}

void KernelFileCipher::DecryptBlock() {
  const auto& inv = Boxes().inverse;
  // Undoes EncryptBlock from its last step backwards. The last enciphering round has no column
  // mixing, so none is undone before the first ShiftRows here; round key 0 was added before any
  // mixing, so round 0 skips it too.
  AddRoundKey(rounds_);
  for (int round = rounds_ - 1; round >= 0; --round) {
    ShiftRows(block, /*right=*/false);
    for (auto& b : block) b = inv[b];
    AddRoundKey(round);
    if (round > 0) MixColumns(block, kInvMix);
  }
}

void KernelFileCipher::EncryptBlock() {
  const auto& fwd = Boxes().forward;
  AddRoundKey(0);
  for (int round = 1; round <= rounds_; ++round) {
    for (auto& b : block) b = fwd[b];
    ShiftRows(block, /*right=*/true);
    if (round < rounds_) MixColumns(block, kMix);
    AddRoundKey(round);
  }
}

int KernelFileCipher::DecryptBuffer(const unsigned char* in, std::size_t inLength,
                                    unsigned char* out, std::size_t* length) {
  if (!in || !out || !length) return kKernelFileNullArgument;
  if (inLength == 0 || inLength % 16 != 0) return kKernelFileBadLength;
  const std::size_t last = inLength - 16;
  // The last block is deciphered first because its pad count fixes the text length, and the
  // capacity must be checked before the first write. For 32 bytes with a pad count of 5, last is
  // 16, tail is 11 and 27 bytes come out.
  std::memcpy(block, in + last, 16);
  DecryptBlock();
  const unsigned pad = block[15];
  if (pad > 16) return kKernelFileBadLength;
  const std::size_t tail = 16 - pad;
  if (last + tail > *length) return kKernelFileNoRoom;
  unsigned char lastPlain[16];
  // The loop below reuses block, so the last plaintext has to be kept aside.
  std::memcpy(lastPlain, block, 16);
  for (std::size_t off = 0; off < last; off += 16) {
    std::memcpy(block, in + off, 16);
    DecryptBlock();
    std::memcpy(out + off, block, 16);
  }
  std::memcpy(out + last, lastPlain, tail);
  *length = last + tail;
  return kKernelFileOk;
}

void KernelFileCipher::EncryptBuffer(const unsigned char* in, std::size_t length,
                                     std::vector<unsigned char>& out) {
  // A length that is already a multiple of 16 gets a whole extra block: 32 gives 16 pad bytes, 20
  // gives 12, and an empty text becomes one block of pad bytes.
  const std::size_t pad = 16 - length % 16;
  for (std::size_t off = 0; off < length + pad; off += 16) {
    for (std::size_t i = 0; i < 16; ++i)
      block[i] = off + i < length ? in[off + i] : static_cast<unsigned char>(pad);
    EncryptBlock();
    out.insert(out.end(), block, block + 16);
  }
}

namespace {

void BodyKey(const unsigned char* text16, unsigned char key[24]) {
  std::memcpy(key, text16, 16);
  std::memset(key + 16, VQ::Util::Keys::kKernelBodyKeyFill, 8);
}

}  // namespace

int DecipherKernelFile(unsigned char* out, std::size_t* length, const char* path,
                       const unsigned char fileKey[16]) {
  if (!out || !length || !path || !fileKey) return kKernelFileNullArgument;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::printf("open file %s failed.\n", path);
    std::fflush(stdout);
    return kKernelFileCannotOpen;
  }
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return kKernelFileCannotOpen;
  }
  const std::size_t s = static_cast<std::size_t>(size);
  std::vector<unsigned char> file;
  try {
    file.resize(s);
  } catch (const std::bad_alloc&) {
    std::fclose(f);
    return kKernelFileNoMemory;
  }
  const bool read = std::fread(file.data(), 1, s, f) == s;
  std::fclose(f);
  // An empty file passes this test, since 0 bytes were asked for and read, and is refused by the
  // length check below.
  if (!read) return kKernelFileCannotOpen;
  if (s == 0 || s % 16 != 0) return kKernelFileBadLength;

  KernelFileCipher cipher;
  cipher.SetKey(fileKey, 128);
  if (s == 16) return cipher.DecryptBuffer(file.data(), 16, out, length);

  // The trailer never writes past the caller's capacity, even when that is below 32 bytes.
  std::size_t n = std::min<std::size_t>(32, *length);
  // The trailer comes first although it ends the file: its text opens the output and supplies the
  // body key. If the body fails later, out already holds this text while *length is still the
  // capacity.
  if (const int r = cipher.DecryptBuffer(file.data() + s - 32, 32, out, &n)) return r;
  if (s == 32) {
    *length = n;
    return kKernelFileOk;
  }
  if (n < 16) return kKernelFileBadLength;  // no body key in the trailer
  unsigned char bodyKey[24];
  BodyKey(out, bodyKey);
  cipher.SetKey(bodyKey, 192);
  // The body gets the room left after the trailer text. For an 80-byte file made from 60 bytes of
  // text, n is 16 and the 48 body bytes yield m = 44.
  std::size_t m = *length - n;
  if (const int r = cipher.DecryptBuffer(file.data(), s - 32, out + n, &m)) return r;
  *length = n + m;
  return kKernelFileOk;
}

std::vector<unsigned char> EncipherKernelText(const unsigned char* text, std::size_t length,
                                              const unsigned char fileKey[16]) {
  std::vector<unsigned char> out;
  KernelFileCipher cipher;
  if (length < 16) {
    cipher.SetKey(fileKey, 128);
    cipher.EncryptBuffer(text, length, out);
    return out;
  }
  // Texts of 16 to 31 bytes go whole into the trailer; longer ones put 16 bytes there.
  const std::size_t head = length < 32 ? length : 16;
  if (head < length) {
    unsigned char bodyKey[24];
    BodyKey(text, bodyKey);
    cipher.SetKey(bodyKey, 192);
    // The body is appended before the trailer, giving the order DecipherKernelFile expects. The
    // key switch after it matters, as the trailer must be readable with the file key alone.
    cipher.EncryptBuffer(text + head, length - head, out);
  }
  cipher.SetKey(fileKey, 128);
  unsigned char trailer[32];
  // Between 1 and 16, since head is 16 to 31. A 20-byte text leaves 12 pad bytes; a 60-byte text
  // puts 16 here, so the second trailer block is all padding.
  const std::size_t pad = 32 - head;
  std::memcpy(trailer, text, head);
  std::memset(trailer + head, static_cast<int>(pad), pad);
  for (int b = 0; b < 2; ++b) {
    std::memcpy(cipher.block, trailer + 16 * b, 16);
    cipher.EncryptBlock();
    out.insert(out.end(), cipher.block, cipher.block + 16);
  }
  return out;
}
