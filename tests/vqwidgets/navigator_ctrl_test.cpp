/*
 * Drives a real navigator control inside a test frame with simulated mouse clicks and a clock that
 * moves on demand, then looks at its selection, its command events and its painted pixels. SetUp
 * builds the control and collects its events at the frame; Release clicks it, and Tick carries a
 * running move one step further. Painting is checked by rendering the strip into an image, or by a
 * snapshot of the window where its size matters.
 */
#include "vqwidgets/navigator/navigator_ctrl.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <vector>

#include "support/gui.h"
#include "support/manual_clock.h"
#include "vqwidgets/images/named_images.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PixelAt;
using VQ::Test::SolidImage;
using VQ::Test::PumpUntil;

const wxColour kRed(255, 0, 0);

// Keeps plain values out of an event, since the event object itself is not to be relied on once
// the handler has returned.
struct Received {
  wxEventType type;
  long current;
  int id;
};

// The crop panel's strip under its image view, timed by a clock the test moves.
class NavigatorCtrlTest : public VQ::Test::FrameTest {
 protected:
  NavigatorCtrlTest() : FrameTest(wxSize(500, 200), "Crop") {}
  void SetUp() override {
    // The base set-up runs first because the panel needs the frame as its parent. The size event
    // then lets the frame fit its single child panel before the control is placed in it.
    FrameTest::SetUp();
    panel_ = new wxPanel(frame());
    frame()->SendSizeEvent();
    nav_ = new W::vqNavigatorCtrl(panel_, 77, "vqNavigatorCtrl", "vqNavigatorCtrl", &clock_);
    nav_->SetPosition(wxPoint(0, 0));
    // The handlers sit on the frame, not the control: command events travel up through the
    // parents, so this also shows that the events get that far and still name the control as their
    // source.
    for (const wxEventTypeTag<wxCommandEvent>* type :
         {&vqEVT_NAVIGATOR_SELECTED, &vqEVT_NAVIGATOR_SCROLLED}) {
      frame()->Bind(*type, [this](wxCommandEvent& e) {
        EXPECT_EQ(e.GetEventObject(), nav_);
        received_.push_back({e.GetEventType(), e.GetExtraLong(), e.GetId()});
      });
    }
  }
  void AddImages(int n) {
    // The red channel rises by 10 per image, which makes neighbours differ: ten images run from 0
    // to 90.
    for (int i = 0; i < n; ++i) nav_->AddImage(SolidImage(40, 40, wxColour(10 * i, 100, 100)));
  }
  void Release(const wxPoint& at) {
    VQ::Test::SendMouse(nav_, wxEVT_LEFT_DOWN, at, true);
    VQ::Test::SendMouse(nav_, wxEVT_LEFT_UP, at);
  }
  // The centre of ordinary cell i.
  static wxPoint Cell(int i) {
    // Starts after the 20-pixel arrow and a 3-pixel gap, then adds each passed cell with its gap;
    // cell 3 is the enlarged middle one, 50 wide. Cell 4 begins at 23 + 3 * 43 + 53 = 205, so its
    // centre is at x = 225.
    int x = 3 + 20;
    for (int k = 0; k < i; ++k) x += (k == 3 ? 50 : 40) + 3;
    return wxPoint(x + 20, 20);
  }
  // Moves the clock one tick on and lets the strip's timer see it; the current index after.
  int Tick() {
    // The old values must be read before the clock moves, or the change being waited for could be
    // missed. The wait also ends when the move does, since a move that has stopped brings no
    // further change.
    const int before_offset = nav_->GetStrip().scroll_offset();
    const int before_current = nav_->GetSelection();
    clock_.AdvanceMilliseconds(W::NavigatorStrip::kTickMs);
    EXPECT_TRUE(PumpUntil([&] {
      return nav_->GetStrip().scroll_offset() != before_offset ||
             nav_->GetSelection() != before_current || !nav_->IsMoving();
    }, 3000));
    return nav_->GetSelection();
  }

  VQ::Test::ManualClock clock_;
  wxPanel* panel_ = nullptr;
  W::vqNavigatorCtrl* nav_ = nullptr;
  std::vector<Received> received_;
};

