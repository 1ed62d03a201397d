// Pictures of the photo strips: the thumbnail grid's check mark and the navigator's arrows.
#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

// 10 x 10, black on the key colour; per row the first and last black column of each run.
wxImage CheckMark() {
  wxImage image = KeyedCanvas(10, 10);
  struct Run {
    int row, first, last;
  };
  const Run runs[] = {{1, 8, 9}, {2, 7, 9}, {3, 6, 8}, {4, 0, 1}, {4, 5, 7},
                      {5, 0, 2}, {5, 4, 6}, {6, 1, 5}, {7, 2, 4}, {8, 3, 3}};
  for (const Run& r : runs) {
    for (int x = r.first; x <= r.last; ++x) Put(image, x, r.row, 0x000000);
  }
  return image;
}

unsigned Grey(int level) { return static_cast<unsigned>(level) * 0x010101u; }

// 20 x 60 left arrow: a framed grey panel with a triangle pointing left in the middle.
// `shift` moves the triangle by a pixel to look pressed.
wxImage LeftArrow(int background, int border, int arrow, int shift) {
  wxImage image(20, 60);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool edge = x == 0 || y == 0 || x == 19 || y == 59;
      Put(image, x, y, Grey(edge ? border : background));
    }
  }
  for (int column = 6; column <= 13; ++column) {
    const int half = column - 6;
    for (int y = 30 - half; y <= 30 + half; ++y) Put(image, column + shift, y + shift, Grey(arrow));
  }
  return image;
}

struct Look {
  const char* suffix;
  int background, border, arrow, shift;
};
// The disabled look keeps to light greys.
const Look kLooks[] = {{"", 200, 150, 90, 0},
                       {"_pressed", 170, 120, 40, 1},
                       {"_hover", 225, 160, 60, 0},
                       {"_disabled", 235, 215, 200, 0}};

}  // namespace

void AddStripArtwork(std::vector<Picture>& out) {
  out.push_back({"thumbnail_check", CheckMark(), true});
  for (const Look& look : kLooks) {
    const wxImage left = LeftArrow(look.background, look.border, look.arrow, look.shift);
    out.push_back({std::string("navigator_left") + look.suffix, left, false});
    out.push_back({std::string("navigator_right") + look.suffix, left.Mirror(true), false});
  }
}

}  // namespace VQ::Widgets::Artwork
