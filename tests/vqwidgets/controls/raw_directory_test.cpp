/*
 * Checks the dialog that asks for a writable folder and offers OK only while the current choice is
 * usable. The tests replace the folder chooser with a scripted one, press Select through a
 * synthesised event, and read the state label and the OK button afterwards. Both ways of building
 * the dialog are covered, and the last test runs it modally. Real temporary folders and files
 * supply the permitted and forbidden cases.
 */
#include "vqwidgets/dialogs/raw_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "support/gui.h"
#include "support/temp_dir.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::TempDir;

// Converts explicitly from UTF-8, so that the result does not depend on the current locale.
wxString Utf8(const std::string& s) { return wxString::FromUTF8(s); }

wxString State(const W::RawDirectory& d) { return d.GetStateLabel()->GetLabel(); }
bool OkShown(const W::RawDirectory& d) { return d.GetOkButton()->IsShown(); }

// Answers each "Select" with the next entry ("" = the user cancels).
W::RawDirectory::FolderChooser Answers(std::vector<std::string>* answers,
                                       std::vector<wxString>* starts) {
  // The function keeps the two pointers, so both vectors must outlive the dialog that holds it. It
  // takes one answer per call, and front() on an empty vector is undefined, so a test needs at
  // least as many answers as clicks.
  return [answers, starts](const wxString& start, wxString* chosen) {
    starts->push_back(start);
    const std::string next = answers->front();
    answers->erase(answers->begin());
    // A cancel leaves *chosen untouched, but its start folder has been recorded and its answer
    // used up.
    if (next.empty()) return false;
    *chosen = Utf8(next);
    return true;
  };
}

// ProcessEvent runs the handlers before it returns, so the dialog's new state can be checked right
// after the call.
void ClickSelect(W::RawDirectory& d) {
  wxCommandEvent click(wxEVT_BUTTON, W::kRawDirectorySelectId);
  click.SetEventObject(d.GetSelectButton());
  d.GetSelectButton()->GetEventHandler()->ProcessEvent(click);
}

TEST(RawDirectory, MissingFolderIsForbiddenWithOnlyCancel) {
  TempDir dir;
  // The path lies inside a fresh temporary folder and is never created, so it is certain to be
  // missing.
  W::RawDirectory d(Utf8(dir.file("not-there")), "Raw Intermediate Directory", wxSize(400, 300));
  EXPECT_EQ(d.GetId(), 10000);
  EXPECT_EQ(d.GetParent(), nullptr);
  EXPECT_EQ(d.GetTitle(), "Raw Intermediate Directory");
  EXPECT_EQ(State(d), "Forbidden");
  // A forbidden folder cannot be accepted, because OK is hidden, while Cancel stays as the way
  // out.
  EXPECT_FALSE(OkShown(d));
  EXPECT_TRUE(d.FindWindow(wxID_CANCEL)->IsShown());
  EXPECT_EQ(d.GetOkButton()->GetId(), wxID_OK);
  EXPECT_EQ(d.GetFolderText()->GetValue(), Utf8(dir.file("not-there")));
  EXPECT_EQ(d.GetExplanationText()->GetValue(),
            "For RAW image types,we need a folder that can be written as an intermediate "
            "directory.");
  EXPECT_EQ(d.GetExplanationText()->GetId(), 10001);
  EXPECT_EQ(d.GetFolderText()->GetId(), 10001);
  EXPECT_EQ(d.GetStateLabel()->GetId(), 10006);
  EXPECT_EQ(d.GetSelectButton()->GetId(), 16074);
  EXPECT_TRUE(d.HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
}

TEST(RawDirectory, ChoicesSwitchBetweenPermittedAndForbidden) {
  TempDir dir;
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("IMG_0001.CR2"), "raw"));
  // One answer per click: a writable folder, a plain file, a cancel, and the folder again.
  std::vector<std::string> answers = {dir.path(), dir.file("IMG_0001.CR2"), "", dir.path()};
  std::vector<wxString> starts;
  W::RawDirectory d(Utf8(dir.file("missing")), "Raw Intermediate Directory", wxSize(400, 300));
  d.SetFolderChooser(Answers(&answers, &starts));
  ClickSelect(d);
  EXPECT_EQ(State(d), "Permitted");
  EXPECT_TRUE(OkShown(d));
  EXPECT_EQ(d.GetFolder(), Utf8(dir.path()));
  EXPECT_EQ(d.GetFolderText()->GetValue(), Utf8(dir.path()));
  ClickSelect(d);
  EXPECT_EQ(State(d), "Forbidden") << "a file is no folder";
  EXPECT_FALSE(OkShown(d));
  ClickSelect(d);  // cancelled: nothing changes
  // The refused path is still the dialog's folder: a forbidden choice replaces the earlier one,
  // and the cancel then leaves it in place.
  EXPECT_EQ(d.GetFolder(), Utf8(dir.file("IMG_0001.CR2")));
  EXPECT_FALSE(OkShown(d));
  ClickSelect(d);
  EXPECT_TRUE(OkShown(d));
  // Each chooser starts at the folder shown then.
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_EQ(starts[0], Utf8(dir.file("missing")));
  EXPECT_EQ(starts[2], Utf8(dir.file("IMG_0001.CR2")));
}

