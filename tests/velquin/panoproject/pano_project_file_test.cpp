// The panorama project file: a save and reopen keep every value (doubles exactly), the file is
// enciphered, the version rule compares decimal numbers, the data folder holds the scrambled
// preview, the cache copy and the patches; a missing cache fails the save and keeps the old
// project; a stored cache path naming someone else's file is never written by the restore; an
// open restores the cache beside the images and, when it cannot, says why and leaves no file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <wx/image.h>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "util/computeexpressions.h"
#include "util/imagescramble.h"
#include "velquin/panoproject/pano_project_file.h"
#include "velquin/stitchproject/project_file.h"
#include "xml/xmlnode.h"

namespace {

using velquin::PanoProjectData;
using velquin::PanoProjectRead;
using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;

// A save takes all three values, while a read is given only the product and the version, so the
// build number is written but never checked.
const wxString kProduct = "Velquin", kVersion = "10.03", kBuild = "5436";

// Each colour wraps at 256 (x = 29 gives red 261 % 256 = 5). The factors 9 and 17 are odd, so up
// to 256 columns and 256 rows all differ, and a row or column that ends up elsewhere shows in a
// comparison.
wxImage Picture(int w, int h) {
  wxImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.SetRGB(x, y, x * 9 % 256, y * 17 % 256, (x + y) % 256);
  return image;
}

// Two images that failed to load do not count as equal. The sizes are compared before the bytes,
// since std::equal reads as many bytes from `b` as `a` holds. Only the three colour bytes of a
// pixel are compared, not an alpha channel.
bool SameImage(const wxImage& a, const wxImage& b) {
  return a.IsOk() && b.IsOk() && a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

// GoogleTest builds a new fixture for each test, so the folder, `error` and `refusal` never carry
// over from one test to the next.
class PanoProjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handlers are global to the process while SetUp runs before each test, hence the check.
    // Without them the PNG patches could not be written or loaded.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    ASSERT_EQ(::mkdir(dir.file("cache").c_str(), 0700), 0);
    // Eight bytes that are no picture at all, in spite of the name: the save and the restore have
    // to carry the cache as plain bytes. The length is passed explicitly and has to match the
    // literal, six letters and two control bytes.
    ASSERT_TRUE(WriteFileText(dir.file("cache/_pp_tif_1"), std::string("RGBRGB\x01\x02", 8)));
  }

  PanoProjectData Sample() const {
    PanoProjectData d;
    // No test creates this source image, so a save that succeeds also shows that the source need
    // not exist. The cache named on the next line does have to.
    d.Source = wxString::FromUTF8(dir.file("p.tif"));
    d.Temp = wxString::FromUTF8(dir.file("cache/_pp_tif_1"));
    d.Width = 8000;
    d.Height = 4000;
    d.LastWidth = 6000;
    d.LastHeight = 1000;
    d.ClipX = 240;
    d.ClipY = 120;
    d.ClipWidth = 3000;
    d.ClipHeight = 700;
    // More digits than the usual six of a printed double: cut to 359.123 it would no longer
    // compare equal after the reopen, which is checked without a tolerance.
    d.HFov = 359.123456789;
    d.Type = 1;
    d.Bit = 16;
    d.CeilDegree = 30;
    d.FloorDegree = 45;
    d.Longitude = 116.391262;
    d.Latitude = -39.907;
    d.NorthPan = -30.5;
    d.Skew = true;
    d.Preview = Picture(64, 32);
    // Only the ceiling patch is set. The floor stays an invalid image, so one sample covers both a
    // patch that is stored and one that is left out.
    d.Ceiling = Picture(16, 16);
    return d;
  }

  // The callback stands for the writer of the edit file, and the save tells it the path. With
  // `edit_ok` false the && stops before the write, so the callback reports failure and creates
  // nothing. The reason for a failed save lands in `error`.
  bool Save(const PanoProjectData& d, const std::string& path, bool edit_ok = true) {
    return velquin::SavePanoProject(
        d, path, kProduct, kVersion, kBuild,
        [edit_ok](const wxString& p) { return edit_ok && WriteFileText(p.utf8_string(), "<VeroDedi/>"); },
        error);
  }

  PanoProjectRead Read(const std::string& path, PanoProjectData& d) {
    // Cleared first, so that a message from an earlier read cannot satisfy a check on this one.
    refusal.clear();
    return velquin::ReadPanoProject(path, kProduct, kVersion, d, refusal);
  }

