// Pictures of the source images workspace (masked, on the teal key), each with its grey
// disabled face: the three workspace buttons (20 x 15: a grid of thumbnails, one photo, two
// photos joined by a match line), the sort button (20 x 15: bars of growing length beside an
// up and down arrow), the photo commands (16 x 16: a photo barred in red to disable, a photo
// with a green tick to enable, a green plus to add, a red cross to remove, a quarter-turn
// arrow either way, the shift mark as the thumbnails draw it and the same mark struck out),
// the auto match toggle (14 x 15: a point and its match joined by a line) and the match-point
// panel's buttons (14 x 14: a small frame in a large one for the overview box, a red cross to
// delete points).
#include <algorithm>
#include <cmath>
#include <string>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr unsigned kInk = 0x24476B;
constexpr unsigned kSky = 0x7FB2E5;
constexpr unsigned kHill = 0x3E8E41;
constexpr unsigned kPaper = 0xF4F4F4;
constexpr unsigned kRed = 0xD02020;
constexpr unsigned kGreen = 0x22A032;
constexpr unsigned kYellow = 0xF0C800;

bool InBox(double x, double y, double left, double top, double right, double bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

// A small landscape photo in the box: a dark frame, sky, and a hill rising to the right.
long Photo(double x, double y, double left, double top, double right, double bottom) {
  if (!InBox(x, y, left, top, right, bottom)) return -1;
  if (x < left + 1 || x > right - 1 || y < top + 1 || y > bottom - 1) return kInk;
  const double t = (x - left) / (right - left);
  const double ground = bottom - 1 - (bottom - top) * 0.45 * t;
  return y > ground ? kHill : kSky;
}

long ThumbnailGrid(double x, double y) {
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      const double left = 1 + col * 6.2, top = 1 + row * 7;
      const long c = Photo(x, y, left, top, left + 5.4, top + 6);
      if (c >= 0) return c;
    }
  }
  return -1;
}

long OnePhoto(double x, double y) { return Photo(x, y, 3, 1, 17, 14); }

long TwoPhotos(double x, double y) {
  if (SegmentDistance(x, y, 5, 6, 15, 9) <= 0.7) return kRed;
  if (std::hypot(x - 5, y - 6) <= 1.6 || std::hypot(x - 15, y - 9) <= 1.6) return kRed;
  const long left = Photo(x, y, 0.5, 1, 9.5, 14);
  if (left >= 0) return left;
  return Photo(x, y, 10.5, 1, 19.5, 14);
}

long SortBars(double x, double y) {
  // Three bars growing downwards, and a double arrow at the right.
  for (int i = 0; i < 3; ++i) {
    const double top = 2 + i * 4;
    if (InBox(x, y, 1, top, 4 + i * 3.5, top + 2)) return kInk;
  }
  const double cx = 16;
  if (std::fabs(x - cx) <= 0.8 && y >= 2 && y <= 13) return kInk;
  if (y >= 1 && y <= 5 && std::fabs(x - cx) <= (y - 1) * 0.8 + 0.3) return kInk;
  if (y >= 10 && y <= 14 && std::fabs(x - cx) <= (14 - y) * 0.8 + 0.3) return kInk;
  return -1;
}

long Disable(double x, double y) {
  const double d = std::hypot(x - 10.5, y - 10.5);
  if (d <= 5 && d >= 3.6) return kRed;
  if (d < 3.6 && SegmentDistance(x, y, 8, 13, 13, 8) <= 0.9) return kRed;
  if (d < 3.6) return kPaper;
  return Photo(x, y, 0.5, 1.5, 12.5, 11.5);
}

long Enable(double x, double y) {
  if (SegmentDistance(x, y, 8.5, 11, 11, 13.8) <= 1.2 ||
      SegmentDistance(x, y, 11, 13.8, 15.2, 7.5) <= 1.2)
    return kGreen;
  return Photo(x, y, 0.5, 1.5, 12.5, 11.5);
}

long Plus(double x, double y) {
  if (InBox(x, y, 6.5, 1.5, 9.5, 14.5) || InBox(x, y, 1.5, 6.5, 14.5, 9.5)) {
    const bool edge = !InBox(x, y, 7.3, 2.3, 8.7, 13.7) && !InBox(x, y, 2.3, 7.3, 13.7, 8.7);
    return edge ? 0x176B22 : kGreen;
  }
  return -1;
}

long Cross(double x, double y, double size) {
  const double lo = 1.5, hi = size - 1.5;
  if (SegmentDistance(x, y, lo, lo, hi, hi) <= 1.3 || SegmentDistance(x, y, lo, hi, hi, lo) <= 1.3)
    return kRed;
  return -1;
}

