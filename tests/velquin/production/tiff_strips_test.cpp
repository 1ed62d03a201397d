// The strip TIFF writer: the same file whatever the number of threads compressing and the same
// as the TIFF library's own strip-by-strip writing, the pixels read back as written, every row
// fetched once in order, a failing row source's error, refused compressions.
#include <gtest/gtest.h>

#include <omp.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>

#include "support/image_fixtures.h"
#include "support/temp_dir.h"
#include "velquin/production/export/tiff_strips.h"

namespace {

template <class T>
std::vector<T> Samples(int w, int h, int spp) {
  std::vector<T> s(std::size_t(w) * h * spp);
  std::uint32_t v = 12345;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Smooth runs with some noise, so that every codec has something to compress.
    v = v * 1664525u + 1013904223u;
    s[i] = static_cast<T>((i / spp / 7) % 200 + ((v >> 28) & 3));
  }
  return s;
}

template <class T>
void Write(const std::string& path, int w, int h, int spp, const std::string& compression,
           const std::vector<T>& samples, std::vector<int>* rowsAsked = nullptr) {
  velquin::TiffLayout l;
  l.width = w;
  l.height = h;
  l.samples = spp;
  l.bits = 8 * sizeof(T);
  l.compression = compression;
  l.resolution = 300;
  velquin::WriteStripTiff(path, l, [&](int y0, int rows, void* buffer) {
    if (rowsAsked)
      for (int r = 0; r < rows; ++r) rowsAsked->push_back(y0 + r);
    std::memcpy(buffer, samples.data() + std::size_t(y0) * w * spp,
                std::size_t(rows) * w * spp * sizeof(T));
  });
}

// The same image written by the TIFF library alone, one encoded strip after another, with
// the strips of the writer under test (about 1 MiB of samples each).
void WriteByLibrary(const std::string& path, int w, int h, int spp, std::uint16_t compression,
                    const std::vector<vigra::UInt8>& samples) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  const std::size_t rowBytes = std::size_t(w) * spp;
  const int rowsPerStrip = static_cast<int>((1u << 20) / rowBytes);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(w));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(h));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(8));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(spp));
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, static_cast<std::uint16_t>(SAMPLEFORMAT_UINT));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(PHOTOMETRIC_RGB));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, static_cast<std::uint16_t>(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(rowsPerStrip));
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(RESUNIT_INCH));
  for (int y0 = 0, k = 0; y0 < h; y0 += rowsPerStrip, ++k) {
    const int rows = std::min(rowsPerStrip, h - y0);
    ASSERT_GE(TIFFWriteEncodedStrip(tif, static_cast<std::uint32_t>(k),
                                    const_cast<vigra::UInt8*>(samples.data()) + y0 * rowBytes,
                                    static_cast<tmsize_t>(rows * rowBytes)),
              0);
  }
  TIFFClose(tif);
}

class TiffStrips : public ::testing::TestWithParam<const char*> {};

TEST_P(TiffStrips, SameFileOnAnyThreadCountAndPixelsReadBack) {
  VQ::Test::TempDir dir;
  const int w = 1003, h = 777;  // strips of about 1 MiB: the last strip is a short one
  const auto rgba = Samples<vigra::UInt8>(w, h, 4);
  std::vector<int> asked;
  {
    VQ::Test::ThreadCountScope one(1);
    Write(dir.file("one.tif"), w, h, 4, GetParam(), rgba);
  }
  {
    VQ::Test::ThreadCountScope eight(8);
    Write(dir.file("eight.tif"), w, h, 4, GetParam(), rgba, &asked);
  }
  EXPECT_EQ(VQ::Test::ReadFileText(dir.file("one.tif")), VQ::Test::ReadFileText(dir.file("eight.tif")));
  ASSERT_EQ(static_cast<int>(asked.size()), h);
  for (int y = 0; y < h; ++y) ASSERT_EQ(asked[y], y);

  const vigra::ImageImportInfo info(dir.file("eight.tif").c_str());
  ASSERT_EQ(info.numBands(), 4);
  vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> rgb(w, h);
  vigra::BasicImage<vigra::UInt8> alpha(w, h);
  vigra::importImageAlpha(info, vigra::destImage(rgb), vigra::destImage(alpha));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const vigra::UInt8* s = rgba.data() + (std::size_t(y) * w + x) * 4;
      ASSERT_EQ(rgb(x, y), vigra::RGBValue<vigra::UInt8>(s[0], s[1], s[2])) << x << "," << y;
      ASSERT_EQ(alpha(x, y), s[3]);
    }

  const auto rgb16 = Samples<vigra::UInt16>(301, 97, 3);
  Write(dir.file("sixteen.tif"), 301, 97, 3, GetParam(), rgb16);
  const vigra::ImageImportInfo info16(dir.file("sixteen.tif").c_str());
  EXPECT_STREQ(info16.getPixelType(), "UINT16");
  vigra::BasicImage<vigra::RGBValue<vigra::UInt16>> back(301, 97);
  vigra::importImage(info16, vigra::destImage(back));
  EXPECT_EQ(back(300, 96)[2], rgb16.back());
}
INSTANTIATE_TEST_SUITE_P(Compressions, TiffStrips,
                         ::testing::Values("NONE", "", "LZW", "DEFLATE", "PACKBITS"),
                         [](const auto& i) {
                           return std::string(*i.param ? i.param : "Empty");
                         });

