// The multi-resolution tile pyramid: level, name and block-size tables, the files of whole and
// block-wise runs read back by identify, the corner-aligned sampling of the deepest level, the
// block ring, the cached-image resize, the preview and progress, bad strips and folders,
// failed writes, threads and a tiny cache budget, and 16-bit strips.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <vigra/copyimage.hxx>
#include <vigra/error.hxx>
#include <vigra/resizeimage.hxx>

#include "scubicsphere/bicubic_sampler.h"
#include "scubicsphere/multires/block_ring.h"
#include "scubicsphere/multires/cached_resample.h"
#include "scubicsphere/multires/multires_tiled.h"
#include "scubicsphere/multires/spline_resize.h"
#include "support/temp_dir.h"
#include "tile_files.h"

namespace {

using namespace VQ::Test::Scs;
using VQ::Test::BudgetScope;
using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::ThreadCountScope;
using VQ::Test::ToMemory;
typedef Rgb<unsigned char> Rgb8;
typedef Rgb<unsigned short> Rgb16;
typedef Cubic2MultiResTiled<Rgb8> Tiler8;

// Quality 100 keeps the decoded tiles within a few levels of what the tiler computed.
const char* const kBest = "JPEG QUALITY=100";

struct TileRun {
  bool ok = false;
  std::string printed;
};

template <class T>
TileRun RunTiler(const CachedRgb<T>& strip, const std::string& folder,
                 zedadudazev::handler::IProgressListener* listener = nullptr) {
  Cubic2MultiResTiled<Rgb<T>> tiler(strip, folder, kBest, listener);
  TileRun r;
  StdoutCapture out;
  r.ok = tiler.Run();
  r.printed = out.Text();
  return r;
}

// Limits under which every face is tiled block-wise.
VQ::SCubicSphere::WholePassLimits BlockWiseOnly() {
  VQ::SCubicSphere::WholePassLimits l;
  l.multiResWholeFace = 0;
  return l;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Level-1 names of the chain levels (1, 2, 4, 6, ...) among a pyramid's tiles.
bool IsChainTile(const std::string& name) {
  return name != "preview.jpg" && name[0] != '2' && name[0] != '4';
}

// ---------------------------------------------------------------------------------------------
// Tables.

struct LevelCase {
  int F, levels, deepest, deepestTiles;
};
const LevelCase kLevels[] = {
    {10, 1, 1, 1},       {575, 1, 1, 1},      {576, 2, 2, 2},      {1150, 2, 2, 2},
    {1151, 3, 2, 2},     {1700, 3, 2, 2},     {1701, 4, 4, 4},     {2250, 4, 4, 4},
    {2251, 5, 4, 4},     {3000, 5, 4, 4},     {3001, 6, 6, 8},     {5792, 6, 6, 8},
    {5793, 7, 7, 16},    {11585, 7, 7, 16},   {11586, 8, 8, 32},   {12800, 8, 8, 32},
    {12801, 8, 8, 32},   {13000, 8, 8, 32},   {16384, 8, 8, 32},   {23170, 8, 8, 32},
    {23171, 9, 9, 64},
};

TEST(MultiResTables, LevelsAndDeepestChainLevel) {
  for (const LevelCase& c : kLevels) {
    EXPECT_EQ(GetLevelCount(c.F), c.levels) << "F " << c.F;
    const int deepest = VQ::SCubicSphere::DeepestChainLevel(c.levels);
    EXPECT_EQ(deepest, c.deepest) << "F " << c.F;
    EXPECT_EQ(TilesPerSide(deepest), c.deepestTiles) << "F " << c.F;
  }
}

TEST(MultiResTables, TilesPerSideAndTheChain) {
  const int tiles[] = {0, 0, 1, 2, 3, 4, 5, 8, 16, 32, 64};
  for (int level = -1; level <= 9; ++level)
    EXPECT_EQ(TilesPerSide(level), tiles[level + 1]) << "level " << level;
  // The chain doubles the tiles per side at every step and skips levels 3 and 5.
  std::vector<int> chain{1};
  while (chain.back() < 9) chain.push_back(VQ::SCubicSphere::ChildLevel(chain.back()));
  EXPECT_EQ(chain, (std::vector<int>{1, 2, 4, 6, 7, 8, 9}));
  for (std::size_t i = 1; i < chain.size(); ++i)
    EXPECT_EQ(TilesPerSide(chain[i]), 2 * TilesPerSide(chain[i - 1]));
}

TEST(MultiResTables, NamesCountTheLevelFromZero) {
  EXPECT_EQ(VQ::SCubicSphere::TilePath("out", 4, 2, 0, 0), "out/3_2_0_0.jpg");
  EXPECT_EQ(VQ::SCubicSphere::TilePath("a/b", 8, 5, 31, 7), "a/b/7_5_31_7.jpg");
  EXPECT_EQ(VQ::SCubicSphere::PreviewPath("a/b"), "a/b/preview.jpg");
}

TEST(MultiResTables, BlockSizes) {
  const int n[] = {1, 2, 4, 8, 16, 32, 64};
  const int B[] = {256, 512, 1024, 2048, 4096, 4096, 4096};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(VQ::SCubicSphere::MultiResBlockSize(n[i]), B[i]) << n[i];
  const CachedRgb<unsigned char> face(600, 600);
  const VQ::SCubicSphere::CachedFaceRange<Rgb8> range{&face, vigra::Rect2D(0, 0, 600, 600)};
  try {
    VQ::SCubicSphere::BlockGraph<Rgb8> node(range, 600, 1, 256);
    ADD_FAILURE() << "a 256 px block was taken";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_TRUE(Has(e.what(), "Block Graph: Wrong Size")) << e.what();
  }
}

// ---------------------------------------------------------------------------------------------
// The files of a run.

struct PyramidCase {
  const char* name;
  int F;
  bool blockWise;
};
const PyramidCase kPyramids[] = {
    {"OneLevel575", 575, false},      {"TwoLevels576", 576, false},
    {"FiveLevels3000", 3000, false},  {"SixLevels3001", 3001, false},
    {"BlockWise576", 576, true},      {"BlockWiseFourLevels2000", 2000, true},
    {"BlockWiseSixLevels3001", 3001, true},
};

class MultiResPyramid : public ::testing::TestWithParam<PyramidCase> {};
TEST_P(MultiResPyramid, EveryLevelOfEveryFace) {
  const PyramidCase& c = GetParam();
  LimitsScope limits(c.blockWise ? BlockWiseOnly() : VQ::SCubicSphere::WholePassLimits());
  TempDir dir;
  const std::string folder = dir.file("tiles");
  const TileRun r = RunTiler(SmoothStrip<unsigned char>(c.F), folder);
  ASSERT_TRUE(r.ok) << r.printed;
  EXPECT_EQ(Has(r.printed, "Start entire multires tile"), !c.blockWise) << r.printed;
  EXPECT_EQ(Has(r.printed, "Start block wise multires tile"), c.blockWise) << r.printed;
  std::set<std::string> tiles = ExpectedTileNames(c.F);
  ASSERT_EQ(FolderNames(folder), tiles);
  tiles.erase("preview.jpg");
  EXPECT_TRUE(AllJpegsOfSize(folder, tiles, 512, 512));
  EXPECT_TRUE(AllJpegsOfSize(folder, {"preview.jpg"}, 1536, 256));
}
INSTANTIATE_TEST_SUITE_P(All, MultiResPyramid, ::testing::ValuesIn(kPyramids),
                         [](const auto& i) { return std::string(i.param.name); });

// Faces up to the limit are tiled whole, larger ones block-wise from the start.
TEST(MultiResRun, WholeFaceLimitIsInclusive) {
  VQ::SCubicSphere::WholePassLimits l;
  l.multiResWholeFace = 600;
  LimitsScope limits(l);
  for (const int F : {600, 601}) {
    TempDir dir;
    const TileRun r = RunTiler(SmoothStrip<unsigned char>(F), dir.path());
    ASSERT_TRUE(r.ok) << r.printed;
    EXPECT_EQ(Has(r.printed, "Start entire multires tile"), F == 600) << F;
    EXPECT_EQ(Has(r.printed, "Start block wise multires tile"), F == 601) << F;
    EXPECT_EQ(FolderNames(dir.path()), ExpectedTileNames(F));
  }
  EXPECT_EQ(VQ::SCubicSphere::WholePassLimits().multiResWholeFace, 12800);
}

// ---------------------------------------------------------------------------------------------
// Sampling.

// Face k of an in-memory strip of faces of F.
template <class T>
MemRgb<T> FaceOf(const MemRgb<T>& strip, int k, int F) {
  MemRgb<T> face(F, F);
  vigra::copyImage(vigra::srcIterRange(strip.upperLeft() + vigra::Diff2D(k * F, 0),
                                       strip.upperLeft() + vigra::Diff2D((k + 1) * F, F)),
                   vigra::destImage(face));
  return face;
}

MemRgb<unsigned char> SmoothFace(int F, int k = 1) {
  return FaceOf(ToMemory(SmoothStrip<unsigned char>(F, k + 1)), k, F);
}

// The deepest level samples the face at (x s + x0, y s + y0): no half-pixel shift.
TEST(MultiResResample, CornerAlignedSamplesOfTheFace) {
  const int F = 700;  // level 2: n = 2, s = 700 / 1024
  const MemRgb<unsigned char> face = SmoothFace(F);
  const auto view = VQ::SCubicSphere::MakeBicubicView(face.upperLeft(), face.lowerRight());
  MemRgb<unsigned char> tile(512, 512);
  Tiler8::ResampleTile(face, 1, 1, 2, tile, F);
  EXPECT_EQ(tile(0, 0), face(350, 350)) << "the tile's first pixel is the face pixel at its origin";
  const double s = F / 1024.0;
  for (int y = 0; y < 512; y += 3)
    for (int x = 0; x < 512; x += 5)
      ASSERT_EQ(tile(x, y), SampleBicubic(view, x * s + 350, y * s + 350)) << x << "," << y;
  // Where the level has the face's own size, a tile is a plain copy of its square.
  const MemRgb<unsigned char> big = SmoothFace(1024);
  Tiler8::ResampleTile(big, 1, 0, 2, tile, 1024);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) ASSERT_EQ(tile(x, y), big(x, 512 + y)) << x << "," << y;
}

// Downsampled levels (3 and 5 of a 3000 px face, the whole 700 px face in one tile) hold the
// point sampler's values exactly, in 8 and 16 bits, whichever passes the processor runs.
template <class T>
void ExpectSampledExactly(int F, int level) {
  const MemRgb<T> face = FaceOf(ToMemory(SmoothStrip<T>(F, 2)), 1, F);
  const auto view = VQ::SCubicSphere::MakeBicubicView(face.upperLeft(), face.lowerRight());
  MemRgb<T> tile(512, 512);
  const int n = TilesPerSide(level), row = n - 1, col = n / 2;
  Cubic2MultiResTiled<Rgb<T>>::ResampleTile(face, row, col, level, tile, F);
  const double s = double(F) / (n * 512.0), x0 = double(col) * F / n, y0 = double(row) * F / n;
  int wrong = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; x += 3) wrong += tile(x, y) != SampleBicubic(view, x * s + x0, y * s + y0);
  EXPECT_EQ(wrong, 0) << "F " << F << " level " << level << ", " << sizeof(T) * 8 << " bits";
}

