// The CPU preview rotation: the pixel rule on exact cases (identity, half turn, the seam and the
// last row clamped, truncation), agreement with a plain double-precision statement of the rule
// under asymmetric matrices, where a turned direction lands, refusals, and the edit step's
// output buffer rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "rotation_fixtures.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"
#include "velquin/yprrotator/pano_rotator.h"

namespace {

using bn_panostitch::common_gui::GLTextureImage;
using VQ::Test::Matrix9;
using VQ::Test::Rgba;

constexpr double kPixelDegrees256 = 360.0 / 256;  // one column of a 256-wide panorama

// Rotates with a CPU rotator; the destination starts as `destination`.
Rgba CpuRotate(const Rgba& source, int w, int h, const Matrix9& r, Rgba destination = {}) {
  // The rotation writes red, green and blue but not alpha, so whatever alpha the destination
  // starts with is still there in the result.
  if (destination.empty()) destination.assign(source.size(), 0);
  auto rotator = vq::CreatePanoRotator(nullptr, w, h);
  bool ok = false;
  VQ::Test::CaptureStdout([&] {
    // The source and the matrix must be in place before Rotate. The chain stops at the first
    // refusal, and the destination then comes back without having been rotated.
    ok = rotator->SetSource(source.data(), w, h) && rotator->SetRotation(r.data()) &&
         rotator->Rotate(destination.data());
  });
  EXPECT_TRUE(ok);
  return destination;
}

std::uint8_t* At(Rgba& image, int w, int x, int y) { return &image[(std::size_t(y) * w + x) * 4]; }

TEST(CpuRotation, IdentityKeepsColoursAndLeavesAlpha) {
  const int w = 256, h = 128;
  const Rgba source = VQ::Test::NoisePanorama(w, h, 11);
  // The destination is filled with 77 so that a write to alpha shows up, whatever the noise holds
  // there.
  const Rgba out = CpuRotate(source, w, h, VQ::Test::Identity(), Rgba(source.size(), 77));
  // Row 0 lies on the pole, a single direction: which of its columns it shows is the
  // trigonometry's choice.
  EXPECT_TRUE(VQ::Test::SameRows(out, source, w, h, 1, false));
  for (std::size_t k = 3; k < out.size(); k += 4) ASSERT_EQ(out[k], 77) << "alpha written at " << k;
}

TEST(CpuRotation, HalfTurnShowsTheOppositeColumns) {
  const int w = 256, h = 128;
  const Rgba source = VQ::Test::NoisePanorama(w, h, 12);
  // This matrix negates x and y and keeps z, a turn of 180 degrees about the vertical axis. Output
  // column x must then show column (x + 128) % 256 of the source, in the same row.
  const Rgba out = CpuRotate(source, w, h, {-1, 0, 0, 0, -1, 0, 0, 0, 1});
  Rgba shifted(source.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(At(shifted, w, x, y), &source[(std::size_t(y) * w + (x + w / 2) % w) * 4], 4);
  EXPECT_TRUE(VQ::Test::SameRows(out, shifted, w, h, 1, false));
  EXPECT_EQ(out[(std::size_t(40) * w) * 4], source[(std::size_t(40) * w + w / 2) * 4])
      << "column 0 shows the middle column";
}

TEST(CpuRotation, PastTheLastColumnSamplesItAlone) {
  const int w = 256, h = 128;
  Rgba source(std::size_t(w) * h * 4, 0);
  // Only the last column is lit, so the share it has in a sample can be read straight from the
  // result.
  for (int y = 0; y < h; ++y) At(source, w, w - 1, y)[0] = 200;
  // Half a column to the east: the last output column samples half way between the last
  // column and the seam.
  Rgba out = CpuRotate(source, w, h, VQ::Test::YawPitchRoll(kPixelDegrees256 / 2, 0, 0));
  // Row 0 is left out because it lies on the pole, where the column sampled is not determined.
  for (int y = 1; y < h; ++y) {
    ASSERT_EQ(At(out, w, w - 1, y)[0], 200) << "row " << y << " (a wrap would mix in column 0)";
    ASSERT_EQ(At(out, w, w - 2, y)[0], 100) << "row " << y;
  }
}

// The last two rows hold 180 and 20, so a sample between them can be told from either one alone.
TEST(CpuRotation, PastTheLastRowSamplesItAlone) {
  const int w = 256, h = 128;
  Rgba source(std::size_t(w) * h * 4, 0);
  for (int x = 0; x < w; ++x) At(source, w, x, h - 1)[1] = 180;
  for (int x = 0; x < w; ++x) At(source, w, x, h - 2)[1] = 20;
  // Half a row down along the middle meridian.
  Rgba out = CpuRotate(source, w, h, VQ::Test::YawPitchRoll(0, kPixelDegrees256 / 2, 0));
  // Row 127 samples at 127.5 and is held to the last row, 180; row 126 samples at 126.5 and gives
  // (20 + 180) / 2 = 100.
  EXPECT_EQ(At(out, w, w / 2, h - 1)[1], 180);
  EXPECT_EQ(At(out, w, w / 2, h - 2)[1], 100);
}

// Neighbouring columns hold 10 and 11, so a shift of half a column gives 10.5 at both kinds of
// column. Rounding half up would turn that into 11.
TEST(CpuRotation, ChannelsAreTruncated) {
  const int w = 256, h = 128;
  Rgba source(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) At(source, w, x, y)[c] = x % 2 ? 11 : 10;
  Rgba out = CpuRotate(source, w, h, VQ::Test::YawPitchRoll(kPixelDegrees256 / 2, 0, 0));
  // The last column is left out: it is held to its own value, 11, and has nothing to average.
  for (int x = 0; x < w - 1; ++x)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(At(out, w, x, h / 2)[c], 10) << "10.5 stays 10 at " << x;
}

// A marker at direction q of the source is shown at q * M by the edit step.
TEST(CpuRotation, TheEditShowsASourceDirectionAtItsProductWithTheMatrix) {
  const int w = 512, h = 256;
  const Matrix9 m = VQ::Test::YawPitchRoll(30, 20, -15);
  // With a symmetric matrix q * M and q * transpose(M) would be the same direction, and the test
  // could not tell the two readings apart.
  ASSERT_GT(VQ::Test::MaxDifference(m, VQ::Test::Transpose(m)), 0.1) << "asymmetric";
  const int qx = 150, qy = 90;
  GLTextureImage source;
  source.width = w;
  source.height = h;
  source.data = new std::uint8_t[std::size_t(w) * h * 4];
  std::memset(source.data, 0, std::size_t(w) * h * 4);
  // The marker is a square of 7 by 7 pixels and not a single one. The target is rounded to a whole
  // pixel and a sample mixes neighbouring pixels, and the full 250 is expected in spite of both.
  for (int y = qy - 3; y <= qy + 3; ++y)
    for (int x = qx - 3; x <= qx + 3; ++x) source.data[(std::size_t(y) * w + x) * 4] = 250;
  double tx, ty;
  VQ::Test::DirectionPixel(VQ::Test::RowTimes(VQ::Test::PixelDirection(qx, qy, w, h), m), w, h,
                           &tx, &ty);
  // Left empty on purpose: RotatePic allocates the buffer, and the test releases it at the end
  // along with the source's.
  GLTextureImage output;
  auto rotator = vq::CreatePanoRotator(nullptr, w, h);
  bool ok = false;
  VQ::Test::CaptureStdout(
      [&] { ok = vq::PanoRotatorWrapper::RotatePic(rotator.get(), source, m.data(), output); });
  ASSERT_TRUE(ok);
  const int x = int(std::lround(tx)), y = int(std::lround(ty));
  EXPECT_EQ(output.data[(std::size_t(y) * w + x) * 4], 250) << "marker expected at " << x << "," << y;
  // The transposed reading would put it elsewhere.
  double ux, uy;
  VQ::Test::DirectionPixel(
      VQ::Test::RowTimes(VQ::Test::PixelDirection(qx, qy, w, h), VQ::Test::Transpose(m)), w, h,
      &ux, &uy);
  // The rest of the source is black, so a 0 here means the marker did not land where the
  // transposed matrix would take it.
  EXPECT_EQ(output.data[(std::size_t(std::lround(uy)) * w + std::lround(ux)) * 4], 0);
  source.Release();
  output.Release();
}

// Angles are in degrees.
struct MatrixCase {
  const char* name;
  double yaw, pitch, roll;
};
void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }
// Single axes come first, so a wrong sign or axis shows by itself; the combined cases then depend
// on the order of the turns. NearPole and Large bring the poles close to the middle row, where
// neighbouring output pixels can sample columns far apart.
const MatrixCase kMatrices[] = {
    {"Yaw", 37, 0, 0},           {"Pitch", 0, 25, 0},          {"Roll", 0, 0, -40},
    {"YawPitch", 120, -35, 0},   {"PitchRoll", 0, 60, 75},     {"All", -70, 15, 100},
    {"NearPole", 10, 89, -20},   {"Large", 170, -80, 160},
};

class CpuRotationReference : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(CpuRotationReference, AgreesWithThePlainRule) {
  const MatrixCase& c = GetParam();
  const int w = 256, h = 128;
  const Rgba source = VQ::Test::NoisePanorama(w, h, 21);
  const Matrix9 r = VQ::Test::YawPitchRoll(c.yaw, c.pitch, c.roll);
  // The source also serves as the initial destination. Alpha is not written, so it then equals the
  // source's and can be compared along with the colours.
  const Rgba ours = CpuRotate(source, w, h, r, source);
  const Rgba plain = VQ::Test::ReferenceRotate(source, w, h, r);
  std::string where;
  // Single against double precision: the truncation may land one step lower or higher.
  EXPECT_LE(VQ::Test::MaxChannelDifference(ours, plain, w, h, true, &where, 1), 1) << where;
}

INSTANTIATE_TEST_SUITE_P(All, CpuRotationReference, ::testing::ValuesIn(kMatrices),
                         [](const auto& i) { return std::string(i.param.name); });

// How the rows are shared among threads must not show in the result, so the comparison is exact
// and has no tolerance, unlike the one with the reference.
TEST(CpuRotation, SameBytesOnOneThreadAndOnMany) {
  const int w = 512, h = 256;
  const Rgba source = VQ::Test::NoisePanorama(w, h, 5);
  const Matrix9 r = VQ::Test::YawPitchRoll(12, 34, 56);
  Rgba one, many;
  {
    // The inner blocks end one thread setting before the next begins.
    VQ::Test::ThreadCountScope t(1);
    one = CpuRotate(source, w, h, r);
  }
  {
    VQ::Test::ThreadCountScope t(8);
    many = CpuRotate(source, w, h, r);
  }
  EXPECT_EQ(one, many);
}

TEST(CpuRotation, ProgressIsPlainTextWhenNotOnATerminal) {
  // One thread: with several, rows finish out of order and a percentage may be passed over.
  const VQ::Test::ThreadCountScope one(1);
  const int w = 64, h = 32;
  const Rgba source = VQ::Test::NoisePanorama(w, h, 3);
  Rgba out(source.size());
  const Matrix9 id = VQ::Test::Identity();
  const std::string text = VQ::Test::CaptureStdout(
      [&] { EXPECT_TRUE(vq::RotateSphericalPanoRGBA(source.data(), out.data(), w, h, id.data())); });
  EXPECT_NE(text.find("100%"), std::string::npos) << text;
  // The number is padded to three places, hence the space before 50.
  EXPECT_NE(text.find(" 50%"), std::string::npos) << text;
  EXPECT_EQ(text.find('\033'), std::string::npos) << "colour codes only on a terminal";
  EXPECT_EQ(text.substr(text.size() - 8), "\b\b\b\b\b\b\b\b") << "erased at the end";
}

// SetSource and SetRotation accept the square size; the shape is checked in Rotate. The free
// function has to refuse it by itself, and the fill of 9 shows that neither call wrote a pixel.
TEST(CpuRotation, RefusesWhatIsNotTwiceAsWideAsHigh) {
  const int w = 100, h = 100;
  const Rgba source = VQ::Test::NoisePanorama(w, h, 4);
  Rgba out(source.size(), 9);
  auto rotator = vq::CreatePanoRotator(nullptr, w, h);
  EXPECT_TRUE(rotator->SetSource(source.data(), w, h));
  EXPECT_TRUE(rotator->SetRotation(VQ::Test::Identity().data()));
  EXPECT_FALSE(rotator->Rotate(out.data()));
  EXPECT_FALSE(vq::RotateSphericalPanoRGBA(source.data(), out.data(), w, h,
                                           VQ::Test::Identity().data()));
  EXPECT_EQ(out, Rgba(source.size(), 9)) << "no pixel written";
}

TEST(CpuRotation, SetSourceOfAnotherSizeLeavesTheRotatorAsItWas) {
  const int w = 64, h = 32;
  const Rgba source = VQ::Test::NoisePanorama(w, h, 6);
  const Rgba other = VQ::Test::NoisePanorama(2 * w, 2 * h, 7);
  auto rotator = vq::CreatePanoRotator(nullptr, w, h);
  ASSERT_TRUE(rotator->SetSource(source.data(), w, h));
  // The refusal must come before anything is replaced, so the width and the pixels of the first
  // source have to survive it.
  EXPECT_FALSE(rotator->SetSource(other.data(), 2 * w, 2 * h));
  EXPECT_EQ(rotator->width(), w);
  ASSERT_TRUE(rotator->SetRotation(VQ::Test::Identity().data()));
  Rgba out(source.size());
  VQ::Test::CaptureStdout([&] { EXPECT_TRUE(rotator->Rotate(out.data())); });
  EXPECT_TRUE(VQ::Test::SameRows(out, source, w, h, 1, false)) << "still the first source";

  auto fresh = vq::CreatePanoRotator(nullptr, w, h);
  EXPECT_FALSE(fresh->Rotate(out.data())) << "no source yet";
}

TEST(CpuRotation, SetRotationRefusesMissingAndNonFiniteMatrices) {
  auto rotator = vq::CreatePanoRotator(nullptr, 64, 32);
  const Matrix9 turn = VQ::Test::YawPitchRoll(10, 20, 30);
  ASSERT_TRUE(rotator->SetRotation(turn.data()));
  EXPECT_FALSE(rotator->SetRotation(nullptr));
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
    Matrix9 m = turn;
    // One bad entry is enough for a refusal. The other eight are those of a valid rotation, so
    // nothing else can cause it.
    m[4] = bad;
    EXPECT_FALSE(rotator->SetRotation(m.data()));
  }
  // Compared exactly with the first matrix: a refused one must not be stored even in part.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(rotator->matrix()[k], turn[k]) << "kept at " << k;
}

