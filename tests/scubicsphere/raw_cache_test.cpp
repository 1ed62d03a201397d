// The raw panorama cache file: whole-file round trips in 512-row blocks, truncated files, a
// failed rewrite that keeps the old file, rectangles (checked before the file is opened, 64-bit
// offsets on a sparse file of more than 2^31 pixels), the preview size, the bilinear sampler,
// the block copy and the 32-bit resample.
#include "scubicsphere/raw_cache.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scs_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace VQ::Test::Scs;
using VQ::Test::SameImage;
using VQ::Test::TempDir;
using VQ::Test::ToCached;
using VQ::Test::ToMemory;

// Builds a test image from a cheap hash of column, row and seed. With seed 0, pixel (1, 0) gets v
// = 2654435761 and is (177, 243, 118) at 8 bits. A different seed shifts v, which is how tests get
// a second image of the same size with other content.
template <class T>
MemRgb<T> Pattern(int w, int h, int seed = 0) {
  MemRgb<T> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Values that use every byte of the channel, so a byte-order slip shows.
      const std::uint64_t v = (std::uint64_t(x) * 2654435761u + std::uint64_t(y) * 40503u + seed);
      // The casts keep the low bits of v, so each channel type gets its own wrapped values. The
      // arithmetic is unsigned, so overflow is well defined.
      img(x, y) = Rgb<T>(static_cast<T>(v), static_cast<T>(v >> 7), static_cast<T>(v * 31 + 7));
    }
  return img;
}

// Returns -1 when stat fails, which lets a test tell a missing file from an empty one.
std::int64_t FileLength(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? std::int64_t(st.st_size) : -1;
}

std::string FileBytes(const std::string& path) { return VQ::Test::ReadFileText(path); }

