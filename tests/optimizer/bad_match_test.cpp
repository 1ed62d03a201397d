/*
 * Compares what the bad match code prints, writes as script text and leaves in the parameters with
 * fixed expectations. The tests go from the parts to the whole: exact script lines first, then the
 * chaining of pair rotations and the choice of a start pair, then the complete stage on synthetic
 * rigs whose true angles are known. Builders give each test its own parameters or pair lists, so
 * the tests share no changing state. Much of the evidence is the log captured from stdout, so
 * rewording or respacing a message breaks tests even when the numbers stay right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "optimizer/bad_match.h"
#include "optimizer/script_parser.h"
#include "tests/optimizer/synthetic_rig.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

using VQ::Test::MakeRing;
using VQ::Test::Rig;
using VQ::Test::RigParams;

// Runs f with stdout redirected and returns the text printed meanwhile. gtest allows one stdout
// capture at a time, so f must not capture on its own.
std::string Captured(const std::function<void()>& f) {
  ::testing::internal::CaptureStdout();
  f();
  return ::testing::internal::GetCapturedStdout();
}

// The images differ just enough to tell apart which source each script value comes from: image 2
// has its own size, and image 0 alone has nonzero start angles. Near 1.0 a float step is about
// 1.2e-7, so adding 1e-6 survives as a different hfov while adding 1e-8 rounds back to exactly
// 1.0f.
OptimizerParams ThreeImages() {
  OptimizerParams p;
  p.image_count = 3;
  p.image_type = 3;
  p.anchor_image = 0;
  p.pano_width = 2000;
  p.pano_height = 1000;
  p.image_widths = {1000, 1000, 800};
  p.image_heights = {750, 750, 600};
  // 1e-6 apart gets an own hfov, 1e-8 apart (the same float) the link.
  p.start_hfov = {1.0f, 1.0f + 1e-6f, 1.0f + 1e-8f};
  p.start_a = {0, 0, 0};
  p.start_b = {-0.01f, -0.01f, -0.01f};
  p.start_c = {0, 0, 0};
  p.start_d = {0, 0, 0};
  p.start_e = {0, 0, 0};
  p.start_yaw = {5, 0, 0};
  p.start_pitch = {-1, 0, 0};
  p.start_roll = {2, 0, 0};
  ImageMatch m;
  m.image1 = 0;
  m.image2 = 1;
  m.x1 = 10;
  m.y1 = 20;
  m.x2 = 30;
  m.y2 = 40;
  p.control_points = {m};
  return p;
}

// The anchor image is written with its full pose and lens values. The other images start at angle
// 0 and refer back to image 0 with "=0" for the lens, except image 1, whose hfov differs and is
// written out as v1.000001.
TEST(BadMatchScripts, OrientationScriptLines) {
  const OptimizerParams p = ThreeImages();
  std::string script, block;
  ASSERT_TRUE(BuildOrientationScript(p, script, block));
  // The block returns the control point lines alone, the same text that is embedded in the script.
  EXPECT_EQ(block, "c n0 N1 x10.000000 y20.000000 X30.000000 Y40.000000 t0\n");
  EXPECT_EQ(script,
            "p w2000 h1000 f2 v360 u20 n\"JPEG g0 q100\"\n"
            "i w1000 h750 f0 y5.000000 p-1.000000 r2.000000 v1.000000 a0.000000  b-0.010000 "
            "c0.000000 d0.000000 e0.000000\n"
            "i w1000 h750 f0 y0 p0 r0 v1.000001 a=0  b=0 c=0 d=0 e=0\n"
            "i w800 h600 f0 y0 p0 r0 v=0 a=0  b=0 c=0 d=0 e=0\n"
            "c n0 N1 x10.000000 y20.000000 X30.000000 Y40.000000 t0\n"
            "v y1 p1 r1 y2 p2 r2 \n");
  // Parsing the script again proves that the links resolve: image 2 has no lens numbers of its own
  // in the text, yet must come back with hfov 1.0 and b -0.01 from image 0.
  OptProblem parsed;
  ASSERT_EQ(ParseOptimizerScript(script, parsed), 0);
  // Two images besides the anchor, with yaw, pitch and roll each, make 6 variables.
  EXPECT_EQ(parsed.variable_count, 6);
  EXPECT_DOUBLE_EQ(parsed.images[2].hfov, 1.0);
  EXPECT_DOUBLE_EQ(parsed.images[2].b(), -0.01);
}

// Images are renumbered within the pair: for {2, 1}, image 2 becomes script image 0 with its
// 800x600 size and image 1 becomes script image 1. The first line still carries yaw 5, pitch -1
// and roll 2, which are the start angles of image 0, not of image 2. Unlike in the orientation
// script, the second hfov is linked despite the 1e-6 difference, and just three angles are free.
TEST(BadMatchScripts, PairScriptLines) {
  OptimizerParams p = ThreeImages();
  std::string script;
  ASSERT_TRUE(BuildPairScript(p, {2, 1}, p.control_points, script));
  EXPECT_EQ(script,
            "p w2000 h1000 f2 v360 u20 n\"JPEG g0 q100\"\n"
            "i w800 h600 f0 y5.000000 p-1.000000 r2.000000 v1.000000 a0.000000  b-0.010000 "
            "c0.000000 d0.000000 e0.000000\n"
            "i w1000 h750 f0 y0 p0 r0 v=0 a=0  b=0 c=0 d=0 e=0\n"
            "c n0 N1 x10.000000 y20.000000 X30.000000 Y40.000000 t0\n"
            "v y1 p1 r1 \n");
}

TEST(BadMatchScripts, ScriptFormatPerLensType) {
  OptimizerParams p = ThreeImages();
  for (int32_t type : {0, 1, 2}) {
    p.image_type = type;
    std::string script, block;
    ASSERT_TRUE(BuildOrientationScript(p, script, block));
    // The panorama line also contains " f2 ", so the search text for types 0 and 1 includes the
    // following y5 to make sure that it hits an image line.
    EXPECT_NE(script.find(type == 2 ? " f3 " : " f2 y5"), std::string::npos) << script;
  }
  p.image_type = 4;
  std::string script, block;
  EXPECT_EQ(Captured([&] { EXPECT_FALSE(BuildOrientationScript(p, script, block)); }),
            "no valid img type\n");
}

struct RefusalCase {
  const char* name;
  int32_t anchor;
  int32_t image_type;
  const char* message;
};

// The anchor must lie in 0 to image_count - 1. With three images, 3 is the first value too high
// and -1 the first too low.
const RefusalCase kRefusals[] = {
    {"AnchorEqualToCount", 3, 3, "no valid ref img was provided!\n"},
    {"NegativeAnchor", -1, 3, "no valid ref img was provided!\n"},
    {"InvalidLensType", 0, 7, "no valid img type\n"},
};

class BadMatchStageRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A refused stage must leave earlier results alone. The result angles and script_format get marker
// values beforehand, and r starts as true so that the false return is visible.
TEST_P(BadMatchStageRefusal, ChangesNothing) {
  OptimizerParams p = ThreeImages();
  p.anchor_image = GetParam().anchor;
  p.image_type = GetParam().image_type;
  p.res_yaw = {1, 2, 3};
  p.script_format = 9;
  bool r = true;
  EXPECT_EQ(Captured([&] { r = p.RunBadMatchStage(); }), GetParam().message);
  EXPECT_FALSE(r);
  EXPECT_EQ(p.res_yaw, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(p.script_format, 9);
}

INSTANTIATE_TEST_SUITE_P(All, BadMatchStageRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

// Pair solutions of three images at yaws 0, 40, 80, plus a pair that claims 150 for (0, 2).
struct ChainFixture {
  // The three lists run in parallel: entry i of solutions and angles belongs to pair i of good.
  std::vector<ImagePair> good = {{0, 1}, {1, 2}, {0, 2}};
  std::vector<PairSolution> solutions;
  std::vector<float> angles;
  ChainFixture() {
    PairSolution a, b, c;
    // Slot 3 holds the yaw of the pair's second image relative to its first, in degrees, whereas
    // the angles list holds the angle between the optical axes in radians.
    a.angles[3] = 40;
    b.angles[3] = 40;
    c.angles[3] = 150;
    solutions = {a, b, c};
    angles = {AxisAngle(0, 0, 40, 0), AxisAngle(0, 0, 40, 0), AxisAngle(0, 0, 150, 0)};
  }
};

// Starting from pair 0 puts image 0 at yaw 0 and image 1 at 40. Pair (1, 2) then places image 2 at
// 40 + 40 = 80, which leaves (0, 2) with its claim of 150 as the contradiction.
TEST(PropagatePairRotations, ChainsAndFindsTheContradiction) {
  ChainFixture f;
  std::vector<ImagePair> bad;
  const std::vector<ChainedAngles> placed =
      PropagatePairRotations(3, 0, f.good, f.solutions, f.angles, bad);
  ASSERT_EQ(placed.size(), 3u);
  for (const ChainedAngles& c : placed) EXPECT_TRUE(c.placed);
  EXPECT_NEAR(placed[1].yaw, 40.0, 1e-9);
  EXPECT_NEAR(placed[2].yaw, 80.0, 1e-9);  // through (1, 2)
  EXPECT_EQ(bad, (std::vector<ImagePair>{{0, 2}}));
}

// The first image of the start pair defines yaw 0. Pair (0, 1) has to be followed backwards here,
// from image 1 to image 0, so its 40 degrees are applied as -40.
TEST(PropagatePairRotations, StartPairSetsTheFrame) {
  ChainFixture f;
  std::vector<ImagePair> bad;
  const std::vector<ChainedAngles> placed =
      PropagatePairRotations(3, 1, f.good, f.solutions, f.angles, bad);
  EXPECT_NEAR(placed[1].yaw, 0.0, 1e-9);
  EXPECT_NEAR(placed[2].yaw, 40.0, 1e-9);
  EXPECT_NEAR(placed[0].yaw, -40.0, 1e-9);
  EXPECT_EQ(bad, (std::vector<ImagePair>{{0, 2}}));
}

// The two pairs share no image, so no chain reaches all four. The result is all or nothing: even
// images 0 and 1 of the start pair must stay unplaced.
TEST(PropagatePairRotations, DisconnectedPairsPlaceNothing) {
  PairSolution s;
  s.angles[3] = 30;
  // A leftover entry shows that the output list is cleared and not appended to.
  std::vector<ImagePair> bad = {{9, 9}};
  const std::vector<ChainedAngles> placed =
      PropagatePairRotations(4, 0, {{0, 1}, {2, 3}}, {s, s}, {0.5f, 0.5f}, bad);
  EXPECT_TRUE(bad.empty());
  for (const ChainedAngles& c : placed) EXPECT_FALSE(c.placed);
}

// Each of the three starts yields one contradiction. From start 2, image 2 sits at 150 and image 1
// at 40, so (1, 2) sees 110 instead of its 40 and is the one reported. On this tie the lowest
// start index wins, hence 0.
TEST(FindLeastBadPair, FirstStartWithTheFewestContradictions) {
  ChainFixture f;
  int32_t index = -5;
  const std::string log = Captured([&] {
    EXPECT_TRUE(FindLeastBadPair(3, f.good, f.solutions, f.angles, index));
  });
  EXPECT_EQ(index, 0);
  EXPECT_NE(log.find("\t bad_match (0,2) \n "), std::string::npos) << log;
  EXPECT_NE(log.find("\t bad_match (1,2) \n "), std::string::npos) << log;  // from start 2
  EXPECT_NE(log.find("*least_bad_match_ref_pair[0](0,1)*\n"), std::string::npos) << log;
}

// With (0, 2) changed to 80 the chain 40 + 40 agrees with it. The false return then means that
// there is nothing to blame, and the index must be overwritten with -1.
TEST(FindLeastBadPair, NoContradictionAnywhere) {
  ChainFixture f;
  f.solutions[2].angles[3] = 80;
  f.angles[2] = AxisAngle(0, 0, 80, 0);
  int32_t index = 3;
  const std::string log = Captured([&] {
    EXPECT_FALSE(FindLeastBadPair(3, f.good, f.solutions, f.angles, index));
  });
  EXPECT_EQ(index, -1);
  EXPECT_EQ(log, "");
}

TEST(FindLeastBadPair, TooManyContradictionsDoNotQualify) {
  ChainFixture f;
  int32_t index = 3;
  // With an image count of 1 no start lists fewer contradictions than images.
  Captured([&] { EXPECT_FALSE(FindLeastBadPair(1, f.good, f.solutions, f.angles, index)); });
  EXPECT_EQ(index, -1);
}

// Arguments are yaw and pitch of one axis, then of the other, in degrees; the result is in
// radians, so 30 degrees of pitch give 0.5235988.
TEST(AxisAngleTest, BetweenOpticalAxes) {
  EXPECT_NEAR(AxisAngle(0, 0, 90, 0), 1.5707963f, 1e-6f);
  EXPECT_NEAR(AxisAngle(10, 0, 10, 30), 0.5235988f, 1e-6f);
  // Equal directions must give exactly 0. An arc cosine taken of a dot product rounded to just
  // above 1 would give NaN instead.
  EXPECT_EQ(AxisAngle(33, 12, 33, 12), 0.0f);
}

// The direction in which the matches of images 0 and 1 lie decides the value. Points at the right
// edge of one photo and the left edge of the other mean side by side, 90; points at the top of one
// and the bottom of the other mean stacked, 180.
TEST(MaxVerticalProjection, HorizontalAndVerticalNeighbours) {
  OptimizerParams p = ThreeImages();
  p.control_points[0].x1 = 900;
  p.control_points[0].y1 = 375;
  p.control_points[0].x2 = 100;
  p.control_points[0].y2 = 375;
  EXPECT_FLOAT_EQ(MaxVerticalProjectionAngle(p), 90.0f);
  p.control_points[0].x1 = 500;
  p.control_points[0].y1 = 50;
  p.control_points[0].x2 = 500;
  p.control_points[0].y2 = 700;
  EXPECT_FLOAT_EQ(MaxVerticalProjectionAngle(p), 180.0f);
  p.control_points.clear();  // no pair (0, 1): all means 0
  EXPECT_FLOAT_EQ(MaxVerticalProjectionAngle(p), 90.0f);
}

// A strip of four photos; optionally 30 wrong points between photos 0 and 3, consistent with
// photo 3 sitting 45 degrees from photo 0 (it is 120 degrees away).
Rig StripWithPlantedPair(bool planted) {
  Rig rig = MakeRing(3, 4, 60, 1000, 750, 30, false, 120.0);
  if (planted) {
    // The wrong points are generated from a copy with photo 3 moved, and just those points are
    // taken over. The cameras of the returned rig keep their true angles.
    Rig fake = rig;
    fake.points.clear();
    // At 45 degrees two photos of 60 degrees overlap by 15, so matches between them can exist; at
    // 120 degrees they would have none.
    fake.cams[3].yaw = 45.0;
    VQ::Test::AddPairPoints(fake, 0, 3, 30, 7u);
    rig.points.insert(rig.points.end(), fake.points.begin(), fake.points.end());
  }
  return rig;
}

TEST(BadMatchStage, SolvesACleanSet) {
  const Rig rig = StripWithPlantedPair(false);
  OptimizerParams p = RigParams(rig);
  // Starts 2 degrees below the true 60, so the hfov check below can pass only if the lens is
  // really optimized.
  p.start_hfov.assign(4, 58.0f);
  bool ok = false;
  const std::string log = Captured([&] { ok = p.RunBadMatchStage(); });
  EXPECT_TRUE(ok) << log;
  EXPECT_NE(log.find("\t[execute local optimization, optimize (y,p,r)...]\n"), std::string::npos);
  EXPECT_NE(log.find("\t[execute global optimization,optimizer[a,b,c,d,e]...]\n"), std::string::npos);
  EXPECT_EQ(log.find("bad global strategy"), std::string::npos);  // check count 0
  EXPECT_EQ(p.script_format, 0);
  ASSERT_EQ(p.res_yaw.size(), 4u);
  ASSERT_EQ(p.res_tilt_scale.size(), 4u);
  EXPECT_EQ(p.res_tilt_scale[2], 1.0f);
  EXPECT_EQ(p.tilt_enabled, 0);
  EXPECT_NEAR(p.res_hfov[0], 60.0f, 0.05f);  // the lens pass corrected the start hfov
  EXPECT_LT(p.all_mean_error, 0.05f) << log;   // noiseless points, float result set
  EXPECT_NEAR(p.max_vertical_angle, 90.0f, 10.0f);
  EXPECT_EQ(p.cp_errors.size(), p.control_points.size());
}

// One check is allowed, so the error of the global solve is measured and logged, but it is small
// enough that the pairs are not examined one by one.
TEST(BadMatchStage, CleanSetWithCheckEnabledExaminesNoPair) {
  OptimizerParams p = RigParams(StripWithPlantedPair(false));
  p.bad_match_check = 1;
  const std::string log = Captured([&] { p.RunBadMatchStage(); });
  EXPECT_NE(log.find("\t*[local optimization error(global strategy)]mean:"), std::string::npos);
  EXPECT_EQ(log.find("bad global strategy"), std::string::npos) << log;
  EXPECT_TRUE(p.bad_match_pairs.empty());
}

// Follows the whole removal path: the global error is too large, the local strategy names (0, 3),
// its points are erased, and the solve then succeeds on the rest.
TEST(BadMatchStage, PlantedWrongPairIsRemoved) {
  OptimizerParams p = RigParams(StripWithPlantedPair(true));
  // The 30 must match the number of points that StripWithPlantedPair adds.
  const size_t good_points = p.control_points.size() - 30;
  p.bad_match_check = 1;
  bool ok = false;
  const std::string log = Captured([&] { ok = p.RunBadMatchStage(); });
  EXPECT_NE(log.find("\t*[bad global strategy error,try to use local strategy]\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\t **final bad_match[0,3]**\n "), std::string::npos) << log;
  EXPECT_EQ(p.bad_match_pairs, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}}));
  EXPECT_EQ(p.control_points.size(), good_points);
  for (const ImageMatch& m : p.control_points) EXPECT_FALSE(m.image1 == 0 && m.image2 == 3);
  EXPECT_TRUE(ok) << log;
  EXPECT_LT(p.all_mean_error, 0.05f) << log;  // the remaining points fit again
}

TEST(BadMatchStage, ConfirmedGoodPairIsKept) {
  OptimizerParams p = RigParams(StripWithPlantedPair(true));
  const size_t all_points = p.control_points.size();
  p.bad_match_check = 1;
  // Given in the reverse order of the reported [0,3], so a confirmation has to count whichever
  // image is named first.
  p.good_match_pairs = {{3, 0}};
  const std::string log = Captured([&] { p.RunBadMatchStage(); });
  EXPECT_NE(log.find("skip bad_match[0,3](confirmed good match)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\t*[local optimization error(local strategy)]mean:"), std::string::npos);
  EXPECT_TRUE(p.bad_match_pairs.empty());
  EXPECT_EQ(p.control_points.size(), all_points);
}

// Angles supplied for every camera stand in for the local optimization, which must not appear in
// the log; the later passes still have to reach the same accuracy.
TEST(BadMatchStage, RobustStartAnglesReplaceTheOrientationSolve) {
  const Rig rig = StripWithPlantedPair(false);
  OptimizerParams p = RigParams(rig);
  for (const VQ::Test::RigCamera& c : rig.cams) {
    p.robust_yaw.push_back(static_cast<float>(c.yaw));
    p.robust_pitch.push_back(static_cast<float>(c.pitch));
    p.robust_roll.push_back(static_cast<float>(c.roll));
  }
  bool ok = false;
  const std::string log = Captured([&] { ok = p.RunBadMatchStage(); });
  EXPECT_NE(log.find("\t[get optimize (y,p,r) from robust init values...]\n"), std::string::npos);
  EXPECT_EQ(log.find("execute local optimization"), std::string::npos);
  EXPECT_TRUE(ok);
  EXPECT_LT(p.all_mean_error, 0.05f) << log;
}

TEST(BadMatchStage, VerticalColumnOfThreeRejectsTheLevelling) {
  // Photos stacked upwards: the first pair's points run vertically (V = 180).
  Rig rig;
  rig.lens_type = 3;
  for (int k = 0; k < 3; ++k) {
    VQ::Test::RigCamera c;
    c.hfov = 70;
    // Pitches of -35, 0 and 35 with equal yaw give a purely vertical column.
    c.pitch = 35.0 * k - 35.0;
    c.b = -0.01;
    rig.cams.push_back(c);
  }
  VQ::Test::AddPairPoints(rig, 0, 1, 30, 3u);
  VQ::Test::AddPairPoints(rig, 1, 2, 30, 4u);
  OptimizerParams p = RigParams(rig);
  const std::string log = Captured([&] { p.RunBadMatchStage(); });
  EXPECT_NE(log.find("straightening result is not accepted"), std::string::npos) << log;
  EXPECT_NE(log.find("[centre first image]"), std::string::npos) << log;

  // The first pair is just as vertical here, but with two photos the levelling must not be
  // rejected, so the photo count matters as well as the direction.
  Rig two = rig;
  two.cams.pop_back();
  // The points of the removed camera have to go too, or they would refer to an image that no
  // longer exists.
  two.points.erase(std::remove_if(two.points.begin(), two.points.end(),
                                  [](const ImageMatch& m) { return m.image2 == 2; }),
                   two.points.end());
  OptimizerParams q = RigParams(two);
  const std::string log2 = Captured([&] { q.RunBadMatchStage(); });
  EXPECT_EQ(log2.find("not accepted"), std::string::npos) << log2;
}

}  // namespace
