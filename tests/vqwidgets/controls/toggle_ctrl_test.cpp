/*
 * Checks a toggle button both by its events and by its pixels. Mouse events sent to the control
 * must flip its state and reach the panel's handler, which logs the event integers in ints_, while
 * Paint renders the control into an image for pixel checks. Such an image is a snapshot, so it has
 * to be taken again after a change of state.
 */
#include "vqwidgets/controls/toggle_ctrl.h"

#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/panel.h>

#include <vector>

#include "support/gui.h"

namespace {

using VQ::Test::ColourText;
using VQ::Test::PixelAt;
using VQ::Test::SendMouse;
using VQ::Test::SolidBitmap;

const wxColour kGrey(128, 128, 128);
// Set on the panel so that the face can be told from the white, grey and coloured pixels the tests
// look for.
const wxColour kFace(190, 190, 190);

class ToggleCtrlTest : public VQ::Test::FrameTest {
 protected:
  ToggleCtrlTest() : FrameTest(wxSize(300, 100), "Toggles") {}
  void SetUp() override {
    FrameTest::SetUp();
    panel_ = new wxPanel(frame(), wxID_ANY, wxPoint(0, 0), wxSize(300, 100));
    panel_->SetBackgroundColour(kFace);
    panel_->Bind(vqEVT_CUS_TOGGLE, [this](vqCusToggleEvent& e) {
      auto* control = dynamic_cast<wxCustomToggleCtrl*>(e.GetEventObject());
      // A failed ASSERT leaves only this lambda, not the test, so a wrong sender also shows up as
      // a missing entry in ints_.
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(e.GetId(), control->GetId());
      // The state has to change before the event goes out, or handlers would read the old value.
      EXPECT_EQ(control->GetValue(), e.GetInt() == 1) << "the handler sees the new state";
      ints_.push_back(e.GetInt());
    });
  }

  wxCustomToggleCtrl* Make(int id, const wxBitmap& bitmap, const wxBitmap& disabled = wxBitmap(),
                           const wxSize& size = wxDefaultSize) {
    // The id also sets the place: id 0 sits at x = 10 and id 1 at x = 40, so 21-pixel controls do
    // not overlap.
    return new wxCustomToggleCtrl(panel_, id, bitmap, disabled, wxPoint(10 + 30 * id, 10), size);
  }

  static wxImage Paint(wxCustomToggleCtrl* t) {
    return VQ::Test::PaintToImage(t->GetSize(), [t](wxDC& dc) { t->Render(dc, t->GetSize()); });
  }

