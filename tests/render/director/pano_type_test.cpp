/*
 * Checks the setup stages of a panorama director: size rules, view rotation, panorama
 * descriptions, photo bounds and crop flags. The tests fill a RenderJob, build a director from it
 * with MakeDirector and call the stages in order: SetupPanoType, SetupImageParams, then SetupCrop,
 * or SetupPanoDescriptions followed by PrepareTransforms and ComputeImageBounds. The stages leave
 * their results in director fields that the tests read directly, and the rotated angles also go
 * back into job.output. PanoPointToYawPitch, a free function, is tested without a director.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/render/support/director_test_support.h"

namespace {

using VQ::Test::MakeDirector;
using VQ::Test::RectilinearPhoto;
using VQ::Test::RenderJob;
using Job8 = RenderJob<vigra::UInt8>;

constexpr double kPi = 3.141592653589793;

// The job and the director number the types differently: job types 0 and 1 both become director
// type 0, 2 becomes 1 and 3 becomes 2. In rejected rows directorType and panoHeight are not
// compared, because the test returns before it reads them.
struct SizeCase {
  const char* name;
  int type;  // of PanoOutputParams
  unsigned w, h;
  bool ok;
  int directorType;
  int panoHeight;
};
// The sphere rows that pass have a whole-number quotient w / h of 2, such as 8001 / 4000 and 4000
// / 1999; 8000 / 4001 gives 1 and 12000 / 4000 gives 3, and both are refused. The little planet
// rows pass at quotient 1 and then get a square panorama, so 4000x3000 ends with panoHeight 4000.
// Cylinders pass both wide and tall, but not with height 0 or a width that is negative when read
// as int.
const SizeCase kSizes[] = {
    {"Sphere8000x4000", 0, 8000, 4000, true, 0, 4000},
    {"Sphere8001x4000", 0, 8001, 4000, true, 0, 4000},
    {"Sphere8000x4001", 0, 8000, 4001, false, 0, 0},
    {"Sphere12000x4000", 0, 12000, 4000, false, 0, 0},
    {"Sphere4000x2100", 0, 4000, 2100, false, 0, 0},
    {"Sphere4000x1999", 0, 4000, 1999, true, 0, 1999},
    {"SphereHeight0", 0, 4000, 0, false, 0, 0},
    {"CubeRendersAsSphere", 1, 4000, 2000, true, 0, 2000},
    {"CubeRuleIsTheSphereRule", 1, 4000, 4000, false, 0, 0},
    {"Cylinder5000x1234", 2, 5000, 1234, true, 1, 1234},
    {"CylinderTall", 2, 500, 4000, true, 1, 4000},
    {"CylinderHeight0", 2, 500, 0, false, 1, 0},
    {"CylinderNegativeWidth", 2, static_cast<unsigned>(-5), 400, false, 1, 0},
    {"LittlePlanet4000x3000", 3, 4000, 3000, true, 2, 4000},
    {"LittlePlanet4000x4000", 3, 4000, 4000, true, 2, 4000},
    {"LittlePlanet4000x4001", 3, 4000, 4001, false, 2, 0},
    {"LittlePlanet8000x4000", 3, 8000, 4000, false, 2, 0},
};
class PanoSizeRule : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PanoSizeRule, AcceptsOnlySizesOfItsType) {
  const SizeCase& c = GetParam();
  Job8 job(1);
  job.output.panoType = c.type;
  auto d = MakeDirector(job);
  ::testing::internal::CaptureStdout();
  const bool ok = d.SetupPanoType(c.w, c.h);
  // Pushes printf text out of the stdio buffer while stdout is still redirected.
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(ok, c.ok);
  if (!c.ok) {
    // A refused size must print no pano_type line, so that line in a log stands for an accepted
    // size.
    EXPECT_EQ(out.find("pano_type"), std::string::npos);
    return;
  }
  EXPECT_EQ(d.panoType, c.directorType);
  EXPECT_EQ(d.panoWidth, static_cast<int>(c.w));
  EXPECT_EQ(d.panoHeight, c.panoHeight);
  // The scale takes the last column, w - 1, to column 799 of the 800 wide zoomed panorama: width
  // 8000 gives 799 / 7999, about 0.0999. For the 500 wide cylinder it is 799 / 499, about 1.6, so
  // the scale may exceed 1.
  EXPECT_DOUBLE_EQ(d.zoomScaleX, 799.0 / (c.w - 1.0));
  EXPECT_EQ(d.zoomScaleY, d.zoomScaleX);
  static const char* kNames[] = {"spherical", "cylindrical", "little planet"};
  // The logged height is the director's panoHeight and not the requested one: little planet
  // 4000x3000 logs [4000,4000].
  const std::string line = std::string("pano_type [") + kNames[c.directorType] +
                           "], pano_size [" + std::to_string(c.w) + "," +
                           std::to_string(c.panoHeight) + "]\n";
  EXPECT_NE(out.find(line), std::string::npos) << out;
  EXPECT_FALSE(d.hasViewRotation);
}
INSTANTIATE_TEST_SUITE_P(All, PanoSizeRule, ::testing::ValuesIn(kSizes),
                         [](const auto& i) { return std::string(i.param.name); });

// The centre of a w x h panorama is (w / 2, h / 2): ((w + 1) / 2 - 0.5 in single precision).
struct PointCase {
  const char* name;
  // t follows the director's numbering (0 sphere, 1 cylinder, 2 little planet), not that of
  // PanoOutputParams; hfov is in degrees.
  int t, w, h, hfov;
  double x, y;
  double yaw, pitch;  // radians
};
// On the sphere, yaw is (x - w / 2) / w * 2 pi and pitch is (y - h / 2) / h * pi. Column 500 of
// 2000 gives -500 / 2000 * 2 pi = -pi / 2, and row 750 of 1000 gives pi / 4. Pitch is therefore
// positive below the centre here, the opposite of a photo's pitch.
const PointCase kPoints[] = {
    {"SphereCentre", 0, 2000, 1000, 360, 1000, 500, 0, 0},
    {"SphereRightEdgeHalfTurn", 0, 2000, 1000, 360, 2000, 500, kPi, 0},
    {"SphereQuarterBelow", 0, 2000, 1000, 360, 1000, 750, 0, kPi / 4},
    {"SphereQuarterLeft", 0, 2000, 1000, 360, 500, 500, -kPi / 2, 0},
    {"CylinderCentre", 1, 2000, 800, 360, 1000, 400, 0, 0},
    {"CylinderQuarterRight", 1, 2000, 800, 360, 1500, 400, kPi / 2, 0},
    {"LittlePlanetCentre", 2, 1000, 1000, 300, 500, 500, 0, 0},
};
class PanoPointRotation : public ::testing::TestWithParam<PointCase> {};

TEST_P(PanoPointRotation, YawAndPitchThatCentreThePoint) {
  const PointCase& c = GetParam();
  // Starting at 99 makes the centre cases, which expect 0, fail if an output is not written.
  double yaw = 99, pitch = 99;
  EXPECT_TRUE(PanoPointToYawPitch(c.t, c.w, c.h, c.hfov, c.x, c.y, yaw, pitch));
  EXPECT_NEAR(yaw, c.yaw, 1e-9);  // closed forms; only rounding differs
  EXPECT_NEAR(pitch, c.pitch, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(All, PanoPointRotation, ::testing::ValuesIn(kPoints),
                         [](const auto& i) { return std::string(i.param.name); });

// As a plain TEST this runs under the suite name PanoPointRotation, while the table cases run
// under All/PanoPointRotation, which matters for test filters.
TEST(PanoPointRotation, CylinderPitchFollowsTheArcTangent) {
  double yaw = 0, pitch = 0;
  // 360 degrees over 2000 columns: r = 2000 / 2pi; 100 rows below the centre.
  PanoPointToYawPitch(1, 2000, 800, 360, 1000, 500, yaw, pitch);
  // The radius is about 318.31 and the expected pitch about 0.3044. 2 pi has to be rounded to
  // float here: with the double value the pitch would move by about 5e-10, far more than the 1e-12
  // allowed.
  const double r = 2000 / static_cast<double>(static_cast<float>(2 * kPi));
  EXPECT_NEAR(pitch, r * std::atan(100 / r) / 1000.0 * kPi, 1e-12);
  EXPECT_NEAR(yaw, 0, 1e-12);
}

// Type 3 is the little planet in the job's numbering but unknown in this one. The function still
// returns true, so the return value does not tell the caller that the angles were set.
TEST(PanoPointRotation, UnknownTypeLeavesTheOutputs) {
  double yaw = 1.25, pitch = -0.5;
  EXPECT_TRUE(PanoPointToYawPitch(3, 2000, 1000, 360, 10, 20, yaw, pitch));
  EXPECT_EQ(yaw, 1.25);
  EXPECT_EQ(pitch, -0.5);
}

struct Angles {
  double yaw, pitch, roll;
};
struct RotationCase {
  const char* name;
  int outputType;
  bool littlePlanetUp;
  // The five values are yaw, pitch and roll in degrees, then the centre point x, y in output
  // pixels. Transforms apply in list order. In the two-transform row, yaw 90 first brings the
  // photo to yaw 0, and pitch 30 then gives -30; in the reverse order the photo would look along
  // the pitch axis and end with a roll instead.
  std::vector<ViewTransform> views;
  // Becomes job.useViews, and hasViewRotation must equal it even if the transform is all zero. The
  // little planet rows leave it false although their photos are turned.
  bool giveViews;
  // Photo pitch is negative below the horizon. The point (1500, 750) lies a quarter turn right and
  // 45 degrees down, so the photo at yaw 90, pitch -45 is the one it brings to 0, 0.
  Angles photo;
  Angles rendered;
};
// Expected angles follow from the composition rules by hand: a yaw transform of y turns every
// photo's yaw by -y, a pitch transform of p its pitch by -p, a centre transform turns the centre
// point to yaw 0 and pitch 0; the little planet adds pitch +90 (up) or -90.
const RotationCase kRotations[] = {
    {"NoTransformsKeepAngles", 0, false, {}, false, {30, 10, 5}, {30, 10, 5}},
    {"YawTransform", 0, false, {{90, 0, 0, 0, 0}}, true, {30, 0, 0}, {-60, 0, 0}},
    {"PitchTransform", 0, false, {{0, 30, 0, 0, 0}}, true, {0, 0, 0}, {0, -30, 0}},
    {"RollTransform", 0, false, {{0, 0, 20, 0, 0}}, true, {0, 0, 5}, {0, 0, -15}},
    {"TwoTransformsSecondOnTheLeft", 0, false, {{90, 0, 0, 0, 0}, {0, 30, 0, 0, 0}}, true,
     {90, 0, 0}, {0, -30, 0}},
    {"CentreTransformRight", 0, false, {{0, 0, 0, 1500, 500}}, true, {90, 0, 0}, {0, 0, 0}},
    {"CentreTransformBelow", 0, false, {{0, 0, 0, 1500, 750}}, true, {90, -45, 0}, {0, 0, 0}},
    {"AnglesWinOverCentre", 0, false, {{90, 0, 0, 1500, 750}}, true, {30, 0, 0}, {-60, 0, 0}},
    {"AllZeroTransformChangesNothing", 0, false, {{0, 0, 0, 0, 0}}, true, {30, 10, 5},
     {30, 10, 5}},
    {"LittlePlanetUp", 3, true, {}, false, {0, -30, 0}, {0, 60, 0}},
    {"LittlePlanetDown", 3, false, {}, false, {0, 30, 0}, {0, -60, 0}},
};
class ViewRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(ViewRotation, RotatedAnglesAndHandBack) {
  const RotationCase& c = GetParam();
  // The little planet needs a square here, since a 2:1 size is refused for that type, while the
  // sphere needs 2:1.
  Job8 job(1, 2000, c.outputType == 3 ? 2000 : 1000);
  job.output.panoType = c.outputType;
  job.output.littlePlanetUp = c.littlePlanetUp;
  job.params[0].Yaw = c.photo.yaw;
  job.params[0].Pitch = c.photo.pitch;
  job.params[0].Roll = c.photo.roll;
  job.views = c.views;
  job.useViews = c.giveViews;
  auto d = MakeDirector(job);
  ::testing::internal::CaptureStdout();
  // The panorama type and size come first, because the little planet's extra pitch and the centre
  // transforms depend on them.
  ASSERT_TRUE(d.SetupPanoType(job.output.width, job.output.height));
  ASSERT_TRUE(d.SetupImageParams());
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(d.hasViewRotation, c.giveViews);
  // Angles come back through a matrix decomposition: double rounding only.
  const ImageParams& r = d.rotatedImageParams[0];
  EXPECT_NEAR(r.yaw, c.rendered.yaw, 1e-9);
  EXPECT_NEAR(r.pitch, c.rendered.pitch, 1e-9);
  EXPECT_NEAR(r.roll, c.rendered.roll, 1e-9);
  EXPECT_EQ(d.imageParams[0].yaw, c.photo.yaw);  // the working panorama is never rotated
  ASSERT_EQ(job.output.rotatedParams.size(), 1u);
  // Compared exactly: the hand-back carries the same doubles as rotatedImageParams, with no second
  // conversion.
  EXPECT_EQ(job.output.rotatedParams[0].Yaw, r.yaw);
  EXPECT_EQ(job.output.rotatedParams[0].Pitch, r.pitch);
  EXPECT_EQ(job.output.rotatedParams[0].Roll, r.roll);
  EXPECT_EQ(job.output.rotatedParams[0].Hfov, job.params[0].Hfov);
  // The matrix is also printed for a little planet without view transforms, as its 90 degree pitch
  // is a rotation too.
  const bool printed = out.find("\t Show Rotation Matrix of PT:\n") != std::string::npos;
  EXPECT_EQ(printed, c.giveViews || c.outputType == 3);
}
INSTANTIATE_TEST_SUITE_P(All, ViewRotation, ::testing::ValuesIn(kRotations),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ViewRotation, PrintsEachTransformAndTheMatrix) {
  Job8 job(1);
  // Column 1500 of 2000 is 500 columns right of the centre, a quarter turn, so the second
  // transform adds another 90 degrees of yaw to the first.
  job.views = {{90, 0, 0, 0, 0}, {0, 0, 0, 1500, 500}};
  job.useViews = true;
  auto d = MakeDirector(job);
  ::testing::internal::CaptureStdout();
  d.SetupPanoType(2000, 1000);
  d.SetupImageParams();
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The log gives a transform's own angles in degrees, but the angles derived from a centre point
  // in radians: 1.570796 is pi / 2.
  EXPECT_NE(out.find("[Rotation Info of View Trans]rotate angle[90.000000,0.000000,0.000000]\n"),
            std::string::npos);
  EXPECT_NE(out.find("[Rotation Info of View Trans]center pos[1500.000000,500.000000],rotate "
                     "angle(yaw,pitch)[1.570796,0.000000]\n"),
            std::string::npos);
  // Two quarter turns of yaw: a half turn.
  EXPECT_NE(out.find("\t\t-1.000000 "), std::string::npos) << out;
}

TEST(ViewRotation, RecordsRenderedWithoutRotationComeBackUnchanged) {
  Job8 job(3);
  auto d = MakeDirector(job);
  ASSERT_TRUE(d.SetupPanoType(2000, 1000));
  ASSERT_TRUE(d.SetupImageParams());
  ASSERT_EQ(job.output.rotatedParams.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(job.output.rotatedParams[i].Yaw, job.params[i].Yaw);
    EXPECT_EQ(job.output.rotatedParams[i].Pitch, job.params[i].Pitch);
    EXPECT_EQ(job.output.rotatedParams[i].Width, job.params[i].Width);
  }
  EXPECT_EQ(d.imageCount, 3u);
  EXPECT_EQ(d.srcWidth, 400);
  EXPECT_EQ(d.srcHeight, 300);
  EXPECT_EQ(d.lensType, 3);
  // A second run replaces the hand-back, it does not append.
  ASSERT_TRUE(d.SetupImageParams());
  EXPECT_EQ(job.output.rotatedParams.size(), 3u);
}

// An empty photo list passes the size check and is refused by SetupImageParams.
TEST(ImageParamsStage, NoPhotosIsNoJob) {
  Job8 job(0);
  auto d = MakeDirector(job);
  ASSERT_TRUE(d.SetupPanoType(2000, 1000));
  EXPECT_FALSE(d.SetupImageParams());
}

TEST(PanoDescriptions, OutputFullSphereAndWorkingPanorama) {
  struct Row {
    int outputType, w, h;
    int kind;
    double fov;
  };
  // The job asks for 250 degrees in each row, but just the cylinder keeps it; the sphere is set to
  // 360 and the little planet to 300.
  const Row rows[] = {{0, 4000, 2000, 4, 360}, {2, 4000, 1500, 5, 250}, {3, 3000, 3000, 6, 300}};
  for (const Row& row : rows) {
    Job8 job(1, row.w, row.h);
    job.output.panoType = row.outputType;
    job.output.hfov = 250;
    auto d = MakeDirector(job);
    ASSERT_TRUE(d.SetupPanoType(row.w, row.h));
    ASSERT_TRUE(d.SetupImageParams());
    d.SetupPanoDescriptions();
    EXPECT_EQ(d.panoParams.type, row.kind);
    EXPECT_EQ(d.panoParams.hfov, row.fov);
    EXPECT_EQ(d.panoParams.width, static_cast<uint32_t>(row.w));
    EXPECT_EQ(d.panoParams.height, static_cast<uint32_t>(d.panoHeight));
    EXPECT_EQ(d.equirectParams.type, 4);
    EXPECT_EQ(d.equirectParams.hfov, 360);
    EXPECT_EQ(d.equirectParams.width, static_cast<uint32_t>(row.w));
    // The full sphere takes the output width and half of it as height, whatever the output's own
    // height: the 4000x1500 cylinder gets a 4000x2000 sphere.
    EXPECT_EQ(d.equirectParams.height, static_cast<uint32_t>(row.w / 2));
    EXPECT_EQ(d.zoomedPanoParams.type, 4);
    EXPECT_EQ(d.zoomedPanoParams.width, 800u);
    EXPECT_EQ(d.zoomedPanoParams.height, 400u);
  }
}

// The view yaw of 90 moves the output boxes but not those in the full sphere, so the same photo is
// checked in both places: photo 1 at column 999.5 in panoRois and 1499.5 in equirectRois.
TEST(TransformsAndBounds, PhotosLandWhereTheyLook) {
  Job8 job(2, 2000, 1000);
  job.params[0] = RectilinearPhoto(-90, 0, 60);
  job.params[1] = RectilinearPhoto(90, 0, 60);
  job.views = {{90, 0, 0, 0, 0}};
  job.useViews = true;
  auto d = MakeDirector(job);
  ASSERT_TRUE(d.SetupPanoType(2000, 1000));
  ASSERT_TRUE(d.SetupImageParams());
  d.SetupPanoDescriptions();
  ASSERT_TRUE(d.PrepareTransforms());
  d.ComputeImageBounds();
  // Photo 1 at yaw 90, turned by -90, sits at the output centre; photo 0 at the seam (-180).
  const IntRect& centre = d.panoRois[1];
  EXPECT_LT(centre.x0, 1000);
  EXPECT_GT(centre.x1, 1000);
  EXPECT_NEAR((centre.x0 + centre.x1) / 2.0, 999.5, 3);  // ROI grid is a 10 % photo sample
  // The unrotated bounds in the full sphere: photo 1 right of the centre, by a quarter turn.
  const IntRect& sphere = d.equirectRois[1];
  EXPECT_NEAR((sphere.x0 + sphere.x1) / 2.0, 1499.5, 3);
  EXPECT_EQ(d.minX, std::min({d.panoRois[0].x0, d.panoRois[1].x0, d.panoRois[0].x1}));
  EXPECT_EQ(d.maxY, std::max(d.panoRois[0].y1, d.panoRois[1].y1));
  EXPECT_EQ(d.minY, std::min(d.panoRois[0].y0, d.panoRois[1].y0));
  // The transforms map the output centre into the middle of photo 1.
  double u = 99, v = 99;
  // Coordinates on both sides count from the centre, so 0, 0 is the middle of the panorama and of
  // the photo.
  ASSERT_TRUE(d.panoTransforms[1].PanoToImage(0, 0, u, v, true));
  EXPECT_NEAR(u, 0, 1e-9);
  EXPECT_NEAR(v, 0, 1e-9);
  // The zoomed panorama is not turned by the view: 200 of 800 columns right of the centre is 90
  // degrees, photo 1's original yaw.
  ASSERT_TRUE(d.zoomedTransforms[1].PanoToImage(200, 0, u, v, true));
  EXPECT_NEAR(u, 0, 1e-9);
}

struct CropCase {
  const char* name;
  int outputType;
  float hfov;
  // Right and bottom are exclusive, so the crop width is right - left: 100 to 1900 is 1800
  // columns.
  int left, top, right, bottom;
  bool ok, cropped, wraps;
};
// Wrapping needs a sphere or cylinder of 360 degrees and a crop over the full width. Cutting rows
// alone sets cropped but keeps wraps, and the little planet does not wrap even at 360.
const CropCase kCrops[] = {
    {"FullSphere", 0, 360, 0, 0, 2000, 1000, true, false, true},
    {"NarrowerCrop", 0, 360, 100, 0, 1900, 1000, true, true, false},
    {"LowerCropFullWidth", 0, 360, 0, 100, 2000, 900, true, true, true},
    {"SphereUnder360", 0, 300, 0, 0, 2000, 1000, true, false, false},
    {"Cylinder360", 2, 360, 0, 0, 2000, 1000, true, false, true},
    {"CylinderUnder360", 2, 200, 0, 0, 2000, 1000, true, false, false},
    {"LittlePlanet", 3, 360, 0, 0, 2000, 2000, true, false, false},
    {"EmptyCrop", 0, 360, 500, 0, 500, 1000, false, true, false},
};
class CropAndWrap : public ::testing::TestWithParam<CropCase> {};

TEST_P(CropAndWrap, Flags) {
  const CropCase& c = GetParam();
  Job8 job(1, 2000, c.outputType == 3 ? 2000 : 1000);
  job.output.panoType = c.outputType;
  job.output.hfov = c.hfov;
  job.output.cropLeft = c.left;
  job.output.cropTop = c.top;
  job.output.cropRight = c.right;
  job.output.cropBottom = c.bottom;
  auto d = MakeDirector(job);
  ASSERT_TRUE(d.SetupPanoType(job.output.width, job.output.height));
  ASSERT_TRUE(d.SetupImageParams());
  // A refused crop still fills the fields, so the checks go on after a false result: the empty
  // crop leaves cropWidth 0 and isCropped true.
  EXPECT_EQ(d.SetupCrop(), c.ok);
  EXPECT_EQ(d.isCropped, c.cropped);
  EXPECT_EQ(d.wrapsAround, c.wraps);
  EXPECT_EQ(d.cropLeft, c.left);
  EXPECT_EQ(d.cropTop, c.top);
  EXPECT_EQ(d.cropWidth, c.right - c.left);
  EXPECT_EQ(d.cropHeight, c.bottom - c.top);
  const CropInfo info = d.GetCropInfo();
  EXPECT_EQ(info.width, d.cropWidth);
  // pano_width stays the full output width, while width is that of the crop.
  EXPECT_EQ(info.pano_width, job.output.width);
  EXPECT_EQ(info.left, c.left);
}
INSTANTIATE_TEST_SUITE_P(All, CropAndWrap, ::testing::ValuesIn(kCrops),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
