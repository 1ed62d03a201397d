/*
 * Feeds short scripts to ParseOptimizerScript and checks the return code, the printed message and
 * the fields of the OptProblem it fills. Tables of cases drive the parameterised tests, which
 * cover verdicts, messages, projection codes, the translation switch and lens types; plain tests
 * look at whole records, links, names and a second parse into the same problem. The writer's
 * functions are compared with literal lines, and two of their lines are also parsed back, so both
 * sides must agree on key letters and codes.
 */
#include <gtest/gtest.h>

#include <string>

#include "optimizer/script_parser.h"
#include "optimizer/script_writer.h"

namespace {

// Three plain images: the preamble of most verdict rows.
const char kThree[] = "i w100 h80 f0 v50\ni w100 h80 f0 v50\ni w100 h80 f0 v50\n";

struct VerdictCase {
  const char* name;
  std::string script;
  int32_t result;
};

// kThree holds images 0 to 2, so N3 is out of range. In MarkOfLinkedSlotFails the link v=0 already
// occupies image 2's v slot, so the mark v2 is a second claim, as in DoubleMarkFails. The length
// rows count without the newline: the prefix "i w10 h10 #" has 11 characters, so 1024 - 11 fillers
// give a line of exactly 1024, which is accepted, and one more filler fails. The limit holds for
// comment lines too.
const VerdictCase kVerdicts[] = {
    {"LinkResolves", "i w100 h80 f0 v50\ni w100 h80 f0 v50\ni w100 h80 f0 v=0\n", 0},
    {"MarkOfLinkedSlotFails", "i w100 h80 f0 v50\ni w100 h80 f0 v50\ni w100 h80 f0 v=0\nv v2\n", -1},
    {"MarkBeforeImageLineFails", "i w10 h10 v50\nv v1\ni w10 h10 v50\n", -1},
    {"MarkAfterImageLineSucceeds", "i w10 h10 v50\ni w10 h10 v50\nv v1\n", 0},
    {"DoubleMarkFails", std::string(kThree) + "v y0\nv y0\n", -1},
    {"NegativeMarkFails", std::string(kThree) + "v y-1\n", -1},
    {"MarkWithoutNumberFails", std::string(kThree) + "v y\n", -1},
    {"VariablesLineLetterOnly", std::string(kThree) + "v\n", 0},
    {"GAndTSkippedOnVariablesLine", std::string(kThree) + "v g1 t2 y1\n", 0},
    {"ControlPointComplete", std::string(kThree) + "c n0 N1 x10 y20 X30 Y40 t0\n", 0},
    {"ControlPointWithoutY", std::string(kThree) + "c n0 N1 x10 y20 X30 t0\n", -1},
    {"ControlPointNegativeType", std::string(kThree) + "c n0 N1 x10 y20 X30 Y40 t-1\n", -1},
    {"ControlPointEmpty", std::string(kThree) + "c\n", -1},
    {"ControlPointTrailingImageKey", std::string(kThree) + "c n0 N1 x1 y2 X3 Y4 i\n", 0},
    {"ControlPointOutsideScript", std::string(kThree) + "c n0 N3 x1 y2 X3 Y4 t0\n", -1},
    {"ControlPointNegativeImage", std::string(kThree) + "c n-1 N1 x1 y2 X3 Y4 t0\n", -1},
    {"LinkOutsideScript", "i w10 h10 v50\ni w10 h10 v=2\n", -1},
    {"NegativeLink", "i w10 h10 v50\ni w10 h10 v=-1\n", -1},
    {"LinkToLaterImage", "i w10 h10 v=1\ni w10 h10 v40\n", 0},
    {"RectilinearPanoOf200Fails", "p w100 h50 f0 v200\n", -1},
    {"RectilinearPanoOf179", "p w100 h50 f0 v179\n", 0},
    {"PanoCode12Of180Fails", "p w100 h50 f6 v180\n", -1},
    {"ProducersPanoLine", "p w2000 h1000 f2 v360 u20 n\"JPEG g0 q100\"\n", 0},
    {"UnknownTiltKey", "i w10 h10 TiQ0\n", -1},
    {"UnknownTranslationKey", "i w10 h10 TrW0\n", -1},
    {"OtherLetterAfterTSkipped", "i w10 h10 Tx5 v50\n", 0},
    {"VariablesUnknownTilt", std::string(kThree) + "v TiQ0\n", -1},
    {"VariablesUnknownTranslation", std::string(kThree) + "v TrQ0\n", -1},
    {"VariablesUnknownT", std::string(kThree) + "v Tx0\n", -1},
    {"VariablesTiltAndTranslation", std::string(kThree) + "v TiX0 TiS1 TrZ2\n", 0},
    {"TiltValueNotScanning", "i w10 h10 TiXabc\n", -1},
    {"TranslationValueMissing", "i w10 h10 TrX\n", -1},
    {"OrdinaryValueNotScanning", "i w10 h10 vabc\n", 0},
    {"TiltScaleLinkOnZeroScale", "i w10 h10 TiS0 TiS=0\n", -1},
    {"TiltScaleLink", "i w10 h10 TiS2\ni w10 h10 TiS=0\n", 0},
    {"CommentIgnored", "# y1 p1 v=9\ni w10 h10\n", 0},
    {"EmptyScript", "", 0},
    {"OnlyEmptyLines", "\n\n\n", 0},
    {"LineOf1024", "i w10 h10 #" + std::string(1024 - 11, 'x') + "\n", 0},
    {"LineOf1025Fails", "i w10 h10 #" + std::string(1025 - 11, 'x') + "\n", -1},
    {"HugeCommentLineFails", "#" + std::string(100000, 'y') + "\n", -1},
};

class ScriptVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(ScriptVerdict, Parses) {
  const VerdictCase& c = GetParam();
  OptProblem p;
  ::testing::internal::CaptureStdout();
  const int32_t r = ParseOptimizerScript(c.script, p);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(r, c.result) << c.script;
}

INSTANTIATE_TEST_SUITE_P(All, ScriptVerdict, ::testing::ValuesIn(kVerdicts),
                         [](const auto& i) { return std::string(i.param.name); });

struct MessageCase {
  const char* name;
  std::string script;
  const char* message;
};

const MessageCase kMessages[] = {
    {"ImageTilt", "i w10 h10\ni w10 h10 TiQ0\n", "Unkonwn parameter TiQ in script: Line 2\n"},
    {"ImageTranslation", "i w10 h10 TrW0\n", "Unknown translation parameter TrW in script: Line 1\n"},
    {"VariablesTilt", "i w10\n\n# c\nv TiQ0\n",
     "Unknown variable name variable to optimize TiQ in script: Line 3\n"},
    {"VariablesTranslation", "i w10\nv TrQ0\n",
     "Unknown variable name variable to optimize TrQ in script: Line 2\n"},
    {"VariablesOtherT", "i w10\nv Tx0\n", "Unkonwn parameter Tx in script: Line 2\n"},
};

class ScriptMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ScriptMessage, NamesLetterAndLine) {
  const MessageCase& c = GetParam();
  OptProblem p;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ParseOptimizerScript(c.script, p), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message);
}

