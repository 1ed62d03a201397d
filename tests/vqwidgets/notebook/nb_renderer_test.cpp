/*
 * Paints notebook tab rows into images and compares them with the records the renderers leave
 * behind and with the shared geometry and colour functions. The usual path is to build a bar, set
 * its style, paint the row and only then read the tab records, because painting is what fills in
 * positions, shapes and close rectangles. Tests for the registry, measuring and gradients come
 * first, then one group per style, and last a parameterised check of single pixels in the button
 * pictures. Hover and button states are set through the row's model, without real mouse input.
 */
#include "vqwidgets/notebook/nb_renderer.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "notebook_fixture.h"
#include "support/gui.h"
#include "vqwidgets/images/named_images.h"
#include "vqwidgets/model/notebook/tab_geometry.h"
#include "vqwidgets/notebook/nb_renderer_styles.h"

namespace {

using namespace VQ::Widgets;
using VQ::Widgets::Testing::Near;
using VQ::Test::ColourText;
using VQ::Test::PixelAt;

class RendererTest : public VQ::Widgets::Testing::NotebookTest {};

// --- Registry ---------------------------------------------------------------------------------

TEST_F(RendererTest, RegistryHandsOutOneRendererPerStyle) {
  vqNBRendererMgr& registry = vqNBRendererMgr::Get();
  // The combined flags show which style wins: VC71 before Fancy, Fancy before VC8, VC8 before
  // Firefox2. Flags that name no style, such as the one for hidden arrows, lead to the default
  // renderer.
  EXPECT_NE(dynamic_cast<vqNBRendererVC71*>(registry.GetRenderer(vqNB_VC71 | vqNB_FANCY).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<vqNBRendererFancy*>(registry.GetRenderer(vqNB_FANCY | vqNB_VC8).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<vqNBRendererVC8*>(registry.GetRenderer(vqNB_VC8 | vqNB_FIREFOX2).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<vqNBRendererFirefox2*>(registry.GetRenderer(vqNB_CREATE_STYLE).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<vqNBRendererDefault*>(registry.GetRenderer(vqNB_HIDE_ARROWS).get()),
            nullptr);
  // Two flag sets that resolve to the same style must give the same object, not just the same
  // type.
  EXPECT_EQ(registry.GetRenderer(vqNB_FIREFOX2), registry.GetRenderer(vqNB_CREATE_STYLE));
}

// The registry and a caller each hold one reference; deleting the registry leaves a held
// renderer usable, and the next request builds new renderers.
TEST_F(RendererTest, HeldRendererOutlivesTheRegistry) {
  vqNotebookBar* bar = MakeBar(0, 400, 2);
  vqNBRendererPtr held = vqNBRendererMgr::Get().GetRenderer(vqNB_FIREFOX2);
  // AddRef returns the new count, so it serves as a probe: the registry and the held pointer make
  // 2, and the probe makes 3. The Release after it takes the probe back, or the renderer would
  // never be freed.
  EXPECT_EQ(held->AddRef(), 3);
  held->Release();
  vqNBRendererMgr::Free();
  EXPECT_FALSE(vqNBRendererMgr::Exists());
  // With the registry gone the held pointer is the one reference left, so the same probe now gives
  // 2.
  EXPECT_EQ(held->AddRef(), 2);
  held->Release();
  EXPECT_GT(held->MeasureTabHeight(*bar->GetTabContainer()), 10);
  // The old renderer is still alive at this point, so a newly built one cannot have its address
  // and the comparison is reliable.
  EXPECT_NE(vqNBRendererMgr::Get().GetRenderer(vqNB_FIREFOX2), held);
}

// --- Measuring and the shared pieces ----------------------------------------------------------

TEST_F(RendererTest, MeasuresTabs) {
  vqNotebookBar* bar = MakeBar(0, 400, 0);
  bar->AddPage("1");
  bar->AddPage("1");
  bar->AddPage("A caption wide enough");
  vqTabContainer* row = bar->GetTabContainer();
  const vqNBRendererPtr r = row->Renderer();
  const int h = TabHeight(row);
  EXPECT_EQ(h, row->GetSize().y);
  // Selected or not, "1" is narrower than 20 pixels.
  EXPECT_EQ(r->MeasureTabWidth(*row, 0, h), 32);
  EXPECT_EQ(r->MeasureTabWidth(*row, 1, h), 32);
  EXPECT_GT(r->MeasureTabWidth(*row, 2, h), 60);
  // The close button widens the active tab alone: tab 0 grows from 32 to 32 + 6 + 9 = 47, while
  // tab 1 stays at 32.
  bar->SetWindowStyleFlag(vqNB_FIREFOX2 | vqNB_CLOSE_ON_ACTIVE_TAB);
  EXPECT_EQ(r->MeasureTabWidth(*row, 0, h), 32 + 6 + 9);
  EXPECT_EQ(r->MeasureTabWidth(*row, 1, h), 32);
}

TEST_F(RendererTest, LightenColour) {
  // The second argument is a percentage of the way to white: 0 leaves the colour as it is and 100
  // gives pure white.
  const wxColour c(10, 100, 255);
  EXPECT_EQ(vqNBRenderer::LightenColour(c, 0), c);
  EXPECT_EQ(vqNBRenderer::LightenColour(c, 100), *wxWHITE);
}

TEST_F(RendererTest, GradientOfOneRowDrawsNothingAndKeepsPenAndBrush) {
  const wxPen pen(*wxRED, 3);
  const wxBrush brush(*wxGREEN);
  const wxImage flat = VQ::Test::PaintToImage(wxSize(20, 10), [&](wxDC& dc) {
    // A pen and brush in colours the gradient does not use make it plain if the painting leaves
    // its own behind.
    dc.SetPen(pen);
    dc.SetBrush(brush);
    vqNBRenderer::PaintVerticalGradient(dc, wxRect(2, 2, 10, 1), *wxBLACK, *wxBLUE);
    vqNBRenderer::PaintVerticalGradient(dc, wxRect(2, 4, 10, 0), *wxBLACK, *wxBLUE);
    EXPECT_EQ(dc.GetPen().GetColour(), *wxRED);
    EXPECT_EQ(dc.GetBrush().GetColour(), *wxGREEN);
  });
  // Compares with an untouched canvas, so a single stray pixel from the one-row or the empty
  // rectangle would show.
  EXPECT_TRUE(VQ::Test::DifferenceBox(flat, VQ::Test::PaintToImage(wxSize(20, 10), [](wxDC&) {}))
                  .IsEmpty());
  const wxImage ramp = VQ::Test::PaintToImage(wxSize(20, 10), [&](wxDC& dc) {
    dc.SetPen(pen);
    // Five rows make four steps from the first colour to the second: row 2 has the start colour,
    // row 4 is two of four steps along and so exactly half, and row 6 has the end colour. Row 7
    // lies below the rectangle and stays white.
    vqNBRenderer::PaintVerticalGradient(dc, wxRect(2, 2, 10, 5), wxColour(0, 0, 0),
                                        wxColour(200, 100, 40));
    EXPECT_EQ(dc.GetPen().GetColour(), *wxRED);
  });
  EXPECT_EQ(PixelAt(ramp, 5, 2), wxColour(0, 0, 0));
  EXPECT_EQ(PixelAt(ramp, 5, 4), wxColour(100, 50, 20));
  EXPECT_EQ(PixelAt(ramp, 5, 6), wxColour(200, 100, 40));
  EXPECT_EQ(PixelAt(ramp, 5, 7), *wxWHITE);
}

TEST_F(RendererTest, EmptyRowIsHiddenAndThePaintPassedOn) {
  vqNotebookBar* bar = MakeBar(0, 400, 1);
  vqTabContainer* row = bar->GetTabContainer();
  bar->DeleteAllPages();
  wxCommandEvent paint;
  // Sets a known starting state, so that a skipped event afterwards can only come from the paint
  // call.
  paint.Skip(false);
  VQ::Test::PaintToImage(row->GetClientSize(),
                         [&](wxDC& dc) { row->Renderer()->PaintTabRow(*row, dc, &paint); });
  EXPECT_FALSE(row->IsShown());
  EXPECT_TRUE(paint.GetSkipped());
  // The row that hid itself while empty must come back without help when a page is added.
  bar->AddPage("again");
  EXPECT_TRUE(row->IsShown());
}

// --- Firefox2, the style of every bar ---------------------------------------------------------

TEST_F(RendererTest, Firefox2RecordsTheTabsItDraws) {
  // Thirty pages are far more than 400 pixels can hold, so the row has both drawn and undrawn tabs
  // to check.
  vqNotebookBar* bar = MakeBar(0, 400, 30);
  vqTabContainer* row = bar->GetTabContainer();
  Paint(row);
  const int h = TabHeight(row);
  // Follows the expected left edge: the first tab starts at 6 and each next one begins where the
  // last ended, with no gap or overlap in this style.
  int x = 6;
  int drawn = 0;
  for (int i = 0; i < row->GetPageCount(); ++i) {
    const vqTabRecord& r = row->GetRecord(i);
    if (!r.IsDrawn()) break;
    EXPECT_EQ(r.position, (TabPoint{x, 4})) << "tab " << i;
    EXPECT_EQ(r.size, (TabPoint{row->Renderer()->MeasureTabWidth(*row, i, h), h})) << "tab " << i;
    x += r.size.x;
    ++drawn;
  }
  // The tabs stop before the buttons (37 pixels with the hidden close button); the rest are
  // marked undrawn.
  EXPECT_GT(drawn, 3);
  EXPECT_LT(x + 37, 400);
  for (int i = drawn; i < row->GetPageCount(); ++i) {
    EXPECT_EQ(row->GetRecord(i).position, (TabPoint{-1, -1})) << "tab " << i;
  }
  EXPECT_EQ(row->GetLastDrawnTab(), drawn - 1);
}

TEST_F(RendererTest, Firefox2OutlineFillAndGap) {
  vqNotebookBar* bar = MakeBar(0, 400, 3);
  vqTabContainer* row = bar->GetTabContainer();
  const wxImage image = Paint(row);
  VQ::Test::SavePng(image, "notebook-firefox2");
  const int h = TabHeight(row);
  const vqTabRecord& selected = row->GetRecord(0);
  const vqTabRecord& other = row->GetRecord(1);
  for (const vqTabRecord* r : {&selected, &other}) {
    // The expected outline is worked out from the recorded position and width by the shared
    // geometry function, so this checks that the painted line runs where that function puts it.
    const auto p = Firefox2Outline(r->position.x, r->size.x, h, false);
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(PixelAt(image, p[k].x, p[k].y), Shadow())
          << "point " << k << " of " << r->caption << ": "
          << ColourText(PixelAt(image, p[k].x, p[k].y));
    }
  }
  const TabRect fill = Firefox2FillRect(selected.position.x, selected.size.x, h, false);
  // Right of the caption.
  const int cx = fill.x + fill.width - 4;
  // Lit: white at the top, down to button face at 8 tenths, flat face below.
  const int lit_split = fill.y + 8 * (fill.height / 10);
  EXPECT_TRUE(Near(PixelAt(image, cx, fill.y + 1), *wxWHITE, 1));
  EXPECT_EQ(PixelAt(image, cx, lit_split), Face());
  EXPECT_EQ(PixelAt(image, cx, fill.y + fill.height - 1), Face());
  // Three rows above the split the gradient has not yet reached the face colour. The same height
  // in an unlit tab is plain face colour, so this row tells the two looks apart.
  EXPECT_NE(PixelAt(image, cx, lit_split - 3), Face());
  // Not lit: split at the half, the gradient runs from face towards a lighter face.
  const TabRect other_fill = Firefox2FillRect(other.position.x, other.size.x, h, false);
  const int ox = other_fill.x + other_fill.width - 4;
  const int half = other_fill.y + other_fill.height / 2;
  EXPECT_EQ(PixelAt(image, ox, other_fill.y + 1), Face());
  const Rgb face{Face().Red(), Face().Green(), Face().Blue()};
  const Rgb near_light =
      GradientLineColour(face, LightenColour(face, 50), half - 1 - other_fill.y, half - other_fill.y);
  EXPECT_EQ(PixelAt(image, ox, half - 1), wxColour(near_light.red, near_light.green, near_light.blue))
      << ColourText(PixelAt(image, ox, half - 1));
  EXPECT_EQ(PixelAt(image, ox, lit_split - 3), Face());
  // The shadow line along the page edge opens under the selected tab.
  const int edge = row->GetClientSize().y - 2;
  EXPECT_EQ(PixelAt(image, selected.position.x + 8, edge), Face());
  EXPECT_EQ(PixelAt(image, other.position.x + 8, edge), Shadow());
}

TEST_F(RendererTest, Firefox2HoverLightsAnEnabledTabOnly) {
  vqNotebookBar* bar = MakeBar(0, 400, 3);
  bar->SetWindowStyleFlag(vqNB_CREATE_STYLE | vqNB_HOVER_HIGHLIGHT);
  vqTabContainer* row = bar->GetTabContainer();
  Paint(row);
  const int h = TabHeight(row);
  // Gives a point near the right end of a tab, three rows above the split, where a lit tab still
  // shows its gradient and an unlit one shows flat face colour.
  const auto lit_row = [&](int tab) {
    const vqTabRecord& r = row->GetRecord(tab);
    const TabRect fill = Firefox2FillRect(r.position.x, r.size.x, h, false);
    return wxPoint(fill.x + fill.width - 4, fill.y + 8 * (fill.height / 10) - 3);
  };
  const wxPoint p1 = lit_row(1);
  // Taken before the mouse moves, so the change seen afterwards is the hover's doing.
  EXPECT_EQ(PixelAt(Paint(row), p1.x, p1.y), Face());
  row->Model().OnMouseMove({row->GetRecord(1).position.x + 5, 10}, false, false);
  ASSERT_EQ(row->HoveredTab(), 1);
  EXPECT_NE(PixelAt(Paint(row), p1.x, p1.y), Face());
  row->EnablePage(2, false);
  row->Model().OnMouseMove({row->GetRecord(2).position.x + 5, 10}, false, false);
  // The disabled tab is still recorded as hovered; it is the painting that leaves it unlit.
  ASSERT_EQ(row->HoveredTab(), 2);
  const wxPoint p2 = lit_row(2);
  EXPECT_EQ(PixelAt(Paint(row), p2.x, p2.y), Face());
}

// Pixels of the rectangle that are clearly red (text is drawn smoothed).
int CountRed(const wxImage& image, const TabRect& r) {
  // The right and bottom ends are cut off at the image's edge, so a tab rectangle may reach past
  // it; its left and top must already lie inside. The limits skip the paler pixels of smoothed
  // text: (255, 128, 128) does not count.
  int n = 0;
  for (int y = r.y; y < std::min(r.y + r.height, image.GetHeight()); ++y) {
    for (int x = r.x; x < std::min(r.x + r.width, image.GetWidth()); ++x) {
      const wxColour c = PixelAt(image, x, y);
      n += c.Red() > 200 && c.Green() < 120 && c.Blue() < 120;
    }
  }
  return n;
}

TEST_F(RendererTest, HighlightedCaptionsAreRed) {
  vqNotebookBar* bar = MakeBar(0, 400, 3);
  bar->SetHighlightedPages({1});
  vqTabContainer* row = bar->GetTabContainer();
  const wxImage image = Paint(row);
  EXPECT_GT(CountRed(image, row->GetRecord(1).Rect()), 3);
  EXPECT_EQ(CountRed(image, row->GetRecord(2).Rect()), 0);
  bar->ClearHighlightedPages();
  // The same rectangle that held red before must hold none now, which shows that clearing the
  // highlight reaches the next paint.
  EXPECT_EQ(CountRed(Paint(row), row->GetRecord(1).Rect()), 0);
}

TEST_F(RendererTest, TabImagesAreDrawnBeforeTheCaption) {
  vqNotebookBar* bar = MakeBar(0, 400, 2);
  vqTabContainer* row = bar->GetTabContainer();
  vqNBImageList images{Solid(0, 0, 255)};
  row->SetImageList(&images);
  row->SetPageImageIndex(1, 0);
  const wxImage image = Paint(row);
  const vqTabRecord& r = row->GetRecord(1);
  const TabTextPlace place = CaptionPlace(TabStyle::kFirefox2, TabHeight(row), 0, 6, 0, true, false);
  // Works back from the caption: less the 6-pixel margin and the 16-pixel picture gives the
  // picture's left edge, and 8 more its middle.
  EXPECT_EQ(PixelAt(image, r.position.x + place.offset - 6 - 16 + 8, place.y + 8),
            wxColour(0, 0, 255));
  // Room for the image: margin and 16 pixels more.
  EXPECT_EQ(r.size.x, 32 + 6 + 16);
  // The image list is a local object whose address the row was given, so it is taken away before
  // the function ends and the list is destroyed.
  row->SetImageList(nullptr);
}

TEST_F(RendererTest, ActiveTabCarriesItsCloseButton) {
  vqNotebookBar* bar = MakeBar(0, 400, 2);
  bar->SetWindowStyleFlag(vqNB_FIREFOX2 | vqNB_HIDE_CLOSE_BUTTON | vqNB_CLOSE_ON_ACTIVE_TAB);
  vqTabContainer* row = bar->GetTabContainer();
  const wxImage image = Paint(row);
  // Read after painting, since the rectangle is recorded while the tab is drawn. A tab without the
  // button has a width of -1, as checked for tab 1 below.
  const TabRect close = row->GetRecord(0).close_rect;
  EXPECT_EQ(close.y, 8);
  EXPECT_EQ(close.width, 14);
  EXPECT_EQ(close.height, 13);
  EXPECT_GT(close.x, row->GetRecord(0).position.x);
  EXPECT_LT(close.x + 14, row->GetRecord(0).position.x + row->GetRecord(0).size.x);
  // The cross's first stroke, row 4 of the picture.
  EXPECT_EQ(PixelAt(image, close.x + 4, close.y + 4), wxColour(85, 85, 85));
  EXPECT_EQ(row->GetRecord(1).close_rect.width, -1);
  int tab = -1;
  // A point 2 pixels inside the rectangle must be reported as the close button and not as the tab
  // around it, with the tab's index still filled in.
  EXPECT_EQ(row->HitTestTabs(wxPoint(close.x + 2, close.y + 2), nullptr, &tab),
            vqNBHit::kActiveTabClose);
  EXPECT_EQ(tab, 0);
}

// --- Buttons ----------------------------------------------------------------------------------

TEST_F(RendererTest, ButtonsShowTheirStateOverTheSavedBackground) {
  vqNotebookBar* bar = MakeBar(0, 400, 30);
  bar->SetWindowStyleFlag(vqNB_FIREFOX2);  // with the close button
  vqTabContainer* row = bar->GetTabContainer();
  const vqNBRendererPtr r = row->Renderer();
  const wxImage full = Paint(row);
  VQ::Test::SavePng(full, "notebook-buttons");
  // The buttons are 16-pixel squares whose top is at y = 6, so a probe such as left + 8, 6 + 7 is
  // the picture's own pixel (8, 7).
  const int left = r->LeftArrowX(*row), right = r->RightArrowX(*row), close = r->CloseButtonX(*row);
  EXPECT_EQ(close, 400 - 22);
  const wxColour grey(85, 85, 85);
  // At the left end the left arrow is only an outline; the right arrow is filled.
  EXPECT_EQ(PixelAt(full, left + 8, 6 + 7), grey);
  EXPECT_EQ(PixelAt(full, left + 4, 6 + 7), grey);
  // Pixel (6, 7) is inside the arrow: the disabled picture has key colour there, so the background
  // shows through. The matching pixel of the right arrow is grey, because tabs remain to scroll
  // to.
  EXPECT_NE(PixelAt(full, left + 6, 6 + 7), grey);
  EXPECT_EQ(PixelAt(full, right + 9, 6 + 7), grey);
  // The mask keeps the background: the picture's teal corners never show.
  EXPECT_EQ(PixelAt(full, close, 6), PixelAt(full, close - 1, 6));
  EXPECT_NE(PixelAt(full, close, 6), wxColour(0, 128, 128));

  // Hovering the close button repaints only its square.
  row->Model().SetButtonState(vqNBHit::kCloseButton, vqNBButtonState::kHover);
  // Starts from the finished picture, so that anything the button's repaint touches shows up as a
  // difference.
  wxBitmap buffer(full);
  {
    // The inner block ends the memory DC before the bitmap is converted, as a bitmap should not be
    // read while it is still selected into a DC.
    wxMemoryDC dc(buffer);
    r->PaintCloseButton(*row, dc);
  }
  const wxImage hovered = buffer.ConvertToImage();
  const wxRect changed = VQ::Test::DifferenceBox(full, hovered);
  EXPECT_FALSE(changed.IsEmpty());
  EXPECT_TRUE(wxRect(close, 6, 16, 16).Contains(changed)) << changed.x << "," << changed.y;
  // Pixel (1, 1) belongs to the hover frame and (3, 3) to its filling, the same colours that the
  // picture table below expects.
  EXPECT_EQ(PixelAt(hovered, close + 1, 6 + 1), wxColour(71, 102, 224));
  EXPECT_EQ(PixelAt(hovered, close + 3, 6 + 3), wxColour(201, 218, 251));
}

TEST_F(RendererTest, ScrolledRowEnablesTheLeftArrowAndTabList) {
  vqNotebookBar* bar = MakeBar(0, 400, 30);
  bar->SetWindowStyleFlag(vqNB_FIREFOX2 | vqNB_TAB_LIST_BUTTON);
  vqTabContainer* row = bar->GetTabContainer();
  // With tabs hidden on the left the arrow becomes usable, so its inner pixel (6, 7), hollow at
  // the left end of the row, must now be grey.
  row->SetFirstVisible(3);
  const wxImage image = Paint(row);
  const vqNBRendererPtr r = row->Renderer();
  EXPECT_EQ(PixelAt(image, r->LeftArrowX(*row) + 6, 6 + 7), wxColour(85, 85, 85));
  // The tab-list button over the right arrow: its black triangle, no grey arrow.
  EXPECT_EQ(PixelAt(image, r->RightArrowX(*row) + 8, 6 + 10), *wxBLACK);
  EXPECT_NE(PixelAt(image, r->RightArrowX(*row) + 7, 6 + 3), wxColour(85, 85, 85));
  // Tabs scrolled off the left get the same undrawn mark as those that don't fit on the right, and
  // the first visible tab takes the usual starting place at 6.
  EXPECT_EQ(row->GetRecord(2).position, (TabPoint{-1, -1}));
  EXPECT_EQ(row->GetRecord(3).position, (TabPoint{6, 4}));
}

// --- VC8: overlapping slanted tabs ------------------------------------------------------------

TEST_F(RendererTest, VC8LaysOutWithRoomForTheSlant) {
  vqNotebookBar* bar = MakeBar(0, 400, 30);
  bar->SetWindowStyleFlag(vqNB_VC8 | vqNB_HIDE_CLOSE_BUTTON);
  vqTabContainer* row = bar->GetTabContainer();
  Paint(row);
  const int h = TabHeight(row);
  // Each step is the tab's width plus 10, unlike Firefox2 where the width alone counts. The loop
  // stops at the first undrawn tab and leaves its would-be position in x for the check below.
  int x = 6, drawn = 0;
  for (int i = 0; i < row->GetPageCount() && row->GetRecord(i).IsDrawn(); ++i, ++drawn) {
    const vqTabRecord& r = row->GetRecord(i);
    EXPECT_EQ(r.position, (TabPoint{x, 4}));
    EXPECT_EQ(r.shape.size(), 8u);
    x += r.size.x + 10;
  }
  ASSERT_GT(drawn, 2);
  // The next tab would reach the buttons' room, slanted edge included.
  const int next = row->Renderer()->MeasureTabWidth(*row, drawn, h);
  EXPECT_GE(37 + 10 + next + x + h, 400);
  bar->SetWindowStyleFlag(vqNB_VC8 | vqNB_HIDE_CLOSE_BUTTON | vqNB_TABS_AT_BOTTOM);
  Paint(row);
  EXPECT_EQ(row->GetRecord(1).position.y, 4);
}

TEST_F(RendererTest, VC8PaintsTheSelectedTabOverItsNeighbours) {
  vqNotebookBar* bar = MakeBar(0, 400, 4);
  bar->SetWindowStyleFlag(vqNB_VC8 | vqNB_HIDE_CLOSE_BUTTON);
  vqTabContainer* row = bar->GetTabContainer();
  const int h = TabHeight(row);
  // Selecting the last tab leaves tabs 0 and 1 both unselected, so their overlap shows the plain
  // painting order.
  bar->ChangeSelection(3);
  Paint(row);
  // Just right of tab 1's lower left corner lies tab 0's right part: tab 0 is painted after
  // tab 1 (right to left) and covers it.
  const TabPoint corner = row->GetRecord(1).shape[0];
  const wxPoint overlap(corner.x + 3, h - 5);
  // A precondition for the rest: the point has to lie left of tab 0's right side as well as inside
  // tab 1, or there would be no overlap to decide.
  ASSERT_LT(overlap.x, row->GetRecord(0).shape[6].x);
  wxImage image = Paint(row);
  VQ::Test::SavePng(image, "notebook-vc8");
  // White is the fill of the selected tab, so any other colour means that the selected look has
  // not been painted here.
  EXPECT_NE(PixelAt(image, overlap.x, overlap.y), *wxWHITE);
  int tab = -1;
  // The hit test lets the later of two overlapping tabs win.
  EXPECT_EQ(row->HitTestTabs(overlap, nullptr, &tab), vqNBHit::kTab);
  EXPECT_EQ(tab, 1);
  // Selected, tab 1 is painted last, flat in the active fill, over tab 0.
  bar->ChangeSelection(1);
  image = Paint(row);
  EXPECT_EQ(PixelAt(image, overlap.x, overlap.y), *wxWHITE);
  EXPECT_EQ(row->HitTestTabs(overlap, nullptr, &tab), vqNBHit::kTab);
  EXPECT_EQ(tab, 1);
  // The selected tab wins the hit test wherever it lies.
  bar->ChangeSelection(0);
  Paint(row);
  EXPECT_EQ(row->HitTestTabs(overlap, nullptr, &tab), vqNBHit::kTab);
  EXPECT_EQ(tab, 0);
}

TEST_F(RendererTest, VC8ColouredTabsKeepTheirColour) {
  vqNotebookBar* bar = MakeBar(0, 400, 4);
  bar->SetWindowStyleFlag(vqNB_VC8 | vqNB_HIDE_CLOSE_BUTTON | vqNB_COLOURED_TABS);
  vqTabContainer* row = bar->GetTabContainer();
  const wxImage first = Paint(row);
  // Copies the colours out of the records after the first paint. The second paint must find them
  // already set and keep them; picking new ones would make the tabs change colour with each
  // repaint.
  std::vector<Rgb> colours;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(row->GetRecord(i).colour.has_value()) << "tab " << i;
    colours.push_back(*row->GetRecord(i).colour);
  }
  const wxImage second = Paint(row);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(*row->GetRecord(i).colour, colours[i]);
  EXPECT_TRUE(VQ::Test::DifferenceBox(first, second).IsEmpty());
  // An unselected tab's fill near the page edge is its colour lightened by half.
  const vqTabRecord& r = row->GetRecord(2);
  const Rgb expect = LightenColour(colours[2], 50);
  // A point near the right end of the tab, one row above its lower corner. The tolerance of 5
  // allows for the gradient not having fully reached its end colour there.
  const wxColour at = PixelAt(first, r.shape[6].x - 4, r.shape[0].y - 1);
  EXPECT_TRUE(Near(at, wxColour(expect.red, expect.green, expect.blue), 5)) << ColourText(at);
  // Moving a tab takes its colour along.
  row->MovePage(2, 0);
  EXPECT_EQ(*row->GetRecord(0).colour, colours[2]);
}

// --- Default, VC71, Fancy ---------------------------------------------------------------------

// Leaning tabs (angle 20), so that a separator does not coincide with the next outline.
TEST_F(RendererTest, DefaultSeparatesTabsExceptBeforeTheSelection) {
  vqNotebookBar* bar = MakeBar(0, 400, 4);
  bar->SetWindowStyleFlag(vqNB_HIDE_CLOSE_BUTTON);
  vqTabContainer* row = bar->GetTabContainer();
  // The angle belongs to each tab's record and must be set before painting, because both the drawn
  // outline and the expected one below depend on it.
  for (int i = 0; i < 4; ++i) row->GetRecord(i).angle = 20;
  bar->ChangeSelection(1);
  const wxImage image = Paint(row);
  VQ::Test::SavePng(image, "notebook-default");
  const int h = TabHeight(row);
  const auto outline = [&](int tab) {
    const vqTabRecord& r = row->GetRecord(tab);
    return DefaultOutline(r.position.x, r.size.x, h, 20, false);
  };
  // Tab 0 stands just before the selected tab 1 and gets no separator at its right side; tab 2 has
  // an unselected neighbour and gets one.
  EXPECT_NE(PixelAt(image, outline(0)[5].x, 10), Shadow());
  EXPECT_EQ(PixelAt(image, outline(2)[5].x, 10), Shadow());
  // The selected tab: outlined, filled, and open along the page edge.
  const auto s = outline(1);
  EXPECT_EQ(PixelAt(image, s[2].x + 1, s[2].y), Shadow());
  EXPECT_EQ(PixelAt(image, s[2].x + 4, 6), *wxWHITE);
  // White reaches down to the row where an unselected tab has the page edge line, so the selected
  // tab runs into its page.
  EXPECT_EQ(PixelAt(image, s[2].x + 4, h - 2), *wxWHITE);
}

TEST_F(RendererTest, VC71AndFancySelectedTabs) {
  vqNotebookBar* bar = MakeBar(0, 400, 3);
  vqTabContainer* row = bar->GetTabContainer();
  const int h = TabHeight(row);
  bar->SetWindowStyleFlag(vqNB_VC71 | vqNB_HIDE_CLOSE_BUTTON);
  wxImage image = Paint(row);
  VQ::Test::SavePng(image, "notebook-vc71");
  const vqTabRecord& s = row->GetRecord(0);
  EXPECT_EQ(PixelAt(image, s.position.x + 3, 12), Face());
  // The right edge lies one pixel past the recorded width, and its colour marks the selection:
  // black here, shadow for the unselected tab below.
  EXPECT_EQ(PixelAt(image, s.position.x + s.size.x, 10), *wxBLACK);
  const vqTabRecord& o = row->GetRecord(1);
  EXPECT_EQ(PixelAt(image, o.position.x + o.size.x, 10), Shadow());

  bar->SetWindowStyleFlag(vqNB_FANCY | vqNB_HIDE_CLOSE_BUTTON);
  image = Paint(row);
  VQ::Test::SavePng(image, "notebook-fancy");
  const vqNBColours& c = row->Colours();
  const vqTabRecord& f = row->GetRecord(0);
  EXPECT_EQ(PixelAt(image, f.position.x, 10), c.border);
  // The gradient runs from its end colour at the top to its start colour at the bottom. Row 5 is
  // just below the top of the tab at 4, so a small tolerance covers the first step, while the
  // bottom is matched exactly.
  EXPECT_TRUE(Near(PixelAt(image, f.position.x + 3, 5), c.gradient_end, 2));
  EXPECT_EQ(PixelAt(image, f.position.x + 3, h - 2), c.gradient_start);
  const vqTabRecord& g = row->GetRecord(1);
  EXPECT_EQ(PixelAt(image, g.position.x + g.size.x, 10), Shadow());
}

// Every style draws every tab of a bar at the bottom as well, with the same records.
TEST_F(RendererTest, EveryStylePaintsAtTheBottom) {
  vqNotebookBar* bar = MakeBar(0, 400, 6);
  vqTabContainer* row = bar->GetTabContainer();
  // A style of 0 stands for the default renderer. Six tabs fit into 400 pixels in each of the five
  // styles, so the drawn count must be the full 6.
  for (long style : {0L, vqNB_FIREFOX2, vqNB_VC71, vqNB_FANCY, vqNB_VC8}) {
    bar->SetWindowStyleFlag(style | vqNB_TABS_AT_BOTTOM | vqNB_HIDE_CLOSE_BUTTON);
    const wxImage image = Paint(row);
    EXPECT_TRUE(row->IsShown());
    EXPECT_EQ(row->GetDrawnTabCount(), 6) << "style " << style;
    // Compares with a blank image of the same size, since the records alone would not show that
    // something was really painted.
    EXPECT_FALSE(VQ::Test::DifferenceBox(image, VQ::Test::PaintToImage(image.GetSize(), [](wxDC&) {}))
                     .IsEmpty());
  }
}

}  // namespace

namespace {

// --- The button pictures ------------------------------------------------------------------------

struct PicturePixel {
  const char* picture;
  int x, y;
  const char* what;  // "teal", "grey" (85, 85, 85), "black", "frame", "hover", "pressed"
};

// The pixels sit at the edges of the glyphs, where a shift by one would show. The pressed cross is
// the hover cross moved one pixel right and down: (4, 4) is black in hover, while in pressed it
// shows the filling and (5, 5) is black.
const PicturePixel kPicturePixels[] = {
    {"nb_left", 4, 7, "grey"},          {"nb_left", 8, 3, "grey"},
    {"nb_left", 7, 3, "teal"},          {"nb_left", 3, 7, "teal"},
    {"nb_left", 1, 1, "teal"},          {"nb_left_hover", 1, 1, "frame"},
    {"nb_left_hover", 14, 13, "frame"}, {"nb_left_hover", 2, 2, "hover"},
    {"nb_left_hover", 4, 7, "black"},   {"nb_left_hover", 0, 0, "teal"},
    {"nb_left_pressed", 5, 8, "black"}, {"nb_left_pressed", 4, 7, "pressed"},
    {"nb_left_pressed", 9, 12, "black"}, {"nb_left_disabled", 8, 3, "grey"},
    {"nb_left_disabled", 4, 7, "grey"}, {"nb_left_disabled", 6, 7, "teal"},
    {"nb_right", 11, 7, "grey"},        {"nb_right", 7, 11, "grey"},
    {"nb_right", 12, 7, "teal"},        {"nb_right_hover", 6, 7, "black"},
    {"nb_right_hover", 11, 7, "hover"}, {"nb_right_pressed", 11, 8, "black"},
    {"nb_right_pressed", 7, 12, "black"}, {"nb_right_disabled", 7, 3, "grey"},
    {"nb_right_disabled", 11, 7, "grey"}, {"nb_right_disabled", 9, 7, "teal"},
    {"nb_tab_list", 4, 6, "black"},     {"nb_tab_list", 12, 6, "black"},
    {"nb_tab_list", 8, 10, "black"},    {"nb_tab_list", 8, 11, "teal"},
    {"nb_tab_list_hover", 1, 1, "teal"}, {"nb_tab_list_hover", 2, 1, "frame"},
    {"nb_tab_list_hover", 8, 9, "black"}, {"nb_tab_list_hover", 8, 10, "hover"},
    {"nb_tab_list_pressed", 8, 11, "black"}, {"nb_tab_list_pressed", 4, 6, "pressed"},
    {"nb_close", 4, 4, "grey"},         {"nb_close", 11, 4, "grey"},
    {"nb_close", 7, 7, "grey"},         {"nb_close", 6, 7, "teal"},
    {"nb_close", 11, 10, "grey"},       {"nb_close_hover", 4, 4, "black"},
    {"nb_close_hover", 3, 4, "hover"},  {"nb_close_pressed", 5, 5, "black"},
    {"nb_close_pressed", 12, 5, "black"}, {"nb_close_pressed", 4, 4, "pressed"},
    {"nb_active_close_pressed", 1, 1, "teal"}, {"nb_active_close_pressed", 5, 5, "black"},
    {"nb_active_close_pressed", 4, 4, "teal"},
};

wxColour Expected(const char* what) {
  // Copied into a string so that == compares the letters; on two char pointers it would compare
  // addresses. The word "pressed" has no test of its own and takes the final return.
  const std::string w = what;
  if (w == "teal") return wxColour(0, 128, 128);
  if (w == "grey") return wxColour(85, 85, 85);
  if (w == "black") return *wxBLACK;
  if (w == "frame") return wxColour(71, 102, 224);
  if (w == "hover") return wxColour(201, 218, 251);
  return wxColour(158, 158, 222);
}

// Empty on purpose: each table row arrives through GetParam, and no window or notebook bar is
// needed to look at a picture.
class ButtonPicture : public ::testing::TestWithParam<PicturePixel> {};

TEST_P(ButtonPicture, FollowsItsPixelTable) {
  const PicturePixel& c = GetParam();
  const wxImage image = NamedImage(c.picture);
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetSize(), wxSize(16, 16));
  EXPECT_TRUE(image.HasMask());
  // The picture, the point and the colour found are added to the message, because the expected
  // colour alone would not tell which row failed.
  EXPECT_EQ(PixelAt(image, c.x, c.y), Expected(c.what))
      << c.picture << " (" << c.x << ", " << c.y << ") " << ColourText(PixelAt(image, c.x, c.y));
}

INSTANTIATE_TEST_SUITE_P(All, ButtonPicture, ::testing::ValuesIn(kPicturePixels),
                         [](const auto& i) {
                           // One picture appears in several rows, so its name alone would clash;
                           // with the point added it becomes, for example, nb_left_4_7. The same
                           // pixel of a picture must therefore not be listed twice.
                           return std::string(i.param.picture) + "_" + std::to_string(i.param.x) +
                                  "_" + std::to_string(i.param.y);
                         });

}  // namespace
