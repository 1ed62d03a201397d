// The import job run on this thread over small files written by VIGRA: the raw cache file
// byte for byte (grey to three equal channels, RGBA without alpha, little-endian channels of
// 1, 2 and 4 bytes), the exported 8-bit preview and its size, the event's fields, the failures
// (2 bands, floating point, a missing file, pixels past the end) with no cache file left, and the cache names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>
#include <vigra/multi_array.hxx>
#include <wx/dir.h>
#include <wx/filename.h>

#include <exiv2/image.hpp>

#include "cached_file_image/cachedfileimage.h"
#include "cached_file_image/cf_convert.h"
#include "scubicsphere/raw_cache.h"
#include "support/event_recorder.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "velquin/events/job_events.h"
#include "velquin/loadpanojob/load_pano_job.h"

namespace {

using VQ::Test::EventRecorder;
using VQ::Test::TempDir;

// Binary mode keeps each byte as stored. A file that cannot be opened gives an empty string, so a
// missing cache file shows up as a difference in the comparison.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Shifts the value instead of copying its memory, so the lowest byte comes first on any machine:
// 0x1234 is appended as 34 12.
template <class T>
void PutLE(std::string& out, T v) {
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A value of channel c at (x, y) spread over the type's range.
template <class T>
T Value(int x, int y, int c) {
  const uint64_t top = static_cast<T>(~T(0));
  // The 97 steps keep the result within T: at most 2 x 96 = 192 for 8 bits and 675 x 96 = 64800
  // for 16 bits. Channels lie 29 steps apart, so swapped channels differ at every pixel.
  return static_cast<T>((top / 97) * ((x * 7 + y * 13 + c * 29) % 97));
}

// Each test gets its own temporary folder, with the cache in a subfolder and the preview beside
// it, so a listing of the cache shows nothing but what the job left there.
class LoadPanoJobTest : public ::testing::Test {
 protected:
  std::string Cache() const { return dir.path() + "/cache"; }
  std::string Preview() const { return dir.path() + "/pano.tif"; }

  // The folder must exist before a job runs, because the job fails without it. If mkdir fails, the
  // ASSERT keeps the test body from running.
  void SetUp() override { ASSERT_EQ(::mkdir(Cache().c_str(), 0700), 0); }

  // Runs one import to its end and returns its event, or null if none came, so callers check the
  // pointer before using it.
  std::shared_ptr<vqLoadPanoOverEvent> Run(const std::string& file, int user_value = 7) {
    // Clearing first keeps the event of an earlier Run in the same test from being counted or
    // returned here.
    recorder.Clear();
    velquin::LoadPanoJob job(wxString::FromUTF8(file), wxString::FromUTF8(Cache()),
                             wxString::FromUTF8(Preview()), &recorder, "/gpu", user_value);
    // execute() is called directly, with no worker thread. The event is still waited for, as it
    // need not have reached the recorder when the call returns.
    job.execute();
    EXPECT_TRUE(VQ::Test::WaitFor([&] { return !recorder.OfType(vqEVT_LOAD_PANO_OVER).empty(); }));
    const auto events = recorder.OfType(vqEVT_LOAD_PANO_OVER);
    EXPECT_EQ(events.size(), 1u);
    if (events.empty()) return nullptr;
    // The static cast is valid because OfType picked the event by its type.
    return std::static_pointer_cast<vqLoadPanoOverEvent>(events[0]);
  }

  // wxDIR_FILES without wxDIR_DIRS lists the files of the cache folder itself and does not go down
  // into subfolders.
  std::vector<std::string> CacheFiles() const {
    wxArrayString files;
    wxDir::GetAllFiles(wxString::FromUTF8(Cache()), &files, "", wxDIR_FILES);
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.utf8_string());
    return out;
  }

  TempDir dir;
  EventRecorder recorder;
};

// Gives the VIGRA pixel type name for a channel type. The general template has no definition, so a
// channel type without its own entry fails to compile.
template <class T>
struct Depth;
template <>
struct Depth<unsigned char> {
  static constexpr const char* kType = "UINT8";
  static constexpr int kBits = 8;
};
template <>
struct Depth<unsigned short> {
  static constexpr const char* kType = "UINT16";
  static constexpr int kBits = 16;
};
template <>
struct Depth<unsigned int> {
  static constexpr const char* kType = "UINT32";
  static constexpr int kBits = 32;
};

// Writes a w x h file of `bands` bands (1 grey, 3 RGB, 4 RGBA) and returns the raw cache file
// the import must make of it.
template <class T>
std::string WriteInput(const std::string& path, int w, int h, int bands) {
  // Built from Value directly and not read back from the file, so the expectation does not depend
  // on the decoder that the job uses. Pixels follow row by row with their three channels side by
  // side.
  std::string expected;
  vigra::ImageExportInfo info(path.c_str());
  // Names the depth in the file explicitly, so that it matches T.
  info.setPixelType(Depth<T>::kType);
  if (bands == 1) {
    vigra::BasicImage<T> grey(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) grey(x, y) = Value<T>(x, y, 0);
    vigra::exportImage(vigra::srcImageRange(grey), info);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) PutLE(expected, Value<T>(x, y, 0));
    return expected;
  }
  vigra::BasicImage<vigra::RGBValue<T>> rgb(w, h);
  vigra::BasicImage<T> alpha(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      rgb(x, y) = vigra::RGBValue<T>(Value<T>(x, y, 0), Value<T>(x, y, 1), Value<T>(x, y, 2));
      // Alpha alternates between transparent and opaque. The expected bytes ignore it, so an
      // import that blended or multiplied the colours by alpha would differ at every second pixel.
      alpha(x, y) = (x + y) % 2 ? static_cast<T>(~T(0)) : T(0);
      for (int c = 0; c < 3; ++c) PutLE(expected, Value<T>(x, y, c));
    }
  // The alpha image is filled for three bands too, but only the four-band file stores it.
  if (bands == 3) vigra::exportImage(vigra::srcImageRange(rgb), info);
  else vigra::exportImageAlpha(vigra::srcImageRange(rgb), vigra::srcImage(alpha), info);
  return expected;
}

