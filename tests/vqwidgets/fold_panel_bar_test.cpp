/*
 * Tests a bar of foldable panels from the stacking of its items down to the pixels of a single
 * caption. A click on a caption only queues the fold, so those tests run the event loop until the
 * state changes, whereas Collapse and Expand called on the bar take effect at once. AddPanel
 * builds panels of a known length, which makes the overflow sums for automatic collapsing
 * predictable. Caption tests render into images and compare them with a model, a reference drawing
 * or single pixels.
 */
#include "vqwidgets/foldbar/fold_panel_bar.h"

#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/panel.h>

#include <vector>

#include "support/gui.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PixelAt;

// A frame whose 300-pixel-high side panel holds the bar at its top, as a view's splitter does.
class FoldPanelBarTest : public VQ::Test::FrameTest {
 protected:
  FoldPanelBarTest() : FrameTest(wxSize(400, 300), "Fold panels") {}
  void SetUp() override {
    FrameTest::SetUp();
    side_ = new wxPanel(frame(), wxID_ANY, wxPoint(0, 0), wxSize(260, 300));
    bar_ = new W::vqFoldPanelBar(side_);
    bar_->SetSize(0, 0, 260, 300);
  }

  // A panel with one window, `length` pixels long in all (caption, gap and window).
  W::vqFoldPanel AddPanel(const wxString& caption, bool collapsed, int length) {
    const W::vqFoldPanel panel = bar_->AddFoldPanel(caption, collapsed);
    // The caption height depends on the font, so it is measured and the content gets what is left:
    // with a 20-pixel caption and a length of 200, 200 - 20 - 8 = 172.
    const int caption_height = panel.Item()->GetCaptionBar()->GetSize().y;
    // The window is created as a child of the panel's item, not of the bar.
    auto* content = new wxPanel(panel.Item(), wxID_ANY, wxDefaultPosition,
                                wxSize(200, length - caption_height - 8));
    EXPECT_EQ(bar_->AddFoldPanelWindow(panel, content), 0);
    return panel;
  }

  // A left click on a caption as the mouse would deliver it.
  static void ClickCaption(const W::vqFoldPanel& panel, int x = 40) {
    // The default x of 40 lies right of the fold icon and, in these wide captions, well left of
    // the link pixels at the right edge, so the click means fold.
    VQ::Test::SendMouse(panel.Item()->GetCaptionBar(), wxEVT_LEFT_DOWN, wxPoint(x, 5), true);
  }

  std::vector<bool> Collapsed() const {
    std::vector<bool> out;
    for (std::size_t i = 0; i < bar_->GetCount(); ++i) out.push_back(bar_->GetItem(i)->IsCollapsed());
    return out;
  }

  // Each item must start exactly where the one above ends. The loop starts at 1, so a bar with
  // fewer than two items passes.
  void ExpectGapless() const {
    for (std::size_t i = 1; i < bar_->GetCount(); ++i) {
      const W::vqFoldPanelItem* above = bar_->GetItem(i - 1);
      EXPECT_EQ(bar_->GetItem(i)->GetPosition().y, above->GetPosition().y + above->StackLength())
          << "item " << i;
    }
  }

  wxPanel* side_ = nullptr;
  W::vqFoldPanelBar* bar_ = nullptr;
};

TEST_F(FoldPanelBarTest, PanelsStackGaplesslyAndFitTheBarWidth) {
  const W::vqFoldPanel a = AddPanel("Image Type", false, 200);
  const W::vqFoldPanel b = AddPanel("Edit Image", true, 200);
  AddPanel("Panorama Type", false, 150);
  ExpectGapless();
  EXPECT_EQ(a.Item()->GetSize(), wxSize(260, 200));
  // A collapsed item shrinks to its caption, although its window still counts for the length once
  // expanded.
  EXPECT_EQ(b.Item()->GetSize().y, b.Item()->GetCaptionBar()->GetSize().y);
  // The window sits 5 in and 8 below the caption, 15 narrower than the bar.
  const wxWindow* content = a.Item()->GetEntries()[0]->window;
  EXPECT_EQ(content->GetPosition(), wxPoint(5, a.Item()->GetCaptionBar()->GetSize().y + 8));
  EXPECT_EQ(content->GetSize().x, 260 - 15);

  // The width must pass from the bar through the inner panel to the items and their windows: 220
  // for the item and 220 - 15 = 205 for the window.
  bar_->SetSize(0, 0, 220, 300);
  VQ::Test::PumpPending();
  EXPECT_EQ(bar_->GetInnerPanel()->GetSize(), wxSize(220, 300));
  EXPECT_EQ(a.Item()->GetSize().x, 220);
  EXPECT_EQ(content->GetSize().x, 205);
}