INSTANTIATE_TEST_SUITE_P(All, ScriptMessage, ::testing::ValuesIn(kMessages),
                         [](const auto& i) { return std::string(i.param.name); });

struct ProjectionCase {
  const char* name;
  int32_t script_value;
  int32_t image_code;  // on an "i" line
  int32_t correction;  // correction_mode bit 0 on an "i" line
  int32_t pano_code;   // on a "p" line
};

// Image and panorama lines translate the same f value through different maps: f2 is image code 2
// but panorama code 4, and f5 falls back to image code 0 while the panorama gets 11. Values 1 and
// 4 also set bit 0 of correction_mode. A value of 33 passes through on the panorama line and
// becomes 0 on an image line.
const ProjectionCase kProjections[] = {
    {"Rectilinear", 0, 0, 0, 0},     {"One", 1, 1, 1, 1},    {"Circular", 2, 2, 0, 4},
    {"FullFrame", 3, 3, 0, 3},       {"Four", 4, 4, 1, 10},     {"Five", 5, 0, 0, 11},
    {"Six", 6, 0, 0, 12},            {"Seven", 7, 7, 0, 14},    {"Eight", 8, 8, 0, 15},
    {"Ten", 10, 10, 0, 17},          {"Fourteen", 14, 0, 0, 8}, {"Twenty", 20, 26, 0, 26},
    {"TwentyOne", 21, 21, 0, 21},    {"Large", 33, 0, 0, 33},
};

class ScriptProjection : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(ScriptProjection, Remaps) {
  const ProjectionCase& c = GetParam();
  OptProblem p;
  const std::string script = "p w100 h50 f" + std::to_string(c.script_value) + " v90\ni w10 h10 f" +
                             std::to_string(c.script_value) + "\n";
  ASSERT_EQ(ParseOptimizerScript(script, p), 0);
  EXPECT_EQ(p.images[0].projection, c.image_code);
  EXPECT_EQ(p.images[0].correction_mode & 1, c.correction);
  EXPECT_EQ(p.panorama.projection, c.pano_code);
}

