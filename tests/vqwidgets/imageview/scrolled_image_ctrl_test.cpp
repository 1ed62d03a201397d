/*
 * Feeds made-up mouse, key and scroll events straight to a ScrolledImageCtrl and checks the
 * notifications reaching the frame, the control's state and pictures of its drawing. The fixture
 * loads a 600 by 400 photo that fits the view exactly, so client and image coordinates agree until
 * a test zooms. Point events are expected as soon as the input has been handled, whereas zoom
 * events are posted and can be checked only after the event loop has run.
 */
#include "vqwidgets/imageview/scrolled_image_ctrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <vector>

#include "support/gui.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PixelAt;
using VQ::Test::PumpUntil;
using VQ::Test::SendMouse;

// A photo whose red channel is x / 4 and green y / 4, blue 60.
wxImage Photo(int w, int h) {
  wxImage image(w, h, false);
  for (int y = 0; y < h; ++y) {
    // At 600 by 400 the channels stop at 149 and 99, so they never wrap and each 4 by 4 block has
    // its own colour: (292, 192) gives (73, 48, 60). A wrongly placed pixel therefore shows up
    // once it is off by a block.
    for (int x = 0; x < w; ++x) image.SetRGB(x, y, (x / 4) & 255, (y / 4) & 255, 60);
  }
  return image;
}

wxColour Inverse(const wxColour& c) { return wxColour(255 - c.Red(), 255 - c.Green(), 255 - c.Blue()); }

struct PointNote {
  int action;
  double x, y;
  int index;
};

// One point view filling the frame; its point notifications are recorded by the frame as they
// arrive (at once), its zoom notifications once the loop runs.
class ScrolledImageCtrlTest : public VQ::Test::FrameTest {
 protected:
  ScrolledImageCtrlTest() : FrameTest(wxSize(600, 400), "Match points") {}
  void SetUp() override {
    FrameTest::SetUp();
    ctrl_ = new W::ScrolledImageCtrl(frame(), 321, wxPoint(0, 0), wxSize(10, 10), 0,
                                     "ScrolledImageCtrl");
    // The control starts at 10 by 10 and is stretched before the image is set, since the expected
    // zoom of 1 depends on the full client size.
    ctrl_->SetSize(frame()->GetClientSize());
    frame()->Bind(vqEVT_SCROLLEDIMAGE_POINT, [this](W::vqPointEvent& e) {
      points_.push_back({e.GetAction(), e.GetPoint().x, e.GetPoint().y, e.GetIndex()});
      EXPECT_EQ(e.GetEventObject(), ctrl_);
      // The event carries id 0 although the control was created with 321, so a handler bound for
      // the control's own id would not match.
      EXPECT_EQ(e.GetId(), 0);
    });
    frame()->Bind(vqEVT_SCROLLEDIMAGE_ZOOM,
                  [this](W::vqScrollZoomEvent& e) { zooms_.push_back(e.GetZoom()); });
    VQ::Test::PumpPending();
    W::vqImageAgentImp agent(photo_);
    ctrl_->SetImageAgent(&agent, true);
    // Delivers whatever loading has posted before the test starts counting events.
    VQ::Test::PumpPending();
    ASSERT_DOUBLE_EQ(ctrl_->GetZoom(), 1.0) << "the photo fills the view exactly";
  }
  // Calls Render directly on an off-screen picture, so the result does not depend on a paint event
  // or on what covers the window.
  wxImage Paint() {
    return VQ::Test::PaintToImage(ctrl_->GetClientSize(), [&](wxDC& dc) { ctrl_->Render(dc); });
  }
  // The event goes straight to the handler and is dealt with before the call returns, so no
  // keyboard focus or loop run is needed.
  void Char(int code, bool ctrl = false) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = code;
    event.SetControlDown(ctrl);
    ctrl_->GetEventHandler()->ProcessEvent(event);
  }

  const wxImage photo_ = Photo(600, 400);
  W::ScrolledImageCtrl* ctrl_ = nullptr;
  std::vector<PointNote> points_;
  std::vector<double> zooms_;
};

TEST_F(ScrolledImageCtrlTest, FreeClickSendsOneActionOneAtTheRelease) {
  SendMouse(ctrl_, wxEVT_LEFT_DOWN, wxPoint(100, 100), true);
  SendMouse(ctrl_, wxEVT_MOTION, wxPoint(120, 110), true);
  SendMouse(ctrl_, wxEVT_MOTION, wxPoint(130, 115), true);
  EXPECT_TRUE(points_.empty());
  // The point is taken where the button is released, (130, 115), not where it was pressed.
  SendMouse(ctrl_, wxEVT_LEFT_UP, wxPoint(130, 115));
  ASSERT_EQ(points_.size(), 1u) << "sent at once, not posted";
  EXPECT_EQ(points_[0].action, 1);
  EXPECT_DOUBLE_EQ(points_[0].x, 130);
  EXPECT_DOUBLE_EQ(points_[0].y, 115);
  EXPECT_EQ(ctrl_->GetPickState(), 2);
  // Until this call the point is only the current one; it joins the list here, with 1 as its third
  // value.
  ctrl_->AddCurrentPoint();
  ASSERT_EQ(ctrl_->GetPoints().size(), 1u);
  EXPECT_EQ(ctrl_->GetPoints()[0], (W::PickPoint{130, 115, 1}));
}

