#pragma once
// The TIFF LZW coding of one strip, written here instead of through the TIFF library's codec:
// the same bytes as the library's encoder (codes of 9 to 12 bits, most significant bit first,
// the clear code when the table fills or the ratio of input to output stops growing, checked
// every 10000 bytes), found through a smaller table that stays in the processor's cache.
//
// Threads: any; calls share nothing.
#include <cstddef>
#include <vector>

namespace velquin {

// Replaces `out` with the coded `size` bytes of `data`, ending with the end-of-information code.
void EncodeTiffLzw(const unsigned char* data, std::size_t size, std::vector<char>& out);

}  // namespace velquin