// ---- The edit step's buffers ----

struct Record {
  GLTextureImage r;
  // The pixels are copied into a buffer of the record's own, so a test can compare them with the
  // original afterwards to see whether they were changed.
  Record(const Rgba& pixels, int w, int h) {
    r.width = w;
    r.height = h;
    r.data = new std::uint8_t[pixels.size()];
    std::memcpy(r.data, pixels.data(), pixels.size());
  }
  Rgba Pixels() const { return Rgba(r.data, r.data + r.BufferSize()); }
  ~Record() { r.Release(); }
};

// Catches the progress text that the rotation prints, so that it does not mix with the test
// output. The result and the output record pass through unchanged.
bool RotatePicQuiet(vq::PanoRotator* rotator, const GLTextureImage& source, const Matrix9& m,
                    GLTextureImage& output) {
  bool ok = false;
  VQ::Test::CaptureStdout(
      [&] { ok = vq::PanoRotatorWrapper::RotatePic(rotator, source, m.data(), output); });
  return ok;
}

TEST(RotatePic, TurnsByTheInverseAndKeepsAnOutputOfTheRightSize) {
  const int w = 256, h = 128;
  const Rgba pixels = VQ::Test::NoisePanorama(w, h, 8);
  Record source(pixels, w, h);
  Record output(Rgba(pixels.size(), 0), w, h);
  // The address is kept to show that an output of the right size is written in place and not
  // allocated anew.
  const std::uint8_t* kept = output.r.data;
  const Matrix9 m = VQ::Test::YawPitchRoll(25, -10, 40);
  auto rotator = vq::CreatePanoRotator(nullptr, w, h);
  ASSERT_TRUE(RotatePicQuiet(rotator.get(), source.r, m, output.r));
  EXPECT_EQ(output.r.data, kept);
  // ReferenceRotate takes the matrix that leads from an output direction to the source direction
  // it samples. RotatePic is given the turn of the picture, which is the opposite way, and for a
  // rotation the inverse is the transpose.
  const Rgba plain = VQ::Test::ReferenceRotate(pixels, w, h, VQ::Test::Transpose(m));
  std::string where;
  EXPECT_LE(VQ::Test::MaxChannelDifference(output.Pixels(), plain, w, h, true, &where, 1), 1)
      << where << " (alpha is the source's)";
  EXPECT_EQ(source.Pixels(), pixels) << "the source is not touched";
}

