// The flat preview in a real GL window under Xvfb: the best fit and what it shows, an image
// set before the window exists, wheel and preset zoom, panning, the limit bars and the crop
// rectangle they send, overlays, and the view modes.
#include <gtest/gtest.h>
#include <wx/log.h>

#include <vector>

#include "support/log_capture.h"
#include "velquin/events/doc_events.h"
#include "ypr_gui_support.h"

namespace {

using namespace VQ::Test::Ypr;
using VQ::Test::PumpUntil;
using VQ::Test::SendMouse;

// Must equal the colour MakeContainer hands to the container, since the frames are compared with
// it exactly.
const wxColour kBackground(218, 218, 218);
const wxColour kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kYellow(255, 255, 0);

// A one-pixel line on a pixel edge may land on either row beside it.
bool RedNear(const wxImage& frame, int x, int y) {
  return At(frame, x, y - 1) == kRed || At(frame, x, y) == kRed;
}

// The container with the events it sends to its parent recorded.
class Container : public ::testing::Test {
 protected:
  // The handlers are bound before SetImage so that the zoom event of the first fit is recorded
  // too. RecordOver only borrows the pixels, which is why they are kept in a member and not in a
  // local.
  void Show(const wxSize& client, int iw, int ih) {
    shown_ = MakeContainer(client);
    c_ = shown_.container;
    shown_.frame->Bind(vqEVT_PANOCONTAINER_ZOOM,
                       [this](wxCommandEvent& e) { zooms_.push_back(e.GetInt()); });
    shown_.frame->Bind(vqEVT_SET_PANO_RECT, [this](vqSetPanoRectEvent& e) {
      rects_.push_back(e.Rect);
      EXPECT_EQ(e.GetEventObject(), c_);
    });
    pixels_ = QuadrantPixels(iw, ih);
    c_->SetImage(RecordOver(pixels_, iw, ih));
  }
  // The count is cumulative over the test and includes the event of the first fit, so the first
  // zoom a test makes itself is number 2.
  bool ZoomReceived(std::size_t n) {
    return PumpUntil([&] { return zooms_.size() >= n; });
  }
  // ReadFrame copies what the window already shows, so Render has to come first or the frame would
  // be an earlier one.
  wxImage Frame() {
    c_->Render();
    return ReadFrame(c_);
  }
  // A bar drag from `from` to `to` (window points), hovering first.
  void DragBar(const wxPoint& from, const wxPoint& to) {
    SendMouse(c_, wxEVT_MOTION, from);
    SendMouse(c_, wxEVT_LEFT_DOWN, from, true);
    SendMouse(c_, wxEVT_MOTION, to, true);
    SendMouse(c_, wxEVT_LEFT_UP, to);
  }

