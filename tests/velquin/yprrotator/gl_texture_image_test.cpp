// The preview image record: buffer sizes, deep copies and the conversions to and from wxImage.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstring>
#include <ostream>
#include <string>

#include "velquin/yprrotator/gl_texture_image.h"

namespace {

using bn_panostitch::common_gui::GLTextureImage;
using bn_panostitch::common_gui::kGLFormatRGB;
using bn_panostitch::common_gui::kGLFormatRGBA;
using bn_panostitch::common_gui::kGLTypeUnsignedByte;

constexpr int kGLFloat = 5126;
constexpr int kGLLuminance = 6409;

// A record that frees its buffer when the test ends.
struct Owned {
  GLTextureImage r;
  ~Owned() { r.Release(); }
};

// The caller owns the buffer that the returned record points to; the tests hand it to Owned for
// that reason.
GLTextureImage Filled(int w, int h, int format, int type) {
  GLTextureImage r;
  r.width = w;
  r.height = h;
  r.format = format;
  r.type = type;
  // The size is worked out here and not taken from BufferSize(), so the tests don't lean on the
  // method they check. A format other than RGB gets four bytes per pixel: 3 x 2 is 18 bytes as RGB
  // and 24 otherwise.
  const std::size_t bytes = std::size_t(w) * h * (format == kGLFormatRGB ? 3 : 4);
  r.data = new std::uint8_t[bytes];
  // The values run 1, 8, 15, 22 and so on, wrapping at 256. As 7 is odd, no value repeats within
  // 256 bytes, so a shifted or swapped channel shows up.
  for (std::size_t k = 0; k < bytes; ++k) r.data[k] = static_cast<std::uint8_t>(k * 7 + 1);
  return r;
}

struct SizeCase {
  const char* name;
  int w, h, format, type;
  std::size_t bytes;
};
// gtest finds this by its name and prints the case's name when a test fails, instead of the raw
// bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
const SizeCase kSizes[] = {
    {"Rgb3x2", 3, 2, kGLFormatRGB, kGLTypeUnsignedByte, 18},
    {"Rgba3x2", 3, 2, kGLFormatRGBA, kGLTypeUnsignedByte, 24},
    {"RgbFloat", 3, 2, kGLFormatRGB, kGLFloat, 0},
    {"RgbaFloat", 3, 2, kGLFormatRGBA, kGLFloat, 0},
    {"Luminance", 3, 2, kGLLuminance, kGLTypeUnsignedByte, 0},
    {"NoWidth", 0, 2, kGLFormatRGBA, kGLTypeUnsignedByte, 0},
    {"NegativeHeight", 3, -2, kGLFormatRGBA, kGLTypeUnsignedByte, 0},
};

class RecordSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RecordSize, FollowsFormatAndType) {
  const SizeCase& c = GetParam();
  GLTextureImage r;
  r.width = c.w;
  r.height = c.h;
  r.format = c.format;
  r.type = c.type;
  EXPECT_EQ(r.BufferSize(), c.bytes);
  // Sizes that are not positive must not reach Filled: a height of -2 would turn into a huge
  // unsigned byte count.
  if (c.w > 0 && c.h > 0) {
    Owned o{Filled(c.w, c.h, c.format == kGLFormatRGB ? kGLFormatRGB : kGLFormatRGBA,
                   kGLTypeUnsignedByte)};
    // The record first gets a real buffer under a layout that converts and is relabelled only
    // then. A refusal by ToWxImage() therefore comes from the format or type and not from missing
    // pixels.
    o.r.format = c.format;
    o.r.type = c.type;
    // Only the two unsigned-byte layouts convert.
    EXPECT_EQ(o.r.ToWxImage().IsOk(), c.bytes > 0);
  }
}

INSTANTIATE_TEST_SUITE_P(All, RecordSize, ::testing::ValuesIn(kSizes),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Record, EmptyRecordIsRgbaAndInvalid) {
  GLTextureImage r;
  EXPECT_FALSE(r.IsValid());
  EXPECT_EQ(r.format, kGLFormatRGBA);
  EXPECT_EQ(r.type, kGLTypeUnsignedByte);
  EXPECT_FALSE(r.ToWxImage().IsOk());
}