// A three-quarter circle open at the upper left, its head at that end pointing up: a
// clockwise turn (or the mirror).
long Turn(double x, double y, bool clockwise) {
  const double px = clockwise ? x : 16 - x;
  const double d = std::hypot(px - 8, y - 8.5);
  const double angle = std::atan2(y - 8.5, px - 8);  // 0 to the right, positive downwards
  if (d >= 4.2 && d <= 6.2 && !(angle < -1.6 && angle > -2.8)) return kInk;
  if (y >= 1.5 && y <= 7 && std::fabs(px - 3.2) <= (y - 1.5) * 0.62) return kInk;
  return -1;
}

// The shift mark as the thumbnails draw it: a yellow ring with two dots beside each other.
long ShiftMark(double x, double y) {
  const double d = std::hypot(x - 8, y - 8);
  if (std::hypot(x - 5.5, y - 8) <= 1.8 || std::hypot(x - 10.5, y - 8) <= 1.8) return kRed;
  if (d >= 5.3 && d <= 7.3) return kYellow;
  return -1;
}

long Unshift(double x, double y) {
  if (SegmentDistance(x, y, 2, 14, 14, 2) <= 1.1) return kInk;
  return ShiftMark(x, y);
}

long AutoMatch(double x, double y) {
  if (std::hypot(x - 3, y - 4) <= 2.2 || std::hypot(x - 11, y - 11) <= 2.2) return kRed;
  if (SegmentDistance(x, y, 3, 4, 11, 11) <= 0.7) return kInk;
  return -1;
}

long Overview(double x, double y) {
  const bool outer = InBox(x, y, 0.5, 0.5, 13.5, 13.5) && !InBox(x, y, 1.5, 1.5, 12.5, 12.5);
  if (outer) return kInk;
  if (InBox(x, y, 7, 2.5, 11.5, 7) && !InBox(x, y, 8, 3.5, 10.5, 6)) return kRed;
  return -1;
}

// The Stitch tool: two overlapping photo frames joined by a seam line.
long StitchTool(double x, double y) {
  const bool left = InBox(x, y, 2, 5, 14, 19) && !InBox(x, y, 3.5, 6.5, 12.5, 17.5);
  const bool right = InBox(x, y, 10, 5, 22, 19) && !InBox(x, y, 11.5, 6.5, 20.5, 17.5);
  if (left || right) return kInk;
  if (x >= 11.5 && x <= 12.5 && y >= 3 && y <= 21) return kRed;
  return -1;
}

void AddWithDisabled(std::vector<Picture>& out, const std::string& name, const wxImage& image) {
  Artwork::AddWithDisabled(out, name, name + "_disabled", image);
}

}  // namespace

void AddSourceImagesArtwork(std::vector<Picture>& out) {
  AddWithDisabled(out, "thumbnail_view", DrawShape(20, 15, ThumbnailGrid));
  AddWithDisabled(out, "original_view", DrawShape(20, 15, OnePhoto));
  AddWithDisabled(out, "match_view", DrawShape(20, 15, TwoPhotos));
  AddWithDisabled(out, "sort_images", DrawShape(20, 15, SortBars));
  AddWithDisabled(out, "disable_image", DrawShape(16, 16, Disable));
  AddWithDisabled(out, "enable_image", DrawShape(16, 16, Enable));
  AddWithDisabled(out, "add_images", DrawShape(16, 16, Plus));
  AddWithDisabled(out, "remove_images",
                  DrawShape(16, 16, [](double x, double y) { return Cross(x, y, 16); }));
  AddWithDisabled(out, "rotate_ccw",
                  DrawShape(16, 16, [](double x, double y) { return Turn(x, y, false); }));
  AddWithDisabled(out, "rotate_cw",
                  DrawShape(16, 16, [](double x, double y) { return Turn(x, y, true); }));
  AddWithDisabled(out, "vpc_normal", "vpc_disable", DrawShape(16, 16, ShiftMark));
  AddWithDisabled(out, "unvpc_normal", "unvpc_disable", DrawShape(16, 16, Unshift));
  AddWithDisabled(out, "auto_match", DrawShape(14, 15, AutoMatch));
  AddWithDisabled(out, "overview_box", DrawShape(14, 14, Overview));
  AddWithDisabled(out, "stitch0", "stitch3", DrawShape(24, 24, StitchTool));
  AddWithDisabled(out, "delete_points",
                  DrawShape(14, 14, [](double x, double y) { return Cross(x, y, 14); }));
}

}  // namespace VQ::Widgets::Artwork
