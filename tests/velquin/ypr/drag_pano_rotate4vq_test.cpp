// The drag rotation without a display, on the CPU rotator (an empty device list): how drags
// compose, what the preview shows, the angles it yields, and the source it keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "panocoordstrans/rotation.h"
#include "rotation_fixtures.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"
#include "velquin/ypr/drag_pano_rotate4vq.h"
#include "velquin/yprrotator/pano_rotator.h"

namespace {

using bn_panostitch::common_gui::GLTextureImage;
using bn_panostitch::common_gui::IdentityRotation;
using bn_panostitch::common_gui::RowMajor3x3;
using bn_panostitch::common_gui::ViewPoint;
using VQ::Test::Matrix9;
using VQ::Test::Rgba;

// Hands panoramas to vq::DragPanoRotate4VQ, drives it with drag steps and drag ends, and compares
// its matrices and pixels with RotationBetweenPanoPoints and with the panorama rotator called
// directly. The fixture sets the source before a test body runs. RotateByPoint then changes the
// current matrix and the output at once, while the base matrix moves on when EndRotate commits, so
// a second drag needs EndRotate in between to build on the first.
constexpr int kW = 256, kH = 128;

// An RGBA record over a buffer of its own.
struct Record {
  GLTextureImage r;
  explicit Record(const Rgba& pixels, int w = kW, int h = kH) {
    r.width = w;
    r.height = h;
    // The size comes from pixels and not from w and h, so the caller has to pass dimensions that
    // fit; the RGB test relies on this to store three bytes per pixel.
    r.data = new std::uint8_t[pixels.size()];
    std::memcpy(r.data, pixels.data(), pixels.size());
  }
  ~Record() { r.Release(); }
};

Rgba Pixels(const GLTextureImage& r) { return Rgba(r.data, r.data + r.BufferSize()); }

class DragRotation : public ::testing::Test {
 protected:
  void SetUp() override { drag_.SetImage(source_.r); }

