#pragma once
// A strip TIFF writer that compresses its strips side by side: the rows are fetched strip by
// strip on the calling thread (cached images take one thread at a time), each strip is
// compressed on an OpenMP worker (LZW by our own coder, which writes the TIFF library's bytes;
// the others by the library's codecs), and the compressed strips are written in order as they
// are ready. The file equals one written strip by strip by the library.
//
// Compressions: "NONE" and "" uncompressed, "LZW", "DEFLATE", "PACKBITS". Any other text is
// refused (TiffCompressionRefused) before the file is touched. Files whose samples exceed
// 3.5 GiB are written as BigTIFF.
//
// Threads: the calling thread, with OpenMP workers inside.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace velquin {

class TiffCompressionRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TiffLayout {
  int width = 0;
  int height = 0;
  int samples = 3;  // 3 RGB, 4 RGB with unassociated alpha
  int bits = 8;     // 8 or 16 per sample
  std::string compression;
  float resolution = 0;  // pixels per inch, both directions; 0 writes none
};

// Fills `rows` rows from row `y0` on, samples interleaved, native byte order.
using TiffRowSource = std::function<void(int y0, int rows, void* buffer)>;

// True when the writer takes `compression`.
bool TiffCompressionKnown(const std::string& compression);

// Writes the whole image to `path` (created or truncated). Failures throw std::runtime_error
// with the TIFF library's text; the refusal of the compression TiffCompressionRefused.
void WriteStripTiff(const std::string& path, const TiffLayout& layout, const TiffRowSource& source);

}  // namespace velquin
