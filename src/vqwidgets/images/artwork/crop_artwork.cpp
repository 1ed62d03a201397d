// Pictures of the crop circle panel (masked, on the teal key): the arrow pad's six 14 x 14
// buttons with their grey disabled faces (centre up, left, right, down; the radius smaller,
// four arrows pointing into a disc, and larger, four arrows pointing out of it), and the mask
// page's 25 x 25 brushes: a round brush leaving a white spot (the hidden area), one leaving a
// blue spot (the visible area), and an eraser.
#include <cmath>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr int kArrowSide = 14;
constexpr int kBrushSide = 25;
constexpr unsigned kInk = 0x24476B;

// An arrow pointing up in the 14 x 14 frame: a head over rows 1 to 7, a shaft below it.
bool UpArrow(double x, double y) {
  const double dx = std::fabs(x - 7);
  if (y >= 1 && y <= 7.5) return dx <= (y - 1) * 0.85 + 0.5;
  return y <= 13 && dx <= 1.6;
}

// A disc in the middle and four diagonal arrows: pointing at it (`inwards`) or away from it.
long RadiusPicture(double x, double y, bool inwards) {
  const double c = 7;
  if (std::hypot(x - c, y - c) <= (inwards ? 2.3 : 3.3)) return 0xE0A030;
  for (int corner = 0; corner < 4; ++corner) {
    const double sx = (corner & 1) ? 1 : -1, sy = (corner & 2) ? 1 : -1;
    const double far_x = c + sx * 6.2, far_y = c + sy * 6.2;
    const double near_x = c + sx * 3.4, near_y = c + sy * 3.4;
    if (SegmentDistance(x, y, far_x, far_y, near_x, near_y) <= 0.6) return kInk;
    // The head at the tip: a small L along the two axes, opening away from the tip.
    const double tip_x = inwards ? near_x : far_x, tip_y = inwards ? near_y : far_y;
    const double back = inwards ? 1 : -1;
    if (SegmentDistance(x, y, tip_x, tip_y, tip_x + sx * 2.2 * back, tip_y) <= 0.6 ||
        SegmentDistance(x, y, tip_x, tip_y, tip_x, tip_y + sy * 2.2 * back) <= 0.6)
      return kInk;
  }
  return -1;
}

// A round brush held at the upper right over the spot it leaves at the lower left.
long Brush(double x, double y, unsigned spot, unsigned spot_edge) {
  const double d = std::hypot(x - 8.5, y - 16.5);
  if (d <= 6.5) return d > 5.4 ? spot_edge : spot;
  // Handle from (21, 3) to (14, 10), the ferrule nearer the tip.
  const double h = SegmentDistance(x, y, 21.5, 2.5, 14.5, 9.5);
  if (h <= 1.6) return std::hypot(x - 14.5, y - 9.5) < 3 ? 0xB0B0B0 : 0x8B5A2B;
  if (SegmentDistance(x, y, 13.5, 10.5, 11, 13) <= 1.8) return 0x303030;
  return -1;
}

// A tilted block, pink with a blue sleeve, over a faint trace.
long Eraser(double x, double y) {
  // Rotated 45 degrees: u along the block, v across it.
  const double u = ((x - 12.5) + (y - 12.5)) / std::sqrt(2.0);
  const double v = ((x - 12.5) - (y - 12.5)) / std::sqrt(2.0);
  if (std::fabs(v) <= 4.6 && std::fabs(u) <= 9) {
    if (std::fabs(v) > 3.8 || std::fabs(u) > 8.2) return 0x5A5A5A;
    return u > 1.5 ? 0x3A6FB0 : 0xF28FA0;
  }
  if (y >= 21.5 && y <= 22.5 && x >= 3 && x <= 20) return 0xA0A0A0;
  return -1;
}

}  // namespace

void AddCropArtwork(std::vector<Picture>& out) {
  const wxImage up = DrawShape(kArrowSide, kArrowSide,
                               [](double x, double y) { return UpArrow(x, y) ? long(kInk) : -1L; });
  const wxImage arrows[6] = {
      up,
      up.Rotate90(false),  // left
      up.Rotate90(true),   // right
      up.Rotate180(),      // down
      DrawShape(kArrowSide, kArrowSide,
                [](double x, double y) { return RadiusPicture(x, y, true); }),
      DrawShape(kArrowSide, kArrowSide,
                [](double x, double y) { return RadiusPicture(x, y, false); }),
  };
  const char* const names[6] = {"crop_center_up",    "crop_center_left",     "crop_center_right",
                                "crop_center_down",  "crop_radius_decrease", "crop_radius_increase"};
  for (int i = 0; i < 6; ++i) {
    out.push_back({names[i], arrows[i], true});
    out.push_back({std::string(names[i]) + "_disabled", Greyed(arrows[i]), true});
  }
  const auto brush = [](unsigned spot, unsigned edge) {
    return DrawShape(kBrushSide, kBrushSide,
                     [=](double x, double y) { return Brush(x, y, spot, edge); });
  };
  out.push_back({"hidemask", brush(0xFFFFFF, 0x707070), true});
  out.push_back({"showmask", brush(0x2F6FD8, 0x17407F), true});
  out.push_back({"eraser", DrawShape(kBrushSide, kBrushSide, Eraser), true});
}

}  // namespace VQ::Widgets::Artwork
