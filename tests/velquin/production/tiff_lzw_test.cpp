// Our LZW coder against the TIFF library's encoder, byte for byte: every input length over the
// code-width changes and the table's first fill, long runs, ramps, and strips whose ratio of
// input to output falls so that the table is cleared early.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "velquin/production/export/tiff_lzw.h"

namespace {

// A TIFF stream in memory, for the library to encode one strip into.
struct Memory {
  std::vector<char> bytes;
  toff_t at = 0;
  static tmsize_t Read(thandle_t, void*, tmsize_t) { return 0; }
  static tmsize_t Write(thandle_t h, void* data, tmsize_t n) {
    auto* m = static_cast<Memory*>(h);
    const std::size_t end = static_cast<std::size_t>(m->at) + static_cast<std::size_t>(n);
    if (end > m->bytes.size()) m->bytes.resize(end);
    std::memcpy(m->bytes.data() + m->at, data, static_cast<std::size_t>(n));
    m->at += n;
    return n;
  }
  static toff_t Seek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<Memory*>(h);
    m->at = (whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->bytes.size() : 0) + off;
    return m->at;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t h) { return static_cast<Memory*>(h)->bytes.size(); }
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}
};

// The library's LZW strip of `data`, as one row of grey bytes.
std::vector<char> LibraryLzw(const std::vector<unsigned char>& data) {
  Memory m;
  TIFF* tif = TIFFClientOpen("lzw", "w", &m, Memory::Read, Memory::Write, Memory::Seek,
                             Memory::Close, Memory::Size, Memory::Map, Memory::Unmap);
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(data.size()));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t{1});
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t{8});
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t{1});
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(PHOTOMETRIC_MINISBLACK));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(COMPRESSION_LZW));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t{1});
  std::vector<char> out;
  if (TIFFWriteEncodedStrip(tif, 0, const_cast<unsigned char*>(data.data()),
                            static_cast<tmsize_t>(data.size())) >= 0) {
    toff_t* offsets = nullptr;
    toff_t* counts = nullptr;
    if (TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) == 1 &&
        TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) == 1)
      out.assign(m.bytes.begin() + offsets[0], m.bytes.begin() + offsets[0] + counts[0]);
  }
  TIFFCleanup(tif);
  return out;
}

std::vector<char> OurLzw(const std::vector<unsigned char>& data) {
  std::vector<char> out(7, 'x');  // what was in the buffer goes
  velquin::EncodeTiffLzw(data.data(), data.size(), out);
  return out;
}

struct Kind {
  const char* name;
  std::function<unsigned char(std::size_t i, std::mt19937& random)> byte;
};

const Kind kKinds[] = {
    // A new string nearly every byte: the widths change and the table fills soonest.
    {"Noise", [](std::size_t, std::mt19937& r) { return static_cast<unsigned char>(r()); }},
    // Strings that grow long.
    {"Constant", [](std::size_t, std::mt19937&) { return static_cast<unsigned char>(7); }},
    {"Ramp", [](std::size_t i, std::mt19937&) { return static_cast<unsigned char>(i / 50); }},
    {"SmoothWithNoise",
     [](std::size_t i, std::mt19937& r) {
       return static_cast<unsigned char>((i / 300) + (r() & 3));
     }},
};

TEST(TiffLzw, SameBytesAsTheLibraryAtEveryLength) {
  std::mt19937 random(11);
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    std::vector<unsigned char> data;
    // Noise passes 511, 1023 and 2047 codes and fills the table (4094) within these lengths, so
    // the strip's last code meets each of them.
    for (std::size_t n = 1; n <= 5200; ++n) {
      data.push_back(kind.byte(n, random));
      ASSERT_EQ(OurLzw(data), LibraryLzw(data)) << n << " bytes";
    }
  }
}

TEST(TiffLzw, SameBytesAsTheLibraryOnWholeStrips) {
  std::mt19937 random(5);
  const std::size_t n = 1 << 20;
  const struct {
    const char* name;
    std::function<unsigned char(std::size_t)> byte;
  } kStrips[] = {
      {"Photo", [&](std::size_t i) {
         return static_cast<unsigned char>((i / 4 / 7) % 200 + (random() >> 30));
       }},
      // Runs give way to noise: the ratio falls and the table is cleared before it is full.
      {"RunsThenNoise",
       [&](std::size_t i) { return static_cast<unsigned char>(i < n / 2 ? 3 : random()); }},
      {"SparseNoise", [&](std::size_t i) {
         return static_cast<unsigned char>(random() % 5 == 0 ? random() : (i >> 10));
       }},
      {"Noise", [&](std::size_t) { return static_cast<unsigned char>(random()); }},
  };
  for (const auto& strip : kStrips) {
    SCOPED_TRACE(strip.name);
    std::vector<unsigned char> data(n);
    for (std::size_t i = 0; i < n; ++i) data[i] = strip.byte(i);
    const std::vector<char> expected = LibraryLzw(data);
    ASSERT_GT(expected.size(), 100u);
    EXPECT_TRUE(OurLzw(data) == expected);
  }
}

}  // namespace
