// The preset file's tree: what is written, how it reads back, the proposed names and the
// reading rules of hand-made and version-6 files.
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>

#include <cmath>
#include <string>

#include "support/temp_dir.h"
#include "util/computeexpressions.h"
#include "velquin/presets/model/preset_rules.h"
#include "velquin/presets/preset_file.h"
#include "xml/xmlnode.h"

namespace {

using namespace velquin;
using VQ::Test::TempDir;

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// The source that the writing tests share. Centre and yaw differ per photo (1012 and 30 degrees,
// then 1013 and 120 degrees), so swapped groups would show up. The date and creator are fixed, so
// that the written text can be compared and a second call gives equal values to check against.
PresetSource TwoPhotos() {
  PresetSource s;
  s.lens_type = 0;
  s.creator = "tester";
  s.when = wxDateTime(27, wxDateTime::Dec, 2026, 17, 56, 38);
  for (int k = 0; k < 2; ++k) {
    SourceImage image;
    image.Info.Center_X = 1012 + k;
    image.Info.Center_Y = 988;
    image.Info.Radius = 700;
    ImageParam p;
    p.Yaw = 30.0 + 90.0 * k;
    p.Pitch = -12.5;
    p.Roll = 0.25;
    p.Hfov = 90;
    // Small enough that six fixed decimals would write it as 0, so reading it back shows that the
    // number keeps its precision.
    p.Alpha = 1e-7;
    p.Width = 3000;
    p.Height = 2000;
    p.Tilt = true;
    p.expos_correct_ref_idx = 1;
    p.gain_G = 1.25;
    ShiftParam sh;
    sh.src_img_type = 2;
    sh.src_opt_y = 45.5f;
    sh.src_opt_a = 0.1f;
    sh.dst_img_w = 4000;
    sh.fin_opt_r = -3.0f;
    s.images.push_back(image);
    s.params.push_back(p);
    s.shifts.push_back(sh);
  }
  s.comm.sph_pano_hfov_right = 359.5;
  s.comm.bOriginal_opt = false;
  s.comm.OptimizerSetting = 1;
  return s;
}

// A hand-made preset of `body` (XML text) enciphered as the app writes it.
wxString WritePlain(const TempDir& dir, const std::string& name, const std::string& body) {
  const wxString path = W(dir.file(name));
  wxFile f;
  EXPECT_TRUE(f.Create(path, true) && f.Write(W(body)));
  // Encrypt opens the file by its path, so this handle is closed first.
  f.Close();
  EXPECT_TRUE(VQ::Util::Encrypt(path));
  return path;
}

TEST(PresetFile, WrittenEncipheredAndReadBackWithTheAnglesInRadians) {
  TempDir dir;
  const wxString path = W(dir.file("stitchparam/Circular 2_1.spf"));  // the folder is made
  ASSERT_TRUE(WritePresetTree(BuildPresetTree(TwoPhotos()), path));

  wxString raw;
  // ISO 8859-1 gives a character for every byte, so the enciphered content can be read as text
  // without a failed conversion hiding what is there.
  wxFile(path).ReadAll(&raw, wxConvISO8859_1);
  EXPECT_EQ(raw.Find("StitchingParameter"), wxNOT_FOUND);  // enciphered on disk
  wxString text;
  ASSERT_TRUE(VQ::Util::DecryptFileToString(path, &text));
  EXPECT_NE(text.Find("<StitchingParameter"), wxNOT_FOUND) << text;
  EXPECT_NE(text.Find("version=\"7.00\""), wxNOT_FOUND);
  // The blank after the bracket and the one at the end belong to the format, because
  // ParsePresetCenter skips characters by position.
  EXPECT_NE(text.Find("<Center>( 1012, 988) </Center>"), wxNOT_FOUND);
  EXPECT_NE(text.Find("<Date>Sun Dec 27 17:56:38 2026</Date>"), wxNOT_FOUND);
  EXPECT_NE(text.Find("<Creator>tester</Creator>"), wxNOT_FOUND);

  PresetTree tree;
  ASSERT_EQ(ReadPresetTree(path, tree), PresetReadError::kNone);
  EXPECT_EQ(tree.version, 7);
  EXPECT_EQ(tree.lens_type, 0);
  // The file holds radians: 30 degrees are stored as about 0.5236. The comparison is exact, so the
  // written text must give back the same double.
  EXPECT_EQ(VQ::Xml::GetDouble("PropertyGroup/FisheyeProperty/Yaw", tree.root),
            30.0 * 2 * M_PI / 360);
  ASSERT_EQ(PresetGroupCount(tree, "PropertyGroup"), 2u);
  ASSERT_EQ(PresetGroupCount(tree, "ShiftGroup"), 2u);
  ASSERT_EQ(PresetGroupCount(tree, "CommonParamGroup"), 1u);

  const PresetSource source = TwoPhotos();
  for (unsigned k = 0; k < 2; ++k) {
    ImageInfo info;
    ImageParam p;
    ReadPresetProperty(PresetGroupChild(tree, "PropertyGroup", k), info, p);
    EXPECT_EQ(info.Center_X, 1012 + static_cast<int>(k));
    EXPECT_EQ(info.Center_Y, 988);
    EXPECT_EQ(info.Radius, 700);
    // Angles pass through radians and back and may differ in the last digits, hence the tolerance.
    // Alpha and gain_G are not converted and have to match exactly.
    EXPECT_NEAR(p.Yaw, source.params[k].Yaw, 1e-12);
    EXPECT_NEAR(p.Pitch, -12.5, 1e-12);
    EXPECT_NEAR(p.Hfov, 90.0, 1e-12);
    EXPECT_EQ(p.Alpha, 1e-7);
    EXPECT_EQ(p.Width, 3000);
    EXPECT_TRUE(p.Tilt);
    // TwoPhotos leaves Trans alone, so this checks that an untouched flag comes back false and
    // does not follow Tilt.
    EXPECT_FALSE(p.Trans);
    EXPECT_EQ(p.expos_correct_ref_idx, 1);
    EXPECT_EQ(p.gain_G, 1.25);

    ShiftParam sh;
    ReadPresetShift(PresetGroupChild(tree, "ShiftGroup", k), sh);
    EXPECT_EQ(sh.src_img_type, 2);
    EXPECT_FLOAT_EQ(sh.src_opt_y, 45.5f);
    EXPECT_FLOAT_EQ(sh.src_opt_a, 0.1f);
    EXPECT_EQ(sh.dst_img_w, 4000);
    EXPECT_FLOAT_EQ(sh.fin_opt_r, -3.0f);
  }
  CommParam comm;
  ReadPresetCommon(PresetGroupChild(tree, "CommonParamGroup", 0), comm);
  EXPECT_EQ(comm.sph_pano_hfov_right, 359.5);
  EXPECT_EQ(comm.sph_pano_hfov_left, 0.0);
  EXPECT_FALSE(comm.bOriginal_opt);
  EXPECT_EQ(comm.OptimizerSetting, 1);

  // The manager's header reader lists it.
  wxString name, type, author, date;
  ASSERT_TRUE(ReadStitchingParameterHeader(path, name, type, author, date));
  // The name comes from the file name, not from the tree. This file has its version as an
  // attribute of StitchingParameter, unlike the hand-made headers of the rules test with their
  // version element, and the same reader takes both.
  EXPECT_EQ(name, "Circular 2_1");
  EXPECT_EQ(type, "Circular");
  EXPECT_EQ(author, "tester");
}

TEST(PresetFile, AFailedWriteKeepsTheOldPresetAndLeavesNothingBehind) {
  TempDir dir;
  const wxString folder = W(dir.file("stitchparam"));
  const wxString path = folder + "/Normal 2_1.spf";
  ASSERT_TRUE(WritePresetTree(BuildPresetTree(TwoPhotos()), path));
  wxString before;
  ASSERT_TRUE(VQ::Util::DecryptFileToString(path, &before));

  // An unnamed element cannot be written: the old file stays whole.
  const VQ::Xml::XmlNodePtr bad = VQ::Xml::NewElement();
  // The failure must show before the old file is touched, or the text read below would differ.
  EXPECT_FALSE(WritePresetTree(bad, path));
  wxString after;
  ASSERT_TRUE(VQ::Util::DecryptFileToString(path, &after));
  EXPECT_EQ(after, before);
  wxArrayString files;
  // Hidden files are listed too, so a temporary file left under a dotted name would also be
  // counted.
  wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
  EXPECT_EQ(files.size(), 1u);

  // Only the last folder level is made.
  EXPECT_FALSE(WritePresetTree(BuildPresetTree(TwoPhotos()), W(dir.file("a/b/x.spf"))));
  // Both "a" and "a/b" are missing here, and the refused write must not leave the first of them
  // behind.
  EXPECT_FALSE(wxFileName::DirExists(W(dir.file("a"))));
}

TEST(PresetFile, ProposedNamesCountUpFromOne) {
  TempDir dir;
  const wxString folder = W(dir.path());
  const wxString first = ProposePresetPath(folder, 3, 6);
  EXPECT_EQ(wxFileName(first).GetFullName(), "Normal 6_1.spf");
  // An empty file is enough to take the number: only the name is looked at, so the next proposal
  // is 6_2.
  wxFile().Create(first);
  EXPECT_EQ(wxFileName(ProposePresetPath(folder, 3, 6)).GetFullName(), "Normal 6_2.spf");
  EXPECT_EQ(wxFileName(ProposePresetPath(folder, 0, 4)).GetFullName(), "Circular 4_1.spf");
  EXPECT_EQ(wxFileName(ProposePresetPath(folder, 1, 2)).GetFullName(), "Drum 2_1.spf");
  EXPECT_EQ(wxFileName(ProposePresetPath(folder, 2, 3)).GetFullName(), "FullFrame 3_1.spf");
  // Lens types outside 0 to 3 have no word for the name, and the result is an empty path.
  EXPECT_EQ(ProposePresetPath(folder, 4, 6), "");
  EXPECT_EQ(ProposePresetPath(folder, -1, 6), "");
}

TEST(PresetFile, CenterTextsReadFromTheThirdCharacterAndWithoutTheLast) {
  struct Case {
    const char* text;
    int x, y;
  };
  // The first two characters are skipped whatever they are. "(1012,988)" has no blank after the
  // bracket, so its leading 1 is lost and x becomes 12. Without a comma, as in "( 42", x keeps
  // both digits and y is 0. Text that is no number gives 0.
  const Case cases[] = {
      {"( 1012, 988) ", 1012, 988}, {"(1012,988)", 12, 988}, {"( 5, 7)", 5, 7},
      {"( abc, ) ", 0, 0},          {"", 0, 0},              {"( 42", 42, 0},
      {"( -3, -4) ", -3, -4},
  };
  for (const Case& c : cases) {
    // The start value appears in no case, so an expected 0 proves that the function wrote it and
    // did not just leave the variable alone.
    int32_t x = -99, y = -99;
    ParsePresetCenter(c.text, x, y);
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
  }
}

TEST(PresetFile, VersionsAndLensCodes) {
  struct Case {
    int version, code, lens;
  };
  // Version 6 files use codes of their own: 10 and 120 both mean lens 0, 20 means 1, 30 means 2
  // and 100 means 3. Version 7 stores the lens type directly, so 120 is unknown there. An unknown
  // code or version gives -1.
  const Case cases[] = {{6, 10, 0}, {6, 120, 0}, {6, 20, 1},  {6, 30, 2}, {6, 100, 3},
                        {6, 40, -1}, {6, 0, -1}, {7, 0, 0},   {7, 3, 3},  {7, 120, -1},
                        {5, 0, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(PresetLensType(c.version, c.code), c.lens) << c.version << " " << c.code;
  }
  EXPECT_EQ(PresetVersionOf("7.00"), 7);
  EXPECT_EQ(PresetVersionOf("6"), 6);
  // A fraction is not cut off: 6.5 is no version and gives 0, as does text that is no number.
  EXPECT_EQ(PresetVersionOf("6.5"), 0);
  EXPECT_EQ(PresetVersionOf(""), 0);
  EXPECT_EQ(PresetVersionOf("seven"), 0);
}

TEST(PresetFile, ReadingRulesOfHandMadeFiles) {
  TempDir dir;
  PresetTree tree;
  // Each file gets one step further than the one before: it cannot be deciphered, then it is not
  // XML, then it is XML without a version. A missing file is reported as kDecrypt, with no error
  // of its own.
  EXPECT_EQ(ReadPresetTree(W(dir.file("missing.spf")), tree), PresetReadError::kDecrypt);
  EXPECT_EQ(ReadPresetTree(WritePlain(dir, "text.spf", "not xml <"), tree),
            PresetReadError::kParse);
  EXPECT_EQ(ReadPresetTree(WritePlain(dir, "nov.spf", "<StitchingParameter><Type>3</Type>"
                                                      "</StitchingParameter>"),
                           tree),
            PresetReadError::kVersion);

  // Version 6, Type 120, children taken by position whatever their names, values missing.
  const wxString v6 = WritePlain(dir, "v6.spf",
                                 "<StitchingParameter version=\"6\"><Type>120</Type>"
                                 "<PropertyGroup><A><Yaw>0.5</Yaw></A><B/></PropertyGroup>"
                                 "</StitchingParameter>");
  ASSERT_EQ(ReadPresetTree(v6, tree), PresetReadError::kNone);
  EXPECT_EQ(tree.version, 6);
  EXPECT_EQ(tree.lens_type, 0);
  EXPECT_EQ(PresetGroupCount(tree, "PropertyGroup"), 2u);
  EXPECT_EQ(PresetGroupCount(tree, "ShiftGroup"), 0u);
  ImageInfo info;
  ImageParam p;
  // The fields are filled with values that differ from their defaults, so the checks below show
  // that a missing element resets its field and does not keep what the caller had.
  p.gain_G = 7;
  p.expos_correct_ref_idx = 3;
  p.Hfov = 50;
  p.B_Use_Mask = true;
  ReadPresetProperty(PresetGroupChild(tree, "PropertyGroup", 0), info, p);
  // The 0.5 radians of the file become about 28.65 degrees.
  EXPECT_NEAR(p.Yaw, 0.5 * 360 / (2 * M_PI), 1e-9);
  // Not every default is zero: a missing gain reads as 1 and a missing reference index as -1.
  EXPECT_EQ(p.gain_G, 1.0);
  EXPECT_EQ(p.expos_correct_ref_idx, -1);
  EXPECT_EQ(p.Hfov, 0.0);
  EXPECT_FALSE(p.B_Use_Mask);
  EXPECT_EQ(info.Center_X, 0);
}

TEST(PresetFile, TheDateUsesEnglishNamesAndFixedWidths) {
  const wxDateTime when(5, wxDateTime::Jan, 2027, 8, 3, 9);
  const wxString text = PresetDateText(when);
  // Day, hour, minute and second are padded to two digits, so 5 becomes 05 and the text is 24
  // characters long for this date as for others with a four-digit year.
  EXPECT_EQ(text, "Tue Jan 05 08:03:09 2027");
  EXPECT_EQ(text.length(), 24u);
  EXPECT_FALSE(PresetCreatorName().empty());
}

}  // namespace