TEST(RotatePic, AllocatesForAnotherSizeOrASharedBuffer) {
  const int w = 128, h = 64;
  const Rgba pixels = VQ::Test::NoisePanorama(w, h, 9);
  Record source(pixels, w, h);
  auto rotator = vq::CreatePanoRotator(nullptr, w, h);
  const Matrix9 m = VQ::Test::YawPitchRoll(5, 5, 5);

  // 16 by 8 pixels are 512 bytes, while the result needs 128 * 64 * 4 = 32768. Keeping this buffer
  // would write far past its end.
  Record small(Rgba(16 * 8 * 4, 0), 16, 8);
  ASSERT_TRUE(RotatePicQuiet(rotator.get(), source.r, m, small.r));
  EXPECT_EQ(small.r.width, w);
  EXPECT_EQ(small.r.height, h);
  EXPECT_TRUE(small.r.IsRGBA8());

  // An output that shares the source's buffer gets its own; the source keeps its pixels.
  GLTextureImage shared = source.r;
  ASSERT_TRUE(RotatePicQuiet(rotator.get(), source.r, m, shared));
  EXPECT_NE(shared.data, source.r.data);
  EXPECT_EQ(source.Pixels(), pixels);
  // By now this is a separate buffer, so releasing it does not touch the one that `source`
  // releases in its destructor.
  shared.Release();
}

