// The drag mode of the flat preview under Xvfb: the drag view pushed in front of the container,
// its cursors and drag states, the live preview and its commit, the guide grid, the wheel that
// still zooms, and the two-way connection with the callback.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <memory>
#include <vector>

#include "rotation_fixtures.h"
#include "support/stdout_capture.h"
#include "velquin/ypr/drag_pano_rotate4vq.h"
#include "velquin/ypr/drag_pano_rotate_view.h"
#include "velquin/ypr/model/drag_geometry.h"
#include "ypr_gui_support.h"

namespace {

using namespace VQ::Test::Ypr;
using bn_panostitch::common_gui::DragPanoRotateView;
using bn_panostitch::common_gui::IdentityRotation;
using VQ::Test::SendMouse;

const wxColour kGrid(5, 179, 218);

class DragView : public ::testing::Test {
 protected:
  void SetUp() override {
    shown_ = MakeContainer(wxSize(400, 400));
    c_ = shown_.container;
    pixels_ = VQ::Test::SmoothPanorama(512, 256);
    c_->SetImage(RecordOver(pixels_, 512, 256));  // fitted at (0, 100, 400, 200)
    c_->SetView(1, drag_.get());
    view_ = c_->GetDragView();
    ASSERT_NE(view_, nullptr);
  }
  // Pointer steps go through the handler chain, as the window system's would.
  void Mouse(wxEventType type, const wxPoint& p, bool down = false) {
    VQ::Test::CaptureStdout([&] { SendMouse(c_, type, p, down); });
  }
  // Is the grid colour at (x, y) or beside it (lines on pixel edges)?
  static bool GridNear(const wxImage& frame, int x, int y) {
    return At(frame, x - 1, y) == kGrid || At(frame, x, y) == kGrid;
  }

