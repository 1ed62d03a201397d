#pragma once
// Drawing shared by the image views: the overview box and the views' cursors. GUI thread only.
#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/dc.h>

#include "vqwidgets/imageview/source_view.h"

namespace VQ::Widgets {

// The background grey of the views and of the overview box.
inline const wxColour kViewBackground(218, 218, 218);

// The box (cw - 150, 0, 150, 166) with its caption strip, the overview picture and the
// viewport rectangle (client pixels).
void DrawOverviewBox(wxDC& dc, int client_width, const ImageSourceView& source,
                     const PixelRect& viewport);

// 32 x 32 hands with the hot spot in the middle, and the point view's 15 x 15 crosshair.
const wxCursor& OpenHandCursor();
const wxCursor& ClosedHandCursor();
const wxCursor& CrosshairCursor();
// A cursor from a picture with its hot spot in the middle.
wxCursor CentredCursor(wxImage image);

}  // namespace VQ::Widgets