TEST(MultiResResample, DownsampledLevelsAreThePointSamplersValues) {
  for (const auto& [F, level] : {std::pair<int, int>{3000, 3}, {3000, 5}, {700, 1}}) {
    ExpectSampledExactly<unsigned char>(F, level);
    ExpectSampledExactly<unsigned short>(F, level);
  }
}

// Below level 1 a parent's quadrants are its children decimated as VIGRA's nearest-neighbour
// resize decimates them, pixel for pixel.
TEST(MultiResResample, MergedQuadrantsAreTheNearestNeighbourResize) {
  MemRgb<unsigned char> children[4];
  for (int k = 0; k < 4; ++k) {
    children[k] = MemRgb<unsigned char>(512, 512);
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x)
        children[k](x, y) = Rgb8((x * 7 + k) & 255, (y * 13) & 255, (x ^ y) & 255);
  }
  MemRgb<unsigned char> parent(512, 512);
  Tiler8::MergeChildTiles(parent, children[0], children[1], children[2], children[3], 2);
  for (int k = 0; k < 4; ++k) {
    MemRgb<unsigned char> want(256, 256);
    vigra::resizeImageNoInterpolation(vigra::srcImageRange(children[k]), vigra::destImageRange(want));
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) wrong += parent(256 * (k % 2) + x, 256 * (k / 2) + y) != want(x, y);
    EXPECT_EQ(wrong, 0) << "quadrant " << k;
  }
}