  // One drag step; the preview it gives.
  Rgba Step(ViewPoint a, ViewPoint b) {
    // The step leaves out pointing at drag_'s own buffer, so it is not released here, and the
    // pixels are copied before a later step can overwrite them.
    GLTextureImage out;
    bool ok = false;
    VQ::Test::CaptureStdout([&] { ok = drag_.RotateByPoint(a, b, out); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(out.data, drag_.output().data) << "the callback's own buffer";
    return out.data ? Pixels(out) : Rgba();
  }
  // The edit step's picture of `pixels` turned by the edit matrix `m`.
  static Rgba EditStep(const Rgba& pixels, const RowMajor3x3& m) {
    Record src(pixels);
    GLTextureImage out;
    // The rotator is built for kW x kH, so pixels must have that size. Unlike in Step, out is this
    // function's own and is released after the copy.
    auto rotator = vq::CreatePanoRotator(nullptr, kW, kH);
    VQ::Test::CaptureStdout(
        [&] { EXPECT_TRUE(vq::PanoRotatorWrapper::RotatePic(rotator.get(), src.r, m.data(), out)); });
    Rgba result = Pixels(out);
    out.Release();
    return result;
  }
  static RowMajor3x3 Between(ViewPoint a, ViewPoint b) {
    RowMajor3x3 m;
    RotationBetweenPanoPoints(a.x, a.y, b.x, b.y, kW, kH, m.data());
    return m;
  }

  // Members are built in declaration order, and source_ copies pixels_, so pixels_ must come
  // first.
  const Rgba pixels_ = VQ::Test::NoisePanorama(kW, kH, 51);
  Record source_{pixels_};
  vq::DragPanoRotate4VQ drag_{{}};
};

TEST_F(DragRotation, StartsUnturnedOnTheCpu) {
  EXPECT_FALSE(drag_.rotated());
  EXPECT_EQ(drag_.baseMatrix(), IdentityRotation());
  EXPECT_EQ(drag_.currentMatrix(), IdentityRotation());
  ASSERT_NE(drag_.rotator(), nullptr);
  EXPECT_EQ(dynamic_cast<const vq::CPUPanoRotator*>(drag_.rotator()) != nullptr, true);
  EXPECT_EQ(Pixels(drag_.output()), pixels_);
  EXPECT_NE(drag_.output().data, source_.r.data) << "the output has its own buffer";
}

TEST_F(DragRotation, EndingWithoutAStepCommitsNothing) {
  drag_.EndRotate();
  EXPECT_EQ(drag_.baseMatrix(), IdentityRotation());
  EXPECT_FALSE(drag_.rotated());
}

TEST_F(DragRotation, AStepShowsTheEditOfBaseTimesTheDrag) {
  const ViewPoint a{60, 50}, b{110, 70};
  const Rgba shown = Step(a, b);
  EXPECT_TRUE(drag_.rotated());
  EXPECT_LT(VQ::Test::MaxDifference(Matrix9(drag_.currentMatrix()), Matrix9(Between(a, b))), 1e-7);
  EXPECT_EQ(drag_.baseMatrix(), IdentityRotation()) << "not committed before the end";
  // The preview is what the full-size edit makes of the same matrix.
  EXPECT_EQ(shown, EditStep(pixels_, drag_.currentMatrix()));
}

TEST_F(DragRotation, TheGrabbedPointFollowsThePointer) {
  // A 5 x 5 green block around (80, 40) on an otherwise zero picture. The centre's neighbours are
  // 255 too, so blending between them still gives 255 at the target, byte (75 * 256 + 150) * 4 + 1
  // = 77401.
  Rgba marked(pixels_.size(), 0);
  for (int y = 38; y <= 42; ++y)
    for (int x = 78; x <= 82; ++x) marked[(std::size_t(y) * kW + x) * 4 + 1] = 255;
  Record m(marked);
  drag_.SetImage(m.r);
  const Rgba shown = Step({80, 40}, {150, 75});
  EXPECT_EQ(shown[(std::size_t(75) * kW + 150) * 4 + 1], 255);
  EXPECT_EQ(shown[(std::size_t(40) * kW + 80) * 4 + 1], 0);
}

TEST_F(DragRotation, BackToTheStartShowsTheSource) {
  Step({60, 50}, {200, 90});
  // Steps are measured from the base and not from the previous step, so equal start and end points
  // cancel the drag to (200, 90).
  EXPECT_EQ(Step({60, 50}, {60, 50}), pixels_);
  EXPECT_EQ(drag_.currentMatrix(), IdentityRotation());
}

TEST_F(DragRotation, TwoDragsCompose) {
  const ViewPoint a{40, 60}, b{90, 30}, c{120, 64}, d{200, 100};
  Step(a, b);
  drag_.EndRotate();
  const RowMajor3x3 first = drag_.currentMatrix();
  EXPECT_EQ(drag_.baseMatrix(), first);
  Step(c, d);
  // The committed drag stands on the left of the product; matrix multiplication does not commute,
  // so exchanging the factors would in general give another rotation.
  const Matrix9 want = VQ::Test::Multiply(Matrix9(Between(a, b)), Matrix9(Between(c, d)));
  EXPECT_LT(VQ::Test::MaxDifference(Matrix9(drag_.currentMatrix()), want), 1e-6);
  EXPECT_EQ(drag_.baseMatrix(), first) << "the second drag starts from the first";
  drag_.EndRotate();
  EXPECT_EQ(drag_.baseMatrix(), drag_.currentMatrix());
}

TEST_F(DragRotation, AnglesOfTheRotation) {
  // Starting at 1 proves that the call writes the zeros.
  float yaw = 1, pitch = 1, roll = 1;
  drag_.GetYawPitchRoll(&yaw, &pitch, &roll);
  EXPECT_EQ(yaw, 0.0f);
  EXPECT_EQ(pitch, 0.0f);
  EXPECT_EQ(roll, 0.0f);
  // An eighth of the width along the equator: a 45 degree turn about the vertical axis.
  Step({100, kH / 2}, {100 + kW / 8, kH / 2});
  drag_.GetYawPitchRoll(&yaw, &pitch, &roll);
  // Moving 32 of 256 columns is 32 / 256 * 360 = 45 degrees; the sign is left open here.
  EXPECT_NEAR(std::abs(yaw), 45.0f, 1e-3);
  EXPECT_NEAR(pitch, 0.0f, 1e-3);
  EXPECT_NEAR(roll, 0.0f, 1e-3);
}

TEST_F(DragRotation, IgnoresImagesThatAreNotRgba) {
  Step({10, 10}, {30, 20});
  const Rgba before = Pixels(drag_.output());
  // The size of 64 x 32 differs from the source's, so an accepted image would show in
  // sourceWidth() as 64.
  Record rgb(Rgba(std::size_t(64) * 32 * 3, 7), 64, 32);
  rgb.r.format = bn_panostitch::common_gui::kGLFormatRGB;
  drag_.SetImage(rgb.r);
  EXPECT_EQ(drag_.sourceWidth(), kW);
  EXPECT_EQ(Pixels(drag_.output()), before);
  Record wrongType(pixels_);
  wrongType.r.type = 5126;
  drag_.SetImage(wrongType.r);
  EXPECT_EQ(drag_.sourceWidth(), kW);
}

TEST_F(DragRotation, TheCallerMayFreeItsBufferAfterSetImage) {
  {
    Record temporary(pixels_);
    drag_.SetImage(temporary.r);
    // Overwriting before the free makes a kept pointer visible: the step below would then turn
    // 0xee bytes instead of the source.
    std::memset(temporary.r.data, 0xee, temporary.r.BufferSize());
  }  // freed
  const ViewPoint a{70, 30}, b{20, 90};
  EXPECT_EQ(Step(a, b), EditStep(pixels_, Between(a, b)));
}

TEST_F(DragRotation, ANewSourceKeepsTheRotationReached) {
  Step({40, 60}, {90, 30});
  drag_.EndRotate();
  const RowMajor3x3 reached = drag_.currentMatrix();
  const Rgba other = VQ::Test::SmoothPanorama(kW, kH);
  Record next(other);
  VQ::Test::CaptureStdout([&] { drag_.SetImage(next.r); });
  EXPECT_EQ(drag_.currentMatrix(), reached);
  EXPECT_EQ(drag_.baseMatrix(), reached);
  EXPECT_TRUE(drag_.rotated()) << "the tool still commits the drags";
  ASSERT_NE(drag_.ShownImage(), nullptr);
  EXPECT_EQ(Pixels(*drag_.ShownImage()), EditStep(other, reached)) << "shown turned";
}

TEST_F(DragRotation, ANewSizeGetsANewRotator) {
  Record bigger(VQ::Test::NoisePanorama(2 * kW, 2 * kH, 52), 2 * kW, 2 * kH);
  drag_.SetImage(bigger.r);
  EXPECT_EQ(drag_.rotator()->width(), 2 * kW);
  EXPECT_EQ(drag_.sourceHeight(), 2 * kH);
}

TEST(DragRotationFailure, AStepOnAnImageOfTheWrongShapeFailsAndSaysSo) {
  // SetImage is given a 1:1 picture, and the failure is expected at the step, which returns false
  // and leaves out without data.
  Record square(VQ::Test::NoisePanorama(100, 100, 53), 100, 100);
  vq::DragPanoRotate4VQ drag({});
  drag.SetImage(square.r);
  VQ::Test::LogCapture log;
  GLTextureImage out;
  EXPECT_FALSE(drag.RotateByPoint({10, 10}, {40, 20}, out));
  EXPECT_EQ(out.data, nullptr);
  EXPECT_TRUE(log.Contains("Ypr panorama error!", wxLOG_Message)) << log.AllText();
  vq::DragPanoRotate4VQ empty({});
  EXPECT_FALSE(empty.RotateByPoint({0, 0}, {1, 1}, out)) << "no image yet";
}

}  // namespace
