// The format readers of the import against pictures with known pixels, written by the test in
// the layouts the readers handle differently: palettes, interlace passes, tiles, colour
// planes, masks, bottom-up rows, 16-bit samples into 8-bit images.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <vigra/basicimage.hxx>
#include <wx/string.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cached_file_image/cf_import.h"
#include "cached_file_image/photo/photo_reader.h"
#include "cached_file_image/photo_file.h"
#include "support/temp_dir.h"

namespace {

using Rgb16 = vigra::RGBValue<unsigned short>;
using Rgb8 = vigra::RGBValue<unsigned char>;

// The picture every writer stores: distinct colours per position, 16 bits wide.
Rgb16 Colour(int x, int y, bool deep) {
  // Colour(3, 2) is (122, 118, 12). The deep form multiplies these to (31354, 31034, 3228); 31034
  // is 0x793A, so swapped sample bytes would show.
  const unsigned r = static_cast<unsigned>(x * 37 + y * 3 + 5);
  const unsigned g = static_cast<unsigned>(y * 53 + x + 9);
  const unsigned b = static_cast<unsigned>((x ^ y) * 11 + 1);
  // The 8-bit form wraps instead of clamping: x = 36, y = 28 gives r = 1421, stored as 141.
  if (!deep) return Rgb16(r & 0xFF, g & 0xFF, b & 0xFF);
  return Rgb16((r * 257) & 0xFFFF, (g * 263) & 0xFFFF, (b * 269) & 0xFFFF);
}

std::wstring Wide(const std::string& utf8) {
  return wxString::FromUTF8(utf8.c_str()).ToStdWstring();
}

// ---- writers ----

// `transparent`: a tRNS chunk (palette: the first 16 entries see-through to some degree; RGB:
// one colour of the picture fully transparent).
void WritePng(const std::string& path, int w, int h, int colour, int depth, bool interlaced,
              bool transparent = false) {
  // A failed ASSERT leaves just this function, and the calling test goes on to read the file.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, colour,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette(256);
    for (int i = 0; i < 256; ++i) {
      // Entry i holds the colour of position (i % 16, i / 16), so entry 35 is Colour(3, 2). Bmp
      // builds its table the same way and Expected relies on it.
      const Rgb16 c = Colour(i % 16, i / 16, false);
      palette[i] = png_color{static_cast<png_byte>(c.red()), static_cast<png_byte>(c.green()),
                             static_cast<png_byte>(c.blue())};
    }
    png_set_PLTE(png, info, palette.data(), 256);
    if (transparent) {
      // Alpha runs from 0 to 240 in steps of 16. PNG treats the entries beyond the list as opaque.
      std::vector<png_byte> alpha(16);
      for (int i = 0; i < 16; ++i) alpha[i] = static_cast<png_byte>(i * 16);
      png_set_tRNS(png, info, alpha.data(), 16, nullptr);
    }
  } else if (transparent) {
    // The key is the colour of pixel (3, 2), so at least that pixel is transparent. Expected still
    // asks for its plain colour: transparency must not change what is imported.
    const Rgb16 c = Colour(3, 2, depth == 16);
    png_color_16 key{};
    key.red = c.red();
    key.green = c.green();
    key.blue = c.blue();
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  // Palette and transparency have to be set before this call, which writes the chunks that precede
  // the pixels.
  png_write_info(png, info);
  const int channels = colour == PNG_COLOR_TYPE_PALETTE ? 1 : colour == PNG_COLOR_TYPE_RGBA ? 4 : 3;
  // Works for depths 8 and 16; a smaller depth would give 0 bytes per sample and an empty buffer.
  const int bytes = depth / 8;
  std::vector<png_byte> pixels(static_cast<std::size_t>(w) * h * channels * bytes);
  std::vector<png_bytep> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    // The whole picture is kept in memory because png_write_image goes through all rows once per
    // pass when the file is interlaced.
    rows[y] = pixels.data() + static_cast<std::size_t>(y) * w * channels * bytes;
    for (int x = 0; x < w; ++x) {
      png_byte* p = rows[y] + static_cast<std::size_t>(x) * channels * bytes;
      if (colour == PNG_COLOR_TYPE_PALETTE) {
        // The 16 x 16 colour table repeats across the picture: pixel (20, 18) gets index 2 * 16 +
        // 4 = 36, which is Colour(4, 2).
        p[0] = static_cast<png_byte>((y % 16) * 16 + x % 16);
        continue;
      }
      const Rgb16 c = Colour(x, y, depth == 16);
      // The fourth value is alpha and is written for RGBA only. It must not leak into the imported
      // colours.
      const unsigned v[4] = {c.red(), c.green(), c.blue(), 77};
      for (int k = 0; k < channels; ++k) {
        if (bytes == 2) {
          // PNG stores 16-bit samples with the high byte first.
          p[2 * k] = static_cast<png_byte>(v[k] >> 8);
          p[2 * k + 1] = static_cast<png_byte>(v[k] & 0xFF);
        } else {
          p[k] = static_cast<png_byte>(v[k]);
        }
      }
    }
  }
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// The format table fills these fields by position, so their order matters.
struct TiffLayout {
  bool tiled = false;
  bool planes = false;
  int spp = 3;
  int bits = 8;
};

// Stores the picture as strips or tiles, with the samples either interleaved or in separate
// planes. Both branches share sample and store and differ in how they cut the picture up.
void WriteTiff(const std::string& path, int w, int h, const TiffLayout& t) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_TRUE(tif);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, t.spp);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, t.bits);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, t.planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // RGB accounts for three samples; this tag declares the fourth as unassociated alpha.
  if (t.spp == 4) {
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  const bool deep = t.bits == 16;
  auto sample = [&](int x, int y, int c) -> unsigned {
    const Rgb16 v = Colour(x, y, deep);
    return c == 0 ? v.red() : c == 1 ? v.green() : c == 2 ? v.blue() : 99;
  };
  // The index i counts samples, not bytes. Deep samples are copied in the machine's own byte
  // order, which is what libtiff expects from its caller.
  auto store = [&](unsigned char* p, std::size_t i, unsigned v) {
    if (deep) {
      const uint16_t s = static_cast<uint16_t>(v);
      std::memcpy(p + 2 * i, &s, 2);
    } else {
      p[i] = static_cast<unsigned char>(v);
    }
  };
  // Interleaved RGB is one pass with three samples per pixel; separate planes with alpha are four
  // passes with one sample each.
  const int planes = t.planes ? t.spp : 1;
  const int stride = t.planes ? 1 : t.spp;
  if (t.tiled) {
    const int tw = 16, th = 16;
    // The tile tags must be set before TIFFTileSize, which computes from them: 16 * 16 * 3 = 768
    // bytes for interleaved 8-bit RGB, 512 for one 16-bit plane.
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, tw);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, th);
    std::vector<unsigned char> tile(static_cast<std::size_t>(TIFFTileSize(tif)));
    for (int p = 0; p < planes; ++p)
      for (int ty = 0; ty < h; ty += th)
        for (int tx = 0; tx < w; tx += tw) {
          // Edge tiles are partly filled: at width 37 the third column of tiles has 5 real pixel
          // columns. Without clearing, the rest would hold samples of the previous tile.
          std::fill(tile.begin(), tile.end(), 0);
          for (int r = 0; r < th && ty + r < h; ++r)
            for (int c = 0; c < tw && tx + c < w; ++c)
              for (int k = 0; k < stride; ++k)
                store(tile.data(), (static_cast<std::size_t>(r) * tw + c) * stride + k,
                      sample(tx + c, ty + r, t.planes ? p : k));
          TIFFWriteTile(tif, tile.data(), tx, ty, 0, static_cast<uint16_t>(p));
        }
  } else {
    // 29 rows make ten strips, the last with two rows, so a reader has to cope with a short strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 3);
    std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize(tif)));
    // A plane is written completely before the next, with rows in order, because compressed
    // scanlines within a strip must be written in sequence.
    for (int p = 0; p < planes; ++p)
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
          for (int k = 0; k < stride; ++k)
            store(line.data(), static_cast<std::size_t>(x) * stride + k,
                  sample(x, y, t.planes ? p : k));
        TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(y), static_cast<uint16_t>(p));
      }
  }
  TIFFClose(tif);
}