  // A project file whose root carries `name` and `version`, enciphered as saved files are.
  std::string Crafted(const std::string& file, const wxString& name, const wxString& version,
                      const wxString& temp = "") {
    // Just the root's attributes and the stored cache path are written; sizes, angles and the
    // preview are absent. Tests that read such a file with kOk therefore also show that the reader
    // accepts a project without them.
    VQ::Xml::XmlNodePtr root = VQ::Xml::NewElement();
    root->SetName("Project");
    VQ::Xml::AddAttribute("Name", name, root);
    VQ::Xml::AddAttribute("Version", version, root);
    VQ::Xml::XmlNodePtr info = VQ::Xml::AddElement("PanoInfo", "", root);
    VQ::Xml::XmlNodePtr paths = VQ::Xml::AddElement("Path", "", info);
    VQ::Xml::AddAttribute("Temp", temp, paths);
    const std::string path = dir.file(file);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function returning a string.
    EXPECT_TRUE(VQ::Xml::SaveToFile(root, wxString::FromUTF8(path)));
    // Enciphers the file in place, after it has been written as plain XML. Without this step the
    // reader would answer kUnreadable before it ever looked at the name or the version.
    EXPECT_TRUE(VQ::Util::Encrypt(wxString::FromUTF8(path)));
    return path;
  }

  TempDir dir;
  std::string error, refusal;
};

TEST_F(PanoProjectFile, SaveAndReopenKeepEveryValue) {
  const std::string path = dir.file("proj.vqp");
  const PanoProjectData saved = Sample();
  ASSERT_TRUE(Save(saved, path)) << error;
  EXPECT_EQ(ReadFileText(path).find("<Project"), std::string::npos) << "the file is enciphered";
  wxString text;
  // The stored text is looked at directly, because a reopen alone would not notice if the writer
  // and the reader both changed an attribute's name or a number's form.
  ASSERT_TRUE(VQ::Util::DecryptFileToString(wxString::FromUTF8(path), &text));
  EXPECT_NE(text.find("<Project Name=\"Velquin\" Version=\"10.03\" BuildNum=\"5436\""), wxNOT_FOUND)
      << text;
  EXPECT_NE(text.find("Longitude=\"116.391262\""), wxNOT_FOUND) << text;

  // The data folder sits beside the project and takes its name with the dot replaced: proj.vqp
  // gives proj_vqp. The edit file inside it is named after the stem, proj.pe.
  const std::string data = dir.file("proj_vqp");
  EXPECT_EQ(ReadFileText(data + "/pano/_pp_tif_1"), std::string("RGBRGB\x01\x02", 8));
  EXPECT_EQ(ReadFileText(data + "/proj.pe"), "<VeroDedi/>");
  // access() gives -1 for a file that cannot be reached: the ceiling patch has to be there, and
  // the floor, which the sample lacks, must not be.
  EXPECT_NE(::access((data + "/c&f/ceil.png").c_str(), R_OK), -1);
  EXPECT_EQ(::access((data + "/c&f/floor.png").c_str(), R_OK), -1);

  PanoProjectData back;
  ASSERT_EQ(Read(path, back), PanoProjectRead::kOk) << refusal;
  EXPECT_EQ(back.Source, saved.Source);
  EXPECT_EQ(back.Temp, saved.Temp);
  EXPECT_EQ(back.Width, 8000);
  EXPECT_EQ(back.Height, 4000);
  EXPECT_EQ(back.LastWidth, 6000);
  EXPECT_EQ(back.LastHeight, 1000);
  EXPECT_EQ(back.ClipX, 240);
  EXPECT_EQ(back.ClipY, 120);
  EXPECT_EQ(back.ClipWidth, 3000);
  EXPECT_EQ(back.ClipHeight, 700);
  EXPECT_EQ(back.HFov, saved.HFov);
  EXPECT_EQ(back.Type, 1);
  EXPECT_EQ(back.Bit, 16);
  EXPECT_EQ(back.CeilDegree, 30);
  EXPECT_EQ(back.FloorDegree, 45);
  EXPECT_EQ(back.Longitude, 116.391262);
  EXPECT_EQ(back.Latitude, -39.907);
  EXPECT_EQ(back.NorthPan, -30.5);
  EXPECT_TRUE(back.Skew);
  // The preview arrives scrambled, as the view expects it.
  ASSERT_TRUE(back.Preview.IsOk());
  // Checked before the unscrambling below, which works in place; afterwards there would be no way
  // to tell whether the preview had arrived scrambled.
  EXPECT_FALSE(SameImage(back.Preview, saved.Preview));
  // Passing false undoes the scrambling. The equality that follows covers the whole way: scramble,
  // store, load and unscramble, without a single colour byte lost.
  ASSERT_TRUE(VQ::Util::ScrambleImageRows(back.Preview, false));
  EXPECT_TRUE(SameImage(back.Preview, saved.Preview));
  EXPECT_TRUE(SameImage(back.Ceiling, saved.Ceiling));
  EXPECT_FALSE(back.Floor.IsOk());
}

