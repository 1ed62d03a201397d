/*
 * Checks the button's size, grouping, auto-repeat, toggling, drawing and UI updates with
 * synthesised mouse events instead of a real pointer. The fixture places buttons on one panel,
 * whose handlers copy the notifications into a shared list that the tests count or index. Drawing
 * is checked by rendering a button into an image and comparing single pixels. The auto-repeat test
 * also runs the event loop, because its ticks come from a timer.
 */
#include "vqwidgets/controls/custom_button.h"

#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "support/gui.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::ColourText;
using VQ::Test::PixelAt;
using VQ::Test::SendMouse;
using VQ::Test::SolidBitmap;

// Holds copies of the event's fields, because the event object itself is gone once its handler has
// returned.
struct Notice {
  wxEventType type;
  int id;
  int value;
  long extra;
};

class CustomButtonTest : public VQ::Test::FrameTest {
 protected:
  CustomButtonTest() : FrameTest(wxSize(400, 200), "Custom buttons") {}
  void SetUp() override {
    // The base class must run first, since the panel below needs frame() as its parent.
    FrameTest::SetUp();
    panel_ = new wxPanel(frame(), wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
    // One handler serves both event types, so notices_ keeps clicks and presses in the order they
    // were sent. The events come from the buttons and reach the panel because command events
    // propagate to the parent window.
    const auto note = [this](wxCommandEvent& e) {
      notices_.push_back({e.GetEventType(), e.GetId(), e.GetInt(), e.GetExtraLong()});
    };
    panel_->Bind(vqEVT_CUSTOMBUTTON_CLICKED, note);
    panel_->Bind(vqEVT_CUSTOMBUTTON_PRESSED, note);
  }

  // Creates a button and places it in the next slot, 24 pixels after the previous one. The new
  // button is already among the panel's children when Move runs, hence the minus one: the first
  // goes to x = 0 and the third to x = 48. Other child windows take up a slot too. The panel owns
  // the result.
  W::wxCustomButton* Add(int id, long style, const wxBitmap& bitmap = SolidBitmap(16, 16, *wxRED)) {
    auto* b = new W::wxCustomButton(panel_, id, bitmap, wxDefaultPosition, wxDefaultSize, style);
    b->Move(24 * static_cast<int>(panel_->GetChildren().size() - 1), 10);
    return b;
  }

  static void Press(wxWindow* w) { SendMouse(w, wxEVT_LEFT_DOWN, wxPoint(5, 5), true); }
  static void Release(wxWindow* w, wxPoint at = wxPoint(5, 5)) {
    SendMouse(w, wxEVT_LEFT_UP, at, false);
  }

  // Adds up comparison results, each worth 0 or 1. Both the type and the extra value must match,
  // which separates repeat ticks (1) from releases (0).
  int Count(wxEventType type, long extra) const {
    int n = 0;
    for (const Notice& x : notices_) n += x.type == type && x.extra == extra;
    return n;
  }

  // Calls Render directly on an image, so the result depends neither on a paint event nor on what
  // the screen shows.
  wxImage Paint(W::wxCustomButton* b) {
    return VQ::Test::PaintToImage(b->GetClientSize(), [b](wxDC& dc) { b->Render(dc); });
  }

  wxPanel* panel_ = nullptr;
  std::vector<Notice> notices_;
};

TEST_F(CustomButtonTest, BestSizeIsBitmapPlusFourOrTextPlusEight) {
  W::wxCustomButton* bitmap_only = Add(1, W::vqCB_PUSH);
  // The 16 pixel bitmap plus 4 gives 20 in both directions.
  EXPECT_EQ(bitmap_only->GetSize(), wxSize(20, 20));
  // This button uses the two-step form, default construction followed by Create, and must size
  // itself just as the one-step form does.
  auto* label_only = new W::wxCustomButton();
  ASSERT_TRUE(label_only->Create(panel_, 2, "Reset", wxNullBitmap));
  const wxSize text = label_only->GetTextExtent("Reset");
  EXPECT_EQ(label_only->GetSize(), text + wxSize(8, 8));
  label_only->SetLabel("Reset the view");
  EXPECT_EQ(label_only->GetBestSize(), label_only->GetTextExtent("Reset the view") + wxSize(8, 8));
  auto* sized = new W::wxCustomButton(panel_, 3, SolidBitmap(16, 16, *wxRED), wxDefaultPosition,
                                      wxSize(25, -1), W::vqCB_PUSH);
  // Only the height was left at -1, so it alone comes from the best size, 16 + 4 = 20.
  EXPECT_EQ(sized->GetSize(), wxSize(25, 20)) << "a given width replaces the best one";
  // The bitmap is centred with whole-number division: (25 - 16) / 2 = 4 across and (20 - 16) / 2 =
  // 2 down.
  EXPECT_EQ(sized->GetBitmapPosition(), wxPoint(4, 2));
  EXPECT_EQ(sized->GetName(), "wxCustomButton");
}

TEST_F(CustomButtonTest, SelectingClearsTheGroupAndTakesTheFocus) {
  // The group starts at the button with vqCB_GROUP and takes in the following buttons a, b and c.
  // The push button ends it, so the last button lies outside and keeps its own selection.
  W::wxCustomButton* a = Add(10, W::vqCB_GROUP);
  W::wxCustomButton* b = Add(11, 0);
  new wxPanel(panel_, wxID_ANY, wxPoint(300, 150), wxSize(5, 5));  // not a button: skipped
  W::wxCustomButton* c = Add(12, 0);
  W::wxCustomButton* push = Add(13, W::vqCB_PUSH);
  W::wxCustomButton* other = Add(14, 0);
  Press(a);
  // Selecting from code sends no notification, which is why the count further down is two and not
  // three.
  other->SetValue(true);
  EXPECT_TRUE(a->GetValue());
  // The focus is put on a button that the next press clears, so the press has to move it to the
  // newly selected one.
  b->SetFocus();
  Press(c);
  EXPECT_TRUE(c->GetValue());
  EXPECT_FALSE(a->GetValue()) << "cleared back to the group start";
  EXPECT_FALSE(b->GetValue());
  EXPECT_TRUE(other->GetValue()) << "the push button ends the group";
  EXPECT_FALSE(push->GetValue());
  EXPECT_EQ(wxWindow::FindFocus(), c) << "the focus was on a cleared button";
  // One notice for the press on a and one for the press on c. Clearing the others as part of a
  // selection sends nothing.
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(notices_[1].type, vqEVT_CUSTOMBUTTON_PRESSED);
  EXPECT_EQ(notices_[1].id, 12);
  // Pressing a selected button again sends nothing.
  Press(c);
  EXPECT_EQ(notices_.size(), 2u);
}

TEST_F(CustomButtonTest, HeldRepeatButtonTicksAndReleasesOutside) {
  W::wxCustomButton* nudge = Add(20, W::vqCB_PUSH | W::vqCB_AUTO_REPEAT);
  VQ::Test::SnapshotOnFailure snapshot(frame(), "custom-button-repeat");
  Press(nudge);
  EXPECT_TRUE(nudge->HasCapture());
  EXPECT_TRUE(nudge->GetValue());
  ASSERT_TRUE(VQ::Test::PumpUntil(
      [&] { return Count(vqEVT_CUSTOMBUTTON_CLICKED, 1) >= 3; }, 5000))
      << "the repeat timer never ticked three times";
  // While the button is held only ticks may arrive; the notice with 0 is kept for the release.
  EXPECT_EQ(Count(vqEVT_CUSTOMBUTTON_CLICKED, 0), 0);
  // The point lies far outside the 20 x 20 button. A held button has the mouse capture, so it has
  // to deal with releases at such positions.
  Release(nudge, wxPoint(-60, 90));
  EXPECT_EQ(Count(vqEVT_CUSTOMBUTTON_CLICKED, 0), 1) << "the release notifies wherever it is";
  EXPECT_FALSE(nudge->IsRepeating());
  EXPECT_FALSE(nudge->HasCapture());
  EXPECT_FALSE(nudge->GetValue());
  // The count must stay the same after pending events have run, so that no tick follows the
  // release.
  const int ticks = Count(vqEVT_CUSTOMBUTTON_CLICKED, 1);
  VQ::Test::PumpPending();
  EXPECT_EQ(Count(vqEVT_CUSTOMBUTTON_CLICKED, 1), ticks);
  EXPECT_EQ(notices_.back().id, 20);
}

TEST_F(CustomButtonTest, DisablingAHeldButtonLetsGoWithoutNotifying) {
  W::wxCustomButton* nudge = Add(21, W::vqCB_PUSH | W::vqCB_AUTO_REPEAT);
  Press(nudge);
  ASSERT_TRUE(nudge->IsRepeating());
  // Enable answers whether the state changed. Disabling in mid-press also has to stop the timer
  // and give up the capture, or a button that ignores the mouse would go on holding it.
  EXPECT_TRUE(nudge->Enable(false));
  EXPECT_FALSE(nudge->IsRepeating());
  EXPECT_FALSE(nudge->HasCapture());
  EXPECT_FALSE(nudge->GetValue());
  // No release notice is sent, so a listener waiting for the 0 that ends a series of ticks does
  // not get one in this case.
  EXPECT_EQ(Count(vqEVT_CUSTOMBUTTON_CLICKED, 0), 0);
  EXPECT_FALSE(nudge->Enable(false)) << "no change, answered false";
  Press(nudge);
  EXPECT_FALSE(nudge->GetValue()) << "a disabled button ignores the mouse";
}

TEST_F(CustomButtonTest, DoubleClickFlipsAToggleOnce) {
  W::wxCustomButton* toggle = Add(30, W::vqCB_TOGGLE);
  Press(toggle);
  Release(toggle);
  // The second press of a quick pair arrives as a double click and is ignored. The first press has
  // turned the toggle on, so it stays on and one notice has been sent.
  SendMouse(toggle, wxEVT_LEFT_DCLICK, wxPoint(5, 5), true);
  Release(toggle);
  EXPECT_TRUE(toggle->GetValue());
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].type, vqEVT_CUSTOMBUTTON_CLICKED);
  EXPECT_EQ(notices_[0].value, 1);
  // This press has no release after it and the value has still changed, so a toggle acts on the
  // press.
  Press(toggle);
  EXPECT_FALSE(toggle->GetValue());
  EXPECT_EQ(notices_.back().value, 0);
}

