// The publishing run: which outputs it writes and in what order, the progress it reports per
// output kind (as the publish job's control maps it), cancel at every report, the zip routine
// read back by Python's zipfile, and the failures a run must not pass over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "publishdatamodel/process/publish_process.h"
#include "run_helpers.h"
#include "support/publish_run.h"
#include "support/temp_dir.h"
#include "support/zip_lister.h"

namespace {

using RunHelpers::Exists;
using RunHelpers::IsFolder;
using RunHelpers::Names;
using RunHelpers::Publish;
using RunHelpers::U;
using VQ::Test::FakeSceneCreator;
using VQ::Test::PublishWorld;
using VQ::Test::RecordingProgress;
using VQ::Test::WriteFileText;

// The tests fill this by position, so the order of the members matters: {false, false, false,
// true} asks for the SWF alone.
struct Outputs {
  bool flash, html5, combined, swf;
};

// Sets all four switches, so that what a run writes depends on the case alone and not on what the
// settings held before.
void Request(PublishParam& p, const Outputs& o) {
  p.Format.FlashVr = o.flash;
  p.Format.html5 = o.html5;
  p.Format.CombinedPage = o.combined;
  p.Format.Swf = o.swf;
}

struct ProgressCase {
  const char* name;
  Outputs outputs;
  std::vector<int> reported;  // as the job's control maps them, window 0..99
};

// A Flash tour earns 10, 2, 7, 70 (the scene, window points+1..points+70), 5, 5; an HTML5 tour
// 4, 7, 11, 70, 7; the SWF 8, 5, 10, 60, 5, 5, 6. The creator reports 0 and 99 in its window.
const ProgressCase kProgress[] = {
    {"FlashOnly", {true, false, false, false}, {0, 10, 12, 19, 20, 89, 89, 94, 99, 99}},
    {"Html5Only", {false, true, false, false}, {0, 4, 11, 22, 23, 92, 92, 99, 99}},
    {"SwfOnly", {false, false, false, true}, {0, 8, 13, 23, 24, 83, 83, 88, 93, 99, 99}},
    // Four shares: points / 4, the scene windows (points + 1) / 4 .. (points + 70) / 4. The
    // mapping truncates in double precision, so 27 and 54 (27 / 99 x 99 = 26.99...) come out
    // one lower, as they do through the job's control.
    {"CombinedFlashHtml5",
     {true, true, true, false},
     {0,  2,  3,  4,  5,  22, 22, 23, 24, 25, 26, 30, 30, 47, 47, 49,
      52, 52, 53, 53, 71, 71, 73, 74, 75, 77, 79, 80, 97, 97, 99, 99}},
    {"Nothing", {false, false, false, false}, {0, 99}},
};

class RunProgress : public ::testing::TestWithParam<ProgressCase> {};

// Runs one case and compares the raw reports first, then the values a job would show.
TEST_P(RunProgress, ReportsTheSharesOfItsOutputs) {
  const ProgressCase& c = GetParam();
  PublishWorld world;
  PublishParam p = world.Settings();
  Request(p, c.outputs);
  RecordingProgress progress;
  const auto r = Publish(p, &progress);
  ASSERT_EQ(r.code, 0) << r.error;
  // For the Flash tour alone: 0 at the start, then 10, 12 and 19 after the first three steps, 20
  // and 89 for the creator's 0 and 99, 89 again when the scene's share is added, then 94, 99 and
  // the closing 99.
  EXPECT_EQ(progress.Reported(), c.reported);
  // What the job shows: 1..99, no repeats, never falling.
  const std::vector<int> shown = progress.JobView();
  // Sorted and without equal neighbours together mean strictly rising. Even the run without
  // outputs, which reports just 0 and 99, has to show 1 first and 99 last.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
  EXPECT_EQ(shown.front(), 1);
  EXPECT_EQ(shown.back(), 99);
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, RunProgress, ::testing::ValuesIn(kProgress),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Run, WritesTheRequestedOutputsInTheirFoldersOnly) {
  PublishWorld world;
  PublishParam p = world.Settings();
  Request(p, {true, true, true, false});
  RecordingProgress progress;
  // Made here and handed to the run, so that its record of calls can be read afterwards.
  FakeSceneCreator creator(p, &progress);
  const auto r = Publish(p, &progress, &creator);
  ASSERT_EQ(r.code, 0) << r.error;
  const std::string base = world.out() + "/pano1";
  EXPECT_EQ(Names(base), (std::set<std::string>{"_flash", "_html5", "_flash_html5"}));
  EXPECT_EQ(Names(base + "/_flash_html5"),
            (std::set<std::string>{"_flash", "_html5", "pano1.html"}));
  // The combined page holds a Flash and an HTML5 tour of its own, written after the others.
  EXPECT_EQ(creator.calls, (std::vector<std::string>{
                               "flash " + base + "/_flash/scene",
                               "html5 " + base + "/_html5/scene",
                               "flash " + base + "/_flash_html5/_flash/scene",
                               "html5 " + base + "/_flash_html5/_html5/scene"}));
  for (const char* tour : {"/_flash", "/_flash_html5/_flash"}) {
    EXPECT_TRUE(Exists(base + tour + "/filesize.txt")) << tour;
  }
  for (const char* tour : {"/_html5", "/_flash_html5/_html5"}) {
    EXPECT_TRUE(Exists(base + tour + "/config_pano1.js")) << tour;
  }

  PublishWorld swf_world;
  PublishParam only_swf = swf_world.Settings();
  Request(only_swf, {false, false, false, true});
  ASSERT_EQ(Publish(only_swf, nullptr).code, 0);
  EXPECT_EQ(Names(swf_world.out() + "/pano1"), std::set<std::string>{"_swf"});
  // The exact set also shows that the work folder _swf/pano1 is gone after a successful run; the
  // cancel test below finds it still there after a stop.
  EXPECT_EQ(Names(swf_world.out() + "/pano1/_swf"), std::set<std::string>{"pano1.swf"});

  PublishWorld empty_world;
  // Used without Request: the world's settings ask for no output, so the run succeeds without even
  // creating the tour folder.
  PublishParam nothing = empty_world.Settings();
  EXPECT_EQ(Publish(nothing, nullptr).code, 0);
  EXPECT_FALSE(Exists(empty_world.out() + "/pano1"));
}

// Cancel seen at each report in turn: the run returns 1 (except after the final 99, whose
// answer is not used), the folders written are a prefix of the run's order, every earlier tour
// is complete, and a cancelled SWF step leaves its work folder.
TEST(Run, CancelAfterEveryStepStopsBeforeTheNextOutput) {
  const Outputs all{true, true, false, true};
  size_t reports = 0;
  {
    // An uncancelled run counts the reports first, so the loop below covers every cancel point
    // without a fixed number that would need updating when a step is added.
    PublishWorld world;
    PublishParam p = world.Settings();
    Request(p, all);
    RecordingProgress progress;
    ASSERT_EQ(Publish(p, &progress).code, 0);
    reports = progress.Reported().size();
  }
  const char* folders[] = {"_flash", "_html5", "_swf"};
  const char* complete[] = {"_flash/filesize.txt", "_html5/config_pano1.js", "_swf/pano1.swf"};
  int last_written = 0;
  for (size_t k = 1; k <= reports; ++k) {
    SCOPED_TRACE("cancel after report " + std::to_string(k));
    PublishWorld world;
    PublishParam p = world.Settings();
    Request(p, all);
    RecordingProgress progress;
    progress.cancelAfter = static_cast<int>(k);
    const auto r = Publish(p, &progress);
    EXPECT_EQ(r.code, k == reports ? 0 : 1) << r.error;
    const std::string base = world.out() + "/pano1/";
    // Counts the folders from the front of the run's order. The next line requires the others to
    // be missing, so a gap such as _swf without _html5 fails.
    int written = 0;
    while (written < 3 && IsFolder(base + folders[written])) ++written;
    for (int i = written; i < 3; ++i) EXPECT_FALSE(Exists(base + folders[i])) << folders[i];
    // The last folder found may be unfinished, so only those before it have to hold their closing
    // file.
    for (int i = 0; i + 1 < written; ++i) EXPECT_TRUE(Exists(base + complete[i])) << complete[i];
    // A later cancel must not leave fewer folders than an earlier one.
    EXPECT_GE(written, last_written);
    last_written = written;
    if (written == 3 && r.code == 1) {
      EXPECT_TRUE(IsFolder(base + "_swf/pano1"));
    }
  }
  // Makes sure the loop got as far as the SWF; otherwise the checks on the third folder would
  // never have been used.
  EXPECT_EQ(last_written, 3);
}

TEST(Run, ACancelAfterTheFlashResourcesLeavesOnlyThem) {
  PublishWorld world;
  PublishParam p = world.Settings();
  Request(p, {true, true, false, false});
  RecordingProgress progress;
  progress.cancelAfter = 1;  // seen at the first poll after the resource copy
  ASSERT_EQ(Publish(p, &progress).code, 1);
  // The exact set shows that neither the scene folder nor filesize.txt had been written when the
  // run stopped.
  EXPECT_EQ(Names(world.out() + "/pano1/_flash"),
            (std::set<std::string>{"readme.html", "flashviewer.swf", "swfobject.js",
                                   "resources"}));
  EXPECT_FALSE(Exists(world.out() + "/pano1/_html5"));
}

// A failure ends the run with code -2 and its text, distinct from 0 for success and 1 for cancel.
// The table makes the scene creator fail for each output or leaves out the HTML5 viewer; the two
// runs after it fail on the tool bar and on the output folder.
TEST(Run, FailuresOfTheSceneAndTheViewerAreThrownWithTheirTexts) {
  struct Case {
    const char* name;
    Outputs outputs;
    bool html5_viewer;
    int creator_result;
    const char* error;
  };
  const Case cases[] = {
      {"flash scene", {true, false, false, false}, true, -1, "create flash scene failed"},
      {"html5 scene", {false, true, false, false}, true, -1, "create html5 scene failed"},
      {"swf scene", {false, false, false, true}, true, -1, "create swf scene failed"},
      {"no html5 viewer", {false, true, false, false}, false, 0, "copy html5 js failed"},
  };
  for (const Case& c : cases) {
    PublishWorld world(c.html5_viewer);
    PublishParam p = world.Settings();
    Request(p, c.outputs);
    FakeSceneCreator creator(p, nullptr);
    creator.result = c.creator_result;
    const auto r = Publish(p, nullptr, &creator);
    EXPECT_EQ(r.code, -2) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
  }
  // The HTML5 viewer's scripts there, its tool bar not.
  PublishWorld world;
  std::system(("rm -rf '" + world.resource() + "/html5/toolbar'").c_str());
  PublishParam p = world.Settings();
  Request(p, {false, true, false, false});
  EXPECT_EQ(Publish(p, nullptr).error, "copy html5 icons failed");

  PublishWorld unwritable;
  PublishParam q = unwritable.Settings();
  Request(q, {true, false, false, false});
  // A plain file with the tour's name makes it impossible to create a folder below it, whatever
  // rights the test runs with.
  WriteFileText(unwritable.out() + "/pano1", "a file where the tour folder goes");
  EXPECT_EQ(Publish(q, nullptr).error,
            "Create Dir " + unwritable.out() + "/pano1/_flash failed");
}

TEST(Run, OutputFoldersJoinPathAndNameOnce) {
  PublishWorld world;
  PublishParam p = world.Settings();
  // With the slash at the end, simple joining would give "//pano1"; the expected paths have a
  // single one.
  p.Format.FilePath = U(world.out() + "/");
  PublishProcess run(p, nullptr, nullptr);
  EXPECT_EQ(run.GetOutputFolder(PublishProcess::kFlashTour), U(world.out() + "/pano1/_flash"));
  EXPECT_EQ(run.GetOutputFolder(PublishProcess::kHtml5Tour), U(world.out() + "/pano1/_html5"));
  EXPECT_EQ(run.GetOutputFolder(PublishProcess::kCombinedPage),
            U(world.out() + "/pano1/_flash_html5"));
  EXPECT_EQ(run.GetOutputFolder(PublishProcess::kStandaloneSwf), U(world.out() + "/pano1/_swf"));
}

// The zip lies beside the folder F and not in it, so it cannot become an entry of itself. F does
// not exist until a test makes it.
class DirToZip : public ::testing::Test {
 protected:
  std::string F() const { return dir_.file("F"); }
  std::string zip() const { return dir_.file("F.zip"); }
  void Make(const std::string& rel, const std::string& content = "bytes") {
    const std::string path = F() + "/" + rel;
    // Creates the parent folders first; for a plain name such as "b.txt" the parent is F itself.
    std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str());
    WriteFileText(path, content);
  }
  VQ::Test::TempDir dir_;
};

