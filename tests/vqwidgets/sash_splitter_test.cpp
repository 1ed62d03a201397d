/*
 * Checks the splitter whose sash carries an arrow that collapses and restores the right pane.
 * SetUp gives every test the same start, a sash at 700 in a width of 1000, and the tests then send
 * mouse events either to the arrow, which toggles, or to the sash above it, which drags. Three
 * things are followed through these steps: the expanded flag, the minimum pane size and the sash
 * position. The sash is also painted into an image, where single pixels tell the two arrow
 * pictures apart.
 */
#include "vqwidgets/sash/sash_splitter.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "support/gui.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PixelAt;
using VQ::Test::SendMouse;

// A view's splitter: 1000 wide, notebook on the left, tool panels on the right, minimum 240.
class SashSplitterTest : public VQ::Test::FrameTest {
 protected:
  SashSplitterTest() : FrameTest(wxSize(1000, 600), "Stitch view") {}
  void SetUp() override {
    FrameTest::SetUp();
    splitter_ = new W::wxSashSplitterWindow(frame(), 1234, wxPoint(30, 30), wxSize(1000, 600),
                                            wxSP_LIVE_UPDATE, "viewSplitter");
    left_ = new wxPanel(splitter_);
    right_ = new wxPanel(splitter_);
    splitter_->SetMinimumPaneSize(240);
    splitter_->SplitVertically(left_, right_, 700);
    // Size and sash position are set again after the split, because resizing can move the sash.
    // The assertion at the end stops a test whose start is not exactly 700.
    splitter_->SetSize(0, 0, 1000, 600);
    splitter_->SetSashPosition(700);
    VQ::Test::PumpPending();
    ASSERT_EQ(splitter_->GetSashPosition(), 700);
  }

  wxPoint ArrowPoint() const {
    // Two pixels into the sash at half height, which is within the centred arrow picture. It is
    // worked out from the current position, so it has to be asked for again after each move.
    return {splitter_->GetSashPosition() + 2, splitter_->GetClientSize().y / 2};
  }
  // On the sash's left edge, so that the drag line follows the mouse exactly.
  wxPoint SashPointAboveArrow() const { return {splitter_->GetSashPosition(), 40}; }
  void Click(const wxPoint& at) {
    // Press and release use the same point, even if the press has already moved the sash away from
    // it.
    SendMouse(splitter_, wxEVT_LEFT_DOWN, at, true);
    SendMouse(splitter_, wxEVT_LEFT_UP, at);
  }
  wxImage PaintSash() {
    // The image covers the whole client area, so pixels are addressed in the splitter's own
    // coordinates.
    return VQ::Test::PaintToImage(splitter_->GetClientSize(),
                                  [&](wxDC& dc) { splitter_->DrawSash(dc); });
  }

  W::wxSashSplitterWindow* splitter_ = nullptr;
  wxPanel* left_ = nullptr;
  wxPanel* right_ = nullptr;
};

TEST_F(SashSplitterTest, ConstructionIgnoresTheGivenIdPositionAndStyle) {
  EXPECT_NE(splitter_->GetId(), 1234);
  EXPECT_EQ(splitter_->GetName(), "viewSplitter");
  EXPECT_TRUE(splitter_->HasFlag(wxSP_3DSASH));
  EXPECT_TRUE(splitter_->HasFlag(wxSP_3DBORDER));
  EXPECT_TRUE(splitter_->HasFlag(wxCLIP_CHILDREN));
  // Live update is dropped even when asked for; the drag test relies on this when it expects the
  // sash to wait for the release.
  EXPECT_FALSE(splitter_->HasFlag(wxSP_LIVE_UPDATE));
  EXPECT_TRUE(splitter_->IsExpanded());
}

// Width 1000, minimum 240: the arrow collapses the right pane to one pixel (minimum 1, sash
// asked for at 999) and brings it back at 240 (sash asked for at 760).
TEST_F(SashSplitterTest, ToggleCollapsesAndRestoresTheRightPane) {
  Click(ArrowPoint());
  EXPECT_FALSE(splitter_->IsExpanded());
  EXPECT_EQ(splitter_->GetMinimumPaneSize(), 1);
  // The splitter keeps its own limits: the request for 999 leaves exactly one pixel.
  EXPECT_EQ(right_->GetSize().x, 1);
  // With a sash 10 wide it stands at 989, and 1000 - 989 - 10 leaves the one pixel. Restored, it
  // stands at 750, which leaves 240.
  EXPECT_EQ(splitter_->GetSashPosition(), 999 - splitter_->GetSashSize());
  EXPECT_FALSE(splitter_->IsDragging()) << "a toggle click never starts a drag";
  EXPECT_FALSE(splitter_->HasCapture());

  Click(ArrowPoint());
  EXPECT_TRUE(splitter_->IsExpanded());
  EXPECT_EQ(splitter_->GetMinimumPaneSize(), 240);
  EXPECT_EQ(right_->GetSize().x, 240);
  EXPECT_EQ(splitter_->GetSashPosition(), 760 - splitter_->GetSashSize());
}

