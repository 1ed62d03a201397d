#pragma once
// Default values of the built-in file keys. They exist only so that project files and the
// application's own scrambled images stay readable across versions: anyone holding the program
// can read such files, so they protect nothing and must never carry a secret. The settings
// object takes them over with these values as defaults. Never write a key to a log.
#include <cstdint>

namespace VQ::Util::Keys {

// Key text of the project-file cipher (six ASCII letters).
inline constexpr char kProjectCipherKey[] = "RqKvTn";

// The two 28-bit halves of the image-row scrambler key (bit 27 is the first bit of a half).
inline constexpr std::uint32_t kScrambleKeyC = 0x5A3C96E;
inline constexpr std::uint32_t kScrambleKeyD = 0x1D7B4C2;

}  // namespace VQ::Util::Keys
