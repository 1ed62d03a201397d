// The loading-window dialog's number filters, the standard bar's preview layout (also with
// four-digit values) and the custom bar's stand-in picture.
#include "publishdialogs/model/loading_window_rules.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <cmath>
#include <string>

#include "support/temp_dir.h"

namespace {

using namespace VQ::PublishDialogs;

struct FilterCase {
  const char* name;
  bool signed_field;  // X and Y
  const char* typed;
  const char* kept;
};
const FilterCase kFilters[] = {
    {"LetterAfterDigits", false, "12a", "12"},
    {"SignInSizeField", false, "-", ""},
    {"SignedOffsetKept", true, "-5", "-5"},
    {"LoneMinusInOffset", true, "-", "-"},
    {"FifthDigitDropped", false, "12345", "1234"},
    {"FifthDigitAfterSign", true, "-12345", "-1234"},
    {"FourDigitsKept", false, "9999", "9999"},
    {"Empty", false, "", ""},
    {"MinusInsideDropsTheTail", true, "1-2", "1"},
    {"LeadingZerosAllowed", false, "007", "007"},
    {"Blank", true, " ", ""},
};
class LoadingFilter : public ::testing::TestWithParam<FilterCase> {};
TEST_P(LoadingFilter, DropsFromTheEndUntilItPasses) {
  const FilterCase& c = GetParam();
  EXPECT_EQ(FilterLoadingNumber(c.typed, c.signed_field), wxString(c.kept));
}
INSTANTIATE_TEST_SUITE_P(All, LoadingFilter, ::testing::ValuesIn(kFilters),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LoadingFilterOnLeave, AnEmptyFieldTakesZero) {
  EXPECT_EQ(LoadingNumberOnLeave(""), "0");
  EXPECT_EQ(LoadingNumberOnLeave("-"), "-") << "a lone minus stays (it reads as 0)";
  EXPECT_EQ(LoadingNumberOnLeave("12"), "12");
}

const IntSize kPreview{600, 400};

TEST(StandardBar, OrdinaryBarIsCentredAndOffsetFromTheCentre) {
  const StandardBarLayout b = LayOutStandardBar(20, -10, 200, 8, kPreview, 13);
  ASSERT_TRUE(b.visible);
  EXPECT_EQ(b.picture, (IntRect{178, 184, 244, 32}));
  EXPECT_EQ(b.drawn, b.picture) << "an ordinary picture is drawn whole";
  // The picture's centre is the preview's centre.
  EXPECT_EQ(b.picture.x + b.picture.width / 2, 300);
  EXPECT_EQ(b.picture.y + b.picture.height / 2, 200);
  // Container (W + 2) x (H + 2) around the bar's centre, 20 right and 10 above the centre.
  EXPECT_DOUBLE_EQ(b.container.x, 219);
  EXPECT_DOUBLE_EQ(b.container.y, 185);
  EXPECT_DOUBLE_EQ(b.container.width, 202);
  EXPECT_DOUBLE_EQ(b.container.height, 10);
  EXPECT_DOUBLE_EQ(b.container.x + b.container.width / 2, 320);
  EXPECT_DOUBLE_EQ(b.container.y + b.container.height / 2, 190);
  // Half done.
  EXPECT_DOUBLE_EQ(b.bar.x, 220);
  EXPECT_DOUBLE_EQ(b.bar.y, 186);
  EXPECT_DOUBLE_EQ(b.bar.width, 100);
  EXPECT_DOUBLE_EQ(b.bar.height, 9);
  // The marker from the centre (300, 200) to the bar's centre (320, 190).
  EXPECT_EQ(b.marker, (IntRect{300, 190, 20, 10}));
  // The text stands on the container's top edge.
  EXPECT_EQ(b.text, (IntPoint{219, 172}));
}

TEST(StandardBar, NegativeXPutsTheMarkerLeftOfTheCentre) {
  const StandardBarLayout b = LayOutStandardBar(-30, 15, 100, 10, kPreview, 0);
  EXPECT_EQ(b.picture.width, 100 + 4 + 60);
  EXPECT_EQ(b.picture.height, 10 + 4 + 30);
  EXPECT_EQ(b.marker, (IntRect{270, 200, 30, 15}));
  EXPECT_DOUBLE_EQ(b.container.x + b.container.width / 2, 270);
  EXPECT_DOUBLE_EQ(b.container.y + b.container.height / 2, 215);
}

TEST(StandardBar, ZeroOffsetMakesTheMarkerADot) {
  const StandardBarLayout b = LayOutStandardBar(0, 0, 200, 8, kPreview, 0);
  EXPECT_EQ(b.picture, (IntRect{198, 194, 204, 12}));
  EXPECT_EQ(b.marker, (IntRect{300, 200, 0, 0}));
}

TEST(StandardBar, NoSizeNoBar) {
  for (const auto& wh : {std::pair{0, 8}, std::pair{200, 0}, std::pair{-5, 8}}) {
    const StandardBarLayout b = LayOutStandardBar(0, 0, wh.first, wh.second, kPreview, 0);
    EXPECT_FALSE(b.visible) << wh.first << " x " << wh.second;
    EXPECT_TRUE(b.drawn.IsEmpty());
  }
}

TEST(StandardBar, FourDigitValuesDrawOnlyWhatThePreviewShows) {
  const StandardBarLayout b = LayOutStandardBar(9999, 9999, 9999, 9999, kPreview, 13);
  ASSERT_TRUE(b.visible);
  EXPECT_EQ(b.picture.width, 9999 + 4 + 2 * 9999);
  EXPECT_EQ(b.drawn, (IntRect{0, 0, 600, 400})) << "never larger than the preview";
  // The bar's centre stays where the whole picture would put it, far off to the lower right
  // (half a pixel off: the picture's size is odd).
  EXPECT_NEAR(b.container.x + b.container.width / 2, 300 + 9999, 0.5);
  EXPECT_NEAR(b.container.y + b.container.height / 2, 200 + 9999, 0.5);
  const StandardBarLayout wide = LayOutStandardBar(9999, 0, 10, 8, kPreview, 13);
  EXPECT_EQ(wide.drawn, (IntRect{0, 194, 600, 12}));
}

TEST(StandardBarOutline, AnOutlineThatFitsIsDrawnWhole) {
  const StandardBarLayout b = LayOutStandardBar(20, -10, 200, 8, kPreview, 13);
  EXPECT_TRUE(OutlineInside(b.container, b.drawn));
  EXPECT_FALSE(OutlineInside({-5, 0, 10, 10}, {0, 0, 600, 400}));
}

TEST(StandardBarOutline, OnlyTheVisibleEdgesAreCutToThePreviewOnTheDashPattern) {
  // A 30,000-pixel container whose right and bottom edges lie far outside the preview.
  const DoubleRect r{-100.5, 50.5, 30000, 30000};
  const auto edges = VisibleOutline(r, {0, 0, 600, 400}, 15);
  ASSERT_EQ(edges.size(), 1u) << "only the top edge crosses the preview";
  const OutlineSegment& top = edges[0];
  EXPECT_DOUBLE_EQ(top.y0, 50.5);
  EXPECT_DOUBLE_EQ(top.y1, 50.5);
  EXPECT_LE(top.x0, -2);
  EXPECT_GT(top.x0, -2 - 15);
  EXPECT_DOUBLE_EQ(std::fmod(top.x0 - r.x, 15.0), 0.0) << "the dashes stay where they were";
  EXPECT_DOUBLE_EQ(top.x1, 602);
  // All four edges in view, each cut.
  const auto all = VisibleOutline({10, 10, 5000, 300}, {0, 0, 600, 400}, 15);
  EXPECT_EQ(all.size(), 3u) << "the right edge lies outside";
  // A zero-width marker: its two vertical edges, no horizontal ones of length 0.
  const auto line = VisibleOutline({300, 100, 0, 9000}, {0, 0, 600, 400}, 15);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_DOUBLE_EQ(line[0].x0, 300);
  EXPECT_DOUBLE_EQ(line[0].y1, 402);
  EXPECT_TRUE(VisibleOutline({700, 700, 10, 10}, {0, 0, 600, 400}, 15).empty());
}

TEST(CentredPicture, TruncatesHalves) {
  EXPECT_EQ(CentredIn({600, 400}, {245, 33}), (IntPoint{177, 183}));
  EXPECT_EQ(CentredIn({600, 400}, {700, 500}), (IntPoint{-50, -50}));
}

TEST(CustomBarPicture, ThePngBesideTheSwfElseTheLoadingFolders) {
  VQ::Test::TempDir dir;
  const wxString folder = wxString::FromUTF8(dir.path());
  const wxString swf = wxString::FromUTF8(dir.file("bar.swf"));
  const wxString loading = wxString::FromUTF8(dir.path() + "/loading");
  EXPECT_EQ(CustomBarPreviewPath(swf, loading), wxFileName(loading, "flash.png").GetFullPath());
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("bar.png"), "png"));
  EXPECT_EQ(CustomBarPreviewPath(swf, loading), wxFileName(folder, "bar.png").GetFullPath());
  EXPECT_EQ(CustomBarPreviewPath("", loading), wxFileName(loading, "flash.png").GetFullPath());
}

}  // namespace