TEST_F(DirToZip, StoresTheTreeBreadthFirstAndReplacesTheFolder) {
  Make("a/x.png", std::string(5000, 'x'));
  Make("b.txt");
  Make(".hidden");
  Make("a/c/y.txt");
  Make("\xC3\xA9t\xC3\xA9.png");  // été.png
  PublishProcess::DirToZip(U(F()), U(zip()));
  EXPECT_FALSE(Exists(F()));
  const auto listing = VQ::Test::ListZip(zip());
  ASSERT_TRUE(listing.opened) << listing.problem;
  EXPECT_EQ(listing.problem, "");  // testzip found no bad entry
  std::vector<std::string> names = VQ::Test::ZipNames(listing);
  // Counts the slashes without the one that ends a folder's name, so "F/a/" has depth 1 like
  // "F/b.txt", and "F/a/c/" has depth 2. Checking that the depths never fall proves breadth-first
  // order without fixing the order inside a level.
  auto depth = [](const std::string& n) {
    const std::string trimmed = n.back() == '/' ? n.substr(0, n.size() - 1) : n;
    return std::count(trimmed.begin(), trimmed.end(), '/');
  };
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [&](const auto& a, const auto& b) { return depth(a) < depth(b); }));
  // Sorted only after the depth check, which needs the order in the zip. The list has hidden files
  // and folder entries, but none for F itself.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"F/.hidden", "F/a/", "F/a/c/", "F/a/c/y.txt",
                                             "F/a/x.png", "F/b.txt", "F/\xC3\xA9t\xC3\xA9.png"}));
  for (const auto& e : listing.entries) {
    EXPECT_TRUE(e.stored) << e.name;
    if (e.name == "F/a/x.png") {
      EXPECT_EQ(e.size, 5000);
    }
    if (e.name.find('\xC3') != std::string::npos) {
      EXPECT_TRUE(e.utf8) << e.name;
    }
  }
}

