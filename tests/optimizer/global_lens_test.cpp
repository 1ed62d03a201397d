/*
 * Checks the optimiser's shared-lens passes at three levels: the exact script text a pass builds,
 * the verdict on a solved lens, and complete solves on synthetic rings of photos. Script cases
 * start from one fixture whose angles come out of a parsed three-image script, so the text can be
 * compared character for character. Solve cases orient a ring first, from a field of view that is
 * 3 degrees off, and hand that result to the passes. Log text is part of what is compared, so each
 * stdout capture has to be closed before the next one opens.
 */
#include <gtest/gtest.h>

#include <string>

#include "optimizer/bad_match.h"
#include "optimizer/global_lens.h"
#include "optimizer/lmdif.h"
#include "optimizer/script_parser.h"
#include "tests/optimizer/synthetic_rig.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

// Three images with the anchor's start lens; the oriented problem holds distinct angles.
struct LensFixture {
  OptimizerParams params;
  OptProblem oriented;
  // Control-point text handed to the builder ready-made; the expected script carries it unchanged
  // between the image lines and the v line.
  std::string block = "c n0 N1 x10.000000 y20.000000 X30.000000 Y40.000000 t0\n";

  LensFixture() {
    params.image_count = 3;
    params.image_type = 3;
    params.script_format = 0;
    params.anchor_image = 0;
    params.pano_width = 2000;
    params.pano_height = 1000;
    params.image_widths = {1000, 1000, 1000};
    params.image_heights = {750, 750, 750};
    params.start_hfov = {60, 60, 60};
    params.start_a = {0, 0, 0};
    // The float nearest -0.01 is not exact, but with six decimals it prints as the -0.010000 that
    // kHead expects.
    params.start_b = {-0.01f, -0.01f, -0.01f};
    params.start_c = {0, 0, 0};
    params.start_d = {0, 0, 0};
    params.start_e = {0, 0, 0};
    // A fatal ASSERT cannot be used in a constructor, so a parse failure is only recorded here and
    // the test carries on.
    EXPECT_EQ(ParseOptimizerScript("i w1000 h750 y10 p1 r0.5\ni w1000 h750 y20 p2 r1\n"
                                   "i w1000 h750 y30 p3 r1.5\n",
                                   oriented),
              0);
  }
};

// The anchor's image line: its angles come from the oriented script, its lens from the start
// values in params. The two spaces before b belong to the expected text.
const char kHead[] =
    "p w2000 h1000 f2 v360 u20 n\"JPEG g0 q100\"\n"
    "i w1000 h750 f0 y10.000000 p1.000000 r0.500000 v60.000000 a0.000000  b-0.010000 c0.000000 "
    "d0.000000 e0.000000\n";

struct PassCase {
  const char* name;
  GlobalLensPass pass;
  // Lens variables of image 0 that the pass leaves free, in the order of the v line. The trailing
  // space is part of the text.
  const char* free_keys;
};

// Each pass frees fewer lens values than the one before; field of view and b are free in all
// three.
const PassCase kPasses[] = {{"All", GlobalLensPass::kAll, "v0 a0 b0 c0 d0 e0 "},
                            {"BDE", GlobalLensPass::kBDE, "v0 b0 d0 e0 "},
                            {"B", GlobalLensPass::kB, "v0 b0 "}};

class GlobalLensScript : public ::testing::TestWithParam<PassCase> {};

// The start fields of view are equal here, so images 1 and 2 point every lens value at image 0
// ("v=0") and only that image's lens keys are freed. The v line has no y0, p0 or r0: the anchor's
// angles stay fixed and hold the set in place.
TEST_P(GlobalLensScript, SharedLensIsLinked) {
  LensFixture f;
  const std::string got = BuildGlobalLensScript(GetParam().pass, f.oriented, f.params, f.block);
  const std::string want = std::string(kHead) +
                           "i w1000 h750 f0 y20.000000 p2.000000 r1.000000 v=0 a=0 b=0 c=0 d=0 e=0 \n"
                           "i w1000 h750 f0 y30.000000 p3.000000 r1.500000 v=0 a=0 b=0 c=0 d=0 e=0 \n" +
                           f.block + "v y1 p1 r1 y2 p2 r2 " + GetParam().free_keys + "\n";
  EXPECT_EQ(got, want);
  // Equal text alone would not show that the parser accepts the script.
  OptProblem p;
  EXPECT_EQ(ParseOptimizerScript(got, p), 0);
}

