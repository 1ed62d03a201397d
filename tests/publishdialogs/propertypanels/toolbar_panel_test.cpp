// The tool-bar panel and the viewer-size panel in a host dialog: the style list over the
// installed and the user's folders, the stored file found in any letter case, what OK writes
// (also with no style), adding a tool-bar file, and the bottom-row location.
#include "publishdialogs/propertypanels/toolbar_property_panel.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>

#include "dialog_ground.h"
#include "panel_host.h"
#include "publishdatamodel/control_buttons.h"
#include "publishdialogs/controlbuttons/anchor_selector.h"
#include "publishdialogs/controlbuttons/control_button_ids.h"
#include "publishdialogs/propertypanels/play_property_pnl.h"
#include "support/log_capture.h"

namespace {

namespace Ids = CtrlBtnIds;
using VQ::Test::Find;
using VQ::Test::PumpPending;

// Adds the installed and the user's tool-bar folders, and a settings record, to the panel host.
// Tests fill the folders first, then build the panel with Make, then run the host's transfers to
// load and store the record.
class ToolbarPanel : public VQ::Test::PanelHostTest {
 protected:
  void SetUp() override {
    // The folders are in place before the host is set up, and TearDown removes them in reverse
    // order, after the host has finished with them.
    ground_ = std::make_unique<VQ::Test::PublishDialogGround>();
    VQ::Test::PanelHostTest::SetUp();
    settings_.Reset();
  }
  void TearDown() override {
    VQ::Test::PanelHostTest::TearDown();
    ground_.reset();
  }
  ToolBarPropertyPanel* Make() {
    auto* panel = Host<ToolBarPropertyPanel>();
    // The panel is tied to the fixture's record here but not loaded yet; a test changes the record
    // and then calls TransferDataToWindow.
    panel->SetToolbarSettings(&settings_);
    return panel;
  }
  wxComboBox* Combo(wxWindow* panel) { return Find<wxComboBox>(panel, ToolBarPropertyPanel::kStyleId); }
  void ClickCell(wxWindow* panel, int cell) {
    auto* selector = Find<wxTicTacToeMIDletCtrl>(panel, Ids::kAnchor);
    ASSERT_NE(selector, nullptr);
    // Turns a cell into a point two pixels inside it, with cells 8 pixels apart. Cell 7 is column
    // 1, row 2, which gives (10, 18).
    VQ::Test::SendMouse(selector, wxEVT_LEFT_DOWN, {(cell % 3) * 8 + 2, (cell / 3) * 8 + 2});
  }
  // Three letters are enough, as the tests need a file that can be listed and copied, not one that
  // plays.
  bool WriteSwf(const wxString& path) { return VQ::Test::WriteFileText(path.utf8_string(), "FWS"); }

