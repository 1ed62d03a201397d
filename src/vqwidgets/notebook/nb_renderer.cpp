/*
 * Measures, fits and paints the notebook's tab row and hands out the renderer for a style.
 * PaintTabRow drives a paint: it fills the row, saves what lies under the buttons, paints the tabs
 * that fit and then the buttons, and leaves each tab's position and size in the row's records. The
 * drawing of one tab goes through PaintTab, and PaintTabContent adds picture, caption and close
 * cross. Saved backgrounds let a button be painted again by itself later, so they have to be taken
 * before any button is drawn. vqNBRendererMgr keeps one shared renderer per style.
 */
#include "vqwidgets/notebook/nb_renderer.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/event.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include "vqwidgets/images/named_images.h"
#include "vqwidgets/model/notebook/tab_geometry.h"
#include "vqwidgets/notebook/nb_drawing.h"
#include "vqwidgets/notebook/nb_renderer_styles.h"
#include "vqwidgets/notebook/tab_container.h"

namespace VQ::Widgets {

namespace {

// The tab row's button pictures (16 x 16, teal masked), by look.
struct ButtonImages {
  const char* normal;
  const char* hover;
  const char* pressed;
  const char* disabled;  // null: the button has no disabled look
};
constexpr ButtonImages kLeftImages{"nb_left", "nb_left_hover", "nb_left_pressed",
                                   "nb_left_disabled"};
constexpr ButtonImages kRightImages{"nb_right", "nb_right_hover", "nb_right_pressed",
                                    "nb_right_disabled"};
constexpr ButtonImages kCloseImages{"nb_close", "nb_close_hover", "nb_close_pressed", nullptr};
constexpr ButtonImages kTabListImages{"nb_tab_list", "nb_tab_list_hover", "nb_tab_list_pressed",
                                      nullptr};
constexpr const char kActiveClosePressed[] = "nb_active_close_pressed";

const char* ImageFor(const ButtonImages& images, vqNBButtonState state) {
  switch (state) {
    case vqNBButtonState::kPressed:
      return images.pressed;
    case vqNBButtonState::kHover:
      return images.hover;
    case vqNBButtonState::kNormal:
      break;
  }
  return images.normal;
}

// Process-wide "Tp" extent of a memory DC's default font, measured once.
wxSize g_text_extent(-1, -1);

vqNBRendererMgr* g_registry = nullptr;

using NotebookDrawing::ButtonFace;
using NotebookDrawing::ButtonShadow;
using NotebookDrawing::SolidPen;
using NotebookDrawing::ToColour;
using NotebookDrawing::ToRgb;

}  // namespace

wxSize NotebookDrawing::MeasureTpExtent() {
  wxBitmap bitmap(10, 10);
  wxMemoryDC dc(bitmap);
  wxCoord w = 0, h = 0;
  dc.GetTextExtent("Tp", &w, &h);
  return {w, h};
}

void UseCrispDrawing(wxDC& dc) {
  if (wxGraphicsContext* gc = dc.GetGraphicsContext()) gc->SetAntialiasMode(wxANTIALIAS_NONE);
}

// The sizes match the rectangles that SaveBackground copies: 16 x 14 in SaveButtonBackgrounds, 16
// x 16 for the close cross in PaintTabContent. Changing one means changing the other.
vqNBRenderer::vqNBRenderer()
    : active_close_background_(16, 16),
      close_background_(16, 14),
      left_background_(16, 14),
      right_background_(16, 14),
      measure_bitmap_(10, 10) {}

vqNBRenderer::~vqNBRenderer() = default;  // measure_dc_ goes before its bitmap

int vqNBRenderer::LeftArrowX(vqTabContainer& row) const {
  return VQ::Widgets::LeftArrowX(row.BarStyle(), row.GetClientSize().x);
}

int vqNBRenderer::RightArrowX(vqTabContainer& row) const {
  return VQ::Widgets::RightArrowX(row.BarStyle(), row.GetClientSize().x);
}

int vqNBRenderer::CloseButtonX(vqTabContainer& row) const {
  return VQ::Widgets::CloseButtonX(row.BarStyle(), row.GetClientSize().x);
}

int vqNBRenderer::ButtonAreaWidth(long style) { return VQ::Widgets::ButtonAreaWidth(style); }

wxColour vqNBRenderer::LightenColour(const wxColour& colour, int percent) {
  return ToColour(VQ::Widgets::LightenColour(ToRgb(colour), percent));
}

void vqNBRenderer::PaintVerticalGradient(wxDC& dc, const wxRect& rect, const wxColour& top,
                                         const wxColour& bottom) {
  const int n = rect.height - 1;
  if (n < 1) return;
  const wxPen pen = dc.GetPen();
  const wxBrush brush = dc.GetBrush();
  dc.SetPen(*wxTRANSPARENT_PEN);
  // One line per row from x to x + width (both ends set); rows of one colour are filled
  // together, which draws the same pixels with far fewer calls.
  int i = 0;
  while (i <= n) {
    const Rgb colour = GradientLineColour(ToRgb(top), ToRgb(bottom), i, n);
    int rows = 1;
    // With a height of 5, n is 4 and rows 0 to 4 are painted; if rows 0 to 2 share a colour they
    // go out as one rectangle and i moves on to 3.
    while (i + rows <= n && GradientLineColour(ToRgb(top), ToRgb(bottom), i + rows, n) == colour) {
      ++rows;
    }
    dc.SetBrush(wxBrush(ToColour(colour)));
    dc.DrawRectangle(rect.x, rect.y + i, rect.width + 1, rows);
    i += rows;
  }
  dc.SetPen(pen);
  dc.SetBrush(brush);
}

int vqNBRenderer::MeasureTabHeight(vqTabContainer&) {
  // Measured from the default font, not from the row's tab font, and kept for the process: a text
  // height of 17 gives 27 for each row.
  if (g_text_extent.x == -1 && g_text_extent.y == -1) {
    g_text_extent = NotebookDrawing::MeasureTpExtent();
  }
  return g_text_extent.y + 10;
}

int vqNBRenderer::MeasureTabWidth(vqTabContainer& row, int tab, int height) {
  // The selected tab is measured in bold and may carry a close cross, so its width changes with
  // the selection and a list of fitted tabs goes stale when the selection moves.
  const bool selected = tab == row.GetSelection();
  const long style = row.BarStyle();
  if (!measure_dc_) measure_dc_ = std::make_unique<wxMemoryDC>(measure_bitmap_);
  wxFont font = row.GetTabFont();
  if (selected) font.SetWeight(wxFONTWEIGHT_BOLD);
  measure_dc_->SetFont(font);
  wxCoord w = 0, h = 0;
  measure_dc_->GetTextExtent(row.GetPageText(tab), &w, &h);
  TabMeasure m;
  m.text_width = w;
  m.margin = row.GetTabMargin();
  m.height = height;
  m.angle = row.GetRecord(tab).angle;
  m.slanted = row.HasSlantedTabs();
  m.active_close = selected && (style & vqNB_CLOSE_ON_ACTIVE_TAB);
  m.vc8 = style & vqNB_VC8;
  m.has_image = row.GetImageList() != nullptr && row.GetPageImageIndex(tab) != -1;
  return VQ::Widgets::MeasureTabWidth(m);
}

void vqNBRenderer::ListFittingTabs(vqTabContainer& row, std::vector<wxRect>& list, int first) {
  FitTabsOfRow(row, list, first, false);
}

void vqNBRenderer::FitTabsOfRow(vqTabContainer& row, std::vector<wxRect>& list, int first,
                                bool slanted) {
  list.clear();
  const int height = MeasureTabHeight(row);
  // A negative first means from the first visible tab, as PaintTabRow asks with -1.
  const auto fit = FitTabs(row.GetPageCount(), first < 0 ? row.GetFirstVisible() : first,
                           row.GetTabMargin(), row.GetClientSize().x,
                           ButtonAreaWidth(row.BarStyle()), height, slanted,
                           [&](int i) { return MeasureTabWidth(row, i, height); });
  for (const TabRect& r : fit) list.emplace_back(r.x, r.y, r.width, r.height);
}

void vqNBRenderer::SaveBackground(wxDC& dc, const wxRect& rect, wxBitmap& bitmap) {
  wxMemoryDC target(bitmap);
  // The bitmap must be at least as large as rect, since the copy goes to its top left corner and
  // what falls outside is lost.
  target.Blit(0, 0, rect.width, rect.height, &dc, rect.x, rect.y, wxCOPY, false);
  target.SelectObject(wxNullBitmap);
}

void vqNBRenderer::ShowDragHint(vqTabContainer&, int) {}

void vqNBRenderer::PaintButton(vqTabContainer& row, wxDC& dc, Button button) {
  // Without pages there is no last record for the right arrow's test to read.
  if (row.GetPageCount() == 0) return;
  const long style = row.BarStyle();
  const char* name = nullptr;
  const wxBitmap* background = nullptr;
  int x = 0;
  switch (button) {
    case Button::kLeft:
      if (style & vqNB_HIDE_ARROWS) return;
      name = row.GetFirstVisible() == 0
                 ? kLeftImages.disabled
                 : ImageFor(kLeftImages, row.ButtonState(vqNBHit::kLeftArrow));
      background = &left_background_;
      x = LeftArrowX(row);
      break;
    case Button::kRight:
      if (style & vqNB_HIDE_ARROWS) return;
      // With the last tab drawn there is nothing further right. This reads the records of the
      // current paint, so PaintTabRow updates them before it paints the buttons.
      name = row.GetRecord(row.GetPageCount() - 1).IsDrawn()
                 ? kRightImages.disabled
                 : ImageFor(kRightImages, row.ButtonState(vqNBHit::kRightArrow));
      background = &right_background_;
      x = RightArrowX(row);
      break;
    case Button::kClose:
      if (style & vqNB_HIDE_CLOSE_BUTTON) return;
      name = ImageFor(kCloseImages, row.ButtonState(vqNBHit::kCloseButton));
      background = &close_background_;
      x = CloseButtonX(row);
      break;
    case Button::kTabList:
      if (!(style & vqNB_TAB_LIST_BUTTON)) return;
      name = ImageFor(kTabListImages, row.ButtonState(vqNBHit::kTabListButton));
      background = &right_background_;
      x = RightArrowX(row);
      break;
  }
  UseCrispDrawing(dc);
  // The picture is masked, so without the background underneath the previous look would show
  // through its transparent pixels.
  dc.DrawBitmap(*background, x, kButtonPaintY, false);
  dc.DrawBitmap(NamedBitmap(name), x, kButtonPaintY, true);
}

void vqNBRenderer::PaintLeftArrow(vqTabContainer& row, wxDC& dc) { PaintButton(row, dc, Button::kLeft); }

void vqNBRenderer::PaintRightArrow(vqTabContainer& row, wxDC& dc) {
  PaintButton(row, dc, Button::kRight);
}

void vqNBRenderer::PaintCloseButton(vqTabContainer& row, wxDC& dc) {
  PaintButton(row, dc, Button::kClose);
}

void vqNBRenderer::PaintTabListButton(vqTabContainer& row, wxDC& dc) {
  PaintButton(row, dc, Button::kTabList);
}

void vqNBRenderer::PaintActiveTabClose(vqTabContainer& row, wxDC& dc, const wxRect& rect, int tab,
                                       vqNBButtonState state) {
  // The test for a negative tab matters when nothing is selected: with a selection of -1, a tab of
  // -1 would equal it.
  if (!row.HasStyle(vqNB_CLOSE_ON_ACTIVE_TAB) || tab < 0 || tab != row.GetSelection()) return;
  const char* name = state == vqNBButtonState::kPressed ? kActiveClosePressed : kCloseImages.normal;
  UseCrispDrawing(dc);
  dc.DrawBitmap(active_close_background_, rect.x, rect.y, false);
  dc.DrawBitmap(NamedBitmap(name), rect.x, rect.y, true);
  // The recorded area is 14 x 13, smaller than the 16 x 16 background; PaintTabRow resets it to -1
  // before each tab it paints.
  row.GetRecord(tab).close_rect = {rect.x, rect.y, 14, 13};
}

void vqNBRenderer::PaintTabContent(vqTabContainer& row, wxDC& dc, int x, int tab, int height,
                                   vqNBButtonState close_state, bool set_inactive_colour) {
  const TabTextPlace place =
      CaptionPlace(StyleOf(row.BarStyle()), height, row.GetRecord(tab).angle, row.GetTabMargin(),
                   row.GetPageImageIndex(tab), row.GetImageList() != nullptr,
                   row.HasStyle(vqNB_TABS_AT_BOTTOM));
  const int offset = place.offset, text_y = place.y;
  const int selection = row.GetSelection();
  if (set_inactive_colour && tab != selection) dc.SetTextForeground(row.Colours().inactive_text);
  const int image = row.GetPageImageIndex(tab);
  const vqNBImageList* images = row.GetImageList();
  // An index past the list draws nothing (the caption keeps its place).
  if (images != nullptr && image >= 0 && image < static_cast<int>(images->size())) {
    // The picture ends one margin before the caption. With x 100, offset 30 and margin 6 it starts
    // at 108, is 16 wide and ends at 124; the caption starts at 130.
    dc.DrawBitmap((*images)[image], x + offset - row.GetTabMargin() - 16, text_y, true);
  }
  // Comes after the inactive colour so that the highlight wins. The colour stays set in the DC;
  // PaintTabRow puts the active colour back after each tab.
  if (row.IsPageHighlighted(tab)) dc.SetTextForeground(wxColour(255, 0, 0));
  const wxString caption = row.GetPageText(tab);
  dc.DrawText(caption, x + offset, text_y);
  if (row.HasStyle(vqNB_CLOSE_ON_ACTIVE_TAB) && tab == selection) {
    wxCoord t = 0, h = 0;
    dc.GetTextExtent(caption, &t, &h);
    const wxRect rect(x + t + offset + 1, text_y, 16, 16);
    // Taken after the caption but before the cross, so that PaintActiveTabClose can later swap the
    // cross for another look. The DC still holds the caption's font, so the extent above is the
    // width just drawn.
    SaveBackground(dc, rect, active_close_background_);
    PaintActiveTabClose(row, dc, rect, tab, close_state);
  }
}

void vqNBRenderer::PaintTabAreaFrame(vqTabContainer& row, wxDC& dc, int gap_start, int gap_end) {
  const long style = row.BarStyle();
  const bool bottom = style & vqNB_TABS_AT_BOTTOM;
  const wxSize c = row.GetClientSize();
  const wxColour shadow = ButtonShadow();
  if (style & vqNB_FIREFOX2) {
    const wxPen line_pen = SolidPen(bottom ? *wxWHITE : ButtonFace());
    const wxPen shadow_pen = SolidPen(shadow);
    // Counted from the edge that meets the page: with a client height of 30, tabs at the top use
    // rows 30, 29 and 28, tabs at the bottom 0, 1 and 2.
    const int y0 = bottom ? 0 : c.y, y1 = bottom ? 1 : c.y - 1, y2 = bottom ? 2 : c.y - 2;
    dc.SetPen(line_pen);
    dc.DrawLine(1, y0, c.x - 1, y0);
    dc.DrawLine(1, y1, c.x - 1, y1);
    dc.SetPen(shadow_pen);
    dc.DrawLine(1, y2, c.x - 1, y2);
    dc.SetPen(line_pen);
    // Paints over the shadow line under the selected tab, which joins it to the page. A tab at 10
    // with width 80 comes in as 10 and 92, so the line runs from 12 to 91.
    dc.DrawLine(gap_start + 2, y2, gap_end - 1, y2);
    return;
  }
  const int y0 = bottom ? 2 : 0, y1 = bottom ? 1 : 0;
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(SolidPen(row.GetTabLineColour()));
  // The order matters, as each outline covers part of the one before. At a height of 30 with tabs
  // at the top, the two in the tab line colour leave rows 28 and 29, and the frame drawn next has
  // its lower edge at row 27.
  dc.DrawRectangle(0, y1, c.x, c.y - 1);
  dc.DrawRectangle(0, 0, c.x, c.y);
  const wxColour frame = (style & vqNB_BORDER_COLOUR_FRAME) ? row.Colours().border : shadow;
  dc.SetPen(SolidPen(frame));
  dc.DrawRectangle(0, y0, c.x, c.y - 2);
  if (!(style & vqNB_FRAMED_TAB_AREA)) {
    const wxColour area = (style & vqNB_VC71) ? wxColour(247, 243, 233) : row.Colours().tab_area;
    // Without the framed style the sides and the edge away from the page are painted over in the
    // area colour, leaving the frame line on the page side.
    dc.SetPen(SolidPen(area));
    dc.DrawLine(0, 0, 0, c.y - 1);
    if (bottom) {
      dc.DrawLine(0, c.y - 1, c.x, c.y - 1);
    } else {
      dc.DrawLine(0, 0, c.x, 0);
    }
    dc.DrawLine(c.x - 1, 0, c.x - 1, c.y - 1);
  }
  if (style & vqNB_CORNER_MARKS) {
    dc.SetPen(SolidPen(row.Colours().border));
    dc.DrawRectangle(0, c.y - 2, 1, 2);
    dc.DrawRectangle(c.x - 1, c.y - 2, 1, 2);
  }
}

// Returning true tells the caller to stop. The row is hidden both when it has no pages and when
// the first visible index is past the last page; the event may be null.
bool vqNBRenderer::HideIfNothingToDraw(vqTabContainer& row, wxEvent* paint_event) {
  const int count = row.GetPageCount();
  if (count != 0 && row.GetFirstVisible() < count) return false;
  row.Hide();
  if (paint_event) paint_event->Skip();
  return true;
}

// Runs once the row's area is filled and before frame, tabs and buttons are drawn; run later, it
// would copy those into the backgrounds.
void vqNBRenderer::SaveButtonBackgrounds(vqTabContainer& row, wxDC& dc) {
  SaveBackground(dc, wxRect(CloseButtonX(row), kButtonPaintY, 16, 14), close_background_);
  SaveBackground(dc, wxRect(RightArrowX(row), kButtonPaintY, 16, 14), right_background_);
  SaveBackground(dc, wxRect(LeftArrowX(row), kButtonPaintY, 16, 14), left_background_);
}

void vqNBRenderer::MarkUndrawn(vqTabContainer& row, int from, int to) {
  for (int i = from; i < to; ++i) {
    row.GetRecord(i).position = {-1, -1};
    row.GetRecord(i).shape.clear();
  }
}

void vqNBRenderer::PaintButtons(vqTabContainer& row, wxDC& dc) {
  PaintLeftArrow(row, dc);
  PaintRightArrow(row, dc);
  PaintCloseButton(row, dc);
  PaintTabListButton(row, dc);
}

void vqNBRenderer::PaintTabRow(vqTabContainer& row, wxDC& dc, wxEvent* paint_event) {
  if (HideIfNothingToDraw(row, paint_event)) return;
  UseCrispDrawing(dc);
  const long style = row.BarStyle();
  const bool vc71 = style & vqNB_VC71, firefox2 = style & vqNB_FIREFOX2;
  const bool bottom = style & vqNB_TABS_AT_BOTTOM;
  const vqNBColours& colours = row.Colours();
  const int height = MeasureTabHeight(row);
  const wxSize window = row.GetSize();
  const wxColour vc71_area(247, 243, 233);

  const wxPen border_pen = SolidPen(ButtonShadow());
  const wxBrush area_brush(vc71 ? vc71_area : colours.tab_area);
  const wxBrush inactive_brush(ButtonFace());
  const wxBrush active_brush(colours.active_fill);

  const wxColour text_background = vc71 ? vc71_area : row.GetBackgroundColour();
  dc.SetTextBackground(text_background);
  dc.SetTextForeground(colours.active_text);
  dc.SetBrush(area_brush);
  dc.SetPen((style & vqNB_FRAMED_TAB_AREA) ? border_pen : SolidPen(text_background));
  if (firefox2) {
    const wxColour area = colours.tab_area;
    PaintVerticalGradient(dc, wxRect(row.GetClientSize()), area,
                          LightenColour(area, (style & vqNB_AREA_GRADIENT) ? 70 : 0));
    // The gradient is already down: a filled rectangle would cover it, so the call below draws
    // just an outline.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
  }
  dc.DrawRectangle(0, 0, window.x, window.y);
  SaveButtonBackgrounds(row, dc);

  dc.SetPen(border_pen);
  // Firefox2 waits until the tabs are painted, because its frame needs to know where the selected
  // tab lies.
  if (!firefox2) PaintTabAreaFrame(row, dc, -1, -1);
  dc.SetPen(border_pen);

  if (vc71) {
    const int y0 = bottom ? 0 : window.y - 2;
    dc.SetPen(SolidPen(ButtonFace()));
    for (int k = 0; k < 3; ++k) dc.DrawLine(0, y0 + k, window.x, y0 + k);
    const int y1 = bottom ? 3 : window.y - 3;
    dc.SetPen(bottom ? *wxBLACK_PEN : *wxWHITE_PEN);
    dc.DrawLine(1, y1, window.x - 1, y1);
    dc.SetPen(border_pen);
  }

  const wxFont normal = row.GetTabFont();
  wxFont bold = normal;
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  dc.SetFont(bold);

  int x = row.GetTabMargin();
  const int first = row.GetFirstVisible();
  MarkUndrawn(row, 0, first);
  std::vector<wxRect> fit;
  ListFittingTabs(row, fit, -1);
  const int selection = row.GetSelection();
  int gap_start = -1, gap_end = -1;
  const int painted = static_cast<int>(fit.size());
  // With first visible 3 and two tabs fitting, tabs 3 and 4 are painted, and 0 to 2 and 5 onwards
  // are marked undrawn.
  for (int i = first; i < first + painted; ++i) {
    dc.SetPen(border_pen);
    if (!firefox2) dc.SetBrush(i == selection ? active_brush : inactive_brush);
    dc.SetFont(i == selection ? bold : normal);
    const int w = fit[i - first].width;  // MeasureTabWidth, taken by the fitting rule
    vqTabRecord& record = row.GetRecord(i);
    record.shape.clear();
    // Forgets the close area of the last paint; PaintActiveTabClose sets it again for the selected
    // tab when the style asks for a cross.
    record.close_rect.width = -1;
    record.close_rect.height = -1;
    PaintTab(row, dc, x, i, w, height, row.ButtonState(vqNBHit::kActiveTabClose));
    if (i == selection) {
      gap_start = x;
      gap_end = x + w + 2;
    }
    dc.SetTextForeground(colours.active_text);
    record.position = {x, bottom ? 0 : 4};
    record.size = {w, height};
    x += w;
  }
  MarkUndrawn(row, first + painted, row.GetPageCount());
  PaintButtons(row, dc);
  if (firefox2) PaintTabAreaFrame(row, dc, gap_start, gap_end);
}

// --- Registry -------------------------------------------------------------------------------

vqNBRendererMgr::vqNBRendererMgr() {
  // These keys appear again in the destructor and in GetRenderer; a style added in one place has
  // to be added in all three.
  renderers_[-1] = vqNBRendererPtr(new vqNBRendererDefault);
  renderers_[1] = vqNBRendererPtr(new vqNBRendererVC71);
  renderers_[2] = vqNBRendererPtr(new vqNBRendererFancy);
  renderers_[256] = vqNBRendererPtr(new vqNBRendererVC8);
  renderers_[65536] = vqNBRendererPtr(new vqNBRendererFirefox2);
}

vqNBRendererMgr::~vqNBRendererMgr() {
  // Each erasure drops the registry's reference; a renderer still held lives on until released.
  for (int key : {-1, 1, 2, 256, 65536}) renderers_.erase(key);
}

vqNBRendererPtr vqNBRendererMgr::GetRenderer(long style) const {
  int key = -1;
  switch (StyleOf(style)) {
    case TabStyle::kVC71:
      key = 1;
      break;
    case TabStyle::kFancy:
      key = 2;
      break;
    case TabStyle::kVC8:
      key = 256;
      break;
    case TabStyle::kFirefox2:
      key = 65536;
      break;
    case TabStyle::kDefault:
      break;
  }
  // Throws std::out_of_range for a key the constructor did not register. The caller gets its own
  // reference to the shared renderer.
  return renderers_.at(key);
}

vqNBRendererMgr& vqNBRendererMgr::Get() {
  if (g_registry == nullptr) g_registry = new vqNBRendererMgr;
  return *g_registry;
}

void vqNBRendererMgr::Free() {
  delete g_registry;
  // A reference obtained from Get is dangling from here on; the null lets Get and Exists see that
  // the registry is gone.
  g_registry = nullptr;
}

bool vqNBRendererMgr::Exists() { return g_registry != nullptr; }

}  // namespace VQ::Widgets
