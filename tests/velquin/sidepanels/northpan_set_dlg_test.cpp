// The north direction dialog in a real window: its refusal of a pan out of range, the
// cylinder's opening field, OK and Cancel, the navigation strip (reset, zoom release) and a
// cylinder view that turns and still returns the angle it opened with.
#include "velquin/sidepanels/northpan_set_dlg.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <cmath>

#include "panoglview/minipanointeractivecanvas.h"
#include "support/panel_fixture.h"
#include "support/panoramas.h"
#include "vqwidgets/controls/play_ctrl.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PumpUntil;

class NorthDialog : public VQ::Test::PanelTest {
 protected:
  // A press or release of one of the strip's buttons, as the strip reports it.
  static void Press(NorthpanSetDlg& d, int button, int action = W::kPlayButtonDown) {
    // The event goes to the strip's own handler under the strip's id, the way a real one starts.
    // With the default action only a press is sent, so the button counts as held until a release,
    // Stop or Reset follows.
    W::vqPlayCtrlCustomButtonEvent event(vqEVT_PLAYCTRL_BUTTON, NorthpanSetDlg::kPlayCtrlId,
                                         W::MakePlayReport(button, action));
    event.SetEventObject(d.GetPlayCtrl());
    d.GetPlayCtrl()->GetEventHandler()->ProcessEvent(event);
  }
  // Shows the dialog, runs `steps` in its modal loop; the modal result.
  static int Run(NorthpanSetDlg& dialog, std::function<void(NorthpanSetDlg&)> steps) {
    // Must exist before ShowModal, which blocks until the dialog closes. The steps have to end by
    // closing it, or the call would not return.
    VQ::Test::WhenModal<NorthpanSetDlg> when(std::move(steps));
    const int result = dialog.ShowModal();
    EXPECT_TRUE(when.done());
    return result;
  }
  static void ClickOK(NorthpanSetDlg& d) { VQ::Test::Click(d.FindWindow(wxID_OK)); }
  static bool ViewTextShows(NorthpanSetDlg& d) {
    return d.GetViewText()->GetValue().StartsWith("PAN:");
  }
};

TEST_F(NorthDialog, APanBeyondHalfTheFieldIsRefusedWithoutAWindow) {
  // A field of 120 degrees allows pans from -60 to 60, so 61 is just outside.
  const wxImage cylinder = VQ::Test::CylinderPanorama(1200, 300, 120.0);
  {
    NorthpanSetDlg dialog;
    EXPECT_FALSE(dialog.Create(frame(), cylinder, 2, 120.0, 61.0, "Compass Settings"));
    EXPECT_EQ(dialog.GetHandle(), nullptr);
    ASSERT_EQ(prompts().Of("message").size(), 1u);
    EXPECT_EQ(prompts().Of("message")[0].text, "pan value error");
  }
  // Both limits are themselves accepted.
  for (const double pan : {-60.0, 0.0, 60.0}) {
    NorthpanSetDlg dialog;
    EXPECT_TRUE(dialog.Create(frame(), cylinder, 2, 120.0, pan, "Compass Settings")) << pan;
  }
  // Still the one message from the refusal above; the accepted pans added none.
  EXPECT_EQ(prompts().Of("message").size(), 1u);
}

TEST_F(NorthDialog, ACylinderOpensWithItsWholeVerticalField) {
  NorthpanSetDlg dialog;
  ASSERT_TRUE(dialog.Create(frame(), VQ::Test::CylinderPanorama(4000, 1000, 180.0), 2, 180.0, 0.0,
                            "Compass Settings"));
  // 4000 pixels over 180 degrees make a full circle of 8000, a radius of about 1273. Half the
  // height, 500, is then seen at atan(500 / 1273), about 21.44 degrees, and twice that is 42.88.
  EXPECT_NEAR(dialog.GetFov(), 42.88, 0.01);
  NorthpanSetDlg sphere;
  ASSERT_TRUE(sphere.Create(frame(), VQ::Test::SpherePanorama(512, 256), 0, 360.0, 0.0, "C"));
  EXPECT_DOUBLE_EQ(sphere.GetFov(), 75.0);
}