  std::unique_ptr<VQ::Test::PublishDialogGround> ground_;
  ToolbarSettings settings_;
};

TEST_F(ToolbarPanel, ListsBothFoldersAndFindsTheStoredFileInOtherLetterCase) {
  // The user's folder is filled before Make, because the names are already listed once the panel
  // is built, before any transfer. The installed bar comes first and the user's second, which the
  // selections 0 and 1 below rely on.
  ASSERT_TRUE(wxFileName::Mkdir(ground_->UserToolbarDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
  ASSERT_TRUE(WriteSwf(ground_->UserToolbarDir() + "/mine.swf"));
  ToolBarPropertyPanel* panel = Make();
  EXPECT_EQ(panel->GetComponentIndex(), 0);
  EXPECT_EQ(panel->GetStyleNames(), (std::vector<wxString>{"vqflashbar8-0.swf", "mine.swf"}));
  ASSERT_EQ(Combo(panel)->GetCount(), 2u);
  EXPECT_TRUE(Combo(panel)->HasFlag(wxCB_READONLY));

  // Neither the folder nor the letter case matches the installed file, so it can be found by its
  // bare name alone, compared without regard to case.
  settings_.ToolbarFile = "/somewhere/else/toolbar/VQFlashBar8-0.SWF";
  settings_.ButtonTicIndex = 8;
  const wxString bars = wxFileName::GetTempDir() + "/bars";
  settings_.DefaultOpenDir = bars;
  ASSERT_TRUE(host()->TransferDataToWindow());
  EXPECT_EQ(Combo(panel)->GetStringSelection(), "vqflashbar8-0.swf");
  EXPECT_EQ(panel->GetAnchorIndex(), 8);
  EXPECT_EQ(panel->GetButtonPos(), wxPoint(0, 0)) << "no offset fields";

  // Storing joins the chosen name with the folder it was listed from: entry 1 gives a path in the
  // user's folder, entry 0 one in the installed folder. The path loaded from elsewhere is thereby
  // replaced.
  Combo(panel)->SetSelection(1);
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(settings_.ToolbarFile, ground_->UserToolbarDir() + "/mine.swf");
  EXPECT_EQ(settings_.ButtonTicIndex, 8);
  EXPECT_EQ(settings_.DefaultOpenDir, bars);
  Combo(panel)->SetSelection(0);
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(settings_.ToolbarFile, VQ::Test::BuiltToolbarFolder() + "/vqflashbar8-0.swf");
}

TEST_F(ToolbarPanel, WithNoStyleSelectedOkKeepsTheFile) {
  ToolBarPropertyPanel* panel = Make();
  // No listed style has this name, so nothing is selected and there is no name to build a path
  // from.
  settings_.ToolbarFile = "/gone/toolbar/other.swf";
  ASSERT_TRUE(host()->TransferDataToWindow());
  EXPECT_EQ(Combo(panel)->GetSelection(), wxNOT_FOUND);
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(settings_.ToolbarFile, "/gone/toolbar/other.swf") << "not a bare folder";
  settings_.ToolbarFile.clear();  // forgotten by the settings check
  // Still no selection, but now there is no old path to keep either, so the installed bar is
  // stored.
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(settings_.ToolbarFile, VQ::Test::BuiltToolbarFolder() + "/vqflashbar8-0.swf");
}

// Cells 0 to 5 are the two upper rows and post nothing; 6, 7 and 8 post one event each, with
// offset (0, 0) as the panel has no offset fields.
TEST_F(ToolbarPanel, OnlyTheBottomRowPostsTheAnchorWithoutAnOffset) {
  ToolBarPropertyPanel* panel = Make();
  ASSERT_TRUE(host()->TransferDataToWindow());
  for (int cell = 0; cell < 6; ++cell) ClickCell(panel, cell);
  EXPECT_TRUE(AnchorEvents().empty());
  for (int cell : {6, 7, 8}) ClickCell(panel, cell);
  const auto events = AnchorEvents();
  ASSERT_EQ(events.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].GetAnchorIndex(), 6 + i);
    EXPECT_EQ(events[i].GetOffset(), wxPoint(0, 0));
    EXPECT_EQ(events[i].GetComponentIndex(), 0);
    EXPECT_EQ(events[i].GetId(), panel->GetId());
    EXPECT_TRUE(events[i].IsAllowed());
  }
  EXPECT_TRUE(PosEvents().empty());
  // The centre cell, where the selector starts, never posts (also when chosen by a record).
  settings_.ButtonTicIndex = 4;
  ASSERT_TRUE(host()->TransferDataToWindow());
  // The selector's event is given straight to the handler, so the cell comes from the loaded
  // record and not from a click.
  wxCommandEvent chosen(vqEVT_TICTACTOE_SELECTED, Ids::kAnchor);
  panel->OnAnchorSelected(chosen);
  // The list still holds the three earlier events, so an unchanged count means nothing was added.
  EXPECT_EQ(AnchorEvents().size(), 3u);
}

TEST_F(ToolbarPanel, AddingAFileCopiesItIntoTheUsersFolderAndListsIt) {
  ToolBarPropertyPanel* panel = Make();
  ASSERT_TRUE(host()->TransferDataToWindow());
  const std::string picked = images().file("Night Bar.swf");
  // The text is unlike that of the other bars, so reading the copy back shows that this file's
  // content arrived.
  ASSERT_TRUE(VQ::Test::WriteFileText(picked, "FWS night"));
  prompts().file_answers.push_back(wxString::FromUTF8(picked));
  wxCommandEvent click(wxEVT_BUTTON, ToolBarPropertyPanel::kBrowseId);
  panel->GetEventHandler()->ProcessEvent(click);
  const auto asked = prompts().Of("file");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].filter, "swf Files ( *.swf)|*.swf");
  EXPECT_EQ(asked[0].caption, settings_.DefaultOpenDir) << "starts in the remembered folder";
  EXPECT_EQ(VQ::Test::ReadFileText((ground_->UserToolbarDir() + "/Night Bar.swf").utf8_string()),
            "FWS night");
  EXPECT_EQ(Combo(panel)->GetCount(), 2u);
  EXPECT_EQ(Combo(panel)->GetString(1), "Night Bar.swf");
  EXPECT_EQ(Combo(panel)->GetStringSelection(), "vqflashbar8-0.swf") << "not selected by adding";
  EXPECT_FALSE(wxFileName::FileExists(VQ::Test::BuiltToolbarFolder() + "/Night Bar.swf"))
      << "the installed folder stays as it is";

  // The next chooser starts where the last one ended; a cancelled one changes nothing.
  prompts().file_answers.push_back("");
  panel->GetEventHandler()->ProcessEvent(click);
  ASSERT_EQ(prompts().Of("file").size(), 2u);
  // The list of prompts keeps growing, so the second chooser is entry 1. It starts in the folder
  // of the file picked before.
  EXPECT_EQ(prompts().Of("file")[1].caption, wxString::FromUTF8(images().path()));
  EXPECT_EQ(Combo(panel)->GetCount(), 2u);
  ASSERT_TRUE(host()->TransferDataFromWindow());
  // The cancelled chooser has not disturbed the remembered folder, and the transfer stores it in
  // the record.
  EXPECT_EQ(settings_.DefaultOpenDir, wxString::FromUTF8(images().path()));
  // Adding it again replaces the copy and lists it once.
  ASSERT_TRUE(VQ::Test::WriteFileText(picked, "FWS night 2"));
  prompts().file_answers.push_back(wxString::FromUTF8(picked));
  panel->GetEventHandler()->ProcessEvent(click);
  // The count stays at two, the installed bar and one "Night Bar.swf", though the file on disk now
  // has the new text.
  EXPECT_EQ(Combo(panel)->GetCount(), 2u);
  EXPECT_EQ(VQ::Test::ReadFileText((ground_->UserToolbarDir() + "/Night Bar.swf").utf8_string()),
            "FWS night 2");
}