TEST(RotatePic, AFailureLeavesACopyOfTheSourceAndSaysSo) {
  const int w = 128, h = 64;
  const Rgba pixels = VQ::Test::NoisePanorama(w, h, 10);
  Record source(pixels, w, h);
  // Made for 256 by 128, so it cannot take the 128 by 64 source. The output must still be valid
  // and hold the picture unturned, which lets a caller go on showing something after a failure.
  auto wrongSize = vq::CreatePanoRotator(nullptr, 2 * w, 2 * h);
  GLTextureImage output;
  VQ::Test::LogCapture log;
  EXPECT_FALSE(RotatePicQuiet(wrongSize.get(), source.r, VQ::Test::Identity(), output));
  EXPECT_TRUE(log.Contains("Rotate Pano Error!", wxLOG_Message)) << log.AllText();
  ASSERT_TRUE(output.IsValid());
  EXPECT_EQ(Rgba(output.data, output.data + output.BufferSize()), pixels);
  output.Release();

  // Not twice as wide as high.
  const Rgba square = VQ::Test::NoisePanorama(100, 100, 2);
  Record sq(square, 100, 100);
  // Here the rotator has the source's size, so the failure comes from the shape and not from a
  // size mismatch as above. The outcome must be the same copy.
  auto rotator = vq::CreatePanoRotator(nullptr, 100, 100);
  EXPECT_FALSE(RotatePicQuiet(rotator.get(), sq.r, VQ::Test::YawPitchRoll(1, 2, 3), output));
  EXPECT_EQ(Rgba(output.data, output.data + output.BufferSize()), square);
  output.Release();
}

}  // namespace
