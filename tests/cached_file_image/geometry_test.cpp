// Tile geometry of every pixel type, and pixel addresses inside tiles.
#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>

#include "cached_file_image/cachedfileimage.h"

namespace {

// Position of T in a tuple's type list, found by dropping the head until it equals T. The primary
// template has no definition, so a type absent from the tuple fails to compile.
template <class T, class Tuple>
struct IndexOf;
template <class T, class... Ts>
struct IndexOf<T, std::tuple<T, Ts...>> : std::integral_constant<std::size_t, 0> {};
template <class T, class U, class... Ts>
struct IndexOf<T, std::tuple<U, Ts...>>
    : std::integral_constant<std::size_t, 1 + IndexOf<T, std::tuple<Ts...>>::value> {};

struct Geometry {
  int bytes;   // pixel size
  int width;   // tile width
  int height;  // tile height
  int tileBytes;
  // 1048576 / bytes, rounded down: 3-byte pixels give 349525.
  int pixelsPerBlock;
};

// In the order of vigra::CFPixelTypes.
const Geometry kGeometry[] = {
    {1, 1024, 1024, 1048576, 1048576},  // unsigned char
    {1, 1024, 1024, 1048576, 1048576},  // signed char
    {2, 1024, 512, 1048576, 524288},    // short
    {2, 1024, 512, 1048576, 524288},    // unsigned short
    {4, 512, 512, 1048576, 262144},     // int
    {4, 512, 512, 1048576, 262144},     // unsigned int
    {4, 512, 512, 1048576, 262144},     // float
    {8, 512, 256, 1048576, 131072},     // double
    {3, 512, 512, 786432, 349525},      // RGB unsigned char
    {3, 512, 512, 786432, 349525},      // RGB signed char
    {6, 512, 256, 786432, 174762},      // RGB short
    {6, 512, 256, 786432, 174762},      // RGB unsigned short
    {12, 256, 256, 786432, 87381},      // RGB int
    {12, 256, 256, 786432, 87381},      // RGB unsigned int
    {12, 256, 256, 786432, 87381},      // RGB float
    {24, 256, 128, 786432, 43690},      // RGB double
    {16, 256, 256, 1048576, 65536},     // 4 floats
};
// Rows are looked up by position, so a pixel type added to the tuple needs its row at the same
// place. This compares the counts only, not the order.
static_assert(std::size(kGeometry) == std::tuple_size_v<vigra::CFPixelTypes>);

// Scalar values stay within 1 to 100, so they fit signed char and are never zero. Channels take
// successive values: Marker(3) is 4 for a scalar and (4, 5, 6) for RGB.
template <class T>
T Marker(int k) {
  T v{};
  if constexpr (std::is_arithmetic_v<T>) {
    v = static_cast<T>(k % 100 + 1);
  } else {
    for (int c = 0; c < static_cast<int>(T::static_size); ++c)
      v[c] = static_cast<typename T::value_type>((k + c) % 100 + 1);
  }
  return v;
}

template <class T>
class CFTileGeometry : public ::testing::Test {};

// Unpacks the tuple into googletest's type list, so the suite runs over the same types that index
// the table.
template <class Tuple>
struct ToTypes;
template <class... Ts>
struct ToTypes<std::tuple<Ts...>> {
  using type = ::testing::Types<Ts...>;
};
using AllPixelTypes = ToTypes<vigra::CFPixelTypes>::type;
TYPED_TEST_SUITE(CFTileGeometry, AllPixelTypes);

TYPED_TEST(CFTileGeometry, MatchesTheTable) {
  using T = TypeParam;
  const Geometry& g = kGeometry[IndexOf<T, vigra::CFPixelTypes>::value];
  ASSERT_EQ(static_cast<int>(sizeof(T)), g.bytes);

  vigra::CachedFileImage<T> one(1, 1, Marker<T>(0));
  auto* s = one.GetStore();
  EXPECT_EQ(1 << s->ShiftX(), g.width);
  EXPECT_EQ(1 << s->ShiftY(), g.height);
  EXPECT_EQ(s->TileBytes(), g.tileBytes);
  EXPECT_EQ(s->TilesAcross(), 1);
  EXPECT_EQ(s->TilesDown(), 1);
  EXPECT_EQ(s->BlockPixels(), 1);
  // Both sides are powers of two, so the two checks bracket the area: for RGB unsigned char 512 *
  // 512 = 262144 fits into 349525, while twice that, 524288, does not.
  EXPECT_LE(g.width * g.height, g.pixelsPerBlock) << "a tile never exceeds its block";
  EXPECT_GT(2 * g.width * g.height, g.pixelsPerBlock) << "the largest power of two";

  // Three tiles down, two across, one pixel into the last row and column of tiles.
  const int w = g.width + 1, h = 2 * g.height + 1;
  vigra::CachedFileImage<T> img(w, h, Marker<T>(3));
  s = img.GetStore();
  EXPECT_EQ(s->TilesAcross(), 2);
  EXPECT_EQ(s->TilesDown(), 3);
  EXPECT_EQ(s->BlockPixels(), std::min<std::int64_t>(std::int64_t(w) * h, g.pixelsPerBlock));
  EXPECT_EQ(img.PixelRef(w - 1, h - 1), Marker<T>(3)) << "untouched pixels read as the fill";
  img.PixelRef(w - 1, h - 1) = Marker<T>(7);
  img.PixelRef(0, 0) = Marker<T>(8);
  EXPECT_EQ(img.PixelRef(w - 1, h - 1), Marker<T>(7));
  EXPECT_EQ(img.PixelRef(0, 0), Marker<T>(8));
  // This neighbour lies in the last column of tile 4, while the pixel written above is the first
  // of tile 5, so a write landing in the wrong tile would show here.
  EXPECT_EQ(img.PixelRef(w - 2, h - 1), Marker<T>(3));
  // Tiles are numbered row by row: column 1 of row 2 is 2 * 2 + 1 = 5. The accesses above touched
  // tiles 0, 4 and 5.
  EXPECT_TRUE(s->TileInMemory(5));
  EXPECT_FALSE(s->TileInMemory(2)) << "only touched tiles come into memory";
}

TEST(CFTileGeometry, Rgb8PixelOffsetsInsideTheirTile) {
  vigra::CachedFileImage<vigra::RGBValue<unsigned char>> img(1000, 600);
  auto* s = img.GetStore();
  EXPECT_EQ(s->TilesAcross(), 2);
  EXPECT_EQ(s->TilesDown(), 2);
  const auto* tileStart = &img.PixelRef(512, 512);
  const auto* last = &img.PixelRef(999, 599);
  // The tile begins at (512, 512), so the pixel is 999 - 512 = 487 columns and 599 - 512 = 87 rows
  // in, each row being 512 = 1 << 9 pixels long.
  EXPECT_EQ(last - tileStart, 487 + (87 << 9));
  EXPECT_TRUE(s->TileInMemory(3));
  // Must come before the accesses to (0, 0) below, which bring tile 0 into memory.
  EXPECT_FALSE(s->TileInMemory(0));
  EXPECT_EQ(&img.PixelRef(1, 0) - &img.PixelRef(0, 0), 1);
  EXPECT_EQ(&img.PixelRef(0, 1) - &img.PixelRef(0, 0), 512) << "rows of a tile are packed";
}

TEST(CFTileGeometry, AccessCountsAndMarksTheTileModified) {
  vigra::CachedFileImage<unsigned char> img(3000, 10, 9);
  auto* s = img.GetStore();
  // Creating the image with a fill value does not advance the clock; each PixelRef call below adds
  // one.
  EXPECT_EQ(s->Clock(), 0u);
  const unsigned char v = img.PixelRef(2000, 5);  // a read
  EXPECT_EQ(v, 9);
  EXPECT_EQ(s->Clock(), 1u);
  // PixelRef returns the same writable reference for reading and for writing, so the tile is
  // marked whichever the caller does.
  EXPECT_FALSE(s->TileClean(1)) << "a read counts as a write";
  EXPECT_TRUE(s->TileClean(0));
  EXPECT_EQ(s->TileQueue(), std::vector<std::int32_t>({1}));
  img.PixelRef(10, 5);
  img.PixelRef(2999, 9);
  EXPECT_EQ(s->Clock(), 3u);
  // With tiles 1024 wide, x = 2000, 10 and 2999 fall into tiles 1, 0 and 2, in that order.
  EXPECT_EQ(s->TileQueue(), std::vector<std::int32_t>({1, 0, 2})) << "queued by bring-in time";
  EXPECT_EQ(s->PixelsPerResidentTile(), 3000 * 10 / 3);
}

TEST(CFTileGeometry, ImagesOverTwoGigapixelsAddressEveryTile) {
  // 70000 x 40000 bytes: 2.8e9 pixels, more than a 32-bit count holds.
  vigra::CachedFileImage<unsigned char> img(70000, 40000, 1);
  auto* s = img.GetStore();
  // Partial tiles count as whole ones: 70000 / 1024 is 68.4, giving 69, and 40000 / 1024 is 39.1,
  // giving 40.
  EXPECT_EQ(s->TilesAcross(), 69);
  EXPECT_EQ(s->TilesDown(), 40);
  EXPECT_EQ(s->BlockPixels(), 1048576);
  img.PixelRef(69999, 39999) = 200;
  img.PixelRef(0, 39999) = 100;
  EXPECT_EQ(img.PixelRef(69999, 39999), 200);
  EXPECT_EQ(img.PixelRef(0, 39999), 100);
  EXPECT_EQ(img.PixelRef(35000, 20000), 1);
  // Three tiles were touched, so the ratio is 2800000000 / 3 = 933333333. The cast widens the
  // product before multiplying, as it would overflow a 32-bit int.
  EXPECT_EQ(s->PixelsPerResidentTile(), std::int64_t(70000) * 40000 / 3)
      << "the ratio must not wrap around";
}

}  // namespace
