// The publish dialog's rules without its window: the Publish rule and the pages the outputs
// need, the limit fields' typing filter, the viewer-size checks and sizes, the default limits
// and a cylinder's bounds, the Ini fix, the slider's range, and the tour folder on disk.
#include "publishdialogs/model/publishdlg/publish_dialog_rules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace PD = VQ::PublishDialogs;

// Checks the publish dialog's rules as free functions on texts, numbers and paths, without a
// window. Tables drive the Publish rule and the typing filter. The view limits travel as nine
// numbers, minimum, initial and maximum for pan, tilt and field of view in turn, and the default,
// fitting and slider tests all index that order. The tour folder tests work on real directories,
// inside a temporary one owned by their fixture.
struct EnableCase {
  const char* name;
  const char* tour;
  PD::OutputChoice outputs;
  bool enabled, flash_page, html5_page;
};
// The flags stand in the order combined, Flash, HTML5, SWF only. The pages depend on the outputs
// alone, so an empty name still reports them while Publish stays off. A name of blanks counts as
// empty.
const EnableCase kEnable[] = {
    {"NameAndFlash", "pano1", {false, true, false, false}, true, true, false},
    {"NameAndHtml5", "pano1", {false, false, true, false}, true, false, true},
    {"NameAndSwfOnly", "pano1", {false, false, false, true}, true, true, false},
    {"CombinedNeedsBothPages", "pano1", {true, false, false, false}, true, true, true},
    {"EveryOutput", "pano1", {true, true, true, true}, true, true, true},
    {"NoOutput", "pano1", {false, false, false, false}, false, false, false},
    {"EmptyName", "", {false, true, true, false}, false, true, true},
    {"BlanksOnly", " \t ", {false, true, false, false}, false, true, false},
    {"BlanksAroundAName", "  a  ", {false, false, true, false}, true, false, true},
};
class PublishRule : public ::testing::TestWithParam<EnableCase> {};
TEST_P(PublishRule, FollowsTheNameAndTheOutputs) {
  const EnableCase& c = GetParam();
  EXPECT_EQ(PD::PublishEnabled(c.tour, c.outputs), c.enabled);
  EXPECT_EQ(PD::NeedsFlashPage(c.outputs), c.flash_page);
  EXPECT_EQ(PD::NeedsHtml5Page(c.outputs), c.html5_page);
}
INSTANTIATE_TEST_SUITE_P(All, PublishRule, ::testing::ValuesIn(kEnable),
                         [](const auto& i) { return std::string(i.param.name); });

struct LimitCase {
  const char* name;
  bool fov;
  const char* text;  // after the change
  long caret;        // where the change left the caret
  const char* kept;
  long kept_caret;
};
// Text that fails loses the character before the caret, and the caret steps back with it: "1a2"
// with the caret at 2 becomes "12" with the caret at 1. With fov false a zero may only stand
// alone, so "05" becomes "0" and "-0" becomes "-". With fov true neither a minus nor a leading
// zero is taken.
const LimitCase kLimits[] = {
    {"ZeroThenFive", false, "05", 2, "0", 1},
    {"LoneMinusStays", false, "-", 1, "-", 1},
    {"FourthDigitGoes", false, "1000", 4, "100", 3},
    {"NegativeThreeDigits", false, "-999", 4, "-999", 4},
    {"MinusZeroLosesTheZero", false, "-0", 2, "-", 1},
    {"LetterAtTheCaretGoes", false, "a12", 1, "12", 0},
    {"LetterInTheMiddle", false, "1a2", 2, "12", 1},
    // A change made by the program can leave the caret at the start: the end goes.
    {"CaretAtStartTrimsTheEnd", false, "12a", 0, "12", 2},
    {"FovRefusesLeadingZero", true, "0", 1, "", 0},
    {"FovRefusesMinus", true, "-", 1, "", 0},
    {"FovTakesThreeDigits", true, "150", 3, "150", 3},
    {"FovFourthDigitGoes", true, "1500", 4, "150", 3},
    {"FovZeroTypedInFront", true, "075", 1, "75", 0},
    {"EmptyStaysEmpty", true, "", 0, "", 0},
};
class LimitFilter : public ::testing::TestWithParam<LimitCase> {};
TEST_P(LimitFilter, KeepsOnlyLimitNumbers) {
  const LimitCase& c = GetParam();
  const PD::FilteredText got = PD::FilterLimitText(c.text, c.caret, c.fov);
  EXPECT_EQ(got.text, c.kept);
  EXPECT_EQ(got.caret, c.kept_caret);
}
INSTANTIATE_TEST_SUITE_P(All, LimitFilter, ::testing::ValuesIn(kLimits),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LimitFilter, TheCaretFollowsTheEditNotTheField) {
  struct Edit {
    const char* before;
    const char* after;
    long caret;
  };
  // The caret is worked out from the two texts alone. An insertion puts it behind the new
  // character and a deletion at the gap, so "123" to "13" gives 1. Where several places fit, as
  // with a third zero in "00", the last one counts.
  const Edit edits[] = {
      {"", "0", 1},       {"0", "05", 2},   {"12", "a12", 1}, {"12", "1a2", 2},
      {"12", "12a", 3},   {"123", "13", 1}, {"123", "", 0},   {"-10", "-100", 4},
      {"75", "150", 3},   {"5", "5", 1},    {"00", "000", 3},
  };
  for (const Edit& e : edits) {
    EXPECT_EQ(PD::CaretAfterEdit(e.before, e.after), e.caret) << e.before << " -> " << e.after;
  }
  // The field's own caret, read before it moves, would trim the wrong character.
  EXPECT_EQ(PD::FilterLimitText("05", PD::CaretAfterEdit("0", "05"), false).text, "0");
}

