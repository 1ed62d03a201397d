/*
 * Maps a resource name to a picture, taken from the icon theme at a fixed size or painted pixel by
 * pixel. Disabled tools are derived from their normal forms, and icons from bitmaps, so a change
 * to one picture carries through. Nothing is kept between calls here.
 */
#include "velquin/shell/shell_images.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>

#include <cstdlib>

namespace velquin {
namespace {

constexpr int kToolSide = 24;

// A plain square picture: a frame in `rgb` with a cross when `plus` is set, else an arrow.
wxBitmap DrawnPicture(int side, unsigned rgb, bool plus) {
  wxImage image(side, side);
  // The image has no alpha channel until this call, and SetAlpha below needs one.
  image.InitAlpha();
  const unsigned char r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // With side 24 the border lies on columns and rows 2 and 21, the inside spans 3 to 20, and
      // the cross meets at 12.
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
  // A theme may answer with another size than the one asked for, so the result is scaled to
  // exactly side x side.
  if (bmp.IsOk() && (bmp.GetWidth() != side || bmp.GetHeight() != side)) {
    wxImage image = bmp.ConvertToImage();
    image.Rescale(side, side, wxIMAGE_QUALITY_HIGH);
    bmp = wxBitmap(image);
  }
  return bmp.IsOk() ? bmp : DrawnPicture(side, fallback_rgb, plus);
}

// The splash and about picture: a dusk sky over a ridge line, a sun on the horizon and the
// product's name; the about window writes its version text at (30, 130), in the clear sky.
wxBitmap SplashPicture() {
  constexpr int kWidth = 480, kHeight = 300;
  wxImage image(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // Dividing by kHeight - 1 makes t run from 0 to exactly 1, so the top row gets each first
    // colour value and the bottom row each second: red goes from 24 to 236.
    const double t = static_cast<double>(y) / (kHeight - 1);
    const auto mix = [t](int a, int b) { return static_cast<unsigned char>(a + (b - a) * t); };
    image.SetRGB(wxRect(0, y, kWidth, 1), mix(24, 236), mix(52, 170), mix(110, 120));
  }
  for (int x = 0; x < kWidth; ++x) {
    // Two overlapping ridges, the far one lighter.
    const int far_top = 205 + static_cast<int>(18 * std::abs(((x * 3) % 160) - 80) / 80.0);
    // Both ridges are zigzags made by a modulo and an absolute value. The far top stays within
    // rows 205 to 223 and the near one within 228 to 250, so a strip of the far ridge shows in
    // every column; at x = 0 the tops are 223 and 236.
    const int near_top = 228 + static_cast<int>(22 * std::abs(((x * 2 + 60) % 200) - 100) / 100.0);
    for (int y = far_top; y < kHeight; ++y) image.SetRGB(x, y, 62, 70, 96);
    for (int y = near_top; y < kHeight; ++y) image.SetRGB(x, y, 30, 34, 52);
  }
  wxBitmap bitmap(image);
  wxMemoryDC dc(bitmap);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(255, 214, 140)));
  dc.DrawCircle(360, 206, 26);
  dc.SetFont(wxFontInfo(24).Family(wxFONTFAMILY_SWISS).Bold());
  dc.SetTextForeground(*wxWHITE);
  dc.DrawText("Tavelle Velquin", 30, 60);
  // Releases the bitmap from the drawing context before it is handed out.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

wxBitmap ShellBitmap(const wxString& name) {
  if (name == "new_vq0") return FromTheme(wxART_NEW, kToolSide, 0x2060A0, true);
  if (name == "input0") return FromTheme(wxART_FILE_OPEN, kToolSide, 0x208040, false);
  if (name == "new_vq3") return ShellBitmap("new_vq0").ConvertToDisabled();
  if (name == "input3") return ShellBitmap("input0").ConvertToDisabled();
  if (name == "APPICON") return FromTheme(wxART_EXECUTABLE_FILE, 32, 0x2060A0, true);
  if (name == "start_splash") return SplashPicture();
  return wxBitmap();
}

wxIcon ShellIcon(const wxString& name) {
  wxIcon icon;
  // An unknown name leaves the icon invalid, as the bitmap is not copied.
  const wxBitmap bmp = ShellBitmap(name);
  if (bmp.IsOk()) icon.CopyFromBitmap(bmp);
  return icon;
}

}  // namespace velquin
