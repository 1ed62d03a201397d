// The tripod-marking view in a real window: its static table, drawing and clearing with the
// mouse and Delete, the Ctrl keys (read from the keyboard), the wheel, and what it paints.
#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>
#include <vector>

#include "support/gui.h"
#include "tripod_fixtures.h"
#include "velquin/tripod/photo_oper_ctrl.h"
#include "velquin/tripod/tripod_ids.h"

namespace {

using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;
using VQ::Test::SendMouse;

// Access to the view's static table.
class ViewProbe : public PhotoOperCtrl {
 public:
  // The table is a protected static member, so a derived class is needed to reach it. ViewProbe
  // declares no table of its own, and the name therefore means the one of PhotoOperCtrl.
  static const wxEventTable& Table() { return sm_eventTable; }
};

// The view's two notifications as they reach its parent, for one test.
class Heard {
 public:
  // The parent must outlive this object, and the destructor has to unbind with the same arguments;
  // otherwise the parent would later call into a dead listener. Tests keep it as a local, which
  // ends before the frame is torn down.
  explicit Heard(wxWindow* parent) : parent_(parent) {
    parent_->Bind(vqEVT_ZOOM_POLYGON, &Heard::OnZoom, this);
    parent_->Bind(vqEVT_DIABLE_BUTTON, &Heard::OnMarking, this);
  }
  ~Heard() {
    parent_->Unbind(vqEVT_ZOOM_POLYGON, &Heard::OnZoom, this);
    parent_->Unbind(vqEVT_DIABLE_BUTTON, &Heard::OnMarking, this);
  }
  std::vector<double> zooms;
  // One entry per notification in order of arrival, so a repeated or missing report shows up in a
  // comparison.
  std::vector<bool> markings;

 private:
  void OnZoom(vqZoomPolygonEvent& e) {
    EXPECT_EQ(e.GetId(), velquin::TripodIds::kView);
    EXPECT_NE(dynamic_cast<PhotoOperCtrl*>(e.GetEventObject()), nullptr);
    zooms.push_back(e.GetZoom());
  }
  void OnMarking(vqDiableButtonEvent& e) { markings.push_back(e.GetFlag()); }
  wxWindow* parent_;
};

class MarkingView : public VQ::Test::FrameTest {
 protected:
  MarkingView() : FrameTest(wxSize(880, 450)) {}
  void SetUp() override {
    FrameTest::SetUp();
    view_ = new PhotoOperCtrl(frame(), VQ::Test::SolidBitmap(1000, 1000, wxColour(90, 120, 60)));
    frame()->Layout();
    frame()->SendSizeEvent();
    // Later tests take their points from the client's centre and size, so the layout has to reach
    // the view before they start.
    PumpUntil([&] { return view_->GetClientSize().x > 800; });
    PumpPending();
  }
  // Returns whether the view consumed the key: ProcessEvent gives false when the handler skips the
  // event. The event carries no Ctrl flag, so for Ctrl combinations the key must really be held,
  // as WithCtrl does.
  bool SendKey(int code) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetEventObject(view_);
    return view_->GetEventHandler()->ProcessEvent(key);
  }
  void WithCtrl(const std::function<void()>& step) {
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_CONTROL);
    // The simulated press reaches the keyboard state only after a while, so the step waits until
    // the view would see Ctrl as well. The release is awaited in the same way, to keep Ctrl out of
    // whatever follows.
    ASSERT_TRUE(PumpUntil([] { return wxGetKeyState(WXK_CONTROL); }, 3000));
    step();
    sim.KeyUp(WXK_CONTROL);
    PumpUntil([] { return !wxGetKeyState(WXK_CONTROL); }, 3000);
  }
  PhotoOperCtrl* view_ = nullptr;
};

TEST(MarkingViewTable, NineEntriesForAnyIdInTheirOrder) {
  const std::vector<VQ::Test::TableEntry> entries = VQ::Test::EntriesOf(ViewProbe::Table());
  const wxEventType expected[] = {wxEVT_KEY_DOWN,  wxEVT_MOTION,     wxEVT_MOUSEWHEEL,
                                  wxEVT_LEFT_DOWN, wxEVT_LEFT_UP,    wxEVT_LEFT_DCLICK,
                                  wxEVT_PAINT,     wxEVT_SIZE,       wxEVT_ERASE_BACKGROUND};
  // Fatal on purpose: the loop below indexes nine entries and would run past the end of a shorter
  // table.
  ASSERT_EQ(entries.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(entries[i].type, expected[i]) << i;
    EXPECT_EQ(entries[i].id, wxID_ANY) << i;
  }
}