// A panel without a record still answers true to both transfers, because a false would tell the
// host dialog that its data is not valid and keep OK from closing it. The missing record shows up
// in the log alone.
TEST_F(ToolbarPanel, WithoutARecordTheTransfersOnlyLog) {
  auto* panel = Host<ToolBarPropertyPanel>();
  (void)panel;
  VQ::Test::LogCapture log;
  EXPECT_TRUE(host()->TransferDataToWindow());
  EXPECT_TRUE(host()->TransferDataFromWindow());
  EXPECT_TRUE(log.Contains("Init toolbar property error : #0001", wxLOG_Message));
  EXPECT_TRUE(log.Contains("Get toolbar property error : #0001", wxLOG_Message));
}

class ViewerSizePanel : public VQ::Test::PanelHostTest {};

TEST_F(ViewerSizePanel, ShowsTheSizeInDisabledFieldsAndFollowsIt) {
  // Built by hand because this constructor takes the size before the parent. The host is its
  // parent and so destroys it.
  auto* panel = new playPropertyPnl(640, 480, host());
  Place(panel);
  EXPECT_EQ(panel->GetId(), 6906);
  EXPECT_EQ(panel->GetName(), "panel");
  auto* width = Find<wxTextCtrl>(panel, 6049);
  auto* height = Find<wxTextCtrl>(panel, 6050);
  ASSERT_TRUE(width && height);
  EXPECT_EQ(width->GetValue(), "640");
  EXPECT_EQ(height->GetValue(), "480");
  EXPECT_FALSE(width->IsEnabled());
  EXPECT_FALSE(width->IsEditable());
  EXPECT_FALSE(height->IsEnabled());
  // The fields are rewritten at once, with no transfer in between, and being disabled does not
  // stop a change from code.
  panel->SetViewerSize(wxSize(800, 600));
  EXPECT_EQ(width->GetValue(), "800");
  EXPECT_EQ(height->GetValue(), "600");
  EXPECT_EQ(panel->GetViewerSize(), wxSize(800, 600));
}

}  // namespace