// An empty cache path is a valid project and needs no copy, in contrast to a path that names a
// file which is gone, which fails the save in the next test.
TEST_F(PanoProjectFile, ACancelledImportSavesEmptyPathsAndNoPreview) {
  const std::string path = dir.file("empty.vqp");
  ASSERT_TRUE(Save(PanoProjectData(), path)) << error;
  PanoProjectData back;
  ASSERT_EQ(Read(path, back), PanoProjectRead::kOk);
  EXPECT_TRUE(back.Source.empty());
  EXPECT_TRUE(back.Temp.empty());
  EXPECT_EQ(back.Width, 0);
  EXPECT_FALSE(back.Preview.IsOk());
}

TEST_F(PanoProjectFile, AMissingCacheOrEditFileFailsAndKeepsThePreviousProject) {
  const std::string path = dir.file("proj.vqp");
  ASSERT_TRUE(Save(Sample(), path)) << error;
  const std::string before = ReadFileText(path);
  PanoProjectData changed = Sample();
  // The width changes along with the cache path, so a project file rewritten in spite of the
  // failure would differ from `before`.
  changed.Width = 1;
  changed.Temp = wxString::FromUTF8(dir.file("cache/gone"));
  EXPECT_FALSE(Save(changed, path));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  // The cache is present this time and only the edit file's writer fails, so the message is the
  // one for that step.
  EXPECT_FALSE(Save(Sample(), path, false));
  EXPECT_EQ(error, "save verodedi param error!");
  // Compared once after both failures: neither may have touched the project file or, on the next
  // line, the committed cache copy.
  EXPECT_EQ(ReadFileText(path), before);
  EXPECT_EQ(ReadFileText(dir.file("proj_vqp/pano/_pp_tif_1")), std::string("RGBRGB\x01\x02", 8));
}

TEST_F(PanoProjectFile, ASecondSaveLeavesOnlyItsOwnFiles) {
  const std::string path = dir.file("proj.vqp");
  ASSERT_TRUE(Save(Sample(), path)) << error;
  PanoProjectData second = Sample();
  // The first save stored a ceiling and no floor, and this one is the reverse. Were the data
  // folder merged instead of replaced, the old ceil.png would stay behind and come back with the
  // next open.
  second.Ceiling = wxImage();
  second.Floor = Picture(8, 8);
  ASSERT_TRUE(Save(second, path)) << error;
  EXPECT_EQ(::access(dir.file("proj_vqp/c&f/ceil.png").c_str(), F_OK), -1);
  EXPECT_EQ(::access(dir.file("proj_vqp/c&f/floor.png").c_str(), F_OK), 0);
  PanoProjectData back;
  ASSERT_EQ(Read(path, back), PanoProjectRead::kOk);
  EXPECT_FALSE(back.Ceiling.IsOk());
  EXPECT_TRUE(back.Floor.IsOk());
}

