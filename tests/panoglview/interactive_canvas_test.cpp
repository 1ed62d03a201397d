// The immersive preview driven by mouse, keys, wheel and its movement timer in a real window.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cmath>

#include "canvas_frame.h"
#include "panoglview/core/nav_cursors.h"
#include "panoglview/panointeractivecanvas.h"
#include "support/panoramas.h"

namespace {

using namespace VQ::PanoGLView;
using VQ::Test::PumpUntil;
using VQ::Test::SendMouse;

// Each test gets a fresh canvas in a shown frame. Input events go straight to the canvas's
// handlers, while the real movement timer fires only when a test pumps the event loop.
class ImmersiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = VQ::Test::ShowCanvas<panoInteractiveCanvas>(client_, [&](wxWindow* parent) {
      return new panoInteractiveCanvas(parent, client_);
    });
    c_ = view_.canvas;
  }
  // ResetView comes after SetPanorama because the limits and start view depend on the panorama
  // type. A failed ASSERT here leaves only this helper, so the calling test still runs on.
  void LoadSphere() {
    c_->SetPanorama(VQ::Test::SpherePanorama(512, 256), PanoGLType::Sphere, wxRect(), 0);
    ASSERT_TRUE(c_->TexturesReady());
    c_->ResetView();
  }
  void LoadCylinder() {
    c_->SetPanorama(VQ::Test::CylinderPanorama(1000, 300, 120.0), PanoGLType::Cylinder, wxRect(),
                    120.0);
    ASSERT_TRUE(c_->TexturesReady());
    c_->ResetView();
  }
  void Key(wxEventType type, int code) {
    wxKeyEvent key(type);
    key.m_keyCode = code;
    key.SetEventObject(c_);
    c_->GetEventHandler()->ProcessEvent(key);
  }
  void Wheel(int rotation, int delta) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(wxPoint(10, 10));
    wheel.m_wheelRotation = rotation;
    wheel.m_wheelDelta = delta;
    wheel.SetEventObject(c_);
    c_->GetEventHandler()->ProcessEvent(wheel);
  }
  // Runs the movement timer's handler `ticks` times, as the timer would.
  void Ticks(int ticks) {
    // The handler is called directly with no event loop between the steps, so the number of
    // movement steps does not depend on the clock.
    for (int i = 0; i < ticks; ++i) {
      wxTimerEvent tick(c_->MoveTimer());
      c_->ProcessWindowEvent(tick);
    }
  }

  // The aspect of 480 / 320 = 1.5 and the centre (240, 160) are built into the expected values
  // below; a new size means reworking them.
  wxSize client_{480, 320};
  VQ::Test::CanvasFrame<panoInteractiveCanvas> view_;
  // Owned by the frame as its child window; view_ keeps the frame alive, so this pointer must not
  // be deleted.
  panoInteractiveCanvas* c_ = nullptr;
};

TEST_F(ImmersiveTest, ResetViewSetsLimitsAndStartViewByType) {
  LoadCylinder();
  EXPECT_TRUE(c_->LimitsEnabled());
  const PanoViewLimits& l = c_->GetViewLimits();
  EXPECT_DOUBLE_EQ(l.pan.min, -180.0);
  EXPECT_DOUBLE_EQ(l.pan.max, -60.0);
  EXPECT_DOUBLE_EQ(l.tilt.max, c_->GetCylinderHalfVFov());
  EXPECT_DOUBLE_EQ(l.fov.min, 1.0);
  // The middle of the range: a 120-degree cylinder spans -180 to -60, so the view starts at -120.
  EXPECT_DOUBLE_EQ(c_->GetPan(), -120.0);
  EXPECT_DOUBLE_EQ(c_->GetFov(), c_->GetCylinderHalfVFov());

  c_->SetPanorama(VQ::Test::SpherePanorama(512, 512, true), PanoGLType::HalfSphere, wxRect(), 0);
  c_->ResetView();
  EXPECT_TRUE(c_->LimitsEnabled());
  EXPECT_DOUBLE_EQ(c_->GetViewLimits().pan.max, 0.0);
  EXPECT_DOUBLE_EQ(c_->GetPan(), -90.0);

  // Loading the sphere last, on a canvas whose limits are on, also shows that ResetView switches
  // them off again.
  LoadSphere();
  EXPECT_FALSE(c_->LimitsEnabled());
  EXPECT_EQ(c_->GetPan(), 0.0);
  EXPECT_EQ(c_->GetTilt(), 0.0);
  EXPECT_EQ(c_->GetFov(), 75.0);
}