TEST(ViewerSize, FocusLeaveCheckTakesSignedNonZeroIntegersOnly) {
  // The whole text must be an integer, so a leading blank fails too, and zero is refused with
  // either sign.
  for (const char* bad : {"0", "", "12e", "-", "+", "+0", "-0", "1.5", "1,5", "e3", " 12"}) {
    EXPECT_FALSE(PD::ViewerSizeTextPasses(bad)) << '"' << bad << '"';
  }
  // A negative size passes here, yet SubDialogViewerSize later replaces it with the default.
  for (const char* good : {"-5", "+7", "640", "0012"}) {
    EXPECT_TRUE(PD::ViewerSizeTextPasses(good)) << good;
  }
}

TEST(ViewerSize, SubDialogsGet640x480UnlessASizeIsSpecified) {
  EXPECT_EQ(PD::SubDialogViewerSize(false, "800", "600"), (PD::IntSize{640, 480}));
  EXPECT_EQ(PD::SubDialogViewerSize(true, "800", "600"), (PD::IntSize{800, 600}));
  // Only the leading number is used, so "12e" gives 12 here although the focus-leave check refuses
  // it.
  EXPECT_EQ(PD::SubDialogViewerSize(true, "100%", "12e"), (PD::IntSize{100, 12}));
  // A field without a positive number keeps its default.
  EXPECT_EQ(PD::SubDialogViewerSize(true, "", "x"), (PD::IntSize{640, 480}));
  EXPECT_EQ(PD::SubDialogViewerSize(true, "0", "-5"), (PD::IntSize{640, 480}));
}

TEST(ViewerSize, PreviewFitsInto320x240AndFallsBackTo640x480) {
  struct Case {
    const char *w, *h;
    PD::IntSize size;
  };
  // One scale serves both sides, the smaller of 320 / width and 240 / height. 1000 x 500 takes
  // 0.32 and gives 320 x 160; 300 x 600 takes 0.4 and gives 120 x 240. Small sizes are enlarged as
  // well.
  const Case cases[] = {
      {"640", "480", {320, 240}},   {"1000", "500", {320, 160}}, {"300", "600", {120, 240}},
      {"100%", "100%", {240, 240}},  // scaled to the browser window
      {"0", "480", {320, 240}},     {"", "", {320, 240}},        {"640", "-3", {320, 240}},
      {"abc", "480", {320, 240}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PD::PreviewWindowSize(c.w, c.h), c.size) << c.w << " x " << c.h;
  }
}

