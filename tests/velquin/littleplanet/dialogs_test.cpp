// The little planet's dialogs in real windows: the nadir/zenith radio group and IsNadir, OK
// and Esc; the rendering shown per effect choice with its circle, and the disc cut on OK.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/uiaction.h>

#include "support/gui.h"
#include "support/panel_fixture.h"
#include "velquin/littleplanet/little_planet_dlgs.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/imageview/image_ctrl.h"
#include "vqwidgets/images/named_images.h"

namespace {

using VQ::Test::Click;
using VQ::Test::PumpPending;
using VQ::Test::SendMouse;
using VQ::Test::WhenModal;

// Down and up land on the same point inside the button, and PumpPending then lets waiting events
// run, so a caller can check both buttons on its next line.
void Press(wxWindow* button) {
  SendMouse(button, wxEVT_LEFT_DOWN, wxPoint(10, 10), true);
  SendMouse(button, wxEVT_LEFT_UP, wxPoint(10, 10), false);
  PumpPending();
}

TEST(LittlePlanetSetDlg, TheTwoButtonsFormOneRadioGroup) {
  // Both start values are tried, so a dialog that ignored its argument would fail one of the
  // rounds.
  for (bool nadir : {true, false}) {
    LittlePlanetSetDlg dlg(nadir, "Options");
    EXPECT_EQ(dlg.GetTitle(), "Options");
    EXPECT_EQ(dlg.GetParent(), nullptr);
    EXPECT_EQ(dlg.GetName(), "dialog");
    ASSERT_NE(dlg.GetNadirButton(), nullptr);
    EXPECT_EQ(dlg.GetNadirButton()->GetId(), 0);
    EXPECT_EQ(dlg.GetZenithButton()->GetId(), 1);
    EXPECT_EQ(dlg.GetNadirButton()->GetSize(), wxSize(54, 54));
    EXPECT_EQ(dlg.GetNadirButton()->GetValue(), nadir);
    EXPECT_EQ(dlg.GetZenithButton()->GetValue(), !nadir);
    EXPECT_EQ(dlg.IsNadir(), nadir);
    EXPECT_NE(dlg.FindWindow(wxID_OK), nullptr);
    EXPECT_EQ(dlg.GetEscapeId(), wxID_CANCEL);
  }
  LittlePlanetSetDlg dlg(true, "Options");
  // The two label pictures differ in width, 54 against 42, so a swap of the two would fail here.
  const wxImage nadirPicture = dlg.GetNadirButton()->GetBitmapLabel().ConvertToImage();
  EXPECT_EQ(nadirPicture.GetWidth(), 54);
  EXPECT_EQ(nadirPicture.GetHeight(), 40);
  EXPECT_EQ(dlg.GetZenithButton()->GetBitmapLabel().GetWidth(), 42);
}

TEST(LittlePlanetSetDlg, PressingZenithReleasesNadirAndOkAnswersIt) {
  LittlePlanetSetDlg dlg(true, "Options");
  // ShowModal blocks, so the steps are set up before it is called. They run while the dialog is
  // modal and have to end by closing it, or ShowModal would not return.
  WhenModal<LittlePlanetSetDlg> steps([](LittlePlanetSetDlg& d) {
    Press(d.GetZenithButton());
    EXPECT_TRUE(d.GetZenithButton()->GetValue());
    EXPECT_FALSE(d.GetNadirButton()->GetValue()) << "the group releases the other one";
    Press(d.GetNadirButton());
    EXPECT_FALSE(d.GetZenithButton()->GetValue());
    // Ending on zenith, the opposite of the start value, shows that IsNadir follows the last press
    // and not the constructor's argument.
    Press(d.GetZenithButton());
    Click(d.FindWindow(wxID_OK));
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  // The expectations inside the lambda count only if it ran, which done() confirms.
  EXPECT_TRUE(steps.done());
  EXPECT_FALSE(dlg.IsNadir());
}

TEST(LittlePlanetSetDlg, EscapeAndTheCloseBoxGiveCancel) {
  for (bool useEscape : {true, false}) {
    LittlePlanetSetDlg dlg(true, "Options");
    WhenModal<LittlePlanetSetDlg> steps([useEscape](LittlePlanetSetDlg& d) {
      Press(d.GetZenithButton());
      if (useEscape) {
        // wxDialog takes Esc from wxEVT_CHAR_HOOK. The event is built by hand and given straight
        // to the dialog's handler, so the result does not depend on which window has the keyboard
        // focus.
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(&d);
        d.GetEventHandler()->ProcessEvent(key);
      } else {
        // Close() raises a close event, which wxDialog answers as if Cancel had been pressed.
        d.Close();
      }
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL) << (useEscape ? "Esc" : "close box");
    EXPECT_TRUE(steps.done());
  }
}

wxImage Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), r, g, b);
  return image;
}

class CFSetDialog : public VQ::Test::FrameTest {
 protected:
  const wxImage first = Solid(1024, 1024, 200, 40, 40);   // looking up
  const wxImage second = Solid(1024, 1024, 40, 40, 200);  // looking down
};

// Tells which rendering the view holds: 200 means `first`, 40 means `second`. The pictures are
// solid, so one pixel is enough, and it is read through the image control, not from the dialog's
// input.
unsigned char ShownRed(const LittlePlanetCFSetDlg& d) {
  return d.GetImageCtrl()->GetImageAgent()->GetImage().GetRed(5, 5);
}

TEST_F(CFSetDialog, OpensOnTheElevationViewWithItsInscribedCircle) {
  LittlePlanetCFSetDlg dlg(frame(), first, second, "Create from Little Planet");
  EXPECT_EQ(dlg.GetTitle(), "Create from Little Planet");
  EXPECT_EQ(dlg.GetParent(), frame());
  wxComboBox* box = dlg.GetEffectBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetId(), 1);
  ASSERT_EQ(box->GetCount(), 2u);
  EXPECT_EQ(box->GetString(0), "Depression Angle");
  EXPECT_EQ(box->GetString(1), "Elevation Angle");
  EXPECT_EQ(box->GetSelection(), 1);
  VQ::Widgets::vqImageCtrl* view = dlg.GetImageCtrl();
  ASSERT_TRUE(view->IsImageOk());
  EXPECT_EQ(ShownRed(dlg), 200);
  EXPECT_TRUE(view->IsCircleShown());
  EXPECT_EQ(view->GetEditMode(), VQ::Widgets::kEditCircle);
  // The circle sits at the centre of the 1024 x 1024 picture and its radius is half the side.
  EXPECT_DOUBLE_EQ(view->GetCircle().cx, 512);
  EXPECT_DOUBLE_EQ(view->GetCircle().cy, 512);
  EXPECT_DOUBLE_EQ(view->GetCircle().radius, 512);
  EXPECT_TRUE(view->IsFitMode());
  EXPECT_FALSE(dlg.GetResultImage().IsOk());
}