std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A BMP of `bits` per pixel; palette files hold the 16 x 16 colour table of WritePng's palette
// (1 and 4 bits use its first entries).
std::string Bmp(int w, int h, int bits, bool topDown, bool fields) {
  const int colours = bits <= 8 ? (1 << bits) : 0;
  // Rows are padded to a multiple of 4 bytes. At width 37, 24 bits need 111 bytes and take 112; 1
  // bit needs 5 and takes 8.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * bits + 31) / 32 * 4;
  const std::uint32_t infoSize = 40;
  const std::uint32_t masks = fields ? 12 : 0;
  // The masks and the colour table lie between header and pixels: 14 + 40 + 1024 = 1078 for 8
  // bits, 14 + 40 + 12 = 66 for 16 bits with masks.
  const std::uint32_t offset = 14 + infoSize + masks + 4 * colours;
  std::string b = "BM" + Le32(offset + rowBytes * h) + Le32(0) + Le32(offset) + Le32(infoSize) +
                  Le32(static_cast<std::uint32_t>(w)) +
                  Le32(static_cast<std::uint32_t>(topDown ? -h : h)) + Le16(1) + Le16(bits) +
                  Le32(fields ? 3 : 0) + Le32(0) + Le32(0) + Le32(0) + Le32(colours) + Le32(0);
  // 16-bit pictures need fields = true: the rows below are packed 5-6-5, whereas a BMP without
  // masks means 5-5-5.
  if (fields) b += bits == 16 ? Le32(0xF800) + Le32(0x07E0) + Le32(0x001F)
                              : Le32(0x00FF0000) + Le32(0x0000FF00) + Le32(0x000000FF);
  for (int i = 0; i < colours; ++i) {
    const Rgb16 c = Colour(i % 16, i / 16, false);
    b += std::string{static_cast<char>(c.blue()), static_cast<char>(c.green()),
                     static_cast<char>(c.red()), 0};
  }
  for (int r = 0; r < h; ++r) {
    // BMP rows run bottom-up unless the height is negative, so with h = 29 the first stored row is
    // y = 28.
    const int y = topDown ? r : h - 1 - r;
    std::string row(rowBytes, '\0');
    for (int x = 0; x < w; ++x) {
      const Rgb16 c = Colour(x, y, false);
      if (bits == 24) {
        row[3 * x] = static_cast<char>(c.blue());
        row[3 * x + 1] = static_cast<char>(c.green());
        row[3 * x + 2] = static_cast<char>(c.red());
      } else if (bits == 32) {
        const std::string px = Le32((c.red() << 16) | (c.green() << 8) | c.blue());
        row.replace(static_cast<std::size_t>(4 * x), 4, px);
      } else if (bits == 16) {
        // The low bits are dropped: (122, 118, 12) becomes 15, 29 and 1, packed as 31649.
        row.replace(static_cast<std::size_t>(2 * x), 2,
                    Le16(((c.red() >> 3) << 11) | ((c.green() >> 2) << 5) | (c.blue() >> 3)));
      } else {
        const int index = ((y % 16) * 16 + x % 16) % colours;
        const int perByte = 8 / bits;
        // The leftmost pixel takes the highest bits: with 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0. With 8 bits the shift is 0.
        const int shift = 8 - bits * (1 + x % perByte);
        row[x / perByte] = static_cast<char>(row[x / perByte] | (index << shift));
      }
    }
    b += row;
  }
  return b;
}

