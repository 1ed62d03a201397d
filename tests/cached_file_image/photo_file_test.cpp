// Bad photo files through the import: each gives an error that names the file and says what is
// wrong, in a child process that may not grow by more than a few hundred MiB and is stopped if
// it hangs. Also the import limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>

#include "cached_file_image/cf_import.h"
#include "cached_file_image/photo_file.h"
#include "platform/memory.h"
#include "support/bounded_run.h"
#include "support/temp_dir.h"

namespace {

using Rgb8 = vigra::RGBValue<unsigned char>;
using Bytes = std::string;

// A 60000 x 60000 RGB picture takes 10,800,000,000 bytes at 8 bits a sample, far beyond this, so
// an import that allocated by the declared size would show up as a run that did not finish.
constexpr std::uint64_t kHeadroom = 256ull << 20;
constexpr unsigned kWatchdogSeconds = 30;

// wxString::FromUTF8 yields an empty string for invalid UTF-8, so a test path must be valid UTF-8
// to reach the import unchanged.
std::wstring Wide(const std::string& utf8) {
  return wxString::FromUTF8(utf8.c_str()).ToStdWstring();
}

// The braces build a string of exactly two chars, so zero bytes are kept: Be16(67) is 00 43. The
// value must fit in 16 bits, as higher bits are lost.
Bytes Be16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
Bytes Be32(std::uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }
Bytes Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
Bytes Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A baseline JPEG header (one table each, three components) that declares w x h, followed
// by a few hundred bytes of scan data.
Bytes JpegClaiming(unsigned w, unsigned h) {
  // Literals with zero bytes need an explicit length here, because the constructor from a bare
  // char pointer stops at the first zero.
  Bytes b("\xFF\xD8", 2);
  // Each segment length counts its own two bytes but not the marker: 67 = 2 + 1 + 64 table
  // entries.
  b += Bytes("\xFF\xDB", 2) + Be16(67) + Bytes(1, '\0') + Bytes(64, '\1');
  // Height goes before width in this segment. Its length is 2 + 1 + 2 + 2 + 1 + 3 * 3 = 17, three
  // bytes for each component.
  b += Bytes("\xFF\xC0", 2) + Be16(17) + Bytes(1, 8) + Be16(h) + Be16(w) + Bytes(1, 3);
  for (char c = 1; c <= 3; ++c) b += Bytes(1, c) + Bytes("\x11\0", 2);
  // Sixteen counts, one per code length: a single code of length 1 and none longer. Each table
  // then lists one symbol, hence the length 2 + 1 + 16 + 1 = 20 below.
  const Bytes bits = Bytes(1, 1) + Bytes(15, '\0');
  b += Bytes("\xFF\xC4", 2) + Be16(20) + Bytes(1, '\0') + bits + Bytes(1, '\0');
  b += Bytes("\xFF\xC4", 2) + Be16(20) + Bytes(1, 0x10) + bits + Bytes(1, '\0');
  b += Bytes("\xFF\xDA", 2) + Be16(12) + Bytes(1, 3);
  for (char c = 1; c <= 3; ++c) b += Bytes(1, c) + Bytes(1, '\0');
  // With that single one-bit code, the zero bytes decode as valid empty blocks of two bits, so 400
  // bytes give 1,600 blocks. A 60000 x 60000 picture needs 7500 * 7500 * 3 = 168,750,000, so the
  // data is well formed but far too short.
  b += Bytes("\0\x3F\0", 3) + Bytes(400, '\0') + Bytes("\xFF\xD9", 2);
  return b;
}

// The CRC that PNG chunks carry, computed bit by bit without a table. The loop variable is
// unsigned char because a negative char would be sign-extended and disturb the upper 24 bits.
std::uint32_t Crc32(const Bytes& data) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char ch : data) {
    c ^= ch;
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// The length counts the data alone, while the CRC covers type and data. An empty chunk such as
// IEND therefore has length 0 but still a nonzero CRC.
Bytes PngChunk(const Bytes& type, const Bytes& data) {
  return Be32(static_cast<std::uint32_t>(data.size())) + type + data + Be32(Crc32(type + data));
}

// A PNG signature and header that declare w x h RGB, with a tiny data chunk.
Bytes PngClaiming(unsigned w, unsigned h) {
  // 13 bytes: two 4-byte sizes, then depth 8, colour type 2 (RGB) and three zero bytes.
  const Bytes ihdr = Be32(w) + Be32(h) + Bytes("\x08\x02\0\0\0", 5);
  return Bytes("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", ihdr) +
         PngChunk("IDAT", Bytes("\x78\x9C\x03\0\0\0\0\x01", 8)) + PngChunk("IEND", "");
}

// An uncompressed 4 x 4 RGB TIFF, one strip, without its BitsPerSample tag (so 1 bit per sample
// by the format's default, although the strip holds 8-bit samples).
Bytes TiffWithoutBitsPerSample() {
  struct Entry {
    unsigned tag, type;
    std::uint32_t value;
  };
  // The strip follows the 8-byte header, the 2-byte entry count, seven 12-byte entries and the
  // 4-byte link to the next directory, so it starts at 98. Another entry changes the 7 here and in
  // the Le16(7) below.
  const std::uint32_t dataAt = 8 + 2 + 7 * 12 + 4;
  // Tags must ascend, as TIFF requires. The strip length is 4 * 4 * 3 = 48 bytes; read at 1 bit
  // per sample, a row would take 2 bytes and the picture 8.
  const Entry entries[] = {{256, 3, 4}, {257, 3, 4},      {259, 3, 1},  {262, 3, 2},
                           {273, 4, dataAt}, {277, 3, 3}, {279, 4, 48}};
  Bytes b = Bytes("II*\0", 4) + Le32(8) + Le16(7);
  // A 16-bit value sits in the first two bytes of the 4-byte field, so in little-endian order one
  // Le32 serves both entry types.
  for (const Entry& e : entries) b += Le16(e.tag) + Le16(e.type) + Le32(1) + Le32(e.value);
  b += Le32(0);
  return b + Bytes(48, '\x80');
}

// A BMP header that declares a 100000 x 100000 24-bit picture and holds no pixel.
Bytes BmpClaimingHuge() {
  // Pixels would start at 14 + 40 = 54, which is also the end of the file. The declared picture
  // needs 30,000,000,000 bytes, more than 32-bit arithmetic can hold.
  return Bytes("BM", 2) + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32(100000) +
         Le32(100000) + Le16(1) + Le16(24) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
         Le32(0);
}

// The fixed seed repeats the picture from run to run. Noise hardly compresses, so a file cut to
// 60% ends inside its pixel data, with the header intact.
vigra::BasicImage<Rgb8> Noise(int w, int h) {
  std::mt19937 rng(7);
  vigra::BasicImage<Rgb8> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img(x, y) = Rgb8(static_cast<unsigned char>(rng()), static_cast<unsigned char>(rng()),
                       static_cast<unsigned char>(rng()));
  return img;
}

// A real file of the format the name's extension gives, cut to `keep` of its length.
Bytes Exported(const std::string& dir, const std::string& name, double keep) {
  // The prefix keeps the source apart from the file under test, which goes into the same folder.
  const std::string path = dir + "/src-" + name;
  vigra::exportImage(vigra::srcImageRange(Noise(64, 48)), vigra::ImageExportInfo(path.c_str()));
  const Bytes all = VQ::Test::ReadFileText(path);
  return all.substr(0, static_cast<std::size_t>(static_cast<double>(all.size()) * keep));
}

enum class Make { kFile, kFolder, kFifo, kNothing };

// For entries that are not kFile, content is null and must not be called. The test looks for
// reason as a substring of the message.
struct BadFile {
  const char* name;
  const char* file;
  std::function<Bytes(const std::string& dir)> content;
  const char* reason;       // part of the message after the file name
  bool headerLevel = true;  // refused before the target image took the file's size
  Make make = Make::kFile;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// object's raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

Bytes Literal(const char* s, std::size_t n) { return Bytes(s, n); }

const BadFile kBadFiles[] = {
    {"PnmHeaderNamedJpeg", "pnm.jpg", [](auto&) { return Literal("P6#", 3) + Bytes(16, ' '); },
     "the content is not JPEG as the extension says"},
    {"JpegClaiming60000Square", "big.jpg", [](auto&) { return JpegClaiming(60000, 60000); },
     "too few for a 60000 x 60000 picture"},
    {"PbmHeaderNamedPng", "p4.png", [](auto&) { return Literal("P4", 2); },
     "the content is not PNG as the extension says"},
    {"RadianceHeaderNamedTiff", "ra.tif", [](auto&) { return Literal("#?RADIANC", 9); },
     "the content is not TIFF as the extension says"},
    {"SunRasterHeaderNamedBmp", "sun.bmp", [](auto&) { return Literal("\x59\xA6\x6A\x95", 4); },
     "the content is not BMP as the extension says"},
    {"SunRasterHeaderUpperCaseJpg", "SUN.JPG",
     [](auto&) { return Literal("\x59\xA6\x6A\x95", 4); }, "the content is not JPEG"},
    {"PnmUnderItsOwnExtension", "photo.pnm", [](auto&) { return Literal("P6\n1 1\n255\n", 11); },
     "\".pnm\" is not a supported photo format"},
    {"NoExtension", "photo", [](auto&) { return Literal("\xFF\xD8\xFF", 3); },
     "has no extension naming a photo format"},
    {"RgbTiffWithoutBitsPerSample", "nobits.tif", [](auto&) { return TiffWithoutBitsPerSample(); },
     "1 bits per sample"},
    {"EmptyFile", "empty.png", [](auto&) { return Bytes(); }, "the file is empty"},
    {"PngNamedJpeg", "png.jpg", [](auto& d) { return Exported(d, "x.png", 1.0); },
     "not JPEG as the extension says (it is PNG)"},
    {"PngClaiming60000Square", "big.png", [](auto&) { return PngClaiming(60000, 60000); },
     "too few for a 60000 x 60000 picture"},
    {"BmpClaimingHuge", "big.bmp", [](auto&) { return BmpClaimingHuge(); },
     "the file ends before its picture is complete"},
    {"TruncatedJpeg", "cut.jpg", [](auto& d) { return Exported(d, "x.jpg", 0.6); },
     "the file ends before its picture is complete", false},
    {"TruncatedPng", "cut.png", [](auto& d) { return Exported(d, "x.png", 0.6); },
     "damaged PNG data", false},
    {"FolderNamedJpeg", "folder.jpg", nullptr, "is a folder, not a photo", true, Make::kFolder},
    {"PipeNamedJpeg", "pipe.jpg", nullptr, "is not a regular file", true, Make::kFifo},
    {"MissingFile", "none.jpg", nullptr, "cannot open: No such file or directory", true,
     Make::kNothing},
};

class BadPhotoFile : public ::testing::TestWithParam<BadFile> {};

// The child turns its outcome into a string, and the parent makes the checks on it, since a failed
// expectation inside the child would not be recorded here.
TEST_P(BadPhotoFile, IsRefusedWithItsReasonAndWithoutAllocating) {
  const BadFile& c = GetParam();
  VQ::Test::TempDir dir;
  const std::string path = dir.file(c.file);
  switch (c.make) {
    case Make::kFile: ASSERT_TRUE(VQ::Test::WriteFileText(path, c.content(dir.path()))); break;
    case Make::kFolder: ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); break;
    // Opening a FIFO for reading blocks until a writer appears, and none does here, so a reader
    // that opens it plainly hangs until the watchdog stops it.
    case Make::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Make::kNothing: break;
  }
  const std::string expected = path + ": ";
  const VQ::Test::BoundedRun run = VQ::Test::RunBounded(
      [&] {
        // The odd 2 x 3 size is a marker: if it survives the failed import, the target was not
        // resized.
        vigra::CachedFileImage<Rgb8> image(2, 3);
        try {
          ImportCachedImage(Wide(path), 1, image);
          return std::string("imported");
        } catch (const PhotoImportError& e) {
          const bool untouched = image.width() == 2 && image.height() == 3;
          return std::string(e.what()) + (untouched ? "" : " [resized]");
        }
      },
      kHeadroom, kWatchdogSeconds);
  ASSERT_TRUE(run.finished) << VQ::Test::Describe(run);
  // rfind with position 0 can match only at the start, so this is a starts-with test.
  EXPECT_EQ(run.output.rfind(expected, 0), 0u) << run.output;
  EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
  if (c.headerLevel) {
    EXPECT_EQ(run.output.find("[resized]"), std::string::npos) << "refused after the header";
    // The header read alone gives the same answer.
    try {
      // Runs in the test process itself, without the bounds. The ASSERT above has already ended
      // the test for a file on which the child did not finish.
      ReadPhotoHeader(path);
      ADD_FAILURE() << "header accepted";
    } catch (const PhotoImportError& e) {
      EXPECT_EQ(e.file(), path);
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadPhotoFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& i) { return std::string(i.param.name); });

// Sets the import limit for one test.
class LimitScope {
 public:
  // The destructor sets 0, the automatic limit, rather than the former value, so scopes must not
  // be nested.
  explicit LimitScope(std::uint64_t bytes) { SetPhotoImportLimit(bytes); }
  ~LimitScope() { SetPhotoImportLimit(0); }
};

TEST(PhotoImportLimit, RefusesBeforeResizingAndCountsTheTurnCopies) {
  VQ::Test::TempDir dir;
  const std::string path = dir.file("p.png");
  vigra::exportImage(vigra::srcImageRange(Noise(500, 500)), vigra::ImageExportInfo(path.c_str()));
  const LimitScope limit(1u << 20);  // 750,000 bytes for the picture, twice that when turned
  EXPECT_EQ(ReadPhotoHeader(path).width, 500);
  vigra::CachedFileImage<Rgb8> image(2, 3);
  try {
    // Turned, the picture counts twice: 2 * 500 * 500 * 3 = 1,500,000 bytes, or 1.4 MiB. Upright,
    // its 750,000 bytes fit, so the same file imports further down.
    ImportCachedImage(Wide(path), 6, image);
    ADD_FAILURE() << "a turned import over the limit went through";
  } catch (const PhotoImportError& e) {
    EXPECT_NE(std::string(e.what()).find("500 x 500 pixels need 1.4 MiB to import, more than "
                                         "the 1.0 MiB of the import limit"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(image.width(), 2) << "nothing allocated for a refused photo";
  ImportCachedImage(Wide(path), 1, image);
  EXPECT_EQ(image.width(), 500);
  vigra::CachedFileImage<vigra::RGBValue<unsigned short>> deep;
  // Two bytes per sample make 500 * 500 * 6 = 1,500,000 bytes, over the limit even without a turn.
  EXPECT_THROW(ImportCachedImage(Wide(path), 1, deep), PhotoImportError)
      << "16-bit samples take twice the bytes";
}

TEST(PhotoImportLimit, AutomaticLimitFollowsTheMemoryStatus) {
  // A limit left set by another test would hide the automatic one.
  ASSERT_EQ(PhotoImportLimitSetting(), 0u);
  VQ::Platform::MemoryStatus status;
  status.availVirtual = 1ull << 30;
  VQ::Platform::SetMemoryStatusOverride(status);
  const std::uint64_t small = PhotoImportLimit();
  status.availVirtual = 5ull << 30;
  VQ::Platform::SetMemoryStatusOverride(status);
  // Only the reported memory differs, so the limits should be 4 GiB apart. The subtraction is
  // unsigned: if large were the smaller, it would wrap and fail the check.
  const std::uint64_t large = PhotoImportLimit();
  VQ::Platform::SetMemoryStatusOverride(std::nullopt);
  EXPECT_GE(small, 1ull << 30);
  // The swap folder's free space may move a little between the two readings.
  EXPECT_NEAR(static_cast<double>(large - small), static_cast<double>(4ull << 30), 64 << 20);
  const LimitScope limit(12345);
  EXPECT_EQ(PhotoImportLimit(), 12345u);
}

}  // namespace
