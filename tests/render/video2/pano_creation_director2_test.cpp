// The second-generation director on small synthetic rigs: the working-size rule, the exact size
// checks of each panorama kind, rotations composed into the records exactly once, work limited
// to what changed, seams that leave every covered working pixel in one mask, exposure gains
// estimated against camera 0, and seam masks handed in and out.
#include "render/video2/pano_creation_director2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "panocoordstrans/rotation.h"
#include "render/video2/mosaic_masks_rgba.h"
#include "render/video2/working_images.h"
#include "support/stdout_capture.h"
#include "support/synthetic_scene.h"
#include "tests/render/support/director_test_support.h"

namespace {

using zedadudazev::PanoRender::PanoCreationDirector2;
using VQ::Test::CaptureStdout;
using Bytes = std::vector<unsigned char>;

// Built on the first call and then shared by the tests. Frames rendered from the same world show
// the same scene where cameras overlap, which the seam and gain checks rely on.
const VQ::Test::SyntheticWorld& World() {
  static const VQ::Test::SyntheticWorld world(1024, 512, 7u, 1500);
  return world;
}

// Cameras of w x h looking at the given yaws on the horizon, their RGBA frames, and a whole
// 512 x 256 sphere as output.
struct SmallRig {
  // Records and frames run in parallel: index i in both is camera i, the same index the director's
  // methods take.
  std::vector<ImageRenderParams> params;
  std::vector<Bytes> frames;
  PanoOutputParams output;
  // The pointers lead into this rig's own frame buffers, so the rig has to stay alive and its
  // frames unresized for as long as they are used.
  std::vector<const unsigned char*> Frames() const {
    std::vector<const unsigned char*> p;
    for (const Bytes& f : frames) p.push_back(f.data());
    return p;
  }
};

// Each yaw gives one record and one shot with the same size, field of view and yaw; if the two
// disagreed, the director would project the frame to the wrong place.
SmallRig MakeRig(const std::vector<double>& yaws, int w = 200, int h = 150, double hfov = 110) {
  SmallRig rig;
  for (double yaw : yaws) {
    rig.params.push_back(VQ::Test::RectilinearPhoto(yaw, 0, hfov, w, h));
    VQ::Test::SceneCamera cam;
    cam.width = w;
    cam.height = h;
    cam.hfov = hfov;
    cam.yaw = yaw;
    const VQ::Test::SceneImage8 shot = VQ::Test::RenderPhoto(World(), cam);
    // Filling with 255 first makes the alpha of each pixel opaque. The loop below then writes
    // three colour bytes of each four: at w = 200, pixel (3, 2) starts at byte (2 * 200 + 3) * 4 =
    // 1612 and byte 1615 stays 255.
    Bytes f(std::size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) f[(std::size_t(y) * w + x) * 4 + c] = shot(x, y)[c];
    rig.frames.push_back(std::move(f));
  }
  PanoOutputParams& o = rig.output;
  o.width = 512;
  o.height = 256;
  o.cropRight = 512;
  o.cropBottom = 256;
  o.hfov = 360;
  return rig;
}

// The cameras stand 90 degrees apart and see 110, so each overlaps its two ring neighbours by 20
// degrees on the horizon, the last and first across the wrap, while opposite cameras share
// nothing.
const std::vector<double> kFour = {-135, -45, 45, 135};

// A director holding the rig, applied once; false (with the console in the failure) when Apply
// fails.
bool Start(PanoCreationDirector2& d, const SmallRig& rig, std::string* console = nullptr) {
  bool ok = false;
  const std::string out = CaptureStdout([&] {
    // The chain stops at the first step that refuses, so Apply runs only once records, output and
    // frames have all been taken.
    ok = d.SetRenderParams(rig.params) && d.SetOutputParams(rig.output) &&
         d.SetFrames(rig.Frames()) && d.Apply();
  });
  // Handed out before the check, so the caller has the text of a failed start too.
  if (console) *console = out;
  EXPECT_TRUE(ok) << out;
  return ok;
}

// Unlike Start this expects nothing itself, because several tests want Apply to fail and then read
// its console.
bool Apply(PanoCreationDirector2& d, std::string* console = nullptr) {
  bool ok = false;
  const std::string out = CaptureStdout([&] { ok = d.Apply(); });
  if (console) *console = out;
  return ok;
}

// The scale maps the last pixel of the shorter crop side onto the last pixel of the shorter
// working side, hence the minus one in both terms.
struct SizeCase {
  const char* name;
  int width, height;
  double scale;
  int wantWidth, wantHeight;
};
// 20 % of 1920 is 384, raised to 400, and the width follows the 2:1 shape to 800. 6000 gives 1200
// with no limit touched, 200 gives 40 and is raised to 400, which is larger than the crop itself,
// and 10000 lands exactly on the upper limit of 2000.
const SizeCase kSizes[] = {
    {"Crop3840x1920", 3840, 1920, 399.0 / 1919.0, 800, 400},
    {"Crop12000x6000", 12000, 6000, 1199.0 / 5999.0, 2400, 1200},
    {"SmallSideIsRaisedTo400", 1024, 512, 399.0 / 511.0, 800, 400},
    {"Side200EnlargesTheCrop", 400, 200, 399.0 / 199.0, 800, 400},
    {"AtMost2000", 20000, 10000, 1999.0 / 9999.0, 4000, 2000},
};

TEST(PanoCreationDirector2, WorkingSizeIsTwentyPercentOfTheShorterSideBetween400And2000) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.name);
    const VQ::Video::WorkingSize z = VQ::Video::WorkingSizeOf(c.width, c.height);
    EXPECT_EQ(z.width, c.wantWidth);
    EXPECT_EQ(z.height, c.wantHeight);
    EXPECT_DOUBLE_EQ(z.scale, c.scale);
  }
  // The director plans its seams at that size.
  PanoCreationDirector2 d;
  SmallRig rig = MakeRig(kFour);
  ASSERT_TRUE(Start(d, rig));
  EXPECT_EQ(d.workingWidth(), 800);
  EXPECT_EQ(d.workingHeight(), 400);
  // The rig's crop is 512 x 256, and 20 % of 256 is far below 400, so the working images are
  // larger than the output and the scale is above 1.
  EXPECT_DOUBLE_EQ(d.workingScale(), 399.0 / 255.0);
}

