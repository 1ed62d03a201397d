// The render core: the engine's output description, the seam-mask exchange with the CommParam,
// the cube strip rendered as a sphere, the progress windows of both roads and the field of
// view.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

#include "production_fixtures.h"
#include "render/deform/struct_deform.h"
#include "render/entries/pano_creation.h"
#include "velquin/production/core/render_core.h"
#include "velquin/production/inputs/render_inputs.h"
#include "velquin/verodedi/vero_dedi_operation.h"

namespace {

using ProductionTest::RecordingControl;
using ProductionTest::ScenePhotos;
using ProductionTest::Spec;
using velquin::PanoOutputSpec;

struct ConfigCase {
  const char* name;
  PanoOutputSpec spec;
  double top, bottom, roi;
  int height, cropTop, cropRight, cropBottom;
  bool up;
};

PanoOutputSpec CroppedRows(PanoOutputSpec s, int y, int h) {
  s.cropY = y;
  s.cropHeight = h;
  return s;
}
PanoOutputSpec Fitted(PanoOutputSpec s) {
  s.fit = true;
  return s;
}

// Cylinder of 3600 columns over 360 degrees: f = 3600 / 2 pi; 30 degrees above and below the
// horizon give H = ceil(tan 30 * 2f) = 662 and crop rows 0 .. 661; a range to the poles is held
// at 80 degrees with the crop edges 0 and H.
const ConfigCase kConfigs[] = {
    {"SphereFlagOne", Spec(0, 4000, 2000, 1), 0, 180, 360, 2000, 0, 4000, 2000, true},
    {"SphereOtherFlag", Spec(0, 4000, 2000, 2), 0, 180, 360, 2000, 0, 4000, 2000, false},
    {"CubeKeepsItsSize", Spec(1, 6144, 1024), 0, 180, 360, 1024, 0, 6144, 1024, false},
    {"LittlePlanet", Spec(3, 3000, 3000, 1), 0, 180, 360, 3000, 0, 3000, 3000, true},
    {"CylinderThirtyDegrees", Spec(2, 3600, 700), 60, 120, 360, 662, 0, 3600, 661, true},
    {"CylinderCropRows", CroppedRows(Spec(2, 3600, 700), 100, 300), 60, 120, 360, 662, 100, 3600,
     400, true},
    {"CylinderToThePoles", Spec(2, 3600, 9000), 0, 180, 360, 13000, 0, 3600, 9000, true},
    {"CylinderFit", Fitted(Spec(2, 3001, 503)), 60, 120, 360, 552, 0, 3000, 500, true},
};

class PanoRenderConfig : public ::testing::TestWithParam<ConfigCase> {};
TEST_P(PanoRenderConfig, DescribesTheOutput) {
  const ConfigCase& c = GetParam();
  CommParam comm;
  comm.sph_pano_vfov_top = c.top;
  comm.sph_pano_vfov_bottom = c.bottom;
  comm.sph_roi_hfov = c.roi;
  const PanoOutputParams out = velquin::BuildPanoRenderConfig(c.spec, comm);
  EXPECT_EQ(out.width, c.spec.width);
  EXPECT_EQ(out.panoType, c.spec.type);
  if (std::string(c.name) == "CylinderToThePoles") {
    const double f = 3600 / (2 * 3.141592653589793);
    EXPECT_EQ(out.height, static_cast<int>(std::ceil(std::tan(80.0f * 3.141592653589793 / 180) * 2 * f)));
    EXPECT_EQ(out.cropBottom, out.height) << "u = H, within the requested crop rows";
  } else {
    EXPECT_EQ(out.height, c.height);
    EXPECT_EQ(out.cropBottom, c.cropBottom);
  }
  EXPECT_EQ(out.cropLeft, 0);
  EXPECT_EQ(out.cropTop, c.cropTop);
  EXPECT_EQ(out.cropRight, c.cropRight);
  EXPECT_EQ(out.littlePlanetUp, c.up);
  EXPECT_FLOAT_EQ(out.hfov, static_cast<float>(c.roi));
  EXPECT_TRUE(out.weakBlendImages.empty());
  EXPECT_TRUE(out.note.empty());
  EXPECT_EQ(out.seamMode, 1) << "the record's default until the core adds the settings";
}
INSTANTIATE_TEST_SUITE_P(All, PanoRenderConfig, ::testing::ValuesIn(kConfigs),
                         [](const auto& i) { return std::string(i.param.name); });

struct ExchangeCase {
  const char* name;
  int depth, recording;
  bool record;
  int handed;  // masks handed to the 8-bit engine
};
const ExchangeCase kExchange[] = {
    {"StoredEightRecordingOn", 8, 1, false, 0}, {"StoredEight", 8, 0, false, 2},
    {"StoredSixteen", 16, 0, false, 2},         {"StoredOtherDepth", 12, 0, false, 0},
    {"NoneRecording", 0, 1, true, 0},           {"NoneRecordingTwo", 0, 2, false, 0},
    {"NoneNotRecording", 0, 0, false, 0},
};

class SeamMaskExchange : public ::testing::TestWithParam<ExchangeCase> {};
// What the CommParam's mask depth and recording flag hand the engine; 16-bit masks become
// full where they are full and 0 elsewhere.
TEST_P(SeamMaskExchange, HandsAndRecords) {
  const ExchangeCase& c = GetParam();
  CommParam comm;
  comm.BitDepth = c.depth;
  comm.IgnoreMasks = c.recording;
  comm.Masks8 = std::make_shared<BlendMask8List>(2, vigra::BasicImage<vigra::UInt8>(4, 2, 255));
  auto sixteen = std::make_shared<BlendMask16List>(2, vigra::BasicImage<vigra::UInt16>(4, 2));
  (*sixteen)[0](0, 0) = 65535;
  (*sixteen)[0](1, 0) = 65534;
  comm.Masks16 = sixteen;
  std::vector<MaskImageRef<vigra::UInt8>> masks(3);
  EXPECT_EQ(velquin::PrepareSeamMasks(comm, masks), c.record);
  ASSERT_EQ(static_cast<int>(masks.size()), c.handed);
  if (c.handed == 0) return;
  EXPECT_EQ(masks[0].width(), 4);
  EXPECT_EQ(masks[0].height(), 2);
  if (c.depth == 16) {
    EXPECT_EQ(masks[0].PixelRef(0, 0), 255);
    EXPECT_EQ(masks[0].PixelRef(1, 0), 0);
  } else {
    EXPECT_EQ(masks[1].PixelRef(3, 1), 255);
  }
}
INSTANTIATE_TEST_SUITE_P(All, SeamMaskExchange, ::testing::ValuesIn(kExchange),
                         [](const auto& i) { return std::string(i.param.name); });

// The 16-bit engine takes stored 16-bit masks as they are; recording stores the depth of the
// render.
TEST(SeamMaskExchange, SixteenBitAndRecording) {
  CommParam comm;
  comm.BitDepth = 16;
  comm.Masks16 = std::make_shared<BlendMask16List>(1, vigra::BasicImage<vigra::UInt16>(2, 1, 777));
  std::vector<MaskImageRef<vigra::UInt16>> masks;
  EXPECT_FALSE(velquin::PrepareSeamMasks(comm, masks));
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_EQ(masks[0].PixelRef(1, 0), 777);

  CommParam copy = comm;  // shares the old list, which it keeps
  const auto old = comm.Masks16;
  masks.assign(2, MaskImageRef<vigra::UInt16>(6, 3, 65535));
  velquin::RecordSeamMasks(masks, comm);
  EXPECT_EQ(comm.BitDepth, 16);
  ASSERT_EQ(comm.Masks16->size(), 2u);
  EXPECT_EQ((*comm.Masks16)[1](5, 2), 65535);
  EXPECT_EQ(copy.Masks16, old);
  std::vector<MaskImageRef<vigra::UInt8>> eight(1, MaskImageRef<vigra::UInt8>(3, 3, 255));
  velquin::RecordSeamMasks(eight, comm);
  EXPECT_EQ(comm.BitDepth, 8);
  EXPECT_EQ((*comm.Masks8)[0](2, 2), 255);
}

class RenderCore : public ProductionTest::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    scene.Add(files.path(), -40, 0, 100, 200, 150);
    scene.Add(files.path(), 40, 0, 100, 200, 150);
  }
  template <class T>
  void Make(const PanoOutputSpec& spec, RenderImage<T>& pano, CommParam& comm,
            velquin::PanoCreatorProgressControl* progress,
            const std::vector<VeroDediOperation>& edits = {}, double* hfov = nullptr,
            int32_t* crop = nullptr) {
    velquin::MakePanoImp(scene.images, scene.params, scene.shifts, edits, {}, comm, spec,
                         scene.Optimizer(), pano, hfov, crop, progress);
  }
  ScenePhotos scene;
};

