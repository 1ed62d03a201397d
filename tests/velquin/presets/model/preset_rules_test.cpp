// Preset headers read from enciphered files (and the files that are no presets), the checks of
// typed names, preset paths that stay in their folder, and folders compared whatever their
// spelling.
#include "velquin/presets/model/preset_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"
#include "util/computeexpressions.h"

namespace {

using velquin::PresetNameCheck;

// Writes presets into a temporary folder of its own for each test, so names can repeat between
// tests.
class PresetFiles : public ::testing::Test {
 protected:
  // An enciphered preset with this XML text as "<name>.spf".
  wxString Preset(const std::string& name, const std::string& xml) {
    const std::string path = dir_.file(name + ".spf");
    EXPECT_TRUE(VQ::Test::WriteFileText(path, xml));
    // Encrypt works on the file at this path, so the plain text has to be written first. The
    // checks are EXPECT ones because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(VQ::Util::Encrypt(wxString::FromUTF8(path)));
    return wxString::FromUTF8(path);
  }
  // An empty version or type leaves its element out altogether, which is how the cases below get a
  // header with no version or no type.
  static std::string Xml(const std::string& version, const std::string& type) {
    std::string xml = "<StitchParameters>";
    if (!version.empty()) xml += "<version>" + version + "</version>";
    if (!type.empty()) xml += "<Type>" + type + "</Type>";
    return xml + "<Date>2026-03-01 10:00</Date><Creator>ann</Creator></StitchParameters>";
  }
  VQ::Test::TempDir dir_;
};

TEST_F(PresetFiles, HeadersByVersionAndLensType) {
  struct Case {
    std::string version, type;
    bool preset;
    const char* word;
  };
  // The two versions treat unknown types differently. Version 6 refuses the file, as with 5 or 0,
  // while version 7 still lists it with an empty word, as with 9. A version 7 type that is missing
  // or no number reads as Circular, the word for type 0. Versions other than 6 and 7 are refused,
  // and 6.5 is not rounded to 6.
  const Case cases[] = {
      {"6.00", "120", true, "Circular"}, {"6", "10", true, "Circular"},
      {"6.00", "20", true, "Drum"},      {"6.00", "30", true, "FullFrame"},
      {"6.00", "100", true, "Normal"},   {"6.00", "5", false, ""},
      {"6.00", "0", false, ""},          {"7.00", "9", true, ""},
      {"7", "2", true, "FullFrame"},     {"7.0", "1", true, "Drum"},
      {"7.00", "", true, "Circular"},    {"7.00", "x", true, "Circular"},
      {"8.00", "1", false, ""},          {"", "1", false, ""},
      {"seven", "1", false, ""},         {"6.5", "10", false, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The counter gives each case a file of its own. It has moved on by the time the name is
    // checked, hence n - 1 below: the first case writes p0 and expects "p0", the file's name
    // without its extension.
    const wxString path = Preset("p" + std::to_string(n++), Xml(c.version, c.type));
    wxString name, word, author, date;
    const bool read = velquin::ReadStitchingParameterHeader(path, name, word, author, date);
    EXPECT_EQ(read, c.preset) << c.version << " / " << c.type;
    // The output strings are compared only for a header that was read and should have been.
    if (!read || !c.preset) continue;
    EXPECT_EQ(word, c.word) << c.version << " / " << c.type;
    EXPECT_EQ(name, wxString::Format("p%d", n - 1));
    EXPECT_EQ(author, "ann");
    EXPECT_EQ(date, "2026-03-01 10:00");
  }
}

TEST_F(PresetFiles, FilesThatAreNoPresets) {
  wxString name, word, author, date;
  const std::string plain = dir_.file("plain.spf");
  ASSERT_TRUE(VQ::Test::WriteFileText(plain, Xml("7.00", "1")));  // not enciphered
  EXPECT_FALSE(velquin::ReadStitchingParameterHeader(wxString::FromUTF8(plain), name, word,
                                                     author, date));
  const std::string seven = dir_.file("seven.spf");
  // Seven bytes, neither enciphered nor XML: the reader has to return false on so short a file.
  ASSERT_TRUE(VQ::Test::WriteFileText(seven, "1234567"));
  EXPECT_FALSE(velquin::ReadStitchingParameterHeader(wxString::FromUTF8(seven), name, word,
                                                     author, date));
  EXPECT_FALSE(velquin::ReadStitchingParameterHeader(wxString::FromUTF8(dir_.file("none.spf")),
                                                     name, word, author, date));
  // This file differs from a readable one only in the key passed to the reader, so the refusal
  // comes from the key.
  const wxString wrong_key = Preset("other", Xml("7.00", "1"));
  EXPECT_FALSE(velquin::ReadStitchingParameterHeader(wrong_key, name, word, author, date,
                                                     "another key"));
}

TEST(PresetNames, CommittedNamesThatCannotBecomeFiles) {
  struct Case {
    const char* name;
    PresetNameCheck check;
  };
  // Blanks alone count as empty, not as invalid, so the user can be told to type a name.
  // Separators of either kind, a leading dot and control characters are invalid.
  const Case cases[] = {
      {"Foo", PresetNameCheck::kOk},         {"My rig 2", PresetNameCheck::kOk},
      {"", PresetNameCheck::kEmpty},         {"   ", PresetNameCheck::kEmpty},
      {"../x", PresetNameCheck::kInvalid},   {"a/b", PresetNameCheck::kInvalid},
      {"a\\b", PresetNameCheck::kInvalid},   {"..", PresetNameCheck::kInvalid},
      {".hidden", PresetNameCheck::kInvalid}, {"tab\there", PresetNameCheck::kInvalid},
      {"new\nline", PresetNameCheck::kInvalid},
  };
  for (const Case& c : cases) EXPECT_EQ(velquin::CheckPresetName(c.name), c.check) << c.name;
  // The limit includes the extension: 251 + 4 is 255 characters and passes, 252 + 4 is 256 and
  // does not.
  EXPECT_EQ(velquin::CheckPresetName(wxString('x', 251)), PresetNameCheck::kOk);
  EXPECT_EQ(velquin::CheckPresetName(wxString('x', 252)), PresetNameCheck::kInvalid)
      << "with \".spf\" longer than a file name may be";
  // The dot is refused as a typed character as well, although it is legal in a file name.
  for (const char c : std::string("*?\\/:\"<>|.")) EXPECT_TRUE(velquin::IsRefusedPresetChar(c)) << c;
  EXPECT_FALSE(velquin::IsRefusedPresetChar('a'));
  EXPECT_FALSE(velquin::IsRefusedPresetChar(' '));
}

TEST(PresetNames, APresetPathStaysInItsFolder) {
  EXPECT_EQ(velquin::PresetFilePath("/data/stitchparam", "Foo"), "/data/stitchparam/Foo.spf");
  EXPECT_EQ(velquin::PresetFilePath("/data/stitchparam", "Foo"),
            velquin::PresetFilePath("/data/stitchparam/", "Foo"));
  // A name that fails the check gives an empty path, so a caller has to test for that before using
  // the result.
  EXPECT_EQ(velquin::PresetFilePath("/data/stitchparam", "../x"), "");
  EXPECT_EQ(velquin::PresetFilePath("/data/stitchparam", "a/b"), "");
  EXPECT_EQ(velquin::PresetFilePath("/data/stitchparam", ""), "");
  EXPECT_EQ(velquin::PresetFolderOf("/data/stitchparam/Foo.spf"), "/data/stitchparam");
}

TEST_F(PresetFiles, FoldersCompareAsTheFileSystemSeesThem) {
  const wxString folder = wxString::FromUTF8(dir_.path());
  // The link lies inside the folder it points to, so the same directory gets a second path that
  // shares no final component with the first.
  ASSERT_EQ(::symlink(dir_.path().c_str(), dir_.file("link").c_str()), 0);
  EXPECT_TRUE(velquin::SamePlace(folder, folder + "/"));
  EXPECT_TRUE(velquin::SamePlace(folder, folder + "/."));
  EXPECT_TRUE(velquin::SamePlace(folder, wxString::FromUTF8(dir_.file("link"))));
  EXPECT_FALSE(velquin::SamePlace(folder, folder + "/missing"));
  EXPECT_FALSE(velquin::SamePlace("", folder));
  // The exact match is at row 1, so the search must pass over "foo" at row 0. No match gives -1.
  EXPECT_EQ(velquin::FindPresetRow({"foo", "Foo"}, "Foo"), 1) << "case counts";
  EXPECT_EQ(velquin::FindPresetRow({"foo"}, "FOO"), -1);
}

}  // namespace
