#pragma once
// Pixel helpers of the image views over the GUI library's images: nearest-neighbour copies of a
// part, fully transparent images, and unsharing before a write. GUI thread only.
#include <wx/gdicmn.h>
#include <wx/image.h>

namespace VQ::Widgets {

// A w x h image, black with alpha 0 everywhere.
wxImage MakeTransparentImage(int width, int height);
// Makes `image` the only owner of its pixels (writes through its data would otherwise show in
// every copy sharing them).
void Unshare(wxImage& image);
// `part` of `src` scaled by nearest neighbour to `size`, alpha kept when `src` has it.
wxImage ScaledPart(const wxImage& src, const wxRect& part, const wxSize& size);
// Writes `part` of `src`, scaled by nearest neighbour, into `dst_rect` of `dst` (which must lie
// inside it and not share its pixels); alpha is copied, or set opaque when `src` has none.
void CopyScaledNearest(const wxImage& src, const wxRect& part, wxImage& dst, const wxRect& dst_rect);

}  // namespace VQ::Widgets
