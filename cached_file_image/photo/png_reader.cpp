// PNG photos through libpng, one row at a time; interlaced files are filled pass by pass.
//
// libpng reports errors by calling back and then jumping out of the library (Guarded).
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <png.h>

#include "cached_file_image/photo/photo_reader.h"

namespace vq_photo {
namespace {

// Deflate cannot shrink data more than about 1032:1.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// Ancillary chunks a photo could need are far smaller than this.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
// The byte limit holds for a single chunk, so the number of chunks libpng keeps is bounded as
// well.
constexpr png_uint_32 kMaxCachedChunks = 1000;

// Open must succeed before Decode, which carries on from the libpng state and file position Open
// left. Nothing rewinds either, so a reader decodes once. Copying is barred because libpng holds
// the object's address for OnError and the destructor frees the structs.
class PngReader : public PhotoReader {
 public:
  explicit PngReader(FilePtr file) : file_(std::move(file)) { message_[0] = '\0'; }
  ~PngReader() override {
    // info_ is still null when its creation failed. This body runs before file_ closes, so libpng
    // is gone before the stream it reads from.
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  void Open(std::uint64_t fileSize) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    if (!png_) throw ReadError("out of memory");
    info_ = png_create_info_struct(png_);
    if (!info_) throw ReadError("out of memory");
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    // Both limits precede png_read_info, which reads the chunks they apply to.
    const bool read = Guarded(png_jmpbuf(png_), [&] {
      png_set_chunk_malloc_max(png_, kMaxChunkBytes);
      png_set_chunk_cache_max(png_, kMaxCachedChunks);
      png_init_io(png_, file_.get());
      png_read_info(png_, info_);
      png_get_IHDR(png_, info_, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    });
    if (!read) throw ReadError(message_);
    colour_ = colour;
    depth_ = depth;
    // Samples per pixel as stored, for the size estimate below. A palette file stores one index
    // per pixel but is reported with 3 bands, as Decode expands it.
    int channels = 3;
    switch (colour) {
      case PNG_COLOR_TYPE_GRAY: channels = 1; break;
      case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
      case PNG_COLOR_TYPE_RGB: channels = 3; break;
      case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
      case PNG_COLOR_TYPE_PALETTE: channels = 1; break;
      default: throw ReadError("unsupported PNG colour type");
    }
    header_.format = PhotoFormat::kPng;
    header_.width = static_cast<int>(w);
    header_.height = static_cast<int>(h);
    header_.bands = colour == PNG_COLOR_TYPE_PALETTE ? 3 : channels;
    header_.bitsPerSample = depth == 16 ? 16 : 8;
    // Packed bits rounded up to whole bytes; each row adds one filter byte. An 8000 x 6000 RGB
    // file of depth 8 has 24000 bytes a row and 144006000 in all, so under 139540 bytes it is
    // refused before any pixel buffer exists.
    const std::uint64_t rowBytes =
        (static_cast<std::uint64_t>(w) * static_cast<unsigned>(channels * depth) + 7) / 8;
    const std::uint64_t raw = static_cast<std::uint64_t>(h) * (rowBytes + 1);
    if (fileSize < raw / kMaxDeflateRatio) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "the file holds %llu bytes, too few for a %u x %u picture (truncated or "
                    "damaged)",
                    static_cast<unsigned long long>(fileSize), w, h);
      throw ReadError(text);
    }
  }

