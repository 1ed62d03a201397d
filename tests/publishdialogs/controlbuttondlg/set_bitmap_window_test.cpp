// The layout canvas in a real window: what it paints (the viewer area, the pictures with their
// frames, nothing outside the viewer area), the queued events its mouse and keys give, the
// placing cursor, and scrolling to the middle.
#include "publishdialogs/controlbuttondlg/set_bitmap_window.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <vector>

#include "support/gui.h"

namespace {

using VQ::Test::PixelAt;
using VQ::Test::PumpPending;
using VQ::Test::SendMouse;

// A copy of what an event carried, since the event itself is gone once its handler returns. The
// flag is false for a picture added unselected and true after a click, a drag or a placing.
struct Received {
  wxEventType type;
  int id, index;
  wxPoint position;
  bool flag;
};

// Puts the canvas in a frame and records the events that reach the frame, so the tests also show
// that they travel up from the canvas to its parent.
class LayoutCanvasWindow : public VQ::Test::FrameTest {
 protected:
  LayoutCanvasWindow() : FrameTest(wxSize(700, 500)) {}
  void SetUp() override {
    VQ::Test::FrameTest::SetUp();
    // The frame owns the canvas and destroys it along with itself, so the raw pointer is never
    // deleted here.
    canvas_ = new SetBitmapWindow(frame(), wxSize(625, 300));
    // One recorder serves the four event types; the stored type tells them apart and the vector
    // keeps their order.
    auto record = [this](vqSetBitmapWindowEvent& e) {
      got_.push_back({e.GetEventType(), e.GetId(), e.GetIndex(), e.GetPosition(), e.GetFlag()});
    };
    frame()->Bind(vqEVT_SETBITMAP_ADDED, record);
    frame()->Bind(vqEVT_SETBITMAP_MOVED, record);
    frame()->Bind(vqEVT_SETBITMAP_SELECTED, record);
    frame()->Bind(vqEVT_SETBITMAP_DELETED, record);
    PumpPending();
  }
  // Pumps first, then returns a copy of everything recorded so far. It does not empty got_, so a
  // test clears that itself before counting new events.
  std::vector<Received> Events() {
    PumpPending();
    return got_;
  }
  wxPoint Client(const wxPoint& canvas_point) const {
    return canvas_->CalcScrolledPosition(canvas_->GetCanvasRect().GetPosition() + canvas_point);
  }
  // Renders the whole virtual area, not just the visible part, so image pixels are unscrolled
  // coordinates: the canvas rectangle's corner plus the viewer point. The near-black fill matches
  // no expected colour, so a spot that Render leaves unpainted is noticed.
  wxImage Painted() {
    const wxSize area = canvas_->GetVirtualSize();
    return VQ::Test::PaintToImage(area, [&](wxDC& dc) { canvas_->Render(dc, area); },
                                  wxColour(1, 2, 3));
  }