// The deepest tiles on disk hold those samples (JPEG at quality 100 moves them a little).
TEST(MultiResResample, DeepestTilesOnDisk) {
  const int F = 1000;  // L = 2
  const CachedRgb<unsigned char> strip = SmoothStrip<unsigned char>(F);
  TempDir dir;
  ASSERT_TRUE(RunTiler(strip, dir.path()).ok);
  const MemRgb<unsigned char> all = ToMemory(strip);
  for (const int f : {0, 4}) {
    const MemRgb<unsigned char> face = FaceOf(all, f, F);
    const auto view = VQ::SCubicSphere::MakeBicubicView(face.upperLeft(), face.lowerRight());
    const MemRgb<unsigned char> tile = ReadRgb8(dir.file("1_" + std::to_string(f) + "_1_0.jpg"));
    const double s = F / 1024.0;
    MemRgb<unsigned char> want(512, 512);
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) want(x, y) = SampleBicubic(view, x * s, y * s + 500);
    // JPEG at quality 100 with halved chroma: 4 levels measured.
    EXPECT_LE(MaxChannelDiff(tile, want), 5.0) << "face " << f;
  }
}

// A face's level-3/5 tiles and chain tiles from the block-wise mode match the whole mode's:
// the chain within JPEG's few levels, levels 3 and 5 (made differently) closely on average.
TEST(MultiResRun, BlockWiseMatchesWholeFace) {
  const int F = 2300;  // L = 5: chain 1, 2, 4; levels 3 and 5 resampled apart
  const CachedRgb<unsigned char> strip = SmoothStrip<unsigned char>(F);
  TempDir whole, blocks;
  ASSERT_TRUE(RunTiler(strip, whole.path()).ok);
  {
    LimitsScope limits(BlockWiseOnly());
    ASSERT_TRUE(RunTiler(strip, blocks.path()).ok);
  }
  const std::set<std::string> names = FolderNames(whole.path());
  ASSERT_EQ(names, FolderNames(blocks.path()));
  for (const std::string& n : names) {
    const MemRgb<unsigned char> a = ReadRgb8(whole.file(n)), b = ReadRgb8(blocks.file(n));
    if (IsChainTile(n))
      EXPECT_LE(MaxChannelDiff(a, b), 2.0) << n;
    else
      EXPECT_LE(MeanAbsDiff8(a, b), 1.0) << n;
  }
}