// What each layout should import as (8-bit view).
Rgb16 Expected(int x, int y, const std::string& kind) {
  if (kind == "palette" || kind == "bmp8") return Colour(x % 16, y % 16, false);
  if (kind == "bmp4") {
    // The row term is a multiple of 16 and drops out, so all rows look alike: x = 20 gives entry 4
    // at any y.
    const int i = ((y % 16) * 16 + x % 16) % 16;
    return Colour(i % 16, i / 16, false);
  }
  if (kind == "bmp1") {
    const int i = ((y % 16) * 16 + x % 16) % 2;
    return Colour(i, 0, false);
  }
  if (kind == "bmp565") {
    const Rgb16 c = Colour(x, y, false);
    // Widens to 0..255 with rounding to the nearest value. The packed 15, 29 and 1 come back as
    // 123, 117 and 8, not the original 122, 118 and 12.
    auto scale = [](unsigned v, unsigned bits) {
      const unsigned max = (1u << bits) - 1;
      return (v * 255 + max / 2) / max;
    };
    return Rgb16(scale(c.red() >> 3, 5), scale(c.green() >> 2, 6), scale(c.blue() >> 3, 5));
  }
  // For "deep" these are full 16-bit values; the test itself derives the 8-bit expectation from
  // them.
  return Colour(x, y, kind == "deep");
}

