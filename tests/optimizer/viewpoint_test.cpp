// Viewpoint correction: the scheme competition, the solve family's scripts and verdicts, the
// work files, and solves on synthetic control points of a photo taken from another position.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "optimizer/vc_solves.h"
#include "optimizer/viewpoint_correction.h"
#include "panocoordstrans/panocoordstrans.h"
#include "support/temp_dir.h"
#include "synthetic_rig.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

using VQ::Test::TempDir;

// Runs `f` with standard output captured (the solves print progress) and returns the text.
template <class F>
std::string Quietly(F&& f) {
  ::testing::internal::CaptureStdout();
  // Captures cannot nest in GoogleTest, so f must not call Quietly or start a capture of its own.
  f();
  std::string out = ::testing::internal::GetCapturedStdout();
  if (getenv("VQ_TEST_VERBOSE")) std::fputs(out.c_str(), stderr);
  return out;
}

// ---- Slot choice and the driver ----

struct SlotCase {
  const char* name;
  int32_t image_type;
  std::vector<float> residuals;
  int32_t slot;
};
// For types 2 and 3 slot 0 wins a tie and slot 2 has to be strictly lowest: {5, 3, 3} picks 1. For
// types 0 and 1 the earlier slot also wins, as in {9, 2, 5, 2}, which picks 1, except between
// slots 2 and 3, where {9, 8, 2, 2} picks 3.
const SlotCase kSlots[] = {
    {"NormalAllEqualSlot0", 3, {5, 5, 5}, 0},
    {"NormalSlot1Lowest", 3, {5, 3, 4}, 1},
    {"NormalFullFrameStrictlyLowest", 3, {5, 4, 3}, 2},
    {"NormalFullFrameTiesSlot1", 3, {5, 3, 3}, 1},
    {"NormalSlot0TiesFullFrame", 2, {3, 4, 3}, 0},
    {"FisheyeAllEqualSlot0", 0, {7, 7, 7, 7}, 0},
    {"FisheyeSlots2And3TieLowSlot3", 1, {9, 8, 2, 2}, 3},
    {"FisheyeSlot2Lowest", 0, {9, 8, 2, 3}, 2},
    {"FisheyeSlot1TiesSlot3", 0, {9, 2, 5, 2}, 1},
    {"FisheyeSlot0TiesSlot2", 1, {2, 3, 2, 4}, 0},
};
class SlotChoice : public ::testing::TestWithParam<SlotCase> {};
TEST_P(SlotChoice, SmallestResidualWithTheTieRules) {
  const SlotCase& c = GetParam();
  EXPECT_EQ(ChooseVcSlot(c.image_type, c.residuals), c.slot);
}
INSTANTIATE_TEST_SUITE_P(All, SlotChoice, ::testing::ValuesIn(kSlots),
                         [](const auto& i) { return std::string(i.param.name); });

// Schemes that leave a table residual and mark the copy, so the driver's choice is visible.
struct Recorded {
  std::vector<int32_t> free_pose_seen, status_seen;
};
// The slot each scheme gets depends on the table length. With three values no_scale_local_global
// is slot 0, scale_local_global slot 1 and full_frame slot 2; with four, basic_global is 0,
// no_scale_local_global 1, scale_local_global 2 and scale_mixed_local_global 3. The chosen copy
// can be recognised by target_yaw, which is 100 plus the slot.
VcSchemes TableSchemes(const std::vector<float>& r, Recorded& rec, bool forced_status = false) {
  auto scheme = [&rec, r, forced_status](int slot) {
    // The table is copied into the lambda, so the caller may pass a temporary; rec is held by
    // reference and has to outlive the schemes.
    return [&rec, r, slot, forced_status](OptimizerParams& p) {
      rec.free_pose_seen.push_back(p.vc_free_pose);
      rec.status_seen.push_back(p.vc_status);
      p.vc_residual = r[static_cast<size_t>(slot)];
      p.target_yaw = 100 + slot;
      if (forced_status) p.vc_status = 1;
      return false;  // the driver does not look at the verdicts
    };
  };
  VcSchemes s;
  const bool four = r.size() == 4;
  s.basic_global = scheme(0);
  s.no_scale_local_global = scheme(four ? 1 : 0);
  s.scale_local_global = scheme(four ? 2 : 1);
  s.full_frame = scheme(2);
  // Slot 3 lies past the end of a three-value table, so this scheme may run only when four
  // residuals are given.
  s.scale_mixed_local_global = scheme(3);
  return s;
}