// A refused case wants a panorama size of 0 x 0, and a null line means the console text is not
// compared.
struct KindCase {
  const char* name;
  int type, width, height;
  bool accepted;
  int panoWidth, panoHeight;
  const char* line;
};
// The sphere rows miss the 2:1 shape by 100 rows on either side, so neither a lower nor a taller
// picture passes. A planet of 2000 x 1500 is enlarged to a square, but one of 2000 x 1000 is
// refused.
const KindCase kKinds[] = {
    {"Sphere4000x2000", 0, 4000, 2000, true, 4000, 2000,
     "pano_type [spherical], pano_size [4000,2000]"},
    {"Sphere4000x1900", 0, 4000, 1900, false, 0, 0, nullptr},
    {"Sphere4000x2100", 0, 4000, 2100, false, 0, 0, nullptr},
    {"CubeIsASphere", 1, 2000, 1000, true, 2000, 1000, "pano_type [spherical]"},
    {"Planet2000x2000", 3, 2000, 2000, true, 2000, 2000,
     "pano_type [little planet], pano_size [2000,2000]"},
    {"Planet2000x1500IsMadeSquare", 3, 2000, 1500, true, 2000, 2000,
     "pano_type [little planet], pano_size [2000,2000]"},
    {"Planet2000x1000", 3, 2000, 1000, false, 0, 0, nullptr},
    {"CylinderAnySize", 2, 3000, 700, true, 3000, 700,
     "pano_type [cylindrical], pano_size [3000,700]"},
};