TEST_F(ImmersiveTest, DraggingRightAndDownTurnsRightAndLooksDown) {
  LoadSphere();
  const wxPoint centre(240, 160);
  SendMouse(c_, wxEVT_LEFT_DOWN, centre, true);
  EXPECT_TRUE(c_->IsDragging());
  EXPECT_TRUE(c_->MoveTimer().IsRunning());
  SendMouse(c_, wxEVT_MOTION, centre + wxPoint(60, 20), true);
  EXPECT_EQ(c_->CurrentCursor(), NavCursor::DownRight);
  // Each tick: ln(1 + 2 x 60 / 320) x 75 / 4 across, twice ln(1 + 2 x 20 / 480) x 75 / 4 down.
  Ticks(3);
  // One tick turns ln(1.375) x 18.75, about 5.97 degrees, so three give about 17.9.
  EXPECT_NEAR(c_->GetPan(), 3 * std::log(1.375f) * 75.0 / 4.0, 0.05);
  EXPECT_GT(c_->GetTilt(), 0.3);
  // The running timer does the same by itself.
  const double pan = c_->GetPan();
  EXPECT_TRUE(PumpUntil([&] { return c_->GetPan() > pan + 1.0; }));
  // The offset counts from the press point, not from the previous motion. From the last position
  // this is a move up and left, yet the expected cursor is plain Left.
  SendMouse(c_, wxEVT_MOTION, centre + wxPoint(-40, 0), true);
  EXPECT_EQ(c_->CurrentCursor(), NavCursor::Left);
  SendMouse(c_, wxEVT_LEFT_UP, centre + wxPoint(-40, 0), false);
  EXPECT_FALSE(c_->IsDragging());
  EXPECT_FALSE(c_->MoveTimer().IsRunning());
  EXPECT_EQ(c_->CurrentCursor(), NavCursor::Rest);
  EXPECT_FALSE(c_->HasCapture());
}

TEST_F(ImmersiveTest, ArrowKeysHoldMovementsUntilReleased) {
  LoadSphere();
  Key(wxEVT_KEY_DOWN, WXK_LEFT);
  EXPECT_TRUE(c_->Held().panLeft);
  EXPECT_TRUE(c_->MoveTimer().IsRunning());
  // Each tick moves 0.005 x 75 x 1.5 = 0.5625 degrees, so three take pan from 0 to 358.3125.
  Ticks(3);
  // 0.005 x fov x aspect a tick, left of pan 0 wrapping below 360.
  EXPECT_NEAR(c_->GetPan(), 360.0 - 3 * 0.005 * 75.0 * 1.5, 1e-6);
  Key(wxEVT_KEY_UP, WXK_LEFT);
  EXPECT_FALSE(c_->MoveTimer().IsRunning());

  // Left and Right together: a full turn each tick, the view stays.
  c_->SetView(30.0, 0.0, 60.0);
  // Held by value, so it keeps the old matrix to compare with after the ticks.
  const Matrix4 before = c_->GetViewMatrix();
  Key(wxEVT_KEY_DOWN, WXK_LEFT);
  Key(wxEVT_KEY_DOWN, WXK_RIGHT);
  Ticks(3);
  EXPECT_NEAR(c_->GetPan(), 30.0, 1e-9);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(c_->GetViewMatrix()[i], before[i], 1e-4) << i;
  // Shift zooms in; Space drops everything held.
  Key(wxEVT_KEY_DOWN, WXK_SHIFT);
  Ticks(2);
  EXPECT_LT(c_->GetFov(), 60.0);
  Key(wxEVT_KEY_DOWN, WXK_SPACE);
  EXPECT_FALSE(c_->Held().Any());
  Key(wxEVT_KEY_UP, WXK_SPACE);
  EXPECT_FALSE(c_->MoveTimer().IsRunning());
}

TEST_F(ImmersiveTest, WheelStepsFivePercentAndCountsZeroDeltaAs120) {
  LoadSphere();
  for (int i = 0; i < 3; ++i) Wheel(-120, 0);
  EXPECT_NEAR(c_->GetFov(), 75.0 * 1.05 * 1.05 * 1.05, 1e-9);
  // Partial notches add up: 60 of 120 changes nothing yet, and the next 60 completes one notch.
  // Zooming in multiplies by 0.95, which does not quite undo a 1.05 step: the field goes from
  // about 86.82 to 82.48.
  Wheel(60, 120);
  EXPECT_NEAR(c_->GetFov(), 75.0 * 1.05 * 1.05 * 1.05, 1e-9) << "half a notch does nothing";
  Wheel(60, 120);
  EXPECT_NEAR(c_->GetFov(), 75.0 * 1.05 * 1.05 * 1.05 * 0.95, 1e-9);
}