// In memory: the ring's deepest tiles equal the whole face's within one level (only the order
// of the position sums differs).
TEST(MultiResBlockRing, ResampledBlocksMatchTheWholeFace) {
  const int F = 2300, n = 4, B = 1024;
  const CachedRgb<unsigned char> strip = SmoothStrip<unsigned char>(F, 3);
  const VQ::SCubicSphere::CachedFaceRange<Rgb8> range{&strip, vigra::Rect2D(2 * F, 0, 3 * F, F)};
  const MemRgb<unsigned char> face = FaceOf(ToMemory(strip), 2, F);
  VQ::SCubicSphere::BlockRing<Rgb8> ring(range, F, n, B);
  MemRgb<unsigned char> fromRing(512, 512), fromFace(512, 512);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      ring.CopyTile(r, c, fromRing);
      Tiler8::ResampleTile(face, r, c, 4, fromFace, F);
      EXPECT_LE(MaxChannelDiff(fromRing, fromFace), 1.0) << r << "," << c;
    }
}

// A 16-bit face whose red is the column and green the row, at x offset 300 of its image.
CachedRgb<unsigned short> CoordinateFace(int F, int offset) {
  CachedRgb<unsigned short> img(F + offset, F);
  for (int y = 0; y < F; ++y)
    for (int x = 0; x < F + offset; ++x)
      img.PixelRef(x, y) = Rgb16(static_cast<unsigned short>(x - offset),
                                 static_cast<unsigned short>(y), 7);
  return img;
}

TEST(MultiResBlockRing, TileFromItsBlockAndTheFillOrder) {
  const int F = 4096, n = 8, B = 2048;  // n x 512 = F: blocks are plain copies, t = 4
  const CachedRgb<unsigned short> img = CoordinateFace(F, 300);
  const VQ::SCubicSphere::CachedFaceRange<Rgb16> range{&img, vigra::Rect2D(300, 0, 300 + F, F)};
  VQ::SCubicSphere::BlockRing<Rgb16> ring(range, F, n, B);
  auto* head = ring.head();
  auto* other = head->next;
  ASSERT_EQ(other->next, head);
  EXPECT_EQ(head->r0, -1);

  MemRgb<unsigned short> tile(512, 512);
  ring.CopyTile(3, 5, tile);
  EXPECT_EQ((std::vector<int>{head->r0, head->r1, head->c0, head->c1}),
            (std::vector<int>{0, 3, 4, 7}));
  for (int y = 0; y < 512; y += 7)
    for (int x = 0; x < 512; x += 7)
      ASSERT_EQ(tile(x, y), Rgb16(5 * 512 + x, 3 * 512 + y, 7)) << x << "," << y;
  // Block column (5 - 4) x 512 and row 3 x 512 of the block.
  EXPECT_EQ(head->block(512, 1536), Rgb16(5 * 512, 3 * 512, 7));
  EXPECT_EQ(ring.fill(), other);

  ring.CopyTile(0, 0, tile);  // miss: the second node
  EXPECT_EQ(other->c0, 0);
  EXPECT_EQ(ring.fill(), head);
  ring.CopyTile(2, 6, tile);  // the head holds it: no load
  EXPECT_EQ(ring.fill(), head);
  EXPECT_EQ(tile(0, 0), Rgb16(6 * 512, 2 * 512, 7));
  ring.CopyTile(7, 7, tile);  // miss: the head is reloaded
  EXPECT_EQ((std::vector<int>{head->r0, head->c0}), (std::vector<int>{4, 4}));
  EXPECT_EQ(ring.fill(), other);
  EXPECT_EQ(tile(511, 511), Rgb16(8 * 512 - 1, 8 * 512 - 1, 7));
}

