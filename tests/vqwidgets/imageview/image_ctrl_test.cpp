/*
 * Exercises an image view through its public calls, through mouse, wheel and key events sent to
 * it, and by rendering it into an image. Show loads a picture, the input helpers act on it, and
 * notifications are posted, so they reach the lists and the counter in the fixture only when the
 * event loop runs. Tests therefore wait with PumpUntil for an expected event, or call Settle
 * before claiming that none came. State of the control itself, such as zoom and offset, changes at
 * once and can be checked without waiting. The many fixed coordinates rest on a client area of 800
 * x 600.
 */
#include "vqwidgets/imageview/image_ctrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <algorithm>
#include <vector>

#include "support/gui.h"
#include "vqwidgets/imageview/brush_images.h"
#include "vqwidgets/imageview/popup_img_wnd.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PixelAt;
using VQ::Test::PumpUntil;
using VQ::Test::SendMouse;

wxImage Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  // The false skips clearing the new pixels, which is fine as the next line writes every one.
  wxImage image(w, h, false);
  image.SetRGB(wxRect(0, 0, w, h), r, g, b);
  return image;
}

// The colour is at (x, y) or a pixel above or below (lines of the platform's drawing may fall
// on either side of a coordinate).
bool NearColour(const wxImage& image, int x, int y, const wxColour& colour) {
  for (int dy = -1; dy <= 1; ++dy) {
    if (PixelAt(image, x, y + dy) == colour) return true;
  }
  return false;
}

// A frame whose whole client area is one vqImageCtrl; the frame records the control's posted
// notifications as they arrive.
class ImageCtrlTest : public VQ::Test::FrameTest {
 protected:
  ImageCtrlTest() : FrameTest(wxSize(800, 600), "Image view") {}
  void SetUp() override {
    FrameTest::SetUp();
    // The control covers the frame's client area, so client coordinates in the tests are also
    // positions in the view.
    ctrl_ = new W::vqImageCtrl(frame(), 4711, wxPoint(0, 0), frame()->GetClientSize());
    frame()->Bind(vqEVT_IMAGECTRL_ZOOM, [this](W::vqZoomEvent& e) {
      zooms_.push_back(e.GetZoom());
      EXPECT_EQ(e.GetEventObject(), ctrl_);
      EXPECT_EQ(e.GetId(), 4711);
    });
    frame()->Bind(vqEVT_IMAGECTRL_CIRCLE_CHANGED, [this](W::vqCircleChangeEvent& e) {
      circles_.push_back({e.GetCenterX(), e.GetCenterY(), e.GetRadius(), e.GetExtraLong()});
    });
    frame()->Bind(vqEVT_IMAGECTRL_CLIPRECT, [this](W::vqClipRectEvent& e) {
      clips_.push_back(wxRect(e.GetX(), e.GetY(), e.GetRectWidth(), e.GetRectHeight()));
    });
    frame()->Bind(vqEVT_IMAGECTRL_MASK_CHANGED, [this](W::vqICMaskChangedEvent&) { ++masks_; });
    VQ::Test::PumpPending();
    // Scroll bars would shrink the client area and shift the coordinates used below, so set-up
    // stops here if they appear.
    ASSERT_EQ(ctrl_->GetClientSize(), frame()->GetClientSize()) << "no scroll bars";
  }
  void Show(const wxImage& image) {
    W::vqImageAgentImp agent(image);
    // The agent is a local that dies when Show returns, so the control is told with true to keep a
    // copy of its own.
    ctrl_->SetImageAgent(&agent, true);
    VQ::Test::PumpPending();
    // Forgets zoom events caused by loading, after they have been pumped, so tests count their own
    // from zero.
    zooms_.clear();
  }
  wxImage Paint() {
    return VQ::Test::PaintToImage(ctrl_->GetClientSize(), [&](wxDC& dc) { ctrl_->Render(dc); });
  }
  // The path must not be empty. Its first point is the press, the rest are moves, and the release
  // repeats the last point; a single point is a plain click.
  void Drag(const std::vector<wxPoint>& path) {
    SendMouse(ctrl_, wxEVT_LEFT_DOWN, path.front(), true);
    for (std::size_t i = 1; i < path.size(); ++i) SendMouse(ctrl_, wxEVT_MOTION, path[i], true);
    SendMouse(ctrl_, wxEVT_LEFT_UP, path.back());
  }
  void Key(int code, bool ctrl) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetControlDown(ctrl);
    event.SetEventObject(ctrl_);
    // Sent straight to the control, so it does not need the real keyboard focus.
    ctrl_->GetEventHandler()->ProcessEvent(event);
  }
  // Lets queued events through for a moment (to show that none came).
  static void Settle() {
    // The condition is never true, so the loop runs until its time limit.
    PumpUntil([] { return false; }, 50);
  }

  struct CircleNote {
    double cx, cy, r;
    // 1 for a step during a drag, 0 for the final circle at its end.
    long kind;
  };
  W::vqImageCtrl* ctrl_ = nullptr;
  std::vector<double> zooms_;
  std::vector<CircleNote> circles_;
  std::vector<wxRect> clips_;
  int masks_ = 0;
};

