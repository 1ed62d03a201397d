// The real file dialogs of the prompts over a folder of camera files: every filter lists its
// files whatever the letter case of their extensions, under the labels it was given, and the
// save dialog still proposes the extension of its filter.
#include <gtest/gtest.h>

#include <wx/timer.h>

#include <cstdlib>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtk_chooser_probe.h"
#include "support/gui.h"
#include "support/temp_dir.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/events/shared_constants.h"

namespace {

// The chooser keeps what it remembers (sort order, sizes) in memory, not in the user's store.
const bool kSettingsInMemory = ::setenv("GSETTINGS_BACKEND", "memory", 0) == 0;

using Names = std::vector<std::string>;
namespace F = ImageFileFilters;

// Ends a chooser that is still open after `ms` and fails the running test, so that a chooser
// that never lists its folder cannot hang the program.
class ChooserWatchdog {
 public:
  explicit ChooserWatchdog(int ms = 30000) {
    timer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
      if (VQ::Test::CancelChooser()) ADD_FAILURE() << "the chooser never listed its folder";
    });
    timer_.StartOnce(ms);
  }

 private:
  wxTimer timer_;
};

class FileDialogs : public VQ::Test::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    previous_ = velquin::UiPrompts::Install(&real_);
  }
  void TearDown() override {
    velquin::UiPrompts::Install(previous_);
    FrameTest::TearDown();
  }
  void Files(const Names& names) {
    for (const std::string& n : names) ASSERT_TRUE(VQ::Test::WriteFileText(dir_.file(n), "x"));
  }
  // Every filter of the shown chooser with its names; then the chooser is cancelled.
  std::function<void()> ReadFiltersThenCancel(std::vector<VQ::Test::ChooserFilter>& out) {
    return [&out] {
      out = VQ::Test::ChooserFilters();
      VQ::Test::CancelChooser();
    };
  }

  velquin::DialogPrompts real_;
  velquin::UiPrompts* previous_ = nullptr;
  VQ::Test::TempDir dir_;
};

wxString Pair(const char* label, const char* pattern) {
  return wxString(label) + "|" + pattern;
}

// The photo import's filters, as the stitch view builds them.
wxString PhotoWildcard() {
  return Pair(F::FilterLabelRaw, F::FilterPatternRaw) + "|" +
         Pair(F::FilterLabelJpeg, F::FilterPatternJpeg) + "|" +
         Pair(F::FilterLabelPng, F::FilterPatternPng) + "|" +
         Pair(F::FilterLabelTga, F::FilterPatternTga) + "|" +
         Pair(F::FilterLabelTiff, F::FilterPatternTiff) + "|" +
         Pair(F::FilterLabelBmp, F::FilterPatternBmp) + "|" +
         Pair(F::FilterLabelAll, F::FilterPatternAll);
}

TEST_F(FileDialogs, ThePhotoDialogListsCameraFilesUnderEveryFilter) {
  Files({"P1060369.JPG", "P1060370.JPG", "a.jpg", "b.Jpeg", "c.PNG", "d.TGA", "e.TIF", "f.BMP",
         "g.NEF", "h.nef", "i.DNG", "j.Cr2", "notes.txt"});
  std::vector<VQ::Test::ChooserFilter> filters;
  ChooserWatchdog watchdog;
  VQ::Test::DoWhen read([] { return VQ::Test::ChooserLists("a.jpg"); },
                        ReadFiltersThenCancel(filters));
  int index = 1;  // the JPEG filter, where the lower-case control file shows
  const wxArrayString chosen = velquin::UiPrompts::Get().SelectFiles(
      frame(), "Open Images", wxString::FromUTF8(dir_.path()), PhotoWildcard(), index);
  EXPECT_TRUE(read.done());
  EXPECT_TRUE(chosen.empty());

  const std::vector<VQ::Test::ChooserFilter> want = {
      {F::FilterLabelRaw, {"g.NEF", "h.nef", "i.DNG", "j.Cr2"}},
      {F::FilterLabelJpeg, {"P1060369.JPG", "P1060370.JPG", "a.jpg", "b.Jpeg"}},
      {F::FilterLabelPng, {"c.PNG"}},
      {F::FilterLabelTga, {"d.TGA"}},
      {F::FilterLabelTiff, {"e.TIF"}},
      {F::FilterLabelBmp, {"f.BMP"}},
      {F::FilterLabelAll,
       {"P1060369.JPG", "P1060370.JPG", "a.jpg", "b.Jpeg", "c.PNG", "d.TGA", "e.TIF", "f.BMP",
        "g.NEF", "h.nef", "i.DNG", "j.Cr2"}},
  };
  ASSERT_EQ(filters.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(filters[i].label, want[i].label) << "the label as given";
    EXPECT_EQ(filters[i].names, want[i].names) << want[i].label;
  }
}

// The single-file chooser (the toolkit's own dialog behind the library's) with the project
// filters, and a bare pattern list, which keeps its own text as its label.
TEST_F(FileDialogs, ProjectsAndBarePatternsListInAnyCase) {
  Files({"trip.vq", "TRIP2.VQ", "Pano.VqP", "song.MP3", "tune.mp3"});
  struct Case {
    wxString wildcard;
    std::vector<VQ::Test::ChooserFilter> want;
  };
  const Case cases[] = {
      {"All Project Format|*.vq;*.vqp|Skeinmark Project (*.vq) |*.vq|VeroDedi Project (*.vqp) "
       "|*.vqp",
       {{"All Project Format", {"Pano.VqP", "TRIP2.VQ", "trip.vq"}},
        {"Skeinmark Project (*.vq) ", {"TRIP2.VQ", "trip.vq"}},
        {"VeroDedi Project (*.vqp) ", {"Pano.VqP"}}}},
      {"*.mp3", {{"*.mp3", {"song.MP3", "tune.mp3"}}}},
  };
  for (const Case& c : cases) {
    std::vector<VQ::Test::ChooserFilter> filters;
    ChooserWatchdog watchdog;
    const std::string control = c.want[0].names.back();
    VQ::Test::DoWhen read([&] { return VQ::Test::ChooserLists(control); },
                          ReadFiltersThenCancel(filters));
    int index = 0;
    const wxString chosen = velquin::UiPrompts::Get().SelectFile(
        frame(), "Open", wxString::FromUTF8(dir_.path()), c.wildcard, index);
    EXPECT_TRUE(read.done()) << c.wildcard;
    EXPECT_TRUE(chosen.empty());
    ASSERT_EQ(filters.size(), c.want.size()) << c.wildcard;
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(filters[i].label, c.want[i].label);
      EXPECT_EQ(filters[i].names, c.want[i].names) << c.want[i].label;
    }
  }
}

// The save chooser still takes the extension it proposes from its filter's pattern.
TEST_F(FileDialogs, TheSaveDialogProposesItsFiltersExtension) {
  Files({"OLD.JPG"});
  std::string proposed;
  ChooserWatchdog watchdog;
  VQ::Test::DoWhen read([] { return VQ::Test::ChooserLists("OLD.JPG"); }, [&] {
    proposed = VQ::Test::ChooserCurrentName();
    VQ::Test::CancelChooser();
  });
  const wxString chosen = velquin::UiPrompts::Get().SelectSaveFile(
      frame(), "Save As", wxString::FromUTF8(dir_.file("pano")),
      "JPEG Image Format (*.jpg)|*.jpg");
  EXPECT_TRUE(read.done()) << "the existing camera file is listed";
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(proposed, "pano.jpg");
}

}  // namespace