TEST(ViewLimits, CylinderDefaultsFollowItsHalfVerticalFieldOfView) {
  // 4000 x 1000 over 360 degrees: T = atan(pi / 4).
  const double t = std::atan(M_PI / 4) * 180 / M_PI;
  ASSERT_NEAR(t, 38.15, 0.01);
  const PD::ViewLimits got = PD::DefaultViewLimits(PD::kCylinderKind, 4000, 1000, 360);
  const double want[9] = {-180, 0, 180, -t, 0, t, 30, t, 150};
  // The limits keep their fraction while the fields show whole degrees, so both forms are checked.
  const char* fields[9] = {"-180", "0", "180", "-38", "0", "38", "30", "38", "150"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(got[i], want[i], 1e-9) << i;
    EXPECT_EQ(PD::LimitText(got[i]), fields[i]) << i;
  }
  // Odd fields of view halve in whole numbers toward zero; a tall cylinder reaches past 30 and
  // 150 degrees.
  const PD::ViewLimits odd = PD::DefaultViewLimits(PD::kCylinderKind, 1000, 4000, 91);
  // 91 / 2 is 45 in integer division, not 45.5.
  EXPECT_EQ(odd[PD::kPanMin], -45);
  EXPECT_EQ(odd[PD::kPanMax], 45);
  // This comes to about 72.5 degrees, which becomes the tilt maximum.
  const double tall = std::atan(4000 * M_PI * 91 / (1000 * 360.0)) * 180 / M_PI;
  EXPECT_NEAR(odd[PD::kFovMin], 30, 1e-9);
  EXPECT_NEAR(odd[PD::kFovMax], 150, 1e-9);
  EXPECT_NEAR(odd[PD::kTiltMax], tall, 1e-9);
  // Here the half field of view is only about 0.4 degrees, and the FOV minimum follows it down
  // instead of staying at 30.
  const PD::ViewLimits flat = PD::DefaultViewLimits(PD::kCylinderKind, 4000, 100, 30);
  EXPECT_LT(flat[PD::kFovMin], 30);
  EXPECT_NEAR(flat[PD::kFovMin], flat[PD::kTiltMax], 1e-9);
}

TEST(ViewLimits, OtherKindsHaveFixedDefaults) {
  const PD::ViewLimits sphere = {-180, 0, 180, -90, 0, 90, 30, 75, 150};
  // Sizes and angles vary between these calls to show that they do not matter for these kinds, not
  // even an angle of 10.
  EXPECT_EQ(PD::DefaultViewLimits(2, 4000, 2000, 360), sphere);
  EXPECT_EQ(PD::DefaultViewLimits(3, 6000, 1000, 360), sphere);
  EXPECT_EQ(PD::DefaultViewLimits(5, 100, 100, 10), sphere);
  EXPECT_EQ(PD::DefaultViewLimits(4, 2000, 2000, 180),
            (PD::ViewLimits{-90, 0, 90, -90, 0, 90, 30, 75, 150}));
}

TEST(ViewLimits, ACylinderTakesItsBoundsWhenALimitReachesPastThem) {
  const double t = std::atan(M_PI / 4) * 180 / M_PI;
  // The tilt of -90 lies past -38.15. One such limit replaces all nine, so the initial pan of 10
  // and tilt of 5 are lost too.
  std::vector<double> limits = {-180, 10, 180, -90, 5, 90, 30, 75, 150};
  ASSERT_TRUE(PD::FitLimitsToPanorama(limits, PD::kCylinderKind, 4000, 1000, 360));
  const std::vector<double> fitted = {-180, 0, 180, -t, 0, t, 30, t, 150};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(limits[i], fitted[i], 1e-9) << i;

  // Inside the bounds (the bounds truncated: -38.15 allows -38): nothing changes.
  std::vector<double> inside = {-170, 10, 170, -38, 5, 38, 30, 60, 150};
  // False means the vector was left alone, which the next check confirms value by value.
  EXPECT_FALSE(PD::FitLimitsToPanorama(inside, PD::kCylinderKind, 4000, 1000, 360));
  EXPECT_EQ(inside, (std::vector<double>{-170, 10, 170, -38, 5, 38, 30, 60, 150}));
  // One limit past its bound is enough.
  std::vector<double> wide_pan = inside;
  wide_pan[PD::kPanMax] = 181;
  EXPECT_TRUE(PD::FitLimitsToPanorama(wide_pan, PD::kCylinderKind, 4000, 1000, 360));
  // Spheres are not checked.
  std::vector<double> sphere = {-180, 0, 180, -90, 0, 90, 30, 75, 150};
  // The same picture size makes a cylinder give up a tilt of -90, so the kind alone decides here.
  EXPECT_FALSE(PD::FitLimitsToPanorama(sphere, 2, 4000, 1000, 360));
  EXPECT_EQ(sphere[PD::kTiltMin], -90);
}