TEST_F(ImageCtrlTest, StartsEmptyInFitModeWithTheOpenHand) {
  EXPECT_EQ(ctrl_->GetName(), "vqImageCtrl");
  EXPECT_TRUE(ctrl_->IsFitMode());
  // Without an image there is nothing to fit, and the zoom rests at 0.75.
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 0.75);
  EXPECT_FALSE(ctrl_->IsImageOk());
  EXPECT_EQ(ctrl_->GetEditMode(), 1);
  EXPECT_EQ(ctrl_->GetBrushSize(), 30);
  EXPECT_EQ(ctrl_->GetBackgroundStyle(), wxBG_STYLE_PAINT);
  // Without an image only the grey background is drawn, and nothing reacts.
  EXPECT_EQ(PixelAt(Paint(), 400, 300), wxColour(218, 218, 218));
  Key('+', true);
  ctrl_->ZoomIn();
  Settle();
  EXPECT_TRUE(zooms_.empty());
}

// 4000 x 2000 in 800 x 600: fit is 0.2 with no overview; ZoomIn goes to 0.25 and posts one
// notification, which arrives only once the event loop runs.
TEST_F(ImageCtrlTest, FitAndZoomInPostOneEvent) {
  Show(Solid(4000, 2000, 40, 90, 160));
  // The smaller of 800 / 4000 = 0.2 and 600 / 2000 = 0.3 makes the whole image fit.
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 0.2);
  EXPECT_FALSE(ctrl_->NeedsScrollbars());
  int percent = 0;
  // True stands for fit mode; after the zoom step below it returns false and fills in the
  // percentage.
  EXPECT_TRUE(ctrl_->GetZoomPercent(percent));
  ctrl_->ZoomIn();
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 0.25);
  EXPECT_TRUE(zooms_.empty()) << "posted, not sent";
  ASSERT_TRUE(PumpUntil([&] { return zooms_.size() == 1; }));
  EXPECT_DOUBLE_EQ(zooms_[0], 25);
  EXPECT_FALSE(ctrl_->GetZoomPercent(percent));
  EXPECT_EQ(percent, 25);
  ctrl_->ZoomToFit();
  ASSERT_TRUE(PumpUntil([&] { return zooms_.size() == 2; }));
  // Fit mode is reported as -1 rather than as a percentage.
  EXPECT_DOUBLE_EQ(zooms_[1], -1);
  // Nothing at the ends, within the tolerance, or when already fitted.
  ctrl_->ZoomToFit();
  ctrl_->SetZoom(8);
  ctrl_->ZoomIn();
  ctrl_->SetZoom(8.0000001);
  ctrl_->SetZoom(0.03);
  ctrl_->ZoomOut();
  Settle();
  // Two more than before: SetZoom(8) and SetZoom(0.03) post, while zooming past either end, the
  // 8.0000001 within the tolerance and the repeated fit post nothing.
  EXPECT_EQ(zooms_.size(), 4u);
}