// An exception inside the quadrant workers (here a face range reaching outside its image)
// comes out of the face's call; the process goes on.
TEST(MultiResBlockRing, FailureInsideTheWorkersReachesTheCaller) {
  const CachedRgb<unsigned char> img(1200, 1000), square(1200, 1200);
  Tiler8 tiler(square, "unused", kBest, nullptr);
  const VQ::SCubicSphere::CachedFaceRange<Rgb8> range{&img, vigra::Rect2D(0, 0, 1200, 1200)};
  MemRgb<unsigned char> preview;
  TempDir dir;
  StdoutCapture out;
  try {
    tiler.TileFaceBlockWise(range, 0, {1200, 1200, 1200}, dir.path(), kBest, preview);
    ADD_FAILURE() << "no exception";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_TRUE(Has(e.what(), "ROI rectangle outside image")) << e.what();
  }
  MemRgb<unsigned char> tile;
  EXPECT_THROW(tiler.tileLevelBlock(tile, 0, 0, 3, dir.path(), kBest, 4, 1200, 0),
               vigra::PreconditionViolation);
}

// ---------------------------------------------------------------------------------------------
// The resize of a cached face.

TEST(MultiResResize, WindowedPathMatchesThePointSampler) {
  const CachedRgb<unsigned char> strip = SmoothStrip<unsigned char>(700, 2);
  const VQ::SCubicSphere::CachedFaceRange<Rgb8> range{&strip, vigra::Rect2D(700, 0, 1400, 600)};
  MemRgb<unsigned char> big(1024, 1536), small(300, 200);
  VQ::SCubicSphere::resizeImageSplineInterpolation(range, big);
  VQ::SCubicSphere::resizeImageSplineInterpolation(range, small);
  const double sx = 700.0 / 1024, sy = 600.0 / 1536;
  double worst = 0;
  for (int y = 0; y < big.height(); y += 3)
    for (int x = 0; x < big.width(); x += 3) {
      const Rgb8 want = VQ::SCubicSphere::SampleBicubicCF(range, x * sx, y * sy);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(double(big(x, y)[c]) - want[c]));
    }
  EXPECT_LE(worst, 1.0);
  EXPECT_EQ(small(0, 0), strip.PixelRef(700, 0));
  EXPECT_EQ(small(150, 100), VQ::SCubicSphere::SampleBicubicCF(range, 350.0, 300.0));
}

TEST(MultiResResize, TooSmallImages) {
  const CachedRgb<unsigned char> img(10, 10);
  struct Case {
    vigra::Rect2D source;
    int w, h;
    const char* text;
  };
  const Case cases[] = {
      {vigra::Rect2D(0, 0, 10, 10), 1, 600, "Destination image too small."},
      {vigra::Rect2D(0, 0, 10, 10), 600, 1, "Destination image too small."},
      {vigra::Rect2D(0, 0, 1, 10), 600, 600, "Source image too small."},
  };
  for (const Case& c : cases) {
    MemRgb<unsigned char> dst(c.w, c.h);
    try {
      VQ::SCubicSphere::resizeImageSplineInterpolation(
          VQ::SCubicSphere::CachedFaceRange<Rgb8>{&img, c.source}, dst);
      ADD_FAILURE() << c.text;
    } catch (const vigra::PreconditionViolation& e) {
      EXPECT_TRUE(Has(e.what(), c.text)) << e.what();
    }
  }
}