// One camera: no seams to plan, only the output's geometry.
TEST(PanoCreationDirector2, EachKindChecksItsSizeExactlyAndARejectedSizeFailsApply) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    // A fresh director for each case: the zero sizes expected after a refusal hold only if no
    // earlier output was taken.
    PanoCreationDirector2 d;
    ASSERT_TRUE(d.SetRenderParams({VQ::Test::RectilinearPhoto(0, 0, 90, 200, 150)}));
    PanoOutputParams o;
    o.panoType = c.type;
    o.width = c.width;
    o.height = c.height;
    o.cropRight = c.width;
    o.cropBottom = c.height;
    o.hfov = 360;
    ASSERT_TRUE(d.SetOutputParams(o));
    std::string out;
    EXPECT_EQ(Apply(d, &out), c.accepted) << out;
    EXPECT_EQ(int(d.panoParams().width), c.panoWidth);
    EXPECT_EQ(int(d.panoParams().height), c.panoHeight);
    if (c.line) {
      EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
    if (!c.accepted) {
      EXPECT_EQ(d.cropWidth(), 0) << "nothing of the rejected output is taken";
      // A fitting output afterwards is applied.
      o.panoType = 0;
      // Only type and height change, on the same director, so 4000 x 1900 becomes a 4000 x 2000
      // sphere. This shows that a refused output does not block the next one.
      o.height = o.width / 2;
      o.cropBottom = o.height;
      ASSERT_TRUE(d.SetOutputParams(o));
      EXPECT_TRUE(Apply(d));
      EXPECT_EQ(d.cropHeight(), o.height);
    }
  }
  // Here the size itself is a valid 2:1 sphere and only the right crop edge, 600 in a panorama 512
  // wide, is wrong, so the failure comes from the crop check.
  PanoCreationDirector2 d;
  ASSERT_TRUE(d.SetRenderParams({VQ::Test::RectilinearPhoto(0, 0, 90, 200, 150)}));
  PanoOutputParams o;
  o.width = 512;
  o.height = 256;
  o.cropRight = 600;
  o.cropBottom = 256;
  ASSERT_TRUE(d.SetOutputParams(o));
  std::string out;
  EXPECT_FALSE(Apply(d, &out)) << "a crop beyond the panorama";
  EXPECT_NE(out.find("leaves the 512 x 256 panorama"), std::string::npos) << out;
}

// Euler angles (degrees) of rotation r applied to the record's orientation.
void Turned(const RotationMatrix& r, const ImageRenderParams& p, double& yaw, double& pitch,
            double& roll) {
  using VQ::Camera::DegToRad;
  // The extra rotation is the left factor, applied after the camera's own orientation. Records
  // hold degrees and the matrices work in radians, so angles are converted on the way in and back
  // on the way out.
  const RotationMatrix m = RotationMatrix::Multiply(
      r, RotationMatrix::FromYawPitchRoll(DegToRad(p.Yaw), DegToRad(p.Pitch), DegToRad(p.Roll)));
  m.ToYawPitchRoll(yaw, pitch, roll);
  yaw = VQ::Camera::RadToDeg(yaw);
  pitch = VQ::Camera::RadToDeg(pitch);
  roll = VQ::Camera::RadToDeg(roll);
}

