// Pictures of the zoomable image views: the open and grabbing hand cursors, the point view's
// crosshair cursor and the overview box's caption strip; and the small hand cursors of the
// panorama drag rotation.
#include <algorithm>
#include <cstring>
#include <vector>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr unsigned kBlack = 0x000000;
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kLightShade = 0xC6C6C6;
constexpr unsigned kDarkShade = 0x848484;

// A stroke with round ends: the points within `r` of the segment.
struct Capsule {
  double ax, ay, bx, by, r;
  bool Holds(double x, double y) const {
    const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = x - (ax + t * vx), dy = y - (ay + t * vy);
    return dx * dx + dy * dy <= r * r;
  }
};

// A 32 x 32 hand from capsules: white inside, a black outline where the shape meets the
// outside, the right-hand side of each part shaded light and the gaps between fingers dark.
wxImage Hand(const std::vector<Capsule>& parts, const std::vector<int>& gaps, int gap_top,
             int gap_bottom) {
  const int size = 32;
  auto inside = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= size || y >= size) return false;
    for (const Capsule& c : parts) {
      if (c.Holds(x + 0.5, y + 0.5)) return true;
    }
    return false;
  };
  wxImage image = KeyedCanvas(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (!inside(x, y)) continue;
      const bool edge =
          !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      Put(image, x, y, edge ? kBlack : (!inside(x + 2, y) ? kLightShade : kWhite));
    }
  }
  for (int x : gaps) {
    for (int y = gap_top; y <= gap_bottom; ++y) {
      if (inside(x, y) && inside(x, y - 1)) Put(image, x, y, kDarkShade);
    }
  }
  return image;
}

wxImage OpenHand() {
  return Hand({{11, 8, 11, 18, 2.2},
               {15, 5, 15, 18, 2.2},
               {19, 6, 19, 18, 2.2},
               {23, 9, 23, 19, 2.0},
               {8, 14, 12, 21, 2.4},
               {16, 20, 17, 24, 6.5}},
              {13, 17, 21}, 14, 18);
}

wxImage ClosedHand() {
  return Hand({{11, 12, 11, 16, 2.2},
               {15, 11, 15, 16, 2.2},
               {19, 11, 19, 16, 2.2},
               {23, 13, 23, 17, 2.0},
               {10, 18, 13, 21, 2.4},
               {17, 20, 17, 24, 6.5}},
              {13, 17, 21}, 11, 15);
}

// A picture from rows of '.' (key colour), '#' (black) and 'o' (white).
wxImage FromRows(const std::vector<const char*>& rows) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(std::strlen(rows[0]));
  wxImage image = KeyedCanvas(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (rows[y][x] == '#') Put(image, x, y, kBlack);
      if (rows[y][x] == 'o') Put(image, x, y, kWhite);
    }
  return image;
}

// 16 x 16 hands of the panorama drag rotation: open over the image, closed while turning it.
wxImage SmallOpenHand() {
  return FromRows({"......##........", "..##.#oo###.....", ".#oo##oo#oo#....",
                   ".#oo##oo#oo#.#..", "..#oo#oo#oo##o#.", "..#oo#oo#oo#oo#.",
                   "##.#ooooooo#oo#.", "#oo##oooooooooo#", "#ooo#ooooooooo#.",
                   ".#oooooooooooo#.", "..#ooooooooooo#.", "..#oooooooooo#..",
                   "...#ooooooooo#..", "....#oooooooo#..", "....#oooooooo#..",
                   "................"});
}

wxImage SmallClosedHand() {
  return FromRows({"................", "................", "................",
                   "....##.##.##....", "...#oo#oo#oo##..", "...#oooooooo#o#.",
                   "....#ooooooooo#.", "...##ooooooooo#.", "..#oooooooooo#..",
                   "..#oooooooooo#..", "...#ooooooooo#..", "....#oooooooo#..",
                   "....#oooooooo#..", "................", "................",
                   "................"});
}

// 15 x 15: a black one-pixel cross with a white border on both sides of each arm.
wxImage Crosshair() {
  wxImage image = KeyedCanvas(15, 15);
  for (int i = 0; i < 15; ++i) {
    for (int side : {6, 8}) {
      Put(image, i, side, kWhite);
      Put(image, side, i, kWhite);
    }
  }
  for (int i = 0; i < 15; ++i) {
    Put(image, i, 7, kBlack);
    Put(image, 7, i, kBlack);
  }
  return image;
}

// One 4 x 4 grip dot: the upper half white and light grey, the lower half grey and dark grey.
void GripDot(wxImage& image, int x, int y) {
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      const bool upper = j < 2, left = i < 2;
      Put(image, x + i, y + j, upper ? (left ? kWhite : 0xE7E7E7) : (left ? 0xCCCCCC : 0x808080));
    }
  }
}

// 148 x 15: rows one step darker each from #F7F7F7 to #E9E9E9, with grip dots in three rows
// five pixels apart: three, two and one dot from the left end, one, two and three at the right.
wxImage CaptionStrip() {
  const int width = 148, height = 15;
  wxImage image(width, height);
  for (int y = 0; y < height; ++y) {
    const unsigned v = 0xF7 - static_cast<unsigned>(y);
    for (int x = 0; x < width; ++x) Put(image, x, y, (v << 16) | (v << 8) | v);
  }
  for (int row = 0; row < 3; ++row) {
    const int y = 1 + 5 * row;
    for (int k = 0; k < 3 - row; ++k) GripDot(image, 4 + 6 * k, y);
    for (int k = 0; k < row + 1; ++k) GripDot(image, width - 3 - 4 - 6 * k, y);
  }
  return image;
}

}  // namespace

void AddImageViewArtwork(std::vector<Picture>& out) {
  out.push_back({"imageview_open_hand", OpenHand(), true});
  out.push_back({"imageview_closed_hand", ClosedHand(), true});
  out.push_back({"imageview_crosshair", Crosshair(), true});
  out.push_back({"imageview_caption_strip", CaptionStrip(), false});
  out.push_back({"hand_normal", SmallOpenHand(), true});
  out.push_back({"hand_drag", SmallClosedHand(), true});
}

}  // namespace VQ::Widgets::Artwork