INSTANTIATE_TEST_SUITE_P(All, ScriptProjection, ::testing::ValuesIn(kProjections),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ScriptParser, ProducersPanoLineGivesEquirectangular) {
  OptProblem p;
  // Parsing the writer's own line ties the two modules together: its f2 has to arrive as code 4,
  // and the quoted name has to keep its inner spaces.
  ASSERT_EQ(ParseOptimizerScript(PanoScriptLine(2000, 1000), p), 0);
  EXPECT_EQ(p.panorama.projection, 4);
  EXPECT_EQ(p.panorama.width, 2000);
  EXPECT_EQ(p.panorama.height, 1000);
  EXPECT_DOUBLE_EQ(p.panorama.hfov, 360.0);
  EXPECT_EQ(p.panorama.name, "JPEG g0 q100");
}

TEST(ScriptParser, PanoLineWithoutProjectionIsEquirectangular) {
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript("p w10 h5\n", p), 0);
  EXPECT_EQ(p.panorama.projection, 4);
  EXPECT_DOUBLE_EQ(p.panorama.hfov, 360.0);
}

TEST(ScriptParser, ImageKeysFillTheRecord) {
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript("i w1000 h750 f3 y10.5 p-20 r3 v80 a0.1  b0.2 c0.3 d4 e-5 "
                                 "TiX1 TiY2 TiZ3 TiS1.5 n\"left\" C1,2,3,4\n"
                                 "i w10 h10 S5,6,7,8 g=0 t=0\n",
                                 p),
            0);
  ASSERT_EQ(p.image_count(), 2);
  const OptImage& a = p.images[0];
  EXPECT_EQ(a.width, 1000);
  EXPECT_EQ(a.height, 750);
  EXPECT_EQ(a.projection, 3);
  EXPECT_DOUBLE_EQ(a.yaw, 10.5);
  EXPECT_DOUBLE_EQ(a.pitch, -20);
  EXPECT_DOUBLE_EQ(a.roll, 3);
  EXPECT_DOUBLE_EQ(a.hfov, 80);
  EXPECT_EQ(a.radial_on, 1);
  for (int ch = 0; ch < 3; ++ch) {
    // Index 0 holds 1 - (a + b + c), here 1 - 0.6 = 0.4, and indices 1 to 3 hold c, b and a, the
    // reverse of the script order. The same values are expected for each ch.
    EXPECT_DOUBLE_EQ(a.radial[ch][0], 1.0 - 0.6) << ch;
    EXPECT_DOUBLE_EQ(a.radial[ch][1], 0.3) << ch;
    EXPECT_DOUBLE_EQ(a.radial[ch][2], 0.2) << ch;
    EXPECT_DOUBLE_EQ(a.radial[ch][3], 0.1) << ch;
    EXPECT_DOUBLE_EQ(a.hshift[ch], 4) << ch;
    EXPECT_DOUBLE_EQ(a.vshift[ch], -5) << ch;
  }
  EXPECT_EQ(a.hshift_on, 1);
  EXPECT_EQ(a.vshift_on, 1);
  EXPECT_EQ(a.tilt_on, 1);
  EXPECT_DOUBLE_EQ(a.tilt_x, 1);
  EXPECT_DOUBLE_EQ(a.tilt_y, 2);
  EXPECT_DOUBLE_EQ(a.tilt_z, 3);
  EXPECT_DOUBLE_EQ(a.tilt_scale, 1.5);
  EXPECT_EQ(a.translation_on, 0);
  EXPECT_EQ(a.name, "left");
  // C fills the rectangle and sets crop_on; S on the second image fills the same four fields but
  // leaves crop_on at 0.
  EXPECT_EQ(a.crop_on, 1);
  EXPECT_EQ(a.crop[3], 4);
  const OptImage& b = p.images[1];
  EXPECT_EQ(b.crop_on, 0);
  EXPECT_EQ(b.crop[0], 5);
  EXPECT_EQ(b.crop[3], 8);
  EXPECT_EQ(b.radial_on, 0);
  // The second line has no lens or tilt keys, so these are the starting values: 1 for the constant
  // term, 1000 at index 4 and a tilt scale of 1.
  EXPECT_DOUBLE_EQ(b.radial[0][0], 1.0);
  EXPECT_DOUBLE_EQ(b.radial[0][4], 1000.0);
  EXPECT_DOUBLE_EQ(b.tilt_scale, 1.0);
}