TEST_F(CustomButtonTest, DisabledBitmapIsACheckerboardMadeOnceAndKept) {
  W::wxCustomButton* button = Add(40, W::vqCB_PUSH, SolidBitmap(16, 16, *wxRED));
  const wxColour bg(212, 208, 200);
  // The background is set before disabling, because its colour becomes part of the disabled copy,
  // which is made once.
  button->SetBackgroundColour(bg);
  button->Enable(false);
  const wxPoint at = button->GetBitmapPosition();
  wxImage picture = Paint(button);
  VQ::Test::SavePng(picture, "custom-button-disabled");
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Pixels with an even x + y show the background and the odd ones keep the bitmap: (0, 0) is
      // background, (1, 0) is red.
      const wxColour want = (x + y) % 2 == 0 ? bg : *wxRED;
      ASSERT_EQ(PixelAt(picture, at.x + x, at.y + y), want)
          << "pixel " << x << ", " << y << " is " << ColourText(PixelAt(picture, at.x + x, at.y + y));
    }
  }
  const wxBitmap made = button->GetBitmapDisabled();
  ASSERT_TRUE(made.IsOk());
  button->SetBitmapLabel(SolidBitmap(16, 16, *wxGREEN));
  picture = Paint(button);
  // (1, 0) is an odd pixel, so it shows the bitmap the copy was made from: still red, although the
  // label bitmap is now green.
  EXPECT_EQ(PixelAt(picture, at.x + 1, at.y), *wxRED) << "the first copy is kept";
  // IsSameAs compares the shared data behind the two objects and not their pixels, so a rebuilt
  // copy that looked the same would fail here.
  EXPECT_TRUE(button->GetBitmapDisabled().IsSameAs(made));
  // Enabled again, the button shows its current label bitmap.
  button->Enable(true);
  picture = Paint(button);
  // (0, 0) would be background in the checkerboard, so green here shows that the plain bitmap is
  // drawn.
  EXPECT_EQ(PixelAt(picture, at.x, at.y), *wxGREEN);
}

