// The VC8 style: overlapping tabs with a slanted left edge, laid out with room for the slant,
// painted right to left with the selected tab last (on top of its neighbours), each filled by
// scan lines between its edges.
#include <wx/dc.h>
#include <wx/settings.h>

#include <random>

#include "vqwidgets/notebook/nb_drawing.h"
#include "vqwidgets/notebook/nb_renderer_styles.h"
#include "vqwidgets/notebook/tab_container.h"

namespace VQ::Widgets {

namespace {

using NotebookDrawing::ButtonFace;
using NotebookDrawing::ButtonShadow;
using NotebookDrawing::SolidPen;
using NotebookDrawing::ToColour;
using NotebookDrawing::ToRgb;

// The colour source of tabs without a colour of their own.
int NextChannel() {
  // Seeded once per process, so the colours differ from run to run. The shared engine has no lock
  // and relies on GUI-thread use.
  static std::minstd_rand engine{std::random_device{}()};
  return static_cast<int>(engine() % 256);
}

// Outline pen: the border colour and button shadow swap roles with the border-frame style.
wxPen OutlinePen(vqTabContainer& row, bool selected) {
  // Without the style the selected tab gets button shadow and the others the border colour; with
  // it, the selected tab gets the border colour and the others button shadow.
  const bool swap = row.HasStyle(vqNB_BORDER_COLOUR_FRAME);
  const wxColour border = row.Colours().border;
  return SolidPen(selected == swap ? border : ButtonShadow());
}

bool IsHovered(vqTabContainer& row, int tab) {
  return row.HasStyle(vqNB_HOVER_HIGHLIGHT) && row.IsPageEnabled(tab) && row.HoverFlag() == 1 &&
         row.HoveredTab() == tab;
}

}  // namespace

void vqNBRendererVC8::ListFittingTabs(vqTabContainer& row, std::vector<wxRect>& list, int first) {
  FitTabsOfRow(row, list, first, true);
}

// Background first, then button backgrounds, tabs and buttons; each step draws over the one
// before. The fitting rule supplies every x and width, and the loop stores them in the tab
// records, so the records match what was last painted.
void vqNBRendererVC8::PaintTabRow(vqTabContainer& row, wxDC& dc, wxEvent* paint_event) {
  if (HideIfNothingToDraw(row, paint_event)) return;
  UseCrispDrawing(dc);
  const long style = row.BarStyle();
  const vqNBColours& colours = row.Colours();
  const int height = MeasureTabHeight(row);
  const wxFont normal = row.GetTabFont();
  wxFont bold = normal;
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  const wxSize window = row.GetSize();
  const wxBrush inactive_brush(ButtonFace());
  const wxBrush active_brush(colours.active_fill);
  const wxPen shadow_pen = SolidPen(ButtonShadow());

  dc.SetTextBackground(row.GetBackgroundColour());
  dc.SetTextForeground(colours.active_text);
  // This pen is meant for the DrawRectangle below: PaintVerticalGradient puts pen and brush back,
  // so the frame is still drawn with it, or not at all without the framed style.
  dc.SetPen((style & vqNB_FRAMED_TAB_AREA) ? shadow_pen : *wxTRANSPARENT_PEN);
  PaintVerticalGradient(dc, wxRect(row.GetClientSize()), colours.tab_area,
                        LightenColour(colours.tab_area, (style & vqNB_AREA_GRADIENT) ? 70 : 0));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(0, 0, window.x, window.y);

  // Must come after the gradient and before any tab is painted, or the saved pieces would contain
  // tab pixels.
  SaveButtonBackgrounds(row, dc);

  dc.SetPen(shadow_pen);
  PaintTabAreaFrame(row, dc, -1, -1);
  dc.SetPen(shadow_pen);
  dc.SetFont(bold);

  const int first = row.GetFirstVisible();
  MarkUndrawn(row, 0, first);
  std::vector<wxRect> fit;
  ListFittingTabs(row, fit, -1);
  const int selection = row.GetSelection();
  const int painted = static_cast<int>(fit.size());
  bool selection_waits = false;
  int selected_x = 0, selected_w = 0;
  // fit[i] belongs to tab first + i. With first 2, four fitting tabs and selection 3, the paint
  // order is 5, 4, 2 and then 3.
  for (int i = painted - 1; i >= 0; --i) {
    const int tab = first + i;
    dc.SetPen(shadow_pen);
    dc.SetBrush(tab == selection ? active_brush : inactive_brush);
    dc.SetFont(tab == selection ? bold : normal);
    const int w = fit[i].width;  // MeasureTabWidth, taken by the fitting rule
    const int x = fit[i].x;
    vqTabRecord& record = row.GetRecord(tab);
    // Old geometry is cleared before PaintTab, which stores the new outline in shape; clearing
    // later would lose it. The selected tab is cleared here too, although it is painted after the
    // loop.
    record.shape.clear();
    record.close_rect.width = -1;
    record.close_rect.height = -1;
    if (tab == selection && (style & vqNB_VC8)) {
      selection_waits = true;
      selected_x = x;
      selected_w = w;
    } else {
      PaintTab(row, dc, x, tab, w, height, row.ButtonState(vqNBHit::kActiveTabClose));
    }
    dc.SetTextForeground(colours.active_text);
    record.position = {x, 4};
    record.size = {w, height};
  }
  if (selection_waits && selection >= first && selection < first + painted) {
    PaintTab(row, dc, selected_x, selection, selected_w, height,
             row.ButtonState(vqNBHit::kActiveTabClose));
  }
  // Tabs past the last fitting one. With first 2, four painted and 10 pages, tabs 6 to 9 are
  // marked here and tabs 0 and 1 were marked above.
  MarkUndrawn(row, first + painted, row.GetPageCount());
  PaintButtons(row, dc);
}

void vqNBRendererVC8::PaintTab(vqTabContainer& row, wxDC& dc, int x, int tab, int width,
                               int height, vqNBButtonState close_state) {
  const bool bottom = row.HasStyle(vqNB_TABS_AT_BOTTOM);
  const bool selected = tab == row.GetSelection();
  const vqNBColours& colours = row.Colours();
  const auto p = VC8Outline(x, width, height, slant_, bottom);
  // The record keeps the same outline that is drawn, so the hit test follows the slanted edge and
  // not just a rectangle.
  row.GetRecord(tab).shape.assign(p.begin(), p.end());

  std::array<wxPoint, 8> points;
  for (std::size_t i = 0; i < p.size(); ++i) points[i] = wxPoint(p[i].x, p[i].y);
  const wxBrush brush = dc.GetBrush();
  dc.SetBrush(wxBrush(selected ? colours.active_fill : colours.gradient_end));
  const wxPen outline = OutlinePen(row, selected);
  dc.SetPen(outline);
  dc.DrawPolygon(8, points.data(), 0, 0, wxODDEVEN_RULE);
  dc.SetBrush(brush);
  if (selected) {
    dc.SetPen(outline);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawPolygon(8, points.data(), 0, 0, wxODDEVEN_RULE);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(points[0], points[6]);
  }
  // Runs after the polygon, whose interior it covers line by line; the end pixels of each line
  // bring the outline colour back along the sides.
  FillVC8Tab(row, dc, p, selected, tab);
  if (!selected) {
    // An inner line one pixel left of the outline from point 4 to point 6. It has to follow the
    // fill, which would otherwise paint over it.
    dc.SetPen(SolidPen(ButtonFace()));
    dc.DrawLine(p[4].x - 1, p[4].y, p[5].x - 1, p[5].y);
    dc.DrawLine(p[5].x - 1, p[5].y, p[6].x - 1, p[6].y);
  }
  // Only a tab that is both enabled and selected has bold text; a disabled one keeps the normal
  // weight even when selected.
  wxFont font = row.GetTabFont();
  if (row.IsPageEnabled(tab)) {
    if (selected) {
      dc.SetTextForeground(colours.active_text);
      font.SetWeight(wxFONTWEIGHT_BOLD);
    } else {
      dc.SetTextForeground(colours.inactive_text);
    }
  } else {
    dc.SetTextForeground(colours.disabled_text);
  }
  dc.SetFont(font);
  // The text colour was set above, so PaintTabContent is told not to apply the inactive colour.
  PaintTabContent(row, dc, x, tab, height, close_state, false);
}

void vqNBRendererVC8::FillVC8Tab(vqTabContainer& row, wxDC& dc,
                                 const std::array<TabPoint, 8>& p, bool selected, int tab) {
  const bool bottom = row.HasStyle(vqNB_TABS_AT_BOTTOM);
  const vqNBColours& colours = row.Colours();
  const bool hovered = IsHovered(row, tab);
  const Rgb a = ToRgb(hovered ? colours.hover : colours.gradient_end);
  const Rgb b = ToRgb(hovered ? colours.hover : colours.gradient_start);
  // At the top the lines run from gradient_end to gradient_start, at the bottom the other way
  // round. A hovered tab has the hover colour at both ends and so comes out flat.
  Rgb start = bottom ? b : a, end = bottom ? a : b;
  if (row.HasStyle(vqNB_COLOURED_TABS)) {
    vqTabRecord& record = row.GetRecord(tab);
    // The colour is drawn once and kept in the record, so the tab does not change colour with
    // every repaint. It replaces the hover colour as well.
    if (!record.colour) {
      Rgb c;
      c.red = NextChannel();
      c.green = NextChannel();
      c.blue = NextChannel();
      record.colour = c;
    }
    // The qualified name is needed: inside this class a plain LightenColour finds the inherited
    // static member, which takes a wxColour and not an Rgb.
    const Rgb light = VQ::Widgets::LightenColour(*record.colour, 50);
    const Rgb lighter = VQ::Widgets::LightenColour(*record.colour, 80);
    start = bottom ? lighter : light;
    end = bottom ? light : lighter;
  }
  // The frame is drawn before the scan lines, so the selected tab's own fill covers it where the
  // two meet.
  if (selected) PaintTabAreaFrame(row, dc, -1, -1);
  // Each line from left to right (both ends set), then its two end points in the outline
  // colour; filled as one-pixel-high rectangles, which sets the same pixels as stroked lines
  // at a fraction of the cost.
  const wxPen pen = dc.GetPen();
  const wxBrush brush = dc.GetBrush();
  const wxBrush outline(OutlinePen(row, selected).GetColour());
  const wxBrush flat(colours.active_fill);
  // With a visible pen, the border of a one-pixel-high rectangle would hide the brush colour.
  dc.SetPen(*wxTRANSPARENT_PEN);
  for (const ScanLine& line : VC8ScanLines(p, bottom, start, end)) {
    // The selected tab ignores the line colours and is filled with active_fill, even when coloured
    // tabs are on.
    dc.SetBrush(selected ? flat : wxBrush(ToColour(line.colour)));
    // Both ends count, hence the + 1: left 10 and right 14 give 5 pixels, of which 10 and 14 are
    // then overwritten with the outline colour.
    dc.DrawRectangle(line.left, line.y, line.right - line.left + 1, 1);
    dc.SetBrush(outline);
    dc.DrawRectangle(line.left, line.y, 1, 1);
    dc.DrawRectangle(line.right, line.y, 1, 1);
  }
  dc.SetPen(pen);
  dc.SetBrush(brush);
}

}  // namespace VQ::Widgets