TEST_P(GlobalLensScript, OwnHfovIsWrittenAndFreed) {
  LensFixture f;
  // One start value that differs from the anchor's is enough to give image 1 its own number and
  // its own v1, while its distortion stays linked to image 0. 60.5 is exact as a float.
  f.params.start_hfov[1] = 60.5f;
  const std::string got = BuildGlobalLensScript(GetParam().pass, f.oriented, f.params, f.block);
  EXPECT_NE(got.find("i w1000 h750 f0 y20.000000 p2.000000 r1.000000 v60.500000 a=0 b=0 c=0 d=0 e=0 \n"),
            std::string::npos)
      << got;
  // The search text stops after v1 because the keys that follow depend on the pass.
  EXPECT_NE(got.find("v y1 p1 r1 y2 p2 r2 v0 v1 "), std::string::npos) << got;
}

INSTANTIATE_TEST_SUITE_P(All, GlobalLensScript, ::testing::ValuesIn(kPasses),
                         [](const auto& i) { return std::string(i.param.name); });

struct CheckCase {
  const char* name;
  int32_t projection;
  double a, b, c, d, e;
  bool ok;
  const char* message;  // a line that must appear, "" for none
};

// Shifts are judged against the image size: d of 100 is a tenth of 1000 and fails, 99.99 passes,
// and e fails at 75 of 750. For the circular code 2, T is the radius where the lens curve stops
// rising. With b = -0.5 the curve is 1.5r - 0.5r^3, whose slope 1.5 - 1.5r^2 reaches zero at r =
// 1, and that passes. With b = -0.8 the slope 1.8 - 2.4r^2 reaches zero near r = 0.87, inside the
// image, and that fails.
const CheckCase kChecks[] = {
    {"NoDistortion", 0, 0, 0, 0, 0, 0, true, "\tdistortion coef T =1000.000000\n"},
    {"FullFrameLargeA", 3, 0.6, 0, 0, 0, 0, false, "\t[opt error reason] distortion coef abnormal\n"},
    {"NormalLargeB", 0, 0, -0.51, 0, 0, 0, false, "distortion coef abnormal\n"},
    {"NormalCAtBound", 0, 0, 0, 0.1, 0, 0, true, ""},
    {"NormalCAboveBound", 0, 0, 0, 0.1001, 0, 0, false, "distortion coef abnormal\n"},
    {"CircularLargeA", 2, 0.6, 0, 0, 0, 0, true, ""},
    {"CircularFoldAt1", 2, 0, -0.5, 0, 0, 0, true, "\tdistortion coef T =1.000000\n"},
    {"CircularFoldInside", 2, 0, -0.8, 0, 0, 0, false,
     "\t[opt error reason] distortion coef abnormal!\n"},
    {"CircularBeyondBound", 2, 1.6, 0, 0, 0, 0, false, "distortion coef abnormal\n"},
    {"OtherCodeUnbounded", 7, 5, 0, 0, 0, 0, true, ""},
    {"HorizontalShiftAtTenth", 0, 0, 0, 0, 100, 0, false, "\t[opt error reason] horiz shift abnormal!\n"},
    {"NegativeHorizontalShift", 0, 0, 0, 0, -100, 0, false, "horiz shift abnormal!\n"},
    {"HorizontalShiftBelow", 0, 0, 0, 0, 99.99, 0, true, ""},
    {"VerticalShiftAtTenth", 0, 0, 0, 0, 0, 75, false, "\t[opt error reason] vert shift abnormal!\n"},
};

class LensCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(LensCheck, Judges) {
  const CheckCase& c = GetParam();
  OptProblem p;
  char line[256];
  // %f keeps six decimals, so a table value with more would be rounded before the check sees it;
  // 0.1001 arrives as 0.100100.
  std::snprintf(line, sizeof line, "i w1000 h750 f%d v60 a%f b%f c%f d%f e%f\n", c.projection, c.a,
                c.b, c.c, c.d, c.e);
  ASSERT_EQ(ParseOptimizerScript(line, p), 0);
  ::testing::internal::CaptureStdout();
  const bool ok = CheckGlobalLensResult(p);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ok, c.ok) << log;
  if (*c.message) {
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
  }
  // Position 0, not merely found: the log has to open with the parameters for passing and failing
  // lenses alike.
  EXPECT_EQ(log.find("\t test params [a,b,c,d,e]("), 0u) << log;
}

INSTANTIATE_TEST_SUITE_P(All, LensCheck, ::testing::ValuesIn(kChecks),
                         [](const auto& i) { return std::string(i.param.name); });

// Both shifts are over a tenth, 120 against 100 and 80 against 75, so the check must go on to the
// second after the first has failed.
TEST(LensCheck, EveryFailedShiftIsLogged) {
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript("i w1000 h750 f0 v60 d-120 e80\n", p), 0);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(CheckGlobalLensResult(p));
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("horiz shift abnormal!"), std::string::npos);
  EXPECT_NE(log.find("vert shift abnormal!"), std::string::npos);
}

TEST(GlobalLensPass, RecoversTheFieldOfViewOfASyntheticSet) {
  VQ::Test::Rig rig = VQ::Test::MakeRing(3, 4, 60, 1000, 750, 30, false, 120.0);
  OptimizerParams params = VQ::Test::RigParams(rig);
  params.start_hfov.assign(4, 57.0f);  // the lens estimate was 3 degrees off
  params.script_format = 0;
  std::string script, block;
  ASSERT_TRUE(BuildOrientationScript(params, script, block));
  OptProblem oriented;
  ASSERT_EQ(ParseOptimizerScript(script, oriented), 0);
  ::testing::internal::CaptureStdout();
  // Solves the angles in place; the lens pass below starts from them and reuses the control-point
  // block of the orientation script.
  RunOptimizer(oriented);
  OptProblem solved;
  const bool ok = SolveGlobalLensAll(oriented, params, block, solved);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ok) << log;
  EXPECT_NE(log.find("\t[execute global optimization,optimizer[a,b,c,d,e]...]\n"), std::string::npos);
  EXPECT_NEAR(solved.images[0].hfov, 60.0, 0.05) << log;  // noiseless; a, c, d, e also free
  // Exact equality holds because the images start from the same field of view and are linked to
  // image 0, not solved one by one.
  for (int k = 1; k < 4; ++k) EXPECT_EQ(solved.images[k].hfov, solved.images[0].hfov);
}

TEST(GlobalLensPass, UnparsableScriptFailsWithoutSolving) {
  LensFixture f;
  f.block = "c n0 N9 x1 y2 X3 Y4 t0\n";  // names an image outside the script
  OptProblem out;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(SolveGlobalLensB(f.oriented, f.params, f.block, out));
  const std::string log = ::testing::internal::GetCapturedStdout();
  // A pass that reaches its solve announces it with this text, so its absence shows that the pass
  // gave up at the parse.
  EXPECT_EQ(log.find("execute global optimization"), std::string::npos) << log;
}

// The passes together: the first two solved side by side give the result and the text of
// the passes in turn, whichever pass is the first to pass.
struct PassesCase {
  const char* name;
  double lens_c;     // the rig's true c: beyond 0.1 fails the free-c pass
  float start_c;     // where the passes start from: beyond 0.1 fails every pass
  bool unparsable;   // a control point names an image outside the script
  int passes_run;    // how many passes the turn runs
};

class GlobalLensPasses : public ::testing::TestWithParam<PassesCase> {};

