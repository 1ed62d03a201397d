// One scenario per image-view tool in a real frame, driven through the input simulator (real
// pointer moves and button presses on the X display), each leaving a picture in the test output.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <vector>

#include "support/gui.h"
#include "vqwidgets/imageview/image_ctrl.h"
#include "vqwidgets/imageview/scrolled_image_ctrl.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;
using VQ::Test::WindowPtr;

// A grid over a colour ramp, so pictures show where things are.
wxImage Chart(int w, int h) {
  // The image is created uncleared because the loops below write every pixel.
  wxImage image(w, h, false);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool grid = x % 100 == 0 || y % 100 == 0;
      // For sizes of at least 100, red rises from 120 to 219 across the width and blue falls from
      // 200 to 101 down the height. The grid lines are a flat grey of 40, which the ramp never
      // reaches.
      image.SetRGB(x, y, grid ? 40 : 120 + (x * 100 / w), grid ? 40 : 150,
                   grid ? 40 : 200 - (y * 100 / h));
    }
  }
  return image;
}

// Presses at `from`, moves to `to` in steps, and releases, letting each step arrive.
void SimulateDrag(wxWindow* window, wxPoint from, wxPoint to, int steps = 8) {
  // Each step waits until the window itself has seen the move: the toolkit may hold a move back
  // and hand it on after the release, when it no longer drags.
  wxPoint seen(-1, -1);
  // Skip() passes the move on to the control's own handlers. Without it this recorder would
  // swallow the motion and nothing would be dragged.
  auto record = [&](wxMouseEvent& e) {
    seen = e.GetPosition();
    e.Skip();
  };
  window->Bind(wxEVT_MOTION, record);
  wxUIActionSimulator sim;
  sim.MouseMove(window->ClientToScreen(from));
  // The result is ignored, so a move that never arrives costs the waiting time and the drag goes
  // on; the caller's expectations then fail. The start value (-1, -1) keeps a point inside the
  // window from matching before any move is seen.
  PumpUntil([&] { return seen == from; }, 2000);
  PumpPending();
  sim.MouseDown();
  // The press is real input and takes effect later, so the button state is polled before the first
  // move. Moving earlier could reach the control as a plain hover.
  PumpUntil([&] { return wxGetMouseState().LeftIsDown(); }, 2000);
  PumpPending();
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps the integer steps even and makes the last one land exactly
    // on `to`: a distance of -40 in 8 steps gives -5, -10 and so on to -40.
    const wxPoint p = from + (to - from) * i / steps;
    sim.MouseMove(window->ClientToScreen(p));
    PumpUntil([&] { return seen == p; }, 2000);
    PumpPending();
  }
  sim.MouseUp();
  PumpUntil([&] { return !wxGetMouseState().LeftIsDown(); }, 2000);
  PumpPending();
  // The recorder refers to locals of this function, so it must be removed before returning. Unbind
  // needs the same `record` object that was bound.
  window->Unbind(wxEVT_MOTION, record);
}

// Holds the frame and a control that fills it. The frame is the control's parent and destroys it,
// so ctrl_ is a plain pointer that must not be deleted or used after frame_ is gone.
class ImageViewScenario : public ::testing::Test {
 protected:
  void Open(const wxString& title, const wxImage& image) {
    frame_.reset(VQ::Test::MakeTestFrame(title, wxSize(800, 600)));
    ctrl_ = new W::vqImageCtrl(frame_.get(), wxID_ANY, wxPoint(0, 0), wxSize(800, 600));
    ASSERT_TRUE(VQ::Test::ShowAndWait(frame_.get()));
    PumpPending();
    W::vqImageAgentImp agent(image);
    ctrl_->SetImageAgent(&agent, true);
    ctrl_->Refresh();
    PumpPending();
  }
  WindowPtr<wxFrame> frame_;
  W::vqImageCtrl* ctrl_ = nullptr;
};

TEST_F(ImageViewScenario, PanThroughTheOverview) {
  Open("Source images", Chart(4000, 2000));
  std::vector<double> zooms;
  frame_->Bind(vqEVT_IMAGECTRL_ZOOM, [&](W::vqZoomEvent& e) { zooms.push_back(e.GetZoom()); });
  ctrl_->SetZoom(1);
  // Waiting for the zoom event lets the new zoom settle before the viewport rectangle is read from
  // the model below.
  ASSERT_TRUE(PumpUntil([&] { return zooms.size() == 1; }));
  VQ::Test::SnapshotOnFailure snapshot(frame_.get(), "scenario-imagectrl-pan");
  const W::PixelRect vp = ctrl_->model().ViewportOnClient();
  const wxPoint from(vp.x + vp.width / 2, vp.y + vp.height / 2);
  // The press is in the middle of the viewport rectangle in the overview, not on the picture.
  // Moving that rectangle left shows an earlier part of the image, which appears as a growing x
  // offset.
  SimulateDrag(ctrl_, from, from + wxPoint(-40, 10));
  EXPECT_GT(ctrl_->GetViewOffset().x, 0) << "the view moved left with the viewport rectangle";
  EXPECT_LT(ctrl_->model().ViewportOnClient().x, vp.x);
  VQ::Test::SaveWindowPng(frame_.get(), "scenario-imagectrl-pan");
}

