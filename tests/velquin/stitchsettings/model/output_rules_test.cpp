// Quality bands, the next free output name, the output-name check and the TIFF depths.
#include "velquin/stitchsettings/model/output_rules.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using namespace velquin;

// One row runs left to right through the three functions. A stored 95 opens as level 9, is saved
// back as 90 and shows preset 3, so opening and saving may change the number. Stored values
// outside 0 to 100 are held to the end levels: -20 gives 0 and 150 gives 10.
struct QualityCase {
  int stored, level, saved, preset;
};
// The level a stored quality opens with, what it is saved as, and the preset it shows.
const QualityCase kQuality[] = {
    {95, 9, 90, 3}, {100, 10, 100, 3}, {90, 9, 90, 3}, {80, 8, 80, 2}, {70, 7, 70, 2},
    {60, 6, 60, 1}, {50, 5, 50, 1},    {40, 4, 40, 0}, {9, 0, 10, 0},   {0, 0, 10, 0},
    {-20, 0, 10, 0}, {150, 10, 100, 3},
};
TEST(QualityLevels, OpenSaveAndPreset) {
  for (const QualityCase& c : kQuality) {
    const int level = QualityLevelOfJpeg(c.stored);
    EXPECT_EQ(level, c.level) << c.stored;
    // The saved quality is worked out from the level, not from the stored number. Level 0 is saved
    // as 10, so 0, 9 and -20 all come back as 10.
    EXPECT_EQ(JpegOfQualityLevel(level), c.saved) << c.stored;
    EXPECT_EQ(QualityPresetOfLevel(level), c.preset) << c.stored;
  }
}

TEST(QualityLevels, EveryLevelLiesInExactlyOneBandWithItsTop) {
  // Highest level of each preset, lowest preset first. Level 4 still belongs to preset 0, while
  // level 5 (stored 50) already belongs to preset 1.
  const int tops[kQualityPresetCount] = {4, 6, 8, 10};
  for (int level = 0; level <= kMaxQualityLevel; ++level) {
    int bands = 0;
    for (int preset = 0; preset < kQualityPresetCount; ++preset) {
      // The result adds 0 or 1, so a level in a gap between bands counts 0 and one in two
      // overlapping bands counts 2. Either fails the check for 1.
      bands += LevelInQualityPreset(level, preset);
    }
    EXPECT_EQ(bands, 1) << level;
  }
  for (int preset = 0; preset < kQualityPresetCount; ++preset) {
    EXPECT_EQ(QualityPresetTop(preset), tops[preset]);
    EXPECT_TRUE(LevelInQualityPreset(tops[preset], preset));
  }
}

TEST(QualityLevels, TypedTextWithinTheRangeOnly) {
  struct Typed {
    const char* text;
    bool accepted;
    int level;
  };
  const Typed cases[] = {{"7", true, 7}, {"0", true, 0}, {"10", true, 10}, {"11", false, 3},
                         {"", false, 3}, {"-1", false, 3}, {"x", false, 3}};
  for (const Typed& c : cases) {
    // The start value 3 differs from each accepted result, so a rejected text must return false
    // and also leave the caller's level as it was.
    int level = 3;
    EXPECT_EQ(ParseQualityLevel(c.text, level), c.accepted) << c.text;
    EXPECT_EQ(level, c.level) << c.text;
  }
}

