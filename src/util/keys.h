#pragma once
// Default values of the built-in file keys. They exist only so that project files, the
// application's own scrambled images and its enciphered kernel files stay readable across
// versions: anyone holding the program can read such files, so they protect nothing and must
// never carry a secret. The settings object takes them over with these values as defaults.
// Never write a key to a log.
#include <cstdint>

namespace VQ::Util::Keys {

// Key text of the project-file cipher (six ASCII letters).
inline constexpr char kProjectCipherKey[] = "RqKvTn";

// The two 28-bit halves of the image-row scrambler key (bit 27 is the first bit of a half).
inline constexpr std::uint32_t kScrambleKeyC = 0x5A3C96E;
inline constexpr std::uint32_t kScrambleKeyD = 0x1D7B4C2;

// The 16-byte file key of the enciphered OpenCL kernel files, and the fill byte that completes
// a file's 24-byte body key.
inline constexpr unsigned char kKernelFileKey[16] = {0x3B, 0xA7, 0x19, 0xE4, 0x5C, 0x82, 0x6F, 0xD0,
                                                     0x27, 0x9E, 0x41, 0xB5, 0x0D, 0x73, 0xC8, 0x6A};
inline constexpr unsigned char kKernelBodyKeyFill = 0x5D;

// The two bytes, high byte first, that the earlier form of the sharing login file was combined
// with (read only, to move such a file to the stored form).
inline constexpr std::uint32_t kUploadLegacyKey = 0x5AC3;

}  // namespace VQ::Util::Keys
