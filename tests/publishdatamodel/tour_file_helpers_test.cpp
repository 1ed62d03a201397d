// The name a chosen file gets inside a tour, and the stage size of an SWF header.
#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "publish_fixtures.h"
#include "publishdatamodel/tour_file_helpers.h"
#include "support/temp_dir.h"

namespace {

using PublishFixtures::SwfBytes;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;

// One row drives both functions: path goes in, safe is the cleaned file name and extension is the
// part after the last dot, without the dot.
struct NameCase {
  const char* name;
  const char* path;
  const char* safe;
  const char* extension;
};
// The folder part goes first, so the dot in "My.Pics" plays no role, then unsafe characters turn
// into underscores one for one. In "?:\.%&=*()x.mp3" ten characters come before the x, so ten
// underscores do too. Only "/" splits off a folder here, which is why the drive and folders of
// "C:\Sounds\loop.wav" stay in the name.
const NameCase kNames[] = {
    {"FolderDotsAndParentheses", "/x/My.Pics/a b(1).jpg", "a b_1_.jpg", "jpg"},
    {"OnlyTheLastExtensionStays", "x.y.png", "x_y.png", "png"},
    {"ATrailingDotIsKept", "/music/song.", "song.", ""},
    {"NoExtension", "/music/song", "song", ""},
    {"EveryUnsafeCharacter", "/s/?:\\.%&=*()x.mp3", "__________x.mp3", "mp3"},
    {"ABackslashIsPartOfTheName", "C:\\Sounds\\loop.wav", "C__Sounds_loop.wav", "wav"},
    {"BlanksAndOtherCharactersStay", "/t/été <2>'q'.swf", "été <2>'q'.swf", "swf"},
    {"Empty", "", "", ""},
};
class SafeNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(SafeNames, AreTheNameWithItsExtension) {
  const NameCase& c = GetParam();
  EXPECT_EQ(SafeFileName(wxString::FromUTF8(c.path)).utf8_string(), c.safe);
  EXPECT_EQ(FileExtension(wxString::FromUTF8(c.path)).utf8_string(), c.extension);
}
INSTANTIATE_TEST_SUITE_P(All, SafeNames, ::testing::ValuesIn(kNames),
                         [](const auto& i) { return std::string(i.param.name); });

// The dot counts as unsafe here, while a safe file name keeps its last one, so the extension must
// be kept apart before this replacement runs. The blank between l and m stays.
TEST(ReplaceUnsafeCharacters, LeavesOnlyUnderscoresInTheirPlace) {
  wxString t = "a?b:c/d\\e.f%g&h=i*j(k)l m";
  ReplaceUnsafeCharacters(t);
  EXPECT_EQ(t, "a_b_c_d_e_f_g_h_i_j_k_l m");
}

TEST(CSWFFile, CompressedAndPlainFilesWithOneStageGiveOneSize) {
  TempDir dir;
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "CWS" : "FWS");
    const std::string path = dir.file(compressed ? "c.swf" : "f.swf");
    // The stage is given in twips, 20 to a pixel: 2000 by 1000 must read as 100 by 50 whether the
    // body is compressed or not.
    ASSERT_TRUE(WriteFileText(path, SwfBytes(2000, 1000, compressed)));
    CSWFFile swf;
    ASSERT_TRUE(swf.ReadFile(path));
    EXPECT_EQ(swf.Width, 100);
    EXPECT_EQ(swf.Height, 50);
  }
}

TEST(CSWFFile, TwipsAreTruncatedToPixels) {
  // 2019 / 20 is 100.95 and 39 / 20 is 1.95; rounding would give 101 and 2. The last argument sets
  // the bits per rectangle field, and 2019 fits in 12.
  const std::string bytes = SwfBytes(2019, 39, false, 12);
  wxMemoryInputStream in(bytes.data(), bytes.size());
  CSWFFile swf;
  ASSERT_TRUE(swf.ReadStream(in));
  EXPECT_EQ(swf.Width, 100);
  EXPECT_EQ(swf.Height, 1);
}

TEST(CSWFFile, WideFieldsAreReadMostSignificantBitFirst) {
  // 31-bit fields: the widest the 5-bit size allows.
  const std::string bytes = SwfBytes(0x7FFFFFEC, 20 * 12345, true, 31);
  wxMemoryInputStream in(bytes.data(), bytes.size());
  CSWFFile swf;
  ASSERT_TRUE(swf.ReadStream(in));
  // 0x7FFFFFEC has the top one of its 31 bits set, so a reader that took that bit for a sign would
  // give a negative width.
  EXPECT_EQ(swf.Width, 0x7FFFFFEC / 20);
  EXPECT_EQ(swf.Height, 12345);
}

TEST(CSWFFile, WhatIsNoSwfLeavesTheSizeAsItWas) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string good = SwfBytes(2000, 1000, false);
  const Case cases[] = {
      {"Gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13)},
      {"ShortSignature", "FW"},
      {"TruncatedRectangle", good.substr(0, 10)},
      {"DamagedZlibBody", "CWS\x0a\x20\x00\x00\x00garbage-not-zlib"},
      {"Empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileText(dir.file("x.swf"), c.bytes));
    CSWFFile swf;
    // Values other than the default 0 show that a failed read writes nothing, not even a reset.
    swf.Width = 7;
    swf.Height = 9;
    EXPECT_FALSE(swf.ReadFile(dir.file("x.swf")));
    EXPECT_EQ(swf.Width, 7);
    EXPECT_EQ(swf.Height, 9);
  }
  CSWFFile missing;
  // A file that cannot be opened is reported through the return value, and the width keeps its
  // initial 0.
  EXPECT_FALSE(missing.ReadFile(dir.file("none.swf")));
  EXPECT_EQ(missing.Width, 0);
}

}  // namespace
