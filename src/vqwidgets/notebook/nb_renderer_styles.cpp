/*
 * Draws a single tab for four of the bar styles: shape and edges first, the shared PaintTabContent
 * last, so that image and caption land on top of any fill. The selected tab gets a full shape,
 * while other tabs get at most a separator line, except in Firefox2, where they are filled and
 * outlined too. Default and Firefox2 take their geometry from outline functions in TabPoint and
 * TabRect form, which ToWx converts for wxDC. Nothing is kept between calls; selection and style
 * bits are read from the row each time.
 */
#include "vqwidgets/notebook/nb_renderer_styles.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include "vqwidgets/notebook/nb_drawing.h"
#include "vqwidgets/notebook/tab_container.h"

namespace VQ::Widgets {

namespace {

template <std::size_t N>
std::array<wxPoint, N> ToWx(const std::array<TabPoint, N>& points) {
  std::array<wxPoint, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = wxPoint(points[i].x, points[i].y);
  return out;
}

using NotebookDrawing::SolidPen;
wxColour Shadow() { return NotebookDrawing::ButtonShadow(); }
wxColour Face() { return NotebookDrawing::ButtonFace(); }

// The pen takes the fill colour because DrawRectangle strokes the border with it; this way all of
// r.width by r.height has one colour. Pen and brush stay changed afterwards.
void FillFlat(wxDC& dc, const TabRect& r, const wxColour& colour) {
  dc.SetPen(SolidPen(colour));
  dc.SetBrush(wxBrush(colour));
  dc.DrawRectangle(r.x, r.y, r.width, r.height);
}

wxRect ToWx(const TabRect& r) { return wxRect(r.x, r.y, r.width, r.height); }

}  // namespace

// --- Default ----------------------------------------------------------------------------------

void vqNBRendererDefault::PaintTab(vqTabContainer& row, wxDC& dc, int x, int tab, int width,
                                   int height, vqNBButtonState close_state) {
  const bool bottom = row.HasStyle(vqNB_TABS_AT_BOTTOM);
  const auto p = DefaultOutline(x, width, height, row.GetRecord(tab).angle, bottom);
  const int selection = row.GetSelection();
  if (tab == selection) {
    auto points = ToWx(p);
    // Pen and brush are the ones already set on the dc; this method chooses neither for the shape.
    dc.DrawPolygon(static_cast<int>(points.size()), points.data(), 0, 0, wxODDEVEN_RULE);
    // Open the outline along the page edge.
    const wxPen pen = dc.GetPen();
    dc.SetPen(*wxWHITE_PEN);
    // DrawLine leaves out its end point, hence the + 1 to cover the pixel at p[5] as well.
    dc.DrawLine(p[0].x, p[0].y, p[5].x + 1, p[5].y);
    dc.SetPen(pen);
  } else if (tab + 1 != selection) {
    // The tab just left of the selected one gets no separator, as the selected outline already
    // stands there: with selection 3, tabs 0, 1 and 4 draw a line and tab 2 does not.
    dc.DrawLine(p[5].x, bottom ? 4 : height - 6, p[5].x, bottom ? height - 4 : 4);
  }
  PaintTabContent(row, dc, x, tab, height, close_state, true);
}

// --- Firefox2 ---------------------------------------------------------------------------------

void vqNBRendererFirefox2::PaintFirefox2TabFill(wxDC& dc, const wxRect& rect, bool lit, bool top) {
  const Firefox2Fill parts =
      Firefox2FillParts({rect.x, rect.y, rect.width, rect.height}, lit, top);
  const wxColour face = Face();
  const wxColour light = lit ? *wxWHITE : LightenColour(face, 50);
  if (top) {
    // A lit tab runs from white down to button face, an unlit one from button face to a tone 50
    // percent lighter.
    PaintVerticalGradient(dc, ToWx(parts.upper), lit ? light : face, lit ? face : light);
    FillFlat(dc, parts.lower, face);
  } else {
    FillFlat(dc, parts.lower, face);
    if (lit) {
      FillFlat(dc, parts.upper, light);
    } else {
      PaintVerticalGradient(dc, ToWx(parts.upper), face, light);
    }
  }
  // Only the brush is reset. The pen keeps the colour of the last flat fill, so a caller sets its
  // own before drawing an outline.
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
}

void vqNBRendererFirefox2::PaintTab(vqTabContainer& row, wxDC& dc, int x, int tab, int width,
                                    int height, vqNBButtonState close_state) {
  const bool bottom = row.HasStyle(vqNB_TABS_AT_BOTTOM);
  const auto p = Firefox2Outline(x, width, height, bottom);
  const TabRect fill = Firefox2FillRect(x, width, height, bottom);
  // Hovering lights a tab just like selecting it, but only with the hover style on and the page
  // enabled.
  const bool lit = tab == row.GetSelection() ||
                   (row.HasStyle(vqNB_HOVER_HIGHLIGHT) && row.IsPageEnabled(tab) &&
                    row.HoverFlag() == 1 && row.HoveredTab() == tab);
  PaintFirefox2TabFill(dc, ToWx(fill), lit, !bottom);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  // The outline follows the fill and uses a transparent brush; a filled polygon would wipe out the
  // gradient.
  dc.SetPen(SolidPen(Shadow()));
  auto points = ToWx(p);
  dc.DrawPolygon(static_cast<int>(points.size()), points.data(), 0, 0, wxODDEVEN_RULE);
  PaintTabContent(row, dc, x, tab, height, close_state, true);
}

// --- VC71 -------------------------------------------------------------------------------------

void vqNBRendererVC71::PaintTab(vqTabContainer& row, wxDC& dc, int x, int tab, int width,
                                int height, vqNBButtonState close_state) {
  const bool bottom = row.HasStyle(vqNB_TABS_AT_BOTTOM);
  if (tab == row.GetSelection()) {
    dc.SetPen(SolidPen(Face()));
    dc.SetBrush(wxBrush(Face()));
    // t is the rectangle's height and also the y where the side lines end. For height 24 at the
    // top, t is 21 and the black right edge covers rows 4 to 20; at the bottom t is 19 and is also
    // the row of the black lower edge.
    const int t = bottom ? height - 5 : height - 3;
    dc.DrawRectangle(x, bottom ? 0 : 4, width, t);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(x + width, 4, x + width, t);
    const int y2 = bottom ? t : 4;
    dc.SetPen(bottom ? *wxBLACK_PEN : *wxWHITE_PEN);
    dc.DrawLine(x, y2, x + width + 1, y2);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(x, 4, x, bottom ? t : t + 1);
  } else {
    dc.SetPen(SolidPen(Shadow()));
    dc.SetBrush(wxBrush(wxColour(247, 243, 233)));
    dc.DrawLine(x + width, bottom ? 6 : 5, x + width, row.GetSize().y - 5);
  }
  PaintTabContent(row, dc, x, tab, height, close_state, true);
}

// --- Fancy ------------------------------------------------------------------------------------

void vqNBRendererFancy::PaintTab(vqTabContainer& row, wxDC& dc, int x, int tab, int width,
                                 int height, vqNBButtonState close_state) {
  const bool bottom = row.HasStyle(vqNB_TABS_AT_BOTTOM);
  const vqNBColours& colours = row.Colours();
  if (tab == row.GetSelection()) {
    const wxRect r(x, bottom ? 2 : 4, width, height - 5);
    if (bottom) {
      PaintVerticalGradient(dc, r, colours.gradient_start, colours.gradient_end);
    } else {
      PaintVerticalGradient(dc, r, colours.gradient_end, colours.gradient_start);
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(SolidPen(colours.border));
    dc.DrawRectangle(r);
    // The page-side row of the frame: for height 24 at the top the rectangle covers rows 4 to 22,
    // and y2 is 22. Redrawing it in gradient_start, the colour the gradient has at that side,
    // removes the border there and leaves the tab open to the page.
    const int y2 = bottom ? 2 : height - 2;
    dc.SetPen(SolidPen(colours.gradient_start));
    dc.DrawLine(x, y2, x + width, y2);
  } else {
    dc.SetPen(SolidPen(Shadow()));
    dc.DrawLine(x + width, 7, x + width, height - 4);
  }
  PaintTabContent(row, dc, x, tab, height, close_state, true);
}

}  // namespace VQ::Widgets