TEST_F(CFSetDialog, EachEffectShowsItsRendering) {
  // A second picture that is not square keeps the three circle values apart: 600 x 400 gives the
  // centre (300, 200) and a radius of 200, half the shorter side.
  LittlePlanetCFSetDlg dlg(frame(), first, Solid(600, 400, 40, 40, 200), "Create from Little Planet");
  VQ::Test::SelectItem(dlg.GetEffectBox(), 0);
  EXPECT_EQ(ShownRed(dlg), 40) << "Depression Angle: the second rendering";
  EXPECT_DOUBLE_EQ(dlg.GetImageCtrl()->GetCircle().cx, 300);
  EXPECT_DOUBLE_EQ(dlg.GetImageCtrl()->GetCircle().cy, 200);
  EXPECT_DOUBLE_EQ(dlg.GetImageCtrl()->GetCircle().radius, 200);
  // Going back must also bring back the first picture's circle; a radius still at 200 would mean
  // that the circle had outlived its picture.
  VQ::Test::SelectItem(dlg.GetEffectBox(), 1);
  EXPECT_EQ(ShownRed(dlg), 200);
  EXPECT_DOUBLE_EQ(dlg.GetImageCtrl()->GetCircle().radius, 512);
}

TEST_F(CFSetDialog, OkCutsTheDiscOfTheChosenViewWithAlpha) {
  struct Case {
    int effect;
    double radius;  // 0: the circle as shown
    int side;
    unsigned char red;
  };
  // The side is twice the radius: the circle as shown has radius 512 and gives 1024, the edited
  // one gives 2 x 300.5 = 601. The red value shows which rendering was cut.
  for (const Case c : {Case{1, 0, 1024, 200}, Case{0, 300.5, 601, 40}}) {
    LittlePlanetCFSetDlg dlg(frame(), first, second, "Create from Little Planet");
    WhenModal<LittlePlanetCFSetDlg> steps([c](LittlePlanetCFSetDlg& d) {
      VQ::Test::SelectItem(d.GetEffectBox(), c.effect);
      if (c.radius > 0) d.GetImageCtrl()->SetCircle(400.0, 380.0, c.radius);  // moved, too
      // OK has to come last, since the disc is cut from the effect and the circle set at that
      // moment.
      Click(d.FindWindow(wxID_OK));
    });
    ASSERT_EQ(dlg.ShowModal(), wxID_OK);
    const wxImage& disc = dlg.GetResultImage();
    ASSERT_TRUE(disc.IsOk());
    ASSERT_TRUE(disc.HasAlpha());
    EXPECT_EQ(disc.GetWidth(), c.side);
    EXPECT_EQ(disc.GetHeight(), c.side);
    EXPECT_EQ(disc.GetRed(c.side / 2, c.side / 2), c.red);
    EXPECT_EQ(disc.GetAlpha(0, 0), 0);
    // Row 1 and not row 0: with side 601 the pixel (300, 0) lies 300.5004 from the centre, just
    // outside the radius, while (300, 1) lies 299.5004 from it.
    EXPECT_EQ(disc.GetAlpha(c.side / 2, 1), 255);
    EXPECT_EQ(disc.GetAlpha(c.side / 2, c.side / 2), 255);
  }
}

TEST_F(CFSetDialog, CancelLeavesNoResult) {
  LittlePlanetCFSetDlg dlg(frame(), first, second, "Create from Little Planet");
  WhenModal<LittlePlanetCFSetDlg> steps([](LittlePlanetCFSetDlg& d) { Click(d.FindWindow(wxID_CANCEL)); });
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(dlg.GetResultImage().IsOk());
}

TEST(LittlePlanetDialogs, AreRegisteredForDynamicCreation) {
  for (const char* name : {"LittlePlanetSetDlg", "LittlePlanetCFSetDlg"}) {
    const wxClassInfo* info = wxClassInfo::FindClass(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxDialog)));
    // CreateObject goes through the default constructor registered with the class and gives null
    // where there is none, so both dialogs must stay constructible without arguments.
    std::unique_ptr<wxObject> made(info->CreateObject());
    EXPECT_NE(made, nullptr);
  }
}

}  // namespace
