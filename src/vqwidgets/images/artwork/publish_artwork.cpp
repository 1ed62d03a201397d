// Pictures of the publishing dialogs (all masked): the control-button panels' 32 x 32 headings
// (a printer, an envelope, a question mark in a circle, a play triangle, a folded map with a
// pin), the 16 x 16 faces of a button at rest, under the pointer and pressed, the hint style
// button's tip balloon, the hint style dialog's 16 x 16 letters A, B (bold) and I (slanted),
// and the dialogs' 32 x 32 window icon (hills under a sky in a rounded frame).
#include <algorithm>
#include <cmath>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr unsigned kInk = 0x202428;

// A letter from rows of text: '#' is ink, anything else the key colour.
wxImage Letter(const char* const (&rows)[16]) {
  wxImage image = KeyedCanvas(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; rows[y][x] != '\0' && x < 16; ++x) {
      if (rows[y][x] == '#') Put(image, x, y, kInk);
    }
  }
  return image;
}

constexpr const char* kLetterA[16] = {
    "", "", "       ##", "       ##", "      #  #", "      #  #", "     #    #", "     #    #",
    "    ########", "    #      #", "   #        #", "   #        #", "  ###      ###", "", "", ""};
constexpr const char* kLetterB[16] = {
    "", "", "  ########", "   ###  ###", "   ###   ###", "   ###   ###", "   ###  ###",
    "   #######", "   ###   ###", "   ###    ###", "   ###    ###", "   ###   ###", "  #########",
    "", "", ""};
constexpr const char* kLetterI[16] = {
    "", "", "       #####", "         #", "         #", "        #", "        #", "       #",
    "       #", "      #", "      #", "     #", "   #####", "", "", ""};

bool InRoundedRect(double x, double y, double left, double top, double right, double bottom,
                   double radius) {
  const double cx = std::clamp(x, left + radius, right - radius);
  const double cy = std::clamp(y, top + radius, bottom - radius);
  return std::hypot(x - cx, y - cy) <= radius;
}

// A button face: a rounded square with a vertical gradient and a dark rim.
long ButtonFace(double x, double y, unsigned top, unsigned bottom, unsigned rim, double shift) {
  x -= shift;
  y -= shift;
  if (!InRoundedRect(x, y, 1, 1, 14.5, 14.5, 3)) return -1;
  if (!InRoundedRect(x, y, 2, 2, 13.5, 13.5, 2)) return rim;
  const double t = std::clamp((y - 2) / 11.5, 0.0, 1.0);
  unsigned out = 0;
  for (int s = 0; s <= 16; s += 8) {
    const double a = (top >> s) & 0xFF, b = (bottom >> s) & 0xFF;
    out |= static_cast<unsigned>(a + (b - a) * t + 0.5) << s;
  }
  return static_cast<long>(out);
}

// A tip balloon with two lines of text and a tail at the lower left.
long HintBalloon(double x, double y) {
  const bool tail = y >= 11 && y <= 15 && x >= 3 && x <= 3 + (15 - y);
  const bool body = InRoundedRect(x, y, 0.5, 1.5, 15.5, 11.5, 2);
  if (!body && !tail) return -1;
  if (body && !InRoundedRect(x, y, 1.5, 2.5, 14.5, 10.5, 1.5)) return 0x8A6D1E;
  if (!body) return x < 4 ? 0x8A6D1E : 0xFFF3B0;
  if ((y > 4 && y < 5.5 && x > 3 && x < 13) || (y > 7 && y < 8.5 && x > 3 && x < 10)) return kInk;
  return 0xFFF3B0;
}

long Printer(double x, double y) {
  if (x >= 9 && x <= 23 && y >= 3 && y <= 13) {  // the paper going in
    if (x < 10 || x > 22 || y < 4) return 0x9A9A9A;
    return (y > 6 && y < 7) || (y > 9 && y < 10) ? 0xB8B8B8 : 0xFFFFFF;
  }
  if (InRoundedRect(x, y, 3, 12, 29, 24, 2)) {  // the body
    if (!InRoundedRect(x, y, 4, 13, 28, 23, 1.5)) return 0x3E4650;
    if (x > 23 && x < 26 && y > 15 && y < 17) return 0x4CAF50;  // the power light
    return y < 18 ? 0x8C97A3 : 0x6C7783;
  }
  if (x >= 8 && x <= 24 && y >= 20 && y <= 29) {  // the printed page
    if (x < 9 || x > 23 || y > 28) return 0x9A9A9A;
    return (y > 23 && y < 24) || (y > 26 && y < 27) ? 0x5B8DD6 : 0xFFFFFF;
  }
  return -1;
}

long Envelope(double x, double y) {
  if (x < 2 || x > 30 || y < 7 || y > 25) return -1;
  if (x < 3 || x > 29 || y < 8 || y > 24) return 0x5C6670;
  // The flap's two edges from the upper corners to the middle.
  const double flap = 8 + (x < 16 ? (x - 2) : (30 - x)) * 0.6;
  if (std::fabs(y - flap) < 0.8) return 0x5C6670;
  return y < flap ? 0xF2E6C9 : 0xFFFDF5;
}