TEST_P(GlobalLensPasses, SameAsThePassesInTurn) {
  const PassesCase& c = GetParam();
  VQ::Test::Rig rig = VQ::Test::MakeRing(3, 4, 60, 1000, 750, 30, false, 120.0);
  if (c.lens_c != 0.0) {
    // The photos taken again through that lens.
    for (auto& cam : rig.cams) cam.c = c.lens_c;
    // The points made with the ring belong to the old lens, so they are dropped and made again for
    // pairs 0-1, 1-2 and 2-3.
    rig.points.clear();
    for (int32_t k = 0; k + 1 < 4; ++k) VQ::Test::AddPairPoints(rig, k, k + 1, 30, 100u + k);
  }
  OptimizerParams params = VQ::Test::RigParams(rig);
  params.start_hfov.assign(4, 57.0f);
  params.start_c.assign(4, c.start_c);
  params.script_format = 0;
  std::string script, block;
  ASSERT_TRUE(BuildOrientationScript(params, script, block));
  // Replaced only after the orientation script was built, so the orientation still solves and just
  // the passes meet the bad point.
  if (c.unparsable) block = "c n0 N9 x1 y2 X3 Y4 t0\n";
  OptProblem oriented;
  ASSERT_EQ(ParseOptimizerScript(script, oriented), 0);
  ::testing::internal::CaptureStdout();
  RunOptimizer(oriented);
  ::testing::internal::GetCapturedStdout();

  OptProblem inTurn;
  ::testing::internal::CaptureStdout();
  // The reference result: a pass runs only when the one before it failed, and all of them write to
  // the same problem, so the last pass run decides what is compared.
  bool turnOk = SolveGlobalLensAll(oriented, params, block, inTurn);
  if (!turnOk) turnOk = SolveGlobalLensBDE(oriented, params, block, inTurn);
  if (!turnOk) turnOk = SolveGlobalLensB(oriented, params, block, inTurn);
  const std::string turnLog = ::testing::internal::GetCapturedStdout();

  OptProblem together;
  ::testing::internal::CaptureStdout();
  const bool togetherOk = SolveGlobalLensPasses(oriented, params, block, together);
  const std::string togetherLog = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(togetherOk, turnOk);
  // A second pass that was solved alongside but not needed must leave no trace in the log.
  EXPECT_EQ(togetherLog, turnLog);
  // A pass logs either its solve or its parse failure, so the two counts add up to the passes run.
  // Stepping at past each match keeps find from returning the same one again.
  int run = 0;
  for (std::size_t at = 0; (at = turnLog.find("execute global optimization", at)) != std::string::npos; ++at) ++run;
  for (std::size_t at = 0; (at = turnLog.find("script does not parse", at)) != std::string::npos; ++at) ++run;
  EXPECT_EQ(run, c.passes_run) << turnLog;
  ASSERT_EQ(together.images.size(), inTurn.images.size());
  for (std::size_t k = 0; k < inTurn.images.size(); ++k) {
    const OptImage& a = inTurn.images[k];
    const OptImage& b = together.images[k];
    // Compared without a tolerance: solving side by side must not change a single bit of the
    // result.
    EXPECT_EQ(a.yaw, b.yaw) << k;
    EXPECT_EQ(a.pitch, b.pitch) << k;
    EXPECT_EQ(a.roll, b.roll) << k;
    EXPECT_EQ(a.hfov, b.hfov) << k;
    for (int q = 0; q < 4; ++q) EXPECT_EQ(a.radial[0][q], b.radial[0][q]) << k << " " << q;
    EXPECT_EQ(a.hshift[0], b.hshift[0]) << k;
    EXPECT_EQ(a.vshift[0], b.vshift[0]) << k;
  }
}

// SecondPasses runs two: with c free the first pass finds a value near 0.2, over the 0.1 bound,
// and the next holds c at its start of 0. NonePasses starts at 0.2, which the later passes hold,
// so all three fail.
INSTANTIATE_TEST_SUITE_P(All, GlobalLensPasses,
                         ::testing::Values(PassesCase{"FirstPasses", 0.0, 0.0f, false, 1},
                                           PassesCase{"SecondPasses", 0.2, 0.0f, false, 2},
                                           PassesCase{"NonePasses", 0.2, 0.2f, false, 3},
                                           PassesCase{"NoneParses", 0.0, 0.0f, true, 3}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