  void Decode(PixelSink& sink) override {
    const int w = header_.width, h = header_.height;
    const bool deep = depth_ == 16;
    const std::size_t n = static_cast<std::size_t>(w) * 3;
    std::vector<png_byte> row(n * (deep ? 2 : 1));
    std::vector<std::uint16_t> wide(n);
    int passes = 1;
    // Whatever the colour type, these transforms leave three samples per pixel. They must all be
    // requested before png_read_update_info, which fixes the row layout.
    const bool ready = Guarded(png_jmpbuf(png_), [&] {
      if (colour_ == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
      if (colour_ == PNG_COLOR_TYPE_GRAY || colour_ == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (depth_ < 8) png_set_expand_gray_1_2_4_to_8(png_);
        png_set_gray_to_rgb(png_);
      }
      // Expanding a palette turns its transparency into an alpha channel, which goes too.
      if ((colour_ & PNG_COLOR_MASK_ALPHA) || png_get_valid(png_, info_, PNG_INFO_tRNS))
        png_set_strip_alpha(png_);
      passes = png_set_interlace_handling(png_);
      png_read_update_info(png_, info_);
    });
    if (!ready) throw ReadError(message_);
    // png_read_row writes a full row without knowing the buffer's size, so the two must agree: 100
    // pixels take 300 bytes, or 600 at depth 16.
    if (png_get_rowbytes(png_, info_) != row.size()) throw ReadError("unsupported PNG layout");
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = 0; y < h; ++y) {
        const bool inPass = passes == 1 || (PNG_ROW_IN_INTERLACE_PASS(y, pass) &&
                                            PNG_PASS_COLS(static_cast<png_uint_32>(w), pass) > 0);
        // Later passes add pixels to the row the earlier ones began.
        if (inPass && pass > 0) {
          sink.Get(0, y, w, wide.data());
          Pack(wide.data(), row.data(), n, deep);
        }
        // Called even for rows outside the pass, since libpng counts rows by these calls. Inside a
        // later pass it writes only that pass's pixels, hence the refill from the sink above. Each
        // call is guarded anew because the previous jump target's frame has ended.
        if (!Guarded(png_jmpbuf(png_), [&] { png_read_row(png_, row.data(), nullptr); }))
          throw ReadError(message_);
        if (!inPass) continue;
        Unpack(row.data(), wide.data(), n, deep);
        sink.Put(0, y, w, wide.data());
      }
    }
  }

 private:
  // libpng requires that an error handler never returns. The text is kept in message_ because the
  // exception is thrown only after Guarded has reported the jump.
  static void OnError(png_structp png, png_const_charp text) {
    auto* self = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(self->message_, sizeof self->message_, "damaged PNG data (%s)", text);
    png_longjmp(png, 1);
  }
  static void OnWarning(png_structp, png_const_charp) {}

  // Samples of 16 bits are stored big-endian.
  static void Unpack(const png_byte* in, std::uint16_t* out, std::size_t n, bool deep) {
    if (!deep) {
      Widen(in, out, n);
      return;
    }
    for (std::size_t i = 0; i < n; ++i)
      out[i] = static_cast<std::uint16_t>((in[2 * i] << 8) | in[2 * i + 1]);
  }
  // The inverse of Unpack, for rows read back from the sink. At 8 bits a value above 255 is
  // clamped, so 300 becomes 255 instead of wrapping to 44.
  static void Pack(const std::uint16_t* in, png_byte* out, std::size_t n, bool deep) {
    for (std::size_t i = 0; i < n; ++i) {
      if (deep) {
        out[2 * i] = static_cast<png_byte>(in[i] >> 8);
        out[2 * i + 1] = static_cast<png_byte>(in[i] & 0xFF);
      } else {
        out[i] = static_cast<png_byte>(in[i] > 255 ? 255 : in[i]);
      }
    }
  }

  // libpng only borrows this stream through png_init_io; closing it stays with the reader.
  FilePtr file_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  int colour_ = 0;
  int depth_ = 8;
  char message_[256];
};

}  // namespace

std::unique_ptr<PhotoReader> OpenPngReader(FilePtr file, std::uint64_t fileSize,
                                           const ReadLimits&) {
  // If Open throws, the unique_ptr destroys the reader, which frees the libpng structs and closes
  // the file.
  auto reader = std::make_unique<PngReader>(std::move(file));
  reader->Open(fileSize);
  return reader;
}

}  // namespace vq_photo
