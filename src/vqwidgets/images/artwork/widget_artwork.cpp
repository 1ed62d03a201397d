// Pixel tables of the widget library's small pictures. Rows and columns of the fold icons
// count from 0; those of the sash toggles count from 1, as in their tables below.
#include "vqwidgets/images/artwork/artwork.h"

#include <cstddef>

namespace VQ::Widgets::Artwork {

namespace {

constexpr unsigned kBlack = 0x000000;
constexpr unsigned kWhite = 0xFFFFFF;

// Triangle pointing down, rows 6 to 11, each row centred on column 8; its end pixels are
// dark slate.
wxImage FoldExpanded() {
  wxImage image = KeyedCanvas(16, 16);
  const int widths[] = {9, 7, 5, 5, 3, 1};
  const unsigned edges[] = {0x344752, 0x435057, 0x3C4C55, 0x384953};
  for (int k = 0; k < 6; ++k) {
    const int row = 6 + k, half = widths[k] / 2;
    for (int x = 8 - half; x <= 8 + half; ++x) Put(image, x, row, kBlack);
    if (widths[k] > 1) {
      Put(image, 8 - half, row, edges[k % 4]);
      Put(image, 8 + half, row, edges[k % 4]);
    }
  }
  return image;
}

// Triangle pointing right, rows 4 to 12 starting at column 6, tip at column 11 in row 8; the
// last pixel of each row is dark slate.
wxImage FoldCollapsed() {
  wxImage image = KeyedCanvas(16, 16);
  const int widths[] = {1, 2, 4, 5, 6, 5, 4, 2, 1};
  const unsigned edges[] = {0x465258, 0x3F4E56, 0x344752, 0x435057, 0x384953, 0x414F56};
  for (int k = 0; k < 9; ++k) {
    const int row = 4 + k;
    for (int x = 6; x < 6 + widths[k]; ++x) Put(image, x, row, kBlack);
    if (widths[k] > 1) Put(image, 6 + widths[k] - 1, row, edges[k % 6]);
  }
  return image;
}

// 7 x 63: every row shades the sash across; rows 29 to 35 carry the white arrowhead, given as
// the first and last white column of each row.
wxImage SashToggle(const int (&white)[7][2]) {
  wxImage image(7, 63);
  const unsigned shades[7] = {0x75919C, 0xBBC9D7, 0xACC0D0, 0x9AB7C6, 0xACC0D0, 0xBBC9D7, 0x75919C};
  for (int row = 1; row <= 63; ++row) {
    for (int column = 1; column <= 7; ++column) Put(image, column - 1, row - 1, shades[column - 1]);
  }
  for (int k = 0; k < 7; ++k) {
    for (int column = white[k][0]; column <= white[k][1]; ++column) {
      Put(image, column - 1, 29 + k - 1, kWhite);
    }
  }
  return image;
}

constexpr int kArrowRight[7][2] = {{3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 5}, {3, 4}, {3, 3}};
constexpr int kArrowLeft[7][2] = {{5, 5}, {4, 5}, {3, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};

// Two chevrons pointing down, one above the other.
wxImage FoldChevron() {
  wxImage image = KeyedCanvas(7, 10);
  for (int top : {0, 5}) {
    for (int k = 0; k < 4; ++k) {
      Put(image, k, top + k, kBlack);
      Put(image, 6 - k, top + k, kBlack);
    }
  }
  return image;
}

}  // namespace

void AddWidgetArtwork(std::vector<Picture>& out) {
  out.push_back({"fold_expanded", FoldExpanded(), true});
  out.push_back({"fold_collapsed", FoldCollapsed(), true});
  out.push_back({"sash_expanded", SashToggle(kArrowRight), false});
  out.push_back({"sash_collapsed", SashToggle(kArrowLeft), false});
  out.push_back({"fold_chevron", FoldChevron(), true});
}

}  // namespace VQ::Widgets::Artwork
