/*
 * Checks the strip of eight picture buttons: their layout and pictures, the faces they show and
 * the reports they send. A button's press or release goes to the strip, which relays it under its
 * own window id to the parent panel. The fixture's handler there stores button id and action as
 * pairs, so the tests compare whole sequences. Mouse events are synthesised, and their order
 * decides which face a button shows.
 */
#include "vqwidgets/controls/play_ctrl.h"

#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/panel.h>

#include <memory>
#include <utility>
#include <vector>

#include "support/gui.h"
#include "vqwidgets/images/named_images.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::SendMouse;
using Face = W::vqCustomBitmapButton::Face;

// The strip with window id 4, as the panorama preview places it.
class PlayCtrlTest : public VQ::Test::FrameTest {
 protected:
  PlayCtrlTest() : FrameTest(wxSize(300, 100), "Navigation strip") {}
  void SetUp() override {
    FrameTest::SetUp();
    panel_ = new wxPanel(frame(), wxID_ANY, wxPoint(0, 0), wxSize(300, 100));
    strip_ = new W::PlayCtrl(panel_, 4);
    strip_->SetSize(10, 10, 144, 18);
    // Checks the sender on every report: the event must carry the strip's id, 4, and not the id of
    // the button, which travels separately in GetButtonId.
    panel_->Bind(vqEVT_PLAYCTRL_BUTTON, [this](W::vqPlayCtrlCustomButtonEvent& e) {
      EXPECT_EQ(e.GetId(), 4);
      EXPECT_EQ(e.GetEventObject(), strip_);
      reports_.emplace_back(e.GetButtonId(), e.GetAction());
    });
  }

  W::vqCustomBitmapButton* Button(int id) const { return strip_->GetButton(id); }

  wxPanel* panel_ = nullptr;
  W::PlayCtrl* strip_ = nullptr;
  std::vector<std::pair<int, int>> reports_;
};

TEST_F(PlayCtrlTest, EightButtonsSideBySideWithTheirTooltips) {
  const char* const keys[] = {"Pre_Left",    "Pre_Right",  "Pre_Up",   "Pre_Down",
                              "Pre_Zoomin", "Pre_Zoomout", "Pre_Stop", "Pre_Reset"};
  // The ids run from 6019 to 6026 in the order of the keys, and button i starts at x = 18 * i. The
  // last one starts at 126 and ends at 144, the full width of the strip.
  for (int i = 0; i < 8; ++i) {
    W::vqCustomBitmapButton* b = Button(6019 + i);
    ASSERT_NE(b, nullptr) << 6019 + i;
    EXPECT_EQ(b->GetParent(), strip_);
    EXPECT_EQ(b->GetRect(), wxRect(18 * i, 0, 18, 18)) << 6019 + i;
    EXPECT_EQ(b->GetToolTipText(), keys[i]) << "no catalogue: the key itself";
    EXPECT_EQ(b->GetName(), "button");
    EXPECT_EQ(b->GetFace(), Face::kNormal);
  }
  EXPECT_EQ(strip_->GetName(), "panel");
  // The theme leaves only the raised border around the picture, so all of it shows.
  W::vqCustomBitmapButton* first = Button(6019);
  // The best size is cached, so each try clears it first; otherwise the loop would keep reading
  // the first answer. The limit of 20 leaves one pixel on each side of the 18 pixel picture.
  EXPECT_TRUE(VQ::Test::PumpUntil([&] {
    first->InvalidateBestSize();
    return first->GetBestSize().x <= 20 && first->GetBestSize().y <= 20;
  })) << "the button needs " << first->GetBestSize().x << " x " << first->GetBestSize().y;
  VQ::Test::SaveWindowPng(strip_, "play-strip");
}

// Needs no window, so it is a plain test outside the fixture and works on the picture table
// directly.
TEST(PlayPictures, EveryButtonHasThreeDistinctUnmaskedFaces) {
  for (const W::PlayButtonEntry& b : W::kPlayButtons) {
    const wxImage normal = W::NamedImage(b.normal);
    const wxImage hover = W::NamedImage(b.hover);
    const wxImage pressed = W::NamedImage(b.pressed);
    for (const wxImage* face : {&normal, &hover, &pressed}) {
      // Stops here if a picture failed to load, since the size, mask and difference checks need
      // valid image data.
      ASSERT_TRUE(face->IsOk()) << b.normal;
      EXPECT_EQ(face->GetSize(), wxSize(18, 18)) << b.normal;
      EXPECT_FALSE(face->HasMask()) << b.normal;
    }
    // An empty box would mean that the two pictures are identical and the user would see no
    // change.
    EXPECT_FALSE(VQ::Test::DifferenceBox(normal, hover).IsEmpty()) << b.hover;
    EXPECT_FALSE(VQ::Test::DifferenceBox(normal, pressed).IsEmpty()) << b.pressed;
  }
}