  SetBitmapWindow* canvas_ = nullptr;
  std::vector<Received> got_;
};

TEST_F(LayoutCanvasWindow, CentresASmallViewerAndPaintsOnlyInsideIt) {
  EXPECT_EQ(canvas_->GetId(), 6908);
  EXPECT_EQ(canvas_->GetName(), "panel");
  canvas_->SetCanvasSize(wxSize(400, 200));
  const wxRect r = canvas_->GetCanvasRect();
  const wxSize area = canvas_->GetVirtualSize();
  // The room left over is split evenly and rounded down: in an area of 625 x 300 the corner would
  // be (112, 50).
  EXPECT_EQ(r, wxRect((area.x - 400) / 2, (area.y - 200) / 2, 400, 200));
  canvas_->SetCanvasColour(wxColour(213, 223, 233));
  // A green picture hanging over the viewer's left edge, selected; a blue one unselected.
  canvas_->AddBitmap(VQ::Test::SolidBitmap(40, 40, *wxGREEN), wxPoint(-20, 50), 1, true, true);
  canvas_->AddBitmap(VQ::Test::SolidBitmap(30, 30, *wxBLUE), wxPoint(100, 100), 2, true, false);
  const wxImage shot = Painted();
  VQ::Test::SavePng(shot, "publishdialogs-layout-canvas");
  const wxColour background = canvas_->GetBackgroundColour();
  EXPECT_EQ(PixelAt(shot, r.x + 300, r.y + 20), wxColour(213, 223, 233)) << "the viewer area";
  // The green picture covers x -20 to 19 and y 50 to 89, so this point is within it but left of
  // the viewer, where it must be cut off.
  EXPECT_EQ(PixelAt(shot, r.x - 5, r.y + 60), background) << "the picture's part outside";
  EXPECT_EQ(PixelAt(shot, r.x + 10, r.y + 70), *wxGREEN);
  EXPECT_EQ(PixelAt(shot, r.x + 115, r.y + 115), *wxBLUE);
  // The dotted frames (their dots slightly smoothed): red round the selected picture, black
  // round the other.
  bool red_frame = false, black_frame = false;
  // Walks along the blue picture's top row. The frame is dotted, so a single pixel may fall in a
  // gap, and one dark dot in the row is enough.
  for (int x = r.x + 100; x < r.x + 130; ++x) {
    const wxColour c = PixelAt(shot, x, r.y + 100);
    black_frame = black_frame || (c.Red() < 0x30 && c.Green() < 0x30 && c.Blue() < 0x30);
  }
  // Looks at x 19, the green picture's last column (-20 + 39), because its left edge is cut off.
  for (int y = r.y + 50; y < r.y + 90; ++y) {
    const wxColour c = PixelAt(shot, r.x + 19, y);
    red_frame = red_frame || (c.Red() > 0xD0 && c.Green() < 0x30 && c.Blue() < 0x30);
  }
  EXPECT_TRUE(black_frame);
  EXPECT_TRUE(red_frame);
}

TEST_F(LayoutCanvasWindow, AClickPostsSelectedAndDeletePostsDeleted) {
  canvas_->SetCanvasSize(wxSize(400, 200));
  canvas_->AddBitmap(VQ::Test::SolidBitmap(32, 32, *wxRED), wxPoint(10, 10), 4, true, false);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(got_[0].type, vqEVT_SETBITMAP_ADDED);
  EXPECT_EQ(got_[0].id, 6908);
  EXPECT_EQ(got_[0].index, 4);
  EXPECT_EQ(got_[0].position, wxPoint(10, 10));
  EXPECT_FALSE(got_[0].flag);
  got_.clear();

  SendMouse(canvas_, wxEVT_LEFT_DOWN, Client({20, 20}));
  EXPECT_TRUE(got_.empty()) << "queued, not sent";
  SendMouse(canvas_, wxEVT_LEFT_UP, Client({20, 20}));
  // Exactly one event: a press and release at the same point selects without reporting a move.
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(got_[0].type, vqEVT_SETBITMAP_SELECTED);
  EXPECT_EQ(got_[0].index, 4);
  EXPECT_TRUE(got_[0].flag);
  got_.clear();

  // Another key must leave the selected picture alone; only then does Delete remove it.
  wxKeyEvent other(wxEVT_KEY_DOWN);
  other.m_keyCode = 'A';
  canvas_->GetEventHandler()->ProcessEvent(other);
  EXPECT_TRUE(Events().empty());
  wxKeyEvent del(wxEVT_KEY_DOWN);
  del.m_keyCode = WXK_DELETE;
  canvas_->GetEventHandler()->ProcessEvent(del);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(got_[0].type, vqEVT_SETBITMAP_DELETED);
  EXPECT_EQ(got_[0].index, 4);
  // The event carries the position the picture had, as the canvas can no longer be asked for it.
  EXPECT_EQ(got_[0].position, wxPoint(10, 10));
  EXPECT_TRUE(got_[0].flag);
  EXPECT_FALSE(canvas_->HasBitmap(4));
}

TEST_F(LayoutCanvasWindow, ADragPostsEveryMoveAndEndsWithTheButton) {
  canvas_->SetCanvasSize(wxSize(400, 200));
  canvas_->AddBitmap(VQ::Test::SolidBitmap(32, 32, *wxRED), wxPoint(10, 10), 1, true, false);
  // Pumps out the queued added event; clearing got_ alone would leave it to arrive later and be
  // counted with the drag.
  Events();
  got_.clear();
  // The press is (5, 2) inside the picture, so the pointer at (65, 42) means position (60, 40),
  // and (85, 52) means (80, 50).
  SendMouse(canvas_, wxEVT_LEFT_DOWN, Client({15, 12}));
  SendMouse(canvas_, wxEVT_MOTION, Client({65, 42}), true);
  SendMouse(canvas_, wxEVT_MOTION, Client({85, 52}), true);
  SendMouse(canvas_, wxEVT_LEFT_UP, Client({85, 52}));
  // This motion comes after the release, so it must neither move the picture nor post a fourth
  // event.
  SendMouse(canvas_, wxEVT_MOTION, Client({120, 80}), false);
  const std::vector<Received> got = Events();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].type, vqEVT_SETBITMAP_SELECTED);
  EXPECT_EQ(got[1].type, vqEVT_SETBITMAP_MOVED);
  EXPECT_EQ(got[1].position, wxPoint(60, 40));
  EXPECT_TRUE(got[1].flag);
  EXPECT_EQ(got[2].position, wxPoint(80, 50));
  EXPECT_EQ(canvas_->GetBitmapPosition(1), wxPoint(80, 50));
}