TEST(ViewpointDriver, NormalImagesChooseAndSetFreePose) {
  // Slot 2 is the one that ends with a free pose of 0: {5, 4, 3} gives target 102 and 0, while {5,
  // 2, 3} gives 101 and 1, and the three-way tie goes to slot 0 with 100 and 1.
  struct Case {
    std::vector<float> r;
    double target;
    int32_t free_pose;
  } cases[] = {{{5, 5, 5}, 100, 1}, {{5, 4, 3}, 102, 0}, {{5, 2, 3}, 101, 1}};
  for (const Case& c : cases) {
    OptimizerParams p;
    p.image_type = 3;
    // 7 here and -1 below are values the driver has to overwrite before a scheme runs: the copies
    // see 0 or 1 for the pose and 0 for the status.
    p.vc_free_pose = 7;
    p.vc_status = -1;
    Recorded rec;
    Quietly([&] { EXPECT_TRUE(RunViewpointCorrection(p, TableSchemes(c.r, rec, true))); });
    EXPECT_EQ(p.target_yaw, c.target) << "the chosen copy is the result";
    EXPECT_EQ(p.vc_free_pose, c.free_pose);
    EXPECT_EQ(p.vc_status, 1) << "the chosen copy's status is kept";
    ASSERT_EQ(rec.free_pose_seen.size(), 3u);
    EXPECT_EQ(rec.free_pose_seen, (std::vector<int32_t>{0, 1, 0}))
        << "only the scale local-global copy runs with a free pose";
    EXPECT_EQ(rec.status_seen, (std::vector<int32_t>{0, 0, 0}));
  }
}

TEST(ViewpointDriver, FisheyeImagesRunFourSchemes) {
  OptimizerParams p;
  p.image_type = 0;
  Recorded rec;
  Quietly([&] { RunViewpointCorrection(p, TableSchemes({9, 8, 2, 2}, rec)); });
  EXPECT_EQ(rec.free_pose_seen.size(), 4u);
  EXPECT_EQ(p.target_yaw, 103);
  EXPECT_EQ(p.vc_free_pose, 1);
}

TEST(ViewpointDriver, OtherImageTypesOnlyClearTheFlags) {
  OptimizerParams p;
  p.image_type = 4;
  p.vc_free_pose = 1;
  p.vc_status = -1;
  p.vc_residual = 33;
  Recorded rec;
  RunViewpointCorrection(p, TableSchemes({1, 1, 1}, rec));
  EXPECT_TRUE(rec.free_pose_seen.empty());
  EXPECT_EQ(p.vc_free_pose, 0);
  EXPECT_EQ(p.vc_status, 0);
  EXPECT_EQ(p.vc_residual, 33);
}

// ---- Scripts ----

// n rectilinear images 1000 x 750 with yaws 0, 30, 60, ...
OptimizerParams Params(int32_t n, int32_t vc_image, int32_t image_type = 3) {
  OptimizerParams p;
  p.image_count = n;
  p.image_type = image_type;
  p.pano_width = 2000;
  p.pano_height = 1000;
  p.vc_image = vc_image;
  for (int32_t i = 0; i < n; ++i) {
    p.image_widths.push_back(1000);
    p.image_heights.push_back(750);
    p.res_yaw.push_back(30.0f * i);
    p.res_pitch.push_back(1.0f);
    p.res_roll.push_back(-1.0f);
    // The field of view differs per image (60, 61, 62, ...), so a script line shows whose lens was
    // written into it; the start b is the same for each image.
    p.res_hfov.push_back(60.0f + i);
    for (auto* l : {&p.res_a, &p.res_c, &p.res_d, &p.res_e}) l->push_back(0);
    p.res_b.push_back(-0.01f);
    for (auto* l : {&p.res_tilt_x, &p.res_tilt_y, &p.res_tilt_z, &p.res_trans_x, &p.res_trans_y,
                    &p.res_trans_z})
      l->push_back(0);
    p.res_tilt_scale.push_back(1);
  }
  return p;
}

// Splits at newlines and keeps empty lines, which the script checks count. A newline at the very
// end of the text adds no extra empty entry, while a last line without one is still returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

std::string OptimisationLine(const std::string& script) {
  for (const std::string& l : Lines(script)) {
    if (l.rfind("v ", 0) == 0) return l;
  }
  return "";
}

