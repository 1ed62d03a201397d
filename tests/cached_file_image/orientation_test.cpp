// Orientation codes, the region copies and the range helpers' bounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cached_file_image/cf_import.h"
#include "cf_test_util.h"
#include "support/temp_dir.h"

namespace {
using cf_test::BudgetScope;
using cf_test::kMiB;

struct Mapping {
  bool swapsSize;
  // Output position of input pixel (x, y) of a W x H input.
  std::function<vigra::Point2D(int x, int y, int w, int h)> to;
};

// The expected positions are written out here, apart from the code under test. For a 3 x 2 input,
// code 5 sends (2, 0) to (0, 2) and code 8 sends it to (1, 2). The default branch covers code 1 as
// well as values outside 1 to 8.
Mapping MappingFor(int code) {
  switch (code) {
    case 2: return {false, [](int x, int y, int w, int) { return vigra::Point2D(w - 1 - x, y); }};
    case 3: return {false, [](int x, int y, int w, int h) { return vigra::Point2D(w - 1 - x, h - 1 - y); }};
    case 4: return {false, [](int x, int y, int, int h) { return vigra::Point2D(x, h - 1 - y); }};
    case 5: return {true, [](int x, int y, int, int) { return vigra::Point2D(y, x); }};
    case 6: return {true, [](int x, int y, int w, int) { return vigra::Point2D(y, w - 1 - x); }};
    case 7: return {true, [](int x, int y, int w, int h) { return vigra::Point2D(h - 1 - y, w - 1 - x); }};
    case 8: return {true, [](int x, int y, int, int h) { return vigra::Point2D(h - 1 - y, x); }};
    default: return {false, [](int x, int y, int, int) { return vigra::Point2D(x, y); }};
  }
}

// Unique for x, y < 4096.
template <class Sample>
vigra::RGBValue<Sample> Distinct(int x, int y) {
  // Red and green hold the low bytes; blue packs bits 8 to 11 of x into its low half and those of
  // y into its high half. So (1099, 699) gives 75, 187 and 4 + 32 = 36. Each part fits in eight
  // bits, so unsigned char samples lose nothing.
  return vigra::RGBValue<Sample>(Sample(x & 255), Sample(y & 255),
                                 Sample((x >> 8) | ((y >> 8) << 4)));
}

template <class Sample>
void FillDistinct(vigra::CachedFileImage<vigra::RGBValue<Sample>>& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.PixelRef(x, y) = Distinct<Sample>(x, y);
}

// Pixels of `out` that are not where `code` puts the W x H input.
template <class Sample>
long long Misplaced(vigra::CachedFileImage<vigra::RGBValue<Sample>>& out, int code, int w, int h) {
  const Mapping m = MappingFor(code);
  // The size is checked first because the mapping gives positions for the expected size; in an
  // image of another size they could lie outside.
  if (out.width() != (m.swapsSize ? h : w) || out.height() != (m.swapsSize ? w : h)) return -1;
  long long bad = 0;
  // The walk is over the input, not the output. The mapping is one-to-one and the sizes agree, so
  // a result of 0 accounts for every output pixel.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const vigra::Point2D p = m.to(x, y, w, h);
      const vigra::RGBValue<Sample> v = out.PixelRef(p.x, p.y);
      bad += v != Distinct<Sample>(x, y);
    }
  return bad;
}

template <class Sample>
class CFOrientation : public ::testing::Test {};
using Samples = ::testing::Types<unsigned char, unsigned short, unsigned int>;
TYPED_TEST_SUITE(CFOrientation, Samples);

TYPED_TEST(CFOrientation, EveryCodeOnAThreeByTwoImage) {
  for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 0, 9, -1, 1000}) {
    vigra::CachedFileImage<vigra::RGBValue<TypeParam>> img(3, 2);
    FillDistinct(img);
    ASSERT_TRUE(ApplyExifOrientation(img, code)) << "code " << code;
    // Codes outside 1 to 8 are judged by the code they normalize to, and ApplyExifOrientation must
    // still return true for them.
    const int used = NormalizeOrientationCode(code);
    EXPECT_EQ(Misplaced(img, used, 3, 2), 0) << "code " << code;
  }
}