TEST_F(ScrolledImageCtrlTest, LabelPressSelectsThenEveryMoveIsReported) {
  ctrl_->SetPoints({{50, 50, 1}, {200, 100, 1}});
  // (206, 106) is 6 pixels right of and below the second point, which puts it on that point's
  // label, hence index 1.
  SendMouse(ctrl_, wxEVT_LEFT_DOWN, wxPoint(206, 106), true);
  ASSERT_EQ(points_.size(), 1u);
  EXPECT_EQ(points_[0].action, 2);
  EXPECT_EQ(points_[0].index, 1);
  SendMouse(ctrl_, wxEVT_MOTION, wxPoint(216, 106), true);
  // Repeats the previous position on purpose: nothing changes, so no event may follow. The grab
  // offset of 6 is taken off each move, giving x = 216 - 6 = 210 and later y = 96 - 6 = 90.
  SendMouse(ctrl_, wxEVT_MOTION, wxPoint(216, 106), true);
  SendMouse(ctrl_, wxEVT_MOTION, wxPoint(216, 96), true);
  SendMouse(ctrl_, wxEVT_LEFT_UP, wxPoint(216, 96));
  ASSERT_EQ(points_.size(), 3u) << "one action 4 per changed step";
  EXPECT_EQ(points_[1].action, 4);
  EXPECT_DOUBLE_EQ(points_[1].x, 210);
  EXPECT_DOUBLE_EQ(points_[2].y, 90);
  EXPECT_EQ(ctrl_->GetSelectedIndex(), 1);
}

TEST_F(ScrolledImageCtrlTest, KeysNudgeAndDeleteTheSelectedPoint) {
  ctrl_->SetPoints({{3, 50, 1}});
  ctrl_->SelectPoint(0);
  // A plain arrow key moves by 5, and 3 - 5 = -2 would leave the image, so the step is dropped
  // whole and not cut short at 0.
  Char(WXK_LEFT);
  EXPECT_TRUE(points_.empty()) << "x = -2 is refused";
  // With Ctrl the step is 1, so x goes from 3 to 2. The plain Down key that follows takes y from
  // 50 to 55.
  Char(WXK_LEFT, true);
  Char(WXK_DOWN);
  Char(WXK_DELETE);
  // A key without a meaning here must send nothing, which the count of exactly 3 confirms.
  Char('a');
  ASSERT_EQ(points_.size(), 3u);
  EXPECT_EQ(points_[0].action, 4);
  EXPECT_DOUBLE_EQ(points_[0].x, 2);
  EXPECT_DOUBLE_EQ(points_[1].y, 55);
  EXPECT_EQ(points_[2].action, 3);
  EXPECT_EQ(points_[2].index, 0);
}

TEST_F(ScrolledImageCtrlTest, ZoomKeysAndWheelPostZoomEvents) {
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = '+';
  key.SetControlDown(true);
  ctrl_->GetEventHandler()->ProcessEvent(key);
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 1.5);
  EXPECT_TRUE(zooms_.empty()) << "posted";
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  // One notch backwards, without a modifier key, undoes the step from 1.0 to 1.5.
  wheel.m_wheelRotation = -120;
  ctrl_->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 1.0);
  ctrl_->SetZoomPercent(200);  // no event
  ASSERT_TRUE(PumpUntil([&] { return zooms_.size() == 2; }));
  // Events carry percentages while GetZoom returns a factor, so 1.5 arrives as 150.
  EXPECT_DOUBLE_EQ(zooms_[0], 150);
  EXPECT_DOUBLE_EQ(zooms_[1], 100);
  // The condition is never true, so this simply keeps the loop running for a while, giving an
  // unwanted third event the chance to arrive.
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(zooms_.size(), 2u);
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 2.0);
}

TEST_F(ScrolledImageCtrlTest, ScrollBarsFollowTheViewOffset) {
  ctrl_->SetZoom(2, false);
  VQ::Test::PumpPending();
  EXPECT_EQ(ctrl_->GetVirtualSize(), wxSize(1200, 800));
  ctrl_->SetViewOffset(100, 50);
  int x = 0, y = 0;
  ctrl_->GetViewStart(&x, &y);
  EXPECT_EQ(x, ctrl_->model().Geometry().ScrollPosition().x);
  EXPECT_EQ(y, ctrl_->model().Geometry().ScrollPosition().y);
  // A line step does not move the view, and the bars come back to it.
  const wxRealPoint before = ctrl_->GetViewOffset();
  wxScrollWinEvent line(wxEVT_SCROLLWIN_LINEDOWN, 0, wxHORIZONTAL);
  ctrl_->GetEventHandler()->ProcessEvent(line);
  // The check of the bars needs the loop to have run, so pump before reading the view start again.
  VQ::Test::PumpPending();
  EXPECT_EQ(ctrl_->GetViewOffset(), before);
  ctrl_->GetViewStart(&x, &y);
  EXPECT_EQ(x, ctrl_->model().Geometry().ScrollPosition().x);
  // Dragging the thumb pans by the scrolled window's increment.
  wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, x + 30, wxHORIZONTAL);
  ctrl_->GetEventHandler()->ProcessEvent(track);
  VQ::Test::PumpPending();
  // The offset runs against the scroll position: moving the thumb 30 to the right lowers x by 30.
  EXPECT_DOUBLE_EQ(ctrl_->GetViewOffset().x, before.x - 30);
}