struct CacheCase {
  const char* name;
  int bits;
  int bands;
  const char* extension;
};
// Rgb8 gets a name with two extensions, in.jpg.tif; VIGRA chooses the format by the last one and
// writes a TIFF.
const CacheCase kCacheCases[] = {
    {"Grey8", 8, 1, "tif"},   {"Rgb8", 8, 3, "jpg.tif"}, {"Rgba8Png", 8, 4, "png"},
    {"Grey16", 16, 1, "tif"}, {"Rgba16", 16, 4, "tif"},  {"Rgb32", 32, 3, "tif"},
    {"Grey32", 32, 1, "tif"},
};

// The base fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class CacheBytes : public LoadPanoJobTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(CacheBytes, AreTheFilesColoursAsLittleEndianRows) {
  const CacheCase& c = GetParam();
  // An odd width shows up padded rows: 37 pixels of 3 bytes make 111, which is no multiple of 4.
  const int w = 37, h = 11;
  const std::string input = dir.file(std::string("in.") + c.extension);
  const std::string expected = c.bits == 8    ? WriteInput<unsigned char>(input, w, h, c.bands)
                               : c.bits == 16 ? WriteInput<unsigned short>(input, w, h, c.bands)
                                              : WriteInput<unsigned int>(input, w, h, c.bands);
  const auto e = Run(input);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Result, 0) << e->Message;
  EXPECT_EQ(e->Message, "");
  EXPECT_EQ(e->BitDepth, c.bits);
  EXPECT_EQ(e->Width, w);
  EXPECT_EQ(e->Height, h);
  EXPECT_EQ(e->SourcePath, wxString::FromUTF8(input));
  EXPECT_EQ(e->PreviewPath, wxString::FromUTF8(Preview()));
  EXPECT_EQ(e->UserValue, 7);
  const std::string cache = e->CachePath.utf8_string();
  EXPECT_EQ(wxFileName(e->CachePath).GetPath().utf8_string(), Cache());
  // Checks the expectation itself before it is used: 37 x 11 x 3 = 1221 bytes at 8 bits, 4884 at
  // 32, with no header and no padding.
  ASSERT_EQ(expected.size(), static_cast<size_t>(w) * h * 3 * c.bits / 8);
  // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of raw bytes, as
  // EXPECT_EQ would.
  EXPECT_TRUE(FileBytes(cache) == expected) << "cache bytes differ";
  struct stat st {};
  // lstat describes the name itself, so the permissions seen are not those of a link's target. The
  // mask 0077 keeps the bits for group and others.
  ASSERT_EQ(::lstat(cache.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << "the cache is the user's alone";

  // The preview: 8 bits, the full size of a small panorama, the top of the range kept.
  const vigra::ImageImportInfo preview(Preview().c_str());
  EXPECT_EQ(std::string(preview.getPixelType()), "UINT8");
  EXPECT_EQ(preview.width(), w);
  EXPECT_EQ(preview.height(), h);
  // Three bands in each case, including the grey and the RGBA inputs.
  EXPECT_EQ(preview.numBands(), 3);
  vigra::BasicImage<vigra::RGBValue<unsigned char>> shown(w, h);
  vigra::importImage(preview, vigra::destImage(shown));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The check reads the third preview channel. For a grey input it repeats channel 0;
      // otherwise it holds channel 2.
      const int channel = c.bands == 1 ? 0 : 2;
      const double top = c.bits == 8 ? 255.0 : c.bits == 16 ? 65535.0 : 4294967295.0;
      const double v = c.bits == 8    ? Value<unsigned char>(x, y, channel)
                       : c.bits == 16 ? Value<unsigned short>(x, y, channel)
                                      : Value<unsigned int>(x, y, channel);
      // The tolerance allows rounding to the nearest level but not truncation: the 16-bit value
      // 2025 scales to 7.88, so 8 passes and 7 does not.
      ASSERT_NEAR(shown(x, y)[2], v * 255.0 / top, 0.51) << x << "," << y;
    }
}
INSTANTIATE_TEST_SUITE_P(All, CacheBytes, ::testing::ValuesIn(kCacheCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A 16-bit RGB TIFF of one strip whose offset points past the end of the file: the header
// reads, the pixels do not.
void WriteTiffWithStripPastEnd(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  const int w = 16, h = 8;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // All rows go into a single strip, so StripOffsets has one value, stored in the directory entry
  // itself.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  std::vector<unsigned short> pixels(w * h * 3, 1000);
  ASSERT_EQ(TIFFWriteEncodedStrip(tif, 0, pixels.data(), w * h * 6), w * h * 6);
  // Closing writes the directory, so the file can be read back and patched only after this.
  TIFFClose(tif);
  // Little-endian classic TIFF: the first directory's StripOffsets entry holds its one value.
  std::string bytes = FileBytes(path);
  // The explicit length 4 is needed because the literal contains a zero byte. The check stops the
  // helper on a big-endian or BigTIFF file, whose fields the code below would misread.
  ASSERT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
  // Going through uint8_t keeps bytes of 0x80 and above from being sign-extended into the upper
  // bits.
  auto u16 = [&](std::size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // Bytes 4 to 7 of the header give the position of the first directory.
  const uint32_t ifd = u32(4);
  bool patched = false;
  for (uint32_t i = 0; i < u16(ifd); ++i) {
    // A directory is a 2-byte entry count followed by entries of 12 bytes: tag at 0, type at 2,
    // count at 4, value at 8.
    const std::size_t entry = ifd + 2 + 12 * i;
    if (u16(entry) != TIFFTAG_STRIPOFFSETS) continue;
    // With a count above 1 the field would point to a list of offsets, and overwriting it would
    // damage something else.
    ASSERT_EQ(u32(entry + 4), 1u);
    // The new offset lies 4096 bytes beyond the end, so no part of the strip can be read, while
    // the directory stays readable.
    const uint32_t past = static_cast<uint32_t>(bytes.size()) + 4096;
    for (int b = 0; b < 4; ++b) bytes[entry + 8 + b] = static_cast<char>(past >> (8 * b));
    patched = true;
  }
  ASSERT_TRUE(patched);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(LoadPanoJobTest, FailuresLeaveNoCacheFile) {
  const std::string two = dir.file("grey_alpha.tif");
  {
    vigra::BasicImage<unsigned char> grey(8, 4, 100), alpha(8, 4, 255);
    vigra::ImageExportInfo info(two.c_str());
    vigra::exportImageAlpha(vigra::srcImageRange(grey), vigra::srcImage(alpha), info);
  }
  const std::string real = dir.file("float.tif");
  {
    vigra::BasicImage<vigra::RGBValue<float>> f(8, 4, vigra::RGBValue<float>(0.5f));
    vigra::ImageExportInfo info(real.c_str());
    info.setPixelType("FLOAT");
    vigra::exportImage(vigra::srcImageRange(f), info);
  }
  const std::string cut = dir.file("cut.tif");
  // An ASSERT inside the helper leaves only the helper; this wrapper also ends the test, so that
  // no half-made file is imported.
  ASSERT_NO_FATAL_FAILURE(WriteTiffWithStripPastEnd(cut));
  struct Case {
    std::string file;
    const char* message;  // empty: the image library's own text
    int bits;
  } cases[] = {{two, "bands num error", 8},
               {real, "bit error", 0},
               {dir.file("none.tif"), "", 0},
               {cut, "", 16}};
  // The bit depth tells how far each import got: 8 and 16 where the header gave a usable depth
  // before the failure, 0 for floating point and for the missing file. Size stays 0 in all four
  // cases, even for cut.tif, whose header reads well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto e = Run(c.file, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Result, -1);
    if (*c.message) EXPECT_EQ(e->Message, c.message);
    else EXPECT_FALSE(e->Message.empty());
    EXPECT_EQ(e->BitDepth, c.bits);
    EXPECT_EQ(e->Width, 0);
    EXPECT_EQ(e->Height, 0);
    EXPECT_EQ(e->UserValue, 0);
    EXPECT_EQ(e->SourcePath, wxString::FromUTF8(c.file));
    // The four runs share one cache folder, so it has to be empty again after each of them.
    EXPECT_TRUE(CacheFiles().empty());
  }
}

TEST_F(LoadPanoJobTest, AMissingCacheFolderFailsWithOpenFileError) {
  const std::string input = dir.file("in.tif");
  WriteInput<unsigned char>(input, 4, 2, 3);
  // rmdir removes only an empty folder; it succeeds because the input file lies beside the cache
  // and not in it.
  ASSERT_EQ(::rmdir(Cache().c_str()), 0);
  const auto e = Run(input);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Result, -1);
  EXPECT_EQ(e->Message, "open file error");
  // The depth is already reported although the cache file could not be opened, while the width
  // stays 0.
  EXPECT_EQ(e->BitDepth, 8);
  EXPECT_EQ(e->Width, 0);
}

TEST_F(LoadPanoJobTest, ExifIsReadAndAFileWithoutItImportsWithNone) {
  const std::string plain = dir.file("plain.tif");
  WriteInput<unsigned char>(plain, 8, 4, 3);
  const std::string tagged = dir.file("tagged.jpg");
  // JPEG changes the pixel values, so the bytes that WriteInput returns are of no use here and
  // only the metadata is checked.
  WriteInput<unsigned char>(tagged, 8, 4, 3);
  {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(tagged);
    Exiv2::ExifData exif;
    exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 125);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    image->setExifData(exif);
    // setExifData changes only the image object; the tags reach the file with writeMetadata.
    image->writeMetadata();
  }
  auto e = Run(plain);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Result, 0) << e->Message;
  // findKey returns end() for a tag that is absent, so this also holds for a container with no
  // tags at all.
  EXPECT_EQ(e->Exif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime")), e->Exif.end());
  e = Run(tagged);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Result, 0) << e->Message;
  const auto t = e->Exif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime"));
  ASSERT_NE(t, e->Exif.end());
  EXPECT_EQ(t->toString(), "1/125");
}

