// The 16 x 16 button pictures of the notebook bar's tab row, from their pixel tables: scroll
// arrows, tab-list button and close crosses in their plain, hover and pressed looks. Rows and
// columns count from 0 at the top left; the teal background is masked when loaded.
#include <cstdlib>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr unsigned kBlack = 0x000000;
constexpr unsigned kGrey = 0x555555;            // (85, 85, 85)
constexpr unsigned kFrame = 0x4766E0;           // (71, 102, 224)
constexpr unsigned kHoverFill = 0xC9DAFB;       // (201, 218, 251)
constexpr unsigned kPressedFill = 0x9E9EDE;     // (158, 158, 222)

enum class Look { kPlain, kHover, kPressed };

// The hover and pressed frames: a 1-pixel rectangle from column `left` to 14 and row 1 to 13.
wxImage Canvas(Look look, int left = 1) {
  wxImage image = KeyedCanvas(16, 16);
  if (look == Look::kPlain) return image;
  const unsigned fill = look == Look::kHover ? kHoverFill : kPressedFill;
  for (int y = 1; y <= 13; ++y) {
    for (int x = left; x <= 14; ++x) {
      const bool edge = y == 1 || y == 13 || x == left || x == 14;
      Put(image, x, y, edge ? kFrame : fill);
    }
  }
  return image;
}

void Span(wxImage& image, int y, int from, int to, unsigned rgb) {
  for (int x = from; x <= to; ++x) Put(image, x, y, rgb);
}

// Left-pointing triangle with its tip at (tip_x, mid) and its upright side at column side_x.
void LeftTriangle(wxImage& image, int tip_x, int side_x, int mid, unsigned rgb, bool outline) {
  for (int y = mid - 4; y <= mid + 4; ++y) {
    const int from = tip_x + std::abs(y - mid);
    if (outline) {
      Put(image, from, y, rgb);
      Put(image, side_x, y, rgb);
    } else {
      Span(image, y, from, side_x, rgb);
    }
  }
}

// Right-pointing triangle with its upright side at column side_x and its tip at (tip_x, mid).
void RightTriangle(wxImage& image, int side_x, int tip_x, int mid, unsigned rgb, bool outline) {
  for (int y = mid - 4; y <= mid + 4; ++y) {
    const int to = tip_x - std::abs(y - mid);
    if (outline) {
      Put(image, side_x, y, rgb);
      Put(image, to, y, rgb);
    } else {
      Span(image, y, side_x, to, rgb);
    }
  }
}

// Downward triangle of five rows from columns 4-12 to the single column 8.
void DownTriangle(wxImage& image, int top) {
  for (int k = 0; k < 5; ++k) Span(image, top + k, 4 + k, 12 - k, kBlack);
}

// The cross of 2-pixel strokes over rows top..top+6, shifted `dx` columns.
void Cross(wxImage& image, int top, int dx, unsigned rgb) {
  const int spans[7][4] = {{4, 5, 10, 11}, {5, 6, 9, 10}, {6, 9, -1, -1}, {7, 8, -1, -1},
                           {6, 9, -1, -1}, {5, 6, 9, 10}, {4, 5, 10, 11}};
  for (int k = 0; k < 7; ++k) {
    Span(image, top + k, spans[k][0] + dx, spans[k][1] + dx, rgb);
    if (spans[k][2] >= 0) Span(image, top + k, spans[k][2] + dx, spans[k][3] + dx, rgb);
  }
}

wxImage LeftArrow(Look look, bool disabled) {
  wxImage image = Canvas(look);
  if (look == Look::kPressed) {
    LeftTriangle(image, 5, 9, 8, kBlack, false);
  } else {
    LeftTriangle(image, 4, 8, 7, look == Look::kHover ? kBlack : kGrey, disabled);
  }
  return image;
}

wxImage RightArrow(Look look, bool disabled) {
  wxImage image = Canvas(look);
  switch (look) {
    case Look::kPlain:
      RightTriangle(image, 7, 11, 7, kGrey, disabled);
      break;
    case Look::kHover:
      RightTriangle(image, 6, 10, 7, kBlack, false);
      break;
    case Look::kPressed:
      RightTriangle(image, 7, 11, 8, kBlack, false);
      break;
  }
  return image;
}

wxImage TabList(Look look) {
  wxImage image = Canvas(look, 2);
  DownTriangle(image, look == Look::kPlain ? 6 : look == Look::kHover ? 5 : 7);
  return image;
}

wxImage Close(Look look) {
  wxImage image = Canvas(look);
  if (look == Look::kPressed) {
    Cross(image, 5, 1, kBlack);
  } else {
    Cross(image, 4, 0, look == Look::kHover ? kBlack : kGrey);
  }
  return image;
}

wxImage ActiveTabClosePressed() {
  wxImage image = Canvas(Look::kPlain);
  Cross(image, 5, 1, kBlack);
  return image;
}

}  // namespace

void AddNotebookArtwork(std::vector<Picture>& out) {
  out.push_back({"nb_left", LeftArrow(Look::kPlain, false), true});
  out.push_back({"nb_left_hover", LeftArrow(Look::kHover, false), true});
  out.push_back({"nb_left_pressed", LeftArrow(Look::kPressed, false), true});
  out.push_back({"nb_left_disabled", LeftArrow(Look::kPlain, true), true});
  out.push_back({"nb_right", RightArrow(Look::kPlain, false), true});
  out.push_back({"nb_right_hover", RightArrow(Look::kHover, false), true});
  out.push_back({"nb_right_pressed", RightArrow(Look::kPressed, false), true});
  out.push_back({"nb_right_disabled", RightArrow(Look::kPlain, true), true});
  out.push_back({"nb_tab_list", TabList(Look::kPlain), true});
  out.push_back({"nb_tab_list_hover", TabList(Look::kHover), true});
  out.push_back({"nb_tab_list_pressed", TabList(Look::kPressed), true});
  out.push_back({"nb_close", Close(Look::kPlain), true});
  out.push_back({"nb_close_hover", Close(Look::kHover), true});
  out.push_back({"nb_close_pressed", Close(Look::kPressed), true});
  out.push_back({"nb_active_close_pressed", ActiveTabClosePressed(), true});
}

}  // namespace VQ::Widgets::Artwork