TEST(PanoCreationDirector2, RotationsAreComposedIntoTheRecordsOnce) {
  PanoCreationDirector2 d;
  SmallRig rig = MakeRig({-120, 0, 120});
  ASSERT_TRUE(Start(d, rig));
  // A copy, because the next Apply rewrites the director's records and the expected angles must
  // come from the old ones.
  const std::vector<ImageRenderParams> before = d.records();

  const RotationMatrix r = RotationMatrix::FromYawPitchRoll(0.35, 0.2, -0.1);
  float rows[9];
  // The matrix is handed over as nine floats row by row: k = 5 is row 1, column 2.
  for (int k = 0; k < 9; ++k) rows[k] = float(r.m[k / 3][k % 3]);
  // The expected angles use the matrix after its trip through float. Rounding to float shifts
  // angles by up to about a millionth of a degree, which the 1e-9 tolerance below would not
  // forgive if the double matrix were used.
  RotationMatrix rf;
  for (int k = 0; k < 9; ++k) rf.m[k / 3][k % 3] = double(rows[k]);
  EXPECT_TRUE(d.RotatePanorama(nullptr)) << "no matrix: nothing";
  ASSERT_TRUE(d.RotatePanorama(rows));
  std::string out;
  ASSERT_TRUE(Apply(d, &out)) << out;
  EXPECT_NE(out.find("Show Rotation Matrix of PT:"), std::string::npos) << out;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    double yaw, pitch, roll;
    Turned(rf, before[i], yaw, pitch, roll);
    EXPECT_NEAR(d.records()[i].Yaw, yaw, 1e-9);
    EXPECT_NEAR(d.records()[i].Pitch, pitch, 1e-9);
    EXPECT_NEAR(d.records()[i].Roll, roll, 1e-9);
    EXPECT_DOUBLE_EQ(d.rotatedParams(i).yaw, d.records()[i].Yaw);
    EXPECT_DOUBLE_EQ(d.rotatedParams(i).pitch, d.records()[i].Pitch);
  }
  // The rotation is spent: another Apply changes nothing and redoes nothing.
  const std::vector<ImageRenderParams> turned = d.records();
  // The counters add up over the director's life, so a test for no work compares them with their
  // values before the Apply.
  const long infos = d.infoUpdates(), plans = d.seamPlans();
  ASSERT_TRUE(Apply(d));
  for (int i = 0; i < 3; ++i) {
    // Exact equality is meant: composing the rotation again, or even rebuilding the angles from a
    // matrix, could alter the last digits.
    EXPECT_EQ(d.records()[i].Yaw, turned[i].Yaw);
    EXPECT_EQ(d.records()[i].Pitch, turned[i].Pitch);
    EXPECT_EQ(d.records()[i].Roll, turned[i].Roll);
  }
  EXPECT_EQ(d.infoUpdates(), infos);
  EXPECT_EQ(d.seamPlans(), plans);

  // One camera turned, then the whole panorama, before one Apply: both reach camera 1, the
  // panorama's alone the others.
  const RotationMatrix q = RotationMatrix::FromYawPitchRoll(-0.5, 0, 0);
  float qrows[9];
  for (int k = 0; k < 9; ++k) qrows[k] = float(q.m[k / 3][k % 3]);
  RotationMatrix qf;
  for (int k = 0; k < 9; ++k) qf.m[k / 3][k % 3] = double(qrows[k]);
  // The order of the two calls matters: the later panorama rotation multiplies from the left,
  // giving rf * qf * record for camera 1. The start is the already turned record, not the rig's.
  ASSERT_TRUE(d.RotateImage(qrows, 1));
  ASSERT_TRUE(d.RotatePanorama(rows));
  ASSERT_TRUE(Apply(d));
  double yaw, pitch, roll;
  Turned(RotationMatrix::Multiply(rf, qf), turned[1], yaw, pitch, roll);
  EXPECT_NEAR(d.records()[1].Yaw, yaw, 1e-9);
  Turned(rf, turned[0], yaw, pitch, roll);
  EXPECT_NEAR(d.records()[0].Yaw, yaw, 1e-9);
  EXPECT_FALSE(d.RotateImage(qrows, 3)) << "no camera 3";
}

