// The decoder call against Debian's own LibRaw front end, the RAW test of a path, the numbered
// intermediate folder and the decoded files' names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include <vigra/impex.hxx>
#include <vigra/stdimage.hxx>

#include "support/sample_data.h"
#include "support/temp_dir.h"
#include "velquin/decoderaw/decode_raw.h"

namespace {

using VQ::Test::TempDir;

// Needed only by the comparison with the front end. The other tests here build their own files, so
// they run without the sample.
constexpr const char kChart[] = "raw-tinydng/colorchart.dng";

// Leaves a one-byte file, since only the name matters to the numbering of folders. The stream
// closes at the end of the statement.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Both streams close on return, so a program started next sees the whole file.
void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

// The rows that must be refused fix where the extension is read: a name without a dot is not raw,
// a dot in a folder's name does not count, and of two extensions the last decides.
TEST(IsRawFile, KnowsTheSixExtensionsInAnyCase) {
  const struct {
    const char* path;
    bool raw;
  } cases[] = {
      {"/a/IMG_1.NEF", true}, {"/a/b.crw", true},    {"/a/b.Cr2", true},
      {"/a/b.arw", true},     {"/a/b.ORF", true},    {"/a/b.Dng", true},
      {"/a/b.jpg", false},    {"/a/b.tiff", false},  {"/a/NEF", false},
      {"/a.dng/b", false},    {"/a/b.dng.jpg", false},
  };
  for (const auto& c : cases) EXPECT_EQ(velquin::IsRawFile(c.path), c.raw) << c.path;
}

TEST(RawOutputPath, NameExtensionAndIndex) {
  // The index follows the extension without a separator, so IMG_0412.CR2 at index 3 ends in "CR2"
  // + "3" + ".tiff". The folder is passed with its closing slash.
  EXPECT_EQ(velquin::RawOutputPath("/o/RawTypeInterArchive_20201220143000_2/",
                                   "/shoot/IMG_0412.CR2", 3),
            "/o/RawTypeInterArchive_20201220143000_2/IMG_0412.CR23.tiff");
  // Same names from two folders stay apart.
  EXPECT_EQ(velquin::RawOutputPath("/o/", "/x/IMG_1.NEF", 0), "/o/IMG_1.NEF0.tiff");
  EXPECT_EQ(velquin::RawOutputPath("/o/", "/y/IMG_1.NEF", 1), "/o/IMG_1.NEF1.tiff");
}

// Entries already in the folder -> the number of the new sub-folder.
TEST(MakeRawSubfolder, NumbersAfterTheLargestNumberPresent) {
  // The number is what stands after the last underscore, plus one for the new folder: 1 and 4 give
  // 5. In the last row "2147483647x" is dropped for its letter, while "_a_3" still yields 3 and so
  // 4. With nothing usable the count starts at 1.
  const struct {
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    const char* number;
  } cases[] = {
      {{}, {}, "1"},
      {{"RawTypeInterArchive_20201219090000_1", "RawTypeInterArchive_20201219093000_4"}, {}, "5"},
      // Files and hidden entries count too; other names, no number, other characters and
      // numbers beyond 32 bits do not.
      {{}, {"RawTypeInterArchive_7", ".x"}, "8"},
      {{"RawTypeInterArchive_", "RawTypeInterArchive_12a", "Other_40",
        "RawTypeInterArchive_99999999999", "RawTypeInterArchive"},
       {},
       "1"},
      {{"RawTypeInterArchive_2147483647x", "RawTypeInterArchive_a_3"}, {}, "4"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const auto& d : c.dirs) ASSERT_EQ(::mkdir(dir.file(d).c_str(), 0755), 0);
    for (const auto& f : c.files) Touch(dir.file(f));
    // The argument works both ways: it goes in as the parent folder and comes back as the path of
    // the new sub-folder, with a closing slash.
    wxString folder = dir.path();
    ASSERT_TRUE(velquin::MakeRawSubfolder(folder, velquin::kRawSubfolderPrefix));
    const std::string made = folder.utf8_string();
    // The temporary path goes into a pattern, so its special characters are escaped first:
    // "/tmp/a.b" becomes "/tmp/a\.b". The slash after the number and the match of the whole string
    // keep an expected 1 from accepting 11.
    const std::regex expected(std::regex_replace(dir.path(), std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                 R"(\$&)") +
                              "/RawTypeInterArchive_[0-9]{14}_" + c.number + "/");
    EXPECT_TRUE(std::regex_match(made, expected)) << made << " expected number " << c.number;
    EXPECT_TRUE(IsDirectory(made)) << made;
  }
}

// The path is rewritten even though the call fails. It then ends after the fourteen digits, with
// neither underscore nor number, so a caller must look at the return value before using it.
TEST(MakeRawSubfolder, AFolderThatCannotBeListedGetsNoNumberAndFails) {
  TempDir dir;
  wxString folder = dir.file("missing");
  EXPECT_FALSE(velquin::MakeRawSubfolder(folder, velquin::kRawSubfolderPrefix));
  EXPECT_TRUE(std::regex_match(folder.utf8_string(),
                               std::regex(".*/missing/RawTypeInterArchive_[0-9]{14}/")))
      << folder;
}

// Three ways to fail: a readable file that is no raw image, an empty path and a path that does not
// exist. The test fixes only that the code is not 0, not which one it is.
TEST(DecodeRawFile, AJpegOrAnEmptyPathIsRefused) {
  TempDir dir;
  vigra::BRGBImage image(16, 16);
  vigra::exportImage(vigra::srcImageRange(image), vigra::ImageExportInfo(dir.file("a.jpg").c_str()));
  EXPECT_NE(velquin::DecodeRawFile(dir.file("a.jpg"), dir.file("a.tiff")), 0);
  EXPECT_NE(velquin::DecodeRawFile("", dir.file("b.tiff")), 0);
  EXPECT_NE(velquin::DecodeRawFile(dir.file("none.dng"), dir.file("c.tiff")), 0);
}

// The decoded chart is the 16-bit RGB TIFF that LibRaw's own front end writes with the options
// of the photo import.
TEST(DecodeRawFile, TheChartDecodesLikeTheLibraryFrontEnd) {
  VQ_REQUIRE_SAMPLE(kChart);
  // The shell's "command -v" fails when the tool is not found, and the test is then skipped rather
  // than failed.
  if (std::system("command -v dcraw_emu >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "dcraw_emu (Debian package libraw-bin) is not installed";
  }
  TempDir dir;
  const std::string input = dir.file("chart.dng");
  // The front end writes its result next to its input, as chart.dng.tiff, so it works on a copy in
  // the temporary folder and the sample's folder stays as it was.
  CopyFile(VQ::Test::SamplePath(kChart), input);
  const std::string ours = dir.file("ours.tiff");
  ASSERT_EQ(velquin::DecodeRawFile(input, ours), 0);
  // The options have to match the settings DecodeRawFile uses, because the two images are compared
  // for equality without a tolerance. The quotes keep the path one argument for the shell.
  const std::string command =
      "dcraw_emu -T -w -6 -W -g 2.222 4.5 -b 1 '" + input + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string theirs = input + ".tiff";

  vigra::ImageImportInfo a(ours.c_str());
  vigra::ImageImportInfo b(theirs.c_str());
  // The sensor's 1888 x 1182, cut to the file's default crop by both decoders.
  EXPECT_EQ(a.width(), 1734);
  EXPECT_EQ(a.height(), 1156);
  EXPECT_EQ(a.numBands(), 3);
  EXPECT_STREQ(a.getPixelType(), "UINT16");
  // The loop below indexes both images by the size of the first, so differing sizes must end the
  // test here.
  ASSERT_EQ(a.width(), b.width());
  ASSERT_EQ(a.height(), b.height());
  ASSERT_EQ(b.numBands(), 3);
  vigra::UInt16RGBImage pa(a.size()), pb(b.size());
  vigra::importImage(a, vigra::destImage(pa));
  vigra::importImage(b, vigra::destImage(pb));
  // A pixel counts as one difference if any of its bands differs. Counting gives one message at
  // the end instead of one for each of the 1734 * 1156 = 2004504 pixels.
  long differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) differing += pa(x, y) != pb(x, y);
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