TEST_F(FoldPanelBarTest, ClickFoldsOnlyAfterTheClickHasReturned) {
  const W::vqFoldPanel a = AddPanel("Image Type", false, 120);
  AddPanel("Pano EXIF", false, 120);
  ClickCaption(a);
  EXPECT_FALSE(a.Item()->IsCollapsed()) << "the fold request is queued, not handled at once";
  // PumpUntil gives false if the fold never comes, and the ASSERT then stops the test before the
  // second click could start from the wrong state.
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return a.Item()->IsCollapsed(); }));
  ExpectGapless();
  ClickCaption(a);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !a.Item()->IsCollapsed(); }));
  ExpectGapless();
}

// 300 pixels of parent, 200-pixel panels: expanding the third by a click collapses the panel
// expanded longest ago, then the next one, as the stack still overflows.
TEST_F(FoldPanelBarTest, AutoCollapseFoldsTheOldestExpandedPanels) {
  // Must be on before the click, since the click is what triggers the collapsing.
  bar_->EnableAutoCollapse();
  AddPanel("Image Type", false, 200);
  AddPanel("Panorama Type", false, 200);
  const W::vqFoldPanel third = AddPanel("Pano EXIF", true, 200);
  ClickCaption(third);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !third.Item()->IsCollapsed(); }));
  // Open, the three panels need 600 pixels. Folding the first leaves 400 and a caption, still over
  // 300; folding the second leaves 200 and two captions, which fit.
  EXPECT_EQ(Collapsed(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(bar_->GetExpandedPanels(), (std::vector<W::vqFoldPanelItem*>{third.Item()}));
  ExpectGapless();
}

TEST_F(FoldPanelBarTest, AutoCollapseStopsAtTheClickedPanel) {
  bar_->EnableAutoCollapse();
  AddPanel("Image Type", false, 100);
  // At 400 pixels this panel is too tall for the 300 available even alone, so folding the other
  // one cannot make the stack fit. The clicked panel must stay open all the same.
  const W::vqFoldPanel tall = AddPanel("Edit Image", true, 400);
  ClickCaption(tall);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return !tall.Item()->IsCollapsed(); }));
  EXPECT_EQ(Collapsed(), (std::vector<bool>{true, false})) << "the clicked panel overflows";
}

TEST_F(FoldPanelBarTest, ExpandFromCodeNeverCollapsesAndIsListedEachTime) {
  bar_->EnableAutoCollapse();
  const W::vqFoldPanel a = AddPanel("Image Type", false, 200);
  const W::vqFoldPanel b = AddPanel("Edit Image", true, 200);
  bar_->Expand(b);
  // The second call is deliberate: the list of expanded panels takes a new entry even for a panel
  // that is already open.
  bar_->Expand(b);
  EXPECT_EQ(Collapsed(), (std::vector<bool>{false, false}));
  EXPECT_EQ(bar_->GetExpandedPanels(),
            (std::vector<W::vqFoldPanelItem*>{a.Item(), b.Item(), b.Item()}));
  // One Collapse removes both entries of b, so a folded panel cannot linger in the list.
  bar_->Collapse(b);
  EXPECT_EQ(bar_->GetExpandedPanels(), (std::vector<W::vqFoldPanelItem*>{a.Item()}));
  // A default-made panel refers to no item. Collapse and Expand must leave the stack as it is, and
  // adding a window reports -1.
  bar_->Collapse(W::vqFoldPanel());
  bar_->Expand(W::vqFoldPanel());
  EXPECT_EQ(bar_->AddFoldPanelWindow(W::vqFoldPanel(), side_), -1);
  ExpectGapless();
}