  wxPanel* panel_ = nullptr;
  std::vector<int> ints_;
};

TEST_F(ToggleCtrlTest, DefaultSizeIsThePicturePlusFiveWithThePictureAtThreeThree) {
  wxCustomToggleCtrl* t = Make(0, SolidBitmap(16, 16, *wxRED));
  // 16 + 5 = 21. The picture starts at 3 and ends at 18, so pixels 2 and 19 already show the face.
  EXPECT_EQ(t->GetSize(), wxSize(21, 21));
  EXPECT_EQ(t->GetName(), "wxCustomToggleCtrl");
  const wxImage picture = Paint(t);
  VQ::Test::SavePng(picture, "toggle-off");
  EXPECT_EQ(PixelAt(picture, 3, 3), *wxRED);
  EXPECT_EQ(PixelAt(picture, 18, 18), *wxRED);
  EXPECT_EQ(PixelAt(picture, 2, 3), kFace);
  EXPECT_EQ(PixelAt(picture, 19, 18), kFace);
  EXPECT_EQ(t->GetBackgroundColour(), kFace) << "taken from the parent";
}

TEST_F(ToggleCtrlTest, TwoClicksSendOneThenZero) {
  wxCustomToggleCtrl* t = Make(3, SolidBitmap(16, 16, *wxRED));
  SendMouse(t, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
  SendMouse(t, wxEVT_LEFT_UP, wxPoint(5, 5));
  EXPECT_TRUE(t->GetValue());
  // The press alone toggles; the release before it added no event, and no release is needed here.
  SendMouse(t, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
  EXPECT_FALSE(t->GetValue());
  EXPECT_EQ(ints_, (std::vector<int>{1, 0}));
  t->SetValue(true);
  EXPECT_TRUE(t->GetValue());
  EXPECT_EQ(ints_.size(), 2u) << "SetValue sends nothing";
}

TEST_F(ToggleCtrlTest, DisabledIgnoresClicksAndShowsItsDisabledPicture) {
  wxCustomToggleCtrl* plain = Make(0, SolidBitmap(16, 16, *wxRED));
  wxCustomToggleCtrl* with_grey = Make(1, SolidBitmap(16, 16, *wxRED), SolidBitmap(16, 16, *wxGREEN));
  for (wxCustomToggleCtrl* t : {plain, with_grey}) {
    t->Enable(false);
    SendMouse(t, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
    EXPECT_FALSE(t->GetValue());
  }
  EXPECT_TRUE(ints_.empty());
  // Without a disabled picture the control falls back to the normal one rather than drawing
  // nothing.
  EXPECT_EQ(PixelAt(Paint(plain), 3, 3), *wxRED) << "no disabled picture: the normal one";
  EXPECT_EQ(PixelAt(Paint(with_grey), 3, 3), *wxGREEN);
  with_grey->Enable(true);
  EXPECT_EQ(PixelAt(Paint(with_grey), 3, 3), *wxRED);
}

TEST_F(ToggleCtrlTest, HoverPictureShowsOnlyWhileHovered) {
  wxCustomToggleCtrl* t = Make(0, SolidBitmap(16, 16, *wxRED), SolidBitmap(16, 16, *wxGREEN));
  t->SetHoverBitmap(SolidBitmap(16, 16, *wxBLUE));
  EXPECT_EQ(PixelAt(Paint(t), 3, 3), *wxRED);
  SendMouse(t, wxEVT_ENTER_WINDOW, wxPoint(5, 5));
  wxImage picture = Paint(t);
  EXPECT_EQ(PixelAt(picture, 3, 3), *wxBLUE);
  // The raised frame: light left edge, dark right edge.
  EXPECT_EQ(PixelAt(picture, 0, 10), *wxWHITE);
  EXPECT_EQ(PixelAt(picture, 20, 10), kGrey) << ColourText(PixelAt(picture, 20, 10));
  // Disabled while the mouse is still inside, which tests the order of choice: disabled picture
  // first, then hover, then normal.
  t->Enable(false);
  EXPECT_EQ(PixelAt(Paint(t), 3, 3), *wxGREEN) << "disabled wins over hovered";
  t->Enable(true);
  SendMouse(t, wxEVT_LEAVE_WINDOW, wxPoint(-5, 5));
  EXPECT_EQ(PixelAt(Paint(t), 3, 3), *wxRED);
}

TEST_F(ToggleCtrlTest, OnShowsTheSunkenFrameOverWhite) {
  // With no picture to derive a size from, the size is given. The frame then covers columns and
  // rows 0, 1 and 19.
  wxCustomToggleCtrl* t = Make(0, wxBitmap(), wxBitmap(), wxSize(20, 20));
  t->SetValue(true);
  const wxImage picture = Paint(t);
  VQ::Test::SavePng(picture, "toggle-on-without-picture");
  // The sunken frame is two pixels deep at the left and top, grey outside and black inside, and
  // one white pixel at the right and bottom.
  EXPECT_EQ(PixelAt(picture, 0, 10), kGrey);
  EXPECT_EQ(PixelAt(picture, 10, 0), kGrey);
  EXPECT_EQ(PixelAt(picture, 1, 10), *wxBLACK);
  EXPECT_EQ(PixelAt(picture, 10, 1), *wxBLACK);
  EXPECT_EQ(PixelAt(picture, 19, 10), *wxWHITE);
  EXPECT_EQ(PixelAt(picture, 10, 19), *wxWHITE);
  EXPECT_EQ(PixelAt(picture, 10, 10), *wxWHITE) << "the face of a switched-on control";
}

}  // namespace