TEST_F(LoadPanoJobTest, ImportsOfOneFileGetTheirOwnCacheFiles) {
  const std::string input = dir.file("same.tif");
  WriteInput<unsigned char>(input, 4, 2, 3);
  // A file planted under the first name is neither written nor followed.
  const auto first = Run(input);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->Result, 0) << first->Message;
  const auto second = Run(input);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->Result, 0) << second->Message;
  EXPECT_NE(first->CachePath, second->CachePath);
  const std::string stem = wxFileName(first->CachePath).GetFullName().utf8_string();
  // Without the separator flag the path has no trailing slash, so folder and file name meet
  // directly: /tmp/x/same.tif gives _tmp_xsame_tif_ and then the number.
  const std::string expected_stem =
      wxFileName(wxString::FromUTF8(input)).GetPath(wxPATH_GET_VOLUME).utf8_string();
  std::string folder = expected_stem;
  for (char& ch : folder)
    if (ch == '/') ch = '_';
  // rfind with position 0 looks only at the start of the name, which makes this a prefix test.
  EXPECT_EQ(stem.rfind(folder + "same_tif_", 0), 0u) << stem;
  // Both files are still there, so the second import neither replaced nor removed the first one's
  // cache.
  EXPECT_EQ(CacheFiles().size(), 2u);
}