TEST_F(ImageCtrlTest, WheelAndCtrlKeysZoom) {
  Show(Solid(4000, 2000, 40, 90, 160));
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 120;
  ctrl_->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 0.25);
  wheel.m_wheelRotation = -120;
  ctrl_->GetEventHandler()->ProcessEvent(wheel);
  // One step down from 0.25 is 0.12, not the earlier 0.2, because that was the fitted zoom and not
  // one of the steps.
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 0.12);
  Key('+', false);
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 0.12) << "without Ctrl nothing happens";
  Key(WXK_NUMPAD_ADD, true);
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 0.25);
  Key('-', true);
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 0.12);
  Key('0', true);
  EXPECT_TRUE(ctrl_->IsFitMode());
  // Two wheel turns, three Ctrl keys; the plus without Ctrl adds none.
  ASSERT_TRUE(PumpUntil([&] { return zooms_.size() == 5; }));
}

TEST_F(ImageCtrlTest, PaintsTheVisiblePartAndTheOverviewBox) {
  // Left half red, right half blue.
  wxImage image = Solid(4000, 2000, 200, 0, 0);
  image.SetRGB(wxRect(2000, 0, 2000, 2000), 0, 0, 200);
  Show(image);
  const wxImage fitted = Paint();
  EXPECT_EQ(PixelAt(fitted, 100, 300), wxColour(200, 0, 0));
  EXPECT_EQ(PixelAt(fitted, 700, 300), wxColour(0, 0, 200));
  // At zoom 0.2 the image is 800 x 400 and covers rows 100 to 499, so row 50 shows the background.
  EXPECT_EQ(PixelAt(fitted, 400, 50), wxColour(218, 218, 218)) << "above the centred image";
  EXPECT_EQ(PixelAt(fitted, 799, 150), wxColour(0, 0, 200)) << "no overview box when fitted";

  ctrl_->SetZoom(1);
  // Offsets count from the centred position, so 0, 0 puts image column 2000, the first blue one,
  // at client x = 400.
  ctrl_->SetViewOffset(0, 0);
  const wxImage zoomed = Paint();
  VQ::Test::SavePng(zoomed, "imagectrl-overview");
  // The view's middle is the image's middle column.
  EXPECT_EQ(PixelAt(zoomed, 399, 400), wxColour(200, 0, 0));
  EXPECT_EQ(PixelAt(zoomed, 400, 400), wxColour(0, 0, 200));
  // The box, its caption strip and the overview picture in the top-right corner.
  EXPECT_EQ(PixelAt(zoomed, 650, 100), wxColour(128, 128, 128)) << "box outline";
  EXPECT_EQ(PixelAt(zoomed, 700, 1), wxColour(0xF7, 0xF7, 0xF7)) << "caption strip";
  const W::PixelRect ov = ctrl_->source().overview_layout().ImageRect(800);
  EXPECT_EQ(PixelAt(zoomed, ov.x + 5, ov.y + ov.height / 2 + 10), wxColour(200, 0, 0));
  // The viewport rectangle: 800 / 4000 of the overview, in the middle.
  const W::PixelRect vp = ctrl_->model().ViewportOnClient();
  // The overview shows the 4000 columns in 146 pixels, so the visible 800 take 800 * 146 / 4000,
  // about 29.
  EXPECT_NEAR(vp.width, 800 * 146 / 4000, 1);
  EXPECT_TRUE(NearColour(zoomed, vp.x + vp.width / 2, vp.y, wxColour(255, 50, 50)));
}

