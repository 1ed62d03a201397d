#pragma once
// The thumbnail grid's geometry apart from its window: cell size from the image box, margin,
// caption height and style; cells laid out left to right, top to bottom; the hit test; the
// vertical scroll range (10-pixel units); which scroll position brings a cell into view; and
// where a navigation key moves. All divisions truncate toward zero. GUI thread only.
#include "vqwidgets/model/int_geometry.h"

namespace VQ::Widgets {

// Style bits of the thumbnail control that change the layout and the selection.
constexpr long vqTHUMB_MULTI_SELECT = 0x10;  // Control and Shift build multi-item selections
constexpr long vqTHUMB_SHOW_CAPTION = 0x20;  // each cell reserves a caption line
constexpr long vqTHUMB_CENTRE_IMAGE = 0x80;  // caption room above and below the image

// The grid's navigation keys.
enum class ThumbnailKey { kEnd, kHome, kLeft, kUp, kRight, kDown, kPageUp, kPageDown };

class ThumbnailLayout {
 public:
  static constexpr int kScrollUnit = 10;  // pixels per vertical scroll unit

  ThumbnailLayout() { Recalc(); }

  // Each setter recomputes the cell size.
  void SetStyle(long style);
  void SetThumbnailSize(IntSize size);
  void SetTextHeight(int height);

  long style() const { return style_; }
  IntSize thumbnail_size() const { return thumbnail_; }
  IntSize item_size() const { return item_; }
  int spacing() const { return spacing_; }
  int margin() const { return margin_; }
  int text_height() const { return text_height_; }

  // Columns for a client width, at least 1.
  int PerRow(int client_width) const;
  // Rows that fit a client height, at least 1.
  int RowsPerPage(int client_height) const;
  // The cell of position n in virtual coordinates.
  IntRect CellRect(int n, int per_row) const;
  // The image box inside a cell (same coordinates as the cell).
  IntRect ImageBox(const IntRect& cell) const;
  // Position under a point in window coordinates, or -1 (gaps and the strip right of the last
  // column hit nothing). `scroll_y`: the vertical scroll position in pixels.
  int HitTest(IntPoint point, int scroll_y, int client_width, int count) const;
  // Rows whose cells overlap virtual rows top..bottom-1 (last < first when none).
  void RowsOverlapping(int top, int bottom, int* first, int* last) const;

  // Height of the whole grid (spacing above, below and between the rows); 0 without items.
  int TotalHeight(int count, int per_row) const;
  struct VerticalScroll {
    int units = 0;     // scroll units of the virtual height
    int position = 0;  // first visible unit
  };
  // What the scroll bar is set to: the grid's height in units, and the current position kept
  // unless the grid became too short for it. No items: no scroll bar.
  VerticalScroll ScrollFor(int count, int per_row, int client_height, int view_start) const;
  // New top in pixels that brings a cell at virtual `cell_y` into view, or -1 for no change.
  // Mouse selection (and the keys End, Right, Down, Page Down) bring the cell's bottom into view
  // when it is below the view and its top when it is above.
  int EnsureVisibleTop(int cell_y, int view_top, int client_height) const;
  // Keys: Home, Left, Up and Page Up test the top first, so a cell taller than the view shows
  // its top; the forward keys behave as EnsureVisibleTop.
  int EnsureVisibleForKeyTop(ThumbnailKey key, int cell_y, int view_top,
                             int client_height) const;

  // The position a key moves to from `base` (a valid position), or -1 when it would leave the
  // grid.
  static int NavigateTarget(ThumbnailKey key, int base, int count, int per_row,
                            int rows_per_page);

 private:
  void Recalc();

  long style_ = vqTHUMB_MULTI_SELECT | vqTHUMB_SHOW_CAPTION | vqTHUMB_CENTRE_IMAGE;
  IntSize thumbnail_{120, 120};
  int spacing_ = 10;
  int margin_ = 0;
  int text_height_ = 0;
  IntSize item_;
};

}  // namespace VQ::Widgets