TEST_F(LoadPanoJobTest, CreatedCacheFilesNeverReuseAPlantedName) {
  // The picture need not exist: its path only supplies the text for the cache name.
  const wxString pano = "/photos/p.tif";
  const wxString made = velquin::CreatePanoCacheFile(wxString::FromUTF8(Cache()), pano);
  const std::string next_name = made.utf8_string();
  // Plant links under the next few candidate names; the next file must be a fresh one.
  const std::string base = next_name.substr(0, next_name.rfind('_') + 1);
  // The name ends in a number after its last underscore. The test relies on the next call counting
  // on from it, so it occupies n + 1 to n + 3.
  const unsigned long n = std::stoul(next_name.substr(next_name.rfind('_') + 1));
  const std::string victim = dir.file("victim");
  ASSERT_TRUE(VQ::Test::WriteFileText(victim, "keep"));
  for (unsigned long i = n + 1; i <= n + 3; ++i)
    ASSERT_EQ(::symlink(victim.c_str(), (base + std::to_string(i)).c_str()), 0);
  const wxString fresh = velquin::CreatePanoCacheFile(wxString::FromUTF8(Cache()), pano);
  struct stat st {};
  // lstat and not stat: stat would follow a planted link and report the victim as a regular file.
  ASSERT_EQ(::lstat(fresh.utf8_string().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Opening one of the links for writing would have reached this file, so its text must be
  // unchanged.
  EXPECT_EQ(VQ::Test::ReadFileText(victim), "keep");
  // Slashes in the folder and the dot in the file name become underscores, and nothing stands
  // between folder and name: /photos and p.tif give _photos and p_tif_.
  EXPECT_EQ(base.substr(base.rfind('/') + 1), "_photosp_tif_");
}

struct PreviewCase {
  const char* name;
  int w, h, pw, ph;
};
// The limit is 4096 x 2048 = 2^23 pixels. The reduced sizes fit a scale of sqrt(2^23 / (w x h)) on
// both sides: 10000 x 3000 has the scale 0.5288 and gives 5287.9 and 1586.4, rounded to 5288 and
// 1586.
const PreviewCase kPreviewCases[] = {
    {"FullSizeAtTwoToTheTwentyThree", 4096, 2048, 4096, 2048},
    {"OnePixelWiderIsReduced", 4097, 2048, 4096, 2048},
    {"OtherShapeRoundsBothSides", 10000, 3000, 5288, 1586},
};
class PreviewSize : public LoadPanoJobTest, public ::testing::WithParamInterface<PreviewCase> {};
TEST_P(PreviewSize, OfTheExportedPreview) {
  const PreviewCase& c = GetParam();
  const std::string input = dir.file("big.tif");
  {
    // With a single colour, interpolation cannot change a value, so the exact check at the end
    // covers only the conversion to 8 bits.
    vigra::BasicImage<vigra::RGBValue<unsigned short>> img(c.w, c.h,
                                                          vigra::RGBValue<unsigned short>(65535, 32768, 0));
    vigra::ImageExportInfo info(input.c_str());
    info.setPixelType("UINT16");
    vigra::exportImage(vigra::srcImageRange(img), info);
  }
  const auto e = Run(input);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Result, 0) << e->Message;
  // Only the preview is reduced; the cache keeps the full size at 6 bytes a pixel.
  EXPECT_EQ(FileBytes(e->CachePath.utf8_string()).size(), size_t(c.w) * c.h * 6);
  const vigra::ImageImportInfo preview(Preview().c_str());
  EXPECT_EQ(preview.width(), c.pw);
  EXPECT_EQ(preview.height(), c.ph);
  EXPECT_EQ(std::string(preview.getPixelType()), "UINT8");
  vigra::BasicImage<vigra::RGBValue<unsigned char>> shown(c.pw, c.ph);
  vigra::importImage(preview, vigra::destImage(shown));
  // The last pixel shows that the preview is filled to its far corner. 32768 x 255 / 65535 =
  // 127.502 rounds to 128.
  EXPECT_EQ(shown(c.pw - 1, c.ph - 1), vigra::RGBValue<unsigned char>(255, 128, 0));
}
INSTANTIATE_TEST_SUITE_P(All, PreviewSize, ::testing::ValuesIn(kPreviewCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The import streams the file past the preview row by row; a reduced preview must still be
// the whole image's bilinear preview pixel for pixel, through libtiff (TIFF) and through the
// image library's decoder (PNG).
struct StreamCase {
  const char* name;
  const char* extension;
  int bits, w, h;
};
// Both sizes exceed 2^23 = 8388608 pixels: 9000 x 1000 clearly, 4097 x 2049 = 8394753 only just.
const StreamCase kStreamCases[] = {
    {"Tiff16", "tif", 16, 9000, 1000},
    {"Png8", "png", 8, 4097, 2049},
};
class StreamedPreview : public LoadPanoJobTest, public ::testing::WithParamInterface<StreamCase> {};
TEST_P(StreamedPreview, IsTheWholeImagesPreview) {
  const StreamCase& c = GetParam();
  const std::string input = dir.file(std::string("big.") + c.extension);
  // The reference is made from the whole picture held at once, by the same reduction and
  // conversion functions that are called below, without reading the input file.
  vigra::CachedFileImage<vigra::RGBValue<unsigned char>> expected;
  if (c.bits == 16) {
    typedef vigra::RGBValue<unsigned short> P;
    vigra::BasicImage<P> img(c.w, c.h);
    vigra::CachedFileImage<P> whole(c.w, c.h), preview;
    // Each pixel goes into both images: `img` is exported as the job's input, `whole` feeds the
    // reference. The third channel depends on the row alone, so rows that were skipped, repeated
    // or swapped change it.
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        whole.PixelRef(x, y) = img(x, y) = P(Value<unsigned short>(x, y, 0),
                                             Value<unsigned short>(x, y, 1), y * 61 % 65536);
    vigra::ImageExportInfo info(input.c_str());
    info.setPixelType("UINT16");
    vigra::exportImage(vigra::srcImageRange(img), info);
    MakePreviewImage(whole, preview);
    // The order matters for an exact comparison: the picture is reduced at 16 bits and converted
    // afterwards. Converting first would round before the interpolation and could change the
    // result.
    ConvertCFImage16To8(preview, expected);
  } else {
    typedef vigra::RGBValue<unsigned char> P;
    vigra::BasicImage<P> img(c.w, c.h);
    vigra::CachedFileImage<P> whole(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        whole.PixelRef(x, y) = img(x, y) =
            P(Value<unsigned char>(x, y, 0), Value<unsigned char>(x, y, 1), y % 256);
    vigra::exportImage(vigra::srcImageRange(img), vigra::ImageExportInfo(input.c_str()));
    // The input already has 8 bits, so the reduction writes straight into the reference.
    MakePreviewImage(whole, expected);
  }
  const auto e = Run(input);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Result, 0) << e->Message;
  const vigra::ImageImportInfo preview(Preview().c_str());
  ASSERT_EQ(preview.width(), expected.width());
  ASSERT_EQ(preview.height(), expected.height());
  // Guards the case table: at full height the preview would be no test of the reduction.
  ASSERT_LT(preview.height(), c.h) << "the case must reduce";
  vigra::BasicImage<vigra::RGBValue<unsigned char>> shown(preview.width(), preview.height());
  vigra::importImage(preview, vigra::destImage(shown));
  // The values must agree exactly, with no tolerance. ASSERT stops at the first difference instead
  // of reporting millions of pixels.
  for (int y = 0; y < preview.height(); ++y)
    for (int x = 0; x < preview.width(); ++x)
      ASSERT_EQ(shown(x, y), expected.PixelRef(x, y)) << x << "," << y;
}
INSTANTIATE_TEST_SUITE_P(All, StreamedPreview, ::testing::ValuesIn(kStreamCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