TEST_F(ImageCtrlTest, OffsetsAreClampedAndAnOverviewPressCentres) {
  Show(Solid(1001, 500, 10, 10, 10));
  ctrl_->SetZoom(1);
  ctrl_->SetViewOffset(150, 0);
  // The image is 201 pixels wider than the view, so it can move 100 whole pixels to either side of
  // the centre; 150 is held there.
  EXPECT_DOUBLE_EQ(ctrl_->GetViewOffset().x, 100);
  const W::PixelRect ov = ctrl_->source().overview_layout().ImageRect(800);
  const wxPoint centre(ov.x + ov.width / 2, ov.y + ov.height / 2);
  SendMouse(ctrl_, wxEVT_LEFT_DOWN, centre, true);
  // One overview pixel stands for 1 / scale image pixels, so a click cannot aim more finely than
  // that.
  EXPECT_NEAR(ctrl_->GetViewOffset().x, 0, 1 / ctrl_->source().overview_layout().scale);
  EXPECT_TRUE(ctrl_->HasCapture());
  SendMouse(ctrl_, wxEVT_LEFT_UP, centre);
  // The capture keeps the drag alive outside the window and must end with the release, or the view
  // would go on swallowing the mouse.
  EXPECT_FALSE(ctrl_->HasCapture());
}

TEST_F(ImageCtrlTest, WholeLargeImageIsDrawnFromTheReducedCopy) {
  Show(Solid(5000, 2500, 0, 120, 0));
  const wxImage fitted = Paint();
  EXPECT_TRUE(ctrl_->source().has_reduced_copy());
  EXPECT_EQ(PixelAt(fitted, 400, 300), wxColour(0, 120, 0));
  // A small image is drawn from its own pixels.
  W::vqImageAgentImp small(Solid(500, 400, 1, 2, 3));
  ctrl_->SetImageAgent(&small, true);
  // Painted only for its effect: the flag is read after a paint, when a reduced copy would have
  // been made.
  Paint();
  EXPECT_FALSE(ctrl_->source().has_reduced_copy());
}

TEST_F(ImageCtrlTest, CircleIsDrawnInViewAndCircleModesWithHandlesOnlyWhenEdited) {
  Show(Solid(800, 600, 255, 255, 255));  // zoom 1, origin 0
  ctrl_->SetCircle(400, 300, 100);
  ctrl_->ShowCircle(true);
  const wxImage edited = Paint();
  VQ::Test::SavePng(edited, "imagectrl-circle");
  // The centre at 400 plus the radius of 100; at zoom 1 image and client coordinates are the same.
  EXPECT_EQ(PixelAt(edited, 500, 300), wxColour(255, 0, 0)) << "east handle";
  EXPECT_EQ(PixelAt(edited, 400, 300), wxColour(255, 255, 255));
  ctrl_->SetEditMode(0);
  // Two pixels off the circle's line, where the handle square would still reach but the line does
  // not.
  EXPECT_EQ(PixelAt(Paint(), 502, 302), wxColour(255, 255, 255)) << "no handles";
  ctrl_->SetEditMode(2);
  // The painted view must equal plain white in every pixel, which an empty difference box says.
  EXPECT_TRUE(VQ::Test::DifferenceBox(Paint(), Solid(800, 600, 255, 255, 255)).IsEmpty())
      << "mask mode draws no circle (and an empty mask draws nothing)";
}

TEST_F(ImageCtrlTest, CircleDragPostsStepsAndTheFinalCircle) {
  Show(Solid(800, 600, 255, 255, 255));
  ctrl_->SetCircle(400, 300, 100);
  ctrl_->ShowCircle(true);
  EXPECT_EQ(ctrl_->HitTest(wxPoint(500, 300)), 256);
  Drag({{500, 300}, {520, 300}, {540, 300}});
  EXPECT_TRUE(circles_.empty()) << "posted";
  // Two moves and one release make three events. The radius follows the mouse: 520 - 400 = 120,
  // then 540 - 400 = 140, which the release repeats.
  ASSERT_TRUE(PumpUntil([&] { return circles_.size() == 3; }));
  EXPECT_DOUBLE_EQ(circles_[0].r, 120);
  EXPECT_EQ(circles_[0].kind, 1);
  EXPECT_DOUBLE_EQ(circles_[2].r, 140);
  EXPECT_EQ(circles_[2].kind, 0);
  EXPECT_DOUBLE_EQ(ctrl_->GetCircle().radius, 140);
}