TEST_F(DirToZip, AnEmptyFolderGoesWithoutAZipAndAMissingOneIsSkipped) {
  std::system(("mkdir -p '" + F() + "'").c_str());
  PublishProcess::DirToZip(U(F()), U(zip()));
  EXPECT_FALSE(Exists(F()));
  EXPECT_FALSE(Exists(zip()));
  // The first call has removed F, so this one meets a missing folder and has to return without
  // throwing or making a zip.
  PublishProcess::DirToZip(U(F()), U(zip()));  // logged only
  EXPECT_FALSE(Exists(zip()));
}

// The folder is the only copy of the files until the zip is complete, so a failure has to leave it
// in place, and an unreadable entry must not leave a partial zip behind.
TEST_F(DirToZip, AFailedEntryOrZipKeepsTheFolderAndThrows) {
  Make("a/x.png");
  // An entry that cannot be read: a link to nothing.
  ASSERT_EQ(symlink("/nonexistent/file", (F() + "/a/broken.png").c_str()), 0);
  EXPECT_THROW(PublishProcess::DirToZip(U(F()), U(zip())), std::runtime_error);
  EXPECT_TRUE(Exists(F() + "/a/x.png"));
  EXPECT_FALSE(Exists(zip()));
  // Without the broken link the folder can be read again, so the next failure can come only from
  // the zip's missing parent folder.
  unlink((F() + "/a/broken.png").c_str());
  try {
    PublishProcess::DirToZip(U(F()), U(dir_.file("no/such/folder/F.zip")));
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "create zip " + dir_.file("no/such/folder/F.zip") + " failed");
  }
  EXPECT_TRUE(Exists(F() + "/a/x.png"));
}

}  // namespace
