#include "velquin/shell/about_splash_wnd.h"

#include <wx/dcclient.h>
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

void AboutSplashWnd::Render(wxDC& dc) const {
  if (bitmap_.IsOk()) dc.DrawBitmap(bitmap_, 0, 0, true);
  dc.SetFont(font_);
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