TEST_F(FoldPanelBarTest, ClickInTheLastFivePixelsSendsTheLinkEvent) {
  const W::vqFoldPanel a = AddPanel("Image Type", false, 120);
  int links = 0, folds = 0;
  frame()->Bind(vqEVT_CAPTION_BAR_LINK, [&](wxCommandEvent& e) {
    ++links;
    EXPECT_EQ(e.GetEventObject(), a.Item()->GetCaptionBar());
  });
  // This frame-level count goes up and the panel still folds, so the event has to travel on past
  // the code that does the folding.
  frame()->Bind(vqEVT_CAPTION_BAR, [&](W::vqCaptionBarEvent&) { ++folds; });
  const int width = a.Item()->GetCaptionBar()->GetSize().x;
  // width - 3 is inside the last five pixels, width - 6 just outside.
  ClickCaption(a, width - 3);
  EXPECT_EQ(links, 1) << "sent at once";
  // A wrongly queued fold would arrive only now, so the zero count means something only after
  // pumping.
  VQ::Test::PumpPending();
  EXPECT_EQ(folds, 0);
  EXPECT_FALSE(a.Item()->IsCollapsed());
  EXPECT_TRUE(a.Item()->GetCaptionBar()->IsLinkVisited());
  // Just left of those pixels the click folds.
  ClickCaption(a, width - 6);
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return a.Item()->IsCollapsed(); }));
  EXPECT_EQ(folds, 1);
  EXPECT_EQ(links, 1);
}

TEST_F(FoldPanelBarTest, CaptionEventCopiesKeepTheCaptionOnly) {
  const W::vqFoldPanel a = AddPanel("Image Type", false, 120);
  // Queued events are handled as clones, so what a copy drops is lost to handlers of a posted
  // event.
  W::vqCaptionBarEvent event(vqEVT_CAPTION_BAR, 0);
  event.SetCaptionBar(a.Item()->GetCaptionBar());
  event.SetTag(a.Item());
  event.SetFoldStatus(true);
  // Clone hands over a new object that the caller has to delete.
  std::unique_ptr<wxEvent> copy(event.Clone());
  auto* typed = dynamic_cast<W::vqCaptionBarEvent*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->GetCaptionBar(), a.Item()->GetCaptionBar());
  EXPECT_EQ(typed->GetTag(), nullptr);
  EXPECT_FALSE(typed->GetFoldStatus());
  // The answer comes from the caption at the time of the call, not from a stored state, which is
  // why the same copy answers false after the Collapse below.
  EXPECT_TRUE(typed->CaptionExpanded());
  bar_->Collapse(a);
  EXPECT_FALSE(typed->CaptionExpanded());
  // Without a caption the event must answer false instead of following a null pointer.
  EXPECT_FALSE(W::vqCaptionBarEvent().CaptionExpanded());
}

// A style-1 caption 21 pixels high, painted into a memory bitmap.
TEST_F(FoldPanelBarTest, TwoPartGradientRowsOfA21PixelCaption) {
  // Stands directly on the side panel, outside the bar, so its height can be set to exactly 21.
  auto* caption = new W::vqCaptionBar(side_, "A", "", nullptr, W::CaptionBarStyle());
  caption->SetSize(0, 0, 200, 21);
  const wxImage image = VQ::Test::PaintToImage(wxSize(200, 21), [&](wxDC& dc) { caption->Render(dc); });
  VQ::Test::SavePng(image, "fold-caption-style1");
  // The model's rows are what the caption must show (away from the text).
  const W::Fills fills = W::FoldCaptionFills(1, 0, 0, 200, 21,
                                            {{186, 208, 220}, {149, 187, 207}, {126, 172, 198}, {201, 220, 230}});
  for (int y = 0; y < 21; ++y) {
    W::Rgb expected;
    for (const W::FillRect& f : fills) {
      // No break here: the fills are painted in order and later ones cover earlier ones, so the
      // last match is the visible colour.
      if (f.rect.Contains(150, y)) expected = f.colour;
    }
    EXPECT_EQ(PixelAt(image, 150, y), wxColour(expected.red, expected.green, expected.blue))
        << "row " << y << " shows " << VQ::Test::ColourText(PixelAt(image, 150, y));
  }
  EXPECT_EQ(PixelAt(image, 150, 0), wxColour(186, 208, 220));
  // The second part begins at row 21 / 2 = 10 with the third colour.
  EXPECT_EQ(PixelAt(image, 150, 10), wxColour(126, 172, 198));
  // The last row repeats the one above instead of going a step further.
  EXPECT_EQ(PixelAt(image, 150, 20), PixelAt(image, 150, 19));
  EXPECT_NE(PixelAt(image, 150, 9), PixelAt(image, 150, 8));
  caption->Destroy();
}

