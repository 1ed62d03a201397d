#pragma once
// PopupImgWnd: a scrolled window showing one bitmap, centred while it is smaller than the
// window and scrollable when it is larger. GUI thread only.
#include <wx/bitmap.h>
#include <wx/scrolwin.h>

namespace VQ::Widgets {

class PopupImgWnd : public wxScrolledWindow {
 public:
  PopupImgWnd(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);

  // Shows the bitmap (an invalid one clears it) and makes the virtual size the bitmap's size.
  void SetBitmap(const wxBitmap& bitmap);
  const wxBitmap& GetBitmap() const { return bitmap_; }
  // Where the bitmap is drawn, in scrolled (virtual) coordinates.
  wxPoint GetBitmapPosition() const;

  void Render(wxDC& dc);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);

  wxColour background_;
  wxBitmap bitmap_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