// A save of an unchanged cache keeps the committed copy (the same file, linked into the new
// folder, not copied again); a cache changed since is copied anew, and each reopened project
// restores the pixels it was saved with.
TEST_F(PanoProjectFile, AnUnchangedCacheKeepsItsCommittedCopyAndAChangedOneIsCopied) {
  const std::string path = dir.file("proj.vqp"), cache = dir.file("cache/_pp_tif_1");
  const std::string copy = dir.file("proj_vqp/pano/_pp_tif_1");
  // The inode number tells whether two names lead to the same file. lstat does not follow links,
  // so a symbolic link would show a number of its own. A missing file gives 0, which the check
  // after the first save rules out.
  auto inode = [](const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  // Past the file system clock's tick, so that a later write shows in the cache's times.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  ASSERT_TRUE(Save(Sample(), path)) << error;
  const ino_t first = inode(copy);
  ASSERT_NE(first, ino_t(0));
  // The committed copy must not be a hard link to the working cache, or a later write to the cache
  // would alter the saved project too.
  EXPECT_NE(first, inode(cache));
  PanoProjectData moved = Sample();
  // Another value changes while the cache stays untouched, so the project file is really written
  // anew and only the pixels can be reused.
  moved.NorthPan = 12.5;
  ASSERT_TRUE(Save(moved, path)) << error;
  EXPECT_EQ(inode(copy), first) << "the unchanged cache was copied again";

  // The new content is eight bytes long like the old one, so the size cannot give the change away;
  // the file's times have to, which is why the test slept before the first save.
  ASSERT_TRUE(WriteFileText(cache, std::string("RGBRGB\x07\x08", 8)));
  ASSERT_TRUE(Save(moved, path)) << error;
  EXPECT_NE(inode(copy), first);
  EXPECT_EQ(ReadFileText(copy), std::string("RGBRGB\x07\x08", 8));
  PanoProjectData back;
  ASSERT_EQ(Read(path, back), PanoProjectRead::kOk);
  EXPECT_EQ(back.NorthPan, 12.5);
  ASSERT_EQ(::mkdir(dir.file("run").c_str(), 0700), 0);
  const wxString restored =
      velquin::RestorePanoCache(back.DataFolder, back.Temp, wxString::FromUTF8(dir.file("run")));
  EXPECT_EQ(ReadFileText(restored.utf8_string()), std::string("RGBRGB\x07\x08", 8));
}

struct VersionCase {
  const char* name;
  const char* project_name;
  const char* version;
  const char* refusal;
};
// "10.3" counts as 10.30 and so is newer than 10.03; read as separate parts, 3 and 03 would be
// equal. "6" is accepted and "5.9" is not. Text that is no number falls under outdated, and the
// product's name is compared without regard to letter case.
const VersionCase kVersions[] = {
    {"Current", "Velquin", "10.03", ""},
    {"OtherLetterCase", "VELQUIN", "10.03", ""},
    {"Six", "Velquin", "6", ""},
    {"Outdated", "Velquin", "5.9", "This project file version is outdated."},
    {"NotANumber", "Velquin", "x", "This project file version is outdated."},
    {"Newer", "Velquin", "99", "Your Velquin version is outdated."},
    {"DecimalNewer", "Velquin", "10.3", "Your Velquin version is outdated."},
    {"OtherProduct", "Velquinx", "10.03", "This file is possiblely not Velquin project file."},
};
// Joins the fixture's helpers with a table row as parameter; each row becomes a test of its own
// with a fresh folder.
class PanoProjectVersion : public PanoProjectFile, public ::testing::WithParamInterface<VersionCase> {};
TEST_P(PanoProjectVersion, Table) {
  const VersionCase& c = GetParam();
  const std::string path = Crafted("v.vqp", c.project_name, c.version);
  PanoProjectData d;
  // An empty refusal text marks a row that has to be accepted. The text is compared for these rows
  // as well, so an accepted project must leave `refusal` empty.
  EXPECT_EQ(Read(path, d), *c.refusal ? PanoProjectRead::kRefused : PanoProjectRead::kOk);
  EXPECT_EQ(refusal, c.refusal);
}
// A row's name becomes part of the test's name, so it has to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(All, PanoProjectVersion, ::testing::ValuesIn(kVersions),
                         [](const auto& i) { return std::string(i.param.name); });

// The plain file holds a name and a version that would be accepted if enciphered, so the missing
// cipher alone makes it unreadable. An empty file and one that does not exist get the same answer,
// not kRefused.
TEST_F(PanoProjectFile, PlainOrEmptyFilesAreUnreadable) {
  ASSERT_TRUE(WriteFileText(dir.file("plain.vqp"), "<Project Name=\"Velquin\" Version=\"10.03\"/>"));
  ASSERT_TRUE(WriteFileText(dir.file("empty.vqp"), ""));
  PanoProjectData d;
  EXPECT_EQ(Read(dir.file("plain.vqp"), d), PanoProjectRead::kUnreadable);
  EXPECT_EQ(Read(dir.file("empty.vqp"), d), PanoProjectRead::kUnreadable);
  EXPECT_EQ(Read(dir.file("none.vqp"), d), PanoProjectRead::kUnreadable);
}

