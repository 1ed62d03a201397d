/*
 * Cuts a circular disc out of a rendering by working out its bounding square, clipping that to the
 * picture and writing alpha per pixel, and tells by the effect text which rendering is meant.
 */
#include "velquin/littleplanet/little_planet_disc.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>

// For 300 x 200 and radius 80.5 the corner is (69, 19) and the side 161.
LittlePlanetCrop LittlePlanetDiscCrop(int width, int height, double radius) {
  return LittlePlanetCrop{static_cast<int>(width * 0.5 - radius),
                          static_cast<int>(height * 0.5 - radius), static_cast<int>(2 * radius)};
}

wxImage CutLittlePlanetDisc(const wxImage& image, double radius) {
  if (!image.IsOk()) return wxImage();
  const LittlePlanetCrop crop = LittlePlanetDiscCrop(image.GetWidth(), image.GetHeight(), radius);
  const int x0 = std::max(crop.x, 0), y0 = std::max(crop.y, 0);
  const int x1 = std::min(crop.x + crop.side, image.GetWidth());
  const int y1 = std::min(crop.y + crop.side, image.GetHeight());
  if (x1 <= x0 || y1 <= y0) return wxImage();
  wxImage disc = image.GetSubImage(wxRect(x0, y0, x1 - x0, y1 - y0));
  // SetAlpha per pixel needs an alpha buffer; one the picture already had is overwritten below.
  if (!disc.HasAlpha()) disc.SetAlpha();
  // Distances are measured in the whole square, also where it was clipped.
  const double centre = crop.side * 0.5;
  for (int j = 0; j < disc.GetHeight(); ++j) {
    const double dy = centre - (j + y0 - crop.y);
    for (int i = 0; i < disc.GetWidth(); ++i) {
      const double dx = centre - (i + x0 - crop.x);
      disc.SetAlpha(i, j, std::sqrt(dx * dx + dy * dy) <= radius ? 255 : 0);
    }
  }
  return disc;
}

bool IsElevationEffect(const wxString& text) {
  return text.IsSameAs(wxGetTranslation("Elevation Angle"), false);
}
