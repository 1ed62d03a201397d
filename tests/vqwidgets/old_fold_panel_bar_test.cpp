/*
 * Checks the layout, captions and folding of the older fold panel bar. Each test builds a bar in
 * the fixture's frame, fills it with panels, and compares positions with sums of caption heights,
 * content sizes and gaps, so the expectations hold for any caption font. Appearance is checked by
 * rendering captions into images and reading pixels. Folding is driven either by a mouse event
 * sent to a caption, which needs the event loop pumped before the result is read, or by direct
 * Collapse and Expand calls.
 */
#include "vqwidgets/foldbar/old_fold_panel_bar.h"

#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "support/gui.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PixelAt;

class OldFoldPanelBarTest : public VQ::Test::FrameTest {
 protected:
  OldFoldPanelBarTest() : FrameTest(wxSize(500, 600), "Properties") {}

  // Creation has two steps: the default constructor, then Create with the style and the bar's own
  // extra flags. The later SetSize fixes the geometry that the tests calculate with, whatever size
  // the bar had after Create.
  wxFoldPanelBar* MakeBar(long style, long extra_style, const wxSize& size = wxSize(300, 600)) {
    auto* bar = new wxFoldPanelBar();
    EXPECT_TRUE(bar->Create(frame(), wxID_ANY, wxPoint(0, 0), size, style, extra_style));
    bar->SetSize(0, 0, size.x, size.y);
    return bar;
  }

  // `content` is the length along the stacking direction: the window's height in a vertical bar,
  // its width in a horizontal one. The other dimension is a plain 100.
  static wxFoldPanel AddPanel(wxFoldPanelBar* bar, const wxString& caption, int content) {
    const wxFoldPanel panel = bar->AddFoldPanel(caption);
    const bool vertical = bar->IsVerticalBar();
    bar->AddFoldPanelWindow(panel, new wxPanel(panel.Item(), wxID_ANY, wxDefaultPosition,
                                               vertical ? wxSize(100, content) : wxSize(content, 100)));
    return panel;
  }

  // The control-button dialog's caption: two-part gradient in the default colours, no icon.
  static W::CaptionBarStyle PropertiesStyle() {
    W::CaptionBarStyle style;
    style.SetCaptionStyle(33);
    style.SetFirstColour(wxColour(186, 208, 220));
    style.SetSecondColour(wxColour(149, 187, 207));
    style.SetThirdColour(wxColour(126, 172, 198));
    style.SetFourthColour(wxColour(201, 220, 230));
    return style;
  }

};

TEST_F(OldFoldPanelBarTest, OrientationComesFromTheStyle) {
  wxFoldPanelBar* plain = MakeBar(wxTAB_TRAVERSAL | wxNO_BORDER, 0);
  EXPECT_TRUE(plain->HasFlag(wxVERTICAL));
  EXPECT_TRUE(plain->IsVerticalBar());
  EXPECT_TRUE(plain->GetChevron().IsOk());
  wxFoldPanelBar* across = MakeBar(wxHORIZONTAL | wxNO_BORDER, 0, wxSize(500, 200));
  EXPECT_FALSE(across->IsVerticalBar());
  const wxFoldPanel a = AddPanel(across, "Print", 80);
  const wxFoldPanel b = AddPanel(across, "Sound", 60);
  // The bar's orientation passes on to its panels, so in a horizontal bar the stack length is
  // measured along x.
  EXPECT_FALSE(a.Item()->IsVertical());
  // Panels stand side by side, captions across the full height.
  EXPECT_EQ(b.Item()->GetPosition().x, a.Item()->StackLength());
  EXPECT_EQ(a.Item()->GetCaptionBar()->GetSize().y, 200);
  const wxSize text = a.Item()->GetCaptionBar()->GetTextExtent("Print");
  // The caption's height here has to hold the length of its text, with 16 as the least, plus 10. A
  // text 30 pixels long gives 40; one 9 pixels long gives 16 + 10 = 26.
  EXPECT_EQ(a.Item()->GetCaptionBar()->GetBestSize().y, std::max(text.x, 16) + 10);
}