TEST(PanoCreationDirector2, OneChangedCameraIsTheOnlyOneRedone) {
  PanoCreationDirector2 d;
  SmallRig rig = MakeRig(kFour);
  ASSERT_TRUE(Start(d, rig));
  EXPECT_EQ(d.infoUpdates(), 4);
  EXPECT_EQ(d.projectionUpdates(), 4);
  EXPECT_EQ(d.workingProjections(), 4);
  EXPECT_EQ(d.seamPlans(), 1);
  // Unlike the other counters this one describes the latest seam plan alone, which is why it can
  // fall from 4 to 2 further down.
  EXPECT_EQ(d.pairsCut(), 4) << "the ring's four neighbours";

  ImageRenderParams moved = rig.params[2];
  // From yaw 45 to 49 the overlap with the camera at 135 grows from 20 to 24 degrees and the one
  // with the camera at -45 shrinks to 16, so both neighbours remain and two pairs are cut again.
  moved.Yaw += 4;
  ASSERT_TRUE(d.SetRenderParamsAt(moved, 2));
  std::string out;
  ASSERT_TRUE(Apply(d, &out)) << out;
  EXPECT_EQ(d.infoUpdates(), 5);
  EXPECT_EQ(d.projectionUpdates(), 5);
  EXPECT_EQ(d.workingProjections(), 5);
  EXPECT_EQ(d.seamPlans(), 2);
  EXPECT_EQ(d.pairsCut(), 2) << "camera 2's neighbours only";
  EXPECT_NE(out.find("update img_2's Info"), std::string::npos) << out;
  for (const char* other : {"update img_0's", "update img_1's", "update img_3's"})
    EXPECT_EQ(out.find(other), std::string::npos) << other;
  EXPECT_EQ(d.records()[2].Yaw, moved.Yaw);

  // A new output of the same geometry re-prepares every projection, nothing else; new frames
  // for the seams re-run the cut over the working images.
  ASSERT_TRUE(d.SetOutputParams(rig.output));
  ASSERT_TRUE(Apply(d));
  // The 5 so far plus one for each of the four cameras.
  EXPECT_EQ(d.projectionUpdates(), 9);
  EXPECT_EQ(d.infoUpdates(), 5);
  EXPECT_EQ(d.workingProjections(), 5);
  ASSERT_TRUE(d.SetFrames(rig.Frames()));
  ASSERT_TRUE(Apply(d));
  EXPECT_EQ(d.seamPlans(), 3);
  EXPECT_EQ(d.workingProjections(), 5);

  // Out-of-range and other-size records are refused and change nothing.
  EXPECT_FALSE(d.SetRenderParamsAt(moved, 4));
  ImageRenderParams bigger = moved;
  bigger.Width = 300;
  // The inner check wants the refusal, the outer one wants a message on the console along with it.
  EXPECT_FALSE(CaptureStdout([&] { EXPECT_FALSE(d.SetRenderParamsAt(bigger, 1)); }).empty());
  EXPECT_TRUE(Apply(d));
  EXPECT_EQ(d.infoUpdates(), 5);
}

TEST(PanoCreationDirector2, SeamsLeaveEveryCoveredWorkingPixelInOneMask) {
  PanoCreationDirector2 d;
  SmallRig rig = MakeRig(kFour);
  ASSERT_TRUE(Start(d, rig));
  const int w = d.workingWidth(), h = d.workingHeight();
  VQ::Video::RgbaImages images;
  std::vector<Bytes> masks;
  VQ::Video::ByteMasks maskPtrs;
  for (int i = 0; i < 4; ++i) {
    images.push_back(d.workingImage(i).data());
    masks.push_back(d.workingMask(i));
  }
  for (Bytes& m : masks) maskPtrs.push_back(m.data());
  long covered = 0, alone = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t o = std::size_t(y) * w + x;
      // A pixel is covered when at least one camera's working image has alpha 255 there, and
      // claimed once for each mask holding 255.
      int claims = 0;
      bool cover = false;
      for (int i = 0; i < 4; ++i) {
        claims += masks[i][o] == 255;
        cover = cover || images[i][o * 4 + 3] == 255;
      }
      // Pixels that no camera reaches say nothing about the seams and are left out of both counts.
      if (!cover) continue;
      ++covered;
      alone += claims == 1;
    }
  // Keeps the next check from passing on nearly empty images: of 800 x 400 working pixels more
  // than 106666 must be covered.
  EXPECT_GT(covered, long(w) * h / 3);
  // The merged wrap columns may claim a pixel twice at the image's left and right edge.
  EXPECT_GE(alone, covered - 2 * h);
  for (int i = 0; i < 4; ++i)
    for (int y = 0; y < h; ++y)
      ASSERT_EQ(masks[i][std::size_t(y) * w], masks[i][std::size_t(y) * w + w - 1])
          << "the wrap columns agree";
  EXPECT_TRUE(d.wrap());
  EXPECT_EQ(d.levelCount(), 7) << "ceil(log2(256)) - 1";
  // Levels are halved from the 512 wide output crop, not from the 800 wide working images.
  EXPECT_EQ(d.levelWidth(1), 256);
}