TEST(ViewLimits, IniBeyondItsRowMovesTheNearEnd) {
  // The arguments are minimum, initial and maximum. Only the end that has to move is set in the
  // result: 200 lies above 180, so max becomes 200 and min stays empty.
  EXPECT_EQ(PD::FixAroundIni(-180.0, 200.0, 180.0).max, 200);
  EXPECT_FALSE(PD::FixAroundIni(-180.0, 200.0, 180.0).min);
  EXPECT_EQ(PD::FixAroundIni(-180.0, -200.0, 180.0).min, -200);
  EXPECT_FALSE(PD::FixAroundIni(-180.0, -200.0, 180.0).max);
  const PD::IniFix inside = PD::FixAroundIni(-180.0, 0.0, 180.0);
  EXPECT_FALSE(inside.min || inside.max);
  // A field holding only "-" or nothing is not a number: nothing moves.
  const PD::IniFix open = PD::FixAroundIni(std::nullopt, -200.0, 180.0);
  EXPECT_FALSE(open.min || open.max);
}

TEST(ViewLimits, FieldsBeginningWithANumberRead) {
  EXPECT_EQ(PD::LeadingNumber("-38"), -38.0);
  EXPECT_EQ(PD::LeadingNumber("12a"), 12.0);
  EXPECT_EQ(PD::LeadingNumber("+7"), 7.0);
  EXPECT_EQ(PD::LeadingNumber("38.5x"), 38.5);
  // A sign or a point without any digit gives an empty result rather than 0.
  for (const char* none : {"", "-", "a1", ".", "+."}) {
    EXPECT_FALSE(PD::LeadingNumber(none)) << none;
  }
}

TEST(LimitSlider, RangeFollowsTheSelectedLimit) {
  const std::array<int, 9> fields = {-170, 5, 170, -80, 10, 80, 40, 75, 140};
  const std::array<int, 9> stored = {-180, 0, 180, -90, 0, 90, 30, 75, 150};
  struct Case {
    int selected, minimum, maximum, value;
  };
  // A minimum's slider runs from the stored minimum to the initial field, an initial value's
  // between the two outer fields, and a maximum's from the initial field to the stored maximum.
  // Selecting 3 thus gives -90 (stored) to 10 (field), standing at -80.
  const Case cases[] = {
      {0, -180, 5, -170}, {1, -170, 170, 5},  {2, 5, 180, 170},
      {3, -90, 10, -80},  {4, -80, 80, 10},   {5, 10, 90, 80},
      {6, 30, 75, 40},    {7, 40, 140, 75},   {8, 75, 150, 140},  // Fov Max: 75 to 150
  };
  for (const Case& c : cases) {
    const PD::SliderSetting s = PD::LimitSliderSetting(c.selected, fields, stored);
    EXPECT_EQ(s.minimum, c.minimum) << c.selected;
    EXPECT_EQ(s.maximum, c.maximum) << c.selected;
    EXPECT_EQ(s.value, c.value) << c.selected;
  }
}

TEST(LimitSlider, AnUnorderedPairIsPutInOrder) {
  // Pan Ini typed below the stored minimum: Pan Min's slider runs from -200 to -180.
  std::array<int, 9> fields = {-190, -200, 180, -90, 0, 90, 30, 75, 150};
  const std::array<int, 9> stored = {-180, 0, 180, -90, 0, 90, 30, 75, 150};
  // The ends come out as -180 (stored) and -200 (the initial field) and are swapped, which leaves
  // -190 inside the range.
  PD::SliderSetting s = PD::LimitSliderSetting(PD::kPanMin, fields, stored);
  EXPECT_EQ(s.minimum, -200);
  EXPECT_EQ(s.maximum, -180);
  EXPECT_EQ(s.value, -190);
  // A value outside the ordered range is kept at its nearer end.
  fields[PD::kFovMax] = 999;
  s = PD::LimitSliderSetting(PD::kFovMax, fields, stored);
  EXPECT_EQ(s.minimum, 75);
  EXPECT_EQ(s.maximum, 150);
  EXPECT_EQ(s.value, 150);
}