TEST(ScriptParser, LinksCopyResolvedValues) {
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript("i w10 h10 v50 a0.01 b-0.02 d3\n"
                                 "i w10 h10 v=0 a=0 b=0 d=0\n"
                                 "i w10 h10 v=1 b=1\n",
                                 p),
            0);
  EXPECT_DOUBLE_EQ(p.images[1].hfov, 50);
  EXPECT_DOUBLE_EQ(p.images[2].hfov, 50);  // through image 1, already resolved
  EXPECT_DOUBLE_EQ(p.images[2].b(), -0.02);
  EXPECT_DOUBLE_EQ(p.images[1].hshift[2], 3);
  // The constant term is worked out from the copied a and b, not from the values before linking: 1
  // - (0.01 - 0.02) = 1.01.
  EXPECT_DOUBLE_EQ(p.images[1].radial[0][0], 1.0 - (0.01 - 0.02));
  // A slot holds 0 for a fixed value, 1 for one marked on a v line and the linked image's index
  // plus 2 for a link: v=0 gives 2 and v=1 gives 3.
  EXPECT_EQ(p.variables[1].slot[OptVariables::kV], 2);
  EXPECT_EQ(p.variables[2].slot[OptVariables::kV], 3);
  EXPECT_EQ(p.images[1].radial_on, 1);  // a linked coefficient still switches the lens on
}

struct TranslationCase {
  const char* name;
  const char* image1;
  int32_t on;
};

// Each line becomes image 1, behind an image 0 with TrX5. A non-zero number written on the line
// itself switches translation on; a link to the moved image does not, unlike a linked lens
// coefficient, which does switch radial_on.
const TranslationCase kTranslations[] = {
    {"NonZero", "i w10 h10 TrX0.1 TrY0 TrZ0\n", 1},
    {"AllZero", "i w10 h10 TrX0 TrY0 TrZ0\n", 0},
    {"LinkToMovedImage", "i w10 h10 TrX=0 TrY0 TrZ0\n", 0},
};

class ScriptTranslation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(ScriptTranslation, SwitchesTranslation) {
  const TranslationCase& c = GetParam();
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript(std::string("i w10 h10 TrX5\n") + c.image1, p), 0);
  EXPECT_EQ(p.images[1].translation_on, c.on);
}

INSTANTIATE_TEST_SUITE_P(All, ScriptTranslation, ::testing::ValuesIn(kTranslations),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ScriptParser, LinkedTranslationTakesTheValue) {
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript("i w10 h10 TrX5\ni w10 h10 TrX=0\n", p), 0);
  EXPECT_DOUBLE_EQ(p.images[1].trans_x, 5);
  EXPECT_EQ(p.images[1].translation_on, 0);
}

TEST(ScriptParser, ControlPointKeys) {
  OptProblem p;
  // The first point comes from the writer, which checks its output against the parser. In the
  // second, i2 sets n and N together; in the third, a bare i at the end must not overwrite the 0
  // and 1 read before it.
  ASSERT_EQ(ParseOptimizerScript(std::string(kThree) + ControlPointScriptLine(0, 1, 10, 20, 30, 40) +
                                     "c i2 x1 y2 X3 Y4\nc n0 N1 x5 y6 X7 Y8 i\n",
                                 p),
            0);
  ASSERT_EQ(p.control_point_count(), 3);
  const OptControlPoint& a = p.control_points[0];
  EXPECT_EQ(a.n, 0);
  EXPECT_EQ(a.N, 1);
  EXPECT_DOUBLE_EQ(a.x, 10);
  EXPECT_DOUBLE_EQ(a.y, 20);
  EXPECT_DOUBLE_EQ(a.X, 30);
  EXPECT_DOUBLE_EQ(a.Y, 40);
  EXPECT_EQ(a.type, 0);
  EXPECT_EQ(p.control_points[1].n, 2);
  EXPECT_EQ(p.control_points[1].N, 2);
  EXPECT_EQ(p.control_points[2].n, 0);
  EXPECT_EQ(p.control_points[2].N, 1);
}