// Camera 2 looks where the left half of the sphere does not reach: it is not projected at the
// working size and its working mask stays clear.
TEST(PanoCreationDirector2, ACameraOutsideTheCropIsNotProjected) {
  PanoCreationDirector2 d;
  // On the horizon the cameras span yaw -175 to -65, -95 to 15 and 35 to 145. The left half of the
  // sphere ends at yaw 0, so the first two reach it and overlap by 30 degrees, while the third
  // begins 35 degrees beyond it.
  SmallRig rig = MakeRig({-120, -40, 90});
  rig.output.cropRight = 256;
  ASSERT_TRUE(Start(d, rig));
  EXPECT_EQ(d.workingProjections(), 2);
  IntRect box;
  EXPECT_FALSE(d.BoxInCrop(2, box));
  EXPECT_TRUE(d.BoxInCrop(0, box));
  EXPECT_TRUE(std::all_of(d.workingMask(2).begin(), d.workingMask(2).end(),
                          [](unsigned char v) { return v == 0; }));
  EXPECT_FALSE(d.wrap()) << "the crop is not the panorama's width";
  EXPECT_TRUE(d.cropped());
}

TEST(PanoCreationDirector2, RedGainZeroEstimatesGainsAgainstCameraZero) {
  // Neighbours are 70 degrees apart and overlap by 40, but cameras 0 and 2 are 140 apart and share
  // no view. Camera 2 can therefore be tied to the reference only through the darkened camera 1.
  SmallRig rig = MakeRig({-90, -20, 50});
  // Camera 1 saw the world at 70 % brightness.
  for (std::size_t o = 0; o < rig.frames[1].size(); ++o)
    if (o % 4 != 3) rig.frames[1][o] = static_cast<unsigned char>(rig.frames[1][o] * 0.7);
  // A red gain of 0 in the first record is what asks for estimated gains. The byte loop above
  // skipped each fourth byte, so the darkened frame is still opaque.
  rig.params[0].gain_R = 0;
  PanoCreationDirector2 d;
  ASSERT_TRUE(Start(d, rig));
  EXPECT_TRUE(d.autoExposure());
  ASSERT_EQ(d.exposure().gains.size(), 3u);
  EXPECT_EQ(d.exposureGain(0), 1.0f) << "the reference";
  // A byte of 200 was cut to 140, so about 1.43 brings it back; the tolerance allows for
  // truncation to whole bytes and for resampling.
  EXPECT_NEAR(d.exposureGain(1), 1.0 / 0.7, 0.1);
  EXPECT_NEAR(d.exposureGain(2), 1.0, 0.06);
  EXPECT_GT(d.exposure().correspondences.size(), 10u);

  // Gains given in the records are taken as they are.
  for (int i = 0; i < 3; ++i) rig.params[i].gain_R = 1.0 + 0.1 * i;
  // Frame 1 is still dark here, yet no estimate runs and camera 2 keeps its own 1.0 + 0.1 * 2 =
  // 1.2.
  PanoCreationDirector2 given;
  ASSERT_TRUE(Start(given, rig));
  EXPECT_FALSE(given.autoExposure());
  EXPECT_FLOAT_EQ(given.exposureGain(2), 1.2f);
  PanoCreationDirector2 one;
  SmallRig single = MakeRig({0});
  // The given 1.5 is deliberately not 1, so the result shows that it was ignored.
  single.params[0].gain_R = 1.5;
  ASSERT_TRUE(Start(one, single));
  EXPECT_EQ(one.exposureGain(0), 1.0f) << "one camera is never corrected";
}