// The name becomes part of the test's name, so it must be unique and hold only characters that
// GoogleTest accepts there. Files and folders are listed apart because they are created by
// different calls.
struct NameCase {
  const char* name;
  std::vector<const char*> files;
  std::vector<const char*> folders;
  const char* expected;
};
// The next number is one above the largest found, not the first gap: pano_7.jpg alone gives
// pano_8. Numbers compare as values, so 9 and 10 give 11, where a text comparison would rank 9
// highest. The prefix is case-sensitive, and only digits may stand between it and the extension or
// the end of the name.
const NameCase kNames[] = {
    {"EmptyFolder", {}, {}, "pano_1"},
    {"OneImage", {"pano_7.jpg"}, {}, "pano_8"},
    {"FaceFileIgnored", {"pano_7_front.jpg"}, {}, "pano_1"},
    {"ImageBesideItsFace", {"pano_7.jpg", "pano_7_front.jpg"}, {}, "pano_8"},
    {"NumbersNotText", {"pano_9.jpg", "pano_10.tif"}, {}, "pano_11"},
    {"FoldersAndBareNamesCount", {"pano_5"}, {"pano_12"}, "pano_13"},
    {"OtherNamesIgnored", {"Pano_9.jpg", "xpano_9.jpg", "pano_.jpg", "pano_3a.jpg", ".pano_4"},
     {}, "pano_1"},
    {"NumberTooLargeIgnored", {"pano_99999999999.jpg", "pano_2.jpg"}, {}, "pano_3"},
};
class NextFreeName : public ::testing::TestWithParam<NameCase> {};
TEST_P(NextFreeName, FollowsTheLargestNumber) {
  const NameCase& c = GetParam();
  VQ::Test::TempDir dir;
  // ASSERT ends the test at once, so a failed write is not mistaken for a wrong next name.
  for (const char* file : c.files) ASSERT_TRUE(VQ::Test::WriteFileText(dir.file(file), "x"));
  for (const char* folder : c.folders) ASSERT_TRUE(wxMkdir(dir.file(folder)));
  EXPECT_EQ(NextFreeFileName(dir.path(), "pano_"), c.expected);
}
INSTANTIATE_TEST_SUITE_P(All, NextFreeName, ::testing::ValuesIn(kNames),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(NextFreeNameOf, AMissingFolderStartsAtOne) {
  VQ::Test::TempDir dir;
  // A folder that does not exist and an empty folder path both count as having no names, so
  // numbering starts at 1 without an error.
  EXPECT_EQ(NextFreeFileName(dir.file("missing"), "pano_"), "pano_1");
  EXPECT_EQ(NextFreeFileName("", "pano_"), "pano_1");
}

struct OutputNameCase {
  const char* label;
  const char* name;
  bool valid;
};
// A single dot inside a name is accepted, but a leading dot or two dots in a row are not. Blanks
// may separate words but cannot be the whole name, and control characters such as tab and 0x7f are
// refused.
const OutputNameCase kOutputNames[] = {
    {"Plain", "pano_3", true},      {"Blank", "my pano", true},
    {"InnerDot", "pano.v2", true},  {"Accented", "\xc3\xa9t\xc3\xa9", true},
    {"Empty", "", false},           {"OnlyBlanks", "  ", false},
    {"LeadingDot", ".x", false},    {"ParentFolder", "../x", false},
    {"DoubleDot", "a..b", false},   {"Slash", "a/b", false},
    {"Backslash", "a\\b", false},   {"Tab", "a\tb", false},
    {"Delete", "a\x7f", false},
};
class OutputName : public ::testing::TestWithParam<OutputNameCase> {};
TEST_P(OutputName, StaysInTheChosenFolder) {
  const OutputNameCase& c = GetParam();
  // The accented row is written as UTF-8 bytes, so it is decoded explicitly instead of through the
  // current locale.
  const wxString name = wxString::FromUTF8(c.name);
  EXPECT_EQ(IsValidOutputName(name), c.valid);
  const wxString path = ComposeOutputPath("/out/put", name, "jpg");
  if (c.valid) {
    EXPECT_EQ(path, "/out/put/" + name + ".jpg");
  } else {
    // A refused name gives an empty path, so a caller can test the composed path alone.
    EXPECT_EQ(path, "");
  }
}
INSTANTIATE_TEST_SUITE_P(All, OutputName, ::testing::ValuesIn(kOutputNames),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(OutputPaths, FolderFacesAndTheSourceFolder) {
  // A separator already at the end of the folder is not doubled; "/out" and "/out/" lead to the
  // same file.
  EXPECT_EQ(ComposeOutputPath("/out/", "pano_3", "tif"), "/out/pano_3.tif");
  EXPECT_EQ(ComposeOutputPath("", "pano_3", "tif"), "") << "no folder chosen";
  const std::vector<wxString> faces = CubeFacePaths("/out", "pano_3", "jpg");
  // The vectors compare element by element, so the order of the faces is checked along with their
  // names.
  const std::vector<wxString> expected = {"/out/pano_3_front.jpg", "/out/pano_3_right.jpg",
                                          "/out/pano_3_back.jpg",  "/out/pano_3_left.jpg",
                                          "/out/pano_3_top.jpg",   "/out/pano_3_bottom.jpg"};
  EXPECT_EQ(faces, expected);
  EXPECT_EQ(FolderOf("/photos/trip/IMG_1.jpg"), "/photos/trip");
}

struct DepthCase {
  int given;
  std::vector<int> entries;
  int selection;
};
// Depths between the offered ones fall back to the next lower entry: 12 offers only 8, and 24
// offers 8 and 16. The selection is the index of the last, deepest entry. A depth of 0 still
// offers 8, so the list is not empty.
const DepthCase kDepths[] = {
    {8, {8}, 0}, {16, {8, 16}, 1}, {32, {8, 16, 32}, 2}, {0, {8}, 0}, {12, {8}, 0}, {24, {8, 16}, 1},
};
TEST(TiffDepths, OfferedUpToTheGivenOne) {
  for (const DepthCase& c : kDepths) {
    EXPECT_EQ(TiffDepthEntries(c.given), c.entries) << c.given;
    EXPECT_EQ(TiffDepthSelection(c.given), c.selection) << c.given;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(TiffDepthOfEntry(c.given, static_cast<int>(i)), c.entries[i]) << c.given;
    }
    // Index -1, which stands for no selection in wxWidgets lists, reads as 8 whatever depth was
    // given.
    EXPECT_EQ(TiffDepthOfEntry(c.given, -1), 8);
  }
  EXPECT_EQ(BitDepthLabel(16), "16Bits/Channel");
}

}  // namespace
