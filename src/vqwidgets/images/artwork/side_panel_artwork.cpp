// Pictures of the GPS panel and the ceiling and floor panel (masked, on the teal key): the
// settings button of the GPS panel (16 x 16: a compass rose, north in red) and the ceiling and
// floor buttons (14 x 14: a page with a red plus to add, a waste bin to remove), the last two
// with their grey disabled faces.
#include <cmath>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr unsigned kInk = 0x24476B;
constexpr unsigned kPaper = 0xF4F4F4;
constexpr unsigned kRed = 0xD02020;
constexpr unsigned kSteel = 0x8A9BA8;

long CompassRose(double x, double y) {
  const double dx = x - 8, dy = y - 8;
  const double r = std::hypot(dx, dy);
  if (r > 7.5) return -1;
  if (r > 6.5) return kInk;
  // The needle: a thin diamond, its northern half red.
  if (std::fabs(dx) * 4.0 + std::fabs(dy) <= 6.0) return dy < 0 ? kRed : kInk;
  return kPaper;
}

long PagePlus(double x, double y) {
  const bool plus = (std::fabs(x - 10) <= 1.0 && std::fabs(y - 10) <= 3.5) ||
                    (std::fabs(y - 10) <= 1.0 && std::fabs(x - 10) <= 3.5);
  if (plus) return kRed;
  if (x < 1.5 || x > 11.5 || y < 0.5 || y > 13.5) return -1;
  if (x < 2.5 || x > 10.5 || y < 1.5 || y > 12.5) return kInk;
  if (y > 3.5 && y < 9 && std::fmod(y, 2.0) < 1.0 && x > 3.5 && x < 8.5) return kInk;
  return kPaper;
}

long WasteBin(double x, double y) {
  if (y >= 1 && y < 2 && x >= 5 && x <= 9) return kInk;       // handle
  if (y >= 2 && y < 3.5 && x >= 1.5 && x <= 12.5) return kInk;  // lid
  if (y >= 4 && y <= 13 && x >= 3 && x <= 11) {
    if (x < 4 || x > 10 || y > 12) return kInk;
    return std::fmod(x - 4.0, 2.0) < 1.0 ? kSteel : kPaper;  // ribs
  }
  return -1;
}

}  // namespace

void AddSidePanelArtwork(std::vector<Picture>& out) {
  out.push_back({"gps_settings", DrawShape(16, 16, CompassRose), true});
  const wxImage add = DrawShape(14, 14, PagePlus);
  out.push_back({"ceilfloor_add", add, true});
  out.push_back({"ceilfloor_add_disabled", Greyed(add), true});
  const wxImage remove = DrawShape(14, 14, WasteBin);
  out.push_back({"ceilfloor_remove", remove, true});
  out.push_back({"ceilfloor_remove_disabled", Greyed(remove), true});
}

}  // namespace VQ::Widgets::Artwork
