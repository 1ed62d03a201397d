/*
 * Paints each navigation cursor from a map of ink values into an image whose pixels are either
 * opaque or clear, then turns the images into cursors indexed by NavCursor value.
 */
#include "panoglview/core/nav_cursors.h"

#include "panoglview/model/cursor_art.h"

namespace VQ::PanoGLView {

wxImage NavCursorImage(NavCursor cursor) {
  const CursorPixels ink = DrawCursor(cursor);
  wxImage image(kCursorSize, kCursorSize);
  image.InitAlpha();
  for (int y = 0; y < kCursorSize; ++y) {
    for (int x = 0; x < kCursorSize; ++x) {
      const std::uint8_t v = ink[y * kCursorSize + x];
      switch (v) {
        case kInkWhite: image.SetRGB(x, y, 255, 255, 255); break;
        case kInkOutline: image.SetRGB(x, y, kOutlineRed, kOutlineGreen, kOutlineBlue); break;
        default: image.SetRGB(x, y, 0, 0, 0); break;
      }
      // Clear ink also falls into the black default above; alpha 0 is what hides it.
      image.SetAlpha(x, y, v == kInkClear ? 0 : 255);
    }
  }
  // The cursor constructor reads the hot spot from these options, so they must be set before the
  // conversion in MakeNavCursors.
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, image.GetWidth() / 2);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, image.GetHeight() / 2);
  return image;
}

NavCursorSet MakeNavCursors() {
  NavCursorSet cursors;
  for (int i = 0; i < kNavCursorCount; ++i) {
    cursors[i] = wxCursor(NavCursorImage(static_cast<NavCursor>(i)));
  }
  return cursors;
}

}  // namespace VQ::PanoGLView