TEST_F(ImmersiveTest, InputBeforeTheTexturesPassesOn) {
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetPosition(wxPoint(20, 20));
  down.SetEventObject(c_);
  // ProcessEvent returning false means the canvas skipped the event, leaving it to other handlers.
  EXPECT_FALSE(c_->GetEventHandler()->ProcessEvent(down));
  EXPECT_FALSE(c_->IsDragging());
  EXPECT_FALSE(c_->MoveTimer().IsRunning());
  Key(wxEVT_KEY_DOWN, WXK_LEFT);
  EXPECT_FALSE(c_->Held().panLeft);
  // With textures, the press is taken.
  LoadSphere();
  EXPECT_TRUE(c_->GetEventHandler()->ProcessEvent(down));
  // The accepted press began a drag, so the release ends it and stops the timer before the window
  // goes away.
  SendMouse(c_, wxEVT_LEFT_UP, wxPoint(20, 20));
}

TEST_F(ImmersiveTest, AHiddenViewStopsTurning) {
  LoadSphere();
  // Movement is set up by hand, without a key event, so the test depends only on what the tick
  // handler does.
  c_->Held().panRight = true;
  c_->MoveTimer().Start(c_->MoveInterval());
  Ticks(1);
  EXPECT_GT(c_->GetPan(), 0.0);
  c_->Hide();
  Ticks(1);
  EXPECT_FALSE(c_->Held().Any());
  // Read after the first hidden tick, which clears the held movements; the later ticks must then
  // leave pan alone.
  const double pan = c_->GetPan();
  Ticks(2);
  EXPECT_EQ(c_->GetPan(), pan);
  c_->MoveTimer().Stop();
}

TEST_F(ImmersiveTest, DragAtTheCylindersLeftEndKeepsOnlyTheTilt) {
  LoadCylinder();
  // Move the view so that its left edge shows pan -179, inside the range {-180, -60}.
  c_->SetView(c_->GetPan(), 0.0, 20.0);
  const double left = DisplayedPan(c_->ScreenToAngles(0, 0).lon);
  // Shifts the view by the distance its left edge is from -179. If the edge read -135, the shift
  // would be -44. That leaves one degree before the limit at -180.
  c_->SetView(WrapPan(c_->GetPan() + (-179.0 - left)), 0.0, 20.0);
  const double pan = c_->GetPan();
  const wxPoint centre(240, 160);
  SendMouse(c_, wxEVT_LEFT_DOWN, centre, true);
  // At a field of 20 degrees, 40 pixels left asks for ln(1.25) x 5, about 1.12 degrees a tick.
  // That is more than the one degree left, so even the first step must be refused and pan can be
  // compared exactly.
  SendMouse(c_, wxEVT_MOTION, centre + wxPoint(-40, 25), true);
  Ticks(3);
  EXPECT_EQ(c_->GetPan(), pan) << "the pan delta is dropped at the end";
  EXPECT_GT(c_->GetTilt(), 0.1) << "the tilt still applies";
  // Reversing moves at once.
  SendMouse(c_, wxEVT_MOTION, centre + wxPoint(40, 0), true);
  // No refused movement may pile up at the end, or these two ticks would be spent working it off.
  Ticks(2);
  EXPECT_NE(c_->GetPan(), pan);
  SendMouse(c_, wxEVT_LEFT_UP, centre, false);
  // Every corner is still on the image.
  for (int x : {0, 479}) {
    EXPECT_TRUE(c_->GetViewLimits().ContainsPan(DisplayedPan(c_->ScreenToAngles(x, 0).lon)));
  }
}

TEST_F(ImmersiveTest, ResizeKeepsTheFieldAboveItsMinimum) {
  LoadCylinder();
  // Sets a field below the cylinder's minimum of 1.0, so that the resize has something to correct.
  c_->SetView(c_->GetPan(), 0.0, 0.5);
  view_.frame->SetClientSize(wxSize(400, 320));
  // The new size reaches the canvas through window events, so the loop must be pumped before the
  // field and aspect are read.
  EXPECT_TRUE(PumpUntil([&] { return c_->GetClientWidth() == 400; }));
  EXPECT_EQ(c_->GetFov(), 1.0) << "the cylinder's fov minimum";
  EXPECT_DOUBLE_EQ(c_->GetAspect(), 400.0 / 320.0);
}

TEST(NavCursors, HotSpotAtTheCentre) {
  const wxImage image = NavCursorImage(NavCursor::UpLeft);
  EXPECT_EQ(image.GetWidth(), 32);
  // wxCursor takes its hot spot from these image options and falls back to the top left corner
  // without them; 16 is the middle of the 32-pixel image.
  EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), 16);
  EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y), 16);
  EXPECT_TRUE(image.HasAlpha());
  EXPECT_EQ(image.GetAlpha(0, 0), 0);
}

}  // namespace