TEST_F(LayoutCanvasWindow, PlacingShowsItsCursorOverTheViewerAndPlacesOnAClick) {
  canvas_->SetCanvasSize(wxSize(400, 200));
  const wxRect r = canvas_->GetCanvasRect();
  // The click 5 pixels left of the viewer must still fall inside the window.
  ASSERT_GT(r.x, 10) << "room left of the viewer";
  canvas_->StartPlacing(VQ::Test::SolidBitmap(20, 20, *wxGREEN), 3, wxNullCursor, true);
  SendMouse(canvas_, wxEVT_LEFT_DOWN, canvas_->CalcScrolledPosition(wxPoint(r.x - 5, r.y + 5)));
  EXPECT_TRUE(Events().empty()) << "a click beside the viewer places nothing";
  // The click beside the viewer did not end the placing, so this press still puts the picture
  // down.
  SendMouse(canvas_, wxEVT_LEFT_DOWN, Client({30, 40}));
  const std::vector<Received> got = Events();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, vqEVT_SETBITMAP_ADDED);
  EXPECT_EQ(got[0].index, 3);
  EXPECT_EQ(got[0].position, wxPoint(30, 40));
  EXPECT_TRUE(got[0].flag);
  // One start places one picture; the next click would be an ordinary one.
  EXPECT_EQ(canvas_->Layout().Mode(), VQ::PublishDialogs::CanvasMode::Idle);
  EXPECT_EQ(PixelAt(Painted(), r.x + 35, r.y + 45), *wxGREEN);
}

TEST_F(LayoutCanvasWindow, ReplaceBitmapChangesThePictureAndItsSizeWithoutAnEvent) {
  canvas_->SetCanvasSize(wxSize(400, 200));
  canvas_->AddBitmap(VQ::Test::SolidBitmap(32, 32, *wxRED), wxPoint(0, 0), 1, true, false);
  Events();
  got_.clear();
  canvas_->ReplaceBitmap(VQ::Test::SolidBitmap(8, 4, *wxBLUE), 1);
  canvas_->ReplaceBitmap(VQ::Test::SolidBitmap(8, 4, *wxBLUE), 5);  // not on the canvas
  // Moving a picture from code posts nothing either; only the user's actions and additions are
  // reported.
  canvas_->SetBitmapPosition(1, wxPoint(3, 3));
  EXPECT_TRUE(Events().empty());
  EXPECT_FALSE(canvas_->HasBitmap(5));
  EXPECT_EQ(canvas_->Layout().Items()[0].size, (VQ::PublishDialogs::IntSize{8, 4}));
  const wxRect r = canvas_->GetCanvasRect();
  // The 8 x 4 picture at (3, 3) covers x 3 to 10 and y 3 to 6, so (5, 4) lies inside its frame.
  EXPECT_EQ(PixelAt(Painted(), r.x + 5, r.y + 4), *wxBLUE);
  // An empty bitmap does not remove the item, which stays in the list with size 0 x 0.
  canvas_->ReplaceBitmap(wxNullBitmap, 1);
  EXPECT_EQ(canvas_->Layout().Items()[0].size, (VQ::PublishDialogs::IntSize{0, 0}));
}

TEST_F(LayoutCanvasWindow, ALargeViewerStartsAtTheOriginAndCentreViewScrollsToItsMiddle) {
  canvas_->SetCanvasSize(wxSize(1200, 900));
  EXPECT_EQ(canvas_->GetCanvasRect(), wxRect(0, 0, 1200, 900));
  canvas_->CentreView();
  PumpPending();
  const wxPoint origin = canvas_->CalcUnscrolledPosition(wxPoint(0, 0));
  const wxSize page = canvas_->GetClientSize();
  // Half of what does not fit: a page 600 pixels wide would start at 300. The exact comparison
  // leaves no room for a coarser scroll step.
  EXPECT_EQ(origin.x, (1200 - page.x) / 2);
  EXPECT_EQ(origin.y, (900 - page.y) / 2);
}

TEST_F(LayoutCanvasWindow, ResetStateForgetsPlacingAndTheColour) {
  canvas_->SetCanvasColour(*wxRED);
  canvas_->StartPlacing(VQ::Test::SolidBitmap(4, 4, *wxRED), 2, wxNullCursor, true);
  canvas_->ResetState();
  EXPECT_EQ(canvas_->Layout().Mode(), VQ::PublishDialogs::CanvasMode::Idle);
  // -1 stands for no pending component, as 0 is a valid index.
  EXPECT_EQ(canvas_->Layout().PendingIndex(), -1);
  EXPECT_EQ(canvas_->GetCanvasColour(), *wxWHITE);
}

}  // namespace