// The cubic spline resize of the merged level-1 tiles against VIGRA's, on sizes whose ratio has
// a short period, a long one (511 to 256: 130305 kernels in VIGRA), an enlargement, halving and
// doubling exactly, and small images; into a square of a larger image, whose other
// pixels stay.
template <class T>
void ExpectVigrasSplineResize(int ws, int hs, int wd, int hd) {
  SCOPED_TRACE(std::to_string(ws) + "x" + std::to_string(hs) + " to " + std::to_string(wd) + "x" +
               std::to_string(hd));
  MemRgb<T> source(ws, hs);
  unsigned v = 7;
  for (int y = 0; y < hs; ++y)
    for (int x = 0; x < ws; ++x) {
      v = v * 1103515245u + 12345u;
      const int base = (x * 7 + y * 3) % 200;
      source(x, y) = Rgb<T>(static_cast<T>(base + (v >> 29)), static_cast<T>((v >> 8) & 255),
                            static_cast<T>(x == y ? 255 : base / 2));
    }
  MemRgb<T> expected(wd, hd);
  vigra::resizeImageSplineInterpolation(vigra::srcImageRange(source),
                                        vigra::destImageRange(expected));
  const Rgb<T> mark(1, 2, 3);
  MemRgb<T> ours(wd + 5, hd + 4, mark);
  VQ::SCubicSphere::detail::ResizeCubicSpline(
      vigra::srcImageRange(source),
      vigra::destIterRange(ours.upperLeft() + vigra::Diff2D(3, 2),
                           ours.upperLeft() + vigra::Diff2D(3 + wd, 2 + hd)));
  for (int y = 0; y < hd + 4; ++y)
    for (int x = 0; x < wd + 5; ++x) {
      const bool inside = x >= 3 && x < 3 + wd && y >= 2 && y < 2 + hd;
      ASSERT_EQ(ours(x, y), inside ? expected(x - 3, y - 2) : mark) << x << "," << y;
    }
}

TEST(MultiResResize, CubicSplineResizeIsVigrasPixelForPixel) {
  const int kSizes[][4] = {{512, 512, 256, 256}, {511, 300, 256, 129}, {300, 200, 301, 199},
                           {100, 60, 199, 119}, {201, 101, 101, 51},  {9, 7, 5, 4},
                           {6, 5, 17, 11}};
  for (const auto& s : kSizes) ExpectVigrasSplineResize<unsigned char>(s[0], s[1], s[2], s[3]);
  ExpectVigrasSplineResize<unsigned short>(512, 512, 256, 256);
}

// On a whole strip the point sampler keeps the side faces together and each pole face apart.
TEST(MultiResResize, StripColumnRule) {
  const Rgb8 colours[6] = {Rgb8(10, 0, 0), Rgb8(20, 0, 0), Rgb8(30, 0, 0),
                           Rgb8(40, 0, 0), Rgb8(50, 0, 0), Rgb8(60, 0, 0)};
  const CachedRgb<unsigned char> strip = UniformStrip<unsigned char>(20, colours);
  const VQ::SCubicSphere::CachedFaceRange<Rgb8> range{&strip, vigra::Rect2D(0, 0, 120, 20)};
  EXPECT_EQ(VQ::SCubicSphere::SampleBicubicCF(range, 79.5, 10.0)[0], 40);
  EXPECT_EQ(VQ::SCubicSphere::SampleBicubicCF(range, 80.5, 10.0)[0], 50);
  EXPECT_EQ(VQ::SCubicSphere::SampleBicubicCF(range, 99.5, 10.0)[0], 50);
  EXPECT_EQ(VQ::SCubicSphere::SampleBicubicCF(range, 100.5, 10.0)[0], 60);
  const int mixed = VQ::SCubicSphere::SampleBicubicCF(range, 19.5, 10.0)[0];
  EXPECT_TRUE(mixed > 10 && mixed < 20) << mixed;
}

// ---------------------------------------------------------------------------------------------
// Preview and progress.

TEST(MultiResRun, PreviewSlotsAndProgressInBothModes) {
  const Rgb8 colours[6] = {Rgb8(200, 30, 30), Rgb8(30, 200, 30), Rgb8(30, 30, 200),
                           Rgb8(200, 200, 30), Rgb8(30, 200, 200), Rgb8(200, 30, 200)};
  const CachedRgb<unsigned char> strip = UniformStrip<unsigned char>(600, colours);
  for (const bool blockWise : {false, true}) {
    LimitsScope limits(blockWise ? BlockWiseOnly() : VQ::SCubicSphere::WholePassLimits());
    TempDir dir;
    RecordingListener listener;
    ASSERT_TRUE(RunTiler(strip, dir.path(), &listener).ok);
    EXPECT_EQ(listener.Percents(), (std::vector<int>{16, 33, 50, 66, 83, 99}));
    const MemRgb<unsigned char> preview = ReadRgb8(dir.file("preview.jpg"));
    ASSERT_EQ(preview.width(), 1536);
    for (int f = 0; f < 6; ++f)
      for (const int x : {256 * f + 4, 256 * f + 128, 256 * f + 251})
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(preview(x, 128)[c], colours[f][c], 3) << "face " << f << " x " << x;
  }
}