long HelpMark(double x, double y) {
  const double d = std::hypot(x - 16, y - 16);
  if (d > 14.5) return -1;
  if (d > 13.3) return 0x1B4F8F;
  // The question mark: an open arc, a stem and a dot.
  const double ad = std::hypot(x - 16, y - 12.5);
  const bool arc = ad >= 3.2 && ad <= 5.6 && !(x < 16 && y > 12.5);
  const bool stem = x >= 14.5 && x <= 17.5 && y >= 16 && y <= 20.5;
  const bool dot = std::hypot(x - 16, y - 24) <= 1.9;
  if (arc || stem || dot) return 0xFFFFFF;
  return d < 9 ? 0x3F86D9 : 0x2F6FBF;
}

long PlayTriangle(double x, double y) {
  // Tip at the right, base at the left, centred vertically.
  const double left = 8, right = 27, half = 11;
  if (x < left || x > right) return -1;
  const double reach = half * (right - x) / (right - left);
  if (std::fabs(y - 16) > reach) return -1;
  if (x < left + 1.2 || std::fabs(y - 16) > reach - 1.4) return 0x1E7A35;
  return std::fabs(y - 16) < reach * 0.5 && x < 18 ? 0x62C47A : 0x3CA65A;
}

// A map folded in three panels, with a red pin over the middle one.
long FoldedMap(double x, double y) {
  // The pin: a round head and a point below it.
  const double head = std::hypot(x - 17, y - 9);
  const bool point = y >= 11 && y <= 20 && std::fabs(x - 17) <= (20 - y) * 0.45;
  if (head <= 5.2 || point) {
    if (head <= 1.8) return 0xFFFFFF;
    return head > 4.2 && !point ? 0x8E1B1B : 0xD63A2F;
  }
  if (x < 3 || x > 29 || y < 6 || y > 28) return -1;
  // Panels of 26 / 3 pixels, the middle one set back (darker), with dark outer edges.
  const int panel = std::min(2, static_cast<int>((x - 3) / (26.0 / 3)));
  const double top = panel == 1 ? 8 : 6, bottom = panel == 1 ? 28 : 26;
  if (y < top || y > bottom) return -1;
  if (x < 4 || x > 28 || y < top + 1 || y > bottom - 1) return 0x3D5A44;
  // A road across the panels.
  if (std::fabs(y - (22 - (x - 4) * 0.35)) < 1.0) return 0xF2C14E;
  return panel == 1 ? 0x8CC08F : 0xB5DDB0;
}

// A panorama strip: sky, a far and a near ridge, in a rounded frame.
long PanoramaIcon(double x, double y) {
  if (!InRoundedRect(x, y, 1, 5, 31, 27, 4)) return -1;
  if (!InRoundedRect(x, y, 2.2, 6.2, 29.8, 25.8, 3)) return 0x1F3550;
  const double far_ridge = 17 - 4 * std::sin(x * 0.35) - 2 * std::sin(x * 0.9 + 1);
  const double near_ridge = 21 - 3 * std::sin(x * 0.22 + 2);
  if (y > near_ridge) return 0x2E6B3A;
  if (y > far_ridge) return 0x5E8F6A;
  if (std::hypot(x - 23, y - 11) <= 2.6) return 0xFFD27A;  // the sun
  const double t = std::clamp((y - 6) / 12.0, 0.0, 1.0);
  const unsigned g = static_cast<unsigned>(0x7A + (0xC8 - 0x7A) * t);
  const unsigned b = static_cast<unsigned>(0xD8 + (0xF0 - 0xD8) * t);
  return static_cast<long>((0x4Au << 16) | (g << 8) | b);
}

}  // namespace

void AddPublishArtwork(std::vector<Picture>& out) {
  out.push_back({"heading_print", DrawShape(32, 32, Printer), true});
  out.push_back({"heading_email", DrawShape(32, 32, Envelope), true});
  out.push_back({"heading_help", DrawShape(32, 32, HelpMark), true});
  out.push_back({"heading_sound", DrawShape(32, 32, PlayTriangle), true});
  out.push_back({"heading_map", DrawShape(32, 32, FoldedMap), true});
  out.push_back({"APPICON", DrawShape(32, 32, PanoramaIcon), true});
  out.push_back({"button_state_normal", DrawShape(16, 16, [](double x, double y) {
                   return ButtonFace(x, y, 0xE8EEF5, 0xB9C6D4, 0x56677A, 0);
                 }), true});
  out.push_back({"button_state_over", DrawShape(16, 16, [](double x, double y) {
                   return ButtonFace(x, y, 0xF4FAFF, 0xA9CBEF, 0x2F6FBF, 0);
                 }), true});
  out.push_back({"button_state_down", DrawShape(16, 16, [](double x, double y) {
                   return ButtonFace(x, y, 0x8FA5BC, 0xC3CFDB, 0x2C3E50, 0.5);
                 }), true});
  out.push_back({"hint_style", DrawShape(16, 16, HintBalloon), true});
  out.push_back({"hint_letter_a", Letter(kLetterA), true});
  out.push_back({"hint_bold", Letter(kLetterB), true});
  out.push_back({"hint_italic", Letter(kLetterI), true});
}

}  // namespace VQ::Widgets::Artwork