TEST_F(NorthDialog, OKUntouchedReturnsTheOpeningAngleAndShowsTheView) {
  NorthpanSetDlg dialog;
  ASSERT_TRUE(dialog.Create(frame(), VQ::Test::SpherePanorama(512, 256), 0, 360.0, 30.0,
                            "Compass Settings"));
  wxString text;
  const int result = Run(dialog, [&](NorthpanSetDlg& d) {
    // The text is filled in while the dialog's events run, so it is waited for before being read.
    EXPECT_TRUE(PumpUntil([&] { return ViewTextShows(d); }));
    text = d.GetViewText()->GetValue();
    ClickOK(d);
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_NEAR(dialog.GetPan(), 30.0, 1e-6);
  EXPECT_TRUE(text.StartsWith("PAN:30, Tilt:0, Fov:")) << text;
}

TEST_F(NorthDialog, ResetReturnsToTheOpeningViewAndCancelKeepsTheAngle) {
  NorthpanSetDlg dialog;
  ASSERT_TRUE(dialog.Create(frame(), VQ::Test::SpherePanorama(512, 256), 0, 360.0, 30.0, "C"));
  double turned = 30.0;
  const int result = Run(dialog, [&](NorthpanSetDlg& d) {
    auto* preview = d.GetPreview();
    Press(d, W::kPlayLeftId);
    EXPECT_TRUE(preview->Held().panLeft);
    EXPECT_TRUE(preview->MoveTimer().IsRunning());
    // The button is still held, so the timer keeps turning the view while events are pumped. The
    // absolute value leaves the direction open.
    EXPECT_TRUE(PumpUntil([&] { return std::fabs(preview->GetShownPan() - 30.0) > 1.0; }));
    turned = preview->GetShownPan();
    Press(d, W::kPlayResetId);
    // Reset does two things: it lets go of the held button, without which the view would turn on,
    // and it restores the opening pan.
    EXPECT_FALSE(preview->Held().Any());
    EXPECT_NEAR(preview->GetShownPan(), 30.0, 1e-6);
    VQ::Test::Click(d.FindWindow(wxID_CANCEL));
  });
  EXPECT_EQ(result, wxID_CANCEL);
  EXPECT_GT(std::fabs(turned - 30.0), 1.0);
  EXPECT_DOUBLE_EQ(dialog.GetPan(), 30.0);
}

TEST_F(NorthDialog, AZoomReleaseRestartsTheTimerWithNoMovement) {
  NorthpanSetDlg dialog;
  ASSERT_TRUE(dialog.Create(frame(), VQ::Test::SpherePanorama(512, 256), 0, 360.0, 0.0, "C"));
  Run(dialog, [&](NorthpanSetDlg& d) {
    auto* preview = d.GetPreview();
    Press(d, W::kPlayZoomInId, W::kPlayButtonDown);
    EXPECT_TRUE(preview->Held().zoomIn);
    Press(d, W::kPlayZoomInId, W::kPlayButtonUp);
    EXPECT_FALSE(preview->Held().Any());
    // Nothing is held any more, yet the timer runs on, at an interval of 20 milliseconds.
    EXPECT_TRUE(preview->MoveTimer().IsRunning());
    EXPECT_EQ(preview->MoveTimer().GetInterval(), 20);
    Press(d, W::kPlayStopId);
    EXPECT_FALSE(preview->Held().Any());
    ClickOK(d);
  });
}

// The preview of a 120-degree cylinder opens on the image, so it can be turned; an untouched
// OK still gives the angle it opened with.
TEST_F(NorthDialog, ANarrowCylinderTurnsAndKeepsTheMeaningOfItsAngle) {
  const wxImage cylinder = VQ::Test::CylinderPanorama(1200, 400, 120.0);
  {
    NorthpanSetDlg dialog;
    // The view opens turned by half of the missing field: 30 - (360 - 120) / 2 = -90. Reading the
    // angle back adds the 120 again and gives 30.
    ASSERT_TRUE(dialog.Create(frame(), cylinder, 2, 120.0, 30.0, "C"));
    EXPECT_EQ(Run(dialog, [&](NorthpanSetDlg& d) { ClickOK(d); }), wxID_OK);
    EXPECT_NEAR(dialog.GetPan(), 30.0, 1e-6);
  }
  NorthpanSetDlg dialog;
  ASSERT_TRUE(dialog.Create(frame(), cylinder, 2, 120.0, 0.0, "C"));
  double start = 0, moved = 0;
  EXPECT_EQ(Run(dialog,
                [&](NorthpanSetDlg& d) {
                  auto* preview = d.GetPreview();
                  start = preview->GetPan();
                  Press(d, W::kPlayRightId);
                  // Takes the turn the short way round, within 180 degrees either way: from 179 to
                  // -179 the plain difference is -358, but the remainder is 2.
                  const auto turned = [&] { return std::remainder(preview->GetPan() - start, 360.0); };
                  EXPECT_TRUE(PumpUntil([&] { return std::fabs(turned()) > 1.0; }));
                  // Stop comes before the turn is measured; otherwise the view could move on
                  // between the reading and the OK.
                  Press(d, W::kPlayStopId);
                  moved = turned();
                  ClickOK(d);
                }),
            wxID_OK);
  EXPECT_GT(std::fabs(moved), 1.0);
  // The dialog opened at 0, so the returned angle should equal the turn itself, whatever pan the
  // preview started from.
  EXPECT_NEAR(dialog.GetPan(), moved, 0.5) << "the angle counts from the image centre";
}

}  // namespace