TYPED_TEST(CFOrientation, CodeFiveTransposesAndSevenTurnsTheTranspose) {
  vigra::CachedFileImage<vigra::RGBValue<TypeParam>> five(2, 3), seven(2, 3);
  FillDistinct(five);
  FillDistinct(seven);
  ASSERT_TRUE(ApplyExifOrientation(five, 5));
  ASSERT_TRUE(ApplyExifOrientation(seven, 7));
  ASSERT_EQ(five.width(), 3);
  ASSERT_EQ(five.height(), 2);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(five.PixelRef(y, x), Distinct<TypeParam>(x, y));
      // With W = 2 and H = 3, code 7 puts (x, y) at (H-1-y, W-1-x): pixel (0, 0) goes to (2, 1),
      // while code 5 leaves it at (0, 0).
      EXPECT_EQ(seven.PixelRef(2 - y, 1 - x), Distinct<TypeParam>(x, y));
    }
}

TYPED_TEST(CFOrientation, OnePixelIsUnchangedByEveryCode) {
  for (int code = 1; code <= 8; ++code) {
    vigra::CachedFileImage<vigra::RGBValue<TypeParam>> img(1, 1);
    img.PixelRef(0, 0) = Distinct<TypeParam>(4, 5);
    ASSERT_TRUE(ApplyExifOrientation(img, code));
    EXPECT_EQ(img.width(), 1);
    EXPECT_EQ(img.PixelRef(0, 0), Distinct<TypeParam>(4, 5)) << "code " << code;
  }
}

TEST(CFOrientation, LargeImageUnderATinyBudgetForEveryCode) {
  // Locals are destroyed in reverse order, so the temporary directory outlives the swap and budget
  // scopes declared after it. The budget is set before an image exists because the manager refuses
  // a change while one lives.
  VQ::Test::TempDir dir;
  cf_test::SwapDirScope swapDir(dir.path());
  BudgetScope budget(6 * kMiB);
  // Needing 18 blocks with six allowed forces tiles out to swap and back during the turn.
  const int w = 1100, h = 700;  // 3 x 2 tiles, and the image, its copy and a turn need 18
  for (int code = 2; code <= 8; ++code) {
    vigra::CachedFileImage<vigra::RGBValue<unsigned char>> img(w, h);
    FillDistinct(img);
    ASSERT_TRUE(ApplyExifOrientation(img, code));
    EXPECT_EQ(Misplaced(img, code, w, h), 0) << "code " << code;
    EXPECT_LE(CFImageManager::Instance().BlocksInUse(), 6u);
  }
  EXPECT_EQ(CFImageManager::Instance().ImageCount(), 0u) << "temporaries are gone";
}

// ---------------------------------------------------------------------------------------------

using Rgb8 = vigra::RGBValue<unsigned char>;
using Rgb8Image = vigra::CachedFileImage<Rgb8>;

TEST(CFRegionCopies, MismatchedSizesWriteNothing) {
  // A 4 x 3 source needs a 4 x 3 target for a mirror or half turn and a 3 x 4 one for a quarter
  // turn. dst misses the first by its height and the second by its width; dst2 misses the quarter
  // turn by its height. The 7s show whether dst was written.
  Rgb8Image src(4, 3), dst(4, 4, Rgb8(7, 7, 7)), dst2(3, 3, Rgb8(7, 7, 7));
  FillDistinct(src);
  EXPECT_FALSE(MirrorCopyRegion(vigra::srcImageRange(src), vigra::destImageRange(dst), true));
  EXPECT_FALSE(HalfTurnCopyRegion(vigra::srcImageRange(src), vigra::destImageRange(dst)));
  EXPECT_FALSE(QuarterTurnCopyRegion(vigra::srcImageRange(src), vigra::destImageRange(dst), true));
  EXPECT_FALSE(QuarterTurnCopyRegion(vigra::srcImageRange(src), vigra::destImageRange(dst2), false));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.PixelRef(x, y), Rgb8(7, 7, 7));
}

TEST(CFRegionCopies, IteratorFormsMatchRegionForms) {
  Rgb8Image src(5, 3), a(3, 5), b(3, 5);
  FillDistinct(src);
  ASSERT_TRUE(QuarterTurnCopyRegion(vigra::srcImageRange(src), vigra::destImageRange(a), true));
  ASSERT_TRUE(QuarterTurnCopyRegion(src.upperLeft(), src.lowerRight(), b.upperLeft(),
                                    b.lowerRight(), true));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(a.PixelRef(x, y), b.PixelRef(x, y));
  // Comparing a with b cannot show the direction, since both could turn the wrong way. With H = 3,
  // (0, 0) must land at (2, 0).
  EXPECT_EQ(a.PixelRef(2, 0), Distinct<unsigned char>(0, 0)) << "clockwise: (H-1-j, i)";
}

