// The edit list on full-size cached panoramas: the record's layout, the exposure table, list
// order, skipped kinds, the yaw/pitch/roll step, and snapshots that outlive the states they
// were taken from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/image_fixtures.h"
#include "support/stdout_capture.h"
#include "velquin/retouch/clahe.h"
#include "velquin/retouch/dehaze.h"
#include "velquin/verodedi/apply_vero_dedis.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"
#include "velquin/yprrotator/cached_pano_rotation.h"

namespace {

// Feeds seeded noise and coordinate-coded pictures through ApplyVeroDedis and checks the result
// against direct calls of the dehaze, tile mapping, exposure and rotation functions or against
// numbers worked out by hand. States estimates a dehaze and a tile state on a picture; edit
// records hold plain pointers to them, so a States object has to outlive any list replayed from
// it. ApplyVeroDedis edits its picture in place, so tests that need the input again copy it first.
// The snapshot test replays copied states after the States object is gone.
typedef vigra::RGBValue<unsigned char> RGB8;
typedef vigra::RGBValue<unsigned short> RGB16;
using VQ::Test::SameImage;
using VQ::Test::ToMemory;

template <class Pixel>
vigra::CachedFileImage<Pixel> Random(int w, int h, unsigned seed) {
  // The order in which the three rng() arguments are evaluated is left to the compiler, so one
  // seed may give other channel values elsewhere. Expected values have to come from the same run,
  // not from stored numbers.
  std::mt19937 rng(seed);
  const unsigned top = sizeof(typename Pixel::value_type) == 1 ? 256 : 65536;
  vigra::CachedFileImage<Pixel> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.PixelRef(x, y) = Pixel(rng() % top, rng() % top, rng() % top);
  return img;
}

std::vector<unsigned char> PreviewOf(const vigra::CachedFileImage<RGB8>& img) {
  // Four bytes per pixel, rows packed without padding; the loops write three of them, so the
  // fourth keeps the 255 of this fill. At width 400, channel 0 of pixel (2, 1) lands at (400 + 2)
  // * 4 = 1608.
  std::vector<unsigned char> buf(static_cast<std::size_t>(img.width()) * img.height() * 4, 255);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      for (int c = 0; c < 3; ++c)
        buf[(static_cast<std::size_t>(y) * img.width() + x) * 4 + c] = img.PixelRef(x, y)[c];
  return buf;
}

// States estimated on the picture itself, as the preview panel would.
struct States {
  DehazeState dehaze;
  ClaheState clahe;
  explicit States(const vigra::CachedFileImage<RGB8>& picture, int degree = 70, int contrast = 40) {
    DehazeState::Init(dehaze);
    ClaheState::Init(clahe);
    const auto buf = PreviewOf(picture);
    VQ::Test::CaptureStdout([&] {
      dehazer_zoom(buf.data(), picture.width(), picture.height(), dehaze, degree);
      clahe_zoom(buf.data(), picture.width(), picture.height(), clahe, contrast);
    });
  }
  ~States() {
    DehazeState::Release(dehaze);
    ClaheState::Release(clahe);
  }
};

// The value field is read through the member that belongs to the kind: d for exposure, ptr for the
// rotation's series, i for the defog degree.
TEST(VeroDediRecord, ThirtyTwoBytesWithTheValueOfItsKind) {
  EXPECT_EQ(sizeof(VeroDediOperation), 32u);
  const VeroDediOperation e = MakeExposureOperation(1.25);
  EXPECT_EQ(e.kind, kVeroDediExposure);
  EXPECT_DOUBLE_EQ(e.value.d, 1.25);
  float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int series = 0;
  // The record keeps the address of m, not a copy of the nine floats, so the caller's array has to
  // stay alive as long as the record is used.
  const VeroDediOperation r = MakeRotationOperation(m, &series);
  EXPECT_EQ(r.kind, kVeroDediYawPitchRoll);
  EXPECT_EQ(r.matrix, m);
  EXPECT_EQ(r.value.ptr, &series);
  DehazeState d;
  const VeroDediOperation f = MakeDefogOperation(35, &d);
  EXPECT_EQ(f.value.i, 35);
  EXPECT_EQ(f.state, &d);
  EXPECT_EQ(CountReplayedEdits({MakeSeamAdjustOperation(3, nullptr), f, e, r}), 3);
}

struct ExposureCase {
  const char* name;
  int bits;
  unsigned in;
  double factor;
  unsigned out;
};
class Exposure : public ::testing::TestWithParam<ExposureCase> {};
TEST_P(Exposure, ScalesRoundsAndClamps) {
  const ExposureCase& c = GetParam();
  unsigned got;
  if (c.bits == 8) {
    vigra::CachedFileImage<RGB8> img(3, 2, RGB8(c.in, c.in, c.in));
    ApplyVeroDedis(img, {MakeExposureOperation(c.factor)});
    // Reads the last pixel of the 3 x 2 picture, so a loop that stops short of the final column or
    // row would show here.
    got = img.PixelRef(2, 1)[1];
  } else {
    vigra::CachedFileImage<RGB16> img(3, 2, RGB16(c.in, c.in, c.in));
    ApplyVeroDedis(img, {MakeExposureOperation(c.factor)});
    got = img.PixelRef(2, 1)[1];
  }
  EXPECT_EQ(got, c.out);
}
// The halves pin down the rounding: 1 * 0.5 = 0.5 gives 1 and 40001 * 0.5 = 20000.5 gives 20001,
// where rounding to even would give 0 and 20000. Products outside the channel range stop at its
// ends: 200 * 2 = 400 becomes 255, 40000 * 2 = 80000 becomes 65535, and -180 becomes 0.
const ExposureCase kExposures[] = {
    {"Unchanged", 8, 137, 1.0, 137},        {"Doubled", 8, 100, 2.0, 200},
    {"DoubledPastTheTop", 8, 200, 2.0, 255}, {"HalfRoundsUp", 8, 3, 0.5, 2},
    {"HalfOfOneIsOne", 8, 1, 0.5, 1},       {"Zero", 8, 180, 0.0, 0},
    {"Negative", 8, 180, -1.0, 0},          {"SixteenBitsPastTheTop", 16, 40000, 2.0, 65535},
    {"SixteenBitsHalf", 16, 40001, 0.5, 20001},
};
INSTANTIATE_TEST_SUITE_P(All, Exposure, ::testing::ValuesIn(kExposures),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ApplyVeroDedis, NothingOrSeamAdjustOnlyLeavesThePicture) {
  auto img = Random<RGB8>(300, 150, 1);
  const auto before = ToMemory(img);
  ApplyVeroDedis(img, {});
  EXPECT_TRUE(SameImage(before, ToMemory(img)));
  // A real address, so the record is skipped for its kind and not for a missing state.
  int seamState = 0;
  ApplyVeroDedis(img, {MakeSeamAdjustOperation(50, &seamState)});
  EXPECT_TRUE(SameImage(before, ToMemory(img)));
  VeroDediOperation unknown;
  unknown.kind = 9;
  ApplyVeroDedis(img, {unknown, MakeDefogOperation(50, nullptr), MakeContrastOperation(5, nullptr)});
  EXPECT_TRUE(SameImage(before, ToMemory(img))) << "unknown kinds and missing states are skipped";
}

TEST(ApplyVeroDedis, StepsRunInListOrder) {
  auto picture = Random<RGB8>(400, 200, 2);
  States s(picture);
  // Defog then exposure: the exposure works on the dehazed picture.
  auto replayed = picture;
  ApplyVeroDedis(replayed, {MakeDefogOperation(70, &s.dehaze), MakeExposureOperation(1.5)});
  vigra::CachedFileImage<RGB8> byHand(400, 200);
  ASSERT_TRUE(ApplyDehazeCachedRGB8(picture, s.dehaze, byHand));
  ScaleExposure(byHand, 1.5);
  EXPECT_TRUE(SameImage(ToMemory(byHand), ToMemory(replayed)));
  // The other order differs.
  auto swapped = picture;
  // Exposure first clips: a channel of 200 becomes 300, stored as 255, before the dehaze reads it,
  // so the two steps do not commute.
  ApplyVeroDedis(swapped, {MakeExposureOperation(1.5), MakeDefogOperation(70, &s.dehaze)});
  EXPECT_FALSE(SameImage(ToMemory(byHand), ToMemory(swapped)));
  // Contrast goes through the tile mapping.
  auto equalised = picture;
  ApplyVeroDedis(equalised, {MakeContrastOperation(40, &s.clahe)});
  vigra::CachedFileImage<RGB8> mapped(400, 200);
  ASSERT_TRUE(ApplyTileMappingWrapRGB8(picture, s.clahe, mapped));
  EXPECT_TRUE(SameImage(ToMemory(mapped), ToMemory(equalised)));
}

TEST(ApplyVeroDedis, SixteenBitPanoramasReplayTheSameStates) {
  auto picture = Random<RGB8>(400, 200, 3);
  States s(picture);
  vigra::CachedFileImage<RGB16> wide(400, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) {
      const RGB8 p = picture.PixelRef(x, y);
      // The factor 257 spreads 8 bits over the full 16: 0 stays 0 and 255 * 257 = 65535. The wide
      // picture has to be filled before the list is replayed, since the replay overwrites picture
      // in place.
      wide.PixelRef(x, y) = RGB16(p[0] * 257, p[1] * 257, p[2] * 257);
    }
  const std::vector<VeroDediOperation> list = {MakeDefogOperation(70, &s.dehaze),
                                               MakeContrastOperation(40, &s.clahe)};
  ApplyVeroDedis(picture, list);
  ApplyVeroDedis(wide, list);
  int worst = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(int(wide.PixelRef(x, y)[c]) - 257 * picture.PixelRef(x, y)[c]));
  // The 16-bit path keeps its levels between table entries; the 8-bit one truncates twice.
  EXPECT_LE(worst, 3 * 257);
}