// ---------------------------------------------------------------------------------------------
// What cannot be tiled.

TEST(MultiResRun, StripShapes) {
  try {
    const CachedRgb<unsigned char> img(100, 50);
    Tiler8 t(img, "x", kBest, nullptr);
    ADD_FAILURE() << "a 2:1 image was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "Exception: the width of graph must be equals to six times of the height, or "
                 "equals to th height.");
  }
  for (const vigra::Size2D& size : {vigra::Size2D(60, 60), vigra::Size2D(54, 9)}) {
    TempDir dir;
    const std::string folder = dir.file("made");
    const TileRun r = RunTiler(CachedRgb<unsigned char>(size.width(), size.height()), folder);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(Has(r.printed, "invalid source image size.")) << r.printed;
    struct stat st;
    EXPECT_EQ(::stat(folder.c_str(), &st), 0) << "the folder comes first";
    EXPECT_TRUE(FolderNames(folder).empty());
  }
}

TEST(MultiResRun, Folders) {
  const CachedRgb<unsigned char> strip = SmoothStrip<unsigned char>(20);
  TempDir dir;
  {
    const TileRun r = RunTiler(strip, "");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.printed, "Empty destination folder: ");
  }
  {
    ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("plain"), "x"));
    const TileRun r = RunTiler(strip, dir.file("plain"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.printed, "Failed to create folder: " + dir.file("plain") + "\n");
  }
  {
    const std::string missing = dir.file("none/tiles");
    const TileRun r = RunTiler(strip, missing);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(Has(r.printed, "Path " + missing + " is not found.\n")) << r.printed;
    EXPECT_TRUE(Has(r.printed, "Failed to create folder: " + missing + "\n")) << r.printed;
  }
  {
    const std::string made = dir.file("tiles");
    const mode_t mask = ::umask(022);
    const TileRun r = RunTiler(strip, made);
    ::umask(mask);
    ASSERT_TRUE(r.ok) << r.printed;
    EXPECT_TRUE(Has(r.printed, "Path " + made + " is not found.\n"));
    struct stat st;
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(FolderNames(made), ExpectedTileNames(20));
    // An existing folder is used as it is.
    const TileRun again = RunTiler(strip, made);
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(Has(again.printed, "not found"));
  }
}

// A tile that cannot be written leaves every other tile written and makes the run false.
TEST(MultiResRun, FailedTileFailsTheRunButNotTheOthers) {
  const CachedRgb<unsigned char> strip = SmoothStrip<unsigned char>(700);
  for (const bool blockWise : {false, true}) {
    LimitsScope limits(blockWise ? BlockWiseOnly() : VQ::SCubicSphere::WholePassLimits());
    TempDir dir;
    const std::string blocked = dir.file("1_2_0_1.jpg");
    ASSERT_EQ(::mkdir(blocked.c_str(), 0755), 0);
    const TileRun r = RunTiler(strip, dir.path());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(Has(r.printed, "save file exception: " + blocked + "\n")) << r.printed;
    EXPECT_EQ(Has(r.printed, "Start block wise"), blockWise) << "no second run for one tile";
    for (const std::string& n : ExpectedTileNames(700))
      if (n != "1_2_0_1.jpg") {
        EXPECT_TRUE(IsFile(dir.file(n))) << n;
      }
  }
}

// A preview that cannot be written fails the whole mode, so the block-wise mode runs too.
TEST(MultiResRun, FailedPreviewFallsBackToBlockWise) {
  const CachedRgb<unsigned char> strip = SmoothStrip<unsigned char>(700);
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("preview.jpg").c_str(), 0755), 0);
  const TileRun r = RunTiler(strip, dir.path());
  EXPECT_FALSE(r.ok);
  for (const char* line : {"Start entire multires tile\n", "Fail to multires tile entire.\n",
                           "Start block wise multires tile\n", "Fail to multires tile block\n"})
    EXPECT_TRUE(Has(r.printed, line)) << line << " in " << r.printed;
  EXPECT_TRUE(IsFile(dir.file("0_5_0_0.jpg")));
}

// The faces after a failure of the whole mode are tiled again block-wise; a face too small
// for the ring fails that mode too.
TEST(MultiResRun, SmallFaceCannotGoBlockWise) {
  LimitsScope limits(BlockWiseOnly());
  TempDir dir;
  const TileRun r = RunTiler(SmoothStrip<unsigned char>(100), dir.path());
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(Has(r.printed, "multires tile exception: ")) << r.printed;
  EXPECT_TRUE(Has(r.printed, "Block Graph: Wrong Size")) << r.printed;
  EXPECT_TRUE(Has(r.printed, "Fail to multires tile block\n")) << r.printed;
}