TEST_F(ImageViewScenario, ResizeTheFisheyeCircle) {
  Open("Crop circle", Chart(800, 600));
  ctrl_->SetCircle(400, 300, 200);
  ctrl_->ShowCircle(true);
  std::vector<long> kinds;
  std::vector<double> radii;
  frame_->Bind(vqEVT_IMAGECTRL_CIRCLE_CHANGED, [&](W::vqCircleChangeEvent& e) {
    kinds.push_back(e.GetExtraLong());
    radii.push_back(e.GetRadius());
  });
  VQ::Test::SnapshotOnFailure snapshot(frame_.get(), "scenario-imagectrl-circle");
  // With its centre at x = 400 and a radius of 200, the circle's rim passes through (600, 300).
  // Pulling it to x = 640 makes the radius 640 - 400 = 240.
  SimulateDrag(ctrl_, wxPoint(600, 300), wxPoint(640, 300));
  // A change event whose extra long is 0 is taken as the end of the drag. The count of at least 2
  // then shows that the change was also reported before that.
  ASSERT_TRUE(PumpUntil([&] { return !kinds.empty() && kinds.back() == 0; }));
  EXPECT_GE(kinds.size(), 2u);
  EXPECT_DOUBLE_EQ(radii.back(), 240);
  EXPECT_DOUBLE_EQ(ctrl_->GetCircle().radius, 240);
  VQ::Test::SaveWindowPng(frame_.get(), "scenario-imagectrl-circle");
}

TEST_F(ImageViewScenario, DragTheClipRectangleEdge) {
  Open("Clip", Chart(800, 600));
  ctrl_->SetEditMode(0);
  ctrl_->SetClipRect(100, 100, 400, 300);
  ctrl_->ShowClipRect(true);
  std::vector<wxRect> clips;
  frame_->Bind(vqEVT_IMAGECTRL_CLIPRECT, [&](W::vqClipRectEvent& e) {
    clips.push_back(wxRect(e.GetX(), e.GetY(), e.GetRectWidth(), e.GetRectHeight()));
  });
  VQ::Test::SnapshotOnFailure snapshot(frame_.get(), "scenario-imagectrl-clip");
  // The right edge is at 100 + 400 = 500, so the press is 2 pixels inside it and still grabs it.
  // The edge moves by the distance dragged, 80, giving 480; jumping to the pointer would give 478.
  SimulateDrag(ctrl_, wxPoint(498, 250), wxPoint(578, 250));
  ASSERT_TRUE(PumpUntil([&] { return !clips.empty() && clips.back().width == 480; }));
  EXPECT_DOUBLE_EQ(ctrl_->GetClipRect().width, 480);
  VQ::Test::SaveWindowPng(frame_.get(), "scenario-imagectrl-clip");
}

TEST_F(ImageViewScenario, PaintAMaskStroke) {
  Open("Crop mask", Chart(800, 600));
  ctrl_->SetEditMode(2);
  ctrl_->SetBrush(24, 1);
  int changes = 0;
  frame_->Bind(vqEVT_IMAGECTRL_MASK_CHANGED, [&](W::vqICMaskChangedEvent&) { ++changes; });
  VQ::Test::SnapshotOnFailure snapshot(frame_.get(), "scenario-imagectrl-mask");
  SimulateDrag(ctrl_, wxPoint(200, 200), wxPoint(500, 350), 12);
  // The stroke takes 12 moves but must be reported as a single change.
  ASSERT_TRUE(PumpUntil([&] { return changes == 1; }));
  const wxImage mask = ctrl_->GetImageAgent()->GetMask();
  // (350, 275) is the midpoint of the stroke from (200, 200) to (500, 350). The point checked next
  // lies 175 pixels above it, out of the brush's reach, and must stay unpainted.
  EXPECT_EQ(mask.GetAlpha(350, 275), 126);
  EXPECT_EQ(mask.GetAlpha(350, 100), 0);
  VQ::Test::SaveWindowPng(frame_.get(), "scenario-imagectrl-mask");
}

TEST(PointViewScenario, PlaceThenDragAPoint) {
  WindowPtr<wxFrame> frame(VQ::Test::MakeTestFrame("Match points", wxSize(600, 400)));
  auto* view = new W::ScrolledImageCtrl(frame.get(), wxID_ANY, wxPoint(0, 0));
  view->SetSize(600, 400);
  ASSERT_TRUE(VQ::Test::ShowAndWait(frame.get()));
  PumpPending();
  W::vqImageAgentImp agent(Chart(600, 400));
  view->SetImageAgent(&agent, true);
  std::vector<int> actions;
  frame->Bind(vqEVT_SCROLLEDIMAGE_POINT, [&](W::vqPointEvent& e) {
    actions.push_back(e.GetAction());
    if (e.GetAction() == W::vqPointEvent::kPlaced) {
      // The control only announces the placed point; the handler has to add it. Resetting the pick
      // state afterwards readies the view for the next press, which must select the point and not
      // place another.
      view->AddCurrentPoint();
      view->ResetPickState();
    }
  });
  VQ::Test::SnapshotOnFailure snapshot(frame.get(), "scenario-points");
  VQ::Test::SimulateClick(view, wxPoint(200, 150));
  ASSERT_TRUE(PumpUntil([&] { return !actions.empty(); }));
  ASSERT_EQ(view->GetPoints().size(), 1u);
  EXPECT_NEAR(view->GetPoints()[0].x, 200, 1);
  // The press is 6 pixels right of and below the point, on its label. That offset is kept while
  // dragging, so a move of (40, 20) takes the point from (200, 150) to about (240, 170).
  SimulateDrag(view, wxPoint(206, 156), wxPoint(246, 176));
  ASSERT_TRUE(PumpUntil([&] { return actions.size() >= 3; }));
  EXPECT_EQ(actions[1], W::vqPointEvent::kSelected);
  EXPECT_EQ(actions.back(), W::vqPointEvent::kMoved);
  EXPECT_NEAR(view->GetPoints()[0].x, 240, 1);
  EXPECT_NEAR(view->GetPoints()[0].y, 170, 1);
  VQ::Test::SaveWindowPng(frame.get(), "scenario-points");
}

}  // namespace