TEST(VeroDediSnapshot, CopiesTheStatesAndTheMatrixAndDropsTheSeamState) {
  auto picture = Random<RGB8>(400, 200, 4);
  auto expected = picture;
  std::vector<VeroDediOperation> live;
  VeroDediSnapshot snapshot;
  float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int seam = 0, series = 0;
  {
    States s(picture);
    live = {MakeSeamAdjustOperation(20, &seam), MakeDefogOperation(70, &s.dehaze),
            MakeContrastOperation(40, &s.clahe), MakeExposureOperation(0.8),
            MakeRotationOperation(matrix, &series)};
    snapshot = VeroDediSnapshot(live);
    // Entries 1 to 3 are the defog, contrast and exposure. The expected picture is made here,
    // while the original states still exist.
    ApplyVeroDedis(expected, {live[1], live[2], live[3]});
    const auto& ops = snapshot.operations();
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0].state, nullptr);
    EXPECT_EQ(ops[0].value.i, 20);
    EXPECT_NE(ops[1].state, &s.dehaze);
    EXPECT_NE(ops[2].state, &s.clahe);
    EXPECT_DOUBLE_EQ(ops[3].value.d, 0.8);
    EXPECT_NE(ops[4].matrix, matrix);
    EXPECT_EQ(ops[4].value.ptr, nullptr);
    EXPECT_EQ(std::memcmp(ops[4].matrix, matrix, sizeof(matrix)), 0);
  }
  // The originals are released (the panel reset its edits); the snapshot still replays them.
  matrix[0] = -1;
  const VeroDediSnapshot copied = snapshot;  // and a copy of it owns its own
  // Assigning an empty snapshot discards the first one's storage, so a copy that merely shared its
  // pointers would fail below.
  snapshot = VeroDediSnapshot();
  auto replayed = picture;
  // Takes entries 1, 2 and 3, the end being exclusive, to match the list behind expected. These
  // records still point into copied, which must outlive them.
  const std::vector<VeroDediOperation> noTurn(copied.operations().begin() + 1,
                                              copied.operations().begin() + 4);
  ApplyVeroDedis(replayed, noTurn);
  EXPECT_TRUE(SameImage(ToMemory(expected), ToMemory(replayed)));
  EXPECT_EQ(copied.operations()[4].matrix[0], 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Yaw, pitch and roll.

// A 16-bit sphere whose red channel is 100 x its column and green 100 x its row.
vigra::CachedFileImage<RGB16> CoordinateSphere(int w) {
  // Channels hold 16 bits, so w may be at most 656: the last column then gives 655 * 100 = 65500.
  // At 512 the largest red is 51100.
  vigra::CachedFileImage<RGB16> sphere(w, w / 2);
  for (int y = 0; y < w / 2; ++y)
    for (int x = 0; x < w; ++x) sphere.PixelRef(x, y) = RGB16(x * 100, y * 100, 7);
  return sphere;
}

TEST(RotatePanoYpr, TurnsByTheInverseIntoANewPictureAndLeavesOtherShapes) {
  // The edit matrix M: a quarter turn of yaw. The step hands the rotation M^-1, so the source
  // direction s shows at s M: the column at longitude 0 (W / 2) moves to W / 2 + W / 4.
  float yaw[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  auto sphere = CoordinateSphere(512);
  VQ::Test::CaptureStdout([&] { ApplyVeroDedis(sphere, {MakeRotationOperation(yaw)}); });
  ASSERT_EQ(sphere.width(), 512);
  // Red divided by 100 is the source column of the pixel shown here: position 512 / 2 + 512 / 4 =
  // 384 should show column 256.
  EXPECT_NEAR(sphere.PixelRef(384, 128)[0] / 100.0, 256, 1);
  EXPECT_NEAR(sphere.PixelRef(384, 128)[1] / 100.0, 128, 1) << "rows stay on the horizon";
  // The same as the rotation service given the inverse itself.
  auto direct = CoordinateSphere(512);
  vigra::CachedFileImage<RGB16> turned;
  // For a rotation the inverse is the transpose, so this is yaw with rows and columns exchanged.
  float inverse[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  // A failed ASSERT_TRUE leaves just the lambda, so the comparison below runs even then.
  VQ::Test::CaptureStdout([&] { ASSERT_TRUE(RotateSphericalPanoRGB16(direct, turned, inverse)); });
  EXPECT_TRUE(SameImage(ToMemory(turned), ToMemory(sphere)));

  auto strip = Random<RGB16>(300, 50, 6);
  const auto stripBefore = ToMemory(strip);
  VQ::Test::CaptureStdout([&] { ApplyVeroDedis(strip, {MakeRotationOperation(yaw)}); });
  EXPECT_TRUE(SameImage(stripBefore, ToMemory(strip))) << "a picture that is not 2:1 stays";
}

TEST(RotatePanoYpr, TheIdentityAndAHalfTurnOfYaw) {
  auto sphere = Random<RGB8>(256, 128, 5);
  const auto before = ToMemory(sphere);
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  VQ::Test::CaptureStdout([&] { RotatePanoYpr(sphere, identity); });
  // Row 0 is the zenith, where every column is one direction and the longitude is arbitrary.
  const auto after = ToMemory(sphere);
  long differ = 0;
  for (int y = 1; y < 128; ++y)
    for (int x = 0; x < 256; ++x) differ += !(after(x, y) == before(x, y));
  EXPECT_EQ(differ, 0);
  float half[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
  auto coded = CoordinateSphere(512);
  VQ::Test::CaptureStdout([&] { ApplyVeroDedis(coded, {MakeRotationOperation(half)}); });
  // Column 300 checks the wrap past the right edge: (300 + 256) % 512 = 44.
  for (int x : {10, 100, 300})
    EXPECT_NEAR(coded.PixelRef(x, 128)[0] / 100.0, (x + 256) % 512, 1) << "column " << x;
}

}  // namespace
