#pragma once
// The display-free part of "Create from Little Planet": the disc that becomes a ceiling or
// floor patch, cut from a square rendering with an alpha channel, and which rendering an
// effect choice shows.
#include <wx/image.h>
#include <wx/string.h>

// The crop square of a w x h picture for the circle radius a: upper-left (trunc(w / 2 - a),
// trunc(h / 2 - a)), side trunc(2 a), centred on the picture's centre.
struct LittlePlanetCrop {
  int x, y, side;
};
LittlePlanetCrop LittlePlanetDiscCrop(int width, int height, double radius);

// The crop square of `image` with alpha 255 where sqrt((side / 2 - i)^2 + (side / 2 - j)^2)
// <= radius (pixel (i, j) of the square, no half-pixel offset), else 0. A square reaching out
// of the picture is clipped to it; an empty one gives an invalid image.
wxImage CutLittlePlanetDisc(const wxImage& image, double radius);

// True when the effect box's text names the view looking up ("Elevation Angle", translated,
// any case); that view is the first rendering, the other one the second.
bool IsElevationEffect(const wxString& text);
