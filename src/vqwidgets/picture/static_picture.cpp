/*
 * Scales one stored bitmap to the client area whenever the control paints. SetImage swaps the
 * bitmap and asks for a repaint, and a resize asks for one too; the paint handler then passes its
 * DC to Render, which does the fitting and drawing. The bitmap keeps its own size, so repeated
 * resizing starts from the full picture and loses no detail.
 */
#include "vqwidgets/picture/static_picture.h"

#include <wx/dcclient.h>
#include <wx/image.h>

#include "vqwidgets/model/picture_fit.h"

namespace VQ::Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(vqStaticPicture, wxControl);

wxBEGIN_EVENT_TABLE(vqStaticPicture, wxControl)
  EVT_PAINT(vqStaticPicture::OnPaint)
  EVT_SIZE(vqStaticPicture::OnSize)
wxEND_EVENT_TABLE()

vqStaticPicture::vqStaticPicture(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                 const wxPoint& position, const wxSize& size, long style,
                                 const wxString& name) {
  Create(parent, id, bitmap, position, size, style, name);
}

bool vqStaticPicture::Create(wxWindow* parent, wxWindowID, const wxBitmap&, const wxPoint&,
                             const wxSize& size, long, const wxString& name) {
  const bool created = wxControl::Create(parent, kWindowId, wxDefaultPosition, size,
                                         wxBORDER_SUNKEN, wxDefaultValidator, name);
  if (created) SetInitialSize(size);
  return created;
}

void vqStaticPicture::SetImage(const wxImage* image) {
  picture_ = wxBitmap();
  // A null or invalid image leaves the empty bitmap set above, which Render skips.
  if (image && image->IsOk()) picture_ = wxBitmap(*image, -1);
  Refresh(true);
}

void vqStaticPicture::Render(wxDC& dc) {
  if (!picture_.IsOk()) return;
  const wxImage image = picture_.ConvertToImage();
  client_size_ = GetClientSize();
  const IntRect fit =
      FitPicture({image.GetWidth(), image.GetHeight()}, {client_size_.x, client_size_.y});
  // wxImage::Scale needs a positive width and height, so an empty fit stops here.
  if (fit.IsEmpty()) return;
  const wxBitmap scaled(image.Scale(fit.width, fit.height, wxIMAGE_QUALITY_NORMAL), -1);
  dc.DrawBitmap(scaled, fit.x, fit.y, true);
}

void vqStaticPicture::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  Render(dc);
}

void vqStaticPicture::OnSize(wxSizeEvent& event) {
  client_size_ = GetClientSize();
  Refresh(true);
  event.Skip();
}

}  // namespace VQ::Widgets