TEST(VcScripts, FreeLensLineAndImageLines) {
  OptimizerParams p = Params(3, 2);
  std::string s;
  ASSERT_TRUE(BuildVcScript(p, kSolveVcFreeLens, "c n0 N2 x1 y2 X3 Y4 t0\n", -0.001f, 0, -1, s));
  EXPECT_EQ(p.script_format, 0);
  const std::vector<std::string> lines = Lines(s);
  // One panorama line, three image lines, one control point, an empty line, the v line and a
  // closing empty line make eight.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "p w2000 h1000 f2 v360 u20 n\"JPEG g0 q100\"");
  EXPECT_EQ(lines[1],
            "i w1000 h750 f0 y0.000000 p1.000000 r-1.000000 v60.000000 a0.000000  b-0.010000 "
            "c0.000000 d0.000000 e0.000000");
  // Image 2 is the one being corrected; its own stored field of view is 62, so v60 can only have
  // come from image 0.
  EXPECT_EQ(lines[3],
            "i w1000 h750 f0 y0 p0 r0 v60.000000 a0.0  b-0.001000 c0.0 d0.1 e0.1  TiX0.1 TiY0.1 "
            "TiZ0.1 TiS1.0 TrX0.1 TrY0.1 TrZ0.1 ")
      << "the free-lens line carries image 0's hfov";
  EXPECT_EQ(lines[4], "c n0 N2 x1 y2 X3 Y4 t0");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(OptimisationLine(s), "v v2 y2 p2 r2 a2 b2 c2 d2 e2 TiX2 TiY2 TiZ2 TiS2 TrX2 TrY2 TrZ2 ");
  EXPECT_EQ(s.substr(s.size() - 2), "\n\n") << "the line ends with one empty line after it";
}

