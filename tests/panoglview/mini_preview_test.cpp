// The small dialog preview: its shown angles and posted view event, the back-facing cube, the
// resize rule, and the difference between an interactive and a positioned preview.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cmath>
#include <string>
#include <vector>

#include "canvas_frame.h"
#include "panoglview/minipanointeractivecanvas.h"
#include "support/panoramas.h"

namespace {

using namespace VQ::PanoGLView;
using Mini = VQ::MiniPanoGLView::panoInteractiveCanvas;
using VQ::Test::PumpUntil;
using VQ::Test::SendMouse;

// Fixture with a preview in a shown frame whose client area is 500 x 320, an aspect of 1.5625 on
// which the expected numbers below rest. Interaction is left off; a test that needs it calls
// EnableInteraction.
class MiniPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = VQ::Test::ShowCanvas<Mini>(client_,
                                       [&](wxWindow* parent) { return new Mini(parent, 0, client_); });
    c_ = view_.canvas;
    // The handler is bound on the frame, so the texts are collected where an owner of the preview
    // would receive them, in order of arrival.
    view_.frame->Bind(vqEVT_MINIPANOCTRL_DRAG, [this](vqMiniPanoctrlDragEvent& e) {
      texts_.push_back(e.GetText());
    });
  }
  void Load(PanoGLType type, const wxImage& image, double hfov = 360.0) {
    // SetPanorama must leave the textures ready at once, as no event is pumped before the check.
    // ASSERT_TRUE returns from Load alone, so a failure skips ResetView but does not end the
    // calling test's body.
    c_->SetPanorama(image, type, hfov);
    ASSERT_TRUE(c_->TexturesReady());
    c_->ResetView();
  }
  // Lets queued events arrive and the timer tick for `ms`.
  void Pump(int ms) {
    PumpUntil([] { return false; }, ms);
  }

  wxSize client_{500, 320};
  VQ::Test::CanvasFrame<Mini> view_;
  Mini* c_ = nullptr;
  std::vector<wxString> texts_;
};

TEST_F(MiniPreviewTest, ReportsItsCentreAndHorizontalFieldByPostedEvent) {
  c_->EnableInteraction();
  Load(PanoGLType::Sphere, VQ::Test::SpherePanorama(512, 256));
  c_->SetView(0.0, 0.0, 75.0);
  c_->NotifyViewChanged();
  // 75 is the vertical field, the shown one is horizontal: 2 x atan(tan(37.5) x 500 / 320) =
  // 100.34 degrees.
  EXPECT_NEAR(c_->GetShownFov(), 100.34, 0.01);
  EXPECT_EQ(c_->FormatAngles(), "PAN:0, Tilt:0, Fov:100");
  EXPECT_TRUE(texts_.empty()) << "posted, not sent";
  ASSERT_TRUE(PumpUntil([&] { return !texts_.empty(); }));
  EXPECT_EQ(texts_.back(), "PAN:0, Tilt:0, Fov:100");

  c_->SetView(30.0, 10.0, 60.0);
  c_->NotifyViewChanged();
  ASSERT_TRUE(PumpUntil([&] { return texts_.size() == 2; }));
  // The shown tilt has the opposite sign of the one set, so 10 is reported as -10.
  EXPECT_EQ(texts_.back(), wxString::Format("PAN:30, Tilt:-10, Fov:%.0f", c_->GetShownFov()));
}

TEST_F(MiniPreviewTest, ACubeFacesItsBackFaceAtPanZero) {
  Load(PanoGLType::CubeStrip, VQ::Test::CubeStripPanorama(256));
  c_->SetView(5.0, 0.0, 75.0);
  c_->NotifyViewChanged();
  EXPECT_NEAR(c_->GetShownPan(), 5.0, 1e-9);
  const wxImage shot = VQ::Test::SnapshotWindow(c_);
  VQ::Test::SavePng(shot, "panoglview-small-cube-back");
  // (250, 160) is the middle of the 500 x 320 client, so its colour tells which cell of the test
  // image lies in the direction just set.
  const auto cell = VQ::Test::DecodeCell(wxColour(shot.GetRed(250, 160), shot.GetGreen(250, 160),
                                                  shot.GetBlue(250, 160)));
  ASSERT_TRUE(cell.has_value());
  // Angle 5 from the strip's left edge: the back face, where a sphere shows its seam.
  EXPECT_EQ(cell->a, 0);
  EXPECT_EQ(cell->e, 8);
}

TEST_F(MiniPreviewTest, WideningTheWindowNarrowsTheVerticalField) {
  Load(PanoGLType::Sphere, VQ::Test::SpherePanorama(512, 256));
  c_->SetView(0.0, 0.0, 75.0);
  view_.frame->SetClientSize(wxSize(640, 320));
  // The new size may reach the canvas through a later event, so the field is read after the width
  // has changed.
  ASSERT_TRUE(PumpUntil([&] { return c_->GetClientWidth() == 640; }));
  // The vertical field shrinks by the old aspect over the new one: 75 x 1.5625 / 2 = 58.59.
  EXPECT_NEAR(c_->GetFov(), 75.0 * (500.0 / 320.0) / 2.0, 1e-9);
  EXPECT_NEAR(c_->GetFov(), 58.6, 0.01);
  EXPECT_DOUBLE_EQ(c_->GetAspect(), 2.0);
}