TEST_F(MarkingView, IsTheDialogsViewWindow) {
  EXPECT_EQ(view_->GetId(), velquin::TripodIds::kView);
  EXPECT_EQ(view_->GetName(), "panel");
  EXPECT_TRUE(view_->HasFlag(wxBORDER_STATIC));
  EXPECT_EQ(view_->GetBackgroundStyle(), wxBG_STYLE_PAINT);
  EXPECT_DOUBLE_EQ(view_->GetScale(), 1.0);
  EXPECT_EQ(view_->GetVirtualSize(), view_->GetClientSize()) << "no scrolling";
}

TEST_F(MarkingView, DoubleClickAndEraseAreConsumedAndChangeNothing) {
  Heard heard(frame());
  wxMouseEvent dclick(wxEVT_LEFT_DCLICK);
  dclick.SetPosition(VQ::Test::ClientCentre(view_));
  // A true result means the handler did not skip the event, so nothing further up gets to see it.
  EXPECT_TRUE(view_->GetEventHandler()->ProcessEvent(dclick));
  wxEraseEvent erase(view_->GetId());
  EXPECT_TRUE(view_->GetEventHandler()->ProcessEvent(erase));
  PumpPending();
  EXPECT_FALSE(view_->IsMarked());
  EXPECT_TRUE(view_->Outline().Vertices().empty());
  EXPECT_TRUE(heard.markings.empty());
}

TEST_F(MarkingView, APressAndAReleaseCloseAnOutlineAndReportTheMarking) {
  Heard heard(frame());
  const wxPoint p = VQ::Test::ClientCentre(view_);
  SendMouse(view_, wxEVT_LEFT_DOWN, p, true);
  EXPECT_TRUE(view_->HasCapture());
  SendMouse(view_, wxEVT_LEFT_UP, p, false);
  EXPECT_FALSE(view_->HasCapture());
  // The press sets the first vertex and the release the second, even at the same point, so a plain
  // click already counts as a closed outline. Mode() is 0 once an outline is closed and 1 again
  // after it has been cleared.
  EXPECT_EQ(view_->Outline().Vertices().size(), 2u);
  EXPECT_EQ(view_->Outline().Mode(), 0);
  EXPECT_TRUE(view_->GetCursor().IsSameAs(view_->MoveCursor())) << "released over the image";
  ASSERT_TRUE(PumpUntil([&] { return !heard.markings.empty(); }));
  EXPECT_EQ(heard.markings, std::vector<bool>{true});
  // The mask outline is in image pixels: the centre of the client is the image centre.
  const velquin::MarkPoint m = view_->Outline().MaskOutline().front();
  EXPECT_NEAR(m.x, 500, 1);
  EXPECT_NEAR(m.y, 500, 1);
}

TEST_F(MarkingView, TheDialogsClearReportsNothing) {
  Heard heard(frame());
  // The marking is reported as true while this outline is drawn; that is the one notification
  // expected below.
  VQ::Test::TraceOutline(view_, VQ::Test::Octagon(500, 500, 60));
  view_->ClearOutline();
  EXPECT_FALSE(view_->IsMarked());
  EXPECT_EQ(view_->Outline().Mode(), 1);
  EXPECT_TRUE(view_->Outline().MaskOutline().empty());
  // The press's notification arrives; nothing after it.
  ASSERT_TRUE(PumpUntil([&] { return !heard.markings.empty(); }));
  // Gives a false report from ClearOutline the chance to arrive, so that its absence means
  // something.
  PumpPending();
  EXPECT_EQ(heard.markings, std::vector<bool>{true});
}

