/*
 * Checks the step from optimiser results to a rendered panorama. Two table tests cover the pure
 * conversions: output size and crop from the angular range, and one render record per photo from
 * the optimiser's lists. The fixture then runs the whole entry on a synthetic scene with two
 * overlapping photos and compares the pixels with that scene. Its job, params and flags describe
 * the same photos and must stay in step, so a test that adds a photo has to refresh all three.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "render/entries/pano_creation.h"
#include "tests/render/support/exec_test_support.h"

namespace {

using VQ::Test::MemoryFigures;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Exec::OptimizerParamsOf;
using VQ::Test::Exec::SceneJob;
using VQ::Test::Exec::ScenePsnr;
using T8 = vigra::UInt8;

// 16 GiB. The ull suffix matters: 16 << 30 does not fit a 32-bit int.
constexpr uint64_t kPlentyOfMemory = 16ull << 30;

// Keeps the percentages in the order they arrive and does not cancel, so a test can compare the
// whole sequence.
class ProgressRecorder : public zedadudazev::createPano::createPanoProgressListener {
 public:
  void OnProgress(int percent) override { reports.push_back(percent); }
  bool IsCancelled() override { return false; }
  std::vector<int> reports;
};

// Input and expected output of one geometry setup. When ok is false the last four fields are not
// compared, so the table leaves them 0.
struct GeometryCase {
  const char* name;
  int kind;
  int width, height;
  double top, bottom, hfov;
  bool ok;
  int panoType, outHeight, cropTop, cropBottom;
};
const GeometryCase kGeometry[] = {
    {"Sphere", 0, 800, 400, 0, 180, 360, true, 0, 400, 0, 400},
    {"LittlePlanet", 2, 600, 600, 0, 180, 360, true, 3, 600, 0, 600},
    // f = 4000 / 2 pi; height = ceil(tan 60 x 2 f) = 2206, rows 0 .. 2205 hold the range.
    {"CylinderSixtyEachWay", 1, 4000, 1, 30, 150, 360, true, 2, 2206, 0, 2205},
    // Both offsets clamp to 80 degrees: the whole height is the crop.
    {"CylinderClamped", 1, 4000, 1, 0, 180, 360, true, 2, 7221, 0, 7221},
    {"CylinderWithoutFieldOfView", 1, 4000, 1, 30, 150, 0, false, 0, 0, 0, 0},
    {"UnknownKind", 5, 800, 400, 0, 180, 360, false, 0, 0, 0, 0},
};

class PanoGeometry : public ::testing::TestWithParam<GeometryCase> {};
TEST_P(PanoGeometry, FromTheOptimiserRange) {
  const GeometryCase& c = GetParam();
  OptimizerParams p;
  p.sph_pano_vfov_top = c.top;
  p.sph_pano_vfov_bottom = c.bottom;
  p.sph_roi_hfov = c.hfov;
  PanoOutputParams out;
  ASSERT_EQ(SetupPanoOutputGeometry(p, c.width, c.height, c.kind, out), c.ok);
  // A rejected setup makes no promise about the output record, so the test stops before reading
  // it.
  if (!c.ok) return;
  EXPECT_EQ(out.panoType, c.panoType);
  EXPECT_EQ(out.width, c.width);
  EXPECT_EQ(out.height, c.outHeight);
  EXPECT_EQ(out.cropLeft, 0);
  EXPECT_EQ(out.cropRight, c.width);
  EXPECT_EQ(out.cropTop, c.cropTop);
  EXPECT_EQ(out.cropBottom, c.cropBottom);
  EXPECT_TRUE(out.littlePlanetUp);
  EXPECT_FLOAT_EQ(out.hfov, static_cast<float>(c.hfov));
}
INSTANTIATE_TEST_SUITE_P(All, PanoGeometry, ::testing::ValuesIn(kGeometry),
                         [](const auto& i) { return std::string(i.param.name); });

// The tilt, shift and mask values apply to photo 1, the one converted. Photo 0 gets neutral
// values, so reading the wrong index shows up as a missing flag.
struct RecordCase {
  const char* name;
  int lensType;
  float tiltX, tiltScale, transZ;
  std::size_t greenGains;  // entries of the green list (the red and blue hold one per photo)
  int maskFlag;
  int srcType;
  bool tilt, trans, gainsUsed, useMask;
};
// NaN compares unequal to 0, so the records expect it to switch tilt and shift on like a real
// value.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const RecordCase kRecords[] = {
    {"Plain", 3, 0, 0, 0, 2, 0, 3, false, false, true, false},
    {"DrumFisheyeBecomesCircular", 1, 0, 0, 0, 2, 0, 0, false, false, true, false},
    {"TiltScaleAloneIsNoTilt", 3, 0, 2, 0, 2, 0, 3, false, false, true, false},
    {"TiltAngle", 3, 0.5f, 1, 0, 2, 0, 3, true, false, true, false},
    {"NotANumberCountsAsSet", 3, kNaN, 1, kNaN, 2, 0, 3, true, true, true, false},
    {"GainListsOfOtherLengthsAreIgnored", 3, 0, 0, 0, 1, 0, 3, false, false, false, false},
    {"MaskFlagOne", 3, 0, 0, 0, 2, 1, 3, false, false, true, true},
    {"MaskFlagOtherValue", 3, 0, 0, 0, 2, 2, 3, false, false, true, false},
};

class RenderRecords : public ::testing::TestWithParam<RecordCase> {};
TEST_P(RenderRecords, FromTheOptimiser) {
  const RecordCase& c = GetParam();
  OptimizerParams p;
  p.image_count = 2;
  p.image_type = c.lensType;
  p.res_a = {0.01f, 0.02f};
  p.res_b = {0.03f, 0.04f};
  p.res_c = {0.05f, 0.06f};
  p.res_yaw = {10, 20};
  p.res_pitch = {1, 2};
  p.res_roll = {3, 4};
  p.res_d = {5, 6};
  p.res_e = {7, 8};
  p.res_hfov = {90, 95};
  p.res_tilt_x = {0, c.tiltX};
  p.res_tilt_y = {0, 0};
  p.res_tilt_z = {0, 0};
  p.res_tilt_scale = {1, c.tiltScale};
  p.res_trans_z = {0, c.transZ};  // x and y lists left empty: they read as 0
  p.gain_R = {1.1, 1.2};
  p.gain_G.assign(c.greenGains, 1.3);
  p.gain_B = {1.5, 1.6};
  p.expos_correct = true;
  p.expos_correct_ref_idx = 1;
  // Converts index 1 of two photos. Nearly all the lists hold different values for the two, so an
  // index slip changes the result: yaw would be 10 instead of 20.
  const ImageRenderParams r = MakeImageRenderParams(p, 1, 400, 300, {0, c.maskFlag});
  EXPECT_EQ(r.Src_Type, c.srcType);
  EXPECT_EQ(r.Tilt, c.tilt);
  EXPECT_EQ(r.Trans, c.trans);
  EXPECT_EQ(r.B_Use_Mask, c.useMask);
  // The gains are taken all or not at all. With two photos and one green entry, red and blue fall
  // back to 1.0 as well, although their own lists are long enough.
  EXPECT_DOUBLE_EQ(r.gain_R, c.gainsUsed ? 1.2 : 1.0);
  EXPECT_DOUBLE_EQ(r.gain_G, c.gainsUsed ? 1.3 : 1.0);
  EXPECT_DOUBLE_EQ(r.gain_B, c.gainsUsed ? 1.6 : 1.0);
  EXPECT_FLOAT_EQ(static_cast<float>(r.Alpha), 0.02f);
  EXPECT_FLOAT_EQ(static_cast<float>(r.Gamma), 0.06f);
  EXPECT_DOUBLE_EQ(r.Yaw, 20);
  EXPECT_DOUBLE_EQ(r.Hfov, 95);
  EXPECT_DOUBLE_EQ(r.Shift_X, 6);
  EXPECT_DOUBLE_EQ(r.Shift_Y, 8);
  EXPECT_EQ(r.Width, 400);
  // The centre is in pixel-centre coordinates: (400 - 1) / 2 = 199.5 and (300 - 1) / 2 = 149.5.
  // The radius 150 is half the shorter side, without the minus one.
  EXPECT_DOUBLE_EQ(r.Center_X, 199.5);
  EXPECT_DOUBLE_EQ(r.Center_Y, 149.5);
  EXPECT_DOUBLE_EQ(r.Radius, 150);
  EXPECT_TRUE(r.expos_correct);
  EXPECT_EQ(r.expos_correct_ref_idx, 1);
}
INSTANTIATE_TEST_SUITE_P(All, RenderRecords, ::testing::ValuesIn(kRecords),
                         [](const auto& i) { return std::string(i.param.name); });

// Two photos at yaw -40 and 40, each 100 degrees wide, overlap between -10 and 10 degrees, and the
// masks split them at longitude 0. The memory figures are declared before the job, so they are in
// place before it is built and outlive it. params is converted from job.params after both photos
// are added and does not follow later changes to the job.
class RunPanoRenderTest : public ::testing::Test {
 protected:
  RunPanoRenderTest() : job(400, 200) {
    job.AddPhoto(-40, 0, 100, 200, 150);
    job.AddPhoto(40, 0, 100, 200, 150);
    job.SplitMasks([](double lon, double) { return lon < 0 ? 0 : 1; });
    params = OptimizerParamsOf(job.params);
    params.work_folder = job.output.workFolder;
  }
  MemoryFigures memory{kPlentyOfMemory};
  SceneJob<T8> job;
  OptimizerParams params;
  std::vector<RenderImage8> layers;
  std::vector<int> flags{0, 0};
};

TEST_F(RunPanoRenderTest, WholePanoramaRendersAndWritesGainsBack) {
  params.expos_correct = true;
  // Marks the stored gains as not valid, so the render has to compute them and write one per photo
  // into params.
  params.expos_correct_valid = false;
  ProgressRecorder progress;
  bool ok = false;
  const std::string out = CaptureOutput([&] {
    ok = RunPanoRender8(job.images, params, job.pano, &job.masks, nullptr, layers, false, 400,
                        200, 0, flags, nullptr, nullptr, &progress, nullptr, "note");
  });
  ASSERT_TRUE(ok) << out;
  EXPECT_TRUE(layers.empty());
  long covered = 0;
  // ScenePsnr also counts the covered pixels, so it has to run before covered is checked. The
  // count matters because a good match over a handful of pixels would prove little; 10000 is an
  // eighth of the 400 x 200 panorama.
  EXPECT_GE(ScenePsnr(job.pano, covered), 35.0);
  EXPECT_GT(covered, 10000);
  ASSERT_FALSE(progress.reports.empty());
  EXPECT_EQ(progress.reports.back(), 100);
  EXPECT_TRUE(params.expos_correct_valid);
  ASSERT_EQ(params.gain_R.size(), 2u);
  ASSERT_EQ(params.gain_G.size(), 2u);
  ASSERT_EQ(params.gain_B.size(), 2u);
}

TEST_F(RunPanoRenderTest, PhotoCountMismatchFailsAtOnce) {
  // Three announced photos against two images. The empty console and the untouched gain list show
  // that the call gives up before any work.
  params.image_count = 3;
  bool ok = true;
  const std::string out = CaptureOutput([&] {
    ok = RunPanoRender8(job.images, params, job.pano, &job.masks, nullptr, layers, false, 400,
                        200, 0, flags, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(params.gain_R.empty());
}

TEST_F(RunPanoRenderTest, ShortOptimiserListFails) {
  // One list is now shorter than the photo count. The entry must refuse it rather than read past
  // its end.
  params.res_hfov.pop_back();
  bool ok = true;
  CaptureOutput([&] {
    ok = RunPanoRender8(job.images, params, job.pano, &job.masks, nullptr, layers, false, 400,
                        200, 0, flags, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
  EXPECT_FALSE(ok);
}

// Layers mode: one panorama-sized layer per photo, each the photo rendered alone; the caller's
// listener hears min(sum, 100) after each photo, the sum growing by ceil(100 / n).
TEST_F(RunPanoRenderTest, LayersModeRendersOneLayerPerPhoto) {
  // The third photo looks at yaw 180, so its layer crosses the panorama's left and right edges.
  // The params and flags made by the fixture cover two photos, hence the refresh below.
  job.AddPhoto(180, 0, 100, 200, 150);
  params = OptimizerParamsOf(job.params);
  params.work_folder = job.output.workFolder;
  flags.push_back(0);
  ProgressRecorder progress;
  bool ok = false;
  const std::string out = CaptureOutput([&] {
    ok = RunPanoRender8(job.images, params, job.pano, nullptr, nullptr, layers, true, 400, 200,
                        0, flags, nullptr, nullptr, &progress, nullptr, nullptr);
  });
  ASSERT_TRUE(ok) << out;
  // The share is ceil(100 / 3) = 34, and the values heard are the sums before the current photo's
  // share is added: 0, 34, 68.
  EXPECT_EQ(progress.reports, (std::vector<int>{0, 34, 68}));
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(job.images.size(), 3u);
  EXPECT_EQ(job.images[2].image.width(), 200);  // the photos are handed back unchanged
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(layers[i].image.width(), 400);
    ASSERT_EQ(layers[i].alpha.height(), 200);
    long covered = 0;
    EXPECT_GE(ScenePsnr(layers[i], covered), 35.0) << i;
    EXPECT_GT(covered, 5000) << i;
  }
  // Layer 0 holds photo 0 alone: the western photo's centre, nothing of the eastern one.
  EXPECT_NE(layers[0].alpha.PixelRef(110, 100), 0);
  // A column is 360 / 400 = 0.9 degrees, so column 110 lies at -81 and column 290 at 81 degrees,
  // on the horizon row. Photo 0 spans -90 to 10 and photo 1 spans -10 to 90, so each column
  // belongs to one of the two.
  EXPECT_EQ(layers[0].alpha.PixelRef(290, 100), 0);
  EXPECT_EQ(layers[1].alpha.PixelRef(110, 100), 0);
}

// The 16-bit job places its photos exactly as the fixture does, which is why the fixture's params
// can be used with it.
TEST_F(RunPanoRenderTest, SixteenBitRendersToo) {
  SceneJob<vigra::UInt16> job16(400, 200);
  job16.AddPhoto(-40, 0, 100, 200, 150);
  job16.AddPhoto(40, 0, 100, 200, 150);
  job16.SplitMasks([](double lon, double) { return lon < 0 ? 0 : 1; });
  std::vector<RenderImage16> layers16;
  bool ok = false;
  CaptureOutput([&] {
    ok = RunPanoRender16(job16.images, params, job16.pano, &job16.masks, nullptr, layers16, false,
                         400, 200, 0, flags, nullptr);
  });
  ASSERT_TRUE(ok);
  long covered = 0;
  EXPECT_GE(ScenePsnr(job16.pano, covered), 35.0);
}

}  // namespace
