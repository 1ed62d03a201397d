// The tool panel base in real windows: title bar measures, where it opens under its owner,
// following the top window, collapsing and its owner going away; its painted background.
#include "velquin/toolpanels/tool_panel_base.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <cstdlib>

#include "tool_panel_fixture.h"
#include "velquin/toolpanels/tool_panel_events.h"
#include "velquin/toolpanels/tool_panel_ids.h"

namespace {

using VQ::Test::PumpUntil;

// The base with a plain 120 x 40 content and any title.
class BareToolPanel : public ToolPanelBase {
 public:
  BareToolPanel(wxWindow* owner, const wxString& title) { Create(owner, title); }
  void CreateControls(wxPanel* content) override {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    content->SetSizer(sizer);
    sizer->Add(120, 40);
    sizer->SetSizeHints(content);
  }
};

class ToolPanelBaseTest : public VQ::Test::ToolPanelTest {};

bool Near(const wxColour& c, int r, int g, int b, int tolerance = 3) {
  return std::abs(c.Red() - r) <= tolerance && std::abs(c.Green() - g) <= tolerance &&
         std::abs(c.Blue() - b) <= tolerance;
}

TEST_F(ToolPanelBaseTest, TitleBarAndTabFromTheMeasuredTitle) {
  auto* empty = new BareToolPanel(owner(), "");
  EXPECT_EQ(empty->GetTitleTabWidth(), 20) << "an empty title gives a 20-pixel tab";
  EXPECT_EQ(empty->GetTitleBarHeight(), 25);

  auto* panel = new BareToolPanel(owner(), "Defog");
  const velquin::TitleExtents t = panel->GetTitleExtents();
  ASSERT_GT(t.width, 0);
  ASSERT_LE(t.height + t.descent + t.leading, 21) << "the interface font is small";
  EXPECT_EQ(panel->GetTitleBarHeight(), 25) << "a small title still gives 25 pixels";
  EXPECT_EQ(panel->GetTitleTabWidth(), static_cast<int>(t.width + 20));
  EXPECT_EQ(panel->GetCollapseButton()->GetId(), velquin::ToolPanelIds::kCollapse);
  EXPECT_EQ(panel->GetCollapseButton()->GetSize(), wxSize(25, 24));
  EXPECT_EQ(panel->GetName(), "dialog");
  EXPECT_FALSE(panel->HasFlag(wxCAPTION));
  EXPECT_EQ(panel->GetParent(), bar()) << "the owner's parent holds the panel";
  EXPECT_EQ(panel->GetOffsetY(), owner()->GetSize().GetHeight()) << "until the owner sets it";
  // Content below the title row (as high as the collapse button) and the 1-pixel gap, inside
  // a 1-pixel border.
  EXPECT_EQ(panel->GetContent()->GetPosition(), wxPoint(1, 24 + 1 + 1));
  EXPECT_EQ(panel->GetClientSize(), wxSize(122, 24 + 1 + 40 + 2));

  // A new title is measured, the layout stays.
  const wxSize size = panel->GetSize();
  panel->SetPanelTitle("Exposure Contrast and more");
  EXPECT_EQ(panel->GetPanelTitle(), "Exposure Contrast and more");
  EXPECT_GT(panel->GetTitleExtents().width, t.width);
  EXPECT_EQ(panel->GetSize(), size);
}

TEST_F(ToolPanelBaseTest, OpensUnderItsOwnerInScreenCoordinates) {
  auto* panel = new BareToolPanel(owner(), "Defog");
  EXPECT_FALSE(panel->IsShown()) << "created hidden";
  panel->SetOffsetY(34);
  ASSERT_TRUE(OpenShown(panel));
  const wxRect owner_rect = owner()->GetScreenRect();
  const wxRect rect = panel->GetScreenRect();
  EXPECT_EQ(rect.GetRight(), owner_rect.GetRight()) << "right edges in line";
  EXPECT_EQ(rect.GetTop(), owner_rect.GetTop() + 34);
  EXPECT_EQ(panel->GetShowPosition(),
            bar()->ClientToScreen(owner()->GetPosition() +
                                  wxPoint(owner()->GetSize().x - panel->GetSize().x, 34)));
  EXPECT_TRUE(panel->IsOpen());
  VQ::Test::SaveWindowPng(panel, "tool_panel_base");
}

TEST_F(ToolPanelBaseTest, FollowsTheTopWindowOnlyWhileShownAndPassesTheMoveOn) {
  int frame_moves = 0;
  // Bound before the panel binds its own: it runs after the panel's handler, so it sees the
  // move only when the panel passed it on.
  frame()->Bind(wxEVT_MOVE, [&](wxMoveEvent& e) {
    ++frame_moves;
    e.Skip();
  });
  auto* panel = Open(new BareToolPanel(owner(), "Defog"));
  const wxPoint start = frame()->GetPosition();

  int moves = frame_moves;
  frame()->Move(start + wxPoint(30, 20));
  ASSERT_TRUE(PumpUntil([&] { return frame_moves > moves; })) << "the frame never moved";
  ASSERT_TRUE(PumpUntil([&] { return panel->GetScreenPosition() == panel->GetShowPosition(); }));
  EXPECT_EQ(panel->GetScreenRect().GetRight(), owner()->GetScreenRect().GetRight());

  panel->Hide();
  const wxPoint hidden_at = panel->GetScreenPosition();
  moves = frame_moves;
  frame()->Move(start);
  ASSERT_TRUE(PumpUntil([&] { return frame_moves > moves; }))
      << "the move reaches the frame's other handlers while the panel is hidden";
  ASSERT_TRUE(PumpUntil([&] { return panel->GetShowPosition() != hidden_at; }))
      << "the owner moved with the frame";
  VQ::Test::PumpPending();
  EXPECT_EQ(panel->GetPosition(), hidden_at) << "a hidden panel stays where it was";
}

// The tool bar lays its buttons out again when it is resized; the toolkit reports no move of
// a child window, so the panel takes the owner's new place after the tool bar's size change.
TEST_F(ToolPanelBaseTest, FollowsItsOwnerWhenTheToolBarLaysItOutAgain) {
  auto* panel = Open(new BareToolPanel(owner(), "Defog"));
  const wxPoint owner_was = owner()->GetScreenPosition();
  frame()->SetSize(frame()->GetSize() + wxSize(60, 0));
  ASSERT_TRUE(PumpUntil([&] { return owner()->GetScreenPosition() != owner_was; }))
      << "the button stands at the bar's right end";
  ASSERT_TRUE(PumpUntil([&] { return panel->GetScreenPosition() == panel->GetShowPosition(); }));
  EXPECT_EQ(panel->GetScreenRect().GetRight(), owner()->GetScreenRect().GetRight());
  EXPECT_EQ(panel->GetScreenRect().GetTop(),
            owner()->GetScreenRect().GetTop() + panel->GetOffsetY());
}

TEST_F(ToolPanelBaseTest, CollapseHidesBeforeTheQueuedEventArrives) {
  auto* panel = Open(new BareToolPanel(owner(), "Defog"));
  wxBitmapButton* collapse = panel->GetCollapseButton();
  VQ::Test::SimulateClick(collapse, VQ::Test::ClientCentre(collapse));
  ASSERT_TRUE(PumpUntil([&] { return !EventsOf(vqEVT_TOOLPANEL_COLLAPSED).empty(); }));
  const auto collapsed = EventsOf(vqEVT_TOOLPANEL_COLLAPSED);
  ASSERT_EQ(collapsed.size(), 1u);
  EXPECT_EQ(collapsed[0].id, kOwnerId);
  EXPECT_EQ(collapsed[0].sender, panel);
  EXPECT_FALSE(collapsed[0].sender_shown) << "hidden before the event arrived";
  EXPECT_FALSE(panel->IsShown());
  EXPECT_EQ(leaked(), 0) << "the button event stays in the panel";
}

TEST_F(ToolPanelBaseTest, WithoutOwnerOrAfterItIsGoneThePanelOpensAtTheOrigin) {
  auto* orphan = new BareToolPanel(nullptr, "Defog");
  EXPECT_EQ(orphan->GetShowPosition(), wxPoint(0, 0));
  ASSERT_TRUE(OpenShown(orphan));
  EXPECT_EQ(orphan->GetScreenPosition(), wxPoint(0, 0));
  orphan->Destroy();

  auto* panel = new BareToolPanel(owner(), "Defog");
  EXPECT_NE(panel->GetShowPosition(), wxPoint(0, 0));
  owner()->Destroy();
  EXPECT_EQ(panel->GetOwner(), nullptr);
  EXPECT_EQ(panel->GetShowPosition(), wxPoint(0, 0));
  ASSERT_TRUE(OpenShown(panel));
  const wxPoint at = panel->GetScreenPosition();
  EXPECT_EQ(at, wxPoint(0, 0));
  // Nothing is followed any more.
  frame()->Move(frame()->GetPosition() + wxPoint(10, 10));
  VQ::Test::PumpPending();
  EXPECT_EQ(panel->GetScreenPosition(), at);
}

TEST_F(ToolPanelBaseTest, PaintsTheTitleBandTheTabAndTheBody) {
  auto* panel = new BareToolPanel(owner(), "Defog");
  const wxSize size = panel->GetSize();
  const int bar = panel->GetTitleBarHeight(), tab = panel->GetTitleTabWidth();
  const wxImage image = VQ::Test::PaintToImage(
      size, [&](wxDC& dc) { panel->PaintBackground(dc); }, wxColour(255, 0, 255));
  auto at = [&](int x, int y) { return VQ::Test::PixelAt(image, x, y); };
  EXPECT_TRUE(Near(at(size.x / 2, size.y - 6), 240, 240, 240)) << VQ::Test::ColourText(at(size.x / 2, size.y - 6));
  EXPECT_TRUE(Near(at(0, bar + 10), 165, 165, 165, 40)) << "the body's left border";
  // The band beside the tab: its gradient starts at (199, 199, 199) at the top.
  EXPECT_TRUE(Near(at(size.x - 6, 2), 199, 199, 199, 12)) << VQ::Test::ColourText(at(size.x - 6, 2));
  EXPECT_TRUE(Near(at(size.x - 6, bar - 1), 165, 165, 165, 30)) << "the line under the band";
  // The tab: near white at its top, opening into the body (no line under it).
  EXPECT_GT(at(2, 4).Red(), 235) << VQ::Test::ColourText(at(2, 4));
  EXPECT_TRUE(Near(at(tab / 4, bar), 240, 240, 240, 4)) << VQ::Test::ColourText(at(tab / 4, bar));
  // The title is drawn in the tab.
  int dark = 0;
  for (int y = 2; y < bar; ++y) {
    for (int x = 2; x < tab - 2; ++x) dark += at(x, y).Red() < 100;
  }
  EXPECT_GT(dark, 10) << "title text in the tab";
}

}  // namespace