TEST_F(ScrolledImageCtrlTest, PaintsPointsLabelsAndTheMagnifier) {
  ctrl_->SetPoints({{100, 100, 1}, {200, 150, 0}, {590, 300, 1}});
  const wxImage plain = Paint();
  VQ::Test::SavePng(plain, "scrolledimage-points");
  EXPECT_EQ(PixelAt(plain, 104, 109), wxColour(128, 128, 0)) << "label box of point 1";
  // The cross is drawn by inverting what lies beneath: the photo's (25, 25, 60) becomes (230, 230,
  // 195).
  EXPECT_EQ(PixelAt(plain, 101, 100), Inverse(PixelAt(photo_, 101, 100))) << "the cross";
  EXPECT_EQ(PixelAt(plain, 204, 154), wxColour(0, 255, 0)) << "an unset point is green";
  // 10 pixels from the right edge the label sits left of the point.
  EXPECT_EQ(PixelAt(plain, 571, 305), W::ScrolledImageCtrl::GetPointColour(2));
  // A placed point brings the magnifier under the mouse.
  ctrl_->SetCurrentPoint(wxRealPoint(300, 200));
  SendMouse(ctrl_, wxEVT_MOTION, wxPoint(300, 200));
  const wxImage magnified = Paint();
  VQ::Test::SavePng(magnified, "scrolledimage-magnifier");
  // Four times enlarged at (316, 216): its pixel (20, 20) shows image pixel (292, 192).
  EXPECT_EQ(PixelAt(magnified, 316 + 20, 216 + 20), PixelAt(photo_, 292, 192));
  // Column 50 is 50 / 4 = 12 image pixels in. The magnifier starts at image column 292 - 20 / 4 =
  // 287, so this is column 299, and row 20 is again 192.
  EXPECT_EQ(PixelAt(magnified, 316 + 50, 216 + 20), Inverse(PixelAt(photo_, 299, 192)))
      << "the middle column is inverted";
  // The point is still placed and the same mouse move is repeated, so the zoom alone makes the
  // magnifier go away.
  ctrl_->SetZoom(4, false);
  SendMouse(ctrl_, wxEVT_MOTION, wxPoint(300, 200));
  EXPECT_FALSE(ctrl_->model().MagnifierNow().has_value()) << "none at zoom 4";
}

TEST_F(ScrolledImageCtrlTest, SetCurrentPointClampsAndWarpsThePointer) {
  // The stored point is clamped, -5 to 0, but the pointer is sent to the position as given, just
  // outside the window. The pointer moves with a delay, so its position is polled.
  ctrl_->SetCurrentPoint(wxRealPoint(-5, 10));
  EXPECT_EQ(ctrl_->GetCurrentPoint(), wxRealPoint(0, 10));
  EXPECT_EQ(ctrl_->GetPickState(), 2);
  EXPECT_TRUE(PumpUntil(
      [&] { return ctrl_->ScreenToClient(wxGetMousePosition()) == wxPoint(-5, 10); }, 2000))
      << "the pointer goes to the unclamped point";
}

TEST_F(ScrolledImageCtrlTest, OverviewToggleAndClearImageKeepThePoints) {
  ctrl_->SetZoom(2, false);
  EXPECT_TRUE(ctrl_->IsOverviewShown());
  ctrl_->ToggleOverview();
  EXPECT_FALSE(ctrl_->IsOverviewShown());
  ctrl_->ToggleOverview();
  ctrl_->SetPoints({{1, 1, 1}});
  ctrl_->ClearImage();
  EXPECT_FALSE(ctrl_->IsImageOk());
  EXPECT_TRUE(ctrl_->IsFitMode());
  EXPECT_EQ(ctrl_->GetPoints().size(), 1u);
  // With an image, this press and release would report a placed point with action 1; after
  // ClearImage it must be ignored even though the point list is still filled.
  SendMouse(ctrl_, wxEVT_LEFT_DOWN, wxPoint(100, 100), true);
  SendMouse(ctrl_, wxEVT_LEFT_UP, wxPoint(100, 100));
  EXPECT_TRUE(points_.empty()) << "no source: no reaction";
  EXPECT_EQ(W::ScrolledImageCtrl::GetPointColourCount(), 22);
}

}  // namespace