TEST(PanoCreationDirector2, SeamMasksGoInAndOutAtAnySize) {
  SmallRig rig = MakeRig(kFour);
  PanoCreationDirector2 d;
  // One byte per pixel. Mask i owns the strip of columns 25 * i to 25 * i + 24, so the four tile
  // the 100 columns without gap or overlap.
  std::vector<Bytes> in(4, Bytes(100 * 50, 0));
  for (int i = 0; i < 4; ++i)
    for (int y = 0; y < 50; ++y)
      std::fill_n(in[i].data() + y * 100 + i * 25, 25, 255);
  std::vector<const unsigned char*> inPtrs;
  for (const Bytes& m : in) inPtrs.push_back(m.data());
  std::vector<Bytes> out;
  EXPECT_FALSE(d.GetSeamMasks(out, 100, 50)) << "no masks yet";
  EXPECT_FALSE(CaptureStdout([&] { EXPECT_FALSE(d.SetSeamMasks(inPtrs, 100, 50)); }).empty())
      << "no cameras yet";
  CaptureStdout([&] {
    ASSERT_TRUE(d.SetRenderParams(rig.params));
    ASSERT_TRUE(d.SetOutputParams(rig.output));
  });
  EXPECT_TRUE(d.SetSeamMasks({}, 100, 50)) << "no masks: nothing";
  ASSERT_TRUE(d.SetSeamMasks(inPtrs, 100, 50));
  // Without given masks the same output would get a working size of 800 x 400.
  EXPECT_EQ(d.workingWidth(), 100) << "the first masks fix the working size";
  // The caller's masks stand in for the seams: Apply plans none and needs no frames.
  ASSERT_TRUE(Apply(d));
  EXPECT_EQ(d.seamPlans(), 0);
  ASSERT_TRUE(d.GetSeamMasks(out, 100, 50));
  ASSERT_EQ(out.size(), 4u);
  // Asked for at their own size, the masks come back byte for byte.
  EXPECT_EQ(out[2], in[2]);
  ASSERT_TRUE(d.GetSeamMasks(out, 200, 100)) << "into the list of four";
  // At twice the size mask 1 owns columns 50 to 99. Column 60 comes from about column 30 of the
  // source, inside 25 to 49, and column 140 from about column 70, which belongs to mask 2.
  EXPECT_EQ(out[1][10 * 200 + 60], 255);
  EXPECT_EQ(out[1][10 * 200 + 140], 0);
  std::vector<Bytes> three(3);
  EXPECT_FALSE(d.GetSeamMasks(three, 100, 50));
  // Three masks for four cameras are refused; the fourth pointer is put back below before the list
  // is used again.
  inPtrs.pop_back();
  EXPECT_FALSE(CaptureStdout([&] { EXPECT_FALSE(d.SetSeamMasks(inPtrs, 100, 50)); }).empty());

  // Once the seams were planned, given masks are brought to the working size.
  PanoCreationDirector2 planned;
  ASSERT_TRUE(Start(planned, rig));
  inPtrs.push_back(in[3].data());
  ASSERT_TRUE(planned.SetSeamMasks(inPtrs, 100, 50));
  // The planned seams have already fixed the size, so the director keeps 800 x 400 and stretches
  // the masks by 8 instead.
  EXPECT_EQ(planned.workingWidth(), 800);
  EXPECT_EQ(planned.workingMask(0).size(), 800u * 400u);
  // Mask 0 now owns columns 0 to 199, with 100 well inside the strip and 500 well outside.
  EXPECT_EQ(planned.workingMask(0)[5 * 800 + 100], 255);
  EXPECT_EQ(planned.workingMask(0)[5 * 800 + 500], 0);
}

TEST(PanoCreationDirector2, SeamsWithoutFramesFailApplyAndStayDue) {
  SmallRig rig = MakeRig(kFour);
  PanoCreationDirector2 d;
  EXPECT_TRUE(Apply(d)) << "nothing to apply before an output";
  std::string out;
  // Frames are left out on purpose: four cameras need seams, and seams need pictures.
  CaptureStdout([&] {
    d.SetRenderParams(rig.params);
    d.SetOutputParams(rig.output);
  });
  EXPECT_FALSE(Apply(d, &out));
  EXPECT_NE(out.find("no frame of camera 0 for the seams"), std::string::npos) << out;
  EXPECT_FALSE(d.hasWorkingMasks());
  // Nothing but the frames is added, so the next Apply succeeds only if the failed one left the
  // seams marked as still to be done.
  ASSERT_TRUE(d.SetFrames(rig.Frames()));
  EXPECT_TRUE(Apply(d, &out)) << out;
  EXPECT_TRUE(d.hasWorkingMasks());
  EXPECT_EQ(d.infoUpdates(), 4) << "the records were prepared once";
  // The attempt without frames is not counted as a plan.
  EXPECT_EQ(d.seamPlans(), 1);
}

}  // namespace
