#pragma once
// The About command's window: the splash picture without a border, on top of the others, with
// "Version: " and the version written on it; a left or right click ends it with OK.
// GUI thread only.
#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/font.h>

class wxDC;

namespace velquin {

class AboutSplashWnd : public wxDialog {
 public:
  // The caller gives the picture's own size, an empty title and name, centres the window and
  // shows it modally.
  AboutSplashWnd(const wxBitmap& bitmap, const wxString& version, const wxPoint& text_position,
                 wxWindow* parent, const wxString& title, const wxSize& size,
                 const wxString& name = wxString());

  // What the window shows: the picture at (0, 0) (when valid, through its mask) and the text,
  // white where the picture under it is dark, black elsewhere.
  void Render(wxDC& dc) const;
  const wxString& GetText() const { return text_; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnMouse(wxMouseEvent& event);

  wxBitmap bitmap_;
  wxString text_;
  wxFont font_;
  wxPoint text_position_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace velquin