TEST_F(FoldPanelBarTest, CaptionShowsTheFoldIconWithoutItsKeyColour) {
  const W::vqFoldPanel a = AddPanel("Image Type", false, 120);
  W::vqCaptionBar* caption = a.Item()->GetCaptionBar();
  const wxSize size = caption->GetSize();
  // Renders the state at the time of the call, so calling it before and after the Collapse gives
  // the two icons.
  auto paint = [&] {
    return VQ::Test::PaintToImage(size, [&](wxDC& dc) { caption->Render(dc); });
  };
  // The 16-pixel icon is centred in height and starts at x = 2; a 22-pixel caption gives top = 3.
  const int top = (size.y - 16) / 2;
  const wxImage open = paint();
  EXPECT_EQ(PixelAt(open, 2 + 8, top + 8), *wxBLACK) << "triangle pointing down";
  bar_->Collapse(a);
  const wxImage closed = paint();
  EXPECT_EQ(PixelAt(closed, 2 + 6, top + 8), *wxBLACK) << "triangle pointing right";
  // This spot lies outside the triangle pointing right, so the test fails if any solid black shape
  // is drawn there.
  EXPECT_NE(PixelAt(closed, 2 + 8, top + 11), *wxBLACK);
  for (const wxImage* image : {&open, &closed}) {
    for (int y = 0; y < size.y; ++y) {
      for (int x = 0; x < 20; ++x) {
        // The key colour marks the icon's transparent pixels. The first 20 columns span the whole
        // icon, columns 2 to 17.
        ASSERT_NE(PixelAt(*image, x, y), wxColour(0, 128, 128)) << x << ", " << y;
      }
    }
  }
}

// The caption text right of the fold icon at (22, 2), the link text 5 pixels from the right
// edge, underlined and green until visited.
TEST_F(FoldPanelBarTest, CaptionTextAndLinkTextPositions) {
  const W::vqFoldPanel a = bar_->AddFoldPanel("Image Type", false, "Reset");
  const W::vqFoldPanel blank = bar_->AddFoldPanel("", false, "");
  W::vqCaptionBar* caption = a.Item()->GetCaptionBar();
  const wxSize size = caption->GetSize();
  // Given the same size, the two captions differ only in their text, so the difference of their
  // images is the ink alone.
  blank.Item()->GetCaptionBar()->SetSize(size);
  const wxImage with = VQ::Test::PaintToImage(size, [&](wxDC& dc) { caption->Render(dc); });
  const wxImage without = VQ::Test::PaintToImage(
      size, [&](wxDC& dc) { blank.Item()->GetCaptionBar()->Render(dc); });
  VQ::Test::SavePng(with, "fold-caption-link");
  const int link_width = caption->GetTextExtent("Reset").x;
  // Draws the same words at the expected places on a plain background. Comparing ink boxes instead
  // of coordinates leaves out the blank margins of the font.
  const wxImage reference = VQ::Test::PaintToImage(size, [&](wxDC& dc) {
    dc.SetFont(caption->GetFont());
    dc.DrawText("Image Type", 22, 2);
    wxFont underlined = caption->GetFont();
    underlined.SetUnderlined(true);
    dc.SetFont(underlined);
    dc.DrawText("Reset", size.x - link_width - 5, 2);
  });
  const wxRect ink = VQ::Test::DifferenceBox(with, without);
  const wxRect expected =
      VQ::Test::DifferenceBox(reference, VQ::Test::PaintToImage(size, [](wxDC&) {}));
  // An empty reference box would make the four comparisons below meaningless.
  ASSERT_FALSE(expected.IsEmpty());
  EXPECT_NEAR(ink.GetLeft(), expected.GetLeft(), 1);
  EXPECT_NEAR(ink.GetTop(), expected.GetTop(), 1);
  EXPECT_NEAR(ink.GetRight(), expected.GetRight(), 1);
  EXPECT_NEAR(ink.GetBottom(), expected.GetBottom(), 1);
  // The link's ink is green (25, 172, 0) before a click.
  int green = 0;
  for (int y = 0; y < size.y; ++y) {
    for (int x = size.x - link_width - 5; x < size.x - 5; ++x) {
      const wxColour c = PixelAt(with, x, y);
      // Adds one for a clearly green pixel. The margin of 60 lets softened glyph edges count: 172
      // beats 25 + 60 = 85.
      green += c.Green() > c.Red() + 60 && c.Green() > c.Blue() + 60;
    }
  }
  EXPECT_GT(green, 5);
  EXPECT_EQ(caption->GetCurrentLinkColour(), wxColour(25, 172, 0));
  // The middle of the link text, well left of the last five pixels, so with a link text the
  // clickable area covers the text too.
  VQ::Test::SendMouse(caption, wxEVT_LEFT_DOWN, wxPoint(size.x - link_width / 2 - 5, 8), true);
  EXPECT_EQ(caption->GetCurrentLinkColour(), wxTheColourDatabase->Find("PURPLE"));
  VQ::Test::SendMouse(caption, wxEVT_MOTION, wxPoint(size.x - link_width / 2 - 5, 8));
  // Hovering shows red even though the link is already visited.
  EXPECT_EQ(caption->GetCurrentLinkColour(), wxTheColourDatabase->Find("RED"));
}