TEST_F(CustomButtonTest, HoverFrameAndSunkenFace) {
  W::wxCustomButton* button = Add(50, W::vqCB_TOGGLE, SolidBitmap(16, 16, *wxBLUE));
  button->SetBackgroundColour(wxColour(200, 200, 200));
  const wxSize size = button->GetClientSize();
  SendMouse(button, wxEVT_ENTER_WINDOW, wxPoint(5, 5));
  ASSERT_TRUE(button->IsHovered());
  wxImage picture = Paint(button);
  EXPECT_EQ(PixelAt(picture, 0, 5), *wxWHITE) << "light left edge";
  EXPECT_EQ(PixelAt(picture, size.x - 1, 5), wxColour(128, 128, 128)) << "dark right edge";
  // Column 1 lies between the frame at column 0 and the bitmap, which starts at column 2, so it
  // shows the bare face.
  EXPECT_EQ(PixelAt(picture, 1, 10), wxColour(200, 200, 200));
  // The press turns the toggle on, which changes the raised frame into a sunken one: the left edge
  // goes from white to dark and the face turns white.
  Press(button);
  picture = Paint(button);
  VQ::Test::SavePng(picture, "custom-button-sunken");
  EXPECT_EQ(PixelAt(picture, 5, 0), wxColour(128, 128, 128)) << "dark top edge";
  EXPECT_EQ(PixelAt(picture, 0, 5), wxColour(128, 128, 128)) << "dark left edge";
  EXPECT_EQ(PixelAt(picture, 1, 10), *wxWHITE) << "white face";
  EXPECT_EQ(PixelAt(picture, button->GetBitmapPosition().x, button->GetBitmapPosition().y),
            *wxBLUE);
  SendMouse(button, wxEVT_LEAVE_WINDOW, wxPoint(-5, 5));
  EXPECT_FALSE(button->IsHovered());
}