TEST(Record, CopyIsDeepAndReleaseEmpties) {
  Owned a{Filled(5, 3, kGLFormatRGBA, kGLTypeUnsignedByte)};
  Owned b{a.r.Copy()};
  ASSERT_NE(b.r.data, nullptr);
  EXPECT_NE(b.r.data, a.r.data);
  // 5 x 3 pixels of four bytes make 60.
  EXPECT_EQ(std::memcmp(a.r.data, b.r.data, 60), 0);
  // Flipping all eight bits is certain to change the byte, whatever it held.
  a.r.data[0] ^= 0xff;
  EXPECT_NE(a.r.data[0], b.r.data[0]) << "the copy has its own pixels";
  // Owned releases this record again when the test ends, so Release() also has to work on a record
  // that is already empty.
  b.r.Release();
  EXPECT_EQ(b.r.data, nullptr);
  EXPECT_EQ(b.r.width, 0);
  EXPECT_EQ(b.r.format, kGLFormatRGBA);
}

TEST(Record, ToWxImageCopiesRgbAndSplitsAlpha) {
  Owned rgb{Filled(3, 2, kGLFormatRGB, kGLTypeUnsignedByte)};
  const wxImage a = rgb.r.ToWxImage();
  ASSERT_TRUE(a.IsOk());
  EXPECT_FALSE(a.HasAlpha());
  EXPECT_EQ(std::memcmp(a.GetData(), rgb.r.data, 18), 0);

  Owned rgba{Filled(3, 2, kGLFormatRGBA, kGLTypeUnsignedByte)};
  const wxImage b = rgba.r.ToWxImage();
  ASSERT_TRUE(b.IsOk());
  ASSERT_TRUE(b.HasAlpha());
  // wxImage keeps alpha in a plane of its own, so the strides differ: pixel 5 has its blue at byte
  // 17 of the image and at byte 22 of the record, and its alpha at 5 and 23.
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(b.GetData()[3 * p + 2], rgba.r.data[4 * p + 2]) << p;
    EXPECT_EQ(b.GetAlpha()[p], rgba.r.data[4 * p + 3]) << p;
  }
}

TEST(Record, FromWxImageWithoutAlphaGivesOpaquePixels) {
  wxImage image(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) image.SetRGB(x, y, x * 10, y * 20, 200);
  Owned o;
  o.r.FromWxImage(image);
  ASSERT_TRUE(o.r.IsValid());
  EXPECT_TRUE(o.r.IsRGBA8());
  EXPECT_EQ(o.r.width, 4);
  EXPECT_EQ(o.r.height, 3);
  // Pixel p lies at column p % 4 and row p / 4: p = 7 is (3, 1), so red is 30 and green 20.
  for (int p = 0; p < 12; ++p) {
    EXPECT_EQ(o.r.data[4 * p], (p % 4) * 10);
    EXPECT_EQ(o.r.data[4 * p + 1], (p / 4) * 20);
    EXPECT_EQ(o.r.data[4 * p + 3], 255) << p;
  }
}

TEST(Record, FromWxImageKeepsTheBufferOfTheSameSize) {
  wxImage image(3, 2);
  image.SetAlpha();
  // Only this alpha value is written, so it is the only one compared below: pixel 4 has its alpha
  // at byte 19 of the record.
  image.GetAlpha()[4] = 9;
  Owned o{Filled(3, 2, kGLFormatRGBA, kGLTypeUnsignedByte)};
  // Comparing addresses shows that the buffer was reused; comparing pixels could not tell that
  // from a new allocation.
  const std::uint8_t* before = o.r.data;
  o.r.FromWxImage(image);
  EXPECT_EQ(o.r.data, before);
  EXPECT_EQ(o.r.data[4 * 4 + 3], 9);

  // Another size, or an RGB record of the same size, gets a new RGBA buffer.
  Owned rgb{Filled(3, 2, kGLFormatRGB, kGLTypeUnsignedByte)};
  rgb.r.FromWxImage(image);
  EXPECT_EQ(rgb.r.format, kGLFormatRGBA);
  EXPECT_EQ(rgb.r.BufferSize(), 24u);
  o.r.FromWxImage(wxImage(5, 5));
  EXPECT_EQ(o.r.width, 5);
  EXPECT_EQ(o.r.BufferSize(), 100u);
}

TEST(Record, FromInvalidImageChangesNothing) {
  Owned o{Filled(3, 2, kGLFormatRGB, kGLTypeUnsignedByte)};
  const std::uint8_t* before = o.r.data;
  const std::uint8_t first = o.r.data[0];
  o.r.FromWxImage(wxImage());
  EXPECT_EQ(o.r.data, before);
  EXPECT_EQ(o.r.data[0], first);
  EXPECT_EQ(o.r.format, kGLFormatRGB);
  EXPECT_EQ(o.r.width, 3);
}

}  // namespace
