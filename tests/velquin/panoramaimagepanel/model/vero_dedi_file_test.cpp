// The ".pe" edit file: what is written (element order, formats, read back by xmllint, also
// under a French locale), what the reader takes and what it refuses from a file that came with
// a shared project, and how the state applies what was read.
#include "velquin/panoramaimagepanel/model/vero_dedi_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <cmath>
#include <locale>
#include <string>

#include "preview_fixtures.h"
#include "support/child_process.h"
#include "support/locales.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"
#include "support/temp_dir.h"
#include "velquin/panoramaimagepanel/model/pano_edit_state.h"

namespace {

using velquin::VeroDediFileEdits;

// Command output ends in a newline, which would spoil the exact string comparisons. Only the end
// is trimmed, so leading blanks still show up as a difference.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// What xmllint's XPath evaluation says about the file.
std::string XPath(const std::string& path, const std::string& expression) {
  const VQ::Test::ChildResult r = VQ::Test::RunChild({VQ_XMLLINT, "--xpath", expression, path}, {}, 20000);
  // A failed run is recorded but does not stop the helper: the output is still returned, and the
  // caller's own comparison runs on it.
  EXPECT_TRUE(r.exited && (r.code == 0 || r.code == 10)) << "xmllint: " << r.err;
  return Trim(r.out);
}

std::string Write(const VQ::Test::TempDir& dir, const VeroDediFileEdits& edits,
                  const std::string& name = "project.pe") {
  const std::string path = dir.file(name);
  EXPECT_TRUE(velquin::WriteVeroDediFile(path, edits));
  return path;
}

// Each call overwrites the same in.pe in the folder, so a test can't keep two inputs by calling
// this twice. The result starts from a fresh struct, so nothing carries over from an earlier read.
VeroDediFileEdits Read(const VQ::Test::TempDir& dir, const std::string& xml, bool* ok = nullptr) {
  const std::string path = dir.file("in.pe");
  EXPECT_TRUE(VQ::Test::WriteFileText(path, xml));
  VeroDediFileEdits edits;
  const bool read = velquin::ReadVeroDediFile(path, edits);
  // Without the flag a failed read goes unreported here, and only the caller's later checks can
  // show it.
  if (ok) *ok = read;
  return edits;
}

std::string Doc(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VeroDedi>" + body + "</VeroDedi>\n";
}

// One value for each kind of edit, shared by the write, locale and replace tests.
// ExpectEveryEditFile spells out the matching text, so the two must be changed together.
VeroDediFileEdits EveryEdit() {
  VeroDediFileEdits e;
  e.seamRanges = {35};
  e.rotate = true;
  // A quarter turn: the rows are unit length and at right angles, and the determinant is +1, so
  // the reader takes it as a rotation. Having 1 at m1 and -1 at m3 makes a transposed matrix
  // visible.
  e.matrix = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  // These fractions are exact in binary and fit in six decimals, so the values read back can be
  // compared with plain equality.
  e.series = {{12.5f, -3.25f, 0.5f, 0, 0}, {90, 0, 0, 0, 0}};
  e.exposureActive = true;
  e.exposure = 1.03;
  e.contrastActive = true;
  e.contrast = 40;
  e.defogActive = true;
  e.defog = 70;
  return e;
}

// Launches xmllint for each expression, and is called by the locale test only after the old locale
// is back.
void ExpectEveryEditFile(const std::string& path) {
  EXPECT_EQ(XPath(path, "count(/VeroDedi/*)"), "5");
  const char* order[] = {"SeamAdjust", "YPR", "Exposure", "Contrast", "Defog"};
  // XPath positions start at 1, hence i + 1. Together with the count of 5 this fixes the order and
  // rules out extra elements.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(XPath(path, "name(/VeroDedi/*[" + std::to_string(i + 1) + "])"), order[i]);
  EXPECT_EQ(XPath(path, "string(/VeroDedi/SeamAdjust/@range)"), "35");
  EXPECT_EQ(XPath(path, "name(/VeroDedi/YPR/*[1])"), "RotateSeries");
  EXPECT_EQ(XPath(path, "name(/VeroDedi/YPR/*[2])"), "RotateMatrix");
  EXPECT_EQ(XPath(path, "count(/VeroDedi/YPR/RotateSeries/*)"), "2");
  EXPECT_EQ(XPath(path, "name(/VeroDedi/YPR/RotateSeries/*[2])"), "s1");
  // Angles and matrix entries carry six decimals, the exposure three, and the seam range, contrast
  // and defog none. Zero entries are written out too, as ct_y shows.
  EXPECT_EQ(XPath(path, "string(/VeroDedi/YPR/RotateSeries/s0/@y)"), "12.500000");
  EXPECT_EQ(XPath(path, "string(/VeroDedi/YPR/RotateSeries/s0/@p)"), "-3.250000");
  EXPECT_EQ(XPath(path, "string(/VeroDedi/YPR/RotateSeries/s0/@ct_y)"), "0.000000");
  EXPECT_EQ(XPath(path, "string(/VeroDedi/YPR/RotateMatrix/@m1)"), "1.000000");
  EXPECT_EQ(XPath(path, "string(/VeroDedi/YPR/RotateMatrix/@m3)"), "-1.000000");
  EXPECT_EQ(XPath(path, "string(/VeroDedi/Exposure/@value)"), "1.030");
  EXPECT_EQ(XPath(path, "string(/VeroDedi/Contrast/@value)"), "40");
  EXPECT_EQ(XPath(path, "string(/VeroDedi/Defog/@value)"), "70");
}

TEST(VeroDediFile, WritesTheElementsInOrderWithTheirFormats) {
  VQ::Test::TempDir dir;
  const std::string path = Write(dir, EveryEdit());
  ExpectEveryEditFile(path);
  const std::string text = VQ::Test::ReadFileText(path);
  // Searching backwards from position 0 can match only at the very start, so this is a "starts
  // with" check: a blank or byte order mark before the declaration would fail it.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  // Indentation is checked on the raw text because the XPath queries above don't look at the
  // whitespace between elements.
  EXPECT_NE(text.find("\n  <SeamAdjust range=\"35\"/>"), std::string::npos) << "indent 2: " << text;
  EXPECT_NE(text.find("\n    <RotateSeries>"), std::string::npos) << text;
  // Read back, it is the same edit.
  VeroDediFileEdits back;
  ASSERT_TRUE(velquin::ReadVeroDediFile(path, back));
  EXPECT_EQ(back.seamRanges, std::vector<int>{35});
  EXPECT_TRUE(back.rotate);
  EXPECT_EQ(back.matrix, EveryEdit().matrix);
  ASSERT_EQ(back.series.size(), 2u);
  EXPECT_EQ(back.series[0].pitch, -3.25f);
  EXPECT_DOUBLE_EQ(back.exposure, 1.03);
  EXPECT_TRUE(back.exposureActive && back.contrastActive && back.defogActive);
}

TEST(VeroDediFile, NoEditsWriteAnEmptyRootThatReadsAsTheDefaults) {
  VQ::Test::TempDir dir;
  const std::string path = Write(dir, VeroDediFileEdits());
  // The root is counted separately, since a count of 0 children would also hold for a file with a
  // different root.
  EXPECT_EQ(XPath(path, "count(/VeroDedi)"), "1");
  EXPECT_EQ(XPath(path, "count(/VeroDedi/*)"), "0");
  VeroDediFileEdits back;
  // A planted value that no default matches: it must come back as 1.0, which shows that the reader
  // resets fields whose element is absent instead of leaving the caller's values.
  back.exposure = 7;
  ASSERT_TRUE(velquin::ReadVeroDediFile(path, back));
  EXPECT_TRUE(back.seamRanges.empty());
  EXPECT_FALSE(back.rotate || back.exposureActive || back.contrastActive || back.defogActive);
  EXPECT_DOUBLE_EQ(back.exposure, 1.0);
}

// The numbers keep their "C" form under a French locale (decimal comma) for the C library
// and the C++ streams alike.
TEST(VeroDediFile, AFrenchLocaleStillWritesPoints) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  // Copied into a string because the returned pointer refers to storage that a later setlocale
  // call may overwrite.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr);
  const std::locale oldGlobal = std::locale::global(std::locale("fr_FR.UTF-8"));
  char probe[16];
  // Guards against an empty pass: if the switch had no effect, points would be written anyway and
  // the test would prove nothing.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5") << "the locale in force writes commas";
  VQ::Test::TempDir dir;
  const std::string path = Write(dir, EveryEdit());
  VeroDediFileEdits back;
  const bool read = velquin::ReadVeroDediFile(path, back);
  // Both locales go back before the file checks, since a failing ASSERT returns at once and would
  // leave French number formats to later tests. The C locale is restored last because setting the
  // global C++ locale can change it as well.
  std::locale::global(oldGlobal);
  std::setlocale(LC_ALL, old.c_str());
  ExpectEveryEditFile(path);
  ASSERT_TRUE(read);
  EXPECT_DOUBLE_EQ(back.exposure, 1.03) << "read back in the same locale";
  // A parser that followed the comma locale would stop at the point in "12.500000" and return 12.
  EXPECT_EQ(back.series[0].yaw, 12.5f);
}

