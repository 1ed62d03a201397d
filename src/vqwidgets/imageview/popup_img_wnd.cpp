/*
 * Keeps one bitmap and paints it in virtual coordinates, leaving the scrolling itself to
 * wxScrolledWindow. SetBitmap sets the virtual size that the scroll bars and the centring are
 * worked out from, and OnPaint shifts the DC by the scroll position before Render draws.
 */
#include "vqwidgets/imageview/popup_img_wnd.h"

#include <wx/dcbuffer.h>

#include "vqwidgets/imageview/view_painting.h"

namespace VQ::Widgets {

wxBEGIN_EVENT_TABLE(PopupImgWnd, wxScrolledWindow)
  EVT_PAINT(PopupImgWnd::OnPaint)
  EVT_SIZE(PopupImgWnd::OnSize)
wxEND_EVENT_TABLE()

PopupImgWnd::PopupImgWnd(wxWindow* parent, wxWindowID id, const wxPoint& position,
                         const wxSize& size)
    : background_(kViewBackground) {
  // wxAutoBufferedPaintDC requires this style; Render fills the background itself, so nothing
  // needs erasing first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, position, size, wxHSCROLL | wxVSCROLL, "PopupImgWnd");
  // One pixel per scroll unit, so the bitmap scrolls to the exact pixel.
  SetScrollRate(1, 1);
}

void PopupImgWnd::SetBitmap(const wxBitmap& bitmap) {
  bitmap_ = bitmap.IsOk() ? bitmap : wxBitmap();
  SetVirtualSize(bitmap_.IsOk() ? bitmap_.GetSize() : wxSize(0, 0));
  Refresh();
}

wxPoint PopupImgWnd::GetBitmapPosition() const {
  if (!bitmap_.IsOk()) return wxPoint(0, 0);
  const wxSize virt = GetVirtualSize();  // at least the client size
  // A 100 x 50 bitmap in a 300 x 200 client area lands at (100, 75). Where the bitmap is the
  // larger, the virtual size equals its own and the result is 0.
  return wxPoint((virt.x - bitmap_.GetWidth()) / 2, (virt.y - bitmap_.GetHeight()) / 2);
}

void PopupImgWnd::Render(wxDC& dc) {
  const wxSize virt = GetVirtualSize();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(background_));
  dc.DrawRectangle(0, 0, virt.x, virt.y);
  if (bitmap_.IsOk()) dc.DrawBitmap(bitmap_, GetBitmapPosition(), true);
}

void PopupImgWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  DoPrepareDC(dc);
  Render(dc);
}

// Skipped so that the scrolled window still adjusts its scroll bars to the new size.
void PopupImgWnd::OnSize(wxSizeEvent& event) { event.Skip(); }

}  // namespace VQ::Widgets
