/*
 * Checks the path from a solver's vector to residuals: packing marked variables into x, writing x
 * back into the image records, measuring a control point's distance in panorama pixels, and
 * filling the residual vector. Problems are built from short scripts, so an expected value can be
 * worked out from the script text. The record-based checks depend on order, because distances are
 * read from whatever angles and lens values the last evaluation wrote into the problem. The
 * closing parameterised test compares the incremental evaluation against a reference with a plain
 * full evaluation, on separate copies of one problem.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "optimizer/bad_match.h"
#include "optimizer/residual.h"
#include "optimizer/script_parser.h"
#include "tests/optimizer/synthetic_rig.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Uses EXPECT rather than ASSERT because a fatal gtest assertion returns without a value and so
// can't stand in a function that returns one. After a failed parse the test therefore goes on with
// whatever the parser left in p, and the script is printed with the failure.
OptProblem Parse(const std::string& script) {
  OptProblem p;
  EXPECT_EQ(ParseOptimizerScript(script, p), 0) << script;
  return p;
}

// The v line is deliberately shuffled. The entries wanted are y, r, v, a, e, TiS, TrZ of image 0,
// and the radial a goes in times 100: 0.01 becomes 1.
TEST(PackVariables, OrderAndScaling) {
  OptProblem p = Parse(
      "i w100 h100 f0 y1 p2 r3 v40 a0.01 b0.02 c0.03 d4 e5 TiX6 TiY7 TiZ8 TiS0.9 TrX1 TrY2 TrZ3\n"
      "v TrZ0 TiS0 y0 e0 a0 v0 r0\n");
  std::vector<double> x(7);
  ASSERT_EQ(PackVariables(x.data(), p), 0);
  // Slot order y p r v a b c d e TiX TiY TiZ TiS TrX TrY TrZ, whatever the v line's order.
  const std::vector<double> want = {1, 3, 40, 1, 5, 0.9, 3};
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(x[k], want[k], 1e-12) << k;
}

TEST(PackVariables, CountMismatchIsRefused) {
  OptProblem p = Parse("i w100 h100 v40\nv y0 p0\n");
  // Two slots are marked but the count now says three. The refusal has to come before the first
  // write, which the untouched -7 shows.
  p.variable_count = 3;
  std::vector<double> x(3, -7.0);
  EXPECT_EQ(PackVariables(x.data(), p), -1);
  EXPECT_EQ(x[0], -7.0);
}

// `entry` is in the solver's units, `stored` in the record's. Apart from the radial term, which is
// scaled by 100, the two differ only where unpacking normalises: angles come back within half a
// turn (725 - 2 * 360 = 5), a negative hfov or tilt scale changes sign, and a tilt scale of 0
// becomes 0.001.
struct UnpackCase {
  const char* name;
  const char* key;  // the one variable marked on image 0
  double entry;
  double stored;
};

const UnpackCase kUnpacks[] = {
    {"YawAbove180", "y0", 190, -170},   {"YawBelowMinus180", "y0", -190, 170},
    {"PitchFarOut", "p0", 725, 5},      {"NegativeHfov", "v0", -50, 50},
    {"RadialDividedBy100", "a0", 5, 0.05}, {"ZeroTiltScale", "TiS0", 0, 0.001},
    {"NegativeTiltScale", "TiS0", -2, 2}, {"ShiftUnchanged", "d0", -3.5, -3.5},
};

class Unpack : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(Unpack, StoresEntry) {
  const UnpackCase& c = GetParam();
  // Image 1 links v, a, d and TiS to image 0 and has no marked variable, so x holds one entry
  // whichever key is under test.
  OptProblem p = Parse(std::string("i w100 h100 v40\ni w100 h100 v=0 a=0 d=0 TiS=0\nv ") + c.key + "\n");
  const double x[1] = {c.entry};
  ASSERT_EQ(UnpackVariables(x, p), 0);
  // Packing again reads the stored value back through the same slot, so one check serves all keys
  // without a lookup from key to field.
  std::vector<double> back(1);
  ASSERT_EQ(PackVariables(back.data(), p), 0);
  // Packing multiplies a by 100, so the 0.05 stored for entry 5 comes back as 5 and is divided
  // again before the comparison.
  const bool radial = std::string(c.key) == "a0";
  EXPECT_NEAR(radial ? back[0] / 100.0 : back[0], c.stored, 1e-12);
  // Image 1 follows image 0 through its link.
  const std::string key(c.key);
  if (key == "v0") {
    EXPECT_DOUBLE_EQ(p.images[1].hfov, c.stored);
  } else if (key == "a0") {
    EXPECT_DOUBLE_EQ(p.images[1].a(), c.stored);
  } else if (key == "TiS0") {
    EXPECT_DOUBLE_EQ(p.images[1].tilt_scale, c.stored);
  }
  // The constant radial term is derived from a, b and c, so unpacking must refresh it whenever
  // they change: with a = 0.05 and b = c = 0 it is 0.95.
  EXPECT_DOUBLE_EQ(p.images[0].radial[0][0], 1.0 - (p.images[0].a() + p.images[0].b() + p.images[0].c()));
}

INSTANTIATE_TEST_SUITE_P(All, Unpack, ::testing::ValuesIn(kUnpacks),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(UnpackVariables, AverageFovAndMismatch) {
  OptProblem p = Parse("i w100 h100 v40\ni w100 h100 v60\nv v0 v1\n");
  const double x[2] = {50, 70};
  ASSERT_EQ(UnpackVariables(x, p), 0);
  EXPECT_DOUBLE_EQ(p.fov.avg_fov_from_sap, 60.0);
  // Both hfov slots stay marked while the count drops to one, so the second slot has no entry in
  // y. Image 1 must keep the 70 of the first call.
  p.variable_count = 1;  // the solver's vector holds one entry only
  const double y[1] = {10};
  EXPECT_EQ(UnpackVariables(y, p), -1);
  EXPECT_DOUBLE_EQ(p.images[0].hfov, 10.0);  // written all the same, never past the vector
  EXPECT_DOUBLE_EQ(p.images[1].hfov, 70.0);
}

// Two fisheye images facing `yaw0` and `yaw1`; one control point between their centres.
std::string PairScript(double yaw0, double yaw1, const std::string& extra_points = "") {
  char buf[512];
  // A 1001 x 801 image has its centre at pixel (500, 400), so the point lies on both optical axes
  // and its direction is simply each image's yaw and pitch. The panorama has 3600 pixels for 360
  // degrees, so one degree is 10 pixels. `extra_points` follows as whole script lines, which may
  // be further points or a v line.
  std::snprintf(buf, sizeof buf,
                "p w3600 h1800 f2 v360\ni w1001 h801 f3 v150 y%f\ni w1001 h801 f3 v150 y%f\n"
                "c n0 N1 x500 y400 X500 Y400\n",
                yaw0, yaw1);
  return buf + extra_points;
}

TEST(SphereDistance, SamePositionIsZero) {
  const OptProblem p = Parse(PairScript(30, 30));
  const SphereDistance d = ControlPointSphereDistance(p, 0);
  EXPECT_NEAR(d.distance, 0.0, 1e-9);
  EXPECT_NEAR(d.component[0], 0.0, 1e-9);
  EXPECT_NEAR(d.component[1], 0.0, 1e-9);
}

TEST(SphereDistance, LongitudeIsMeasuredAcrossTheSeam) {
  const OptProblem p = Parse(PairScript(179, -179));
  const SphereDistance d = ControlPointSphereDistance(p, 0);
  // 179 - (-179) is -2 degrees across the seam: 20 pixels of 3600, not 3580.
  EXPECT_NEAR(d.component[0], -20.0, 1e-6);  // rounding of the degree round trip
  EXPECT_NEAR(d.component[1], 0.0, 1e-9);
  EXPECT_NEAR(d.distance, 20.0, 1e-6);
}

TEST(SphereDistance, OppositePointsAreHalfATurnApart) {
  const OptProblem p = Parse(PairScript(0, 180));
  EXPECT_NEAR(ControlPointSphereDistance(p, 0).distance, 1800.0, 1e-6);  // asin branch
}

TEST(SphereDistance, LatitudeComponentFollowsRows) {
  const OptProblem p =
      Parse("p w3600 h1800\ni w1001 h801 f3 v150\ni w1001 h801 f3 v150 p10\nc n0 N1 x500 y400 X500 Y400\n");
  const SphereDistance d = ControlPointSphereDistance(p, 0);
  // Only the size is checked, so the sign convention of the latitude component is not pinned here.
  EXPECT_NEAR(std::fabs(d.component[1]), 100.0, 1e-6);  // 10 degrees of latitude
  EXPECT_NEAR(d.distance, 100.0, 1e-6);
}

TEST(FcnPano, StrategiesFillTheirEntries) {
  OptProblem p = Parse(PairScript(0, 3, "c n0 N1 x500 y400 X500 Y300\nv y1\n"));
  const double x[1] = {3};
  std::vector<double> f1(4, -1.0), f2(5, -1.0);
  // With two points and strategy 1, entries 0 and 1 are distances and the rest of m is padding.
  // The evaluation also writes yaw 3 into image 1, so the distances measured afterwards use the
  // same records.
  fcnPano(4, 1, x, f1.data(), p, 1, 1);
  const SphereDistance d0 = ControlPointSphereDistance(p, 0);
  const SphereDistance d1 = ControlPointSphereDistance(p, 1);
  EXPECT_DOUBLE_EQ(f1[0], d0.distance);
  EXPECT_DOUBLE_EQ(f1[1], d1.distance);
  const double rms1 = std::sqrt((f1[0] * f1[0] + f1[1] * f1[1]) / 2);
  EXPECT_DOUBLE_EQ(f1[2], rms1);
  EXPECT_DOUBLE_EQ(f1[3], rms1);

  // Strategy 2 gives two components per point, so four entries are real and the fifth is padding:
  // the root mean square over the four components, not over the two points.
  fcnPano(5, 1, x, f2.data(), p, 2, 1);
  EXPECT_DOUBLE_EQ(f2[0], d0.component[0]);
  EXPECT_DOUBLE_EQ(f2[1], d0.component[1]);
  EXPECT_DOUBLE_EQ(f2[2], d1.component[0]);
  EXPECT_DOUBLE_EQ(f2[3], d1.component[1]);
  const double s = f2[0] * f2[0] + f2[1] * f2[1] + f2[2] * f2[2] + f2[3] * f2[3];
  EXPECT_DOUBLE_EQ(f2[4], std::sqrt(s / 4));
}

TEST(FcnPano, ControlPointOfOtherTypeContributesZero) {
  OptProblem p = Parse(PairScript(0, 20, "v y1\n"));
  // The point keeps its entry, so the places of the others don't shift, and the padding is then
  // the rms of a single zero.
  p.control_points[0].type = 1;
  const double x[1] = {20};
  std::vector<double> f(2, 5.0);
  fcnPano(2, 1, x, f.data(), p, 1, 1);
  EXPECT_EQ(f[0], 0.0);
  EXPECT_EQ(f[1], 0.0);
}

// The rms of no points would be 0 / 0, a NaN that would spread through the solver's norms, so the
// padding has to be a plain 0.
TEST(FcnPano, WithoutControlPointsThePaddingIsZero) {
  OptProblem p = Parse("p w3600 h1800\ni w100 h100 v50\nv y0 p0\n");
  const double x[2] = {1, 2};
  std::vector<double> f(2, 7.0);
  fcnPano(2, 2, x, f.data(), p, 1, 1);
  EXPECT_EQ(f[0], 0.0);
  EXPECT_EQ(f[1], 0.0);
}

TEST(FcnPano, FieldOfViewPenaltyScalesWhileTheAverageShrinks) {
  OptProblem p = Parse(PairScript(0, 20, "v v0 v1\n"));
  std::vector<double> f(1);
  const double start[2] = {100, 100};
  // The start call only asks for the average hfov to be captured. The evaluation after it takes
  // 100 as the initial average, so the two calls must come in this order.
  fcnPano(1, 2, start, f.data(), p, kFcnStart, kFcnStart);
  fcnPano(1, 2, start, f.data(), p, 1, 1);
  EXPECT_DOUBLE_EQ(p.fov.initial_avg_fov, 100.0);

  const double narrower[2] = {90, 90};
  fcnPano(1, 2, narrower, f.data(), p, 1, 1);
  const double plain = ControlPointSphereDistance(p, 0).distance;
  // The average fell from 100 to 90, so the residual grows by 100 / 90, about 1.11. `plain` is
  // measured after the evaluation because the distance itself depends on the new hfov.
  EXPECT_NEAR(f[0], plain * 100.0 / 90.0, 1e-9 * plain);

  // The average is now 115, above the initial 100, so no factor applies. The penalty works against
  // shrinking only.
  const double wider[2] = {110, 120};
  fcnPano(1, 2, wider, f.data(), p, 1, 1);
  EXPECT_DOUBLE_EQ(f[0], ControlPointSphereDistance(p, 0).distance);
}

TEST(FcnPano, NonEvaluationFlagsTouchNothing) {
  OptProblem p = Parse(PairScript(0, 20, "v y1\n"));
  // 77 differs from the script's yaw of 20, so an unwanted unpacking would show in the record.
  const double x[1] = {77};
  std::vector<double> f(1, 3.0);
  for (int iflag : {kFcnEnd, kFcnProgress}) {
    EXPECT_EQ(fcnPano(1, 1, x, f.data(), p, 1, iflag), 0);
    EXPECT_EQ(f[0], 3.0);
    EXPECT_DOUBLE_EQ(p.images[1].yaw, 20.0);
  }
  EXPECT_EQ(fcnPano(1, 1, x, f.data(), p, 1, kFcnStart), 0);
  EXPECT_TRUE(p.fov.need_initial_avg_fov);
  EXPECT_DOUBLE_EQ(p.images[1].yaw, 20.0);
}

// A Jacobian column evaluated against the reference takes the unmoved points' residuals and
// the unmoved ends of the moved points from it, and maps a moved end again from the rotation
// or the yaw step when nothing before them changed; the residuals and the records must be
// fcnPano's, bit for bit, whichever values the trial moves. Unknowns: v0 and b0, which every
// other image shares, then y p r of images 1..4.
struct TrialMove {
  const char* name;
  int index[2];  // entries of x moved (-1: none)
  double by[2];
};

// Entry 0 is v0, 1 is b0, and image k (1 to 4) has y, p, r from entry 3k - 1 on. So 2 is the yaw
// of image 1, 5 the yaw of image 2, and 12 the pitch of image 4.
const TrialMove kTrialMoves[] = {
    {"nothing", {-1, -1}, {0, 0}},
    {"one image's yaw", {2, -1}, {0.01, 0}},
    {"one image's pitch and roll", {3, 4}, {-0.02, 0.03}},
    {"two images", {5, 12}, {0.01, -0.02}},
    {"shared hfov narrower, penalty on", {0, -1}, {-0.5, 0}},
    {"shared hfov wider", {0, -1}, {0.5, 0}},
    {"shared lens", {1, -1}, {0.1, 0}},
};

class ReferenceTrial : public ::testing::TestWithParam<TrialMove> {};

TEST_P(ReferenceTrial, EvaluationIsFcnPanosBitForBit) {
  const VQ::Test::Rig rig = VQ::Test::MakeRing(3, 5, 80, 1200, 900, 12, true, 360.0);
  std::string script, block;
  ASSERT_TRUE(BuildOrientationScript(VQ::Test::RigParams(rig), script, block));
  OptProblem base = Parse(script);
  base.variables[0].slot[OptVariables::kV] = 1;
  base.variables[0].slot[OptVariables::kB] = 1;
  for (size_t k = 1; k < base.variables.size(); ++k) {
    base.variables[k].slot[OptVariables::kV] = 0 + 2;
    base.variables[k].slot[OptVariables::kB] = 0 + 2;
  }
  base.variable_count = CountMarkedSlots(base);
  // Two shared lens values plus y, p, r of four images: 2 + 4 * 3 = 14. The indices in kTrialMoves
  // rely on this layout.
  ASSERT_EQ(base.variable_count, 14);
  base.control_points[3].type = 1;  // a point of another kind evaluates to 0

  const TrialMove& move = GetParam();
  for (int strategy : {1, 2}) {
    OptProblem p = base;
    const int n = p.variable_count, m = strategy * p.control_point_count();
    std::vector<double> x(static_cast<size_t>(n)), f(static_cast<size_t>(m));
    ASSERT_EQ(PackVariables(x.data(), p), 0);
    fcnPano(m, n, x.data(), f.data(), p, strategy, kFcnStart);
    fcnPano(m, n, x.data(), f.data(), p, strategy, 1);  // captures the starting average hfov

    // The reference is taken from p as the evaluation at x left it, so records, residuals and
    // initial average all belong to the same x.
    ReferenceResiduals reference;
    reference.Set(m, x.data(), p, strategy);
    std::vector<double> trial_x = x;
    for (int k = 0; k < 2; ++k)
      if (move.index[k] >= 0) trial_x[static_cast<size_t>(move.index[k])] += move.by[k];

    // Each evaluation gets its own copy of the records at x, so neither can pass by reading what
    // the other wrote.
    OptProblem evaluated = p, plain = p;
    ReferenceResiduals::Trial scratch;
    // The fill values differ, so an entry that both evaluations fail to write still shows up as a
    // difference.
    std::vector<double> fe(static_cast<size_t>(m), -1.0), fp(static_cast<size_t>(m), -2.0);
    EXPECT_EQ(reference.Evaluate(trial_x.data(), fe.data(), evaluated, scratch), 0);
    fcnPano(m, n, trial_x.data(), fp.data(), plain, strategy, 2);
    EXPECT_EQ(fe, fp) << "strategy " << strategy;
    // Guards the test itself: a move has to change some residual, otherwise the comparison above
    // would hold for an evaluation that only copied the reference.
    EXPECT_EQ(fe == f, move.index[0] < 0) << "strategy " << strategy;
    // The records must agree as well as the residuals, since later distances and linked values are
    // read from them.
    for (size_t k = 0; k < plain.images.size(); ++k) {
      EXPECT_EQ(evaluated.images[k].yaw, plain.images[k].yaw) << k;
      EXPECT_EQ(evaluated.images[k].hfov, plain.images[k].hfov) << k;
      EXPECT_EQ(evaluated.images[k].b(), plain.images[k].b()) << k;
    }
    EXPECT_EQ(evaluated.fov.avg_fov_from_sap, plain.fov.avg_fov_from_sap);
  }
}

INSTANTIATE_TEST_SUITE_P(All, ReferenceTrial, ::testing::ValuesIn(kTrialMoves),
                         [](const ::testing::TestParamInfo<TrialMove>& info) {
                           std::string name;
                           // gtest allows only letters, digits and underscores in a test name, so
                           // "two images" becomes "two_images". The cast is needed because isalnum
                           // is undefined for negative char values.
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