// Each row is read on its own into fresh edits. In the seam rows a missing range counts as 0 and
// still makes an entry, while 10, 20, 30 and "wide" leave the single entry 30: later values
// replace earlier ones, and an unreadable one does not displace the 30.
TEST(VeroDediFile, ReaderTable) {
  VQ::Test::TempDir dir;
  struct Case {
    const char* name;
    std::string body;
    std::function<void(const VeroDediFileEdits&)> check;
  } cases[] = {
      {"series numbered in order only", "<YPR><RotateSeries><s0 y=\"1\"/><s2 y=\"2\"/><s1 y=\"3\"/></RotateSeries></YPR>",
       [](const VeroDediFileEdits& e) {
         // The reader looks for s0, then s1, and so on in document order. s2 arrives while s1 is
         // expected and is passed over, then s1 matches, which leaves yaws 1 and 3.
         ASSERT_EQ(e.series.size(), 2u);
         EXPECT_EQ(e.series[0].yaw, 1.0f);
         EXPECT_EQ(e.series[1].yaw, 3.0f);
         EXPECT_FALSE(e.rotate) << "a series alone turns nothing";
       }},
      {"matrix with defaults", "<YPR><RotateMatrix m1=\"0\"/></YPR>",
       [](const VeroDediFileEdits& e) {
         EXPECT_TRUE(e.rotate);
         // Absent entries take their identity values, 1 on the diagonal and 0 elsewhere. The
         // element's presence alone sets rotate, even though this matrix turns nothing.
         EXPECT_EQ(e.matrix, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
       }},
      {"seam range 0 still asks", "<SeamAdjust/>",
       [](const VeroDediFileEdits& e) { EXPECT_EQ(e.seamRanges, std::vector<int>{0}); }},
      {"many seam adjustments: the last readable one",
       "<SeamAdjust range=\"10\"/><SeamAdjust range=\"20\"/><Defog value=\"5\"/>"
       "<SeamAdjust range=\"30\"/><SeamAdjust range=\"wide\"/>",
       [](const VeroDediFileEdits& e) { EXPECT_EQ(e.seamRanges, std::vector<int>{30}); }},
      {"exposure 1.02 kept but not active", "<Exposure value=\"1.02\"/>",
       [](const VeroDediFileEdits& e) {
         // The stored value and the active flag are separate: a small deviation from 1.0 is
         // remembered but does not count as an edit, while the next row's 1.03 does.
         EXPECT_DOUBLE_EQ(e.exposure, 1.02);
         EXPECT_FALSE(e.exposureActive);
       }},
      {"exposure 1.03 active", "<Exposure value=\"1.03\"/>",
       [](const VeroDediFileEdits& e) { EXPECT_TRUE(e.exposureActive); }},
      {"zero contrast and defog inactive", "<Contrast value=\"0\"/><Defog/>",
       [](const VeroDediFileEdits& e) { EXPECT_FALSE(e.contrastActive || e.defogActive); }},
      {"other names ignored", "<Vignette value=\"3\"/><Defog value=\"12\"/>",
       [](const VeroDediFileEdits& e) {
         EXPECT_TRUE(e.defogActive);
         EXPECT_EQ(e.defog, 12);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    const VeroDediFileEdits e = Read(dir, Doc(c.body), &ok);
    // Stops the whole table at the first unreadable document, as the checks would otherwise run on
    // edits that were never filled.
    ASSERT_TRUE(ok);
    c.check(e);
  }
}

// A file from elsewhere: numbers out of range are limited, a matrix that is not a rotation
// and numbers that do not parse are refused, each with a log line.
TEST(VeroDediFile, UntrustedValuesAreLimitedOrRefused) {
  VQ::Test::TempDir dir;
  struct Case {
    const char* name;
    std::string body;
    // True where a value is refused, false where it is only pulled into range: limiting is silent.
    bool logged;
    // Whole numbers are judged by form first. The twenty nines are digits too large for 64 bits
    // and still become 100, whereas "1e30" is not a whole number and is refused.
    std::function<void(const VeroDediFileEdits&)> check;
  } cases[] = {
      {"NaN exposure", "<Exposure value=\"nan\"/>", true,
       [](const VeroDediFileEdits& e) {
         // Refusal leaves the default 1.0. NaN needs its own test, because it compares false with
         // both ends of a range and would slip through a plain limit.
         EXPECT_FALSE(e.exposureActive);
         EXPECT_DOUBLE_EQ(e.exposure, 1.0);
       }},
      {"huge exposure", "<Exposure value=\"1e30\"/>", false,
       [](const VeroDediFileEdits& e) {
         // Exposure is held to 0 to 2, so 1e30 becomes 2.0 and, being far from 1.0, stays active.
         EXPECT_TRUE(e.exposureActive);
         EXPECT_DOUBLE_EQ(e.exposure, 2.0);
       }},
      {"negative exposure", "<Exposure value=\"-5\"/>", false,
       [](const VeroDediFileEdits& e) { EXPECT_DOUBLE_EQ(e.exposure, 0.0); }},
      {"negative contrast", "<Contrast value=\"-5\"/>", false,
       [](const VeroDediFileEdits& e) {
         // Limiting comes before the active flag is decided: -5 becomes 0, and 0 means no contrast
         // edit.
         EXPECT_EQ(e.contrast, 0);
         EXPECT_FALSE(e.contrastActive);
       }},
      {"huge defog", "<Defog value=\"99999999999999999999\"/>", false,
       [](const VeroDediFileEdits& e) { EXPECT_EQ(e.defog, 100); }},
      {"huge seam range", "<SeamAdjust range=\"1000000\"/>", false,
       [](const VeroDediFileEdits& e) { EXPECT_EQ(e.seamRanges, std::vector<int>{100}); }},
      {"defog that is no whole number", "<Defog value=\"1e30\"/>", true,
       [](const VeroDediFileEdits& e) { EXPECT_FALSE(e.defogActive); }},
      {"seam range that is no number", "<SeamAdjust range=\"wide\"/>", true,
       [](const VeroDediFileEdits& e) { EXPECT_TRUE(e.seamRanges.empty()); }},
      {"shear matrix", "<YPR><RotateMatrix m0=\"1\" m1=\"0.5\"/></YPR>", true,
       [](const VeroDediFileEdits& e) { EXPECT_FALSE(e.rotate); }},
      {"mirror matrix", "<YPR><RotateMatrix m0=\"-1\"/></YPR>", true,
       [](const VeroDediFileEdits& e) { EXPECT_FALSE(e.rotate); }},
      {"infinite matrix entry", "<YPR><RotateMatrix m4=\"inf\"/></YPR>", true,
       [](const VeroDediFileEdits& e) { EXPECT_FALSE(e.rotate); }},
      {"bad record skipped, the next still numbered",
       "<YPR><RotateSeries><s0 y=\"nan\"/><s1 y=\"4\"/></RotateSeries></YPR>", true,
       [](const VeroDediFileEdits& e) {
         // A refused record still uses up its number, so s1 is the one expected next and lands at
         // index 0. This differs from a record with the wrong number, which does not advance the
         // count.
         ASSERT_EQ(e.series.size(), 1u);
         EXPECT_EQ(e.series[0].yaw, 4.0f);
       }},
  };
  // Of the matrix rows, the shear has a first row of squared length 1.25, while the mirror has
  // unit rows at right angles and fails only by its determinant of -1. Checking lengths and angles
  // alone would let the mirror in.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each row, so a line logged by one case can't satisfy the next.
    VQ::Test::LogCapture log;
    bool ok = false;
    const VeroDediFileEdits e = Read(dir, Doc(c.body), &ok);
    ASSERT_TRUE(ok) << "the rest of the file is read";
    c.check(e);
    // Compared for equality with the flag, so an unexpected log line for a limited value fails
    // just as a missing one does.
    EXPECT_EQ(log.Contains("edit file:"), c.logged) << log.AllText();
  }
}

TEST(VeroDediFile, OnlyAnEditFileIsRead) {
  VQ::Test::TempDir dir;
  VeroDediFileEdits e;
  // Differs from the 5 in both files below, so a value stored before the reader gave up would show
  // at the end.
  e.defog = 9;
  const std::string other = dir.file("other.pe");
  ASSERT_TRUE(VQ::Test::WriteFileText(other, "<?xml version=\"1.0\"?><Project><Defog value=\"5\"/></Project>"));
  EXPECT_FALSE(velquin::ReadVeroDediFile(other, e));
  // The value is complete but the element is never closed, so the document is not well formed and
  // nothing of it may be taken.
  ASSERT_TRUE(VQ::Test::WriteFileText(other, "<VeroDedi><Defog value=\"5\""));
  EXPECT_FALSE(velquin::ReadVeroDediFile(other, e));
  EXPECT_FALSE(velquin::ReadVeroDediFile(dir.file("missing.pe"), e));
  EXPECT_EQ(e.defog, 9) << "untouched";
}

// Written beside the old file and renamed over it: a folder that refuses the new file keeps the
// old one whole, and no temporary file stays behind.
TEST(VeroDediFile, ReplacesTheOldFileWhole) {
  VQ::Test::TempDir dir;
  const std::string path = Write(dir, EveryEdit());
  const std::string before = VQ::Test::ReadFileText(path);
  // Without write permission the folder accepts no new or renamed entries, though the old file
  // itself stays writable. A writer that truncated it in place would succeed here and lose the old
  // content.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
  const bool written = velquin::WriteVeroDediFile(path, VeroDediFileEdits());
  ::chmod(dir.path().c_str(), 0700);
  // Root is not bound by the permission bits, so for it the write may succeed. The old content is
  // then compared only if the write reported failure.
  if (::geteuid() != 0) {
    EXPECT_FALSE(written);
  }
  if (!written) {
    EXPECT_EQ(VQ::Test::ReadFileText(path), before);
  }
  ASSERT_TRUE(velquin::WriteVeroDediFile(path, VeroDediFileEdits()));
  EXPECT_EQ(XPath(path, "count(/VeroDedi/*)"), "0");
  EXPECT_EQ(XPath(path, "count(/VeroDedi)"), "1");
  // The listing covers both the refused write and the successful one, so a leftover from either
  // would appear as a second name.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"project.pe"});
}

// What the state makes of a file: the steps run on the preview; a file with 1.02 keeps the
// value but runs no exposure and does not write it again; written edits read back the same.
TEST(VeroDediFile, TheStateAppliesWhatWasRead) {
  VQ::Test::TempDir dir;
  velquin::PanoEditState s;
  VQ::Test::Preview p = VQ::Test::PatternPreview(128, 64, 4);
  s.SetOrigImage(p);
  VeroDediFileEdits e = Read(dir, Doc("<Exposure value=\"1.02\"/><Contrast value=\"30\"/>"));
  // Clears the edits but keeps the preview, so what follows comes from the file alone.
  s.ResetEdits();
  VQ::Test::CaptureStdout([&] { s.ApplyFileEdits(e); });
  EXPECT_DOUBLE_EQ(s.exposure(), 1.02);
  EXPECT_FALSE(s.SlotOccupied(velquin::PanoEditState::kExposureSlot));
  EXPECT_TRUE(s.SlotOccupied(velquin::PanoEditState::kContrastSlot));
  // The unedited picture is kept beside the edited one as the baseline, and any difference must
  // come from a step that ran.
  EXPECT_NE(VQ::Test::FirstColourDifference(s.edited(), s.unedited()), "") << "the contrast ran";
  const std::string path = Write(dir, s.FileEdits(), "again.pe");
  // Writing follows the slots, not the stored values: 1.02 is still held, but its slot is empty,
  // so a later load of again.pe would give 1.0.
  EXPECT_EQ(XPath(path, "count(/VeroDedi/Exposure)"), "0");
  EXPECT_EQ(XPath(path, "string(/VeroDedi/Contrast/@value)"), "30");

  // Without a preview the edits are set and nothing runs; the next preview resets them.
  velquin::PanoEditState empty;
  e = Read(dir, Doc("<Defog value=\"20\"/>"));
  empty.ApplyFileEdits(e);
  EXPECT_TRUE(empty.SlotOccupied(velquin::PanoEditState::kDefogSlot));
  // An occupied slot means the edit is set, while the run count tells whether its step was carried
  // out. With no picture the two differ.
  EXPECT_EQ(empty.StepRuns(velquin::PanoEditState::kDefogSlot), 0);
  VQ::Test::Preview next = VQ::Test::PatternPreview(128, 64, 5);
  // Order matters to callers: edits applied before the picture is set are lost here, so a file's
  // edits have to be applied after it.
  empty.SetOrigImage(next);
  EXPECT_FALSE(empty.SlotOccupied(velquin::PanoEditState::kDefogSlot));
}

}  // namespace
