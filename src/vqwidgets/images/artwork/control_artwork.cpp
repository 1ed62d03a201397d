// Pictures of the small controls: the navigation strip's eight 18 x 18 buttons in their
// normal, hover and pressed faces, and the strip's 1 x 18 background.
#include <cmath>
#include <functional>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr int kSide = 18;
constexpr unsigned kGlyph = 0x2E3338;

struct Face {
  unsigned top, bottom, border;
  int shift;  // the glyph moves down and right on the pressed face
};

constexpr Face kNormal = {0xF2F2F2, 0xD2D2D2, 0x8C8C8C, 0};
constexpr Face kHover = {0xF4F8FC, 0xCFE0F1, 0x4F7FB4, 0};
constexpr Face kPressed = {0xC4D3E2, 0xDCE6F0, 0x3F6A9A, 1};

unsigned Mix(unsigned a, unsigned b, int step, int steps) {
  unsigned out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<unsigned>(ca + (cb - ca) * step / steps) << shift;
  }
  return out;
}

// A glyph is the set of pixels for which the predicate holds, on an 18 x 18 grid.
using Glyph = std::function<bool(int x, int y)>;

wxImage Button(const Face& face, const Glyph& glyph) {
  wxImage image(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool edge = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
      Put(image, x, y, edge ? face.border : Mix(face.top, face.bottom, y, kSide - 1));
    }
  }
  for (int y = 1; y < kSide - 1; ++y) {
    for (int x = 1; x < kSide - 1; ++x) {
      if (glyph(x - face.shift, y - face.shift)) Put(image, x, y, kGlyph);
    }
  }
  return image;
}

// Triangles pointing left, right, up and down: tip 2 pixels wide, base 10, centred.
bool LeftTriangle(int x, int y) { const int k = x - 5; return k >= 0 && k <= 4 && y >= 8 - k && y <= 9 + k; }
bool RightTriangle(int x, int y) { return LeftTriangle(17 - x, y); }
bool UpTriangle(int x, int y) { return LeftTriangle(y, x); }
bool DownTriangle(int x, int y) { return LeftTriangle(17 - y, x); }
bool Minus(int x, int y) { return y >= 8 && y <= 9 && x >= 4 && x <= 13; }
bool Plus(int x, int y) { return Minus(x, y) || Minus(y, x); }
bool Square(int x, int y) { return x >= 5 && x <= 12 && y >= 5 && y <= 12; }

// A ring open at the upper right, with an arrowhead at the open end.
bool Reset(int x, int y) {
  const double dx = x - 8.5, dy = y - 8.5;
  const double r = std::sqrt(dx * dx + dy * dy);
  const bool ring = r >= 3.6 && r <= 5.6 && !(dx > 0 && dy < 0 && dx > -dy * 0.4);
  const int k = x - 9;
  const bool head = k >= 0 && k <= 2 && y >= 1 + k && y <= 5 - k;
  return ring || head;
}

void AddButton(std::vector<Picture>& out, const std::string& name, const Glyph& glyph) {
  out.push_back({name, Button(kNormal, glyph), false});
  out.push_back({name + "_hover", Button(kHover, glyph), false});
  out.push_back({name + "_pressed", Button(kPressed, glyph), false});
}

wxImage StripBackground() {
  wxImage image(1, kSide);
  for (int y = 0; y < kSide; ++y) Put(image, 0, y, Mix(0xF6F6F6, 0xD6D6D6, y, kSide - 1));
  return image;
}

}  // namespace

void AddControlArtwork(std::vector<Picture>& out) {
  AddButton(out, "play_left", LeftTriangle);
  AddButton(out, "play_right", RightTriangle);
  AddButton(out, "play_up", UpTriangle);
  AddButton(out, "play_down", DownTriangle);
  AddButton(out, "play_zoomin", Plus);
  AddButton(out, "play_zoomout", Minus);
  AddButton(out, "play_stop", Square);
  AddButton(out, "play_reset", Reset);
  out.push_back({"play_background", StripBackground(), false});
}

}  // namespace VQ::Widgets::Artwork