struct FormatCase {
  const char* name;
  const char* file;
  std::function<void(const std::string& path)> write;
  const char* kind;  // what the pixels should be (Expected)
  int bits;          // the header's bits per sample
  // Alpha counts as a band although the import drops it. Palette files report 3 bands of 8 bits,
  // whatever the index width, and a tRNS chunk adds no band.
  int bands;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

constexpr int kW = 37, kH = 29;  // not a multiple of tiles, strips or interlace blocks

// A fatal assertion needs a function returning void, so the write is checked here for the table's
// lambdas.
void WriteText(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(VQ::Test::WriteFileText(path, bytes));
}

const FormatCase kFormats[] = {
    {"PngRgb8", "a.png", [](auto& p) { WritePng(p, kW, kH, PNG_COLOR_TYPE_RGB, 8, false); },
     "plain", 8, 3},
    {"PngRgb16Interlaced", "b.png",
     [](auto& p) { WritePng(p, kW, kH, PNG_COLOR_TYPE_RGB, 16, true); }, "deep", 16, 3},
    {"PngRgbaInterlaced", "c.png",
     [](auto& p) { WritePng(p, kW, kH, PNG_COLOR_TYPE_RGBA, 8, true); }, "plain", 8, 4},
    {"PngPalette", "d.png", [](auto& p) { WritePng(p, kW, kH, PNG_COLOR_TYPE_PALETTE, 8, false); },
     "palette", 8, 3},
    {"PngPaletteWithTransparency", "e.png",
     [](auto& p) { WritePng(p, kW, kH, PNG_COLOR_TYPE_PALETTE, 8, true, true); }, "palette", 8,
     3},
    {"PngRgb16WithTransparentColour", "f.png",
     [](auto& p) { WritePng(p, kW, kH, PNG_COLOR_TYPE_RGB, 16, false, true); }, "deep", 16, 3},
    {"TiffStrips16", "a.tif", [](auto& p) { WriteTiff(p, kW, kH, {false, false, 3, 16}); }, "deep",
     16, 3},
    {"TiffTiles", "b.tif", [](auto& p) { WriteTiff(p, kW, kH, {true, false, 3, 8}); }, "plain", 8,
     3},
    {"TiffPlanes", "c.tif", [](auto& p) { WriteTiff(p, kW, kH, {false, true, 3, 8}); }, "plain",
     8, 3},
    {"TiffTiledPlanesWithAlpha", "d.tiff",
     [](auto& p) { WriteTiff(p, kW, kH, {true, true, 4, 16}); }, "deep", 16, 4},
    {"Bmp24", "a.bmp", [](auto& p) { WriteText(p, Bmp(kW, kH, 24, false, false)); }, "plain", 8,
     3},
    {"Bmp32TopDown", "b.bmp", [](auto& p) { WriteText(p, Bmp(kW, kH, 32, true, false)); },
     "plain", 8, 3},
    {"Bmp32Masks", "c.bmp", [](auto& p) { WriteText(p, Bmp(kW, kH, 32, false, true)); }, "plain",
     8, 3},
    {"Bmp565", "d.bmp", [](auto& p) { WriteText(p, Bmp(kW, kH, 16, false, true)); }, "bmp565", 8,
     3},
    {"Bmp8Palette", "e.bmp", [](auto& p) { WriteText(p, Bmp(kW, kH, 8, false, false)); }, "bmp8",
     8, 3},
    {"Bmp4Palette", "f.bmp", [](auto& p) { WriteText(p, Bmp(kW, kH, 4, true, false)); }, "bmp4",
     8, 3},
    {"Bmp1Palette", "g.BMP", [](auto& p) { WriteText(p, Bmp(kW, kH, 1, false, false)); }, "bmp1",
     8, 3},
};

class PhotoFormatRead : public ::testing::TestWithParam<FormatCase> {};

// Each file is imported twice, into a 16-bit and an 8-bit image, because the two take different
// sample conversions from the same file.
TEST_P(PhotoFormatRead, ImportsEveryPixelAndTellsItsHeader) {
  const FormatCase& c = GetParam();
  VQ::Test::TempDir dir;
  const std::string path = dir.file(c.file);
  c.write(path);
  const PhotoHeader h = ReadPhotoHeader(path);
  EXPECT_EQ(h.width, kW);
  EXPECT_EQ(h.height, kH);
  EXPECT_EQ(h.bitsPerSample, c.bits);
  EXPECT_EQ(h.bands, c.bands);

  vigra::CachedFileImage<Rgb16> deep;
  ImportCachedImage(Wide(path), 1, deep);
  vigra::CachedFileImage<Rgb8> plain;
  ImportCachedImage(Wide(path), 1, plain);
  ASSERT_EQ(deep.width(), kW);
  ASSERT_EQ(plain.height(), kH);
  // Mismatches are counted, so a broken reader gives one number instead of up to 1,073 failures
  // per image.
  int wrong16 = 0, wrong8 = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb16 e = Expected(x, y, c.kind);
      wrong16 += deep.PixelRef(x, y) != e;
      // Into 8 bits the samples are clamped, not rescaled.
      const Rgb8 e8(std::min<unsigned>(e.red(), 255), std::min<unsigned>(e.green(), 255),
                    std::min<unsigned>(e.blue(), 255));
      wrong8 += plain.PixelRef(x, y) != e8;
    }
  EXPECT_EQ(wrong16, 0);
  EXPECT_EQ(wrong8, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PhotoFormatRead, ::testing::ValuesIn(kFormats),
                         [](const auto& i) { return std::string(i.param.name); });

// The strips are read, not mapped: a mapping of a large file counts whole as the process's
// memory by the end of its picture.
TEST(TiffRead, NeverMapsTheFile) {
  VQ::Test::TempDir dir;
  const std::string path = dir.file("mapped.tif");
  WriteTiff(path, kW, kH, {false, false, 3, 16});
  // Looks at the process's mappings from inside Put, while the reader is still alive; after
  // decoding, a mapping could already be gone.
  class MapWatch : public vq_photo::PixelSink {
   public:
    explicit MapWatch(std::string p) : path_(std::move(p)) {}
    void Put(int, int, int, const std::uint16_t*) override {
      std::ifstream maps("/proc/self/maps");
      // A line of the maps file ends with the mapped file's path, so the end of the line is
      // compared. The flag is not reset, so one sighting at any row is enough.
      for (std::string line; std::getline(maps, line);)
        if (line.size() >= path_.size() && line.compare(line.size() - path_.size(), path_.size(), path_) == 0)
          mapped = true;
      ++rows;
    }
    void Get(int, int, int, std::uint16_t*) override {}
    bool mapped = false;
    int rows = 0;

   private:
    std::string path_;
  } watch(path);
  // The reader is a temporary, destroyed at the end of this statement.
  vq_photo::OpenPhotoReader(path)->Decode(watch);
  // Shows that Put really ran for every row; without calls, mapped would stay false and prove
  // nothing.
  EXPECT_EQ(watch.rows, kH);
  EXPECT_FALSE(watch.mapped);
}
}  // namespace