TEST(CFRegionCopies, SubRegionsAreRelativeToTheirCorners) {
  Rgb8Image src(6, 6), dst(6, 6, Rgb8(0, 0, 0));
  FillDistinct(src);
  ASSERT_TRUE(MirrorCopyRegion(vigra::srcImageRange(src, vigra::Rect2D(1, 1, 4, 3)),
                               vigra::destImageRange(dst, vigra::Rect2D(2, 3, 5, 5)), true));
  // Both rectangles are 3 x 2, as right and bottom are exclusive, and mirroring sends column i to
  // 2 - i. Source (1, 1) is column 0, row 0 of its region and lands at (2 + 2, 3); source (3, 2)
  // is column 2, row 1 and lands at (2, 4).
  EXPECT_EQ(dst.PixelRef(4, 3), Distinct<unsigned char>(1, 1));
  EXPECT_EQ(dst.PixelRef(2, 4), Distinct<unsigned char>(3, 2));
  EXPECT_EQ(dst.PixelRef(1, 3), Rgb8(0, 0, 0)) << "outside the destination region";
}

// ---------------------------------------------------------------------------------------------

struct RangeCase {
  const char* name;
  vigra::Rect2D rect;
  bool accepted;
};

class CFRangeBounds : public ::testing::TestWithParam<RangeCase> {};

// The whole text is compared, so the line numbers passed in below are part of the expected
// message.
std::string ExpectedWhat(const char* message, int line) {
  return std::string("\nPrecondition violation!\n") + message + "\n(vigra_ext/cachedfileimage:" +
         std::to_string(line) + ")\n";
}

TEST_P(CFRangeBounds, SourceAndDestinationCheckTheRectangle) {
  const RangeCase& c = GetParam();
  Rgb8Image img(40, 30);
  if (c.accepted) {
    const auto src = vigra::srcImageRange(img, c.rect);
    EXPECT_EQ(src.first.x, c.rect.left());
    EXPECT_EQ(src.first.y, c.rect.top());
    EXPECT_EQ(src.second.x, c.rect.right());
    EXPECT_EQ(src.second.y, c.rect.bottom());
    EXPECT_EQ(src.first.image, &img);
    EXPECT_NO_THROW(vigra::destImageRange(img, c.rect));
    return;
  }
  try {
    vigra::srcImageRange(img, c.rect);
    ADD_FAILURE() << "accepted";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_EQ(std::string(e.what()), ExpectedWhat("srcImageRange(): ROI rectangle outside image.", 672));
  }
  try {
    vigra::destImageRange(img, c.rect);
    ADD_FAILURE() << "accepted";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_EQ(std::string(e.what()), ExpectedWhat("destImageRange(): ROI rectangle outside image.", 730));
  }
}

// Right and bottom are exclusive, so 40 and 30 pass while 41 and 31 do not. The inverted rectangle
// has its left beyond its right, but both corners lie within the image, and it is accepted.
const RangeCase kRanges[] = {
    {"Whole", vigra::Rect2D(0, 0, 40, 30), true},
    {"RightEdgeEqualsWidth", vigra::Rect2D(10, 0, 40, 5), true},
    {"InvertedInsideIsEmpty", vigra::Rect2D(20, 5, 10, 3), true},
    {"OneColumnTooWide", vigra::Rect2D(0, 0, 41, 30), false},
    {"OneRowTooHigh", vigra::Rect2D(0, 0, 40, 31), false},
    {"NegativeLeft", vigra::Rect2D(-1, 0, 10, 10), false},
    {"NegativeTop", vigra::Rect2D(0, -1, 10, 10), false},
};
INSTANTIATE_TEST_SUITE_P(All, CFRangeBounds, ::testing::ValuesIn(kRanges),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CFRangeBounds, WholeImageRanges) {
  Rgb8Image img(40, 30);
  const auto src = vigra::srcImageRange(img);
  // The second iterator stands one past the last column and row, so the difference is the full
  // size.
  EXPECT_EQ(src.second - src.first, vigra::Diff2D(40, 30));
  const auto dst = vigra::destImageRange(img);
  EXPECT_EQ(dst.second - dst.first, vigra::Diff2D(40, 30));
}

}  // namespace