  ShownContainer shown_;
  PanoContainer* c_ = nullptr;
  std::vector<std::uint8_t> pixels_;
  // Zoom events in the order they came: -1 stands for a fit, other values are percentages.
  std::vector<int> zooms_;
  // Crop rectangles in image pixels, not window pixels.
  std::vector<wxRect> rects_;
};

TEST_F(Container, FitsTheImageAndShowsItTheRightWayUp) {
  Show(wxSize(400, 400), 2000, 1000);
  // Only noted in the test report; nothing depends on the answer.
  RecordProperty("double_buffered", c_->IsDoubleBuffered() ? "yes" : "no");
  EXPECT_TRUE(c_->HasImage());
  EXPECT_TRUE(c_->IsFitMode());
  EXPECT_EQ(c_->GetImageRect(), wxRect(0, 100, 400, 200));
  EXPECT_EQ(c_->GetFitRect(), wxRect(0, 100, 400, 200));
  EXPECT_FLOAT_EQ(c_->geometry().quadRight(), 0.9999f);
  EXPECT_FLOAT_EQ(c_->geometry().quadTop(), 0.5f);
  ASSERT_TRUE(ZoomReceived(1));
  EXPECT_EQ(zooms_.back(), -1);
  const wxImage frame = Frame();
  ASSERT_TRUE(frame.IsOk());
  VQ::Test::SavePng(frame, "ypr-container-fit");
  EXPECT_EQ(At(frame, 200, 50), kBackground) << "above the image";
  EXPECT_EQ(At(frame, 200, 350), kBackground) << "below the image";
  // The four samples sit in the middle of the quadrants: (100, 150) is image point (500, 250). A
  // picture drawn upside down would show blue here.
  EXPECT_EQ(At(frame, 100, 150), kRed) << "image row 0 at the top";
  EXPECT_EQ(At(frame, 300, 150), kGreen);
  EXPECT_EQ(At(frame, 100, 250), kBlue);
  EXPECT_EQ(At(frame, 300, 250), kYellow);
}

TEST(ContainerBeforeTheWindow, AnImageSetBeforeTheFirstPaintShowsAfterIt) {
  const wxSize client(400, 400);
  // Made hidden, so there is no GL window to upload to when SetImage is called. The upload and the
  // fit both have to wait until the window is realised.
  ShownContainer s = MakeContainer(client, false);
  std::vector<std::uint8_t> pixels = QuadrantPixels(800, 400);
  s.container->SetImage(RecordOver(pixels, 800, 400));
  EXPECT_TRUE(s.container->HasPendingUpload()) << "no window yet";
  ASSERT_TRUE(ShowAndRealise(s, client));
  ASSERT_TRUE(PumpUntil([&] { return !s.container->HasPendingUpload(); }))
      << "the first paint uploads the image";
  EXPECT_EQ(s.container->GetImageRect(), wxRect(0, 100, 400, 200)) << "fitted once sized";
  s.container->Render();
  const wxImage frame = ReadFrame(s.container);
  EXPECT_EQ(At(frame, 100, 150), kRed);
  EXPECT_EQ(At(frame, 300, 250), kYellow);
}

TEST_F(Container, WheelStepsThroughThePresets) {
  Show(wxSize(370, 400), 1000, 500);  // fit at 37 %
  ASSERT_EQ(c_->geometry().CurrentPercent(), 37);
  ASSERT_TRUE(ZoomReceived(1));
  const wxPoint mouse(100, 150);
  // Taken before the wheel turns; the same window point must give the same image point afterwards,
  // which is what zooming about the mouse means.
  const wxPoint under = c_->ClientToImage(mouse);
  // One notch is 120. From 37 % it goes to 75 and not 50, because the wheel counts from the first
  // preset above.
  SendWheel(c_, mouse, 120);
  EXPECT_DOUBLE_EQ(c_->GetScale(), 0.75);
  EXPECT_FALSE(c_->IsFitMode());
  EXPECT_EQ(c_->ClientToImage(mouse), under) << "zoomed about the mouse";
  ASSERT_TRUE(ZoomReceived(2));
  EXPECT_EQ(zooms_.back(), 75);

  // Going back to the fit sends another -1, so the following wheel step is the fourth event: -1,
  // 75, -1, 25.
  c_->ZoomToFitIfNeeded();
  EXPECT_TRUE(c_->IsFitMode());
  SendWheel(c_, mouse, -120);
  EXPECT_DOUBLE_EQ(c_->GetScale(), 0.25);
  ASSERT_TRUE(ZoomReceived(4));
  EXPECT_EQ(zooms_[2], -1);
  EXPECT_EQ(zooms_[3], 25);

  // Outside the image: about the image's centre.
  const wxRect r = c_->GetImageRect();
  const wxPoint centre(r.x + r.width / 2, r.y + r.height / 2);
  const wxPoint middle = c_->ClientToImage(centre);
  // At 25 % the image is 250 by 125 pixels and does not reach (5, 5), so the mouse cannot serve as
  // the anchor.
  SendWheel(c_, wxPoint(5, 5), 120);
  EXPECT_DOUBLE_EQ(c_->GetScale(), 0.50);
  const wxPoint after = c_->ClientToImage(centre);
  // Window and image points are whole numbers, so the centre may come back one pixel off.
  EXPECT_NEAR(after.x, middle.x, 1);
  EXPECT_NEAR(after.y, middle.y, 1);
}

TEST_F(Container, PresetStepsStopAtTheEnds) {
  Show(wxSize(400, 400), 2000, 1000);
  // Presets are counted from 0, which makes 7 the last of the eight.
  c_->ZoomToPreset(7);
  EXPECT_DOUBLE_EQ(c_->GetScale(), 1.5);
  ASSERT_TRUE(ZoomReceived(2));
  c_->ZoomIn();
  EXPECT_DOUBLE_EQ(c_->GetScale(), 1.5) << "nothing above 150 %";
  c_->ZoomOut();
  EXPECT_DOUBLE_EQ(c_->GetScale(), 1.0);
  c_->ZoomToPreset(8);
  EXPECT_DOUBLE_EQ(c_->GetScale(), 1.0) << "no such preset";
  ASSERT_TRUE(ZoomReceived(3));
  // Any event still on its way is delivered before the whole list is compared. This shows that the
  // ZoomIn at the top and the unknown preset 8 sent nothing.
  VQ::Test::PumpPending();
  EXPECT_EQ(zooms_, (std::vector<int>{-1, 150, 100}));
}

TEST_F(Container, DraggingTheImagePansIt) {
  Show(wxSize(400, 400), 2000, 1000);
  SendMouse(c_, wxEVT_MOTION, wxPoint(200, 200));
  EXPECT_EQ(c_->GetHoverState(), 1);
  SendMouse(c_, wxEVT_LEFT_DOWN, wxPoint(200, 200), true);
  EXPECT_EQ(c_->GetDragState(), 1);
  SendMouse(c_, wxEVT_MOTION, wxPoint(260, 180), true);
  SendMouse(c_, wxEVT_LEFT_UP, wxPoint(260, 180));
  EXPECT_EQ(c_->GetDragState(), 0);
  EXPECT_FALSE(c_->IsFitMode());
  // The pointer moved by (60, -20), which takes the corner from (0, 100) to (60, 80). The right
  // part now leaves the client, so 340 of the 400 columns remain.
  EXPECT_EQ(c_->GetImageRect(), wxRect(60, 80, 340, 200));
  const wxImage frame = Frame();
  EXPECT_EQ(At(frame, 30, 150), kBackground) << "left of the moved image";
  // This is image point (200, 50), still in the red quadrant.
  EXPECT_EQ(At(frame, 100, 90), kRed);
}

TEST_F(Container, BarDragsSendTheCropRectangle) {
  Show(wxSize(400, 400), 2000, 1000);  // bars at rows 90 and 290, 0.2 pixels per image pixel
  c_->SetShowLimits(true);
  const wxImage before = Frame();
  // Column 300 lies over the green and yellow half of the picture, so red there can only come from
  // the line. In the left half the red quadrant would hide a missing line.
  EXPECT_TRUE(RedNear(before, 300, 100)) << "the ceiling line on the image's top row";
  EXPECT_EQ(At(before, 300, 150), kGreen);
  // Past the bottom: the floor stops at 100 %.
  DragBar(wxPoint(200, 300), wxPoint(200, 390));
  ASSERT_EQ(rects_.size(), 1u);
  EXPECT_EQ(rects_[0], wxRect(0, 0, 2000, 998));
  // The ceiling 50 window rows down: 250 image rows, 25 %.
  DragBar(wxPoint(200, 95), wxPoint(200, 145));
  ASSERT_EQ(rects_.size(), 2u);
  // The floor is still at 100 % from the first drag, so the height is 1000 - 250 - 2 = 748.
  EXPECT_EQ(rects_[1], wxRect(0, 250, 2000, 748));
  EXPECT_DOUBLE_EQ(c_->geometry().ceilPercent(), 25);
  const wxImage after = Frame();
  VQ::Test::SavePng(after, "ypr-container-limits");
  EXPECT_TRUE(RedNear(after, 300, 150)) << "the ceiling line drawn at 25 %";
  EXPECT_EQ(At(after, 300, 175), kGreen) << "the image";
  EXPECT_EQ(c_->GetDragState(), 0);
}

TEST_F(Container, CrossedBarsStillGiveARowAtLeast) {
  Show(wxSize(400, 400), 2000, 1000);
  c_->SetShowLimits(true);
  // 300 window rows would take the ceiling to 150 %, well past the floor at 100 %. The rectangle
  // that is sent must still lie inside the image.
  DragBar(wxPoint(200, 95), wxPoint(200, 395));  // the ceiling below the floor
  ASSERT_EQ(rects_.size(), 1u);
  EXPECT_GE(rects_[0].height, 1);
  EXPECT_LE(rects_[0].y + rects_[0].height, 1000);
}

TEST_F(Container, WithoutLimitsTheBarsAreInert) {
  Show(wxSize(400, 400), 2000, 1000);
  ASSERT_FALSE(c_->ShowLimits());
  // Row 295 is inside the floor bar's rows 290 to 309 and also on the image, so state 1 shows that
  // the bar was passed over.
  SendMouse(c_, wxEVT_MOTION, wxPoint(200, 295));  // on the floor bar, on the image
  EXPECT_EQ(c_->GetHoverState(), 1);
  SendMouse(c_, wxEVT_LEFT_DOWN, wxPoint(200, 295), true);
  EXPECT_NE(c_->GetDragState(), 2);
  SendMouse(c_, wxEVT_MOTION, wxPoint(200, 350), true);
  SendMouse(c_, wxEVT_LEFT_UP, wxPoint(200, 350));
  EXPECT_TRUE(rects_.empty());
  EXPECT_DOUBLE_EQ(c_->geometry().floorPercent(), 100);
}

TEST_F(Container, OverlaysDrawOnTopOfTheImage) {
  Show(wxSize(400, 400), 2000, 1000);
  std::vector<std::uint8_t> white(std::size_t(500) * 250 * 4, 255);
  GLTextureImage patch;
  patch.width = 500;
  patch.height = 250;
  // Allocated with new[] because the container takes the buffer over and sets the caller's pointer
  // to null; the vector's own storage could not be given away like this.
  patch.data = new std::uint8_t[white.size()];
  std::copy(white.begin(), white.end(), patch.data);
  // At 0.2 window pixels per image pixel the patch covers columns 300 to 399 and rows 250 to 299.
  // That puts (375, 290) inside it and (250, 260) outside, both over yellow.
  c_->SetOverlay(1, patch, wxPoint(1500, 750));  // the bottom right eighth
  EXPECT_EQ(patch.data, nullptr) << "the container took the buffer";
  EXPECT_TRUE(c_->HasOverlay(1));
  wxImage frame = Frame();
  EXPECT_EQ(At(frame, 375, 290), *wxWHITE);
  EXPECT_EQ(At(frame, 250, 260), kYellow) << "outside the patch";
  c_->RemoveOverlay(1);
  EXPECT_FALSE(c_->HasOverlay(1));
  frame = Frame();
  EXPECT_EQ(At(frame, 375, 290), kYellow);
}

TEST_F(Container, RefusesUnknownViewModesAndClearsToTheNormalOne) {
  Show(wxSize(400, 400), 2000, 1000);
  VQ::Test::LogCapture log;
  // An unknown mode is logged and leaves the current mode in force.
  c_->SetView(2, nullptr);
  EXPECT_EQ(c_->GetViewMode(), 0);
  EXPECT_TRUE(log.Contains("pano container error state!", wxLOG_Message)) << log.AllText();
  c_->SetView(1, nullptr);
  EXPECT_EQ(c_->GetViewMode(), 1);
  // GetEventHandler returns the front of the window's handler chain. In mode 1 that is no longer
  // the container, and ClearImage has to restore it along with mode 0.
  EXPECT_NE(c_->GetEventHandler(), static_cast<wxEvtHandler*>(c_)) << "the drag view in front";
  c_->ClearImage();
  EXPECT_FALSE(c_->HasImage());
  EXPECT_EQ(c_->GetViewMode(), 0);
  EXPECT_EQ(c_->GetEventHandler(), static_cast<wxEvtHandler*>(c_));
  EXPECT_EQ(c_->GetImage().data, nullptr);
  EXPECT_EQ(pixels_.size(), std::size_t(2000) * 1000 * 4) << "the caller's buffer untouched";
}

}  // namespace