struct LineCase {
  const char* name;
  const VcSolveSpec* spec;
  int32_t n, k, partner;
  float factor, pitch;
  const char* vc_line;  // image k's line, "" to skip
  const char* v_line;
};
// The v line lists images in index order: with k = 4, partner 1 comes first and partner 5 last.
// The partner contributes only y, p and r. ReferenceOnlyHasNoPartner passes partner 2, yet the
// line must not mention it, and PitchDown writes p-90 although its pitch argument is 0. Specs that
// solve the scale add TiS, which the mixed solve puts after the translations.
const LineCase kLines[] = {
    {"BasicStart", &kSolveVcBasicGlobalNoScale, 4, 3, -1, -0.001f, -90.0f,
     "i w1000 h750 f0 y0 p-90.000000 r0 v=0 a=0  b=0 c=0 d=0 e=0  TiX-0.001000 TiY-0.001000  "
     "TiZ-0.001000  TiS1.0 TrX-0.001000  TrY-0.001000  TrZ-0.001000   ",
     "v y3 p3 r3 TiX3 TiY3 TiZ3 TrX3 TrY3 TrZ3 "},
    {"BasicWithScale", &kSolveVcBasicGlobal, 2, 1, -1, -1e-6f, -90.0f, "",
     "v y1 p1 r1 TiX1 TiY1 TiZ1 TiS1 TrX1 TrY1 TrZ1 "},
    {"PitchDown", &kSolveVcFreeLensPitchDown, 2, 1, -1, -0.01f, 0.0f,
     "i w1000 h750 f0 y0 p-90 r0 v60.000000 a0.0  b-0.010000 c0.0 d0.1 e0.1  TiX0.1 TiY0.1 "
     "TiZ0.1 TiS1.0 TrX0.1 TrY0.1 TrZ0.1 ",
     "v v1 y1 p1 r1 a1 b1 c1 d1 e1 TiX1 TiY1 TiZ1 TiS1 TrX1 TrY1 TrZ1 "},
    {"LocalPartnerBefore", &kSolveVcLocalNoScale, 6, 4, 1, 0, 0,
     "i w1000 h750 f0 y0 p0 r0 v=0 a=0 b=0 c=0 d=0 e=0 g=0 t=0 TiX0.0001 TiY0.0001 TiZ0.0001 "
     "TiS1.0 TrX0.00001 TrY0.0001 TrZ0.0001 ",
     "v y1 p1 r1 y4 p4 r4 TiX4 TiY4 TiZ4 TrX4 TrY4 TrZ4 "},
    {"LocalPartnerAfter", &kSolveVcLocalScale, 6, 4, 5, 0, 0, "",
     "v y4 p4 r4 TiX4 TiY4 TiZ4 TiS4 TrX4 TrY4 TrZ4 y5 p5 r5 "},
    {"ReferenceOnlyHasNoPartner", &kSolveVcLocalReferenceOnly, 3, 1, 2, 0, 0, "",
     "v y1 p1 r1 TiX1 TiY1 TiZ1 TrX1 TrY1 TrZ1 "},
    {"MixedWritesScaleLast", &kSolveVcGlobalMixed, 2, 1, -1, 0, 0,
     "i w1000 h750 f0 y30.000000 p1.000000 r-1.000000 v61.000000 a0.000000  b-0.010000 "
     "c0.000000 d0.000000 e0.000000 TiX0.000000 TiY0.000000 TiZ0.000000 TiS1.000000 TrX0.000000 "
     "TrY0.000000 TrZ0.000000",
     "v y1 p1 r1 TiX1 TiY1 TiZ1 TrX1 TrY1 TrZ1 TiS1  "},
    {"NoScaleBlock", &kSolveVcNoScale, 4, 3, -1, 0, 0, "",
     "v y3 p3 r3 TiX3 TiY3 TiZ3 TrX3 TrY3 TrZ3 "},
    {"Forced", &kSolveVcForced, 2, 1, -1, 0, 0,
     "i w1000 h750 f0 y0 p0 r0 v=0 a=0 b=0 c=0 d=0 e=0 g=0 t=0  ", "v y1 p1 r1 "},
};
class VcScriptLines : public ::testing::TestWithParam<LineCase> {};
TEST_P(VcScriptLines, StartAndOptimisationLines) {
  const LineCase& c = GetParam();
  OptimizerParams p = Params(c.n, c.k);
  std::string s;
  ASSERT_TRUE(BuildVcScript(p, *c.spec, "", c.factor, c.pitch, c.partner, s));
  const std::vector<std::string> lines = Lines(s);
  ASSERT_GT(lines.size(), static_cast<size_t>(c.n));
  if (*c.vc_line) {
    EXPECT_EQ(lines[static_cast<size_t>(1 + c.k)], c.vc_line);
  }
  EXPECT_EQ(OptimisationLine(s), c.v_line);
  if (c.spec->partner) {
    // 31 characters reach just into the pitch value. Params gives each image a pitch of 1 and,
    // past image 0, a non-zero yaw, so the zeros show that the stored orientation was replaced.
    EXPECT_EQ(lines[static_cast<size_t>(1 + c.partner)].substr(0, 31),
              "i w1000 h750 f0 y0.000000 p0.00")
        << "the partner is written at orientation 0 with its own lens";
  }
}
INSTANTIATE_TEST_SUITE_P(All, VcScriptLines, ::testing::ValuesIn(kLines),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(VcScripts, FormatFollowsTheLensAndInvalidTypesStop) {
  OptimizerParams p = Params(2, 1, 2);
  std::string s;
  ASSERT_TRUE(BuildVcScript(p, kSolveVcForced, "", 0, 0, -1, s));
  // Lens type 2 is script format 3 and type 1 is format 2; the builder stores the result in the
  // parameters as a side effect.
  EXPECT_EQ(p.script_format, 3);
  p.image_type = 1;
  ASSERT_TRUE(BuildVcScript(p, kSolveVcForced, "", 0, 0, -1, s));
  EXPECT_EQ(p.script_format, 2);
  p.image_type = 5;
  std::string out = Quietly([&] { EXPECT_FALSE(BuildVcScript(p, kSolveVcForced, "", 0, 0, -1, s)); });
  EXPECT_NE(out.find("no valid img type"), std::string::npos);
  // On failure the output keeps the panorama line written before the builder stopped, so the
  // return value has to be tested before the script is used.
  EXPECT_EQ(s, "p w2000 h1000 f2 v360 u20 n\"JPEG g0 q100\"\n");
}

// ---- Verdicts ----

struct VerdictCase {
  const char* name;
  uint32_t terms;
  float residual, mean, a, d, scale;
  int32_t free_pose;
  bool verdict;
  // The residual the parameters hold after the call, since the penalty term can rewrite it.
  float residual_after;
};
// With an image width of 1000 the limit on d is 250, so 251 fails. A residual of 20 passes and
// 20.5 fails. The penalty needs a large scale, a free pose and the other terms holding: at scale
// 2500 and residual 5 it returns false and raises the residual to 1000, but at residual 25 the
// earlier failure leaves it at 25. L1 and L2 must both hold when given apart; L1OrL2 accepts a = 3
// while d is within its limit.
const VerdictCase kVerdicts[] = {
    {"PenaltyWithFreePose", kVcR | kVcM | kVcL1 | kVcL2 | kVcPenalty, 5, 5, 0, 0, 2500, 1, false,
     1000},
    {"NoPenaltyWithoutFreePose", kVcR | kVcM | kVcL1 | kVcL2 | kVcPenalty, 5, 5, 0, 0, 2500, 0,
     true, 5},
    {"PenaltyOnlyWhenTheRestHolds", kVcR | kVcM | kVcPenalty, 25, 5, 0, 0, 2500, 1, false, 25},
    {"ResidualLimit", kVcR, 20, 0, 0, 0, 1, 0, true, 20},
    {"ResidualOverLimit", kVcR, 20.5f, 0, 0, 0, 1, 0, false, 20.5f},
    {"MeanOverLimit", kVcR | kVcM, 1, 30.5f, 0, 0, 1, 0, false, 1},
    {"ForcedLimit", kVcF, 50, 0, 0, 0, 1, 0, true, 50},
    {"LensL1Fails", kVcR | kVcL1 | kVcL2, 1, 0, 3, 0, 1, 0, false, 1},
    {"NoScaleLensEitherSuffices", kVcR | kVcM | kVcL1OrL2, 1, 0, 3, 0, 1, 0, true, 1},
    {"NoScaleBothLensTermsFail", kVcR | kVcM | kVcL1OrL2, 1, 0, 3, 251, 1, 0, false, 1},
    {"ScaleTerm", kVcS, 1, 0, 0, 0, 2000.5f, 0, false, 1},
    {"Always", kVcAlways, 999, 999, 9, 999, 9999, 1, true, 999},
};
class VcVerdicts : public ::testing::TestWithParam<VerdictCase> {};
TEST_P(VcVerdicts, Terms) {
  const VerdictCase& c = GetParam();
  OptimizerParams p = Params(2, 1);
  p.vc_residual = c.residual;
  p.vc_mean_error = c.mean;
  p.res_a[1] = c.a;
  p.res_d[1] = c.d;  // limit 0.25 x 1000
  p.res_tilt_scale[1] = c.scale;
  p.vc_free_pose = c.free_pose;
  Quietly([&] { EXPECT_EQ(EvaluateVcVerdict(p, c.terms), c.verdict); });
  EXPECT_EQ(p.vc_residual, c.residual_after);
}
INSTANTIATE_TEST_SUITE_P(All, VcVerdicts, ::testing::ValuesIn(kVerdicts),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Partner and control-point files ----

ImageMatch Cp(int32_t a, int32_t b, bool user = true) {
  ImageMatch m;
  m.image1 = a;
  m.image2 = b;
  m.x1 = 1.5;
  m.y1 = 2;
  m.x2 = 3;
  m.y2 = 4.25;
  m.user_flag = user;
  return m;
}

TEST(VcPartner, MostSharedPointsLowerIndexOnTiesImage0WhenNone) {
  OptimizerParams p = Params(5, 3);
  p.control_points = {Cp(3, 1), Cp(2, 3), Cp(1, 3), Cp(3, 2), Cp(4, 3), Cp(0, 1)};
  // Both directions of a pair count: image 3 meets 1 twice, 2 twice and 4 once. The two points
  // added next bring 4 to three, which decides it.
  EXPECT_EQ(FindVcPartner(p), 1) << "1 and 2 share two points each";
  p.control_points.push_back(Cp(4, 3));
  p.control_points.push_back(Cp(3, 4));
  EXPECT_EQ(FindVcPartner(p), 4);
  p.control_points = {Cp(0, 1)};
  EXPECT_EQ(FindVcPartner(p), 0);

  // Image 3 appears in the first and last point; the last has no user flag and is still selected
  // by both functions.
  p.control_points = {Cp(3, 1), Cp(0, 2), Cp(1, 3, false)};
  EXPECT_EQ(VcPointsTouching(p).size(), 2u);
  EXPECT_EQ(VcPointsWith(p, 1).size(), 2u);
  EXPECT_EQ(VcControlPointLines({Cp(3, 1)}), "c n3 N1 x1.500000 y2.000000 X3.000000 Y4.250000 t0\n");
}

// ---- Solves on synthetic control points ----

// Images 0..2 from the origin at yaws -40, 0, 40 (hfov 60, 1000 x 750), the three already
// oriented; image 3 looks at the wall 1 unit in front of yaw 0 from a camera moved by (tx, ty,
// tz) and turned by (yaw, pitch, roll). Its points to the others carry the user flag.
struct ShiftRig {
  // Filled by ShiftParams; the true pose below serves both to make the points and to check the
  // solved result.
  VQ::Test::Rig rig;
  double tx = 0.12, ty = -0.05, tz = 0.08;
  double yaw = 8, pitch = -4, roll = 3;
};

ImageParams ShiftCamera(const ShiftRig& s) {
  ImageParams p;
  p.type = VQ::Camera::kRectilinear;
  p.SetSize(1000, 750);
  p.hfov = 60;
  p.yaw = s.yaw;
  p.pitch = s.pitch;
  p.roll = s.roll;
  // The order is constant term, c, b, a, with the constant 1 - (a + b + c): for b = -0.01 that is
  // 1.01, the same lens the three other cameras have.
  const double k[4] = {1.01, 0, -0.01, 0};
  p.SetRadial(k, 4);
  p.translation_enabled = 1;
  p.SetTranslation(s.tx, s.ty, s.tz);
  p.circle_cx = 499.5;
  p.circle_cy = 374.5;
  return p;
}

OptimizerParams ShiftParams(ShiftRig& s, int points_per_pair) {
  // Cameras and points are appended to s.rig, so a ShiftRig can go through this function once; a
  // second call would leave six cameras and a second set of points.
  VQ::Test::Rig& rig = s.rig;
  for (double yaw : {-40.0, 0.0, 40.0}) {
    VQ::Test::RigCamera c;
    c.width = 1000;
    c.height = 750;
    c.hfov = 60;
    c.yaw = yaw;
    c.b = -0.01;
    rig.cams.push_back(c);
  }
  VQ::Test::AddPairPoints(rig, 0, 1, 30, 11u);
  VQ::Test::AddPairPoints(rig, 1, 2, 30, 12u);

  // Points on the wall seen by the moved camera and by an origin camera.
  const ImageParams moved = ShiftCamera(s);
  ProjParams to_moved;
  VQ::Test::RigPano(rig).InitProjParams(moved, to_moved, 0);
  // The seed is fixed and one generator serves the three pairs, so a change to points_per_pair
  // also changes the points of the later pairs.
  std::mt19937 gen(5);
  // At 2000 pixels for 360 degrees, 300 pixels are 54 degrees and 200 pixels are 36 degrees around
  // yaw 0.
  std::uniform_real_distribution<double> ux(-300, 300), uy(-200, 200);
  for (int32_t j = 0; j < 3; ++j) {
    int made = 0;
    // The attempt cap ends the search when the views overlap too little; the pair then has fewer
    // points and no error is raised.
    for (int attempt = 0; attempt < 5000 && made < points_per_pair; ++attempt) {
      const double x = ux(gen), y = uy(gen);  // panorama point near yaw 0
      double mx, my, px, py;
      if (!to_moved.PanoToImage(x, y, mx, my, true)) continue;
      mx += moved.circle_cx;
      my += moved.circle_cy;
      if (mx < 5 || my < 5 || mx > 994 || my > 744) continue;
      // The same panorama point is projected into both photos, through the translated camera and
      // through the origin camera, so the pair is exact apart from rounding.
      if (!VQ::Test::RigPanoToPixel(rig, j, x, y, px, py)) continue;
      ImageMatch m;
      m.image1 = j;
      m.image2 = 3;
      m.x1 = px;
      m.y1 = py;
      m.x2 = mx;
      m.y2 = my;
      m.user_flag = true;
      rig.points.push_back(m);
      ++made;
    }
  }
  OptimizerParams p;
  p.image_count = 4;
  p.image_type = 3;
  p.pano_width = rig.pano_width;
  p.pano_height = rig.pano_height;
  p.vc_image = 3;
  p.vc_status = 0;  // as the driver leaves it; before the correction its points are not measured
  for (int32_t i = 0; i < 4; ++i) {
    const bool shift = i == 3;
    // rig.cams holds three entries, so index 3 must not be read. Image 3 starts at orientation 0:
    // its true pose stays in ShiftRig and the solve has to find it.
    const VQ::Test::RigCamera c = shift ? VQ::Test::RigCamera{} : rig.cams[static_cast<size_t>(i)];
    p.image_widths.push_back(1000);
    p.image_heights.push_back(750);
    p.res_yaw.push_back(static_cast<float>(shift ? 0.0 : c.yaw));
    p.res_pitch.push_back(0);
    p.res_roll.push_back(0);
    p.res_hfov.push_back(60);
    p.res_a.push_back(0);
    p.res_b.push_back(-0.01f);
    for (auto* l : {&p.res_c, &p.res_d, &p.res_e, &p.res_tilt_x, &p.res_tilt_y, &p.res_tilt_z,
                    &p.res_trans_x, &p.res_trans_y, &p.res_trans_z})
      l->push_back(0);
    p.res_tilt_scale.push_back(1);
  }
  p.control_points = rig.points;
  return p;
}

TEST(VcSolves, ShiftedPhotoEndsWithASmallResidual) {
  TempDir dir;
  ShiftRig s;
  OptimizerParams p = ShiftParams(s, 25);
  p.work_folder = dir.path() + "/";
  p.vc_status = -1;  // as the alignment hands it over
  Quietly([&] { RunViewpointCorrection(p); });
  // The acceptance bound of the correction itself: 1% of the panorama height.
  EXPECT_LT(p.vc_residual, 0.01f * p.pano_height);
  EXPECT_EQ(p.vc_status == 0 || p.vc_status == 1, true);
  for (const char* f : {"cpts.txt", "local_cpts.txt", "global_cpts.txt", "temp_vc_scale.txt"})
    EXPECT_FALSE(VQ::Test::ReadFileText(dir.file(f)).empty()) << f;
}

TEST(VcSolves, ForcedSolveDropsTiltAndTranslation) {
  TempDir dir;
  ShiftRig s;
  s.tx = s.ty = s.tz = 0;  // a photo from the same place: a rotation is all it needs
  OptimizerParams p = ShiftParams(s, 15);
  p.work_folder = dir.path() + "/";
  // Both flags start at 1, so the zeros below must come from the solve.
  p.tilt_enabled = 1;
  p.translation_enabled = 1;
  const std::string block = VcControlPointLines(VcPointsTouching(p));
  OptProblem problem;
  bool ok = false;
  Quietly([&] { ok = SolveVcForced(problem, p, block); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.tilt_enabled, 0);
  EXPECT_EQ(p.translation_enabled, 0);
  ASSERT_EQ(p.res_tilt_scale.size(), 4u);
  for (float t : p.res_tilt_scale) EXPECT_EQ(t, 1.0f);
  for (float t : p.res_trans_x) EXPECT_EQ(t, 0.0f);
  // Lens start b = -0.01 against the truth's -0.01 at image 0: the rotation fits to a pixel.
  EXPECT_LT(p.vc_residual, 1.0f);
  EXPECT_NEAR(p.res_yaw[3], s.yaw, 0.2);
  const std::string script = VQ::Test::ReadFileText(dir.file("temp_vc_no_scale_fc.txt"));
  EXPECT_NE(script.find("v y3 p3 r3 \n\n"), std::string::npos) << "the file holds the script";
}

RotationMatrix Rot(double y, double p, double r) {
  return RotationMatrix::FromYawPitchRoll(VQ::Camera::DegToRad(y), VQ::Camera::DegToRad(p),
                                          VQ::Camera::DegToRad(r));
}

double MaxDiff(const RotationMatrix& a, const RotationMatrix& b) {
  double worst = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) worst = std::max(worst, std::fabs(a.m[i][j] - b.m[i][j]));
  return worst;
}

TEST(VcSolves, LocalStageCarriesTheOthersWithThePartner) {
  TempDir dir;
  ShiftRig s;
  OptimizerParams p = ShiftParams(s, 20);
  p.work_folder = dir.path() + "/";
  p.res_yaw[1] = 3;  // the partner starts away from 0, so the stage moves it
  p.res_pitch[1] = -2;
  const int32_t partner = 1;
  // A copy taken before the solve, which overwrites the res_ angles in place; the rotation D needs
  // the partner's old orientation.
  const OptimizerParams before = p;
  const std::string block = VcControlPointLines(VcPointsWith(p, partner));
  OptProblem problem;
  Quietly([&] { SolveVcLocalNoScale(problem, p, block, partner); });

  // D carries the partner from its old to its solved orientation; the others move with it and
  // the target rotation undoes it.
  const RotationMatrix D = RotationMatrix::Multiply(
      Rot(p.res_yaw[1], p.res_pitch[1], p.res_roll[1]),
      Rot(before.res_yaw[1], before.res_pitch[1], before.res_roll[1]).Inverse());
  EXPECT_GT(MaxDiff(D, RotationMatrix{}), 0.01) << "the partner moved";
  // Image 1 is the partner and image 3 the corrected photo, so only 0 and 2 are carried along.
  for (size_t i : {size_t{0}, size_t{2}}) {
    const RotationMatrix expected =
        RotationMatrix::Multiply(D, Rot(before.res_yaw[i], before.res_pitch[i], before.res_roll[i]));
    // Float storage of the angles: 1e-5 of a matrix element.
    EXPECT_LT(MaxDiff(Rot(p.res_yaw[i], p.res_pitch[i], p.res_roll[i]), expected), 1e-5) << i;
  }
  // This bound is far tighter than the one for the stored angles and leaves no room for float
  // rounding of the target angles.
  EXPECT_LT(MaxDiff(Rot(p.target_yaw, p.target_pitch, p.target_roll), D.Inverse()), 1e-9);
  EXPECT_EQ(p.tilt_enabled, 1);

  // A partner that does not move leaves the others where they were and the target at 0.
  // The partner is written at orientation 0, so it stays where it was when it was at 0 and
  // no point pulls it away.
  OptimizerParams q = before;
  q.res_yaw[1] = q.res_pitch[1] = q.res_roll[1] = 0;
  OptProblem again;
  const std::string none;
  Quietly([&] { SolveVcLocalNoScale(again, q, none, partner); });
  EXPECT_NEAR(q.target_yaw, 0.0, 1e-4);
  EXPECT_NEAR(q.target_pitch, 0.0, 1e-4);
  EXPECT_NEAR(q.res_yaw[2], before.res_yaw[2], 1e-4);
}

TEST(VcSolves, UnusableWorkFolderEndsWithTheFailureResidual) {
  ShiftRig s;
  OptimizerParams p = ShiftParams(s, 10);
  p.work_folder = "/nonexistent-folder-for-vc-test/";
  const std::vector<float> yaw = p.res_yaw;
  bool ok = true;
  OptProblem problem;
  Quietly([&] { ok = SolveVcFreeLens(problem, p, "", -1e-6f); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.vc_residual, 2000.0f);
  EXPECT_EQ(p.vc_mean_error, 1000.0f);
  EXPECT_EQ(p.res_yaw, yaw) << "nothing was solved";

  // The whole correction still completes, every scheme with the failure residual.
  p.vc_residual = 0;
  // The schemes end in a full tie at 2000, which goes to slot 0; the driver still returns true, so
  // the residual is what tells a caller that nothing was solved.
  Quietly([&] { EXPECT_TRUE(RunViewpointCorrection(p)); });
  EXPECT_EQ(p.vc_residual, 2000.0f);
  EXPECT_EQ(p.vc_free_pose, 1) << "slot 0 keeps the tie";
}

TEST(VcSolves, PlantedSymlinkIsRefusedNotFollowed) {
  TempDir dir;
  ShiftRig s;
  OptimizerParams p = ShiftParams(s, 10);
  p.work_folder = dir.path() + "/";
  const std::string victim = dir.file("victim.txt");
  ASSERT_TRUE(VQ::Test::WriteFileText(victim, "keep me"));
  // The link has to carry the file name that SolveVcNoScale writes its script to, otherwise the
  // solve would not touch it and the test would fail on ok.
  ASSERT_EQ(symlink(victim.c_str(), dir.file("temp_vc_no_scale.txt").c_str()), 0);
  OptProblem problem;
  bool ok = true;
  Quietly([&] { ok = SolveVcNoScale(problem, p, VcControlPointLines(VcPointsTouching(p))); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.vc_residual, 2000.0f);
  EXPECT_EQ(VQ::Test::ReadFileText(victim), "keep me");
}

TEST(VcSolves, PartnerEqualToTheShiftImageDoesNotParse) {
  TempDir dir;
  ShiftRig s;
  OptimizerParams p = ShiftParams(s, 10);
  p.work_folder = dir.path() + "/";
  OptProblem problem;
  bool ok = true;
  // Partner 3 is also vc_image, so the v line would mark y3, p3 and r3 twice, and the parser
  // rejects a second mark on a slot.
  Quietly([&] { ok = SolveVcLocalScale(problem, p, "", 3); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.vc_residual, 2000.0f);
}

}  // namespace
