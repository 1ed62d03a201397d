// Uncompressed BMP photos: palette images of 1, 4 or 8 bits, 16 and 32 bits with channel
// masks, and 24-bit BGR. The file must hold every row the header declares before a row is read.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cached_file_image/photo/photo_reader.h"

namespace vq_photo {
namespace {

// Open parses the headers in file order, together with any palette or channel masks that follow
// them, and settles bit depth, row size and row direction. It must succeed before Decode runs,
// because Decode and Pixel rely on those fields without checking them again. Decode then reads one
// padded row at a time, turns each pixel into three 16-bit values in red, green, blue order
// holding 0 to 255, and passes the row to the sink. Failures leave as ReadError, which carries no
// path.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;

std::uint32_t U32(const unsigned char* p) {
  // The top byte is widened first: shifted by 24 as a plain int, a value of 128 or more would
  // reach the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// One colour of a masked pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    // A zero mask must leave here, since the loop below would never find a set bit. Its max stays
    // 0 and Of then yields 0.
    if (!m) return;
    while (!((m >> shift) & 1u)) ++shift;
    // For mask 0x7C00 the shift is 10 and max is 31, the largest value the channel can hold.
    max = m >> shift;
  }
  // A gapless mask shifts down to all ones, so adding one clears every bit: 31 & 32 is 0, while
  // mask 5 gives 5 & 6 = 4 and is refused. A full 32-bit mask wraps to 0 and passes.
  bool Contiguous() const { return mask == 0 || (max & (max + 1)) == 0; }
  std::uint16_t Of(std::uint32_t px) const {
    if (!max) return 0;
    const std::uint64_t v = (px & mask) >> shift;
    // Half of max is added to round to nearest: a 5-bit 16 gives (4080 + 15) / 31 = 132, and 31
    // gives 255. The sum is 64-bit because a wide mask times 255 exceeds 32 bits.
    return static_cast<std::uint16_t>((v * 255u + max / 2) / max);
  }
};

class BmpReader : public PhotoReader {
 public:
  explicit BmpReader(FilePtr file) : file_(std::move(file)) {}

  void Open(std::uint64_t fileSize) {
    unsigned char fh[14];
    // Zeroed so that fields past the end of a shorter header read as 0.
    unsigned char ih[124] = {};
    if (std::fread(fh, 1, sizeof fh, file_.get()) != sizeof fh) Damaged("file header");
    offset_ = U32(fh + 10);
    if (std::fread(ih, 1, 4, file_.get()) != 4) Damaged("image header");
    const std::uint32_t infoSize = U32(ih);
    // The upper bound keeps the next read inside the buffer; the lower one ensures that every
    // field used below was read.
    if (infoSize != 12 && (infoSize < 40 || infoSize > sizeof ih)) Damaged("image header");
    if (std::fread(ih + 4, 1, infoSize - 4, file_.get()) != infoSize - 4) Damaged("image header");
    std::int64_t w = 0, h = 0;
    std::uint32_t planes = 0, compression = kRgb, colours = 0;
    int paletteEntry = 4;
    if (infoSize == 12) {
      w = U16(ih + 4);
      h = U16(ih + 6);
      planes = U16(ih + 8);
      bits_ = U16(ih + 10);
      paletteEntry = 3;
    } else {
      w = static_cast<std::int32_t>(U32(ih + 4));
      h = static_cast<std::int32_t>(U32(ih + 8));
      planes = U16(ih + 12);
      bits_ = U16(ih + 14);
      compression = U32(ih + 16);
      colours = U32(ih + 32);
    }
    // A negative height marks rows stored from the top. In 64 bits even -2147483648 can be
    // negated, and the size check then rejects it.
    if (h < 0) {
      topDown_ = true;
      h = -h;
    }
    if (planes != 1 || w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) Damaged("image size");
    if (compression != kRgb && compression != kBitFields)
      throw ReadError("compressed BMP photos are not supported");

    if (bits_ == 1 || bits_ == 4 || bits_ == 8) {
      if (compression != kRgb) Damaged("image header");
      const std::uint32_t most = 1u << bits_;
      // A colour count of 0 means a full palette, such as 256 entries at 8 bits. A smaller count
      // is accepted, so Pixel has to check each index.
      const std::uint32_t count = colours ? colours : most;
      if (count > most) Damaged("palette");
      std::vector<unsigned char> raw(static_cast<std::size_t>(count) * paletteEntry);
      if (std::fread(raw.data(), 1, raw.size(), file_.get()) != raw.size()) Damaged("palette");
      palette_.resize(count * 3);
      for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* e = raw.data() + static_cast<std::size_t>(i) * paletteEntry;
        // Entries are stored blue first; the palette is kept red first, and a fourth byte is
        // ignored.
        palette_[3 * i] = e[2];
        palette_[3 * i + 1] = e[1];
        palette_[3 * i + 2] = e[0];
      }
    } else if (bits_ == 16 || bits_ == 32) {
      std::uint32_t masks[3];
      if (compression == kBitFields) {
        // Longer headers contain the masks at byte 40; after shorter ones they come as 12 separate
        // bytes, which are next in the stream.
        if (infoSize >= 52) {
          for (int c = 0; c < 3; ++c) masks[c] = U32(ih + 40 + 4 * c);
        } else {
          unsigned char m[12];
          if (std::fread(m, 1, sizeof m, file_.get()) != sizeof m) Damaged("channel masks");
          for (int c = 0; c < 3; ++c) masks[c] = U32(m + 4 * c);
        }
      } else if (bits_ == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
      } else {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
      }
      for (int c = 0; c < 3; ++c) {
        channels_[c] = Channel(masks[c]);
        if (!channels_[c].Contiguous()) Damaged("channel masks");
      }
    } else if (bits_ != 24 || compression != kRgb) {
      throw ReadError("unsupported BMP pixel format (" + std::to_string(bits_) + " bits)");
    }

    // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 groups, 16 bytes. With both sides below 2^31 and at most 32 bits per pixel, the end
    // computed next still fits in 64 bits.
    rowBytes_ = (static_cast<std::uint64_t>(w) * bits_ + 31) / 32 * 4;
    const std::uint64_t end = offset_ + rowBytes_ * static_cast<std::uint64_t>(h);
    // As there is at least one row, this also bounds Decode's row buffer by the file size.
    if (offset_ < 14 + infoSize || end > fileSize)
      throw ReadError("the file ends before its picture is complete (truncated)");
    header_.format = PhotoFormat::kBmp;
    header_.width = static_cast<int>(w);
    header_.height = static_cast<int>(h);
    header_.bands = 3;
    header_.bitsPerSample = 8;
  }

  void Decode(PixelSink& sink) override {
    const int w = header_.width, h = header_.height;
    std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes_));
    std::vector<std::uint16_t> rgb(static_cast<std::size_t>(w) * 3);
    // Pixel data may start after a gap, so the position left by Open is not relied on. One seek is
    // enough, as the rows follow one another.
    if (::fseeko(file_.get(), static_cast<off_t>(offset_), SEEK_SET) != 0) Damaged("pixel data");
    for (int r = 0; r < h; ++r) {
      if (std::fread(row.data(), 1, row.size(), file_.get()) != row.size())
        throw ReadError("the file ends before its picture is complete (truncated)");
      for (int x = 0; x < w; ++x) Pixel(row.data(), x, rgb.data() + 3 * static_cast<std::size_t>(x));
      // Without the top-down flag the first stored row is the bottom one: with height 3, rows go
      // to 2, 1, 0.
      sink.Put(0, topDown_ ? r : h - 1 - r, w, rgb.data());
    }
  }

 private:
  [[noreturn]] static void Damaged(const char* part) {
    throw ReadError(std::string("damaged BMP file (") + part + ")");
  }

  void Pixel(const unsigned char* row, int x, std::uint16_t* out) const {
    switch (bits_) {
      case 24:
        out[0] = row[3 * x + 2];
        out[1] = row[3 * x + 1];
        out[2] = row[3 * x];
        return;
      case 16:
      case 32: {
        const std::uint32_t px = bits_ == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
        for (int c = 0; c < 3; ++c) out[c] = channels_[c].Of(px);
        return;
      }
      default: {
        const int perByte = 8 / bits_;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 5 is in byte 2 with shift 8
        // - 4 * 2 = 0, the low half.
        const int shift = 8 - bits_ * (1 + x % perByte);
        const std::uint32_t index = (row[x / perByte] >> shift) & ((1u << bits_) - 1);
        // With a 10-colour palette there are 30 values: index 9 ends at 29 and passes, index 10
        // would need 32 and throws.
        if (3 * index + 2 >= palette_.size())
          throw ReadError("damaged BMP data (colour index outside the palette)");
        for (int c = 0; c < 3; ++c) out[c] = palette_[3 * index + c];
      }
    }
  }

  FilePtr file_;
  std::uint64_t offset_ = 0;
  std::uint64_t rowBytes_ = 0;
  int bits_ = 0;
  bool topDown_ = false;
  std::vector<std::uint8_t> palette_;
  // Set only for 16 and 32 bits, in red, green, blue order.
  Channel channels_[3];
};

}  // namespace

// The limits go unused, since decoding holds just one row at a time. If Open throws, the reader is
// destroyed along with the file it took over.
std::unique_ptr<PhotoReader> OpenBmpReader(FilePtr file, std::uint64_t fileSize,
                                           const ReadLimits&) {
  auto reader = std::make_unique<BmpReader>(std::move(file));
  reader->Open(fileSize);
  return reader;
}

}  // namespace vq_photo