// ---------------------------------------------------------------------------------------------
// Threads, budget and depth.

std::map<std::string, std::string> FolderBytes(const std::string& dir) {
  std::map<std::string, std::string> bytes;
  for (const std::string& n : FolderNames(dir)) bytes[n] = ReadFileText(dir + "/" + n);
  return bytes;
}

TEST(MultiResRun, SameFilesForOneAndEightThreads) {
  const CachedRgb<unsigned char> strip = SmoothStrip<unsigned char>(1200);  // L = 3
  for (const bool blockWise : {false, true}) {
    LimitsScope limits(blockWise ? BlockWiseOnly() : VQ::SCubicSphere::WholePassLimits());
    TempDir one, eight;
    {
      ThreadCountScope t(1);
      ASSERT_TRUE(RunTiler(strip, one.path()).ok);
    }
    {
      ThreadCountScope t(8);
      ASSERT_TRUE(RunTiler(strip, eight.path()).ok);
    }
    EXPECT_TRUE(FolderBytes(one.path()) == FolderBytes(eight.path()))
        << (blockWise ? "block-wise" : "whole");
  }
}

// A face tiled with its tasks side by side (split below levels 1, 2, 4 and at the deepest,
// depending on the thread count) writes the files of the walk on one thread, byte for byte.
TEST(MultiResRun, EveryThreadCountWritesTheSameFiles) {
  for (const int F : {600, 2300, 3001}) {
    const MemRgb<unsigned char> face = FaceOf(ToMemory(SmoothStrip<unsigned char>(F, 1)), 0, F);
    std::map<std::string, std::string> first;
    for (const int threads : {1, 2, 8, 15}) {
      SCOPED_TRACE("F " + std::to_string(F) + ", " + std::to_string(threads) + " threads");
      ThreadCountScope scope(threads);
      TempDir dir;
      const CachedRgb<unsigned char> strip(6, 1);
      Tiler8 tiler(strip, dir.path(), kBest, nullptr);
      MemRgb<unsigned char> preview;
      StdoutCapture quiet;
      ASSERT_TRUE(tiler.TileFaceEntire(face, 0, {6 * F, F, F}, dir.path(), kBest, preview));
      const std::map<std::string, std::string> files = FolderBytes(dir.path());
      std::size_t tiles = 0;
      for (int l = 1; l <= GetLevelCount(F); ++l) tiles += std::size_t(TilesPerSide(l)) * TilesPerSide(l);
      EXPECT_EQ(files.size(), tiles);
      if (threads == 1) first = files;
      EXPECT_TRUE(files == first) << "the files differ from one thread's";
    }
  }
}

// The strip swapping under a tiny cache budget gives the same files.
TEST(MultiResRun, TinyCacheBudget) {
  LimitsScope limits(BlockWiseOnly());
  TempDir roomy, tiny;
  ASSERT_TRUE(RunTiler(SmoothStrip<unsigned char>(1200), roomy.path()).ok);
  {
    BudgetScope budget(2 * VQ::Test::kMiB);
    ASSERT_TRUE(RunTiler(SmoothStrip<unsigned char>(1200), tiny.path()).ok);
  }
  EXPECT_TRUE(FolderBytes(roomy.path()) == FolderBytes(tiny.path()));
}

// 16-bit tiles are reduced by v x 255 / 65535, not stretched over each tile's range.
TEST(MultiResRun, SixteenBitTilesKeepTheirBrightness) {
  CachedRgb<unsigned short> strip(600 * 6, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 3600; ++x)
      strip.PixelRef(x, y) = Rgb16(static_cast<unsigned short>(1000 + (x % 600) * 3), 32768, 65535);
  TempDir dir;
  ASSERT_TRUE(RunTiler(strip, dir.path()).ok);
  for (const char* name : {"0_0_0_0.jpg", "1_3_1_1.jpg", "preview.jpg"}) {
    const MemRgb<unsigned char> tile = ReadRgb8(dir.file(name));
    double redMax = 0;
    for (int y = 0; y < tile.height(); ++y)
      for (int x = 0; x < tile.width(); ++x) {
        redMax = std::max(redMax, double(tile(x, y)[0]));
        ASSERT_NEAR(tile(x, y)[1], 128, 3) << name;
        ASSERT_NEAR(tile(x, y)[2], 255, 3) << name;
      }
    EXPECT_LE(redMax, 2800 * 255.0 / 65535 + 3) << name;
  }
}

}  // namespace