TEST(RawDirectory, ReadOnlyFolderHidesOk) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, which passes every access check";
  TempDir dir;
  const std::string folder = dir.file("cdrom");
  // Mode 0555 lets the folder be read and entered but not written to, so the refusal comes from
  // the missing write permission and not from a missing folder.
  ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
  W::RawDirectory d(Utf8(folder), "Raw Intermediate Directory", wxSize(400, 300));
  EXPECT_EQ(State(d), "Forbidden");
  EXPECT_FALSE(OkShown(d));
  chmod(folder.c_str(), 0755);
}

TEST(RawDirectory, TwoStepFormYieldsTheSameDialog) {
  TempDir dir;
  W::RawDirectory d(nullptr, W::kRawDirectoryDialogId, "Raw Intermediate Directory",
                    wxDefaultPosition, wxSize(400, 300));
  // The folder is set before CreateControls, so that the label and the OK button reflect it as
  // soon as they exist.
  d.SetFolder(Utf8(dir.path()));
  d.CreateControls();
  EXPECT_EQ(State(d), "Permitted");
  EXPECT_TRUE(OkShown(d));
  EXPECT_EQ(d.GetId(), 10000);
  // Masking first means that all bits of the dialog's style must be set, while additional ones are
  // allowed.
  EXPECT_EQ(d.GetWindowStyleFlag() & W::RawDirectory::kRawDirectoryStyle,
            W::RawDirectory::kRawDirectoryStyle);
}

// OK ends the modal loop with the chosen folder; it checks nothing again, so a folder removed
// meanwhile still comes back (the caller creating its sub-folder then reports the failure).
TEST(RawDirectory, OkEndsTheModalLoopWithTheFolder) {
  TempDir dir;
  const std::string folder = dir.file("inter");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  W::RawDirectory d(Utf8(folder), "Raw Intermediate Directory", wxSize(400, 300));
  ASSERT_TRUE(OkShown(d));
  VQ::Test::SnapshotOnFailure snapshot(&d, "raw-directory");
  // The watchdog and the scripted press have to be in place before ShowModal, which does not
  // return until the dialog is closed.
  VQ::Test::ModalWatchdog watchdog(&d);
  VQ::Test::DoWhen press(
      [&] { return d.IsModal() && d.IsShownOnScreen(); },
      [&] {
        VQ::Test::SaveWindowPng(&d, "raw-directory-permitted");
        // The folder goes away after the dialog has judged it and before OK is pressed, which
        // makes this the case of a folder removed in the meantime.
        rmdir(folder.c_str());
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(d.GetOkButton());
        d.GetOkButton()->GetEventHandler()->ProcessEvent(ok);
      });
  EXPECT_EQ(d.ShowModal(), wxID_OK);
  // Confirms that the scripted press ran, so the wxID_OK above came from it.
  EXPECT_TRUE(press.done());
  EXPECT_EQ(d.GetFolder(), Utf8(folder));
}

}  // namespace
