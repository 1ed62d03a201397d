#pragma once
// vqStaticPicture: a sunken control that shows one picture scaled to fit its client area (up
// or down), keeping its aspect ratio, centred; the ceiling/floor panel shows its zenith or
// nadir patch in one. The window id is always 5105. GUI thread only.
#include <wx/bitmap.h>
#include <wx/control.h>

class wxImage;

namespace VQ::Widgets {

class vqStaticPicture : public wxControl {
 public:
  static constexpr int kWindowId = 5105;

  vqStaticPicture() = default;
  // Whatever `id`, position and style are given: id 5105, the default position, a sunken
  // border. `bitmap` is not shown (SetImage sets the picture); `size` is the minimum size.
  vqStaticPicture(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = 0, const wxString& name = "staticPicture");
  bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = 0, const wxString& name = "staticPicture");

  // The picture becomes `image` (none, or an invalid one, empties it); the whole control is
  // repainted.
  void SetImage(const wxImage* image);
  const wxBitmap& GetPicture() const { return picture_; }
  // Draws what a paint shows, in client coordinates.
  void Render(wxDC& dc);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);

  wxBitmap picture_;
  wxSize client_size_{0, 0};

  wxDECLARE_DYNAMIC_CLASS(vqStaticPicture);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
