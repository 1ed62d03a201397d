#pragma once
// Pixel work of the image views on plain RGB rows with an optional alpha plane (the layout of
// the GUI library's images), apart from any window: nearest-neighbour resampling of a part of
// an image, and brush strokes rasterised into the mask overlay. Work is proportional to the
// pixels written. GUI thread only.
#include "vqwidgets/model/imageview/edit_tools.h"

namespace VQ::Widgets {

// Interleaved RGB, width * 3 bytes per row; alpha (one byte per pixel) may be null.
struct RgbaPlanes {
  unsigned char* rgb = nullptr;
  unsigned char* alpha = nullptr;
  int width = 0, height = 0;
};
struct ConstRgbaPlanes {
  const unsigned char* rgb = nullptr;
  const unsigned char* alpha = nullptr;
  int width = 0, height = 0;
};

// The source pixel that destination pixel i of `out` samples from `in` pixels (pixel centres).
inline int NearestSource(int i, int out, int in) {
  const int s = static_cast<int>((i + 0.5) * in / out);
  return s < in ? s : in - 1;
}

// Scales `part` of `src` to all of `dst` by nearest-neighbour sampling; `part` must lie in
// `src`. Alpha is copied when both have it, and set opaque when only `dst` has it.
void ResampleNearest(const ConstRgbaPlanes& src, const PixelRect& part, const RgbaPlanes& dst);

// Draws the segment a -> b with round ends and the given width (both in the logical units of a
// drawing scaled by (scale_x, scale_y) into the overlay) by setting every overlay pixel whose
// centre is within half the width to the colour and alpha; the touched overlay rectangle.
PixelRect StampSegment(const RgbaPlanes& overlay, double scale_x, double scale_y, ViewPoint a,
                       ViewPoint b, double width, BrushColour colour, unsigned char alpha);

}  // namespace VQ::Widgets