TEST_F(SashSplitterTest, SashOutsideTheArrowStartsADragWithATrackerLine) {
  const wxPoint start = SashPointAboveArrow();
  SendMouse(splitter_, wxEVT_LEFT_DOWN, start, true);
  EXPECT_TRUE(splitter_->IsDragging());
  EXPECT_FALSE(splitter_->GetTrackerRect().IsEmpty());
  // The tracker rectangle is centred on the line, so x plus half the width gives the line's
  // position.
  EXPECT_EQ(splitter_->GetTrackerRect().x + splitter_->GetTrackerRect().width / 2, start.x);

  SendMouse(splitter_, wxEVT_MOTION, wxPoint(600, 40), true);
  EXPECT_EQ(splitter_->GetTrackerRect().x + splitter_->GetTrackerRect().width / 2, 600);
  EXPECT_EQ(splitter_->GetSashPosition(), 700) << "not live: the sash waits for the release";
  // Beyond the minimum of the right pane the line stops at the limit.
  SendMouse(splitter_, wxEVT_MOTION, wxPoint(990, 40), true);
  // With a sash 10 wide the limit is 1000 - 240 - 10 = 750, so the mouse at 990 leaves the line
  // behind.
  const int limit = 1000 - 240 - splitter_->GetSashSize();
  EXPECT_EQ(splitter_->GetTrackerRect().x + splitter_->GetTrackerRect().width / 2, limit);

  // Back inside the limits before the release, as the sash goes to where the line is then.
  SendMouse(splitter_, wxEVT_MOTION, wxPoint(600, 40), true);
  SendMouse(splitter_, wxEVT_LEFT_UP, wxPoint(600, 40));
  EXPECT_FALSE(splitter_->IsDragging());
  EXPECT_TRUE(splitter_->GetTrackerRect().IsEmpty()) << "the line is removed at the end";
  EXPECT_EQ(splitter_->GetSashPosition(), 600);
  EXPECT_TRUE(splitter_->IsExpanded());
}

TEST_F(SashSplitterTest, DragEndedWhileCollapsedLeavesTheArrowPointingLeft) {
  Click(ArrowPoint());
  ASSERT_FALSE(splitter_->IsExpanded());
  const wxPoint start = SashPointAboveArrow();
  SendMouse(splitter_, wxEVT_LEFT_DOWN, start, true);
  EXPECT_TRUE(splitter_->IsExpanded()) << "open while dragging";
  SendMouse(splitter_, wxEVT_MOTION, wxPoint(start.x - 100, 40), true);
  SendMouse(splitter_, wxEVT_LEFT_UP, wxPoint(start.x - 100, 40));
  // The flag returns to collapsed although the drag has opened the pane: with a sash 10 wide it
  // moves from 989 to 889, leaving 101 pixels on the right.
  EXPECT_FALSE(splitter_->IsExpanded());
  EXPECT_EQ(splitter_->GetSashPosition(), start.x - 100);

  // The collapsed picture: its arrowhead starts at column 2 in row 32.
  const wxImage image = PaintSash();
  VQ::Test::SavePng(image, "sash-collapsed");
  // The picture is 63 rows high and centred. In a height of 600 it starts at (600 - 63) / 2 = 268,
  // and its row 32 is row 299 of the image.
  const int top = (splitter_->GetClientSize().y - 63) / 2;
  const int sash = splitter_->GetSashPosition();
  EXPECT_EQ(PixelAt(image, sash + 1, top + 31), *wxWHITE);
  // The expanded picture has its white tip at this pixel, so a colour other than white here rules
  // that picture out.
  EXPECT_NE(PixelAt(image, sash + 5, top + 31), *wxWHITE);
  // So the next click opens the pane again.
  Click(ArrowPoint());
  EXPECT_TRUE(splitter_->IsExpanded());
  EXPECT_EQ(splitter_->GetMinimumPaneSize(), 240);
}

TEST_F(SashSplitterTest, SashIsGreyWithTheArrowInItsMiddle) {
  const wxImage image = PaintSash();
  VQ::Test::SavePng(image, "sash-expanded");
  const int h = splitter_->GetClientSize().y;
  const int top = (h - 63) / 2;
  EXPECT_EQ(PixelAt(image, 700 + 3, 10), wxColour(128, 128, 128));
  // Row h - 3 is still grey, the last one before the two free rows at the bottom.
  EXPECT_EQ(PixelAt(image, 700 + 7, h - 3), wxColour(128, 128, 128));
  EXPECT_NE(PixelAt(image, 700 + 3, 1), wxColour(128, 128, 128)) << "2 pixels kept free";
  EXPECT_EQ(PixelAt(image, 700, top), wxColour(0x75, 0x91, 0x9C));
  EXPECT_EQ(PixelAt(image, 700 + 5, top + 31), *wxWHITE) << "expanded arrow tip";
  EXPECT_EQ(PixelAt(image, 700 + 1, top + 31), wxColour(0xBB, 0xC9, 0xD7));
}

TEST_F(SashSplitterTest, NoSashStyleIgnoresTheMouse) {
  splitter_->SetWindowStyleFlag(splitter_->GetWindowStyleFlag() | wxSP_NOSASH);
  // Without a sash the click on the arrow must change neither the flag nor the minimum, and a
  // press beside the arrow must not start a drag.
  Click(ArrowPoint());
  EXPECT_TRUE(splitter_->IsExpanded());
  EXPECT_EQ(splitter_->GetMinimumPaneSize(), 240);
  SendMouse(splitter_, wxEVT_LEFT_DOWN, SashPointAboveArrow(), true);
  EXPECT_FALSE(splitter_->IsDragging());
  // This is the pixel that the painting test above finds grey. One differing channel is enough to
  // show that no sash was drawn.
  EXPECT_TRUE(PaintSash().GetRed(703, 10) != 128 || PaintSash().GetGreen(703, 10) != 128);
}

TEST_F(SashSplitterTest, DoubleClickDoesNotUnsplit) {
  // A double click on the draggable part must neither unsplit the window nor leave a drag running.
  SendMouse(splitter_, wxEVT_LEFT_DCLICK, SashPointAboveArrow(), true);
  EXPECT_TRUE(splitter_->IsSplit());
  EXPECT_FALSE(splitter_->IsDragging());
}

}  // namespace