TEST_F(FoldPanelBarTest, CaptionSizeAndStyleDefaults) {
  W::CaptionBarStyle style;
  style.SetCaptionStyle(3);
  style.SetFirstColour(wxColour(10, 20, 30));
  const W::vqFoldPanel a = bar_->AddFoldPanel("Ceiling/ Floor", false, wxEmptyString, style);
  W::vqCaptionBar* caption = a.Item()->GetCaptionBar();
  const W::CaptionBarStyle& s = caption->GetCaptionStyle();
  EXPECT_EQ(s.GetCaptionStyle(), 3);
  EXPECT_EQ(s.GetFirstColour(), wxColour(10, 20, 30));
  // Not set in the given style, so it has to come from the defaults while the style and first
  // colour set above are kept.
  EXPECT_EQ(s.GetSecondColour(), wxColour(149, 187, 207));
  EXPECT_TRUE(s.CaptionFontUsed());
  EXPECT_EQ(s.GetCaptionColour(), *wxBLACK);
  const wxSize text = caption->GetTextExtent("Ceiling/ Floor");
  // Icon 16, gap 2, text and 10 spare: a text of 80 x 15 asks for 108 x 19.
  EXPECT_EQ(caption->GetBestSize(), wxSize(16 + 2 + text.x + 10, text.y + 4));
}

TEST(CaptionBarStyle, MergeCopiesOnlyWhatIsSet) {
  W::CaptionBarStyle base;
  base.SetFirstColour(*wxRED);
  base.SetCaptionStyle(2);
  W::CaptionBarStyle over;
  over.SetSecondColour(*wxGREEN);
  over.SetCaptionColour(*wxBLUE);
  over.SetCaptionFont(*wxITALIC_FONT);
  base.Merge(over);
  EXPECT_EQ(base.GetFirstColour(), *wxRED);
  EXPECT_EQ(base.GetSecondColour(), *wxGREEN);
  EXPECT_TRUE(base.CaptionColourUsed());
  EXPECT_EQ(base.GetCaptionColour(), *wxBLUE);
  EXPECT_TRUE(base.CaptionFontUsed());
  EXPECT_FALSE(base.ThirdColourUsed());
  // The merged style carries no caption style of its own, so the 2 stays; copying its default of 1
  // would fail here.
  EXPECT_EQ(base.GetCaptionStyle(), 2);
  // Merging an object into itself must not lose what it holds.
  base.Merge(base);
  EXPECT_EQ(base.GetCaptionStyle(), 2);
  base.Clear();
  EXPECT_FALSE(base.FirstColourUsed() || base.SecondColourUsed() || base.CaptionColourUsed() ||
               base.CaptionFontUsed() || base.CaptionStyleUsed());
  // After Clear the getter still gives 1, the default, so only CaptionStyleUsed tells an unset
  // style from a chosen 1.
  EXPECT_EQ(base.GetCaptionStyle(), 1);
}

}  // namespace