TEST_F(OldFoldPanelBarTest, WindowsStandFivePixelsApart) {
  wxFoldPanelBar* bar = MakeBar(wxTAB_TRAVERSAL | wxNO_BORDER, 0);
  const wxFoldPanel panel = bar->AddFoldPanel("Properties", PropertiesStyle());
  auto* first = new wxPanel(panel.Item(), wxID_ANY, wxDefaultPosition, wxSize(100, 40));
  auto* second = new wxPanel(panel.Item(), wxID_ANY, wxDefaultPosition, wxSize(100, 30));
  bar->AddFoldPanelWindow(panel, first);
  bar->AddFoldPanelWindow(panel, second);
  const int caption = panel.Item()->GetCaptionBar()->GetSize().y;
  EXPECT_EQ(first->GetPosition(), wxPoint(5, caption + 5));
  EXPECT_EQ(second->GetPosition(), wxPoint(5, caption + 5 + 40 + 5));
  EXPECT_EQ(first->GetSize().x, 300 - 10) << "5 pixels each side";
  // The gap stands before each window and none follows the last one: 5 + 40 + 5 + 30 puts 80
  // pixels below the caption.
  EXPECT_EQ(panel.Item()->PanelLength(), caption + 5 + 40 + 5 + 30);
  // An empty panel handle is answered with -1 instead of being used.
  EXPECT_EQ(bar->AddFoldPanelWindow(wxFoldPanel(), first), -1);
}

// Style 33: the two-part gradient, the text at (5, 2), no icon, and clicks do nothing.
TEST_F(OldFoldPanelBarTest, Style33CaptionHasNoIconAndIgnoresClicks) {
  wxFoldPanelBar* bar = MakeBar(wxTAB_TRAVERSAL | wxNO_BORDER, 0);
  const wxFoldPanel styled = bar->AddFoldPanel("Properties", PropertiesStyle());
  wxCaptionBar* caption = styled.Item()->GetCaptionBar();
  const wxSize size = caption->GetSize();
  const wxImage image =
      VQ::Test::PaintToImage(size, [&](wxDC& dc) { caption->Render(dc); });
  VQ::Test::SavePng(image, "old-caption-style33");
  // Column size.x - 2 lies far right of the text and so shows the bare gradient. The first colour
  // is at the top, and the third one at half height, where the second part of the gradient starts.
  EXPECT_EQ(PixelAt(image, size.x - 2, 0), wxColour(186, 208, 220));
  EXPECT_EQ(PixelAt(image, size.x - 2, size.y / 2), wxColour(126, 172, 198));
  // Nothing left of the text but the gradient: no icon.
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < 5; ++x) {
      // The gradient runs downwards, so a row has one colour throughout. Comparing each row with
      // its own right end finds an icon in columns 0 to 4 without knowing the gradient's values.
      EXPECT_EQ(PixelAt(image, x, y), PixelAt(image, size.x - 2, y)) << x << ", " << y;
    }
  }
  // The caption's ink (against the same caption without text) lies where text drawn at (5, 2)
  // in the caption font lies; a pixel of slack for faint anti-aliased edges.
  const wxFoldPanel blank = bar->AddFoldPanel("", PropertiesStyle());
  // Both captions need the same size, because the gradient is spread over the height; otherwise
  // the difference would contain background as well as ink.
  blank.Item()->GetCaptionBar()->SetSize(size);
  const wxImage gradient = VQ::Test::PaintToImage(
      size, [&](wxDC& dc) { blank.Item()->GetCaptionBar()->Render(dc); });
  const wxRect ink = VQ::Test::DifferenceBox(image, gradient);
  const wxImage reference = VQ::Test::PaintToImage(size, [&](wxDC& dc) {
    dc.SetFont(caption->GetCaptionStyle().GetCaptionFont());
    dc.DrawText("Properties", 5, 2);
  });
  // The reference is compared with an image on which nothing was painted, which leaves just the
  // box of the letters.
  const wxRect expected =
      VQ::Test::DifferenceBox(reference, VQ::Test::PaintToImage(size, [](wxDC&) {}));
  ASSERT_FALSE(expected.IsEmpty());
  EXPECT_NEAR(ink.GetLeft(), expected.GetLeft(), 1);
  EXPECT_NEAR(ink.GetTop(), expected.GetTop(), 1);
  EXPECT_NEAR(ink.GetRight(), expected.GetRight(), 1);
  EXPECT_NEAR(ink.GetBottom(), expected.GetBottom(), 1);

  int folds = 0;
  frame()->Bind(vqEVT_OLD_CAPTION_BAR, [&](wxCaptionBarEvent&) { ++folds; });
  VQ::Test::SendMouse(caption, wxEVT_LEFT_DOWN, wxPoint(30, 5), true);
  // The queue is emptied before counting, so that a fold notification posted for later would be
  // counted too.
  VQ::Test::PumpPending();
  EXPECT_EQ(folds, 0);
  EXPECT_FALSE(styled.Item()->IsCollapsed());
}

