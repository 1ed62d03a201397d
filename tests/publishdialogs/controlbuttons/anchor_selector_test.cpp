// The anchor selector in a real window: its size and name, the event a click sends, and what
// it draws enabled, with disabled cells and disabled as a whole.
#include "publishdialogs/controlbuttons/anchor_selector.h"

#include <gtest/gtest.h>
#include <wx/sizer.h>

#include <vector>

#include "publishdialogs/controlbuttons/control_button_events.h"
#include "publishdialogs/model/anchor_grid.h"
#include "support/gui.h"

namespace {

using VQ::PublishDialogs::AnchorGrid;

// Keeps the selector together with every cell number the frame hears of, so a test can compare the
// whole sequence of events and not just the latest selection.
class AnchorSelector : public VQ::Test::FrameTest {
 protected:
  void SetUp() override {
    VQ::Test::FrameTest::SetUp();
    // Position and size differ on purpose from what the tests expect, (0, 0) and 30 x 30, so an
    // argument that took effect would show up.
    selector_ = new wxTicTacToeMIDletCtrl(frame(), 6406, wxPoint(50, 50), wxSize(100, 100), 0);
    // Bound on the parent, not on the selector: the event has to climb one level to be counted.
    // The checks inside run for each event of each test.
    frame()->Bind(vqEVT_TICTACTOE_SELECTED, [this](wxCommandEvent& e) {
      cells_.push_back(e.GetInt());
      EXPECT_EQ(e.GetId(), 6406);
      EXPECT_EQ(e.GetEventObject(), selector_);
      // Sent at once: the selector has already stored the cell.
      EXPECT_EQ(selector_->GetSelection(), e.GetInt());
    });
  }
  // Calls Render directly on an image instead of waiting for a paint event. The green ground is a
  // colour the selector does not draw with, so a pixel that is still green was left untouched.
  wxImage Drawn() {
    return VQ::Test::PaintToImage({30, 30}, [this](wxDC& dc) { selector_->Render(dc); },
                                  wxColour(0, 200, 0));
  }
  wxTicTacToeMIDletCtrl* selector_ = nullptr;
  std::vector<int> cells_;
};

TEST_F(AnchorSelector, IsThirtyByThirtyWhateverItIsGiven) {
  EXPECT_EQ(selector_->GetSize(), wxSize(30, 30));
  EXPECT_EQ(selector_->GetPosition(), wxPoint(0, 0)) << "the position given is not used";
  EXPECT_EQ(selector_->GetBestSize(), wxSize(30, 30));
  EXPECT_EQ(selector_->GetName(), "TicTacToeMIDletCtrl");
  // The class-info name has the wx prefix, the window name above does not.
  EXPECT_EQ(wxString(selector_->GetClassInfo()->GetClassName()), "wxTicTacToeMIDletCtrl");
  // Starting on 4 makes the first click on cell 0 in the next test a real change.
  EXPECT_EQ(selector_->GetSelection(), 4);
}

TEST_F(AnchorSelector, AClickSendsTheCellAtOnceAndAgainForTheSameCell) {
  VQ::Test::SendMouse(selector_, wxEVT_LEFT_DOWN, {5, 5});
  // No event loop runs between the click and this check, so a queued event would leave the list
  // empty here.
  EXPECT_EQ(cells_, (std::vector<int>{0})) << "handled before the click returns";
  VQ::Test::SendMouse(selector_, wxEVT_LEFT_DOWN, {6, 6});
  VQ::Test::SendMouse(selector_, wxEVT_LEFT_DOWN, {7, 3});
  VQ::Test::SendMouse(selector_, wxEVT_LEFT_DOWN, {0, 0});
  // Of the last three clicks only one counts: (6, 6) and (7, 3) hit no cell, and (0, 0) is cell 0
  // again, which sends although the selection stays the same.
  EXPECT_EQ(cells_, (std::vector<int>{0, 0}));
  selector_->DisableCell(8);
  VQ::Test::SendMouse(selector_, wxEVT_LEFT_DOWN, {18, 18});
  EXPECT_EQ(selector_->GetSelection(), 0);
  EXPECT_EQ(cells_.size(), 2u);
  selector_->SetSelection(5);  // no event
  EXPECT_EQ(cells_.size(), 2u);
}

// An exact match without tolerance, so the points given to it must avoid smoothed pixels.
bool IsColour(const wxImage& image, int x, int y, const wxColour& colour) {
  return VQ::Test::PixelAt(image, x, y) == colour;
}

// The middle of each side of a cell's outline (its corners may be smoothed) and its inside.
void ExpectCell(const wxImage& drawn, int cell, const wxColour& outline, const wxColour& inside) {
  const AnchorGrid::Rect r = AnchorGrid::CellRect(cell);
  // Top, left, right and bottom in that order. An outline is 6 pixels across: with r.x = 0 the
  // left side is column 0, the right side column 5, and the inside columns 1 to 4.
  const wxPoint sides[] = {{r.x + 2, r.y}, {r.x, r.y + 3}, {r.x + 5, r.y + 2}, {r.x + 3, r.y + 5}};
  for (const wxPoint& p : sides) {
    EXPECT_TRUE(IsColour(drawn, p.x, p.y, outline))
        << "cell " << cell << " at " << p.x << "," << p.y << ": "
        << VQ::Test::ColourText(VQ::Test::PixelAt(drawn, p.x, p.y));
  }
  // One point right beside the outline's corner and one near the middle, so a fill that stops
  // short of the outline fails.
  for (const wxPoint& p : {wxPoint(r.x + 1, r.y + 1), wxPoint(r.x + 3, r.y + 3)}) {
    EXPECT_TRUE(IsColour(drawn, p.x, p.y, inside)) << "cell " << cell;
  }
}

const wxColour kBlack(0, 0, 0), kWhite(255, 255, 255), kGrey(127, 127, 127);

TEST_F(AnchorSelector, DrawsOutlinesAndFillsTheSelectedCell) {
  selector_->DisableCell(6);
  selector_->DisableCell(2);
  // A disabled cell chosen through the record is still filled, outlined with the pen of the
  // last cell drawn.
  selector_->SetSelection(2);
  const wxImage drawn = Drawn();
  VQ::Test::SavePng(drawn, "anchor_selector_enabled");
  for (int cell = 0; cell < AnchorGrid::kCells; ++cell) {
    // Black although cell 2 is disabled: the fill comes after the outlines, and the last cell
    // drawn is an enabled one. Cell 6, disabled but not selected, shows the usual grey.
    if (cell == 2) {
      ExpectCell(drawn, cell, kBlack, kBlack);
    } else {
      ExpectCell(drawn, cell, cell == 6 ? kGrey : kBlack, kWhite);
    }
  }
  // Cell 0 ends at 5, so (6, 6) is the first point past its corner and keeps the ground of
  // Drawn().
  EXPECT_TRUE(IsColour(drawn, 6, 6, wxColour(0, 200, 0))) << "the gaps are not painted";
}

TEST_F(AnchorSelector, DisabledDrawsNineGreyOutlinesAndNoFill) {
  selector_->Enable(false);
  const wxImage drawn = Drawn();
  VQ::Test::SavePng(drawn, "anchor_selector_disabled");
  // The selection is still the initial 4, yet cell 4 is expected white like the others.
  for (int cell = 0; cell < AnchorGrid::kCells; ++cell) ExpectCell(drawn, cell, kGrey, kWhite);
}

TEST_F(AnchorSelector, AnOutOfRangeSelectionFillsNoCell) {
  // 9 is one past the last cell, 8. It is stored as given, neither clamped nor refused, and
  // drawing has to cope with it.
  selector_->SetSelection(9);
  EXPECT_EQ(selector_->GetSelection(), 9);
  const wxImage drawn = Drawn();
  for (int cell = 0; cell < AnchorGrid::kCells; ++cell) ExpectCell(drawn, cell, kBlack, kWhite);
}

}  // namespace