TEST_F(ImageCtrlTest, ClipRectangleEdgeDragKeepsItsLimits) {
  Show(Solid(800, 600, 255, 255, 255));
  ctrl_->SetEditMode(0);
  ctrl_->SetClipRect(100, 100, 300, 200);
  ctrl_->ShowClipRect(true);
  EXPECT_EQ(ctrl_->HitTest(wxPoint(398, 200)), 2);
  EXPECT_EQ(ctrl_->HitTest(wxPoint(102, 102)), 0) << "corners are no handles";
  // The 44-pixel move inward leaves the width at 300, and the next move is measured from 354, so
  // its 6 pixels outward give 306. One event is posted for the whole drag.
  Drag({{398, 200}, {354, 200}, {360, 200}});
  ASSERT_TRUE(PumpUntil([&] { return clips_.size() == 1; }));
  EXPECT_EQ(clips_[0], wxRect(100, 100, 306, 200));
  EXPECT_DOUBLE_EQ(ctrl_->GetClipRect().width, 306);
  EXPECT_TRUE(NearColour(Paint(), 200, 100, wxColour(255, 0, 0)));
}

// A stroke changes mask pixels only inside its bounding rectangle grown by the brush size, and
// posts one notification; the caller's agent keeps its own mask.
TEST_F(ImageCtrlTest, BrushStrokeWritesTheMaskInsideItsRectangle) {
  W::vqImageAgentImp agent(Solid(800, 600, 250, 250, 250));
  ctrl_->SetImageAgent(&agent, true);
  ctrl_->SetEditMode(2);
  ctrl_->SetBrush(10, 2);
  EXPECT_EQ(ctrl_->HitTest(wxPoint(300, 300)), 4096);
  SendMouse(ctrl_, wxEVT_LEFT_DOWN, wxPoint(100, 100), true);
  SendMouse(ctrl_, wxEVT_MOTION, wxPoint(150, 100), true);
  SendMouse(ctrl_, wxEVT_MOTION, wxPoint(150, 160), true);
  EXPECT_TRUE(ctrl_->HasMaskOverlay());
  // Both ends count: columns 100 to 150 are 51 and rows 100 to 160 are 61. The box holds the mouse
  // points, not the width of the pen.
  EXPECT_EQ(ctrl_->GetDirtyRect(), wxRect(100, 100, 51, 61));
  EXPECT_NE(PixelAt(Paint(), 125, 100), wxColour(250, 250, 250)) << "the stroke shows at once";
  SendMouse(ctrl_, wxEVT_LEFT_UP, wxPoint(150, 160));
  // The overlay exists only during the stroke; on release its content goes into the agent's mask.
  EXPECT_FALSE(ctrl_->HasMaskOverlay());
  ASSERT_TRUE(PumpUntil([&] { return masks_ == 1; }));
  const wxImage mask = ctrl_->GetImageAgent()->GetMask();
  // Grown by the full brush size on each side, columns and rows start at 90. This is the outer
  // limit for the stroke, whose pen reaches about half that far.
  const wxRect allowed = wxRect(100, 100, 51, 61).Inflate(10);
  int painted = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (mask.GetAlpha(x, y) == 0) continue;
      ++painted;
      ASSERT_TRUE(allowed.Contains(x, y)) << x << "," << y;
      ASSERT_EQ(PixelAt(mask, x, y), wxColour(0, 0, 255));
      ASSERT_EQ(mask.GetAlpha(x, y), 126);
    }
  }
  // A lower bound from the horizontal part alone: 50 pixels long and 10 wide.
  EXPECT_GT(painted, 50 * 10);
  EXPECT_EQ(mask.GetAlpha(125, 100), 126);
  EXPECT_EQ(mask.GetAlpha(125, 110), 0) << "outside the 10-pixel pen";
  EXPECT_FALSE(agent.HasMask()) << "the caller's agent is not painted";
  // The committed mask is drawn over the image in mask mode, not in circle mode.
  EXPECT_NE(PixelAt(Paint(), 150, 130), wxColour(250, 250, 250));
  ctrl_->SetEditMode(1);
  EXPECT_EQ(PixelAt(Paint(), 150, 130), wxColour(250, 250, 250));
}

