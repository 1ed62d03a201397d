/*
 * Paints the overview box in layers whose order matters: grey background with its border, caption
 * strip, overview picture, then the red viewport frame. The strip picture and the cursors are
 * built on first use and kept in function-local statics, so later calls reuse them.
 */
#include "vqwidgets/imageview/view_painting.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/pen.h>

#include "vqwidgets/images/named_images.h"

namespace VQ::Widgets {

void DrawOverviewBox(wxDC& dc, int cw, const ImageSourceView& source, const PixelRect& viewport) {
  static const wxBitmap strip = NamedBitmap(kImageCaptionStrip);
  const PixelRect box = OverviewLayout::Box(cw);
  dc.SetPen(wxPen(wxColour(128, 128, 128), 1));
  dc.SetBrush(wxBrush(kViewBackground));
  dc.DrawRectangle(box.x, box.y, box.width, box.height);
  const PixelRect caption = OverviewLayout::CaptionStrip(cw);
  if (strip.IsOk()) dc.DrawBitmap(strip, caption.x, caption.y, false);
  const PixelRect image = source.overview_layout().ImageRect(cw);
  if (source.overview().IsOk()) dc.DrawBitmap(source.overview(), image.x, image.y, false);
  dc.SetPen(wxPen(wxColour(255, 50, 50), 2));
  // With the grey brush from above still set, the frame would be filled and hide the picture.
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(viewport.x, viewport.y, viewport.width, viewport.height);
}

// Taken by value because the hot spot is written into the image's options; a 15 x 15 picture gets
// 15 / 2 = 7 on both axes.
wxCursor CentredCursor(wxImage image) {
  if (!image.IsOk()) return wxCursor(wxCURSOR_ARROW);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, image.GetWidth() / 2);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, image.GetHeight() / 2);
  return wxCursor(image);
}

const wxCursor& OpenHandCursor() {
  static const wxCursor cursor = CentredCursor(NamedImage(kImageOpenHand));
  return cursor;
}

const wxCursor& ClosedHandCursor() {
  static const wxCursor cursor = CentredCursor(NamedImage(kImageClosedHand));
  return cursor;
}

const wxCursor& CrosshairCursor() {
  static const wxCursor cursor = CentredCursor(NamedImage(kImageCrosshair));
  return cursor;
}

}  // namespace VQ::Widgets
