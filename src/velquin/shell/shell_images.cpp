#include "velquin/shell/shell_images.h"

#include <wx/artprov.h>
#include <wx/image.h>

#include <cstdlib>

namespace velquin {
namespace {

constexpr int kToolSide = 24;

// A plain square picture: a frame in `rgb` with a cross when `plus` is set, else an arrow.
wxBitmap DrawnPicture(int side, unsigned rgb, bool plus) {
  wxImage image(side, side);
  image.InitAlpha();
  const unsigned char r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool border = x == 2 || y == 2 || x == side - 3 || y == side - 3;
      const bool inside = x > 2 && y > 2 && x < side - 3 && y < side - 3;
      const int c = side / 2;
      const bool mark = plus ? (inside && (x == c || y == c))
                             : (inside && y >= c - 1 && y <= c + 1 && x > 5) ||
                                   (inside && x >= side - 9 && std::abs(y - c) <= x - (side - 9));
      if (border || mark) {
        image.SetRGB(x, y, r, g, b);
        image.SetAlpha(x, y, 255);
      } else {
        image.SetRGB(x, y, 255, 255, 255);
        image.SetAlpha(x, y, inside ? 255 : 0);
      }
    }
  }
  return wxBitmap(image);
}

wxBitmap FromTheme(const wxArtID& id, int side, unsigned fallback_rgb, bool plus) {
  wxBitmap bmp = wxArtProvider::GetBitmap(id, wxART_TOOLBAR, wxSize(side, side));
  if (bmp.IsOk() && (bmp.GetWidth() != side || bmp.GetHeight() != side)) {
    wxImage image = bmp.ConvertToImage();
    image.Rescale(side, side, wxIMAGE_QUALITY_HIGH);
    bmp = wxBitmap(image);
  }
  return bmp.IsOk() ? bmp : DrawnPicture(side, fallback_rgb, plus);
}

}  // namespace

wxBitmap ShellBitmap(const wxString& name) {
  if (name == "new_vq0") return FromTheme(wxART_NEW, kToolSide, 0x2060A0, true);
  if (name == "input0") return FromTheme(wxART_FILE_OPEN, kToolSide, 0x208040, false);
  if (name == "new_vq3") return ShellBitmap("new_vq0").ConvertToDisabled();
  if (name == "input3") return ShellBitmap("input0").ConvertToDisabled();
  if (name == "APPICON") return FromTheme(wxART_EXECUTABLE_FILE, 32, 0x2060A0, true);
  return wxBitmap();
}

wxIcon ShellIcon(const wxString& name) {
  wxIcon icon;
  const wxBitmap bmp = ShellBitmap(name);
  if (bmp.IsOk()) icon.CopyFromBitmap(bmp);
  return icon;
}

}  // namespace velquin