TEST_F(NavigatorCtrlTest, CreatesItselfAt354By60WithIdZero) {
  // The 77 handed to the constructor does not become the window id; the control reports 0, and its
  // events carry 0 as well.
  EXPECT_EQ(nav_->GetId(), 0);
  EXPECT_EQ(nav_->GetName(), "vqNavigatorCtrl");
  EXPECT_EQ(nav_->GetLabel(), "vqNavigatorCtrl");
  EXPECT_EQ(nav_->GetBestSize(), wxSize(354, 60));
  EXPECT_EQ(nav_->GetMinSize(), wxSize(354, 60));
  EXPECT_EQ(nav_->GetSize(), wxSize(354, 60));
  EXPECT_EQ(nav_->GetSelection(), -1);
}

TEST_F(NavigatorCtrlTest, ImagesAreStoredReducedToTheCell) {
  nav_->AddImage(SolidImage(400, 300, kRed));
  nav_->AddImage(SolidImage(30, 20, kRed));
  nav_->AddImage(wxImage());
  ASSERT_EQ(nav_->GetImages().size(), 2u) << "an invalid image is ignored";
  // 400 x 300 is scaled by a tenth to fit a width of 40, which keeps its proportions. The 30 x 20
  // image already fits and is stored unenlarged.
  EXPECT_EQ(nav_->GetImages()[0].GetSize(), wxSize(40, 30));
  EXPECT_EQ(nav_->GetImages()[1].GetSize(), wxSize(30, 20));
}

TEST_F(NavigatorCtrlTest, TheMiddleImageIsDrawnEnlargedUnderTheFrame) {
  nav_->AddImage(SolidImage(30, 20, kRed));
  nav_->SetSelection(0);
  const wxImage picture = VQ::Test::PaintToImage(wxSize(354, 60),
                                                 [&](wxDC& dc) { nav_->RenderStrip(dc); });
  VQ::Test::SavePng(picture, "navigator-strip");
  // 50 x 33 at (152, 13).
  EXPECT_EQ(PixelAt(picture, 152, 13), kRed);
  // The last pixel of the picture: 30 x 20 widened to 50 gives 33 rows, so it spans columns 152 to
  // 201 and rows 13 to 45.
  EXPECT_EQ(PixelAt(picture, 201, 45), kRed);
  EXPECT_NE(PixelAt(picture, 152, 12), kRed);
  EXPECT_NE(PixelAt(picture, 176, 46), kRed);
  EXPECT_EQ(PixelAt(picture, 151, 30), wxColour(0, 158, 255)) << "the frame";
  EXPECT_EQ(PixelAt(picture, 100, 30), wxColour(208, 208, 208)) << "the background";
  // Both arrows show their disabled look: one image only.
  EXPECT_EQ(PixelAt(picture, 5, 5), PixelAt(W::NamedImage(W::kImageNavigatorLeftDisabled), 5, 5));
}

TEST_F(NavigatorCtrlTest, WithoutImagesPaintingShowsTheStripAndSetsCurrentToZero) {
  const wxImage picture = VQ::Test::PaintToImage(wxSize(354, 60),
                                                 [&](wxDC& dc) { nav_->RenderStrip(dc); });
  // Rendering has a side effect here: the selection is -1 on a new control and 0 after the first
  // paint.
  EXPECT_EQ(nav_->GetSelection(), 0);
  EXPECT_EQ(PixelAt(picture, 177, 30), wxColour(208, 208, 208));
  Release(wxPoint(345, 30));
  EXPECT_FALSE(nav_->IsMoving());
}

TEST_F(NavigatorCtrlTest, ClickingTheThirdCellRightRunsThreeStepsThenScrolls) {
  AddImages(10);
  nav_->SetSelection(3);
  Release(Cell(6));
  ASSERT_TRUE(nav_->IsMoving());
  EXPECT_TRUE(nav_->HasTimer());
  std::vector<int> currents;
  // Each step takes five ticks, so three steps need 15, and the current index moves on at ticks 5,
  // 10 and 15. The event may arrive with the last tick but not before it.
  for (int i = 0; i < 15 && nav_->IsMoving(); ++i) {
    currents.push_back(Tick());
    if (i < 14) {
      EXPECT_TRUE(received_.empty()) << "tick " << i;
    }
  }
  ASSERT_EQ(currents.size(), 15u);
  EXPECT_EQ(currents[4], 4);
  EXPECT_EQ(currents[9], 5);
  EXPECT_EQ(currents[14], 6);
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].type, vqEVT_NAVIGATOR_SCROLLED);
  EXPECT_EQ(received_[0].current, 6);
  EXPECT_EQ(received_[0].id, 0);
  EXPECT_FALSE(nav_->HasTimer()) << "the timer goes with the move";
}