TEST_F(PlayCtrlTest, PressAndReleaseAreRelayedWithTheStripId) {
  W::vqCustomBitmapButton* zoom_in = Button(W::kPlayZoomInId);
  SendMouse(zoom_in, wxEVT_LEFT_DOWN, wxPoint(9, 9), true);
  // The face is read between the two events, because the release replaces the pressed picture with
  // the hover one.
  EXPECT_EQ(zoom_in->GetFace(), Face::kPressed);
  SendMouse(zoom_in, wxEVT_LEFT_UP, wxPoint(9, 9));
  EXPECT_EQ(zoom_in->GetFace(), Face::kHover) << "after a release the hover picture shows";
  ASSERT_EQ(reports_.size(), 2u);
  // The zoom-in button is the fifth in the strip, so its id is 6019 + 4 = 6023.
  EXPECT_EQ(reports_[0], std::make_pair(6023, 1001));
  EXPECT_EQ(reports_[1], std::make_pair(6023, 1002));
  // MakePlayReport combines button id and action in one value. The strip and the button both
  // remember the latest one, here the release.
  EXPECT_EQ(strip_->GetLastReport(), W::MakePlayReport(6023, 1002));
  EXPECT_EQ(zoom_in->GetLastReport(), strip_->GetLastReport());
}

TEST_F(PlayCtrlTest, LeavingWhilePressedShowsTheNormalPictureAndTheReleaseStillReports) {
  W::vqCustomBitmapButton* left = Button(W::kPlayLeftId);
  SendMouse(left, wxEVT_ENTER_WINDOW, wxPoint(9, 9));
  EXPECT_EQ(left->GetFace(), Face::kHover);
  SendMouse(left, wxEVT_LEFT_DOWN, wxPoint(9, 9), true);
  // The mouse button is still down when the pointer leaves. The face goes back to normal, but the
  // press is not forgotten, so the release outside still sends 1002.
  SendMouse(left, wxEVT_LEAVE_WINDOW, wxPoint(30, 9), true);
  EXPECT_EQ(left->GetFace(), Face::kNormal);
  SendMouse(left, wxEVT_LEFT_UP, wxPoint(30, 9));
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1], std::make_pair(6019, 1002));
}

TEST_F(PlayCtrlTest, DoubleClickReportsTwoReleasesAndFocusesTheStrip) {
  W::vqCustomBitmapButton* reset = Button(W::kPlayResetId);
  SendMouse(reset, wxEVT_LEFT_DOWN, wxPoint(9, 9), true);
  SendMouse(reset, wxEVT_LEFT_UP, wxPoint(9, 9));
  // The double click takes the place of the second press and sends no 1001, but the release after
  // it is reported: one press and two releases in all.
  SendMouse(reset, wxEVT_LEFT_DCLICK, wxPoint(9, 9), true);
  SendMouse(reset, wxEVT_LEFT_UP, wxPoint(9, 9));
  EXPECT_EQ(reports_, (std::vector<std::pair<int, int>>{{6026, 1001}, {6026, 1002}, {6026, 1002}}));
  EXPECT_EQ(wxWindow::FindFocus(), strip_);
}

TEST_F(PlayCtrlTest, BackgroundIsTiledFromTheStripPicture) {
  const wxImage tile = W::NamedImage(W::kImagePlayBackground);
  ASSERT_TRUE(tile.IsOk());
  // The tile is one pixel wide and 18 high, so the 40 x 30 area can only be filled by repeating it
  // both ways.
  ASSERT_EQ(tile.GetSize(), wxSize(1, 18));
  const wxImage painted = VQ::Test::PaintToImage(
      wxSize(40, 30), [&](wxDC& dc) { strip_->PaintBackground(dc, wxSize(40, 30)); });
  for (int y = 0; y < 30; ++y) {
    // Rows start over after 18: row 18 matches tile row 0, and row 29 matches tile row 11.
    const wxColour want = VQ::Test::PixelAt(tile, 0, y % 18);
    // The first, an inner and the last column stand for the whole width, since the tile has a
    // single column.
    for (const int x : {0, 17, 39}) {
      ASSERT_EQ(VQ::Test::PixelAt(painted, x, y), want) << x << ", " << y;
    }
  }
}

TEST_F(PlayCtrlTest, AButtonWithAnotherIdReportsWithoutChangingItsPicture) {
  const wxBitmap picture = W::NamedBitmap("play_stop");
  // The button's parent is the panel and not the strip, so its own event reaches the panel without
  // being relayed.
  auto* lone = new W::vqCustomBitmapButton(panel_, 77, picture, wxPoint(10, 50), wxSize(18, 18));
  std::vector<std::int64_t> seen;
  panel_->Bind(vqEVT_CUSTOM_BITMAP_BUTTON, [&](W::vqCustomBitmapButtonEvent& e) {
    seen.push_back(e.GetReport());
    std::unique_ptr<wxEvent> copy(e.Clone());
    // The clone has to carry the report too, not just the fields of the base event. The cast is
    // valid because Clone returns the same type as the event it copies.
    EXPECT_EQ(static_cast<W::vqCustomBitmapButtonEvent*>(copy.get())->GetReport(), e.GetReport());
  });
  SendMouse(lone, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
  SendMouse(lone, wxEVT_LEFT_UP, wxPoint(5, 5));
  EXPECT_EQ(seen, (std::vector<std::int64_t>{W::MakePlayReport(77, 1001),
                                             W::MakePlayReport(77, 1002)}));
  // A button of the strip would show the hover picture after a release; this one stays normal.
  EXPECT_EQ(lone->GetFace(), Face::kNormal);
  EXPECT_TRUE(reports_.empty()) << "only the strip's own buttons are relayed";
}

}  // namespace