// A cube strip of face 1024 is rendered as a 3216 x 1608 sphere (1024 x 3.1415926 / 2 + 0.5 is
// just below 1609) and converted to 6144 x 1024; the alpha keeps the sphere's size.
TEST_F(RenderCore, CubeStripFromASphere) {
  RenderImage8 pano = CreateCFImageWithAlpha8();
  CommParam comm;
  double hfov = 0;
  int32_t crop[2] = {0, 0};
  Make(Spec(1, 6144, 1024), pano, comm, nullptr, {}, &hfov, crop);
  EXPECT_EQ(pano.image.width(), 6144);
  EXPECT_EQ(pano.image.height(), 1024);
  EXPECT_EQ(pano.alpha.width(), 3216);
  EXPECT_EQ(pano.alpha.height(), 1608);
  EXPECT_EQ(hfov, 360);
  EXPECT_EQ(crop[0], 6144);
  EXPECT_EQ(crop[1], 1024);
  // The strip starts at the sphere's first column: the photos, around the sphere's middle,
  // show on the back face, the front face's middle stays black.
  const vigra::RGBValue<vigra::UInt8> back = pano.image.PixelRef(2 * 1024 + 512, 512);
  EXPECT_GT(back[0] + back[1] + back[2], 60);
  EXPECT_EQ(pano.image.PixelRef(512, 512), vigra::RGBValue<vigra::UInt8>(0, 0, 0));
}