TEST_F(OldFoldPanelBarTest, ClickFoldsAndTheEventCarriesTheBarsId) {
  wxFoldPanelBar* bar = MakeBar(wxTAB_TRAVERSAL | wxNO_BORDER, 0);
  const wxFoldPanel a = AddPanel(bar, "Print", 100);
  const wxFoldPanel b = AddPanel(bar, "Sound", 100);
  int id = 0;
  frame()->Bind(vqEVT_OLD_CAPTION_BAR, [&](wxCaptionBarEvent& e) { id = e.GetId(); });
  VQ::Test::SendMouse(a.Item()->GetCaptionBar(), wxEVT_LEFT_DOWN, wxPoint(30, 5), true);
  // The fold is awaited in the event loop instead of being expected as soon as the mouse event has
  // been sent.
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return a.Item()->IsCollapsed(); }));
  EXPECT_EQ(id, bar->GetId());
  // The folded panel takes up no more than its caption, so the next panel moves up to the
  // caption's lower edge.
  EXPECT_EQ(b.Item()->GetPosition().y, a.Item()->GetCaptionBar()->GetSize().y);
  // The icon is drawn (style 1) at the left edge.
  const wxSize size = a.Item()->GetCaptionBar()->GetSize();
  const wxImage image = VQ::Test::PaintToImage(
      size, [&](wxDC& dc) { a.Item()->GetCaptionBar()->Render(dc); });
  // The icon is 16 high and centred: in a caption 24 high it starts at row 4, and the pixel read
  // is in row 12, its middle.
  EXPECT_EQ(PixelAt(image, 6, (size.y - 16) / 2 + 8), *wxBLACK);
}

// Flag 0x2: collapsing the middle of three panels puts it flush with the bottom edge.
TEST_F(OldFoldPanelBarTest, CollapsedPanelMovesFlushToTheEnd) {
  wxFoldPanelBar* bar = MakeBar(wxTAB_TRAVERSAL | wxNO_BORDER, kFoldBarCollapsedToEnd);
  const wxFoldPanel a = AddPanel(bar, "Print", 100);
  const wxFoldPanel b = AddPanel(bar, "E-mail", 100);
  const wxFoldPanel c = AddPanel(bar, "Help", 100);
  bar->Collapse(b);
  const int caption = b.Item()->GetCaptionBar()->GetSize().y;
  EXPECT_EQ(a.Item()->GetPosition().y, 0);
  EXPECT_EQ(c.Item()->GetPosition().y, a.Item()->StackLength());
  EXPECT_EQ(b.Item()->GetPosition().y, 600 - caption);
  int collapsed = 0, expanded = 0;
  // The return value is the sum of both totals. With a caption of 20 and open panels of 125 it is
  // 20 + 250 = 270, of which `collapsed` gets 20 and `expanded` 250.
  EXPECT_EQ(bar->StackTotals(collapsed, expanded), caption + 2 * a.Item()->StackLength());
  EXPECT_EQ(collapsed, caption);
  const wxRect area = bar->MoveCollapsedToEnd();
  // The returned area reaches from the end of the open panels to the bottom of the bar, so it
  // includes the collapsed caption: with 250 expanded it is 350 high.
  EXPECT_EQ(area, wxRect(0, expanded, 300, 600 - expanded));
  bar->Expand(b);
  // Expanding puts the panel back in its place between the other two; the move to the end did not
  // change the order.
  EXPECT_EQ(b.Item()->GetPosition().y, a.Item()->StackLength());
  EXPECT_EQ(c.Item()->GetPosition().y, 2 * a.Item()->StackLength());
}

TEST_F(OldFoldPanelBarTest, UnsetColoursKeepTheirDefaults) {
  wxFoldPanelBar* bar = MakeBar(wxTAB_TRAVERSAL | wxNO_BORDER, 0);
  W::CaptionBarStyle style;
  // Just the second colour is set. The others must be filled in one by one: white for the first
  // and third, the panel's background for the fourth, and 1 for the caption style.
  style.SetSecondColour(*wxRED);
  const wxFoldPanel panel = bar->AddFoldPanel("Map", style);
  const W::CaptionBarStyle& s = panel.Item()->GetCaptionBar()->GetCaptionStyle();
  EXPECT_EQ(s.GetFirstColour(), *wxWHITE);
  EXPECT_EQ(s.GetSecondColour(), *wxRED);
  EXPECT_EQ(s.GetThirdColour(), *wxWHITE);
  EXPECT_EQ(s.GetFourthColour(), panel.Item()->GetBackgroundColour());
  EXPECT_EQ(s.GetCaptionStyle(), 1);
}

}  // namespace