// A mask changed through the agent behind the view's back shows once the view lets go of
// what it drew from the old one.
TEST_F(ImageCtrlTest, ReleasingTheMaskCopyRedrawsAChangedMask) {
  Show(Solid(800, 600, 250, 250, 250));
  ctrl_->SetEditMode(2);
  ctrl_->SetBrush(20, 1);
  Drag({{100, 100}, {200, 100}});
  ASSERT_TRUE(PumpUntil([&] { return masks_ == 1; }));
  const wxColour plain(250, 250, 250);
  ASSERT_NE(PixelAt(Paint(), 150, 100), plain);
  wxImage clear(800, 600, true);
  clear.InitAlpha();
  // InitAlpha starts out opaque, so the alpha bytes, one per pixel, are set to 0 to make a mask
  // that shows nothing.
  std::fill(clear.GetAlpha(), clear.GetAlpha() + 800 * 600, 0);
  ctrl_->GetImageAgent()->PasteMask(clear, wxRect(0, 0, 800, 600));
  // The view paints from its own copy and does not notice the paste, so callers who change the
  // mask directly have to call ReleaseMaskCopy.
  EXPECT_NE(PixelAt(Paint(), 150, 100), plain) << "the drawn copy is kept while unchanged";
  ctrl_->ReleaseMaskCopy();
  EXPECT_EQ(PixelAt(Paint(), 150, 100), plain);
}

TEST_F(ImageCtrlTest, BrushClickWithoutMotionPaintsNothing) {
  Show(Solid(800, 600, 250, 250, 250));
  ctrl_->SetEditMode(2);
  // These moves stay within two pixels of the press in each direction, which still counts as a
  // click.
  Drag({{100, 100}, {102, 98}, {101, 102}});
  Settle();
  EXPECT_EQ(masks_, 0);
  EXPECT_FALSE(ctrl_->HasMaskOverlay());
}

TEST_F(ImageCtrlTest, EraserStampRemovesMask) {
  Show(Solid(800, 600, 250, 250, 250));
  ctrl_->SetEditMode(2);
  ctrl_->SetBrush(20, 1);
  Drag({{100, 100}, {200, 100}});
  ASSERT_TRUE(PumpUntil([&] { return masks_ == 1; }));
  ASSERT_EQ(ctrl_->GetImageAgent()->GetMask().GetAlpha(150, 100), 126);
  // Type 3 erases: the cursor is red so that the user sees it, while the stamp has alpha 0 and
  // writes transparency into the mask.
  ctrl_->SetBrush(20, 3);
  EXPECT_EQ(PixelAt(ctrl_->GetBrushCursorImage(), 10, 10), wxColour(255, 0, 0));
  EXPECT_EQ(ctrl_->GetBrushStampImage().GetAlpha(10, 10), 0);
  Drag({{120, 100}, {180, 100}});
  ASSERT_TRUE(PumpUntil([&] { return masks_ == 2; }));
  const wxImage mask = ctrl_->GetImageAgent()->GetMask();
  EXPECT_EQ(mask.GetAlpha(150, 100), 0);
  // The erasing stroke starts at 120 and a 20-pixel brush reaches back to about 110, so the mask
  // at 105 survives.
  EXPECT_EQ(mask.GetAlpha(105, 100), 126);
}

TEST_F(ImageCtrlTest, ResetZoomClearsTheView) {
  Show(Solid(4000, 2000, 40, 90, 160));
  ctrl_->SetZoom(2);
  ctrl_->ShowCircle(true);
  ctrl_->ResetZoom();
  EXPECT_FALSE(ctrl_->IsImageOk());
  EXPECT_FALSE(ctrl_->IsCircleShown());
  EXPECT_TRUE(ctrl_->IsFitMode());
  EXPECT_DOUBLE_EQ(ctrl_->GetZoom(), 0.75);
  // The typed pointer selects the overload that takes a pointer, and null leaves the view empty.
  const wxImage* none = nullptr;
  ctrl_->SetImage(none);
  EXPECT_FALSE(ctrl_->IsImageOk());
  ctrl_->SetImage(Solid(10, 10, 1, 1, 1));
  EXPECT_TRUE(ctrl_->IsImageOk());
}