// The job's percents as a job's control maps them: p of the window in force.
class JobScale : public velquin::PanoCreatorProgressControl {
 public:
  JobScale(int start, int end) : start_(start), end_(end) {}
  bool IsCancelled() override { return false; }
  void SetPercent(int p) override { job.push_back(static_cast<int>((end_ - start_) / 100.0 * p + start_)); }
  void SetRange(int start, int end) override {
    start_ = start;
    end_ = end;
  }
  void GetRange(int* start, int* end) override {
    *start = start_;
    *end = end_;
  }
  std::pair<int, int> window() const { return {start_, end_}; }
  std::vector<int> job;

 private:
  int start_, end_;
};

// The plain road narrows the window to its first 89 percent for the engine and restores it;
// the seam-adjust road reports 40, 69, 80 and 90 itself.
TEST_F(RenderCore, ProgressWindowsOfBothRoads) {
  RenderImage8 pano = CreateCFImageWithAlpha8();
  CommParam comm;
  RecordingControl plain(20, 60);
  Make(Spec(0, 800, 400), pano, comm, &plain);
  ASSERT_EQ(plain.ranges.size(), 2u);
  EXPECT_EQ(plain.ranges[0], std::make_pair(20, 55));
  EXPECT_EQ(plain.ranges[1], std::make_pair(20, 60));
  ASSERT_FALSE(plain.percents.empty());
  EXPECT_EQ(plain.percents.back(), 90);

  // A defog first (without state, so it changes nothing) keeps the plain road even with a seam
  // adjustment after it.
  zedadudazev::PanoStructDeform::StructDeformData unused;
  RecordingControl defogFirst(20, 60);
  Make(Spec(0, 800, 400), pano, comm, &defogFirst,
       {MakeDefogOperation(10, nullptr), MakeSeamAdjustOperation(5, &unused)});
  EXPECT_EQ(defogFirst.ranges.size(), 2u);

  // The deformation state of the seam adjustment, from layers of the same photos.
  std::vector<RenderImage8> photos = velquin::BuildRenderImages8(scene.images, scene.shifts, nullptr);
  OptimizerParams params = scene.Optimizer();
  std::vector<RenderImage8> layers;
  RenderImage8 unusedPano = CreateCFImageWithAlpha8();
  ASSERT_TRUE(RunPanoRender8(photos, params, unusedPano, nullptr, nullptr, layers, true, 800, 400,
                             0, std::vector<int>(2, 0), nullptr, nullptr, nullptr, nullptr,
                             nullptr));
  zedadudazev::PanoStructDeform::StructDeformData deform;
  zedadudazev::PanoStructDeform::InitStructDeformData(deform);
  std::vector<MaskImageRef<vigra::UInt8>> masks;
  ASSERT_TRUE(zedadudazev::PanoStructDeform::SD_Deform(layers, deform, masks, nullptr));
  // The seam-adjust road reports from its start: the layers within the window's first 40
  // percent, the resampling up to 69, the layered blend up to 80, then 90; the window comes back.
  JobScale deformed(20, 60);
  RenderImage8 adjusted = CreateCFImageWithAlpha8();
  Make(Spec(0, 800, 400), adjusted, comm, &deformed, {MakeSeamAdjustOperation(5, &deform)});
  ASSERT_FALSE(deformed.job.empty());
  EXPECT_LT(deformed.job.front(), 20 + 40 * 40 / 100) << "nothing reported while the layers render";
  EXPECT_TRUE(std::is_sorted(deformed.job.begin(), deformed.job.end()));
  for (int step : {20 + 40 * 40 / 100, 20 + 40 * 69 / 100, 20 + 40 * 80 / 100, 20 + 40 * 90 / 100})
    EXPECT_NE(std::find(deformed.job.begin(), deformed.job.end(), step), deformed.job.end()) << step;
  const int layered = static_cast<int>(std::count_if(
      deformed.job.begin(), deformed.job.end(), [](int p) { return p > 20 + 40 * 40 / 100 && p < 20 + 40 * 69 / 100; }));
  EXPECT_GT(layered, 0) << "nothing reported while the layers are resampled";
  EXPECT_EQ(deformed.window(), std::make_pair(20, 60));
  EXPECT_EQ(adjusted.image.width(), 800);
  EXPECT_EQ(adjusted.image.height(), 400);
  zedadudazev::PanoStructDeform::ReleaseStructDeformData(deform);
}