// GoogleTest builds a new fixture for each test, so every test has its own dir_ and folders made
// by one are not seen by the next.
class TourFolderTest : public ::testing::Test {
 protected:
  wxString Path(const std::string& name) const { return wxString::FromUTF8(dir_.file(name)); }
  static bool IsDir(const wxString& path) {
    struct stat st {};
    // A missing path makes stat fail and counts as no directory, and so does a plain file.
    return ::stat(path.utf8_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  VQ::Test::TempDir dir_;
};

TEST_F(TourFolderTest, AMissingOutputFolderIsMadeWithTheTourFolder) {
  // None of the three levels exists yet, so the parents have to be made as well.
  const wxString out = Path("a/b/out");
  const PD::TourFolder t = PD::PrepareTourFolder(out, "tour");
  EXPECT_EQ(t.state, PD::TourFolderState::kCreated);
  EXPECT_EQ(t.path, out + "/tour");
  EXPECT_TRUE(IsDir(out + "/tour"));
  // "/" is not doubled.
  EXPECT_EQ(PD::PrepareTourFolder(out + "/", "next").path, out + "/next");
}

TEST_F(TourFolderTest, AnExistingTourFolderIsReportedAndNotTouched) {
  const wxString out = Path("out");
  ASSERT_EQ(::mkdir(out.utf8_str(), 0755), 0);
  // 0700 differs from the 0755 a new folder gets under the usual umask, so a folder made anew or
  // given new permissions would show in the mode check below.
  ASSERT_EQ(::mkdir((out + "/tour").utf8_str(), 0700), 0);
  const PD::TourFolder t = PD::PrepareTourFolder(out, "tour");
  EXPECT_EQ(t.state, PD::TourFolderState::kExists);
  struct stat st {};
  ASSERT_EQ(::stat((out + "/tour").utf8_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A name that is only a prefix of the existing folder is a new one.
  EXPECT_EQ(PD::PrepareTourFolder(out, "tou").state, PD::TourFolderState::kCreated);
}

TEST_F(TourFolderTest, AFolderThatCannotBeMadeFails) {
  // A file where the output folder should be.
  const std::string file = dir_.file("plain");
  ASSERT_TRUE(VQ::Test::WriteFileText(file, "x"));
  EXPECT_EQ(PD::PrepareTourFolder(wxString::FromUTF8(file), "tour").state,
            PD::TourFolderState::kFailed);
  // An empty output folder is a failure, not a request for the root or the working directory.
  EXPECT_EQ(PD::PrepareTourFolder("", "tour").state, PD::TourFolderState::kFailed);
}

TEST_F(TourFolderTest, FoldersAreMadeWithTheDefaultModeUnderTheUmask) {
  // The umask belongs to the whole process. It is fixed so that the result does not depend on the
  // caller's setting, and restored before the first ASSERT, which would leave the test early. 0777
  // without 022 is 0755.
  const mode_t previous = ::umask(022);
  const PD::TourFolder t = PD::PrepareTourFolder(Path("m/out"), "tour");
  ::umask(previous);
  ASSERT_EQ(t.state, PD::TourFolderState::kCreated);
  // The output folder made on the way must have the same mode as the tour folder itself.
  for (const wxString& folder : {Path("m/out"), t.path}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.utf8_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << folder;
  }
}

TEST_F(TourFolderTest, TheShownOutputFolderIsTheStoredOneOrTheMadeDefault) {
  const wxString stored = Path("stored");
  ASSERT_EQ(::mkdir(stored.utf8_str(), 0755), 0);
  const wxString fallback = Path("default/output");
  EXPECT_EQ(PD::OutputFolderToShow(stored, fallback), stored);
  // This has to come before the next call, which creates the default folder.
  EXPECT_FALSE(IsDir(fallback));
  // The stored folder does not exist, so the default is made, parent included, and returned.
  EXPECT_EQ(PD::OutputFolderToShow(Path("gone"), fallback), fallback);
  EXPECT_TRUE(IsDir(fallback));
}

}  // namespace