TEST_F(PanoProjectFile, RestoreCopiesIntoANewFileAndNeverWritesTheStoredPath) {
  const std::string path = dir.file("proj.vqp");
  ASSERT_TRUE(Save(Sample(), path)) << error;
  ASSERT_EQ(::mkdir(dir.file("run").c_str(), 0700), 0);
  // The stored path names someone else's file; the data folder ships a copy under its name.
  const std::string victim = dir.file("victim");
  ASSERT_TRUE(WriteFileText(victim, "precious"));
  // Only the last part of the stored path counts: "victim" picks pano/victim in the data folder,
  // and the copy goes to a new name starting with "victim_" in the given cache folder.
  ASSERT_TRUE(WriteFileText(dir.file("proj_vqp/pano/victim"), "attack"));
  const wxString restored = velquin::RestorePanoCache(dir.file("proj_vqp"),
                                                      wxString::FromUTF8(victim),
                                                      wxString::FromUTF8(dir.file("run")));
  ASSERT_FALSE(restored.empty());
  // rfind with position 0 can match only at the start, so this asks whether the path begins with
  // that prefix.
  EXPECT_EQ(restored.utf8_string().rfind(dir.file("run/victim_"), 0), 0u) << restored;
  EXPECT_EQ(ReadFileText(victim), "precious");
  EXPECT_EQ(ReadFileText(restored.utf8_string()), "attack");
  struct stat st {};
  ASSERT_EQ(::lstat(restored.utf8_string().c_str(), &st), 0);
  // The mask 0077 selects the rights of the group and of others, none of which may be set on the
  // restored file.
  EXPECT_EQ(st.st_mode & 0077, 0u);

  // The real cache comes back byte for byte, into a file of its own.
  const wxString cache = velquin::RestorePanoCache(dir.file("proj_vqp"), Sample().Temp,
                                                   wxString::FromUTF8(dir.file("run")));
  ASSERT_FALSE(cache.empty());
  // The original cache still exists at its stored path, yet the restore neither reuses nor returns
  // it.
  EXPECT_NE(cache, Sample().Temp);
  EXPECT_EQ(ReadFileText(cache.utf8_string()), std::string("RGBRGB\x01\x02", 8));

  // Names that climb out, a missing copy and a link are refused.
  ASSERT_EQ(::symlink(victim.c_str(), dir.file("proj_vqp/pano/link").c_str()), 0);
  // The empty path has no name to look for; ".." and "." would lead to the folder's parent and to
  // the folder itself. "link" points at the other file, so following it would copy that file's
  // text into the cache folder. Each refusal is an empty result.
  for (const char* stored : {"", "/a/..", "/a/.", "/x/missing", "/x/link"}) {
    SCOPED_TRACE(stored);
    EXPECT_TRUE(velquin::RestorePanoCache(dir.file("proj_vqp"), stored,
                                          wxString::FromUTF8(dir.file("run")))
                    .empty());
  }
  EXPECT_EQ(ReadFileText(victim), "precious");
}

// The names in `folder` ("?" when it cannot be read).
std::vector<std::string> Entries(const std::string& folder) {
  // With an error code the iterator's constructor does not throw: for a missing folder the loop
  // simply runs zero times. The "?" keeps that apart from a folder that is really empty.
  std::error_code failed;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder, failed))
    names.push_back(e.path().filename().string());
  if (failed) names.push_back("?");
  return names;
}

// Some megabytes, every byte unlike its neighbours, so a shifted or short copy shows.
std::string Pixels(std::size_t size) {
  std::string data(size, '\0');
  // Each byte is made of bits 11 to 18 of the product. Index 0 gives 0, index 1 gives 2654435761
  // >> 11 = 1296111, whose low byte is 239, and index 2 gives 222.
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>((i * 2654435761u) >> 11);
  return data;
}

