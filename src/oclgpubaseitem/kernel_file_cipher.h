#pragma once
// The enciphered kernel files of the "gpu" folder. A file of S bytes (a multiple of 16):
//   - S = 16: one block under the file key holding a text of 0 to 15 bytes;
//   - otherwise a trailer (the last 32 bytes) holding the text's first n bytes (16 <= n <= 31)
//     under the file key, and, when S > 32, before it the rest of the text under a 24-byte body
//     key: the text's first 16 bytes and 8 fill bytes (util/keys.h).
// Every enciphered part ends in a block whose last byte counts the pad bytes (1 to 16) that
// close it. Blocks are enciphered one by one with the AES steps (S-box, round keys, GF(2^8)
// column mixing) in an arrangement of this program's own, so standard AES tools cannot read
// the files. This keeps the shipped kernels from being read at a glance; it protects nothing.
//
// Threads: any; a cipher object belongs to one thread.
#include <cstddef>
#include <cstdint>
#include <vector>

// Results of the decipher calls.
enum KernelFileStatus : int {
  kKernelFileOk = 0,
  kKernelFileNullArgument = 3,
  kKernelFileBadLength = 4,  // length 0, not a multiple of 16, or a pad count above 16
  kKernelFileNoRoom = 5,     // the text does not fit the output capacity
  kKernelFileCannotOpen = 6,
  kKernelFileNoMemory = 7,
};

class KernelFileCipher {
 public:
  // Expands a key of 128, 192 or 256 bits; false for another size.
  bool SetKey(const unsigned char* key, int keyBits);

  // Deciphers whole blocks and drops the pad bytes of the last one. On entry *length is the
  // output capacity, on success the bytes produced; nothing is written when the text would not
  // fit.
  int DecryptBuffer(const unsigned char* in, std::size_t inLength, unsigned char* out,
                    std::size_t* length);
  // Pads `length` bytes to whole blocks (1 to 16 pad bytes, each the pad count) and enciphers
  // them, appending to `out`.
  void EncryptBuffer(const unsigned char* in, std::size_t length, std::vector<unsigned char>& out);

  // One block in place, in `block`.
  void DecryptBlock();
  void EncryptBlock();

  unsigned char block[16] = {};

 private:
  void AddRoundKey(int round);
  std::uint32_t words_[60] = {};
  int keyBits_ = 0;
  int rounds_ = 0;
};

// Deciphers the file at `path` into `out`. On entry *length is the capacity of `out`, on
// success the text's length. Prints "open file <path> failed." when the file cannot be opened.
int DecipherKernelFile(unsigned char* out, std::size_t* length, const char* path,
                       const unsigned char fileKey[16]);

// The file content that DecipherKernelFile turns back into these `length` bytes.
std::vector<unsigned char> EncipherKernelText(const unsigned char* text, std::size_t length,
                                              const unsigned char fileKey[16]);