  std::unique_ptr<vq::DragPanoRotate4VQ> drag_ =
      std::make_unique<vq::DragPanoRotate4VQ>(std::vector<GpuDeviceInfo>{});
  ShownContainer shown_;
  PanoContainer* c_ = nullptr;
  DragPanoRotateView* view_ = nullptr;
  std::vector<std::uint8_t> pixels_;
};

TEST_F(DragView, ConnectsBothWaysAndTakesTheShownImage) {
  EXPECT_EQ(view_->callback(), drag_.get());
  EXPECT_EQ(drag_->view(), view_);
  EXPECT_EQ(drag_->sourceWidth(), 512) << "the container handed over its image";
  EXPECT_EQ(c_->GetEventHandler(), static_cast<wxEvtHandler*>(view_));
  EXPECT_EQ(view_->dragState(), 2);
}

TEST_F(DragView, ADragTurnsThePreviewLiveAndCommitsOnRelease) {
  view_->Render();
  const wxImage before = ReadFrame(c_);
  Mouse(wxEVT_MOTION, wxPoint(100, 200));
  EXPECT_EQ(view_->cursorState(), 1);
  Mouse(wxEVT_LEFT_DOWN, wxPoint(100, 200), true);
  EXPECT_EQ(view_->dragState(), 0);
  EXPECT_EQ(view_->cursorState(), 2);
  EXPECT_EQ(view_->startPoint(), (bn_panostitch::common_gui::ViewPoint{128, 128}));
  Mouse(wxEVT_MOTION, wxPoint(180, 230), true);
  EXPECT_EQ(view_->dragState(), 1);
  EXPECT_TRUE(drag_->rotated());
  EXPECT_EQ(drag_->baseMatrix(), IdentityRotation()) << "not committed while dragging";
  const wxImage during = ReadFrame(c_);
  VQ::Test::SavePng(during, "ypr-drag-step");
  EXPECT_FALSE(VQ::Test::DifferenceBox(before, during).IsEmpty()) << "the preview turned";
  Mouse(wxEVT_LEFT_UP, wxPoint(180, 230));
  EXPECT_EQ(view_->dragState(), 2);
  EXPECT_EQ(view_->cursorState(), 1);
  EXPECT_EQ(drag_->baseMatrix(), drag_->currentMatrix());
  EXPECT_NE(drag_->baseMatrix(), IdentityRotation());
}

TEST_F(DragView, APressWithoutMotionCommitsNothing) {
  Mouse(wxEVT_LEFT_DOWN, wxPoint(150, 180), true);
  Mouse(wxEVT_LEFT_UP, wxPoint(150, 180));
  EXPECT_FALSE(drag_->rotated());
  EXPECT_EQ(drag_->baseMatrix(), IdentityRotation());
  // Outside the image a press starts nothing.
  Mouse(wxEVT_LEFT_DOWN, wxPoint(150, 50), true);
  EXPECT_EQ(view_->dragState(), 2);
  Mouse(wxEVT_MOTION, wxPoint(150, 60), true);
  EXPECT_FALSE(drag_->rotated());
  Mouse(wxEVT_LEFT_UP, wxPoint(150, 60));
  EXPECT_EQ(view_->cursorState(), 0);
}

TEST_F(DragView, ALostCaptureEndsTheDrag) {
  Mouse(wxEVT_LEFT_DOWN, wxPoint(100, 200), true);
  Mouse(wxEVT_MOTION, wxPoint(140, 210), true);
  // Another window takes the pointer: the capture is gone and the window is told.
  if (c_->HasCapture()) c_->ReleaseMouse();
  wxMouseCaptureLostEvent lost(c_->GetId());
  c_->GetEventHandler()->ProcessEvent(lost);
  EXPECT_EQ(view_->dragState(), 2);
  EXPECT_EQ(view_->cursorState(), 0);
  EXPECT_EQ(drag_->baseMatrix(), drag_->currentMatrix());
  EXPECT_NE(drag_->baseMatrix(), IdentityRotation());
}

TEST_F(DragView, TheGridStaysOnTheBestFitWhileTheWheelZooms) {
  view_->Render();
  wxImage frame = ReadFrame(c_);
  VQ::Test::SavePng(frame, "ypr-drag-grid");
  // Vertical lines every 50 pixels over (0, 100, 400, 200), horizontal ones every 50 rows.
  for (int x : {50, 100, 200, 350}) EXPECT_TRUE(GridNear(frame, x, 120)) << "column " << x;
  EXPECT_FALSE(GridNear(frame, 75, 120));
  for (int y : {150, 200, 250}) {
    EXPECT_TRUE(At(frame, 20, y - 1) == kGrid || At(frame, 20, y) == kGrid) << "row " << y;
  }
  SendWheel(c_, wxPoint(200, 200), 120);  // the view leaves the wheel to the container
  EXPECT_GT(c_->GetScale(), 0.8);
  view_->Render();
  frame = ReadFrame(c_);
  for (int x : {50, 100, 200, 350}) EXPECT_TRUE(GridNear(frame, x, 120)) << "column " << x;
  EXPECT_NE(At(frame, 200, 50), wxColour(218, 218, 218)) << "the zoomed image fills the canvas";
}

TEST_F(DragView, DeletingTheCallbackDisconnectsIt) {
  drag_.reset();
  EXPECT_EQ(view_->callback(), nullptr);
  Mouse(wxEVT_LEFT_DOWN, wxPoint(100, 200), true);
  Mouse(wxEVT_MOTION, wxPoint(150, 220), true);  // cursors only, nothing to rotate
  Mouse(wxEVT_LEFT_UP, wxPoint(150, 220));
  EXPECT_EQ(view_->dragState(), 2);
  c_->SetView(0, nullptr);
  EXPECT_EQ(c_->GetEventHandler(), static_cast<wxEvtHandler*>(c_));
}

TEST_F(DragView, LeavingTheModeHandsTheMouseBackToTheContainer) {
  c_->SetView(0, nullptr);
  EXPECT_EQ(view_->callback(), nullptr);
  EXPECT_EQ(drag_->view(), nullptr);
  SendMouse(c_, wxEVT_MOTION, wxPoint(200, 200));
  SendMouse(c_, wxEVT_LEFT_DOWN, wxPoint(200, 200), true);
  EXPECT_EQ(c_->GetDragState(), 1) << "the container pans again";
  SendMouse(c_, wxEVT_LEFT_UP, wxPoint(200, 200));
  c_->SetView(1, drag_.get());
  EXPECT_EQ(c_->GetDragView(), view_) << "made once";
}

}  // namespace