TEST_F(MarkingView, DraggingAddsAVertexEveryTwentyUnits) {
  const wxPoint p = VQ::Test::ClientCentre(view_);
  SendMouse(view_, wxEVT_LEFT_DOWN, p, true);
  // The distance is measured per axis from the last vertex and not along the straight line: (19,
  // 19) is about 27 away, yet adds nothing. At (20, 5) x has reached 20 and a vertex is set. From
  // there (30, 24) is only (10, 19) away, while (30, 25) is (10, 20) and sets the third.
  SendMouse(view_, wxEVT_MOTION, p + wxPoint(19, 19), true);
  EXPECT_EQ(view_->Outline().Vertices().size(), 1u);
  SendMouse(view_, wxEVT_MOTION, p + wxPoint(20, 5), true);
  EXPECT_EQ(view_->Outline().Vertices().size(), 2u);
  SendMouse(view_, wxEVT_MOTION, p + wxPoint(30, 24), true);
  EXPECT_EQ(view_->Outline().Vertices().size(), 2u);
  SendMouse(view_, wxEVT_MOTION, p + wxPoint(30, 25), true);
  EXPECT_EQ(view_->Outline().Vertices().size(), 3u);
  // The release adds its own point as the fourth vertex and closes the outline.
  SendMouse(view_, wxEVT_LEFT_UP, p + wxPoint(0, 40), false);
  EXPECT_EQ(view_->Outline().Vertices().size(), 4u);
  EXPECT_TRUE(view_->Outline().OutlineClosed());
}

TEST_F(MarkingView, DeleteClearsTheOutlineAndReportsFalseAndKeysAreNotPassedOn) {
  Heard heard(frame());
  VQ::Test::TraceOutline(view_, VQ::Test::Octagon(500, 500, 60));
  ASSERT_TRUE(view_->IsMarked());
  EXPECT_TRUE(SendKey(WXK_DELETE));
  EXPECT_FALSE(view_->IsMarked());
  EXPECT_EQ(view_->Outline().Mode(), 1);
  EXPECT_TRUE(view_->Outline().Vertices().empty());
  // The first report comes from drawing and the second from Delete, unlike ClearOutline, which
  // clears without reporting.
  ASSERT_TRUE(PumpUntil([&] { return heard.markings.size() == 2; }));
  EXPECT_EQ(heard.markings, (std::vector<bool>{true, false}));
  // Another key without Ctrl: nothing happens, and it is consumed all the same.
  ASSERT_FALSE(wxGetKeyState(WXK_CONTROL));
  EXPECT_TRUE(SendKey('+'));
  EXPECT_TRUE(SendKey('A'));
  PumpPending();
  EXPECT_DOUBLE_EQ(view_->GetScale(), 1.0);
  EXPECT_TRUE(heard.zooms.empty());
}

TEST_F(MarkingView, CtrlKeysZoomAndFitAsTheKeyboardReportsCtrl) {
  Heard heard(frame());
  WithCtrl([&] {
    SendKey('0');
    const wxSize c = view_->GetClientSize();
    // The smaller ratio lets the whole picture fit. In a client wider than it is high the height
    // decides: 400 pixels would give 0.4, from which the next step up is 0.5 and the one down from
    // there 0.25.
    EXPECT_DOUBLE_EQ(view_->GetScale(), std::min(c.x / 1000.0, c.y / 1000.0));
    EXPECT_TRUE(view_->IsBestFit());
    SendKey('+');
    EXPECT_DOUBLE_EQ(view_->GetScale(), 0.5);
    SendKey(WXK_NUMPAD_SUBTRACT);
    EXPECT_DOUBLE_EQ(view_->GetScale(), 0.25);
    SendKey(WXK_NUMPAD_ADD);
    SendKey(WXK_NUMPAD0);
  });
  ASSERT_TRUE(PumpUntil([&] { return heard.zooms.size() == 5; }));
  // Zooms are reported in percent, with -1 standing for best fit. The number pad keys act like the
  // main ones: 0, +, numpad -, numpad + and numpad 0 give fit, 50, 25, 50 and fit.
  EXPECT_EQ(heard.zooms, (std::vector<double>{-1, 50, 25, 50, -1}));
}