TEST(ScriptParser, VariablesAreCountedAndMarked) {
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript(std::string(kThree) + "v y1 p1 r1 v2 TiS2 TrZ0\n", p), 0);
  // Six keys give a count of 6 although they touch three images. The number after a key is the
  // image index, so v2 marks image 2's v slot and is not a value of 2.
  EXPECT_EQ(p.variable_count, 6);
  EXPECT_EQ(p.variables[1].slot[OptVariables::kY], 1);
  EXPECT_EQ(p.variables[1].slot[OptVariables::kR], 1);
  EXPECT_EQ(p.variables[2].slot[OptVariables::kV], 1);
  EXPECT_EQ(p.variables[2].slot[OptVariables::kTiS], 1);
  EXPECT_EQ(p.variables[0].slot[OptVariables::kTrZ], 1);
  EXPECT_EQ(p.variables[0].slot[OptVariables::kY], 0);
}

TEST(ScriptParser, ScriptWithoutVariablesLines) {
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript(kThree, p), 0);
  EXPECT_EQ(p.variable_count, 0);
  EXPECT_EQ(p.image_count(), 3);
}

TEST(ScriptParser, NamesAreQuotedOrBareAndBounded) {
  OptProblem p;
  const std::string long_name(400, 'q');
  // An opening quote without a partner takes the rest of the line, a bare name stops at the first
  // space, and a name of 400 characters is cut to kMaxOptImageName.
  ASSERT_EQ(ParseOptimizerScript("i w10 n\"open ended name\ni w10 nbare word\ni w10 n" + long_name +
                                     "\n",
                                 p),
            0);
  EXPECT_EQ(p.images[0].name, "open ended name");
  EXPECT_EQ(p.images[1].name, "bare");
  EXPECT_EQ(p.images[2].name, std::string(kMaxOptImageName, 'q'));
}

TEST(ScriptParser, CountsLinesByFirstLetter) {
  // Only the very first character of a line counts: #i and the line with a leading space are left
  // out, and the last c is counted although no newline follows it.
  EXPECT_EQ(CountLinesStartingWith("i\n\nc x\ni w\n#i\n ic\nc", 'i'), 2);
  EXPECT_EQ(CountLinesStartingWith("i\n\nc x\ni w\n#i\n ic\nc", 'c'), 2);
  EXPECT_EQ(CountLinesStartingWith("", 'i'), 0);
}

TEST(ScriptParser, ReparseReplacesEarlierProblem) {
  OptProblem p;
  ASSERT_EQ(ParseOptimizerScript(std::string(kThree) + "c n0 N1 x1 y2 X3 Y4\nv y1\n", p), 0);
  // The same OptProblem is used again without clearing; points, variable marks and extra images
  // from the first script would show up in the counts if the parse did not reset it.
  ASSERT_EQ(ParseOptimizerScript("i w10 h10\n", p), 0);
  EXPECT_EQ(p.image_count(), 1);
  EXPECT_EQ(p.control_point_count(), 0);
  EXPECT_EQ(p.variable_count, 0);
}

TEST(ScriptWriter, LinesHaveTheFixedFormats) {
  EXPECT_EQ(PanoScriptLine(2000, 1000), "p w2000 h1000 f2 v360 u20 n\"JPEG g0 q100\"\n");
  EXPECT_EQ(FullImageScriptLine(1000, 750, 0, 1.5, -2, 3, 60, 0, -0.01, 0, 4, -5),
            "i w1000 h750 f0 y1.500000 p-2.000000 r3.000000 v60.000000 a0.000000  b-0.010000 "
            "c0.000000 d4.000000 e-5.000000\n");
  EXPECT_EQ(LinkedImageScriptLine(800, 600, 3, 0, false, 0),
            "i w800 h600 f3 y0 p0 r0 v=0 a=0  b=0 c=0 d=0 e=0\n");
  EXPECT_EQ(LinkedImageScriptLine(800, 600, 2, 0, true, 95.25),
            "i w800 h600 f2 y0 p0 r0 v95.250000 a=0  b=0 c=0 d=0 e=0\n");
  EXPECT_EQ(ControlPointScriptLine(0, 1, 10, 20, 30, 40),
            "c n0 N1 x10.000000 y20.000000 X30.000000 Y40.000000 t0\n");
}

struct FormatCase {
  const char* name;
  int32_t image_type;
  // The script's f value for the lens type, or -1 when image_type lies outside 0 to 3; circular
  // and drum share code 2.
  int32_t code;
};

const FormatCase kFormats[] = {{"Circular", 0, 2}, {"Drum", 1, 2},  {"FullFrame", 2, 3},
                               {"Normal", 3, 0},   {"Invalid", 4, -1}, {"Negative", -1, -1}};

class ScriptFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ScriptFormat, FromLensType) {
  EXPECT_EQ(ScriptFormatCode(GetParam().image_type), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(All, ScriptFormat, ::testing::ValuesIn(kFormats),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