// The message of the std::runtime_error that `f` throws, "" when it throws nothing.
template <class F>
std::string ErrorOf(F f) {
  // Other exception types pass through and fail the calling test. Callers compare the text
  // exactly, so the messages are part of what these tests pin down.
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// The typed tests register as RawFile/0, RawFile/1 and so on, so the plain TEST(RawFile, ...)
// cases below can share the name without a clash.
template <class T>
class RawFile : public ::testing::Test {};
TYPED_TEST_SUITE(RawFile, PixelChannels);

TYPED_TEST(RawFile, RoundTripHasTheExactLengthAndLittleEndianChannels) {
  TempDir dir;
  const std::string path = dir.file("pano.raw");
  // 1300 rows make two full blocks of 512 and a last one of 276, so the partial block is covered
  // too.
  const auto original = Pattern<TypeParam>(1000, 1300);
  WriteRawImageFile(ToCached(original), wxString::FromUTF8(path));
  const std::int64_t bytesPerPixel = 3 * sizeof(TypeParam);
  // Pixels alone make up the length: there is no header and no row padding.
  EXPECT_EQ(FileLength(path), 1000LL * 1300 * bytesPerPixel);
  // Pixel (1, 0), green channel, lowest byte first.
  const std::string bytes = FileBytes(path);
  const TypeParam g = original(1, 0)[1];
  // The offset skips pixel 0 and the red channel of pixel 1. At 16 bits that is 6 + 2, so bytes 8
  // and 9 are checked.
  for (std::size_t b = 0; b < sizeof(TypeParam); ++b)
    EXPECT_EQ(static_cast<unsigned char>(bytes[bytesPerPixel + sizeof(TypeParam) + b]),
              static_cast<unsigned char>(std::uint64_t(g) >> (8 * b)));
  // The file does not store its dimensions, so the target must have the right size before the
  // read.
  CachedRgb<TypeParam> back(1000, 1300);
  ReadRawImageFile(wxString::FromUTF8(path), back);
  EXPECT_TRUE(SameImage(ToMemory(back), original));
}

// A file cut short: the blocks of 512 rows before the cut arrive, the read that meets the end
// throws instead of handing out garbage.
TEST(RawFile, TruncatedFileThrowsAtTheBlockThatMeetsTheEnd) {
  TempDir dir;
  const std::string path = dir.file("short.raw");
  const auto original = Pattern<unsigned char>(1000, 1300);
  WriteRawImageFile(ToCached(original), wxString::FromUTF8(path));
  // The cut leaves 1100 rows. The third block needs rows 1024 to 1299 but finds 76 of its 276
  // rows.
  ASSERT_EQ(::truncate(path.c_str(), 1000LL * 1100 * 3), 0);
  CachedRgb<unsigned char> back(1000, 1300);
  EXPECT_EQ(ErrorOf([&] { ReadRawImageFile(wxString::FromUTF8(path), back); }), "read file error");
  const auto got = ToMemory(back);
  // These are the first and last rows of the two complete blocks.
  for (int y : {0, 511, 512, 1023}) EXPECT_EQ(got(17, y), original(17, y)) << "row " << y;
  // Rows 1024 and 1099 are still in the file, yet they must stay black: a block is handed over
  // whole or not at all. Row 1299 lies past the cut.
  for (int y : {1024, 1099, 1299})
    EXPECT_EQ(got(17, y), Rgb<unsigned char>(0, 0, 0)) << "row " << y;
}

TEST(RawFile, MissingOrUnwritablePathsFailToOpen) {
  TempDir dir;
  CachedRgb<unsigned char> img(10, 10);
  EXPECT_EQ(ErrorOf([&] { ReadRawImageFile(wxString::FromUTF8(dir.file("none.raw")), img); }),
            "open file error");
  EXPECT_EQ(ErrorOf([&] {
              WriteRawImageFile(img, wxString::FromUTF8(dir.file("no/such/folder/x.raw")));
            }),
            "open file error");
}

// A write that fails part-way (here: the file-size limit of the process, as a full disk would)
// leaves the old cache file whole and no temporary file beside it.
TEST(RawFile, AFailedRewriteKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("pano.raw");
  const auto original = Pattern<unsigned char>(300, 200);
  WriteRawImageFile(ToCached(original), wxString::FromUTF8(path));
  const std::string before = FileBytes(path);
  ASSERT_EQ(before.size(), 300u * 200 * 3);

  // The limit applies to the whole process, so the old value is kept and put back as soon as the
  // write has returned.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. With the signal ignored, the write that crosses the limit
  // fails with an error code, which the writer can turn into an exception.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 64 * 1024;  // a third of the file
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Seed 5 gives the new image other content, so an unchanged file proves that the old one was not
  // replaced. ErrorOf catches the expected exception, so control reaches the lines that restore
  // the limit and the signal handler.
  const std::string error = ErrorOf(
      [&] { WriteRawImageFile(ToCached(Pattern<unsigned char>(300, 200, 5)), wxString::FromUTF8(path)); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(error, "write file error");
  // Comparing inside EXPECT_TRUE keeps a failure from printing 180000 bytes of pixel data.
  EXPECT_TRUE(FileBytes(path) == before) << "the old cache file changed";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "a temporary file stayed behind";
}

TEST(RawFile, NonAsciiPath) {
  TempDir dir;
  // The name mixes a space with two-byte and three-byte UTF-8 sequences. A hex escape takes in
  // every hex digit that follows it, so the character after one must not be a digit or a letter
  // from a to f.
  const wxString path =
      wxString::FromUTF8((dir.path() + "/Pan\xC3\xB6rama \xE5\x85\xA8\xE6\x99\xAF.raw").c_str());
  const auto original = Pattern<unsigned short>(64, 32);
  WriteRawImageFile(ToCached(original), path);
  CachedRgb<unsigned short> back(64, 32);
  ReadRawImageFile(path, back);
  EXPECT_TRUE(SameImage(ToMemory(back), original));
}

// One rectangle against a file of 300 x 200 pixels; `valid` selects the expected outcome in both
// the read and the write tests. The name becomes part of the test name, so it must be unique and
// hold no spaces.
struct RoiCase {
  const char* name;
  int x, y, w, h;
  bool valid;
};
// The limits are tested one step apart: LastPixel ends at 299 + 1 = 300 and passes, while
// RightOfFile ends at 290 + 11 = 301 and BelowFile at 195 + 6 = 201, and both are refused.
const RoiCase kRois[] = {
    {"Whole", 0, 0, 300, 200, true},      {"Inner", 40, 30, 50, 20, true},
    {"LastPixel", 299, 199, 1, 1, true},  {"RightOfFile", 290, 0, 11, 5, false},
    {"BelowFile", 0, 195, 5, 6, false},   {"NegativeX", -1, 0, 5, 5, false},
    {"NegativeY", 0, -3, 5, 5, false},    {"EmptyWidth", 10, 10, 0, 5, false},
    {"EmptyHeight", 10, 10, 5, 0, false}, {"StartsOutside", 300, 0, 1, 1, false},
};

class RawRoi : public ::testing::TestWithParam<RoiCase> {};

TEST_P(RawRoi, ReadsTheRectangleOrRefusesBeforeOpening) {
  const auto& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("pano.raw"), missing = dir.file("missing.raw");
  const auto original = Pattern<unsigned short>(300, 200);
  WriteRawImageFile(ToCached(original), wxString::FromUTF8(path));
  // Starts without a size: unlike ReadRawImageFile, the rectangle readers shape the target
  // themselves.
  CachedRgb<unsigned short> got;
  // An invalid rectangle is refused without touching the file: no "open file error" first.
  EXPECT_EQ(ErrorOf([&] {
              ReadRawRoiRGB16(wxString::FromUTF8(missing), 300, 200, wxRect(c.x, c.y, c.w, c.h),
                              got);
            }),
            c.valid ? "open file error" : "roi error");
  const std::string err = ErrorOf([&] {
    ReadRawRoiRGB16(wxString::FromUTF8(path), 300, 200, wxRect(c.x, c.y, c.w, c.h), got);
  });
  if (!c.valid) {
    EXPECT_EQ(err, "roi error");
    return;
  }
  ASSERT_EQ(err, "");
  MemRgb<unsigned short> crop(c.w, c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) crop(x, y) = original(c.x + x, c.y + y);
  EXPECT_TRUE(SameImage(ToMemory(got), crop));
}

// The cases with an image to write (a cached image is never empty).
std::vector<RoiCase> WriteRois() {
  std::vector<RoiCase> out;
  // Drops EmptyWidth and EmptyHeight, for which no source image could be made; the other invalid
  // cases stay in.
  for (const auto& c : kRois)
    if (c.w > 0 && c.h > 0) out.push_back(c);
  return out;
}

class RawRoiWrite : public ::testing::TestWithParam<RoiCase> {};

TEST_P(RawRoiWrite, WritesTheRectangleAndNothingElse) {
  const auto& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("pano.raw");
  WriteRawImageFile(ToCached(Pattern<unsigned char>(300, 200)), wxString::FromUTF8(path));
  const std::string before = FileBytes(path);
  // In the Whole case a patch with seed 0 would equal the file, and a write that did nothing would
  // pass. Seed 99 makes every red byte differ.
  const auto patch = Pattern<unsigned char>(c.w, c.h, 99);
  const std::string err = ErrorOf([&] {
    WriteRawRoiRGB8(ToCached(patch), wxString::FromUTF8(path), 300, 200, wxPoint(c.x, c.y));
  });
  const std::string after = FileBytes(path);
  ASSERT_EQ(after.size(), before.size()) << "the file keeps its length";
  if (!c.valid) {
    EXPECT_EQ(err, "roi error");
    EXPECT_EQ(after, before);
    return;
  }
  ASSERT_EQ(err, "");
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      // Rows follow each other without gaps, three bytes a pixel: (299, 199) is at (199 * 300 +
      // 299) * 3 = 179997, the last pixel of the 180000 bytes.
      const std::size_t at = (std::size_t(y) * 300 + x) * 3;
      const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
      for (int k = 0; k < 3; ++k) {
        const unsigned char want =
            inside ? patch(x - c.x, y - c.y)[k] : static_cast<unsigned char>(before[at + k]);
        ASSERT_EQ(static_cast<unsigned char>(after[at + k]), want) << x << "," << y;
      }
    }
}
INSTANTIATE_TEST_SUITE_P(All, RawRoi, ::testing::ValuesIn(kRois),
                         [](const auto& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(All, RawRoiWrite, ::testing::ValuesIn(WriteRois()),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RawRoiWriteFile, MissingFileIsNotCreated) {
  TempDir dir;
  const std::string path = dir.file("missing.raw");
  // The 4 x 4 rectangle fits the stated 10 x 10 size, so the rectangle check passes and the
  // failure comes from opening the file.
  EXPECT_EQ(ErrorOf([&] {
              WriteRawRoiRGB32(CachedRgb<unsigned int>(4, 4), wxString::FromUTF8(path), 10, 10,
                               wxPoint(0, 0));
            }),
            "open file error");
  EXPECT_EQ(FileLength(path), -1);
}

// 50000 x 50000 pixels (7.5 GB, sparse): the rectangle's offsets lie far above 2^31 and 2^32.
TEST(RawRoiWriteFile, SparseFileAboveTwoToTheThirtyOnePixels) {
  TempDir dir;
  const std::string path = dir.file("huge.raw");
  const int side = 50000;
  // The cast must come before the product: 50000 * 50000 is 2.5 billion and overflows a 32-bit
  // int.
  const std::int64_t length = std::int64_t(side) * side * 3;
  { std::ofstream create(path, std::ios::binary); }
  ASSERT_EQ(::truncate(path.c_str(), length), 0) << "the file system must allow sparse files";
  const auto patch = Pattern<unsigned char>(16, 8, 5);
  // The patch starts at pixel 49990 * 50000 + 49980 = 2499549980, byte 7498649940. An offset
  // computed in 32 bits would land elsewhere or turn negative.
  const wxPoint at(side - 20, side - 10);
  WriteRawRoiRGB8(ToCached(patch), wxString::FromUTF8(path), side, side, at);
  EXPECT_EQ(FileLength(path), length);
  CachedRgb<unsigned char> back;
  ReadRawRoiRGB8(wxString::FromUTF8(path), side, side, wxRect(at.x, at.y, 16, 8), back);
  EXPECT_TRUE(SameImage(ToMemory(back), patch));
  // Its neighbours in the same rows are still the file's zeros.
  ReadRawRoiRGB8(wxString::FromUTF8(path), side, side, wxRect(at.x - 4, at.y, 4, 8), back);
  EXPECT_TRUE(SameImage(ToMemory(back), MemRgb<unsigned char>(4, 8)));
}

struct PreviewCase {
  const char* name;
  int w, h, pw, ph;
};
// The bound is 2^23 = 8388608 pixels, and larger images shrink by sqrt(2^23 / pixels). For 4500 x
// 3000 the factor is about 0.7883, giving 3547 x 2365, which rounding leaves 47 pixels above the
// bound. The strip rounds its height to 1182 and takes six times that as width, since 12000 scaled
// directly would give about 7094.
const PreviewCase kPreviews[] = {{"TwoToTheTwentyThreeKeepsItsSize", 4096, 2048, 4096, 2048},
                                 {"SphereStaysTwoToOne", 4098, 2049, 4096, 2048},
                                 {"StripStaysSixToOne", 12000, 2000, 7092, 1182},
                                 {"OtherAspectRoundsBothSides", 4500, 3000, 3547, 2365},
                                 {"Small", 300, 200, 300, 200}};

class PreviewSize : public ::testing::TestWithParam<PreviewCase> {};
TEST_P(PreviewSize, Table) {
  const auto& c = GetParam();
  // Any blend of a uniform image is the same colour, so the last pixel shows that the preview is
  // filled right to its corner.
  const CachedRgb<unsigned char> src(c.w, c.h, Rgb<unsigned char>(10, 20, 30));
  CachedRgb<unsigned char> preview;
  MakePreviewImage(src, preview);
  EXPECT_EQ(preview.width(), c.pw);
  EXPECT_EQ(preview.height(), c.ph);
  EXPECT_EQ(preview.PixelRef(c.pw - 1, c.ph - 1), Rgb<unsigned char>(10, 20, 30));
}
INSTANTIATE_TEST_SUITE_P(All, PreviewSize, ::testing::ValuesIn(kPreviews),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Preview, SmallImageIsCopiedAndKeepsItsPixelType) {
  const auto original = Pattern<unsigned int>(120, 60);
  CachedRgb<unsigned int> preview;
  MakePreviewImage(ToCached(original), preview);
  EXPECT_TRUE(SameImage(ToMemory(preview), original));
}

TEST(SampleBilinear, BlendsAndReplicatesTheLastColumnAndRow) {
  MemRgb<unsigned char> img(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      img(x, y) = Rgb<unsigned char>(static_cast<unsigned char>(40 * x),
                                     static_cast<unsigned char>(50 * y), 7);
  const CachedRgb<unsigned char> c = ToCached(img);
  const VQ::SCubicSphere::CachedImageRegion<Rgb<unsigned char>> whole{0, 0, &c, 4, 3};
  EXPECT_EQ(SampleBilinear(whole, 3.5, 1.0), img(3, 1));
  EXPECT_EQ(SampleBilinear(whole, 1.0, 2.5), img(1, 2));
  // Halfway between columns 1 and 2 red is (40 + 80) / 2 = 60; halfway between rows 0 and 1 green
  // is 25.
  EXPECT_EQ(SampleBilinear(whole, 1.5, 0.5), Rgb<unsigned char>(60, 25, 7));
  EXPECT_EQ(SampleBilinear(whole, 0.25, 0.0), Rgb<unsigned char>(10, 0, 7));
  // A region of the image: positions are relative to it, its own last column replicates.
  const VQ::SCubicSphere::CachedImageRegion<Rgb<unsigned char>> part{1, 1, &c, 3, 3};
  // The last two values of a region are its exclusive right and bottom edges, not a size: this one
  // spans columns 1 and 2. Position 1.5 is therefore past its last column and gives img(2, 1),
  // although the image itself has a column 3.
  EXPECT_EQ(SampleBilinear(part, 0.0, 0.0), img(1, 1));
  EXPECT_EQ(SampleBilinear(part, 1.5, 0.0), img(2, 1));
}

TEST(CopyBlockToCachedImage, WritesTheRectangleOnly) {
  const auto block = Pattern<unsigned short>(5, 4);
  CachedRgb<unsigned short> dst(12, 10, Rgb<unsigned short>(1, 1, 1));
  // The rectangle's right and bottom edges are exclusive as well: 10 - 6 by 5 - 2 takes 4 x 3
  // pixels, exactly what is left of the 5 x 4 block from (1, 1) on. Destination (6, 2) receives
  // block(1, 1).
  CopyBlockToCachedImage(block.upperLeft() + vigra::Diff2D(1, 1),
                         VQ::SCubicSphere::CachedImageRect<Rgb<unsigned short>>{6, 2, &dst, 10, 5});
  const auto got = ToMemory(dst);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 6 && x < 10 && y >= 2 && y < 5;
      EXPECT_EQ(got(x, y), inside ? block(x - 5, y - 1) : Rgb<unsigned short>(1, 1, 1))
          << x << "," << y;
    }
}

// Halving samples destination pixel (x, y) at source (2x, 2y) exactly, at every depth; another
// factor interpolates between the two neighbours, corner-aligned (pixel 0 at source 0).
TEST(ResizeCFImageBilinear, HalvesAtEvenPositionsAndInterpolatesOtherwise) {
  const auto original8 = Pattern<unsigned char>(400, 200);
  const CachedRgb<unsigned char> src8 = ToCached(original8);
  CachedRgb<unsigned char> half8(200, 100);
  ResizeCFImageBilinear8(src8, half8, {0, 0, &src8, 400, 200});
  const auto got8 = ToMemory(half8);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(got8(x, y), original8(2 * x, 2 * y)) << x << "," << y;

  vigra::BasicImage<Rgb<unsigned short>> ramp(5, 1);
  for (int x = 0; x < 5; ++x) ramp(x, 0) = Rgb<unsigned short>(1000 * x, 0, 65535);
  const CachedRgb<unsigned short> src16 = ToCached(ramp);
  CachedRgb<unsigned short> wide(8, 1);
  ResizeCFImageBilinear16(src16, wide, {0, 0, &src16, 5, 1});
  const auto got16 = ToMemory(wide);
  for (int x = 0; x < 8; ++x) {
    // The step is source width over destination width, 0.625 here. Pixel 1 sits at 0.625 and gets
    // 625; pixel 7 sits at 4.375, where both neighbours are column 4, and gets 4000.
    const double at = x * 5.0 / 8.0;
    const int left = static_cast<int>(at), right = std::min(left + 1, 4);  // clamped at the end
    const double want = 1000 * left + (at - left) * 1000 * (right - left);
    EXPECT_EQ(got16(x, 0)[0], static_cast<unsigned short>(want + 0.5)) << x;
    // A channel at its maximum must come back unchanged, so the weights have to add up to one and
    // rounding must not wrap to 0.
    EXPECT_EQ(got16(x, 0)[2], 65535);
  }
}

TEST(ResampleIntoCachedRGB32, SamplesTheSourceAtScaledPositions) {
  const auto original = Pattern<unsigned int>(40, 30);
  const CachedRgb<unsigned int> src = ToCached(original);
  CachedRgb<unsigned int> dst(20, 15);
  // Both factors are 2, so each sample falls on a source pixel and must match to the last bit.
  // Single-precision arithmetic would fail here, as a float holds 24 significant bits of a 32-bit
  // channel.
  ResampleIntoCachedRGB32(src, dst, {0, 0, &src, 40, 30});
  const auto got = ToMemory(dst);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(got(x, y), original(2 * x, 2 * y)) << x << "," << y;
}

}  // namespace