TEST_F(ImageCtrlTest, HandingBackItsOwnAgentKeepsTheImage) {
  Show(Solid(400, 300, 5, 6, 7));
  // The control gets the very agent it holds. Deleting the old one before taking the new one would
  // destroy the image.
  ctrl_->SetImageAgent(ctrl_->GetImageAgent(), false);
  ASSERT_TRUE(ctrl_->IsImageOk());
  EXPECT_EQ(ctrl_->GetImageAgent()->GetSize(), wxSize(400, 300));
  EXPECT_EQ(PixelAt(Paint(), 400, 300), wxColour(5, 6, 7));
}

TEST(BrushImages, CursorAndStampFollowTheType) {
  const wxImage cursor = W::MakeBrushCursorImage(30, 2, true);
  EXPECT_EQ(cursor.GetSize(), wxSize(30, 30));
  EXPECT_EQ(PixelAt(cursor, 15, 15), wxColour(0, 0, 255));
  EXPECT_EQ(cursor.GetAlpha(15, 15), 126);
  EXPECT_EQ(cursor.GetAlpha(0, 0), 0) << "corner";
  EXPECT_EQ(cursor.GetAlpha(15, 0), 0) << "outline";
  // Half of the 30-pixel size, so the brush paints around the mouse position.
  EXPECT_EQ(cursor.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), 15);
  const wxImage square = W::MakeBrushCursorImage(12, 1, false);
  EXPECT_EQ(PixelAt(square, 0, 0), wxColour(0, 0, 0));
  EXPECT_EQ(PixelAt(square, 1, 1), wxColour(255, 255, 255));
  EXPECT_EQ(square.GetAlpha(1, 1), 126);
  const wxImage stamp = W::MakeBrushStampImage(8, 5);
  // The type 5 stamp fills its square right into the corners, unlike the round cursor above.
  EXPECT_EQ(PixelAt(stamp, 0, 0), wxColour(255, 0, 0));
  EXPECT_EQ(stamp.GetAlpha(0, 0), 126);
  EXPECT_EQ(stamp.GetAlpha(7, 7), 126);
}

class PopupImgWndTest : public VQ::Test::FrameTest {
 protected:
  PopupImgWndTest() : FrameTest(wxSize(300, 200), "Hotspot") {}
};

TEST_F(PopupImgWndTest, SmallBitmapIsCentredLargeOneScrolls) {
  auto* wnd = new W::PopupImgWnd(frame(), wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
  VQ::Test::PumpPending();
  wnd->SetBitmap(wxBitmap(Solid(100, 50, 0, 200, 0)));
  // Centred in 300 x 200: (300 - 100) / 2 = 100 and (200 - 50) / 2 = 75.
  EXPECT_EQ(wnd->GetBitmapPosition(), wxPoint(100, 75));
  const wxImage painted =
      VQ::Test::PaintToImage(wnd->GetClientSize(), [&](wxDC& dc) { wnd->Render(dc); });
  EXPECT_EQ(PixelAt(painted, 150, 100), wxColour(0, 200, 0));
  EXPECT_EQ(PixelAt(painted, 10, 10), wxColour(218, 218, 218));
  wnd->SetBitmap(wxBitmap(Solid(600, 400, 0, 0, 200)));
  // Larger than the window in both directions, so it starts at the origin instead of a negative
  // position, and the virtual size grows to the bitmap so that all of it can be scrolled into
  // view.
  EXPECT_EQ(wnd->GetBitmapPosition(), wxPoint(0, 0));
  EXPECT_EQ(wnd->GetVirtualSize(), wxSize(600, 400));
  wnd->SetBitmap(wxBitmap());
  EXPECT_FALSE(wnd->GetBitmap().IsOk());
}

}  // namespace
