#include "velquin/shell/about_splash_wnd.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/intl.h>

namespace velquin {

wxBEGIN_EVENT_TABLE(AboutSplashWnd, wxDialog)
  EVT_PAINT(AboutSplashWnd::OnPaint)
  EVT_ERASE_BACKGROUND(AboutSplashWnd::OnEraseBackground)
  EVT_MOUSE_EVENTS(AboutSplashWnd::OnMouse)
wxEND_EVENT_TABLE()

AboutSplashWnd::AboutSplashWnd(const wxBitmap& bitmap, const wxString& version,
                               const wxPoint& text_position, wxWindow* parent,
                               const wxString& title, const wxSize& size, const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size,
               wxBORDER_NONE | wxSTAY_ON_TOP, name),
      bitmap_(bitmap),
      text_(_("Version: ") + version),
      font_(wxFontInfo(9).Family(wxFONTFAMILY_SWISS)),
      text_position_(text_position) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
}

namespace {

// The mean luminance (0 to 255) of the picture within `area`; -1 when the area misses it.
double MeanLuminance(const wxBitmap& bitmap, wxRect area) {
  area.Intersect(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
  if (area.IsEmpty()) return -1;
  const wxImage part = bitmap.GetSubBitmap(area).ConvertToImage();
  const unsigned char* rgb = part.GetData();
  const long n = static_cast<long>(part.GetWidth()) * part.GetHeight();
  double sum = 0;
  for (long i = 0; i < n; ++i)
    sum += 0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2];
  return sum / static_cast<double>(n);
}

}  // namespace

void AboutSplashWnd::Render(wxDC& dc) const {
  if (bitmap_.IsOk()) dc.DrawBitmap(bitmap_, 0, 0, true);
  dc.SetFont(font_);
  // The splash picture is dark where the text goes: the default black would not show.
  const double under =
      bitmap_.IsOk() ? MeanLuminance(bitmap_, wxRect(text_position_, dc.GetTextExtent(text_)))
                     : -1;
  dc.SetTextForeground(under >= 0 && under < 128 ? *wxWHITE : *wxBLACK);
  dc.DrawText(text_, text_position_);
}

void AboutSplashWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  Render(dc);
}

// The picture covers the window: erasing first would only make it flicker.
void AboutSplashWnd::OnEraseBackground(wxEraseEvent&) {}

void AboutSplashWnd::OnMouse(wxMouseEvent& event) {
  if ((event.LeftDown() || event.RightDown()) && IsModal()) EndModal(wxID_OK);
  event.Skip();
}

}  // namespace velquin
