// TIFF photos through libtiff: strips a scanline at a time, tiles a tile at a time, separate
// colour planes one after the other. Only layouts whose buffer sizes follow from the checked
// tags are read: RGB (or grey) samples of 8 or 16 unsigned bits.
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

#include "cached_file_image/photo/photo_reader.h"

namespace vq_photo {
namespace {

// No buffer a photo's strip, tile or tag needs comes near this.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} << 20;
constexpr int kMaxSamplesPerPixel = 16;

struct Messages {
  std::string first;
};

int OnError(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* m = static_cast<Messages*>(user);
  if (m && m->first.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    m->first = text;
  }
  return 1;  // handled: nothing goes to the standard error stream
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

class TiffReader : public PhotoReader {
 public:
  TiffReader() = default;
  ~TiffReader() override {
    if (tif_) TIFFClose(tif_);
  }
  TiffReader(const TiffReader&) = delete;
  TiffReader& operator=(const TiffReader&) = delete;

  void Open(FilePtr file) {
    const int fd = ::dup(::fileno(file.get()));
    file.reset();
    if (fd < 0) throw ReadError("cannot open");
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
      ::close(fd);
      throw ReadError("out of memory");
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &messages_);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &messages_);
    // "m": strips are read into libtiff's buffer, not from a mapping of the whole file, whose
    // pages would all count as the process's own memory by the end of a large picture.
    tif_ = TIFFFdOpenExt(fd, "photo", "rm", options);
    TIFFOpenOptionsFree(options);
    if (!tif_) {
      ::close(fd);
      Fail("not a readable TIFF file");
    }

    uint32_t w = 0, h = 0;
    uint16_t bits = 0, spp = 0, format = SAMPLEFORMAT_UINT, photometric = 0, compression = 0;
    if (!TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &h))
      Fail("damaged TIFF header (no image size)");
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) Fail("damaged TIFF header (image size)");
    TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_PLANARCONFIG, &planar_);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFGetField(tif_, TIFFTAG_PHOTOMETRIC, &photometric))
      Fail("damaged TIFF header (no colour model)");
    // A 32-bit header is reported (the document layer registers such photos and asks for their
    // lens) but its pixels are refused by Decode.
    if (bits != 8 && bits != 16 && bits != 32) {
      char text[128];
      std::snprintf(text, sizeof text,
                    "unsupported TIFF sample size: %u bits per sample (8 or 16 are read)", bits);
      Fail(text);
    }
    if (format != SAMPLEFORMAT_UINT) Fail("unsupported TIFF sample format (unsigned integers are read)");
    if (spp < 1 || spp > kMaxSamplesPerPixel) Fail("damaged TIFF header (samples per pixel)");
    if (planar_ != PLANARCONFIG_CONTIG && planar_ != PLANARCONFIG_SEPARATE)
      Fail("damaged TIFF header (planar configuration)");

    switch (photometric) {
      case PHOTOMETRIC_RGB:
        if (spp < 3) Fail("damaged TIFF header (RGB with fewer than 3 samples)");
        break;
      case PHOTOMETRIC_MINISBLACK:
      case PHOTOMETRIC_MINISWHITE:
        break;
      case PHOTOMETRIC_YCBCR:
        // JPEG-compressed YCbCr is turned into RGB by the codec; other YCbCr layouts are not read.
        if (compression != COMPRESSION_JPEG || spp != 3 || planar_ != PLANARCONFIG_CONTIG)
          Fail("unsupported TIFF colour model (YCbCr)");
        if (!TIFFSetField(tif_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
          Fail("unsupported TIFF colour model (YCbCr)");
        break;
      case PHOTOMETRIC_PALETTE: Fail("unsupported TIFF colour model (palette)");
      case PHOTOMETRIC_SEPARATED: Fail("unsupported TIFF colour model (CMYK)");
      default: Fail("unsupported TIFF colour model");
    }
    spp_ = spp;
    header_.format = PhotoFormat::kTiff;
    header_.width = static_cast<int>(w);
    header_.height = static_cast<int>(h);
    header_.bands = spp;
    header_.bitsPerSample = bits;
  }

  void Decode(PixelSink& sink) override {
    if (header_.bitsPerSample == 32)
      Fail("unsupported TIFF sample size: 32 bits per sample (8 or 16 are read)");
    if (header_.bands < 3) Fail("grey TIFF photos are not read as colour");
    if (TIFFIsTiled(tif_)) {
      DecodeTiles(sink);
    } else {
      DecodeStrips(sink);
    }
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    std::string text = what;
    if (!messages_.first.empty()) text += " (" + messages_.first + ")";
    throw ReadError(text);
  }

  int SampleBytes() const { return header_.bitsPerSample / 8; }
  bool Planes() const { return planar_ == PLANARCONFIG_SEPARATE; }
  // Samples per pixel in one buffer of the file's layout.
  int Stride() const { return Planes() ? 1 : spp_; }

  // Pixels [x, x + count) of a buffer row into the picture's row y: all three colours, or, for
  // separate planes, colour `plane` over what the earlier planes wrote.
  void Deliver(PixelSink& sink, const unsigned char* data, int x, int y, int count, int plane,
               std::vector<std::uint16_t>& rgb) {
    const int stride = Stride();
    const bool deep = SampleBytes() == 2;
    auto sample = [&](std::size_t i) -> std::uint16_t {
      if (!deep) return data[i];
      std::uint16_t v;
      std::memcpy(&v, data + 2 * i, 2);  // libtiff hands samples in the host's byte order
      return v;
    };
    if (Planes() && plane > 0) sink.Get(x, y, count, rgb.data());
    for (int i = 0; i < count; ++i) {
      const std::size_t at = static_cast<std::size_t>(i) * stride;
      if (!Planes()) {
        for (int c = 0; c < 3; ++c) rgb[3 * static_cast<std::size_t>(i) + c] = sample(at + c);
      } else {
        rgb[3 * static_cast<std::size_t>(i) + plane] = sample(at);
      }
    }
    sink.Put(x, y, count, rgb.data());
  }

  void DecodeStrips(PixelSink& sink) {
    const int w = header_.width, h = header_.height;
    const std::uint64_t need = static_cast<std::uint64_t>(w) * Stride() * SampleBytes();
    const tmsize_t size = TIFFScanlineSize(tif_);
    if (size <= 0 || static_cast<std::uint64_t>(size) < need) Fail("damaged TIFF header (scanline size)");
    std::vector<unsigned char> line(static_cast<std::size_t>(size));
    std::vector<std::uint16_t> rgb(static_cast<std::size_t>(w) * 3);
    const int planes = Planes() ? 3 : 1;
    for (int p = 0; p < planes; ++p) {
      for (int y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif_, line.data(), static_cast<uint32_t>(y),
                             static_cast<uint16_t>(p)) < 0)
          Fail("damaged TIFF data");
        Deliver(sink, line.data(), 0, y, w, p, rgb);
      }
    }
  }

  void DecodeTiles(PixelSink& sink) {
    const int w = header_.width, h = header_.height;
    uint32_t tw = 0, th = 0;
    if (!TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(tif_, TIFFTAG_TILELENGTH, &th) ||
        tw == 0 || th == 0)
      Fail("damaged TIFF header (tile size)");
    const std::uint64_t need =
        static_cast<std::uint64_t>(tw) * th * Stride() * SampleBytes();
    const tmsize_t size = TIFFTileSize(tif_);
    if (size <= 0 || static_cast<std::uint64_t>(size) < need) Fail("damaged TIFF header (tile size)");
    std::vector<unsigned char> tile(static_cast<std::size_t>(size));
    std::vector<std::uint16_t> rgb(static_cast<std::size_t>(tw) * 3);
    const std::size_t rowBytes = static_cast<std::size_t>(tw) * Stride() * SampleBytes();
    const int planes = Planes() ? 3 : 1;
    for (int p = 0; p < planes; ++p) {
      for (std::uint64_t ty = 0; ty < static_cast<std::uint64_t>(h); ty += th) {
        for (std::uint64_t tx = 0; tx < static_cast<std::uint64_t>(w); tx += tw) {
          if (TIFFReadTile(tif_, tile.data(), static_cast<uint32_t>(tx), static_cast<uint32_t>(ty),
                           0, static_cast<uint16_t>(p)) < 0)
            Fail("damaged TIFF data");
          const int count = static_cast<int>(std::min<std::uint64_t>(tw, w - tx));
          const int rows = static_cast<int>(std::min<std::uint64_t>(th, h - ty));
          for (int r = 0; r < rows; ++r)
            Deliver(sink, tile.data() + r * rowBytes, static_cast<int>(tx),
                    static_cast<int>(ty) + r, count, p, rgb);
        }
      }
    }
  }

  TIFF* tif_ = nullptr;
  Messages messages_;
  uint16_t planar_ = PLANARCONFIG_CONTIG;
  int spp_ = 3;
};

}  // namespace

std::unique_ptr<PhotoReader> OpenTiffReader(FilePtr file, std::uint64_t, const ReadLimits&) {
  auto reader = std::make_unique<TiffReader>();
  reader->Open(std::move(file));
  return reader;
}

}  // namespace vq_photo