// Recording (depth 0, flag 1) stores the engine's seam masks at the render's depth; a stored
// depth with the flag set stores nothing new.
TEST_F(RenderCore, RecordsTheEnginesSeamMasks) {
  RenderImage8 pano = CreateCFImageWithAlpha8();
  CommParam comm;
  comm.IgnoreMasks = 1;
  Make(Spec(0, 800, 400), pano, comm, nullptr);
  EXPECT_EQ(comm.BitDepth, 8);
  ASSERT_TRUE(comm.Masks8);
  ASSERT_EQ(comm.Masks8->size(), 2u);
  EXPECT_EQ((*comm.Masks8)[0].width(), 2 * (*comm.Masks8)[0].height());
  const auto stored = comm.Masks8;
  Make(Spec(0, 800, 400), pano, comm, nullptr);
  EXPECT_EQ(comm.Masks8, stored);

  RenderImage16 pano16 = CreateCFImageWithAlpha16();
  CommParam comm16;
  comm16.IgnoreMasks = 1;
  Make(Spec(0, 800, 400), pano16, comm16, nullptr);
  EXPECT_EQ(comm16.BitDepth, 16);
  ASSERT_TRUE(comm16.Masks16);
  EXPECT_EQ(comm16.Masks16->size(), 2u);
}

// Sphere and cube report 360 degrees, a little planet 0, a cylinder the cropped share of the
// photos' horizontal range.
TEST_F(RenderCore, FieldOfViewByType) {
  CommParam comm;
  const velquin::SphericalRange range = velquin::ComputeImagesSphericalRange(scene.records);
  EXPECT_LT(range.left, range.right);
  comm.sph_roi_hfov = range.right - range.left;
  comm.sph_pano_vfov_top = range.top;
  comm.sph_pano_vfov_bottom = range.bottom;
  RenderImage8 pano = CreateCFImageWithAlpha8();
  double hfov = -1;
  Make(Spec(3, 400, 400), pano, comm, nullptr, {}, &hfov);
  EXPECT_EQ(hfov, 0);
  PanoOutputSpec cylinder = Spec(2, 800, 300);
  cylinder.cropWidth = 400;
  Make(cylinder, pano, comm, nullptr, {}, &hfov);
  EXPECT_DOUBLE_EQ(hfov, 400.0 * (range.right - range.left) / 800.0);
  const ImageRect rect = velquin::GetSphericalPanoRect(scene.records);
  EXPECT_EQ(rect.x, static_cast<int>(std::ceil(range.left)));
  EXPECT_EQ(rect.width, static_cast<int>(std::floor(range.right) - rect.x));
}

// The render inputs' errors and the engine's cancellation arrive with their own texts.
TEST_F(RenderCore, FailuresKeepTheirText) {
  RenderImage8 pano = CreateCFImageWithAlpha8();
  CommParam comm;
  std::vector<ImageParam> one(1, scene.params[0]);
  std::string what;
  try {
    velquin::MakePanoImp(scene.images, one, scene.shifts, {}, {}, comm, Spec(0, 800, 400),
                         scene.Optimizer(), pano, nullptr, nullptr, nullptr);
  } catch (const std::runtime_error& e) {
    what = e.what();
  }
  EXPECT_EQ(what, "image num and param num is not the same");
  RecordingControl cancelled;
  cancelled.cancel = true;
  what.clear();
  try {
    Make(Spec(0, 800, 400), pano, comm, &cancelled);
  } catch (const std::runtime_error& e) {
    what = e.what();
  }
  EXPECT_EQ(what, "PanoRender cancelled!");
}

}  // namespace
