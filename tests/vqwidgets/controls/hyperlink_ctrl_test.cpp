/*
 * Checks that the link takes its size from its text, changes colour with the pointer and clicks,
 * and sends an event per press. The fixture puts one link on a panel, whose handler verifies the
 * sender and counts the events. Synthesised mouse events drive the link, and colours are read both
 * from its foreground setting and from a rendered picture.
 */
#include "vqwidgets/controls/hyperlink_ctrl.h"

#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

#include "support/gui.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::SendMouse;

class HyperlinkCtrlTest : public VQ::Test::FrameTest {
 protected:
  HyperlinkCtrlTest() : FrameTest(wxSize(300, 100), "Links") {}
  void SetUp() override {
    FrameTest::SetUp();
    panel_ = new wxPanel(frame(), wxID_ANY, wxPoint(0, 0), wxSize(300, 100));
    // The 300 x 60 given here differs from the size of the text, which lets the size test show
    // that it has no effect.
    link_ = new W::vqHyperlinkCtrl(panel_, 8014, "Settings...", wxPoint(10, 10), wxSize(300, 60));
    // The expectations inside the handler run on every event, so a test that clicks also checks
    // the id and the sender.
    panel_->Bind(vqEVT_HYPERLINK, [this](W::vqHyperlinkEvent& e) {
      EXPECT_EQ(e.GetId(), 8014);
      EXPECT_EQ(e.GetEventObject(), link_);
      ++clicks_;
    });
  }

  // Measures with the link's own font, passed explicitly, so the expected size follows whatever
  // font the control has set.
  wxSize TextSize(const wxString& text) const {
    int w = 0, h = 0;
    const wxFont font = link_->GetFont();
    link_->GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
    return {w, h};
  }

  // True when some pixel of the label's picture has exactly this colour (the underline does).
  bool Shows(const wxColour& colour) {
    const wxImage picture = VQ::Test::PaintToImage(
        link_->GetSize(), [this](wxDC& dc) { link_->Render(dc); }, *wxWHITE);
    for (int y = 0; y < picture.GetHeight(); ++y) {
      for (int x = 0; x < picture.GetWidth(); ++x) {
        if (VQ::Test::PixelAt(picture, x, y) == colour) return true;
      }
    }
    return false;
  }

  wxPanel* panel_ = nullptr;
  W::vqHyperlinkCtrl* link_ = nullptr;
  int clicks_ = 0;
};

TEST_F(HyperlinkCtrlTest, TakesTheSizeOfItsUnderlinedText) {
  EXPECT_TRUE(link_->GetFont().GetUnderlined());
  EXPECT_EQ(link_->GetSize(), TextSize("Settings...")) << "the size passed is never used";
  EXPECT_EQ(link_->GetBestSize(), TextSize("Settings..."));
  // The percent sign must come through literally: a label treated as a format string would lose
  // its %d.
  link_->SetLabel("%dBits\\Channel settings");
  EXPECT_EQ(link_->GetLabel(), "%dBits\\Channel settings");
  EXPECT_EQ(link_->GetSize(), TextSize("%dBits\\Channel settings"));
  EXPECT_GT(link_->GetSize().x, TextSize("Settings...").x);
}

TEST_F(HyperlinkCtrlTest, BlueRedPurpleThroughClickLeaveAndReturn) {
  // The colours depend on the order of events: blue at first, red on entering, purple on the
  // press, still purple after leaving, and red again on return.
  EXPECT_EQ(link_->GetForegroundColour(), link_->GetLinkColour());
  EXPECT_TRUE(Shows(link_->GetLinkColour()));
  SendMouse(link_, wxEVT_ENTER_WINDOW, wxPoint(3, 3));
  EXPECT_EQ(link_->GetForegroundColour(), link_->GetHoverColour());
  SendMouse(link_, wxEVT_LEFT_DOWN, wxPoint(3, 3), true);
  EXPECT_EQ(link_->GetForegroundColour(), link_->GetVisitedColour())
      << "purple at once, though the pointer is still over it";
  EXPECT_TRUE(Shows(link_->GetVisitedColour()));
  SendMouse(link_, wxEVT_LEAVE_WINDOW, wxPoint(-3, 3));
  EXPECT_EQ(link_->GetForegroundColour(), link_->GetVisitedColour());
  SendMouse(link_, wxEVT_ENTER_WINDOW, wxPoint(3, 3));
  // Hovering takes precedence over visited once the pointer comes back, while the link still
  // remembers that it was visited.
  EXPECT_EQ(link_->GetForegroundColour(), link_->GetHoverColour());
  EXPECT_TRUE(link_->IsVisited());
  EXPECT_EQ(link_->GetHoverColour(), wxColour(wxTheColourDatabase->Find("RED")));
  EXPECT_EQ(link_->GetLinkColour(), wxColour(wxTheColourDatabase->Find("BLUE")));
  EXPECT_EQ(link_->GetVisitedColour(), wxColour(wxTheColourDatabase->Find("PURPLE")));
}

TEST_F(HyperlinkCtrlTest, DoubleClickSendsTwoEvents) {
  SendMouse(link_, wxEVT_LEFT_DOWN, wxPoint(3, 3), true);
  SendMouse(link_, wxEVT_LEFT_UP, wxPoint(3, 3));
  SendMouse(link_, wxEVT_LEFT_DCLICK, wxPoint(3, 3), true);
  SendMouse(link_, wxEVT_LEFT_UP, wxPoint(3, 3));
  // The press and the double click send one event each and the releases none, so the four mouse
  // events give two.
  EXPECT_EQ(clicks_, 2);
  W::vqHyperlinkEvent event(link_, 8014);
  // wxWidgets clones an event to queue it, so the copy must keep the type, id and sender. The
  // caller owns the clone, hence the unique_ptr.
  std::unique_ptr<wxEvent> copy(event.Clone());
  EXPECT_EQ(copy->GetEventType(), vqEVT_HYPERLINK);
  EXPECT_EQ(copy->GetId(), 8014);
  EXPECT_EQ(copy->GetEventObject(), link_);
}

}  // namespace
