// Sample-depth conversions of cached RGB images and the in-place crop.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cached_file_image/cf_convert.h"
#include "support/image_fixtures.h"

namespace {

template <class From, class To>
struct DepthCase {
  const char* name;
  From in;
  To out;
};

// Per channel v * target maximum / source maximum, rounded half up, limited to the range.
const DepthCase<unsigned short, unsigned char> k16To8[] = {
    {"Full", 65535, 255}, {"Half", 32768, 128}, {"JustBelowHalf", 32767, 127},
    {"SmallestOne", 129, 1}, {"RoundsToZero", 128, 0}, {"Zero", 0, 0}};
const DepthCase<unsigned char, unsigned short> k8To16[] = {
    {"Full", 255, 65535}, {"One", 1, 257}, {"Zero", 0, 0}, {"Middle", 128, 32896}};
const DepthCase<unsigned int, unsigned char> k32To8[] = {
    {"Full", 4294967295u, 255}, {"Half", 2147483648u, 128}, {"Tiny", 8421504u, 0},
    {"RoundsUp", 8421505u, 1}};
const DepthCase<unsigned int, unsigned short> k32To16[] = {
    {"Full", 4294967295u, 65535}, {"One", 65537u, 1}, {"BelowHalfStep", 32768u, 0},
    {"Zero", 0, 0}};

// Every case in one column of a 1 x n image, each channel shifted to tell channels apart.
template <class From, class To, std::size_t N, class Convert>
void CheckTable(const DepthCase<From, To> (&cases)[N], Convert convert) {
  vigra::CachedFileImage<vigra::RGBValue<From>> src(1, static_cast<int>(N));
  for (std::size_t i = 0; i < N; ++i)
    src.PixelRef(0, static_cast<int>(i)) =
        vigra::RGBValue<From>(cases[i].in, cases[i].in, cases[N - 1 - i].in);
  vigra::CachedFileImage<vigra::RGBValue<To>> dst;  // 1 x 1: resized to the source
  convert(src, dst);
  ASSERT_EQ(dst.width(), 1);
  ASSERT_EQ(dst.height(), static_cast<int>(N));
  for (std::size_t i = 0; i < N; ++i) {
    const vigra::RGBValue<To> p = dst.PixelRef(0, static_cast<int>(i));
    EXPECT_EQ(+p[0], +cases[i].out) << cases[i].name;
    EXPECT_EQ(+p[1], +cases[i].out) << cases[i].name;
    EXPECT_EQ(+p[2], +cases[N - 1 - i].out) << cases[N - 1 - i].name;
  }
}

TEST(ConvertCFImage, DepthTables) {
  CheckTable(k16To8, ConvertCFImage16To8);
  CheckTable(k8To16, ConvertCFImage8To16);
  CheckTable(k32To8, ConvertCFImage32To8);
  CheckTable(k32To16, ConvertCFImage32To16);
}

// A destination of the source's size keeps its store and is only overwritten; one of another
// size takes the source's size.
TEST(ConvertCFImage, SameSizeKeepsTheStoreOtherSizesAreResized) {
  vigra::CachedFileImage<CFRgb16> src(300, 200, CFRgb16(65535, 0, 32768));
  vigra::CachedFileImage<CFRgb8> same(300, 200, CFRgb8(9, 9, 9));
  const auto* store = same.GetStore();
  ConvertCFImage16To8(src, same);
  EXPECT_EQ(same.GetStore(), store);
  EXPECT_TRUE(VQ::Test::SameImage(VQ::Test::ToMemory(same),
                                  vigra::BasicImage<CFRgb8>(300, 200, CFRgb8(255, 0, 128))));
  vigra::CachedFileImage<CFRgb8> other(7, 3, CFRgb8(9, 9, 9));
  ConvertCFImage16To8(src, other);
  EXPECT_EQ(other.width(), 300);
  EXPECT_EQ(other.height(), 200);
  EXPECT_EQ(other.PixelRef(299, 199), CFRgb8(255, 0, 128));
}

vigra::BasicImage<CFRgb8> Numbered(int w, int h) {
  vigra::BasicImage<CFRgb8> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img(x, y) = CFRgb8(x % 251 + 1, y % 251 + 1, 7);
  return img;
}

struct CropCase {
  const char* name;
  int x0, y0, x1, y1;
};
// w x h = 40 x 30. Shifted, cut and reaching past every side.
const CropCase kCrops[] = {
    {"Whole", 0, 0, 40, 30},           {"ShiftRightSameSize", -10, 0, 30, 30},
    {"ShiftLeftSameSize", 10, 0, 50, 30}, {"LeftHalf", 0, 0, 20, 30},
    {"Inner", 5, 7, 25, 20},           {"LargerOnEverySide", -3, -4, 45, 36},
    {"Outside", 100, 100, 110, 120},
};

class CropCachedImageCase : public ::testing::TestWithParam<CropCase> {};
// The new image is the rectangle: the old pixels it covers, black wherever the old image did
// not reach, also when the size stays (nothing of the old content left at a stale place).
TEST_P(CropCachedImageCase, IsTheRectangleOfTheOldImage) {
  const CropCase& c = GetParam();
  const vigra::BasicImage<CFRgb8> old = Numbered(40, 30);
  vigra::CachedFileImage<CFRgb8> image = VQ::Test::ToCached(old);
  CropCachedImageArgs<CFRgb8> args;
  args.image = &image;
  args.x0 = c.x0;
  args.y0 = c.y0;
  args.x1 = c.x1;
  args.y1 = c.y1;
  ASSERT_TRUE(CropCachedImage(args));
  vigra::BasicImage<CFRgb8> want(c.x1 - c.x0, c.y1 - c.y0, CFRgb8(0, 0, 0));
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const int ox = x + c.x0, oy = y + c.y0;
      if (ox >= 0 && ox < 40 && oy >= 0 && oy < 30) want(x, y) = old(ox, oy);
    }
  EXPECT_TRUE(VQ::Test::SameImage(VQ::Test::ToMemory(image), want));
}
INSTANTIATE_TEST_SUITE_P(All, CropCachedImageCase, ::testing::ValuesIn(kCrops),
                         [](const auto& i) { return std::string(i.param.name); });

// A rectangle without pixels would size the image to nothing: refused, the image unchanged.
TEST(CropCachedImage, RefusesAnEmptyRectangle) {
  const vigra::BasicImage<vigra::RGBValue<unsigned short>> old(12, 8,
                                                               vigra::RGBValue<unsigned short>(3, 4, 5));
  vigra::CachedFileImage<CFRgb16> image = VQ::Test::ToCached(old);
  for (const auto& r : {std::vector<int>{5, 0, 5, 8}, std::vector<int>{0, 6, 12, 2},
                        std::vector<int>{9, 9, 3, 3}}) {
    CropCachedImageArgs<CFRgb16> args;
    args.image = &image;
    args.x0 = r[0];
    args.y0 = r[1];
    args.x1 = r[2];
    args.y1 = r[3];
    EXPECT_FALSE(CropCachedImage(args));
    EXPECT_TRUE(VQ::Test::SameImage(VQ::Test::ToMemory(image), old));
  }
  EXPECT_FALSE(CropCachedImage(CropCachedImageArgs<CFRgb16>{}));
}

}  // namespace