TEST_F(MarkingView, TheWheelStepsAndReportsAlsoAtTheLimits) {
  Heard heard(frame());
  // With a delta of 120, a rotation of 120 is one notch. The event goes straight to the handler,
  // so the result doesn't depend on where the real pointer is.
  auto wheel = [&](int rotation) {
    wxMouseEvent e(wxEVT_MOUSEWHEEL);
    e.m_wheelRotation = rotation;
    e.m_wheelDelta = 120;
    e.SetPosition(VQ::Test::ClientCentre(view_));
    EXPECT_TRUE(view_->GetEventHandler()->ProcessEvent(e)) << "not passed on";
  };
  wheel(120);
  EXPECT_DOUBLE_EQ(view_->GetScale(), 1.5);
  // SetZoomPercent only brings the view to the limit and reports nothing itself; the four reports
  // awaited below come from the four wheel calls.
  view_->SetZoomPercent(800);
  // Already at 800 percent, so the scale stays at 8.0, but the notch is reported all the same.
  wheel(120);
  EXPECT_DOUBLE_EQ(view_->GetScale(), 8.0);
  view_->SetZoomPercent(3);
  wheel(-120);
  EXPECT_DOUBLE_EQ(view_->GetScale(), 0.03);
  wheel(0);
  EXPECT_DOUBLE_EQ(view_->GetScale(), 0.03) << "no rotation counts as down";
  ASSERT_TRUE(PumpUntil([&] { return heard.zooms.size() == 4; }));
  EXPECT_EQ(heard.zooms[0], 150);
  EXPECT_EQ(heard.zooms[1], 800);
  // The percentage is worked out from a scale of 0.03, which has no exact binary form, so a tiny
  // difference is allowed.
  EXPECT_NEAR(heard.zooms[2], 3, 1e-9);
}

TEST_F(MarkingView, ZoomingCarriesTheOutlineWithThePicture) {
  VQ::Test::TraceOutline(view_, VQ::Test::Octagon(500, 500, 60));
  // A copy taken before zooming, to be compared with the outline afterwards.
  const std::vector<velquin::MarkPoint> mask = view_->Outline().MaskOutline();
  view_->ZoomIn();
  view_->ZoomIn();
  // Each painted vertex still lies over the image pixel it was drawn on (a pixel per zoom).
  const velquin::MarkingZoom& z = view_->Zoom();
  const std::vector<velquin::MarkPoint> octagon = VQ::Test::Octagon(500, 500, 60);
  const std::vector<velquin::MarkPoint>& vertices = view_->Outline().Vertices();
  ASSERT_EQ(vertices.size(), octagon.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    // Taking away the zoom's origin gives image pixels directly, without dividing by the scale.
    // The 3 pixels leave room for rounding in drawing and in the two zoom steps.
    EXPECT_NEAR(vertices[i].x - z.Origin().x, octagon[i].x, 3) << i;
    EXPECT_NEAR(vertices[i].y - z.Origin().y, octagon[i].y, 3) << i;
  }
  ASSERT_EQ(view_->Outline().MaskOutline().size(), mask.size()) << "the mask outline stays";
  // The mask outline is kept in image pixels, so zooming must leave it exactly as it was, unlike
  // the painted vertices above.
  EXPECT_DOUBLE_EQ(view_->Outline().MaskOutline()[3].x, mask[3].x);
}

TEST_F(MarkingView, PaintsThePictureCentredOnGreyAndTheOutlineOverIt) {
  // At best fit the square picture is narrower than the wide client, which leaves the grey margin
  // that is sampled near the left edge.
  view_->BestFit();
  const wxImage plain = VQ::Test::SnapshotWindow(view_);
  ASSERT_TRUE(plain.IsOk());
  const wxSize c = view_->GetClientSize();
  EXPECT_EQ(VQ::Test::ColourText(VQ::Test::PixelAt(plain, c.x / 2, c.y / 2)),
            VQ::Test::ColourText(wxColour(90, 120, 60)));
  EXPECT_EQ(VQ::Test::ColourText(VQ::Test::PixelAt(plain, 3, c.y / 2)),
            VQ::Test::ColourText(wxColour(218, 218, 218)));
  // Large enough to cover the image centre but not the pixel at (40, 40), so one snapshot shows
  // both the filled inside and the untouched picture outside it.
  VQ::Test::TraceOutline(view_, VQ::Test::Octagon(500, 500, 300));
  const wxImage marked = VQ::Test::SnapshotWindow(view_);
  EXPECT_NE(VQ::Test::ColourText(VQ::Test::PixelAt(marked, c.x / 2, c.y / 2)),
            VQ::Test::ColourText(wxColour(90, 120, 60)))
      << "the outline is filled half-transparent grey";
  // Turns the image pixel into a client position at the current zoom, since the snapshot is
  // addressed in client pixels.
  const wxPoint outside = VQ::Test::ClientOverImage(view_, 40, 40);
  EXPECT_EQ(VQ::Test::ColourText(VQ::Test::PixelAt(marked, outside.x, outside.y)),
            VQ::Test::ColourText(wxColour(90, 120, 60)));
}

}  // namespace
