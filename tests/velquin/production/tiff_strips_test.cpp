// The strip TIFF writer: the same file whatever the number of threads compressing, the pixels
// read back as written, every row fetched once in order, refused compressions.
#include <gtest/gtest.h>

#include <omp.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>

#include "support/image_fixtures.h"
#include "support/temp_dir.h"
#include "velquin/production/tiff_strips.h"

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
