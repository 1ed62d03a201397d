/*
 * Builds the square brush pictures from a size and a type. The cursor is painted as a coloured
 * shape on black, and its alpha is then read back from the colours; the stamp is one flat colour
 * with one alpha. Both raise the size to at least 1 and finish by setting the hot spot.
 */
#include "vqwidgets/imageview/brush_images.h"

#include <algorithm>
#include <cmath>

#include "vqwidgets/model/imageview/edit_tools.h"

namespace VQ::Widgets {

namespace {

void SetHotSpot(wxImage& image) {
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, image.GetWidth() / 2);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, image.GetHeight() / 2);
}

}  // namespace

wxImage MakeBrushCursorImage(int size, int type, bool circular) {
  size = std::max(size, 1);
  // Type 3 (the eraser, whose stamp is transparent) shows red like any other type.
  const BrushColour colour = BrushTypeColour(type);
  wxImage image(size, size, true);  // black
  // Size 30 gives centre 15, so pixels whose middle lies within 14 of it are filled. Size 31
  // rounds down to the same disc, and its last row and column stay black.
  const int diameter = (size / 2) * 2;
  const double centre = diameter / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      bool filled;
      if (circular) {
        // The disc's black one-pixel outline stays black.
        const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
        filled = std::sqrt(dx * dx + dy * dy) <= centre - 1;
      } else {
        filled = x > 0 && y > 0 && x < size - 1 && y < size - 1;
      }
      if (filled) image.SetRGB(x, y, colour.red, colour.green, colour.blue);
    }
  }
  image.SetAlpha();
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Reads the finished colours, so it has to run after all filling.
      const bool lit = image.GetRed(x, y) || image.GetGreen(x, y) || image.GetBlue(x, y);
      image.SetAlpha(x, y, lit ? kBrushAlpha : 0);
    }
  }
  SetHotSpot(image);
  return image;
}

wxImage MakeBrushStampImage(int size, int type) {
  size = std::max(size, 1);
  const BrushColour colour = BrushTypeColour(type);
  wxImage image(size, size, false);
  image.SetRGB(wxRect(0, 0, size, size), colour.red, colour.green, colour.blue);
  image.SetAlpha();
  unsigned char* a = image.GetAlpha();
  // The cast widens the product before multiplying, which keeps a large size from overflowing int.
  std::fill(a, a + static_cast<std::size_t>(size) * size, BrushStampAlpha(type));
  SetHotSpot(image);
  return image;
}

}  // namespace VQ::Widgets