TEST_F(MiniPreviewTest, WithoutInteractionInputPassesOnAndNothingIsPosted) {
  Load(PanoGLType::Sphere, VQ::Test::SpherePanorama(512, 256));
  c_->SetView(0.0, 0.0, 75.0);
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetPosition(wxPoint(100, 100));
  down.SetEventObject(c_);
  EXPECT_FALSE(c_->GetEventHandler()->ProcessEvent(down));
  EXPECT_FALSE(c_->IsDragging());
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_LEFT;
  c_->GetEventHandler()->ProcessEvent(key);
  EXPECT_FALSE(c_->Held().panLeft);
  EXPECT_FALSE(c_->MoveTimer().IsRunning());
  // Gives a stray tick or posted event time to arrive; without the wait an empty list would prove
  // nothing.
  Pump(100);
  EXPECT_TRUE(texts_.empty());

  // Its owner positions it: MoveView takes a target.
  c_->MoveView(30.0, 10.0, 60.0);
  EXPECT_NEAR(c_->GetPan(), 30.0, 1e-9);
  EXPECT_NEAR(c_->GetTilt(), 10.0, 1e-9);
  EXPECT_NEAR(c_->GetFov(), 60.0, 1e-9);
  // The tilt bound is strict: 89 passes, 90 does not. The field is judged by its width, and 120 x
  // 1.5625 = 187.5 degrees is too much.
  EXPECT_TRUE(c_->IsViewAllowed(0, 89, 60));
  EXPECT_FALSE(c_->IsViewAllowed(0, 90, 60));
  EXPECT_FALSE(c_->IsViewAllowed(0, 0, 120)) << "120 x 500 / 320 is wider than 180";
  Pump(50);
  EXPECT_TRUE(texts_.empty()) << "moving the view posts nothing by itself";

  // A running timer posts each tick even without interaction.
  c_->MoveTimer().Start(c_->MoveInterval());
  ASSERT_TRUE(PumpUntil([&] { return texts_.size() >= 2; }));
  c_->MoveTimer().Stop();
  EXPECT_NEAR(c_->GetPan(), 30.0, 1e-9) << "the ticks do not move it";
}

TEST_F(MiniPreviewTest, TargetsBeyondTheLimitsAreRefused) {
  Load(PanoGLType::Cylinder, VQ::Test::CylinderPanorama(1024, 256, 120.0), 120.0);
  EXPECT_TRUE(c_->LimitsEnabled());
  EXPECT_NEAR(c_->GetViewLimits().tilt.max, c_->GetCylinderVFov() / 2.0, 1e-12);
  // The view from panorama angles: pan from the image centre, tilt upwards.
  c_->SetViewFromPanorama(PanoGLType::Cylinder, 10.0, 2.0, 20.0);
  // A 120 degree image spans pan -180 to -60, so its centre lies at -120, and 10 degrees to the
  // right of that is -110.
  EXPECT_NEAR(c_->GetPan(), 10.0 - 120.0, 1e-9);
  EXPECT_NEAR(c_->GetTilt(), -2.0, 1e-9);
  ASSERT_TRUE(PumpUntil([&] { return !texts_.empty(); }));
  const double pan = c_->GetPan();
  // -110 - 80 = -190 wraps to 170, outside the range. The pan then stays where it was instead of
  // stopping at the edge.
  c_->MoveView(pan - 80.0, c_->GetTilt(), 20.0);  // far past the left end
  EXPECT_NEAR(WrapPan(c_->GetPan()), WrapPan(pan), 1e-9);
  c_->MoveView(WrapPan(pan) + 5.0, c_->GetTilt(), 20.0);
  // At -105 the view is about 31 degrees wide and shows roughly -120 to -90, inside the limits.
  // Both sides are wrapped so that a full turn between them does not count.
  EXPECT_NEAR(WrapPan(c_->GetPan()), WrapPan(pan + 5.0), 1e-9);
}

TEST_F(MiniPreviewTest, InteractiveDragTurnsAndReportsEachTick) {
  c_->EnableInteraction();
  Load(PanoGLType::Sphere, VQ::Test::SpherePanorama(512, 256));
  c_->SetView(0.0, 0.0, 75.0);
  const wxPoint centre(250, 160);
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetPosition(centre);
  down.SetEventObject(c_);
  down.m_leftDown = true;
  EXPECT_TRUE(c_->GetEventHandler()->ProcessEvent(down));
  EXPECT_EQ(c_->CurrentCursor(), NavCursor::Rest);
  SendMouse(c_, wxEVT_MOTION, centre + wxPoint(50, 0), true);
  EXPECT_EQ(c_->CurrentCursor(), NavCursor::Right);
  // The mouse rests off centre while the ticks go on turning the view, so no further motion events
  // are needed.
  ASSERT_TRUE(PumpUntil([&] { return texts_.size() >= 3; }));
  SendMouse(c_, wxEVT_LEFT_UP, centre + wxPoint(50, 0), false);
  EXPECT_FALSE(c_->MoveTimer().IsRunning());
  EXPECT_GT(c_->GetPan(), 0.5);
  EXPECT_EQ(texts_.back(), c_->FormatAngles());
  // Keys at the slower rate: 0.003 x fov x aspect a tick.
  VQ::Test::PumpPending();
  const double before = c_->GetPan();
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_RIGHT;
  c_->GetEventHandler()->ProcessEvent(key);
  const std::size_t posted = texts_.size();
  ASSERT_TRUE(PumpUntil([&] { return texts_.size() >= posted + 1; }));
  key.SetEventType(wxEVT_KEY_UP);
  c_->GetEventHandler()->ProcessEvent(key);
  const double step = 0.003 * c_->GetFov() * c_->GetAspect();
  const double moved = WrapPan(c_->GetPan() - before);
  // One step is 0.003 x 75 x 1.5625 = 0.3516 degrees. The number of ticks before the key goes up
  // is not fixed, so the test asks for a whole number of steps: three make 1.0547, remainder 0.
  EXPECT_NEAR(std::remainder(moved, step), 0.0, 1e-6) << moved << " in steps of " << step;
  EXPECT_GT(moved, 0.0);
}

}  // namespace