// Ten strips, more than the writer holds at once with one, two or three threads, so that its
// buffers are reused while strips are compressed out of order.
TEST(TiffStrips, ManyStripsEqualTheLibrarysStripByStripFile) {
  VQ::Test::TempDir dir;
  const int w = 1000, h = 349 * 9 + 17;  // 349 rows a strip: nine whole ones and a short one
  const auto rgb = Samples<vigra::UInt8>(w, h, 3);
  const struct {
    const char* name;
    std::uint16_t code;
  } kCompressions[] = {{"LZW", COMPRESSION_LZW}, {"PACKBITS", COMPRESSION_PACKBITS}};
  for (const auto& c : kCompressions) {
    SCOPED_TRACE(c.name);
    WriteByLibrary(dir.file("library.tif"), w, h, 3, c.code, rgb);
    const std::string expected = VQ::Test::ReadFileText(dir.file("library.tif"));
    ASSERT_GT(expected.size(), 1000u);
    for (int threads : {1, 2, 3}) {
      SCOPED_TRACE(threads);
      VQ::Test::ThreadCountScope scope(threads);
      std::vector<int> asked;
      Write(dir.file("strips.tif"), w, h, 3, c.name, rgb, &asked);
      EXPECT_EQ(VQ::Test::ReadFileText(dir.file("strips.tif")), expected);
      ASSERT_EQ(static_cast<int>(asked.size()), h);
      for (int y = 0; y < h; ++y) ASSERT_EQ(asked[y], y);
    }
  }
}

// A row source that fails part way: its own error comes out, on one thread or several, and no
// row is asked for after the failure.
TEST(TiffStrips, FailingRowSourceStopsTheWriteWithItsError) {
  VQ::Test::TempDir dir;
  const int w = 1000, h = 349 * 9 + 17;
  velquin::TiffLayout l;
  l.width = w;
  l.height = h;
  l.compression = "LZW";
  const auto rgb = Samples<vigra::UInt8>(w, h, 3);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    VQ::Test::ThreadCountScope scope(threads);
    int lastRow = -1, calls = 0;
    try {
      velquin::WriteStripTiff(dir.file("failed.tif"), l, [&](int y0, int rows, void* buffer) {
        ++calls;
        if (y0 >= 5 * 349) throw std::runtime_error("the photo went away");
        lastRow = y0 + rows - 1;
        std::memcpy(buffer, rgb.data() + std::size_t(y0) * w * 3, std::size_t(rows) * w * 3);
      });
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "the photo went away");
    }
    EXPECT_EQ(lastRow, 5 * 349 - 1);
    EXPECT_EQ(calls, 6);
  }
}

TEST(TiffStrips, RefusesOtherCompressionsBeforeTouchingTheFile) {
  VQ::Test::TempDir dir;
  for (const char* c : {"JPEG", "lzw", "RLE", "90"}) {
    EXPECT_FALSE(velquin::TiffCompressionKnown(c)) << c;
    EXPECT_THROW(Write(dir.file("x.tif"), 4, 4, 3, c, Samples<vigra::UInt8>(4, 4, 3)),
                 velquin::TiffCompressionRefused)
        << c;
    struct stat st {};
    EXPECT_NE(::stat(dir.file("x.tif").c_str(), &st), 0);
  }
}

}  // namespace
