/*
 * Tests the helpers that prepare a render run: cancel and progress callbacks, the step from a
 * photo's render record to geometry, the narrowing to GPU parameters, mask copies and record
 * defaults. Geometry data takes one path: FillImageTransform moves an ImageRenderParams into an
 * ImageParams, InitProjParams turns that into a double-precision ProjParams, and
 * ConvertTransformToGpuParams writes it as floats and integer codes. Several tests fill the
 * destination with known values first, so a field left alone can be told from one that was
 * written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

#include "oclgpubaseitem/gpu_device_info.h"
#include "render/records/render_records.h"

namespace {

// The cancel answer is fixed at construction, so a test needs no timing or threads. `last` starts
// at -1, a value no test here reports, which shows whether OnProgress was reached.
class FixedListener : public zedadudazev::PanoRender::PanoRenderProgressListener {
 public:
  explicit FixedListener(bool cancelled) : cancelled_(cancelled) {}
  void OnProgress(int p) override { last = p; }
  bool IsCancelled() override { return cancelled_; }
  int last = -1;

 private:
  bool cancelled_;
};

class FixedLayerListener : public zedadudazev::PanoRender::LayersPanoRenderProgressListener {
 public:
  explicit FixedLayerListener(bool cancelled) : cancelled_(cancelled) {}
  void OnProgress(int) override {}
  bool IsCancelled() override { return cancelled_; }

 private:
  bool cancelled_;
};

// Turns a throw into its text so that a test can compare the wording. Exceptions not derived from
// std::runtime_error pass through and fail the calling test, so the type is checked along with the
// message.
std::string CancelMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(CancelChecks, NullOrPatientListenersNeverThrow) {
  EXPECT_NO_THROW(CheckRenderCancelled(nullptr));
  EXPECT_NO_THROW(CheckLayerRenderCancelled(nullptr));
  FixedListener patient(false);
  FixedLayerListener patientLayers(false);
  EXPECT_NO_THROW(CheckRenderCancelled(&patient));
  EXPECT_NO_THROW(CheckLayerRenderCancelled(&patientLayers));
  EXPECT_NO_THROW(NotifyProgress(nullptr, 5));
  NotifyProgress(&patient, 7);
  EXPECT_EQ(patient.last, 7);
}

TEST(CancelChecks, CancelledListenersThrowTheExactMessages) {
  FixedListener cancelled(true);
  FixedLayerListener cancelledLayers(true);
  EXPECT_EQ(CancelMessage([&] { CheckRenderCancelled(&cancelled); }), "PanoRender cancelled!");
  EXPECT_EQ(CancelMessage([&] { CheckLayerRenderCancelled(&cancelledLayers); }),
            "LAYER-PanoRender cancelled!");
}

// a, b and c go in as Alpha, Beta and Gamma; k0 to k3 are the expected coefficients in stored
// order, which reverses them: k0 = 1 - (a + b + c), k1 = c, k2 = b, k3 = a. For 0.1, 0.2, 0.3 that
// gives 0.4, 0.3, 0.2, 0.1; a negative sum of -0.06 lifts k0 to 1.06.
struct RadialCase {
  const char* name;
  double a, b, c;
  double k0, k1, k2, k3;
};
const RadialCase kRadial[] = {
    {"NoDistortion", 0, 0, 0, 1, 0, 0, 0},
    {"ConstantTermTakesTheRest", 0.1, 0.2, 0.3, 0.4, 0.3, 0.2, 0.1},
    {"NegativeCoefficients", -0.05, 0.01, -0.02, 1.06, -0.02, 0.01, -0.05},
};
class FillImageTransformRadial : public ::testing::TestWithParam<RadialCase> {};

TEST_P(FillImageTransformRadial, CoefficientsConstantTermFirst) {
  const RadialCase& c = GetParam();
  ImageRenderParams r;
  r.Alpha = c.a;
  r.Beta = c.b;
  r.Gamma = c.c;
  ImageParams p;
  const double old[2] = {7, 8};
  p.SetRadial(old, 2);  // replaced, not merged
  FillImageTransform(p, r);
  // These two are ASSERTs because the lines below index up to radial[3]; going on with a shorter
  // vector would read past its end.
  ASSERT_EQ(p.radial_count, 4);
  ASSERT_EQ(p.radial.size(), 4u);
  // 1 - (a + b + c) in double arithmetic; exact up to one rounding.
  EXPECT_NEAR(p.radial[0], c.k0, 1e-15);
  // The three remaining coefficients are plain copies with no arithmetic, so they must match to
  // the last bit.
  EXPECT_EQ(p.radial[1], c.k1);
  EXPECT_EQ(p.radial[2], c.k2);
  EXPECT_EQ(p.radial[3], c.k3);
}
// The name column becomes the test name suffix, so a new row needs a unique name of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(All, FillImageTransformRadial, ::testing::ValuesIn(kRadial),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(FillImageTransform, CopiesGeometryAndSquaresTheRadius) {
  // The inputs differ from one another, and some are negative, so a swapped pair such as Shear_X
  // and Shear_Y or a lost sign fails a comparison below.
  ImageRenderParams r;
  r.Src_Type = 0;
  r.Width = 4000;
  r.Height = 3000;
  r.Hfov = 180;
  r.Yaw = 10;
  r.Pitch = -20;
  r.Roll = 3;
  r.Shift_X = 1.5;
  r.Shift_Y = -2.5;
  r.Shear_X = 0.01;
  r.Shear_Y = 0.02;
  r.Center_X = 2001;
  r.Center_Y = 1502;
  r.Radius = 100;
  ImageParams p;
  FillImageTransform(p, r);
  EXPECT_EQ(p.type, 0);
  EXPECT_EQ(p.width, 4000u);
  EXPECT_EQ(p.height, 3000u);
  EXPECT_EQ(p.hfov, 180);
  EXPECT_EQ(p.yaw, 10);
  EXPECT_EQ(p.pitch, -20);
  EXPECT_EQ(p.roll, 3);
  EXPECT_EQ(p.shift_x, 1.5);
  EXPECT_EQ(p.shift_y, -2.5);
  EXPECT_EQ(p.shear_x, 0.01);
  EXPECT_EQ(p.shear_y, 0.02);
  EXPECT_EQ(p.circle_cx, 2001);
  EXPECT_EQ(p.circle_cy, 1502);
  EXPECT_EQ(p.circle_radius2, 10000);
}

TEST(FillImageTransform, TiltAndTranslationOnlyWhenTheirFlagsAreSet) {
  ImageParams p;
  // Old tilt and translation values are planted first. With the flags off, the fill must clear the
  // enabled marks yet leave 5, 0.9 and 1 as they were, ignoring the 50 and 40 in the record. Code
  // that reads tilt_x or trans_x must therefore look at the enabled mark first.
  p.SetTilt(5, 6, 7, 0.9);
  p.SetTranslation(1, 2, 3);
  ImageRenderParams cleared;
  cleared.Tilt_X = 50;
  cleared.Trans_X = 40;
  FillImageTransform(p, cleared);
  EXPECT_EQ(p.tilt_enabled, 0);
  EXPECT_EQ(p.tilt_x, 5);
  EXPECT_EQ(p.tilt_scale, 0.9);
  EXPECT_EQ(p.translation_enabled, 0);
  EXPECT_EQ(p.trans_x, 1);

  ImageRenderParams set;
  set.Tilt = true;  // all tilt angles 0: the flag is on all the same
  set.Tilt_Scale = 1.0;
  set.Trans = true;
  set.Trans_X = 0.5;
  set.Trans_Y = -0.5;
  set.Trans_Z = 2;
  // The same p is reused, so the zero angles expected below show that the 5, 6, 7 planted earlier
  // were overwritten.
  FillImageTransform(p, set);
  EXPECT_EQ(p.tilt_enabled, 1);
  EXPECT_EQ(p.tilt_x, 0);
  EXPECT_EQ(p.tilt_y, 0);
  EXPECT_EQ(p.tilt_z, 0);
  EXPECT_EQ(p.tilt_scale, 1.0);
  EXPECT_EQ(p.translation_enabled, 1);
  EXPECT_EQ(p.trans_x, 0.5);
  EXPECT_EQ(p.trans_y, -0.5);
  EXPECT_EQ(p.trans_z, 2);
}

TEST(FillImageTransform, LensTypeOutsideTheModelIsNotStored) {
  ImageParams p;
  // Type 2 is set beforehand so that a rejected code, here 9, can be seen to keep the previous
  // type and not reset it.
  p.type = 2;
  ImageRenderParams r;
  r.Src_Type = 9;
  FillImageTransform(p, r);
  EXPECT_EQ(p.type, 2);
}

// Runs the real chain from record to projection for a 2000 x 1000, 360 degree panorama and a 400 x
// 300 photo. lensType has to be a code FillImageTransform accepts, or the photo keeps its default
// type. Yaw, pitch, shift and a radial term are set so that the result is not a plain identity
// transform.
ProjParams PreparedTransform(int panoType, int lensType) {
  ImageParams pano;
  pano.type = panoType;
  pano.SetSize(2000, 1000);
  pano.SetHfov(360);
  ImageParams photo;
  ImageRenderParams r;
  r.Src_Type = lensType;
  r.Width = 400;
  r.Height = 300;
  r.Hfov = 80;
  r.Yaw = 30;
  r.Pitch = 10;
  r.Alpha = 0.01;
  r.Shift_X = 2;
  r.Shift_Y = -3;
  FillImageTransform(photo, r);
  ProjParams proj;
  pano.InitProjParams(photo, proj, 0);
  return proj;
}

// Reads four bytes at a byte offset, which pins the memory layout apart from the member names.
// memcpy avoids alignment and aliasing trouble; offset + 4 must not exceed the size of the struct.
int32_t WordAt(const GpuProjParams& g, std::size_t offset) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&g) + offset, 4);
  return v;
}

TEST(ConvertTransformToGpuParams, NarrowsEveryFieldIntoItsPlace) {
  const ProjParams proj = PreparedTransform(4, 3);
  GpuProjParams g;
  // The 0xAB pattern marks bytes the conversion does not write. Bytes 64 to 71 must still hold it
  // afterwards.
  std::memset(&g, 0xAB, sizeof g);
  ASSERT_TRUE(ConvertTransformToGpuParams(proj, g));
  EXPECT_EQ(WordAt(g, 96), 4);
  EXPECT_EQ(WordAt(g, 100), 3);
  EXPECT_EQ(WordAt(g, 92), 0);
  for (std::size_t b = 64; b < 72; ++b)
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&g)[b], 0xAB) << "reserved byte " << b;
  EXPECT_EQ(g.distance, static_cast<float>(proj.distance));
  // The 3 x 3 matrix is stored row by row: row 1, column 2 lands at index 1 * 3 + 2 = 5. Comparing
  // with the same double-to-float cast allows exact equality.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(g.matrix[r * 3 + c], static_cast<float>(proj.matrix[r][c]));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(g.radial[k], static_cast<float>(proj.radial[k]));
  EXPECT_EQ(g.radialLimit, static_cast<float>(proj.radial_limit));
  EXPECT_EQ(g.radialNorm, static_cast<float>(proj.radial_norm));
  EXPECT_EQ(g.shiftX, static_cast<float>(proj.shift_x));
  EXPECT_EQ(g.shiftY, static_cast<float>(proj.shift_y));
  EXPECT_EQ(g.yawShift, static_cast<float>(proj.yaw_shift));
  EXPECT_EQ(g.scaleX, static_cast<float>(proj.scale_x));
  EXPECT_EQ(g.scaleY, static_cast<float>(proj.scale_y));
}

TEST(ConvertTransformToGpuParams, CodesOutsideTheirRangesLeaveTheirWords) {
  ProjParams proj = PreparedTransform(5, 0);
  GpuProjParams g;
  std::memset(&g, 0, sizeof g);
  ConvertTransformToGpuParams(proj, g);
  EXPECT_EQ(g.panoType, 5);
  EXPECT_EQ(g.imageType, 0);
  // The first call put 5 and 0 in the block, so the out-of-range codes 2 and 4 can be seen to
  // leave them there. The direction word is still updated in the same call, so one refused code
  // does not stop the other writes.
  proj.pano_type = 2;
  proj.image_type = 4;
  proj.cvt_flag = 1;
  ConvertTransformToGpuParams(proj, g);
  EXPECT_EQ(g.panoType, 5);
  EXPECT_EQ(g.imageType, 0);
  EXPECT_EQ(g.direction, 1);
}

TEST(RenderImageFactories, MakeOneByOneBlackImages) {
  const RenderImage8 a = CreateCFImageWithAlpha8();
  const RenderImage16 b = CreateCFImageWithAlpha16();
  EXPECT_EQ(a.image.width(), 1);
  EXPECT_EQ(a.image.height(), 1);
  EXPECT_EQ(a.alpha.width(), 1);
  EXPECT_EQ(a.alpha.height(), 1);
  EXPECT_EQ(b.image.width(), 1);
  EXPECT_EQ(b.alpha.height(), 1);
  EXPECT_EQ(const_cast<RenderImage8&>(a).alpha.PixelRef(0, 0), 0);
  EXPECT_EQ(const_cast<RenderImage16&>(b).image.PixelRef(0, 0), vigra::RGBValue<vigra::UInt16>(0, 0, 0));
}

template <class T>
class MaskCopies : public ::testing::Test {};
using MaskTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(MaskCopies, MaskTypes);

template <class T>
void CopyFrom(const vigra::CachedFileImage<T>& s, int l, int t, int w, int h,
              vigra::BasicImage<T>& d) {
  // if constexpr drops the branch for the other sample size, so the 8-bit function is not compiled
  // against 16-bit images or the reverse.
  if constexpr (sizeof(T) == 1) CopyFromCFImage8(s, l, t, w, h, d);
  else CopyFromCFImage16(s, l, t, w, h, d);
}
template <class T>
void CopyTo(const vigra::BasicImage<T>& s, vigra::CachedFileImage<T>& d, int l, int t) {
  // No width or height is passed here: the rectangle copied is the whole of s, placed with its top
  // left corner at (l, t).
  if constexpr (sizeof(T) == 1) CopyToCFImage8(s, d, l, t);
  else CopyToCFImage16(s, d, l, t);
}

TYPED_TEST(MaskCopies, RectangleRoundTripsThroughMemory) {
  using T = TypeParam;
  vigra::CachedFileImage<T> cached(40, 30, T(0));
  // The modulus keeps values below 250, so they fit in 8 bits and both sample types share one
  // formula. The pattern changes with x and y, which exposes a shifted copy: mem(0, 0) must be
  // cached(5, 4) = 35 + 12 = 47.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) cached.PixelRef(x, y) = T((x * 7 + y * 3) % 250);
  vigra::BasicImage<T> mem(10, 8, T(0));
  CopyFrom(cached, 5, 4, 10, 8, mem);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(mem(x, y), T(((x + 5) * 7 + (y + 4) * 3) % 250));

  vigra::CachedFileImage<T> target(40, 30, T(9));
  // A 10 x 8 block at (30, 22) ends exactly at (39, 29), the last pixel of the target, so this
  // also covers the largest position still allowed. The pixel left of it must keep its 9.
  CopyTo(mem, target, 30, 22);
  EXPECT_EQ(target.PixelRef(29, 22), T(9));
  EXPECT_EQ(target.PixelRef(30, 22), mem(0, 0));
  EXPECT_EQ(target.PixelRef(39, 29), mem(9, 7));
}

TYPED_TEST(MaskCopies, RectanglesOutsideTheImageAreRefused) {
  using T = TypeParam;
  vigra::CachedFileImage<T> cached(20, 10, T(1));
  vigra::BasicImage<T> mem(10, 10, T(0));
  try {
    // Columns 15 to 24 run past the width of 20 while the rows fit, so the width alone causes the
    // refusal.
    CopyFrom(cached, 15, 0, 10, 10, mem);
    FAIL() << "no precondition error";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_NE(std::string(e.what()).find("srcImageRange(): ROI rectangle outside image."),
              std::string::npos);
  }
  EXPECT_THROW(CopyTo(mem, cached, 15, 0), vigra::PreconditionViolation);
  vigra::BasicImage<T> small(4, 4, T(0));
  // Here the 5 x 5 rectangle lies inside the source, but the 4 x 4 destination cannot hold it.
  EXPECT_THROW(CopyFrom(cached, 0, 0, 5, 5, small), vigra::PreconditionViolation);
}

TEST(RenderRecordDefaults, FreshOutputDescription) {
  // Default initialization does not zero plain numbers, so the values checked here must come from
  // the record types themselves.
  const PanoOutputParams p;
  EXPECT_EQ(p.blendMode, 0);
  EXPECT_EQ(p.seamMode, 1);
  EXPECT_EQ(p.graphCutOption, 0);
  EXPECT_TRUE(p.workFolder.empty()) << "the run's work folder";
  EXPECT_TRUE(p.weakBlendImages.empty());
  EXPECT_TRUE(p.rotatedParams.empty());
  EXPECT_TRUE(p.note.empty());
  const ImageRenderParams r;
  EXPECT_EQ(r.gain_R, 1.0);
  EXPECT_EQ(r.gain_G, 1.0);
  EXPECT_EQ(r.gain_B, 1.0);
  EXPECT_EQ(r.expos_correct_ref_idx, -1);
  const GpuDeviceInfo g;
  EXPECT_EQ(g.usableMemoryMB, 0u);
  EXPECT_FALSE(g.flag);
}

}  // namespace