TEST_F(NavigatorCtrlTest, TheLeftArrowMovesBackAndSendsSelected) {
  AddImages(4);
  nav_->SetSelection(2);
  Release(wxPoint(5, 30));
  for (int i = 0; i < 10 && nav_->IsMoving(); ++i) Tick();
  EXPECT_FALSE(nav_->IsMoving());
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].type, vqEVT_NAVIGATOR_SELECTED);
  EXPECT_EQ(received_[0].current, 1);
  EXPECT_EQ(nav_->GetSelection(), 1);
}

TEST_F(NavigatorCtrlTest, ClearDuringAMoveSendsNothing) {
  AddImages(10);
  nav_->SetSelection(3);
  nav_->ScrollNext(2);
  Tick();
  nav_->Clear();
  EXPECT_FALSE(nav_->IsMoving());
  EXPECT_FALSE(nav_->HasTimer());
  EXPECT_TRUE(nav_->GetImages().empty());
  EXPECT_EQ(nav_->GetSelection(), -1);
  // Time is moved far past the end of the abandoned move, and the event loop then runs for 200 ms,
  // so that a timer left behind would have its chance to send something.
  clock_.AdvanceMilliseconds(2000);
  VQ::Test::PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(received_.empty());
}

TEST_F(NavigatorCtrlTest, NothingMovesPastTheEndsOrFromAnEmptyCell) {
  AddImages(3);
  nav_->SetSelection(2);
  Release(wxPoint(345, 30));
  EXPECT_FALSE(nav_->IsMoving()) << "the right arrow at the last image";
  // Image 2 stands in cell 3, so cell i shows image i - 1: cell 4 would need image 3 of three,
  // cell 1 holds image 0, and cell 5 is empty as well.
  Release(Cell(4));
  EXPECT_FALSE(nav_->IsMoving()) << "a cell without an image";
  EXPECT_TRUE(nav_->HitLeftArrow(wxPoint(5, 30)));
  EXPECT_TRUE(nav_->HitRightArrow(wxPoint(345, 30)));
  EXPECT_TRUE(nav_->HitImageCell(Cell(1)));
  EXPECT_FALSE(nav_->HitImageCell(Cell(5)));
  nav_->SetSelection(7);
  EXPECT_EQ(nav_->GetSelection(), 2);
}

TEST_F(NavigatorCtrlTest, APressedArrowStaysDrawnPressed) {
  AddImages(3);
  nav_->SetSelection(1);
  VQ::Test::SendMouse(nav_, wxEVT_LEFT_DOWN, wxPoint(5, 30), true);
  VQ::Test::SendMouse(nav_, wxEVT_LEFT_UP, wxPoint(170, 30));  // the middle cell
  const wxImage picture = VQ::Test::PaintToImage(wxSize(354, 60),
                                                 [&](wxDC& dc) { nav_->RenderStrip(dc); });
  const wxImage pressed = W::NamedImage(W::kImageNavigatorLeftPressed);
  EXPECT_EQ(PixelAt(picture, 10, 30), PixelAt(pressed, 10, 30));
  EXPECT_FALSE(nav_->IsMoving());
}

TEST_F(NavigatorCtrlTest, AWiderWindowCentresTheStrip) {
  AddImages(2);
  nav_->SetSelection(0);
  // The window is 100 wider and 40 higher than the strip, which moves the strip by (50, 20). The
  // point (55, 50) is therefore (5, 30) inside the strip, on the left arrow.
  nav_->SetSize(454, 100);
  VQ::Test::PumpPending();
  EXPECT_TRUE(nav_->HitLeftArrow(wxPoint(55, 50)));
  EXPECT_FALSE(nav_->HitLeftArrow(wxPoint(5, 50)));
  const wxImage shown = VQ::Test::SnapshotWindow(nav_);
  ASSERT_TRUE(shown.IsOk());
  VQ::Test::SavePng(shown, "navigator-centred");
  EXPECT_EQ(PixelAt(shown, 10, 10), wxColour(218, 218, 218)) << "around the strip";
  EXPECT_EQ(PixelAt(shown, 100, 50), wxColour(208, 208, 208)) << "the strip";
}

}  // namespace