// The open gives what the read gives, with the cache restored byte for byte into a new private
// file of the cache folder; a project naming no cache restores nothing, and one that is refused
// or unreadable creates no file.
TEST_F(PanoProjectFile, OpenReadsTheProjectAndRestoresItsCache) {
  const std::string path = dir.file("proj.vqp"), run = dir.file("run");
  // 3145733 bytes: the odd five at the end make the size no multiple of a usual block, so the
  // last, short piece of the copy is tested too.
  const std::string pixels = Pixels((3 << 20) + 5);
  ASSERT_TRUE(WriteFileText(dir.file("cache/_pp_tif_1"), pixels));
  ASSERT_TRUE(Save(Sample(), path)) << error;
  ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
  PanoProjectData read, opened;
  // A plain read of the same file gives the values that the open's result is compared with further
  // down.
  ASSERT_EQ(Read(path, read), PanoProjectRead::kOk) << refusal;
  wxString restored, problem;
  ASSERT_EQ(velquin::OpenPanoProject(path, kProduct, kVersion, wxString::FromUTF8(run), opened,
                                     restored, problem, refusal),
            PanoProjectRead::kOk)
      << refusal;
  EXPECT_TRUE(problem.empty()) << problem;
  EXPECT_EQ(restored.utf8_string().rfind(run + "/_pp_tif_1_", 0), 0u) << restored;
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of bytes on a mismatch.
  EXPECT_TRUE(ReadFileText(restored.utf8_string()) == pixels) << "the restored cache differs";
  struct stat st {};
  ASSERT_EQ(::lstat(restored.utf8_string().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Exactly one entry: the restored cache, with no helper file left beside it. The count has to
  // stay at one through the rest of the test.
  EXPECT_EQ(Entries(run).size(), 1u);
  EXPECT_EQ(opened.Temp, read.Temp);
  EXPECT_EQ(opened.DataFolder, read.DataFolder);
  EXPECT_EQ(opened.Width, 8000);
  EXPECT_EQ(opened.NorthPan, -30.5);
  EXPECT_TRUE(SameImage(opened.Preview, read.Preview));
  EXPECT_TRUE(SameImage(opened.Ceiling, read.Ceiling));
  EXPECT_FALSE(opened.Floor.IsOk());

  ASSERT_TRUE(Save(PanoProjectData(), dir.file("empty.vqp"))) << error;
  PanoProjectData empty;
  ASSERT_EQ(velquin::OpenPanoProject(dir.file("empty.vqp"), kProduct, kVersion,
                                     wxString::FromUTF8(run), empty, restored, problem, refusal),
            PanoProjectRead::kOk);
  // `restored` still held the first project's path before this call, so its being empty shows that
  // the open resets it.
  EXPECT_TRUE(restored.empty());
  EXPECT_TRUE(problem.empty()) << problem;
  EXPECT_EQ(Entries(run).size(), 1u);

  // This project names a cache, so the folder can stay unchanged only if a refused version ends
  // the open without a restore.
  const std::string newer = Crafted("newer.vqp", "Velquin", "99", Sample().Temp);
  PanoProjectData refused;
  EXPECT_EQ(velquin::OpenPanoProject(newer, kProduct, kVersion, wxString::FromUTF8(run), refused,
                                     restored, problem, refusal),
            PanoProjectRead::kRefused);
  EXPECT_EQ(refusal, "Your Velquin version is outdated.");
  ASSERT_TRUE(WriteFileText(dir.file("plain.vqp"), "<Project/>"));
  EXPECT_EQ(velquin::OpenPanoProject(dir.file("plain.vqp"), kProduct, kVersion,
                                     wxString::FromUTF8(run), refused, restored, problem, refusal),
            PanoProjectRead::kUnreadable);
  EXPECT_TRUE(restored.empty());
  EXPECT_EQ(Entries(run).size(), 1u);
}

// A cache that cannot be restored, by the open and by the restore alone: the project is still
// read, no file is left in the cache folder and the reason names what failed.
struct RestoreFailure {
  const char* name;
  const char* stored;      // the stored cache path
  const char* cache_dir;   // under the test folder
  const char* reason;      // a part of the problem
};
// Each row spoils one thing. The folders in the stored paths do not exist and do not matter, since
// only the last name is looked up. A link is reported like a copy that is not there, and the last
// row has a good copy but a cache folder that is never created.
const RestoreFailure kRestoreFailures[] = {
    {"NameClimbsOut", "/a/..", "run", "is not usable"},
    {"CopyMissing", "/x/gone", "run", "is missing"},
    {"CopyIsALink", "/x/link", "run", "is missing"},
    {"NoCacheFolder", "/x/_pp_tif_1", "none", "no raw cache file can be created"},
};
class PanoRestoreFailure : public PanoProjectFile,
                           public ::testing::WithParamInterface<RestoreFailure> {};
TEST_P(PanoRestoreFailure, SaysWhyAndLeavesNoFile) {
  const RestoreFailure& c = GetParam();
  const std::string path = Crafted("c.vqp", kProduct, kVersion, c.stored);
  // Crafted writes only the project file, so its data folder, c_vqp for c.vqp, is built by hand
  // here.
  ASSERT_EQ(::mkdir(dir.file("c_vqp").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.file("c_vqp/pano").c_str(), 0700), 0);
  ASSERT_TRUE(WriteFileText(dir.file("c_vqp/pano/_pp_tif_1"), "pixels"));
  // The link leads to a valid copy in the same folder, so it can be turned down only for being a
  // link and not for what it points to.
  ASSERT_EQ(
      ::symlink(dir.file("c_vqp/pano/_pp_tif_1").c_str(), dir.file("c_vqp/pano/link").c_str()),
      0);
  ASSERT_EQ(::mkdir(dir.file("run").c_str(), 0700), 0);
  const wxString cache_dir = wxString::FromUTF8(dir.file(c.cache_dir));

  PanoProjectData d;
  // Starts with a text of its own, so that finding it empty proves the open has set it.
  wxString restored = "unset", problem;
  ASSERT_EQ(velquin::OpenPanoProject(path, kProduct, kVersion, cache_dir, d, restored, problem,
                                     refusal),
            PanoProjectRead::kOk);
  // The stored path is kept in the data although its cache could not be restored.
  EXPECT_EQ(d.Temp, c.stored);
  EXPECT_TRUE(restored.empty()) << restored;
  EXPECT_NE(problem.find(c.reason), wxNOT_FOUND) << problem;

  wxString alone;
  EXPECT_TRUE(velquin::RestorePanoCache(d.DataFolder, d.Temp, cache_dir, &alone).empty());
  // The open passes on the same text as the restore called alone, so one table of reasons serves
  // both.
  EXPECT_EQ(alone, problem);
  EXPECT_TRUE(Entries(dir.file("run")).empty());
  EXPECT_EQ(ReadFileText(dir.file("c_vqp/pano/_pp_tif_1")), "pixels");
}
INSTANTIATE_TEST_SUITE_P(All, PanoRestoreFailure, ::testing::ValuesIn(kRestoreFailures),
                         [](const auto& i) { return std::string(i.param.name); });

// A cache folder without room for the copy (a small tmpfs of its own; it needs root): the copy
// fails part way, by the open and by the restore alone, and its partial file goes.
TEST_F(PanoProjectFile, ACacheFolderWithoutRoomKeepsNoPartialCopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string disk = dir.file("disk");
  ASSERT_EQ(::mkdir(disk.c_str(), 0700), 0);
  // One megabyte has to take a copy of three, so the write runs out of room only after it has
  // begun. Where even root may not mount, as in some containers, the test is skipped.
  if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  // The destructor also runs when an ASSERT leaves the test early. Being local, it runs before the
  // fixture's folder is destroyed, so the mount is detached by then.
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string path = dir.file("proj.vqp");
  ASSERT_TRUE(WriteFileText(dir.file("cache/_pp_tif_1"), Pixels(3 << 20)));
  ASSERT_TRUE(Save(Sample(), path)) << error;
  // The expected text comes from strerror, so the check does not depend on the system's wording or
  // language.
  const wxString no_space = wxString::FromUTF8(std::strerror(ENOSPC));

  PanoProjectData d;
  wxString restored = "unset", problem;
  ASSERT_EQ(velquin::OpenPanoProject(path, kProduct, kVersion, wxString::FromUTF8(disk), d,
                                     restored, problem, refusal),
            PanoProjectRead::kOk);
  EXPECT_TRUE(restored.empty()) << restored;
  EXPECT_NE(problem.find("cannot be copied"), wxNOT_FOUND) << problem;
  EXPECT_NE(problem.find(no_space), wxNOT_FOUND) << problem;
  EXPECT_TRUE(d.Preview.IsOk()) << "the images load all the same";
  EXPECT_TRUE(Entries(disk).empty());

  wxString alone;
  EXPECT_TRUE(velquin::RestorePanoCache(d.DataFolder, d.Temp, wxString::FromUTF8(disk), &alone)
                  .empty());
  EXPECT_NE(alone.find(no_space), wxNOT_FOUND) << alone;
  EXPECT_TRUE(Entries(disk).empty());
}

// The child side of the step test: save 2 of the project at $VQ_SAVE_CHILD (cache file
// $VQ_SAVE_CACHE), killed by itself as it reaches step $VQ_SAVE_STEP.
TEST(PanoSaveChild, StopsAtAStep) {
  const char* path = std::getenv("VQ_SAVE_CHILD");
  const char* cache = std::getenv("VQ_SAVE_CACHE");
  const char* step = std::getenv("VQ_SAVE_STEP");
  // An ordinary run of the whole program reaches this test as well, without the variables, and
  // must skip it.
  if (!path || !cache || !step) GTEST_SKIP() << "run by the step test as its child";
  // This is a plain TEST without the fixture, so it has to register the image handlers itself.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  ASSERT_TRUE(WriteFileText(cache, "pixels 2"));
  PanoProjectData d;
  d.Temp = wxString::FromUTF8(cache);
  // Width 2 goes with the text "pixels 2", as width 1 does with "pixels 1" in the parent; that
  // pairing later tells which save a file came from.
  d.Width = 2;
  d.Preview = Picture(16, 8);
  velquin::SaveHooks hooks;
  // SIGKILL cannot be caught: no destructor and no clean-up code runs, so the disk stays exactly
  // as the save had left it on reaching that step.
  hooks.reached = [wanted = std::atoi(step)](velquin::SaveStep reached) {
    if (static_cast<int>(reached) == wanted) ::raise(SIGKILL);
  };
  std::string error;
  velquin::SavePanoProject(d, path, kProduct, kVersion, kBuild, hooks, error);
  // Reached only if the save returned without ever reporting the wanted step.
  ADD_FAILURE() << "not stopped: " << error;
}

// A save killed at any step leaves a project whose file and cache copy come from one save: the
// pixels the reopened project restores are the ones its file describes.
class PanoSaveStep : public PanoProjectFile, public ::testing::WithParamInterface<int> {};
TEST_P(PanoSaveStep, LeavesTheFileWithItsOwnPixels) {
  const std::string path = dir.file("step.vqp"), cache = dir.file("cache/_pp_tif_1");
  PanoProjectData first = Sample();
  first.Width = 1;
  ASSERT_TRUE(WriteFileText(cache, "pixels 1"));
  ASSERT_TRUE(Save(first, path)) << error;
  char self[4096];
  // readlink adds no terminating zero, so the string below is built from the returned length. The
  // link names the running test program, which is started again with a filter that picks just the
  // child test.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const VQ::Test::ChildResult child = VQ::Test::RunChild(
      {std::string(self, static_cast<std::size_t>(n)), "--gtest_filter=PanoSaveChild.StopsAtAStep"},
      {{"VQ_SAVE_CHILD", path}, {"VQ_SAVE_CACHE", cache}, {"VQ_SAVE_STEP", std::to_string(GetParam())}},
      60000);
  // Death by a signal is reported as 128 plus its number, here 128 + 9 = 137. A child that was
  // skipped, failed or finished normally gives another code and stops the test.
  ASSERT_EQ(child.code, 128 + SIGKILL) << child.out << child.err;

  PanoProjectData back;
  ASSERT_EQ(Read(path, back), PanoProjectRead::kOk);
  // Killed at step 0 the project is still the first save's, and from step 1 on it is the second's.
  EXPECT_EQ(back.Width, GetParam() == 0 ? 1 : 2);
  ASSERT_EQ(::mkdir(dir.file("run").c_str(), 0700), 0);
  const wxString restored =
      velquin::RestorePanoCache(back.DataFolder, back.Temp, wxString::FromUTF8(dir.file("run")));
  // The width read back picks the expected pixels, so a file of one save beside the cache of the
  // other fails: width 2 needs "pixels 2".
  EXPECT_EQ(ReadFileText(restored.utf8_string()), "pixels " + std::to_string(back.Width));
  // Even where the kill came in the middle, the reopened project points to its usual folder and
  // not to a temporary one.
  EXPECT_EQ(back.DataFolder, dir.file("step_vqp")) << "the stopped save was finished";
}
// The numbers are the values of SaveStep, which the child compares after a cast; a new step needs
// its number added here.
INSTANTIATE_TEST_SUITE_P(All, PanoSaveStep, ::testing::Values(0, 1, 2));

}  // namespace