TEST_F(CustomButtonTest, SeparatorDrawsTheEtchedLine) {
  W::wxCustomButton* button = Add(60, W::vqCB_PUSH | W::vqCB_SEPARATOR);
  button->SetBackgroundColour(wxColour(200, 200, 200));
  // The separator widens the button by 7, from 20 to 27, and its line takes the last two columns,
  // 25 dark and 26 white.
  EXPECT_EQ(button->GetSize(), wxSize(27, 20));
  const wxImage picture = Paint(button);
  EXPECT_EQ(PixelAt(picture, 25, 10), wxColour(128, 128, 128));
  EXPECT_EQ(PixelAt(picture, 26, 10), *wxWHITE);
  EXPECT_EQ(PixelAt(picture, 26, 0), wxColour(200, 200, 200)) << "the line starts 2 down";
}

TEST_F(CustomButtonTest, UpdateUiEnablesAndSelectsButNeverClears) {
  W::wxCustomButton* button = Add(70, 0);
  bool enable = false, check = true;
  // The handler captures both flags by reference, so changing them between the two UpdateWindowUI
  // calls changes the answer without binding again.
  button->Bind(wxEVT_UPDATE_UI, [&](wxUpdateUIEvent& e) {
    e.Enable(enable);
    e.Check(check);
  });
  // UpdateWindowUI sends the update event and applies the answer before it returns, so the state
  // can be read at once.
  button->UpdateWindowUI();
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_TRUE(button->GetValue());
  enable = true;
  check = false;
  button->UpdateWindowUI();
  EXPECT_TRUE(button->IsEnabled());
  EXPECT_TRUE(button->GetValue()) << "an unchecked update leaves the selection";
}

}  // namespace
